// Scene brightness of platform v7_s and its histogram statistic: the v7_0 operations
// (ae_bv_v7_0.h) on the same state, under the v7_s log heads. The real BV of a luminance keeps
// the v7_0 head "[update_real_bv]", also inside update_bv_v7_s.
#pragma once

#include <stdint.h>

#include "ae_bv_v7_0.h"

struct ae_algo_data;

// The real BV x1000 of a luminance at the statistics' EV index (with its compensation).
int32_t update_real_bv_v7_s(ae_algo_data* instance, uint32_t cwv);

// The BVs of the frame's CWV: real x1000 and x10, reported x10 (at least the tuning's floor) and
// reported + 50.
void update_bv_v7_s(ae_algo_data* instance);

// Pushes the real BV into the ten-value history and stores the mean of the five newest.
void update_bv_tmp_sm_v7_s(ae_algo_data* instance);

// The scene luminance in nits (0..10,000).
void update_nits_v7_s(ae_algo_data* instance);

// The histogram statistics of ae_hist_sts.h: long exposure (x4) and short exposure (x16).
int64_t cal_hist_sts_le_v7_s(ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count, uint32_t total);
int64_t cal_hist_sts_se_v7_s(ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count, uint32_t total);
