// Records of the AI-map assist that live in the core context. Types only.
#ifndef AWB_AIMAP_TYPES_H
#define AWB_AIMAP_TYPES_H

#include <cstdint>

#include "tindle.h"

// Configuration given at construction (40 bytes).
struct moonast_config {
    int32_t sensor;
    awb_log_flag_func log;
    awb_log_func log2;
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
};
static_assert(sizeof(void*) != 8 || sizeof(moonast_config) == 40, "the AI-map configuration is 40 bytes");

// Layouts that belong to the AI-map assist itself.
struct moonast_map;
struct moonast_tuning;
struct moonast_block;

// The host's AI-map information for a frame.
struct moonast_info {
    int32_t lv;
    const moonast_map* map;
    uint32_t magic;
};

// Geometry of the PB grid: PB per row, PB rows, 0, filter width, filter height.
struct moonast_pb_config {
    int32_t pb_width;
    int32_t pb_height;
    int32_t zero;
    int32_t filter_width;
    int32_t filter_height;
};

// The AI-map assist's debug maps (rows of 32 entries) as a debug tool reads them; valid while
// the instance lives.
struct moonast_dbg_image {
    const void* cell_xy;
    const void* adjusted_xy;
    const void* resized;
    const void* cell_box;
    uint32_t width;
    uint32_t height;
    int32_t mean_xy[2];
};

struct moonast_data {
    moonast_config config;
    moonast_dbg_image dbg_image;
    int32_t enabled;
    int32_t frame_flag;
    int32_t mode;  // 1 block-weight mode, 2 predicted-gain mode, else neither
};

#endif  // AWB_AIMAP_TYPES_H
