// Interim providers of the metering-target operations, until the metering targets are built: the
// target is the tuning's base target; there is no face, no touch and no flicker, so these leave
// the instance's face, touch and flicker state as it is (zero after init).
#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_target_seam.h"

void cal_target_probs(ae_algo_data*) {}

void get_ae_target_v7_0(ae_algo_data* instance) {
    const int32_t target = ae_tuning_group_v7_0(instance)->meter.base_target;
    v7_0_state(instance)->nb.target.cwr = target < 0 ? 0u : target > 4095 ? 4095u : static_cast<uint32_t>(target);
}

void als_flk_detect_ctrl_v7_0(ae_algo_data*) {}

void img_flk_detect_ctrl_v7_0(ae_algo_data*, uint32_t, uint32_t, uint32_t) {}

void set_touch_area_v7_0(ae_algo_data*, const ae_touch_info*, int32_t) {}

void set_fd_area_v7_0(ae_algo_data*, const ae_fd_info*, int32_t) {}

void cal_fd_y_v7_0(ae_algo_data*) {}

int32_t cal_face_tnc_data(ae_algo_data*) { return 1; }

int32_t cal_touch_y_v7_0(ae_algo_data*) { return 1; }
