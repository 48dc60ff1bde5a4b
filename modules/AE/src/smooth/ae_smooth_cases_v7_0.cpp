// The eleven case operations of the v7_0 smoothing: each scales the wanted index change by its
// per-frame ratio (fixed, by BV or by the size of the change) and by compensation ratios over the
// case's probability and the non-linear ratios, so that clipped scenes, point lights, faces and
// touch regions converge at speeds of their own.
#include <stdint.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_math.h"
#include "ae_smooth_parts.h"
#include "ae_smooth_v7_0.h"
#include "ae_wide_arith.h"

namespace {

// Computes the frame's step for each smoothing case straight from an algorithm instance. An
// operation takes the smoothing work and the tuning from the instance, writes its result through
// the step pointer and records its case code in the work. That work is shared by all cases: the
// small-range flag and cycle sum found there shape the next step, and some cases alter the cycle
// sum or raw delta for whoever reads them next. The face case also draws on the instance's face
// tracking and face lock.
constexpr uint32_t kLogSmooth = 0x100u;
constexpr int32_t kPercent = 100;
constexpr int32_t kNoGyroRatio = 100;    // logged when the gyro compensation does not apply
constexpr int32_t kNoGyroLimit = 1000;   // logged when the gyro step limit does not apply

int64_t sat_mul(int64_t a, int64_t b) { return ae_smooth_sat_mul(a, b); }

// Clamps in place of wrapping. An overflow needs operands of opposite sign, so a negative b means
// that the true result lies above the range and a positive b that it lies below.
int64_t sat_sub(int64_t a, int64_t b) {
    int64_t d;
    if (!__builtin_sub_overflow(a, b, &d)) return d;
    return b < 0 ? INT64_MAX : INT64_MIN;
}

// r x (raw - cycle x c / 100) / 100: the step of the cases that take the cycle sum in part.
int32_t compensated_step(int32_t r, int32_t raw, int32_t cycle, int64_t c) {
    // With r 80, raw -100, cycle 50 and c 20, comp is 10 and the step is 80 x -110 / 100 = -88. A
    // cycle sum opposite in sign to the raw delta thus enlarges the step, and one of the same sign
    // shrinks it.
    const int64_t comp = sat_mul(cycle, c) / kPercent;
    return ae_sat_i32(sat_mul(r, sat_sub(raw, comp)) / kPercent);
}

// Dereferences without a test, so the instance must already have its v7_0 state. The reference
// allows the cases to change that state in place.
ae_v7_0_state& state(ae_algo_data* instance) { return *v7_0_state(instance); }
const ae_smooth_Param& tuning(const ae_algo_data* instance) { return ae_tuning_group_v7_0(instance)->smooth; }
int32_t bv_of(const ae_v7_0_state& s) { return s.metering.bv.real_x1000; }

// Overwrites the flag that the cases test at their start, so it has to come after that test.
void set_case(ae_smooth_work& w, int32_t code, int32_t small_range) {
    w.case_code = code;
    w.small_range = small_range;
}

// cc x ratio x ramp / 100 / 100: the extreme cases.
int32_t extreme_step(const ae_smooth_work& w, int32_t ratio, const int32_t ramp[4], int32_t* r) {
    *r = ae_sat_i32(sat_mul(ratio, ae_smooth_ramp(ramp, w.rto_cwv)) / kPercent);
    // The ratio is rounded to a whole per cent before it meets cc: ratio 25 and ramp 50 give 12,
    // not 12.5, and a cc of 1000 then gives 120.
    return ae_sat_i32(sat_mul(w.cc, *r) / kPercent);
}

// A column of the gyro tables at the frame's BV: entry i is row i (gyro point i) looked up over
// the BV axis. All eight rows are built, so a gyro point count above the BV point count never
// reads an entry that was not computed.
void gyro_column(const int32_t rows[64], const int32_t bv_axis[8], int32_t bv_points, int32_t bv, int32_t column[8]) {
    // Eight values per row make &rows[8 * i] the start of gyro point i. bv_points limits the
    // lookup within a row, not the number of rows built.
    for (int i = 0; i < 8; ++i) column[i] = ae_smooth_table(bv_axis, &rows[8 * i], bv_points, bv);
}

// The over and over-point-light cases: the raw delta is held to its limit in the state, the
// cycle sum taken in by the product of the three compensation ramps.
struct OverTuning {
    int32_t r;
    // The largest size of raw delta let through to the ratio.
    int32_t raw_max;
    const int32_t* prob_ramp;
    const int32_t* cwv_ramp;
    const int32_t* avg_ramp;
};

// Without the non-linear ratios (nonlinear false) their ramps count as 100 %.
int32_t over_like_step(ae_smooth_work& w, const OverTuning& o, int32_t prob, int32_t c3[3], bool nonlinear = true) {
    // Drops the whole cycle sum, where the touch-normal and normal cases only halve it.
    if (w.small_range == 1) w.cycle_sum = 0;
    // Stored back into the work record, so the limit also holds for later readers of the raw
    // delta. With raw_max 150 a raw delta of -400 becomes -150.
    if (ae_smooth_abs(w.raw) > o.raw_max) w.raw = ae_smooth_signed(w.raw, o.raw_max);
    c3[0] = ae_smooth_ramp(o.prob_ramp, prob);
    c3[1] = nonlinear ? ae_smooth_ramp(o.cwv_ramp, w.rto_cwv) : kPercent;
    c3[2] = nonlinear ? ae_smooth_ramp(o.avg_ramp, w.rto_avg) : kPercent;
    // Stays a percentage after two divisions by 100 in one: 80 x 50 x 50 / 10000 = 20. A single
    // ramp at 0 therefore switches the cycle compensation off.
    const int64_t c = sat_mul(sat_mul(c3[0], c3[1]), c3[2]) / 10000;
    return compensated_step(o.r, w.raw, w.cycle_sum, c);
}

}  // namespace

int32_t ae_smooth_ramp(const int32_t ramp[4], int32_t x) { return interpo_one_seg_lin(ramp[0], ramp[1], ramp[2], ramp[3], x); }

int32_t ae_smooth_table(const int32_t axis[8], const int32_t values[8], int32_t count, int32_t x) {
    // The arrays hold eight entries, so a larger count from the tuning is cut to 8, and a negative
    // one to 0 before the cast to unsigned.
    return interpo_multi_seg_lin(axis, values, x, static_cast<uint32_t>(ae_smooth_clamp(count, 0, 8)));
}

// Goes from cc straight to the step with a single ratio. Neither the raw delta nor the cycle sum
// is read or changed.
void get_touch_extreme_over_delta_idx(ae_algo_data* instance, int32_t* step) {
    ae_smooth_work& w = state(instance).smooth.work;
    const ae_smooth_Param& t = tuning(instance);
    int32_t r = 0;
    *step = extreme_step(w, t.teo_ratio, t.teo_cwv_ramp, &r);
    set_case(w, AE_SMOOTH_CASE_TOUCH_EXTREME_OVER, 0);
    AE_LOG_IF(kLogSmooth, "[get_touch_extreme_over_delta_idx] dbgsmooth Final DeltaIndex:%d, perframe_ratio:%d\n",
              *step, r);
}

// Has the same control path as the touch extreme-over case, with its own ratio and ramp. The sign
// of cc sets the direction.
void get_touch_extreme_under_delta_idx(ae_algo_data* instance, int32_t* step) {
    ae_smooth_work& w = state(instance).smooth.work;
    const ae_smooth_Param& t = tuning(instance);
    int32_t r = 0;
    *step = extreme_step(w, t.teu_ratio, t.teu_cwv_ramp, &r);
    set_case(w, AE_SMOOTH_CASE_TOUCH_EXTREME_UNDER, 0);
    AE_LOG_IF(kLogSmooth, "[get_touch_extreme_under_delta_idx] dbgsmooth Final DeltaIndex:%d, perframe_ratio:%d\n",
              *step, r);
}

// Chooses the ratio by the direction of the raw delta, works out how much of the cycle sum to take
// in, and steps by the remainder.
void get_touch_normal_delta_idx(ae_algo_data* instance, int32_t* step) {
    ae_v7_0_state& s = state(instance);
    ae_smooth_work& w = s.smooth.work;
    const ae_smooth_Param& t = tuning(instance);
    // Halves the stored sum for good, not only for this step. The shift rounds down: 7 becomes 3
    // and -7 becomes -4.
    if (w.small_range == 1) w.cycle_sum >>= 1;
    const int32_t bv = bv_of(s);
    int32_t r;
    // A raw delta of exactly 0 takes the other branch; its ratio then acts only on the cycle sum's
    // share.
    if (w.raw > 0) {
        r = t.tn_bv_en != 0 ? ae_smooth_table(t.tn_bv_pos, t.tn_ratio_pos, t.tn_points, bv) : t.tn_fix_pos;
    } else {
        // A darkening step follows the normal case's BV-table switch, not the touch one.
        r = t.normal_bv_th_enable != 0 ? ae_smooth_table(t.tn_bv_neg, t.tn_ratio_neg, t.tn_points, bv) : t.tn_fix_neg;
    }
    const int32_t c1 = ae_smooth_ramp(t.tn_cwv_ramp, w.rto_cwv);
    const int32_t c2 = ae_smooth_ramp(t.tn_avg_ramp, w.rto_avg);
    int64_t c = sat_mul(c1, c2) / kPercent;
    int32_t c3 = kPercent;
    // Above the threshold the share shrinks with a ramp over the size of the raw delta: a c of 60
    // and a ramp value of 50 give 30. The size is saturated to 32 bits because that is what the
    // ramp takes.
    if (c > t.didx_thd) {
        c3 = ae_smooth_ramp(t.tn_raw_ramp, ae_sat_i32(ae_smooth_abs(w.raw)));
        c = sat_mul(c3, c) / kPercent;
    }
    *step = compensated_step(r, w.raw, w.cycle_sum, c);
    set_case(w, AE_SMOOTH_CASE_TOUCH_NORMAL, 0);
    AE_LOG_IF(kLogSmooth,
              "[get_touch_normal_delta_idx] dbgsmooth Final DeltaIndex:%d, perframe_ratio:%d, compensation_ratio1:%d, "
              "compensation_ratio2:%d, compensation_ratio3:%d, next_not_compensation:%d, gyro:%d\n",
              *step, r, c1, c2, c3, ae_sat_i32(c), s.smooth.gyro);
}

// Spends a budget of total movement: fixed steps towards cc until the sum kept in the work record
// reaches the frame's AF budget, then 0.
void get_af_lock_ae_idx(ae_algo_data* instance, int32_t* step) {
    ae_v7_0_state& s = state(instance);
    ae_smooth_work& w = s.smooth.work;
    const int32_t st = tuning(instance).af_lock_ae_st;
    const int32_t budget = s.common.vsync.af_evd;
    // Tested before the step, so the sum may end above the budget by less than one step: budget 5
    // with steps of 3 allows 3 and then 6.
    if (static_cast<uint32_t>(w.af_step) < static_cast<uint32_t>(budget)) {
        *step = w.cc == 0 ? 0 : ae_smooth_signed(w.cc, st);
        // Counts distance, not net change, so going up 3 and down 3 uses 6 of the budget.
        w.af_step = ae_sat_i32(static_cast<int64_t>(w.af_step) + ae_smooth_abs(*step));
    } else {
        *step = 0;
    }
    set_case(w, AE_SMOOTH_CASE_AF_LOCK, 0);
    AE_LOG_IF(kLogSmooth,
              "[get_af_lock_ae_idx] dbgsmooth af lock ae DeltaIndex:%d, ae_max_step:%d, m_af_step:%d, d_idx:%d, "
              "af_lock_ae_st:%d\n",
              *step, budget, w.af_step, w.cc, st);
}

// A plain scaling of cc. It clears the small-range flag, so a case run next will not cut the cycle
// sum on its account.
void get_extreme_over_delta_idx(ae_algo_data* instance, int32_t* step) {
    ae_smooth_work& w = state(instance).smooth.work;
    const ae_smooth_Param& t = tuning(instance);
    int32_t r = 0;
    *step = extreme_step(w, t.eo_ratio, t.eo_cwv_ramp, &r);
    set_case(w, AE_SMOOTH_CASE_EXTREME_OVER, 0);
    AE_LOG_IF(kLogSmooth, "[get_extreme_over_delta_idx] dbgsmooth DeltaIndex:%d, perframe_ratio:%d\n", *step, r);
}

void get_extreme_under_delta_idx(ae_algo_data* instance, int32_t* step) {
    ae_smooth_work& w = state(instance).smooth.work;
    const ae_smooth_Param& t = tuning(instance);
    int32_t r = 0;
    *step = extreme_step(w, t.eu_ratio, t.eu_cwv_ramp, &r);
    set_case(w, AE_SMOOTH_CASE_EXTREME_UNDER, 0);
    AE_LOG_IF(kLogSmooth, "[get_extreme_under_delta_idx] dbgsmooth DeltaIndex:%d, perframe_ratio:%d\n", *step, r);
}

// The ordinary entry, with both non-linear ramps in use; the step itself is computed in
// ae_smooth_over_step.
void get_over_delta_idx(ae_algo_data* instance, int32_t* step) { ae_smooth_over_step(instance, step, true); }

// With nonlinear false only the probability ramp decides how much of the cycle sum is taken in: 60
// x 100 x 100 / 10000 = 60. The ratio and the raw limit are the same either way.
void ae_smooth_over_step(ae_algo_data* instance, int32_t* step, bool nonlinear) {
    ae_v7_0_state& s = state(instance);
    ae_smooth_work& w = s.smooth.work;
    const ae_smooth_Param& t = tuning(instance);
    const int32_t r = t.over_bv_en != 0 ? ae_smooth_table(t.over_bv, t.over_ratio, t.over_points, bv_of(s)) : t.over_fix_ratio;
    int32_t c[3];
    *step = over_like_step(w, {r, t.over_raw_max, t.over_prob_ramp, t.over_cwv_ramp, t.over_avg_ramp}, w.prob_over, c,
                           nonlinear);
    set_case(w, AE_SMOOTH_CASE_OVER, 0);
    AE_LOG_IF(kLogSmooth,
              "[get_over_delta_idx] dbgsmooth DeltaIndex:%d, over_prob:%d, compensation_ratio1:%d, "
              "compensation_ratio2:%d, compensation_ratio3:%d\n",
              *step, w.prob_over, c[0], c[1], c[2]);
}

// Relies on the default argument of over_like_step, so both non-linear ramps are in use. Its ratio
// does not depend on BV.
void get_over_pointlight_delta_idx(ae_algo_data* instance, int32_t* step) {
    ae_smooth_work& w = state(instance).smooth.work;
    const ae_smooth_Param& t = tuning(instance);
    int32_t c[3];
    *step = over_like_step(w, {t.opl_ratio, t.opl_raw_max, t.opl_prob_ramp, t.opl_cwv_ramp, t.opl_avg_ramp}, w.prob_opl, c);
    set_case(w, AE_SMOOTH_CASE_OVER_POINT_LIGHT, 0);
    AE_LOG_IF(kLogSmooth,
              "[get_over_pointlight_delta_idx] dbgsmooth DeltaIndex:%d, prob:%d, compensation_ratio1:%d, "
              "compensation_ratio2:%d, compensation_ratio3:%d\n",
              *step, w.prob_opl, c[0], c[1], c[2]);
}

void get_pointlight_delta_idx(ae_algo_data* instance, int32_t* step) {
    ae_smooth_work& w = state(instance).smooth.work;
    const ae_smooth_Param& t = tuning(instance);
    // The step below works from the raw delta alone, so this reset affects only later readers of
    // the cycle sum.
    if (w.small_range == 1) w.cycle_sum = 0;
    const int32_t r1 = ae_smooth_ramp(t.pl_prob_ramp, w.prob_pl);
    const int32_t r2 = ae_smooth_ramp(t.pl_cwv_ramp, w.rto_cwv);
    const int32_t r3 = ae_smooth_ramp(t.pl_avg_ramp, w.rto_avg);
    // Divides by 100 three times in one go, which turns four percentages into one: 80 x 50 x 100 x
    // 50 / 1000000 = 20.
    const int64_t k = sat_mul(sat_mul(sat_mul(t.pl_ratio, r1), r2), r3) / 1000000;
    const int64_t tv = sat_mul(w.raw, k);
    int32_t st = ae_sat_i32(tv / kPercent);
    // For a limit of 0 or more, st can exceed it only if tv is 100 or more in size; tv below 100
    // then simply means negative. With raw 500 and k 20, tv is 10000 and st 100, which a limit of
    // 30 cuts to 30.
    if (ae_smooth_abs(st) > t.pl_step_max) st = tv < kPercent ? ae_smooth_signed(-1, t.pl_step_max) : t.pl_step_max;
    *step = st;
    // Sets the small-range flag, which the other cases in use here clear. A touch-normal or normal
    // case that finds it set halves the cycle sum; an over or point-light case empties it.
    set_case(w, AE_SMOOTH_CASE_POINT_LIGHT, 1);
    AE_LOG_IF(kLogSmooth, "[get_pointlight_delta_idx] dbgsmooth DeltaIndex:%d, ratio1:%d, ratio2:%d, ratio3:%d\n", *step,
              r1, r2, r3);
}

// Goes through ratio, cycle compensation, gyro scaling and gyro limit in that order, so that the
// limit applies to the scaled step.
void get_normal_delta_idx(ae_algo_data* instance, int32_t* step) {
    ae_v7_0_state& s = state(instance);
    ae_smooth_work& w = s.smooth.work;
    const ae_smooth_Param& t = tuning(instance);
    if (w.small_range == 1) w.cycle_sum >>= 1;
    const int32_t bv = bv_of(s);
    const bool darker = w.raw <= 0;  // a raw delta of 0 or less: the scene is not brighter than the target
    int32_t r;
    if (t.normal_bv_th_enable != 0) {
        r = darker ? ae_smooth_table(t.normal_bv_neg, t.normal_ratio_neg, t.normal_points, bv)
                   : ae_smooth_table(t.normal_bv_pos, t.normal_ratio_pos, t.normal_points, bv);
    } else {
        r = darker ? t.normal_fix_neg : t.normal_fix_pos;
    }
    const int32_t abs_raw = ae_sat_i32(ae_smooth_abs(w.raw));
    // Takes precedence over the BV tables and the fixed ratios: when this switch is on, the value
    // of r found above is discarded.
    if (t.normal_detal_idx_en != 0) r = ae_smooth_ramp(darker ? t.normal_didx_neg : t.normal_didx_pos, abs_raw);
    const int32_t c1 = ae_smooth_ramp(t.normal_cwv_ramp, w.rto_cwv);
    const int32_t c2 = ae_smooth_ramp(t.normal_avg_ramp, w.rto_avg);
    int64_t c = sat_mul(c1, c2) / kPercent;
    int32_t c3 = kPercent;
    // A share at or below normal_comp_thd is used unchanged. Above it, the ramp over the size of
    // the raw delta scales it: c 90 with a ramp value of 40 gives 36.
    if (c > t.normal_comp_thd) {
        c3 = ae_smooth_ramp(t.normal_raw_ramp, abs_raw);
        c = sat_mul(c3, c) / kPercent;
    }
    int32_t st = compensated_step(r, w.raw, w.cycle_sum, c);
    const int32_t gyro = s.smooth.gyro;
    const int32_t gyro_points = t.gyro_points;
    int32_t comp4 = kNoGyroRatio;
    int32_t upb = kNoGyroLimit;
    int32_t column[8];
    // Equal to the threshold still counts as no rotation. Skipping this block leaves comp4 at 100,
    // which is only logged.
    if (gyro > t.gyro_thd && t.gyro_en == 1) {
        gyro_column(t.gyro_comp, t.gyro_bv_axis, t.gyro_bv_points, bv, column);
        // The column holds one value per gyro point, already interpolated for this BV; this second
        // lookup interpolates between gyro points.
        comp4 = ae_smooth_table(t.gyro_axis, column, gyro_points, gyro);
        st = ae_sat_i32(sat_mul(st, comp4) / kPercent);
    }
    if (gyro > t.gyro_thd && t.gyro_limit_en == 1) {
        gyro_column(t.gyro_limit, t.gyro_bv_axis, t.gyro_bv_points, bv, column);
        upb = ae_smooth_table(t.gyro_axis, column, gyro_points, gyro);
        // Uses the step after the gyro scaling: a step of -150 scaled by 80 is -120, and with upb
        // 100 it ends at -100.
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
}

namespace {

// The face-still test: over the first n entries of the face stability histories the camera did
// not turn, the face did not move and its block window kept the current size. n is held to the
// ten entries the histories have.
struct StillTest {
    // Begins at 1 and is cleared by the first contrary entry; with an entry count of 0 or less
    // nothing can clear it.
    int32_t gyro_f = 1;
    int32_t motion_f = 1;
    int32_t size_f = 1;
};

// Measures the first face's current block window once, then compares each checked history entry
// with it.
StillTest face_still(const ae_v7_0_state& s, int32_t entries) {
    const ae_face_stb_state& stb = s.face_track.stb;
    const int32_t* cur = s.face_track.area.entry[0];
    const int64_t cw = ae_smooth_abs(static_cast<int64_t>(cur[AE_FE_X_HI]) - cur[AE_FE_X_LO]);
    const int64_t ch = ae_smooth_abs(static_cast<int64_t>(cur[AE_FE_Y_HI]) - cur[AE_FE_Y_LO]);
    const int32_t n = ae_smooth_clamp(entries, 0, AE_HIST_RING_SLOTS);
    StillTest r;
    for (int32_t i = 0; i < n; ++i) {
        if (stb.gyro.slot[i] != 0) r.gyro_f = 0;
        if (stb.motion[0].slot[i] != 0 || stb.motion[1].slot[i] != 0) r.motion_f = 0;
        // size[0] and size[1] are the two ends across, size[2] and size[3] the two ends down.
        // Taking the difference makes the test blind to a shift of the whole window, which is left
        // to the motion flags.
        const int64_t w = ae_smooth_abs(static_cast<int64_t>(stb.size[1].slot[i]) - stb.size[0].slot[i]);
        const int64_t h = ae_smooth_abs(static_cast<int64_t>(stb.size[3].slot[i]) - stb.size[2].slot[i]);
        if (w != cw || h != ch) r.size_f = 0;
    }
    return r;
}

// The sign is dropped after the addition, so changes in opposite directions offset each other: 20
// and -15 give 5. The sum is made in 64 bits so that it cannot overflow.
int32_t abs_sum(int32_t a, int32_t b) { return ae_sat_i32(ae_smooth_abs(static_cast<int64_t>(a) + b)); }

}  // namespace

// Starts from a compensated step and passes it through limits, motion ratios, lock bounds and the
// range, each acting on the result of the one before. The still-face rule at the end can discard
// all of that and step from cc instead.
void get_face_delta_idx(ae_algo_data* instance, int32_t* step) {
    ae_v7_0_state& s = state(instance);
    ae_smooth_work& w = s.smooth.work;
    const ae_smooth_Param& t = tuning(instance);
    const int32_t bv = bv_of(s);
    const int32_t abs_raw = ae_sat_i32(ae_smooth_abs(w.raw));
    const int32_t b = t.fd_max_en != 0 ? ae_smooth_table(t.fd_max_bv, t.fd_max_step, t.fd_max_points, bv) : 100000;
    const int32_t c = t.fd_didx_en != 0 ? ae_smooth_table(t.fd_didx_axis, t.fd_didx_max, t.fd_didx_points, abs_raw) : 100000;
    // The ratio depends on both the sign and the size of the raw delta; 0 uses the negative ramp.
    const int32_t l = ae_smooth_ramp(w.raw <= 0 ? t.fd_ramp_neg : t.fd_ramp_pos, abs_raw);

    int32_t st = compensated_step(l, w.raw, w.cycle_sum, t.fd_cycle_wt);
    // The limited step takes its sign from the raw delta, not from st.
    if (t.fd_max_en != 0 && ae_smooth_abs(st) > b) st = ae_smooth_signed(w.raw, b);
    if (t.fd_didx_en != 0 && ae_smooth_abs(st) > c) st = ae_smooth_signed(w.raw, c);

    if (t.en_fd_m == 1) {
        AE_LOG_IF(kLogSmooth, "[get_face_delta_idx] fd before motion delta_index:%d\n", st);
        const ae_fd_motion& m = s.face_track.area.motion;
        const int32_t sz = ae_smooth_ramp(t.fd_size_ramp, abs_sum(m.sw, m.sh));
        const int32_t sd = ae_smooth_ramp(t.fd_sdiff_ramp, abs_sum(m.r[0], m.r[1]));
        const int32_t mo = ae_smooth_ramp(t.fd_motion_ramp, abs_sum(m.r[2], m.r[3]));
        // Saturated and truncated after each ratio: a step of 200 with ratios 50, 80 and 25 goes
        // 100, 80, 20.
        st = ae_sat_i32(sat_mul(ae_sat_i32(sat_mul(ae_sat_i32(sat_mul(st, sz) / kPercent), sd) / kPercent), mo) / kPercent);
        AE_LOG_IF(kLogSmooth,
                  "[get_face_delta_idx] en_fd_m:%d, fd_sz_ratio:%d, fd_sz_diff_ratio:%d, fd_motion_ratio:%d, "
                  "delta_index:%d\n",
                  t.en_fd_m, sz, sd, mo, st);
    }

    const int32_t fd_state = s.face_track.fd_state;
    const int32_t locked = s.nb.target.face.lock;
    if (ae_tuning_group_v7_0(instance)->face.fd_tmp_smooth == 1) {
        if (fd_state == 0 && st != 0) {
            AE_LOG_IF(kLogSmooth, "[get_face_delta_idx] before bnd delta_idx:%d\n", st);
            const int32_t lim = locked ? (w.raw <= 0 ? t.fd_in_lock_st_b2t : t.fd_in_lock_st_d2t)
                                       : (w.raw <= 0 ? t.fd_in_unlock_st_b2t : t.fd_in_unlock_st_d2t);
            // The bound lies on the step's own side of 0, so for a step that has the raw delta's
            // sign the choice below keeps whichever of the two is nearer to 0: a step of 15 under
            // a limit of 40 stays 15.
            const int32_t bound = ae_smooth_signed(st, lim);
            st = w.raw <= 0 ? (st > bound ? st : bound) : (st < bound ? st : bound);
        } else if (locked && st != 0 && ae_smooth_abs(st) > ae_smooth_abs(t.fd_lock_st)) {
            // Applies while locked with a face state other than 0. Only the size of fd_lock_st
            // counts, so a negative tuning value limits just like a positive one.
            st = ae_smooth_signed(st, ae_sat_i32(ae_smooth_abs(t.fd_lock_st)));
        }
    }

    if (t.fd_range_en == 1) {
        if (ae_smooth_abs(st) > t.fd_step_max) st = ae_smooth_signed(st, t.fd_step_max);
        // Comes after the maximum and so has the last word on size. It can enlarge a step that the
        // earlier stages made small: -2 with fd_step_min 6 becomes -6.
        if (ae_smooth_abs(st) < t.fd_step_min) st = ae_smooth_signed(st, t.fd_step_min);
    }

    const StillTest still = face_still(s, t.fd_still_cnt);
    const int32_t fdy = s.face_track.fy.meter_fdy;
    // All three history flags and a luminance above fdy_th are needed. If fd_still_cnt is 0 or
    // less the flags stay 1 and the luminance alone decides.
    w.face_still = still.gyro_f && still.motion_f && still.size_f && fdy > t.fdy_th ? 1 : 0;
    AE_LOG_IF(kLogSmooth, "[get_face_delta_idx] gyro_f:%d, motion_f:%d, size_f:%d, fdy_th:%d, fdy:%d", still.gyro_f,
              still.motion_f, still.size_f, t.fdy_th, fdy);
    // Bypasses the limits and the range above: a cc of -400 with o_pfr 30 gives -120 whatever
    // fd_step_max is.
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
}
