// Records of the estimation core that live in the core context. Types only: fixed-width records
// over the toolbox's, so that the base can hold them without calling the core.
#ifndef AWB_CORE_TYPES_H
#define AWB_CORE_TYPES_H

#include <cstddef>
#include <cstdint>

#include "core/awb_hdr_types.h"
#include "hw_adapt/awb_hw_adapt_types.h"
#include "toolbox/awb_toolbox.h"

// Core states: 0..3 the next estimation step to run, 4 all steps of the estimate have run.
constexpr int32_t AWB_CORE_STEP_INPUT = 0;
constexpr int32_t AWB_CORE_STEP_SIDE_INFO = 1;
constexpr int32_t AWB_CORE_STEP_FRAME_STAT = 2;
constexpr int32_t AWB_CORE_STEP_LIGHT = 3;
constexpr int32_t AWB_CORE_DONE = 4;

// The estimate that the per-frame main turns into output gains.
struct awb_target_gain {
    awb_gain_triple target;
    awb_gain_triple target_no_pref;  // before the preference colour
    awb_gain_triple stat_gain;
};

// The temporal ring of the preference colour: eight entries of 13 words, each with two gains.
struct awb_gain_info_entry {
    awb_gain_triple gain[2];
    int32_t word[7];
};
struct awb_gain_info {
    int16_t head;  // -1: empty
    int16_t tail;
    awb_gain_info_entry entry[8];
};
static_assert(sizeof(awb_gain_info_entry) == 52, "an entry is 13 words");

// A statistic buffer handed to the conversion.
struct awb_stat_buffer_ref {
    const void* data;
    int32_t size[2];
    int32_t magic;
};

// The PB statistic of the last estimate, read back by AWB_ALGO_CTRL_GET_PB_STAT: 28 bytes per
// PB block, rows of 32 blocks whatever the grid's width.
constexpr int32_t AWB_PB_STORE_COLS = 32;
constexpr int32_t AWB_PB_STORE_ROWS = 24;
constexpr int32_t AWB_PB_STAT_BYTES = 28;

// Request and statistic numbers of the inputs an estimate used (36 bytes).
struct awb_request_numbers {
    int32_t stt_main;
    int32_t stt_aifa;
    int32_t stt_fdmap;
    int32_t req_main;
    int32_t req_aisa;
    int32_t req_aima;
    int32_t req_aifa;
    int32_t req_fd;
    int32_t word8;
};
static_assert(sizeof(awb_request_numbers) == 36, "the request numbers are nine words");

// What step 0 copies of the host's per-frame input (the frame's LV goes to the core context's
// scene-LV pair).
struct awb_frame_input {
    const void* host_stat;   // the host's statistic, or null
    int32_t line_size;
    int32_t smooth_enable;   // 0: a host statistic is preferred to a filled internal buffer
    int32_t scenario;
    int32_t strobe;          // strobe fired: the bordered cell window
    int32_t front_word;
    int32_t window[2][2];    // the two statistic-window values of the host conversion
    int32_t stat_word;
    int32_t magic;
    int32_t aao_value;       // at least 4096
    int32_t mode_word;       // the white-balance mode as the frame began
    int32_t face_enable[3];  // face preference, avoid face area, face assist
    int32_t mid_tone_gain;   // AE mid-tone gain x1024
};

// The per-light statistics of an estimate; every array is indexed by awb_light_type.
struct awb_light_stat {
    int32_t sum_r[8];
    int32_t sum_g[8];
    int32_t sum_b[8];
    int32_t wpb[8];        // weighted block count
    int32_t pb[8];         // cells of the light
    int32_t p0_weight[8];  // luminance-weighted cell count
    awb_xy_point xy[8];
    int32_t cal_r[8];      // sums times the D65 gain
    int32_t cal_g[8];
    int32_t cal_b[8];
    int32_t adj_r[8];      // sums after the light-area adjustment
    int32_t adj_g[8];
    int32_t adj_b[8];
    awb_xy_point adj_xy[8];
    // Probability rows, 0..100.
    int32_t p0[8];
    int32_t p1[8];
    int32_t p2[8];
    int32_t p[8];
    int32_t p3[8];
    int32_t p_final[8];
    int32_t p_face[8];
    int32_t p_ma[8];
    int32_t p_cs[8];
    int32_t p2_undamped[8];
    int32_t cells;         // cells of the PB grid
    int32_t blocks;        // statistic blocks of the grid
    int32_t error_blocks;  // blocks flagged as errors in the frame
    int32_t total_pb;      // sum of pb, set in the light estimation
};

// The light-probability rows the host reads (GET_LIGHT_PROB): P0, P1, P2, P, P3, Pfinal, Pface.
enum awb_prob_row : int32_t {
    AWB_PROB_P0 = 0,
    AWB_PROB_P1 = 1,
    AWB_PROB_P2 = 2,
    AWB_PROB_P = 3,
    AWB_PROB_P3 = 4,
    AWB_PROB_FINAL = 5,
    AWB_PROB_FACE = 6,
    AWB_PROB_ROWS = 7,
};
struct awb_light_prob_out {
    int32_t row[AWB_PROB_ROWS][8];
};
static_assert(sizeof(awb_light_prob_out) == 224, "the light probabilities are 224 bytes");

// The PB weight grid: per cell its distance from the centre (0..1000) and four weights 0..128.
constexpr int32_t AWB_WEIGHT_FULL = 128;
enum awb_cell_weight_field : int32_t {
    AWB_CELL_DISTANCE = 0,
    AWB_CELL_PRESET = 1,
    AWB_CELL_ZOOM = 2,
    AWB_CELL_ROI = 3,
    AWB_CELL_COMBINED = 4,
};
struct awb_weight_grid {
    int16_t cell[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS][5];
    int32_t preset_changed;
    int32_t zoom_changed;
    int32_t roi_changed;
    int32_t preset_sum;
    int32_t roi_sum;
    int32_t zoom_sum;
    int32_t combined_sum;
    int32_t zoom_ratio;  // 1/1000; 0 until the first frame
};

// What step 1 derives from the frame's LV.
struct awb_lv_param {
    int32_t noise_thr;          // cells a reliable light needs
    int32_t noise_thr2;
    int32_t light_noise_thr[8][2];
    int32_t nonneutral_prob;
    int32_t eqv_prob;
    int32_t predictor_word[5];
    int32_t ring_cells;         // cells of the temporal ring's light limit
    awb_gain_triple prefer_gain[8];
    awb_gain_triple hdr_prefer_gain[8];
    int32_t margin[8];          // light-area margin of the light summary
    int32_t lum_weight[17];
    int32_t hdr_lum_weight[17];
};

// One box of an extra colour: inclusive bounds of the XY plane with its luminance ranges.
struct awb_ec_box {
    int32_t enable;
    int32_t x_upper;
    int32_t x_lower;
    int32_t y_upper;
    int32_t y_lower;
    int32_t lum_lower;   // luminance range a block must lie in to match
    int32_t lum_upper;
    int32_t fade_lower;  // luminance range of the fade
    int32_t fade_upper;
    int32_t fade_width;
    int32_t scene_mask;  // sun/sky scene types, 0 = any
    int32_t near_pct;
    int32_t far_pct;
    awb_xy_point centre;
};

constexpr int32_t AWB_EXTRA_COLORS = 40;

// One extra colour: a coloured surface the estimation recognises and keeps from pulling the
// grey answer. Entries 0..15 come from the v30 record, 16..31 from the extra-colour record,
// 32..39 from the exclude-colour record.
struct awb_extra_color {
    int32_t mode;  // 1 on, -1 on for the block pass only, else off
    awb_ec_box count_box;
    int32_t ratio_knot[2];
    int32_t ratio_value[2];
    int32_t ratio_at0;
    int32_t ratio_mode;
    int32_t face_word;
    int32_t ma_word;
    int32_t cs_word;
    int32_t face_conf[2];
    int32_t ma_conf[2];
    int32_t cs_conf[2];
    int32_t dist_knot[3];
    int32_t dist_value[3];
    int32_t spread_knot[2];
    int32_t spread_value[2];
    int32_t no_conf_value;
    awb_ec_box neutral[3];  // boxes A, B, C
    int32_t mean_limit_on;
    int32_t mean_limit_knot[2];
    int32_t total_limit_on;
    int32_t total_limit_knot[2];  // 1/1024 of the cells
    int32_t min_ratio_on;
    int32_t min_ratio;
    int32_t cs_triple[3][3];  // colour temperature, IR, lux: margin, low, high
    int32_t out_scale;        // 1/256
    int32_t reduction_scale;  // 1/256; non-zero turns the cell reductions on
    int32_t counter_max;
    int32_t weight1[8];
    int32_t weight2[8];
    int32_t lv_fade;
    int32_t lv_knot[2];
    int32_t lv_outside;
    int32_t lv_inside;
    int32_t gain_mode;
    int32_t gain_strength;
    awb_gain_triple gain;
};

// What the block pass found of one extra colour in the frame.
struct awb_extra_color_stat {
    int32_t lv_weight;
    int32_t count;          // cells in the count box, with their X and Y sums
    int32_t x_sum;
    int32_t y_sum;
    int32_t box_count[3];   // cells in the neutral boxes A, B, C; their sums become means
    int32_t box_x[3];
    int32_t box_y[3];
    int32_t count_ratio;    // 1/1024 of the cells
    int32_t box_ratio[3];
    int32_t mean_ratio;
    int32_t total_ratio;
    int32_t centroid;       // 0..100
    int32_t h;              // LV weight after the centroid factor
    int32_t r;              // ratio weight
    int32_t weight;         // R before the neutral-ratio limits
    int32_t g;              // the frame's weight of the entry
    int32_t q;              // smoothed over the last three estimates
    int32_t out_a;          // weight of the entry's gain target
    int32_t out_b;          // strength of the P2 damping
    int32_t out_c;          // strength of the daylight-probability damping
    int32_t out_d;          // strength of the cell reductions
};

// What an extra colour keeps from estimate to estimate.
struct awb_extra_color_history {
    int32_t g2;  // the older weight
    int32_t g1;
    int32_t counter;
};

struct awb_extra_color_table {
    awb_extra_color entry[AWB_EXTRA_COLORS];
    int32_t active[AWB_EXTRA_COLORS];  // entries whose mode is 1 or -1, ascending
    int32_t active_count;
    int32_t dist_limit[3];      // near, middle, far
    int32_t reduction[3];       // weights beyond those limits
    int32_t face_size_knot[2];
    int32_t face_size_value[2];
    int32_t history_weight[3];  // 1, 2, 4
    int32_t history_div;        // 7
    int32_t bad_box_logged;     // 1 once an out-of-range box word was reported
};

// The sky match of the border bands.
struct awb_sky_record {
    int32_t enable;
    int32_t counter_max;  // 0..255
    int32_t lv_fade;      // 0..180
    int32_t x_upper;
    int32_t x_lower;
    int32_t y_upper;
    int32_t y_lower;
    int32_t lum_lower;
    int32_t lum_upper;
    int32_t lv_knot[2];
    int32_t value_inside;
    int32_t value_outside;
    int32_t count_thr[2];  // 1/1024 of the cells
    int32_t band[4];       // left, right, top, bottom widths in cells
};

// Where each extra preference point of the v20 grid lies, and the node-weight constants.
struct awb_prefer_points {
    int32_t enable;
    int32_t assist_values;  // 2, or 3 when the assist data is normalised
    int32_t point_count;    // 0..9
    int32_t row[9];         // -1 before the first row, 0..8 between rows, 9 at or after the last
    int32_t col[9];         // -1 left of the first column line, 0..3
    int64_t other_a;        // inverse-distance weights of the nodes (A) and of the square root (B)
    int64_t other_b;
    int64_t corner_a;
    int64_t corner_b;
};

// The three-illuminant calibration of the per-light sums.
struct awb_cal_illum {
    int32_t enable;  // 0 when "vendor.debug.awb_CalIllum.disable" is set
    int32_t debug;   // "vendor.debug.awb_CalIllumDbg.enable"; 1 also dumps the statistic
    uint16_t mask[3];  // lights without compensation, of set 1, of set 2
    awb_gain_triple divisor[2];
    int32_t comp_r[8];  // compensated sums
    int32_t comp_g[8];
    int32_t comp_b[8];
    int32_t comp_cal_r[8];  // compensated D65-scaled sums
    int32_t comp_cal_g[8];
    int32_t comp_cal_b[8];
};

// One cell of the PB grid: channel sums and block count, with (record B) its class and XY point.
struct awb_cell_record {
    int32_t r;
    int32_t g;
    int32_t b;
    int32_t count;
    int32_t cls;
    int32_t x;
    int32_t y;
};
static_assert(sizeof(awb_cell_record) == AWB_PB_STAT_BYTES, "a cell record is a PB statistic entry");

constexpr int32_t AWB_MAX_STAT_BLOCKS = 16384;
constexpr int32_t AWB_CELL_CLASSES = 9;  // lights 0..7 and 8 for other blocks
static_assert(AWB_CELL_SUM_COLS == AWB_PB_STORE_COLS && AWB_CELL_SUM_ROWS == AWB_PB_STORE_ROWS &&
                  AWB_CELL_SUM_KINDS == AWB_CELL_CLASSES + 1,
              "the conversion gathers the cells of the frame statistic and its error blocks");

// The sums over every block of the examined cells, face-masked and error blocks included.
struct awb_frame_sums {
    int64_t r;  // 64 bits: up to 16,384 blocks of 12-bit values
    int64_t g;
    int64_t b;
    int32_t count;
    awb_xy_point xy;
};

// Fluorescent and cool-white cells near the reference point; daylight cells of a sunset.
struct awb_subwin_stat {
    int32_t count;
    int32_t x;  // sums, means after the light summary
    int32_t y;
};
struct awb_sunset_stat {
    int32_t count;
    int32_t r;
    int32_t g;
    int32_t b;
};

// The four border bands (left, right, top, bottom) of the sky match.
struct awb_sky_border {
    int32_t match_count[4];
    int32_t x_sum[4];
    int32_t y_sum[4];
    int32_t all_count[4];
    int32_t bright_sum[4];
    int32_t band;         // the band with the most matching cells
    int32_t band_count;
    int32_t min_count;
    int32_t mean_count;
    int32_t bright_band;  // the band with the highest mean brightness
    awb_xy_point xy;
    int32_t weight;       // the frame's sky weight
    int32_t counter;      // carried across estimates, 0..the record's maximum
    int32_t color_ratio;  // where the sky X lies in the tuned range, percent (the sky colour step)
    awb_gain_triple color_gain;
};

// What the preference colour keeps of one light in an estimate.
struct awb_light_pref {
    int32_t limit;        // |adjusted Y - Y| of the light summary
    int32_t day_prob;
    int32_t eqv_prob;
    int32_t eqv_stage[5];  // EqvProb after each of its steps
    awb_xy_point spat_xy;
    awb_xy_point curr_xy;
    awb_xy_point eqv_xy;
    awb_gain_triple curr_gain;
    awb_gain_triple spat_gain;
    awb_gain_triple eqv_gain;
    awb_xy_point curr_xy_raw;  // before the locus adjustment
    awb_gain_triple nopref_gain;
    awb_gain_triple curr_gain_raw;
    awb_gain_triple final_gain;  // Eqv x Pref
    int32_t noisy;               // 1 while the light has fewer cells than its noise threshold
};

// The short-exposure (SE) estimate of the HDR white balance, made like the main one on the SE
// child blocks and blended into the HDR state's record by its confidence.
struct awb_hdr_se_sums {
    int64_t r[8];
    int64_t g[8];
    int64_t b[8];
    int32_t wcb[8];   // weighted block count
    int32_t cb[8];    // block count
    int32_t wcb2[8];  // second weighted count, the P0 weights
    int32_t saturated[8];
};
struct awb_hdr_se_light {
    awb_xy_point xy;
    awb_xy_point corr_xy;  // after the y correction
    int32_t r;             // corrected, then unit-scaled
    int32_t g;
    int32_t b;
    int32_t y_corr;  // |corrected y - y|
    int32_t low_count;
    awb_light_pref pref;  // Curr, Spat, Eqv and their points
};
struct awb_hdr_se_estimate {
    int32_t skip;  // 1: no usable SE buffer this frame, the LE estimate stands
    const void* buf;
    int32_t buf_bytes;
    awb_hdr_se_sums sums;
    awb_hdr_se_light light[8];
    int32_t p0[8];
    int32_t p1[8];
    int32_t p2[8];
    int32_t p[8];
    uint32_t mask;
    int32_t block_total;
    int32_t run_total;
    int32_t run_12[2];  // running block counts of lights 1-2, 3-4 and 5-7
    int32_t run_34[2];
    int32_t run_57[2];
    int32_t max_x_57;
    int32_t min_x_12;
    int32_t ec_blocks;  // the extra colours' block sum
    awb_hdr_target se;
    int32_t state;  // 2 after NoAnyReliable, else 0
    awb_xy_point le_xy;
    awb_xy_point se_xy;
    int32_t distance;
    int32_t le_dominant;
    int32_t le_dominant_pb;
    int32_t se_dominant;
    int32_t se_dominant_cb;
    int32_t conf[8];  // Conf1..Conf7 at 1..7, ConfTotal at 0; Q8
};

// The same steps on the plain D65-scaled sums; `mix_weight` blends Curr into Spat (0: Spat).
struct awb_light_plain {
    int32_t mix_weight;
    awb_gain_triple curr_gain;
    awb_xy_point curr_xy;
    awb_xy_point spat_xy;
    awb_gain_triple spat_gain;
    awb_xy_point mix_xy;
    awb_gain_triple mix_gain;
};

// What the temporal predictor found for the frame.
struct awb_predictor {
    awb_xy_point xy;
    awb_xy_point nopref_xy;
    int32_t lv;
    awb_gain_triple gain;
    awb_gain_triple nopref_gain;
    awb_xy_point spatial_xy;
    awb_gain_triple spatial_gain;
    awb_gain_triple face_gain;
    int32_t face_prob;
    int32_t prob;
    int32_t eqv_prob;
    awb_gain_triple target;
    awb_gain_triple target_nopref;
    awb_gain_triple mix_nopref;  // printed by the NonReliable line; nothing writes it
};

// The v20 preference of the last frame.
struct awb_prefer_block {
    awb_xy_point gain_xy;
    int32_t ast_data;
    int32_t ast_weight;
    int32_t row_x[2];
    int32_t col_y[2][2];
    int32_t corner_pct[4];
    int32_t points;
    int32_t point[4][4];  // X, Y, R, B of the in-cell extra points
    int32_t point_pct[4];
    int32_t gain_r;
    int32_t gain_b;
};

constexpr int32_t AWB_RELIABLE = 0;
constexpr int32_t AWB_NON_RELIABLE = 1;
constexpr int32_t AWB_NO_LIGHT = 2;

// The light-area blocks that the set-up keeps beside the working tuning, for the debug reader:
// the boxes of lights 1 to 7 as the last set-up took them, the light-area parameters (the head of
// the statistic-limit record: mode, LV knots, per-light limits and their weights) and the
// 16-entry light-area table, the lower and the upper corner of each of the eight light boxes.
// The estimation itself reads the boxes from the working tuning.
struct awb_light_area_entry {
    int16_t light;
    int16_t x;  // XY point, held within int16
    int16_t y;
};
constexpr int32_t AWB_LIGHT_AREA_ENTRIES = 16;
constexpr int32_t AWB_LIGHT_AREA_PARAM_WORDS = 20;
struct awb_light_area_blocks {
    awb_xy_box boxes[7];
    int32_t param[AWB_LIGHT_AREA_PARAM_WORDS];
    awb_light_area_entry table[AWB_LIGHT_AREA_ENTRIES];
    int32_t count;  // entries of the table in use
};
static_assert(sizeof(awb_light_area_entry) == 6, "a light-area entry is three int16");
static_assert(offsetof(awb_light_area_blocks, param) == 112 && offsetof(awb_light_area_blocks, table) == 192 &&
                  offsetof(awb_light_area_blocks, count) == 288,
              "the light-area blocks are 112, 80 and 96 bytes and a counter");

struct awb_core_state {
    int32_t core_state;  // AWB_CORE_STEP_* or AWB_CORE_DONE
    int32_t stat_held;   // 1 while the estimate holds a statistic buffer of the front end
    awb_target_gain target;
    awb_gain_info gain_info;
    uint8_t pb_stat[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS][AWB_PB_STAT_BYTES];

    awb_frame_input input;
    awb_request_numbers req;
    awb_request_numbers req_out;  // the numbers of the last complete estimate
    int32_t dump_counter;
    int32_t grid_refused;         // 1 once an oversized PB grid was reported
    const void* stat;             // the algorithm statistic of the estimate (8-byte blocks)
    int32_t stat_bytes;

    // Non-Bayer sensors: the statistic is converted before classification.
    int32_t nonbayer_enable;
    int32_t nonbayer_mode;        // 1: the matrix undoes the previous gain
    int32_t nonbayer_matrix[9];   // Q10, row by row
    awb_gain_triple prev_gain;
    int32_t aisa_current;         // the AI-scene state the sun/sky assist last received

    awb_light_stat light;
    uint32_t light_mask;
    awb_light_prob_out prob_out;
    awb_weight_grid weights;
    awb_lv_param lv_param;
    awb_light_region_set regions;
    awb_light_area_blocks light_area;
    awb_extra_color_table extra;
    awb_extra_color_stat extra_stat[AWB_EXTRA_COLORS];
    awb_sky_record sky;
    awb_prefer_points prefer;
    uint8_t temporal_predictor[80];
    awb_cal_illum cal_illum;

    // The frame statistic and the block pass. pb_stat above holds cell record B.
    awb_frame_sums frame;
    awb_cell_record cell_a[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS];
    uint8_t face_mask[AWB_MAX_STAT_BLOCKS];
    // The cells as the last conversion gathered them (the frame statistic reads them when they
    // describe the statistic as it is).
    awb_cell_sums cell_sums;
    int32_t face_masked;  // 1 when the face mask holds a block
    int32_t light_limit[8];  // |adjusted Y - Y| of each light
    awb_subwin_stat subwin[2];  // fluorescent, cool-white
    awb_sunset_stat sunset;
    awb_sky_border sky_border;
    int16_t extra_code[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS][AWB_EXTRA_COLORS];
    int16_t extra_reduce[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS][AWB_EXTRA_COLORS];
    int32_t extra_list[AWB_EXTRA_COLORS];  // the active entries of the estimate
    int32_t extra_list_count;
    awb_extra_color_history extra_history[AWB_EXTRA_COLORS];

    // The preference colour.
    awb_light_pref pref[8];
    awb_light_plain plain[8];
    awb_predictor predictor;
    awb_prefer_block prefer_out;
    int32_t reliability;  // AWB_RELIABLE, AWB_NON_RELIABLE or AWB_NO_LIGHT
    int32_t ring_count;   // entries of the temporal ring, 0..8
    int32_t sunset_flag;
    // The colour sensor's gain of the frame (its predictor gain through the locus preference),
    // the gain of its share in the preference colour.
    awb_gain_triple cs_gain;

    awb_hdr_state hdr;  // the HDR white balance
    awb_hdr_se_estimate hdr_se;
};

#endif  // AWB_CORE_TYPES_H
