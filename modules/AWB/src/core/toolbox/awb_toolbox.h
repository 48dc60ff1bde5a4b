// The white-balance library's integer toolbox: the records every layer shares (gain triples, XY
// points, light boxes, the light order) and the fixed-point and colour-space helpers on them.
// Depends on nothing, so that every other folder, the base included, may use its records.
#ifndef AWB_TOOLBOX_H
#define AWB_TOOLBOX_H

#include <cstdint>

// A white-balance gain per channel, Q9 (512 = 1.0); a normalised triple has G = 512.
struct awb_gain_triple {
    int32_t r;
    int32_t g;
    int32_t b;
};
static_assert(sizeof(awb_gain_triple) == 12, "gain triples are copied as 12 bytes");

// A point of the logarithmic XY colour plane (the neutral point is {0, 0}).
struct awb_xy_point {
    int32_t x;
    int32_t y;
};

// One box of the XY plane; a point lies in it when x < x_upper, x >= x_lower, y < y_upper and
// y >= y_lower (upper bounds exclusive).
struct awb_xy_box {
    int32_t x_upper;
    int32_t x_lower;
    int32_t y_upper;
    int32_t y_lower;
};

// The eight light boxes, indexed by light (awb_light_type order).
struct awb_box_set {
    awb_xy_box box[8];
};
static_assert(sizeof(awb_box_set) == 128, "the light boxes are handed on as 128 bytes");

// The eight lights; every per-light array has eight entries in this order. Index 8 means no light.
enum awb_light_type : int32_t {
    AWB_LIGHT_STROBE = 0,
    AWB_LIGHT_T = 1,
    AWB_LIGHT_WF = 2,
    AWB_LIGHT_F = 3,
    AWB_LIGHT_CWF = 4,
    AWB_LIGHT_DAYLIGHT = 5,
    AWB_LIGHT_SHADE = 6,
    AWB_LIGHT_DF = 7,
    AWB_LIGHT_COUNT = 8,
};

// A light mask gives light j the bit 4j (strobe 0x1, t 0x10, ..., df 0x10000000).
constexpr uint32_t awb_light_mask_bit(int32_t light) { return 1u << (4 * light); }

// The log table.

// Sub-tables A (log of the axis 4..4096, 256 entries), B (256 log2(j), 256), C (16384 log10(k / 512),
// 2048) and D (A interpolated at every linear value 0..4095, 4096), in this order.
constexpr int32_t AWB_LOG_TABLE_A = 0;
constexpr int32_t AWB_LOG_TABLE_B = 256;
constexpr int32_t AWB_LOG_TABLE_C = 512;
constexpr int32_t AWB_LOG_TABLE_D = 2560;
constexpr int32_t AWB_LOG_TABLE_SIZE = 6656;
extern const int32_t awb_log_table[AWB_LOG_TABLE_SIZE];

// The log value of the reference level 512; 2 * 1280 enters the gain formulas.
constexpr int32_t AWB_LOG_REFERENCE = 1280;

#endif  // AWB_TOOLBOX_H
