// The hybrid tracking move at the module: spread runs, step plans, the one-shot step's move-state
// priority, the fine-search hysteresis, hunting, the table steps, the tracking reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "af_hybrid.h"
#include "af_test_host.h"

namespace {

// A hybrid buffer set up as InitHB leaves it, on an 11-point table 0, 100, ..., 1000.
struct Track {
    std::unique_ptr<af_Hybrid_Data> data{new af_Hybrid_Data()};
    af_hb_View hb = {};
    af_pd_View pd = {};
    int32_t frame_number = 0;

    Track() {
        af_test::install(1);
        af_Hybrid_Data* d = data.get();
        d->param.hb = &hb;
        d->param.pd = &pd;
        d->param.hb_table_count = 11;
        for (int32_t i = 0; i < 11; ++i) d->param.hb_table_pos[i] = 100 * i;
        af_PdThresholdSet& t = d->param.pd_set;
        t.weak_in_use = 30;
        t.strong_in_use = 80;
        t.tracking_conf = 101;  // the table's modes
        t.mode_inf = t.mode_mac = 1;
        t.move_speed_inf = t.move_speed_mac = 100;
        t.tracking_var = 10;
        t.tracking_dac = 10;  // converged within 10% of the table step: 10 DAC
        t.wait_max = 10;
        d->thr_in_use = &t;
        hb.mov_low_conf_count = 3;
        hb.mov_stable_timeout = 1000;
        pd.source2_conv_thr_inf = pd.source2_conv_thr_mac = 10;
        d->track.one_shot_result = 101;
        d->frame_in.inf = 0;
        d->frame_in.mac = 1000;
        d->frame_out.pd_source_id = 512;
        af_HybridTrackInput& in = d->track_in;
        in.inf = 0;
        in.mac = 1000;
        in.roi_kind = 4;
        in.iso = 100;
        in.stat_iso_first = 100;
        in.stat_iso_last = 800;
        in.stb[0] = 1;  // stb1 of the centre
    }
    af_HybridTrackInput& in() { return data->track_in; }
    af_HybridTrackState& st() { return data->track; }
    // One frame: the frame's multi-source result (pushed to the history as the frame work does),
    // then the tracking step with the lens at `pos`.
    const af_HybridTrackOutput& frame(int32_t target, int32_t conf, int32_t pos) {
        af_Hybrid_Data* d = data.get();
        d->multi_result[0] = target;
        d->multi_result[2] = conf;
        d->multi_result[3] = 2;
        const af_HybridHistoryEntry e = {target, 0, conf};
        Hybrid_UpdateHistory(d, kHybridHistPush, &e, 0, 0, nullptr);
        in().frame_number = ++frame_number;
        in().lens_pos = pos;
        EXPECT_EQ(Hybrid_RunTracking(d), 100);
        return d->track_out;
    }
    // The one-shot step alone, with the frame's sources as the tracking step copies them.
    int32_t oneShot(int32_t target, int32_t conf, int32_t pos) {
        st().thr = data->thr_in_use;
        st().multi = af_HybridSourceResult{target, 0, conf, 2};
        st().source_id = data->frame_out.pd_source_id;
        in().lens_pos = pos;
        in().frame_number = ++frame_number;
        return OneShot(data.get());
    }
};

TEST(HybridTrackMove, FrameControlSpreadsTheMoveAndTheSavedStateDecidesTheLastFrame) {
    // Mov 3 over 30 DAC, lens on time: +10, +20, then the target. A confident target (no fine
    // search) keeps moving; a mid one (fine search needed) stops short of the threshold at 522
    // and ends in a fine search when the run arrives.
    struct Case {
        int32_t conf;
        int32_t next[4];
        int32_t state[4];
        int32_t result[4];
        int32_t frames;
    } cases[] = {
        {90, {510, 520, 530}, {4, 4, 1}, {1, 1, 1}, 3},
        {70, {507, 514, 521, 522}, {4, 4, 4, 2}, {1, 1, 1, 3}, 4},
    };
    for (const Case& c : cases) {
        Track t;
        t.hb.frame_ctrl_mov = 3;
        int32_t pos = 500;
        for (int32_t k = 0; k < c.frames; ++k) {
            const af_HybridTrackOutput& o = t.frame(530, c.conf, pos);
            EXPECT_EQ(o.next_pos, c.next[k]) << c.conf << " frame " << k;
            EXPECT_EQ(o.move_state, c.state[k]) << c.conf << " frame " << k;
            EXPECT_EQ(o.result, c.result[k]) << c.conf << " frame " << k;
            EXPECT_EQ(o.frame_counter, k + 1);
            pos = o.next_pos;
        }
    }
}

TEST(HybridTrackMove, ZeroSpreadStepGoesToTheTargetAndEndsTheRun) {
    Track t;
    t.hb.frame_ctrl_mov = 50;  // 30 DAC over 50 frames: a step of 0
    EXPECT_EQ(t.frame(530, 90, 500).next_pos, 530);
    EXPECT_EQ(t.data->track_out.move_state, 4);
    // The lens settled a code short of the target: the run still ends there, at the target.
    const af_HybridTrackOutput& o = t.frame(530, 90, 529);
    EXPECT_EQ(o.next_pos, 530);
    EXPECT_EQ(o.move_state, 1);
    EXPECT_EQ(o.result, 1);
}

TEST(HybridTrackPlan, ModesTowardMacAndInf) {
    // Lens at 500, targets 800 (toward mac) and 200 (toward inf); step at the lens 100, at the
    // target 80; speeds 40 / 30, ext 70 / 60.
    struct Case {
        int32_t mode;
        int32_t speed_mac, dist_mac, speed_inf, dist_inf;
    } cases[] = {
        {1, 40, 300, 30, 300},  {2, 40, 100, 30, 100},   {3, 10, 300, 7, 300}, {4, 10, 100, 7, 100},
        {5, 50, 244, 50, 252},  {6, 100, 7, 100, 10},    {7, 70, 300, 60, 300}, {8, 70, 100, 60, 100},
        {9, 53, 300, 47, 300},  {101, 100, 200, 100, 200}, {0, 40, 100, 30, 100},
    };
    for (const Case& c : cases) {
        for (int32_t target : {800, 200}) {
            Track t;
            af_PdThresholdSet& s = t.data->param.pd_set;
            s.tracking_conf = c.mode == 101 ? 50 : 60;
            s.mode_mac = s.mode_inf = c.mode;
            s.move_speed_mac = 40;
            s.move_speed_inf = 30;
            s.ext_mac = 70;
            s.ext_inf = 60;
            s.ext2_mac = 10;  // 100 DAC of the span
            s.ext2_inf = 50;  // 500 DAC
            s.conf_w = 40;
            s.track_speed = 20;  // 200 DAC
            t.in().lens_pos = 500;
            t.in().speed_divisor = 4;
            af_HybridStepPlan plan = {};
            Hybrid_StepPlan(t.data.get(), target, 50, 100, 80, &plan);
            const bool mac = target > 500;
            EXPECT_EQ(plan.mode, c.mode);
            EXPECT_EQ(plan.speed, mac ? c.speed_mac : c.speed_inf) << c.mode << " " << target;
            EXPECT_EQ(plan.distance, mac ? c.dist_mac : c.dist_inf) << c.mode << " " << target;
            EXPECT_EQ(plan.direction, mac ? 1 : -1);
            EXPECT_EQ(t.st().move_frames, 1);
        }
    }
}

TEST(HybridTrackPlan, ModeSixSplitsTheDistanceOverItsFramesThenSlows) {
    Track t;
    af_PdThresholdSet& s = t.data->param.pd_set;
    s.mode_mac = 6;
    s.move_speed_mac = 4;
    t.in().lens_pos = 500;
    const int32_t dist[5] = {100, 133, 200, 400, 400}, speed[5] = {100, 100, 100, 100, 25};
    for (int32_t k = 0; k < 5; ++k) {
        af_HybridStepPlan plan = {};
        Hybrid_StepPlan(t.data.get(), 900, 50, 100, 100, &plan);
        EXPECT_EQ(plan.distance, dist[k]) << k;
        EXPECT_EQ(plan.speed, speed[k]) << k;
    }
}

TEST(HybridTrackOneShot, MoveStatePriority) {
    // Each case makes its own condition hold together with as many of the later ones as can.
    enum Cond { kSource, kTrk, kOne, kLc, kFs, kHunt, kTimeout, kNone };
    struct Case {
        Cond cond;
        int32_t state;
        const char* line;
    } cases[] = {
        {kSource, 7, "HBTrackM2_1 [mov_sour] source invalid timeout and stable"},
        {kTrk, 6, "HBTrackM2_1 [trk_done] tracking done."},
        {kOne, 6, "HBTrackM2_1 [trk_done] [one shot] short tracking done."},
        {kLc, 3, "HBTrackM2_1 [mov_lc__] low conf (4 >= 3)"},
        {kFs, 2, "HBTrackM2_1 [mov_done] step converge (5 < 10)"},
        {kHunt, 8, "HBTrackM2_1 [mov_hunt] timeout"},
        {kTimeout, 5, "HBTrackM2_1 [mov_to__] timeout (6 > 1)"},
        {kNone, 1, nullptr},
    };
    for (const Case& c : cases) {
        Track t;
        af_HybridTrackInput& in = t.in();
        af_HybridTrackState& st = t.st();
        in.stb[1] = in.stb[2] = in.stb[3] = 1;
        in.one_shot_enable = 1;
        t.hb.mov_stable_timeout = 1;
        st.wait_stable_count = 5;
        st.frame_counter = 1;  // the hunting window reads one frame
        t.hb.hunt_itv = 10;
        t.hb.hunt_count = c.cond <= kHunt ? 1 : 0;
        st.spread_n = c.cond <= kTrk ? 0 : 50;
        st.spread_half = c.cond <= kOne ? 0 : 50;
        st.source_timeout = c.cond == kSource ? 1 : 0;
        int32_t conf = 90;                                 // no fine search
        if (c.cond == kLc) conf = 20;                      // weak, the count at its limit
        if (c.cond >= kFs && c.cond <= kTimeout) conf = 50;  // a fine search is needed
        if (c.cond == kLc) st.low_conf_count = 3;
        if (c.cond >= kHunt) in.stb[0] = 0;                // no fine search can start
        if (c.cond == kNone) in.stb[3] = 0;
        cam3a_test::LoggerCapture::clear();
        // The target 5 DAC from the lens: converged (F 10).
        EXPECT_EQ(t.oneShot(505, conf, 500), c.state) << c.cond;
        if (c.line) {
            EXPECT_EQ(cam3a_test::LoggerCapture::linesWith(c.line).size(), 1u) << c.line;
        }
    }
}

TEST(HybridTrackFineSearch, PreviousSkipLowersTheNeededConfidence) {
    struct Case {
        int32_t previous, conf, result;
    } cases[] = {{101, 78, 101}, {102, 78, 102}, {102, 75, 101}, {104, 81, 102}};
    for (const Case& c : cases) {
        Track t;
        t.st().one_shot_result = c.previous;
        t.st().thr = t.data->thr_in_use;
        int32_t abnormal_ok = 0;
        EXPECT_EQ(Hybrid_FineSearchCheck(t.data.get(), c.conf, &abnormal_ok), c.result) << c.previous << " " << c.conf;
        EXPECT_EQ(abnormal_ok, 1);
        EXPECT_EQ((t.data->track_out.check_bits >> 5) & 1u, c.result == 102 ? 1u : 0u);
    }
}

TEST(HybridTrackFineSearch, SaturationMacroAndSceneChecks) {
    struct Case {
        int32_t sat_limit, sat, mac_pct, pos, far, result;
        uint32_t bits;
    } cases[] = {
        {100, 100, 0, 500, 0, 102, 0x3B},   // saturation at the limit passes
        {100, 101, 0, 500, 0, 101, 0x2B},   // above it a fine search is needed
        {0, 900, 0, 500, 0, 102, 0x3B},     // no limit
        {0, 0, 20, 800, 0, 102, 0x3B},      // 200 DAC from mac: 20% of the span
        {0, 0, 20, 801, 0, 101, 0x33},      // closer
        {100, 900, 0, 500, 1, 102, 0xAB},   // a far CAF scene never needs one
    };
    for (const Case& c : cases) {
        Track t;
        t.hb.no_fs_sat = c.sat_limit;
        t.hb.no_fs_mac = c.mac_pct;
        t.in().sat_ratio = c.sat;
        t.in().lens_pos = c.pos;
        t.in().caf_far[0] = t.in().caf_far[1] = c.far;
        t.st().thr = t.data->thr_in_use;
        EXPECT_EQ(Hybrid_FineSearchCheck(t.data.get(), 90, nullptr), c.result) << c.sat << " " << c.pos;
        EXPECT_EQ(t.data->track_out.check_bits, c.bits) << c.sat << " " << c.pos;
    }
}

TEST(HybridTrackHunt, ReversalsWithinTheWindowEndTheMove) {
    // A confident target far from the lens flips side every frame on a steady scene.
    struct Case {
        int32_t itv, count, result3;
    } cases[] = {{10, 3, 4}, {2, 3, 1}, {10, 0, 1}};
    for (const Case& c : cases) {
        Track t;
        t.hb.hunt_itv = c.itv;
        t.hb.hunt_count = c.count;
        t.hb.hunt_delta = 10;  // 100 DAC
        t.in().stb[3] = 1;
        t.frame(900, 90, 500);
        t.frame(100, 90, 500);
        const af_HybridTrackOutput& o = t.frame(900, 90, 500);
        EXPECT_EQ(o.result, c.result3) << c.itv << " " << c.count;
        EXPECT_EQ(o.abort, c.result3 == 4 ? 1 : 0);
        EXPECT_EQ(o.move_state, c.result3 == 4 ? 8 : 1);
    }
}

TEST(HybridTrackHunt, LongWindowReadsTheRingOnce) {
    Track t;
    t.hb.hunt_itv = 1000;
    t.hb.hunt_count = 100;
    t.in().stb[3] = 1;
    cam3a_test::LoggerCapture::clear();
    for (int32_t k = 0; k < 70; ++k) t.frame(900, 90, 500);
    const std::vector<std::string> lines = cam3a_test::LoggerCapture::linesWith("move hunt.");
    ASSERT_EQ(lines.size(), 70u);
    // The last frame's line is followed by its 60 entries; the first is the one reversal.
    const std::string& all = cam3a_test::LoggerCapture::joined();
    const size_t at = all.rfind("move hunt.");
    const std::string tail = all.substr(at, all.find(") count", at) - at);
    EXPECT_EQ(std::count(tail.begin(), tail.end(), ','), 60);
    EXPECT_EQ(cam3a_test::LoggerCapture::linesWith(") count 0(100) res 0").size() +
                  cam3a_test::LoggerCapture::linesWith(") count 1(100) res 0").size(),
              70u);
}

TEST(HybridTrackOneShot, FirstIsoOfZeroWithTheSourceTwoIsoLimit) {
    Track t;
    t.hb.source2_iso_limit = 100;
    t.in().iso = 3200;
    t.in().stat_iso_first = 0;
    cam3a_test::LoggerCapture::clear();
    t.oneShot(505, 90, 500);
    // 3200 halves 11 times down to 1, plus one.
    EXPECT_NE(cam3a_test::LoggerCapture::joined().find("source1 1(12)"), std::string::npos);
}

TEST(HybridTrackOneShot, WeakTargetsFollowTheLastConfidentOneAndHoldTheLens) {
    Track t;
    t.in().lens_comp = 7;
    t.oneShot(600, 90, 500);
    EXPECT_EQ(t.st().conf_offset, 593);
    // Weak: the target is the offset plus this frame's compensation; the centre holds the lens
    // after more than two weak frames.
    t.in().lens_comp = 9;
    const int32_t next[4] = {594, 594, 500, 500};  // short of the threshold: a fine search follows
    for (int32_t k = 0; k < 4; ++k) {
        t.oneShot(100, 10, 500);
        EXPECT_EQ(t.st().one_shot.target, 602) << k;
        EXPECT_EQ(t.st().next_pos, next[k]) << k;
        EXPECT_EQ(t.st().low_conf_count, k + 1 < 4 ? k + 1 : 4) << k;
    }
    // Touch AF holds at once.
    Track a;
    a.in().roi_kind = 1;
    a.oneShot(600, 10, 500);
    EXPECT_EQ(a.st().next_pos, 500);
}

TEST(HybridTrackTable, StepsScaledAndSearchedOnAnotherCopy) {
    Track t;
    const af_Hybrid_Data* d = t.data.get();
    int32_t index = -1;
    // Beyond the last position: the last interval.
    EXPECT_EQ(Hybrid_TableStep(d, 5000, 0, &index), 100);
    EXPECT_EQ(index, 10);
    // Scaled: 10% at index 0 side, 30% at index n; index 5 of n = 10 is 20%.
    EXPECT_EQ(Hybrid_TableStepScaled(d, 450, 0, 10, 30, 10), 20);
    EXPECT_EQ(Hybrid_TableStepScaled(d, 5000, 0, 10, 30, 10), 10);  // index 10 is not below n
    EXPECT_EQ(Hybrid_CalcWeightedTarget(d, 450, 0, 10, 30, 10), 20);
    const int32_t pos[4] = {0, 40, 100, 180};
    struct Case {
        int32_t x, comp, step, index;
    } cases[] = {{50, 0, 40, 1}, {51, 0, 60, 2}, {50, 20, 40, 1}, {300, 0, 0, 0}, {-5, 0, 40, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Hybrid_FindTableIndex(pos, 4, 10, c.x, c.comp, &index), c.step) << c.x;
        EXPECT_EQ(index, c.index) << c.x;
    }
    EXPECT_EQ(Hybrid_FindTableIndex(pos, 1, 0, 0, 0, &index), 0);
    EXPECT_EQ(index, 0);
}

TEST(HybridTrackReset, ClearsTheMoveAndKeepsTheConfidentTarget) {
    Track t;
    for (int32_t k = 0; k < 3; ++k) t.frame(900, 90, 500);
    ASSERT_GT(t.st().frame_counter, 0);
    EXPECT_EQ(t.data->track_out.conf_threshold, 30);  // a hand-over to contrast starts below it
    t.data->multi_result[0] = 640;
    Hybrid_ResetTracking(t.data.get(), 77, 40);
    const af_HybridTrackState& st = t.st();
    EXPECT_EQ(st.frame_counter, 0);
    EXPECT_EQ(st.move_state, 0);
    EXPECT_EQ(st.move_frames, 0);
    EXPECT_EQ(st.hist_pos[0], 0);
    EXPECT_EQ(st.hunt_index, 0);
    EXPECT_EQ(st.last_move_frame, 76);
    EXPECT_EQ(st.conf_offset, 600);
    EXPECT_EQ(st.one_shot_result, 104);
    EXPECT_EQ(t.data->track_out.next_pos, 0);
    int32_t conf = -1, wait = -1;
    Hybrid_GetActiveThresholds(t.data.get(), &conf, &wait);
    EXPECT_EQ(conf, 30);
    EXPECT_EQ(wait, 10);
    Hybrid_GetActiveThresholds(nullptr, &conf, &wait);
    EXPECT_EQ(conf, 0);
    EXPECT_EQ(Hybrid_RunTracking(nullptr), -999);
}

}  // namespace
