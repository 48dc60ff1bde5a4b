#include "awb_core_double.h"

#include <cstring>

#include "base/awb_slot.h"
#include "core/awb_core_services.h"

namespace core_double {

std::vector<Step>& steps() {
    static std::vector<Step> s;
    return s;
}

std::deque<int32_t>& script() {
    static std::deque<int32_t> s;
    return s;
}

// Both containers outlive a test, so without this call leftover results would drive the next
// test's steps.
void reset() {
    steps().clear();
    script().clear();
}

}  // namespace core_double

namespace {

constexpr awb_gain_triple kUnitGain = {512, 512, 512};

// The sensor must have core data, as the pointer is dereferenced unchecked.
int32_t scripted_step(int32_t sensor, bool manual) {
    int32_t& state = awb_get_core_data(sensor)->sub.core.core_state;
    // Logged before the state moves, so failing steps are recorded too, with the state they found.
    core_double::steps().push_back({manual, state});
    int32_t result = 0;
    if (!core_double::script().empty()) {
        result = core_double::script().front();
        core_double::script().pop_front();
    }
    if (result < 0) return result;
    // The manual jump applies only from the input step; a state at or past AWB_CORE_DONE stays
    // put, though the call is still logged and uses up a result.
    if (state < AWB_CORE_DONE) state = manual && state == AWB_CORE_STEP_INPUT ? AWB_CORE_STEP_LIGHT : state + 1;
    return result;
}

}  // namespace

int32_t awb_core_process(int32_t sensor, const awb_input_t*) { return scripted_step(sensor, false); }
int32_t mwb_core_process(int32_t sensor, const awb_input_t*) { return scripted_step(sensor, true); }
int32_t set_awb_input(awb_core_data*, const awb_input_t*) { return 0; }

int32_t mwb_get_light_area(int32_t, awb_pwb_ctx* pwb, int32_t) {
    pwb->temperature_gain = kUnitGain;
    return 0;
}

void hdr_wb_copy_se_output(awb_core_data*) {}
void hdr_wb_smooth_se_gain(awb_core_data*) {}
void hdr_wb_convert_se_gain(awb_core_data*, int32_t, awb_gain_triple out[6]) {
    for (int i = 0; i < 6; ++i) out[i] = kUnitGain;
}
void hdr_wb_print_mode(awb_core_data*) {}
void hdr_wb_protect(awb_core_data*, const awb_gain_triple*, awb_gain_triple*, int32_t slope[3]) {
    slope[0] = slope[1] = slope[2] = 0;
}

void awb_reset_gain_info(awb_gain_info* info) {
    std::memset(info, 0, sizeof(*info));
    // Must follow the memset, which would leave both indices at 0.
    info->head = info->tail = -1;
    for (awb_gain_info_entry& e : info->entry) e.gain[0] = e.gain[1] = kUnitGain;
}
int32_t awb_clear_tuning_copy(int32_t sensor) { return awb_get_submodule_data(sensor) == nullptr ? -1 : 0; }
int32_t awb_clear_light_area(awb_submodule_area*) { return 0; }
void awb_clear_setup_blocks(awb_submodule_area*) {}
int32_t awb_setup_extra_colors(awb_submodule_area* area) { return area == nullptr ? -1 : 0; }
void awb_copy_temporal_predictor(awb_submodule_area*) {}
int32_t awb_setup_light_area(awb_submodule_area* area, int32_t) { return area == nullptr ? -1 : 0; }
int32_t awb_copy_light_area_param(awb_submodule_area*, int32_t) { return 0; }
void awb_shrink_light_area(awb_core_data*) {}
int32_t awb_build_block_distance_table(awb_submodule_area*) { return 0; }
int32_t get_preset_weight_tbl(awb_core_data* core) { return core == nullptr ? AWB_E_NOT_SUPPORTED : 0; }
int32_t get_roi_weight_tbl(awb_core_data* core) { return core == nullptr ? AWB_E_NOT_SUPPORTED : 0; }
void cal_illum_update_property(awb_core_data*) {}
int32_t awb_stat_convert_dump(awb_core_data*, const awb_stat_buffer_ref*, int32_t, int32_t) { return 0; }
