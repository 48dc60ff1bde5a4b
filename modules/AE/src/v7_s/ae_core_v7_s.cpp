// The per-frame core of platform v7_s, in its own unit: the flows reach it through the variant
// seam alone, so a build that stands in for it links the rest of the platform without it.
#include "ae_cntrl_meter_v7_s.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_hdr_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_meter_v7_s.h"
#include "ae_perframe_v7_s.h"
#include "ae_smooth_v7_s.h"
#include "ae_targets_v7_0.h"
#include "ae_tone_curve_v7_s.h"

namespace {

// The face weighting's size and location start over on every frame without a face.
void init_cae_info(ae_v7_0_state& s) {
    if (s.nb.v7_s.cntrl.face == 0) {
        s.face_track.target.size_ratio = 0;
        s.face_track.target.loc_ratio = 0;
        AE_LOGI("[init_cae_info] init fd info due to no face\n");
    } else {
        AE_LOGI("[init_cae_info] found face after init, keep fd info\n");
    }
}

// The stable state of the frame, from the converged result the smoothing kept; a touch that is
// stable for the first time keeps its luminance, and a stable frame takes no exposure step.
void update_stable_info(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    if (update_stable_state_v7_s(instance, s.metering.stat.cwv_y, s.nb.target.cwr, s.smooth.v7_s.converged) == 0) return;
    ae_v7_0_touch_link& touch = s.nb.target.touch;
    if (s.touch.touch == 1 && touch.stable_y == 0) {
        touch.stable_y = s.touch.toh_y;
        AE_LOGI("[update_stable_info] set touch stable y:%d\n", touch.stable_y);
    }
    s.smooth.delta = 0;
}

}  // namespace

void process_ae_perframe_v7_s(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    init_cae_info(s);
    als_flk_detect_ctrl_v7_0(instance);
    img_flk_detect_ctrl_v7_0(instance, s.metering.in.flk_score[0], s.metering.in.flk_score[1], s.metering.in.flk_active);
    get_ae_target_preprocess(instance);
    cal_cntrl_meter_v7_s(instance);
    // The pending-result count is the smoother's cycle: what the sensor has not shown yet.
    get_ae_smooth_v7_s(instance, &s.metering.stat.cwv_y, &s.nb.target.cwr, s.common.pending_updates);
    if (s.touch.touch == 0) get_ae_tone_curve(instance);
    if (ae_tuning_group_v7_0(instance)->hdr.auto_detect_en == 1) auto_hdr_detect_v7_0(instance);
    check_iris_change_v7_s(instance);
    update_stable_info(instance);
    check_final_stable_v2(instance);
}
