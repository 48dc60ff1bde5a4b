// The face measures shared by the platforms' face luminance (ae_face_measure.h).
#include "ae_face_measure.h"

#include <string.h>

#include "ae_log.h"
#include "ae_log2_table.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kYMax = 4095;
constexpr int32_t kLMax = 65535;

// The negation runs in 64 bits and is then saturated, since INT32_MIN has no positive counterpart
// in 32 bits.
int32_t iabs(int32_t v) { return v < 0 ? ae_sat_i32(-static_cast<int64_t>(v)) : v; }

}  // namespace

int32_t ae_face_weighted_mean(const ae_block_plane& g, const int32_t win[4], int32_t m, const ae_face_Param& t,
                              uint32_t counts[6], int64_t* sum_out, int64_t* weights_out) {
    int64_t sum = 0, weights = 0;
    for (int32_t y = win[2]; y <= win[3]; ++y) {
        for (int32_t x = win[0]; x <= win[1]; ++x) {
            const uint32_t raw = ae_block_at(g, x, y);
            // Compared unsigned before the cast, so a raw value above INT32_MAX is held to 4095
            // rather than turning negative.
            const int32_t v = raw > static_cast<uint32_t>(kYMax) ? kYMax : static_cast<int32_t>(raw);
            const int32_t d = iabs(v - m);
            int band;
            if (d < t.wfdy_thd[0]) {
                // A zero block near the reference is only counted, in counts[5]. Further off it
                // adds nothing to the sum but still takes its band's weight, so a positive weight
                // pulls the mean down.
                if (v == 0) {
                    ++counts[5];
                    continue;
                }
                band = 0;
            } else if (d < t.wfdy_thd[1]) {
                band = 1;
            } else if (d < t.wfdy_thd[2]) {
                band = 2;
            } else if (d < t.wfdy_thd[3]) {
                band = 3;
            } else {
                band = 4;
            }
            ++counts[band];
            sum += static_cast<int64_t>(v) * t.wfdy_wt[band];
            weights += t.wfdy_wt[band];
        }
    }
    // With no block weighed the sum is 0, so a divisor of 1 yields a mean of 0 instead of a
    // division by zero.
    if (weights < 2) weights = 1;
    *sum_out = sum;
    *weights_out = weights;
    const int64_t mean = sum / weights < 0 ? 0 : sum / weights;
    return mean > kYMax ? kYMax : static_cast<int32_t>(mean);
}

int32_t ae_face_dr(uint32_t hist[1024], const int32_t crop[4], const ae_face_Param& t, const int32_t* log2_table,
                   const ae_platform_policy* policy) {
    // Both edges belong to the crop, so 10..19 by 5..9 holds 10 x 5 = 50 blocks; swapped edges
    // give the same count.
    const int64_t cnt =
        (static_cast<int64_t>(iabs(crop[1] - crop[0])) + 1) * (static_cast<int64_t>(iabs(crop[3] - crop[2])) + 1);
    const uint32_t total = cnt > UINT32_MAX - 1 ? UINT32_MAX - 1 : static_cast<uint32_t>(cnt);
    const ae_hist_ref h = {hist, total, policy};
    int32_t low = hist_dark_mean(h, t.dr_pct[0]);
    int32_t high = hist_bright_mean(h, t.dr_pct[1]);
    // The means are scaled by 16 when pure_le_en is 0: 4095 becomes 65520, still under the 65535
    // cap.
    if (t.pure_le_en == 0) {
        low = ae_sat_i32(static_cast<int64_t>(low) << 4);
        high = ae_sat_i32(static_cast<int64_t>(high) << 4);
    }
    low = low > kLMax ? kLMax : low;
    high = high > kLMax ? kLMax : high;
    const int32_t dr = low <= high ? ae_log2_at(log2_table, high) - ae_log2_at(log2_table, low) : 0;
    // The clearing has to follow both means, which are measured on this same array.
    memset(hist, 0, 1024 * sizeof hist[0]);
    AE_LOG_IF(AE_LOG_FACE, "[fd_dr_cal] highy:%d, lowy:%d, fw:%d, fh:%d, fcnt:%d, fd_dr:%d, lw_pct:%d, hg_pct:%d\n", high,
              low, iabs(crop[1] - crop[0]) + 1, iabs(crop[3] - crop[2]) + 1, ae_sat_i32(cnt), dr, t.dr_pct[0],
              t.dr_pct[1]);
    return dr;
}
