// Single AF in a closed loop through af_Process: AF_TRIGGER, then every frame AF_SETUP_AFO_V2 and
// AF_HANDLE_V2, with the lens of the simulated camera following output word 0 one or two frames
// late at a limited speed and the Stats double reporting the FV the lens sees there.
#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "af_afo_camera.h"
#include "af_debug_info.h"
#include "af_frame_steps.h"
#include "af_front.h"
#include "af_lens.h"
#include "af_log.h"
#include "af_main.h"
#include "af_search_Function.h"
#include "af_search_loop.h"
#include "af_state_search.h"
#include "af_table.h"
#include "af_temp_cali.h"
#include "af_video_afc.h"
#include "af_zoomeffect.h"
#include "af_state_history.h"
#include "af_stats_double.h"
#include "af_test_host.h"
#include "af_tuning.h"

namespace af_search_process_loop_test {

using namespace cam3a_camera::af_lens;
using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 0;

using af_search_loop::Loop;

struct Result {
    int32_t frames = -1;     // frames from the trigger until done (-1: never)
    int32_t final_out = 0;   // output word 0 at the end
    int32_t reversals = 0;   // turns of the lens
    int32_t success = 0;
    int32_t searched = 0;    // frames in state 3
    int32_t hyperfocal = 0;  // output word 2 at the end
    int32_t done = 0;        // output word 124 at the end
};

Result run(af_tuning::NvramBlock& block, const FvCurve* curve, int32_t start, int32_t lag, int32_t speed,
           int32_t max_frames) {
    Loop loop(block);
    Lens lens;
    lens.lag = lag;
    lens.max_speed = speed;
    lens.place(start);
    FvNoise noise(7);
    loop.frame(lens.position(), 1000);
    LoggerCapture::clear();
    loop.command(AF_TRIGGER);
    Result r;
    af_search_loop::Turns turns(lens.position());
    for (int32_t n = 1; n <= max_frames; ++n) {
        const int32_t p = lens.position();
        // A frame that leaves AF in Monitor (the scene waits for AE to settle after the trigger)
        // takes no noise sample: the run's noise does not depend on how long that wait is.
        const FvNoise before = noise;
        const double fv = curve ? measure(*curve, noise, p) : 5000.0;
        loop.frame(p, static_cast<int64_t>(fv));
        if (AF_GetCurState(af_Device(kDev)) == AF_STATE_MONITOR) noise = before;
        if (AF_GetCurState(af_Device(kDev)) == AF_STATE_SEARCH) ++r.searched;
        lens.command(loop.out.focus_pos);
        lens.step();
        turns.after(lens.position());
        r.reversals = turns.count;
        if (r.searched > 0 && AF_GetCurState(af_Device(kDev)) == AF_STATE_IDLE) {
            r.frames = n;
            break;
        }
    }
    r.final_out = loop.out.focus_pos;
    r.hyperfocal = loop.out.hyperfocal_pos;
    r.done = loop.out.is_search_done;
    const af_Main_Data* main = AF_GetBuf_Main(kDev);
    r.success = main ? main->flow.search_success : -1;
    return r;
}

using af_search_loop::searchBlock;

}  // namespace

// A textured scene sharpest at p*, from either side, with the lens one or two frames late and
// limited in speed: the search ends done and idle within max(4, B / 4) DAC of p*, without
// hunting. B is the search's step.
TEST(AfSearchProcessLoop, SingleAfConvergesOnThePeak) {
    const FocusScene scene = af_search_loop::photoScene();
    const FvByDistance table = fv_by_distance(scene);
    struct Case { int32_t sharpest, start, lag, speed; } cases[] = {
        {520, 300, 1, 60}, {360, 700, 2, 40}, {640, 200, 1, 1023},
    };
    for (const Case& c : cases) {
        af_tuning::NvramBlock block = searchBlock();
        const FvCurve curve = fv_curve_at(table, scene, c.sharpest);
        const Result r = run(block, &curve, c.start, c.lag, c.speed, 120);
        const std::string what = "p* " + std::to_string(c.sharpest) + " from " + std::to_string(c.start);
        ASSERT_GT(r.frames, 0) << what;
        const int32_t b = 8 * 600 / 100;  // the search's step: 8 % of the search range (200..800)
        EXPECT_LE(std::abs(r.final_out - c.sharpest), std::max(4, b / 4)) << what;
        EXPECT_LE(r.reversals, 3) << what;
        EXPECT_EQ(r.success, 1) << what;
        EXPECT_EQ(r.done, 1) << what;
        // The level-1 bound (start move, steps, one more past the peak) plus Monitor, INIT, CAF
        // Prepare and the move delay.
        EXPECT_LE(r.frames, 40) << what;
    }
}

// A uniform image has no peak: the search fails and the lens parks at the hyperfocal position.
TEST(AfSearchProcessLoop, UniformImageEndsAtHyperfocal) {
    af_tuning::NvramBlock block = searchBlock();
    FocusScene scene;
    scene.image = uniform_image(128);
    scene.fv_floor = 5000.0;
    const FvCurve curve = fv_curve(scene);
    const Result r = run(block, &curve, 300, 1, 60, 150);
    ASSERT_GT(r.frames, 0);
    EXPECT_EQ(r.success, 0);
    EXPECT_EQ(r.done, 0);
    EXPECT_EQ(r.final_out, r.hyperfocal);
    EXPECT_NE(r.hyperfocal, 0);
}

// A zeroed search block never searches: every frame in the search state after the one that
// entered it logs the skip line, and the lens is never moved.
TEST(AfSearchProcessLoop, ZeroedSearchBlockNeverSearches) {
    af_tuning::NvramBlock block;
    af_tuning::edit_block<af_search_View>(block.get()->search, [](af_search_View& v) { v = af_search_View(); });
    const Result r = run(block, nullptr, 300, 1, 60, 20);
    EXPECT_GT(r.searched, 0);
    size_t skips = 0;
    for (const std::string& l : LoggerCapture::lines()) {
        if (l == "[af_search] Skip: isEnabled 0 isSearchMode 0\n") ++skips;
    }
    EXPECT_EQ(skips, static_cast<size_t>(r.searched - 1));
    EXPECT_EQ(r.reversals, 0);
    EXPECT_EQ(r.final_out, 300);
}

namespace {

// An initialised device of the loop, its focus table's ends and hyperfocal position.
struct EndDevice {
    af_tuning::NvramBlock block;
    Loop loop;
    af_Main_Data* main = nullptr;
    int32_t first = 0, last = 0, hyper = 0;

    explicit EndDevice(af_tuning::NvramBlock b = searchBlock()) : block(b), loop(block) {
        loop.frame(300, 1000);
        main = AF_GetBuf_Main(kDev);
        // The published table a focus run's start records, and the frame's record of the table
        // taken again as that start does.
        AFShowItem_AFTable(AF_GetBuf_Table(kDev), 0, 0, 0);
        Table_GetFrameWords(AF_GetBuf_Table(kDev), &main->flow.table_record);
        first = main->flow.table_record.boundary[0];
        last = main->flow.table_record.boundary[1];
        hyper = main->tuning_words.hyperfocal_pos;
        LoggerCapture::clear();
    }
    size_t count(const std::string& line) const {
        size_t n = 0;
        for (const std::string& l : LoggerCapture::lines()) n += l == line ? 1 : 0;
        return n;
    }
};

}  // namespace

// A failed search's position: its own BestPos while the table's fail position is off; else the
// hyperfocal position, the macro end for a macro target at or beyond (100 - E mod 100) % of it
// (centre or touch ROI), and the macro end less the offset in AF mode 4.
TEST(AfSearchEnd, FailPosition) {
    EndDevice d;
    ASSERT_GT(d.last, d.first);
    ASSERT_NE(d.hyper, 0);
    const int32_t thr = 80 * d.last / 100;  // E = 20
    struct Case { const char* name; int32_t fail_ofs, mode, roi, macro_target; int32_t want; } cases[] = {
        {"fail position off", -1, 1, 4, 0, 432},
        {"hyperfocal", 0, 1, 4, 0, d.hyper},
        {"macro target beyond", 0, 1, 4, thr, d.last},
        {"macro target short", 0, 1, 4, thr - 1, d.hyper},
        {"macro target with face ROI", 0, 1, 3, thr, d.hyper},
        {"AF mode 4", 30, 4, 4, 0, d.last - 30},
    };
    for (const Case& c : cases) {
        d.main->tuning.calitable->fail_pos = c.fail_ofs;
        d.main->tuning.dual->manual_otp[3] = 20;
        d.main->mode.mode = c.mode;
        d.main->results.output.roi_sel = c.roi;
        d.main->flow.target_info[0] = c.macro_target;
        d.main->search.best_pos = 432;
        EXPECT_EQ(AF_FailPosition(af_Device(kDev)), c.want) << c.name;
    }
}

// The final target by the three convergence-position values: hyperfocal, a table entry, a fixed
// position held to the focus range, else the search's best.
TEST(AfSearchEnd, FinalTargetByConvergenceSlot) {
    EndDevice d;
    const int32_t entry3 = AFTblEntry(AF_GetBuf_Table(kDev), 3, 0);
    struct Case { int32_t v[3]; int32_t want; } cases[] = {
        {{1, 3, 500}, d.hyper}, {{0, 3, 500}, entry3}, {{0, 0, 500}, 500}, {{0, 0, 5000}, d.main->focus.range_max},
        {{0, 0, 0}, 432}, {{0, -1, -1}, 432},
    };
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 3; ++i) d.main->slots.set_convg_pos[i] = c.v[i];
        EXPECT_EQ(AF_FinalTarget(af_Device(kDev), 432), c.want) << c.v[0] << " " << c.v[1] << " " << c.v[2];
    }
}

// A back jump 50 DAC short with thresholds 10, 20, 40, 80: index 3, the lens first 40 before the
// target, then state 6 steps 20, 10 and 0 before it, waits the AF-done delay and ends idle with
// the target in the debug information.
TEST(AfSearchEnd, BackJumpThenMoveState) {
    EndDevice d;
    af_MainSearch& s = d.main->search;
    const int32_t t[4] = {10, 20, 40, 80};
    for (int32_t i = 0; i < 4; ++i) s.back_jump_table[i] = t[i];
    s.final_target = 500;
    d.main->flow.lens_pos = 550;
    EXPECT_EQ(AF_BackJumpNextPos(af_Device(kDev)), 540);
    EXPECT_EQ(d.main->flow.back_jump_index, 3);
    d.main->tuning_words.af_done_delay = 2;
    d.main->mode.mode = 1;
    AF_state(af_Device(kDev), AF_STATE_MOVE);
    std::vector<int32_t> writes;
    for (int32_t n = 0; n < 8 && AF_GetCurState(af_Device(kDev)) == AF_STATE_MOVE; ++n) {
        d.main->results.output.focus_pos = -1;
        AF_RunMove(af_Device(kDev));
        writes.push_back(d.main->results.output.focus_pos);
    }
    EXPECT_EQ(writes, (std::vector<int32_t>{520, 510, 500, -1, -1, -1}));
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_IDLE);
    EXPECT_EQ(d.count("AFing0 (Done)\n"), 1u);
}

// The speed move: a reverse delay holds the lens, then moves of m = 10 % of the table's span,
// then of the step a, then onto the target.
TEST(AfSearchEnd, SpeedMove) {
    EndDevice d;
    AF_SearchFeed(af_Device(kDev));
    af_MainSearch& s = d.main->search;
    s.speed_move_pct = 10;
    s.final_target = 300;
    const int32_t span = d.last - d.first;
    const int32_t m = 10 * span / 100;
    const int32_t a = std::max(af_search_getStepSize(&s.handle), span / 100);
    d.main->flow.reverse_delay = 1;
    int32_t c = 300 + m + a + 1;
    d.main->flow.lens_pos = c;
    EXPECT_EQ(AF_BackJumpNextPos(af_Device(kDev)), c);  // held by the reverse delay
    EXPECT_EQ(d.main->flow.reverse_delay, 0);
    std::vector<int32_t> path;
    for (int32_t n = 0; n < 5 && c != 300; ++n) {
        c = AF_BackJumpNextPos(af_Device(kDev));
        d.main->flow.lens_pos = c;
        path.push_back(c);
    }
    EXPECT_EQ(path, (std::vector<int32_t>{300 + a + 1, 301, 300})) << m << " " << a;
}

// The 31st step of a search is recorded at index 0 with the error line.
TEST(AfSearchStep, ThirtyFirstStepWraps) {
    EndDevice d;
    d.main->flow.step_index = 30;
    d.main->flow.lens_pos = 612;
    AF_SearchStep(af_Device(kDev));
    EXPECT_EQ(d.main->search.pos[0], 612);
    EXPECT_EQ(d.count("[ERROR][af_search] exceed maximun of steps\n"), 1u);
}

// The calibration run's trigger: search records cleared, the run in its coarse search, AF state
// 1, and the seconds since the warm-up start (the frame clock's, the LTC start being 0 here).
TEST(AfTempCali, TriggerStartsTheCoarseSearch) {
    EndDevice d;
    d.main->control.prev_ts_sec = 12;
    d.main->control.cali_start = 1;
    d.main->flow.step_index = 7;
    AFTempCali(af_Device(kDev), 30);
    EXPECT_EQ(d.main->control.cali_start, 2);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_INIT);
    EXPECT_EQ(d.main->flow.step_index, 0);
    EXPECT_EQ(d.main->search.cali.trigger_elapsed, 12);
    EXPECT_EQ(d.count("[AFTempCali] init trig end, 12 second passed \n"), 1u);
}

// The coarse search ends when the state machine reaches the move: its target becomes the
// reference the fine scan starts from.
TEST(AfTempCali, CoarseEndWithTheStateForced) {
    EndDevice d;
    af_MainSearch& s = d.main->search;
    d.main->mode.mode = kAfModeCalibration;
    d.main->control.cali_start = 2;
    s.cali.wait = 0;
    s.back_jump_table[0] = 10;
    s.final_target = 450;
    d.main->flow.back_jump_index = 2;  // state 6 keeps moving this frame
    d.main->flow.lens_pos = 300;
    AF_state(af_Device(kDev), AF_STATE_MOVE);
    AFTempCali(af_Device(kDev), 30);
    EXPECT_EQ(d.main->control.cali_start, 3);
    EXPECT_EQ(s.cali.reference, 450);
    EXPECT_EQ(s.cali.pos_history[63], 450);
    EXPECT_EQ(s.cali.pos_count, 0);
    EXPECT_EQ(d.main->results.output.focus_pos, 450);
    EXPECT_EQ(d.count("[AFTempCali]Coarse search end, 450 \n"), 1u);
}

// The fine scan on the frame clock: a rising FV keeps the direction and the step grows with the
// direction history's sum, a falling one turns with 70 % of the step; every step counts into
// the second's entry; past the duration, once the lens rests where the last step sent it, the
// entries become averages and the run ends.
TEST(AfTempCali, FineScanStepsThenEndsWithAverages) {
    EndDevice d;
    af_MainCali& c = d.main->search.cali;
    d.main->control.cali_start = 1;
    d.main->control.prev_ts_sec = 5;
    AFTempCali(af_Device(kDev), 30);  // trigger
    d.main->control.cali_start = 3;
    d.main->flow.lens_pos = 400;
    struct Step { int64_t fv; int32_t want; } steps[] = {{100, 401}, {200, 402}, {300, 402}, {400, 404}, {350, 399}};
    for (const Step& st : steps) {
        c.wait = 0;
        af_stats_double::SetSpotFv(st.fv);
        AFTempCali(af_Device(kDev), 30);
        EXPECT_EQ(d.main->results.output.focus_pos, st.want) << st.fv;
        EXPECT_EQ(c.wait, 2);
    }
    EXPECT_EQ(c.table[5].count, 5);
    EXPECT_EQ(c.table[5].pos, 5 * 400);
    c.duration = 4;
    // Past the duration the scan ends once the lens is reported ready where its last step sent it.
    d.main->flow.remembered_pos = d.main->results.output.focus_pos;
    d.main->flow.lens_not_ready = 1;
    AFTempCali(af_Device(kDev), 30);
    EXPECT_EQ(d.main->control.cali_start, 3);
    d.main->flow.lens_not_ready = 0;
    AFTempCali(af_Device(kDev), 30);
    EXPECT_EQ(d.main->control.cali_start, 3);
    EXPECT_EQ(c.table[5].count, 5);
    d.main->flow.lens_pos = d.main->results.output.focus_pos;
    AFTempCali(af_Device(kDev), 30);
    EXPECT_EQ(d.main->control.cali_start, 0);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_IDLE);
    EXPECT_EQ(c.table[5].pos, 400);
    EXPECT_EQ(c.table[5].value, 30);
    EXPECT_EQ(c.table[6].count, 1);
    EXPECT_EQ(c.table[6].pos, d.main->focus.range_min);
    EXPECT_EQ(d.count("[AFTempCali]Fine search end, 5 0\n"), 1u);
}

// Triggered more than 10 s after the camera opened the module is too warm: the run aborts,
// unless continuous fine search is on.
TEST(AfTempCali, LateTriggerAbortsUnlessContinuousFineSearch) {
    for (int32_t conti : {0, 1}) {
        EndDevice d;
        d.main->control.cali_start = 3;
        d.main->search.cali.trigger_elapsed = 11;
        d.main->slots.conti_fs_en = conti;
        d.main->control.prev_ts_sec = 11;
        d.main->flow.lens_pos = 400;
        AF_state(af_Device(kDev), AF_STATE_MOVE);
        AFTempCali(af_Device(kDev), 30);
        EXPECT_EQ(d.main->control.cali_start, conti ? 3 : 0) << conti;
        EXPECT_EQ(AF_GetCurState(af_Device(kDev)), conti ? AF_STATE_MOVE : AF_STATE_IDLE) << conti;
        EXPECT_EQ(d.count("\n!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n[AFTempCali] ERROR!! Push Capture after cam open 11 "
                          "seconds, too late!!!! Please leave camera for cooling 10min and try again...\n"
                          "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n"),
                  conti ? 0u : 1u);
    }
}

namespace {

// How many counted debug-list entries carry id `id` (plain or follow tag).
size_t debugCount(const af_Main_Data* main, uint32_t id) {
    size_t n = 0;
    for (int32_t i = 0; i < main->debug.list.count; ++i) n += (main->debug.list.entries[i].tag & 0xFFFFu) == id ? 1 : 0;
    return n;
}

}  // namespace

// The macro-scene test of a step: with E = 2020 (K at 80 % of the macro end L, R = 20) a centre
// or touch ROI whose hybrid curve range is above R, whose latest hybrid target reaches K, at an
// ISO below the limit, narrows the search to 75 % of L, marks the step's input and keeps the
// target with the lens position. Each rule broken alone, or the test switched off, does none of
// it.
TEST(AfSearchStep, MacroSceneNarrowsTheSearchAndKeepsTheTarget) {
    struct Case { const char* name; int32_t e, roi, curve, target_off, iso; bool runs, macro; } cases[] = {
        {"macro scene", 2020, 4, 25, 0, 100, true, true},
        {"touch ROI", 2020, 1, 25, 0, 100, true, true},
        {"face ROI", 2020, 3, 25, 0, 100, true, false},
        {"curve range not above R", 2020, 4, 20, 0, 100, true, false},
        {"target short of K", 2020, 4, 25, -1, 100, true, false},
        {"ISO at the limit", 2020, 4, 25, 0, 400, true, false},
        {"test off below 100", 99, 4, 25, 0, 100, false, false},
        {"negative word", -2020, 4, 25, 0, 100, false, false},
    };
    for (const Case& c : cases) {
        EndDevice d;
        AF_SearchFeed(af_Device(kDev));
        af_MainFlow& f = d.main->flow;
        d.main->tuning.dual->manual_otp[3] = c.e;
        d.main->tuning.easytuning->macro_iso_limit = 400;
        d.main->results.output.roi_sel = c.roi;
        d.main->search.curve_range = c.curve;
        const int32_t k = d.last * (100 - c.e % 100) / 100;
        f.latest_target[0] = k + c.target_off;
        f.iso = c.iso;
        f.lens_pos = 500;
        AF_SearchStep(af_Device(kDev));
        const AFSearch_Run& run = d.main->search.run;
        EXPECT_EQ(run.request.validMax, c.macro ? d.last * 75 / 100 : d.last) << c.name;
        EXPECT_EQ(run.input.inputFlag & 1u, c.macro ? 1u : 0u) << c.name;
        EXPECT_EQ(f.target_info[0], c.macro ? k : 0) << c.name;
        EXPECT_EQ(f.target_info[1], c.macro ? 500 : 0) << c.name;
        size_t lines = 0;
        for (const std::string& l : LoggerCapture::lines()) lines += l.rfind("[FallBack] isMacroScene:", 0) == 0 ? 1 : 0;
        EXPECT_EQ(lines, c.runs ? 1u : 0u) << c.name;
    }
}

// A macro target is kept from the step furthest out: a nearer later step leaves it, a further
// one replaces it with the hybrid target of its own frame.
TEST(AfSearchStep, MacroTargetFollowsTheFurthestStep) {
    EndDevice d;
    AF_SearchFeed(af_Device(kDev));
    af_MainFlow& f = d.main->flow;
    d.main->tuning.dual->manual_otp[3] = 2020;
    d.main->tuning.easytuning->macro_iso_limit = 400;
    d.main->results.output.roi_sel = 4;
    d.main->search.curve_range = 25;
    f.iso = 100;
    const int32_t k = d.last * 80 / 100;
    struct Step { int32_t pos, target, want_target, want_pos; } steps[] = {
        {500, k, k, 500}, {450, k + 5, k, 500}, {600, k + 9, k + 9, 600},
    };
    for (const Step& st : steps) {
        f.lens_pos = st.pos;
        f.latest_target[0] = st.target;
        AF_SearchStep(af_Device(kDev));
        EXPECT_EQ(f.target_info[0], st.want_target) << st.pos;
        EXPECT_EQ(f.target_info[1], st.want_pos) << st.pos;
    }
}

// When the adapter starts the search over (a first step whose equivalent position hardly moved)
// the step records start over with it; a first step that moved goes on to index 2.
TEST(AfSearchStep, AdapterRestartStartsTheStepsOver) {
    for (bool small : {true, false}) {
        EndDevice d;
        d.main->search.adapter.own.ModeFlag = 0xA80;  // with the small-move rule
        AF_SearchFeed(af_Device(kDev));
        af_MainFlow& f = d.main->flow;
        f.lens_pos = 500;
        f.equiv_pos = 500;
        af_stats_double::SetSpotFv(1000);
        AF_TakeStatsRecord(af_Device(kDev));
        AF_SearchStep(af_Device(kDev));
        ASSERT_EQ(f.step_index, 1);
        f.lens_pos = d.main->search.next_pos;
        f.equiv_pos = small ? 501 : f.lens_pos;
        af_stats_double::SetSpotFv(2000);
        AF_TakeStatsRecord(af_Device(kDev));
        AF_SearchStep(af_Device(kDev));
        EXPECT_EQ(AFSearch_IsRestarted(&d.main->search.adapter), small ? 1 : 0) << small;
        EXPECT_EQ(f.step_index, small ? 0 : 2) << small;
        EXPECT_EQ(d.main->search.best_index, small ? 0 : 1) << small;
    }
}

// The first search-end frame writes the search record (its end tag 128 for a search that found
// its peak) and, once per search, the position record (id 20); later frames of the same search
// end write neither, a second search end before the next run's start only the search record,
// and after the run's start both again. Every search-end frame takes the posture as compensated.
TEST(AfSearchEnd, RecordsOnTheFirstFrameAndOncePerSearch) {
    EndDevice d;
    af_MainFlow& f = d.main->flow;
    af_MainSearch& s = d.main->search;
    af_Table_Data* table = AF_GetBuf_Table(kDev);
    f.search_finished = 1;
    f.search_success = 1;
    f.lens_pos = 300;
    s.best_pos = 432;
    const auto end_frame = [&](bool new_end) {
        afc_clearDebugInfo(af_Device(kDev));
        f.frame_number += 1;
        if (new_end) {
            AF_state(af_Device(kDev), AF_STATE_SEARCH);
            f.frame_number += 1;
            AF_state(af_Device(kDev), AF_STATE_SEARCH_END);
        }
        Table_SetLastPostComp(table, 77);
        AF_RunSearchEnd(af_Device(kDev));
        return std::make_pair(debugCount(d.main, 128), debugCount(d.main, 20));
    };
    EXPECT_EQ(end_frame(true), std::make_pair(size_t{1}, size_t{1}));
    EXPECT_EQ(f.exif_written, 1);
    af_Table_Posture posture{};
    Table_GetPosture(table, &posture);
    EXPECT_EQ(posture.last_comp, posture.post_comp);
    EXPECT_EQ(d.count("[Posture] update compensate posture posture " + std::to_string(posture.post_comp) + "\n"), 1u);
    EXPECT_EQ(end_frame(false), std::make_pair(size_t{0}, size_t{0}));
    EXPECT_EQ(end_frame(true), std::make_pair(size_t{1}, size_t{0}));
    AF_ResetSearchRecords(af_Device(kDev));  // the next run's start; its search then ends as the first did
    f.search_finished = 1;
    f.search_success = 1;
    EXPECT_EQ(end_frame(true), std::make_pair(size_t{1}, size_t{1}));
}

// With the ignore-position word set the search end takes its target as reached: the target is
// written and the search ends (idle in single AF); without it the lens first back-jumps.
TEST(AfSearchEnd, IgnorePositionTakesTheTargetAsReached) {
    for (int32_t ignore : {0, 1}) {
        EndDevice d;
        af_MainSearch& s = d.main->search;
        const int32_t t[4] = {10, 20, 40, 80};
        for (int32_t i = 0; i < 4; ++i) s.back_jump_table[i] = t[i];
        d.main->mode.mode = 1;
        d.main->flow.search_success = 1;
        d.main->flow.lens_pos = 300;
        s.best_pos = 432;
        s.ignore_pos = ignore;
        AF_state(af_Device(kDev), AF_STATE_SEARCH_END);
        AF_RunSearchEnd(af_Device(kDev));
        EXPECT_EQ(d.main->results.output.focus_pos, ignore ? 432 : 432 - 80) << ignore;
        EXPECT_EQ(AF_GetCurState(af_Device(kDev)), ignore ? AF_STATE_IDLE : AF_STATE_SEARCH_END) << ignore;
    }
}

// The statistics "opt active" flag is allowed only while the focus motor is not disabled by
// its debug property and the scene module's multi-zone FV detector is off (it needs the FV sums).
TEST(AfSearchEnd, OptActiveNeedsTheMotorOnAndTheSceneFvDetectorOff) {
    struct Case { const char* motor_disabled; int32_t fv_chg_num, fv_stb_num; int32_t allowed; } cases[] = {
        {"0", 0, 0, 1}, {"1", 0, 0, 0}, {"0", 1, 1, 0}, {"0", 1, 0, 1}, {"0", 0, 1, 1},
    };
    for (const Case& c : cases) {
        af_test::props()["vendor.debug.af_motor.disable"] = c.motor_disabled;
        af_tuning::NvramBlock block = searchBlock();
        af_tuning::edit_block<af_scene1_View>(block.get()->scene1, [&](af_scene1_View& v) {
            v.fv_chg_num = c.fv_chg_num;
            v.fv_stb_num = c.fv_stb_num;
        });
        EndDevice d(block);
        EXPECT_EQ(AF_IsOptActiveAllowed(af_Device(kDev)), c.allowed) << c.motor_disabled << " " << c.fv_chg_num << " " << c.fv_stb_num;
    }
    af_test::props().erase("vendor.debug.af_motor.disable");
}

// The lens moving time with the motor limits on: 1,000,000 / speed us per DAC of the move, 0
// without a move or a usable speed, held to the int32 range; with the limits off it is left.
TEST(AfLensMoveTime, FollowsTheFocusMotorWithTheMotorLimitsOn) {
    EndDevice d;
    ASSERT_NE(d.main->tuning.opticalzoom, nullptr);
    struct Case { int32_t enable, speed, target, current, want; } cases[] = {
        {1, 500, 600, 500, 200000}, {1, 500, 500, 600, 200000}, {1, 500, 500, 500, 0}, {1, 0, 600, 500, 0},
        {1, -5, 600, 500, 0},       {1, 1, 2000000000, -2000000000, INT32_MAX},        {0, 500, 600, 500, 1234},
    };
    for (const Case& c : cases) {
        d.main->tuning.opticalzoom->enable = c.enable;
        d.main->results.output.focus_motor_speed = c.speed;
        d.main->flow.lens_moving_time = 1234;
        AF_UpdateLensMoveTime(af_Device(kDev), c.target, c.current);
        EXPECT_EQ(d.main->flow.lens_moving_time, c.want) << c.speed << " " << c.target << " " << c.current;
    }
}

// After a search step the zoom-effect window for the position asked for becomes the statistics
// region (touch ROI, compensation on); the prepare step's window stands for the first step
// (counter 2), and either way the counter is cleared.
TEST(AfSearchStep, ZoomEffectWindowAfterTheStep) {
    for (int32_t counter : {0, 2}) {
        EndDevice d;
        AF_SearchFeed(af_Device(kDev));
        af_ZoomEffect_Data* ze = AF_GetBuf_ZoomEffect(kDev);
        ASSERT_NE(ze, nullptr);
        d.main->tuning.ze->enable = 1;
        d.main->tuning.ze->scale_ratio = 100;
        ZoomEffect_Init(ze, d.main->tuning.ze);
        d.main->results.output.roi_sel = 1;
        d.main->flow.lens_pos = 500;
        d.main->flow.af_area = {1000, 600, 400, 300};
        d.main->results.hw_config.apply = 0;
        ZoomEffect_SetLensPos(ze, 500);
        ZoomEffect_SetPrepareCount(ze, counter);
        AF_RunSearch(af_Device(kDev));
        EXPECT_EQ(ZoomEffect_GetPrepareCount(ze), 0);
        const af_HwConfig& hw = d.main->results.hw_config;
        size_t set = 0;
        for (const std::string& l : LoggerCapture::lines()) set += l.rfind("LZEff Set X:", 0) == 0 ? 1 : 0;
        EXPECT_EQ(set, counter == 2 ? 0u : 1u) << counter;
        EXPECT_EQ(hw.apply, counter == 2 ? 0 : 1) << counter;
        if (counter == 0) {
            EXPECT_EQ(hw.region[2], 400);
            EXPECT_EQ(hw.region[3], 300);
            EXPECT_EQ(ze->prev_pos, 500);
            EXPECT_EQ(ze->target, d.main->results.output.focus_pos);
        }
    }
}

// Through af_Process: with the lens temperature compensation tuned to its time curve (mode 2),
// the frame's lens temperature moves the temperature-corrected output position. The start
// temperature is taken after the fifth frame (30, the reference); at x = 1 s the curve's first
// segment gives 50 at 30 degrees and 100 at 60, plus the constant offset 5.
TEST(AfLtcLoop, TemperatureMovesTheCorrectedPosition) {
    af_tuning::NvramBlock block = searchBlock();
    int32_t points[32];
    for (int32_t& p : points) p = 100000;
    af_tuning::edit_block<af_temperr_View>(block.get()->temperr, [&](af_temperr_View& v) {
        v.enable = 1;
        v.mode = 2;
        v.bias = 0;
        v.offset_temp = 30;
        v.offset_tuning = 5;
        LTC_PackTable(points, v.lut30);
        LTC_PackTable(points, v.lut15);
        v.slope = 20000;
    });
    Loop loop(block);
    loop.in.lens_temp = 30;
    for (int32_t n = 0; n < 8; ++n) loop.frame(400, 1000);
    int32_t error = 0, enabled = 0;
    LTC_GetTempError(AF_GetBuf_LTC(kDev), &error, &enabled);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(error, 55);
    EXPECT_EQ(loop.out.thermal_pos, loop.out.focus_pos - 55);
    loop.in.lens_temp = 60;
    loop.frame(400, 1000);
    EXPECT_EQ(loop.out.thermal_pos, loop.out.focus_pos - 105);
}

// Through af_Process: optical zoom on (the built-in zoom table) and a zoom request (the frame's
// zoom factor names a zoom DAC away from the zoom lens) while AF follows the zoom (state 15).
// Smooth tracking moves the zoom first, to its arrival point at 600 pps with the focus held (pps
// 0); once the zoom lens reports it is there, the focus follows to the position that keeps the
// distance sharp at that zoom, at full focus speed, with the zoom held. The smooth level comes
// from its debug property; the speed floors are 0 so that the held motors' speeds go out.
TEST(AfZoomTrackLoop, ZoomRequestDrivesTheOutputs) {
    af_test::props()["vendor.debug.af.enable"] = "1";
    af_test::props()["vendor.debug.af.zoom_smoothlevel"] = "2";
    af_tuning::NvramBlock block = searchBlock();
    af_tuning::edit_block<af_opticalzoom_View>(block.get()->opticalzoom, [](af_opticalzoom_View& v) {
        v.enable = 1;
        v.focus_speed_max = 2000;
        v.focus_speed_min = 0;
        v.zoom_speed_max = 1000;
        v.zoom_speed_min = 0;
        v.zoom_travel = 0;
        v.zoom_pos_min = 0;
        v.zoom_pos_max = 10000;
        v.zoom_track_mode = 1;
        v.smooth_level = 2;
    });
    Loop loop(block);
    const af_Table_Data* table = AF_GetBuf_Table(kDev);
    ASSERT_NE(table, nullptr);
    const int32_t start_zoom = ozoomZfGetData(table, 10, OZ_ZDAC);
    const int32_t target_zoom = ozoomZfGetData(table, 60, OZ_ZDAC);
    ASSERT_LT(start_zoom + 200, target_zoom);
    const int32_t focus =
        (ozoomZpGetData(table, start_zoom, OZ_INF) + ozoomZpGetData(table, start_zoom, OZ_MAC)) / 2;
    loop.in.lens_min = 0;
    loop.in.lens_max = 8000;
    loop.in.zoom_pos = start_zoom;
    loop.in.zoom_factor = 10;
    for (int32_t n = 0; n < 3; ++n) loop.frame(focus, 1000);

    loop.in.zoom_factor = 60;
    AF_state(af_Device(kDev), AF_STATE_ZOOM_TRACK);
    loop.frame(focus, 1000);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_ZOOM_TRACK);
    const int32_t zoom = loop.out.zoom_pos;
    EXPECT_GT(zoom, start_zoom);
    EXPECT_LT(zoom, target_zoom);
    EXPECT_EQ(loop.out.zoom_motor_speed, 600);
    EXPECT_EQ(loop.out.focus_motor_speed, 0);
    EXPECT_EQ(loop.out.focus_pos, focus);

    loop.in.zoom_pos = zoom;
    loop.frame(focus, 1000);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_ZOOM_TRACK);
    EXPECT_EQ(loop.out.zoom_pos, zoom);
    EXPECT_EQ(loop.out.zoom_motor_speed, 0);
    EXPECT_EQ(loop.out.focus_motor_speed, 2000);
    EXPECT_EQ(loop.out.focus_pos, Table_ConvertPosByZoom(table, start_zoom, focus, zoom));
    EXPECT_NE(loop.out.focus_pos, focus);
}

}  // namespace af_search_process_loop_test
