// The Stats module's statistic getters. Each takes the module's buffer (a loop over windows looks
// the device up once) or a device id (0 for a device without a buffer). Also the window helpers.
#pragma once

#include <stdint.h>

#include "af_stats_data.h"

// The focus value of window kind `type` (0 all scene windows, 1 spot, 2 the spot's extra pair,
// 3 multi window, 4 the multi window's extra pair, 5 full window, 6 all full windows, 7 scene
// window, 8 centre sub-window; any other as 1) from filter set `set` (0 H1, 1 H0, 2 H2) plus
// `weight` x V. Index conventions: multi and scene windows out of range read the middle multi
// window, full windows the slot at the count; type 4 outside 0..24 reads 0.
int64_t Stats_GetValue(const af_Stats_Data* data, int32_t type, int32_t set, int32_t weight, int32_t index);
int64_t Stats_GetValue(uint32_t device, int32_t type, int32_t set, int32_t weight, int32_t index);
// With the module's vertical-FV weight.
int64_t Stats_GetValueOfSet(const af_Stats_Data* data, int32_t type, int32_t set, int32_t index);
int64_t Stats_GetValueOfSet(uint32_t device, int32_t type, int32_t set, int32_t index);
// With the filter type in force as the set and the module's weight.
int64_t Stats_GetCurValue(const af_Stats_Data* data, int32_t type, int32_t index);
int64_t Stats_GetCurValue(uint32_t device, int32_t type, int32_t index);
// H1 + weight x V of face/landmark window 0..5; 0 for any other.
int64_t Stats_GetCombinedValue(const af_Stats_Data* data, int32_t win);
int64_t Stats_GetCombinedValue(uint32_t device, int32_t win);
// Window statistic `item` (0..57) of window `index`, unsigned.
uint64_t Stats_GetWinStat(const af_Stats_Data* data, int32_t item, int32_t index);
uint64_t Stats_GetWinStat(uint32_t device, int32_t item, int32_t index);
// Copies the 32-bin histogram of `code` ('#' the histogram window, '$' the spot, '%' and '&' the
// point-light windows, ':' the full window of the histogram index, ';' the slot at the full-window
// count) into `out`; another code copies nothing.
void Stats_GetWinInfo(const af_Stats_Data* data, char code, int32_t out[32]);
void Stats_GetWinInfo(uint32_t device, char code, int32_t out[32]);
// The statistics coordinate system the core centres its focus region in.
int32_t Stats_GetImageWidth(const af_Stats_Data* data);
int32_t Stats_GetImageWidth(uint32_t device);
int32_t Stats_GetImageHeight(const af_Stats_Data* data);
int32_t Stats_GetImageHeight(uint32_t device);
int32_t Stats_GetSceneWinNum(uint32_t device);
// The configure number of the statistics in use (of the set-up's geometry).
int32_t Stats_GetConfigNumber(const af_Stats_Data* data);

// Window helpers no caller uses: a block rectangle {x0, x1, y0, y1} grown by the multi-window
// extension against a bounding rectangle {x, y, w, h}; a rectangle {x, y, w, h} shrunk to
// percent of its size about its centre, as the centre sub-window is, w and h within 0..max.
void Stats_ExtendRect(uint16_t rect[4], int32_t ext_x, int32_t ext_y, const int32_t bound[4]);
void Stats_ScaleRect(int32_t pct_x, int32_t pct_y, uint16_t rect[4], int32_t max_w, int32_t max_h);

// Index conventions of the getters: a multi window out of range is the middle one, a full
// window the slot at the count, a scene window the middle multi window.
int32_t stats_MultiIndex(const af_Stats_Data* data, int32_t index);
int32_t stats_FullIndex(const af_Stats_Data* data, int32_t index);
int32_t stats_SceneIndex(const af_Stats_Data* data, int32_t index);
