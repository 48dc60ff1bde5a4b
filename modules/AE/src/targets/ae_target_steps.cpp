/*
 * Builds a frame's target luminance in steps that share one target-information block through f.ti.
 * target_mixed_weighting sets the tone shares first, because target_main and
 * target_histogram_stretch turn them into weights. Those two each give a target and a weight.
 * target_mix divides a weighted sum of targets by the total weight and records each part's share.
 * target_night_step then blends in the night target, scales the earlier shares down and smooths
 * against the previous final CWR. target_video is a separate smoother with its own history.
 * Products of tuning words are mostly formed in 64 bits and held to int32.
 */
#include "ae_target_steps.h"

#include <math.h>
#include <stdlib.h>

#include "ae_exp_log.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_table2d.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kUnity = 1024;
constexpr int32_t kYMax = 4095;
constexpr int32_t kMixMax = 5;
constexpr int32_t kAxis8 = 8;
constexpr int32_t kRatioMax = 1000;
constexpr int32_t kRawMax = 65535;
constexpr int32_t kTargetBits = 1 << 26;  // a target beyond 26 bits is a fault upstream
// prob entries.
constexpr int kProbAet = 0, kProbAbl = 1, kProbMt = 6, kProbHs = 7, kProbNs = 11;
// The three tones' shares inside the stretch entry 7. target_hs writes them, and target_mix later
// rescales them by the share the stretch got in the mix.
constexpr int kProbHsDt = 8, kProbHsMt = 9, kProbHsBt = 10;

uint32_t pts(int32_t n, int32_t max) { return static_cast<uint32_t>(ae_points_in(n, max)); }

// An interleaved two-point ramp (x0, y0, x1, y1) at x.
int32_t ramp(const int32_t (&r)[4], int32_t x) { return interpo_one_seg_lin(r[0], r[2], r[1], r[3], x); }

// (CWV x ((thd x 1024 + y/2) / y) + 512) >> 10 with y at least 1, in 64 bits.
int32_t target_of(int64_t cwv, int64_t thd, int64_t y) {
    // Scales the CWV by thd / y through a rounded x1024 gain. CWV 1000, thd 2000 and y 500 give a
    // gain of 4096 and a target of 4000. An empty tone with mean 0 divides by 1.
    if (y < 1) y = 1;
    return ae_sat_i32((cwv * ((thd * 1024 + y / 2) / y) + 512) >> 10);
}

// A CWV of 0 or above 4095 gives no usable measure: the main, stretch and night steps then fall
// back on the base target.
bool valid_cwv(uint32_t cwv) { return cwv >= 1 && cwv <= static_cast<uint32_t>(kYMax); }

int32_t held(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v); }

// A BV table as the stretch reads it: a row or column count of 0 makes both 1 (one point); with
// all_one the caller found such a count in one of its tables and every table is read that way.
ae_table2d bv_table(const int32_t* bv_axis, int32_t rows, const int32_t* x_axis, int32_t cols, const int32_t* values,
                    bool all_one = false) {
    int32_t nb = ae_points_in(rows, kAxis8);
    int32_t nc = ae_points_in(cols, kAxis8);
    // The collapse takes both axes together: 5 rows with 0 columns become 1 x 1, not 5 x 1. The
    // column count is passed on twice below, so both uses follow the collapse.
    if (nb == 0 || nc == 0 || all_one) nb = nc = 1;
    return {bv_axis, nb, x_axis, nc, values, static_cast<uint32_t>(nc)};
}

int32_t ratio_x100(uint32_t top, uint32_t count) {
    // The division gives whole per mille before the x100, so the last two digits are zero: 3 of
    // 700 counts give 4, then 400. An empty histogram gives 0 instead of dividing by zero.
    return count == 0 ? 0 : ae_sat_i32(static_cast<int64_t>(static_cast<uint64_t>(top) * 1000 / count) * 100);
}

// The green scene's limit of a final luminance y: toward y x pct / 100 by q, then by p.
int32_t green_limited(int32_t y, const ae_hs_options& o) {
    const int64_t p = o.green_bv_p, q = o.green_q;
    const int64_t lim = static_cast<int64_t>(y) * o.green_pct / 100;
    // The percentage and the probabilities are tuning words: the products are held at the int64 ends.
    const int64_t mixed = ae_sat_add_i64(static_cast<int64_t>(y) * (kUnity - q), ae_sat_mul_i64(lim, q)) >> 10;
    // The outer blend: p = 0 returns y unchanged, p = 1024 returns the inner blend. With y 2000,
    // 80 per cent and q 512, the limit is 1600 and the inner blend 1800, which is the result at p
    // = 1024.
    return ae_sat_i32(ae_sat_add_i64(static_cast<int64_t>(y) * (kUnity - p), ae_sat_mul_i64(p, mixed)) >> 10);
}

}  // namespace

// The mixed weighting's four weights at (BV, DR_B2D, DR_Mid): each component over BV for every
// (DR_B2D, DR_Mid) point, then over DR_B2D, then over DR_Mid.
void target_mixed_weighting(const ae_target_frame& f) {
    const ae_meter_Param& m = f.tuning->meter;
    ae_target_info& ti = *f.ti;
    // The counts are bounded by kMixMax because they index the five-entry work arrays below.
    const uint32_t nb = pts(m.mix_points[0], kMixMax), nd = pts(m.mix_points[1], kMixMax), nm = pts(m.mix_points[2], kMixMax);
    const int32_t bv = f.bv;
    int32_t w[4] = {0, 0, 0, 0};
    for (uint32_t k = 0; k < 4; ++k) {
        int32_t by_mid[kMixMax] = {0};
        for (uint32_t mi = 0; mi < nm; ++mi) {
            int32_t by_b2d[kMixMax] = {0};
            for (uint32_t di = 0; di < nd; ++di) {
                int32_t col[kMixMax] = {0};
                // The weights are packed by the tuning's own point counts, not by five. With nd =
                // 2 and nm = 3, the second BV point, first DR_B2D point, third DR_Mid point and
                // component 1 sit at ((1 x 2 + 0) x 3 + 2) x 4 + 1 = 33. Components 0 to 3 are
                // main, dark, mid and bright.
                for (uint32_t bi = 0; bi < nb; ++bi) col[bi] = m.mix_wt[((bi * nd + di) * nm + mi) * 4 + k];
                by_b2d[di] = interpo_multi_seg_lin(m.mix_bv, col, bv, nb);
            }
            by_mid[mi] = interpo_multi_seg_lin(m.mix_b2d, by_b2d, ti.dr_b2d, nd);
        }
        w[k] = interpo_multi_seg_lin(m.mix_mid, by_mid, ti.ori_mid_ratio, nm);
    }
    // Shares are rounded per cent, and the main share is what the three tones leave, so the four
    // add up to 100 even when rounding does not. Weights 30, 10, 10, 10 give 17 for each tone and
    // 49 for main. A sum of 0 gives the tones 0 and main 100.
    const int64_t sum = static_cast<int64_t>(w[0]) + w[1] + w[2] + w[3];
    auto pct = [sum](int32_t v) { return sum == 0 ? 0 : ae_sat_i32((sum / 2 + static_cast<int64_t>(v) * 100) / sum); };
    ti.dt_wet = pct(w[1]);
    ti.mt_wet = pct(w[2]);
    ti.bt_wt = pct(w[3]);
    // The weights are the tuning's: shares of a small sum reach the int32 ends, so their sum and
    // the main share are formed in 64 bits and held to int32.
    ti.wet_sum = ae_sat_i32(static_cast<int64_t>(ti.dt_wet) + ti.mt_wet + ti.bt_wt);
    ti.main_wet = ae_sat_i32(int64_t{100} - ti.wet_sum);
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_hs_mt_mixed_weighting] bv:%d, DR_B2D:%d, DR_Mid:%d, Main_Wet:%d/%d, DT_Wet:%d/%d, MT_Wet:%d/%d, "
              "BT_WT:%d/%d\n",
              bv, ti.dr_b2d, ti.ori_mid_ratio, ti.main_wet, w[0], ti.dt_wet, w[1], ti.mt_wet, w[2], ti.bt_wt, w[3]);
}

// Main target: the CWV scaled by how far the main threshold lies from main_y, optionally averaged
// with the previous main target. The returned weight is main_wet per cent of hs_weight_scale, the
// scale the stretch weight also uses, so both can be summed for target_mix. It needs
// target_mixed_weighting to have set main_wet.
void target_main(const ae_target_frame& f, int32_t main_y, int32_t* weight) {
    const config::ae_group_Param& g = *f.tuning;
    const ae_meter_Param& m = g.meter;
    ae_target_info& ti = *f.ti;
    const uint32_t cwv = f.cwv;
    const int32_t base = f.base;
    if (!valid_cwv(cwv)) {
        // With no usable CWV the base target becomes the smoothing history, so the next valid
        // frame averages from there.
        ti.prev_main_target = base;
        *weight = kUnity;
        return;
    }
    const int32_t bv = f.bv;
    // Held to at least 1 because it is the divisor of the gain and the target below.
    ti.main_y = main_y < 1 ? 1 : main_y;
    // With main_dr_en set, the threshold depends on scene contrast as well as BV. Otherwise it is
    // a plain ramp over BV, and the mid-ratio and exponent fields keep their earlier values.
    if (m.main_dr_en != 0) {
        int32_t e = ramp(m.mid_blend_ramp, ti.dr_b2d);
        if (e > kUnity) e = kUnity;
        const int32_t blend_val = m.mid_blend_val < 1000 ? m.mid_blend_val : 1000;
        // Blends the corrected mid ratio toward blend_val by e / 1024, rounded. With e 256, a
        // ratio of 600 and blend_val 1000 the result is 700.
        const int32_t mid = ae_sat_i32(((static_cast<int64_t>(kUnity) - e) * ti.corr_mid_ratio + static_cast<int64_t>(blend_val) * e + 512) >> 10);
        ti.midinter_ratio = ramp(m.midinter_ramp, mid);
        const uint32_t n = pts(m.main_points, kAxis8);
        ti.main_thd_based = interpo_multi_seg_lin(m.main_bv, m.main_thd_based, bv, n);
        ti.main_thd_exp = interpo_multi_seg_lin(m.main_bv, m.main_thd_exp, bv, n);
        // The threshold is based x 2^(ratio / 1024 x exp / 1000), so exp is in thousandths of a
        // stop and the ratio says how much of it applies. A base of 400 with ratio 1024 and exp
        // 1000 gives 800. The result is held at the int32 ends because converting an out-of-range
        // double to an integer is undefined.
        const float product = static_cast<float>(ti.midinter_ratio) * static_cast<float>(ti.main_thd_exp);
        const double x = static_cast<double>(product) / 1024.0 / 1000.0;
        const double thd = static_cast<double>(ti.main_thd_based) * pow(2.0, x);
        ti.main_thd = thd >= 2147483647.0 ? INT32_MAX : thd <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(thd);
        AE_LOG_IF(AE_LOG_TARGET, "[get_main_target] BV:%d, MainTHD_based:%d, MainTHD_exp:%d\n", bv, ti.main_thd_based,
                  ti.main_thd_exp);
        AE_LOG_IF(AE_LOG_TARGET, "[get_main_target] Main_THD:%d, CorrMidRatio:%d, MidinterRatio:%d, BVinterRatio:%d\n",
                  ti.main_thd, ti.corr_mid_ratio, ti.midinter_ratio, e);
    } else {
        ti.main_thd = ramp(m.main_thd_ramp, bv);
    }
    const int64_t y = ti.main_y;
    ti.main_gain = ae_sat_i32((y / 2 + static_cast<int64_t>(ti.main_thd) * 1024) / y);
    // Computed straight from the threshold rather than from main_gain, so the gain's rounding does
    // not enter. Threshold 500, main_y 300 and CWV 200 give a gain of 1707 and a target of 333.
    ti.t_mt = ae_sat_i32((y / 2 + static_cast<int64_t>(ti.main_thd) * cwv) / y);
    if (m.ts_mt_en == 1) {
        // A history of 0 means none: the frame seeds it with its own target, so the average
        // changes nothing. target_night_step writes that 0 at full night.
        if (ti.prev_main_target == 0) ti.prev_main_target = ti.t_mt;
        ti.t_mt = ae_sat_i32((static_cast<int64_t>(ti.t_mt) + ti.prev_main_target + 1) >> 1);
        AE_LOG_IF(AE_LOG_TARGET, "[getAEMainTarget] ts_mt_en:%d, gyro_en:%d, gyro_rot:%d, gyro_on_th:%d, cwv:%d\n",
                  m.ts_mt_en, g.smooth.gyro_en, f.gyro, g.smooth.gyro_thd, cwv);
    }
    // The averaged value is what is kept, so a step is approached by halves: from 400 toward a
    // steady 500 the target goes 450, then 475. It is stored with smoothing off too, so that
    // switching it on finds a recent value.
    ti.prev_main_target = ti.t_mt;
    *weight = ae_sat_i32((static_cast<int64_t>(ti.main_wet) * m.hs_weight_scale + 50) / 100);
    AE_LOG_IF(AE_LOG_TARGET, "[get_main_target] MainTarget(v6), Weight:%d\n", *weight);
    AE_LOG_IF(AE_LOG_TARGET, "[get_main_target] MainT Y:%d, MainT THD:%d, MainT Gain:%d, MainT Target:%d, MainT Wet:%d\n",
              ti.main_y, ti.main_thd, ti.main_gain, ti.t_mt, ti.main_wet);
}

// Finds the night target as the highest of three candidates: the night bright tone, the bright
// tone and the dark part. Each scales the CWV by a threshold over a histogram mean. The p, w and f
// values record which candidate won and in what proportion. flat_prob, and the wet_ns used by the
// caller, must be set beforehand.
void target_night(const ae_target_frame& f, ae_hist_ref hist) {
    const ae_meter_Param& m = f.tuning->meter;
    ae_target_info& ti = *f.ti;
    int32_t* prob = ti.prob.prob;
    const int32_t base = f.base;
    const uint32_t cwv = f.cwv;
    // Set before the exits: an invalid CWV or an empty bright mean leaves the base target and case
    // 0.
    ti.t_ns = base;
    ti.ns_case = 0;
    if (!valid_cwv(cwv)) return;
    const int32_t bv = f.bv;
    const int32_t flat = ti.flat_prob;
    const int32_t floor_y = m.ns_floor;
    const uint32_t nbv = pts(m.ns_bv_points, kAxis8);
    int32_t p0 = 0, p1 = 0, w1 = 0, w2 = 0, f_min = 0, f_mid = 0, f_max = 0;
    // a. The night-scene bright tone.
    ti.ns_bt_y = hist_bright_mean(hist, m.ns_bt_pct);
    if (ti.ns_bt_y != 0) {
        const int32_t t0 = m.ns_bv_en == 1 ? interpo_multi_seg_lin(m.ns_bv_axis, m.ns_bv_t0, bv, nbv) : m.ns_bt_t0;
        ti.ns_bt_thd0 = t0;
        ti.ns_floor = floor_y;
        // A threshold below the floor is replaced by the floor. Otherwise a flat scene pulls it
        // toward the floor: t0 800, floor 400 and flat 512 give 600, with p1 = 512.
        if (t0 < floor_y) {
            p1 = 0;
            ti.ns_bt_thd = floor_y;
        } else {
            p1 = ae_sat_i32(static_cast<int64_t>(kUnity) - flat);
            ti.ns_bt_thd = ae_sat_i32(t0 - ((static_cast<int64_t>(flat) * (static_cast<int64_t>(t0) - floor_y)) >> 10));
        }
        const int32_t bt_target = target_of(cwv, ti.ns_bt_thd, ti.ns_bt_y);
        int32_t night = bt_target;
        // b. The bright tone.
        ti.bright_tone_y = hist_bright_mean(hist, m.bright_pct);
        if (ti.bright_tone_y != 0) {
            const int32_t x = m.ns_bv_en == 1 ? interpo_multi_seg_lin(m.ns_bv_axis, m.ns_bv_x, bv, nbv) : m.bright_x;
            ti.bright_thd0 = x;
            int64_t d = 0;
            // Unlike the first threshold, one below the floor is kept as it is: d stays 0, so
            // nothing is subtracted.
            if (x < floor_y) {
                w1 = 0;
            } else {
                d = static_cast<int64_t>(x) - floor_y;
                w1 = flat;
            }
            w2 = ae_sat_i32(static_cast<int64_t>(kUnity) - w1);
            int64_t thd = x - ((d * flat) >> 10);
            ti.bright_thd_above = ae_sat_i32(thd);
            if (base != 0 && m.bv_corr_en != 0) {
                const int32_t c = ramp(m.bv_corr_ramp, bv);
                ti.ns_bv_corr_prob = c;
                int64_t z = 0;
                // BV correction pulls the threshold further toward the floor and moves share from
                // w2 to w1. With threshold 600, floor 400, c 256 and both shares 512, w1 becomes
                // 640, w2 384 and the threshold 550. At or below the floor z is 0, so the
                // threshold no longer moves.
                if (thd >= floor_y) {
                    w1 = ae_sat_i32(c + (static_cast<int64_t>(kUnity) - c) * w1 / kUnity);
                    w2 = ae_sat_i32((static_cast<int64_t>(kUnity) - c) * w2 / kUnity);
                    z = thd - floor_y;
                }
                // A tuning ramp and flat probability far out take c x z beyond 64 bits: held.
                thd -= ae_sat_add_i64(ae_sat_mul_i64(c, z), 512) >> 10;
            }
            ti.bright_tone_thd = ae_sat_i32(thd);
            ti.bright_target = target_of(cwv, thd, ti.bright_tone_y);
            night = bt_target > ti.bright_target ? bt_target : ti.bright_target;
            // The loser's shares are cleared so that one candidate holds the record. If the night
            // bright tone wins, p0 and p1 split it by flatness, or p0 takes it whole when t0 was
            // under the floor. A tie goes to the bright tone, as case 1.
            if (ti.bright_target < bt_target) {
                w1 = w2 = 0;
                p0 = t0 < floor_y ? kUnity : flat;
            } else {
                p1 = 0;
                p0 = 0;
                ti.ns_case = 1;
            }
            // c. The dark part.
            ti.ns_y = hist_dark_mean(hist, m.ns_dark_y_pct);
            ti.ns_oe_thd = m.ns_min;
            ti.ns_max = m.ns_max;
            // ns_min serves both as the threshold for the dark mean and as the lower limit of the
            // result. A mean of 0 counts as 1.
            int32_t ns = target_of(cwv, m.ns_min, ti.ns_y < 2 ? 1 : ti.ns_y);
            if (ns < m.ns_min) ns = m.ns_min;
            if (ns > m.ns_max) ns = m.ns_max;
            ti.ns_target = ns;
            // The dark part also wins a tie, and then exactly one f value holds the full 1024. The
            // lower limit is tested first, so equal limits report case 3. A value between the
            // limits leaves ns_case as the bright tones set it.
            if (ns >= night) {
                p0 = p1 = w1 = w2 = 0;
                if (ns == m.ns_min) {
                    f_min = kUnity;
                    ti.ns_case = 3;
                } else if (ns == m.ns_max) {
                    f_max = kUnity;
                    ti.ns_case = 2;
                } else {
                    f_mid = kUnity;
                }
                night = ns;
            }
            ti.ns_night_target = night;
            // Reached only when both bright means were non-zero; until here t_ns is still the base
            // target.
            ti.t_ns = night;
            // d. The night entries.
            const int32_t e[7] = {p0, p1, w1, w2, f_min, f_mid, f_max};
            for (int k = 0; k < 7; ++k) prob[kProbNs + 1 + k] = e[k];
            AE_LOG_IF(AE_LOG_TARGET, "[check_night_scene] NS prob:%d/%d/%d/%d/%d/%d/%d\n", p0, p1, w1, w2, f_mid, f_min,
                      f_max);
            AE_LOG_IF(AE_LOG_TARGET,
                      "[check_night_scene] BT_Target:%d, BT_Y:%d, BT_thd:%d, Bright_Target:%d, BrightTone_Y:%d, "
                      "BrightTone_Thd:%d, NS_Target:%d, NS_Y:%d, NS_OE_thd:%d, Prog_Flat:%d, BVProb:%d, Prob_NS:%d\n",
                      bt_target, ti.ns_bt_y, ti.ns_bt_thd, ti.bright_target, ti.bright_tone_y, ti.bright_tone_thd, ns,
                      ti.ns_y, ti.ns_oe_thd, flat, ti.ns_bv_prob, ti.wet_ns);
        }
    }
}

// Softens the change from the previous final CWR in night scenes and returns the new target. It
// reads prev_final_cwr but does not store its result there; the range hold is the only write.
int32_t target_night_smoothing(const ae_target_frame& f, int32_t t, bool hold_range) {
    const config::ae_group_Param& g = *f.tuning;
    ae_target_info& ti = *f.ti;
    const bool on = g.meter.ns_ts_en != 0 || (g.smooth.gyro_en == 1 && f.gyro > g.smooth.gyro_thd);
    // Both values are brought into 1..4095 together, since the logarithms and the blend below use
    // the pair.
    if (hold_range && (ti.prev_final_cwr > kRawMax || t >= kTargetBits || t <= -kTargetBits)) {
        AE_LOG("[get_cwr] Error out of range, u4FinalCW:%d, Target_PrevFinal:%d\n", t, ti.prev_final_cwr);
        t = held(t, 1, kYMax);
        ti.prev_final_cwr = held(ti.prev_final_cwr, 1, kYMax);
    }
    const int32_t p = ti.prev_final_cwr;
    AE_LOG_IF(AE_LOG_TARGET, "[get_cwr] enNSTS:%d, Pre/CurCWR:%d/%d\n", g.meter.ns_ts_en, p, t);
    // Smoothing needs its switch or enough gyro motion, a night share in 1..1024 and a previous
    // CWR; otherwise the target passes unchanged.
    if (!on || ti.wet_ns < 1 || ti.wet_ns > kUnity || p == 0) return t;
    const int64_t cwv = f.cwv;
    const int32_t lp = ae_log2_of(p), lt = ae_log2_of(t), lc = ae_log2_of(cwv);
    int64_t e = t;
    // The previous CWR, the target and the CWV must lie close together on the log2 scale. After a
    // larger jump e stays equal to t, so the target is taken at once.
    if (abs(lp - lt) <= 499 && abs(lp - lc) <= 999 && abs(lt - lc) <= 499) {
        // Whichever of the two is nearer the CWV gets three quarters of the weight, and a tie
        // favours the new target. Previous 400, target 440 and CWV 410 give 410. A change of less
        // than 2 is then dropped in favour of t.
        e = llabs(p - cwv) < llabs(t - cwv) ? (3LL * p + t + 2) >> 2 : (static_cast<int64_t>(p) + 3LL * t + 2) >> 2;
    }
    return llabs(e - t) < 2 ? t : ae_sat_i32(e);
}


// The caller passes the weighted sum of the targets and the sum of their weights; the result is
// their rounded mean. The weights in ti must be the ones summed, or the recorded shares will not
// describe the mix.
int32_t target_mix(const ae_target_frame& f, int64_t sum, int64_t total) {
    ae_target_info& ti = *f.ti;
    int32_t* prob = ti.prob.prob;
    // With no weight at all the base target is used and entry 0 takes the full 1024.
    if (total == 0) {
        prob[kProbAet] = kUnity;
        return f.base;
    }
    prob[kProbAbl] = ae_sat_i32((total / 2 + static_cast<int64_t>(ti.abl_weight) * kUnity) / total);
    prob[kProbMt] = ae_sat_i32((total / 2 + static_cast<int64_t>(ti.main_weight) * kUnity) / total);
    // The stretch takes the remainder so that rounding cannot break the total of 1024: three equal
    // weights give 341, 341 and 342.
    const int32_t hs = ae_sat_i32(static_cast<int64_t>(kUnity) - prob[kProbAbl] - prob[kProbMt]);
    prob[kProbHs] = hs < 0 ? 0 : hs;
    scale_idx_range(prob[kProbAbl], prob, kProbAbl + 1, kProbMt);
    scale_idx_range(prob[kProbHs], prob, kProbHs + 1, kProbNs);
    print_target_prob("get_cwr", &ti.prob);
    return ae_sat_i32((sum + total / 2) / total);
}

void target_histogram_stretch(const ae_target_frame& f, const ae_scene_hists& h, const ae_hs_options& o,
                              int32_t* hs_target, int32_t* hs_weight) {
    const config::ae_group_Param& t = *f.tuning;
    ae_target_info& ti = *f.ti;
    const uint32_t cwv = f.cwv;
    if (valid_cwv(cwv)) {
        // target_hs returns without writing when a bright mean is 0, so the base target has to be
        // in place first.
        int32_t hs = f.base;
        target_hs(f, h, o, &hs);
        ti.t_hs = hs;
        if (t.meter.ts_hs_en == 1) {
            // Same halving average as the main target's, with its own history and switch; 0 again
            // means no history.
            if (ti.prev_hs_target == 0) ti.prev_hs_target = hs;
            ti.t_hs = static_cast<int32_t>((static_cast<int64_t>(hs) + ti.prev_hs_target + 1) >> 1);
            AE_LOG_IF(AE_LOG_TARGET,
                      "[check_histogram_stretch] ts_hs_en:%d, gyro_en:%d, gyro_rot:%d, gyro_on_th:%d, cwv:%d\n",
                      t.meter.ts_hs_en, t.smooth.gyro_en, f.gyro, t.smooth.gyro_thd, cwv);
        }
        ti.prev_hs_target = ti.t_hs;
        // Three int32 shares times the tuning's scale can pass 64 bits: held.
        ti.hs_weight = ae_sat_i32(
            ae_sat_add_i64(ae_sat_mul_i64(static_cast<int64_t>(ti.dt_wet) + ti.mt_wet + ti.bt_wt, t.meter.hs_weight_scale), 50) /
            100);
    } else {
        ti.prev_hs_target = f.base;
        ti.hs_weight = 1024;
    }
    *hs_target = ti.t_hs;
    *hs_weight = ti.hs_weight;
}

// Takes the mean luminance of the dark, mid and bright tones (indexes 0, 1, 2), looks up a
// threshold for each, and turns threshold over mean into a gain. The gains are averaged by the
// mixed weighting's shares and applied to the CWV. The scene contrast measures and tone shares in
// ti must already be set.
void target_hs(const ae_target_frame& f, const ae_scene_hists& hists, const ae_hs_options& o, int32_t* hs_target) {
    const ae_scene_hists* h = &hists;
    const ae_meter_Param& m = f.tuning->meter;
    ae_target_info& ti = *f.ti;
    ae_hs_values& v = ti.hs;
    const int32_t bv = f.bv;
    const int32_t cwv = static_cast<int32_t>(f.cwv);

    // In restore mode every mean comes from the Y histogram. Otherwise the bright mean uses RGB,
    // and the mid and dark means follow it unless y_hist_tones selects Y.
    const ae_hist_ref bright = h->restore ? h->y_role() : h->rgb_role();
    const ae_hist_ref tones = h->restore || m.y_hist_tones != 0 ? h->y_role() : bright;
    if (h->restore) AE_LOG_IF(AE_LOG_TARGET, "[get_hs_target] evc enabled, using y instead of rgb, cnt=%d\n", h->y_cnt);

    bool all_one = false;
    // With counts_together, a zero count in any of the three tone tables collapses all three to
    // one point. The sg and over-exposure tables are judged on their own.
    if (o.counts_together) {
        const int32_t counts[6] = {m.hs_bt_rows, m.hs_bt_cols, m.hs_mt_rows, m.hs_mt_cols, m.hs_dt_rows, m.hs_dt_cols};
        for (int32_t c : counts) all_one = all_one || ae_points_in(c, kAxis8) == 0;
    }
    const ae_table2d bt_tbl = bv_table(m.hs_bt_bv, m.hs_bt_rows, m.hs_bt_axis, m.hs_bt_cols, m.hs_bt_thd, all_one);
    const ae_table2d sg_tbl = bv_table(m.sg_bv, m.sg_rows, m.sg_axis, m.sg_cols, m.sg_thd);
    const ae_table2d mt_tbl = bv_table(m.hs_mt_bv, m.hs_mt_rows, m.hs_mt_axis, m.hs_mt_cols, m.hs_mt_thd, all_one);
    const ae_table2d dt_tbl = bv_table(m.hs_dt_bv, m.hs_dt_rows, m.hs_dt_axis, m.hs_dt_cols, m.hs_dt_thd, all_one);

    // Uses the BV point count bv_table settled on, so a collapsed table reads its percentages as
    // one point too.
    const int32_t bt_pct = interpo_multi_seg_lin(m.hs_bt_bv, m.hs_bt_pct, bv, static_cast<uint32_t>(bt_tbl.bv_points));
    v.hs_y[2] = hist_bright_mean(bright, bt_pct);
    if (v.hs_y[2] == 0) return;
    if (o.sep_structure) {
        const int32_t sg_pct = interpo_multi_seg_lin(m.sg_bv, m.sg_bt_pct, bv, static_cast<uint32_t>(sg_tbl.bv_points));
        v.bt_y = hist_bright_mean(bright, sg_pct);
        if (v.bt_y == 0) return;
    }
    v.hs_y[1] = hist_mid_mean(tones, m.hs_mt_pct[0], m.hs_mt_pct[1]);
    v.hs_y[0] = hist_dark_mean(tones, m.hs_dt_pct);

    // Each tone has its own contrast measure as the second axis: hs_diff for bright, the corrected
    // bright-to-mid ratio for mid and DR_B2D for dark.
    v.thd[2] = ae_table2d_cols_first(&bt_tbl, bv, ti.hs_diff);
    if (o.sep_structure) v.bt_sg_thd = ae_table2d_cols_first(&sg_tbl, bv, ti.dr_b2d);
    v.thd[1] = ae_table2d_cols_first(&mt_tbl, bv, ti.corr_b2m_ratio);
    v.thd[0] = ae_table2d_cols_first(&dt_tbl, bv, ti.dr_b2d);

    // Over-exposure: shares of the top bin, per mille x100.
    if (h->restore) {
        v.oe_r = v.oe_g = v.oe_b = 0;
        v.oe_rgb = ratio_x100(h->y[AE_HIST_BINS - 1], h->y_cnt);
    } else {
        v.oe_r = ratio_x100(h->top_r, h->y_cnt);
        v.oe_g = ratio_x100(h->top_g, h->y_cnt);
        v.oe_b = ratio_x100(h->top_b, h->y_cnt);
        v.oe_rgb = ratio_x100(h->rgb[AE_HIST_BINS - 1], h->rgb_cnt);
    }
    int32_t channels = v.oe_r > v.oe_g ? v.oe_r : v.oe_g;
    if (v.oe_b > channels) channels = v.oe_b;
    int32_t combined = channels > v.oe_rgb ? channels : v.oe_rgb;
    int32_t sep = 0;
    // By default the larger of the worst channel and the RGB share counts. With both switches at 1
    // the two are blended per mille instead: 3000 and 5000 with sep 250 give 4500.
    if (m.deflk_en_a == 1 && m.sep_oe_en == 1) {
        sep = interpo_multi_seg_lin(m.ltm_bv_axis, m.sep_oe_bld_ratio, bv, kAxis8);
        if (sep > kRatioMax) sep = kRatioMax;
        combined = ae_sat_i32((static_cast<int64_t>(channels) * sep + static_cast<int64_t>(v.oe_rgb) * (kRatioMax - sep)) /
                              kRatioMax);
        AE_LOG_IF(AE_LOG_TARGET, "[get_hs_target] Enable sep_oe_bld_ratio=%d \n", sep);
    }
    int32_t ltm_b_rto = m.ltm_b_rto > kRatioMax ? kRatioMax : m.ltm_b_rto;
    if (m.deflk_en_a == 1 && m.ltm_bv_en == 1) {
        ltm_b_rto = interpo_multi_seg_lin(m.ltm_bv_axis, m.ltm_bv_b_rto, bv, kAxis8);
        AE_LOG_IF(AE_LOG_TARGET, "[get_hs_target] Enable ltm_bv_b_rto=%d \n", ltm_b_rto);
    }
    // A negative ltm_oe_ratio means there is no such ratio to blend in, and restore mode ignores
    // it.
    if (o.ltm_oe_ratio >= 0 && !h->restore) {
        // Both ratios are in 1/100,000; the blend ratio in per mille.
        const int64_t b = ltm_b_rto < 0 ? 0 : ltm_b_rto;
        combined = ae_sat_i32((static_cast<int64_t>(combined) * (kRatioMax - b) + b * o.ltm_oe_ratio) / kRatioMax);
    }
    // Back to whole per mille, the unit used to index the over-exposure tables: 4500 becomes 45.
    v.oe_rto = combined / 100;
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_hs_target] hs_y:%d/%d/%d, hs_range:%d/%d/%d/%d, oe_rto:%d, ltm_oe_rto:%d, rgbmax_oe_rto:%d, "
              "rgb_oe_rto:%d/%d/%d/%d, bv:%d, ltm_b_rto:%d, sepoe_b_rto:%d, relayout\n",
              v.hs_y[0], v.hs_y[1], v.hs_y[2], bt_pct, m.hs_mt_pct[0], m.hs_mt_pct[1], m.hs_dt_pct, v.oe_rto,
              o.ltm_oe_ratio < 0 ? 0 : o.ltm_oe_ratio, v.oe_rgb,
              v.oe_r, v.oe_g, v.oe_b, combined, bv, ltm_b_rto, sep);

    const ae_table2d oe_tbl = bv_table(m.hs_oe_bv, m.hs_oe_rows, m.hs_oe_axis, m.hs_oe_cols, m.hs_oe_delta);
    v.delta_y = ae_table2d_cols_first(&oe_tbl, bv, v.oe_rto);
    v.pseudo_bt_y = ae_sat_i32(static_cast<int64_t>(v.hs_y[2]) + v.delta_y);
    AE_LOG_IF(AE_LOG_TARGET, "[get_hs_target] OE_Ratio:%d, DeltaY:%d, Pseudo BT_Y:%d\n", v.oe_rto, v.delta_y,
              v.pseudo_bt_y);
    // The separate-structure bright tone ends in bt_sg_gain, which is stored but does not enter
    // hs_gain below.
    if (o.sep_structure) {
        const ae_table2d sg_oe_tbl = bv_table(m.sg_oe_bv, m.sg_oe_rows, m.sg_oe_axis, m.sg_oe_cols, m.sg_oe_delta);
        v.bt_sg_oecorry = ae_sat_i32(static_cast<int64_t>(v.bt_y) + ae_table2d_cols_first(&sg_oe_tbl, bv, v.oe_rto));
        v.bt_sg_gain = ae_gain_x1024(v.bt_sg_thd, v.bt_sg_oecorry);
        AE_LOG_IF(AE_LOG_TARGET,
                  "[get_hs_target_sg] BV:%d EVD:%d bt_y:%d bt_sg_oecorry:%d bt_sg_thd:%d bt_sg_gain:%d\n", bv, ti.dr_b2d,
                  v.bt_y, v.bt_sg_oecorry, v.bt_sg_thd, v.bt_sg_gain);
    }

    v.final_y[0] = v.hs_y[0];
    v.final_y[1] = v.hs_y[1];
    v.final_y[2] = v.pseudo_bt_y;
    // The green limit acts on the bright and mid tones; the dark tone keeps its mean.
    if (o.green) {
        const int32_t org = v.final_y[2];
        v.final_y[2] = green_limited(v.final_y[2], o);
        v.final_y[1] = green_limited(v.final_y[1], o);
        AE_LOG_IF(AE_LOG_TARGET,
                  "[get_hs_target] GS_HS_LIMIT_Y:%d, ORG_HS_LIMIT_Y:%d, GS_Y:%d, GreenProb:%d, Green Ratio:%d, BV:%d, "
                  "GreenProb:%d, BVProb:%d\n",
                  v.final_y[2], org, v.final_y[1], o.green_q, o.green_ratio, bv, o.green_q, o.green_bv_p);
    }
    for (int k = 0; k < 3; ++k) {
        // Each luminance is a divisor for its gain, so zero and negative values become 1. The
        // per-tone targets are kept for the record, while the final target uses the averaged gain.
        if (v.final_y[k] < 2) v.final_y[k] = 1;
        v.gain[k] = ae_gain_x1024(v.thd[k], v.final_y[k]);
        v.target[k] = ae_mul_shift_i32(cwv, v.gain[k], 10);
    }
    const int64_t wet[3] = {ti.dt_wet, ti.mt_wet, ti.bt_wt};
    const int64_t sum = wet[0] + wet[1] + wet[2];
    int32_t* prob = ti.prob.prob;
    prob[kProbHsDt] = sum == 0 ? 0 : ae_sat_i32(wet[0] * 1024 / sum);
    prob[kProbHsMt] = sum == 0 ? 0 : ae_sat_i32(wet[1] * 1024 / sum);
    // Bright takes the remainder, so the three shares total 1024; with no weights it takes
    // everything.
    prob[kProbHsBt] = ae_sat_i32(int64_t{1024} - prob[kProbHsDt] - prob[kProbHsMt]);
    // Shares and gains at the int32 ends (the tuning's weights) take the three products past 64 bits.
    int64_t weighted = sum / 2;
    // Starting from sum / 2 rounds the mean. Shares 10, 10, 30 with gains 2048, 1024, 512 give
    // 922, so a CWV of 1000 becomes about 900. A zero sum gives gain 0 and target 0.
    for (int k = 0; k < 3; ++k) weighted = ae_sat_add_i64(weighted, wet[k] * v.gain[k]);
    v.hs_gain = sum == 0 ? 0 : ae_sat_i32(weighted / sum);
    // CWV x gain needs 64 bits once the gain passes 2^19 (a dark tone far below its threshold).
    v.hs_target = ae_mul_shift_i32(cwv, v.hs_gain, 10);
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_hs_target] finalY:%d/%d/%d, prob:%d/%d/%d, thd:%d/%d/%d, gain:%d/%d/%d, target:%d/%d/%d, "
              "wet:%d/%d/%d\n",
              v.final_y[0], v.final_y[1], v.final_y[2], prob[kProbHsDt], prob[kProbHsMt], prob[kProbHsBt], v.thd[0],
              v.thd[1], v.thd[2], v.gain[0], v.gain[1], v.gain[2], v.target[0], v.target[1], v.target[2], ti.dt_wet,
              ti.mt_wet, ti.bt_wt);
    AE_LOG_IF(AE_LOG_TARGET, "[get_hs_target] final hs_gain:%d, hs_target:%d, hs_wet:%d\n", v.hs_gain, v.hs_target,
              ti.wet_sum);
    *hs_target = v.hs_target;
}

// Blends the night target into the mixed target t by wet_ns and returns the smoothed result. It
// must follow target_mix, because it rescales the shares that step left in the lower entries.
int32_t target_night_step(const ae_target_frame& f, ae_hist_ref hist, int32_t t, bool hold_range) {
    ae_target_info& ti = *f.ti;
    int32_t* prob = ti.prob.prob;
    target_night(f, hist);
    ti.ns_result = ti.t_ns;
    prob[kProbNs] = ti.wet_ns;
    scale_idx_range(ti.wet_ns, prob, kProbNs + 1, kProbNs + 8);
    // The other entries shrink by what night takes, so that the record still describes the whole
    // target.
    scale_idx_range(ae_sat_i32(static_cast<int64_t>(kUnity) - ti.wet_ns), prob, 0, kProbNs);
    print_target_prob("get_cwr", &ti.prob);
    const int64_t w = ae_weight_held(ti.wet_ns);
    // A rounded blend: a night weight of 256 with night target 800 and t 400 gives 500.
    t = ae_sat_i32((w * ti.t_ns + (kUnity - w) * t + 512) >> 10);
    // At full night the main and stretch targets have no influence, so their histories are cleared
    // and both restart from fresh values instead of averaging with old ones.
    if (ti.wet_ns == kUnity) ti.prev_main_target = ti.prev_hs_target = 0;
    return target_night_smoothing(f, t, hold_range);
}

// Smooths the target for video against *vdo_prev, where 0 means no history and the first target
// passes unchanged. With vdo_smooth_en off the target also passes, but the history still follows
// it. Both outputs end up equal.
void target_video(const config::ae_group_Param& g, const char* head, int32_t vdo_mode, int32_t* vdo_prev, int32_t* cwr,
                  int32_t* cwr_stb) {
    if (*vdo_prev == 0) {
        *vdo_prev = *cwr;
    } else if (g.meter.vdo_smooth_en != 0) {
        const int64_t prev = *vdo_prev;
        const int64_t d = static_cast<int64_t>(*cwr) - prev;
        int64_t c;
        // Differences of 1 to 8 move by one step a frame. The quarter step below would stall on
        // the smallest: from 400 toward 401 it gives 400 again.
        if (d > 0 && d < 9) {
            c = prev + 1;
        } else if (d < 0 && d > -9) {
            c = prev - 1;
        } else if (d == 0) {
            c = prev;
        } else {
            // Larger differences close by a rounded quarter: from 400 toward 440 the target
            // becomes 410.
            c = (*cwr + 3 * prev + 2) >> 2;
        }
        *cwr = ae_sat_i32(c);
    }
    // Logged before the update, so on later frames it shows the previous target, not the new one.
    AE_LOG_IF(AE_LOG_TARGET, "[%s] VdoPrevTarget:%d, vdo_mode:%d\n", head, *vdo_prev, vdo_mode);
    *vdo_prev = *cwr;
    *cwr_stb = *cwr;
}
