/*
 * Binds the shared face stability core to the v7_0 instance state. Each ring pusher, the window
 * step and the scene push build a fresh input bundle from the state and hand it to the core. The
 * decision gets the same bundle plus luminance figures, and its outcome is written into the face
 * track state, which the face target later receives by address.
 */
#include "ae_face_stability_v7_0.h"

#include "ae_face_stability.h"

#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_targets_v7_0.h"

namespace {

// Case numbers and unstable codes of the decision.
constexpr int32_t kCaseGyro = 2, kCaseAcc = 3, kCaseMotion = 4, kCaseScene = 5, kCaseType2 = 6, kCaseType2Robust = 62,
                  kCaseFrontFail = 72, kCaseFrontRobust = 71, kCaseSide = 8, kCaseSideKeep = 999;
// A robust frame stores 0 as its code, so these must stay non-zero for the side-keep test to tell
// the two apart.
constexpr int32_t kCodeGyro = 6, kCodeAcc = 7, kCodeMotion = 2, kCodeScene = 31, kCodeType2 = 1, kCodeFront = 5;

ae_v7_0_state& st(ae_algo_data* instance) { return *v7_0_state(instance); }

// The stability inputs of the v7_0 state.
ae_face_stb_in stb_in(ae_algo_data* instance) {
    ae_v7_0_state& s = st(instance);
    return {&s.face_track.stb, &s.face_track.area, &ae_tuning_group_v7_0(instance)->face, s.face_track.fd_state,
            s.metering.bv.real_x1000, s.smooth.gyro, s.smooth.motion.acc_motion};
}

}  // namespace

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

void not_robust(ae_v7_0_face_track_state& f, int32_t code, int32_t fd_case) {
    f.fd_rob = 0;
    f.fd_rbt = 0;
    f.fd_ot = code;
    f.fd_case = fd_case;
}

// Leaves fd_rbt as it stands, while not_robust zeroes it, so the count survives consecutive robust
// frames.
void robust(ae_v7_0_face_track_state& f, int32_t fd_case) {
    f.fd_rob = 1;
    f.fd_ot = 0;
    f.fd_case = fd_case;
}

}  // namespace

int32_t fdy_robust_handle(ae_algo_data* instance, const ae_fdy_robust_in* in) {
    ae_v7_0_state& s = st(instance);
    ae_v7_0_face_track_state& f = s.face_track;
    // A reference, so assignments below persist in fd_rsv[0] and feed the next call's decision;
    // outcomes that don't assign it keep the older luminance.
    int32_t& reserve = f.fd_rsv[0];
    const ae_fdy_decide_in d = {stb_in(instance), instance->log2_table, static_cast<int32_t>(s.metering.stat.cwv_y),
                                f.fd_1stbl, in->fdy, in->prev_cur_fdy, reserve, in->prev2_first_id, 0, true};
    switch (ae_fdy_decide(d)) {
    case AE_FDY_GYRO: not_robust(f, kCodeGyro, kCaseGyro); return 0;
    case AE_FDY_ACC: not_robust(f, kCodeAcc, kCaseAcc); return 0;
    case AE_FDY_MOTION: not_robust(f, kCodeMotion, kCaseMotion); return 0;
    case AE_FDY_SCENE: not_robust(f, kCodeScene, kCaseScene); return 0;
    case AE_FDY_TYPE2_ROBUST:
        reserve = in->fdy;
        robust(f, kCaseType2Robust);
        return 1;
    // Unlike the other failures, this one still stores the frame's luminance as the reserve.
    case AE_FDY_TYPE2_FAIL:
        reserve = in->fdy;
        not_robust(f, kCodeType2, kCaseType2);
        return 0;
    case AE_FDY_FRONT_FAIL: not_robust(f, kCodeFront, kCaseFrontFail); return 0;
    case AE_FDY_FRONT_ROBUST:
        reserve = in->fdy;
        robust(f, kCaseFrontRobust);
        return 1;
    // Repeats the standing verdict and changes only the case number: after a gyro failure fd_rob
    // is 0 and fd_ot is 6, so it returns 0.
    case AE_FDY_SIDE_KEEP:
        f.fd_case = kCaseSideKeep;
        return f.fd_rob == 1 && f.fd_ot == 0 ? 1 : 0;
    // Leaves the switch for the shared robust tail; a new outcome without its own case would also
    // land there and count as robust.
    case AE_FDY_SIDE_ROBUST: break;
    }
    reserve = in->fdy;
    robust(f, kCaseSide);
    return 1;
}
