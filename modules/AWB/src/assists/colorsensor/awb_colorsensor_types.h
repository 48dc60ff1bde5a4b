// Records of the colour-sensor assist that live in the core context. Types only.
#ifndef AWB_COLORSENSOR_TYPES_H
#define AWB_COLORSENSOR_TYPES_H

#include <cstddef>
#include <cstdint>

#include "tindle.h"
#include "toolbox/awb_toolbox.h"
#include "tuning/awb_colorsensor_view.h"

// Configuration given at construction.
struct cs_ast_config {
    awb_log_flag_func log;
    awb_log_func log2;
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
    int8_t trace_tag;
    int32_t constant[9];  // LV constants; [2] and [3] scale and shift the LV index
    int32_t sensor;       // the sensor index the record's lines print
};
static_assert(sizeof(void*) != 8 || sizeof(cs_ast_config) == 80, "the colour-sensor configuration is 80 bytes");

// The XY rotation pair and the eight light boxes (136 bytes).
struct cs_light_geometry {
    int32_t rotation[2];
    awb_box_set boxes;
};
static_assert(sizeof(cs_light_geometry) == 136, "the colour-sensor geometry is 136 bytes");

// Status of the colour-sensor reading.
constexpr int32_t CS_STATUS_VALID = 0;
constexpr int32_t CS_STATUS_DISABLED = 1;  // disabled or tuning incomplete
constexpr int32_t CS_STATUS_ABNORMAL = 3;  // the main sensor's last reading was abnormal

// The tuning copy: the revision word, then the colour-sensor record. 24,748 bytes are kept for the
// record: the database record is 24,316, the NVRAM block 22,340 after its revision word; what a
// longer block brings lands in the spare room and is never read.
constexpr int32_t CS_TUNING_BYTES = 24748;
struct cs_tuning_copy {
    int32_t revision;
    awb_colorsensor_View record;
    uint8_t spare[CS_TUNING_BYTES - sizeof(awb_colorsensor_View)];
};
static_assert(sizeof(cs_tuning_copy) == 4 + CS_TUNING_BYTES, "the tuning copy is 24,752 bytes");
static_assert(offsetof(cs_tuning_copy, record) == 4, "the record follows the revision word");

// One sensor's reading as the assist keeps it (the host's floats, NaN read as 0).
struct cs_sensor_reading {
    float cct;
    float r, g, b, c, w;
    float ir;
    float x, y;
    float lux;
    float duv;
    float unused0;
    float ir_scaled;  // IR over the scaling factor, at most 90
    float unused1[2];
};

constexpr int32_t CS_SENSORS = 2;  // 0 the main sensor, 1 the inverse one (double CS)
constexpr int32_t CS_LIST_SLOTS = 432;
constexpr int32_t CS_REFERENCES = 3;  // main neutral point, inverse neutral point, list statistic
constexpr int32_t CS_QUEUE_SLOTS = 8;

// One entry of the double-CS temporal queue (truncated readings of both sensors).
struct cs_queue_entry {
    int32_t cct_main, cct_inv;
    int32_t ir_main, ir_inv;
    int32_t lux_main, lux_inv;
    int32_t ir_conf_main, ir_conf_inv;
};
static_assert(sizeof(cs_queue_entry) == 32, "a queue entry is 32 bytes");

struct cs_ast_data {
    cs_ast_config config;
    int32_t sensor;
    cs_tuning_copy nvram;

    // Confidences 0..100 of the main reading, the inverse colour-temperature/Duv confidence and
    // the double-CS factors P0..P6 with their product.
    int32_t p0, p1, p2, p;
    int32_t inv_conf;
    int32_t dp[7];
    int32_t dp_all;
    int32_t lv;        // the camera's LV x 10 of the last reading
    int32_t lv_index;  // LV + 40

    int8_t enabled;       // the assist works this frame
    int8_t prev_enabled;  // the value seen by the last set-info call
    int32_t status;       // CS_STATUS_*
    int32_t log_enable;
    int32_t log_level;
    int32_t mode;  // 0 automatic, 1 force enable, 2 force disable

    cs_sensor_reading reading[CS_SENSORS];

    // Cell X coordinates of the frame and their median or mean.
    int32_t list_count;
    int32_t list[CS_LIST_SLOTS];
    int32_t list_stat;
    int32_t list_valid;  // 0: no cell was listed, there is no statistic

    // Per-light sums of the block pass: plain, and weighted by each reference's confidence.
    // Counts are Q10 until the end of the pass.
    int64_t sum[AWB_LIGHT_COUNT][3];
    int32_t count[AWB_LIGHT_COUNT];
    int64_t wsum[CS_REFERENCES][AWB_LIGHT_COUNT][3];
    int32_t wcount[CS_REFERENCES][AWB_LIGHT_COUNT];
    int32_t ref_conf[CS_REFERENCES];  // the current cell's confidences

    awb_gain_triple sta_gain[AWB_LIGHT_COUNT];
    awb_xy_point cs_xy[AWB_LIGHT_COUNT];  // of the reference-0 weighted sums
    awb_xy_point cv_xy[AWB_LIGHT_COUNT];  // of the plain sums
    int32_t sta_ratio[AWB_LIGHT_COUNT];
    int32_t p5[AWB_LIGHT_COUNT];
    int32_t postlight[AWB_LIGHT_COUNT];
    int32_t p5_ratio;
    int32_t r_value[CS_REFERENCES];
    int32_t is_full_descriptor;
    int32_t inv_valid;  // the last readings gave a usable inverse reading

    // The neutral point, gain and channel ratios each sensor's colour temperature stands for.
    int32_t xr[CS_SENSORS], yr[CS_SENSORS];
    awb_gain_triple cs_gain[CS_SENSORS];
    int32_t nr[CS_SENSORS], ng[CS_SENSORS], nb[CS_SENSORS];
    int32_t predicted_light;

    cs_light_geometry geometry;

    // IR level per sensor: the bracketing descriptor levels, their indices 0..2, the confidence.
    int32_t ir_level[CS_SENSORS][2];
    int32_t ir_index[CS_SENSORS][2];
    int32_t ir_conf[CS_SENSORS];

    int32_t queue_count;
    int16_t queue_head, queue_tail;  // -1 when empty
    cs_queue_entry queue[CS_QUEUE_SLOTS];
};

// A cell of the block pass that counts, as the colour sensor sums it.
struct cs_block_cell {
    int32_t x;                       // its X coordinate, which sets its reference confidences
    int32_t weight;                  // its block weight
    int32_t rgb[3];                  // its R, G and B sums
    int32_t share[AWB_LIGHT_COUNT];  // per light its share (Q10): 1024 for the one light of a
                                     // plain cell, the soft statistic's weights otherwise
};

#endif  // AWB_COLORSENSOR_TYPES_H
