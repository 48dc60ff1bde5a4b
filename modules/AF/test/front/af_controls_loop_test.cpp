// The host's controls against the focus runs they meet, through libcorvin's exports loaded as a
// camera host loads it, in a closed loop on AFO statistics rendered from a photograph: the host
// reports the lens not ready while it has not reached the last command, and the lens follows one
// or two frames late at a limited speed. What matters is output word 124 (the search done and
// succeeded), which a host reads as "in focus" once word 120 says no search runs.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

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

enum class FocusRun { Single, FullScan, Manual, Hybrid };
// What word 124 says after the control.
enum class Want {
    NeverDone,  // the control stopped the run: no frame says done
    KeepsDone,  // the run had ended done: every frame still says so
    GoesOn,     // the run goes on (or, after a trigger, starts again) and ends as it would have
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

    Rig(AfoCamera& camera, int32_t lag, bool with_pd) : cam(camera), pd(with_pd) {
        af_host::props()["vendor.debug.af.log.enable"] = "0";
        if (pd) af_host::props()["vendor.debug.hybrid.mode"] = "2";  // PD alone
        else af_host::props().erase("vendor.debug.hybrid.mode");
        lib.load();
        lib.init_with(kDev, nullptr, 0);
        af_tuning::NvramBlock block;
        loop_search_tuning(block.get());
        if (pd) pd_hybrid_tuning(block.get());
        af_tuning::edit_block<af_common_View>(block.get()->common, [](af_common_View& v) {
            const int32_t steps[4] = {20, 50, 100, 200};
            memcpy(v.mf_step, steps, sizeof steps);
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
    void frame() {
        if (pd) {
            pd_scene.sharpest = cam.scene.sharpest;
            pd_scene.confidence = 90;
            host->list_a = pd_list(pd_scene, lens.position(), 2, 2, &rng);
            add_touch_window(host->list_a, af_WinStatWindow{1800, 1300, 400, 400, 0});
        }
        host->in.focus_not_ready = lens.on_its_way() ? 1 : 0;
        std::vector<uint8_t> afo = cam.frame(lens.position());
        host->frame(lens.position(), afo);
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
    void start(FocusRun run) {
        if (run == FocusRun::Single) {
            host->command(AF_TRIGGER);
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
            // A manual move away from a search that succeeded: the flag the host reads stands
            // for the search until then.
            host->command(AF_TRIGGER);
            ASSERT_TRUE(until_ended(200));
            ASSERT_EQ(out().is_search_done, 1);
            host->set_mode(0);
            int32_t target = kManualTarget;
            af_ProcessItem item = {0, 0, &target, sizeof target, 0};
            af_ProcessParam param = {1, 0, &item};
            lib.process(kDev, AF_SET_MF_POS, &param, sizeof param);
            host->command(AF_TRIGGER);
        }
    }
    void control(const std::string& name, uint32_t mode) {
        if (name == "lock") host->command(AF_LOCK);
        if (name == "cancel") host->command(AF_CANCEL);
        if (name == "unlock") host->command(AF_UNLOCK);
        if (name == "trigger") host->command(AF_TRIGGER);
        if (name == "mode") host->set_mode(mode);
    }
};

const char* run_name(FocusRun r) {
    switch (r) {
        case FocusRun::Single: return "single AF";
        case FocusRun::FullScan: return "full scan";
        case FocusRun::Manual: return "manual focus";
        case FocusRun::Hybrid: return "touch AF's hybrid move";
    }
    return "?";
}

#ifdef CAM3A_LOOP_SUBSET
// Instrumented or emulated builds: the lens two frames late stands for both lags.
const std::vector<int32_t> kLags = {2};
#else
const std::vector<int32_t> kLags = {1, 2};
#endif

double sharpness(const FocusScene& scene, int32_t pos) { return 100.0 * scene.blur_min / blur_sigma(scene, pos); }

// A lock, a cancel, an unlock or a mode control that stops a run under way leaves word 124 saying
// no success, whatever the run (a contrast search holds its success flag at 1 while it runs; a
// manual move away from a finished search held that search's flag); the same controls after a
// search that ended done keep it. A trigger starts the search afresh, which ends at the sharpest
// position. A lock, a cancel or an unlock does not stop a full scan or a manual move, which touch
// no AF state: those run on to their end and report it.
TEST(AfControlsLoop, AControlThatStopsARunLeavesNoSuccess) {
    struct Case {
        FocusRun run;
        const char* control;
        uint32_t mode;  // of a mode control
        bool mid;       // sent while the run is under way, else once it ended
        Want want;
    } cases[] = {
        {FocusRun::Single, "lock", 0, true, Want::NeverDone},
        {FocusRun::Single, "cancel", 0, true, Want::NeverDone},
        {FocusRun::Single, "unlock", 0, true, Want::NeverDone},
        {FocusRun::Single, "mode", 1, true, Want::NeverDone},
        {FocusRun::Single, "mode", 8, true, Want::NeverDone},
        {FocusRun::Single, "trigger", 0, true, Want::GoesOn},
        {FocusRun::Single, "lock", 0, false, Want::KeepsDone},
        {FocusRun::Single, "cancel", 0, false, Want::KeepsDone},
        {FocusRun::Single, "unlock", 0, false, Want::KeepsDone},
        {FocusRun::Single, "mode", 1, false, Want::KeepsDone},
        {FocusRun::FullScan, "mode", 1, true, Want::NeverDone},
        {FocusRun::FullScan, "lock", 0, true, Want::GoesOn},
        {FocusRun::FullScan, "cancel", 0, true, Want::GoesOn},
        {FocusRun::FullScan, "lock", 0, false, Want::KeepsDone},
        {FocusRun::FullScan, "mode", 1, false, Want::KeepsDone},
        {FocusRun::Manual, "mode", 6, true, Want::NeverDone},
        {FocusRun::Manual, "lock", 0, true, Want::GoesOn},
        {FocusRun::Hybrid, "lock", 0, true, Want::NeverDone},
        {FocusRun::Hybrid, "mode", 1, true, Want::NeverDone},
        {FocusRun::Hybrid, "lock", 0, false, Want::KeepsDone},
    };
    AfoCamera cam;
    cam.scene.image = camera_photo();
    cam.scene.sharpest = kSharpest;
    for (const Case& c : cases) {
        for (int32_t lag : kLags) {
            std::string name = std::string(run_name(c.run)) + ", " + c.control;
            if (strcmp(c.control, "mode") == 0) name += " " + std::to_string(c.mode);
            SCOPED_TRACE(name + (c.mid ? " mid-run" : " after the end") + ", lag " + std::to_string(lag));
            Rig rig(cam, lag, c.run == FocusRun::Hybrid);
            rig.start(c.run);
            if (c.mid) {
                // A few frames into the run: the search's fourth step, the scan's third position,
                // the manual move's second approach, the hybrid move under way.
                const int32_t into = c.run == FocusRun::Manual ? 2 : c.run == FocusRun::FullScan ? 12 : 4;
                int32_t running = 0;
                for (int32_t n = 0; n < 100 && running < into; ++n) {
                    rig.frame();
                    if (rig.out().is_af_search != 0) ++running;
                }
                ASSERT_EQ(running, into);
            } else {
                ASSERT_TRUE(rig.until_ended(400));
                ASSERT_EQ(rig.out().is_search_done, 1);
            }
            rig.control(c.control, c.mode);
            int32_t done = 0, not_done = 0, frames = 0;
            if (c.want == Want::GoesOn) {
                ASSERT_TRUE(rig.until_ended(400));
            } else {
                for (frames = 0; frames < 40; ++frames) {
                    rig.frame();
                    (rig.out().is_search_done == 1 ? done : not_done) += 1;
                }
            }
            switch (c.want) {
                case Want::NeverDone: EXPECT_EQ(done, 0) << "frames saying done of " << frames; break;
                case Want::KeepsDone: EXPECT_EQ(not_done, 0) << "frames saying not done of " << frames; break;
                case Want::GoesOn:
                    if (c.run == FocusRun::Manual) {
                        EXPECT_EQ(rig.lens.position(), kManualTarget);
                    } else {
                        EXPECT_EQ(rig.out().is_search_done, 1);
                        EXPECT_GE(sharpness(cam.scene, rig.lens.position()), 98.0) << rig.lens.position();
                    }
                    break;
            }
        }
    }
}

}  // namespace
