// The AE target of a frame: the luminance the frame's centre-weighted value should reach (CWR).
// A main target and the histogram-stretch target are mixed by scene-dependent weights, saturated
// colours lower it, a night-scene target blends in, flicker raises it; touch or face metering take
// its place; the face link, video smoothing, the face lock and the contrast link follow, and a
// manual target from the host wins over everything.
#include <math.h>
#include <stdlib.h>

#include "ae_cwr_range.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_exp_log_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_scene_hist_v7_0.h"
#include "ae_table2d.h"
#include "ae_target_seam.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

// Weights, probabilities and gains are fixed point with 1024 as one, which is why the products
// below end in >> 10.
constexpr int32_t kUnity = 1024;
// Top of the luminance scale; valid_cwv uses it to reject a centre-weighted value that cannot
// serve as a divisor or reference.
constexpr int32_t kYMax = 4095;
constexpr int32_t kCwrMax = 65535;
// Capacity of each axis of the mixed-weighting table and of the local columns in mixed_weighting;
// raising one without the other breaks the bounds of its loops.
constexpr int32_t kMixMax = 5;
constexpr int32_t kAxis8 = 8;
constexpr int32_t kFlagMain = 0x20, kFlagHs = 0x40;
// The one face case in which step 1 lets a face lock from the previous frame live on.
constexpr int32_t kFaceCaseKeepLock = 36;
// The face case in which face_lock tests and filters the face link value; in every other case it
// either holds the previous values or takes the current ones.
constexpr int32_t kFaceCaseRobust = 1;
// prob entries.
constexpr int kProbAet = 0, kProbAbl = 1, kProbMt = 6, kProbHs = 7, kProbNs = 11;

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Point counts come from tuning and drive loops over fixed-size arrays, so each one is passed
// through here with its array's capacity before use.
uint32_t pts(int32_t n, int32_t max) { return static_cast<uint32_t>(ae_points_in(n, max)); }

// An interleaved two-point ramp (x0, y0, x1, y1) at x.
int32_t ramp(const int32_t (&r)[4], int32_t x) { return interpo_one_seg_lin(r[0], r[2], r[1], r[3], x); }

int32_t log2_of(const ae_algo_data* instance, int64_t v) { return ae_log2_at(instance->log2_table, v); }

// (CWV x ((thd x 1024 + y/2) / y) + 512) >> 10 with y at least 1, in 64 bits.
int32_t target_of(int64_t cwv, int64_t thd, int64_t y) {
    // Keeps the division below defined for an empty mean. Example with cwv 400, thd 800, y 200:
    // the gain is (819200 + 100) / 200 = 4096, that is 4x, and the target (400 x 4096 + 512) >> 10
    // = 1600.
    if (y < 1) y = 1;
    return ae_sat_i32((cwv * ((thd * 1024 + y / 2) / y) + 512) >> 10);
}

// Zero is refused because main_target divides by the CWV; callers that get false fall back to the
// base target.
bool valid_cwv(uint32_t cwv) { return cwv >= 1 && cwv <= static_cast<uint32_t>(kYMax); }

// The mixed weighting's four weights at (BV, DR_B2D, DR_Mid): each component over BV for every
// (DR_B2D, DR_Mid) point, then over DR_B2D, then over DR_Mid.
void mixed_weighting(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    ae_target_info_v7_0& ti = s.nb.target.own.info;
    // These counts are also the strides of the weight table, so the tuned points must be packed by
    // count and not by capacity.
    const uint32_t nb = pts(m.mix_points[0], kMixMax), nd = pts(m.mix_points[1], kMixMax), nm = pts(m.mix_points[2], kMixMax);
    const int32_t bv = s.metering.bv.real_x1000;
    int32_t w[4] = {0, 0, 0, 0};
    // Component order in the table is main, DT, MT, BT. Each is reduced on its own and becomes a
    // percentage only after all four are known.
    for (uint32_t k = 0; k < 4; ++k) {
        int32_t by_mid[kMixMax] = {0};
        for (uint32_t mi = 0; mi < nm; ++mi) {
            int32_t by_b2d[kMixMax] = {0};
            for (uint32_t di = 0; di < nd; ++di) {
                int32_t col[kMixMax] = {0};
                // BV is the outermost index, then DR_B2D, then DR_Mid, with the four weights side
                // by side. With nd = 2 and nm = 3, the point bi = 1, di = 0, mi = 2 starts at ((1
                // x 2 + 0) x 3 + 2) x 4 = 32.
                for (uint32_t bi = 0; bi < nb; ++bi) col[bi] = m.mix_wt[((bi * nd + di) * nm + mi) * 4 + k];
                by_b2d[di] = interpo_multi_seg_lin(m.mix_bv, col, bv, nb);
            }
            by_mid[mi] = interpo_multi_seg_lin(m.mix_b2d, by_b2d, ti.dr_b2d, nd);
        }
        w[k] = interpo_multi_seg_lin(m.mix_mid, by_mid, ti.ori_mid_ratio, nm);
    }
    const int64_t sum = static_cast<int64_t>(w[0]) + w[1] + w[2] + w[3];
    // Rounded to the nearest percent; an all-zero table point gives 0 instead of a division by
    // zero.
    auto pct = [sum](int32_t v) { return sum == 0 ? 0 : ae_sat_i32((sum / 2 + static_cast<int64_t>(v) * 100) / sum); };
    ti.dt_wet = pct(w[1]);
    ti.mt_wet = pct(w[2]);
    ti.bt_wt = pct(w[3]);
    ti.wet_sum = ti.dt_wet + ti.mt_wet + ti.bt_wt;
    // The main share is the remainder, not a rounding of w[0], so the four shares add up to 100.
    // Weights 300, 100, 100, 100 give 17 for each of the last three and 49 for main; four zero
    // weights give main 100.
    ti.main_wet = 100 - ti.wet_sum;
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_hs_mt_mixed_weighting] bv:%d, DR_B2D:%d, DR_Mid:%d, Main_Wet:%d/%d, DT_Wet:%d/%d, MT_Wet:%d/%d, "
              "BT_WT:%d/%d\n",
              bv, ti.dr_b2d, ti.ori_mid_ratio, ti.main_wet, w[0], ti.dt_wet, w[1], ti.mt_wet, w[2], ti.bt_wt, w[3]);
}

// The main target and its weight (step 3).
void main_target(ae_algo_data* instance, int32_t* weight) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param& g = *ae_tuning_group_v7_0(instance);
    const ae_meter_Param& m = g.meter;
    ae_target_info_v7_0& ti = s.nb.target.own.info;
    const uint32_t cwv = s.metering.stat.cwv_y;
    const int32_t base = s.meter.base_target;
    // t_mt is not written on this path: step 1 has already set it to the base target, which the
    // caller then mixes with full weight. Storing the base as previous target gives the smoothing
    // a valid start on the next frame.
    if (!valid_cwv(cwv)) {
        ti.prev_main_target = base;
        *weight = kUnity;
        return;
    }
    const int32_t bv = s.metering.bv.real_x1000;
    ti.main_y = static_cast<int32_t>(cwv);
    // With the dynamic-range form on, the threshold is main_thd_based x 2^(midinter_ratio / 1024 x
    // main_thd_exp / 1000); otherwise it is read straight from a ramp over BV.
    if (m.main_dr_en != 0) {
        int32_t e = ramp(m.mid_blend_ramp, ti.dr_b2d);
        if (e > kUnity) e = kUnity;
        const int32_t blend_val = m.mid_blend_val < 1000 ? m.mid_blend_val : 1000;
        // Moves the measured mid ratio toward the tuned value as e goes from 0 to 1024. With e =
        // 512, a ratio of 600 and a tuned value of 1000 the result is (307200 + 512000 + 512) >>
        // 10 = 800.
        const int32_t mid = ae_sat_i32(((static_cast<int64_t>(kUnity) - e) * ti.corr_mid_ratio + static_cast<int64_t>(blend_val) * e + 512) >> 10);
        ti.midinter_ratio = ramp(m.midinter_ramp, mid);
        const uint32_t n = pts(m.main_points, kAxis8);
        ti.main_thd_based = interpo_multi_seg_lin(m.main_bv, m.main_thd_based, bv, n);
        ti.main_thd_exp = interpo_multi_seg_lin(m.main_bv, m.main_thd_exp, bv, n);
        // Example: midinter_ratio 512 and exponent 1000 give x = 0.5, so a base threshold of 500
        // becomes 500 x 1.414 = 707 after truncation.
        const float product = static_cast<float>(ti.midinter_ratio) * static_cast<float>(ti.main_thd_exp);
        const double x = static_cast<double>(product) / 1024.0 / 1000.0;
        const double thd = static_cast<double>(ti.main_thd_based) * pow(2.0, x);
        // Converting a double outside the int32 range is undefined in C++, so the limits are
        // tested before the cast.
        ti.main_thd = thd >= 2147483647.0 ? INT32_MAX : thd <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(thd);
        AE_LOG_IF(AE_LOG_TARGET, "[get_main_target] BV:%d, MainTHD_based:%d, MainTHD_exp:%d\n", bv, ti.main_thd_based,
                  ti.main_thd_exp);
        AE_LOG_IF(AE_LOG_TARGET, "[get_main_target] Main_THD:%d, CorrMidRatio:%d, MidinterRatio:%d, BVinterRatio:%d\n",
                  ti.main_thd, ti.corr_mid_ratio, ti.midinter_ratio, e);
    } else {
        ti.main_thd = ramp(m.main_thd_ramp, bv);
    }
    const int64_t y = ti.main_y;
    // y is at least 1 here because valid_cwv has passed. The half of y added to the numerator
    // rounds the x1024 gain.
    ti.main_gain = ae_sat_i32((y / 2 + static_cast<int64_t>(ti.main_thd) * 1024) / y);
    // main_y is the CWV itself in this function, so for a non-negative threshold the quotient is
    // the threshold again: thd 500 at CWV 300 gives (150 + 150000) / 300 = 500.
    ti.t_mt = ae_sat_i32((y / 2 + static_cast<int64_t>(ti.main_thd) * cwv) / y);
    if (m.ts_mt_en == 1) {
        // A previous value of 0 means there is no history, as after a full night scene in step 7;
        // seeding with the current target avoids averaging with 0, which would halve it.
        if (ti.prev_main_target == 0) ti.prev_main_target = ti.t_mt;
        // The stored value is the smoothed one, so the filter is recursive: from 400 toward a
        // steady 600 it gives 500, then 550.
        ti.t_mt = ae_sat_i32((static_cast<int64_t>(ti.t_mt) + ti.prev_main_target + 1) >> 1);
        AE_LOG_IF(AE_LOG_TARGET, "[getAEMainTarget] ts_mt_en:%d, gyro_en:%d, gyro_rot:%d, gyro_on_th:%d, cwv:%d\n",
                  m.ts_mt_en, g.smooth.gyro_en, s.smooth.gyro, g.smooth.gyro_thd, cwv);
    }
    // Stored with smoothing off as well, so switching it on later starts from the last target.
    ti.prev_main_target = ti.t_mt;
    *weight = ae_sat_i32((static_cast<int64_t>(ti.main_wet) * m.hs_weight_scale + 50) / 100);
    AE_LOG_IF(AE_LOG_TARGET, "[get_main_target] MainTarget(v6), Weight:%d\n", *weight);
    AE_LOG_IF(AE_LOG_TARGET, "[get_main_target] MainT Y:%d, MainT THD:%d, MainT Gain:%d, MainT Target:%d, MainT Wet:%d\n",
              ti.main_y, ti.main_thd, ti.main_gain, ti.t_mt, ti.main_wet);
}

// The colour target of the normal target (step 6).
int32_t color_target(ae_algo_data* instance, int32_t normal) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    ae_frame_target_state& fr = s.meter.frame;
    const uint32_t ns = pts(m.sat_points, kAxis8);
    // Looks up a channel's strength over its saturation. A table result of 0 is read as 1024,
    // meaning no change, since a single 0 would otherwise bring the product of the three, and with
    // it the pure colour target, to 0.
    auto sup = [&](const int32_t* table, int32_t sat) {
        const int32_t v = interpo_multi_seg_lin(m.sat_axis, table, sat, ns);
        return v == 0 ? kUnity : v;
    };
    fr.bv_prob_color = ae_weight_held(interpo_multi_seg_lin(m.color_bv_axis, m.color_bv_prob, s.metering.bv.real_x1000,
                                             pts(m.color_bv_points, kAxis8)));
    fr.r_sup_str = sup(m.r_sup, s.color.sat[1]);
    fr.g_sup_str = sup(m.g_sup, s.color.sat[2]);
    fr.b_sup_str = sup(m.b_sup, s.color.sat[3]);
    // Each strength held to +-1024x so that the product of the three stays within 64 bits.
    auto held = [](int32_t v) { return static_cast<int64_t>(clamp(v, -(1 << 20), 1 << 20)); };
    // Three x1024 factors carry a scale of 2^30; shifting by 20 brings the product back to x1024.
    // Strengths 768, 1024 and 512 give 384.
    fr.color_sup_str = ae_sat_i32((held(fr.r_sup_str) * held(fr.g_sup_str) * held(fr.b_sup_str)) >> 20);
    fr.normal_target = normal;
    fr.pure_color_target = ae_sat_i32((static_cast<int64_t>(normal) * fr.color_sup_str) >> 10);
    // The BV probability decides how much of the colour effect is let in: 0 returns the normal
    // target, 1024 the pure colour target. Normal 1000, pure 500 and probability 256 give (768000
    // + 128000) >> 10 = 875.
    fr.color_target = ae_sat_i32(((static_cast<int64_t>(kUnity) - fr.bv_prob_color) * normal +
                                  static_cast<int64_t>(fr.bv_prob_color) * fr.pure_color_target) >> 10);
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_color_target] r_sup_str:%d,g_sup_str:%d,b_sup_str:%d, color_sup_str:%d, bv_prob:%d, "
              "pure_color_target:%d,color_target:%d, normal_traget:%d\n",
              fr.r_sup_str, fr.g_sup_str, fr.b_sup_str, fr.color_sup_str, fr.bv_prob_color, fr.pure_color_target,
              fr.color_target, normal);
    return fr.color_target;
}

// The night-scene target T_NS (step 7 a to d); the night values and prob entries 12..18.
void night_target(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param& g = *ae_tuning_group_v7_0(instance);
    const ae_meter_Param& m = g.meter;
    ae_target_info_v7_0& ti = s.nb.target.own.info;
    int32_t* prob = ti.prob.prob;
    const int32_t base = s.meter.base_target;
    const uint32_t cwv = s.metering.stat.cwv_y;
    // Fallback for the early exits: with an invalid CWV, or when either bright mean is 0, the base
    // target stands and entries 12..18 keep the zeros of step 1.
    ti.t_ns = base;
    ti.ns_case = 0;
    if (!valid_cwv(cwv)) return;
    ae_scene_hists h;
    load_scene_hists(instance, &h);
    const ae_hist_ref hist = h.restore ? h.y_role() : h.rgb_role();
    const int32_t bv = s.metering.bv.real_x1000;
    const int32_t flat = ti.flat_prob;
    const int32_t floor_y = m.ns_floor;
    const uint32_t nbv = pts(m.ns_bv_points, kAxis8);
    // Shares of the candidate that wins: p0 and p1 belong to the night-scene bright tone, w1 and
    // w2 to the bright tone, the three f values to the dark part. The losers are zeroed, so the
    // winner's entries share 1024 apart from truncation.
    int32_t p0 = 0, p1 = 0, w1 = 0, w2 = 0, f_min = 0, f_mid = 0, f_max = 0;
    // a. The night-scene bright tone.
    ti.ns_bt_y = hist_bright_mean(hist, m.ns_bt_pct);
    if (ti.ns_bt_y != 0) {
        const int32_t t0 = m.ns_bv_en == 1 ? interpo_multi_seg_lin(m.ns_bv_axis, m.ns_bv_t0, bv, nbv) : m.ns_bt_t0;
        ti.ns_bt_thd0 = t0;
        ti.ns_floor = floor_y;
        // A tuned threshold under the floor is replaced by the floor, and the flat probability
        // then has no part in it.
        if (t0 < floor_y) {
            p1 = 0;
            ti.ns_bt_thd = floor_y;
        } else {
            p1 = ae_sat_i32(static_cast<int64_t>(kUnity) - flat);
            // The flat probability pulls the threshold from t0 down to the floor. With t0 600,
            // floor 200 and flat 512 it is 600 - ((512 x 400) >> 10) = 400.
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
            // Below the floor d stays 0, so x passes through unchanged as the threshold and w2
            // takes the whole 1024.
            if (x < floor_y) {
                w1 = 0;
            } else {
                d = static_cast<int64_t>(x) - floor_y;
                w1 = flat;
            }
            w2 = ae_sat_i32(static_cast<int64_t>(kUnity) - w1);
            int64_t thd = x - ((d * flat) >> 10);
            ti.bright_thd_above = ae_sat_i32(thd);
            // A second pull toward the floor, by a share c taken from BV. With x 600, floor 200
            // and flat 256 the threshold is 500; c = 512 then lowers it by 150 to 350, while w1
            // goes from 256 to 640 and w2 from 768 to 384, still adding up to 1024.
            if (base != 0 && m.bv_corr_en != 0) {
                const int32_t c = ramp(m.bv_corr_ramp, bv);
                ti.ns_bv_corr_prob = c;
                int64_t z = 0;
                // A threshold already under the floor has no distance left to remove: z stays 0
                // and the weights are kept.
                if (thd >= floor_y) {
                    w1 = ae_sat_i32(c + (static_cast<int64_t>(kUnity) - c) * w1 / kUnity);
                    w2 = ae_sat_i32((static_cast<int64_t>(kUnity) - c) * w2 / kUnity);
                    z = thd - floor_y;
                }
                thd -= (c * z + 512) >> 10;
            }
            ti.bright_tone_thd = ae_sat_i32(thd);
            ti.bright_target = target_of(cwv, thd, ti.bright_tone_y);
            // The brighter of the two targets is kept, and the branch below clears the entries of
            // the other; a tie counts for the bright tone.
            night = bt_target > ti.bright_target ? bt_target : ti.bright_target;
            if (ti.bright_target < bt_target) {
                w1 = w2 = 0;
                // When the threshold was replaced by the floor, p1 is 0, so p0 must carry the full
                // 1024; otherwise p0 is the flat share that complements p1.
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
            // ns_min serves twice, as the threshold for the dark mean and as the lower limit of
            // the result. The upper limit is applied last and so prevails if the two cross.
            int32_t ns = target_of(cwv, m.ns_min, ti.ns_y < 2 ? 1 : ti.ns_y);
            if (ns < m.ns_min) ns = m.ns_min;
            if (ns > m.ns_max) ns = m.ns_max;
            ti.ns_target = ns;
            // The dark part takes over when it asks for at least as much as the bright candidates.
            // A result on a limit sets case 3 or 2; one between the limits leaves the case chosen
            // above.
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
            ti.t_ns = night;
            // d. The night entries.
            const int32_t e[7] = {p0, p1, w1, w2, f_min, f_mid, f_max};
            // Entries 12..18 in the order of e. They are still unscaled here; step 7 scales them
            // by Wet_NS after the call.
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

// The night-scene temporal smoothing of the target t against the previous final CWR p.
int32_t night_smoothing(ae_algo_data* instance, int32_t t) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param& g = *ae_tuning_group_v7_0(instance);
    const ae_target_info_v7_0& ti = s.nb.target.own.info;
    // Smoothing is switched on by tuning, or by gyro rotation above its threshold.
    const bool on = g.meter.ns_ts_en != 0 || (g.smooth.gyro_en == 1 && s.smooth.gyro > g.smooth.gyro_thd);
    const int32_t p = ti.prev_final_cwr;
    AE_LOG_IF(AE_LOG_TARGET, "[get_cwr] enNSTS:%d, Pre/CurCWR:%d/%d\n", g.meter.ns_ts_en, p, t);
    // p is still the value of the previous frame, because step 8 stores the new one after this
    // call. A p of 0 means no history, and must not reach the logarithm.
    if (!on || ti.wet_ns < 1 || ti.wet_ns > kUnity || p == 0) return t;
    const int64_t cwv = s.metering.stat.cwv_y;
    const int32_t lp = log2_of(instance, p), lt = log2_of(instance, t), lc = log2_of(instance, cwv);
    int64_t e = t;
    // Smoothing applies while the previous CWR, the new target and the CWV lie close together on
    // the log scale, with a wider margin between previous CWR and CWV. A large scene change
    // therefore passes through undelayed.
    if (abs(lp - lt) <= 499 && abs(lp - lc) <= 999 && abs(lt - lc) <= 499) {
        // Three quarters of the weight go to whichever value is nearer the CWV, the new target on
        // a tie. With p 400, t 440 and CWV 410 the result is (1200 + 440 + 2) >> 2 = 410.
        e = llabs(p - cwv) < llabs(t - cwv) ? (3LL * p + t + 2) >> 2 : (static_cast<int64_t>(p) + 3LL * t + 2) >> 2;
    }
    // A correction of less than 2 is dropped and t is returned as it came.
    return llabs(e - t) < 2 ? t : ae_sat_i32(e);
}

// The face lock between frames (step 13).
void face_lock(ae_algo_data* instance, bool ev_changed) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    ae_frame_target_state& fr = s.meter.frame;
    // Read after step 12, which clears the lock when the EV compensation changes.
    const int32_t lock = s.nb.target.face.lock;
    fr.reset_iir_f = 0;
    if (s.face_track.area.count == 0) check_fdcwr_smooth_fir_v7_0(instance, t.fdcwr_fir_frm, 0);
    bool update = false;
    // Outside the robust case a standing lock replays the previous targets; without one, the
    // current targets become the new reference.
    if (fr.cur_stat != kFaceCaseRobust) {
        if (lock != 0 && !ev_changed) {
            fr.exp_cwr = fr.fd_pre_cwr;
            // A previous link value of 0 means none was stored, so the current one is left in
            // place.
            if (fr.fd_pre_link_cwr != 0) fr.face_cwr = fr.fd_pre_link_cwr;
            AE_LOG_IF(AE_LOG_TARGET, "[get_ae_target_v7_0] lock in previoius target .\n");
        } else {
            update = true;
        }
    } else if (!ev_changed) {
        ++s.face_track.cwr_smooth.fir_counter;
        check_fdcwr_smooth_fir_v7_0(instance, t.fdcwr_fir_frm, 0);
        const int32_t fir = hist_fdcwr_smooth_fir(instance);
        const int32_t up = fr.h_bnd;
        // Lower edge of the window, a tuned percentage under the previous link value: 1000 with 20
        // percent gives 800. The upper edge comes ready-made in h_bnd.
        const int32_t low = ae_sat_i32(fr.fd_pre_link_cwr - static_cast<int64_t>(fr.fd_pre_link_cwr) * t.fd_lock_low_pct / 100);
        AE_LOG_IF(AE_LOG_TARGET,
                  "[get_ae_target_v7_0] face link cwr(cur):%d face link cwr(pre):%d face link cwr(fir):%d up:%d low:%d, "
                  "en:%d stb:%d\n",
                  fr.face_cwr, fr.fd_pre_link_cwr, fir, up, low, t.fd_tar_dr_en, fr.cur_stb);
        // Holds the previous target when following is switched off, or when both the overall
        // exposure and the face are stable. Otherwise the else branch lets the target follow the
        // current frame.
        if (t.fd_tar_dr_en != 1 || (s.common.stable.final_stable != 0 && fr.cur_stb != 0)) {
            if (fr.fd_pre_cwr != 0) {
                fr.exp_cwr = fr.fd_pre_cwr;
            } else {
                fr.fd_pre_cwr = fr.exp_cwr;
            }
            fr.exp_cwr_stb = fr.exp_cwr;
            if (fr.fd_pre_link_cwr != 0) fr.face_cwr = fr.fd_pre_link_cwr;
        } else {
            fr.fd_pre_cwr = fr.exp_cwr;
            // A link value outside the window is a real change and is taken over unfiltered with
            // the IIR reset flagged; inside the window the FIR result replaces it, unless that is
            // 0.
            if (fr.face_cwr < low || fr.face_cwr > up) {
                fr.fd_pre_link_cwr = fr.face_cwr;
                check_fdcwr_smooth_fir_v7_0(instance, t.fdcwr_fir_frm, 1);
                fr.reset_iir_f = 1;
            } else {
                if (fir != 0) fr.face_cwr = fir;
                fr.fd_pre_link_cwr = fr.face_cwr;
            }
        }
    } else {
        update = true;
    }
    // Shared by the unlocked non-robust case and by an EV change in the robust case: both accept
    // this frame's targets as the reference for the next.
    if (update) {
        fr.fd_pre_cwr = fr.exp_cwr;
        fr.fd_pre_link_cwr = fr.face_cwr;
        if (ev_changed) {
            check_fdcwr_smooth_fir_v7_0(instance, t.fdcwr_fir_frm, 1);
            AE_LOG_IF(AE_LOG_TARGET, "[get_ae_target_v7_0] clean iir buffer\n");
        }
        AE_LOG_IF(AE_LOG_TARGET, "[get_ae_target_v7_0] update in curent target\n");
    }
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_ae_target_v7_0] pre_stat:%d, cur_stat:%d, pre_stb:%d, cur_stb:%d, ae_cwr:%d, link_cwr:%d "
              "reset_iir_f:%d fd_pre_cwr:%d fd_pre_link_cwr:%d pre_evd:%d cur_evd:%d\n",
              fr.pre_stat, fr.cur_stat, fr.pre_stb, fr.cur_stb, fr.exp_cwr, fr.face_cwr, fr.reset_iir_f, fr.fd_pre_cwr,
              fr.fd_pre_link_cwr, fr.prev_ev_comp, s.common.evc.ev_comp);
}

}  // namespace

void get_ae_target_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param& g = *ae_tuning_group_v7_0(instance);
    const ae_meter_Param& m = g.meter;
    const ae_face_Param& ft = g.face;
    ae_v7_0_target_state& own = s.nb.target.own;
    ae_target_info_v7_0& ti = own.info;
    ae_frame_target_state& fr = s.meter.frame;
    int32_t* prob = ti.prob.prob;
    const int32_t base = s.meter.base_target;
    const uint32_t cwv = s.metering.stat.cwv_y;
    // The histogram-stretch and night-scene steps run when both average-metering switches are 0.
    const bool hist_metering = s.metering.in.avg_meter[0] == 0 && s.metering.in.avg_meter[1] == 0;

    // 1. Start.
    fr.cur_stat = s.face_track.fd_case;
    fr.cur_stb = s.common.stable.face_stable;
    if (fr.cur_stat != kFaceCaseKeepLock) s.nb.target.face.lock = 0;
    // Every partial target starts at the base, so a step that is skipped leaves a usable value for
    // the mix and the logs.
    ti.t_mt = ti.t_hs = ti.t_ns = ti.ns_result = base;
    ti.flags = 0;
    ti.abl_weight = 0;
    for (int32_t& p : ti.prob.prob) p = 0;

    // 2 to 5. Mixed weighting, main and histogram-stretch targets, their mix.
    int64_t sum = 0, total = 0;
    ti.main_weight = ti.hs_weight = 0;
    const bool mixed = m.mixed_en == 1;
    if (mixed) mixed_weighting(instance);
    // At a full night weight both normal targets are skipped: the blend in step 7 would multiply
    // them by 0. The normal target then stays at the base.
    if (ti.wet_ns != kUnity && mixed && m.main_en == 1) {
        main_target(instance, &ti.main_weight);
        ti.flags |= kFlagMain;
        sum = static_cast<int64_t>(ti.t_mt) * ti.main_weight;
        total = ti.main_weight;
    }
    if (ti.wet_ns != kUnity && mixed && m.hs_en == 1 && hist_metering) {
        // Starting from the base with weight 0 means that a call leaving both untouched adds
        // nothing to the mix.
        int32_t hs = base, w = 0;
        check_histogram_stretch(instance, &hs, &w);
        ti.t_hs = hs;
        ti.hs_weight = w;
        total += w;
        sum += static_cast<int64_t>(hs) * w;
        ti.flags |= kFlagHs;
    }
    int32_t normal = base;
    // The weights need not add up to a fixed total, as the mix divides by their sum. Main 500 with
    // weight 300 and stretch 900 with weight 100 give (240000 + 200) / 400 = 600.
    if (total != 0) {
        prob[kProbAbl] = ae_sat_i32((total / 2 + static_cast<int64_t>(ti.abl_weight) * kUnity) / total);
        prob[kProbMt] = ae_sat_i32((total / 2 + static_cast<int64_t>(ti.main_weight) * kUnity) / total);
        // Taken as the remainder so that rounding cannot make the shares miss 1024; in the example
        // above, MT 768 leaves HS 256.
        const int32_t hs = ae_sat_i32(static_cast<int64_t>(kUnity) - prob[kProbAbl] - prob[kProbMt]);
        prob[kProbHs] = hs < 0 ? 0 : hs;
        scale_idx_range(prob[kProbAbl], prob, kProbAbl + 1, kProbMt);
        scale_idx_range(prob[kProbHs], prob, kProbHs + 1, kProbNs);
        print_target_prob_v7_0("get_cwr", &ti.prob);
        normal = ae_sat_i32((sum + total / 2) / total);
    } else {
        // With nothing weighted in, the base target alone explains the result.
        prob[kProbAet] = kUnity;
    }

    // 6. Colour.
    int32_t t = color_target(instance, normal);

    // 7. Night scene.
    if (m.ns_en != 0 && ti.wet_ns != 0 && hist_metering) {
        night_target(instance);
        ti.ns_result = ti.t_ns;
        prob[kProbNs] = ti.wet_ns;
        // The night entries are scaled by Wet_NS and the earlier ones by the rest, so the record
        // describes the same blend as the target below.
        scale_idx_range(ti.wet_ns, prob, kProbNs + 1, kProbNs + 8);
        scale_idx_range(ae_sat_i32(static_cast<int64_t>(kUnity) - ti.wet_ns), prob, 0, kProbNs);
        print_target_prob_v7_0("get_cwr", &ti.prob);
        const int64_t w = ae_weight_held(ti.wet_ns);
        // Example: Wet_NS 256, night target 800 and normal 400 give (204800 + 307200 + 512) >> 10
        // = 500.
        t = ae_sat_i32((w * ti.t_ns + (kUnity - w) * t + 512) >> 10);
        // The normal targets were not computed in a full night scene, so their history is stale; 0
        // makes main_target seed itself afresh.
        if (ti.wet_ns == kUnity) ti.prev_main_target = ti.prev_hs_target = 0;
        t = night_smoothing(instance, t);
    }

    // 8. De-flicker and the CWR range (an untuned range, its top below its bottom, reads as the
    // built-in range so that no target collapses to 0).
    ti.deflk.cwr_before = t;
    t = deflk_raise_tgt(instance, static_cast<int32_t>(s.flow.inputs.flicker_ev), s.common.evc.cur.ev_idx,
                        static_cast<int32_t>(cwv), t, &own.deflk);
    ti.deflk.cwr_after = t;
    int32_t lo, hi;
    ae_cwr_range(g.flow, &lo, &hi);
    if (t < lo) t = lo;
    if (t > hi) t = hi;
    fr.final_cw = t;
    // Stored after the range limits but before touch and face metering, so the night smoothing of
    // the next frame compares scene targets and not face targets.
    ti.prev_final_cwr = t;
    AE_LOG_IF(AE_LOG_TARGET, "[get_cwr] FinalCW:%d, AvgWValue:%d, CWV:%d, Wet_NS:%d, Wet_MT:%d, Wet_HS:%d\n", t,
              s.metering.stat.avg_y, cwv, ti.wet_ns, ti.main_weight, ti.hs_weight);
    AE_LOG_IF(AE_LOG_TARGET, "[get_cwr] Before face & touch AE target:%d, AvgY:%d, CWY:%d, T_NS:%d, T_MT:%d, T_HS:%d\n", t,
              s.metering.stat.avg_y, cwv, ti.t_ns, ti.t_mt, ti.t_hs);

    // 9. Touch and face metering.
    const int32_t fdy = s.face_track.fy.meter_fdy;
    const int32_t ft_cwr = cal_face_touch_target_v7_0(instance, t, fdy);
    fr.face_target = s.face_track.target.final_target;
    // Just the upper limit is applied here; a negative value is caught in step 18.
    fr.exp_cwr = ft_cwr > kCwrMax ? kCwrMax : ft_cwr;
    AE_LOG_IF(AE_LOG_TARGET, "[get_cwr] Final AE Target:%d, AvgY:%d, CWY:%d, T_NS:%d, T_MT:%d, T_HS:%d\n", fr.exp_cwr,
              s.metering.stat.avg_y, cwv, ti.t_ns, ti.t_mt, ti.t_hs);
    fr.exp_cwr_stb = fr.exp_cwr;

    // 10. Face link.
    handle_fd_cwr(instance, fr.exp_cwr, t, fdy);

    // 11. Video.
    if (fr.vdo_mode == 2) get_video_cwr_v7_0(instance);

    // 12. EV-compensation unlock.
    const bool ev_changed = s.common.evc.ev_comp != fr.prev_ev_comp;
    if (s.nb.target.face.lock != 0) {
        if (!ev_changed) {
            // Aiming at the present CWV asks for no change of exposure, which is what holds a
            // locked face. With fd_tmp_smooth on, step 13 may still replace it with the previous
            // target.
            fr.exp_cwr = static_cast<int32_t>(cwv);
        } else {
            s.nb.target.face.lock = 0;
            AE_LOG_IF(AE_LOG_TARGET, "[get_ae_target_v7_0] EVcomp first change && unlock FaceAE\n");
        }
    }
    // Counts consecutive stable frames; a single unstable one starts again from 0.
    fr.face_stable_cnt = s.nb.target.face.stable == 1 ? fr.face_stable_cnt + 1 : 0;

    // 13. Face lock.
    if (ft.fd_tmp_smooth == 1 && s.touch.touch != 1) face_lock(instance, ev_changed);

    // 14.
    fr.nor_cwr = fr.exp_cwr;
    // Saved ahead of the contrast link and the manual target, so neither of them enters the values
    // that face_lock holds on the next frame. This runs even when face_lock was skipped.
    fr.fd_pre_cwr = fr.exp_cwr;
    fr.fd_pre_link_cwr = fr.face_cwr;

    // 15. Contrast link.
    if (ft.contrast_link_en != 0) {
        const bool locked = s.nb.target.face.lock != 0;
        // With temporal smoothing off, a face lock blocks the contrast link; with it on, the lock
        // does not matter but a non-zero face CWR is required.
        if ((ft.fd_tmp_smooth != 1 && !locked) || (ft.fd_tmp_smooth == 1 && fr.face_cwr != 0)) {
            const int32_t back = fr.exp_cwr;
            fr.exp_cwr = get_contrast_link_cwr(instance);
            fr.exp_cwr_stb = fr.exp_cwr;
            AE_LOG_IF(AE_LOG_TARGET,
                      "[get_ae_target_v7_0] is_fd_lock:%d, back cwr:%d, ae exp cwr:%d, face cwr:%d, min cwr:%d, ae exp "
                      "cwr(stb):%d, face cwr(stb):%d, fd_tmp_smooth:%d\n",
                      locked ? 1 : 0, back, fr.exp_cwr, fr.face_cwr, fr.fdmin_cwr, fr.exp_cwr_stb, fr.face_cwr_stb,
                      ft.fd_tmp_smooth);
        }
    }

    // 16.
    if (ft.fd_tmp_smooth == 1) {
        fr.pre_stat = fr.cur_stat;
        fr.pre_stb = fr.cur_stb;
    }
    // Updated after the last use of ev_changed, so a change of compensation is seen for exactly
    // one frame.
    fr.prev_ev_comp = s.common.evc.ev_comp;

    // 17. Manual target: a host value, held to the range the smoother can index.
    if (s.ctrl.man_target[0] != 0) {
        // Both the target and its stable copy are replaced, so no consumer of either sees the
        // computed value.
        fr.exp_cwr = clamp(s.ctrl.man_target[1], 1, kCwrMax);
        fr.exp_cwr_stb = fr.exp_cwr;
        AE_LOG_IF(AE_LOG_TARGET, "[get_ae_target_v7_0] manual target:%d\n", fr.exp_cwr);
    }

    // 18.
    if (fr.exp_cwr < 0) fr.exp_cwr = 0;
    if (fr.exp_cwr > kCwrMax) fr.exp_cwr = kCwrMax;
    // The negative case must be removed before this cast, or it would turn into a huge unsigned
    // target.
    s.nb.target.cwr = static_cast<uint32_t>(fr.exp_cwr);
    // The highlight switch gain of the per-frame core reads the bright-target switch gain and the
    // over-exposure ratio of the histogram stretch.
    s.nb.target.bt_sg_gain = ti.hs.bt_sg_gain;
    s.nb.target.oe = ti.hs.oe_rto;
    const int32_t* e = s.face_track.area.entry[0];
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_ae_target_v7_0][%d] frm:%d, CWV:%d, AE exp CWR:%d, Face CWR:%d, Nor CWR:%d, AE exp CWR(stb):%d, "
              "FDState:%d, FDNum:%d, FDY:%d, XLow:%d, XHi:%d, YLow:%d, YHi:%d\n",
              static_cast<int32_t>(instance->sensor_id), s.common.stat_mag, cwv, fr.exp_cwr, fr.face_cwr, fr.nor_cwr,
              fr.exp_cwr_stb, s.face_track.fd_state, s.face.fd_num, fdy, e[AE_FE_X_LO], e[AE_FE_X_HI], e[AE_FE_Y_LO],
              e[AE_FE_Y_HI]);
}
