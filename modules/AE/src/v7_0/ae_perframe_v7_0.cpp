#include "ae_perframe_v7_0.h"

#include <string.h>

#include "ae_converge_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_exp_result_v7_0.h"
#include "ae_exp_setting.h"
#include "ae_hdr_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_math.h"
#include "ae_smooth_v7_0.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kFaceStateNone = AE_FACE_STATE_NONE;
constexpr int kFaceFailCount = 1;             // fd_cnt: found, fail, trust
constexpr int32_t kFaceFailAfterInit = 1024;
constexpr int32_t kFaceTrackerLost = 10;  // face tracker state that ignores the face-stable flag
constexpr int32_t kGainUnity = AE_GAIN_UNITY;
constexpr int64_t kInverseUnity = 1048576;  // 1024 x 1024: a gain's inverse x1024

// The face metering starts over after an init unless faces already arrived.
void init_fd_info(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    if (s.face.fd_num == 0) {
        ae_v7_0_face_track_state& t = s.face_track;
        t.fd_state = kFaceStateNone;
        t.fd_gain = kGainUnity;
        memset(t.fd_cnt, 0, sizeof t.fd_cnt);
        // A fail count far above any lock limit: the face target starts on its no-face path
        // rather than locking for a face that was never seen.
        t.fd_cnt[kFaceFailCount] = kFaceFailAfterInit;
        t.fd_1stbl = t.fd_2stbl = t.fd_rob = t.fd_ot = t.fd_case = t.fd_rbt = 0;
        memset(t.fd_bx, 0, sizeof t.fd_bx);
        memset(t.fd_by, 0, sizeof t.fd_by);
        memset(t.fd_motion, 0, sizeof t.fd_motion);
        memset(t.fd_pre, 0, sizeof t.fd_pre);
        ae_v7_0_face_link& f = s.nb.target.face;
        f.present = f.lock = f.stable = f.stable_cnt = f.out = 0;
        AE_LOGI("[init_fd_info] init fd info due to no face\n");
    } else {
        AE_LOGI("[init_fd_info] found face after init, keep fd info\n");
    }
    s.common.face_info_pending = 0;
}

// The inverse of the bright-target switch gain over the over-exposure ramp, moved into the
// exposure of entry 4 so that the sensor gain drops while the brightness stays.
void highlit_switch_gain(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_v7_0_target_link& t = s.nb.target;
    const int32_t gain2 = t.hl_gain != 0 ? t.hl_gain : kGainUnity;
    const int32_t b = interpo_one_seg_lin(t.hl_x[0], t.hl_x[1], t.bt_sg_gain, gain2, t.oe);
    // A gain below 1 (0, or a negative one from bad inputs) divides by 1.
    const int64_t d = b >= 1 ? b : 1;
    const uint32_t inverse = static_cast<uint32_t>((d / 2 + kInverseUnity) / d);
    const uint32_t before = s.common.highlight_gain;
    if (!s.common.stable.is_stable || s.common.highlight_gain <= static_cast<uint32_t>(kGainUnity)) {
        s.common.highlight_gain = inverse;
    }
    ae_exp_entry* ne = &s.flow.body.result.entry[AE_EXP_IDX_NE].exp;
    const ae_exp_entry ori = *ne;
    if (s.links.device) {
        apply_switch_gain_v7_0(ne, s.common.highlight_gain, s.links.device, s.links.gains, s.flow.inputs.flicker_hz,
                               s.flow.inputs.iris, 0);
    }
    const ae_exp_entry& st = s.flow.body.stat_exp.entry[AE_EXP_IDX_NE].exp;
    AE_LOGI("[highlit_switch_gain] new_ne:%d/%d/%d ori_ne:%d/%d/%d stat_ne:%d/%d/%d final_bt_sg_gain:%d "
            "pre/cur/final_switch_gain:%d/%d/%d oe:%d\n",
            static_cast<int32_t>(ne->exp), ne->afe, ne->isp, static_cast<int32_t>(ori.exp), ori.afe, ori.isp,
            static_cast<int32_t>(st.exp), st.afe, st.isp, b, before, inverse, s.common.highlight_gain, t.oe);
}

// The convergence state of the frame; a touch that is stable for the first time keeps its luminance.
void update_stable_info(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_touch_link& touch = s.nb.target.touch;
    const int32_t stable = update_converge_state_v7_0(instance, s.metering.stat.cwv_y, s.nb.target.cwr);
    if (stable && s.touch.touch == 1 && touch.stable_y == 0) {
        touch.stable_y = s.touch.toh_y;
        AE_LOGI("[update_stable_info] set touch stable y:%d\n", touch.stable_y);
    }
    touch.meter_word = 0;
}

}  // namespace

void process_ae_perframe_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    if (s.common.face_info_pending) init_fd_info(instance);

    cal_target_probs(instance);
    cal_gyro_v7_0(instance);
    als_flk_detect_ctrl_v7_0(instance);
    img_flk_detect_ctrl_v7_0(instance, s.metering.in.flk_score[0], s.metering.in.flk_score[1], s.metering.in.flk_active);
    get_ae_target_v7_0(instance);
    get_ae_smooth_idx_v7_0(instance, &s.metering.stat.cwv_y, &s.nb.target.cwr, s.common.pending_updates);
    cal_face_tnc_data(instance);
    if (ae_tuning_group_v7_0(instance)->hdr.auto_detect_en == 1) auto_hdr_detect_v7_0(instance);

    cal_ev_comp_v7_0(instance);
    check_iris_change(instance);
    update_algo_ev_setting(instance);
    if (s.nb.target.hl_switch == 1) highlit_switch_gain(instance);
    get_recfg_ev_setting_v7_0(instance);
    update_stable_info(instance);
    check_final_stable(instance);
}

void check_final_stable(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_stable_state& st = s.common.stable;
    st.stable_cnt = st.is_stable ? ae_count_up(st.stable_cnt) : 0;
    st.hdr_stable = !is_hdr_target_mode_v7_0(s.common.target_mode) || s.nb.hdr.stb_state == 1 ? 1 : st.is_stable;

    const int32_t bound = is_pline_idx_at_bound_v7_0(instance);
    const int32_t meter = s.touch.touch == 1 ? 1 : 0;
    if (bound || meter || ae_tuning_group_v7_0(instance)->flow.face_en == 0 || s.face.fd_num == 0 ||
        s.face_track.fd_ot == kFaceTrackerLost) {
        st.face_stable = 1;
        AE_LOGI("[check_fd_stable] ignore fd stable, bound:%d, meter:%d, fd_num:%d, ot_fd:%d\n", bound, meter,
                s.face.fd_num, s.face_track.fd_ot);
    } else {
        st.face_stable = s.nb.target.face.stable;
    }
    st.final_stable = st.hdr_stable && st.face_stable && st.stable_cnt >= s.common.vsync.cycle ? 1 : 0;
    AE_LOGI("[check_final_stable] stable:%d, stable_cnt:%d, hdr%d, fd:%d, final:%d\n", st.is_stable, st.stable_cnt,
            st.hdr_stable, st.face_stable, st.final_stable);
}
