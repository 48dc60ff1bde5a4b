// The face target of a v6_s frame and the face steps of its frame target: the face threshold on the
// sorted block statistics, touch or face metering in place of the CWR, the face link CWR by the
// face's size factor and the contrast link. The steps are the shared ones on the v6_s face state.
#include "ae_fdcwr_smooth.h"
#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_platform_policy.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_targets_v6_s.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kUnity = 1024;
constexpr int32_t kMinY = 160;
constexpr int32_t kFaceStateNone = AE_V6_S_FD_STATE_NONE;
constexpr int kProbFlt = 27;

uint32_t calc_cwv(const ae_v6_s_state* s) {
    return s->res.stat_calc ? v6_s_load_u32(s->res.stat_calc, AE_V6_S_CALC_CWV) : 0u;
}

// The face dynamic range of the frame, where the face stability and the convergence tables read it.
void keep_dr(ae_v6_s_algo& a, int32_t dr) {
    a.face.target.dr = dr;
    a.face_y.stb.dr = dr;
    a.meter.in.dr = dr;
}

// The face-balanced threshold of a face at luminance y, on the sorted block statistics.
int32_t face_balanced_target_v6_s(ae_algo_data* instance, int32_t y) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    const ae_face_Param& t = s->res.nvram->face;
    ae_face_target_state& ft = a.face.target;
    const int32_t bv = a.meter.real_bv;
    const int32_t p = v6_s_night_prob(instance);
    int32_t skip = 0, pct = 0;
    face_block_oe_pct(t.fbt, t.fbt_night, bv, p, &skip, &pct);
    ae_v6_s_sorted_oe oe;
    v6_s_sorted_oe(instance, skip, pct, &oe);
    ft.bt_y = oe.bt_y;
    ft.oe_y = oe.oe_y;
    ft.fb_y = y;
    AE_LOG_IF(AE_LOG_FACE, "[get_fbt_oe] BV:%d, NS Prob:%d, OE_TOP_10Pcent_Y:%d\n", bv, p, oe.bt_y);
    AE_LOG_IF(AE_LOG_FACE, "[get_fbt_oe] u4OE_SkipCout:%d, u4OE_cout:%d\n", oe.skip_cnt, oe.cnt);
    AE_LOG_IF(AE_LOG_FACE, "[get_fbt_oe] OE_SYS_Y:%d, OE_X_SYS_Y:%d\n", oe.oe_y_plain, oe.oe_y);
    // The DR of the bright tone with every clipped block extended comes first; the face-balanced
    // DR replaces it.
    keep_dr(a, face_dr(instance->log2_table, oe.bt_y_ext, y));
    int32_t dr = 0;
    if (t.floating_dr == 1) {
        if (oe.oe_y != 0) dr = face_dr(instance->log2_table, oe.oe_y, y);
    } else if (oe.bt_y != 0) {
        dr = face_dr(instance->log2_table, oe.bt_y, y);
    }
    keep_dr(a, dr);
    AE_LOG_IF(AE_LOG_FACE, "[face_balanced_target] bFloatingDR:%d, Face DR:%d, OEY:%d, FDY:%d, DR_MIN_Y:%d\n",
              t.floating_dr, dr, oe.oe_y, y, kMinY);
    const int32_t fd_dr = a.face_y.fy.fd_dr;
    face_fbt_threshold(t, bv, p, dr, fd_dr, &ft);
    AE_LOG_IF(AE_LOG_FACE,
              "[face_balanced_target]  u4FaceBalancedPureTarget:%d, u4FaceBalancedTarget:%d, FdOE_Target:%d, "
              "FdTarget:%d, FdMinTarget:%d, fddr:%d, fddr_ra:%d\n",
              ft.pure_thd, ft.fbt_thd, ft.oe_thd, ft.face_thd, ft.min_thd, fd_dr, ft.fddr_ratio);
    return ft.fbt_thd;
}

// The face probability of the first face against the v6_s statistics' metering window.
int32_t get_face_prob_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    int32_t win[4] = {0, 0, 0, 0};
    if (s->res.stat_calc) {
        for (int k = 0; k < 4; ++k) {
            win[k] = static_cast<int32_t>(v6_s_load_u32(s->res.stat_calc, AE_V6_S_CALC_WIN + 4u * static_cast<size_t>(k)));
        }
    }
    const ae_face_prob_in in = {&s->res.nvram->face, a.meter.real_bv,   win,
                                a.face_y.area.entry[0], a.face_y.area.area[0], a.face_y.fy.meter_fdy};
    return face_prob_measure(ae_policy_v6_s, in, &a.face.target);
}

}  // namespace

int32_t v6_s_night_prob(const ae_algo_data* instance) {
    const ae_v6_s_state* s = v6_s_state(instance);
    const int32_t p = s->algo.target.info.wet_ns;
    return s->res.nvram && s->res.nvram->meter.cdf_en == 1 && p > 0 ? p : 0;
}

ae_fdcwr_smooth_in fdcwr_smooth_inputs_v6_s(ae_algo_data* instance) {
    const ae_v6_s_state* s = v6_s_state(instance);
    const ae_v6_s_algo& a = s->algo;
    ae_fdcwr_smooth_in in{};
    in.sensor_id = static_cast<int32_t>(instance->sensor_id);
    in.face_count = a.face_y.area.count;
    in.face_frame_counter = a.face_y.area.frame_counter;
    in.stable = a.flow.ae_stable;
    if (s->res.nvram) fdcwr_smooth_tuning(s->res.nvram->face, &in);
    return in;
}

int32_t get_fd_cwr_v6_s(ae_algo_data* instance, int32_t thd, int32_t y) {
    const ae_v6_s_state* s = v6_s_state(instance);
    return ae_fd_cwr(ae_policy_v6_s, calc_cwv(s), thd, y, s->algo.face_y.fy.meter_fdy);
}

int32_t check_face_target_v6_s(ae_algo_data* instance, int32_t y, int32_t normal, int32_t* face_target) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    *face_target = normal;
    if (!s->res.nvram) return 1;
    ae_face_target_io io{};
    io.g = s->res.nvram;
    io.bv = a.meter.real_bv;
    io.cwv = calc_cwv(s);
    // HDR mode 6 meters on the HDR BV (kept x10) and the HDR CW value.
    io.hdr_bv = ae_sat_i32(int64_t{a.hdr.run.hdr_bv} * 100);
    io.hdr_cwv = static_cast<uint32_t>(a.hdr.run.cwv);
    io.night_p = v6_s_night_prob(instance);
    io.base = s->res.nvram->meter.base_target;
    io.meter_fdy = a.face_y.fy.meter_fdy;
    io.target_mode = a.flow.target_mode;
    io.ae_state = a.flow.ae_state;
    io.ev_idx = a.pline.idx_f;
    io.sensor_id = static_cast<int32_t>(instance->sensor_id);
    io.rsv_fdy = a.face_y.rsv_fdy;
    io.side = a.face.side;
    io.strobe = a.face.strobe;
    io.found = &a.face.found_cnt;
    io.fail = &a.face.fail_cnt;
    io.trust = &a.face.trust;
    io.rbt = &a.face_y.rob_cnt;
    io.rob = &a.face_y.fd_rob;
    io.ot = &a.face_y.fd_ot;
    io.fd_state = &a.face.fd_state;
    io.fd_case = &a.face.face_case;
    io.face_stable = &a.face.stable;
    io.final_stable = &a.face.stable2;
    io.fir_counter = &a.face.cwr_smooth.fir_counter;
    io.lock = &a.face.lock;
    io.ft = &a.face.target;
    io.prob = &a.target.info.prob;
    io.entry0 = a.face_y.area.entry[0];
    io.face_prob = true;
    // The face-balanced threshold is measured before the target, the face probability between its
    // two calls.
    if (ae_face_target_wants_balanced(ae_policy_v6_s, io, y)) io.balanced = face_balanced_target_v6_s(instance, y);
    const ae_face_target_run run = ae_face_target_begin(ae_policy_v6_s, io, y);
    const int32_t prob = run.wants_prob ? get_face_prob_v6_s(instance) : 0;
    return ae_face_target_end(ae_policy_v6_s, io, run, prob, normal, face_target);
}

int32_t cal_face_touch_target_v6_s(ae_algo_data* instance, int32_t cwr, int32_t fdy) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_face_touch_io io = {};
    io.head = "cal_face_touch_target_v6_s";
    io.face_line = true;
    io.touch = a.touch.touch == 1 && check_touch_reset_v6_s(instance) != 0;
    io.touch_cwr = io.face_cwr = cwr;
    if (io.touch) {
        check_touch_target_v6_s(instance, cwr, &io.touch_cwr);
    } else {
        io.face_valid = check_face_target_v6_s(instance, fdy, cwr, &io.face_cwr);
    }
    io.flags = &a.target.info.flags;
    io.ev_ofs = &a.target.face.touch_face_ev_ofs;
    return ae_face_touch_target(io, cwr);
}

int32_t handle_fd_cwr_v6_s(ae_algo_data* instance, int32_t exp_cwr, int32_t normal, int32_t fdy) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    ae_frame_target_state& fr = a.target.face;
    if (!s->res.nvram) return fr.face_cwr;
    const ae_face_Param& t = s->res.nvram->face;
    fr.link_target = fd_link_targ_v6_s(instance, fdy);
    fr.link_pure = get_fd_cwr_v6_s(instance, fr.link_target, fdy);
    // The face's size factor weighs the link CWR against the normal target.
    const int32_t fd_ra = ae_weight_held(a.target.fd_link.sz_ra);
    fr.total_prob = fd_ra;
    const int32_t face = ae_sat_i32((static_cast<int64_t>(fd_ra) * fr.link_pure +
                                     (static_cast<int64_t>(kUnity) - fd_ra) * normal) >> 10);
    AE_LOG_IF(AE_LOG_FACE, "[handle_fd_cwr]  fd_link_cwr:%d, fd_ra:%d, normaltarget:%d\n", face, fd_ra, normal);
    int32_t* prob = a.target.info.prob.prob;
    const int32_t link_p = a.face.target.prob;
    prob[kProbFlt] = fd_ra;
    prob[kProbFlt + 1] = link_p == kUnity ? 0 : link_p;
    const ae_face_link_tail tail = {&t,
                                    &ae_policy_v6_s,
                                    &fr,
                                    &a.target.info.prob,
                                    s->res.nvram->meter.base_target,
                                    a.face_y.area.count == 0 && a.face.fd_state == kFaceStateNone,
                                    &a.face.cwr_smooth,
                                    fdcwr_smooth_inputs_v6_s(instance)};
    return face_link_finish(tail, face, exp_cwr);
}

int32_t get_contrast_link_cwr_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    if (!s->res.nvram) return a.target.face.exp_cwr;
    const ae_v6_s_deflk& d = a.target.deflk;
    ae_contrast_link_io io{};
    io.g = s->res.nvram;
    io.fr = &a.target.face;
    io.log2_table = instance->log2_table;
    io.fd_state = a.face.fd_state;
    io.touch = a.touch.touch;
    io.face_stable = a.face.stable;
    io.bv_x10 = a.meter.real_bv_x10;
    io.bv = a.meter.real_bv;
    io.fd_dr = a.face_y.fy.fd_dr;
    io.meter_fdy = a.face_y.fy.meter_fdy;
    io.base = s->res.nvram->meter.base_target;
    io.cwv = calc_cwv(s);
    // The de-flicker's gain counts only when it changed the CWR this frame.
    io.link_gain = d.cwr_after == d.cwr_before ? kUnity : d.gain;
    return target_contrast_link(ae_policy_v6_s, io);
}
