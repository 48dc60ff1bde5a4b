// The core's own pieces of the frame statistic and block pass: the extra-colour steps that the
// block pass runs, and the adjusted sums of one cell. Used inside core/ only.
#ifndef AWB_CORE_FRAME_H
#define AWB_CORE_FRAME_H

#include <cstdint>

#include "core/awb_core_services.h"

// The entries active at the frame's LV (mode 1 or -1 and an LV weight of at least 1).
void awb_extra_active_list(awb_core_data* core);
// Matches one cell (its XY point, mean G and sun/sky scene type, -1 while that assist is off)
// against the active entries.
void awb_extra_match_cell(awb_core_data* core, int32_t row, int32_t col, int32_t x, int32_t y, int32_t mean_g,
                          int32_t sa_scene);
// The frame's weight of every active entry, its history and its four outputs.
void awb_extra_entry_weights(awb_core_data* core);
// The largest extra-colour reduction of a cell (G sum g over n blocks).
int32_t awb_extra_cell_reduction(const awb_core_data* core, int32_t row, int32_t col, int32_t g, int32_t n);
// Adds one cell (weight, scale Q10) to the adjusted sums of a light; statlimit mode 2 only.
void awb_block_adjust_sums(awb_core_data* core, int32_t light, int32_t weight, int32_t scale,
                           const awb_cell_record& cell);
// Masks the statistic blocks of a face list (the 1,796-byte record of the face sub-module): each
// window clipped to the statistic grid, at most 16 items.
void awb_mask_face_list(awb_core_data* core, const uint8_t* list);
// The cell loop of the frame statistic over the current face mask: frame sums, error count, cell
// records A and B.
void awb_frame_cells(awb_core_data* core);
// The v20 grid cell of a point: row r (0 before the first row's X, 10 at or after the last) and
// column -1..3 against the nodes' column lines.
void awb_prefer_cell(const awb_prefercolorv20_View& v20, awb_xy_point p, int32_t* row, int32_t* col);
// The v20 preference on a target: full (assist weight, extra points) or plain form.
void awb_apply_prefer_v20(awb_core_data* core, awb_gain_triple* target, bool full);
// The XY point of a light's spatial predictor at an LV (lights 4 and 7 use the second pair).
void awb_get_spat_xy_by_lv(awb_core_data* core, int32_t lv, int32_t light, int32_t lv_lo, int32_t lv_hi,
                           int32_t lv_low_light, int32_t mode, awb_xy_point* out);
// Per-light gain steps of the preference colour.
void awb_light_curr_gain(awb_core_data* core, int32_t light);
// A light's Curr gain from its R, G, B (kept also before the locus adjustment of classes 0..2)
// with both XY points; `assist` lets the colour sensor blend in first.
void awb_locus_curr_gain(awb_core_data* core, int32_t light, awb_gain_triple rgb, awb_light_pref* pr, bool assist);
// A light's Eqv point and gain between Spat and Curr by its EqvProb, and the no-preference gain
// between Spat and the unadjusted Curr.
void awb_light_eqv_gains(awb_core_data* core, awb_light_pref* pr);
// Light y pulled toward the reference y beyond `margin` by the light's statlimit strength.
int32_t awb_light_pull_y(const awb_core_data* core, int32_t light, int32_t y, int32_t margin);
// A row normalised to a sum of 100 (rounded); false when it sums to 0.
bool awb_normalise_row(int32_t row[AWB_LIGHT_COUNT]);
// The P0 limit (refinement words 13..16) over `total` counted units of `basis` units in all,
// then the row normalised; false when nothing is left.
bool awb_limit_p0(const awb_core_data* core, int32_t p0[AWB_LIGHT_COUNT], int32_t total, int32_t basis);
// A light's P2 from the locus distance of its R, G, B and the pull toward 100 (refinement words
// 17..21) over `total` of `basis` units, LV `lv` and its P0.
int32_t awb_locus_p2(const awb_core_data* core, int32_t light, awb_gain_triple rgb, int32_t p0, int32_t total,
                     int32_t basis, int32_t lv);
void awb_light_eqv_prob(awb_core_data* core, int32_t light);
void awb_light_plain_gains(awb_core_data* core, int32_t light);
// The temporal predictor: its XY and no-preference XY for the current X.
void awb_temporal_predict(awb_core_data* core, awb_xy_point* xy, awb_xy_point* nopref_xy, int32_t current_x);
// The spatial point (first pair) blended with the face assist's gain.
void awb_spatial_face_xy(awb_core_data* core, int32_t lv, int32_t lv_lo, int32_t lv_hi, int32_t lv_low_light,
                         int32_t mode, awb_xy_point* out);
// v x g / 512 for a D65-scaled sum; a sum of 2^20 or more is shifted first so that the product
// stays in 32 bits.
int32_t awb_scale_d65(int32_t v, int32_t g);
// The sunset step of the daylight light: pulls its Spat point toward the colour of the sunset
// window's cells; keeps or sets the sunset flag.
void awb_sunset_spat(awb_core_data* core);
// The sub-window step of EqvProb for fluorescent and cool-white: EqvProb e before it, the result.
int32_t awb_subwin_eqv_prob(awb_core_data* core, int32_t light, int32_t e);
// The sky colour: pulls the target toward the sky's tuned gain by the frame's sky weight.
void awb_sky_color_target(awb_core_data* core, awb_gain_triple* target);
// Pushes one frame onto the temporal ring (the oldest of eight drops out).
void awb_ring_push(awb_core_state* cs, const awb_gain_info_entry& entry);
// The light-area class (0..7, or 15) of an XY point against the core's light boxes.
int32_t awb_classify_light_area(int32_t sensor, int32_t x, int32_t y);

// The colour-sensor assist's hooks in the estimation. Each does nothing (or leaves its
// argument) while the assist is not enabled.
// Side information: hands the assist the readings that arrived.
void awb_cs_side_info(awb_core_data* core);
// Frame statistic: the sensor's preferred colour, kept as the core's colour-sensor gain.
void awb_cs_apply_prefer_color(awb_core_data* core);
// Block pass: whether the assist takes part; the cells it lists (class 0..7, double CS); the
// end of its sums (counts, r values, the double-CS probability).
bool awb_cs_block_on(const awb_core_data* core);
void awb_cs_list_cells(awb_core_data* core, const awb_cell_record (*cells)[AWB_PB_STORE_COLS], int32_t rows,
                       int32_t cols);
void awb_cs_block_finish(awb_core_data* core);
// The colour-sensor row of the light probabilities (100 each while it does not run).
void awb_cs_light_row(awb_core_data* core, int32_t row[AWB_LIGHT_COUNT]);
// A light's Curr gain moved toward the assist's statistic gain by its blending ratio.
void awb_cs_blend_curr_gain(awb_core_data* core, int32_t light, awb_gain_triple* curr);
// A light's daylight probability from the assist; false while it does not run.
bool awb_cs_day_prob(awb_core_data* core, int32_t light, int32_t* prob);
// The share Pcs of a light's final probability that goes to the colour-sensor gain.
int32_t awb_cs_post_light(awb_core_data* core, int32_t light, int32_t p_final);
// The double-CS temporal queue's push of the frame.
void awb_cs_enqueue(awb_core_data* core);
// An extra colour's colour-sensor source: the main neutral point and its confidence between
// two knots; false when the assist is off.
bool awb_cs_entry_source(const awb_core_data* core, const int32_t knots[2], awb_xy_point* p, int32_t* q);
// The v20 preference's assist data and weight (0..100) from the frame's colour-sensor reading and
// the preference record's assist words.
void awb_cs_prefer_assist(const awb_core_data* core, const awb_prefercolorv20_View& v20, int32_t* data,
                          int32_t* weight);
// An extra colour's weight g after the colour-sensor factors of entry `entry`.
int32_t awb_cs_entry_factor(const awb_core_data* core, int32_t entry, int32_t g, const int32_t triples[3][3]);

#endif  // AWB_CORE_FRAME_H
