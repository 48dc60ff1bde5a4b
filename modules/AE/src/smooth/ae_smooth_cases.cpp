// The eleven case operations of the smoothing: each scales the wanted index change by its
// per-frame ratio (fixed, by BV or by the size of the change) and by compensation ratios over the
// case's probability and the non-linear ratios, so that clipped scenes, point lights, faces and
// touch regions converge at speeds of their own. They work on what the platform's adapter hands
// them (smooth_frame.h), so every platform runs the same control law on its own state.
#include <stdint.h>

#include "ae_log.h"
#include "ae_math.h"
#include "ae_wide_arith.h"
#include "smooth_frame.h"

namespace {

// Turns the wanted index change held in the smoothing work into the step for one frame. The case
// operations scale the raw or the cycle-corrected delta by percentages looked up in the tuning,
// except the AF lock, which walks in fixed steps until a budget is spent. The work record is the
// shared state: a case reads the small-range flag and cycle sum left in it, may alter the cycle
// sum or raw delta, and writes its own case code and flag last. ae_smooth_temporal needs that case
// code to be set, because it compares it with the previous frame's before blending the step with
// the newest applied delta.
constexpr uint32_t kLogSmooth = 0x100u;
constexpr int32_t kPercent = 100;
constexpr int32_t kNoGyroRatio = 100;    // logged when the gyro compensation does not apply
constexpr int32_t kNoGyroLimit = 1000;   // logged when the gyro step limit does not apply

int64_t sat_mul(int64_t a, int64_t b) { return ae_smooth_sat_mul(a, b); }

// Subtraction can overflow only when the operands differ in sign, so the sign of b alone tells the
// side: taking away a negative b runs past the top, a positive one past the bottom.
int64_t sat_sub(int64_t a, int64_t b) {
    int64_t d;
    if (!__builtin_sub_overflow(a, b, &d)) return d;
    return b < 0 ? INT64_MAX : INT64_MIN;
}

// r x (raw - cycle x c / 100) / 100: the step of the cases that take the cycle sum in part.
int32_t compensated_step(int32_t r, int32_t raw, int32_t cycle, int64_t c) {
    // c is a percentage of the cycle sum. With r 50, raw 200, cycle 100 and c 40, comp is 40 and
    // the step is 50 x 160 / 100 = 80. The division truncates towards zero, so a small delta can
    // give no step at all: raw 1 at r 50 returns 0.
    const int64_t comp = sat_mul(cycle, c) / kPercent;
    return ae_sat_i32(sat_mul(r, sat_sub(raw, comp)) / kPercent);
}

// Called at the end of a case, because the case must still read the small-range flag left from
// before; setting it earlier would lose the reset of the cycle sum.
void set_case(ae_smooth_work& w, int32_t code, int32_t small_range) {
    w.case_code = code;
    w.small_range = small_range;
}

// cc x ratio x ramp / 100 / 100: the extreme cases.
int32_t extreme_step(const ae_smooth_work& w, int32_t ratio, const int32_t ramp[4], int32_t* r) {
    *r = ae_sat_i32(sat_mul(ratio, ae_smooth_ramp(ramp, w.rto_cwv)) / kPercent);
    // Scales cc, not the raw delta, so no cycle compensation is applied on top. With ratio 50 and
    // a ramp value of 80, r is 40 and a cc of -200 gives -80. r goes back to the caller for its
    // log line.
    return ae_sat_i32(sat_mul(w.cc, *r) / kPercent);
}

// A column of the gyro tables at the frame's BV: entry i is row i (gyro point i) looked up over
// the BV axis. All eight rows are built, so a gyro point count above the BV point count never
// reads an entry that was not computed.
void gyro_column(const int32_t rows[64], const int32_t bv_axis[8], int32_t bv_points, int32_t bv, int32_t column[8]) {
    // The 64 values lie row after row, eight to a row, so row 2 starts at entry 16. The finished
    // column is then looked up over the gyro axis, which makes the two lookups one interpolation
    // in both directions.
    for (int i = 0; i < 8; ++i) column[i] = ae_smooth_table(bv_axis, &rows[8 * i], bv_points, bv);
}

// The over and over-point-light cases: the raw delta is held to its limit in the state, the
// cycle sum taken in by the product of the three compensation ramps.
struct OverTuning {
    // Per-frame ratio in per cent, already chosen by the caller from a table or a fixed value.
    int32_t r;
    // Limit on the size of the raw delta, applied before the ratio.
    int32_t raw_max;
    const int32_t* prob_ramp;
    const int32_t* cwv_ramp;
    const int32_t* avg_ramp;
};

// Without the non-linear ratios (nonlinear false) their ramps count as 100 %.
int32_t over_like_step(ae_smooth_work& w, const OverTuning& o, int32_t prob, int32_t c3[3], bool nonlinear = true) {
    // With the cycle sum at 0 the compensation term vanishes, and the step becomes plain r x raw /
    // 100. The reset is made in the work record, so later readers see it too.
    if (w.small_range == 1) w.cycle_sum = 0;
    // The limited value replaces w.raw itself, so code that reads the raw delta after this case,
    // such as the temporal rules, sees the limited one.
    if (ae_smooth_abs(w.raw) > o.raw_max) w.raw = ae_smooth_signed(w.raw, o.raw_max);
    c3[0] = ae_smooth_ramp(o.prob_ramp, prob);
    c3[1] = nonlinear ? ae_smooth_ramp(o.cwv_ramp, w.rto_cwv) : kPercent;
    c3[2] = nonlinear ? ae_smooth_ramp(o.avg_ramp, w.rto_avg) : kPercent;
    // Three percentages multiplied need two divisions by 100 to stay a percentage: 100 x 50 x 80 /
    // 10000 = 40. Dividing once at the end loses less to truncation than dividing after each
    // product.
    const int64_t c = sat_mul(sat_mul(c3[0], c3[1]), c3[2]) / 10000;
    return compensated_step(o.r, w.raw, w.cycle_sum, c);
}

}  // namespace

int32_t ae_smooth_ramp(const int32_t ramp[4], int32_t x) { return interpo_one_seg_lin(ramp[0], ramp[1], ramp[2], ramp[3], x); }

// The count is held to 0..8 because both arrays have eight entries; without the lower bound a
// negative count would turn into a huge unsigned one and the lookup would run off the arrays.
int32_t ae_smooth_table(const int32_t axis[8], const int32_t values[8], int32_t count, int32_t x) {
    return interpo_multi_seg_lin(axis, values, x, static_cast<uint32_t>(ae_smooth_clamp(count, 0, 8)));
}

// Steps from cc through one ratio and one ramp over rto_cwv. The frame inputs are not read, so
// neither BV nor the gyro has an influence here.
int32_t ae_smooth_touch_extreme_over(const ae_smooth_case_in&, ae_smooth_work& w, const ae_smooth_Param& t) {
    int32_t step_out = 0;
    int32_t* step = &step_out;
    int32_t r = 0;
    *step = extreme_step(w, t.teo_ratio, t.teo_cwv_ramp, &r);
    set_case(w, AE_SMOOTH_CASE_TOUCH_EXTREME_OVER, 0);
    AE_LOG_IF(kLogSmooth, "[get_touch_extreme_over_delta_idx] dbgsmooth Final DeltaIndex:%d, perframe_ratio:%d\n",
              *step, r);
    return step_out;
}

// Works like the touch extreme-over case with the teu tuning. The direction is not forced: it
// follows the sign of cc.
int32_t ae_smooth_touch_extreme_under(const ae_smooth_case_in&, ae_smooth_work& w, const ae_smooth_Param& t) {
    int32_t step_out = 0;
    int32_t* step = &step_out;
    int32_t r = 0;
    *step = extreme_step(w, t.teu_ratio, t.teu_cwv_ramp, &r);
    set_case(w, AE_SMOOTH_CASE_TOUCH_EXTREME_UNDER, 0);
    AE_LOG_IF(kLogSmooth, "[get_touch_extreme_under_delta_idx] dbgsmooth Final DeltaIndex:%d, perframe_ratio:%d\n",
              *step, r);
    return step_out;
}

// Picks a per-frame ratio by the sign of the raw delta, then takes in a share of the cycle sum
// that two or three ramps decide. The gyro value is only logged.
int32_t ae_smooth_touch_normal(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t) {
    int32_t step_out = 0;
    int32_t* step = &step_out;
    // The shift rounds down, so a cycle sum of 5 becomes 2 and one of -5 becomes -3. The halved
    // sum stays in the work record.
    if (w.small_range == 1) w.cycle_sum >>= 1;
    const int32_t bv = in.bv;
    int32_t r;
    if (w.raw > 0) {
        r = t.tn_bv_en != 0 ? ae_smooth_table(t.tn_bv_pos, t.tn_ratio_pos, t.tn_points, bv) : t.tn_fix_pos;
    } else {
        // A darkening step follows the normal case's BV-table switch, not the touch one.
        r = t.normal_bv_th_enable != 0 ? ae_smooth_table(t.tn_bv_neg, t.tn_ratio_neg, t.tn_points, bv) : t.tn_fix_neg;
    }
    const int32_t c1 = ae_smooth_ramp(t.tn_cwv_ramp, w.rto_cwv);
    const int32_t c2 = ae_smooth_ramp(t.tn_avg_ramp, w.rto_avg);
    // The product of two percentages is brought back to one: 80 and 50 give 40.
    int64_t c = sat_mul(c1, c2) / kPercent;
    int32_t c3 = kPercent;
    // The third ramp comes in only above the threshold; a share equal to it is kept and c3 is
    // logged as 100. With didx_thd 30, c 40 and a ramp value of 50, c falls to 20.
    if (c > t.didx_thd) {
        c3 = ae_smooth_ramp(t.tn_raw_ramp, ae_sat_i32(ae_smooth_abs(w.raw)));
        c = sat_mul(c3, c) / kPercent;
    }
    *step = compensated_step(r, w.raw, w.cycle_sum, c);
    set_case(w, AE_SMOOTH_CASE_TOUCH_NORMAL, 0);
    AE_LOG_IF(kLogSmooth,
              "[get_touch_normal_delta_idx] dbgsmooth Final DeltaIndex:%d, perframe_ratio:%d, compensation_ratio1:%d, "
              "compensation_ratio2:%d, compensation_ratio3:%d, next_not_compensation:%d, gyro:%d\n",
              *step, r, c1, c2, c3, ae_sat_i32(c), in.gyro);
    return step_out;
}

// Moves by the fixed af_lock_ae_st in the direction of cc while the sum of steps taken is below
// the frame's budget, and holds still afterwards.
int32_t ae_smooth_af_lock(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t) {
    int32_t step_out = 0;
    int32_t* step = &step_out;
    const int32_t st = t.af_lock_ae_st;
    const int32_t budget = in.af_evd;
    // The sum is tested before the step is added, so the last step may carry it past the budget:
    // with budget 10 and steps of 4 it goes 4, 8, 12 and then stops.
    if (static_cast<uint32_t>(w.af_step) < static_cast<uint32_t>(budget)) {
        *step = w.cc == 0 ? 0 : ae_smooth_signed(w.cc, st);
        // Absolute sizes are added, so steps in opposite directions both use up the budget instead
        // of cancelling out. The sum saturates rather than wrapping back to a small or negative
        // value.
        w.af_step = ae_sat_i32(static_cast<int64_t>(w.af_step) + ae_smooth_abs(*step));
    } else {
        *step = 0;
    }
    set_case(w, AE_SMOOTH_CASE_AF_LOCK, 0);
    AE_LOG_IF(kLogSmooth,
              "[get_af_lock_ae_idx] dbgsmooth af lock ae DeltaIndex:%d, ae_max_step:%d, m_af_step:%d, d_idx:%d, "
              "af_lock_ae_st:%d\n",
              *step, budget, w.af_step, w.cc, st);
    return step_out;
}

// Applies eo_ratio and its ramp to cc; the cycle sum and raw delta in the work record stay
// untouched, and only the case code and flag change.
int32_t ae_smooth_extreme_over(const ae_smooth_case_in&, ae_smooth_work& w, const ae_smooth_Param& t) {
    int32_t step_out = 0;
    int32_t* step = &step_out;
    int32_t r = 0;
    *step = extreme_step(w, t.eo_ratio, t.eo_cwv_ramp, &r);
    set_case(w, AE_SMOOTH_CASE_EXTREME_OVER, 0);
    AE_LOG_IF(kLogSmooth, "[get_extreme_over_delta_idx] dbgsmooth DeltaIndex:%d, perframe_ratio:%d\n", *step, r);
    return step_out;
}

int32_t ae_smooth_extreme_under(const ae_smooth_case_in&, ae_smooth_work& w, const ae_smooth_Param& t) {
    int32_t step_out = 0;
    int32_t* step = &step_out;
    int32_t r = 0;
    *step = extreme_step(w, t.eu_ratio, t.eu_cwv_ramp, &r);
    set_case(w, AE_SMOOTH_CASE_EXTREME_UNDER, 0);
    AE_LOG_IF(kLogSmooth, "[get_extreme_under_delta_idx] dbgsmooth DeltaIndex:%d, perframe_ratio:%d\n", *step, r);
    return step_out;
}

// Chooses the ratio by BV or takes the fixed one, then leaves the limit, reset and compensation to
// over_like_step. Besides the case code, the work record can come back with a smaller raw delta
// and an emptied cycle sum.
int32_t ae_smooth_over(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t) {
    int32_t step_out = 0;
    int32_t* step = &step_out;
    const bool nonlinear = in.nonlinear;
    const int32_t r = t.over_bv_en != 0 ? ae_smooth_table(t.over_bv, t.over_ratio, t.over_points, in.bv) : t.over_fix_ratio;
    int32_t c[3];
    *step = over_like_step(w, {r, t.over_raw_max, t.over_prob_ramp, t.over_cwv_ramp, t.over_avg_ramp}, w.prob_over, c,
                           nonlinear);
    set_case(w, AE_SMOOTH_CASE_OVER, 0);
    AE_LOG_IF(kLogSmooth,
              "[get_over_delta_idx] dbgsmooth DeltaIndex:%d, over_prob:%d, compensation_ratio1:%d, "
              "compensation_ratio2:%d, compensation_ratio3:%d\n",
              *step, w.prob_over, c[0], c[1], c[2]);
    return step_out;
}

// Shares over_like_step with the over case but has one fixed ratio, its own probability, and
// always uses both non-linear ramps, whatever the nonlinear input says.
int32_t ae_smooth_over_pointlight(const ae_smooth_case_in&, ae_smooth_work& w, const ae_smooth_Param& t) {
    int32_t step_out = 0;
    int32_t* step = &step_out;
    int32_t c[3];
    *step = over_like_step(w, {t.opl_ratio, t.opl_raw_max, t.opl_prob_ramp, t.opl_cwv_ramp, t.opl_avg_ramp}, w.prob_opl, c);
    set_case(w, AE_SMOOTH_CASE_OVER_POINT_LIGHT, 0);
    AE_LOG_IF(kLogSmooth,
              "[get_over_pointlight_delta_idx] dbgsmooth DeltaIndex:%d, prob:%d, compensation_ratio1:%d, "
              "compensation_ratio2:%d, compensation_ratio3:%d\n",
              *step, w.prob_opl, c[0], c[1], c[2]);
    return step_out;
}

// Scales the raw delta by one ratio and three ramps and then caps the step. The cycle sum has no
// part in this step.
int32_t ae_smooth_pointlight(const ae_smooth_case_in&, ae_smooth_work& w, const ae_smooth_Param& t) {
    int32_t step_out = 0;
    int32_t* step = &step_out;
    // This step does not use the cycle sum, so the reset matters only to whatever reads the work
    // record afterwards.
    if (w.small_range == 1) w.cycle_sum = 0;
    const int32_t r1 = ae_smooth_ramp(t.pl_prob_ramp, w.prob_pl);
    const int32_t r2 = ae_smooth_ramp(t.pl_cwv_ramp, w.rto_cwv);
    const int32_t r3 = ae_smooth_ramp(t.pl_avg_ramp, w.rto_avg);
    // Four percentages multiplied need three divisions by 100 to give one: 50 x 100 x 80 x 50 /
    // 1000000 = 20.
    const int64_t k = sat_mul(sat_mul(sat_mul(t.pl_ratio, r1), r2), r3) / 1000000;
    const int64_t tv = sat_mul(w.raw, k);
    int32_t st = ae_sat_i32(tv / kPercent);
    // A step above a limit of 0 or more means that tv is at least 100 in size, so tv below 100 can
    // only be negative here. With raw -300 and k 20, tv is -6000 and st -60; a limit of 40 makes
    // it -40.
    if (ae_smooth_abs(st) > t.pl_step_max) st = tv < kPercent ? ae_smooth_signed(-1, t.pl_step_max) : t.pl_step_max;
    *step = st;
    // Leaves the small-range flag at 1, unlike the other cases here. If it is still set at the
    // next case, touch normal and normal halve the cycle sum, and the over and point-light cases
    // clear it.
    set_case(w, AE_SMOOTH_CASE_POINT_LIGHT, 1);
    AE_LOG_IF(kLogSmooth, "[get_pointlight_delta_idx] dbgsmooth DeltaIndex:%d, ratio1:%d, ratio2:%d, ratio3:%d\n", *step,
              r1, r2, r3);
    return step_out;
}

// Builds the step in stages whose order matters: ratio, cycle compensation, gyro scaling, gyro
// limit. The limit comes last so that it bounds the step actually returned.
int32_t ae_smooth_normal(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t) {
    int32_t step_out = 0;
    int32_t* step = &step_out;
    if (w.small_range == 1) w.cycle_sum >>= 1;
    const int32_t bv = in.bv;
    const bool darker = w.raw <= 0;  // a raw delta of 0 or less: the scene is not brighter than the target
    int32_t r;
    if (t.normal_bv_th_enable != 0) {
        r = darker ? ae_smooth_table(t.normal_bv_neg, t.normal_ratio_neg, t.normal_points, bv)
                   : ae_smooth_table(t.normal_bv_pos, t.normal_ratio_pos, t.normal_points, bv);
    } else {
        r = darker ? t.normal_fix_neg : t.normal_fix_pos;
    }
    const int32_t abs_raw = ae_sat_i32(ae_smooth_abs(w.raw));
    // The ramp over the size of the change overrides the ratio chosen above, so with this switch
    // on the BV tables and fixed ratios have no effect.
    if (t.normal_detal_idx_en != 0) r = ae_smooth_ramp(darker ? t.normal_didx_neg : t.normal_didx_pos, abs_raw);
    const int32_t c1 = ae_smooth_ramp(t.normal_cwv_ramp, w.rto_cwv);
    const int32_t c2 = ae_smooth_ramp(t.normal_avg_ramp, w.rto_avg);
    int64_t c = sat_mul(c1, c2) / kPercent;
    int32_t c3 = kPercent;
    // Only a share above the threshold is cut further by the size of the raw delta; at or below it
    // c3 stays 100 and c is used as it is.
    if (c > t.normal_comp_thd) {
        c3 = ae_smooth_ramp(t.normal_raw_ramp, abs_raw);
        c = sat_mul(c3, c) / kPercent;
    }
    int32_t st = compensated_step(r, w.raw, w.cycle_sum, c);
    const int32_t gyro = in.gyro;
    const int32_t gyro_points = t.gyro_points;
    int32_t comp4 = kNoGyroRatio;
    int32_t upb = kNoGyroLimit;
    int32_t column[8];
    // The gyro value must exceed the threshold, not just reach it. The compensation and the limit
    // have switches of their own, so either can work without the other.
    if (gyro > t.gyro_thd && t.gyro_en == 1) {
        gyro_column(t.gyro_comp, t.gyro_bv_axis, t.gyro_bv_points, bv, column);
        comp4 = ae_smooth_table(t.gyro_axis, column, gyro_points, gyro);
        // comp4 is a percentage, so a step of 200 with comp4 60 becomes 120. The limit below then
        // sees 120, not 200.
        st = ae_sat_i32(sat_mul(st, comp4) / kPercent);
    }
    if (gyro > t.gyro_thd && t.gyro_limit_en == 1) {
        gyro_column(t.gyro_limit, t.gyro_bv_axis, t.gyro_bv_points, bv, column);
        upb = ae_smooth_table(t.gyro_axis, column, gyro_points, gyro);
        // Caps the size and keeps the direction: with upb 80 a step of 120 becomes 80 and one of
        // -120 becomes -80.
        if (ae_smooth_abs(st) > upb) st = ae_smooth_signed(st, upb);
    }
    *step = st;
    set_case(w, AE_SMOOTH_CASE_NORMAL, 0);
    AE_LOG_IF(kLogSmooth,
              "[get_normal_delta_idx] dbgsmooth DeltaIndex:%d, perframe_ratio:%d, compensation_ratio1:%d, "
              "compensation_ratio2:%d, compensation_ratio3:%d, next_not_compensation:%d, comp_ratio4:%d, gyro:%d, "
              "gyro_upb:%d\n",
              *step, r, c1, c2, c3, ae_sat_i32(c), comp4, gyro, upb);
    AE_LOG_IF(kLogSmooth, "[get_normal_delta_idx] dbgsmooth normal_detal_idx_en:%d, normal_bv_th_enable:%d\n",
              t.normal_detal_idx_en, t.normal_bv_th_enable);
    return step_out;
}

namespace {

// The face-still test: over the first n entries of the face stability histories the camera did
// not turn, the face did not move and its block window kept the current size. n is held to the
// ten entries the histories have.
struct StillTest {
    // The flags start at 1 and can only be cleared, so with no entries to check all three still
    // report a still face.
    int32_t gyro_f = 1;
    int32_t motion_f = 1;
    int32_t size_f = 1;
};

// Compares the stored history with the current box. One differing entry among those checked is
// enough to clear its flag.
StillTest face_still(const ae_smooth_case_in& in, int32_t entries) {
    const ae_smooth_face_view& f = in.face;
    const int32_t* cur = f.box;
    // Widened to 64 bits before subtracting, so that extreme coordinates cannot overflow.
    const int64_t cw = ae_smooth_abs(static_cast<int64_t>(cur[1]) - cur[0]);
    const int64_t ch = ae_smooth_abs(static_cast<int64_t>(cur[3]) - cur[2]);
    const int32_t n = ae_smooth_clamp(entries, 0, AE_HIST_RING_SLOTS);
    StillTest r;
    for (int32_t i = 0; i < n; ++i) {
        if (f.gyro->slot[i] != 0) r.gyro_f = 0;
        if (f.motion[0].slot[i] != 0 || f.motion[1].slot[i] != 0) r.motion_f = 0;
        const int64_t w = ae_smooth_abs(static_cast<int64_t>(f.size[1].slot[i]) - f.size[0].slot[i]);
        const int64_t h = ae_smooth_abs(static_cast<int64_t>(f.size[3].slot[i]) - f.size[2].slot[i]);
        // Only width and height are compared, not position: windows 10..50 and 20..60 both measure
        // 40 and count as the same size. Movement is the motion history's concern.
        if (w != cw || h != ch) r.size_f = 0;
    }
    return r;
}

// Adds first and takes the absolute value afterwards, so opposite figures cancel: 30 and -30 give
// 0, while -30 and -10 give 40.
int32_t abs_sum(int32_t a, int32_t b) { return ae_sat_i32(ae_smooth_abs(static_cast<int64_t>(a) + b)); }

}  // namespace

// Computes a compensated step, then narrows it stage by stage: limits by BV and change size, face
// size and motion ratios, lock bounds, the general range. The still-face rule comes last and may
// replace the result. Moving a stage changes which limit has the final word.
int32_t ae_smooth_face_case(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t) {
    int32_t step_out = 0;
    int32_t* step = &step_out;
    const int32_t bv = in.bv;
    const int32_t abs_raw = ae_sat_i32(ae_smooth_abs(w.raw));
    // 100000 is just the value logged when the limit is off; the tests further down check the
    // switch again and do not rely on it being large.
    const int32_t b = t.fd_max_en != 0 ? ae_smooth_table(t.fd_max_bv, t.fd_max_step, t.fd_max_points, bv) : 100000;
    const int32_t c = t.fd_didx_en != 0 ? ae_smooth_table(t.fd_didx_axis, t.fd_didx_max, t.fd_didx_points, abs_raw) : 100000;
    const int32_t l = ae_smooth_ramp(w.raw <= 0 ? t.fd_ramp_neg : t.fd_ramp_pos, abs_raw);

    int32_t st = compensated_step(l, w.raw, w.cycle_sum, t.fd_cycle_wt);
    if (t.fd_max_en != 0 && ae_smooth_abs(st) > b) st = ae_smooth_signed(w.raw, b);
    // Runs on the already limited step, so with both switches on the smaller limit decides the
    // size.
    if (t.fd_didx_en != 0 && ae_smooth_abs(st) > c) st = ae_smooth_signed(w.raw, c);

    if (t.en_fd_m == 1) {
        AE_LOG_IF(kLogSmooth, "[get_face_delta_idx] fd before motion delta_index:%d\n", st);
        const ae_smooth_face_view& m = in.face;
        const int32_t sz = ae_smooth_ramp(t.fd_size_ramp, abs_sum(m.half_w, m.half_h));
        const int32_t sd = ae_smooth_ramp(t.fd_sdiff_ramp, abs_sum(m.change[0], m.change[1]));
        const int32_t mo = ae_smooth_ramp(t.fd_motion_ramp, abs_sum(m.change[2], m.change[3]));
        // Each ratio is applied and truncated in turn: a step of 99 with three ratios of 50 goes
        // 49, 24, 12.
        st = ae_sat_i32(sat_mul(ae_sat_i32(sat_mul(ae_sat_i32(sat_mul(st, sz) / kPercent), sd) / kPercent), mo) / kPercent);
        AE_LOG_IF(kLogSmooth,
                  "[get_face_delta_idx] en_fd_m:%d, fd_sz_ratio:%d, fd_sz_diff_ratio:%d, fd_motion_ratio:%d, "
                  "delta_index:%d\n",
                  t.en_fd_m, sz, sd, mo, st);
    }

    const int32_t fd_state = in.fd_state;
    const int32_t locked = in.fd_lock;
    if (in.face_lock_mode == 1) {
        if (fd_state == 0 && st != 0) {
            AE_LOG_IF(kLogSmooth, "[get_face_delta_idx] before bnd delta_idx:%d\n", st);
            // Four limits, chosen by lock and by the sign of the raw delta; a raw delta of 0 uses
            // the b2t ones.
            const int32_t lim = locked ? (w.raw <= 0 ? t.fd_in_lock_st_b2t : t.fd_in_lock_st_d2t)
                                       : (w.raw <= 0 ? t.fd_in_unlock_st_b2t : t.fd_in_unlock_st_d2t);
            const int32_t bound = ae_smooth_signed(st, lim);
            // Bounds on the side of the raw delta. With raw -300, a step of -50 and a limit of 20,
            // bound is -20 and the larger value, -20, is taken; with raw 300 and a step of 50 the
            // smaller value, 20, is taken.
            st = w.raw <= 0 ? (st > bound ? st : bound) : (st < bound ? st : bound);
        } else if (locked && st != 0 && ae_smooth_abs(st) > ae_smooth_abs(t.fd_lock_st)) {
            // The tuning value is taken by size, so its sign does not matter; the step keeps its
            // own direction.
            st = ae_smooth_signed(st, ae_sat_i32(ae_smooth_abs(t.fd_lock_st)));
        }
    }

    if (t.fd_range_en == 1) {
        if (ae_smooth_abs(st) > t.fd_step_max) st = ae_smooth_signed(st, t.fd_step_max);
        // The minimum is applied after the maximum, so it wins if the two are set the wrong way
        // round. With fd_step_min 5 a step of 3 is raised to 5.
        if (ae_smooth_abs(st) < t.fd_step_min) st = ae_smooth_signed(st, t.fd_step_min);
    }

    const StillTest still = face_still(in, t.fd_still_cnt);
    const int32_t fdy = in.fdy;
    // Written on each run, even with en_o off, so the flag never carries over from an earlier
    // frame. The luminance must be above fdy_th; equal is not enough.
    w.face_still = still.gyro_f && still.motion_f && still.size_f && fdy > t.fdy_th ? 1 : 0;
    AE_LOG_IF(kLogSmooth, "[get_face_delta_idx] gyro_f:%d, motion_f:%d, size_f:%d, fdy_th:%d, fdy:%d", still.gyro_f,
              still.motion_f, still.size_f, t.fdy_th, fdy);
    // Replaces the step outright, so none of the limits above hold for it: cc 300 with o_pfr 20
    // gives 60.
    if (t.en_o != 0 && w.face_still == 1) st = ae_sat_i32(sat_mul(w.cc, t.o_pfr) / kPercent);

    *step = st;
    set_case(w, AE_SMOOTH_CASE_FACE, 0);
    AE_LOG_IF(kLogSmooth,
              "[get_face_delta_idx] dbgsmooth DeltaIndex:%d, perframe_ratio:%d, compensation_ratio1:%d, "
              "max_delta_index:%d, max_delta_index_2:%d, fd_state:%d, fd_lock:%d, fd_in_lock_st_d2t:%d, "
              "fd_in_lock_st_b2t:%d, fd_in_unlock_st_d2t:%d, fd_in_unlock_st_b2t:%d, fd_lock_st:%d, en_o:%d, o_f:%d, "
              "o_pfr:%d\n",
              *step, l, t.fd_cycle_wt, b, c, fd_state, locked, t.fd_in_lock_st_d2t, t.fd_in_lock_st_b2t,
              t.fd_in_unlock_st_d2t, t.fd_in_unlock_st_b2t, t.fd_lock_st, t.en_o, w.face_still, t.o_pfr);
    return step_out;
}

namespace {

constexpr int32_t kFaceStateIn = 2;  // face metering: the face came in
constexpr int32_t kCalRatio = 70;    // per cent of the cycle-corrected delta a ruled step may fall to

// Tested on both the current and the previous code, so the face-out rule fires on entering the
// range 43 to 45 and not on moves within it.
bool face_out_case(int32_t fd_case) { return fd_case >= 43 && fd_case <= 45; }

// Plain(w): the step blended with the previous applied delta, when there was one.
void plain(const ae_smooth_work& w, int32_t weight, int32_t* step) {
    // A previous delta of 0 counts as no previous delta, and the step passes unblended. Otherwise
    // weight 8, a previous 100 and a step of 50 give (800 + 100) / 10 = 90.
    const int32_t h1 = w.hist[0];
    if (h1 == 0) return;
    const int64_t wt = ae_smooth_clamp(weight, 0, 10);
    *step = ae_sat_i32((wt * h1 + (10 - wt) * *step) / 10);
}

// Recomputes for the log the figure that ae_smooth_temp_ruled uses: a cc of 200 gives 140.
int32_t cal_ra(const ae_smooth_work& w) { return ae_sat_i32(static_cast<int64_t>(w.cc) * kCalRatio / 100); }

void log_rule(const char* rule, int32_t step, int32_t h1, int32_t value) {
    AE_LOG_IF(kLogSmooth, "[get_temp_smooth_delta_idx] dbgsmooth %s DeltaIndex:%d, prev:%d, value:%d\n", rule, step, h1,
              value);
}

void log_face_rule(const char* rule, int32_t step, int32_t h1, int32_t value, int32_t ra) {
    AE_LOG_IF(kLogSmooth, "[get_temp_smooth_delta_idx] dbgsmooth %s DeltaIndex:%d, prev:%d, value:%d, idx_cal_ra:%d\n",
              rule, step, h1, value, ra);
}

}  // namespace

// Runs one rule per frame, the first that matches, so the order of the tests is their priority.
// Changes of state come before the countdowns they start, and a countdown lower in the chain waits
// while a rule above it applies.
int32_t ae_smooth_temporal(const ae_smooth_temporal_in& in, ae_smooth_work& w, const ae_smooth_Param& t) {
    int32_t step_out = in.step;
    int32_t* step = &step_out;
    const ae_smooth_face_now& now = in.face;
    int32_t* cnt = w.cnt;
    const int32_t h1 = w.hist[0];
    const bool small_now = w.case_code == AE_SMOOTH_CASE_SMALL_RANGE;
    const bool small_before = w.prev_case == AE_SMOOTH_CASE_SMALL_RANGE;
    const bool one_now = w.case_code == AE_SMOOTH_CASE_ONE_STEP;
    const bool one_before = w.prev_case == AE_SMOOTH_CASE_ONE_STEP;
    // Replaces the current step by its ruled blend; the log calls that follow therefore print the
    // smoothed value.
    auto ruled = [&](int32_t weight) { *step = ae_smooth_temp_ruled({*step, weight}, w); };

    if (small_now != small_before) {
        // Fires on entering and on leaving the small range. It uses the plain blend and starts no
        // countdown.
        plain(w, t.tw_small_range, step);
        log_rule("temp smooth small range", *step, h1, t.tw_small_range);
    } else if (now.lock == 0 && w.prev_fd_lock == 1 && now.num != 0) {
        ruled(t.l2u_wt);
        // Starting one direction's countdown clears the other's, so a quick lock change back does
        // not leave the older countdown to resume later.
        cnt[AE_SM_CNT_LOCK_TO_UNLOCK] = t.l2u_cnt;
        cnt[AE_SM_CNT_UNLOCK_TO_LOCK] = 0;
        log_face_rule("face lock to unlock", *step, h1, t.l2u_wt, cal_ra(w));
    } else if (now.lock == 1 && w.prev_fd_lock == 0) {
        ruled(t.u2l_wt);
        cnt[AE_SM_CNT_LOCK_TO_UNLOCK] = 0;
        cnt[AE_SM_CNT_UNLOCK_TO_LOCK] = t.u2l_cnt;
        log_face_rule("face unlock to lock", *step, h1, t.u2l_wt, cal_ra(w));
    } else if (now.state == kFaceStateIn && w.prev_fd_state != kFaceStateIn) {
        ruled(t.tw_face_in);
        cnt[AE_SM_CNT_FACE_IN] = t.fd_in_cnt;
        log_face_rule("face in", *step, h1, t.tw_face_in, cal_ra(w));
    } else if (face_out_case(now.fd_case) && !face_out_case(w.prev_fd_case) && w.prev_fd_case != 0) {
        ruled(t.fd_out_wt);
        cnt[AE_SM_CNT_FACE_OUT] = t.fd_out_cnt;
        log_face_rule("face out", *step, h1, t.fd_out_wt, cal_ra(w));
    } else if ((one_now && w.prev_case != AE_SMOOTH_CASE_STABLE && !one_before) || (!one_now && one_before)) {
        // Entering one-step from the stable case does not count as a change, but leaving one-step
        // does, whatever case follows.
        ruled(t.one_step_wt);
        cnt[AE_SM_CNT_ONE_STEP] = t.one_step_cnt;
        log_rule("one step", *step, h1, t.one_step_wt);
    } else if (now.state == 0 && w.prev_fd_state != 0) {
        ruled(t.fdin_wt);
        cnt[AE_SM_CNT_FD_IN] = t.fdin_cnt;
        log_face_rule("fd in", *step, h1, t.fdin_wt, cal_ra(w));
    } else if (cnt[AE_SM_CNT_ONE_STEP] > 0) {
        ruled(t.one_step_cnt_wt);
        // The decrement sits in the argument of an ordinary function, so it happens whether or not
        // logging is on. Inside the log macro it could be skipped and the countdown would never
        // end. The value printed is the count before the decrement: a counter of 3 prints 3, 2, 1.
        log_rule("one step cnt", *step, h1, cnt[AE_SM_CNT_ONE_STEP]--);
    } else if (cnt[AE_SM_CNT_FACE_OUT] > 0) {
        ruled(t.fd_out_cnt_wt);
        log_face_rule("face out smooth cnt", *step, h1, cnt[AE_SM_CNT_FACE_OUT]--, cal_ra(w));
    } else if (cnt[AE_SM_CNT_FACE_IN] > 0) {
        ruled(t.fd_in_cnt_wt);
        log_face_rule("face in smooth cnt", *step, h1, cnt[AE_SM_CNT_FACE_IN]--, cal_ra(w));
    } else if (cnt[AE_SM_CNT_LOCK_TO_UNLOCK] > 0 && now.lock == 0) {
        ruled(t.l2u_cnt_wt);
        log_face_rule("face lock to unlock smooth cnt", *step, h1, cnt[AE_SM_CNT_LOCK_TO_UNLOCK]--, cal_ra(w));
    } else if (now.lock == 1 && cnt[AE_SM_CNT_UNLOCK_TO_LOCK] > 0) {
        ruled(t.u2l_cnt_wt);
        log_face_rule("face unlock to lock smooth cnt", *step, h1, cnt[AE_SM_CNT_UNLOCK_TO_LOCK]--, cal_ra(w));
    } else if (cnt[AE_SM_CNT_FD_IN] > 0) {
        ruled(t.fdin_cnt_wt);
        log_face_rule("fd in smooth cnt", *step, h1, cnt[AE_SM_CNT_FD_IN]--, cal_ra(w));
    } else if (!(w.case_code == AE_SMOOTH_CASE_STABLE && w.prev_case == AE_SMOOTH_CASE_STABLE)) {
        // Reached when no change or countdown applies. Two stable frames in a row skip even this,
        // so the step is returned as it came in.
        plain(w, t.tw_plain, step);
        log_rule("plain temp smooth", *step, h1, t.tw_plain);
    }
    // Runs after the chain, so a face-in countdown ends as soon as the state is left, even if
    // another rule handled this frame. The transition itself survives, since the state then
    // matches.
    if (now.state != kFaceStateIn) cnt[AE_SM_CNT_FACE_IN] = 0;
    if (!face_out_case(now.fd_case)) cnt[AE_SM_CNT_FACE_OUT] = 0;
    return step_out;
}

// Blends the step with the newest applied delta, refuses a reversal against the raw delta, and
// lets a slowing step drop faster when cc is already small. It reads the work record without
// changing it.
int32_t ae_smooth_temp_ruled(const ae_smooth_ruled_in& in, const ae_smooth_work& w) {
    int32_t step_out = in.step;
    int32_t* step = &step_out;
    const int64_t wt = ae_smooth_clamp(in.weight, 0, 10);
    const int64_t h1 = w.hist[0];
    const int64_t sum = wt * h1 + (10 - wt) * *step;
    int64_t t = sum / 10;
    // The new step points against both the previous delta and the raw delta, so it is dropped:
    // step 20, previous -30 and raw -50 return 0.
    if ((*step > 0 && h1 < 0 && w.raw < 0) || (*step < 0 && h1 > 0 && w.raw > 0)) {
        *step = 0;
    } else {
        const bool same_sign = (sum > 0 && h1 > 0) || (sum < 0 && h1 < 0);
        // Holds only when the blend keeps the previous direction, is not 0 after the division, and
        // is smaller than the previous delta, that is, when the movement is slowing down.
        if (same_sign && ae_smooth_abs(sum) >= 10 && ae_smooth_abs(t) < ae_smooth_abs(h1)) {
            const int64_t g = static_cast<int64_t>(w.cc) * kCalRatio / 100;
            // With weight 5, a previous 100 and a step of 20, t is 60. A cc of 50 gives g 35,
            // which is smaller and is taken; a cc of 200 gives 140 and t stays 60.
            if (ae_smooth_abs(g) < ae_smooth_abs(t)) t = g;
        }
        *step = ae_sat_i32(t);
    }
    AE_LOG_IF(kLogSmooth, "[cal_temp_smooth_idx] temp_delta_index:%d\n", ae_sat_i32(t));
    return step_out;
}
