// Records of the preference white-balance sub-module that live in the core context. Types only.
#ifndef AWB_PWB_TYPES_H
#define AWB_PWB_TYPES_H

#include <cstdint>

#include "tindle.h"
#include "toolbox/awb_toolbox.h"

// Configuration given at construction.
struct awb_pwb_config {
    awb_log_flag_func log;
    awb_log_func err_log;
    int32_t sensor;  // the sensor index the record's lines print
};

// Statistic reference (40 bytes): the rotation pair, then x bound A, x bound B, y bound A and
// y bound B, each with one entry per light index (0, 1).
struct awb_pwb_stat_ref {
    int32_t rotation[2];
    int32_t bound[8];
};
static_assert(sizeof(awb_pwb_stat_ref) == 40, "the statistic reference is 40 bytes");

// Light entries of the manual estimate: 0 and 1 (the neutral and the reference light).
constexpr int32_t AWB_PWB_LIGHTS = 2;

struct awb_pwb_ctx {
    int32_t sensor;  // printed by the sub-module's error lines
    int32_t config_sensor;  // the configuration's sensor index, taken by init
    int32_t log_id;  // first argument of the log callback
    awb_log_flag_func log;
    awb_log_func err_log;
    int32_t neutral_count;
    int32_t reference_count;
    int32_t total;
    awb_gain_triple default_gain;  // taken when few blocks are found
    awb_gain_triple neutral_gain;
    awb_gain_triple reference_gain;  // of the reference colour clamped into its box
    int32_t mode;                    // the manual mode of the frame
    awb_xy_point reference_xy;
    awb_xy_point clamped_xy;
    awb_gain_triple temperature_gain;  // of the last manual colour-temperature request
    int32_t temperature;               // K, 2000..10000
    awb_xy_point temperature_xy;
    int32_t half_size[2];  // of the manual area, x and y
    int32_t reference_index;
    int32_t neutral_index;
    int32_t param[2];  // the manual tuning's two words; kept, not read here
    int32_t rotation[2];
    int32_t x_bound_a[AWB_PWB_LIGHTS];
    int32_t x_bound_b[AWB_PWB_LIGHTS];
    int32_t y_bound_a[AWB_PWB_LIGHTS];
    int32_t y_bound_b[AWB_PWB_LIGHTS];
    int32_t sum_r[AWB_PWB_LIGHTS];
    int32_t sum_g[AWB_PWB_LIGHTS];
    int32_t sum_b[AWB_PWB_LIGHTS];
    int32_t wpb[AWB_PWB_LIGHTS];  // weighted block count, the divisor of the sums
    int32_t pb[AWB_PWB_LIGHTS];   // block count
    int32_t knot[6];              // colour temperatures of the light-area request, K
    awb_gain_triple knot_gain[6];
    int32_t reference_area[4];  // x upper, x lower, y upper, y lower
    int32_t block_threshold;    // blocks the neutral light needs on its own
    awb_gain_triple target_gain;
    awb_gain_triple target_copy;
    int32_t manual_area[4];  // x upper, x lower, y upper, y lower
};

#endif  // AWB_PWB_TYPES_H
