// The smoothing pieces both platforms' steps run (ae_smooth_parts.h).
#include "ae_smooth_parts.h"

#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_pline_v7_0.h"
#include "ae_smooth_v7_0.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kLumaMax = AE_STAT_Y_MAX;
constexpr int32_t kBins = static_cast<int32_t>(AE_HIST_BINS);
constexpr uint32_t kHistY = 4;  // the long exposure's luminance histogram in the histogram block
constexpr uint32_t kLogSmooth = 0x100u;

// One index step toward the target: the one-step and small-range cases.
void unit_step(ae_smooth_work& w, int32_t unit, int32_t code, int32_t small_range, int32_t* step) {
    *step = w.raw <= 0 ? -unit : unit;
    w.case_code = code;
    w.small_range = small_range;
}

int32_t log2_of(const ae_algo_data* instance, uint32_t v) { return ae_log2_at(instance->log2_table, v); }

}  // namespace

void ae_smooth_load_hist(const ae_v7_0_state& s, ae_smooth_hist* h) {
    const uint8_t* block = s.stat_links.main.hist;
    if (!block) return;
    memcpy(h->bins, block + 4u * AE_HIST_BINS * kHistY, sizeof h->bins);
    memcpy(&h->total, block + AE_HIST_COUNTS + 4u * kHistY, sizeof h->total);
}

uint32_t ae_smooth_upper_tail(const ae_smooth_hist& h, int32_t p) {
    if (p <= 0) return 0;
    const int32_t b = p > 100 ? 0 : kBins - kBins * p / 100;
    uint64_t sum = 0;
    for (int32_t i = b + 1; i < kBins; ++i) sum += h.bins[i];
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

uint32_t ae_smooth_lower_head(const ae_smooth_hist& h, int32_t p) {
    if (p <= 0) return 0;
    int64_t l = static_cast<int64_t>(kBins) * p / 100;
    if (l > kBins - 1) l = kBins - 1;
    uint64_t sum = 0;
    for (int64_t i = 0; i < l; ++i) sum += h.bins[i];
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

void ae_smooth_nonlinear(ae_smooth_work& w, uint32_t cwv, uint32_t lin_cwv, uint32_t avg, uint32_t lin_avg) {
    if (cwv == 0 || avg == 0) {
        AE_LOG("[get_non_linear_ratio] dbgsmooth CWV/AVG is zero error\n");
        w.rto_cwv = w.rto_avg = 100;
        return;
    }
    const uint64_t rc = static_cast<uint64_t>(lin_cwv) * 100u / cwv;
    const uint64_t ra = static_cast<uint64_t>(lin_avg) * 100u / avg;
    w.rto_cwv = rc > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rc);
    w.rto_avg = ra > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ra);
    if (w.rto_cwv < 100 || w.rto_avg < 100) w.rto_cwv = w.rto_avg = 100;
}

void ae_smooth_probabilities(ae_smooth_work& w, const ae_smooth_Param& t, const ae_smooth_hist& h,
                             const ae_smooth_prob_in& in, ae_smooth_prob_why* why) {
    const uint32_t total = h.total;
    w.prob_eo = in.cwv >= ae_smooth_pct_of(t.over_prc, kLumaMax) && in.at_max ? AE_SMOOTH_PROB_EXTREME : 0;
    w.prob_eu = in.cwv <= ae_smooth_pct_of(t.under_prc, kLumaMax) && in.at_min ? AE_SMOOTH_PROB_EXTREME : 0;

    why->oe_light = ae_smooth_upper_tail(h, t.oe_bin_pct);
    why->oe_case[0] = w.rto_cwv > t.oe_rto_thd;
    why->oe_case[1] = why->oe_light > ae_smooth_pct_of(t.oe_prb_lp_th, total);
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
    const bool opl = why->opl_case[0] && why->opl_case[1] && (why->opl_case[2] || why->opl_case[3]) && why->opl_case[4] &&
                     why->opl_case[5];
    w.prob_opl = opl ? ae_smooth_share_of(why->opl_light, total) : 0;

    const uint32_t d = ae_smooth_lower_head(h, t.pl_low_pct);
    const uint32_t l = ae_smooth_upper_tail(h, t.pl_high_pct);
    const uint32_t k = ae_smooth_lower_head(h, t.pl_black_pct);
    const uint32_t m = total - d - l;  // unsigned, as the counts are
    w.prob_pl = w.ev_diff < t.pl_evd_thd && in.bv < t.pl_bv_thd && m < ae_smooth_pct_of(t.pl_mid_pix_pct, total) &&
                        d > ae_smooth_pct_of(t.pl_dark_pix_pct, total) && l > ae_smooth_pct_of(t.pl_light_lo_pct, total) &&
                        l < ae_smooth_pct_of(t.pl_light_hi_pct, total) && k < ae_smooth_pct_of(t.pl_black_pix_pct, total)
                    ? ae_smooth_share_of(l, total)
                    : 0;
}

void ae_smooth_one_step_flag(ae_smooth_work& w, const ae_smooth_Param& t, int32_t bv, int32_t angle, bool faces,
                             const ae_smooth_converged_test& test) {
    int32_t a = t.one_step_fix[0], b = t.one_step_fix[1], c = t.one_step_fix[2];
    if (t.one_step_bv_en != 0) {
        a = ae_smooth_table(t.one_step_bv, t.one_step_a, t.one_step_points, bv);
        b = ae_smooth_table(t.one_step_bv, t.one_step_b, t.one_step_points, bv);
        c = ae_smooth_table(t.one_step_bv, t.one_step_c, t.one_step_points, bv);
    }
    const int64_t abs_raw = ae_smooth_abs(w.raw);
    if (faces || t.one_step_en == 0) {
        w.one_step = 0;
    } else if (w.prev_case == AE_SMOOTH_CASE_STABLE && !test.converged(test.instance, test.cwv, test.cwr) &&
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
    const uint32_t d = total + 1u;
    return d == 0 ? 0 : ae_sat_i32(static_cast<int64_t>(x) * 100 / d);
}

void ae_smooth_cycle_sum(ae_smooth_work& w, int32_t n, const char* head) {
    switch (n) {
    case 0: w.cycle_sum = 0; break;
    case 1: w.cycle_sum = w.hist[0]; break;
    case 2: w.cycle_sum = ae_sat_i32(static_cast<int64_t>(w.hist[0]) + w.hist[1]); break;
    case 3: w.cycle_sum = ae_sat_i32(static_cast<int64_t>(w.hist[0]) + w.hist[1] + w.hist[2]); break;
    default: AE_LOG("[%s] dbgsmooth NCycle error, n:%d\n", head, n); break;
    }
}

int32_t ae_smooth_prob_extreme_over(const ae_v7_0_state& s, const ae_smooth_Param& t, uint32_t cwv) {
    const bool at_max = is_pline_idx_at_max_v7_0(&s.flow.body.pline, s.common.evc.cur.ev_idx) != 0;
    return cwv >= ae_smooth_pct_of(t.over_prc, kLumaMax) && at_max ? AE_SMOOTH_PROB_EXTREME : 0;
}

int32_t ae_smooth_hold_and_direction(const ae_smooth_work& w, const ae_smooth_Param& t, uint32_t cwv, uint32_t cwr,
                                     int32_t step) {
    const bool opposite = (w.raw > 0 && w.cycle_sum < 0) || (w.raw < 0 && w.cycle_sum > 0);
    if (opposite && ae_smooth_abs(step) < static_cast<int64_t>(t.cycle_hold) * ae_smooth_abs(w.cycle_sum)) return 0;
    if ((cwv > cwr && step < 0) || (cwv < cwr && step > 0)) return 0;
    return step;
}

ae_smooth_face_now ae_smooth_face(const ae_v7_0_state& s) {
    return {s.face.fd_num, s.face_track.fd_state, s.face_track.fd_case, s.nb.target.face.lock};
}

int32_t ae_smooth_ev_add(int32_t a, int64_t b) { return ae_sat_i32(static_cast<int64_t>(a) + b); }

ae_smooth_move ae_smooth_plan_move(const ae_algo_data* instance, const ae_v7_0_state& s, uint32_t cwv, int32_t nor_cwr,
                                   int32_t step) {
    const config::ae_group_Param& g = *ae_tuning_group_v7_0(instance);
    ae_smooth_move m;
    m.cur = s.common.evc.cur.ev_idx;
    m.next = ae_smooth_ev_add(m.cur, step);
    m.target = ae_smooth_ev_add(m.cur, s.smooth.work.raw);
    m.normal = g.meter.nor_idx_en != 0
                   ? ae_smooth_ev_add(m.cur, static_cast<int64_t>(log2_of(instance, cwv)) - log2_of(instance, nor_cwr))
                   : m.target;
    return m;
}

void ae_smooth_apply_move(ae_v7_0_state& s, const ae_smooth_move& m) {
    ae_smooth_work& w = s.smooth.work;
    const ae_pline_info* pline = &s.flow.body.pline;
    const bool at_bound = is_pline_idx_at_max_v7_0(pline, m.next) || is_pline_idx_at_min_v7_0(pline, m.next);
    s.common.evc.real.ev_idx = at_bound ? m.normal : m.next;
    s.common.evc.normal.ev_idx = m.normal;
    const int32_t next = clamp_pline_idx_v7_0(pline, m.next);

    const ae_smooth_face_now now = ae_smooth_face(s);
    w.prev_case = w.case_code;
    memmove(&w.hist[1], &w.hist[0], sizeof w.hist - sizeof w.hist[0]);
    w.prev_fd_lock = now.lock;
    w.prev_fd_state = now.state;
    w.prev_fd_case = now.fd_case;
    w.hist[0] = ae_sat_i32(static_cast<int64_t>(next) - m.cur);
    s.smooth.delta = w.hist[0];
    w.prev_af_evd = s.common.vsync.af_evd;
    s.common.evc.cur.ev_idx = next;
}

int64_t ae_smooth_sat_mul(int64_t a, int64_t b) {
    int64_t p;
    if (!__builtin_mul_overflow(a, b, &p)) return p;
    return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
}

void ae_smooth_small_range_step(ae_smooth_work& w, int32_t unit, int32_t* step) {
    unit_step(w, unit, AE_SMOOTH_CASE_SMALL_RANGE, 1, step);
    AE_LOG_IF(kLogSmooth, "[get_small_range_delta_idx] dbgsmooth Final DeltaIndex:%d\n", *step);
}

void ae_smooth_normal_path(ae_algo_data* instance, ae_smooth_work& w, const ae_smooth_Param& t, int32_t unit,
                           const ae_smooth_case_ops& ops, int32_t* step) {
    if (w.one_step == 1) {
        unit_step(w, unit, AE_SMOOTH_CASE_ONE_STEP, 0, step);
        AE_LOG_IF(kLogSmooth, "[get_one_step_delta_idx] dbgsmooth DeltaIndex:%d\n", *step);
    } else if (ae_smooth_abs(w.raw) <= static_cast<int64_t>(unit) * t.small_range_thd) {
        ae_smooth_small_range_step(w, unit, step);
    } else if (w.prob_eo != 0) {
        ops.extreme_over(instance, step);
    } else if (w.prob_eu != 0) {
        ops.extreme_under(instance, step);
    } else if (w.prob_over != 0) {
        ops.over(instance, step);
    } else if (w.prob_opl != 0) {
        ops.over_pointlight(instance, step);
    } else if (w.prob_pl != 0 && w.raw < t.pl_raw_thd) {
        ops.pointlight(instance, step);
    } else {
        ops.normal(instance, step);
    }
}
