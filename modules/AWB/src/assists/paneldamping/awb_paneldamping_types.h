// Records of the panel-damping sub-module that live in the core context. Types only.
#ifndef AWB_PANELDAMPING_TYPES_H
#define AWB_PANELDAMPING_TYPES_H

#include <cstddef>
#include <cstdint>

#include "tindle.h"
#include "toolbox/awb_toolbox.h"

// Configuration given at construction (56 bytes): the callbacks, nine constants and the sensor
// index. Of the constants the step reads c5 (the speed at full convergence) and c6, c8, c9 (the
// LV limit lies in [c6 * c8, c6 * c9]).
struct awb_pdamp_config {
    awb_log_flag_func log;
    awb_log_func err_log;
    int32_t constant[9];  // c4..c12
    int32_t sensor;       // the sensor index the record's lines print
};
static_assert(sizeof(void*) != 8 || sizeof(awb_pdamp_config) == 56, "the panel-damping configuration is 56 bytes");

// Parameters (136 bytes): the panel-damping tuning (its first 28 words), the calibration XY point
// and the default smoothing speed.
constexpr int32_t AWB_PDAMP_PARAM_WORDS = 34;
struct awb_pdamp_param {
    int32_t enable;
    int32_t p0_low, p0_high;  // P0 is 0 at p0_low percent of b and 100 at p0_high
    int32_t reweight_low, reweight_high;
    int32_t rep0_low, rep0_high;
    int32_t lv_limit;
    int32_t trigger_diff;
    int32_t trigger_rgain;
    int32_t ramp_diff;
    int32_t xy_low, xy_high;
    int32_t strength_low, strength_high;
    int32_t speed_low, speed_high;
    int32_t sat_low, sat_high;
    int32_t sat_p_low, sat_p_high;
    int32_t word_21_27[7];
    int32_t cal_x, cal_y;
    int32_t word_30_32[3];
    int32_t default_speed;
};
static_assert(sizeof(awb_pdamp_param) == AWB_PDAMP_PARAM_WORDS * 4, "the panel-damping parameters are 136 bytes");
static_assert(offsetof(awb_pdamp_param, sat_p_high) == 80, "pdamp sat_p_high");
static_assert(offsetof(awb_pdamp_param, cal_x) == 112, "pdamp cal_x");
static_assert(offsetof(awb_pdamp_param, default_speed) == 132, "pdamp default_speed");

// Per-frame input (16 bytes).
struct awb_pdamp_input {
    int8_t log_flag;  // non-zero: the step logs
    int32_t lv;
    int32_t lv2;    // kept, not read by the step
    int32_t scale;  // percent s of the re-weighting knots
};
static_assert(sizeof(awb_pdamp_input) == 16, "the panel-damping input is 16 bytes");

// The damping step: 60 bytes in, 28 bytes out.
struct awb_pdamp_step_in {
    awb_gain_triple damped_gain;  // what the step put out last, as the estimate now holds it
    awb_gain_triple wb_gain;      // the gain the frame's sums are taken under
    int32_t sum[3];               // the frame's R, G, B sums
    awb_xy_point xy;              // the frame's point
    int32_t pixels;               // the count the sums are over
    int32_t bright_ref;           // b: P0's knots are percents of it
    int32_t bright_p0;            // bp
    int32_t bright_reweight;      // br
};
static_assert(sizeof(awb_pdamp_step_in) == 60, "the damping step takes 60 bytes");
struct awb_pdamp_step_out {
    awb_gain_triple gain;  // the damped gain
    int32_t sat_ratio;     // saturation kept, 0..100
    int32_t speed;         // the smoothing speed to use
    int32_t xy_distance;
    int32_t panel_prob;  // P; 0 while disabled
};
static_assert(sizeof(awb_pdamp_step_out) == 28, "the damping result is 28 bytes");

// Result of the damping step when no damping applies.
constexpr int32_t PDAMP_NOT_APPLIED = 1;

// Frames of the luminance window.
constexpr int32_t AWB_PDAMP_WINDOW = 10;

struct awb_pdamp_ctx {
    int32_t sensor;  // -1 after uninit
    int32_t config_sensor;  // the configuration's sensor index, taken by init
    awb_log_flag_func log;
    awb_log_func err_log;
    int32_t enable;
    int32_t constant[9];  // c4..c12
    awb_pdamp_input input;
    int32_t param[AWB_PDAMP_PARAM_WORDS];  // T0..T33
    // The state init clears, from the frame gain to br.
    awb_gain_triple frame_gain;
    awb_gain_triple prev_frame_gain;
    int32_t y[AWB_PDAMP_WINDOW + 1];  // luminance history Y[1..10]; Y[0] unused
    int32_t y_diff;
    int32_t rgain_change;  // percent
    int32_t xy_distance;
    int32_t count;  // frames in the window, 0..10
    int32_t trigger;
    int32_t p0;
    int32_t rep0;
    int32_t p1;
    int32_t p;
    int32_t bright_ref;
    int32_t bright_p0;
    int32_t bright_reweight;
    int32_t sat_ratio;
    int32_t speed;
};

#endif  // AWB_PANELDAMPING_TYPES_H
