// The face stability steps shared by the platforms (ae_face_stability.h).
#include "ae_face_stability.h"

#include "ae_hist_ring.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_table2d.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kAxisMax = 6;
constexpr uint32_t kStride = 6;  // the 6 x 6 tables

// Picks the tuning set: state 0 reads set 0 and every other state, negative ones included, reads
// set 1.
int32_t set_of(const ae_face_stb_in& in) { return in.fd_state == 0 ? 0 : 1; }

// A template because the tuning blocks are of different types that share their axis and table
// member names. Table 0 holds the window length; tables 1 and 2 hold thresholds.
template <typename Block>
int32_t lookup(const ae_face_stb_in& in, const Block& b, int table) {
    return ae_face_stb_lookup(in.bv, in.stb->dr, b.bv, b.bv_points, b.dr, b.dr_points, b.tbl[set_of(in)][table]);
}

// Pushes the frame's values into count rings; no face clears them.
void push(const ae_face_stb_in& in, ae_hist_ring* rings, uint32_t count, int32_t n, const int32_t* values,
          const char* over_line) {
    // A frame without a face drops the whole history, so values from before the loss do not mix
    // with those of the next face.
    if (in.area->count == 0) {
        ae_hist_ring_clear(rings, count);
        return;
    }
    ae_hist_ring_push(rings, count, n, in.area->frame_counter, values, AE_LOG_FACE, over_line);
}

// The pushers read this entry even when the face count is 0; push then clears the rings and leaves
// the values unused.
const int32_t* first_face(const ae_face_stb_in& in) { return in.area->entry[0]; }

}  // namespace

int32_t ae_face_stb_lookup(int32_t bv, int32_t dr, const int32_t* bv_axis, int32_t bv_n, const int32_t* dr_axis,
                           int32_t dr_n, const int32_t* table) {
    // Rows stay 6 entries apart however few axis points the tuning uses, so a table with 3 DR
    // points still starts its second row at index 6.
    const ae_table2d t = {bv_axis, ae_points_in(bv_n, kAxisMax), dr_axis, ae_points_in(dr_n, kAxisMax), table, kStride};
    return ae_table2d_rows_first(&t, bv, dr);
}

void ae_face_stb_check_motion(const ae_face_stb_in& in, int32_t n) {
    const int32_t v[2] = {first_face(in)[AE_FE_MOTION_X], first_face(in)[AE_FE_MOTION_Y]};
    push(in, in.stb->motion, 2, n, v, "[check_fd_motion] Motion Frame Parameter Detection support <10 frame\n");
}

// Takes four consecutive entry fields from AE_FE_X_LO on, so rings 0..3 hold x low, x high, y low
// and y high. motion_fails relies on that order when it rebuilds width and height.
void ae_face_stb_check_size(const ae_face_stb_in& in, int32_t n) {
    push(in, in.stb->size, 4, n, first_face(in) + AE_FE_X_LO,
         "[check_fd_size]Size Frame Parameter Detection support <10 frame\n");
}

void ae_face_stb_check_gyro(const ae_face_stb_in& in, int32_t n) {
    push(in, &in.stb->gyro, 1, n, &in.gyro, "[check_gyro] Gyro Frame Parameter Detection support <10 frame\n");
}

void ae_face_stb_check_acc(const ae_face_stb_in& in, int32_t n) {
    push(in, &in.stb->acc, 1, n, &in.acc, "[check_acc] Acc Frame Parameter Detection support <10 frame\n");
}

void ae_face_stb_check_lmcv(const ae_face_stb_in& in, int32_t n) {
    push(in, &in.stb->lmcv, 1, n, first_face(in) + AE_FE_LM_CV,
         "[check_lmcv] LMCV Frame Parameter Detection support <10 frame\n");
}

void ae_face_stb_check_lmrop(const ae_face_stb_in& in, int32_t n) {
    push(in, &in.stb->lmrop, 1, n, first_face(in) + AE_FE_LM_ROP,
         "[check_lmrop] LMROP Frame Parameter Detection support <10 frame\n");
}

void ae_face_stb_window_step(const ae_face_stb_in& in, bool with_state) {
    const ae_face_Param& t = *in.t;
    ae_face_stb_state& b = *in.stb;
    // Each length is stored first and then used for its push, so the ring is written with the same
    // length the decision later reads from win. The lookups use stb.dr, which has to be current
    // before this step.
    b.win[AE_STB_MOTION] = lookup(in, t.stb_motion, 0);
    ae_face_stb_check_motion(in, b.win[AE_STB_MOTION]);
    b.win[AE_STB_SIZE] = lookup(in, t.stb_size, 0);
    ae_face_stb_check_size(in, b.win[AE_STB_SIZE]);
    b.win[AE_STB_GYRO] = lookup(in, t.stb_gyro, 0);
    ae_face_stb_check_gyro(in, b.win[AE_STB_GYRO]);
    b.win[AE_STB_ACC] = lookup(in, t.stb_acc, 0);
    ae_face_stb_check_acc(in, b.win[AE_STB_ACC]);
    b.win[AE_STB_LMCV] = lookup(in, t.stb_lmcv, 0);
    ae_face_stb_check_lmcv(in, b.win[AE_STB_LMCV]);
    b.win[AE_STB_LMROP] = lookup(in, t.stb_lmrop, 0);
    ae_face_stb_check_lmrop(in, b.win[AE_STB_LMROP]);
    b.otf_trust = static_cast<uint8_t>(in.fd_state == 0 ? t.trust_cnt_fdin : t.trust_cnt_fdcon);
    if (with_state) {
        AE_LOG_IF(AE_LOG_FACE,
                  "[update_fd_stat_para] bv:%d, dr:%d, face_state:%d, mot_frm:%d, sz_frm:%d, gyro_frm:%d, acc_frm:%d, "
                  "lmcv_frm:%d, lmrop_frm:%d, OTFTrustCnt:%d\n",
                  in.bv, b.dr, in.fd_state, b.win[AE_STB_MOTION], b.win[AE_STB_SIZE], b.win[AE_STB_GYRO],
                  b.win[AE_STB_ACC], b.win[AE_STB_LMCV], b.win[AE_STB_LMROP], b.otf_trust);
    } else {
        AE_LOG_IF(AE_LOG_FACE,
                  "[update_fd_stat_para] bv:%d, dr:%d, mot_frm:%d, sz_frm:%d, gyro_frm:%d, acc_frm:%d, lmcv_frm:%d, "
                  "lmrop_frm:%d, OTFTrustCnt:%d\n",
                  in.bv, b.dr, b.win[AE_STB_MOTION], b.win[AE_STB_SIZE], b.win[AE_STB_GYRO], b.win[AE_STB_ACC],
                  b.win[AE_STB_LMCV], b.win[AE_STB_LMROP], b.otf_trust);
    }
}

void ae_face_stb_scene_push(const ae_face_stb_in& in, int32_t fdy, int32_t cwv, int32_t delta_idx) {
    ae_face_stb_state& b = *in.stb;
    const int32_t n = lookup(in, in.t->stb_scene, 0);
    b.win[AE_STB_SCENE] = n;
    const uint32_t counter = in.area->frame_counter;
    if (in.area->count == 0) {
        ae_hist_ring_clear(b.scene, 3);
        return;
    }
    if (n > AE_HIST_RING_SLOTS) {
        ae_hist_ring_clear(b.scene, 3);
        AE_LOG_IF(AE_LOG_FACE, "[check_scenediff] Scene Diff Frame Parameter Detection support <10 frame\n");
        return;
    }
    const int32_t slot = ae_hist_ring_slot(n, counter);
    // The delta index of a frame shows in the statistics two frames later.
    const int32_t delta_slot = n < 2 || counter < 3 ? 0 : static_cast<int32_t>((counter - 2) % static_cast<uint32_t>(n));
    b.scene[0].slot[slot] = fdy;
    b.scene[1].slot[slot] = cwv;
    // With a window of 4 at counter 10, the luminances go to slot 2 and the delta index to slot
    // (10 - 2) mod 4 = 0, beside the luminances of frame 8. Below counter 3 slot 0 is used, which
    // also keeps the unsigned subtraction from wrapping.
    b.scene[2].slot[delta_slot] = delta_idx;
}

namespace {

constexpr int32_t kTypeNoLandmark = 2;

int32_t iabs(int32_t v) { return v < 0 ? ae_sat_i32(-static_cast<int64_t>(v)) : v; }

// Each check logs its switch and window before testing the switch; a switch of 0 passes.
bool gyro_fails(const ae_face_stb_in& in, const ae_face_stb2& blk, const ae_hist_ring& ring, int32_t window, bool acc) {
    const int32_t n = ae_hist_ring_span(window);
    if (acc) {
        AE_LOG_IF(AE_LOG_FACE, "[get_accstable] en:%d, frm:%d\n", blk.en, window);
    } else {
        AE_LOG_IF(AE_LOG_FACE, "[get_gyrostable] en:%d, frm:%d\n", blk.en, window);
    }
    if (blk.en == 0) return false;
    const int32_t thd = lookup(in, blk, 1);
    if (acc) {
        AE_LOG_IF(AE_LOG_FACE, "[get_accstable] bv:%d, dr:%d, accTh:%d\n", in.bv, in.stb->dr, thd);
    } else {
        AE_LOG_IF(AE_LOG_FACE, "[get_gyrostable] bv:%d, dr:%d, gyroTh:%d\n", in.bv, in.stb->dr, thd);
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
        // One slot above the threshold is enough to fail; the running sum only feeds the log. With
        // a threshold of 50, the history 10, -60, 5 fails at its second slot.
        if (v > thd) return true;
    }
    return false;
}

// Fails on the face moving or on the face changing size. The two parts have their own switches, so
// turning motion off still leaves the size part to run.
bool motion_fails(const ae_face_stb_in& in) {
    const ae_face_Param& t = *in.t;
    const ae_face_stb_state& b = *in.stb;
    const int32_t* e = first_face(in);
    AE_LOG_IF(AE_LOG_FACE, "[get_fd_motionstable] en:%d, frm:%d\n", t.stb_motion.en, b.win[AE_STB_MOTION]);
    if (t.stb_motion.en != 0) {
        const int32_t ratio = lookup(in, t.stb_motion, 1);
        // The motion limit scales with the current box: a ratio of 20 on a face 150 wide gives 30,
        // so a stored motion of 31 fails and 30 passes.
        const int32_t th_w = ae_mul_div_i32(ratio, iabs(e[AE_FE_X_HI] - e[AE_FE_X_LO]), 100);
        const int32_t th_h = ae_mul_div_i32(ratio, iabs(e[AE_FE_Y_HI] - e[AE_FE_Y_LO]), 100);
        AE_LOG_IF(AE_LOG_FACE, "[get_fd_motionstable] bv:%d, dr:%d, motionTh_W:%d, motionTh_H:%d\n", in.bv, b.dr, th_w,
                  th_h);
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
    if (t.stb_size.en == 0) return false;
    const int32_t th_w = lookup(in, t.stb_size, 1);
    const int32_t th_h = lookup(in, t.stb_size, 2);
    AE_LOG_IF(AE_LOG_FACE, "[get_fd_sizestable] bv:%d, dr:%d, fdsizeTh_W:%d, fdsizeTh_H:%d\n", in.bv, b.dr, th_w, th_h);
    const int32_t cur_w = iabs(e[AE_FE_X_HI] - e[AE_FE_X_LO]);
    const int32_t cur_h = iabs(e[AE_FE_Y_HI] - e[AE_FE_Y_LO]);
    int64_t sum = 0;
    for (int32_t k = 0; k < ae_hist_ring_span(b.win[AE_STB_SIZE]); ++k) {
        // Each stored box is compared with the current one in box units, not percent: a stored
        // 100..160 is 60 wide, which differs by 10 from a current width of 70.
        const int32_t dw = iabs(iabs(b.size[1].slot[k] - b.size[0].slot[k]) - cur_w);
        const int32_t dh = iabs(iabs(b.size[3].slot[k] - b.size[2].slot[k]) - cur_h);
        sum += static_cast<int64_t>(dw) + dh;
        AE_LOG_IF(AE_LOG_FACE, "[get_fd_sizestable] fd_sz_dif_w:%d, fd_sz_dif_h:%d, Sum:%d\n", dw, dh, ae_sat_i32(sum));
        if (dw > th_w || dh > th_h) return true;
    }
    return false;
}

// Differences are taken in log2, so a ratio counts the same at any brightness: 100 against 200
// weighs like 1000 against 2000, up to the table's precision.
int32_t log_diff(const int32_t* log2_table, int32_t a, int32_t b) {
    return iabs(ae_log2_at(log2_table, a) - ae_log2_at(log2_table, b));
}

// The scene changed (and the exposure did not cause it) while the same face stayed first.
bool scene_fails(const ae_fdy_decide_in& d) {
    // Unlike the other checks, this one holds sums over the window against its thresholds, so a
    // longer window reaches the same threshold with smaller differences per slot.
    const ae_face_stb_in& in = d.stb;
    const ae_face_Param& t = *in.t;
    const ae_face_stb_state& b = *in.stb;
    const ae_face_stb_scene& blk = t.stb_scene;
    AE_LOG_IF(AE_LOG_FACE, "[get_scenediff] en:%d, frm:%d\n", blk.en, b.win[AE_STB_SCENE]);
    if (blk.en == 0) return false;
    const int32_t fd_th = lookup(in, blk, 1);
    const int32_t cwv_th = lookup(in, blk, 2);
    const int32_t delta_th =
        ae_face_stb_lookup(in.bv, b.dr, blk.bv, blk.bv_points, blk.dr, blk.dr_points, t.stb_scene_delta[set_of(in)]);
    AE_LOG_IF(AE_LOG_FACE, "[get_scenediff] bv:%d, dr:%d, fd_th:%d, cwv_th:%d, delta_th:%d\n", in.bv, b.dr, fd_th, cwv_th,
              delta_th);
    int64_t sf = 0, sc = 0, sd = 0;
    int32_t diffcnt = 0;
    for (int32_t k = 0; k < ae_hist_ring_span(b.win[AE_STB_SCENE]); ++k) {
        sf += log_diff(d.log2_table, b.scene[0].slot[k], d.fdy);
        sc += log_diff(d.log2_table, b.scene[1].slot[k], d.cwv);
        sd += iabs(b.scene[2].slot[k]);
        ++diffcnt;
        AE_LOG_IF(AE_LOG_FACE, "[get_scenediff] hist_fdy:%d, cyrfy:%d, cwv:%d, cwv_y_le:%d, hist_delta:%d\n",
                  b.scene[0].slot[k], d.fdy, b.scene[1].slot[k], d.cwv, b.scene[2].slot[k]);
    }
    // Eighths of a fine step become thousandths of a stop before they meet the threshold.
    // (The sum is held to 32 bits first, so the product stays within 63.)
    if (d.delta_unit != 0) sd = static_cast<int64_t>(d.delta_unit) * ae_sat_i32(sd >> 3);
    bool changed;
    // One luminance sum above its threshold is enough to suspect a change, but with fd_1st_stb_en
    // at 1 nothing counts until fd_1stbl is 1. The suspicion is dropped if the exposure deltas
    // exceed delta_th, as they account for it: with delta_th 80, a delta sum of 90 drops it and 80
    // does not.
    if ((t.fd_1st_stb_en == 1 && d.fd_1stbl != 1) || (sf <= fd_th && sc <= cwv_th)) {
        changed = false;
    } else {
        changed = !(sd > delta_th);
    }
    AE_LOG_IF(AE_LOG_FACE,
              "[get_scenediff] sum_delta_fdy:%d, th:%d, sum_delta_cwv:%d, th:%d, sum_delta:%d/%d, th:%d, diffcnt:%d\n",
              ae_sat_i32(sf), fd_th, ae_sat_i32(sc), cwv_th, ae_sat_i32(sd), changed ? 1 : 0, delta_th, diffcnt);
    // The log line above shows the raw finding. It fails the frame only if the platform allows it
    // and the first face's id matches that of two calls before, since a different face may differ
    // in luminance by itself.
    return changed && d.scene_may_fail && first_face(in)[AE_FE_ID] == d.prev2_first_id;
}

// The two landmark values are judged in opposite directions: a stored lmcv magnitude below its
// threshold fails, while a stored lmrop magnitude above its threshold fails. Equality passes both.
bool landmark_fails(const ae_face_stb_in& in) {
    const ae_face_Param& t = *in.t;
    const ae_face_stb_state& b = *in.stb;
    AE_LOG_IF(AE_LOG_FACE, "[get_lmcvstable] en:%d, frm:%d\n", t.stb_lmcv.en, b.win[AE_STB_LMCV]);
    if (t.stb_lmcv.en != 0) {
        const int32_t thd = lookup(in, t.stb_lmcv, 1);
        AE_LOG_IF(AE_LOG_FACE, "[get_lmcvstable] bv:%d, dr:%d, lmcvTH:%d\n", in.bv, b.dr, thd);
        int64_t sum = 0;
        for (int32_t k = 0; k < ae_hist_ring_span(b.win[AE_STB_LMCV]); ++k) {
            sum += iabs(b.lmcv.slot[k]);
            AE_LOG_IF(AE_LOG_FACE, "[get_lmcvstable] lmcvTh:%d, sum:%d\n", thd, ae_sat_i32(sum));
            if (iabs(b.lmcv.slot[k]) < thd) return true;
        }
    }
    AE_LOG_IF(AE_LOG_FACE, "[get_lmropstable] en:%d, frm:%d\n", t.stb_lmrop.en, b.win[AE_STB_LMROP]);
    if (t.stb_lmrop.en == 0) return false;
    const int32_t thd = lookup(in, t.stb_lmrop, 1);
    AE_LOG_IF(AE_LOG_FACE, "[get_lmropstable] bv:%d, dr:%d, lmropTH:%d\n", in.bv, b.dr, thd);
    int64_t sum = 0;
    for (int32_t k = 0; k < ae_hist_ring_span(b.win[AE_STB_LMROP]); ++k) {
        sum += iabs(b.lmrop.slot[k]);
        AE_LOG_IF(AE_LOG_FACE, "[get_lmropstable] lmropTH:%d, sum:%d\n", thd, ae_sat_i32(sum));
        if (iabs(b.lmrop.slot[k]) > thd) return true;
    }
    return false;
}

}  // namespace

// Changes no state: it reads the rings and the lengths in win, which have to be filled by the
// window step and the scene push beforehand. Entry 0 is read without looking at the face count, so
// a face has to be present. The first failing check returns at once, and the later ones neither
// run nor log.
ae_fdy_verdict ae_fdy_decide(const ae_fdy_decide_in& d) {
    const ae_face_stb_in& in = d.stb;
    const ae_face_Param& t = *in.t;
    const ae_face_stb_state& b = *in.stb;
    if (gyro_fails(in, t.stb_gyro, b.gyro, b.win[AE_STB_GYRO], false)) return AE_FDY_GYRO;
    if (gyro_fails(in, t.stb_acc, b.acc, b.win[AE_STB_ACC], true)) return AE_FDY_ACC;
    // While the previous luminance is 0 both this check and the scene check are passed over, and
    // this one also waits for a reserve, so a start without earlier values cannot fail here.
    if (d.prev_cur_fdy != 0 && d.reserve != 0 && motion_fails(in)) return AE_FDY_MOTION;
    if (d.prev_cur_fdy != 0 && scene_fails(d)) return AE_FDY_SCENE;
    const int32_t* e = first_face(in);
    // A nonzero type2_excl_en sends these faces on to the landmark checks below. Otherwise
    // fd_front_ot_en serves as the lowest AE_FE_LM_CV that passes: with 60, a value of 60 passes
    // and 59 fails, provided lm_robust_en is 1.
    if (e[AE_FE_TYPE] == kTypeNoLandmark && t.type2_excl_en == 0) {
        AE_LOG_IF(AE_LOG_FACE, "[fdy_robust_handle] en:%d, lmcv:%d, lmth:%d\n", t.lm_robust_en, e[AE_FE_LM_CV],
                  t.fd_front_ot_en);
        return t.lm_robust_en == 1 && e[AE_FE_LM_CV] >= t.fd_front_ot_en ? AE_FDY_TYPE2_ROBUST : AE_FDY_TYPE2_FAIL;
    }
    // Zero means a front face, judged on its landmark history. Other values count as a side face,
    // judged only on the current AE_FE_LM_ROP.
    if (e[AE_FE_ROP] == 0) {
        if (landmark_fails(in)) {
            AE_LOG_IF(AE_LOG_FACE, "[fdy_robust_handle] case7-2: Front face\n");
            return AE_FDY_FRONT_FAIL;
        }
        AE_LOG_IF(AE_LOG_FACE, "[fdy_robust_handle] case7-1: Front face\n");
        return AE_FDY_FRONT_ROBUST;
    }
    // Turned too far: the outcome of the last frame stands.
    return iabs(e[AE_FE_LM_ROP]) > t.side_rop_limit ? AE_FDY_SIDE_KEEP : AE_FDY_SIDE_ROBUST;
}
