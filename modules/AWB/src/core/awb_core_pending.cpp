// Interim parts of the estimation core until they are built: the preference colour keeps the
// estimate neutral (every target gain 512), manual white balance and the HDR short-exposure
// output are neutral, and the light-area table is not built.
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

void calc_prefer_color_v20(awb_core_data* core) { set_neutral_target(core); }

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

int32_t awb_clear_light_area(awb_submodule_area*) { return 0; }

int32_t awb_setup_light_area(awb_submodule_area* area, int32_t) { return area == nullptr ? -1 : 0; }

int32_t awb_copy_light_area_param(awb_submodule_area*, int32_t) { return 0; }
