// One PD window's result as the AF modules keep it (40 bytes): the hybrid's input stage and the
// depth map write and read the same layout.
#pragma once

#include <stdint.h>

struct af_PdWindowResult {
    int32_t kind;
    int32_t x, y, w, h, tag;
    uint16_t dac;
    uint16_t confidence;
    int32_t pd_value;
    int32_t saturation;
    int32_t ext_curve_range;
};
static_assert(sizeof(af_PdWindowResult) == 40, "af_PdWindowResult size");
