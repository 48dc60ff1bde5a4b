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
