// The face stability steps shared by the platforms (ae_face_stability.h).
#include "ae_face_stability.h"

#include "ae_hist_ring.h"
#include "ae_log.h"
#include "ae_table2d.h"
#include "ae_targets_v7_0.h"

namespace {

constexpr int32_t kAxisMax = 6;
constexpr uint32_t kStride = 6;  // the 6 x 6 tables

int32_t set_of(const ae_face_stb_in& in) { return in.fd_state == 0 ? 0 : 1; }

template <typename Block>
int32_t lookup(const ae_face_stb_in& in, const Block& b, int table) {
    return ae_face_stb_lookup(in.bv, in.stb->dr, b.bv, b.bv_points, b.dr, b.dr_points, b.tbl[set_of(in)][table]);
}

// Pushes the frame's values into count rings; no face clears them.
void push(const ae_face_stb_in& in, ae_hist_ring* rings, uint32_t count, int32_t n, const int32_t* values,
          const char* over_line) {
    if (in.area->count == 0) {
        ae_hist_ring_clear(rings, count);
        return;
    }
    ae_hist_ring_push(rings, count, n, in.area->frame_counter, values, AE_LOG_FACE, over_line);
}

const int32_t* first_face(const ae_face_stb_in& in) { return in.area->entry[0]; }

}  // namespace

int32_t ae_face_stb_lookup(int32_t bv, int32_t dr, const int32_t* bv_axis, int32_t bv_n, const int32_t* dr_axis,
                           int32_t dr_n, const int32_t* table) {
    const ae_table2d t = {bv_axis, ae_points_in(bv_n, kAxisMax), dr_axis, ae_points_in(dr_n, kAxisMax), table, kStride};
    return ae_table2d_rows_first(&t, bv, dr);
}

void ae_face_stb_check_motion(const ae_face_stb_in& in, int32_t n) {
    const int32_t v[2] = {first_face(in)[AE_FE_MOTION_X], first_face(in)[AE_FE_MOTION_Y]};
    push(in, in.stb->motion, 2, n, v, "[check_fd_motion] Motion Frame Parameter Detection support <10 frame\n");
}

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
    b.scene[2].slot[delta_slot] = delta_idx;
}
