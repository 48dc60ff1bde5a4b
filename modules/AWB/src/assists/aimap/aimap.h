// What the core calls in the AI-map assist (MA). Its context lives inside the core context.
#ifndef AWB_AIMAP_H
#define AWB_AIMAP_H

#include <cstdint>

#include "assists/aimap/awb_aimap_types.h"
#include "base/awb_dbg_blocks.h"
#include "toolbox/awb_toolbox.h"
#include "tuning/awb_tuning_records.h"

int32_t moonast_constr(moonast_data* ctx, const moonast_config* config);
// Reads the AI-map debug properties and resets the working state.
int32_t moonast_init(moonast_data* ctx);
// The MA tuning and NVRAM block (three header words, then the payload, scrambled unless its key
// is the plain key), which the sub-module decodes itself.
int32_t moonast_set_nvram(moonast_data* ctx, const moonast_tuning& tuning, const awb_aimanvram_Param& nvram);
int32_t moonast_set_enable(moonast_data* ctx, int32_t enable);
// The frame's map; mode 1 allows temporal smoothing.
int32_t moonast_set_input(moonast_data* ctx, const moonast_info* info, int32_t mode);
// The AI-map configuration words; out is left alone without a context.
int32_t moonast_get_config(const moonast_data* ctx, moonast_nvram_config& out);
// The invalid blocks of a width x height grid of the statistic (row_stride blocks a row; null: none).
int32_t moonast_count_invalid_blocks(moonast_data* ctx, const moonast_stat_block* stat, int32_t width, int32_t height,
                                     int32_t row_stride);
int32_t moonast_reset_frame_sum(moonast_data* ctx);
// The map's colour for one block of the PB grid in proportion to its confidence, and the block's
// weight reduction (extra; 0 for none).
int32_t moonast_get_block_weight(moonast_data* ctx, int32_t column, int32_t row, const moonast_block* in,
                                 int32_t scene_type, moonast_block* out, int32_t* extra);
// The block-weight pass over a rows x cols grid, in row order: moonast_get_block_weight of each
// block (in, the scene type of its block) into out and extra. One call a frame.
int32_t moonast_get_grid_weights(moonast_data* ctx, const moonast_block* in, const int32_t* scene_types, int32_t rows,
                                 int32_t cols, moonast_block* out, int32_t* extra);
// The per-light probabilities; 100 each while inactive.
int32_t moonast_calc_light_prob(moonast_data* ctx, int32_t prob[AWB_LIGHT_COUNT]);
// The map's target gain, into gain (kept while inactive).
int32_t moonast_predict_gain(moonast_data* ctx, awb_gain_triple* gain);
// The scene windows' pull toward the map's gain, applied to gain in place.
int32_t moonast_get_feature_gain(moonast_data* ctx, awb_gain_triple* gain);
int32_t moonast_get_weight_config(const moonast_data* ctx, moonast_weight_config* out);
int32_t moonast_set_pb_config(moonast_data* ctx, const moonast_pb_config* config);
// 1 when the AI-map assist is active this frame.
int32_t moonast_is_enabled(const moonast_data* ctx);
// Writes the AI-map section of the first debug block (nothing while the block is missing or
// short); factors: eight per-light percentages.
int32_t ma_cal_dbginfo(moonast_data* ctx, const awb_dbg_blocks& blocks, const int32_t* light_factors);

#endif  // AWB_AIMAP_H
