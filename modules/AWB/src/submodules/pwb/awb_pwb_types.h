// Records of the preference white-balance sub-module that live in the core context. Types only.
#ifndef AWB_PWB_TYPES_H
#define AWB_PWB_TYPES_H

#include <cstdint>

#include "core/toolbox/awb_toolbox.h"
#include "tindle.h"

// Configuration given at construction (16 bytes).
struct awb_pwb_config {
    awb_log_flag_func log;
    awb_log_func err_log;
};

// Statistic reference (40 bytes): the rotation pair and the XY bounds per light index.
struct awb_pwb_stat_ref {
    int32_t rotation[2];
    int32_t bound[8];
};

struct awb_pwb_ctx {
    awb_pwb_config config;
    int32_t sensor;
    int32_t param[2];
    awb_pwb_stat_ref stat_ref;
    awb_gain_triple default_gain;      // the gain of the manual mode
    awb_gain_triple target_gain;       // what the sub-module proposes
    awb_gain_triple temperature_gain;  // of the last manual colour-temperature request
    int32_t manual_area[4];            // x upper, x lower, y upper, y lower
};

#endif  // AWB_PWB_TYPES_H
