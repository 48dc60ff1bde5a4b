// Scene brightness of platform v7_0 and the histogram statistic the metering and target steps use.
//
// The brightness value (BV x1000) combines the EV index the statistics were taken at with how far
// the frame's CWV lies from mid-grey (752 of 4095, about 18 %). From it the flow keeps the BV it
// reports (x10, at least the tuning's floor), a five-frame mean and the scene luminance in nits.
#pragma once

#include <stdint.h>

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

// A histogram question and its answer (all i32, in this order).
struct ae_hist_sts {
    int32_t mode;        // 0 from the dark end, 1 between two percentiles, 2 from the bright end
    int32_t type;        // 0 percentile, 1 fraction mean, 2 bin range, 3 peak window
    int32_t bin_lo;      // bin range: input of type 2, output of type 0 mode 1
    int32_t bin_hi;
    int32_t ratio;       // per mille: input percentile of type 0; output share for types 1 to 3
    int32_t pct_lo;      // per mille, type 0 mode 1
    int32_t pct_hi;
    int32_t frac;        // Q10 share of the bins, type 1
    int32_t half_width;  // bins each side of the peak, type 3
    int32_t mean;        // output: mean level x4
    int32_t pos;         // output: position x4
    int32_t count;       // output: pixels counted
};

#define AE_HIST_TOTAL_SUM 0xffffffffu  // total argument: sum the bins

// Answers the question on a histogram of bin_count bins (at least 64 are read: a shorter
// histogram reads as zeros beyond its end). total is the pixel total, or AE_HIST_TOTAL_SUM.
// Returns the weighted sum x4.
int64_t cal_hist_sts_le_v7_0(ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count, uint32_t total);

// The short-exposure twin: mean and pos x16, bin_lo and bin_hi unscaled.
int64_t cal_hist_sts_se_v7_0(ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count, uint32_t total);

// Both with the log head of a platform's twin.
int64_t cal_hist_sts_le_v7(ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count, uint32_t total,
                           const ae_platform_policy& p);
int64_t cal_hist_sts_se_v7(ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count, uint32_t total,
                           const ae_platform_policy& p);
