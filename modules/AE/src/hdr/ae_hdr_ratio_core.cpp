// The cores of the HDR ratio steps that both platforms' steps wrap: the ratio by BV, the rescaling
// to a new NE, the bin ratio of the SE histogram, the smoothing and the stability hold, each on the
// plain inputs its caller passes and a platform policy. Kept apart from the per-platform files so
// that a platform links these without the other platform's steps.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_wide_arith.h"
#include "hdr_frame.h"

namespace {

constexpr uint32_t kLogHdr = 0x200u;
constexpr uint32_t kRatioMin = AE_HDR_RATIO_UNITY;
constexpr uint32_t kRatioMax = 64000u;
// These limits serve when the tuning word is 0. The change is measured in per mille of the
// previous ratio and the cap applied in 1024ths: from 4000, a rise cut by 414 ends at 4000 + 1617
// = 5617.
constexpr int32_t kStepDefault = 414;      // largest ratio step per frame, x1024 of the previous
constexpr int32_t kSlowStepDefault = 50;

uint32_t table_n(const ae_hdr_table_Param& t) { return t.cnt < 0 ? 0u : t.cnt > 8 ? 8u : static_cast<uint32_t>(t.cnt); }
int32_t table_at(const ae_hdr_table_Param& t, int32_t x) { return hdr_table_at(t, x); }

// w is the weight of b in 1024ths, so 0 gives a and 1024 gives b; with w 256, a 4000 and b 8000
// the result is 5000. A negative result becomes 0 and one past 32 bits is held at the top, so the
// cast cannot wrap.
uint32_t blend_1024(int64_t w, int64_t a, int64_t b) {  // ((1024 - w) a + w b + 512) >> 10
    // The weight is a tuning word: at the int32 bottom (1024 - w) x ratio passes 64 bits, held.
    const int64_t v = ae_sat_add_i64(ae_sat_add_i64(ae_sat_mul_i64(1024 - w, a), ae_sat_mul_i64(w, b)), 512) >> 10;
    return v < 0 ? 0u : v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

uint32_t clamp_u32(uint32_t v, uint32_t lo, uint32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

int32_t oe0_threshold(const ae_hdr_Param& t, const ae_hdr_ratio_policy& pol) {
    return t.oe0_thd < 1 ? pol.oe0_default : t.oe0_thd;
}

int32_t oe1_target(const ae_hdr_Param& t, int32_t bv) { return hdr_oe1_target(t, bv); }

}  // namespace

// Interpolates the table's ratios as log2 x1000 and raises 2 to the result, so the way between two
// points is even in stops: halfway from 2000 to 8000 lies about 4000, not 5000. The result is held
// to kRatioMin..kRatioMax.
uint32_t hdr_ratio_by_bv(const ae_hdr_table_Param& t, int32_t bv, const int32_t* log2_table) {
    int32_t logs[8];
    const uint32_t n = table_n(t);
    for (uint32_t i = 0; i < n; ++i) logs[i] = ae_log2_at(log2_table, t.y[i]);
    const int32_t v = interpo_multi_seg_lin(t.x, logs, bv, n);
    const double r = exp2(static_cast<double>(v) / 1000.0);
    // The bound is checked on the double, because converting a value past uint32 to an integer is
    // undefined.
    if (r >= kRatioMax) return kRatioMax;
    const uint32_t u = static_cast<uint32_t>(r);
    return u < kRatioMin ? kRatioMin : u;
}

// Re-expresses the four ratio words for a new NE, c, while the SE they imply stays where it was:
// with p 10 and c 20 a target of 4000 becomes 8000. p divides the target, current and previous
// words and q the real one; a zero in either leaves its own words unchanged.
void hdr_recalc_ratio(const ae_hdr_recalc_in& in, uint32_t* r) {
    const uint64_t p = in.p, c = in.c, q = in.q;
    const ae_hdr_ratio_policy& pol = *in.pol;
    const uint32_t o[4] = {r[0], r[1], r[2], r[3]};
    // value x C / D in 64 bits; a zero divisor leaves the values it would divide.
    const auto rescale = [c](uint32_t& v, uint64_t d) {
        const uint64_t x = ae_mul_div_u64(v, c, d);
        v = x > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(x);
    };
    // The ratio words are NE-to-SE products; a new NE moves them by the same factor.
    if (p == 0) {
        AE_LOG("%s", pol.divide_zero);
    } else {
        rescale(r[AE_HDR_RATIO_TARGET], p);
        rescale(r[AE_HDR_RATIO_CURRENT], p);
        rescale(r[AE_HDR_RATIO_PREVIOUS], p);
    }
    if (q == 0) {
        AE_LOG("%s", pol.divide_zero);
    } else {
        rescale(r[AE_HDR_RATIO_REAL], q);
    }
    AE_LOG_IF(kLogHdr, "[dbg_hdr_rt] ori_rt_tgt/cur/pre/real:%d/%d/%d/%d, new_rt_tgt/cur/pre/real:%d/%d/%d/%d\n", o[0],
              o[1], o[2], o[3], r[0], r[1], r[2], r[3]);
}

// Turns the SE histogram into three over-exposure shares in per mille, then moves the real ratio
// up or down by them. The target and current words both receive the clamped result; the real word
// is only read.
ae_hdr_bin_out hdr_bin_ratio(const ae_hdr_bin_in& in, uint32_t* r, const ae_hdr_Param& t) {
    const ae_hdr_ratio_policy& pol = *in.pol;
    ae_hdr_bin_out out;
    const uint32_t dgn = in.isp > pol.isp_unity ? in.isp : pol.isp_unity;
    // 16384 per bin at 1x of the digital gain (x1024 of the level scale).
    const uint32_t step = t.hist_dgn_en != 0 ? static_cast<uint32_t>(uint64_t{16384} * pol.isp_unity / dgn) : 16384u;
    uint64_t cnt[3] = {0, 0, 0};
    uint64_t total = 0;
    char line[AE_LOG_LINE_SIZE];
    size_t len = 0;
    int in_line = 0;
    for (uint32_t j = 0; in.hist && j < in.bins; ++j) {
        const uint32_t c = in.hist[j];
        if (c == 0) continue;
        const uint32_t sv = j * step;
        uint32_t level = j == 0 ? 0u : (sv + 512) >> 10;
        bool oe0 = false;
        // 1047040 is 1022.5 x 1024, where the rounding reaches 1023; brighter bins are held there,
        // so a band that ends at 1023 still takes them in. 1046016 is 1021.5 x 1024, the start of
        // level 1022.
        if (sv >= 1047040u) {
            level = 1023;
            oe0 = true;
        } else if (sv >= 1046016u) {
            level = 1022;
            oe0 = true;
        }
        if (oe0) cnt[0] += c;
        if (static_cast<int32_t>(level) >= t.oe1_band[0] && static_cast<int32_t>(level) <= t.oe1_band[1]) cnt[1] += c;
        if (static_cast<int32_t>(level) >= t.oe2_band[0] && static_cast<int32_t>(level) <= t.oe2_band[1]) cnt[2] += c;
        total += c;
        if ((ae_log_mask & kLogHdr) != 0) {
            const int n = snprintf(line + len, sizeof line - len, "(%u,%u,%u)", j, level, c);
            if (n > 0) len += static_cast<size_t>(n) < sizeof line - len ? static_cast<size_t>(n) : sizeof line - len - 1;
            if (++in_line == 10) {
                AE_LOG_IF(kLogHdr, "[%s] %s\n", pol.bin_head, line);
                len = 0;
                in_line = 0;
            }
        }
    }
    if (in_line > 0) AE_LOG_IF(kLogHdr, "[%s] %s\n", pol.bin_head, line);
    if (total == 0) {
        AE_LOG("[dbg_hdr_rt] error, hist_y_se total count:%d\n", 0);
        // Avoids the division by zero; with no counts the three shares come out 0.
        total = 1;
    }
    uint32_t oe[3];
    for (int i = 0; i < 3; ++i) oe[i] = static_cast<uint32_t>((cnt[i] * 1000 + total / 2) / total);

    const int32_t bv = in.bv;
    const int32_t target = oe1_target(t, bv);
    const int64_t inc = table_at(t.inc, static_cast<int32_t>(oe[1]));
    const int64_t dec = table_at(t.dec, static_cast<int32_t>(oe[2]));
    // The target is the tuning's: the distance is formed in 64 bits and held.
    const int64_t w = table_at(t.oe_wt, ae_sat_i32(llabs(static_cast<int64_t>(static_cast<int32_t>(oe[1])) - target)));
    const int64_t k = dec * w / 1024;
    const int64_t j = r[AE_HDR_RATIO_REAL];
    int64_t result;
    // Too many saturated pixels, or an oe1 share at the target, raise the ratio: 4000 with inc 100
    // becomes 4400. Otherwise it falls by dec, weighted by the distance from the target: dec 100
    // and weight 512 give 50 per mille, so 4000 becomes 3800.
    if (static_cast<int32_t>(oe[0]) > oe0_threshold(t, pol) || static_cast<int32_t>(oe[1]) >= target) {
        result = j + inc * j / 1000;
    } else {
        const int64_t m = ae_sat_mul_i64(llabs(k), j) / 1000;  // two tuning tables times the ratio
        // A cut as large as the ratio would leave nothing, so the current word stands instead; a
        // real ratio of 0 ends here too.
        if (m < j) {
            result = j - m;
        } else {
            AE_LOG("[dbg_hdr_rt] error, negative ratio cur:%d, dec:%d\n", r[AE_HDR_RATIO_CURRENT], static_cast<int32_t>(dec));
            result = r[AE_HDR_RATIO_CURRENT];
        }
    }
    if (result < 0) result = 0;
    const ae_hdr_range range = in.range;
    const uint32_t v = clamp_u32(result > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(result), range.min, range.max);
    r[AE_HDR_RATIO_TARGET] = r[AE_HDR_RATIO_CURRENT] = v;
    for (int i = 0; i < 3; ++i) out.oe[i] = static_cast<int32_t>(oe[i]);
    AE_LOG_IF(kLogHdr, "[dbg_hdr_rt] bv:%d, rt_range:%d/%d, bin_rt_0/1/2:%d/%d/%d, vhdr_ratio:%d\n", bv, range.max,
              range.min, oe[0], oe[1], oe[2], v);
    return out;
}

// Moves the current word from the previous one towards the target in three stages: a dead band, a
// weighted blend and a cap on the step. The target word itself keeps its unsmoothed value.
void hdr_rtsm(const ae_hdr_rtsm_in& in, uint32_t* r, const ae_hdr_Param& t) {
    const ae_hdr_range smooth_range = in.smooth;
    uint32_t tgt = r[AE_HDR_RATIO_TARGET];
    const uint32_t pre = r[AE_HDR_RATIO_PREVIOUS];
    const int64_t diff = llabs(static_cast<int64_t>(tgt) - pre);
    // About half a percent of the target, 20 for 4000; a smaller difference goes to the target in
    // one step.
    const int64_t thd = (5 * static_cast<int64_t>(tgt) + 512) >> 10;
    if (t.rtsm_en != 0 && diff >= thd) {
        const int32_t dev = in.ev_change;
        // A stable exposure takes the table's first weight whatever the EV change is.
        const int32_t w = in.stable ? t.rtsm_wt.y[0] : table_at(t.rtsm_wt, dev);
        int32_t up = t.step_up == 0 ? kStepDefault : t.step_up;
        int32_t dn = t.step_dn == 0 ? kStepDefault : t.step_dn;
        const int32_t bv = in.bv;
        if (t.slow_en != 0 && bv >= t.slow_bv[0] && bv <= t.slow_bv[1]) {
            up = t.slow_up == 0 ? kSlowStepDefault : t.slow_up;
            dn = t.slow_dn == 0 ? kSlowStepDefault : t.slow_dn;
        }
        int64_t sm = blend_1024(w, pre, tgt);
        const int64_t p = pre;
        if (p != 0) {
            if (sm < p && (p - sm) * 1000 / p > dn) sm = p - p * dn / 1024;
            if (sm >= p && (sm - p) * 1000 / p > up) sm = p + p * up / 1024;
        }
        AE_LOG_IF(kLogHdr,
                  "[dbg_hdr_rtsm] deltaEV smooth, rt_sm/pre/tgt:%d/%d/%d, deltaEVx1000:%d, sm_wt:%d, cwr:%d, cwv:%d, "
                  "delta_rt_diff/thd_u/d:%d/%d/%d, slow_rt_sm_by_bv_en/start/end:%d/%d/%d\n",
                  static_cast<int32_t>(sm), pre, tgt, dev, w, in.cwr, in.cwv,
                  static_cast<int32_t>(diff), up, dn, t.slow_en, t.slow_bv[0], t.slow_bv[1]);
        tgt = sm < 0 ? 0u : sm > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sm);
    } else {
        AE_LOG_IF(kLogHdr, "[dbg_hdr_rtsm] deltaEV smooth one step, rt_sm/pre/tgt:%d/%d/%d\n", tgt, pre, tgt);
    }
    // The upper bound first: a tuned bound below the lower one leaves the lower.
    uint32_t c = tgt > smooth_range.max ? smooth_range.max : tgt;
    if (c < smooth_range.min) c = smooth_range.min;
    r[AE_HDR_RATIO_CURRENT] = c;
    AE_LOG_IF(kLogHdr, "[dbg_hdr_rtsm] ratio_cur/pre:%d/%d\n", c, pre);
}

// Runs on the smoothed ratio and the shares of the bin step. It flags a ratio close to an end of
// its range, then decides whether the smoothed ratio gives way to the previous one. State 0 counts
// the frames in the band and state 1 is the settled hold. The pointers in w must be set.
ae_hdr_stb_out hdr_rtsm_stb(const ae_hdr_stb_in& in, ae_hdr_stb_words& w, const ae_hdr_Param& t) {
    const ae_hdr_ratio_policy& pol = *in.pol;
    uint32_t* r = w.r;
    ae_hdr_stb_out out;
    const ae_hdr_range range = in.range;
    const ae_hdr_range smooth_range = in.smooth;
    uint32_t& reach_bound = *w.reach_bound;
    const uint32_t c = r[AE_HDR_RATIO_CURRENT];
    const uint32_t p = r[AE_HDR_RATIO_PREVIOUS];
    const uint32_t lo = range.min;
    const uint32_t hi = range.max;
    // Flag 1 is the upper end: near_max, in 1024ths of hi, opens the close band for the previous
    // ratio, and the current one must not be falling away. With bound_outside a current ratio at
    // or past hi is enough.
    if ((pol.bound_outside && c >= hi) || (uint64_t{hi} * pol.near_max / 1024 <= p && p <= hi && c >= p)) {
        reach_bound = 1;
    } else if (lo <= p && uint64_t{p} <= uint64_t{lo} * pol.near_min / 1024 && p >= c) {
        reach_bound = 2;
    } else {
        reach_bound = !pol.bound_outside || c > lo ? 0u : 2u;
    }
    if (reach_bound != 0) {
        AE_LOG_IF(kLogHdr, "[check_is_ratio_reach_boundary] reach_bound, pre/cur_ratio:%d/%d, ratio_min/max:%d/%d\n", p,
                  c, lo, hi);
    } else {
        AE_LOG_IF(kLogHdr, "[check_is_ratio_reach_boundary] reach_bound:0, pre/cur_ratio:%d/%d, ratio_min/max:%d/%d\n",
                  p, c, lo, hi);
    }
    const int32_t target = oe1_target(t, in.bv);
    const int32_t oe0_thd = oe0_threshold(t, pol);
    // The band below the target reaches down to the oe0 threshold; both are the tuning's, so the
    // band's edges are formed in 64 bits.
    const int32_t widen = ae_sat_i32(static_cast<int64_t>(target) - oe0_thd);
    const int32_t in_up = t.stb_in_up;
    // With a target of 50 and an oe0 threshold of 2, widen is 48, so the lower edge lies at 2 even
    // if the tuned width is smaller.
    const int32_t in_dn = t.stb_in_dn > widen ? t.stb_in_dn : widen;
    const int32_t out_up = t.stb_out_up;
    const int32_t out_dn = t.stb_out_dn > widen ? t.stb_out_dn : widen;
    const bool cur_in = lo <= c && c <= hi;
    const bool pre_in = smooth_range.min <= p && p <= smooth_range.max;
    const int32_t oe0 = in.oe0;
    const int32_t oe1 = in.oe1;
    int32_t& cnt = *w.cnt;
    int32_t& state = *w.state;
    bool in_band = false;
    if (state == 0 || state == 1) {
        const int32_t up = state == 0 ? in_up : out_up;
        const int32_t dn = state == 0 ? in_dn : out_dn;
        in_band = oe1 >= static_cast<int64_t>(target) - dn && oe1 <= static_cast<int64_t>(target) + up && oe0 <= oe0_thd;
        if (in_band && cur_in && pre_in) {
            // The hold starts with the first frame in the band, before state 1 is reached. The
            // previous ratio was tested against the smoothing range only, so it is still clamped
            // to this frame's range.
            r[AE_HDR_RATIO_CURRENT] = clamp_u32(p, lo, hi);
            if (state == 0) {
                cnt += 1;
                if (cnt >= t.stb_frm) state = 1;
            }
        } else {
            cnt = 0;
            state = 0;
        }
    } else {
        AE_LOG("[dbg_hdr_rtsm_stb] error, UNKNOWN HDR STATE:%d\n", state);
        r[AE_HDR_RATIO_CURRENT] = kRatioMin;
    }
    const int32_t copies[6] = {target, oe0_thd, out_up, out_dn, in_up, in_dn};
    memcpy(out.copies, copies, sizeof copies);
    AE_LOG_IF(kLogHdr,
              "[dbg_hdr_rtsm_stb] stb_state:%d, stb_cnt:%d, in_stb_range:%d, cur/pre_in_range:%d/%d, reach_bound:%d, "
              "cur/pre_rt:%d/%d, oe0_thd:%d, oe0_bin_rt:%d, oe1_tgt:%d, oe1_bin_rt:%d, stb_range_out_up/dn:%d/%d, "
              "stb_range_in_up/dn:%d/%d\n",
              state, cnt, in_band ? 1 : 0, cur_in ? 1 : 0, pre_in ? 1 : 0, reach_bound, r[AE_HDR_RATIO_CURRENT], p,
              oe0_thd, oe0, target, oe1, out_up, out_dn, in_up, in_dn);
    return out;
}

// The merged upper bound can only fall, and on a crossing it pulls the lower one down: old 8000,
// new 3000 and minimum 4000 give 3000..3000. If it lies below unity, both become unity.
ae_hdr_range hdr_deflicker_merge(uint32_t old_max, uint32_t new_max, uint32_t new_min) {
    ae_hdr_range r = {new_max < old_max ? new_max : old_max, new_min};
    if (r.max < r.min) {
        if (r.max >= kRatioMin) {
            r.min = r.max;
        } else {
            r.max = r.min = kRatioMin;
        }
    }
    return r;
}
