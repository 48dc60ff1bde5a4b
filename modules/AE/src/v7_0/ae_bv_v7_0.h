// Scene brightness of platform v7_0.
//
// The brightness value (BV x1000) combines the EV index the statistics were taken at with how far
// the frame's CWV lies from mid-grey (752 of 4095, about 18 %). From it the flow keeps the BV it
// reports (x10, at least the tuning's floor), a five-frame mean and the scene luminance in nits.
#pragma once

#include <stdint.h>

#include "ae_hist_sts.h"

struct ae_algo_data;
struct ae_platform_policy;

#define AE_BV_MID_GREY 752  // 12-bit luminance of an 18 % grey

// The real BV x1000 of a luminance at the statistics' EV index (with its compensation).
int32_t update_real_bv(ae_algo_data* instance, uint32_t cwv);

// The BVs of the frame's CWV: real x1000 and x10, reported x10 and reported + 50.
void update_bv_v7_0(ae_algo_data* instance);

// Pushes the real BV into the ten-value history (an empty history takes it ten times) and stores
// the mean of the five newest.
void update_bv_tmp_sm_v7_0(ae_algo_data* instance);

// The scene luminance in nits (0..10,000) at the statistics' EV index without compensation.
void update_nits_v7_0(ae_algo_data* instance);

// The three above with the log heads of a platform's twins (p.name in place of "v7_0").
void update_bv_v7(ae_algo_data* instance, const ae_platform_policy& p);
void update_bv_tmp_sm_v7(ae_algo_data* instance, const ae_platform_policy& p);
void update_nits_v7(ae_algo_data* instance, const ae_platform_policy& p);
