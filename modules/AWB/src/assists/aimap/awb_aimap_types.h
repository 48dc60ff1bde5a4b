// Records of the AI-map assist that live in the core context. Types only.
#ifndef AWB_AIMAP_TYPES_H
#define AWB_AIMAP_TYPES_H

#include <cstdint>

#include "tindle.h"
#include "toolbox/awb_toolbox.h"

// Configuration given at construction (40 bytes).
struct moonast_config {
    int32_t sensor;
    awb_log_flag_func log;
    awb_log_func log2;
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
};
static_assert(sizeof(void*) != 8 || sizeof(moonast_config) == 40, "the AI-map configuration is 40 bytes");

// The host network's colour map of one frame: an illuminant estimate (R, G, B) per cell of a
// 16 x 12 grid in row order, then the variance of each estimate in the same order.
constexpr int32_t MOONAST_MAP_WIDTH = 16;
constexpr int32_t MOONAST_MAP_HEIGHT = 12;
constexpr int32_t MOONAST_MAP_CELLS = MOONAST_MAP_WIDTH * MOONAST_MAP_HEIGHT;
struct moonast_map {
    int16_t rgb[MOONAST_MAP_CELLS][3];
    int16_t var[MOONAST_MAP_CELLS];
};
static_assert(sizeof(moonast_map) == 1536, "the AI map is 1,536 bytes");

// The tuning the front end assembles at every tuning load.
struct moonast_tuning {
    int32_t norm_min;    // gain normalisation of the debug gains
    int32_t norm_bound;
    int32_t unused;
    awb_gain_triple debug_gain;  // multiplier of the debug gains
    int32_t rot[2];              // XY transform pair
    awb_box_set boxes;
    awb_light_region_set regions;
};

// The host's AI-map information for a frame.
struct moonast_info {
    int32_t lv;
    const moonast_map* map;
    uint32_t magic;
};

// One block of the block pass, in and out of the block weight: colour, the fourth per-block
// value (the block count of a cell), light class (8 or more: none) and XY point.
struct moonast_block {
    int32_t r;
    int32_t g;
    int32_t b;
    int32_t v;
    int32_t light;
    int32_t x;
    int32_t y;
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

// The map's smoothed gain as the block pass reads it.
struct moonast_weight_config {
    awb_gain_triple gain;
    awb_xy_point xy;
    int32_t box;
    int32_t confidence;
};

constexpr int32_t MOONAST_ROWS = 24;
constexpr int32_t MOONAST_COLS = 32;
constexpr int32_t MOONAST_PAYLOAD_WORDS = 1081;
constexpr int32_t MOONAST_CONFIG_BYTES = 112;

// A block of the algorithm statistic as the invalid-block count reads it (8 bytes): R, G, B and
// an information word whose low four bits are the block's code.
struct moonast_stat_block {
    uint16_t r, g, b, info;
};
static_assert(sizeof(moonast_stat_block) == 8, "a statistic block is 8 bytes");

// The configuration words the host reads: decoded NVRAM payload words 1..28, as stored.
struct moonast_nvram_config {
    int32_t word[28];
};
static_assert(sizeof(moonast_nvram_config) == MOONAST_CONFIG_BYTES, "the AI-map configuration words are 112 bytes");

// support_code values.
constexpr int32_t MOONAST_ACTIVE = 0;
constexpr int32_t MOONAST_OFF_BY_MANAGER = 1;
constexpr int32_t MOONAST_NVRAM_DISABLED = 2;
constexpr int32_t MOONAST_NO_TIME_KEY = 3;
constexpr int32_t MOONAST_NO_MAP = 4;
constexpr int32_t MOONAST_NOT_SET = 5;

// A gain with its XY point, light box (0..7, 15 none) and confidence (0..100).
struct moonast_gain_info {
    awb_gain_triple gain;
    awb_xy_point xy;
    int32_t box;
    int32_t confidence;
};

// Sum and count of one statistic.
struct moonast_acc {
    int64_t sum;
    int32_t count;
};

// Per light: confidence, light, distance, window, luminance, product and final weights.
constexpr int32_t MOONAST_LIGHT_STATS = 7;

struct moonast_debug_area {
    moonast_gain_info target;
    moonast_gain_info smoothed;
    int32_t invalid_count;
    int32_t invalid_weight;
    uint32_t feature;
    int32_t adjusted_count;
    moonast_acc light[8][MOONAST_LIGHT_STATS];
    // c1_gluma, mean G, c2_var, mean V, c3_dist, mean distance, light weight B, light weight C.
    moonast_acc global[8];
    int32_t window_count[4];
    int32_t window_weight[4];
    int32_t prob[8];
};

struct moonast_data {
    moonast_config config;
    int32_t log_enable;
    int32_t support_code;
    int32_t ma_enable;
    int32_t valid_input;
    int32_t frame_count;
    int32_t ma_type;  // 1 block-weight mode, 2 predicted-gain mode, else neither
    int32_t mode;     // the frame's mode value; smoothing only when 1
    int32_t lv;
    moonast_tuning tuning;
    moonast_gain_info nn_info;
    moonast_gain_info nn_info_target;
    awb_gain_triple prev_gain;
    int32_t prev_confidence;
    awb_gain_triple new_gain;
    int32_t new_confidence;
    int32_t input[MOONAST_MAP_CELLS][4];
    int32_t resized[MOONAST_ROWS][MOONAST_COLS][4];
    int32_t cell_box[MOONAST_ROWS][MOONAST_COLS];
    awb_xy_point cell_xy[MOONAST_ROWS][MOONAST_COLS];
    int64_t sum[4];
    int32_t mean[4];
    awb_xy_point mean_xy;
    int32_t mean_dist;
    awb_xy_point adjusted_xy[MOONAST_ROWS][MOONAST_COLS];
    int32_t lv_weight_a[8];
    int32_t lv_weight_b[8];
    int32_t lv_weight_c[8];
    int32_t c1_gluma;
    int32_t c2_var;
    int32_t c3_dist;
    int32_t conf1[MOONAST_ROWS][MOONAST_COLS];
    int32_t conf2[MOONAST_ROWS][MOONAST_COLS];
    int32_t invalid_weight;
    int32_t base_prob;
    int32_t prob[8];
    int32_t invalid_count;
    int32_t invalid_lv_weight;
    int32_t window_counter[4];
    int32_t window_count_weight[4];
    int32_t window_lv_weight[4];
    int32_t window_weight[4];
    moonast_debug_area debug;
    moonast_dbg_image dbg_image;
    uint32_t nv_header;
    uint32_t nvram_enable;
    uint32_t time_key;
    int32_t payload[MOONAST_PAYLOAD_WORDS];
    int32_t pb_width;
    int32_t pb_height;
    int32_t pb_count;
    int32_t pb_factor[2];
};

#endif  // AWB_AIMAP_TYPES_H
