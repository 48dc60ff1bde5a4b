// Records of the sun/sky assist that live in the core context. Types only.
#ifndef AWB_SUNSKY_TYPES_H
#define AWB_SUNSKY_TYPES_H

#include <cstddef>
#include <cstdint>

#include "tindle.h"
#include "toolbox/awb_toolbox.h"

// Configuration given at construction (80 bytes).
struct sunast_config {
    awb_log_flag_func log;
    awb_log_func log2;
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
    int8_t trace_tag;
    int32_t constant[9];
    int32_t test_mode;
    int32_t sensor;  // the sensor index the record's lines print
};
static_assert(sizeof(void*) != 8 || sizeof(sunast_config) == 80, "the sun/sky configuration is 80 bytes");

// Geometry of the PB grid given whenever it changes (16 bytes).
struct sunast_pb_config {
    int32_t pb_width;
    int32_t pb_height;
    int32_t factor[2];  // map cells per block across and down
};

// One cell of the scene map: the cell's scene type and its confidence 0..255 (the debug image
// shows the low byte of the second word).
struct sunast_block {
    int32_t scene;
    int32_t value;
};
constexpr int32_t SUNAST_BLOCK_COLS = 128;
constexpr int32_t SUNAST_BLOCK_ROWS = 128;
constexpr int32_t SUNAST_GRID_COLS = 32;
constexpr int32_t SUNAST_GRID_ROWS = 24;

// Scene types 0..21; 22 marks a cell or block without one. Type 16 is the sky.
constexpr int32_t SUNAST_SCENE_TYPES = 22;
constexpr int32_t SUNAST_SCENE_NONE = 22;
constexpr int32_t SUNAST_SCENE_SKY = 16;

// A three-knot curve of the tuning: knots k0..k2, then values of which the low 16 bits count.
struct sunast_knots {
    int32_t k[3];
    int32_t y[3];
};

// One scene object of a tuning list (116 bytes).
struct sunast_object {
    uint8_t type;  // above 21 ends the list
    uint8_t pad0[3];
    int16_t weight;  // 0: not loaded
    int16_t pad1;
    int32_t lv_table[19];
    uint8_t g_enable;
    uint8_t pad2[3];
    int16_t g_min;
    int16_t pad3;
    int16_t g_max;
    int16_t pad4;
    uint8_t xy_enable;
    uint8_t pad5[3];
    int32_t x_max, x_min, y_max, y_min;
};
static_assert(sizeof(sunast_object) == 116 && offsetof(sunast_object, g_enable) == 84 &&
                  offsetof(sunast_object, x_max) == 100,
              "the scene object is 116 bytes");

// An LV/G window of the tuning (64 bytes).
struct sunast_window {
    uint8_t enable;
    uint8_t pad0[3];
    int32_t weight;  // 24-bit signed in the low three bytes
    int8_t g_margin;
    uint8_t pad1[3];
    int8_t lv_margin;
    uint8_t pad2[3];
    int32_t x_max, x_min, y_max, y_min;
    uint32_t type_mask[2];
    int16_t g_low;
    int16_t pad3;
    int16_t g_high;
    int16_t pad4;
    int16_t lv_low;
    int16_t pad5;
    int16_t lv_high;
    int16_t pad6;
    int32_t spare[2];
};
static_assert(sizeof(sunast_window) == 64 && offsetof(sunast_window, lv_high) == 52, "the window is 64 bytes");

// An int16 tuning value in the low half of a 32-bit word.
struct sunast_half {
    int16_t v;
    int16_t pad;
};

// A GP record (48 bytes): its knot, the three target points over LV, the Y limit of the GP curve
// at the knot, the tolerance around the target and gains checked at load.
struct sunast_gp_record {
    int32_t x, y;
    int32_t point[3][2];  // A, B, C
    int32_t y_limit;
    int8_t tolerance;
    uint8_t pad[3];
    int32_t gain_r;
    int32_t gain_b;
};
static_assert(sizeof(sunast_gp_record) == 48 && offsetof(sunast_gp_record, y_limit) == 32 &&
                  offsetof(sunast_gp_record, tolerance) == 36 && offsetof(sunast_gp_record, gain_r) == 40,
              "the GP record is 48 bytes");

// An extra colour of the tuning (160 bytes): a scene object found by type, XY window and G range,
// with the gain it pulls toward.
struct sunast_extra_color {
    uint8_t mode;  // 0 off, 2 gated by the GP probability, 3 target = input gain x the record's gain
    uint8_t pad0[3];
    int8_t frames;  // confirmation frames N
    uint8_t pad1[3];
    sunast_half gain_factor;  // x/256
    sunast_half adapt;        // adaptation strength
    int32_t rgb[3];
    struct {
        sunast_half p2, day;
    } light[8];
    int8_t lv_margin;
    uint8_t pad2[3];
    int32_t x_max, x_min, y_max, y_min;
    uint32_t type_mask[2];
    sunast_half g_min, g_max;
    sunast_half lv_knot[2];
    sunast_half share_knot[2];
    sunast_half gp_knot[2];
    sunast_half lv_value[2];
};
static_assert(sizeof(sunast_extra_color) == 160 && offsetof(sunast_extra_color, light) == 28 &&
                  offsetof(sunast_extra_color, lv_margin) == 92 && offsetof(sunast_extra_color, x_max) == 96 &&
                  offsetof(sunast_extra_color, type_mask) == 112 && offsetof(sunast_extra_color, g_min) == 120 &&
                  offsetof(sunast_extra_color, lv_knot) == 128 && offsetof(sunast_extra_color, gp_knot) == 144 &&
                  offsetof(sunast_extra_color, lv_value) == 152,
              "the extra colour is 160 bytes");

// The sky of the tuning (108 bytes): its XY window and G range, and the target gain over the
// sky's position across the window.
struct sunast_sky {
    uint8_t enable;
    uint8_t pad0[3];
    int8_t frames;
    uint8_t pad1[3];
    int8_t lv_margin;
    uint8_t pad2[3];
    struct {
        sunast_half position;  // percent of the window's X range
        int32_t r, b;
    } knot[4];
    int32_t x_max, x_min, y_max, y_min;
    sunast_half g_min, g_max;
    sunast_half lv_knot[2];
    sunast_half share_knot[2];
    sunast_half lv_value[2];
};
static_assert(sizeof(sunast_sky) == 108 && offsetof(sunast_sky, knot) == 12 && offsetof(sunast_sky, x_max) == 60 &&
                  offsetof(sunast_sky, g_min) == 76 && offsetof(sunast_sky, lv_value) == 100,
              "the sky record is 108 bytes");

// A reference-white colour of the tuning (128 bytes).
struct sunast_ref_white {
    uint8_t mode;  // 0 off; 1 also blended by LV
    uint8_t pad0[3];
    uint8_t class_mask;  // a bit per light class
    uint8_t pad1[3];
    uint32_t type_mask;
    int32_t share_k[3];
    int32_t share_y[3];
    int32_t lv_table[23];
};
static_assert(sizeof(sunast_ref_white) == 128 && offsetof(sunast_ref_white, share_k) == 12 &&
                  offsetof(sunast_ref_white, lv_table) == 36,
              "the reference-white colour is 128 bytes");

// A reference-white window (32 bytes).
struct sunast_ref_window {
    int32_t enable;
    int32_t right, left, upper, lower;
    int32_t gain_r, gain_b;
    int32_t threshold;
};

// The sun/sky NVRAM block (8,008 bytes); the words after the key are scrambled unless the key is
// the plain-storage marker.
constexpr int32_t SUNAST_NVRAM_SIZE = 8008;
constexpr int32_t SUNAST_PAYLOAD_WORDS = 1999;
constexpr int32_t SUNAST_TAG_BASIC = 9384001;
constexpr int32_t SUNAST_TAG_REF_WHITE = 2013301;
struct sunast_nvram {
    int32_t tag;
    int32_t enable;
    uint32_t key;
    sunast_knots zoom;          // crop ratio to P0
    int32_t strength_lv[19];    // LV to P1
    int32_t pad0[4];
    sunast_knots stable_cv;     // stable CV to P2
    int32_t pad6[6];
    sunast_knots strength;      // P to the target strength
    sunast_knots cv_weight[SUNAST_SCENE_TYPES];
    sunast_object object[2][10];
    sunast_ref_white ref_white[8];
    sunast_extra_color extra_color[8];
    sunast_window window[4];
    sunast_sky sky;
    int32_t day_lv[8][23];
    uint8_t gp_enable;
    uint8_t pad1[3];
    int32_t gp_lv[3];  // int16 knots in the low halves
    sunast_gp_record gp[7];
    sunast_knots gp_cv_weight;
    sunast_knots gp_prob;
    int32_t pad7;
    uint8_t smooth_speed;
    uint8_t pad2[3];
    uint8_t fade_speed;
    uint8_t pad3[3];
    int16_t min_step;
    int16_t pad4;
    int32_t date, ver, alg_ver;
    int32_t pad5[5];
    sunast_ref_window ref_window[8];
    int32_t tail[213];
};
static_assert(sizeof(sunast_nvram) == SUNAST_NVRAM_SIZE && offsetof(sunast_nvram, zoom) == 12 &&
                  offsetof(sunast_nvram, stable_cv) == 128 && offsetof(sunast_nvram, cv_weight) == 200 &&
                  offsetof(sunast_nvram, object) == 728 && offsetof(sunast_nvram, ref_white) == 3048 &&
                  offsetof(sunast_nvram, extra_color) == 4072 && offsetof(sunast_nvram, window) == 5352 &&
                  offsetof(sunast_nvram, sky) == 5608 && offsetof(sunast_nvram, day_lv) == 5716 &&
                  offsetof(sunast_nvram, gp_enable) == 6452 && offsetof(sunast_nvram, gp) == 6468 &&
                  offsetof(sunast_nvram, gp_prob) == 6828 && offsetof(sunast_nvram, smooth_speed) == 6856 &&
                  offsetof(sunast_nvram, min_step) == 6864 && offsetof(sunast_nvram, date) == 6868 &&
                  offsetof(sunast_nvram, ref_window) == 6900,
              "the sun/sky NVRAM layout");

// The per-frame scene-map record (64 bytes): the map data are two planes of map width x height
// bytes, scene types then confidences.
struct sunast_crop {
    int32_t tg_width, tg_height;
    int32_t crop_x, crop_y, crop_width, crop_height;
    int32_t map_width, map_height;
    uint8_t roi[4];  // x0, y0, x1, y1 in statistic blocks
};
struct sunast_map_record {
    int32_t frame;
    int32_t lv;
    const uint8_t* map;
    int32_t unused;
    int32_t rotation;
    sunast_crop crop;
    uint8_t version;
    uint8_t pad[3];
};
static_assert(sizeof(void*) != 8 || (sizeof(sunast_map_record) == 64 && offsetof(sunast_map_record, crop) == 24 &&
                                     offsetof(sunast_map_record, version) == 60),
              "the scene-map record is 64 bytes");

// The AA statistic configuration (40 bytes).
struct sunast_stat_config {
    int32_t unused[2];
    int32_t origin_x, origin_y, pitch_x, pitch_y, win_w, win_h;
    int32_t transform[2];
};

// The per-block input of the block weight (24 bytes).
struct sunast_block_input {
    uint8_t column, row, light, count;
    int32_t r, g, b;
    int32_t x, y;
};
static_assert(sizeof(sunast_block_input) == 24, "the block input is 24 bytes");

struct sunast_grid_cell {
    int32_t type;
    uint8_t cv;
    uint8_t count;
};
struct sunast_block_record {
    int32_t mean[3];
    int32_t x, y;
    uint8_t gp_flag;
};
struct sunast_object_stat {
    int32_t cells, cv_weight, spare, window, g_range, blocks;
};
struct sunast_type_stat {
    int32_t share, cv, weight;
};
struct sunast_stat_entry {
    int32_t frame, zero, lv;
    sunast_type_stat type[SUNAST_SCENE_TYPES];
    int32_t stable_cv;
};
static_assert(sizeof(sunast_stat_entry) == 280, "a statistics entry is 280 bytes");
struct sunast_prob_entry {
    int32_t frame, lv, prob[2];
};
struct sunast_queue {
    int16_t head, tail;
    uint8_t count;
};
struct sunast_window_state {
    int32_t typed, lv_weight, spare, count;
};

// Colour-target state of one extra colour: per frame, then across frames.
struct sunast_extra_state {
    int32_t count, share, gain_weight, p2_weight, day_weight;
    int32_t sum_x, sum_y, cv_sum, window_count;
    int32_t mean_x, mean_y, mean_cv;
    awb_gain_triple target, input, output;
    int32_t counter, base, last_count, last_share, last_x, last_y;  // base: the last confirmed weight
    int32_t last_gain_weight, last_p2_weight, last_day_weight;
    awb_gain_triple last_target;
};
struct sunast_sky_state {
    int32_t count, share, cv_sum, weight, sum_x, sum_y, mean_x, mean_y, window_count;
    awb_gain_triple target, input, output;
    int32_t counter, base, last_weight;  // base: the last confirmed weight
    awb_gain_triple last_target;
};
struct sunast_ref_state {
    int32_t sum_r, sum_g, sum_b, count, share, weight;
    awb_gain_triple gain, input, output;
};
struct sunast_gp_state {
    awb_xy_point target[7];  // each record's point at the frame's LV
    awb_xy_point m, n, p, adjust;
    int32_t tolerance, spread, p0, prob, prev_prob;
    awb_gain_triple gain;
};
struct sunast_targets {
    sunast_extra_state extra[8];
    sunast_sky_state sky;
    sunast_ref_state ref[8];
    sunast_gp_state gp;
    awb_gain_triple gain_in, gain_extra, gain_out;  // of the last target step, for the debug section
};

// The descriptor of the two debug blocks the assists write into (32 bytes on 64-bit hosts).
// Where the scene map lies and how it is laid out (the output of sa_get_map_info).
struct sunast_map_info {
    const void* map;
    int32_t map_bytes;
    int32_t row_bytes;
    int32_t win_w, win_h;
};

struct sunast_data {
    int32_t sensor;
    sunast_nvram nvram;
    sunast_config config;
    uint8_t requested;
    uint8_t enabled;  // the current enable
    uint8_t map_version;
    int32_t support_code;  // 0 active, 1 disabled, 2 no map, 3 unsupported map content, 4 map pending or rejected
    int32_t frame, rotation, lv, lv2;
    int32_t param_state, stat_state;
    int32_t log_enable, log_level, mode;
    int32_t min_step_pct, min_step_q10;
    sunast_stat_config stat;
    sunast_crop crop;
    sunast_pb_config pb;
    int32_t nvram_enable;
    sunast_block block[SUNAST_BLOCK_ROWS][SUNAST_BLOCK_COLS];  // the scene map
    sunast_grid_cell grid[SUNAST_GRID_ROWS][SUNAST_GRID_COLS];
    sunast_block_record rec[SUNAST_GRID_ROWS][SUNAST_GRID_COLS];
    int32_t list_count[2];
    sunast_object object[2][10];
    int8_t slot_of[2][SUNAST_SCENE_TYPES];
    sunast_object_stat object_stat[2][10];
    int32_t list_cells[2];
    int32_t object_lv_weight[2][10];
    sunast_window_state window[4];
    int32_t weighted_blocks, weighted_sum;
    int64_t gp_sum_x, gp_sum_y;  // CV-weighted, wider than a frame of weights times X
    int32_t gp_count, gp_weight;
    int32_t raw_prob[2], temp_prob[2], curr_prob[2];
    int32_t scene_prob[2];  // the two published scene probabilities
    int32_t gp_curve[100];
    sunast_type_stat type_stat[SUNAST_SCENE_TYPES];
    int32_t type_count[SUNAST_SCENE_TYPES];
    int32_t type_cv_sum[SUNAST_SCENE_TYPES];
    int32_t strength, crop_ratio, p0, p1, p2, p, target_strength, stable_cv;
    sunast_stat_entry stat_queue[8];
    sunast_queue stat_q;
    sunast_prob_entry prob_queue[8];
    sunast_queue prob_q;
    int16_t cv_weight[SUNAST_SCENE_TYPES][256];
    int32_t remap[10];
    int32_t ref_white_present;
    sunast_ref_window ref_window[8];
    int32_t covered_blocks;  // blocks of the region of interest, the share's denominator
    sunast_targets targets;
};

#endif  // AWB_SUNSKY_TYPES_H
