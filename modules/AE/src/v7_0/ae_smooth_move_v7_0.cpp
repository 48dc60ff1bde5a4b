// What the v7_0 and v7_s smoothing adapters gather alike from the v7_0 state, and the move of the
// EV index within the exposure table that both finish with (ae_smooth_v7_0.h).
#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log2_table.h"
#include "ae_pline.h"
#include "ae_smooth_v7_0.h"
#include "ae_wide_arith.h"

namespace {

constexpr uint32_t kHistY = 4;  // the long exposure's luminance histogram in the histogram block

}  // namespace

// Without a block h is not written, so the caller's initial values stand. Otherwise the bins start
// 16 x AE_HIST_BINS bytes into the block, and the count lies 16 bytes after AE_HIST_COUNTS.
void ae_smooth_hist_v7_0(const ae_v7_0_state& s, ae_smooth_hist* h) {
    const uint8_t* block = s.stat_links.main.hist;
    if (!block) return;
    memcpy(h->bins, block + 4u * AE_HIST_BINS * kHistY, sizeof h->bins);
    memcpy(&h->total, block + AE_HIST_COUNTS + 4u * kHistY, sizeof h->total);
}

ae_smooth_face_now ae_smooth_face_v7_0(const ae_v7_0_state& s) {
    return {s.face.fd_num, s.face_track.fd_state, s.face_track.fd_case, s.nb.target.face.lock};
}

// The face view holds the address of the instance's stb.gyro, so the result must not outlive that
// state. The gyro value is the one cal_gyro_v7_0 last stored.
ae_smooth_case_in ae_smooth_case_in_v7_0(const ae_algo_data* instance) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param& g = *ae_tuning_group_v7_0(instance);
    const ae_v7_0_face_track_state& ft = s.face_track;
    ae_smooth_case_in in;
    in.unit = 1;
    in.bv = s.metering.bv.real_x1000;
    in.gyro = s.smooth.gyro;
    in.af_evd = s.common.vsync.af_evd;
    in.face_lock_mode = g.face.fd_tmp_smooth;
    in.fd_state = ft.fd_state;
    in.fd_lock = s.nb.target.face.lock;
    in.fdy = ft.fy.meter_fdy;
    in.face = ae_smooth_face_view_of(ft.area, ft.stb);
    in.nonlinear = true;
    return in;
}

// Only computes; the state changes in ae_smooth_apply_move. work.raw must already hold this
// frame's delta. With cur 5000, step 200 and raw 1000, next is 5200 and target 6000.
ae_smooth_move ae_smooth_plan_move(const ae_algo_data* instance, const ae_v7_0_state& s, uint32_t cwv, int32_t nor_cwr,
                                   int32_t step) {
    const config::ae_group_Param& g = *ae_tuning_group_v7_0(instance);
    ae_smooth_move m;
    m.cur = s.common.evc.cur.ev_idx;
    m.next = ae_smooth_ev_add(m.cur, step);
    m.target = ae_smooth_ev_add(m.cur, s.smooth.work.raw);
    // A CWV at twice nor_cwr puts normal about 1000, one stop, above cur, whatever raw is.
    m.normal = g.meter.nor_idx_en != 0
                   ? ae_smooth_ev_add(m.cur, static_cast<int64_t>(ae_log2_of(cwv)) - ae_log2_of(static_cast<uint32_t>(nor_cwr)))
                   : m.target;
    return m;
}

void ae_smooth_apply_move(ae_v7_0_state& s, const ae_smooth_move& m) {
    const ae_pline_info* pline = &s.flow.body.pline;
    // Tests the planned index, before the clamp below.
    const bool at_bound = is_pline_idx_at_max_v7_0(pline, m.next) || is_pline_idx_at_min_v7_0(pline, m.next);
    s.common.evc.real.ev_idx = at_bound ? m.normal : m.next;
    s.common.evc.normal.ev_idx = m.normal;
    const int32_t next = clamp_pline_idx_v7_0(pline, m.next);
    // Records the move the table allowed, not the one planned: cur 9900 and next 10200 with a
    // table end of 10000 give 100, not 300.
    ae_smooth_record({ae_sat_i32(static_cast<int64_t>(next) - m.cur), ae_smooth_face_v7_0(s), s.common.vsync.af_evd},
                     s.smooth.work);
    // hist[0] is this frame's delta only once ae_smooth_record has run.
    s.smooth.delta = s.smooth.work.hist[0];
    s.common.evc.cur.ev_idx = next;
}
