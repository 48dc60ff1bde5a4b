#include "ae_bv_v7_0.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_platform_policy.h"
#include "ae_pline_v7_0.h"

namespace {

constexpr int32_t kNitsMax = 10000;
constexpr uint32_t kYMax = AE_STAT_Y_MAX;
constexpr uint32_t kMinBins = 64;
constexpr uint32_t kBvSmoothCount = 5;

int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t clamp_i32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t log2_of(const ae_algo_data* instance, int64_t v) { return ae_log2_at(instance->log2_table, v); }

// E + log2(CWV) - log2(752) - BVOffset x 100 at the EV index e (the BV at e, x1000).
int64_t bv_at(const ae_algo_data* instance, int32_t e, uint32_t cwv) {
    const int32_t offset = ae_tuning_group_v7_0(instance)->flow.bv_offset;
    return static_cast<int64_t>(e) + log2_of(instance, cwv) - log2_of(instance, AE_BV_MID_GREY) -
           static_cast<int64_t>(offset) * 100;
}

}  // namespace

int32_t update_real_bv(ae_algo_data* instance, uint32_t cwv) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const ae_pline_info* pline = &s.flow.body.pline;
    const int32_t e = clamp_pline_idx_v7_0(pline, wrap_add(s.metering.in.ev_idx_stat, s.common.evc.ev_comp_stat));
    const int32_t bv = clamp_i32(bv_at(instance, e, cwv));
    const int32_t l_cwv = log2_of(instance, cwv);
    const int32_t l_mid = log2_of(instance, AE_BV_MID_GREY);
    AE_LOGI("[update_real_bv] BVx1000:%d, CWV:%d/%d, BVT:%d/%d, EVIdx:%d, DeltaBV:%d, MaxBV:%d, BVOffset:%d\n", bv, cwv,
            l_cwv, AE_BV_MID_GREY, l_mid, e, l_mid - l_cwv, pline->ev_max, ae_tuning_group_v7_0(instance)->flow.bv_offset);
    return bv;
}

void update_bv_v7_0(ae_algo_data* instance) { update_bv_v7(instance, ae_policy_v7_0); }

void update_bv_v7(ae_algo_data* instance, const ae_platform_policy& p) {
    ae_v7_0_bv_state* bv = &v7_0_state(instance)->metering.bv;
    bv->real_x1000 = update_real_bv(instance, v7_0_state(instance)->metering.stat.cwv_y);
    // Signed division truncates toward zero: -55 gives (−5) / 100 = 0.
    bv->real_x10 = clamp_i32((static_cast<int64_t>(bv->real_x1000) + 50) / 100);
    bv->real_x10_rep = bv->real_x10;
    bv->real_x10_dbg = bv->real_x10;
    const int32_t floor_x10 = ae_tuning_group_v7_0(instance)->flow.bv_min;
    bv->bv_x10 = bv->real_x10 > floor_x10 ? bv->real_x10 : floor_x10;
    bv->bv_x10_p50 = wrap_add(bv->bv_x10, 50);
    AE_LOGI("[update_bv_%s] BV:%d, Real:%d/%d\n", p.name, bv->bv_x10, bv->real_x10, bv->real_x1000);
}

void update_bv_tmp_sm_v7_0(ae_algo_data* instance) { update_bv_tmp_sm_v7(instance, ae_policy_v7_0); }

void update_bv_tmp_sm_v7(ae_algo_data* instance, const ae_platform_policy& p) {
    ae_v7_0_bv_state* bv = &v7_0_state(instance)->metering.bv;
    int32_t* h = bv->history;
    if (bv->history_cnt <= 0) {
        for (uint32_t i = 0; i < AE_BV_HISTORY; ++i) h[i] = bv->real_x1000;
        bv->history_cnt = 1;
    } else {
        memmove(h + 1, h, (AE_BV_HISTORY - 1) * sizeof h[0]);
        h[0] = bv->real_x1000;
        if (bv->history_cnt < static_cast<int32_t>(AE_BV_HISTORY)) ++bv->history_cnt;
    }
    int64_t sum = 0;
    for (uint32_t i = 0; i < kBvSmoothCount; ++i) sum += h[i];
    bv->sm_x1000 = static_cast<int32_t>(sum / static_cast<int64_t>(kBvSmoothCount));
    AE_LOGI("[update_bv_tmp_sm_%s] real_BV_tmp_sm:%d, real_BV[0~9]:%d/%d/%d/%d/%d/%d/%d/%d/%d/%d \n", p.name,
            bv->sm_x1000, h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9]);
}

void update_nits_v7_0(ae_algo_data* instance) { update_nits_v7(instance, ae_policy_v7_0); }

void update_nits_v7(ae_algo_data* instance, const ae_platform_policy& p) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const uint32_t cwv = s.metering.stat.cwv_y;
    const ae_pline_info* pline = &s.flow.body.pline;
    const int32_t e = clamp_pline_idx_v7_0(pline, s.metering.in.ev_idx_stat);
    const float lv = static_cast<float>(static_cast<double>(bv_at(instance, e, cwv)) / 1000.0 + 5.0);
    const int32_t l_cwv = log2_of(instance, cwv);
    const int32_t l_top = log2_of(instance, kYMax);
    const int32_t l_mid = log2_of(instance, AE_BV_MID_GREY);
    const float frac = static_cast<float>(l_top - l_cwv) / 1000.0f;
    const float sum = frac + lv;
    const float nits_f = static_cast<float>(107.64 * pow(2.0, static_cast<double>(sum) - 10.0));
    // Held before the conversion: a very bright scene gives a value no integer holds.
    int32_t nits;
    if (!(nits_f > 0.0f)) {
        nits = 0;
    } else if (nits_f >= static_cast<float>(kNitsMax)) {
        nits = kNitsMax;
    } else {
        nits = static_cast<int32_t>(lroundf(nits_f));
        if (nits > kNitsMax) nits = kNitsMax;
    }
    s.metering.bv.nits = nits;
    AE_LOGI("[update_nits_%s] Nits:%d/%f, LV:%f/%f, CWV:%d/%d, Frac:%d, BVT:%d/%d, EVIdx:%d, DeltaBV:%d, MaxBV:%d, "
            "BVOffset:%d\n",
            p.name, nits, static_cast<double>(nits_f), static_cast<double>(lv), static_cast<double>(sum), cwv, l_cwv,
            l_top - l_cwv, AE_BV_MID_GREY, l_mid, e, l_mid - l_cwv, pline->ev_max,
            ae_tuning_group_v7_0(instance)->flow.bv_offset);
}

namespace {

// a + b and a x b held to the 64-bit range: host pixel counts and percentiles far outside their
// range must not wrap the weighted sums.
int64_t sat_add64(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b < 0 ? INT64_MIN : INT64_MAX;
    return r;
}

int64_t sat_mul64(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return r;
}

// Pixels taken from the bins and their weighted sum.
struct hist_acc {
    int64_t s = 0;  // sum of weight x bin x pixels
    int64_t d = 0;  // pixels
    void take(int64_t weight, uint32_t j, int64_t pixels) {
        s = sat_add64(s, sat_mul64(weight * j, pixels));
        d = sat_add64(d, pixels);
    }
};

// Bins a percentile scan adds up before it looks at them one by one.
constexpr uint32_t kScanGroup = 16;

// Histograms of at most this many bins are scanned by groups (far more than any has).
constexpr uint32_t kScanBinsMax = 1u << 16;

// The pixels of the kScanGroup bins from lo and their sum of bin x pixels, in a loop the compiler
// vectorises: a bin below 2^16 times a count below 2^32, summed over the group, stays below 2^52,
// so the weight (at most 1024) times that sum is the sum of the weighted terms.
void group_sums(const uint32_t* h, uint32_t lo, int64_t* g, int64_t* js) {
    const uint32_t* p = h + lo;
    uint64_t a = 0, b = 0;
    for (uint32_t i = 0; i < kScanGroup; ++i) {
        a += p[i];
        b += static_cast<uint64_t>(i) * p[i];
    }
    *g = static_cast<int64_t>(a);
    *js = static_cast<int64_t>(b + lo * a);
}

int64_t per_mille_of(int64_t total, int32_t per_mille) { return sat_mul64(total, per_mille) / 1000; }

int32_t share_of(int64_t total, int64_t d) { return total == 0 ? 0 : clamp_i32((total / 2 + d * 1000) / total); }

// Type 0: percentiles.
void hist_percentile(ae_hist_sts* sts, const uint32_t* h, uint32_t n, int64_t w, int64_t total, bool summed,
                     hist_acc* a) {
    int64_t position = 0;
    if (sts->mode == 0 || sts->mode == 2) {
        // Percentiles outside 0..1000 per mille take no negative pixel counts.
        const int64_t t = per_mille_of(total, sts->ratio < 0 ? 0 : sts->ratio);
        int64_t run = 0;
        bool passed = false;
        uint32_t k = 0;
        // Whole groups of bins that stay within the percentile are taken at once: counts are never
        // negative, so every bin of a group stays within it exactly when the group's sum does.
        for (; n <= kScanBinsMax && k + kScanGroup <= n; k += kScanGroup) {
            int64_t g, js;
            group_sums(h, sts->mode == 0 ? k : n - k - kScanGroup, &g, &js);
            const int64_t gs = w * js;
            if (run + g > t) break;
            run += g;
            a->s = sat_add64(a->s, gs);
            a->d = sat_add64(a->d, g);
        }
        for (; k < n; ++k) {
            const uint32_t j = sts->mode == 0 ? k : n - 1 - k;
            if (run + h[j] > t) {
                a->take(w, j, t - run);
                a->d = t;
                position = static_cast<int64_t>(j) * 1024;
                passed = true;
                break;
            }
            run += h[j];
            a->take(w, j, h[j]);
        }
        if (!passed) {
            a->d = run;
            position = sts->mode == 0 ? static_cast<int64_t>(n) * 1024 : 0;
        }
    } else if (sts->mode == 1) {
        const int64_t u = per_mille_of(total, sts->pct_lo < 0 ? 0 : sts->pct_lo);
        const int64_t v_pct = per_mille_of(total, sts->pct_hi);
        const int64_t v = v_pct < u ? u : v_pct;
        int64_t run = 0;
        uint32_t j = 0;
        // Whole groups first, as above.
        while (j + kScanGroup <= n) {
            int64_t g = 0;
            for (uint32_t i = 0; i < kScanGroup; ++i) g += h[j + i];
            if (run + g > u) break;
            run += g;
            j += kScanGroup;
        }
        while (j < n && run + h[j] <= u) run += h[j++];
        if (j == n) {
            // The lower percentile is never passed: an empty range at the top bin.
            sts->bin_lo = sts->bin_hi = static_cast<int32_t>(n - 1);
        } else {
            sts->bin_lo = sts->bin_hi = static_cast<int32_t>(j);
            if (run + h[j] >= v) {
                a->s = sat_mul64(w * j, v - u);  // one bin holds the whole range
            } else {
                a->take(w, j, run + h[j] - u);
                run += h[j];
                for (++j; j < n && run < v; ++j) {
                    const int64_t part = run + h[j] <= v ? h[j] : v - run;
                    a->take(w, j, part);
                    run += part;
                    sts->bin_hi = static_cast<int32_t>(j);
                }
            }
        }
        a->d = v - u;
        position = static_cast<int64_t>(sts->bin_hi) * 1024;
    } else {
        position = summed ? static_cast<int64_t>(n) * 1024 : 0;
        a->s = a->d = 0;
    }
    sts->pos = clamp_i32((position + n / 2) / n);
    sts->count = clamp_i32(a->d);
}

// Types 1 to 3.
void hist_range(ae_hist_sts* sts, const uint32_t* h, uint32_t n, int64_t w, int64_t total, hist_acc* a) {
    if (sts->type == 1) {
        int64_t k = (static_cast<int64_t>(n) * sts->frac) >> 10;
        if (k > n - 1) k = n - 1;
        if (k < 0) k = 0;
        int64_t g = 0;
        if (sts->mode == 0) {
            for (int64_t j = 0; j <= k; ++j) a->take(w, static_cast<uint32_t>(j), h[j]);
            g = k + 1;
        } else if (sts->mode == 2) {
            for (int64_t j = n - 1; j >= k; --j) a->take(w, static_cast<uint32_t>(j), h[j]);
            g = k - 1;
        }
        sts->pos = clamp_i32((g * 1024 + n / 2) / n);
    } else if (sts->type == 2) {
        const int64_t lo = sts->bin_lo < 0 ? 0 : sts->bin_lo;
        const int64_t hi = sts->bin_hi < static_cast<int64_t>(n) - 1 ? sts->bin_hi : n - 1;
        for (int64_t j = lo; j <= hi; ++j) a->take(w, static_cast<uint32_t>(j), h[j]);
    } else {
        uint32_t p = 0;
        for (uint32_t j = 1; j < n; ++j) {
            if (h[j] > h[p]) p = j;
        }
        const int64_t half = sts->half_width < 0 ? 0 : sts->half_width;
        int64_t lo = static_cast<int64_t>(p) - half;
        if (lo < 0) lo = 0;
        if (lo > n - 1) lo = n - 1;
        int64_t hi = lo + 2 * half;
        if (hi > n - 1) hi = n - 1;
        for (int64_t j = lo; j <= hi; ++j) a->take(1, static_cast<uint32_t>(j), h[j]);
        sts->pos = clamp_i32((lo + hi) >> 1);
    }
    sts->count = clamp_i32(a->d);
    sts->ratio = share_of(total, a->d);
}

// le: the long-exposure statistic (mean and pos x4, bin_lo and bin_hi x4); else the short-exposure
// one (mean and pos x16, bins unscaled).
int64_t cal_hist_sts(const ae_platform_policy& p, bool le, ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count,
                     uint32_t total) {
    // A short histogram is read through a zeroed 64-bin copy, never past its end.
    uint32_t widened[kMinBins];
    const uint32_t* h = bins;
    uint32_t n = bin_count;
    if (bin_count < kMinBins) {
        if (le) {
            AE_LOGI("[cal_hist_sts_le_%s] bins data out of range:%d, modified to 64 bins\n", p.name, bin_count);
        } else {
            AE_LOGI("[cal_hist_sts_se_%s] bins data out of range:%d, modified to 64 bins\n", p.name, bin_count);
        }
        memset(widened, 0, sizeof widened);
        if (bins && bin_count > 0) memcpy(widened, bins, bin_count * sizeof bins[0]);
        h = widened;
        n = kMinBins;
    }
    const bool summed = total == AE_HIST_TOTAL_SUM;
    int64_t f = total;
    if (summed) {
        f = 0;
        for (uint32_t j = 0; j < n; ++j) f += h[j];
    }
    const uint32_t width_bins = p.hist_widened_width ? n : bin_count;
    const int64_t w = width_bins == 0 ? 0 : 1024 / width_bins;
    hist_acc a;
    if (sts->type == 0) {
        hist_percentile(sts, h, n, w, f, summed, &a);
    } else if (sts->type >= 1 && sts->type <= 3) {
        hist_range(sts, h, n, w, f, &a);
    }
    if (a.d != 0) {
        sts->mean = clamp_i32(a.s / a.d);
    } else {
        sts->mean = sts->mode != 0 ? sts->pos : 0;
    }
    const int64_t scale = le ? 4 : 16;
    sts->mean = clamp_i32(static_cast<int64_t>(sts->mean) * scale);
    sts->pos = clamp_i32(static_cast<int64_t>(sts->pos) * scale);
    if (le) {
        sts->bin_lo = clamp_i32(static_cast<int64_t>(sts->bin_lo) * 4);
        sts->bin_hi = clamp_i32(static_cast<int64_t>(sts->bin_hi) * 4);
    }
    return sat_mul64(a.s, 4);
}

}  // namespace

int64_t cal_hist_sts_le_v7_0(ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count, uint32_t total) {
    return cal_hist_sts_le_v7(sts, bins, bin_count, total, ae_policy_v7_0);
}

int64_t cal_hist_sts_le_v7(ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count, uint32_t total,
                           const ae_platform_policy& p) {
    return cal_hist_sts(p, true, sts, bins, bin_count, total);
}

int64_t cal_hist_sts_se_v7_0(ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count, uint32_t total) {
    return cal_hist_sts_se_v7(sts, bins, bin_count, total, ae_policy_v7_0);
}

int64_t cal_hist_sts_se_v7(ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count, uint32_t total,
                           const ae_platform_policy& p) {
    return cal_hist_sts(p, false, sts, bins, bin_count, total);
}
