/*
 * Computes exposure and gain ratios in integers, where 1000 or 1024 stands for 1x. The HDR
 * selector picks two entries and hands them to the exposure ratio, while the pass over a whole
 * setting compares neighbouring valid entries in double precision. The EV helpers scale a gain by
 * a quotient or by a power of two. Results out of range are mostly held at the type's limit, and
 * zero divisors get a fixed answer instead of a division.
 */
#include "ae_ratio.h"

#include <cinttypes>
#include <math.h>

#include "ae_fixed_point.h"
#include "ae_wide_arith.h"
#include "ae_log.h"
#include "ae_platform_policy.h"

namespace {

// Ratio x1000 of two exposure products, computed in double precision and truncated; 1000 when
// the new product is 0.
uint32_t product_ratio(const ae_exp_entry& o, const ae_exp_entry& n) {
    // Converting afe first makes the whole chain double, so afe x isp cannot wrap at 32 bits.
    const double old_product = static_cast<double>(o.afe) * o.isp * static_cast<double>(o.exp);
    const double new_product = static_cast<double>(n.afe) * n.isp * static_cast<double>(n.exp);
    // Adding half the divisor turns truncation into rounding: products 2 and 3 give (1.5 + 2000) /
    // 3 = 667, not 666.
    const uint32_t ratio = new_product == 0 ? 1000 : ae_trunc_u32((new_product / 2 + old_product * 1000) / new_product);
    AE_LOG_IF(AE_LOG_INFO, "[cal_rto_from_exp_afe]rto:%d,old:%d/%d/%d,new:%d/%d/%d\n", ratio,
              static_cast<int32_t>(o.exp), o.afe, o.isp, static_cast<int32_t>(n.exp), n.afe, n.isp);
    return ratio;
}

}  // namespace

uint32_t cal_rto_from_exp_afe_v7_0(uint64_t exp_o, uint32_t afe_o, uint32_t dcg_o, uint64_t exp_n, uint32_t afe_n,
                                   uint32_t dcg_n) {
    return cal_rto_from_exp_afe_v7(exp_o, afe_o, dcg_o, exp_n, afe_n, dcg_n, ae_policy_v7_0);
}

uint32_t cal_rto_from_exp_afe_v7(uint64_t exp_o, uint32_t afe_o, uint32_t dcg_o, uint64_t exp_n, uint32_t afe_n,
                                 uint32_t dcg_n, const ae_platform_policy& p) {
    // A DCG gain below 1024, zero included, counts as 1x, so it cannot shrink or zero a product.
    const uint64_t d_o = dcg_o > 1024 ? dcg_o : 1024;
    const uint64_t d_n = dcg_n > 1024 ? dcg_n : 1024;
    // Exposure (ns) x AFE x DCG x 1000 passes 64 bits from about a second at 64x: the products are
    // exact while they fit, and past that formed in floating point instead of wrapping; a ratio
    // past the u32 range is held at its top.
    uint64_t gain_o = 0, gain_n = 0, rounded = 0;
    // The chain stops at the first overflow and leaves the later products unset, so the
    // floating-point branch starts again from the arguments.
    const bool wide = __builtin_mul_overflow(exp_o, static_cast<uint64_t>(afe_o), &gain_o) ||
                      __builtin_mul_overflow(gain_o, d_o, &gain_o) || __builtin_mul_overflow(gain_o, uint64_t{1000}, &gain_o) ||
                      __builtin_mul_overflow(exp_n, static_cast<uint64_t>(afe_n), &gain_n) ||
                      __builtin_mul_overflow(gain_n, d_n, &gain_n) || __builtin_add_overflow(gain_o, gain_n / 2, &rounded);
    uint32_t ratio;
    if (!wide) {
        // With equal gains, 20 ms over 10 ms gives 2000; a zero new product gives 1000.
        const uint64_t q = gain_n == 0 ? 1000 : rounded / gain_n;
        ratio = q > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(q);
    } else {
        const double go = static_cast<double>(exp_o) * afe_o * static_cast<double>(d_o) * 1000.0;
        const double gn = static_cast<double>(exp_n) * afe_n * static_cast<double>(d_n);
        ratio = gn == 0 ? 1000 : ae_trunc_u32((go + gn / 2) / gn);
        // The cap keeps the cast defined and the signed log value positive. gain_o includes the
        // factor 1000, gain_n does not.
        gain_o = go >= 9223372036854775807.0 ? INT64_MAX : static_cast<uint64_t>(go);  // as logged
        gain_n = gn >= 9223372036854775807.0 ? INT64_MAX : static_cast<uint64_t>(gn);
    }
    AE_LOG_IF(AE_LOG_INFO,
              "[cal_rto_from_exp_afe_%s] exp_o/n:%d/%d, afe_o/n:%d/%d, dcg_o/n:%d/%d, gain_o/n:%" PRId64 "/%" PRId64 ", ratio:%d\n",
              p.name, static_cast<int32_t>(exp_o), static_cast<int32_t>(exp_n), afe_o, afe_n, dcg_o, dcg_n,
              static_cast<int64_t>(gain_o), static_cast<int64_t>(gain_n), ratio);
    return ratio;
}

uint32_t cal_hdr_rto_from_exp_afe_v7_0(const ae_exp_setting_info* info, const ae_exp_ratio_info* ratio, int32_t hdr_mode,
                                       int32_t kind) {
    return cal_hdr_rto_from_exp_afe_v7(info, ratio, hdr_mode, kind, ae_policy_v7_0);
}

// Divides the NE product by that of ME or SE. Exposure and AFE gain come from info, but the DCG
// gain comes from the same index of ratio, so both must describe the same frame set.
uint32_t cal_hdr_rto_from_exp_afe_v7(const ae_exp_setting_info* info, const ae_exp_ratio_info* ratio, int32_t hdr_mode,
                                     int32_t kind, const ae_platform_policy& p) {
    int other;
    switch (hdr_mode) {
        case 0:
        case 8: return 1000;
        case 7: other = AE_EXP_IDX_ME; break;
        case 9:
            if (kind != 2) return 1000;
            other = AE_EXP_IDX_ME;
            break;
        case 10:
            if (kind == 2) {
                other = AE_EXP_IDX_ME;
            } else if (kind == 3) {
                other = AE_EXP_IDX_SE;
            } else {
                return 1000;
            }
            break;
        default: other = AE_EXP_IDX_SE; break;
    }
    const ae_exp_entry& ne = info->entry[AE_EXP_IDX_NE].exp;
    const ae_exp_entry& o = info->entry[other].exp;
    return cal_rto_from_exp_afe_v7(ne.exp, ne.afe, ratio->entry[AE_EXP_IDX_NE].dcg, o.exp, o.afe, ratio->entry[other].dcg,
                                   p);
}

// Each valid entry is compared with the next valid one, skipping gaps, and the last keeps 1000. If
// only entries 0 and 2 are valid, with products 4:1, they get 4000 and 1000, and full_rto is 4000.
// Invalid entries of ratio are left as they were, flag included.
void cal_rto_from_exp_afe(ae_exp_ratio_info* ratio, ae_exp_setting_info* info) {
    uint32_t count = 0;
    int first = -1;
    int last = -1;
    for (int i = 0; i < AE_EXP_ENTRY_MAX; ++i) {
        if (info->entry[i].exp.valid != 1) continue;
        ratio->entry[i].valid = 1;
        ratio->entry[i].ratio = 1000;
        ++count;
        if (first < 0) first = i;
        last = i;
        for (int j = i + 1; j < AE_EXP_ENTRY_MAX; ++j) {
            if (info->entry[j].exp.valid != 1) continue;
            ratio->entry[i].ratio = product_ratio(info->entry[i].exp, info->entry[j].exp);
            break;
        }
    }
    ratio->count = count;
    info->exp_cnt = count;
    ratio->full_rto = first < 0 ? 1000 : product_ratio(info->entry[first].exp, info->entry[last].exp);
}

namespace {

// (g x b + a / 2) / a for a > 0, held at the u32 top: a host's gains and ISO base take the
// product past 64 bits or the quotient past 32, which wrapped.
uint32_t scaled_ratio(uint64_t g, uint32_t b, uint32_t a) {
    uint64_t n;
    // Holding at the top is exact here: a sum of 2^64 or more divided by a 32-bit a always exceeds
    // 32 bits.
    if (__builtin_mul_overflow(g, static_cast<uint64_t>(b), &n) || __builtin_add_overflow(n, uint64_t{a / 2}, &n)) {
        return UINT32_MAX;
    }
    const uint64_t q = n / a;
    return q > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(q);
}

}  // namespace

// Scales c x d, with 1024 as 1x, by b / a. For a=100, b=50, c=2048, d=1024 the result is (2048 x
// 50 + 50) / 100 = 1024.
uint32_t cal_ev_ratio(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    if (a == 0) return 0;
    return scaled_ratio((static_cast<uint64_t>(c) * d) >> 10, b, a);
}

// As cal_ev_ratio, but gains below 1024 are raised to 1x and e multiplies the rounded quotient:
// a=100, b=50, c=2048, d=0, e=2048 gives 1024, then 2048.
uint32_t cal_ev_ratio_floor(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
    if (a == 0) return 0;
    const uint64_t c1 = c > 1024 ? c : 1024;
    const uint64_t d1 = d > 1024 ? d : 1024;
    const uint32_t q = scaled_ratio((c1 * d1) >> 10, b, a);
    const uint64_t r = (static_cast<uint64_t>(q) * (e > 1024 ? e : 1024)) >> 10;
    return r > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(r);
}

int32_t cal_exp2_gain(int32_t a, int32_t b, int32_t c, int32_t d) {
    // Widened before subtracting, since two int32 values can differ by more than int32 holds.
    return cal_exp2_gain_by(a, static_cast<int64_t>(b) - c, d);
}

// Returns a x 2^(ev_distance / d), so d is the distance that makes one stop: a=1000,
// ev_distance=-1000, d=1000 gives factor 512 and result 500.
int32_t cal_exp2_gain_by(int32_t a, int64_t ev_distance, int32_t d) {
    if (d == 0) return 0;
    // A distance within int32 converts to the same float as the 32-bit difference did.
    const float stops = static_cast<float>(ev_distance) / static_cast<float>(d);
    // The factor is cut to whole 1/1024 steps, so below -10 stops it becomes 0 and so does the
    // result.
    const int32_t factor = ae_trunc_i32(exp2(static_cast<double>(stops)) * 1024.0);
    return ae_sat_i32((static_cast<int64_t>(a) * factor) >> 10);
}
