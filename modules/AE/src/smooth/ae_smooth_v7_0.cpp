// The frame's exposure step of platform v7_0. The raw delta (how far the metered luminance is
// from the target, in EV) less the deltas already commanded but not yet seen in the statistics
// (the cycle sum) is what is left to move; the case of the frame decides which share of it moves
// now, the temporal rules keep consecutive steps from jerking, and the limits keep a step from
// passing the target or pointing away from it.

#include "ae_converge_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_pline_v7_0.h"
#include "ae_smooth_parts.h"
#include "ae_smooth_seam.h"
#include "ae_smooth_v7_0.h"
#include "ae_wide_arith.h"

namespace {

constexpr uint32_t kLogSmooth = 0x100u;
constexpr int32_t kLumaMax = AE_STAT_Y_MAX;
constexpr int32_t kBins = static_cast<int32_t>(AE_HIST_BINS);
constexpr int32_t kFaceStateNone = AE_FACE_STATE_NONE;
constexpr int32_t kFaceStateIn = 2;    // face metering: the face came in
// In this mode a face lock does not make the frame stable, and the choice between the normal and
// the face path goes by the face state instead of the number of faces.
constexpr int32_t kFaceLockModeOn = 1;
// Bound of the host's speed in both directions; customer_speed relies on it to keep its divisor 10
// - 2v within 12..30 for negative speeds.
constexpr int32_t kSpeedMax = 10;
constexpr int32_t kCalRatio = 70;     // per cent of the cycle-corrected delta a ruled step may fall to

// What the steps of one frame share. w refers to the smoothing record inside s, so whatever a case
// operation writes through the instance (raw, cycle sum, case code) is what temporal_smoothing,
// limits and finish then read. CWV and CWR are copies, fixed for the whole frame.
struct Frame {
    ae_algo_data* instance;
    ae_v7_0_state& s;
    ae_smooth_work& w;
    const config::ae_group_Param& g;
    const ae_smooth_Param& t;
    uint32_t cwv;
    uint32_t cwr;
};

int32_t log2_of(const ae_algo_data* instance, uint32_t v) { return ae_log2_at(instance->log2_table, v); }

using Hist = ae_smooth_hist;

// The pixels in bins 0 .. 1024 p / 100 - 1 (at most 1022); none for p <= 0.
uint32_t lower_head(const Hist& h, int32_t p) {
    if (p <= 0) return 0;
    // The product is taken in 64 bits because p is a tuning value without a range check. With 1024
    // bins, p = 25 gives l = 256, so bins 0..255 are summed.
    int64_t l = static_cast<int64_t>(kBins) * p / 100;
    if (l > kBins - 1) l = kBins - 1;
    uint64_t sum = 0;
    for (int64_t i = 0; i < l; ++i) sum += h.bins[i];
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

// Ratio of unclipped to clipped luminance, a measure of how much clipping hides: an unclipped CWV
// of 3000 over a clipped one of 2000 gives 150. The results feed probabilities and one_step_flag,
// so this must run before both.
void non_linear_ratio(const Frame& f) {
    const ae_stat_calc_result& st = f.s.metering.stat;
    ae_smooth_work& w = f.w;
    // Both values are divisors below. The neutral 100 stands for no clipping.
    if (f.cwv == 0 || st.avg_y == 0) {
        AE_LOG("[get_non_linear_ratio] dbgsmooth CWV/AVG is zero error\n");
        w.rto_cwv = w.rto_avg = 100;
        return;
    }
    const uint64_t rc = static_cast<uint64_t>(st.cwv_l_hdr) * 100u / f.cwv;
    const uint64_t ra = static_cast<uint64_t>(st.avg_l_hdr) * 100u / st.avg_y;
    w.rto_cwv = rc > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rc);
    w.rto_avg = ra > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ra);
    // The ratios are reset as a pair: one below 100 discards the other too, even if that one was
    // 300.
    if (w.rto_cwv < 100 || w.rto_avg < 100) w.rto_cwv = w.rto_avg = 100;
}

// Turns the frame's statistics into the five values normal_path and the touch choice select by; 0
// means the case does not apply. It reads ev_diff and rto_cwv of this frame, so both must be set
// first.
void probabilities(const Frame& f) {
    const ae_smooth_Param& t = f.t;
    ae_smooth_work& w = f.w;
    const ae_v7_0_state& s = f.s;
    const ae_pline_info* pline = &s.flow.body.pline;
    const int32_t ev = s.common.evc.cur.ev_idx;
    const int32_t bv = s.metering.bv.real_x1000;
    const ae_stat_calc_result& st = s.metering.stat;
    Hist h;
    ae_smooth_load_hist(s, &h);
    // Without a histogram the total and the tails are 0, and the strict comparisons of 0 with 0
    // then keep the over, over point-light and point-light probabilities at 0.
    const uint32_t total = h.total;

    w.prob_eo = ae_smooth_prob_extreme_over(s, t, f.cwv);
    // Dark alone is not enough: the index must also be at the table's lower bound, where no more
    // exposure is left to give.
    w.prob_eu = f.cwv <= ae_smooth_pct_of(t.under_prc, kLumaMax) && is_pline_idx_at_min_v7_0(pline, ev) ? AE_SMOOTH_PROB_EXTREME : 0;

    const uint32_t oe_light = ae_smooth_upper_tail(h, t.oe_bin_pct);
    // All three tests must hold: clipping shown by the ratio, enough bright pixels, and a high
    // CWV. The cast makes a negative threshold a huge one, which switches the case off.
    w.prob_over = w.rto_cwv > t.oe_rto_thd && oe_light > ae_smooth_pct_of(t.oe_prb_lp_th, total) &&
                          f.cwv > static_cast<uint32_t>(t.oe_cwv_thd)
                      ? ae_smooth_share_of(oe_light, total)
                      : 0;

    const uint32_t opl_light = ae_smooth_upper_tail(h, t.opl_high_pct);
    const uint32_t opl_dark = lower_head(h, t.opl_dark_pct);
    // Either a high unclipped CWV or enough saturated blocks counts as bright; the dark and light
    // pixel shares are still required beside it.
    const bool opl_bright = st.cwv_l_hdr > static_cast<uint32_t>(t.opl_cwv_thd) || st.sat_cnt > ae_smooth_pct_of(t.opl_sat_pct, st.blocks);
    w.prob_opl = bv < t.bv_th && w.rto_cwv > t.cwv_rto_thd && opl_bright && opl_light > ae_smooth_pct_of(t.opl_light_pix_pct, total) &&
                         opl_dark > ae_smooth_pct_of(t.opl_dark_pix_pct, total)
                     ? ae_smooth_share_of(opl_light, total)
                     : 0;

    const uint32_t d = lower_head(h, t.pl_low_pct);
    const uint32_t l = ae_smooth_upper_tail(h, t.pl_high_pct);
    const uint32_t k = lower_head(h, t.pl_black_pct);
    // When the dark and light ranges overlap, pixels count twice and m wraps: a total of 1000 with
    // d = 700 and l = 400 gives 2^32 - 100. An ordinary middle threshold then fails, and the
    // point-light probability is 0.
    const uint32_t m = total - d - l;  // unsigned, as the counts are
    w.prob_pl = w.ev_diff < t.pl_evd_thd && bv < t.pl_bv_thd && m < ae_smooth_pct_of(t.pl_mid_pix_pct, total) &&
                        d > ae_smooth_pct_of(t.pl_dark_pix_pct, total) && l > ae_smooth_pct_of(t.pl_light_lo_pct, total) &&
                        l < ae_smooth_pct_of(t.pl_light_hi_pct, total) && k < ae_smooth_pct_of(t.pl_black_pix_pct, total)
                    ? ae_smooth_share_of(l, total)
                    : 0;
}

// Updates the latch with hysteresis: a raw delta within a may set it, one beyond b clears it, and
// between them it keeps its value. With a = 100 and b = 300, a raw of 80 can set it, 200 leaves it
// as it is, 350 clears it.
void one_step_flag(const Frame& f) {
    const ae_smooth_Param& t = f.t;
    ae_smooth_work& w = f.w;
    int32_t a = t.one_step_fix[0], b = t.one_step_fix[1], c = t.one_step_fix[2];
    // With the switch on, the set limit a, the clear limit b and the ratio threshold c come from
    // tables over BV instead of the fixed values.
    if (t.one_step_bv_en != 0) {
        const int32_t bv = f.s.metering.bv.real_x1000;
        a = ae_smooth_table(t.one_step_bv, t.one_step_a, t.one_step_points, bv);
        b = ae_smooth_table(t.one_step_bv, t.one_step_b, t.one_step_points, bv);
        c = ae_smooth_table(t.one_step_bv, t.one_step_c, t.one_step_points, bv);
    }
    const int32_t angle = f.s.smooth.motion.angle_level;
    const int64_t abs_raw = ae_smooth_abs(w.raw);
    if (f.s.face.fd_num != 0 || t.one_step_en == 0) {
        // Faces or a disabled switch clear the latch before anything else is looked at, so it
        // cannot outlive either condition.
        w.one_step = 0;
    } else if (w.prev_case == AE_SMOOTH_CASE_STABLE && !is_converged_v7_0(f.instance, f.cwv, f.cwr) && abs_raw <= a &&
               w.rto_avg > c && angle > t.one_step_angle) {
        // Setting needs a stable previous frame, so the latch starts only when the scene first
        // drifts out of convergence, not in the middle of a longer move.
        w.one_step = 1;
    } else if (abs_raw > b) {
        w.one_step = 0;
    }
    AE_LOG_IF(kLogSmooth, "[get_one_step_flag] dbgsmooth one_step_flag:%d, status_pre:%d, angle:%d\n", w.one_step,
              w.prev_case, angle);
}

// One step, or the small range: the index moves by one toward the target.
void unit_step(ae_smooth_work& w, int32_t code, int32_t small_range, int32_t* step) {
    *step = w.raw <= 0 ? -1 : 1;
    // A raw delta of 0 also gives -1 above; limits turns that back into 0. The case code stored
    // here is what the temporal rules compare with the previous frame.
    w.case_code = code;
    w.small_range = small_range;
}

void small_range_step(ae_smooth_work& w, int32_t* step) {
    unit_step(w, AE_SMOOTH_CASE_SMALL_RANGE, 1, step);
    AE_LOG_IF(kLogSmooth, "[get_small_range_delta_idx] dbgsmooth Final DeltaIndex:%d\n", *step);
}

// The normal path's choice: one step, small range, the extreme and over cases by probability,
// point light, normal.
void normal_path(const Frame& f, int32_t* step) {
    // The first match wins. The latch comes before the small-range test, so a latched frame moves
    // by one index whatever the size of raw, until one_step_flag clears it.
    ae_smooth_work& w = f.w;
    if (w.one_step == 1) {
        unit_step(w, AE_SMOOTH_CASE_ONE_STEP, 0, step);
        AE_LOG_IF(kLogSmooth, "[get_one_step_delta_idx] dbgsmooth DeltaIndex:%d\n", *step);
    } else if (ae_smooth_abs(w.raw) <= f.t.small_range_thd) {
        small_range_step(w, step);
    } else if (w.prob_eo != 0) {
        get_extreme_over_delta_idx(f.instance, step);
    } else if (w.prob_eu != 0) {
        get_extreme_under_delta_idx(f.instance, step);
    } else if (w.prob_over != 0) {
        get_over_delta_idx(f.instance, step);
    } else if (w.prob_opl != 0) {
        get_over_pointlight_delta_idx(f.instance, step);
    } else if (w.prob_pl != 0 && w.raw < f.t.pl_raw_thd) {
        // Point light also needs raw below its threshold; a frame with the probability but a
        // larger raw falls through to the normal case.
        get_pointlight_delta_idx(f.instance, step);
    } else {
        get_normal_delta_idx(f.instance, step);
    }
}

using FaceNow = ae_smooth_face_now;
FaceNow face_now(const ae_v7_0_state& s) { return ae_smooth_face(s); }

bool face_out_case(int32_t fd_case) { return fd_case >= 43 && fd_case <= 45; }

// Plain(w): the step blended with the previous applied delta, when there was one.
void plain(const ae_smooth_work& w, int32_t weight, int32_t* step) {
    // With no previous delta the step passes unchanged, unlike in cal_temp_smooth_idx, which
    // blends with the 0. For weight 4, a previous 100 and a step of 50, the result is (400 + 300)
    // / 10 = 70.
    const int32_t h1 = w.hist[0];
    if (h1 == 0) return;
    const int64_t wt = ae_smooth_clamp(weight, 0, 10);
    *step = ae_sat_i32((wt * h1 + (10 - wt) * *step) / 10);
}

// The bound cal_temp_smooth_idx works with, computed again for the log lines only: a cc of -500
// gives -350.
int32_t cal_ra(const ae_smooth_work& w) { return ae_sat_i32(static_cast<int64_t>(w.cc) * kCalRatio / 100); }

void log_rule(const char* rule, int32_t step, int32_t h1, int32_t value) {
    AE_LOG_IF(kLogSmooth, "[get_temp_smooth_delta_idx] dbgsmooth %s DeltaIndex:%d, prev:%d, value:%d\n", rule, step, h1,
              value);
}

void log_face_rule(const char* rule, int32_t step, int32_t h1, int32_t value, int32_t ra) {
    AE_LOG_IF(kLogSmooth, "[get_temp_smooth_delta_idx] dbgsmooth %s DeltaIndex:%d, prev:%d, value:%d, idx_cal_ra:%d\n",
              rule, step, h1, value, ra);
}

// The first temporal rule that holds smooths the step; a transition starts its counter.
void temporal_smoothing(const Frame& f, int32_t* step) {
    // Transitions are tested before running counters, so a new transition interrupts an older
    // countdown. At most one rule acts per frame, and a counter whose turn does not come keeps its
    // value.
    ae_smooth_work& w = f.w;
    const ae_smooth_Param& t = f.t;
    const FaceNow now = face_now(f.s);
    int32_t* cnt = w.cnt;
    const int32_t h1 = w.hist[0];
    const bool small_now = w.case_code == AE_SMOOTH_CASE_SMALL_RANGE;
    const bool small_before = w.prev_case == AE_SMOOTH_CASE_SMALL_RANGE;
    const bool one_now = w.case_code == AE_SMOOTH_CASE_ONE_STEP;
    const bool one_before = w.prev_case == AE_SMOOTH_CASE_ONE_STEP;
    auto ruled = [&](int32_t weight) { cal_temp_smooth_idx(f.instance, step, weight); };

    if (small_now != small_before) {
        // Entering and leaving the small range are both smoothed by the plain blend, and no
        // counter is started.
        plain(w, t.tw_small_range, step);
        log_rule("temp smooth small range", *step, h1, t.tw_small_range);
    } else if (now.lock == 0 && w.prev_fd_lock == 1 && now.num != 0) {
        ruled(t.l2u_wt);
        // The two lock counters exclude each other: starting one clears the other, so a quick lock
        // and unlock does not leave both running.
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
        // Leaving one step is a transition, and so is entering it from a moving case. Entering it
        // from a stable frame is not, since there is no motion to blend with.
        ruled(t.one_step_wt);
        cnt[AE_SM_CNT_ONE_STEP] = t.one_step_cnt;
        log_rule("one step", *step, h1, t.one_step_wt);
    } else if (now.state == 0 && w.prev_fd_state != 0) {
        ruled(t.fdin_wt);
        cnt[AE_SM_CNT_FD_IN] = t.fdin_cnt;
        log_face_rule("fd in", *step, h1, t.fdin_wt, cal_ra(w));
    } else if (cnt[AE_SM_CNT_ONE_STEP] > 0) {
        ruled(t.one_step_cnt_wt);
        // The decrement sits in the argument of a function, so it runs whether or not the log mask
        // is on; moved into the logging macro itself, it could depend on the mask. A counter of 3
        // gives three smoothed frames.
        log_rule("one step cnt", *step, h1, cnt[AE_SM_CNT_ONE_STEP]--);
    } else if (cnt[AE_SM_CNT_FACE_OUT] > 0) {
        ruled(t.fd_out_cnt_wt);
        log_face_rule("face out smooth cnt", *step, h1, cnt[AE_SM_CNT_FACE_OUT]--, cal_ra(w));
    } else if (cnt[AE_SM_CNT_FACE_IN] > 0) {
        ruled(t.fd_in_cnt_wt);
        log_face_rule("face in smooth cnt", *step, h1, cnt[AE_SM_CNT_FACE_IN]--, cal_ra(w));
    } else if (cnt[AE_SM_CNT_LOCK_TO_UNLOCK] > 0 && now.lock == 0) {
        // This countdown runs only while the face is unlocked; the one below needs the lock.
        ruled(t.l2u_cnt_wt);
        log_face_rule("face lock to unlock smooth cnt", *step, h1, cnt[AE_SM_CNT_LOCK_TO_UNLOCK]--, cal_ra(w));
    } else if (now.lock == 1 && cnt[AE_SM_CNT_UNLOCK_TO_LOCK] > 0) {
        ruled(t.u2l_cnt_wt);
        log_face_rule("face unlock to lock smooth cnt", *step, h1, cnt[AE_SM_CNT_UNLOCK_TO_LOCK]--, cal_ra(w));
    } else if (cnt[AE_SM_CNT_FD_IN] > 0) {
        ruled(t.fdin_cnt_wt);
        log_face_rule("fd in smooth cnt", *step, h1, cnt[AE_SM_CNT_FD_IN]--, cal_ra(w));
    } else if (!(w.case_code == AE_SMOOTH_CASE_STABLE && w.prev_case == AE_SMOOTH_CASE_STABLE)) {
        plain(w, t.tw_plain, step);
        log_rule("plain temp smooth", *step, h1, t.tw_plain);
    }
    // A countdown for a face that is no longer in, or no longer out, is dropped here, so it cannot
    // resume in a later, unrelated episode.
    if (now.state != kFaceStateIn) cnt[AE_SM_CNT_FACE_IN] = 0;
    if (!face_out_case(now.fd_case)) cnt[AE_SM_CNT_FACE_OUT] = 0;
}

// The step never passes the raw delta, never stays 0 while the target is not reached, and never
// points away from the target.
void limits(const Frame& f, int32_t* step) {
    // raw is read after the case has run, so a clamp an over case put on it bounds the step as
    // well.
    ae_smooth_work& w = f.w;
    const FaceNow now = face_now(f.s);
    int32_t st = *step;
    if (w.raw == 0) {
        st = 0;
    } else if (st == 0) {
        // Integer division can truncate a small step to 0 and stall the convergence short of the
        // target; one index in the direction of cc keeps it moving.
        st = w.cc <= 0 ? -1 : 1;
    } else if ((w.raw <= 0 && st < w.raw) || (w.raw > 0 && st > w.raw)) {
        // An overshooting step becomes cc, not raw, because the commanded deltas are already on
        // their way: with raw = 100, cc = 60 and a step of 130, the step becomes 60.
        st = w.cc;
    }
    AE_LOG_IF(kLogSmooth,
              "[get_temp_smooth_delta_idx] dbgsmooth temp smooth final i4DeltaIndex:%d, fd_stat: %d %d, fd_case: %d "
              "%d, fd_lock: %d %d, fd_num:%d\n",
              st, now.state, w.prev_fd_state, now.fd_case, w.prev_fd_case, now.lock, w.prev_fd_lock, now.num);
    *step = ae_smooth_hold_and_direction(w, f.t, f.cwv, f.cwr, st);
}

// Scales the step by the host's speed. For a step of 100, speed -10 gives 33, -5 gives 50, 0 and 5
// both give 100, and 10 gives 200.
int32_t customer_speed(const Frame& f, int32_t step) {
    const int64_t v = ae_smooth_clamp(f.s.ctrl.converge_speed, -kSpeedMax, kSpeedMax);
    if (v == 0) return step;
    const int64_t st = step;
    const int32_t after = ae_sat_i32(v < 0 ? st * 10 / (10 - 2 * v) : st * 2 * v / 10);
    AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v7_0] cust_deltaidx ori:%d, after:%d\n", step, after);
    return after;
}

// The new EV index, the reference and normal indexes, and the history of the frame.
void finish(const Frame& f, int32_t step, bool converged, bool af_case, int32_t af_step) {
    ae_v7_0_state& s = f.s;
    ae_smooth_work& w = f.w;
    step = customer_speed(f, step);
    // The distance moved under AF lock counts for one AF run only, so it restarts once AF is idle.
    if (s.common.vsync.af_doing == 0) w.af_step = 0;
    // The AF step replaces the result of the temporal rules, the limits and the host's speed: it
    // is applied as the case computed it.
    if (af_case) {
        step = af_step;
        AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v7_0] dbgsmooth af_lock_ae DeltaIndex:%d\n", step);
    }
    // The normal CWR the frame's target keeps: the exposure CWR before face lock and contrast link.
    const int32_t nor_cwr = s.meter.frame.nor_cwr;
    const ae_smooth_move m = ae_smooth_plan_move(f.instance, s, f.cwv, nor_cwr, step);
    AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v7_0] CWV:%d, Nor_cwr:%d, CWR:%d, Curr_idx:%d ,Normal_idx:%d, Target_idx:%d\n",
              f.cwv, nor_cwr, f.cwr, m.cur, m.normal, m.target);
    ae_smooth_apply_move(s, m);
    // Read after the move is applied, so this log line shows the new index, while m.cur in the
    // line above is the old one.
    const int32_t next = s.common.evc.cur.ev_idx;
    AE_LOG_IF(kLogSmooth,
              "[get_ae_smooth_idx_v7_0] dbgsmooth isConverged:%d, CWV:%d, CWR:%d, Delta:%d, Y:%d, EV_Idx:%d, "
              "AEOneShot:%d, Stable:%d\n",
              converged ? 1 : 0, f.cwv, f.cwr, s.smooth.delta, s.metering.stat.avg_y, next, s.smooth.one_shot != 0 ? 1 : 0,
              s.common.stable.is_stable);
}

}  // namespace

// Blends the step with the previous applied delta, then checks the result against raw and cc. A
// previous delta of 0 still counts: weight 4 and a step of 100 give 60.
void cal_temp_smooth_idx(ae_algo_data* instance, int32_t* step, int32_t weight) {
    const ae_smooth_work& w = v7_0_state(instance)->smooth.work;
    const int64_t wt = ae_smooth_clamp(weight, 0, 10);
    const int64_t h1 = w.hist[0];
    const int64_t sum = wt * h1 + (10 - wt) * *step;
    int64_t t = sum / 10;
    // The step and the previous delta disagree, and raw sides with the previous one: the step
    // would reverse a motion that is still right, so the index waits a frame.
    if ((*step > 0 && h1 < 0 && w.raw < 0) || (*step < 0 && h1 > 0 && w.raw > 0)) {
        *step = 0;
    } else {
        const bool same_sign = (sum > 0 && h1 > 0) || (sum < 0 && h1 < 0);
        // Applies only while the motion slows down in the same direction. Then the step is held to
        // 70 per cent of cc: weight 5, previous -400 and step -200 blend to -300; a cc of -300
        // lowers that to -210, while a cc of -600 leaves it. The test for 10 skips sums that
        // divide to 0.
        if (same_sign && ae_smooth_abs(sum) >= 10 && ae_smooth_abs(t) < ae_smooth_abs(h1)) {
            const int64_t g = static_cast<int64_t>(w.cc) * kCalRatio / 100;
            if (ae_smooth_abs(g) < ae_smooth_abs(t)) t = g;
        }
        *step = ae_sat_i32(t);
    }
    // Logs the blended value even when the step was set to 0 above.
    AE_LOG_IF(kLogSmooth, "[cal_temp_smooth_idx] temp_delta_index:%d\n", ae_sat_i32(t));
}

void set_limitor_enable_v7_0(ae_algo_data* instance, int32_t value) {
    ae_smooth_work& w = v7_0_state(instance)->smooth.work;
    w.limitor = w.limitor_override != 0 ? w.limitor_override : value;
    w.limitor_req = value;
    AE_LOG_IF(kLogSmooth, "[set_limitor_enable_v7_0] AE limitor last:%d, lastori:%d\n", value, w.limitor);
}

void get_ae_smooth_idx_v7_0(ae_algo_data* instance, const uint32_t* cwv, const uint32_t* cwr, int32_t n) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param& g = *ae_tuning_group_v7_0(instance);
    const Frame f = {instance, s, s.smooth.work, g, g.smooth, *cwv, *cwr};
    ae_smooth_work& w = f.w;

    const bool converged = is_converged_v7_0(instance, f.cwv, f.cwr) != 0;
    // Must come before cc is formed, which subtracts this sum from raw.
    ae_smooth_cycle_sum(w, n, "get_ae_smooth_idx_v7_0");
    w.ev_diff = log2_of(instance, f.cwv) - log2_of(instance, f.cwr);
    // A CWV twice the CWR gives a raw of about 1000; with 600 already commanded but not yet seen,
    // cc is 400. With an EV base below 1, raw and cc keep the values of the last frame.
    if (s.common.evc.ev_base >= 1) {
        w.raw = w.ev_diff;
        w.cc = ae_sat_i32(static_cast<int64_t>(w.raw) - w.cycle_sum);
    } else {
        AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v7_0] dbgsmooth error, finer ev zero,  finer_ev_base:%d\n",
                  s.common.evc.ev_base);
    }
    // The order matters: the probabilities and the latch read the ratios, and normal_path reads
    // both. They run before the stable exit below, so the latch is kept up to date on stable
    // frames too.
    non_linear_ratio(f);
    probabilities(f);
    one_step_flag(f);

    const bool one_shot = s.smooth.one_shot != 0;
    const int32_t lock_mode = g.face.fd_tmp_smooth;
    const FaceNow now = face_now(s);
    int32_t step = 0;
    // A face lock outside lock mode freezes the exposure just as convergence does.
    if (converged || (now.lock != 0 && lock_mode != kFaceLockModeOn)) {
        w.case_code = AE_SMOOTH_CASE_STABLE;
        // The cycle sum covers at most the three newest deltas, so clearing these three makes the
        // next move start with nothing pending.
        w.hist[0] = w.hist[1] = w.hist[2] = 0;
        AE_LOG_IF(kLogSmooth,
                  "[get_ae_smooth_idx_v7_0] dbgsmooth Final stable 0000000000000000000000000000000000000000\n");
        finish(f, 0, converged, false, 0);
        return;
    }
    if (one_shot) {
        // One shot takes the whole raw delta, pending deltas included, and skips the temporal
        // rules and the limits; the host's speed still applies in finish.
        step = w.raw;
        AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v7_0] dbgsmooth notperframe DeltaIndex:%d\n", step);
        finish(f, step, converged, false, 0);
        return;
    }

    bool af_case = false;
    int32_t af_step = 0;
    // Touch comes first, then AF lock, then the normal or face path; later branches are not looked
    // at once one matches.
    if (g.flow.afae_perframe == 1 && get_converge_case_v7_0(instance) == AE_CONVERGE_TOUCH) {
        if (w.prob_eo != 0) {
            get_touch_extreme_over_delta_idx(instance, &step);
        } else if (w.prob_eu != 0) {
            get_touch_extreme_under_delta_idx(instance, &step);
        } else {
            get_touch_normal_delta_idx(instance, &step);
        }
    } else if (static_cast<uint32_t>(s.common.vsync.af_evd) <= 800u && f.t.af_lock_en == 1) {
        // The unsigned comparison above accepts 0..800 in a single test, as a negative budget
        // turns into a huge value.
        get_af_lock_ae_idx(instance, &step);
        af_case = true;
        // Kept apart because the calls below still change step; finish puts this value back.
        af_step = step;
    } else if ((now.num == 0 && lock_mode != kFaceLockModeOn) || (now.state == kFaceStateNone && lock_mode == kFaceLockModeOn) ||
               g.flow.face_en != 1) {
        // Taken when face metering is off, when there are no faces outside lock mode, or when the
        // face state is none in lock mode.
        normal_path(f, &step);
    } else if (ae_smooth_abs(w.raw) > f.t.fd_small_range_thd) {
        // The face path has its own small-range threshold, apart from the one normal_path uses.
        get_face_delta_idx(instance, &step);
    } else {
        small_range_step(w, &step);
    }
    AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v7_0] dbgsmooth DeltaIndex_org:%d\n", step);

    // The limits must follow the temporal rules, since blending with an old delta can carry the
    // step past raw or round it to 0.
    temporal_smoothing(f, &step);
    limits(f, &step);
    finish(f, step, converged, af_case, af_step);
}
