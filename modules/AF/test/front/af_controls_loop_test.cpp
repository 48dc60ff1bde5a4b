// The host's controls against the focus runs they meet, through libcorvin's exports loaded as a
// camera host loads it, in a closed loop on AFO statistics rendered from a photograph: the host
// reports the lens not ready while it has not reached the last command, and the lens follows one
// or two frames late at a limited speed. What matters is output word 124 (the search done and
// succeeded), which a host reads as "in focus, take the picture", and word 120 (a search runs),
// which tells it to wait.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "af_afo_camera.h"
#include "af_frame_items.h"
#include "af_host.h"
#include "af_tuning.h"

using namespace cam3a_camera::af_lens;

namespace {

constexpr uint32_t kDev = 0;
constexpr int32_t kSharpest = 520;
constexpr int32_t kScanStep = 40;
constexpr int32_t kManualTarget = 760;
constexpr int32_t kOutsideTarget = 900;  // beyond the focus range 200..800: the lens stops at 800

enum class FocusRun {
    Single,         // single AF's contrast search
    Continuous,     // continuous AF's first contrast search, as a stream starts
    Hybrid,         // touch AF's hybrid move on confident PD
    FullScan,       // the full scan (mode 8) over the focus range
    Manual,         // a manual move (mode 0) after a single-AF search that succeeded
    ManualFirst,    // a manual move (mode 0) as the device's first run: no result before it
    ManualOutside,  // a manual move after a search that succeeded, to a target beyond the focus range
};
// What word 124 says after the control.
enum class Want {
    NeverDone,  // the control stopped the run (the new mode's run waits for its trigger): no frame says done
    KeepsDone,  // the run had ended done: every frame still says so
    EndsDone,   // the run goes on (or, after a trigger, starts again) and ends done at its result
};

// A device in single AF on the loop's search tuning, its focus range 200..800 (the host drives its
// lens there), the full-scan step 40 DAC and manual focus in four shrinking approaches. With
// phase detection (the hybrid run) the host hands over confident PD lists of a 2 x 2 centre grid
// and the touch area every frame, all aimed at the sharpest position.
struct Rig {
    af_host::Corvin lib;
    AfoCamera& cam;
    std::unique_ptr<AfoHostFrame> host;
    Lens lens;
    bool pd = false;
    PdScene pd_scene;
    uint64_t rng = 5;
    // The last frame as the host ran it: where the lens was exposed and whether the host
    // reported it ready (at the last command it was given).
    int32_t at = 0;
    bool ready = true;

    // The frames' time stamps (0: none, as before a host stamps them): the microseconds of the
    // next frame, a frame every 33,333 us.
    int64_t clock_us = 0;

    Rig(AfoCamera& camera, int32_t lag, FocusRun run)
        : Rig(camera, lag, run == FocusRun::Hybrid, run == FocusRun::Continuous) {}
    // `caf_tuning`: continuous AF's contrast change test of the continuous-AF runs.
    // Frames a hybrid move that has arrived waits for its target to settle (0: the tuning's).
    int32_t settle = 0;

    Rig(AfoCamera& camera, int32_t lag, bool with_pd, bool caf_tuning, int64_t clock_from_us = 0, int32_t settle_frames = 0)
        : cam(camera), pd(with_pd), clock_us(clock_from_us), settle(settle_frames) {
        af_host::props()["vendor.debug.af.log.enable"] = "0";
        if (pd) af_host::props()["vendor.debug.hybrid.mode"] = "2";  // PD alone
        else af_host::props().erase("vendor.debug.hybrid.mode");
        lib.load();
        lib.init_with(kDev, nullptr, 0);
        af_tuning::NvramBlock block;
        loop_search_tuning(block.get());
        if (pd) {
            pd_hybrid_tuning(block.get());
            if (settle > 0) {
                // A move that has arrived waits for a noisy target to settle before it ends there,
                // on every scene detector but PD (as the scenario runner's touch AF).
                af_tuning::edit_block<af_hb_View>(block.get()->hb, [this](af_hb_View& v) {
                    v.mov_stable_timeout = settle;
                    v.fs_stb_mask[0] = 0x15F;
                });
            }
        }
        if (caf_tuning) {
            // Continuous AF's contrast change test: the window's FV falling or rising by 30 % for
            // 3 frames is a scene change, within 10 % for 3 frames stable.
            af_tuning::edit_block<af_scene1_View>(block.get()->scene1, [](af_scene1_View& v) {
                v.fv_chg_drop = 143;
                v.fv_chg_rise = 77;
                v.fv_chg_num = 3;
                v.fv_stb_thr = 10;
                v.fv_stb_num = 3;
            });
        }
        const bool stamped = clock_us > 0;
        af_tuning::edit_block<af_common_View>(block.get()->common, [stamped](af_common_View& v) {
            const int32_t steps[4] = {20, 50, 100, 200};
            memcpy(v.mf_step, steps, sizeof steps);
            // A host that stamps its frames gives the library its frame time as well (the frame
            // times it measures start from it).
            if (stamped) v.frame_time = 33;
        });
        af_InitInput record = af_tuning::initInput();
        record.lens_min = 200;
        record.lens_max = 800;
        lib.init_v2(kDev, &block, &record);
        host.reset(new AfoHostFrame(lib.process, kDev, cam.config()));
        host->in.lens_min = 200;
        host->in.lens_max = 800;
        host->in.full_scan_step = kScanStep;
        lens.lag = lag;
        lens.max_speed = 40;
        lens.place(300);
        frame();
        host->set_mode(1);
    }
    ~Rig() {
        if (lib.finalize) lib.finalize(kDev, nullptr, 0, nullptr, nullptr);
    }
    // `dark`: a frame before the ISP's first statistics, its AFO all zero.
    void frame(bool dark = false) {
        if (pd) {
            pd_scene.sharpest = cam.scene.sharpest;
            pd_scene.confidence = 90;
            host->list_a = pd_list(pd_scene, lens.position(), 2, 2, &rng);
            add_touch_window(host->list_a, af_WinStatWindow{1800, 1300, 400, 400, 0});
        }
        if (clock_us > 0) {
            host->in.ts_sec = static_cast<int32_t>(clock_us / 1000000);
            host->in.ts_usec = static_cast<int32_t>(clock_us % 1000000);
            clock_us += 33333;
        }
        at = lens.position();
        ready = !lens.on_its_way();
        host->in.focus_not_ready = ready ? 0 : 1;
        std::vector<uint8_t> afo = cam.frame(at);
        if (dark) std::fill(afo.begin(), afo.end(), uint8_t{0});
        host->frame(at, afo);
        lens.command(host->out.focus_pos);
        lens.step();
    }
    const af_HandleOutput& out() const { return host->out; }
    // Frames until what the last command started has ended (word 120 back to 0 after it ran) and
    // the lens has rested three frames; false when it never ends.
    bool until_ended(int32_t limit) {
        bool started = false;
        int32_t rest = -1;
        for (int32_t n = 0; n < limit; ++n) {
            frame();
            started = started || out().is_af_search != 0;
            if (started && out().is_af_search == 0 && rest < 0) rest = 0;
            if (rest >= 0) rest = lens.on_its_way() ? 0 : rest + 1;
            if (rest >= 3) return true;
        }
        return false;
    }
    void manual_target(int32_t target) {
        af_ProcessItem item = {0, 0, &target, sizeof target, 0};
        af_ProcessParam param = {1, 0, &item};
        lib.process(kDev, AF_SET_MF_POS, &param, sizeof param);
    }
    // False when the search before a manual move did not end done.
    bool start(FocusRun run) {
        if (run == FocusRun::Single) {
            host->command(AF_TRIGGER);
        } else if (run == FocusRun::Continuous) {
            // A stream whose first frame comes before its statistics: the FV's rise from nothing
            // is the scene change that starts the first search.
            host->set_mode(2);
            frame(true);
        } else if (run == FocusRun::Hybrid) {
            // A touch: the trigger with the host's touch mark, then the host asks for the PD
            // windows of the touch area and the centre.
            host->in.state_word = 1;
            host->command(AF_TRIGGER);
            host->request_touch_pd_windows(af_PdWindow{1, 1800, 1300, 400, 400, 0});
        } else if (run == FocusRun::FullScan) {
            host->set_mode(8);
            host->command(AF_TRIGGER);
        } else {
            if (run == FocusRun::Manual || run == FocusRun::ManualOutside) {
                // A manual move away from a search that succeeded: the flag the host reads stands
                // for the search until then.
                host->command(AF_TRIGGER);
                if (!until_ended(200) || out().is_search_done != 1) return false;
            }
            host->set_mode(0);
            manual_target(run == FocusRun::ManualOutside ? kOutsideTarget : kManualTarget);
            host->command(AF_TRIGGER);
        }
        return true;
    }
    void control(const std::string& name, uint32_t mode) {
        if (name == "lock") host->command(AF_LOCK);
        if (name == "cancel") host->command(AF_CANCEL);
        if (name == "unlock") host->command(AF_UNLOCK);
        if (name == "trigger") {
            host->command(AF_TRIGGER);
            // A touch again: the host asks for the touch area's PD windows with it.
            if (pd) host->request_touch_pd_windows(af_PdWindow{1, 1800, 1300, 400, 400, 0});
        }
        if (name == "mode") host->set_mode(mode);
    }
};

const char* run_name(FocusRun r) {
    switch (r) {
        case FocusRun::Single: return "single AF";
        case FocusRun::Continuous: return "continuous AF";
        case FocusRun::Hybrid: return "touch AF's hybrid move";
        case FocusRun::FullScan: return "full scan";
        case FocusRun::Manual: return "manual focus";
        case FocusRun::ManualFirst: return "manual focus first";
        case FocusRun::ManualOutside: return "manual focus beyond the range";
    }
    return "?";
}

bool manual(FocusRun r) { return r == FocusRun::Manual || r == FocusRun::ManualFirst || r == FocusRun::ManualOutside; }

// The frames a run takes at most until word 120 is back to 0, from its trigger or from a control
// it goes on through, on this rig (the lens 40 DAC a frame, one or two frames late): a quarter
// more than the longest seen.
int32_t frames_bound(FocusRun r) {
    switch (r) {
        case FocusRun::Single: return 55;
        case FocusRun::Continuous: return 45;
        case FocusRun::Hybrid: return 20;
        case FocusRun::FullScan: return 100;
        case FocusRun::Manual:
        case FocusRun::ManualFirst:
        case FocusRun::ManualOutside: return 30;
    }
    return 0;
}

double sharpness(const FocusScene& scene, int32_t pos) { return 100.0 * scene.blur_min / blur_sigma(scene, pos); }

#ifdef CAM3A_LOOP_SUBSET
// Instrumented or emulated builds: the lens two frames late stands for both lags.
const std::vector<int32_t> kLags = {2};
#else
const std::vector<int32_t> kLags = {1, 2};
#endif

struct Case {
    FocusRun run;
    const char* control;
    uint32_t mode;  // of a mode control
    bool mid;       // sent while the run is under way, else once it ended
    Want want;
    // After a mode control to the other kind of MF run, the host triggers the new mode's run (a
    // manual move to its target, or a full scan), which starts from its beginning and ends done.
    bool then_trigger = false;
};

// One cell of the table at one lens lag.
void run_case(AfoCamera& cam, const Case& c, int32_t lag) {
    Rig rig(cam, lag, c.run);
    ASSERT_TRUE(rig.start(c.run)) << "the search before the manual move did not end done";
    bool manual_result = manual(c.run);  // the run's result is the manual target, else the sharpest position
    int32_t n = 0;                       // frames from the run's start
    std::string trace;                   // frame:lens (~ on its way)/word 120/word 124
    int32_t wrong = 0;
    std::string first_wrong;
    // At every frame: done only with no search running, the lens reported at rest where the frame
    // leaves it, and there the run's result.
    auto frame = [&]() {
        rig.frame();
        const af_HandleOutput& o = rig.out();
        trace += std::to_string(n) + ":" + std::to_string(rig.at) + (rig.ready ? "" : "~") + "/" +
                 std::to_string(o.is_af_search) + "/" + std::to_string(o.is_search_done) + " ";
        if (o.is_search_done == 1) {
            const bool at_result = manual_result ? rig.at == kManualTarget : sharpness(cam.scene, rig.at) >= 98.0;
            if ((o.is_af_search != 0 || !rig.ready || o.focus_pos != rig.at || !at_result) && wrong++ == 0) {
                first_wrong = "frame " + std::to_string(n) + ": done with word 120 at " + std::to_string(o.is_af_search) +
                              ", the lens at " + std::to_string(rig.at) + (rig.ready ? " (ready)" : " (on its way)") +
                              ", sent to " + std::to_string(o.focus_pos);
            }
        }
        ++n;
    };
    // Frames after a control: word 120 back to 0 within the bound and kept there, the frames
    // observed reaching past it; the frames saying done and not counted.
    int32_t done = 0, not_done = 0;
    // A trigger asks for a new run (in continuous AF it only marks the scene for the monitor): no
    // frame says done before that run has run, the last run's result not being the new one's.
    auto observe = [&](int32_t bound, bool new_run) {
        int32_t last_searching = -1, early = 0;
        done = not_done = 0;
        for (int32_t k = 0; k < bound + 20; ++k) {
            frame();
            if (rig.out().is_af_search != 0) last_searching = k;
            (rig.out().is_search_done == 1 ? done : not_done) += 1;
            if (new_run && last_searching < 0 && rig.out().is_search_done == 1) ++early;
        }
        EXPECT_EQ(early, 0) << "frames saying done after the trigger before the new run has run\n" << trace;
        EXPECT_LT(last_searching, bound) << "word 120 still non-zero " << last_searching << " frames after the control\n"
                                         << trace;
    };
    auto ended_done = [&]() {
        EXPECT_EQ(rig.out().is_search_done, 1) << trace;
        if (manual_result) {
            EXPECT_EQ(rig.at, kManualTarget) << trace;
        } else {
            EXPECT_GE(sharpness(cam.scene, rig.at), 98.0) << rig.at << "\n" << trace;
        }
    };

    if (c.mid) {
        // A few frames into the run: the search's fourth step, the scan's third position, the
        // manual move's second approach, the hybrid move under way.
        const int32_t into = manual(c.run) ? 2 : c.run == FocusRun::FullScan ? 12 : 4;
        int32_t running = 0;
        while (n < 100 && running < into) {
            frame();
            if (rig.out().is_af_search != 0) ++running;
        }
        ASSERT_EQ(running, into) << trace;
    } else {
        // The run's end, and three frames of rest after it.
        bool started = false;
        int32_t rest = -1;
        while (n < 400 && rest < 3) {
            frame();
            started = started || rig.out().is_af_search != 0;
            if (started && rig.out().is_af_search == 0 && rest < 0) rest = 0;
            if (rest >= 0) rest = rig.lens.on_its_way() ? 0 : rest + 1;
        }
        ASSERT_EQ(rest, 3) << trace;
        ASSERT_EQ(rig.out().is_search_done, 1) << trace;
    }
    trace += "| ";
    rig.control(c.control, c.mode);
    observe(frames_bound(c.run), strcmp(c.control, "trigger") == 0 && c.run != FocusRun::Continuous);
    switch (c.want) {
        case Want::NeverDone: EXPECT_EQ(done, 0) << "frames saying done after the control\n" << trace; break;
        case Want::KeepsDone: EXPECT_EQ(not_done, 0) << "frames not saying done after the control\n" << trace; break;
        case Want::EndsDone: ended_done(); break;
    }
    if (c.then_trigger) {
        trace += "| ";
        const bool to_manual = c.mode == 0 || c.mode == 5 || c.mode == 6;
        if (to_manual) rig.manual_target(kManualTarget);
        rig.host->command(AF_TRIGGER);
        manual_result = to_manual;
        observe(frames_bound(to_manual ? FocusRun::Manual : FocusRun::FullScan), true);
        ended_done();
    }
    EXPECT_EQ(wrong, 0) << "frames saying done before the run has ended at its result, the first " << first_wrong << "\n"
                        << trace;
}

// The done word (124) says done only once no run is under way and the last run ended with the lens
// at rest at its result; word 120 stays non-zero while a run is under way and returns to 0 within
// the run's bound. A lock, a cancel, an unlock or a mode control that stops a run leaves no
// success (a contrast search holds its success flag at 1 while it runs; a manual move away from a
// finished search held that search's flag); the same controls after a run that ended done keep
// it. A trigger starts the run afresh, and no frame says done before the new run has run.
// Continuous AF's search goes on through a lock or an unlock and reports its own end; a cancel,
// a trigger or a mode control returns it to Monitor or Idle (its trigger after the end keeps the
// result). A full scan or a manual move goes on through a lock, a cancel, an unlock, a trigger
// (from its start) or a mode control to its own kind of run (7 and 8; a manual mode to 0); a mode
// control to the other kind stops it and leaves the new mode's run waiting for its trigger. A
// manual move that reaches its target reports done, one whose target the lens is not sent to does
// not.
TEST(AfControlsLoop, TheDoneWordOnlyOnceTheRunHasEndedAtItsResult) {
    const Case cases[] = {
        {FocusRun::Single, "lock", 0, true, Want::NeverDone},
        {FocusRun::Single, "cancel", 0, true, Want::NeverDone},
        {FocusRun::Single, "unlock", 0, true, Want::NeverDone},
        {FocusRun::Single, "mode", 1, true, Want::NeverDone},
        {FocusRun::Single, "mode", 6, true, Want::NeverDone},
        {FocusRun::Single, "mode", 8, true, Want::NeverDone},
        {FocusRun::Single, "trigger", 0, true, Want::EndsDone},
        {FocusRun::Single, "lock", 0, false, Want::KeepsDone},
        {FocusRun::Single, "cancel", 0, false, Want::KeepsDone},
        {FocusRun::Single, "unlock", 0, false, Want::KeepsDone},
        {FocusRun::Single, "mode", 1, false, Want::KeepsDone},
        {FocusRun::Single, "trigger", 0, false, Want::EndsDone},
        {FocusRun::Continuous, "lock", 0, true, Want::EndsDone},
        {FocusRun::Continuous, "unlock", 0, true, Want::EndsDone},
        {FocusRun::Continuous, "cancel", 0, true, Want::NeverDone},
        {FocusRun::Continuous, "trigger", 0, true, Want::NeverDone},
        {FocusRun::Continuous, "mode", 2, true, Want::NeverDone},
        {FocusRun::Continuous, "mode", 1, true, Want::NeverDone},
        {FocusRun::Continuous, "mode", 0, true, Want::NeverDone},
        {FocusRun::Continuous, "mode", 8, true, Want::NeverDone},
        {FocusRun::Continuous, "lock", 0, false, Want::KeepsDone},
        {FocusRun::Continuous, "unlock", 0, false, Want::KeepsDone},
        {FocusRun::Continuous, "trigger", 0, false, Want::KeepsDone},
        {FocusRun::Hybrid, "lock", 0, true, Want::NeverDone},
        {FocusRun::Hybrid, "mode", 1, true, Want::NeverDone},
        {FocusRun::Hybrid, "lock", 0, false, Want::KeepsDone},
        {FocusRun::Hybrid, "trigger", 0, false, Want::EndsDone},
        {FocusRun::FullScan, "lock", 0, true, Want::EndsDone},
        {FocusRun::FullScan, "cancel", 0, true, Want::EndsDone},
        {FocusRun::FullScan, "trigger", 0, true, Want::EndsDone},
        {FocusRun::FullScan, "mode", 7, true, Want::EndsDone},
        {FocusRun::FullScan, "mode", 1, true, Want::NeverDone},
        {FocusRun::FullScan, "mode", 2, true, Want::NeverDone},
        {FocusRun::FullScan, "mode", 0, true, Want::NeverDone, true},
        {FocusRun::FullScan, "lock", 0, false, Want::KeepsDone},
        {FocusRun::FullScan, "mode", 1, false, Want::KeepsDone},
        {FocusRun::FullScan, "trigger", 0, false, Want::EndsDone},
        {FocusRun::Manual, "lock", 0, true, Want::EndsDone},
        {FocusRun::Manual, "mode", 6, true, Want::NeverDone},
        {FocusRun::Manual, "mode", 1, true, Want::NeverDone},
        {FocusRun::Manual, "mode", 8, true, Want::NeverDone, true},
        {FocusRun::ManualFirst, "lock", 0, true, Want::EndsDone},
        {FocusRun::ManualFirst, "trigger", 0, true, Want::EndsDone},
        {FocusRun::ManualFirst, "mode", 0, true, Want::EndsDone},
        {FocusRun::ManualFirst, "mode", 7, true, Want::NeverDone},
        {FocusRun::ManualFirst, "lock", 0, false, Want::KeepsDone},
        {FocusRun::ManualFirst, "trigger", 0, false, Want::EndsDone},
        {FocusRun::ManualOutside, "lock", 0, true, Want::NeverDone},
    };
    AfoCamera cam;
    cam.scene.image = camera_photo();
    cam.scene.sharpest = kSharpest;
    for (const Case& c : cases) {
        for (int32_t lag : kLags) {
            std::string name = std::string(run_name(c.run)) + ", " + c.control;
            if (strcmp(c.control, "mode") == 0) name += " " + std::to_string(c.mode);
            SCOPED_TRACE(name + (c.mid ? " mid-run" : " after the end") + ", lag " + std::to_string(lag));
            run_case(cam, c, lag);
        }
    }
}

// ---- The controls table, generated: every AF mode value the library accepts (0 to 12, and 13,
// which behaves as 12) and touch AF, each started as a host starts its run, against every control
// (a trigger, a lock, an unlock, a cancel, a mode control to every mode value) sent at the run's
// first frame, mid-run and after its end.

constexpr uint32_t kModeValues = 14;      // 0 .. 13
constexpr int32_t kRestLimit = 20;        // frames at rest by which no run may still be under way
constexpr int64_t kClockStartUs = 1000000;  // the first frame's time stamp: 1 s after the camera opened
constexpr const char* kCaliTime = "vendor.debug.af.LTC.CaliTime";
constexpr int32_t kCaliSeconds = 3;       // the temperature calibration's duration on this rig
constexpr int32_t kCaliHunt = 20;         // the calibration's fine scan steps 20 DAC at most

struct Row {
    uint32_t mode;
    bool touch;            // touch AF: single AF with the host's touch mark and PD
    double pd_noise = 0.0;  // each PD window's target off by up to this much (DAC)
    int32_t sharpest = kSharpest;
    int32_t settle = 0;     // frames an arrived hybrid move waits for its target to settle
};

bool manual_mode(uint32_t m) { return m == 0 || m == 5 || m == 6; }
bool continuous_mode(uint32_t m) { return m == 2 || m == 3 || m == 9; }
// The modes whose trigger starts a run that ends with the lens at the scene's sharpest position.
bool focusing_mode(uint32_t m) { return m == 1 || m == 4 || m == 7 || m == 8 || m == 10; }

enum class Phase { First, Mid, After };
const char* phase_name(Phase p) { return p == Phase::First ? "first frame" : p == Phase::Mid ? "mid-run" : "after its end"; }

// A frame's trace entry: lens (~ on its way, > the command when it differs)/word 120/word 124.
std::string trace_entry(const Rig& rig, int32_t n) {
    const af_HandleOutput& o = rig.out();
    return std::to_string(n) + ":" + std::to_string(rig.at) + (rig.ready ? "" : "~") +
           (o.focus_pos != rig.at ? ">" + std::to_string(o.focus_pos) : "") + "/" + std::to_string(o.is_af_search) + "/" +
           std::to_string(o.is_search_done) + " ";
}

// One cell at one lens lag: the row's run started, the control sent at the phase, then frames until
// the lens rests with no run under way. At every frame word 124 says done only with word 120 at 0,
// the lens at rest where the frame leaves it (no new command) and there the last run's result; and
// no run stays under way for kRestLimit frames with the lens at rest and nothing moving it.
void run_cell(AfoCamera& cam, const Row& row, Phase phase, const std::string& control, uint32_t to, int32_t lag,
              int32_t inf_target) {
    Rig rig(cam, lag, row.touch, continuous_mode(row.mode), kClockStartUs, row.settle);
    rig.pd_scene.noise_dac = row.pd_noise;
    // What the last run started asks of a done frame: the lens at the manual target (a manual
    // move), at the scene's sharpest position (a search, a scan), or where the calibration's fine
    // scan left it, hunting within its largest step of the sharpest position (none yet: nothing
    // may read done).
    enum class Result { None, Sharp, Target, Hunted } result = Result::None;
    int32_t target = 0;
    uint32_t mode = 1;
    const auto triggered = [&]() {
        if (manual_mode(mode)) {
            result = Result::Target;
            target = mode == 5 ? inf_target : kManualTarget;
        } else if (mode == 10) {
            result = Result::Hunted;
        } else if (focusing_mode(mode)) {
            result = Result::Sharp;
        }
    };
    std::string trace;
    int32_t n = 0, rest = 0, wrong = 0;
    std::string first_wrong;
    const auto fail = [&](const std::string& what) {
        if (wrong++ == 0) first_wrong = "frame " + std::to_string(n) + ": " + what;
    };
    const auto frame = [&]() {
        rig.frame();
        const af_HandleOutput& o = rig.out();
        const bool still = rig.ready && o.focus_pos == rig.at;
        rest = still ? rest + 1 : 0;
        trace += trace_entry(rig, n);
        if (o.is_search_done == 1) {
            bool at_result = false;
            if (result == Result::Target) at_result = rig.at == target;
            if (result == Result::Sharp) at_result = sharpness(cam.scene, rig.at) >= 98.0;
            if (result == Result::Hunted) at_result = std::abs(rig.at - cam.scene.sharpest) <= kCaliHunt;
            if (o.is_af_search != 0 || !still || !at_result) {
                fail("done with word 120 at " + std::to_string(o.is_af_search) + ", the lens at " + std::to_string(rig.at) +
                     (rig.ready ? "" : " on its way") + ", sent to " + std::to_string(o.focus_pos));
            }
        }
        if (rest >= kRestLimit && o.is_af_search != 0) {
            fail("word 120 at " + std::to_string(o.is_af_search) + " with the lens at rest for " + std::to_string(rest) +
                 " frames");
        }
        ++n;
    };
    // The row's run.
    if (row.touch) {
        rig.start(FocusRun::Hybrid);
    } else if (continuous_mode(row.mode)) {
        rig.host->set_mode(row.mode);
        rig.frame(true);
        ++n;
        result = Result::Sharp;
    } else {
        rig.host->set_mode(row.mode);
        if (row.mode == 0 || row.mode == 6) rig.manual_target(kManualTarget);
        rig.host->command(AF_TRIGGER);
    }
    mode = row.mode == 9 ? 2 : row.mode;
    if (!continuous_mode(row.mode)) triggered();

    bool started = false;
    if (phase == Phase::First) {
        frame();
    } else if (phase == Phase::Mid) {
        // A few frames into the run: the search's fourth step, the scan's twelfth position, the
        // manual move's second approach, the calibration's fine scan (a run that never starts:
        // four frames).
        const int32_t into = manual_mode(row.mode) ? 2 : row.mode == 7 || row.mode == 8 ? 12 : row.mode == 10 ? 45 : 4;
        int32_t running = 0;
        while (n < 60 && running < into) {
            frame();
            if (rig.out().is_af_search != 0) ++running;
            if (running == 0 && n >= 4 + into) break;
        }
    } else {
        // The run's end and three frames at rest after it (a run that never starts: 30 frames).
        int32_t after = -1;
        while (n < 400 && after < 3) {
            frame();
            started = started || rig.out().is_af_search != 0;
            if ((started && rig.out().is_af_search == 0) || (!started && n >= 30)) after = rest >= 1 ? after + 1 : 0;
        }
        ASSERT_EQ(after, 3) << "the run did not end\n" << trace;
    }
    trace += "| ";
    rig.control(control, to);
    if (control == "mode") mode = to == 9 ? 2 : to;
    if (control == "trigger") triggered();
    // At least 40 frames (a run a trigger starts gets under way within them), then until no run is
    // under way and the lens has rested 5 frames.
    const int32_t from = n;
    while (n - from < 400) {
        frame();
        if (n - from >= 40 && rig.out().is_af_search == 0 && rest >= 5) break;
    }
    EXPECT_LT(n - from, 400) << "no end within 400 frames of the control\n" << trace;
    EXPECT_EQ(wrong, 0) << first_wrong << "\n" << trace;
}

// Every mode value against every control at one phase of the run, the lens one and two frames
// late (one table, run as three tests so that they run side by side).
void run_table(Phase phase) {
    af_host::props()[kCaliTime] = std::to_string(kCaliSeconds);
    std::vector<Row> rows;
    for (uint32_t m = 0; m < kModeValues; ++m) rows.push_back(Row{m, false});
    rows.push_back(Row{1, true, 0.0});
#ifndef CAM3A_LOOP_SUBSET
    for (int32_t sh : {580, 640, 700}) rows.push_back(Row{1, true, 8.0, sh, 3});
#endif
    std::vector<std::pair<std::string, uint32_t>> controls = {{"trigger", 0}, {"lock", 0}, {"unlock", 0}, {"cancel", 0}};
    for (uint32_t m = 0; m < kModeValues; ++m) controls.emplace_back("mode", m);
    // The scene of each row's sharpest position.
    std::map<int32_t, AfoCamera> cams;
    for (const Row& row : rows) {
        AfoCamera& cam = cams[row.sharpest];
        cam.scene.image = camera_photo();
        cam.scene.sharpest = row.sharpest;
    }
    // Manual focus to infinity goes to the focus table's infinity reference.
    int32_t inf_target = 0;
    {
        Rig rig(cams[kSharpest], 1, false, false);
        rig.host->set_mode(5);
        rig.host->command(AF_TRIGGER);
        ASSERT_TRUE(rig.until_ended(60));
        inf_target = rig.at;
    }
    for (const Row& row : rows) {
        const std::string row_name =
            !row.touch ? "mode " + std::to_string(row.mode)
            : row.pd_noise > 0.0 ? "touch AF (sharpest " + std::to_string(row.sharpest) + ", PD targets +-" +
                                       std::to_string(static_cast<int>(row.pd_noise)) + ")"
                                 : std::string("touch AF");
        for (const auto& c : controls) {
            for (int32_t lag : kLags) {
                SCOPED_TRACE(row_name + ", " + c.first + (c.first == "mode" ? " " + std::to_string(c.second) : "") +
                             " at the " + phase_name(phase) + ", lag " + std::to_string(lag));
                run_cell(cams[row.sharpest], row, phase, c.first, c.second, lag, inf_target);
            }
        }
    }
    af_host::props().erase(kCaliTime);
}

// Every mode value (0 to 13) and touch AF (on exact PD, and on PD whose targets spread by 8 codes
// with a move that waits 3 frames for its target to settle, at three sharpest positions; the
// instrumented builds run the exact one) against every control, at a run's first frame, mid-run
// and after its end, the lens one and two frames late: output word 124 says done only with word
// 120 at 0 and the lens at rest at the last run's result, with no new command; and word 120 falls
// to 0 within 20 frames of the lens coming to rest with nothing moving it. The temperature
// calibration lasts 3 s and the frames are stamped (33 ms apart, from 1 s after the camera opened)
// so that its fine scan ends within a cell; a mode control to it starts nothing before its
// trigger.
TEST(AfControlsLoop, EveryModeAgainstEveryControlAtTheRunsFirstFrame) { run_table(Phase::First); }
TEST(AfControlsLoop, EveryModeAgainstEveryControlMidRun) { run_table(Phase::Mid); }
TEST(AfControlsLoop, EveryModeAgainstEveryControlAfterTheRunsEnd) { run_table(Phase::After); }



// The temperature calibration stopped in each of its states (triggered, before its first frame;
// the coarse search; the fine scan) by a lock, an unlock, a cancel or a mode control to any other
// mode, and by its own abort when triggered too late after the camera opened (12 s): word 120 is
// 0 from the frame after the stop (the abort: within a frame of the coarse search's end), no frame
// says done, and once the lens has come to rest nothing moves it (the fine scan does not go on).
// Continuous AF, which may start a search of its own on the defocused scene, may report that
// search's end at its result.
TEST(AfControlsLoop, TheCalibrationStoppedInAnyStateLeavesNoSuccess) {
    af_host::props()[kCaliTime] = std::to_string(kCaliSeconds);
    AfoCamera cam;
    cam.scene.image = camera_photo();
    cam.scene.sharpest = kSharpest;
    std::vector<std::pair<std::string, uint32_t>> controls = {{"lock", 0}, {"unlock", 0}, {"cancel", 0}};
    for (uint32_t m = 0; m < kModeValues; ++m) {
        if (m != 10) controls.emplace_back("mode", m);
    }
    controls.emplace_back("too late", 0);
    // Frames from the trigger to the stop: the calibration's first state (none), its coarse search,
    // its fine scan.
    const int32_t stops[] = {0, 10, 45};
    const char* const state_names[] = {"triggered", "coarse search", "fine scan"};
    for (const auto& c : controls) {
        for (size_t st = 0; st < 3; ++st) {
            const bool late = c.first == "too late";
            if (late && st > 0) continue;
            for (int32_t lag : kLags) {
                SCOPED_TRACE(c.first + (c.first == "mode" ? " " + std::to_string(c.second) : "") + " in the " +
                             (late ? "coarse search" : state_names[st]) + ", lag " + std::to_string(lag));
                Rig rig(cam, lag, false, continuous_mode(c.second), late ? 12 * kClockStartUs : kClockStartUs);
                rig.host->set_mode(10);
                rig.host->command(AF_TRIGGER);
                std::string trace;
                int32_t n = 0;
                for (; n < stops[st]; ++n) {
                    rig.frame();
                    trace += trace_entry(rig, n);
                    ASSERT_NE(rig.out().is_af_search, 0) << trace;
                }
                if (!late) rig.control(c.first, c.second);
                trace += "| ";
                const bool caf = c.first == "mode" && continuous_mode(c.second);
                bool ran = false, rested = false, stopped = !late;
                int32_t late_end = -1;
                for (int32_t k = 0; k < 120; ++k, ++n) {
                    rig.frame();
                    trace += trace_entry(rig, n);
                    const af_HandleOutput& o = rig.out();
                    if (late && !stopped) {
                        // The abort ends the run at the coarse search's end.
                        if (o.is_af_search == 0) stopped = true, late_end = k;
                        EXPECT_EQ(o.is_search_done, 0) << trace;
                        continue;
                    }
                    ran = ran || (caf && o.is_af_search != 0);
                    if (!ran) {
                        EXPECT_EQ(o.is_af_search, 0) << trace;
                        EXPECT_EQ(o.is_search_done, 0) << trace;
                    } else if (o.is_search_done == 1) {
                        EXPECT_GE(sharpness(cam.scene, rig.at), 98.0) << trace;
                    }
                    if (rig.ready && o.focus_pos == rig.at) rested = true;
                    if (rested && !caf) {
                        EXPECT_EQ(o.focus_pos, rig.at) << "a command after the lens rested\n" << trace;
                    }
                }
                EXPECT_TRUE(stopped) << trace;
                if (late) {
                    EXPECT_GE(late_end, 10) << "the coarse search ran before the abort\n" << trace;
                }
                EXPECT_TRUE(rested) << trace;
            }
        }
    }
    af_host::props().erase(kCaliTime);
}

// A mode control to the temperature calibration starts nothing: whatever run it met (single AF
// mid-search or ended, continuous AF searching or monitoring, a touch mid-move, a full scan, a
// manual move), word 120 is 0 from the next frame on and nothing moves the lens once it rests; a
// run it stopped leaves no success, one that had ended keeps its done. Its trigger then starts the
// calibration: word 120 rises within two frames and stays up through the coarse search and the
// fine scan, then falls with the lens at rest where the scan left it, done (3 s after the camera
// opened, the trigger after a run that had ended finds the calibration's time run out: its fine
// scan ends as it begins).
TEST(AfControlsLoop, AModeControlToCalibrationStartsNothingUntilItsTrigger) {
    af_host::props()[kCaliTime] = std::to_string(kCaliSeconds);
    AfoCamera cam;
    cam.scene.image = camera_photo();
    cam.scene.sharpest = kSharpest;
    struct Met {
        FocusRun run;
        bool ended;
    } const mets[] = {{FocusRun::Single, false},   {FocusRun::Single, true},   {FocusRun::Continuous, false},
                      {FocusRun::Continuous, true}, {FocusRun::Hybrid, false},  {FocusRun::FullScan, false},
                      {FocusRun::ManualFirst, false}};
    for (const Met& m : mets) {
        for (int32_t lag : kLags) {
            SCOPED_TRACE(std::string(run_name(m.run)) + (m.ended ? " after its end" : " mid-run") + ", lag " +
                         std::to_string(lag));
            Rig rig(cam, lag, m.run == FocusRun::Hybrid, m.run == FocusRun::Continuous, kClockStartUs);
            ASSERT_TRUE(rig.start(m.run));
            std::string trace;
            int32_t n = 0;
            if (m.ended) {
                ASSERT_TRUE(rig.until_ended(200));
                ASSERT_EQ(rig.out().is_search_done, 1);
            } else {
                int32_t running = 0;
                while (n < 60 && running < 3) {
                    rig.frame();
                    trace += trace_entry(rig, n++);
                    if (rig.out().is_af_search != 0) ++running;
                }
                ASSERT_EQ(running, 3) << trace;
            }
            rig.host->set_mode(10);
            trace += "| ";
            bool rested = false;
            for (int32_t k = 0; k < 40; ++k) {
                rig.frame();
                trace += trace_entry(rig, n++);
                const af_HandleOutput& o = rig.out();
                EXPECT_EQ(o.is_af_search, 0) << trace;
                EXPECT_EQ(o.is_search_done, m.ended ? 1 : 0) << trace;
                if (rig.ready && o.focus_pos == rig.at) rested = true;
                if (rested) {
                    EXPECT_EQ(o.focus_pos, rig.at) << "a command after the lens rested\n" << trace;
                }
            }
            EXPECT_TRUE(rested) << trace;
            rig.host->command(AF_TRIGGER);
            trace += "| ";
            int32_t rise = -1, fall = -1;
            for (int32_t k = 0; k < 300 && fall < 0; ++k) {
                rig.frame();
                trace += trace_entry(rig, n++);
                const af_HandleOutput& o = rig.out();
                if (rise < 0 && o.is_af_search != 0) rise = k;
                if (rise >= 0 && o.is_af_search == 0) fall = k;
                if (fall < 0) {
                    EXPECT_EQ(o.is_search_done, 0) << trace;
                }
            }
            EXPECT_GE(rise, 0) << trace;
            EXPECT_LE(rise, 1) << trace;
            ASSERT_GT(fall, 0) << trace;
            // Through the coarse search (its steps three frames apart) and the fine scan, which
            // ends at once when the calibration's time has already run out.
            EXPECT_GT(fall - rise, 10) << trace;
            EXPECT_EQ(rig.out().is_search_done, 1) << trace;
            EXPECT_TRUE(rig.ready && rig.out().focus_pos == rig.at) << trace;
            EXPECT_LE(std::abs(rig.at - kSharpest), kCaliHunt) << trace;
        }
    }
    af_host::props().erase(kCaliTime);
}

}  // namespace
