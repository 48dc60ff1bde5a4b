// What the core calls in the sun/sky assist (SA). Its context lives inside the core context; 0 is
// success.
#ifndef AWB_SUNSKY_H
#define AWB_SUNSKY_H

#include <cstddef>
#include <cstdint>

#include "assists/sunsky/awb_sunsky_types.h"
#include "base/awb_dbg_blocks.h"
#include "toolbox/awb_toolbox.h"
#include "tuning/awb_tuning_records.h"

// Stores the configuration; 5 without a context.
int32_t sa_constr(sunast_data* ctx, const sunast_config& config);
// Takes the configuration's sensor index and resets the record.
int32_t sa_init(sunast_data* ctx);
// Clears the object lists and queues of a record its sensor initialised.
int32_t sa_uninit(sunast_data* ctx);
// The SA NVRAM block (the layout of sunast_nvram), which the sub-module descrambles itself; 0, also
// without a context.
int32_t sa_set_param(sunast_data* ctx, const awb_aisanvram_Param& nvram);
// Does nothing.
int32_t sa_set_input(sunast_data* ctx);
int32_t sa_notify(sunast_data* ctx, int32_t event);
// The host's SA request (1 on), over which the mode and the NVRAM decide; switching an active
// assist off updates the SA map with an empty one. 5 without a context.
int32_t sa_set_enable(sunast_data* ctx, int32_t flag);
// 1 when SA is enabled and not disabled.
int32_t sa_is_enabled(const sunast_data* ctx);
// The SA scene type of one block for one light; SUNAST_SCENE_NONE when none.
int32_t sa_get_block_scene_type(const sunast_data* ctx, int32_t light, int32_t block, int32_t unused);
// The stored scene type of every cell of a rows x cols grid whose blocks are numbered
// row * pitch + column, into types (row order); SUNAST_SCENE_NONE where a block has none.
void sa_get_grid_scene_types(const sunast_data* ctx, int32_t rows, int32_t cols, int32_t pitch, int32_t* types);

// The controls; each returns 4 without a context.
// The statistic geometry: origin, pitch, window count and XY transform.
int32_t sa_set_stat_geometry(sunast_data* ctx, const sunast_stat_config& geometry);
// The crop of the sensor and the scene map.
int32_t sa_set_crop(sunast_data* ctx, const sunast_crop& crop);
// The assist's section of the first debug block; nothing while the block is missing or short.
int32_t sa_write_debug(const sunast_data* ctx, const awb_dbg_blocks& blocks);
// The PB grid; 5 for one beyond the block grid (32 x 24).
int32_t sa_set_pb_config(sunast_data* ctx, const sunast_pb_config& pb);
// Where the scene map lies and its layout.
int32_t sa_get_map_info(const sunast_data* ctx, sunast_map_info& out);
// The frame's two scene probabilities.
int32_t sa_get_scene_prob(sunast_data* ctx, int32_t (&prob)[2]);
// The log switch, log level and mode (2 forces the assist off).
int32_t sa_set_log(sunast_data* ctx, int32_t enable, int32_t level, int32_t mode);
// The block pass's weight (0..32) of one block.
int32_t sa_get_block_weight(sunast_data* ctx, const sunast_block_input& in, int32_t& weight);

// The assist's own operations beside those.

// The scene map of one frame; 0 processed, 1 not processed, 5 no map or a rejected
// configuration, 8 a cell of an unsupported type.
int32_t sa_set_map(sunast_data* ctx, const sunast_map_record* rec);
// 1 while a fade-out (the assist switched off while it was active) has not yet reached its
// reset: every map record, the all-zero one included, takes it one step further.
int32_t sa_is_fading(const sunast_data* ctx);
// The dominant scene type of block (column, row): mode -1 reads the stored type, any other mode
// computes it from the scene map and stores it. SUNAST_SCENE_NONE for a block without cells.
int32_t sa_block_scene_type(sunast_data* ctx, int32_t column, int32_t row, int32_t mode);
// Once a frame: the dominant scene type of every block of a rows x cols grid, each computed from
// the scene map with the block's class (classes in row order) and stored.
void sa_grid_scene_types(sunast_data* ctx, const int32_t* classes, int32_t rows, int32_t cols);
// The block pass's weight (0..32) of each of count blocks, in order, into weights: the assist's
// records and sums move block by block as sa_get_block_weight moves them.
void sa_get_grid_block_weights(sunast_data* ctx, const sunast_block_input* blocks, int32_t count, int32_t* weights);
// The CV (0 outside) and the type (SUNAST_SCENE_NONE outside) of a scene-map cell.
int32_t sa_get_map_cv(const sunast_data* ctx, int32_t x, int32_t y);
int32_t sa_get_map_type(const sunast_data* ctx, int32_t x, int32_t y);
// Lowers a light's daylight probability by the first scene probability: 0 done, 1 inactive, 7
// no scene probability.
int32_t sa_adjust_day_prob(sunast_data* ctx, int32_t light, int32_t* day_prob);
int32_t sa_calc_stable_cv(sunast_data* ctx, const sunast_type_stat* stats);
void sa_push_stat_queue(sunast_data* ctx, const sunast_stat_entry* entry);
int32_t sa_queue_count(int16_t head, int16_t tail);
int32_t sa_queue_push(sunast_queue* q);

// Colour targets. Each returns 0 when done and 1 while the assist is inactive (the fade-out
// paths run while it fades out); 4 for a null pointer.
// Per block of the block pass: the sky and the extra colours whose window holds the block.
int32_t sa_check_block_window(sunast_data* ctx, int32_t column, int32_t row, awb_xy_point xy, int32_t g);
// Once a frame, after the block pass has measured every block: the window check of each block of
// a rows x cols grid in row order (XY point and mean G of each, in row order).
void sa_check_grid_windows(sunast_data* ctx, const awb_xy_point* xy, const int32_t* g, int32_t rows, int32_t cols);
// After the block pass: the sky's weight, the extra colours' weights with their confirmation.
int32_t sa_calc_sky_weight(sunast_data* ctx, int32_t lv);
int32_t sa_fadeout_extra_color(sunast_data* ctx, int32_t lv);
// Reference-white shares and weights over the frame's valid blocks (5 for none), and their
// gains with the caller's scale.
int32_t sa_calc_extra_color_weight(sunast_data* ctx, uint32_t block_count);
int32_t sa_calc_extra_color_gain(sunast_data* ctx, const int32_t scale[3]);
int32_t sa_calc_gp_prob(sunast_data* ctx);
// The light-probability steps: lower a light's P2 or daylight probability.
int32_t sa_calc_extra_color_p2(sunast_data* ctx, int32_t light, int32_t* p2);
int32_t sa_calc_extra_color_day_prob(sunast_data* ctx, int32_t light, int32_t* day_prob);
// The preference step: the reference-white gains blended in by LV (LV + 40), then the extra
// colours and the sky, their targets divided by the reference gain.
int32_t sa_blend_extra_color_gain(sunast_data* ctx, int32_t lv, const awb_gain_triple* in, awb_gain_triple* out);
int32_t sa_apply_extra_color_target(sunast_data* ctx, awb_gain_triple in, const awb_gain_triple* reference,
                                    awb_gain_triple* out);
// From the block weight: one block into the reference-white sums.
int32_t sa_accumulate_ref_white(sunast_data* ctx, const sunast_block_input* in);
// The LV weight of the reference-white colour of mode `type` holding the light class.
int32_t sa_get_ref_white_lv_weight(sunast_data* ctx, int32_t type, int32_t lv, int32_t light_class);
// The per-frame sums (map intake and event 4), and everything (fade-out reset).
void sa_clear_target_sums(sunast_data* ctx);
void sa_reset_targets(sunast_data* ctx);


// The first debug block's least size, and where the assist's section lies in it.
constexpr int32_t SA_DBG_MIN_SIZE = 7960;
constexpr int32_t SA_DBG_FIRST = 5972;
constexpr int32_t SA_DBG_LAST = 6299;

// One reference-white colour's words of the section.
struct sunast_dbg_ref {
    int32_t head;    // mode << 28 | count (16 bits) << 12 | weight (12 bits)
    int32_t gain;    // R << 16 | B (16 bits)
    int32_t window_enable;
    int32_t input;   // R << 16 | B (16 bits)
    int32_t output;  // R << 16 | B (16 bits)
};

// The assist's section of the first debug block (bytes 5,972..6,299). The assist fills it in
// place: the support code, the states and the tuning date always, the rest only while it is
// enabled and supported, the reference-white words only with reference whites; a word it leaves
// keeps what the block held.
struct sunast_dbg_section {
    int32_t frame;
    int32_t support_code;
    int32_t crop_ratio;
    int32_t lv;
    int32_t stable_cv;
    int32_t p0, p1, p2;
    int32_t strength;
    int32_t stat_state;
    int32_t param_state;
    int32_t scene_prob[2];
    int32_t gain_in_r, gain_in_b;
    int32_t gain_extra_r, gain_extra_b;
    int32_t gain_out_r, gain_out_b;
    int32_t extra[8];         // per extra colour: mode << 24 | gain weight << 16 | P2 weight << 8 | day weight
    int32_t window_enables;   // a byte per window, window 0 in the low byte
    int32_t weighted_blocks;
    int32_t weighted_sum;
    int32_t word_6092;
    int32_t sky;              // sky enable << 16 | sky weight (16 bits)
    int32_t sky_mean_x, sky_mean_y;
    int32_t sky_target;       // R << 16 | B (16 bits)
    sunast_dbg_ref ref[8];
    int32_t roi_x;            // ROI word 0 << 16 | ROI word 2
    int32_t roi_y;            // ROI word 1 << 16 | ROI word 3
    int32_t tg_size;          // width << 16 | height (16 bits)
    int32_t crop_at;          // x << 16 | y (16 bits)
    int32_t crop_size;        // width << 16 | height (16 bits)
    int32_t date;
    int32_t rotation;
};
static_assert(sizeof(sunast_dbg_ref) == 20, "a reference-white colour takes five words");
static_assert(sizeof(sunast_dbg_section) == SA_DBG_LAST + 1 - SA_DBG_FIRST, "the section ends at byte 6,299");
static_assert(SA_DBG_FIRST + offsetof(sunast_dbg_section, stat_state) == 6008, "sa_dbg.stat_state");
static_assert(SA_DBG_FIRST + offsetof(sunast_dbg_section, scene_prob) == 6016, "sa_dbg.scene_prob");
static_assert(SA_DBG_FIRST + offsetof(sunast_dbg_section, gain_in_r) == 6024, "sa_dbg.gain_in_r");
static_assert(SA_DBG_FIRST + offsetof(sunast_dbg_section, extra) == 6048, "sa_dbg.extra");
static_assert(SA_DBG_FIRST + offsetof(sunast_dbg_section, window_enables) == 6080, "sa_dbg.window_enables");
static_assert(SA_DBG_FIRST + offsetof(sunast_dbg_section, sky) == 6096, "sa_dbg.sky");
static_assert(SA_DBG_FIRST + offsetof(sunast_dbg_section, ref) == 6112, "sa_dbg.ref");
static_assert(SA_DBG_FIRST + offsetof(sunast_dbg_section, roi_x) == 6272, "sa_dbg.roi_x");
static_assert(SA_DBG_FIRST + offsetof(sunast_dbg_section, date) == 6292, "sa_dbg.date");
static_assert(SA_DBG_FIRST + offsetof(sunast_dbg_section, rotation) == 6296, "sa_dbg.rotation");

#endif  // AWB_SUNSKY_H
