/*
 * Decides whether the first face of a v7_0 frame is steady enough to count as robust, and keeps
 * the histories that decision rests on. update_fd_stat_para and check_scenediff look up the window
 * lengths and push the frame's values into rings through the shared stability steps;
 * fdy_robust_handle then reads the same rings and lengths, so both have to run before it. It tests
 * gyro, acceleration, motion and size, scene, and finally face type and landmarks, and the first
 * failure ends the run. The outcome goes into the face-track flags, which have to survive between
 * calls because a strongly turned face reuses them.
 */
#include "ae_face_stability_v7_0.h"

#include <string.h>

#include "ae_face_stability.h"

#include "ae_default_tuning_v7_0.h"
#include "ae_hist_ring.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_table2d.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kTypeNoLandmark = 2;

// Case numbers and unstable codes of the decision.
constexpr int32_t kCaseGyro = 2, kCaseAcc = 3, kCaseMotion = 4, kCaseScene = 5, kCaseType2 = 6, kCaseType2Robust = 62,
                  kCaseFrontFail = 72, kCaseFrontRobust = 71, kCaseSide = 8, kCaseSideKeep = 999;
// These go to fd_ot, where 0 marks a robust outcome, so a code has to be nonzero.
constexpr int32_t kCodeGyro = 6, kCodeAcc = 7, kCodeMotion = 2, kCodeScene = 31, kCodeType2 = 1, kCodeFront = 5;

ae_v7_0_state& st(ae_algo_data* instance) { return *v7_0_state(instance); }

int32_t set_of(const ae_v7_0_state& s) { return s.face_track.fd_state == 0 ? 0 : 1; }

// A value of a stability table at the frame's BV and face DR.
int32_t lookup(const ae_v7_0_state& s, const int32_t* bv, int32_t bv_n, const int32_t* dr, int32_t dr_n,
               const int32_t* table) {
    return ae_face_stb_lookup(s.metering.bv.real_x1000, s.face_track.stb.dr, bv, bv_n, dr, dr_n, table);
}

// Picks the table set by face state, then the table: 1 and 2 are thresholds here. The scene delta
// table lies outside its block and therefore goes through the overload above.
template <typename Block>
int32_t lookup(const ae_v7_0_state& s, const Block& b, int table) {
    return lookup(s, b.bv, b.bv_points, b.dr, b.dr_points, b.tbl[set_of(s)][table]);
}

int32_t iabs(int32_t v) { return v < 0 ? ae_sat_i32(-static_cast<int64_t>(v)) : v; }

const int32_t* first_face(const ae_v7_0_state& s) { return s.face_track.area.entry[0]; }

// The stability inputs of the v7_0 state.
ae_face_stb_in stb_in(ae_algo_data* instance) {
    // The record points into the live state, so pushes made through it change the instance. BV,
    // gyro and acceleration are copied at this moment, so each entry point builds a fresh record
    // to see current values.
    ae_v7_0_state& s = st(instance);
    return {&s.face_track.stb, &s.face_track.area, &ae_tuning_group_v7_0(instance)->face, s.face_track.fd_state,
            s.metering.bv.real_x1000, s.smooth.gyro, s.smooth.motion.acc_motion};
}

}  // namespace

// The length given to these pushers is not stored in stb.win, where the decision reads its
// lengths. update_fd_stat_para does both, storing each looked-up length and pushing with it.
void check_fd_motion(ae_algo_data* instance, int32_t n) { ae_face_stb_check_motion(stb_in(instance), n); }
void check_fd_size(ae_algo_data* instance, int32_t n) { ae_face_stb_check_size(stb_in(instance), n); }
void check_gyro(ae_algo_data* instance, int32_t n) { ae_face_stb_check_gyro(stb_in(instance), n); }
void check_acc(ae_algo_data* instance, int32_t n) { ae_face_stb_check_acc(stb_in(instance), n); }
void check_lmcv(ae_algo_data* instance, int32_t n) { ae_face_stb_check_lmcv(stb_in(instance), n); }
void check_lmrop(ae_algo_data* instance, int32_t n) { ae_face_stb_check_lmrop(stb_in(instance), n); }
void update_fd_stat_para(ae_algo_data* instance) { ae_face_stb_window_step(stb_in(instance), true); }
void check_scenediff(ae_algo_data* instance, int32_t fdy, int32_t cwv, int32_t delta_idx) {
    ae_face_stb_scene_push(stb_in(instance), fdy, cwv, delta_idx);
}

namespace {

// Each check logs its switch and window before testing the switch; a switch of 0 passes.
bool gyro_fails(ae_algo_data* instance, const ae_face_stb2& blk, const ae_hist_ring& ring,
                int32_t window, bool acc) {
    const ae_v7_0_state& s = st(instance);
    const int32_t n = ae_hist_ring_span(window);
    if (acc) {
        AE_LOG_IF(AE_LOG_FACE, "[get_accstable] en:%d, frm:%d\n", blk.en, window);
    } else {
        AE_LOG_IF(AE_LOG_FACE, "[get_gyrostable] en:%d, frm:%d\n", blk.en, window);
    }
    if (blk.en == 0) return false;
    const int32_t thd = lookup(s, blk, 1);
    if (acc) {
        AE_LOG_IF(AE_LOG_FACE, "[get_accstable] bv:%d, dr:%d, accTh:%d\n", s.metering.bv.real_x1000, s.face_track.stb.dr, thd);
    } else {
        AE_LOG_IF(AE_LOG_FACE, "[get_gyrostable] bv:%d, dr:%d, gyroTh:%d\n", s.metering.bv.real_x1000, s.face_track.stb.dr, thd);
    }
    int64_t sum = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t v = iabs(ring.slot[k]);
        sum += v;
        if (acc) {
            AE_LOG_IF(AE_LOG_FACE, "[get_accstable] acc:%d, sum:%d\n", ring.slot[k], ae_sat_i32(sum));
        } else {
            AE_LOG_IF(AE_LOG_FACE, "[get_gyrostable] gyro:%d, sum:%d\n", ring.slot[k], ae_sat_i32(sum));
        }
        // A single slot above the threshold fails the frame, whatever its sign; a value equal to
        // it passes. The sum is only logged.
        if (v > thd) return true;
    }
    return false;
}

bool motion_fails(ae_algo_data* instance) {
    const ae_v7_0_state& s = st(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    const ae_face_stb_state& b = s.face_track.stb;
    const int32_t* e = first_face(s);
    AE_LOG_IF(AE_LOG_FACE, "[get_fd_motionstable] en:%d, frm:%d\n", t.stb_motion.en, b.win[AE_STB_MOTION]);
    if (t.stb_motion.en != 0) {
        const int32_t ratio = lookup(s, t.stb_motion, 1);
        // A percentage of the current box: ratio 25 on a width of 80 allows a motion of 20 per
        // slot, and 21 fails.
        const int32_t th_w = ae_mul_div_i32(ratio, iabs(e[AE_FE_X_HI] - e[AE_FE_X_LO]), 100);
        const int32_t th_h = ae_mul_div_i32(ratio, iabs(e[AE_FE_Y_HI] - e[AE_FE_Y_LO]), 100);
        AE_LOG_IF(AE_LOG_FACE, "[get_fd_motionstable] bv:%d, dr:%d, motionTh_W:%d, motionTh_H:%d\n",
                  s.metering.bv.real_x1000, b.dr, th_w, th_h);
        int64_t sum = 0;
        for (int32_t k = 0; k < ae_hist_ring_span(b.win[AE_STB_MOTION]); ++k) {
            const int32_t mx = iabs(b.motion[0].slot[k]), my = iabs(b.motion[1].slot[k]);
            sum += static_cast<int64_t>(mx) + my;
            AE_LOG_IF(AE_LOG_FACE, "[get_fd_motionstable] motion_W:%d, motion_H:%d, sum:%d\n", b.motion[0].slot[k],
                      b.motion[1].slot[k], ae_sat_i32(sum));
            if (mx > th_w || my > th_h) return true;
        }
    }
    AE_LOG_IF(AE_LOG_FACE, "[get_fd_sizestable] en:%d, frm:%d\n", t.stb_size.en, b.win[AE_STB_SIZE]);
    // By now the movement part has passed or was switched off, so a size switch of 0 passes the
    // whole check.
    if (t.stb_size.en == 0) return false;
    const int32_t th_w = lookup(s, t.stb_size, 1);
    const int32_t th_h = lookup(s, t.stb_size, 2);
    AE_LOG_IF(AE_LOG_FACE, "[get_fd_sizestable] bv:%d, dr:%d, fdsizeTh_W:%d, fdsizeTh_H:%d\n", s.metering.bv.real_x1000,
              b.dr, th_w, th_h);
    const int32_t cur_w = iabs(e[AE_FE_X_HI] - e[AE_FE_X_LO]);
    const int32_t cur_h = iabs(e[AE_FE_Y_HI] - e[AE_FE_Y_LO]);
    int64_t sum = 0;
    for (int32_t k = 0; k < ae_hist_ring_span(b.win[AE_STB_SIZE]); ++k) {
        // Rings 0 and 1 hold the x edges, 2 and 3 the y edges. A stored 40..100 against a current
        // width of 75 gives |60 - 75| = 15, compared with the limit in box units.
        const int32_t dw = iabs(iabs(b.size[1].slot[k] - b.size[0].slot[k]) - cur_w);
        const int32_t dh = iabs(iabs(b.size[3].slot[k] - b.size[2].slot[k]) - cur_h);
        sum += static_cast<int64_t>(dw) + dh;
        AE_LOG_IF(AE_LOG_FACE, "[get_fd_sizestable] fd_sz_dif_w:%d, fd_sz_dif_h:%d, Sum:%d\n", dw, dh, ae_sat_i32(sum));
        if (dw > th_w || dh > th_h) return true;
    }
    return false;
}

// The log2 distance makes the scene check depend on ratios, so a doubling weighs about the same in
// dark and bright scenes.
int32_t log_diff(const ae_algo_data* instance, int32_t a, int32_t b) {
    const int32_t d = ae_log2_at(instance->log2_table, a) - ae_log2_at(instance->log2_table, b);
    return iabs(d);
}

// The scene changed (and the exposure did not cause it) while the same face stayed first.
bool scene_fails(ae_algo_data* instance, const ae_fdy_robust_in* in) {
    const ae_v7_0_state& s = st(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    const ae_face_stb_state& b = s.face_track.stb;
    const ae_face_stb_scene& blk = t.stb_scene;
    AE_LOG_IF(AE_LOG_FACE, "[get_scenediff] en:%d, frm:%d\n", blk.en, b.win[AE_STB_SCENE]);
    if (blk.en == 0) return false;
    const int32_t fd_th = lookup(s, blk, 1);
    const int32_t cwv_th = lookup(s, blk, 2);
    const int32_t delta_th = lookup(s, blk.bv, blk.bv_points, blk.dr, blk.dr_points, t.stb_scene_delta[set_of(s)]);
    AE_LOG_IF(AE_LOG_FACE, "[get_scenediff] bv:%d, dr:%d, fd_th:%d, cwv_th:%d, delta_th:%d\n", s.metering.bv.real_x1000,
              b.dr, fd_th, cwv_th, delta_th);
    const int32_t cwv = static_cast<int32_t>(s.metering.stat.cwv_y);
    int64_t sf = 0, sc = 0, sd = 0;
    int32_t diffcnt = 0;
    // The stored luminances are compared with the current ones and summed, so the total over the
    // window meets each threshold: differences of 30, 40 and 50 make 120, which exceeds a
    // threshold of 100 though none does alone.
    for (int32_t k = 0; k < ae_hist_ring_span(b.win[AE_STB_SCENE]); ++k) {
        sf += log_diff(instance, b.scene[0].slot[k], in->fdy);
        sc += log_diff(instance, b.scene[1].slot[k], cwv);
        sd += iabs(b.scene[2].slot[k]);
        ++diffcnt;
        AE_LOG_IF(AE_LOG_FACE, "[get_scenediff] hist_fdy:%d, cyrfy:%d, cwv:%d, cwv_y_le:%d, hist_delta:%d\n",
                  b.scene[0].slot[k], in->fdy, b.scene[1].slot[k], cwv, b.scene[2].slot[k]);
    }
    bool changed;
    // No change is reported while the first-stable gate is closed or when both luminance sums stay
    // within their limits. Past that, a delta sum above delta_th puts the change down to exposure,
    // so only a sum up to delta_th leaves it standing.
    if ((t.fd_1st_stb_en == 1 && s.face_track.fd_1stbl != 1) || (sf <= fd_th && sc <= cwv_th)) {
        changed = false;
    } else {
        changed = !(sd > delta_th);
    }
    AE_LOG_IF(AE_LOG_FACE,
              "[get_scenediff] sum_delta_fdy:%d, th:%d, sum_delta_cwv:%d, th:%d, sum_delta:%d/%d, th:%d, diffcnt:%d\n",
              ae_sat_i32(sf), fd_th, ae_sat_i32(sc), cwv_th, ae_sat_i32(sd), changed ? 1 : 0, delta_th, diffcnt);
    // A change counts only while the first face has the same id as two calls before; otherwise the
    // difference may come from the face itself.
    return changed && first_face(s)[AE_FE_ID] == in->prev2_first_id;
}

// lmcv fails when a slot falls below its threshold and lmrop when a slot rises above it, both by
// magnitude. With lmcv switched off, lmrop is still checked.
bool landmark_fails(ae_algo_data* instance) {
    const ae_v7_0_state& s = st(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    const ae_face_stb_state& b = s.face_track.stb;
    AE_LOG_IF(AE_LOG_FACE, "[get_lmcvstable] en:%d, frm:%d\n", t.stb_lmcv.en, b.win[AE_STB_LMCV]);
    if (t.stb_lmcv.en != 0) {
        const int32_t thd = lookup(s, t.stb_lmcv, 1);
        AE_LOG_IF(AE_LOG_FACE, "[get_lmcvstable] bv:%d, dr:%d, lmcvTH:%d\n", s.metering.bv.real_x1000, b.dr, thd);
        int64_t sum = 0;
        for (int32_t k = 0; k < ae_hist_ring_span(b.win[AE_STB_LMCV]); ++k) {
            sum += iabs(b.lmcv.slot[k]);
            AE_LOG_IF(AE_LOG_FACE, "[get_lmcvstable] lmcvTh:%d, sum:%d\n", thd, ae_sat_i32(sum));
            if (iabs(b.lmcv.slot[k]) < thd) return true;
        }
    }
    AE_LOG_IF(AE_LOG_FACE, "[get_lmropstable] en:%d, frm:%d\n", t.stb_lmrop.en, b.win[AE_STB_LMROP]);
    if (t.stb_lmrop.en == 0) return false;
    const int32_t thd = lookup(s, t.stb_lmrop, 1);
    AE_LOG_IF(AE_LOG_FACE, "[get_lmropstable] bv:%d, dr:%d, lmropTH:%d\n", s.metering.bv.real_x1000, b.dr, thd);
    int64_t sum = 0;
    for (int32_t k = 0; k < ae_hist_ring_span(b.win[AE_STB_LMROP]); ++k) {
        sum += iabs(b.lmrop.slot[k]);
        AE_LOG_IF(AE_LOG_FACE, "[get_lmropstable] lmropTH:%d, sum:%d\n", thd, ae_sat_i32(sum));
        if (iabs(b.lmrop.slot[k]) > thd) return true;
    }
    return false;
}

// The reserve luminance is not touched here, so it keeps an earlier value unless the caller has
// already replaced it.
void not_robust(ae_v7_0_face_track_state& f, int32_t code, int32_t fd_case) {
    f.fd_rob = 0;
    f.fd_rbt = 0;
    f.fd_ot = code;
    f.fd_case = fd_case;
}

void robust(ae_v7_0_face_track_state& f, int32_t fd_case) {
    f.fd_rob = 1;
    f.fd_ot = 0;
    f.fd_case = fd_case;
}

}  // namespace

// Returns 1 for a robust frame and 0 otherwise, in step with the flags it sets. Gyro,
// acceleration, motion, scene and front-landmark failures return before the reserve is written, so
// it keeps an earlier luminance. Entry 0 is read without testing the face count, so a face has to
// be present.
int32_t fdy_robust_handle(ae_algo_data* instance, const ae_fdy_robust_in* in) {
    ae_v7_0_state& s = st(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    ae_v7_0_face_track_state& f = s.face_track;
    const ae_face_stb_state& b = f.stb;
    if (gyro_fails(instance, t.stb_gyro, b.gyro, b.win[AE_STB_GYRO], false)) {
        not_robust(f, kCodeGyro, kCaseGyro);
        return 0;
    }
    if (gyro_fails(instance, t.stb_acc, b.acc, b.win[AE_STB_ACC], true)) {
        not_robust(f, kCodeAcc, kCaseAcc);
        return 0;
    }
    int32_t& reserve = f.fd_rsv[0];
    if (in->prev_cur_fdy != 0 && reserve != 0 && motion_fails(instance)) {
        not_robust(f, kCodeMotion, kCaseMotion);
        return 0;
    }
    if (in->prev_cur_fdy != 0 && scene_fails(instance, in)) {
        not_robust(f, kCodeScene, kCaseScene);
        return 0;
    }
    const int32_t* e = first_face(s);
    if (e[AE_FE_TYPE] == kTypeNoLandmark && t.type2_excl_en == 0) {
        // Stored before the test below, so a face of this type refreshes the reserve even when it
        // is judged not robust.
        reserve = in->fdy;
        AE_LOG_IF(AE_LOG_FACE, "[fdy_robust_handle] en:%d, lmcv:%d, lmth:%d\n", t.lm_robust_en, e[AE_FE_LM_CV],
                  t.fd_front_ot_en);
        if (t.lm_robust_en == 1 && e[AE_FE_LM_CV] >= t.fd_front_ot_en) {
            robust(f, kCaseType2Robust);
            return 1;
        }
        not_robust(f, kCodeType2, kCaseType2);
        return 0;
    }
    // Zero is the front case, the only one here that consults the landmark histories. Other values
    // go to the side branch, which looks at the current AE_FE_LM_ROP alone.
    if (e[AE_FE_ROP] == 0) {
        if (landmark_fails(instance)) {
            not_robust(f, kCodeFront, kCaseFrontFail);
            AE_LOG_IF(AE_LOG_FACE, "[fdy_robust_handle] case7-2: Front face\n");
            return 0;
        }
        reserve = in->fdy;
        robust(f, kCaseFrontRobust);
        AE_LOG_IF(AE_LOG_FACE, "[fdy_robust_handle] case7-1: Front face\n");
        return 1;
    }
    // Beyond the limit only fd_case changes, and the reserve stays. If the last outcome was robust
    // (fd_rob 1, fd_ot 0) the result is 1 again; after a gyro failure (fd_rob 0, fd_ot 6) it is 0.
    // A value equal to the limit still counts as robust.
    if (iabs(e[AE_FE_LM_ROP]) > t.side_rop_limit) {
        // Turned too far: the flags of the last frame stand.
        f.fd_case = kCaseSideKeep;
        return f.fd_rob == 1 && f.fd_ot == 0 ? 1 : 0;
    }
    reserve = in->fdy;
    robust(f, kCaseSide);
    return 1;
}
