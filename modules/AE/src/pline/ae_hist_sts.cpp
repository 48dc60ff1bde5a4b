#include "ae_hist_sts.h"

#include <limits.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ae_log.h"
#include "ae_platform_policy.h"
#include "ae_wide_arith.h"

namespace {

// A histogram is read as at least this many bins.
constexpr uint32_t kMinBins = 64;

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

// The pixels of the kScanGroup bins from lo, in a loop the compiler vectorises.
int64_t group_count(const uint32_t* h, uint32_t lo) {
    const uint32_t* p = h + lo;
    uint64_t a = 0;
    for (uint32_t i = 0; i < kScanGroup; ++i) a += p[i];
    return static_cast<int64_t>(a);
}

// A group whose bins are all below 2^24 is summed in 32-bit lanes: its pixels stay below 2^28 and
// its sum of bin offset (0 to 15) x pixels below 120 x 2^24 < 2^31.
constexpr int kNarrowShift = 24;
[[maybe_unused]] constexpr uint32_t kNarrowBin = 1u << kNarrowShift;  // read by the plain loop only

// The pixels of the kScanGroup bins at p and their sum of bin offset x pixels, when every bin is
// below kNarrowBin (else false, nothing written): the same figures as group_count and
// group_weighted less lo x pixels.
bool group_sums_narrow(const uint32_t* p, uint32_t* count, uint32_t* offsets) {
#if defined(__SSE2__)
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
    const __m128i any = _mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3));
    const __m128i wide = _mm_cmpeq_epi32(_mm_srli_epi32(any, kNarrowShift), _mm_setzero_si128());
    if (_mm_movemask_epi8(wide) != 0xffff) return false;
    // Bin 4m + l: the lanes l of the four vectors m. Sum of (4m + l) x pixels = 4 x the lanes of
    // v1 + 2 v2 + 3 v3, plus l x the lanes of their sum (lanes 1 to 3 of it, 2 to 3 and 3).
    const __m128i v23 = _mm_add_epi32(v2, v3);
    const __m128i all = _mm_add_epi32(_mm_add_epi32(v0, v1), v23);
    const __m128i by_m = _mm_add_epi32(_mm_add_epi32(v1, v3), _mm_add_epi32(v23, v23));
    __m128i by_l = _mm_add_epi32(_mm_srli_si128(all, 4), _mm_srli_si128(all, 8));
    by_l = _mm_add_epi32(by_l, _mm_srli_si128(all, 12));
    __m128i weighted = _mm_add_epi32(_mm_slli_epi32(by_m, 2), by_l);
    __m128i total = all;
    total = _mm_add_epi32(total, _mm_srli_si128(total, 8));
    total = _mm_add_epi32(total, _mm_srli_si128(total, 4));
    weighted = _mm_add_epi32(weighted, _mm_srli_si128(weighted, 8));
    weighted = _mm_add_epi32(weighted, _mm_srli_si128(weighted, 4));
    *count = static_cast<uint32_t>(_mm_cvtsi128_si32(total));
    *offsets = static_cast<uint32_t>(_mm_cvtsi128_si32(weighted));
    return true;
#else
    uint32_t any = 0, a = 0, b = 0;
    for (uint32_t i = 0; i < kScanGroup; ++i) {
        any |= p[i];
        a += p[i];
        b += i * p[i];
    }
    if (any >= kNarrowBin) return false;
    *count = a;
    *offsets = b;
    return true;
#endif
}

// Their sum of bin x pixels, given their pixels g: a bin below 2^16 times a count below 2^32,
// summed over the group, stays below 2^52, so the weight (at most 1024) times that sum is the sum
// of the weighted terms.
int64_t group_weighted(const uint32_t* h, uint32_t lo, int64_t g) {
    const uint32_t* p = h + lo;
    uint64_t b = 0;
    for (uint32_t i = 0; i < kScanGroup; ++i) b += static_cast<uint64_t>(i) * p[i];
    return static_cast<int64_t>(b + lo * static_cast<uint64_t>(g));
}

int64_t per_mille_of(int64_t total, int32_t per_mille) { return sat_mul64(total, per_mille) / 1000; }

int32_t share_of(int64_t total, int64_t d) { return total == 0 ? 0 : ae_sat_i32((total / 2 + d * 1000) / total); }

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
        // An empty group (the top of most histograms) changes no sum and is passed on its count.
        for (; n <= kScanBinsMax && k + kScanGroup <= n; k += kScanGroup) {
            const uint32_t lo = sts->mode == 0 ? k : n - k - kScanGroup;
            uint32_t count, offsets;
            const bool narrow = group_sums_narrow(h + lo, &count, &offsets);
            const int64_t g = narrow ? count : group_count(h, lo);
            if (g == 0) continue;
            if (run + g > t) break;
            run += g;
            const int64_t js = narrow ? offsets + static_cast<int64_t>(lo) * g : group_weighted(h, lo, g);
            a->s = sat_add64(a->s, w * js);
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
            const int64_t g = group_count(h, j);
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
                ++j;
                // Whole groups that end below the upper percentile are taken at once: each of
                // their bins would be taken whole, the range ending after them.
                while (n <= kScanBinsMax && j + kScanGroup <= n) {
                    uint32_t count, offsets;
                    const bool narrow = group_sums_narrow(h + j, &count, &offsets);
                    const int64_t g = narrow ? count : group_count(h, j);
                    if (run + g >= v) break;
                    if (g != 0) {
                        const int64_t js = narrow ? offsets + static_cast<int64_t>(j) * g : group_weighted(h, j, g);
                        a->s = sat_add64(a->s, w * js);
                        a->d = sat_add64(a->d, g);
                        run += g;
                    }
                    j += kScanGroup;
                    sts->bin_hi = static_cast<int32_t>(j - 1);
                }
                for (; j < n && run < v; ++j) {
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
    sts->pos = ae_sat_i32((position + n / 2) / n);
    sts->count = ae_sat_i32(a->d);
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
        sts->pos = ae_sat_i32((g * 1024 + n / 2) / n);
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
        sts->pos = ae_sat_i32((lo + hi) >> 1);
    }
    sts->count = ae_sat_i32(a->d);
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
        sts->mean = ae_sat_i32(a.s / a.d);
    } else {
        sts->mean = sts->mode != 0 ? sts->pos : 0;
    }
    const int64_t scale = le ? 4 : 16;
    sts->mean = ae_sat_i32(static_cast<int64_t>(sts->mean) * scale);
    sts->pos = ae_sat_i32(static_cast<int64_t>(sts->pos) * scale);
    if (le) {
        sts->bin_lo = ae_sat_i32(static_cast<int64_t>(sts->bin_lo) * 4);
        sts->bin_hi = ae_sat_i32(static_cast<int64_t>(sts->bin_hi) * 4);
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

int32_t hist_bright_mean_marked(const uint32_t* h, uint32_t n, uint32_t total, int32_t per_mille,
                                const uint64_t* marks) {
    if (total == 0 || n < kMinBins) return 0;
    // The bright-end scan of hist_percentile over the marked bins from the top: a bin outside them
    // is 0, which the scan would pass without a change to any sum.
    const uint32_t words = n / 64;
    int64_t f = total;
    if (total == AE_HIST_TOTAL_SUM) {
        f = 0;
        for (uint32_t k = 0; k < words; ++k) {
            for (uint64_t m = marks[k]; m != 0; m &= m - 1) f += h[64 * k + static_cast<uint32_t>(__builtin_ctzll(m))];
        }
    }
    const int64_t w = 1024 / n;
    const int64_t t = per_mille_of(f, per_mille < 0 ? 0 : per_mille);
    hist_acc a;
    int64_t run = 0, position = 0;
    bool passed = false;
    for (uint32_t k = words; k-- > 0 && !passed;) {
        for (uint64_t m = marks[k]; m != 0;) {
            const uint32_t b = 63 - static_cast<uint32_t>(__builtin_clzll(m));
            m &= ~(1ull << b);
            const uint32_t j = 64 * k + b;
            if (run + h[j] > t) {
                a.take(w, j, t - run);
                a.d = t;
                position = static_cast<int64_t>(j) * 1024;
                passed = true;
                break;
            }
            run += h[j];
            a.take(w, j, h[j]);
        }
    }
    if (!passed) a.d = run;
    const int32_t pos = ae_sat_i32((position + n / 2) / n);
    const int32_t mean = a.d != 0 ? ae_sat_i32(a.s / a.d) : pos;
    return ae_sat_i32(static_cast<int64_t>(mean) * 4);
}
