// The hybrid fine search and the point-light walk in a closed loop on the simulated lens: the
// device is initialised and run through af_Process, the lens follows output word 0 one or two
// frames late at a limited speed, and the Stats double reports what the lens sees there. The
// tracking state cannot hand over to the fine search through the exports yet (its entry waits
// for the hybrid move's host inputs), so the fine-search case starts state 11 the way the
// tracking state's action 3 does.
#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <string>

#include "af_afo_camera.h"
#include "af_front.h"
#include "af_lens.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_search_loop.h"
#include "af_state_finesearch.h"
#include "af_state_history.h"
#include "af_table.h"
#include "af_stats_double.h"
#include "af_test_host.h"
#include "af_tuning.h"

namespace af_finesearch_loop_test {

using af_search_loop::kDev;
using af_search_loop::Loop;
using af_search_loop::searchBlock;
using namespace cam3a_camera::af_lens;
using cam3a_test::LoggerCapture;

namespace {

struct LoopRun {
    int32_t final_out = -1;  // output word 0 once AF rests
    int32_t reversals = 0;
    int32_t frames = -1;     // frames until AF rests (-1: never)
    bool walked = false;     // the point-light walk moved the lens
};

// Runs frames until AF leaves the search states and rests (idle or Monitor); `fv` and `stats`
// give the scene at a lens position.
template <typename Fv, typename Stats>
LoopRun run(Loop& loop, Lens& lens, Fv fv, Stats stats, int32_t max_frames) {
    LoopRun r;
    af_search_loop::Turns turns(lens.position());
    bool searching = false;
    for (int32_t n = 1; n <= max_frames; ++n) {
        const int32_t p = lens.position();
        stats(p);
        loop.frame(p, fv(p));
        const int32_t s = AF_GetCurState(af_Device(kDev));
        if (s == AF_STATE_SEARCH || s == AF_STATE_HYBRID_FINE_SEARCH) searching = true;
        lens.command(loop.out.focus_pos);
        lens.step();
        turns.after(lens.position());
        r.reversals = turns.count;
        if (searching && (s == AF_STATE_IDLE || s == AF_STATE_MONITOR)) {
            r.frames = n;
            break;
        }
    }
    r.final_out = loop.out.focus_pos;
    for (const std::string& l : LoggerCapture::lines()) r.walked = r.walked || l.rfind("[PLF Mov]", 0) == 0;
    return r;
}

}  // namespace

// A hybrid target near the sharp position, confirmed by the fine search through the adapter: the
// search ends at the sharp position within a quarter of the search's step, without hunting.
TEST(AfFineSearchLoop, ConfirmsTheHybridTarget) {
    const FocusScene scene = af_search_loop::photoScene();
    const FvByDistance table = fv_by_distance(scene);
    struct Case { int32_t sharpest, target, lag, speed; } cases[] = {{520, 496, 0, 60}, {360, 390, 2, 40}};
    for (const Case& c : cases) {
        af_tuning::NvramBlock block = searchBlock();
        pd_fine_search_tuning(block.get());
        Loop loop(block);
        Lens lens;
        lens.lag = c.lag;
        lens.max_speed = c.speed;
        lens.place(c.target);
        const FvCurve curve = fv_curve_at(table, scene, c.sharpest);
        FvNoise noise(11);
        loop.frame(lens.position(), static_cast<int64_t>(measure(curve, noise, lens.position())));
        af_Main_Data* main = AF_GetBuf_Main(kDev);
        main->results.output.roi_sel = 1;
        main->flow.latest_target[0] = c.target;
        main->flow.latest_target[2] = 80;
        LoggerCapture::clear();
        PDAF_pl_FS_HBTrackM2(af_Device(kDev), lens.position());
        AF_state(af_Device(kDev), AF_STATE_HYBRID_FINE_SEARCH);
        const LoopRun r = run(
            loop, lens, [&](int32_t p) { return static_cast<int64_t>(measure(curve, noise, p)); }, [](int32_t) {}, 80);
        const std::string what = "p* " + std::to_string(c.sharpest) + " from " + std::to_string(c.target);
        ASSERT_GT(r.frames, 0) << what;
        const int32_t b = 8 * 600 / 100;  // the search's step: 8 % of the search range
        EXPECT_LE(std::abs(r.final_out - c.sharpest), std::max(4, b / 4)) << what;
        EXPECT_LE(r.reversals, 3) << what;
        EXPECT_EQ(main->flow.fine_search_done, 1) << what;
        // The fine search's steps gave the point-light module the touch area's AF type.
        EXPECT_EQ(AF_GetBuf_PointLight(kDev)->s.in.af_type, 1) << what;
        EXPECT_EQ(main->flow.search_success, 1) << what;
    }
}

// A point-light scene: the light's saturated count, its bright blocks and its weighted area are
// smallest and its PLFV largest where it is in focus. The search walks the table instead of the
// adapter: away from the macro side first (the run's start is its reference position, and the
// first step is taken there), turns once at the table's end, passes the peak and comes to rest at
// it. The lens reaches each entry by the next frame: the walk takes every frame's sample as the
// entry's and has no wait for a lens still on its way.
TEST(AfPlfLoop, WalksTheTableToThePeak) {
    af_tuning::NvramBlock block = searchBlock();
    // Point-light fine search on.
    af_tuning::edit_block<af_pl_View>(block.get()->pl, [](af_pl_View& v) { v.pl_fs = 1; });
    Loop loop(block);
    Lens lens;
    lens.lag = 0;
    lens.max_speed = 200;
    lens.place(300);
    const int32_t peak = 520;
    loop.frame(lens.position(), 1000);
    af_PointLight_Data* pl = AF_GetBuf_PointLight(kDev);
    ASSERT_NE(pl, nullptr);
    ASSERT_TRUE(PointLight_IsEnabled(pl));
    pl->s.state = 2;
    LoggerCapture::clear();
    loop.command(AF_TRIGGER);
    // The light's window as the frame record gives it: one block, its green pixels, and at the
    // lens position its saturated count, point-light FV and saturated blocks (the last bin of its
    // histogram).
    af_Stats_FrameWindow& win = af_stats_double::stats().record.window;
    win = af_Stats_FrameWindow{};
    win.xnum = win.ynum = win.total = 1;
    win.gcnt = 10000;
    const auto scene = [&](int32_t p) {
        const int32_t off = std::abs(p - peak);
        win.scnt = 400 + off * 8;
        win.plfv = 100000 / (1 + off / 8);
        win.hist[31] = 40 + off / 4;
    };
    const LoopRun r = run(loop, lens, [](int32_t) { return int64_t{5000}; }, scene, 120);
    win = af_Stats_FrameWindow{};
    ASSERT_GT(r.frames, 0);
    EXPECT_TRUE(r.walked);
    int32_t interval = 0;
    if (const af_Table_Data* table = AF_GetBuf_Table(kDev)) {
        af_Table_Show show{};
        Table_GetShowTable(table, &show);
        for (int32_t k = 1; k < show.count; ++k) interval = std::max(interval, std::abs(show.pos[k] - show.pos[k - 1]));
    }
    EXPECT_LE(std::abs(r.final_out - peak), interval / 2) << "interval " << interval;
    // Single AF searches its touch area: the walk's steps are touch AF's to the module.
    EXPECT_EQ(AF_GetBuf_Main(kDev)->results.output.roi_sel, 1);
    EXPECT_EQ(pl->s.in.af_type, 1);
    EXPECT_LE(r.reversals, 3);
}

}  // namespace af_finesearch_loop_test
