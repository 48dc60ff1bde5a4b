// The smoothing cores through their own header alone: input records, the smoothing state and the
// tuning view, no platform instance. The tuning is the built-in smoothing tuning (every case takes
// half of what is left, the pending exposure in full) unless a case changes it.
#include <gtest/gtest.h>

#include <string>

#include "ae_log_capture.h"
#include "smooth_frame.h"

namespace ae_smooth_frame_test {

namespace {

using CaseCore = int32_t (*)(const ae_smooth_case_in&, ae_smooth_work&, const ae_smooth_Param&);

// A frame without faces on the v7 scale (one index step is 1).
struct Core {
    ae_smooth_work w = {};
    ae_smooth_Param t = {};
    ae_hist_ring rings[7] = {};  // gyro, motion x and y, the four window sides
    ae_smooth_case_in in = {};
    Core() {
        ae_smooth_default_tuning(t);
        in.unit = 1;
        in.nonlinear = true;
        in.face.gyro = &rings[0];
        in.face.motion = &rings[1];
        in.face.size = &rings[3];
    }
};

}  // namespace

// The touch-normal case: a raw delta of 0 or less reads the normal case's BV-table switch, a
// positive one its own.
TEST(SmoothCases, TouchNormalSwitches) {
    struct Case {
        int32_t raw;
        int32_t normal_bv, touch_bv;
        int32_t want_ratio;
    } cases[] = {
        {-1000, 1, 0, 80}, {-1000, 0, 1, 20}, {1000, 1, 0, 30}, {1000, 0, 1, 70},
    };
    for (const Case& c : cases) {
        Core f;
        ae_smooth_Param& t = f.t;
        t.normal_bv_th_enable = c.normal_bv;
        t.tn_bv_en = c.touch_bv;
        t.tn_points = 1;
        t.tn_ratio_neg[0] = 80;
        t.tn_ratio_pos[0] = 70;
        t.tn_fix_neg = 20;
        t.tn_fix_pos = 30;
        f.w.raw = c.raw;
        capture_log(0);
        EXPECT_EQ(ae_smooth_touch_normal(f.in, f.w, f.t), c.raw * c.want_ratio / 100) << c.raw << " " << c.normal_bv;
        EXPECT_EQ(f.w.case_code, AE_SMOOTH_CASE_TOUCH_NORMAL);
    }
}

// A small-range flag on entry: the normal and touch-normal cases halve the cycle sum, the over,
// over-point-light and point-light cases clear it, in the state, before the step.
TEST(SmoothCases, SmallRangeFlagOnEntry) {
    struct Case {
        const char* name;
        CaseCore op;
        int32_t want_sum;
        int32_t want_flag;
    } cases[] = {
        {"normal", ae_smooth_normal, 200, 0},
        {"touch normal", ae_smooth_touch_normal, 200, 0},
        {"over", ae_smooth_over, 0, 0},
        {"over point light", ae_smooth_over_pointlight, 0, 0},
        {"point light", ae_smooth_pointlight, 0, 1},
    };
    for (const Case& c : cases) {
        Core f;
        f.w.small_range = 1;
        f.w.cycle_sum = 400;
        f.w.raw = 1000;
        capture_log(0);
        c.op(f.in, f.w, f.t);
        EXPECT_EQ(f.w.cycle_sum, c.want_sum) << c.name;
        EXPECT_EQ(f.w.small_range, c.want_flag) << c.name;
    }
}

// AF lock steps by its tuning toward the cycle-corrected delta until the step sum reaches the AF
// budget; a cycle-corrected delta of 0 gives 0 and leaves the sum.
TEST(SmoothCases, AfLockBudget) {
    struct Case {
        int32_t cc, sum, budget;
        int32_t want_step, want_sum;
    } cases[] = {
        {-200, 0, 500, -30, 30}, {200, 480, 500, 30, 510}, {200, 500, 500, 0, 500}, {0, 100, 500, 0, 100},
        {200, 0, -1, 30, 30},  // the budget compares unsigned: -1 is no limit
    };
    for (const Case& c : cases) {
        Core f;
        f.t.af_lock_ae_st = 30;
        f.w.cc = c.cc;
        f.w.af_step = c.sum;
        f.in.af_evd = c.budget;
        capture_log(0);
        EXPECT_EQ(ae_smooth_af_lock(f.in, f.w, f.t), c.want_step) << c.cc << " " << c.sum;
        EXPECT_EQ(f.w.af_step, c.want_sum) << c.cc << " " << c.sum;
        EXPECT_EQ(f.w.case_code, AE_SMOOTH_CASE_AF_LOCK);
    }
}

// A still face (no gyro, no motion, the same window size over the tested entries, FDY above its
// threshold) with en_o set moves o_pfr per cent of the cycle-corrected delta, whatever the face
// limits gave. The entry count is held to the ten history entries.
TEST(SmoothCases, StillFaceTakesItsOwnRatio) {
    struct Case {
        int32_t entries;
        int32_t moving_entry;  // -1: none
        int32_t want_still;
    } cases[] = {{10, -1, 1}, {50, -1, 1}, {3, 5, 1}, {10, 5, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        Core f;
        ae_smooth_Param& t = f.t;
        t.en_o = 1;
        t.o_pfr = 30;
        t.fdy_th = 100;
        t.fd_still_cnt = c.entries;
        f.in.fdy = 400;
        const int32_t box[4] = {10, 30, 5, 20};  // x low, x high, y low, y high
        for (int i = 0; i < 4; ++i) f.in.face.box[i] = box[i];
        ae_hist_ring* size = &f.rings[3];
        for (int i = 0; i < AE_HIST_RING_SLOTS; ++i) {
            size[0].slot[i] = 40, size[1].slot[i] = 60;  // the same width elsewhere
            size[2].slot[i] = 0, size[3].slot[i] = 15;
        }
        if (c.moving_entry >= 0) f.rings[0].slot[c.moving_entry] = 7;
        f.w.raw = 2000;
        f.w.cc = 1000;
        capture_log(0);
        const int32_t step = ae_smooth_face_case(f.in, f.w, f.t);
        EXPECT_EQ(f.w.face_still, c.want_still) << c.entries << " " << c.moving_entry;
        EXPECT_EQ(step, c.want_still ? 300 : 1000) << c.entries << " " << c.moving_entry;  // else half of raw
        EXPECT_EQ(f.w.case_code, AE_SMOOTH_CASE_FACE);
    }
}

// The normal case's gyro tables apply only above the gyro threshold; their point counts are held
// to the eight entries of the tables. The log shows 100 and 1000 when they do not apply.
TEST(SmoothCases, NormalGyroTables) {
    struct Case {
        int32_t gyro;
        int32_t points;
        int32_t want_step;
        const char* want_log;
    } cases[] = {
        {50, 2, 500, "comp_ratio4:100, gyro:50, gyro_upb:1000\n"},
        {80, 2, 150, "comp_ratio4:50, gyro:80, gyro_upb:150\n"},
        {80, 100, 150, "comp_ratio4:50, gyro:80, gyro_upb:150\n"},
    };
    for (const Case& c : cases) {
        Core f;
        ae_smooth_Param& t = f.t;
        t.gyro_en = 1;
        t.gyro_limit_en = 1;
        t.gyro_thd = 50;
        t.gyro_points = c.points;
        t.gyro_bv_points = c.points;
        for (int i = 0; i < 8; ++i) {
            t.gyro_axis[i] = 60 + 10 * i;
            t.gyro_bv_axis[i] = 1000 * i;
            for (int k = 0; k < 8; ++k) {
                t.gyro_comp[8 * i + k] = 50;
                t.gyro_limit[8 * i + k] = 150;
            }
        }
        f.in.gyro = c.gyro;
        f.w.raw = 1000;
        std::string& log = capture_log(0x100);
        EXPECT_EQ(ae_smooth_normal(f.in, f.w, f.t), c.want_step) << c.gyro << " " << c.points;
        EXPECT_NE(log.find(c.want_log), std::string::npos) << log;
    }
}

// The gyro rotation of a violent shake: the squares sum past 32 bits and saturate, so the rotation
// is the largest one, not a wrapped (negative, read as still) value.
TEST(SmoothGyro, RotationSaturates) {
    capture_log(0);
    struct Case { int32_t g[3]; int32_t want; } cases[] = {
        {{3, 4, 0}, 5}, {{0, 0, 0}, 0}, {{50000, 50000, 50000}, 46340}, {{-40000, 0, 0}, 40000},
        {{INT32_MIN, INT32_MIN, INT32_MIN}, 46340},  // three squares pass even 63 bits
    };
    for (const auto& c : cases) {
        ae_gyro_state st = {};
        EXPECT_EQ(ae_smooth_gyro({{0, 0, -1000}, {c.g[0], c.g[1], c.g[2]}, "cal_gyro_v7_0"}, st), c.want) << c.g[0];
        EXPECT_EQ(st.angle_level, 100);  // lying flat, facing up
    }
    ae_gyro_state st = {};
    ae_smooth_gyro({{10, -20, 30}, {0, 0, 0}, "cal_gyro_v7_0"}, st);
    ae_smooth_gyro({{13, -24, 30}, {0, 0, 0}, "cal_gyro_v6_s"}, st);
    EXPECT_EQ(st.acc_motion, 7);

    // Accelerations at the int32 end: the squared length passes 63 bits and stays exact.
    // Reproducer: fuzz/regressions/ae_exports/gyro_squares_past_63_bits.bin.
    ae_smooth_gyro({{INT32_MIN, INT32_MIN, INT32_MIN}, {0, 0, 0}, "cal_gyro_v7_0"}, st);
    EXPECT_EQ(st.angle_level, 58);  // 100 / sqrt(3), facing up
}

// The HDR modes' step: the ratio ramped over |raw| on what is left after the compensated share of
// the pending cycle, held to the largest step of its direction at the BV (a raw delta below 1 is
// darkening); the flags of the other cases are cleared.
TEST(SmoothHdrStep, RatioCompensationAndLimits) {
    struct Case {
        int32_t raw, cycle, limit_en;
        int32_t want;
    } cases[] = {
        {800, 160, 0, 360},   // 50 x (800 - 80) / 100
        {800, 160, 1, 80},    // held to the up limit
        {-800, 0, 1, -96},    // held to minus the down limit
        {-800, 0, 0, -400},
        {0, 0, 1, 0},         // 0 is darkening: held against the down limit, nothing to move
    };
    for (const Case& c : cases) {
        ae_hdr_delta_Param d = {};
        d.ramp[2] = d.ramp[3] = 50;
        d.comp = 50;
        d.up_en = d.dn_en = c.limit_en;
        d.up.cnt = d.dn.cnt = 1;
        d.up.y[0] = 80;
        d.dn.y[0] = 96;
        ae_smooth_work w = {};
        w.raw = c.raw;
        w.cycle_sum = c.cycle;
        w.small_range = w.one_step = 1;
        std::string& log = capture_log(0x100);
        EXPECT_EQ(ae_smooth_hdr_step({0, AE_SMOOTH_CASE_FACE, "get_hdr_face_delta_idx"}, w, d), c.want) << c.raw;
        EXPECT_EQ(w.case_code, AE_SMOOTH_CASE_FACE);
        EXPECT_EQ(w.small_range, 0);
        EXPECT_EQ(w.one_step, 0);
        EXPECT_EQ(log.rfind("[get_hdr_face_delta_idx] DeltaIndex:" + std::to_string(c.want) + ",", 0), 0u) << log;
    }
}

// The opposite-cycle hold zeroes a step small beside a pending cycle that points away from the
// raw delta (tuning factor x |cycle|); the direction rule zeroes a step that points away from the
// target (the sign of high - low), whatever the hold.
TEST(SmoothLimits, HoldAndDirection) {
    struct Case {
        const char* name;
        int32_t raw, cycle, hold;
        uint32_t high, low;
        int32_t step, want;
    } cases[] = {
        {"no hold, toward the target", 500, -100, 0, 600, 500, 50, 50},
        {"opposite cycle, small step", 500, -100, 1, 600, 500, 50, 0},
        {"opposite cycle, large step", 500, -100, 1, 600, 500, 100, 100},
        {"same-sign cycle", 500, 100, 1, 600, 500, 50, 50},
        {"step away from the target", 500, 0, 0, 600, 500, -50, 0},
        {"darker scene, step down", -500, 0, 0, 400, 500, -50, -50},
        {"darker scene, step up", -500, 0, 0, 400, 500, 50, 0},
    };
    for (const Case& c : cases) {
        Core f;
        f.t.cycle_hold = c.hold;
        f.w.raw = c.raw;
        f.w.cycle_sum = c.cycle;
        EXPECT_EQ(ae_smooth_hold_and_direction({c.high, c.low, c.step}, f.w, f.t), c.want) << c.name;
    }
}

// A frame's record: the history shifts with the applied delta at its head, the case becomes the
// previous case, and the face state and AF budget are kept for the next frame's rules.
TEST(SmoothRecord, HistoryShiftsWithTheAppliedDelta) {
    ae_smooth_work w = {};
    for (int i = 0; i < AE_SMOOTH_HISTORY; ++i) w.hist[i] = 10 * (i + 1);
    w.case_code = AE_SMOOTH_CASE_NORMAL;
    ae_smooth_record({-7, {1, 2, 43, 1}, 640}, w);
    const int32_t want[AE_SMOOTH_HISTORY] = {-7, 10, 20, 30, 40};
    for (int i = 0; i < AE_SMOOTH_HISTORY; ++i) EXPECT_EQ(w.hist[i], want[i]) << i;
    EXPECT_EQ(w.prev_case, AE_SMOOTH_CASE_NORMAL);
    EXPECT_EQ(w.prev_fd_state, 2);
    EXPECT_EQ(w.prev_fd_case, 43);
    EXPECT_EQ(w.prev_fd_lock, 1);
    EXPECT_EQ(w.prev_af_evd, 640);
}

// The one-step latch sets after a stable frame on a small tilted move without faces, when the
// platform's convergence test (asked only then) says the frame has not converged; faces and its
// switch clear it, a large move clears it, anything else keeps it.
TEST(SmoothOneStep, LatchAndTheConvergenceItAsks) {
    struct Case {
        const char* name;
        bool faces;
        int32_t en, prev_case, raw, was;
        bool converged, want_asks;
        int32_t want;
    } cases[] = {
        {"small tilted move, not converged", false, 1, AE_SMOOTH_CASE_STABLE, 20, 0, false, true, 1},
        {"converged", false, 1, AE_SMOOTH_CASE_STABLE, 20, 0, true, true, 0},
        {"faces clear it", true, 1, AE_SMOOTH_CASE_STABLE, 20, 1, false, false, 0},
        {"switch off", false, 0, AE_SMOOTH_CASE_STABLE, 20, 1, false, false, 0},
        {"last frame moving keeps it", false, 1, AE_SMOOTH_CASE_FACE, 20, 1, false, false, 1},
        {"large move clears it", false, 1, AE_SMOOTH_CASE_FACE, 500, 1, false, false, 0},
    };
    for (const Case& c : cases) {
        capture_log(0);
        ae_smooth_Param t = {};
        t.one_step_en = c.en;
        t.one_step_fix[0] = 100;  // the largest move that sets it
        t.one_step_fix[1] = 300;  // the move beyond which it clears
        t.one_step_fix[2] = 50;   // the ratio it needs
        t.one_step_angle = 2;
        ae_smooth_work w = {};
        w.prev_case = c.prev_case;
        w.raw = c.raw;
        w.rto_avg = 60;
        w.one_step = c.was;
        EXPECT_EQ(ae_smooth_one_step_asks(c.faces, w, t), c.want_asks) << c.name;
        ae_smooth_one_step_flag({0, 3, c.faces, c.converged}, w, t);
        EXPECT_EQ(w.one_step, c.want) << c.name;
    }
}

}  // namespace ae_smooth_frame_test
