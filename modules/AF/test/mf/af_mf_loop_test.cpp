// Manual focus and the full scan through libcorvin's exports, loaded as a camera host loads it, on
// AFO statistics rendered from a photograph: every frame the host hands over the buffer of the
// scene seen at the lens's position, reports the lens not ready (input word 340) while it has not
// reached the last command, and commands output word 0 to a lens that follows late at a limited
// speed.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "../front/af_host.h"
#include "af_afo_camera.h"
#include "af_frame_items.h"
#include "af_tuning.h"

using namespace cam3a_camera::af_lens;

namespace {

constexpr uint32_t kDev = 0;

// One frame exposed where the lens is, then the output commanded to it. The host reports the lens
// not ready while it has not reached the last command, as a camera host that follows the design
// does.
void host_frame(AfoHostFrame& host, AfoCamera& cam, Lens& lens) {
    host.in.focus_not_ready = lens.on_its_way() ? 1 : 0;
    std::vector<uint8_t> afo = cam.frame(lens.position());
    host.frame(lens.position(), afo);
    lens.command(host.out.focus_pos);
    lens.step();
}
constexpr int32_t kStep = 32;

// The DAC of a "Fullscan_check [DAC]" line, or -1.
int32_t dac_of(const std::string& line) {
    const std::string head = "Fullscan_check [DAC]\t";
    if (line.rfind(head, 0) != 0) return -1;
    return atoi(line.c_str() + head.size());
}

// The library with the loop's search tuning, the approach steps of manual focus (levels 1..4:
// 20, 50, 100, 200 codes short of the target) and the dump requested.
struct Camera {
    af_host::Corvin lib;
    AfoCamera cam;
    std::unique_ptr<AfoHostFrame> host;
    Lens lens;

    explicit Camera(int32_t lag) {
        cam.scene.image = camera_photo();
        cam.scene.sharpest = 520;
        af_host::props()["vendor.debug.af.log.enable"] = "1";
        af_host::props()["vendor.debug.af.dumpdata"] = "1";
        lib.load();
        lib.init_with(kDev, nullptr, 0);
        af_tuning::NvramBlock block;
        loop_search_tuning(block.get());
        af_tuning::edit_block<af_common_View>(block.get()->common, [](af_common_View& v) {
            const int32_t steps[4] = {20, 50, 100, 200};
            memcpy(v.mf_step, steps, sizeof steps);
        });
        lib.init_v2(kDev, &block);
        host.reset(new AfoHostFrame(lib.process, kDev, cam.config()));
        host->in.full_scan_step = kStep;
        lens.lag = lag;
        lens.max_speed = 40;
    }
    ~Camera() {
        if (lib.finalize) lib.finalize(kDev, nullptr, 0, nullptr, nullptr);
    }
    void run() { host_frame(*host, cam, lens); }
    // Manual focus to `target`: AF_SET_MF_POS in mode 0, then the trigger.
    void manual(int32_t target) {
        host->set_mode(0);
        af_ProcessItem item = {0, 0, &target, sizeof target, 0};
        af_ProcessParam param = {1, 0, &item};
        lib.process(kDev, AF_SET_MF_POS, &param, sizeof param);
        host->command(AF_TRIGGER);
    }
    // The full scan: the dump is asked for by a single-AF trigger, the scan by the trigger in
    // mode 7.
    void scan() {
        host->set_mode(1);
        host->command(AF_TRIGGER);
        run();
        host->set_mode(7);
        host->command(AF_TRIGGER);
    }
};

struct ScanRun {
    int32_t peak = -1;        // the peak the scan found ("[Fullscan] [max]")
    int32_t frames = 0;       // frames from the trigger to the frame that sent the peak
    int32_t reversals = 0;    // the lens's turns before the peak was sent
    std::vector<int32_t> dacs;  // the measured positions, in order
};

// Frames until the scan sends its peak.
ScanRun run_scan(Camera& c) {
    cam3a_test::LoggerCapture::clear();
    ScanRun r;
    int32_t last_dir = 0, prev = c.lens.position();
    for (int32_t n = 0; n < 3000 && r.peak < 0; ++n) {
        c.run();
        r.frames = n + 1;
        const auto peaks = cam3a_test::LoggerCapture::linesWith("[Fullscan] [max] ");
        if (!peaks.empty()) r.peak = atoi(peaks[0].c_str() + strlen("[Fullscan] [max] "));
        const int32_t dd = c.lens.position() - prev;
        if (dd != 0 && r.peak < 0) {
            const int32_t dir = dd > 0 ? 1 : -1;
            if (last_dir != 0 && dir != last_dir) ++r.reversals;
            last_dir = dir;
        }
        prev = c.lens.position();
    }
    for (const std::string& line : cam3a_test::LoggerCapture::lines()) {
        if (dac_of(line) >= 0) r.dacs.push_back(dac_of(line));
    }
    return r;
}

void expect_even_steps(const std::vector<int32_t>& dacs) {
    ASSERT_GT(dacs.size(), 10u);
    for (size_t i = 1; i < dacs.size(); ++i) EXPECT_EQ(dacs[i], dacs[0] + static_cast<int32_t>(i) * kStep) << i;
}

// The lens two frames late and 40 codes a frame: the scan waits at every position for the lens,
// never turns back and ends at the sharpest position (about 130 frames). The peak is sent once:
// while the lens travels there the output keeps it, and once the scan is over the output is where
// the host reports the lens, as on any idle frame.
TEST(AfMfLoop, FullScanFindsTheSharpestRenderedPosition) {
    Camera c(2);
    c.lens.place(0);
    c.scan();
    const ScanRun r = run_scan(c);
    ASSERT_GT(r.peak, 0);
    expect_even_steps(r.dacs);
    EXPECT_LE(std::abs(r.peak - c.cam.scene.sharpest), kStep) << r.peak;
    EXPECT_EQ(r.reversals, 0) << "the scan never turns back";
    EXPECT_EQ(c.host->out.focus_pos, r.peak);
    EXPECT_EQ(c.host->out.is_af_search, 3) << "the scan still runs";
    for (int32_t n = 0; n < 30; ++n) {
        const bool travelling = c.lens.on_its_way();
        c.run();
        EXPECT_EQ(c.host->out.focus_pos, travelling ? r.peak : c.lens.position()) << n;
    }
    EXPECT_EQ(c.lens.position(), r.peak) << "the lens rests at the peak";
    EXPECT_EQ(c.host->out.is_af_search, 0) << "the scan is over";
    EXPECT_EQ(c.host->out.is_search_done, 1);
    // The lens moved by another hand: the idle output follows it, it does not send the peak again.
    c.lens.place(r.peak + 3);
    c.run();
    EXPECT_EQ(c.host->out.focus_pos, r.peak + 3);
}

// A scan triggered while the lens still travels to a manual target (900, 40 codes a frame): the
// scan starts once the lens is ready, so the first position is sent, reached and measured, and
// the scan runs as from rest. Started at once, its first position would be refused while the lens
// is not ready and the scan would wait at it for ever.
TEST(AfMfLoop, FullScanTriggeredWhileTheLensTravelsStartsWhenItArrives) {
    Camera c(2);
    c.lens.place(100);
    c.manual(900);
    for (int32_t n = 0; n < 6; ++n) c.run();
    ASSERT_TRUE(c.lens.on_its_way());
    ASSERT_LT(c.lens.position(), 500);
    c.host->set_mode(7);
    c.host->command(AF_TRIGGER);
    const ScanRun r = run_scan(c);
    ASSERT_GT(r.peak, 0);
    expect_even_steps(r.dacs);
    EXPECT_EQ(r.dacs[0], 0) << "the scan starts at the range's start";
    EXPECT_LE(std::abs(r.peak - c.cam.scene.sharpest), kStep) << r.peak;
    for (int32_t n = 0; n < 30; ++n) c.run();
    EXPECT_EQ(c.lens.position(), r.peak);
}

// Manual focus 800 codes up on a lens that is late and slow, in up to four shrinking steps: each
// approach (200, 100, 50, 20 codes short, then the target) is sent once the lens has reached the
// last, so the lens ends at the target without turning back and the FV is reported there. Sent
// frame by frame, the steps after the first are refused while the lens travels and the lens stops
// where the first one sent it, 200 codes short.
TEST(AfMfLoop, ManualFocusOnASlowLateLensReachesItsTarget) {
    for (int32_t lag : {1, 2}) {
        Camera c(lag);
        c.lens.place(100);
        c.manual(900);
        cam3a_test::LoggerCapture::clear();
        std::vector<int32_t> sent;
        int32_t prev = c.lens.position(), frames = 0;
        for (int32_t n = 0; n < 80; ++n) {
            c.run();
            if (sent.empty() || sent.back() != c.host->out.focus_pos) sent.push_back(c.host->out.focus_pos);
            EXPECT_GE(c.lens.position(), prev) << "lag " << lag << " frame " << n;
            prev = c.lens.position();
            if (frames == 0 && c.host->out.is_af_search == 0) frames = n + 1;
        }
        const std::vector<int32_t> want = {700, 800, 850, 880, 900};
        EXPECT_EQ(sent, want) << "lag " << lag;
        EXPECT_EQ(c.lens.position(), 900) << "lag " << lag;
        const auto reports = cam3a_test::LoggerCapture::linesWith("[MF]900,{");
        EXPECT_EQ(reports.size(), 1u) << "lag " << lag << ": the FV is reported at the target";
        EXPECT_GT(frames, 0) << "lag " << lag << ": the run ends";
    }
}

// The sharpness at a lens position: the in-focus blur against the blur there, in per cent (98 within
// 9 DAC of the sharpest position).
double sharpness(const FocusScene& scene, int32_t pos) { return 100.0 * scene.blur_min / blur_sigma(scene, pos); }

// The photograph's statistics at each grid distance from its sharpest position, rendered once for
// all of a test's scenes: the blur depends on the distance alone, and rendering is most of the
// test's time. A camera whose sharpest position lies on the grid takes them.
struct StatsByDistance {
    AfoCamera at_zero;  // sharpest at 0: grid position j is j grid steps away
    StatsByDistance() { at_zero.scene.image = camera_photo(); at_zero.scene.sharpest = 0; }
    void fill(AfoCamera& cam) {
        for (int32_t i = 0; i < kGridCount; ++i) cam.grid[i] = at_zero.at_grid(std::abs(grid_dac(i) - cam.scene.sharpest) / kGridStep);
    }
};

// The full scan with its sharpest position at the range's first sample, its last and between, on
// a focus range that is the lens's whole travel and on one with a margin (the host drives its
// lens only between 200 and 800, the scan's range, of the actuator's 0..1023): the lens ends
// within a step of the sharpest position at >= 98 %, and output word 124 says done only once the
// scan is over with the lens at rest there. A largest FV at the first sample is a peak at that
// sample: the cleared history (position 0) is no point to fit through, and a vertex fitted through
// it fell below a range that does not start at 0, where the lens was refused and stayed at the
// scan's end, reported done. A host that narrows its focus range mid-scan past the peak has the
// peak refused: the scan ends with the lens where it left it and no success.
#ifdef CAM3A_LOOP_SUBSET
// Instrumented or emulated builds: the lens two frames late stands for both lags.
const std::vector<int32_t> kLags = {2};
#else
const std::vector<int32_t> kLags = {1, 2};
#endif

struct ScanEnd {
    bool ended = false;       // word 120 went back to 0 after the scan started
    int32_t early_done = -1;  // the first frame with word 124 at 1 before the end or away from focus
    int32_t lens = -1;        // where the lens rests
    int32_t done = -1;        // word 124 at the end
    double sharp = 0;         // the sharpness where the lens rests, %
};

// Range lo..hi at `step`, the photograph's sharpest position `sharpest`; from the frame the lens
// passes `move_at` the host's focus range starts at `moved_lo` (move_at 0: the range stays).
ScanEnd run_full_scan(StatsByDistance& renders, int32_t lo, int32_t hi, int32_t step, int32_t sharpest, int32_t lag,
                      int32_t move_at, int32_t moved_lo) {
    AfoCamera cam;
    cam.scene.image = camera_photo();
    cam.scene.sharpest = sharpest;
    renders.fill(cam);
    af_host::props()["vendor.debug.af.log.enable"] = "0";
    af_host::Corvin lib;
    lib.load();
    lib.init_with(kDev, nullptr, 0);
    af_tuning::NvramBlock block;
    loop_search_tuning(block.get());
    af_InitInput record = af_tuning::initInput();
    record.lens_min = lo;
    record.lens_max = hi;
    lib.init_v2(kDev, &block, &record);
    AfoHostFrame host(lib.process, kDev, cam.config());
    host.in.lens_min = lo;
    host.in.lens_max = hi;
    host.in.full_scan_step = step;
    Lens lens;
    lens.lag = lag;
    lens.max_speed = 40;
    lens.place(lo == 0 ? 300 : lo + 100);
    host_frame(host, cam, lens);
    host.set_mode(8);
    host.command(AF_TRIGGER);
    ScanEnd r;
    bool started = false;
    int32_t rest = 0;
    for (int32_t n = 0; n < 1500 && rest < 10; ++n) {
        if (move_at > 0 && lens.position() >= move_at) host.in.lens_min = moved_lo;
        host_frame(host, cam, lens);
        started = started || host.out.is_af_search != 0;
        if (started && host.out.is_af_search == 0) r.ended = true;
        // Done only once the scan is over, with the lens at rest at the sharpest position.
        const bool in_focus = !lens.on_its_way() && std::abs(lens.position() - sharpest) <= step &&
                              sharpness(cam.scene, lens.position()) >= 98.0;
        if (host.out.is_search_done == 1 && (!r.ended || !in_focus) && r.early_done < 0) r.early_done = n;
        rest = r.ended && !lens.on_its_way() ? rest + 1 : 0;
    }
    r.lens = lens.position();
    r.done = host.out.is_search_done;
    r.sharp = sharpness(cam.scene, r.lens);
    lib.finalize(kDev, nullptr, 0, nullptr, nullptr);
    return r;
}

TEST(AfMfLoop, FullScanEndsAtTheSharpestPositionAtEitherEndOfItsRange) {
    struct Case {
        const char* name;
        int32_t lo, hi, step, sharpest;
        int32_t narrowed_lo;  // > 0: the focus range's start from the frame the lens passes 700
    } cases[] = {
        {"margin, first sample", 200, 800, 20, 200, 0},
        {"margin, between", 200, 800, 20, 512, 0},
        {"margin, last sample", 200, 800, 20, 800, 0},
        {"whole travel, first sample", 0, 1023, 24, 0, 0},
        {"whole travel, between", 0, 1023, 24, 520, 0},
        {"whole travel, last sample", 0, 1023, 24, 1008, 0},
        {"margin, peak refused", 200, 800, 20, 300, 400},
    };
    StatsByDistance renders;
    for (const Case& c : cases) {
        for (int32_t lag : kLags) {
            SCOPED_TRACE(std::string(c.name) + ", lag " + std::to_string(lag));
            const ScanEnd r = run_full_scan(renders, c.lo, c.hi, c.step, c.sharpest, lag, c.narrowed_lo > 0 ? 700 : 0,
                                            c.narrowed_lo);
            EXPECT_TRUE(r.ended);
            EXPECT_EQ(r.early_done, -1) << "done at frame " << r.early_done << " away from the sharpest position";
            if (c.narrowed_lo > 0) {
                EXPECT_EQ(r.done, 0);
                EXPECT_GE(r.lens, 780) << "the lens stays where the scan left it";
            } else {
                EXPECT_EQ(r.done, 1);
                EXPECT_LE(std::abs(r.lens - c.sharpest), c.step) << r.lens;
                EXPECT_GE(r.sharp, 98.0) << r.lens;
            }
        }
    }
}

// A host that moves its range's start during the scan, to a position the scan never sampled or
// onto one it did, changes nothing of the scan: it samples the positions of the range it started
// on and ends where the same scan ends with its range kept, done. The first-sample rule keys on
// the scan's own first sample: keyed on the frame's range start, a start lowered to 150 or 0
// fitted the vertex through the cleared history (0, 0) and sent the lens to 175 (88 %) with the
// scan reported done, and a start raised onto the peak's middle sample returned that sample
// unfitted (512 for a sharpest position at 520).
TEST(AfMfLoop, FullScanWhoseRangeStartMovesEndsAsWithItsRangeKept) {
    struct Case {
        const char* name;
        int32_t step, sharpest;
        int32_t move_at, moved_lo;  // from the frame the lens passes move_at, the range starts at moved_lo
    } cases[] = {
        {"first sample, start lowered to 150", 16, 200, 500, 150},
        {"first sample, start lowered to 0", 16, 200, 500, 0},
        {"between, start raised onto the middle sample", 24, 520, 600, 512},
    };
    StatsByDistance renders;
    for (const Case& c : cases) {
        for (int32_t lag : kLags) {
            SCOPED_TRACE(std::string(c.name) + ", lag " + std::to_string(lag));
            const ScanEnd kept = run_full_scan(renders, 200, 800, c.step, c.sharpest, lag, 0, 0);
            const ScanEnd moved = run_full_scan(renders, 200, 800, c.step, c.sharpest, lag, c.move_at, c.moved_lo);
            ASSERT_TRUE(kept.ended && moved.ended);
            EXPECT_EQ(kept.done, 1);
            EXPECT_LE(std::abs(kept.lens - c.sharpest), c.step) << kept.lens;
            EXPECT_GE(kept.sharp, 98.0) << kept.lens;
            EXPECT_EQ(moved.lens, kept.lens);
            EXPECT_EQ(moved.done, 1);
            EXPECT_EQ(moved.early_done, -1) << "done at frame " << moved.early_done << " away from the sharpest position";
        }
    }
}

// The same scan with phase detection on (PD enabled by tuning, the host's lists of 2 x 2 centre
// windows and the touch area each frame, all aimed at the sharpest position): every step's line carries the frame's
// PD value and confidence, and the end reports for each scan window where its PD crossed zero
// against its FV peak.
TEST(AfMfLoop, FullScanWithPdListsReportsThePdWords) {
    AfoCamera cam;
    cam.scene.image = camera_photo();
    cam.scene.sharpest = 520;
    af_host::props()["vendor.debug.af.log.enable"] = "1";
    af_host::props()["vendor.debug.af.dumpdata"] = "1";
    af_host::props()["vendor.debug.af.enable"] = "1";
    af_host::props()["vendor.debug.af.localfullscan.width"] = "2";
    af_host::props()["vendor.debug.af.localfullscan.height"] = "2";
    af_host::Corvin lib;
    lib.load();
    lib.init_with(kDev, nullptr, 0);
    af_tuning::NvramBlock block;
    loop_search_tuning(block.get());
    pd_hybrid_tuning(block.get());
    lib.init_v2(kDev, &block);
    std::unique_ptr<AfoHostFrame> host(new AfoHostFrame(lib.process, kDev, cam.config()));
    host->in.full_scan_step = kStep;
    host->setup.setup_mode = 2;  // phase detection as the hybrid's source
    PdScene pd;
    pd.sharpest = cam.scene.sharpest;
    pd.confidence = 90;
    uint64_t rng = 3;
    Lens lens;
    lens.lag = 1;
    lens.max_speed = 40;
    lens.place(0);
    auto frame = [&](int32_t at) {
        host->list_a = pd_list(pd, at, 2, 2, &rng);
        // The trigger's touch area (kind 1, the ROI the scan runs with), measured like the centre.
        add_touch_window(host->list_a, af_WinStatWindow{1500, 1000, 1000, 1000, 0});
        host->in.focus_not_ready = lens.on_its_way() ? 1 : 0;
        std::vector<uint8_t> afo = cam.frame(at);
        host->frame(at, afo);
    };
    host->set_mode(1);
    host->command(AF_TRIGGER);
    frame(lens.position());
    host->set_mode(7);
    host->command(AF_TRIGGER);
    // The host asks for the touch area's PD window, as before its PD library measures it.
    af_PdBlockRequest request = {};
    request.windows[request.count++] = af_PdWindow{1, 1500, 1000, 1000, 1000, 0};
    af_PdBlockAnswer answer = {};
    af_ProcessItem items[2] = {{0, 0, &request, sizeof request, 0}, {1, 0, &answer, sizeof answer, 0}};
    af_ProcessParam param = {2, 0, items};
    lib.process(kDev, AF_GET_PD_BLOCKS_V2, &param, sizeof param);
    cam3a_test::LoggerCapture::clear();
    bool peak_seen = false;
    for (int32_t n = 0; n < 3000 && !peak_seen; ++n) {
        frame(lens.position());
        peak_seen = !cam3a_test::LoggerCapture::linesWith("Fullscan_check [Peak]").empty();
        lens.command(host->out.focus_pos);
        lens.step();
    }
    ASSERT_TRUE(peak_seen);
    int32_t steps = 0, with_pd = 0;
    for (const std::string& line : cam3a_test::LoggerCapture::lines()) {
        if (dac_of(line) < 0) continue;
        ++steps;
        const size_t v = line.find("[PD value]\t"), c = line.find("[CONF]\t");
        ASSERT_NE(v, std::string::npos) << line;
        ASSERT_NE(c, std::string::npos) << line;
        const int32_t value = atoi(line.c_str() + v + strlen("[PD value]\t"));
        const int32_t conf = atoi(line.c_str() + c + strlen("[CONF]\t"));
        if (value != 0 && conf == 90) ++with_pd;
    }
    ASSERT_GT(steps, 10);
    // Away from the sharpest position every step measures a phase difference.
    EXPECT_GE(with_pd, steps - 2) << with_pd << " of " << steps;
    const auto windows = cam3a_test::LoggerCapture::linesWith("[PDCAF]");
    EXPECT_FALSE(windows.empty());
    if (lib.finalize) lib.finalize(kDev, nullptr, 0, nullptr, nullptr);
}

}  // namespace
