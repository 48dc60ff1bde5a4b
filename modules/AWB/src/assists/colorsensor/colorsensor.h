// What the core calls in the colour-sensor assist (CS): its registry operations and control, and
// what the estimation core asks of it during a light estimate. All work on the assist's record,
// which lives inside the core context; probabilities and ratios are 0..100, gains Q9.
#ifndef AWB_COLORSENSOR_H
#define AWB_COLORSENSOR_H

#include <cstddef>
#include <cstdint>

#include "assists/colorsensor/awb_colorsensor_types.h"
#include "base/awb_dbg_blocks.h"
#include "tuning/awb_tuning_records.h"
#include "toolbox/awb_toolbox.h"

// Stores the configuration; 5 without a context.
int32_t cs_constr(cs_ast_data* ctx, const cs_ast_config& config);
// Takes the configuration's sensor index and resets the record.
int32_t cs_init(cs_ast_data* ctx);
// The colour-sensor tuning and the light geometry (kept when null): the NVRAM block, which opens
// with its revision word, or the database record, which stands for the current revision. 5 without
// a context, for an old revision or an IR configuration of zeros.
int32_t cs_set_param(cs_ast_data* ctx, const awb_cs_nvram_block& block, const cs_light_geometry* geometry);
int32_t cs_set_param(cs_ast_data* ctx, const awb_colorsensor_Param& record, const cs_light_geometry* geometry);
// Takes the enable again from the tuning, unless the mode forces CS on or off; 5 without a context.
int32_t cs_set_enable(cs_ast_data* ctx);
// Reads the CS debug properties.
int32_t cs_notify(cs_ast_data* ctx, int32_t event);

// The output of cs_get_prediction.
struct cs_neutral_result {
    int32_t predicted_light;  // light box 0..7 of the neutral point, 15 for none
    int32_t gain_r, gain_g, gain_b;
    int32_t r, g, b;  // neutral channel ratios, g = 100
};
static_assert(sizeof(cs_neutral_result) == 28, "the neutral result is 28 bytes");

// The controls; each returns 4 without a record.
// One reading of the sensor its dir names (0 the main sensor, 1 the inverse one; 5 for another),
// turned into confidences.
int32_t cs_set_info(cs_ast_data* ctx, const awb_cs_info_t& info);
// The neutral point each sensor's colour temperature stands for, with its light box, gain and
// channel ratios: the inverse sensor's when it is fitted and usable, else the main sensor's.
int32_t cs_get_prediction(cs_ast_data* ctx, cs_neutral_result& out);
// The assist's words of the first debug block; nothing while the block is missing or short.
int32_t cs_write_debug(const cs_ast_data* ctx, const awb_dbg_blocks& blocks);

// Host floats truncated toward zero into int32, saturating; NaN reads as 0.
int32_t cs_trunc(double v);

// True while the last main reading produced confidences and the assist is on.
bool cs_is_enabled(const cs_ast_data* ctx);
// True when an inverse sensor is fitted and its last reading was usable.
bool cs_is_double_cs(const cs_ast_data* ctx);

// Block pass.
// Appends a cell's X coordinate to the value list; pushes beyond its 432 slots are ignored.
int32_t cs_push_value(cs_ast_data* ctx, const int32_t* x);
// The list statistic: median (list mode 1) or mean; an empty list has none.
int32_t cs_get_median_or_mean(cs_ast_data* ctx);
// The reference confidences of one cell (its X coordinate).
int32_t cs_calc_diff_confidence(cs_ast_data* ctx, int32_t position, const int32_t* x);
// Adds a cell's contribution (R, G, B and its Q10 weight) to a light's sums.
int32_t cs_accumulate_light_sum(cs_ast_data* ctx, int32_t light, int32_t r, int32_t g, int32_t b, int32_t weight);
// The whole grid of the block pass, once a frame. The X of every cell the list takes (up to its
// slots), then the list statistic.
int32_t cs_list_cells(cs_ast_data* ctx, const int32_t* xs, int32_t count);
// The cells in pass order: each cell's reference confidences, then for every light with a share
// its contribution (weight x share x channel, Q10, rounded) to that light's sums.
int32_t cs_accumulate_block(cs_ast_data* ctx, const cs_block_cell* cells, int32_t count);
// Rounds a light's Q10 counts.
int32_t cs_finish_light_sum(cs_ast_data* ctx, int32_t light);
// The likelihood 0..100 of likelihood entry 0..15 from the main reading; 100 for another entry.
int32_t cs_calc_light_prob(const cs_ast_data* ctx, int32_t entry);
int32_t cs_calc_r_value(cs_ast_data* ctx);
int32_t cs_print_light_sum(const cs_ast_data* ctx);
int32_t cs_calc_double_prob(cs_ast_data* ctx);

// Light summary and per-light gain steps.
// The light's statistic gain from the camera's gain (cv_r, cv_g, cv_b).
int32_t calc_sta_gain(cs_ast_data* ctx, int32_t light, awb_gain_triple* out, int32_t cv_r, int32_t cv_g, int32_t cv_b);
// Blending ratios; 5 with ratio 0 when the IR configuration is missing.
int32_t get_sta_gain_bldratio(cs_ast_data* ctx, int32_t light, int32_t* out);
int32_t get_dl_bldratio(cs_ast_data* ctx, int32_t light, int32_t* out);
// P5 per light; 5 with every P5 100 when the IR configuration is missing.
int32_t cs_calc_p5_prob(cs_ast_data* ctx, int32_t out[AWB_LIGHT_COUNT]);

// The factor 0..100 of a tuning triple {margin, low, high} at a reading v: 100 without low and
// high; with a margin below 1 a ramp from low to high, else 100 inside low..high falling to 0 over
// the margin on either side.
int32_t cs_triple_factor(double v, const int32_t triple[3]);

// Preference colour.
// The share of a light's final probability *p that goes to the colour-sensor gain.
int32_t cs_calc_postlight_prob(cs_ast_data* ctx, int32_t light, const int32_t* p);
int32_t cs_get_light_value(const cs_ast_data* ctx, int32_t light);
int32_t cs_double_temp_enqueue(cs_ast_data* ctx);
int32_t cs_double_temp_push(cs_ast_data* ctx);
// The colour-sensor gain of the inverse sensor when double, else of the main sensor.
int32_t cs_get_cs_gain(const cs_ast_data* ctx, awb_gain_triple* out);
// Empties the temporal queue of a record its sensor initialised; 4 for a null record.
int32_t cs_uninit(cs_ast_data* ctx);

// Where the assist's words lie in the first debug block, and the block's least size.
constexpr int32_t CS_DBG_FIRST = 7396;
constexpr int32_t CS_DBG_LAST = 7743;
constexpr int32_t CS_DBG_MIN_SIZE = 7960;

// One sensor's reading in the debug block: the host's floats truncated toward zero; Duv, x and y
// times 10,000.
struct cs_dbg_reading {
    int32_t r, g, b, c, w;
    int32_t ir;
    int32_t lux;
    int32_t cct;
    int32_t duv_x10000;
    int32_t x_x10000;
    int32_t y_x10000;
};

// A light's two XY points, each packed as the debug readers unpack it: low 16 bits x + 5000, high
// 16 bits y + 5000.
struct cs_dbg_light_xy {
    int32_t cs;  // of the sums weighted by the main neutral point's confidence
    int32_t cv;  // of the plain sums
};

// The assist's words of the first debug block (bytes 7,396..7,743). The assist fills them in place:
// a word it has nothing for this frame keeps what the block held.
struct cs_dbg_section {
    int32_t enable;  // the enabled byte, sign-extended, OR enable_double_cs << 1
    cs_dbg_reading main;
    cs_dbg_light_xy light_xy[AWB_LIGHT_COUNT];
    int32_t sta_ratio[AWB_LIGHT_COUNT];  // statistic-gain blending ratios
    int32_t p5[AWB_LIGHT_COUNT];
    int32_t p5_ratio;
    int32_t r_value0;
    int32_t xr, yr;          // the main sensor's neutral point
    int32_t gain_r, gain_b;  // the main sensor's colour-sensor gain
    uint8_t postlight[AWB_LIGHT_COUNT];  // post-light probabilities, a byte each
    int32_t p0, p1, p2, p;
    cs_dbg_reading inverse;
    int32_t r_value2, r_value1;
    int32_t inv_xr, inv_yr;  // the inverse sensor's neutral point
    int32_t inv_r, inv_b;    // the inverse sensor's neutral ratios
    int32_t dp[7];
    int32_t dp_all;
    // From the newest queue entry, only while the queue holds one.
    int32_t queue_cct_inv, queue_ir_inv, queue_lux_inv;
    int32_t queue_cct_main, queue_ir_main, queue_lux_main;
};
static_assert(sizeof(cs_dbg_reading) == 44, "a debug reading is eleven words");
static_assert(sizeof(cs_dbg_section) == CS_DBG_LAST + 1 - CS_DBG_FIRST, "the debug words end at byte 7,743");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, main) == 7400, "cs_dbg.main");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, light_xy) == 7444, "cs_dbg.light_xy");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, sta_ratio) == 7508, "cs_dbg.sta_ratio");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, p5) == 7540, "cs_dbg.p5");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, p5_ratio) == 7572, "cs_dbg.p5_ratio");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, xr) == 7580, "cs_dbg.xr");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, gain_r) == 7588, "cs_dbg.gain_r");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, postlight) == 7596, "cs_dbg.postlight");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, p0) == 7604, "cs_dbg.p0");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, inverse) == 7620, "cs_dbg.inverse");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, r_value2) == 7664, "cs_dbg.r_value2");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, inv_xr) == 7672, "cs_dbg.inv_xr");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, inv_r) == 7680, "cs_dbg.inv_r");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, dp) == 7688, "cs_dbg.dp");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, dp_all) == 7716, "cs_dbg.dp_all");
static_assert(CS_DBG_FIRST + offsetof(cs_dbg_section, queue_cct_inv) == 7720, "cs_dbg.queue");

#endif  // AWB_COLORSENSOR_H
