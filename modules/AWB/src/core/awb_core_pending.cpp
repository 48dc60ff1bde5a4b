// Interim estimation core until its steps are built: each call advances the estimation by one
// step with the sub-modules' notify events, step 0 takes the frame's statistic (and gives an
// internal buffer straight back), and the estimate stays neutral (every target gain 512).
#include <cstring>

#include "base/awb_front_services.h"
#include "base/awb_result.h"
#include "core/awb_core_services.h"
#include "submodules/awb_submodule_calls.h"

namespace {

constexpr awb_gain_triple kUnitGain = {512, 512, 512};

void set_neutral_target(awb_core_data* core) {
    core->sub.core.target = {kUnitGain, kUnitGain, kUnitGain};
}

}  // namespace

int32_t set_awb_input(awb_core_data* core, const awb_input_t* in) {
    awb_stat_buf_desc desc;
    std::memset(&desc, 0, sizeof(desc));
    bool held = bufmgr_get_latest_buf(core->sensor, &desc) == 0;
    // A one-shot call that names its own statistic reads that one, not an internal buffer.
    if (held && in->streaming == 0 && in->stat != nullptr) {
        bufmgr_release_buf(core->sensor, &desc);
        held = false;
    }
    if (!held) {
        if (in->stat == nullptr) {
            if (core->err_log != nullptr) {
                core->err_log("[%d][%s] Err: %5d:, %s", core->sensor, "set_awb_input", 619,
                              "E_LIBTINDLE_STATISTIC_ERROR");
            }
            return E_LIBTINDLE_STATISTIC_ERROR;
        }
        return 0;
    }
    bufmgr_release_buf(core->sensor, &desc);
    return 0;
}

int32_t awb_core_process(int32_t sensor, const awb_input_t* in) {
    awb_core_data* core = awb_get_core_data(sensor);
    int32_t& state = core->sub.core.core_state;
    switch (state) {
        case AWB_CORE_STEP_INPUT: {
            awb_submodule_notify(sensor, 1);
            const int32_t result = set_awb_input(core, in);
            if (result != 0) return result;
            break;
        }
        case AWB_CORE_STEP_SIDE_INFO:
            awb_submodule_notify(sensor, 2);
            break;
        case AWB_CORE_STEP_FRAME_STAT:
            awb_submodule_notify(sensor, 3);
            break;
        case AWB_CORE_STEP_LIGHT:
            awb_submodule_notify(sensor, 4);
            awb_submodule_notify(sensor, 5);
            awb_submodule_notify(sensor, 6);
            set_neutral_target(core);
            break;
        default:
            return 0;
    }
    ++state;
    return 0;
}

int32_t mwb_core_process(int32_t sensor, const awb_input_t* in) {
    awb_core_data* core = awb_get_core_data(sensor);
    int32_t& state = core->sub.core.core_state;
    if (state == AWB_CORE_STEP_INPUT) {
        const int32_t result = set_awb_input(core, in);
        if (result != 0) return result;
        state = AWB_CORE_STEP_LIGHT;
    } else if (state == AWB_CORE_STEP_LIGHT) {
        core->sub.pwb.target_gain = core->sub.pwb.default_gain;
        set_neutral_target(core);
        state = AWB_CORE_DONE;
    }
    return 0;
}

int32_t mwb_get_light_area(int32_t, awb_pwb_ctx* pwb, int32_t cct) {
    pwb->temperature_gain = kUnitGain;
    std::memset(pwb->manual_area, 0, sizeof(pwb->manual_area));
    (void)cct;
    return 0;
}

void hdr_wb_copy_se_output(int32_t) {}

void hdr_wb_smooth_se_gain(int32_t) {}

void hdr_wb_convert_se_gain(int32_t, int32_t, awb_gain_triple out[6]) {
    for (int i = 0; i < 6; ++i) out[i] = kUnitGain;
}

void hdr_wb_print_mode(int32_t) {}

void hdr_wb_protect(int32_t, const awb_gain_triple*, awb_gain_triple*, int32_t slope[3]) {
    slope[0] = slope[1] = slope[2] = 0;
}

void awb_reset_gain_info(awb_gain_info* info) {
    std::memset(info, 0, sizeof(*info));
    info->head = -1;
    info->tail = -1;
    for (awb_gain_info_entry& e : info->entry) e.gain[0] = e.gain[1] = kUnitGain;
}

int32_t awb_clear_tuning_copy(int32_t sensor) { return awb_get_submodule_data(sensor) == nullptr ? -1 : 0; }

int32_t awb_clear_light_area(awb_submodule_area*) { return 0; }

int32_t awb_setup_light_area(awb_submodule_area* area, int32_t) { return area == nullptr ? -1 : 0; }

int32_t awb_copy_light_area_param(awb_submodule_area*, int32_t) { return 0; }

void awb_shrink_light_area(awb_core_data*) {}

int32_t awb_build_block_distance_table(awb_submodule_area*) { return 0; }

int32_t get_preset_weight_tbl(awb_core_data* core) { return core == nullptr ? AWB_E_NOT_SUPPORTED : 0; }

int32_t get_roi_weight_tbl(awb_core_data* core) { return core == nullptr ? AWB_E_NOT_SUPPORTED : 0; }

void cal_illum_update_property(awb_core_data*) {}

int32_t awb_stat_convert_dump(awb_core_data*, const awb_stat_buffer_ref*, int32_t, int32_t) { return 0; }
