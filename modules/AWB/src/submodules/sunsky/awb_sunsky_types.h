// Records of the sun/sky assist that live in the core context. Types only.
#ifndef AWB_SUNSKY_TYPES_H
#define AWB_SUNSKY_TYPES_H

#include <cstdint>

#include "tindle.h"

// Configuration given at construction (80 bytes).
struct sunast_config {
    awb_log_flag_func log;
    awb_log_func log2;
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
    int8_t trace_tag;
    int32_t constant[9];
    int32_t test_mode;
};
static_assert(sizeof(void*) != 8 || sizeof(sunast_config) == 80, "the sun/sky configuration is 80 bytes");

// Geometry of the PB grid given whenever it changes (16 bytes).
struct sunast_pb_config {
    int32_t pb_width;
    int32_t pb_height;
    int32_t factor[2];
};

// The per-block record of the scene map: the block's scene class and a value whose low byte the
// debug image shows. Rows of 128 records, whatever the PB grid's width.
struct sunast_block {
    int32_t scene;
    int32_t value;
};
constexpr int32_t SUNAST_BLOCK_COLS = 128;
constexpr int32_t SUNAST_BLOCK_ROWS = 24;

struct sunast_data {
    sunast_config config;
    int32_t sensor;
    int32_t enabled;
    int32_t scene_prob[2];  // the two published scene probabilities
    sunast_block block[SUNAST_BLOCK_ROWS][SUNAST_BLOCK_COLS];
};

// Scene type of a block that no sun/sky scene covers.
constexpr int32_t SUNAST_SCENE_NONE = 22;

#endif  // AWB_SUNSKY_TYPES_H
