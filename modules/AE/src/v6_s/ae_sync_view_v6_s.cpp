// What the multi-camera sync reads of v6_s instances: the instance of a camera, the view of it,
// the exposure its statistics were taken at, and the HDR split of a slave's new exposure.
#include <string.h>

#include "ae_algo_data.h"
#include "ae_ev_queue_v6_s.h"
#include "ae_hdr_v6_s.h"
#include "ae_platform.h"
#include "ae_property.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_sync_v6_s.h"

// The platform is told by comparing the instance's init function with the one in the v6_s row. The
// other functions here treat an instance's state as v6_s without testing it, so only pointers from
// this query should reach them.
ae_algo_data* aesync_instance_v6_s(uint32_t cam_id) {
    ae_algo_data* ae = algo_data_query(cam_id);
    return ae && ae->func.init == ae_platform_row_v6_s.init ? ae : nullptr;
}

// Needs a non-null v6_s instance. Scalars and the table record are copied at the call, while the
// statistics pointers and the device pointer lead into the instance, so a view kept for later
// would mix old indexes with newer device data.
aesync_v6_s_view aesync_view_v6_s(const ae_algo_data* ae) {
    aesync_v6_s_view view = {};
    aesync_v6_s_view* v = &view;
    const ae_v6_s_state* st = v6_s_state(ae);
    v->stat_raw = st->res.stat_raw;
    v->stat_calc = st->res.stat_calc;
    v->stat_block = st->res.stat_block;
    const ae_v6_s_pline_state& p = st->algo.pline;
    aesync_pline_v6_s& sum = v->pline;
    memset(&sum, 0, sizeof sum);
    sum.idx = p.out_idx;
    sum.idx_f = p.out_idx_f;
    sum.idx_f_max = p.idx_f_max;
    sum.idx_f_min = p.idx_f_min;
    sum.idx_max = p.idx_max;
    sum.idx_min = p.idx_min;
    sum.finer_base = p.finer_base;
    sum.finer_ev_base = p.finer_step;
    sum.bv_max = p.bv_max;
    sum.preview_table = reinterpret_cast<uintptr_t>(st->res.preview_table);
    sum.finer_table = reinterpret_cast<uintptr_t>(st->res.finer_table);
    sum.gain_table = reinterpret_cast<uintptr_t>(st->res.gain_list);
    v->device = &st->algo.device;
    const ae_v6_s_algo& a = st->algo;
    v->req_num = a.flow.req_num;
    v->frame_key = a.flow.frame_key;
    v->calc = a.flow.calc;
    v->exp_cwr = a.target.exp_cwr;
    v->autotest = ae->props[AE_PROP_AUTOTESTTOOL].current;
    // 60 Hz for flicker mode 0, or automatic mode with 60 Hz detected; else 50 Hz.
    v->flicker_60hz = a.flow.flicker_mode == AE_V6_S_FLICKER_60HZ ||
                      (a.flow.flicker_mode == AE_V6_S_FLICKER_AUTO && a.flow.flicker_auto == 1);
    v->sensor_mode = a.flow.sensor_mode;
    return view;
}

// The key stored with the statistics finds their exposure in the instance's queue. The CWV is
// loaded with no null test, so the caller must first know that stat_calc is there.
void aesync_stat_exposure_v6_s(const ae_algo_data* instance, uint32_t cam_id, ae_ev_setting_v6_s* exp, uint32_t* cwv) {
    const ae_v6_s_state* st = v6_s_state(instance);
    search_ev_queue_v6_s(cam_id, st->algo.meter.stat_key, &st->algo.ev_queue, exp);
    *cwv = v6_s_load_u32(st->res.stat_calc, AE_V6_S_CALC_CWV);
}

bool aesync_hdr_split_v6_s(const aesync_hdr_split_in_v6_s* in, aesync_hdr_split_out_v6_s* out) {
    ae_hdr_init_ev_info_v6_s info = {};
    info.device = in->device;
    info.gains = in->gains;
    info.flicker_hz = in->flicker_hz;
    info.sensor_mode = in->sensor_mode;
    info.target_mode = in->target_mode;
    info.stg_type = in->stg_type;
    info.ratio_pct = in->ratio_pct;
    info.exp_offset_us = in->exp_offset_us;
    info.readout_ns = in->readout_ns;
    info.bin_sum_en = in->bin_sum_en;
    info.bin_sum_ratio = in->bin_sum_ratio;
    ae_hdr_ev_setting_v6_s split = {};
    // Starts at zero so that an ISO the split does not give is passed on as 0.
    uint32_t iso[AE_HDR_EXP_COUNT] = {};
    const ae_hdr_init_ev_req_v6_s req = {&in->ne, &split, iso, &info};
    // On failure *out is left untouched, so the caller must not read it after false.
    if (!vhdr_get_init_ev_v6_s(&req)) return false;
    out->ratio = split.ratio;
    out->ratio2 = split.ratio2;
    // The same index serves the split, the ISO list and out->e, so the three keep one exposure
    // order.
    for (int k = AE_HDR_EXP_LE; k <= AE_HDR_EXP_SE; ++k) {
        const ae_hdr_exp_v6_s& x = split.e[k];
        out->e[k] = {x.exp, x.afe_gain, x.isp_gain, iso[k]};
    }
    return true;
}
