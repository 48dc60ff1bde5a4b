// Records of the panel-damping sub-module that live in the core context. Types only.
#ifndef AWB_PANELDAMPING_TYPES_H
#define AWB_PANELDAMPING_TYPES_H

#include <cstdint>

#include "core/toolbox/awb_toolbox.h"
#include "tindle.h"

// Configuration given at construction (56 bytes).
struct awb_pdamp_config {
    awb_log_flag_func log;
    awb_log_func err_log;
    int32_t constant[9];
};
static_assert(sizeof(void*) != 8 || sizeof(awb_pdamp_config) == 56, "the panel-damping configuration is 56 bytes");

// Parameters (136 bytes): words 0..27 the panel-damping tuning, 28 and 29 the calibration XY
// point, 33 the default smoothing speed.
struct awb_pdamp_param {
    int32_t word[34];
};

// Per-frame input (16 bytes).
struct awb_pdamp_input {
    int32_t log_flag;
    int32_t lv;
    int32_t lv_plus_40;
    int32_t zero;
};

// The damping step: 60 bytes in, 28 bytes out.
struct awb_pdamp_step_in {
    int32_t word[15];
};
struct awb_pdamp_step_out {
    awb_gain_triple gain;  // the damped gain
    int32_t word3;
    int32_t speed;         // the smoothing speed to use
    int32_t word[2];
};
static_assert(sizeof(awb_pdamp_step_out) == 28, "the damping result is 28 bytes");

// Result of the damping step when no damping applies.
constexpr int32_t PDAMP_NOT_APPLIED = 1;

struct awb_pdamp_ctx {
    awb_pdamp_config config;
    int32_t sensor;
    awb_pdamp_param param;
    awb_pdamp_input input;
};

#endif  // AWB_PANELDAMPING_TYPES_H
