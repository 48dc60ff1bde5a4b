// The sun/sky assist's own operations beside those the front end calls (awb_assist_services.h).
#ifndef AWB_SUNSKY_H
#define AWB_SUNSKY_H

#include <cstdint>

#include "submodules/awb_assist_services.h"

// The scene map of one frame; 0 processed, 1 not processed, 5 no map or a rejected
// configuration, 8 a cell of an unsupported type.
int32_t sa_set_map(sunast_data* ctx, const sunast_map_record* rec);
// The dominant scene type of block (column, row): mode -1 reads the stored type, any other mode
// computes it from the scene map and stores it. SUNAST_SCENE_NONE for a block without cells.
int32_t sa_block_scene_type(sunast_data* ctx, int32_t column, int32_t row, int32_t mode);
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

// sa_ctrl types beside those of awb_assist_services.h.
constexpr int32_t SA_CTRL_SET_CROP = 3;          // in: at most 36 bytes
constexpr int32_t SA_CTRL_MAP_INFO = 6;          // out: 24 bytes
constexpr int32_t SA_CTRL_BLOCK_WEIGHT = 9;      // in: sunast_block_input; out: int32

// Offsets of the assist's section in the first debug block.
constexpr int32_t SA_DBG_MIN_SIZE = 7960;

#endif  // AWB_SUNSKY_H
