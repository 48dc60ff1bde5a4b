// The staggered-HDR ratio of platform v6_s: the shared ratio steps over the v6_s state (its NE
// history in the EV-setting queue, the full luminance histogram of the HDR statistics, the CW values
// of the frame) with the v6_s policy.
#include <stdlib.h>

#include "ae_hdr_twins_v6_s.h"
#include "ae_hdr_v6_s_local.h"
#include "ae_log.h"
#include "ae_log2_table.h"

using namespace hdr_v6_s;

const ae_hdr_ratio_policy kHdrRatioPolicyV6_s = {1000, 1024u, 999u, 1049u, false, "bin_rto",
                                                 "[vhdr_recalc_rt_by_ne_diff]: err: divide 0\n"};

namespace {

uint64_t product(const ae_hdr_exp_v6_s& e) { return uint64_t{e.exp} * e.afe_gain; }

// ((1024 - w) x a + w x b + 512) >> 10, held to 0..UINT32_MAX.
uint32_t blend(int64_t w, int64_t a, int64_t b) {
    const int64_t v = ((1024 - w) * a + w * b + 512) >> 10;
    return v < 0 ? 0u : sat32(static_cast<uint64_t>(v));
}

}  // namespace

void vhdr_recalc_rt_by_ne_diff(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    const ae_hdr_ev_setting_v6_s* q = a.hdr.queue.slot;
    // The statistics were taken under the setting two frames back; the previous NE is last frame's LE.
    hdr_recalc_ratio(a.hdr.ratio, product(q[0].e[AE_HDR_EXP_LE]), uint64_t{a.cur.exp} * a.cur.afe_gain,
                     product(q[AE_HDR_QUEUE_SLOTS - 1].e[AE_HDR_EXP_LE]), kHdrRatioPolicyV6_s);
}

ae_hdr_range get_hdr_ratio_range_v6_s(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    const ae_hdr_Param& t = tuning(instance).hdr;
    const int32_t bv = a.meter.bv_sm;
    ae_hdr_range r;
    r.min = hdr_ratio_by_bv(t.min_rt, bv, instance->log2_table);
    AE_LOG_IF(kLogHdr, "[ae_vhdr_get_min_hdr_ratio] bv:%d, min_ratio:%d\n", bv, r.min);
    const int32_t bound = a.face.face_case == 43 || a.face.face_case == 45 ? t.rtsm_max : t.rtsm_max_v6_s;
    const uint32_t by_bv = hdr_ratio_by_bv(t.max_rt, bv, instance->log2_table);
    const uint32_t b = bound < 1 ? kRatioMax : static_cast<uint32_t>(bound);
    r.max = by_bv < b ? by_bv : b;
    if (r.max < r.min) r.max = r.min;
    return r;
}

void ae_vhdr_cal_bin_ratio_v6_s(ae_algo_data* instance, ae_hdr_range range) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const ae_hdr_bin_in in = {&tuning(instance).hdr, h.full_hist, AE_HDR_HIST_BINS_V6_S, h.isp_gain, a.meter.real_bv,
                              range};
    int32_t oe[3];
    hdr_bin_ratio(in, kHdrRatioPolicyV6_s, a.hdr.ratio, oe);
    h.oe0_rt = oe[0];
    h.oe1_rt = oe[1];
    h.oe2_rt = oe[2];
}

void dbg_hdr_rtsm_v6_s(ae_algo_data* instance, ae_hdr_range smooth) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const ae_hdr_Param& t = tuning(instance).hdr;
    const uint32_t* r = a.hdr.ratio;
    if (t.dlt_rt_en != 0) {
        // The weight by the ratio change is only shown; the smoothing below decides.
        const int32_t d = sat_i32(llabs(int64_t{r[AE_V6_S_HDR_PREVIOUS]} - r[AE_V6_S_HDR_TARGET]));
        const int32_t w = table_at(t.dlt_rt_wt, d);
        AE_LOG_IF(kLogHdr, "[dbg_hdr_rtsm] smooth ratio, rt_sm/pre/tgt:%d/%d/%d, delta_ratio:%d, sm_wt:%d\n",
                  blend(w, r[AE_V6_S_HDR_PREVIOUS], r[AE_V6_S_HDR_TARGET]), r[AE_V6_S_HDR_PREVIOUS],
                  r[AE_V6_S_HDR_TARGET], d, w);
    }
    const int32_t* lt = instance->log2_table;
    const int32_t ev_change = abs(ae_log2_at(lt, h.cwv) - ae_log2_at(lt, h.cwv_prev));
    const ae_hdr_rtsm_in in = {&t, ev_change, a.flow.ae_stable, a.meter.real_bv, h.cwr, h.cwv, smooth};
    hdr_rtsm(in, a.hdr.ratio);
}

void dbg_hdr_rtsm_stb_v6_s(ae_algo_data* instance, ae_hdr_range range, ae_hdr_range smooth) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const ae_hdr_stb_in in = {&tuning(instance).hdr, range, smooth, h.oe0_rt, h.oe1_rt, a.meter.real_bv};
    ae_hdr_stb_words w = {&h.stb_state, &h.stb_cnt, &h.reach_bound, {}};
    hdr_rtsm_stb(in, kHdrRatioPolicyV6_s, a.hdr.ratio, w);
    for (int i = 0; i < 6; ++i) h.stb_copies[i] = w.copies[i];
    h.oe1_tgt = w.copies[0];
}
