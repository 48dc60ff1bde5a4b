// Records of the colour-sensor assist that live in the core context. Types only.
#ifndef AWB_COLORSENSOR_TYPES_H
#define AWB_COLORSENSOR_TYPES_H

#include <cstdint>

#include "core/toolbox/awb_toolbox.h"
#include "tindle.h"

// Configuration given at construction (72 bytes).
struct cs_ast_config {
    awb_log_flag_func log;
    awb_log_func log2;
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
    int8_t trace_tag;
    int32_t constant[9];
};
static_assert(sizeof(void*) != 8 || sizeof(cs_ast_config) == 72, "the colour-sensor configuration is 72 bytes");

// The XY rotation pair and the eight light boxes (136 bytes).
struct cs_light_geometry {
    int32_t rotation[2];
    awb_box_set boxes;
};
static_assert(sizeof(cs_light_geometry) == 136, "the colour-sensor geometry is 136 bytes");

// Status of the colour-sensor reading.
constexpr int32_t CS_STATUS_VALID = 0;
constexpr int32_t CS_STATUS_DISABLED = 1;  // disabled or tuning incomplete

struct cs_ast_data {
    cs_ast_config config;
    int32_t sensor;
    int8_t enabled;       // the assist works this frame
    int8_t prev_enabled;  // the value seen by the last set-info call
    int32_t status;       // CS_STATUS_*
};

#endif  // AWB_COLORSENSOR_TYPES_H
