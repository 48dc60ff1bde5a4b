// The colour-sensor tuning (awb_colorsensor_Param, 24,316 bytes) under its names: the colour-sensor
// assist reads its copy of the record through this view, word by name, never by byte offset. The
// NVRAM block carries the revision word and the head of this layout (up to the IR descriptor).
// Every table is int32, little-endian, as the tuning tools write it.
#ifndef AWB_COLORSENSOR_VIEW_H
#define AWB_COLORSENSOR_VIEW_H

#include <cstddef>
#include <cstdint>

#include "awb_param_Records.h"

// Distances t0..t2 from a neutral point and the reductions t3..t5 a block's confidence takes at
// them.
struct awb_cs_distance {
    int32_t distance[3];
    int32_t reduction[3];
};

// One LV row of the P2 table: nine lux knots, then the value at each.
struct awb_cs_p2_row {
    int32_t lux_knots[9];
    int32_t values[9];
};

// One row of the CCT-to-neutral table: the colour temperature for the main and for the inverse
// sensor, then the neutral point both stand for.
struct awb_cs_neutral_row {
    int32_t cct[2];
    int32_t xr;
    int32_t yr;
};

// One light's likelihood entry: a {margin, low, high} triple each for the colour temperature, the
// IR and the lux of the main sensor.
struct awb_cs_likelihood {
    int32_t cct[3];
    int32_t ir[3];
    int32_t lux[3];
};

// The colour-temperature/Duv table: ten ascending colour-temperature knots, then per IR level
// (L, M, H) the Duv centre, inner tolerance and outer tolerance rows (Duv x 10,000).
struct awb_cs_duv_level {
    int32_t centre[10];
    int32_t inner[10];
    int32_t outer[10];
};
struct awb_cs_cct_duv_table {
    int32_t cct_knots[10];
    awb_cs_duv_level level[3];
};

// One special-scene entry, words w0..w11: the colour-temperature margin w0 with its low w1 and
// high w2; the IR margin and ramp switch w3; the colour temperature x 10,000 low w4, high w5 and
// ramp switch w6; the IR low w7 and high w8; the LV margin and ramp switch w9 with its low w10 and
// high w11.
struct awb_cs_special_scene {
    int32_t cct_margin;
    int32_t cct_low;
    int32_t cct_high;
    int32_t ir_margin;
    int32_t cct10k_low;
    int32_t cct10k_high;
    int32_t cct10k_switch;
    int32_t ir_low;
    int32_t ir_high;
    int32_t lv_margin;
    int32_t lv_low;
    int32_t lv_high;
};

// A double-CS factor: its maximum and the two knots it moves between.
struct awb_cs_factor {
    int32_t max;
    int32_t knots[2];
};

// The queue entry thresholds of the double-CS temporal queue (each a strict upper bound).
struct awb_cs_queue_thresholds {
    int32_t cct_diff;
    int32_t ir_conf_diff;
    int32_t lv_diff;
    int32_t r_value;
};

// The ratio tables' rows: 23 values on the LV-index axis 0, 10, .., 220 (LV -4.0 .. 18.0); rows by
// IR_scaled 0, 10, .., 90 or, in their IR-level form, by IR level 0..2.
constexpr int32_t AWB_CS_RATIO_ROWS = 10;
constexpr int32_t AWB_CS_LV_POINTS = 23;
constexpr int32_t AWB_CS_LIGHTS = 8;
// The likelihood entries: the eight lights, then eight more that only the extra colours ask for.
constexpr int32_t AWB_CS_LIKELIHOOD_ENTRIES = 16;

// What the NVRAM block carries after its revision word: the record up to the IR descriptor.
struct awb_colorsensor_head {
    int32_t enable;  // 1 turns the assist on (only the low byte counts)
    int32_t main_strength_knots[2];  // P of the main sensor mapped to a strength 0..100
    awb_cs_distance main_distance;   // against the main sensor's neutral point
    int32_t p0_cct_knots[30];
    int32_t p0_table[10][30];  // rows IR_scaled 0, 10, .., 90; a value per P0 knot
    int32_t p1_cct_knots[30];
    int32_t p1_table[26][30];  // rows Duv index 0, 10, .., 250; a value per P1 knot
    awb_cs_p2_row p2_table[19];  // rows LV 0, 10, .., 180
    int32_t daylight_ratio[AWB_CS_RATIO_ROWS][AWB_CS_LIGHTS][AWB_CS_LV_POINTS];
    int32_t sta_gain_ratio[AWB_CS_RATIO_ROWS][AWB_CS_LIGHTS][AWB_CS_LV_POINTS];
    int32_t p5_ratio[AWB_CS_RATIO_ROWS][AWB_CS_LV_POINTS];
    awb_cs_neutral_row cct_to_neutral[7];  // ascending in colour temperature
    int32_t post_light_ratio[11];          // on r 0, 10, .., 100
    int32_t cs_ir_scaling_factor;          // divisor of the IR value; 0: no IR configuration
    awb_cs_likelihood light_likelihood[AWB_CS_LIKELIHOOD_ENTRIES];
};

struct awb_colorsensor_View {
    awb_colorsensor_head head;
    int32_t ir_descriptor[3];  // IR levels L, M, H of the main sensor
    int32_t p2_lv_diff[9];     // on the LV difference 0, 10, .., 80
    awb_cs_cct_duv_table cct_duv_table;
    awb_cs_special_scene special_scene[16];
    int32_t enable_double_cs;  // 1 when an inverse sensor is fitted
    awb_cs_factor double_p0;
    int32_t inv_strength_knots[2];  // the inverse confidence mapped to a strength 0..100
    awb_cs_distance inv_distance;   // against the inverse sensor's neutral point
    int32_t inv_ir_descriptor[3];   // IR levels L, M, H of the inverse sensor
    awb_cs_cct_duv_table inv_cct_duv_table;
    awb_cs_factor double_p1a;
    int32_t word_6007_6008[2];
    awb_cs_distance list_distance;  // against the list statistic
    awb_cs_factor double_p1b;
    int32_t list_mode;  // 1 median, else mean
    awb_cs_factor double_p2;
    awb_cs_factor double_p3;
    awb_cs_factor double_p4;
    awb_cs_factor double_p5;
    awb_cs_queue_thresholds queue_thresholds;
    int32_t p6_cct_knots[10];
    int32_t p6_table[3][10];  // rows IR level 0..2; a value per P6 knot
    int32_t p1_lut_mod;       // 1 selects the IR-level form of P1
    int32_t dlp_lut_mode;     // 1 selects the IR-level rows of the daylight ratio table
    int32_t sta_gain_lut_mode;  // 1 selects the IR-level rows of the statistic-gain ratio table
    int32_t p5_lut_mode;        // 1 selects the IR-level rows of the P5 ratio table
};

static_assert(sizeof(awb_colorsensor_head) == 22340, "the colour-sensor head ends at the IR descriptor");
static_assert(offsetof(awb_colorsensor_head, main_strength_knots) == 4, "colorsensor.main_strength_knots");
static_assert(offsetof(awb_colorsensor_head, main_distance) == 12, "colorsensor.main_distance");
static_assert(offsetof(awb_colorsensor_head, p0_cct_knots) == 36, "colorsensor.p0_cct_knots");
static_assert(offsetof(awb_colorsensor_head, p0_table) == 156, "colorsensor.p0_table");
static_assert(offsetof(awb_colorsensor_head, p1_cct_knots) == 1356, "colorsensor.p1_cct_knots");
static_assert(offsetof(awb_colorsensor_head, p1_table) == 1476, "colorsensor.p1_table");
static_assert(offsetof(awb_colorsensor_head, p2_table) == 4596, "colorsensor.p2_table");
static_assert(offsetof(awb_colorsensor_head, daylight_ratio) == 5964, "colorsensor.daylight_ratio");
static_assert(offsetof(awb_colorsensor_head, sta_gain_ratio) == 13324, "colorsensor.sta_gain_ratio");
static_assert(offsetof(awb_colorsensor_head, p5_ratio) == 20684, "colorsensor.p5_ratio");
static_assert(offsetof(awb_colorsensor_head, cct_to_neutral) == 21604, "colorsensor.cct_to_neutral");
static_assert(offsetof(awb_colorsensor_head, post_light_ratio) == 21716, "colorsensor.post_light_ratio");
static_assert(offsetof(awb_colorsensor_head, cs_ir_scaling_factor) == 21760, "colorsensor.cs_ir_scaling_factor");
static_assert(offsetof(awb_colorsensor_head, light_likelihood) == 21764, "colorsensor.light_likelihood");
static_assert(sizeof(awb_colorsensor_View) == sizeof(awb_colorsensor_Param), "awb_colorsensor_View size");
static_assert(offsetof(awb_colorsensor_View, ir_descriptor) == 22340, "colorsensor.ir_descriptor");
static_assert(offsetof(awb_colorsensor_View, p2_lv_diff) == 22352, "colorsensor.p2_lv_diff");
static_assert(offsetof(awb_colorsensor_View, cct_duv_table) == 22388, "colorsensor.cct_duv_table");
static_assert(offsetof(awb_colorsensor_View, special_scene) == 22788, "colorsensor.special_scene");
static_assert(offsetof(awb_colorsensor_View, enable_double_cs) == 23556, "colorsensor.enable_double_cs");
static_assert(offsetof(awb_colorsensor_View, double_p0) == 23560, "colorsensor.double_p0");
static_assert(offsetof(awb_colorsensor_View, inv_strength_knots) == 23572, "colorsensor.inv_strength_knots");
static_assert(offsetof(awb_colorsensor_View, inv_distance) == 23580, "colorsensor.inv_distance");
static_assert(offsetof(awb_colorsensor_View, inv_ir_descriptor) == 23604, "colorsensor.inv_ir_descriptor");
static_assert(offsetof(awb_colorsensor_View, inv_cct_duv_table) == 23616, "colorsensor.inv_cct_duv_table");
static_assert(offsetof(awb_colorsensor_View, double_p1a) == 24016, "colorsensor.double_p1a");
static_assert(offsetof(awb_colorsensor_View, list_distance) == 24036, "colorsensor.list_distance");
static_assert(offsetof(awb_colorsensor_View, double_p1b) == 24060, "colorsensor.double_p1b");
static_assert(offsetof(awb_colorsensor_View, list_mode) == 24072, "colorsensor.list_mode");
static_assert(offsetof(awb_colorsensor_View, double_p2) == 24076, "colorsensor.double_p2");
static_assert(offsetof(awb_colorsensor_View, double_p3) == 24088, "colorsensor.double_p3");
static_assert(offsetof(awb_colorsensor_View, double_p4) == 24100, "colorsensor.double_p4");
static_assert(offsetof(awb_colorsensor_View, double_p5) == 24112, "colorsensor.double_p5");
static_assert(offsetof(awb_colorsensor_View, queue_thresholds) == 24124, "colorsensor.queue_thresholds");
static_assert(offsetof(awb_colorsensor_View, p6_cct_knots) == 24140, "colorsensor.p6_cct_knots");
static_assert(offsetof(awb_colorsensor_View, p6_table) == 24180, "colorsensor.p6_table");
static_assert(offsetof(awb_colorsensor_View, p1_lut_mod) == 24300, "colorsensor.p1_lut_mod");
static_assert(offsetof(awb_colorsensor_View, dlp_lut_mode) == 24304, "colorsensor.dlp_lut_mode");
static_assert(offsetof(awb_colorsensor_View, sta_gain_lut_mode) == 24308, "colorsensor.sta_gain_lut_mode");
static_assert(offsetof(awb_colorsensor_View, p5_lut_mode) == 24312, "colorsensor.p5_lut_mode");

#endif  // AWB_COLORSENSOR_VIEW_H
