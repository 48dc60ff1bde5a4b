// The histogram statistic every platform's metering and target steps ask of a luminance
// histogram: a percentile, the mean of a share of the bins, a bin range or the window around the
// peak. Plain arithmetic on the bins; the platform policy only names the log head and says how a
// short histogram's bin width is read.
#pragma once

#include <stdint.h>

struct ae_platform_policy;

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

// The mean of the brightest per_mille of a histogram of n bins (n a multiple of 64), as
// cal_hist_sts_le_v7 gives it (type 0, mode 2: the mean x4), read from the bins marked in marks
// alone (n / 64 words, bit b of word k is bin 64k + b): every bin outside them must be 0. total is
// the pixel total, or AE_HIST_TOTAL_SUM; a total of 0 gives 0.
int32_t hist_bright_mean_marked(const uint32_t* bins, uint32_t n, uint32_t total, int32_t per_mille,
                                const uint64_t* marks);
