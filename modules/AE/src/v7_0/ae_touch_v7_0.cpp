// Touch (spot) metering, platform v7_0 (and v7_s): the host's touch windows on the AAO grid, their
// weighted luminance every frame, the reset when the scene leaves the luminance the touch exposure
// settled at, and the touch CWR.

#include "ae_area.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_exp_log.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

void set_touch_area_v7_0(ae_algo_data* instance, ae_touch_info* touch, int32_t domain) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_size_pair tg = {static_cast<uint32_t>(s.ctrl.tg_size[0]), static_cast<uint32_t>(s.ctrl.tg_size[1])};
    const ae_touch_area_io io = {&s.touch, "set_touch_area_v7_0", domain == AE_TOUCH_DOMAIN_TG ? &tg : nullptr,
                                 static_cast<uint32_t>(s.common.aao_w), static_cast<uint32_t>(s.common.aao_h), &s.nb.target.touch.stable_y,
                                 &s.nb.target.touch.meter_word};
    touch_area_set(*ae_tuning_group_v7_0(instance), io, touch);
}

int32_t cal_touch_y_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    if (s.touch.touch == 0) return 1;
    const uint8_t* aao = s.stat_links.main.aao;
    // The windows were mapped on the grid of the init; the statistics' grid bounds the reads.
    const int32_t cols = aao ? aao[AE_AAO_GRID_W] : 0;
    const int32_t rows = aao ? aao[AE_AAO_GRID_H] : 0;
    const ae_block_plane y = {aao ? aao + AE_AAO_PLANE_Y : nullptr, 4u * AE_AAO_BLOCK_MAX, 4u, cols, cols, rows};
    touch_y_measure(&s.touch, "cal_touch_y_v7_0", y);
    return 1;
}

int32_t check_touch_reset_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    return touch_reset(*ae_tuning_group_v7_0(instance), &s.touch, "check_touch_reset_v7_0", s.nb.target.touch.stable_y,
                       s.common.evc.ev_comp, s.face.fd_num);
}

int32_t check_touch_target_v7_0(ae_algo_data* instance, int32_t normal, int32_t* touch_cwr) {
    ae_v7_0_state& s = *v7_0_state(instance);
    // The v7 platforms keep no HDR metering of their own (their HDR steps leave 4-cell mVHDR out):
    // in HDR mode 6 their HDR BV and CW value are the frame's, as for the face target.
    return touch_target(*ae_tuning_group_v7_0(instance), s.touch, &s.nb.target.own.info.prob, "check_touch_target_v7_0",
                        s.meter.base_target, s.metering.bv.real_x1000, s.metering.stat.cwv_y, normal, touch_cwr);
}
