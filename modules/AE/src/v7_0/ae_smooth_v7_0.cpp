// The frame's exposure step of platform v7_0. The raw delta (how far the metered luminance is
// from the target, in EV) less the deltas already commanded but not yet seen in the statistics
// (the cycle sum) is what is left to move; the case of the frame decides which share of it moves
// now, the temporal rules keep consecutive steps from jerking, and the limits keep a step from
// passing the target or pointing away from it. The control law itself is the smoothing's cores
// (smooth_frame.h); this adapter gathers their inputs from the v7_0 state and writes the step back.
#include "ae_smooth_v7_0.h"

#include "ae_converge_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_pline.h"
#include "ae_wide_arith.h"

namespace {

constexpr uint32_t kLogSmooth = 0x100u;
constexpr int32_t kFaceStateNone = AE_FACE_STATE_NONE;
constexpr int32_t kFaceLockModeOn = 1;
constexpr int32_t kSpeedMax = 10;

struct Frame {
    ae_algo_data* instance;
    ae_v7_0_state& s;
    ae_smooth_work& w;
    const config::ae_group_Param& g;
    const ae_smooth_Param& t;
    uint32_t cwv;
    uint32_t cwr;
    ae_smooth_case_in in;
};

void non_linear_ratio(const Frame& f) {
    const ae_stat_calc_result& st = f.s.metering.stat;
    ae_smooth_nonlinear({f.cwv, st.cwv_l_hdr, st.avg_y, st.avg_l_hdr}, f.w);
}

void probabilities(const Frame& f) {
    const ae_v7_0_state& s = f.s;
    const ae_pline_info* pline = &s.flow.body.pline;
    const int32_t ev = s.common.evc.cur.ev_idx;
    const ae_stat_calc_result& st = s.metering.stat;
    ae_smooth_hist h;
    ae_smooth_hist_v7_0(s, &h);
    const ae_smooth_prob_in in = {&h,
                                  f.cwv,
                                  st.cwv_l_hdr,
                                  st.sat_cnt,
                                  st.blocks,
                                  s.metering.bv.real_x1000,
                                  is_pline_idx_at_max_v7_0(pline, ev) != 0,
                                  is_pline_idx_at_min_v7_0(pline, ev) != 0};
    ae_smooth_probabilities(in, f.w, f.t);
}

// The convergence test runs (and logs) only when the one-step latch may set.
void one_step_flag(const Frame& f) {
    const bool faces = f.s.face.fd_num != 0;
    const bool converged = ae_smooth_one_step_asks(faces, f.w, f.t) && is_converged_v7_0(f.instance, f.cwv, f.cwr) != 0;
    ae_smooth_one_step_flag({f.s.metering.bv.real_x1000, f.s.smooth.motion.angle_level, faces, converged}, f.w, f.t);
}

using FaceNow = ae_smooth_face_now;
FaceNow face_now(const ae_v7_0_state& s) { return ae_smooth_face_v7_0(s); }

void temporal_smoothing(const Frame& f, int32_t* step) { *step = ae_smooth_temporal({*step, face_now(f.s)}, f.w, f.t); }

// The step never passes the raw delta, never stays 0 while the target is not reached, and never
// points away from the target.
void limits(const Frame& f, int32_t* step) {
    ae_smooth_work& w = f.w;
    const FaceNow now = face_now(f.s);
    int32_t st = *step;
    if (w.raw == 0) {
        st = 0;
    } else if (st == 0) {
        st = w.cc <= 0 ? -1 : 1;
    } else if ((w.raw <= 0 && st < w.raw) || (w.raw > 0 && st > w.raw)) {
        st = w.cc;
    }
    AE_LOG_IF(kLogSmooth,
              "[get_temp_smooth_delta_idx] dbgsmooth temp smooth final i4DeltaIndex:%d, fd_stat: %d %d, fd_case: %d "
              "%d, fd_lock: %d %d, fd_num:%d\n",
              st, now.state, w.prev_fd_state, now.fd_case, w.prev_fd_case, now.lock, w.prev_fd_lock, now.num);
    *step = ae_smooth_hold_and_direction({f.cwv, f.cwr, st}, w, f.t);
}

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
    if (s.common.vsync.af_doing == 0) w.af_step = 0;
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
    const int32_t next = s.common.evc.cur.ev_idx;
    AE_LOG_IF(kLogSmooth,
              "[get_ae_smooth_idx_v7_0] dbgsmooth isConverged:%d, CWV:%d, CWR:%d, Delta:%d, Y:%d, EV_Idx:%d, "
              "AEOneShot:%d, Stable:%d\n",
              converged ? 1 : 0, f.cwv, f.cwr, s.smooth.delta, s.metering.stat.avg_y, next, s.smooth.one_shot != 0 ? 1 : 0,
              s.common.stable.is_stable);
}

}  // namespace

// The host's two vectors of VSYNC item 8: accelerometer, then gyro.
void cal_gyro_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const int32_t* v = s.ctrl.group8;
    s.smooth.gyro = ae_smooth_gyro({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, "cal_gyro_v7_0"}, s.smooth.motion);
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
    const Frame f = {instance, s, s.smooth.work, g, g.smooth, *cwv, *cwr, ae_smooth_case_in_v7_0(instance)};
    ae_smooth_work& w = f.w;

    const bool converged = is_converged_v7_0(instance, f.cwv, f.cwr) != 0;
    ae_smooth_cycle_sum({n, "get_ae_smooth_idx_v7_0"}, w);
    w.ev_diff = ae_log2_of(f.cwv) - ae_log2_of(f.cwr);
    if (s.common.evc.ev_base >= 1) {
        w.raw = w.ev_diff;
        w.cc = ae_sat_i32(static_cast<int64_t>(w.raw) - w.cycle_sum);
    } else {
        AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v7_0] dbgsmooth error, finer ev zero,  finer_ev_base:%d\n",
                  s.common.evc.ev_base);
    }
    non_linear_ratio(f);
    probabilities(f);
    one_step_flag(f);

    const bool one_shot = s.smooth.one_shot != 0;
    const int32_t lock_mode = g.face.fd_tmp_smooth;
    const FaceNow now = face_now(s);
    int32_t step = 0;
    if (converged || (now.lock != 0 && lock_mode != kFaceLockModeOn)) {
        w.case_code = AE_SMOOTH_CASE_STABLE;
        w.hist[0] = w.hist[1] = w.hist[2] = 0;
        AE_LOG_IF(kLogSmooth,
                  "[get_ae_smooth_idx_v7_0] dbgsmooth Final stable 0000000000000000000000000000000000000000\n");
        finish(f, 0, converged, false, 0);
        return;
    }
    if (one_shot) {
        step = w.raw;
        AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v7_0] dbgsmooth notperframe DeltaIndex:%d\n", step);
        finish(f, step, converged, false, 0);
        return;
    }

    bool af_case = false;
    int32_t af_step = 0;
    if (g.flow.afae_perframe == 1 && get_converge_case_v7_0(instance) == AE_CONVERGE_TOUCH) {
        if (w.prob_eo != 0) {
            step = ae_smooth_touch_extreme_over(f.in, w, f.t);
        } else if (w.prob_eu != 0) {
            step = ae_smooth_touch_extreme_under(f.in, w, f.t);
        } else {
            step = ae_smooth_touch_normal(f.in, w, f.t);
        }
    } else if (static_cast<uint32_t>(s.common.vsync.af_evd) <= 800u && f.t.af_lock_en == 1) {
        step = ae_smooth_af_lock(f.in, w, f.t);
        af_case = true;
        af_step = step;
    } else if ((now.num == 0 && lock_mode != kFaceLockModeOn) || (now.state == kFaceStateNone && lock_mode == kFaceLockModeOn) ||
               g.flow.face_en != 1) {
        step = ae_smooth_normal_path(f.in, w, f.t);
    } else if (ae_smooth_abs(w.raw) > f.t.fd_small_range_thd) {
        step = ae_smooth_face_case(f.in, w, f.t);
    } else {
        step = ae_smooth_small_range(f.in, w, f.t);
    }
    AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v7_0] dbgsmooth DeltaIndex_org:%d\n", step);

    temporal_smoothing(f, &step);
    limits(f, &step);
    finish(f, step, converged, af_case, af_step);
}
