// Where the estimation core consults the sun/sky assist: the scene map of the frame, the cells'
// scene types, the window check and block weight of the block pass, the frame steps after it, the
// light-probability reductions and the preference colour's gain steps. Each is a no-op while the
// assist neither runs nor fades out. Used inside core/ only.
#ifndef AWB_SUNSKY_HOOKS_H
#define AWB_SUNSKY_HOOKS_H

#include <cstdint>

#include "core/awb_core_services.h"
#include "core/awb_core_types.h"

struct awb_sa_info;

// The host's scene information as the assist's map record: the frame's request number and LV,
// the map, the rotation, the in-sensor size and the zoom window, and the statistic grid as the
// map's size (swapped for 90 and 270 degrees). A null info gives the all-off record.
void awb_sa_pass_scene(awb_core_data* core, const awb_sa_info* info);
// Frame statistic: every cell's dominant class handed to the assist in one grid, which finds the
// cells' scene types.
void awb_sa_cell_types(awb_core_data* core);
// Block pass, before the first cell pass: the stored scene type of every cell of the rows x cols
// grid, in one call; -1 for every cell while the assist is off.
void awb_sa_cell_scenes(const awb_core_data* core, int32_t rows, int32_t cols, int32_t scenes[][AWB_PB_STORE_COLS]);
// Block pass, after the first cell pass: every cell of the rows x cols grid (its XY point, its
// mean G) against the sky and extra-colour windows, in one call.
void awb_sa_cell_windows(awb_core_data* core, const awb_xy_point xy[][AWB_PB_STORE_COLS],
                         const int32_t mean_g[][AWB_PB_STORE_COLS], int32_t rows, int32_t cols);
// Block pass, before the second cell pass: the assist's reduction of every cell of the rows x cols
// grid (0..32) into weights, in one call; all 0 when it does not run.
void awb_sa_cell_weights(awb_core_data* core, const awb_cell_record cells[][AWB_PB_STORE_COLS], int32_t rows,
                         int32_t cols, int32_t weights[][AWB_PB_STORE_COLS]);
// After the block pass: reference-white weights and gains, the GP probability, the scene
// probabilities.
void awb_sa_frame_steps(awb_core_data* core);
// End of the light summary: the extra colours' and the sky's weights at the plain LV.
void awb_sa_summary_steps(awb_core_data* core);
// Light probabilities: the extra colours lower P2 and a light's daylight probability.
void awb_sa_damp_p2(awb_core_data* core);
void awb_sa_day_prob(awb_core_data* core, int32_t light, int32_t* day_prob);
// Preference colour: the reference whites blended into the weighted gain; the extra-colour and
// sky targets on the target gain.
void awb_sa_blend_gain(awb_core_data* core, awb_gain_triple* gain);
void awb_sa_apply_target(awb_core_data* core, awb_gain_triple* target);

#endif  // AWB_SUNSKY_HOOKS_H
