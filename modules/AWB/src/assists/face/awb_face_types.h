// Records of the face sub-module that live in the core context. Types only.
#ifndef AWB_FACE_TYPES_H
#define AWB_FACE_TYPES_H

#include <cstddef>
#include <cstdint>

#include "awb_param_Records.h"
#include "tindle.h"

constexpr int32_t FACE_MAX = 16;
constexpr int32_t FACE_LIGHTS = 8;  // strobe, t, wf, f, cwf, daylight, shade, df; 8 is no light
// Statistic planes hold 128 x 128 blocks: a larger grid would read past them.
constexpr int32_t FACE_MAX_GRID_BLOCKS = 16384;

// Configuration given at construction (72 bytes).
struct face_ast_config {
    awb_log_flag_func log;
    awb_log_func log2;
    int32_t log_enable;
    int32_t constant[10];
    int32_t filter_blocks;  // filter width times filter height, kept as given
    int32_t test_mode;
    int32_t sensor;  // the sensor index the record's lines print
};
static_assert(sizeof(void*) != 8 || sizeof(face_ast_config) == 72, "the face configuration is 72 bytes");

// A point of the face tuning, in XY.
struct face_point {
    int32_t x, y;
};

// A light area {right, left, up, down}: a point lies in it when left <= x < right and
// down <= y < up.
struct face_light_area {
    int32_t right, left, up, down;
};

// The face parameters the registry builds from the working tuning and face_set_param reads: the
// three face member records in the working tuning's order (common, preference, assist), then
// bytes no one reads (5,520 bytes in all). Each member's fields are named here; the tuning and
// the NVRAM conversion place the enables at word 0 of each member, the face speed word at byte
// 76 of the common record, the preference speed at byte 1,432 of the preference record and the
// scale-to-second-speed block at bytes 1,356..1,378 of the assist record.

// The common face record (124 bytes).
struct face_cmn_config {
    int32_t avoid_area_enable;
    int32_t window_ratio;         // 50..400 percent of the face box
    int32_t central_weight;
    int32_t landmark_weight;
    int32_t stat_mode;            // 0 plain, 1 near the centre, 2 inverse luma, 3 with luma table
    int32_t ratio_k;              // luminance ratio factor, 0..255
    int32_t dist_limit;           // colour-distance limit D
    int32_t low_bound, high_bound;  // channel bounds L and H, 0..255 (x16 on 12-bit values)
    int32_t landmark_curve[4];    // confidence x0, x1 -> landmark share y0, y1 (percent)
    int32_t statcv_x[3];          // the StatCV curve over the mean distance L
    int32_t statcv_y[3];
    int32_t speed;                // the face speed word as tuned (its low byte is the speed)
    uint8_t step, step2;          // smoothing steps
    uint8_t reduce, reduce2;      // reduce probabilities
    uint8_t face_limit;           // 1..16
    uint8_t dist_switch;          // colour-distance weighting of faces
    uint8_t dist_level[2];
    int32_t aifa_switch;          // 0 keeps AIFA off
    int32_t skinmap_threshold;    // colour distance the skin-map statistic keeps
    uint8_t lv_ref_flag;          // skin references by scene LV (1) or by the skin's G
    uint8_t dist_weight_flag;     // lights weighted by distance (1) or along the locus
    uint8_t spare98[2];
    uint8_t reserved100[24];
};
static_assert(sizeof(face_cmn_config) == sizeof(awb_facecmn_Param), "the common face record keeps its size");
static_assert(offsetof(face_cmn_config, speed) == 76, "the face speed word");

// The face preference record (1,436 bytes).
struct face_pref_config {
    int32_t pref_enable;
    int32_t curve_a[4];           // knots x0, x1 (0..255), values y0, y1 (0..128)
    int32_t ref_threshold2;       // not read
    int32_t curve_b[4];
    int32_t hue_sat[2][2];        // hue 0..360,000, saturation 0..100,000
    face_light_area area[FACE_LIGHTS];  // lights 0..7; lights 1..7 are tuned
    int32_t fd_extra_switch;
    int32_t offset[3];            // preference offsets
    uint8_t pref_tuning[1232];    // the face preference's own values
    uint8_t speed;                // smoothing speed, 0..100
    uint8_t spare1433[3];
};
static_assert(sizeof(face_pref_config) == sizeof(awb_facepref_Param), "the face preference record keeps its size");
static_assert(offsetof(face_pref_config, speed) == 1432, "the preference speed byte");

// One light of the skin-colour predictor (44 bytes).
struct face_skin_light {
    face_point ref[3];            // skin reference at the three level knots
    face_point neutral;           // the light's neutral point
    int32_t tolerance;            // XY units
    int32_t gain_r, gain_b;       // Q9 gain factors
};

// A face-assist target entry as tuned (64 bytes).
struct face_target_entry {
    uint8_t enable;
    uint8_t tolerance;
    uint8_t spare2;
    uint8_t level_type;
    int32_t level_knot[2];
    uint8_t skin_ref;             // point-table indexes
    uint8_t race_point[2];        // races 0 and 1
    uint8_t lv_count;             // 1..8
    int32_t lv_knot[8];
    uint8_t low_neutral[8];
    uint8_t high_neutral[8];
};
static_assert(sizeof(face_target_entry) == 64, "a target entry is 64 bytes");

constexpr int32_t FACE_TARGETS = 16;
constexpr int32_t FACE_POINT_TABLE = 128;

// The face assist record (3,692 bytes).
struct face_ast_tuning {
    int32_t assist_enable;
    face_skin_light light[FACE_LIGHTS];
    int32_t level_knot[3];        // K0 <= K1 <= K2
    int32_t dist_limit[5];        // distance-weight limits
    int32_t near_weight;          // c1
    int32_t spread_weight;        // c2
    face_point xy_offset;         // taken from the neutral point before the gain conversion
    int32_t shift_conf[3][2][11]; // skin-shift confidence: light group, sign (s >= 1 first), table
    uint8_t assist_tuning[672];   // the face assist's own values
    int32_t scaled[3];            // two values and a third, used x16
    int32_t percentage;           // 5..100
    int32_t scale;                // 128..2048
    int32_t enlarge;              // light-area enlargement n
    int32_t value;
    int32_t gain_ratio;           // 100..1600 percent
    int32_t penalty_mode;         // 0..255; 1 squares the confidence penalty
    uint8_t penalty_factor;       // 16..64, 0 means 32
    uint8_t kept1377;
    uint8_t speed2;               // second smoothing speed, 0..100
    uint8_t spare1379;
    int16_t target_enable;        // 1 builds the target list
    uint8_t race_points;          // race-points flag
    uint8_t spare1383;
    int32_t race_conf_knot[2][4];
    uint8_t race_weight[4];       // 1..100
    uint16_t size_ratio_knot[4];
    uint8_t size_weight[4];
    face_point point[FACE_POINT_TABLE];
    face_target_entry target[FACE_TARGETS];
    uint8_t race_point_more[FACE_TARGETS][2];  // races 2 and 3 of each target
    uint8_t reserved[180];
};
static_assert(sizeof(face_ast_tuning) == sizeof(awb_faceast_Param), "the face assist record keeps its size");
static_assert(offsetof(face_ast_tuning, scale) == 1356, "the assist scale word");
static_assert(offsetof(face_ast_tuning, penalty_mode) == 1372, "the penalty mode word");
static_assert(offsetof(face_ast_tuning, speed2) == 1378, "the second speed byte");

constexpr int32_t FACE_PARAM_BYTES = 5520;
struct awb_face_param {
    face_cmn_config cmn;
    face_pref_config pref;
    face_ast_tuning ast;
    uint8_t reserved[FACE_PARAM_BYTES - sizeof(face_cmn_config) - sizeof(face_pref_config) - sizeof(face_ast_tuning)];
};
static_assert(sizeof(awb_face_param) == FACE_PARAM_BYTES, "the face parameters are 5,520 bytes");

// One face as the face detector reports it (184 bytes, 46 words). Coordinates are in the face
// domain -1000..1000, x to the right, y downwards.
struct face_fd_face {
    int32_t box[4];           // left, top, right, bottom
    int32_t word4;
    int32_t word5;
    int32_t values[4];        // words 6..9, kept for the face assist
    int32_t left_eye[4];      // left, top, right, bottom
    int32_t unused14[4];
    int32_t right_eye[4];
    int32_t unused22[4];
    int32_t mouth[4];
    int32_t unused30[4];
    int32_t nose[2];          // x, y
    int32_t unused36[6];
    int32_t confidence;       // 0..100
    int32_t pair[2];          // words 43, 44
    int32_t type;             // 2 marks a face for the face assist
};
static_assert(sizeof(face_fd_face) == 184, "an FD face is 184 bytes");

// The face-detection information of SET_FD_AREA (3,292 bytes).
struct face_fd_info {
    face_fd_face face[FACE_MAX];
    int32_t count;
    int32_t extra_flag;
    int32_t extra_value;
    float extra[2];
    uint8_t kept[8];
    int32_t race[FACE_MAX];              // -1 none, else 0..3
    int32_t race_confidence[FACE_MAX][4];
};
static_assert(sizeof(face_fd_info) == 3292, "the FD information is 3,292 bytes");
static_assert(offsetof(face_fd_info, count) == 2944, "FD count offset");
static_assert(offsetof(face_fd_info, race) == 2972, "FD race offset");

// A face's window in statistic blocks (112 bytes). The first four words are the inclusive block
// bounds the frame statistic reads.
struct face_window {
    int32_t left, right, top, bottom;
    int32_t word4;
    int32_t values[4];
    int32_t confidence;
    int32_t pair[2];          // FD words 44 and 43, in that order
    int32_t left_eye[4];      // block left, right, top, bottom
    int32_t right_eye[4];
    int32_t mouth[4];
    int32_t nose[2];
    int32_t spare[2];
};
static_assert(sizeof(face_window) == 112, "a face window is 112 bytes");

// The list of statistic windows the frame statistic masks out (1,796 bytes).
struct face_window_list {
    int32_t count;            // only byte 0 is read
    face_window window[FACE_MAX];
};
static_assert(sizeof(face_window_list) == 1796, "the face window list is 1,796 bytes");

// The per-frame input (nine words); word 1 is 1 when the strobe may be the light.
struct face_input {
    int32_t word[9];
};

// What runs of the face modules.
struct face_enables {
    int32_t pref;        // face preference
    int32_t avoid_area;  // avoid the face area
    int32_t assist;      // face assist
};

// A block of the algorithm statistic as the face statistic reads it (8 bytes): 12-bit R, G, B and a
// flag word (bit 3 read).
struct awb_face_block {
    uint16_t r, g, b, flag;
};
static_assert(sizeof(awb_face_block) == 8, "a statistic block is 8 bytes");

// The statistic geometry the face steps work on: the statistic's XY rotation pair (as
// awb_rgb_to_xy takes it) and the grid in blocks.
struct face_stat_geometry {
    int32_t rotation[2];
    int32_t blocks_x, blocks_y;
};

// The frame's algorithm statistic the faces are measured on: its blocks, per_row a row.
struct face_stat_request {
    const awb_face_block* blocks;
    int32_t per_row;
};

// What the face assist's P3 step weighs: a light (8: the non-neutral one), its probability P and
// XY point, and the calibration point the face's neutral point is taken against.
struct face_p3_input {
    int32_t light;
    int32_t p;
    face_point light_xy;
    face_point calibration_xy;
};
static_assert(sizeof(face_p3_input) == 24, "the P3 input is six words");

// The face assist's answer of the frame (60 bytes).
struct face_assist_result {
    uint8_t detect;           // 1 while a face is there or was there the frame before
    uint8_t spare[3];
    int32_t light;            // the predicted light, FACE_LIGHTS for none
    int32_t gain[3];          // the face gain R, G, B
    int32_t rgb[3];           // the predicted neutral's R, G, B
    face_point neutral;       // the predicted neutral point
    int32_t confidence;       // P0 P2 P3 P4 / 10^6
    int32_t p0_p3;            // P0 P3 / 100
    int32_t p2, p3, p4;
};
static_assert(sizeof(face_assist_result) == 60, "the face-assist result is 60 bytes");
static_assert(offsetof(face_assist_result, light) == 4 && offsetof(face_assist_result, rgb) == 20 &&
                  offsetof(face_assist_result, neutral) == 32 && offsetof(face_assist_result, p2) == 48,
              "face-assist result offsets");

// What the face preference predicts from: the frame's target gain, the unit gain, the share of
// the statistic's cells a light took (percent) and the light probabilities (60 bytes).
struct face_pref_input {
    int32_t gain[3];
    int32_t unit[3];
    int32_t neutral_ratio;
    int32_t p[FACE_LIGHTS];
};
static_assert(sizeof(face_pref_input) == 60, "the face-preference input is 60 bytes");

// One AI face analysis record (148 bytes): an inclusive block rectangle of the statistic grid.
struct face_aifa_record {
    int16_t valid;            // 1 = valid
    int16_t index;            // face index 0..15
    int32_t x0, y0, x1, y1;
    uint8_t kept[128];
};
static_assert(sizeof(face_aifa_record) == 148, "an AIFA record is 148 bytes");

constexpr int32_t FACE_AIFA_RECORDS_IN = 8;

// The AI face information of SET_AIFA_INFO (4,528 bytes). The skin map holds two planes of
// W x H bytes: per-block confidence, then per-block label.
struct face_aifa_info {
    int32_t magic;
    int32_t orientation;      // 0 expected
    const uint8_t* skin_map;  // 8 bytes: the library is built 64-bit only
    int32_t skin_map_bytes;   // 2 x W x H
    int32_t aifa_count;
    int32_t kept24;
    face_aifa_record record[FACE_AIFA_RECORDS_IN];
    int32_t stat_magic;
    const uint8_t* stat;      // R, G, B planes of 16,384 uint32 at 8, 65,544 and 131,080
    int32_t stat_bytes;       // 1,212,424
    face_fd_info fd;
    int32_t map_version;      // 0 or 2: version 1; 4: version 2
    int32_t unused;
};
static_assert(sizeof(void*) != 8 || sizeof(face_aifa_info) == 4528, "the AIFA information is 4,528 bytes");
static_assert(sizeof(void*) != 8 || offsetof(face_aifa_info, stat_magic) == 1212, "AIFA statistic magic offset");
static_assert(sizeof(void*) != 8 || offsetof(face_aifa_info, fd) == 1228, "AIFA FD offset");

// One block of the AIFA buffer (20 bytes).
struct face_aifa_entry {
    int32_t label;            // 1 = skin
    uint8_t confidence;
    uint8_t unused[3];
    int32_t r, g, b;
};
static_assert(sizeof(face_aifa_entry) == 20, "an AIFA entry is 20 bytes");

// A face-assist target built from a tuned entry (216 bytes); points not filled are 0.
struct fast_target {
    uint8_t entry;
    uint8_t tolerance;
    uint8_t level_type;
    uint8_t spare3;
    int32_t level_knot[2];
    face_point skin_ref;
    face_point race_point[4];
    uint8_t lv_count;
    uint8_t spare53[3];
    int32_t lv_knot[8];
    face_point low_neutral[8];
    face_point high_neutral[8];
};
static_assert(sizeof(fast_target) == 216, "a face-assist target is 216 bytes");

// What the skin-colour predictor answers (20 words).
struct fast_predict_result {
    face_point ref;               // weighted skin reference
    face_point neutral;           // predicted neutral point, after the tolerance shift
    int32_t rgb[3];               // neutral RGB; G is the level given
    face_point shift;             // how far the neutral point moved
    face_point skin_ref;          // skin - reference
    face_point skin_neutral;      // skin - weighted neutral
    int32_t tolerance;
    int32_t gain_factor[2];       // R, B (Q9)
    int32_t gain[3];              // predicted gain (Q9)
    int32_t light;                // 0..7, 8 outside every light area
};
static_assert(sizeof(fast_predict_result) == 80, "the prediction is 20 words");

// The race block of the tuning as the managed-face list reads it.
struct face_race_block {
    int32_t points_flag;
    int32_t conf_knot[2][4];
    int32_t weight[4];            // 1..100
    int32_t size_knot[4];
    int32_t size_weight[4];
};

// One face of the managed-face list: its weight from race and size.
struct face_managed {
    int32_t face;                 // face index, -1 for an empty entry
    int32_t race;                 // -1 none, else 0..3
    int32_t race_conf;
    int32_t race_weight;
    int32_t size_ratio;           // kept blocks x 1000 / grid blocks
    int32_t size_weight;
    int32_t weight;               // size weight x race weight
    int32_t rgb[3];
    int32_t xy[2];
};

// What the face statistic found for one face.
struct face_stat {
    int32_t type;                 // 0 statistic blocks, 2 AIFA skin map
    int32_t rgb[3];               // the face colour
    int32_t whole_raw[3], whole_wei[3];
    int32_t central_raw[3], central_wei[3];
    int32_t ref_rgb[3];
    int32_t ref_point[3];         // R/G, B/G x1000 and the colour-distance limit
    int32_t feature_rgb[3];
    int32_t mean_dist;            // distance sum / valid count
    int32_t dist_l;               // mean distance plus penalties
    int32_t stat_cv;              // 0..100
    int32_t color_ratio;          // valid blocks x 1000 / window blocks
    int32_t eff_color_ratio;
    int32_t dist_var;             // spread of the central sub-regions
    int32_t feature_spread;
    int32_t cheek_v, cheek_a;
    int32_t kept_blocks;
    int32_t ref_threshold;        // skin map: the distance kept
};

// The face colour of the frame.
struct face_frame_result {
    int32_t avg_rgb[3];           // size-weighted plain means
    int32_t avg_wei_rgb[3];       // size-weighted weighted means
    int32_t avg_extra[2];         // size-weighted colour ratio and StatCV
    int32_t rg, bg, rb;           // x1000
    int32_t xy[2];
    int32_t golden;               // index of the largest face, -1 none
    int32_t size_sum;
    int32_t final_size_sum;
    int32_t max_size;
    int32_t skinmap_faces;
    int32_t final_rgb[3];
    int32_t child_blocks;         // blocks the face statistic kept after rejections
    int32_t flag_blocks;          // the same, among blocks whose flag bit 3 is clear
    int32_t face_detect;          // 1 when a face colour was measured
};

// Face debug words of the first debug block (int32 index w at byte 4 w): the face common state,
// the face preference (799..842 around the configured pairs, 1043, 1044) and the face assist
// (961..999).
enum face_dbg_word : int32_t {
    FACE_DBG_FIRST = 719,
    FACE_DBG_PREF_FIRST = 799,       // face preference 799..828, 831..842
    FACE_DBG_PREF_HUE_SAT_B = 829,   // hue, saturation of the second pair
    FACE_DBG_PREF_MORE = 831,
    FACE_DBG_PREF_HUE_SAT_A = 882,   // hue of the first pair; its saturation at 886
    FACE_DBG_PREF_SAT_A = 886,
    FACE_DBG_ASSIST_ENABLE = 898,
    FACE_DBG_FD_KEPT = 899,          // the FD tail's second kept word
    FACE_DBG_AVG_EFF_RATIO = 901,    // the frame's average effective colour ratio
    FACE_DBG_TARGETS = 918,          // 918..925
    FACE_DBG_MANAGED = 926,          // 926..958
    FACE_DBG_ASSIST_WORDS = 959,     // 959, 960
    FACE_DBG_ASSIST_FIRST = 961,     // face assist 961..975, 977..999
    FACE_DBG_PREDICTED_LIGHT = 976,
    FACE_DBG_PREF_WORDS = 1043,      // the preference's confidence P and its held share TempoProb
    FACE_DBG_LAST = 1044,
};
constexpr int32_t FACE_DBG_BLOCK_BYTES = 7960;
constexpr int32_t FACE_DBG_POINT_BYTES = 608;

// The face debug points the debug control hands out (608 bytes).
struct face_dbg_area {
    int32_t right, left, up, down;
};
struct face_dbg_points {
    face_dbg_area area[FACE_LIGHTS];  // the face preference's light areas
    face_point face_xy;               // the frame's face colour
    face_point assist_point[2];       // the face assist's reference and neutral points
    int32_t assist_value0;
    int32_t target_count;
    int32_t target_entry[FACE_TARGETS];
    int32_t assist_value[FACE_TARGETS];
    face_point race_point[FACE_TARGETS];
    face_point assist_xy[FACE_TARGETS];
    int32_t word_136_137[2];
    face_point face_stat_xy[7];  // the colours of the first seven faces measured this frame
};
static_assert(sizeof(face_point) == 8, "a debug point is two words");
static_assert(sizeof(face_dbg_points) == FACE_DBG_POINT_BYTES, "the debug points are 608 bytes");
static_assert(offsetof(face_dbg_points, face_xy) == 128, "face_points.face_xy");
static_assert(offsetof(face_dbg_points, assist_value0) == 152, "face_points.assist_value0");
static_assert(offsetof(face_dbg_points, target_entry) == 160, "face_points.target_entry");
static_assert(offsetof(face_dbg_points, assist_value) == 224, "face_points.assist_value");
static_assert(offsetof(face_dbg_points, race_point) == 288, "face_points.race_point");
static_assert(offsetof(face_dbg_points, assist_xy) == 416, "face_points.assist_xy");
static_assert(offsetof(face_dbg_points, face_stat_xy) == 552, "face_points.face_stat_xy");

// The face assist's own tuning, laid over the assist record's private block. Curves are
// {x0, x1, y0, y1}; the LV tables hold 19 values over LV 0..180.
struct fast_tuning {
    int32_t smooth_weight;        // face-XY IIR weight v
    int32_t stable_curve[4];      // stable count -> P3
    int32_t size_curve[4];        // size ratio -> P0
    int32_t ratio_curve[4];       // face colour ratio -> P4
    int32_t strength[8];          // P knots 0, 1; distance knots D0, D1, D2; reductions R0, R1, R2
    int32_t scene_lv_limit;       // LV change that counts as a new scene
    int32_t portrait_enable;      // 0 or 1 lets held probabilities fade
    uint8_t near_limit, far_limit;  // target-list consistency
    uint16_t dist_floor;          // target-list distance floor, 0 means 1
    int16_t p1[9][19];            // non-neutral, then lights 0..7
};
static_assert(sizeof(fast_tuning) <= sizeof(face_ast_tuning::assist_tuning), "the assist tuning fits its block");

// The face assist's answer for one frame.
struct fast_frame {
    fast_predict_result pred;
    int32_t shift_weight, p0_target, p4_target, p0, p1[FACE_LIGHTS], p2, p3, p4, p[FACE_LIGHTS];
    int32_t p1_nonneutral, p_nonneutral;
    int32_t face_gain[3];
    int32_t p3_dist[FACE_LIGHTS];
    face_point tempo_face, tempo_neutral;
    int32_t rec_gain[3];
    int32_t nonneutral_dist, nonneutral_strength, nonneutral_p3;
    int32_t stable_status;        // 1 stable, 2 delay, 4 unstable (summed)
    int32_t strength[FACE_LIGHTS];
};

// One entry of the face assist's eight-frame history.
struct fast_history_entry {
    int32_t zero, lv;
    face_point face, neutral;
    int32_t gain[3];
    int32_t tolerance;
};

// What the face assist keeps across frames.
struct fast_state {
    int32_t prev_detect, prev_lv;
    int32_t gain_factor[2];
    int32_t prev_gain[3];
    int32_t rec_gain[3];
    face_point tempo_face, ref, tempo_neutral, shift;
    int32_t prev_light;
    int32_t p0, p1[FACE_LIGHTS], p2, p3, p4, p[FACE_LIGHTS], p1_nonneutral, p_nonneutral;
    int32_t stable_cnt, delay_cnt, unstable_cnt, portrait_cnt, portrait_delay;
    int32_t hist_count, hist_full, hist_index;
    face_point avg_face, avg_neutral;
    int32_t avg_gain[3];
    int32_t tol_m;
    fast_history_entry hist[8];
};

// The face preference's own tuning, laid over the preference record's private block. Curves
// are {x0, x1, y0, y1}; trapezoids {lower, upper, ramp, outer value, inner value}; LV tables hold
// 19 values over LV 0..180.
struct fpref_tuning {
    int32_t lv_low, lv_high;          // scene layout: LV window of the shade pull
    int32_t hm_xr, hm_xl, ml_xr, ml_xl;  // X knots high/mid and mid/low colour temperature
    int32_t y_u, y_d;                 // Y knots between each pair of lights
    int32_t g_knot[3];                // weighted face G knots, x16 when used
    int32_t hue[FACE_LIGHTS][3];      // per light, target hue at the G knots
    int32_t sat[FACE_LIGHTS][3];      // per light, target saturation at the G knots
    int32_t sat_target_enable;
    int32_t gender_enable, female_hue, female_sat, female_oversat;
    int32_t smooth_k;                 // IIR weight of the face ratios and target
    int32_t converge_enable, hue_tol, sat_tol, hue_scale, sat_scale;
    int32_t under_hi, under_lo, under_restrict;
    int32_t conv_lv[3];               // convergence LV window: low, high, tolerance
    int32_t restrict_table[23];       // over LV + 40
    int32_t oversat_lv[4], oversat_hi[4], oversat_mid[4], oversat_low[4];
    int32_t lv_gain[19][3];
    int32_t p0_curve[4];              // face size ratio -> P0
    int16_t p1[FACE_LIGHTS][19];
    int32_t p2[5], p3[5], p4[5];      // face R/G, face B/G, weighted face G (x16)
    int32_t spat_size[4], spat_ratio[4];  // face size ratio, neutral block ratio -> spatial P0, P1
    int32_t spat_gain[2][3], spat_norm[2][3];
    int32_t spat_lv[2];
    int32_t scene_lv_limit, gain_change_limit;
    int32_t portrait_enable;          // 0 or 1 lets a held correction fade
};
static_assert(sizeof(fpref_tuning) <= sizeof(face_pref_config::pref_tuning), "the preference tuning fits its block");

// What the face preference keeps across frames.
struct fpref_state {
    int32_t target_hue, target_sat;
    int32_t face_rg, face_bg;         // under the input gain, then smoothed
    int32_t cur_hue, cur_sat;
    int32_t prev_rg, prev_bg, prev_hue, prev_sat;  // the smoothed values of the last frame
    int32_t ref_hue, ref_sat;
    int32_t add[2], reduce[2], ratio[2];
    int32_t keep_sat, sat, ov_lv, ov_hi, ov_mid, ov_low, ov_gender, ov_final, ov_cur;
    int32_t new_restrict, restrict_v, cur_restrict;
    int32_t hctrl;
    int32_t no_solution, last[2];
    int32_t female_prob, hue_ofs, sat_ofs, oversat_ratio;
    int32_t p0, cur_p0, p1, p2, p3, p4, p;
    int32_t nb_ratio, sp_p0, sp_p1, sp_prob;
    int32_t spat_gain[3], pref_gain[3], target_gain[3], prev_gain[3], tempo[3], last_pref[3];
    int32_t prev_lv;
    int32_t tempo_prob;
    int32_t q_a, q_b, q_c, h1, h2, h3, n1, n2;
};

struct face_ast_data {
    face_ast_config config;
    int32_t sensor;
    awb_face_param param;
    face_input input;
    int32_t first_light;         // 0 on strobe frames
    int32_t blocks_x, blocks_y;  // statistic geometry
    int32_t xy_conv[2];
    int32_t face_limit;          // 1..16
    int32_t penalty_mode, penalty_factor;
    int32_t pref_enable;         // face preference
    int32_t avoid_area_enable;   // avoid the face area
    int32_t assist_enable;       // face assist
    int32_t landmark_flag;
    face_fd_info fd;
    int32_t fd_extra[4];
    int32_t assist_face_flag;
    face_window win[FACE_MAX];
    face_window stat_win[FACE_MAX];
    int32_t face_size[FACE_MAX];
    int32_t total_size;
    int32_t face_count;
    int32_t window_ratio;
    int32_t whole_weight[FACE_MAX], central_weight[FACE_MAX], landmark_weight[FACE_MAX];
    // Derived from the tuning by face_set_param.
    int32_t speed, speed2, step, step2, reduce, reduce2;  // face-assist smoothing
    int32_t scaled[3], percentage, scale, value, gain_ratio;
    face_race_block race;
    fast_target target[FACE_TARGETS];
    int32_t target_count;
    uint8_t lum_table[256];      // luminance weight of G >> 4, 1..32 (32 = unit)
    uint8_t table_a[256];        // curve A
    uint8_t table_b[256];        // curve B: weight of a skin-map confidence byte
    // The face statistic of the frame.
    face_stat stat[FACE_MAX];
    face_managed managed[FACE_MAX];
    int32_t managed_best;        // entry with the largest face weight, -1 none
    face_frame_result result;
    int32_t assist_value[FACE_TARGETS];   // per target, set by the face assist
    face_point assist_point[FACE_TARGETS];
    int32_t predicted_light;     // the face assist's light of the last frame, 8 none
    int32_t nearest_dist, nearest_light;  // of the last distance weighting
    int32_t level_knot[3];       // skin-reference level knots x16
    int32_t aifa_enable;
    int32_t aifa_valid;
    int32_t aifa_status;
    face_aifa_entry* aifa_buf;   // owned; one entry a block
    int32_t aifa_buf_bytes;
    int32_t aifa_magic, aifa_stat_magic, aifa_orientation;
    int32_t aifa_record_count, aifa_count, aifa_kept24, aifa_map_version;
    face_aifa_record aifa_rec[FACE_MAX];
    face_fd_info aifa_fd;
    int32_t aifa_label_map[8];   // version-2 label of each skin-map byte value
    // The face assist.
    int32_t assist_in[2];        // the two values of the frame's assist input
    fast_frame fast;
    fast_state fst;
    // The face preference: active while the frame's statistic windows hold faces.
    int32_t pref_active;
    int32_t female_exist;        // no source feeds it yet: the female tuning stays at 0 %
    fpref_state fps;
};

#endif  // AWB_FACE_TYPES_H
