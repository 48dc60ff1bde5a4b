// Interim parts of the estimation core until they are built: the HDR short-exposure output is
// neutral, and the light-area table is not built.
#include <cstring>

#include "base/awb_front_services.h"
#include "base/awb_result.h"
#include "core/awb_core_services.h"
#include "submodules/awb_submodule_calls.h"

namespace {

constexpr awb_gain_triple kUnitGain = {512, 512, 512};

}  // namespace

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
