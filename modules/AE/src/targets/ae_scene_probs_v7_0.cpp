// Scene probabilities of a frame (platform v7_0 core): HDR-detection measures, dynamic range,
// night scene and flatness, colour saturation. Everything is recomputed every frame.
#include <string.h>

#include "ae_bv_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_table2d.h"
#include "ae_target_seam.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

// Limits the point count of the block weight curve over BV.
constexpr int32_t kColorAxisMax = 8;
constexpr int32_t kHdrdtAxisMax = 4;
constexpr int32_t kToneRangeMax = 65535;  // a tone above this is a measurement fault
constexpr int32_t kYMax = 4095;

// A two-point ramp stored x0, x1, y0, y1.
int32_t paired_ramp(const int32_t (&r)[4], int32_t x) { return interpo_one_seg_lin(r[0], r[1], r[2], r[3], x); }

// A two-point ramp stored x0, y0, x1, y1.
int32_t interleaved_ramp(const int32_t (&r)[4], int32_t x) { return interpo_one_seg_lin(r[0], r[2], r[1], r[3], x); }

// Brings a faulty tone back into 1..4095; the lower bound keeps its logarithm defined.
int32_t clamp_tone(int32_t v) { return v < 1 ? 1 : v > kYMax ? kYMax : v; }

// The colour saturation of one block: 0..1023 and the dominant channel (0 R, 1 G, 2 B).
void block_saturation(uint32_t r, uint32_t g, uint32_t b, int32_t* sat, int* channel, uint32_t* max) {
    uint32_t hi;
    // Ties are settled by the strict comparisons: blue wins only when it exceeds both others, and
    // equal red and green count as green. A grey block is therefore green-dominant with saturation
    // 0.
    if (g < r) {
        *channel = b > r ? 2 : 0;
        hi = b > r ? b : r;
    } else {
        *channel = b > g ? 2 : 1;
        hi = b > g ? b : g;
    }
    uint32_t lo = r < g ? r : g;
    if (b < lo) lo = b;
    *max = hi;
    // A black block has no ratio to compute. The channel has already been set, to green, so the
    // caller can use it as usual.
    if (hi == 0) {
        *sat = 0;
        return;
    }
    // The spread of the channels relative to the largest one: 200, 150, 50 gives 150 * 1024 / 200
    // = 768. A channel at 0 would give 1024, so the cap keeps the result usable as an index into
    // bins 0..1023.
    const uint64_t s = static_cast<uint64_t>(hi - lo) * 1024 / hi;
    *sat = s > 1023 ? 1023 : static_cast<int32_t>(s);
}

}  // namespace

// Colour detection over the binned statistics: four saturation histograms weighted by the
// brightness of each bin, and the saturation of their brightest share.
void cal_color_probs(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    ae_v7_0_color_state& c = s.color;
    // The loop below only adds to the histograms, so last frame's weights have to go first. This
    // also leaves them empty when detection is switched off.
    memset(c.hist, 0, sizeof c.hist);
    c.weight_sum = 0;
    if (m.color_en == 0) {
        AE_LOG_IF(AE_LOG_TARGET, "[cal_color_probs] disable color detection \n");
        // Saturations are cleared too, so that readers do not see those of the last frame with
        // detection on.
        memset(c.sat, 0, sizeof c.sat);
        return;
    }
    const ae_bin_stat& bin = s.metering.bin;
    const int32_t bv = s.metering.bv.real_x1000;
    // Reference for the blocks' brightness: a block whose largest channel equals CWV is given the
    // frame's own BV, brighter blocks a higher one.
    const int32_t l_cwv = ae_log2_of(s.metering.stat.cwv_y);
    const uint32_t points = static_cast<uint32_t>(ae_points_in(m.color_bv_points, kColorAxisMax));
    // The grid size comes with the statistics and is limited to 16 by 16; a negative size gives an
    // empty loop. The index always steps 16 per row, however many columns are in use, so it stays
    // within 0..255.
    const int32_t rows = bin.map.bin_h < 0 ? 0 : bin.map.bin_h > 16 ? 16 : bin.map.bin_h;
    const int32_t cols = bin.map.bin_w < 0 ? 0 : bin.map.bin_w > 16 ? 16 : bin.map.bin_w;
    uint64_t weights = 0;
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < cols; ++x) {
            const int32_t i = y * 16 + x;
            int32_t sat;
            int channel;
            uint32_t max;
            block_saturation(bin.r[i], bin.g[i], bin.b[i], &sat, &channel, &max);
            // The block's brightness in BV: an extreme BV saturates instead of wrapping.
            const int32_t block_bv = ae_sat_i32(static_cast<int64_t>(ae_log2_of(max)) + bv - l_cwv);
            int32_t w = interpo_multi_seg_lin(m.color_bv_axis, m.color_block_wt, block_bv, points);
            // A weight of 0 counts as 1, so each block leaves a trace and the total is 0 only for
            // an empty grid.
            if (w == 0) w = 1;
            const uint32_t wu = static_cast<uint32_t>(w);
            c.hist[0][sat] += wu;
            // Each block enters all three channel histograms, at its saturation in the dominant
            // one and at bin 0 in the other two. A red block with saturation 768 and weight 5 adds
            // 5 to bin 768 of the mixed and red histograms and 5 to bin 0 of green and blue. All
            // four thus have the same total, which is why one count serves them all below.
            for (int k = 0; k < 3; ++k) c.hist[1 + k][k == channel ? sat : 0] += wu;
            weights += wu;
        }
    }
    // The sum is kept in 64 bits and then saturated twice, to the unsigned count of the histogram
    // measure and to the signed stored field, so large weights cannot wrap.
    const uint32_t total = weights > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(weights);
    c.weight_sum = static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total);
    // An unset share means the brightest 10 per mille. The means come back on a 12-bit scale, and
    // the division by 4 returns them to the 0..1023 range of the saturations.
    const int32_t pct = m.color_pct == 0 ? 10 : m.color_pct;
    // Stored mix, R, G, B; the histograms are mixed, R-, G- and B-dominant.
    for (int k = 0; k < 4; ++k) c.sat[k] = hist_bright_mean({c.hist[k], total}, pct) / 4;
    AE_LOG_IF(AE_LOG_TARGET, "[cal_color_probs] spec:%d, mix_sat:%d, r_sat:%d, g_sat:%d, b_sat:%d,mix_cnt:%d \n", pct,
              c.sat[0], c.sat[1], c.sat[2], c.sat[3], c.weight_sum);
}

// Passes false for the clamp, so an out-of-range mean is neither logged nor corrected on this
// route.
void cal_hdr_detect_prob_v7_0(ae_algo_data* instance, ae_hist_ref hist) {
    ae_v7_0_state& s = *v7_0_state(instance);
    hdr_detect_measure(*ae_tuning_group_v7_0(instance), s.metering.bv.real_x1000, hist, false,
                       &s.nb.target.own.hdrdt);
}

// Measures a dark and a bright tone and the share of pixels in a bin range. Where the percentiles
// and bins come from is the only thing the tuning switch changes.
void hdr_detect_measure(const config::ae_group_Param& t, int32_t bv, ae_hist_ref hist,
                        bool clamp_means, ae_v7_0_hdr_detect* out) {
    ae_v7_0_hdr_detect& d = *out;
    int32_t dark_pct, bright_pct, first, last;
    if (t.rsv.hdrdt_bv_en == 1) {
        // The limited count applies to all four curves, which are read on the same BV axis.
        const uint32_t n = static_cast<uint32_t>(ae_points_in(t.rsv.hdrdt_bv_points, kHdrdtAxisMax));
        dark_pct = interpo_multi_seg_lin(t.rsv.hdrdt_bv_axis, t.rsv.hdrdt_dark_pct, bv, n);
        bright_pct = interpo_multi_seg_lin(t.rsv.hdrdt_bv_axis, t.rsv.hdrdt_bright_pct, bv, n);
        first = interpo_multi_seg_lin(t.rsv.hdrdt_bv_axis, t.rsv.hdrdt_bin_lo, bv, n);
        last = interpo_multi_seg_lin(t.rsv.hdrdt_bv_axis, t.rsv.hdrdt_bin_hi, bv, n);
    } else {
        dark_pct = t.hdr.hdrdt_dark_pct;
        bright_pct = t.hdr.hdrdt_bright_pct;
        first = t.hdr.hdrdt_bin_lo;
        last = t.hdr.hdrdt_bin_hi;
    }
    d.dpy = hist_dark_mean(hist, dark_pct);
    d.bpy = hist_bright_mean(hist, bright_pct);
    // Tests both means together: if either is above 65535, both are brought into 1..4095. A small
    // or zero mean alone does not trigger it.
    if (clamp_means && (d.dpy > kToneRangeMax || d.bpy > kToneRangeMax)) {
        AE_LOG("[cal_target_probs] Error out of range, hdrdt_evd_lowy:%d, hdrdt_evd_highy:%d\n", d.dpy, d.bpy);
        d.dpy = clamp_tone(d.dpy);
        d.bpy = clamp_tone(d.bpy);
    }
    // Logarithm of the bright-to-dark ratio, so it describes contrast and hardly moves when the
    // whole scene gets brighter.
    d.evd = ae_log2_of(d.bpy) - ae_log2_of(d.dpy);
    d.hlpcnt = hist_bin_share(hist, first, last);
    AE_LOG_IF(AE_LOG_TARGET,
              "[cal_target_probs] HDRDT, bvtbl_en:%d, bv:%d, dpcnt:%d, dpy:%d, bpcnt:%d, bpy:%d, evd:%d, hlpcnt_start:%d, "
              "hlpcnt_end:%d, hlpcnt:%d\n",
              t.rsv.hdrdt_bv_en, bv, dark_pct, d.dpy, bright_pct, d.bpy, d.evd, first, last, d.hlpcnt);
}

void cal_dr(ae_algo_data* instance, ae_hist_ref y_role, ae_hist_ref rgb_role, ae_hist_ref se_y) {
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    const bool restore = check_evc_restore_v7_0(instance) != 0;
    // Dark and mid use the Y histogram under restore or when the tuning asks for it; the bright
    // tone below does so only under restore. get_hs_target makes the same choice, so both work on
    // the same tones.
    const ae_hist_ref tones = restore || m.y_hist_tones != 0 ? y_role : rgb_role;
    // The dark floor is on for this route, and se_bt_y is refreshed on each call because the
    // pointer is never null here.
    dr_measure(m, &v7_0_state(instance)->nb.target.own.info, tones, restore ? y_role : rgb_role, &se_y, true);
}

// Leaves the tones in strictly rising order dark, mid, bright, and a nonzero bright-to-dark range.
// The later steps rely on both, so the fix-ups have to stay ahead of the logarithms.
void dr_measure(const ae_meter_Param& m, ae_target_info_v7_0* info, ae_hist_ref tones,
                ae_hist_ref bright, const ae_hist_ref* se_y, bool dark_clip) {
    ae_target_info_v7_0& ti = *info;
    const int32_t dark = hist_dark_mean(tones, m.dt_pct);
    // A dark tone below the tuned floor is replaced by it, which also limits how large the range
    // can become.
    if (dark_clip && dark < m.dt_low_clip) {
        ti.dt_y = m.dt_low_clip;
        AE_LOG_IF(AE_LOG_TARGET, "[cal_dr] DR DT low Clip at:%d/bf:%d \n", m.dt_low_clip, dark);
    } else {
        ti.dt_y = dark;
    }
    ti.mt_y = hist_mid_mean(tones, m.mt_pct[0], m.mt_pct[1]);
    ti.bt_y = hist_bright_mean(bright, m.bt_pct);
    if (se_y) ti.se_bt_y = hist_bright_mean(*se_y, m.bt_pct);

    // A single faulty tone sends all three through the clamp. Order is restored afterwards, since
    // clamping can make tones equal.
    if (ti.dt_y > kToneRangeMax || ti.mt_y > kToneRangeMax || ti.bt_y > kToneRangeMax) {
        AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] Error out of range, Low:%d, Mid:%d, High:%d\n", ti.dt_y, ti.mt_y,
                  ti.bt_y);
        ti.dt_y = clamp_tone(ti.dt_y);
        ti.mt_y = clamp_tone(ti.mt_y);
        ti.bt_y = clamp_tone(ti.bt_y);
    }
    // Dark against mid comes first because mid may move up: 100, 90, 101 becomes 100, 102, 101
    // here, and the next check lifts bright to 104.
    if (ti.dt_y >= ti.mt_y) {
        AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] Error MT_Y<=DT_Y\n");
        ti.mt_y = ti.dt_y + 2;
    }
    if (ti.mt_y >= ti.bt_y) {
        AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] Error BT_Y<=MT_Y\n");
        ti.bt_y = ti.mt_y + 2;
    }
    const int32_t l_dt = ae_log2_of(ti.dt_y);
    const int32_t l_mt = ae_log2_of(ti.mt_y);
    const int32_t l_bt = ae_log2_of(ti.bt_y);
    ti.dr_b2d = l_bt - l_dt;
    ti.dr_b2m = l_bt - l_mt;
    ti.dr_m2d = l_mt - l_dt;
    // Distinct tones can still have the same logarithm; 1 keeps the division below defined.
    if (ti.dr_b2d == 0) {
        AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] Error zero DR_B2D:%d\n", ti.dr_b2d);
        ti.dr_b2d = 1;
    }
    // Where mid lies in the range, in per mille from the dark end, rounded by half the divisor:
    // 200 of 800 is 250.
    ti.ori_mid_ratio = ae_mul_div_i32(1, ti.dr_m2d * 1000 + ti.dr_b2d / 2, ti.dr_b2d);
    // Both factors depend on the total range and are in 1/1024, so the shifts by 10 below bring
    // the products back to the scale of the value they correct.
    const int32_t c1 = paired_ramp(m.mid_corr_ramp, ti.dr_b2d);
    const int32_t c2 = paired_ramp(m.b2m_corr_ramp, ti.dr_b2d);
    ti.corr_mid_ratio = ae_mul_shift_i32(ti.ori_mid_ratio, c1, 10);
    ti.corr_b2m_ratio = ae_mul_shift_i32(ti.dr_b2m, c2, 10);
    AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] Low:%d/%d, Mid:%d/%d, High:%d, TotalDR:%d\n", ti.dt_y, ti.dr_m2d,
              ti.mt_y, ti.dr_b2m, ti.bt_y, ti.dr_b2d);
    AE_LOG_IF(AE_LOG_TARGET,
              "[cal_target_probs] Ori_MidRatio:%d, CorrRate:%d, CorrMidRatio:%d, Ori_DR_B2M:%d, CorrRate:%d, "
              "CorrB2MRatio:%d, Meter ver.:%d\n",
              ti.ori_mid_ratio, c1, ti.corr_mid_ratio, ti.dr_b2m, c2, ti.corr_b2m_ratio, m.ver[0]);
}

// Flatness and the CDF level are taken from the same histogram here. The lambda adapts
// update_real_bv, which takes an unsigned level, to the signed one ns_measure passes.
void cal_ns_prob_v7_0(ae_algo_data* instance, ae_hist_ref hist) {
    ns_measure(instance, ae_tuning_group_v7_0(instance)->meter, &v7_0_state(instance)->nb.target.own.info, hist, hist,
               v7_0_state(instance)->metering.bv.real_x1000,
               [](ae_algo_data* in, int32_t level) { return update_real_bv(in, static_cast<uint32_t>(level)); });
}

void ns_measure(ae_algo_data* instance, const ae_meter_Param& m, ae_target_info_v7_0* info, ae_hist_ref hist,
                ae_hist_ref cdf_hist, int32_t bv, ae_cdf_bv_fn cdf_bv) {
    ae_target_info_v7_0& ti = *info;
    ti.ns_dark_y = hist_dark_mean(hist, m.ns_dark_pct);
    ti.ns_bright_y = hist_bright_mean(hist, m.ns_bright_pct);
    const int32_t d = ae_log2_of(ti.ns_bright_y) - ae_log2_of(ti.ns_dark_y);
    // Nothing sorts the dark and bright means, so the distance is taken without its sign.
    ti.ns_dr = d < 0 ? -d : d;
    // Splits the stored x0, y0, x1, y1 order into the two arrays the interpolation needs.
    const int32_t flat_x[2] = {m.flat_ramp[0], m.flat_ramp[2]};
    const int32_t flat_y[2] = {m.flat_ramp[1], m.flat_ramp[3]};
    ti.flat_prob = interpo_multi_seg_lin(flat_x, flat_y, ti.ns_dr, 2);
    ti.ns_bv = bv;
    ti.ns_bv_prob = interleaved_ramp(m.ns_bv_ramp, ti.ns_bv);
    // When the CDF step is skipped, cdf_y, cdf_bv and cdf_prob keep their earlier values and the
    // BV probability alone is the weight. With a zero probability the product would be 0 as well,
    // so the callback is spared.
    if (m.cdf_en == 1 && ti.ns_bv_prob != 0) {
        ti.cdf_y = hist_level(cdf_hist, m.cdf_pct);
        // Turns the luminance level at which the darkest share of pixels ends into a BV, which
        // then goes through its own ramp.
        ti.cdf_bv = cdf_bv(instance, ti.cdf_y);
        ti.cdf_prob = paired_ramp(m.cdf_ramp, ti.cdf_bv);
        // Product of two weights in 1/1024: 768 and 512 give 384, so the CDF can only reduce the
        // night weight as long as its ramp stays at or below 1024.
        ti.wet_ns = static_cast<int32_t>((static_cast<int64_t>(ti.ns_bv_prob) * ti.cdf_prob) >> 10);
    } else {
        ti.wet_ns = ti.ns_bv_prob;
    }
}

// Loads the histograms once and hands the same copy to the three measures, so they all see one
// frame. The results land in the target info, where get_hs_target reads them later.
void cal_target_probs(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_target_info_v7_0& ti = s.nb.target.own.info;
    ae_scene_hists h;
    load_scene_hists(instance, &h);

    // Under restore the RGB histogram gives way to the restored Y one. The night measure below
    // uses Y in either case.
    cal_hdr_detect_prob_v7_0(instance, h.restore ? h.y_role() : h.rgb_role());
    cal_dr(instance, h.y_role(), h.rgb_role(), h.se_role());
    cal_ns_prob_v7_0(instance, h.y_role());

    ti.hs_dr_y[0] = ti.dt_y;
    ti.hs_dr_y[1] = ti.bt_y;
    // Has to follow cal_dr, which has by now replaced a zero range with 1. hs_diff selects the
    // column of the bright threshold table in get_hs_target.
    ti.hs_diff = ti.hs_diff2 = ti.dr_b2d;
    s.nb.target.dr = ti.dr_b2d;
    AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] HS_DR_Y:%d/%d, HS_Diff:%d", ti.hs_dr_y[0], ti.hs_dr_y[1], ti.hs_diff);
    AE_LOG_IF(AE_LOG_TARGET,
              "[cal_target_probs] BV:NS/CDF:%d/%d, Prob:BV/CDF/Final:%d/%d/%d, NS_DR_Y:%d/%d, NS_DR:%d, "
              "Flat_Prob:%d\n",
              ti.ns_bv, ti.cdf_bv, ti.ns_bv_prob, ti.cdf_prob, ti.wet_ns, ti.ns_bright_y, ti.ns_dark_y, ti.ns_dr,
              ti.flat_prob);
    // Works from the binned statistics, the frame's BV and CWV, not from the histograms above, so
    // it does not depend on the results of the other measures.
    cal_color_probs(instance);
}
