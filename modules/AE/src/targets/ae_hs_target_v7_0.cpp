// The histogram-stretch target: dark, mid and bright tones of the frame, each with a threshold
// from its BV table, blended by the mixed weighting's tone weights.
#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_math.h"
#include "ae_table2d.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

// Upper limit for the row and column counts taken from the tuning. The two curves on ltm_bv_axis
// come without a count here and are read with all 8 points.
constexpr int32_t kAxisMax = 8;
constexpr int32_t kYMax = 4095;
constexpr int32_t kRatioMax = 1000;
// prob entries of the stretch's tone probabilities (dark, mid, bright).
constexpr int kProbHsDt = 8, kProbHsMt = 9, kProbHsBt = 10;

// A BV table as the stretch reads it: a row or column count of 0 makes both 1 (one point).
ae_table2d bv_table(const int32_t* bv_axis, int32_t rows, const int32_t* x_axis, int32_t cols, const int32_t* values) {
    // The limited column count nc is also the row stride, so values must be packed without gaps:
    // with 5 columns the second row starts at values[5], not values[8]. Reducing only one of the
    // two counts to 1 would leave a zero-sized axis for the lookup.
    int32_t nb = ae_points_in(rows, kAxisMax);
    int32_t nc = ae_points_in(cols, kAxisMax);
    if (nb == 0 || nc == 0) nb = nc = 1;
    return {bv_axis, nb, x_axis, nc, values, static_cast<uint32_t>(nc)};
}

// Whole per mille times 100, so the result is a multiple of 100: 37 of 5000 is 7.4 per mille, cut
// to 7 and returned as 700. The product is taken in 64 bits because top * 1000 leaves 32 bits
// above about 4.29 million pixels. An empty histogram gives 0.
int32_t ratio_x100(uint32_t top, uint32_t count) {
    return count == 0 ? 0 : ae_sat_i32(static_cast<int64_t>(static_cast<uint64_t>(top) * 1000 / count) * 100);
}

}  // namespace

// Needs the frame's tone weights (dt_wet, mt_wet, bt_wt) and the dynamic range values hs_diff,
// dr_b2d and corr_b2m_ratio in the target info. The latter come from cal_target_probs, which
// therefore has to run first in the frame.
void check_histogram_stretch(ae_algo_data* instance, int32_t* hs_target, int32_t* hs_weight) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param& t = *ae_tuning_group_v7_0(instance);
    ae_target_info_v7_0& ti = s.nb.target.own.info;
    const int32_t base = s.meter.base_target;
    const uint32_t cwv = s.metering.stat.cwv_y;
    if (cwv >= 1 && cwv <= static_cast<uint32_t>(kYMax)) {
        // get_hs_target leaves its output alone when it finds no bright tone, so the base target
        // set here is the result in that case.
        int32_t hs = base;
        ae_scene_hists h;
        load_scene_hists(instance, &h);
        get_hs_target(instance, &hs, &h);
        ti.t_hs = hs;
        if (t.meter.ts_hs_en == 1) {
            // A stored target of 0 stands for no history; seeding it with the current value makes
            // the average below return hs unchanged.
            if (ti.prev_hs_target == 0) ti.prev_hs_target = hs;
            // Rounded mean of this frame's target and the previous result: 501 after 400 gives
            // (901 + 1) >> 1 = 451. What gets stored is the averaged value, so the influence of an
            // old frame halves with each further frame instead of ending after one.
            ti.t_hs = static_cast<int32_t>((static_cast<int64_t>(hs) + ti.prev_hs_target + 1) >> 1);
            AE_LOG_IF(AE_LOG_TARGET,
                      "[check_histogram_stretch] ts_hs_en:%d, gyro_en:%d, gyro_rot:%d, gyro_on_th:%d, cwv:%d\n",
                      t.meter.ts_hs_en, t.smooth.gyro_en, s.smooth.gyro, t.smooth.gyro_thd, cwv);
        }
        ti.prev_hs_target = ti.t_hs;
        // The scale is a percentage and the 50 rounds: weights 300, 500 and 224 at scale 50 give
        // (51200 + 50) / 100 = 512. The sum is widened first so that neither it nor the product
        // can overflow.
        ti.hs_weight = ae_sat_i32(((static_cast<int64_t>(ti.dt_wet) + ti.mt_wet + ti.bt_wt) * t.meter.hs_weight_scale + 50) / 100);
    } else {
        // Without a usable CWV the history restarts at the base target, so the next measured frame
        // is averaged with that and not with a tone from before the gap. The weight 1024 is what a
        // weight sum of 1024 gives at scale 100.
        ti.prev_hs_target = base;
        ti.hs_weight = 1024;
    }
    *hs_target = ti.t_hs;
    *hs_weight = ti.hs_weight;
}

// Each tone gets a gain, its threshold over its measured luminance, and the weighted mean of the
// gains times CWV is the target. In hs_y, thd, final_y, gain and target, index 0 is dark, 1 mid
// and 2 bright. The output is written only on the last line.
void get_hs_target(ae_algo_data* instance, int32_t* hs_target, const ae_scene_hists* h) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param& t = *ae_tuning_group_v7_0(instance);
    const ae_meter_Param& m = t.meter;
    ae_target_info_v7_0& ti = s.nb.target.own.info;
    ae_hs_values& v = ti.hs;
    const int32_t bv = s.metering.bv.real_x1000;
    const int32_t cwv = static_cast<int32_t>(s.metering.stat.cwv_y);

    // Restore moves all three tones to the Y histogram. Without it, y_hist_tones moves only dark
    // and mid, and the bright tone stays on the RGB histogram.
    const ae_hist_ref bright = h->restore ? h->y_role() : h->rgb_role();
    const ae_hist_ref tones = h->restore || m.y_hist_tones != 0 ? h->y_role() : bright;
    if (h->restore) AE_LOG_IF(AE_LOG_TARGET, "[get_hs_target] evc enabled, using y instead of rgb, cnt=%d\n", h->y_cnt);

    const ae_table2d bt_tbl = bv_table(m.hs_bt_bv, m.hs_bt_rows, m.hs_bt_axis, m.hs_bt_cols, m.hs_bt_thd);
    const ae_table2d sg_tbl = bv_table(m.sg_bv, m.sg_rows, m.sg_axis, m.sg_cols, m.sg_thd);
    const ae_table2d mt_tbl = bv_table(m.hs_mt_bv, m.hs_mt_rows, m.hs_mt_axis, m.hs_mt_cols, m.hs_mt_thd);
    const ae_table2d dt_tbl = bv_table(m.hs_dt_bv, m.hs_dt_rows, m.hs_dt_axis, m.hs_dt_cols, m.hs_dt_thd);

    // The percentile curve shares its BV axis with the threshold table, so it takes the point
    // count already limited by bv_table, including the fallback to one point.
    const int32_t bt_pct = interpo_multi_seg_lin(m.hs_bt_bv, m.hs_bt_pct, bv, static_cast<uint32_t>(bt_tbl.bv_points));
    v.hs_y[2] = hist_bright_mean(bright, bt_pct);
    // An empty histogram also measures as 0. Returning here keeps the caller's preset target.
    if (v.hs_y[2] == 0) return;
    const int32_t sg_pct = interpo_multi_seg_lin(m.sg_bv, m.sg_bt_pct, bv, static_cast<uint32_t>(sg_tbl.bv_points));
    v.bt_y = hist_bright_mean(bright, sg_pct);
    if (v.bt_y == 0) return;
    v.hs_y[1] = hist_mid_mean(tones, m.hs_mt_pct[0], m.hs_mt_pct[1]);
    v.hs_y[0] = hist_dark_mean(tones, m.hs_dt_pct);

    // Rows are chosen by BV, columns by a contrast measure: the bright-to-dark range for the
    // bright, sg and dark tables, the corrected bright-to-mid range for the mid table.
    v.thd[2] = ae_table2d_cols_first(&bt_tbl, bv, ti.hs_diff);
    v.bt_sg_thd = ae_table2d_cols_first(&sg_tbl, bv, ti.dr_b2d);
    v.thd[1] = ae_table2d_cols_first(&mt_tbl, bv, ti.corr_b2m_ratio);
    v.thd[0] = ae_table2d_cols_first(&dt_tbl, bv, ti.dr_b2d);

    // Over-exposure: shares of the top bin, per mille x100.
    if (h->restore) {
        v.oe_r = v.oe_g = v.oe_b = 0;
        v.oe_rgb = ratio_x100(h->y[AE_HIST_BINS - 1], h->y_cnt);
    } else {
        // The three channel counts are all related to the Y pixel count, while the colour mix
        // below has its own total.
        v.oe_r = ratio_x100(h->top_r, h->y_cnt);
        v.oe_g = ratio_x100(h->top_g, h->y_cnt);
        v.oe_b = ratio_x100(h->top_b, h->y_cnt);
        v.oe_rgb = ratio_x100(h->rgb[AE_HIST_BINS - 1], h->rgb_cnt);
    }
    int32_t channels = v.oe_r > v.oe_g ? v.oe_r : v.oe_g;
    if (v.oe_b > channels) channels = v.oe_b;
    // By default the larger of the worst single channel and the mix counts, so one clipped channel
    // is enough to raise the ratio.
    int32_t combined = channels > v.oe_rgb ? channels : v.oe_rgb;
    int32_t sep = 0;
    if (m.deflk_en_a == 1 && m.sep_oe_en == 1) {
        sep = interpo_multi_seg_lin(m.ltm_bv_axis, m.sep_oe_bld_ratio, bv, kAxisMax);
        if (sep > kRatioMax) sep = kRatioMax;
        // sep is the channels' share in per mille, and its cap keeps the mix's share from going
        // negative. With channels 2000, mix 1000 and sep 250 the result is (500000 + 750000) /
        // 1000 = 1250.
        combined = ae_sat_i32((static_cast<int64_t>(channels) * sep + static_cast<int64_t>(v.oe_rgb) * (kRatioMax - sep)) /
                              kRatioMax);
        AE_LOG_IF(AE_LOG_TARGET, "[get_hs_target] Enable sep_oe_bld_ratio=%d \n", sep);
    }
    // Back to whole per mille, the unit of the correction tables' column lookup: 1250 becomes 12.
    v.oe_rto = combined / 100;
    int32_t ltm_b_rto = m.ltm_b_rto > kRatioMax ? kRatioMax : m.ltm_b_rto;
    if (m.deflk_en_a == 1 && m.ltm_bv_en == 1) {
        ltm_b_rto = interpo_multi_seg_lin(m.ltm_bv_axis, m.ltm_bv_b_rto, bv, kAxisMax);
        AE_LOG_IF(AE_LOG_TARGET, "[get_hs_target] Enable ltm_bv_b_rto=%d \n", ltm_b_rto);
    }
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_hs_target] hs_y:%d/%d/%d, hs_range:%d/%d/%d/%d, oe_rto:%d, ltm_oe_rto:%d, rgbmax_oe_rto:%d, "
              "rgb_oe_rto:%d/%d/%d/%d, bv:%d, ltm_b_rto:%d, sepoe_b_rto:%d, relayout\n",
              v.hs_y[0], v.hs_y[1], v.hs_y[2], bt_pct, m.hs_mt_pct[0], m.hs_mt_pct[1], m.hs_dt_pct, v.oe_rto, 0, v.oe_rgb,
              v.oe_r, v.oe_g, v.oe_b, combined, bv, ltm_b_rto, sep);

    const ae_table2d oe_tbl = bv_table(m.hs_oe_bv, m.hs_oe_rows, m.hs_oe_axis, m.hs_oe_cols, m.hs_oe_delta);
    // Clipped pixels hide how bright they really were, so the bright mean is shifted by an amount
    // that depends on the over-exposed share. A positive shift lowers the bright gain.
    v.delta_y = ae_table2d_cols_first(&oe_tbl, bv, v.oe_rto);
    v.pseudo_bt_y = ae_sat_i32(static_cast<int64_t>(v.hs_y[2]) + v.delta_y);
    AE_LOG_IF(AE_LOG_TARGET, "[get_hs_target] OE_Ratio:%d, DeltaY:%d, Pseudo BT_Y:%d\n", v.oe_rto, v.delta_y,
              v.pseudo_bt_y);
    const ae_table2d sg_oe_tbl = bv_table(m.sg_oe_bv, m.sg_oe_rows, m.sg_oe_axis, m.sg_oe_cols, m.sg_oe_delta);
    v.bt_sg_oecorry = ae_sat_i32(static_cast<int64_t>(v.bt_y) + ae_table2d_cols_first(&sg_oe_tbl, bv, v.oe_rto));
    // This gain is stored and logged but takes no part in the blend of hs_gain below.
    v.bt_sg_gain = ae_gain_x1024(v.bt_sg_thd, v.bt_sg_oecorry);
    AE_LOG_IF(AE_LOG_TARGET, "[get_hs_target_sg] BV:%d EVD:%d bt_y:%d bt_sg_oecorry:%d bt_sg_thd:%d bt_sg_gain:%d\n", bv,
              ti.dr_b2d, v.bt_y, v.bt_sg_oecorry, v.bt_sg_thd, v.bt_sg_gain);

    v.final_y[0] = v.hs_y[0];
    v.final_y[1] = v.hs_y[1];
    v.final_y[2] = v.pseudo_bt_y;
    for (int k = 0; k < 3; ++k) {
        // Zero and negative tones, which a negative correction can produce, become 1, so the gain
        // always has a positive divisor.
        if (v.final_y[k] < 2) v.final_y[k] = 1;
        v.gain[k] = ae_gain_x1024(v.thd[k], v.final_y[k]);
        // A gain of 1024 is 1.0: CWV 500 with gain 1536 gives a target of 750.
        v.target[k] = ae_mul_shift_i32(cwv, v.gain[k], 10);
    }
    const int64_t wet[3] = {ti.dt_wet, ti.mt_wet, ti.bt_wt};
    const int64_t sum = wet[0] + wet[1] + wet[2];
    int32_t* prob = ti.prob.prob;
    prob[kProbHsDt] = sum == 0 ? 0 : ae_sat_i32(wet[0] * 1024 / sum);
    prob[kProbHsMt] = sum == 0 ? 0 : ae_sat_i32(wet[1] * 1024 / sum);
    // Bright takes the remainder, so the three entries add up to 1024 despite truncation: equal
    // weights give 341, 341 and 342. With all weights 0 it gets the whole 1024.
    prob[kProbHsBt] = 1024 - prob[kProbHsDt] - prob[kProbHsMt];
    // Half the sum is added for rounding: weights 1, 1, 2 with gains 1024, 1024, 2048 give (6144 +
    // 2) / 4 = 1536. With no weight at all the gain, and with it the target, is 0.
    v.hs_gain = sum == 0 ? 0 : ae_sat_i32((wet[0] * v.gain[0] + wet[1] * v.gain[1] + wet[2] * v.gain[2] + sum / 2) / sum);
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
