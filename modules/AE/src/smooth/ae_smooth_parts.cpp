// The smoothing pieces every platform's step runs: the histogram tail counts, the non-linear
// ratios and probabilities, the cycle sum, the one-step latch, the opposite-cycle hold and
// direction rule, the normal path's choice of case and the history shift of a frame.
#include <string.h>

#include "ae_log.h"
#include "ae_wide_arith.h"
#include "smooth_frame.h"

namespace {

constexpr int32_t kLumaMax = AE_STAT_Y_MAX;
constexpr int32_t kBins = static_cast<int32_t>(AE_HIST_BINS);
constexpr uint32_t kLogSmooth = 0x100u;

// One index step toward the target: the one-step and small-range cases.
int32_t unit_step(ae_smooth_work& w, int32_t unit, int32_t code, int32_t small_range) {
    // The case code set here becomes prev_case when ae_smooth_record runs, which is what the
    // one-step latch tests on the next frame.
    w.case_code = code;
    w.small_range = small_range;
    // The result is never 0: a raw delta of exactly 0 takes the negative branch, so with unit 8 it
    // yields -8.
    return w.raw <= 0 ? -unit : unit;
}

}  // namespace

uint32_t ae_smooth_upper_tail(const ae_smooth_hist& h, int32_t p) {
    if (p <= 0) return 0;
    // With 1024 bins and p = 10, b is 1024 - 102 = 922 and bins 923 to 1023 are summed. The cap
    // for p over 100 keeps b from going negative and indexing before the array.
    const int32_t b = p > 100 ? 0 : kBins - kBins * p / 100;
    uint64_t sum = 0;
    for (int32_t i = b + 1; i < kBins; ++i) sum += h.bins[i];
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

uint32_t ae_smooth_lower_head(const ae_smooth_hist& h, int32_t p) {
    if (p <= 0) return 0;
    int64_t l = static_cast<int64_t>(kBins) * p / 100;
    // Without this cap a p above 100 would read past the array. It also applies at p = 100, so the
    // last bin is never counted.
    if (l > kBins - 1) l = kBins - 1;
    uint64_t sum = 0;
    for (int64_t i = 0; i < l; ++i) sum += h.bins[i];
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

void ae_smooth_nonlinear(const ae_smooth_nonlinear_in& in, ae_smooth_work& w) {
    const uint32_t cwv = in.cwv, lin_cwv = in.lin_cwv, avg = in.avg, lin_avg = in.lin_avg;
    // Guards the two divisions below. A ratio of 100 means clipping made no difference, so later
    // ratio tests see a neutral frame.
    if (cwv == 0 || avg == 0) {
        AE_LOG("[get_non_linear_ratio] dbgsmooth CWV/AVG is zero error\n");
        w.rto_cwv = w.rto_avg = 100;
        return;
    }
    const uint64_t rc = static_cast<uint64_t>(lin_cwv) * 100u / cwv;
    const uint64_t ra = static_cast<uint64_t>(lin_avg) * 100u / avg;
    w.rto_cwv = rc > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rc);
    w.rto_avg = ra > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ra);
    // The ratios are reset as a pair: 90 and 130 become 100 and 100, not 100 and 130.
    if (w.rto_cwv < 100 || w.rto_avg < 100) w.rto_cwv = w.rto_avg = 100;
}

// Reads w.rto_cwv and w.ev_diff, so both must already hold this frame's values. Each probability
// is rewritten on every call, with 0 meaning that its case does not apply.
ae_smooth_prob_why ae_smooth_probabilities(const ae_smooth_prob_in& in, ae_smooth_work& w, const ae_smooth_Param& t) {
    const ae_smooth_hist& h = *in.hist;
    ae_smooth_prob_why out;
    ae_smooth_prob_why* why = &out;
    const uint32_t total = h.total;
    w.prob_eo = in.cwv >= ae_smooth_pct_of(t.over_prc, kLumaMax) && in.at_max ? AE_SMOOTH_PROB_EXTREME : 0;
    w.prob_eu = in.cwv <= ae_smooth_pct_of(t.under_prc, kLumaMax) && in.at_min ? AE_SMOOTH_PROB_EXTREME : 0;

    why->oe_light = ae_smooth_upper_tail(h, t.oe_bin_pct);
    why->oe_case[0] = w.rto_cwv > t.oe_rto_thd;
    why->oe_case[1] = why->oe_light > ae_smooth_pct_of(t.oe_prb_lp_th, total);
    // The thresholds are compared as unsigned, so a negative one turns into a huge value and its
    // test practically never passes.
    why->oe_case[2] = in.cwv > static_cast<uint32_t>(t.oe_cwv_thd);
    w.prob_over = why->oe_case[0] && why->oe_case[1] && why->oe_case[2] ? ae_smooth_share_of(why->oe_light, total) : 0;

    why->opl_light = ae_smooth_upper_tail(h, t.opl_high_pct);
    why->opl_dark = ae_smooth_lower_head(h, t.opl_dark_pct);
    why->opl_case[0] = in.bv < t.bv_th;
    why->opl_case[1] = w.rto_cwv > t.cwv_rto_thd;
    why->opl_case[2] = in.lin_cwv > static_cast<uint32_t>(t.opl_cwv_thd);
    why->opl_case[3] = in.sat_cnt > ae_smooth_pct_of(t.opl_sat_pct, in.blocks);
    why->opl_case[4] = why->opl_light > ae_smooth_pct_of(t.opl_light_pix_pct, total);
    why->opl_case[5] = why->opl_dark > ae_smooth_pct_of(t.opl_dark_pix_pct, total);
    // The unclipped CWV and the saturated block count are alternatives; the other four tests must
    // all hold.
    const bool opl = why->opl_case[0] && why->opl_case[1] && (why->opl_case[2] || why->opl_case[3]) && why->opl_case[4] &&
                     why->opl_case[5];
    w.prob_opl = opl ? ae_smooth_share_of(why->opl_light, total) : 0;

    const uint32_t d = ae_smooth_lower_head(h, t.pl_low_pct);
    const uint32_t l = ae_smooth_upper_tail(h, t.pl_high_pct);
    const uint32_t k = ae_smooth_lower_head(h, t.pl_black_pct);
    // If the dark and light ranges overlap so far that d + l exceeds total, this wraps to a huge
    // count and the mid-tone test below normally fails.
    const uint32_t m = total - d - l;  // unsigned, as the counts are
    w.prob_pl = w.ev_diff < t.pl_evd_thd && in.bv < t.pl_bv_thd && m < ae_smooth_pct_of(t.pl_mid_pix_pct, total) &&
                        d > ae_smooth_pct_of(t.pl_dark_pix_pct, total) && l > ae_smooth_pct_of(t.pl_light_lo_pct, total) &&
                        l < ae_smooth_pct_of(t.pl_light_hi_pct, total) && k < ae_smooth_pct_of(t.pl_black_pix_pct, total)
                    ? ae_smooth_share_of(l, total)
                    : 0;
    return out;
}

// When this returns false the latch cannot be set, so in.converged has no effect on
// ae_smooth_one_step_flag and the caller need not work it out.
bool ae_smooth_one_step_asks(bool faces, const ae_smooth_work& w, const ae_smooth_Param& t) {
    return !faces && t.one_step_en != 0 && w.prev_case == AE_SMOOTH_CASE_STABLE;
}

void ae_smooth_one_step_flag(const ae_smooth_one_step_in& in, ae_smooth_work& w, const ae_smooth_Param& t) {
    const int32_t bv = in.bv, angle = in.angle;
    const bool faces = in.faces;
    int32_t a = t.one_step_fix[0], b = t.one_step_fix[1], c = t.one_step_fix[2];
    if (t.one_step_bv_en != 0) {
        a = ae_smooth_table(t.one_step_bv, t.one_step_a, t.one_step_points, bv);
        b = ae_smooth_table(t.one_step_bv, t.one_step_b, t.one_step_points, bv);
        c = ae_smooth_table(t.one_step_bv, t.one_step_c, t.one_step_points, bv);
    }
    // a and b form a hysteresis band: the latch sets at |raw| up to a and clears above b. With a =
    // 10 and b = 40, a delta of 25 leaves the flag as it was.
    const int64_t abs_raw = ae_smooth_abs(w.raw);
    if (faces || t.one_step_en == 0) {
        w.one_step = 0;
    } else if (w.prev_case == AE_SMOOTH_CASE_STABLE && !in.converged &&
               abs_raw <= a && w.rto_avg > c && angle > t.one_step_angle) {
        w.one_step = 1;
    } else if (abs_raw > b) {
        w.one_step = 0;
    }
    AE_LOG_IF(0x100u, "[get_one_step_flag] dbgsmooth one_step_flag:%d, status_pre:%d, angle:%d\n", w.one_step,
              w.prev_case, angle);
}

uint32_t ae_smooth_pct_of(int32_t p, uint32_t n) { return static_cast<uint32_t>(static_cast<int64_t>(p) * n / 100); }

int32_t ae_smooth_share_of(uint32_t x, uint32_t total) {
    // The extra 1 avoids dividing by zero on an empty histogram. The result truncates: 50 of 99
    // pixels gives 50, but 5 of 999 gives 0, which callers read as no probability.
    const uint32_t d = total + 1u;
    return d == 0 ? 0 : ae_sat_i32(static_cast<int64_t>(x) * 100 / d);
}

void ae_smooth_cycle_sum(const ae_smooth_cycle_in& in, ae_smooth_work& w) {
    const int32_t n = in.n;
    switch (n) {
    // hist[0] is the newest applied delta, so a history of 5, -3, 4 with n = 2 sums to 2.
    case 0: w.cycle_sum = 0; break;
    case 1: w.cycle_sum = w.hist[0]; break;
    case 2: w.cycle_sum = ae_sat_i32(static_cast<int64_t>(w.hist[0]) + w.hist[1]); break;
    case 3: w.cycle_sum = ae_sat_i32(static_cast<int64_t>(w.hist[0]) + w.hist[1] + w.hist[2]); break;
    default: AE_LOG("[%s] dbgsmooth NCycle error, n:%d\n", in.head, n); break;
    }
}

// The same test as for prob_eo in ae_smooth_probabilities, but returned instead of stored, so it
// needs no histogram. Keep the two in step.
int32_t ae_smooth_prob_extreme_over(const ae_smooth_extreme_over_in& in, const ae_smooth_Param& t) {
    return in.cwv >= ae_smooth_pct_of(t.over_prc, kLumaMax) && in.at_max ? AE_SMOOTH_PROB_EXTREME : 0;
}

int32_t ae_smooth_hold_and_direction(const ae_smooth_direction_in& in, const ae_smooth_work& w,
                                     const ae_smooth_Param& t) {
    const uint32_t cwv = in.high, cwr = in.low;
    const int32_t step = in.step;
    const bool opposite = (w.raw > 0 && w.cycle_sum < 0) || (w.raw < 0 && w.cycle_sum > 0);
    // With cycle_hold 2, cycle_sum -6 and a positive raw delta, a step of 10 is held to 0 because
    // it is below 12, while a step of 12 goes through.
    if (opposite && ae_smooth_abs(step) < static_cast<int64_t>(t.cycle_hold) * ae_smooth_abs(w.cycle_sum)) return 0;
    // When both inputs are equal, a step of either sign passes.
    if ((cwv > cwr && step < 0) || (cwv < cwr && step > 0)) return 0;
    return step;
}

int32_t ae_smooth_ev_add(int32_t a, int64_t b) { return ae_sat_i32(static_cast<int64_t>(a) + b); }

void ae_smooth_record(const ae_smooth_record_in& in, ae_smooth_work& w) {
    // Must run after the frame's case has been chosen, since it copies the case_code that the case
    // functions write.
    w.prev_case = w.case_code;
    // The shift has to precede the write to hist[0], or the previous delta would be lost. The
    // ranges overlap, hence memmove; the oldest entry drops out.
    memmove(&w.hist[1], &w.hist[0], sizeof w.hist - sizeof w.hist[0]);
    w.prev_fd_lock = in.face.lock;
    w.prev_fd_state = in.face.state;
    w.prev_fd_case = in.face.fd_case;
    w.hist[0] = in.delta;
    w.prev_af_evd = in.af_evd;
}

int64_t ae_smooth_sat_mul(int64_t a, int64_t b) {
    int64_t p;
    if (!__builtin_mul_overflow(a, b, &p)) return p;
    // An overflowing product has no zero factor, so the signs of a and b alone decide which end to
    // return.
    return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
}

int32_t ae_smooth_small_range(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param&) {
    const int32_t step = unit_step(w, in.unit, AE_SMOOTH_CASE_SMALL_RANGE, 1);
    AE_LOG_IF(kLogSmooth, "[get_small_range_delta_idx] dbgsmooth Final DeltaIndex:%d\n", step);
    return step;
}

// The first match wins, so the order is the priority. The latch and the probabilities are read
// from w and must have been updated for this frame beforehand.
int32_t ae_smooth_normal_path(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t) {
    if (w.one_step == 1) {
        const int32_t step = unit_step(w, in.unit, AE_SMOOTH_CASE_ONE_STEP, 0);
        AE_LOG_IF(kLogSmooth, "[get_one_step_delta_idx] dbgsmooth DeltaIndex:%d\n", step);
        return step;
    }
    // With unit 8 and a threshold of 3, any |raw| up to 24 moves by a single unit, whatever the
    // probabilities say.
    if (ae_smooth_abs(w.raw) <= static_cast<int64_t>(in.unit) * t.small_range_thd) return ae_smooth_small_range(in, w, t);
    if (w.prob_eo != 0) return ae_smooth_extreme_over(in, w, t);
    if (w.prob_eu != 0) return ae_smooth_extreme_under(in, w, t);
    if (w.prob_over != 0) return ae_smooth_over(in, w, t);
    if (w.prob_opl != 0) return ae_smooth_over_pointlight(in, w, t);
    // A point-light frame whose raw delta is at or above pl_raw_thd falls through to the normal
    // case.
    if (w.prob_pl != 0 && w.raw < t.pl_raw_thd) return ae_smooth_pointlight(in, w, t);
    return ae_smooth_normal(in, w, t);
}
