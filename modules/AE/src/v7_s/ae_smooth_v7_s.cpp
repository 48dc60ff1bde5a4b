// The frame's exposure step of platform v7_s: the v7_0 control law cut down to what the
// control-point meter needs. The meter already splits the change between exposure and tone, so
// there is no temporal smoothing, no face, touch or point-light case; what the exposure does not
// take this frame (the step short of the target and the pending cycle) is left, negated, for the
// tone curve to make up. The control law is the smoothing's cores (smooth_frame.h); this adapter
// gathers their inputs from the v7_0 state the platform runs on and writes the step back.
#include "ae_smooth_v7_s.h"

#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_meter_v7_s.h"
#include "ae_pline.h"
#include "ae_smooth_v7_0.h"
#include "ae_wide_arith.h"

namespace {

constexpr uint32_t kLogSmooth = 0x100u;
constexpr int32_t kPercent = 100;
constexpr int32_t kNoGyroLimit = 1000;  // logged: the control-point case has no gyro step limit
constexpr const char* kHead = "get_ae_smooth_v7_s";

int32_t neg(int32_t v) { return ae_sat_i32(-static_cast<int64_t>(v)); }

// Over-exposure probability: the share of the light pixels when there are enough of them and the
// CWV is above its threshold. Unlike v7_0 there is no non-linear ratio test (logged as held).
int32_t prob_over(const ae_v7_0_state& s, const ae_smooth_Param& t, uint32_t cwv) {
    ae_smooth_hist h;
    ae_smooth_hist_v7_0(s, &h);
    const uint32_t light = ae_smooth_upper_tail(h, t.oe_bin_pct);
    const uint32_t light_thd = ae_smooth_pct_of(t.oe_prb_lp_th, h.total);
    const bool enough = light > light_thd;
    const bool bright = cwv > static_cast<uint32_t>(t.oe_cwv_thd);
    AE_LOG_IF(kLogSmooth,
              "[get_overexp_prob] dbgsmooth LightPixel:%d,FullYHistCount:%d,oe_prb_lp_th:%d/%d,case_123:%d/%d/%d\n",
              light, h.total, t.oe_prb_lp_th, light_thd, 1, enough ? 1 : 0, bright ? 1 : 0);
    return enough && bright ? ae_smooth_share_of(light, h.total) : 0;
}

void extreme_over_step(ae_smooth_work& w, const ae_smooth_Param& t, int32_t* step) {
    *step = ae_sat_i32(static_cast<int64_t>(w.cc) * t.eo_ratio / kPercent);
    w.case_code = AE_SMOOTH_CASE_EXTREME_OVER;
    AE_LOG_IF(kLogSmooth, "[get_extreme_over_delta_idx] dbgsmooth DeltaIndex:%d, perframe_ratio:%d\n", *step,
              t.eo_ratio);
}

// The control-point normal case: a per-frame ratio by BV (one table each way) or fixed, scaled by
// the ramp over the size of the difference, on the difference less the pending cycle.
void cntrl_normal_step(const ae_v7_0_state& s, ae_smooth_work& w, const ae_smooth_Param& t, int32_t diff,
                       int32_t* step) {
    if (w.small_range == 1) w.cycle_sum >>= 1;
    const int32_t bv = s.metering.bv.real_x1000;
    int32_t r;
    if (t.normal_bv_th_enable != 0) {
        r = diff <= 0 ? ae_smooth_table(t.normal_bv_neg, t.normal_ratio_neg, t.normal_points, bv)
                      : ae_smooth_table(t.normal_bv_pos, t.normal_ratio_pos, t.normal_points, bv);
    } else {
        r = diff <= 0 ? t.normal_fix_neg : t.normal_fix_pos;
    }
    const int32_t l = ae_smooth_ramp(t.normal_raw_ramp, ae_sat_i32(ae_smooth_abs(diff)));
    const int64_t left = static_cast<int64_t>(diff) - w.cycle_sum;
    *step = ae_sat_i32(ae_smooth_sat_mul(ae_smooth_sat_mul(l, r), left) / (kPercent * kPercent));
    w.case_code = AE_SMOOTH_CASE_NORMAL;
    AE_LOG_IF(kLogSmooth,
              "[get_cntrl_normal_delta_idx] delta index:%d, perframe_ratio:%d, compensation_ratio3:%d, "
              "next_not_compensation:%d, gyro:%d, gyro_upb:%d\n",
              *step, r, l, l, s.smooth.gyro, kNoGyroLimit);
}

}  // namespace

void get_ae_smooth_v7_s(ae_algo_data* instance, const uint32_t* cwv_in, const uint32_t* cwr_in, int32_t n) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_smooth_Param& t = ae_tuning_group_v7_0(instance)->smooth;
    ae_smooth_work& w = s.smooth.work;
    ae_smooth_out_v7_s& out = s.smooth.v7_s;
    const uint32_t cwv = *cwv_in;
    const uint32_t cwr = *cwr_in;

    const bool converged = is_converged_v7_s(instance, cwv, cwr) != 0;
    out.converged = converged ? 1 : 0;
    ae_smooth_cycle_sum({n, kHead}, w);
    const int32_t diff = ae_log2_at(instance->log2_table, cwv) - ae_log2_at(instance->log2_table, cwr);
    w.ev_diff = w.raw = out.target_diff = diff;
    w.cc = out.diff_cc = ae_sat_i32(static_cast<int64_t>(diff) - w.cycle_sum);
    const bool at_max = is_pline_idx_at_max_v7_0(&s.flow.body.pline, s.common.evc.cur.ev_idx) != 0;
    w.prob_eo = ae_smooth_prob_extreme_over({cwv, at_max}, t);
    w.prob_over = prob_over(s, t, cwv);
    AE_LOG_IF(kLogSmooth, "[get_ae_smooth_v7_s]cwr:%d,cwv:%d,target diff:%d,ev_c:%d/%d/%d,cycle:%d\n", cwr, cwv, diff,
              w.prob_eo, w.prob_over, w.cc, w.cycle_sum);

    const bool one_shot = s.smooth.one_shot != 0;
    int32_t step = 0;
    if (converged) {
        w.case_code = AE_SMOOTH_CASE_STABLE;
        w.hist[0] = w.hist[1] = w.hist[2] = 0;
        AE_LOG_IF(kLogSmooth, "[get_ae_smooth_v7_s] AE stable \n");
    } else if (one_shot) {
        step = diff;
        AE_LOG_IF(kLogSmooth, "[get_ae_smooth_v7_s] one shot delta_idx:%d\n", step);
    } else {
        if (w.prob_eo != 0) {
            extreme_over_step(w, t, &step);
        } else if (w.prob_over != 0) {
            // The over case without the non-linear ratio ramps (logged as 100).
            ae_smooth_case_in in = ae_smooth_case_in_v7_0(instance);
            in.nonlinear = false;
            step = ae_smooth_over(in, w, t);
        } else {
            cntrl_normal_step(s, w, t, diff, &step);
        }
        w.small_range = 0;
        step = ae_smooth_hold_and_direction({cwv, cwr, step}, w, t);
    }

    if (s.common.vsync.af_doing == 0) w.af_step = 0;
    const int32_t nor_cwr = s.nb.v7_s.cntrl.nor_cwr;
    const ae_smooth_move m = ae_smooth_plan_move(instance, s, cwv, nor_cwr, step);
    AE_LOG_IF(kLogSmooth, "[get_ae_smooth_v7_s]cwv:%d,nor_cwr:%d,CWR:%d,curr_idx:%d,normal_idx:%d,target_idx:%d\n", cwv,
              nor_cwr, cwr, m.cur, m.normal, m.target);
    ae_smooth_apply_move(s, m);
    out.neg_step = neg(step);
    out.prev_ev_sum = neg(w.cycle_sum);
    AE_LOG_IF(kLogSmooth,
              "[get_ae_smooth_v7_s]isConverged:%d,cwv:%d,cwr:%d,smooth_ev_idx:%d,ev_idx:%d,prev_ev_sum:%d,oneshot:%d,"
              "stable:%d\n",
              out.converged, cwv, cwr, step, s.common.evc.cur.ev_idx, out.prev_ev_sum, one_shot ? 1 : 0,
              s.common.stable.is_stable);
}
