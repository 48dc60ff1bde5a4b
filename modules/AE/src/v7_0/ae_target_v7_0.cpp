// The AE target of a frame: the luminance the frame's centre-weighted value should reach (CWR).
// A main target and the histogram-stretch target are mixed by scene-dependent weights, saturated
// colours lower it, a night-scene target blends in, flicker raises it; touch or face metering take
// its place; the face link, video smoothing, the face lock and the contrast link follow, and a
// manual target from the host wins over everything.
#include <math.h>
#include <stdlib.h>

#include "ae_cwr_range.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_exp_log.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_platform_policy.h"
#include "targets_frame.h"
#include "ae_table2d.h"
#include "ae_targets_v7_0.h"
#include "ae_target_steps.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kUnity = 1024;
constexpr int32_t kCwrMax = 65535;
constexpr int32_t kAxis8 = 8;
constexpr int32_t kFlagMain = 0x20, kFlagHs = 0x40;
constexpr int32_t kFaceCaseKeepLock = 36;

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

uint32_t pts(int32_t n, int32_t max) { return static_cast<uint32_t>(ae_points_in(n, max)); }

// The colour target, the last limit on the normal target.
int32_t color_target(ae_algo_data* instance, int32_t normal) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    ae_frame_target_state& fr = s.meter.frame;
    const uint32_t ns = pts(m.sat_points, kAxis8);
    auto sup = [&](const int32_t* table, int32_t sat) {
        const int32_t v = interpo_multi_seg_lin(m.sat_axis, table, sat, ns);
        return v == 0 ? kUnity : v;
    };
    fr.bv_prob_color = ae_weight_held(interpo_multi_seg_lin(m.color_bv_axis, m.color_bv_prob, s.metering.bv.real_x1000,
                                             pts(m.color_bv_points, kAxis8)));
    fr.r_sup_str = sup(m.r_sup, s.color.sat[1]);
    fr.g_sup_str = sup(m.g_sup, s.color.sat[2]);
    fr.b_sup_str = sup(m.b_sup, s.color.sat[3]);
    // Each strength held to +-1024x so that the product of the three stays within 64 bits.
    auto held = [](int32_t v) { return static_cast<int64_t>(clamp(v, -(1 << 20), 1 << 20)); };
    fr.color_sup_str = ae_sat_i32((held(fr.r_sup_str) * held(fr.g_sup_str) * held(fr.b_sup_str)) >> 20);
    fr.normal_target = normal;
    fr.pure_color_target = ae_sat_i32((static_cast<int64_t>(normal) * fr.color_sup_str) >> 10);
    fr.color_target = ae_sat_i32(((static_cast<int64_t>(kUnity) - fr.bv_prob_color) * normal +
                                  static_cast<int64_t>(fr.bv_prob_color) * fr.pure_color_target) >> 10);
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_color_target] r_sup_str:%d,g_sup_str:%d,b_sup_str:%d, color_sup_str:%d, bv_prob:%d, "
              "pure_color_target:%d,color_target:%d, normal_traget:%d\n",
              fr.r_sup_str, fr.g_sup_str, fr.b_sup_str, fr.color_sup_str, fr.bv_prob_color, fr.pure_color_target,
              fr.color_target, normal);
    return fr.color_target;
}

}  // namespace

ae_target_frame target_frame_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    return {ae_tuning_group_v7_0(instance), &s.nb.target.own.info, s.meter.base_target, s.metering.stat.cwv_y,
            s.metering.bv.real_x1000, s.smooth.gyro};
}

void get_ae_target_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param& g = *ae_tuning_group_v7_0(instance);
    const ae_meter_Param& m = g.meter;
    const ae_face_Param& ft = g.face;
    ae_v7_0_target_state& own = s.nb.target.own;
    ae_target_info& ti = own.info;
    ae_frame_target_state& fr = s.meter.frame;
    const int32_t base = s.meter.base_target;
    const uint32_t cwv = s.metering.stat.cwv_y;
    const bool hist_metering = s.metering.in.avg_meter[0] == 0 && s.metering.in.avg_meter[1] == 0;

    // 1. Start.
    fr.cur_stat = s.face_track.fd_case;
    fr.cur_stb = s.common.stable.face_stable;
    if (fr.cur_stat != kFaceCaseKeepLock) s.nb.target.face.lock = 0;
    ti.t_mt = ti.t_hs = ti.t_ns = ti.ns_result = base;
    ti.flags = 0;
    ti.abl_weight = 0;
    for (int32_t& p : ti.prob.prob) p = 0;

    // 2 to 5. Mixed weighting, main and histogram-stretch targets, their mix.
    int64_t sum = 0, total = 0;
    ti.main_weight = ti.hs_weight = 0;
    const ae_target_frame tf = target_frame_v7_0(instance);
    const bool mixed = m.mixed_en == 1;
    if (mixed) target_mixed_weighting(tf);
    if (ti.wet_ns != kUnity && mixed && m.main_en == 1) {
        target_main(tf, static_cast<int32_t>(cwv), &ti.main_weight);
        ti.flags |= kFlagMain;
        sum = static_cast<int64_t>(ti.t_mt) * ti.main_weight;
        total = ti.main_weight;
    }
    if (ti.wet_ns != kUnity && mixed && m.hs_en == 1 && hist_metering) {
        int32_t hs = base, w = 0;
        check_histogram_stretch(instance, &hs, &w);
        ti.t_hs = hs;
        ti.hs_weight = w;
        total += w;
        sum += static_cast<int64_t>(hs) * w;
        ti.flags |= kFlagHs;
    }
    const int32_t normal = target_mix(tf, sum, total);

    // 6. Colour.
    int32_t t = color_target(instance, normal);

    // 7. Night scene.
    if (m.ns_en != 0 && ti.wet_ns != 0 && hist_metering) {
        ae_scene_hists h;
        load_scene_hists(instance, &h);
        t = target_night_step(tf, h.restore ? h.y_role() : h.rgb_role(), t, false);
    }

    // 8. De-flicker and the CWR range (an untuned range, its top below its bottom, reads as the
    // built-in range so that no target collapses to 0).
    ti.deflk.cwr_before = t;
    t = deflk_raise_tgt(instance, static_cast<int32_t>(s.flow.inputs.flicker_ev), s.common.evc.cur.ev_idx,
                        static_cast<int32_t>(cwv), t, &own.deflk);
    ti.deflk.cwr_after = t;
    t = ae_cwr_held(g.flow, t);
    fr.final_cw = t;
    ti.prev_final_cwr = t;
    AE_LOG_IF(AE_LOG_TARGET, "[get_cwr] FinalCW:%d, AvgWValue:%d, CWV:%d, Wet_NS:%d, Wet_MT:%d, Wet_HS:%d\n", t,
              s.metering.stat.avg_y, cwv, ti.wet_ns, ti.main_weight, ti.hs_weight);
    AE_LOG_IF(AE_LOG_TARGET, "[get_cwr] Before face & touch AE target:%d, AvgY:%d, CWY:%d, T_NS:%d, T_MT:%d, T_HS:%d\n", t,
              s.metering.stat.avg_y, cwv, ti.t_ns, ti.t_mt, ti.t_hs);

    // 9. Touch and face metering.
    const int32_t fdy = s.face_track.fy.meter_fdy;
    const int32_t ft_cwr = cal_face_touch_target_v7_0(instance, t, fdy);
    fr.face_target = s.face_track.target.final_target;
    fr.exp_cwr = ft_cwr > kCwrMax ? kCwrMax : ft_cwr;
    AE_LOG_IF(AE_LOG_TARGET, "[get_cwr] Final AE Target:%d, AvgY:%d, CWY:%d, T_NS:%d, T_MT:%d, T_HS:%d\n", fr.exp_cwr,
              s.metering.stat.avg_y, cwv, ti.t_ns, ti.t_mt, ti.t_hs);
    fr.exp_cwr_stb = fr.exp_cwr;

    // 10. Face link.
    handle_fd_cwr(instance, fr.exp_cwr, t, fdy);

    // 11. Video.
    if (fr.vdo_mode == 2) get_video_cwr_v7_0(instance);

    // 12 to 17. EV-compensation unlock, face lock, contrast link, manual target.
    ae_face_steps_io fs = {&ft,
                           &fr,
                           &s.nb.target.face.lock,
                           s.nb.target.face.stable,
                           s.common.stable.final_stable,
                           s.touch.touch,
                           s.face_track.area.count,
                           s.common.evc.ev_comp,
                           cwv,
                           s.ctrl.man_target,
                           &s.face_track.cwr_smooth,
                           fdcwr_smooth_inputs_v7_0(instance)};
    // The contrast link runs on the state the face lock left, between the two calls.
    const ae_face_link_step step = target_face_steps_begin(ae_policy_v7_0, fs);
    target_face_steps_end(ae_policy_v7_0, fs, step, step.link ? get_contrast_link_cwr(instance) : 0);

    // 18.
    s.nb.target.cwr = static_cast<uint32_t>(fr.exp_cwr);
    // The highlight switch gain of the per-frame core reads the bright-target switch gain and the
    // over-exposure ratio of the histogram stretch.
    s.nb.target.bt_sg_gain = ti.hs.bt_sg_gain;
    s.nb.target.oe = ti.hs.oe_rto;
    const int32_t* e = s.face_track.area.entry[0];
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_ae_target_v7_0][%d] frm:%d, CWV:%d, AE exp CWR:%d, Face CWR:%d, Nor CWR:%d, AE exp CWR(stb):%d, "
              "FDState:%d, FDNum:%d, FDY:%d, XLow:%d, XHi:%d, YLow:%d, YHi:%d\n",
              static_cast<int32_t>(instance->sensor_id), s.common.stat_mag, cwv, fr.exp_cwr, fr.face_cwr, fr.nor_cwr,
              fr.exp_cwr_stb, s.face_track.fd_state, s.face.fd_num, fdy, e[AE_FE_X_LO], e[AE_FE_X_HI], e[AE_FE_Y_LO],
              e[AE_FE_Y_HI]);
}
