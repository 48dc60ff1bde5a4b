// The exposure result of a v7_s frame: the v7_0 steps (EV compensation, iris, the exposure-table
// setting of the EV index) and the digital-gain step. The total exposure stays that of the EV
// index; the share the tone curve wants as digital gain moves from the sensor into the ISP gain,
// as fast as the exposure itself moves toward its target.
#include <math.h>

#include "ae_ev_comp_v7_s.h"
#include "ae_exp_result_v7_0.h"
#include "ae_exp_setting.h"
#include "ae_fixed_point.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_math.h"
#include "ae_perframe_v7_s.h"
#include "ae_ratio.h"
#include "ae_state_machine_v7_0.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kUnity = 1024;

// The share (0..1024) of the remaining EV difference that the frame's exposure step takes.
uint32_t smooth_weight(const ae_v7_0_state& s) {
    const ae_smooth_out_v7_s& sm = s.smooth.v7_s;
    const int32_t left = sm.diff_cc;
    if (s.common.state.sub_state == AE_SUB_STATE_LOCK || sm.converged != 0 || left == 0) return 0;
    const int32_t step = ae_sat_i32(-static_cast<int64_t>(sm.neg_step));
    const int32_t w = left > 0 ? interpo_one_seg_lin(0, left, 0, kUnity, step)
                               : interpo_one_seg_lin(left, 0, kUnity, 0, step);
    return static_cast<uint32_t>(w < 0 ? 0 : w > kUnity ? kUnity : w);
}

void get_dgn_ev_setting(ae_algo_data* instance, ae_exp_entry* e) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_dgn_state_v7_s& dgn = s.nb.v7_s.dgn;
    ae_v7_0_meter_state& m = s.meter;
    m.ori_ev = e->ev;
    m.ori_exp = static_cast<uint32_t>(e->exp);
    m.ori_afe = e->afe;
    m.ori_isp = e->isp;
    m.ori_iso = e->iso;

    const int32_t ev = s.common.evc.cur.ev_ext;
    const int64_t full = static_cast<int64_t>(s.nb.v7_s.tone.work.dgain_index) - dgn.idx;
    dgn.weight = smooth_weight(s);
    const int64_t part = static_cast<int64_t>(dgn.weight) * full / kUnity;
    const int32_t idx = ae_sat_i32(dgn.idx + part);
    const int32_t sensor = ae_sat_i32(static_cast<int64_t>(ev) - idx);
    AE_LOGI("[get_dgn_ev_setting] smooth_weight:%d full_delta_dgain_idx:%d result_delta_dgain_idx:%d new_ev_idx_p:%d "
            "new_dgain_idx:%d  \n",
            dgn.weight, ae_sat_i32(full), static_cast<int32_t>(part), sensor, idx);
    dgn.idx = idx;

    const uint32_t iris = s.flow.inputs.iris;
    if (s.links.device) {
        get_exp_setting_v7_0(e, &s.flow.body.pline, s.links.device, s.links.gains, sensor, s.flow.inputs.flicker_hz, iris);
        get_valid_info_v7_0(e, e, s.links.device, iris, 0);
    }
    const float g = static_cast<float>(pow(2.0, static_cast<double>(static_cast<float>(-static_cast<double>(idx) / 1000.0))));
    dgn.ratio = ae_trunc_u32(static_cast<double>(g) * kUnity);
    e->isp = ae_trunc_u32(static_cast<double>(e->isp) * static_cast<double>(g));
    e->iso = cal_ev_ratio_floor(4096, e->iso_base, e->afe, e->isp, 0);
    e->ev = ev;
    m.dgn[2] = static_cast<int32_t>(dgn.ratio);
    m.smooth_weight = static_cast<int32_t>(dgn.weight);
    // The index is held to int32 above (a smoothing weight far out takes it to an end): its
    // negation is held too.
    m.dgn_idx = ae_sat_i32(-static_cast<int64_t>(dgn.idx));
    AE_LOGI("[update_dgn_transform_setting] ev:%d, exp:%d, afe:%d, isp:%d, dgain:%.2f, iris:%d, iso:%d/%d, dgn_rt:%d, "
            "dgn_index:%d\n",
            ev, static_cast<int32_t>(e->exp), e->afe, e->isp, static_cast<double>(g), iris, e->iso, e->iso_base,
            dgn.ratio, m.dgn_idx);
}

}  // namespace

void check_iris_change_v7_s(ae_algo_data* instance) {
    cal_ev_comp_v7_s(instance);
    check_iris_change(instance);
    ae_exp_entry* e = fill_algo_ev_setting(instance);
    const ae_v7_0_state& s = *v7_0_state(instance);
    AE_LOGI("[update_algo_ev_setting] ev:%d,exp:%d,afe:%d,isp:%d,dgain:%d,iris:%d,iso:%d/%d,dgn_rt:%d,dgn_index:%d\n",
            s.common.evc.cur.ev_ext, static_cast<int32_t>(e->exp), e->afe, e->isp, 1, s.flow.inputs.iris, e->iso,
            e->iso_base, kUnity, 0);
    if (s.metering.check.hist_valid == 1) get_dgn_ev_setting(instance, e);
}
