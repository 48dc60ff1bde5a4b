// The five histogram measures of the metering targets, on any platform's histogram (its policy
// says how the platform measures).
#include "targets_frame.h"

#include "ae_hist_sts.h"
#include "ae_platform_policy.h"

namespace {

int32_t measure(ae_hist_ref h, ae_hist_sts q, bool level) {
    if (h.count == 0) return 0;
    cal_hist_sts_le_v7(&q, h.bins, h.bin_count, h.count, h.policy ? *h.policy : ae_policy_v7_0);
    return level ? q.pos : q.mean;
}

// A share from the dark end (mode 0) or the bright end (mode 2): its mean, or where it ends.
int32_t percentile(ae_hist_ref h, int32_t mode, int32_t per_mille, bool level) {
    ae_hist_sts q = {};
    q.mode = mode;
    q.ratio = per_mille;
    return measure(h, q, level);
}

}  // namespace

int32_t hist_dark_mean(ae_hist_ref h, int32_t per_mille) { return percentile(h, 0, per_mille, false); }

int32_t hist_bright_mean(ae_hist_ref h, int32_t per_mille) { return percentile(h, 2, per_mille, false); }

int32_t hist_mid_mean(ae_hist_ref h, int32_t lo, int32_t hi) {
    ae_hist_sts q = {};
    q.mode = 1;
    q.pct_lo = lo;
    q.pct_hi = hi;
    return measure(h, q, false);
}

int32_t hist_level(ae_hist_ref h, int32_t per_mille) { return percentile(h, 0, per_mille, true); }

int32_t hist_bin_share(ae_hist_ref h, int32_t first_bin, int32_t last_bin) {
    if (h.count == 0) return 0;
    ae_hist_sts q = {};
    q.type = 2;
    q.bin_lo = first_bin;
    q.bin_hi = last_bin;
    cal_hist_sts_le_v7(&q, h.bins, h.bin_count, h.count, h.policy ? *h.policy : ae_policy_v7_0);
    return q.ratio;
}
