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
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kColorAxisMax = 8;

// The colour saturation of one block: 0..1023 and the dominant channel (0 R, 1 G, 2 B).
void block_saturation(uint32_t r, uint32_t g, uint32_t b, int32_t* sat, int* channel, uint32_t* max) {
    uint32_t hi;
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
    if (hi == 0) {
        *sat = 0;
        return;
    }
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
    memset(c.hist, 0, sizeof c.hist);
    c.weight_sum = 0;
    if (m.color_en == 0) {
        AE_LOG_IF(AE_LOG_TARGET, "[cal_color_probs] disable color detection \n");
        memset(c.sat, 0, sizeof c.sat);
        return;
    }
    const ae_bin_stat& bin = s.metering.bin;
    const int32_t bv = s.metering.bv.real_x1000;
    const int32_t l_cwv = ae_log2_of(s.metering.stat.cwv_y);
    const uint32_t points = static_cast<uint32_t>(ae_points_in(m.color_bv_points, kColorAxisMax));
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
            if (w == 0) w = 1;
            const uint32_t wu = static_cast<uint32_t>(w);
            c.hist[0][sat] += wu;
            for (int k = 0; k < 3; ++k) c.hist[1 + k][k == channel ? sat : 0] += wu;
            weights += wu;
        }
    }
    const uint32_t total = weights > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(weights);
    c.weight_sum = static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total);
    const int32_t pct = m.color_pct == 0 ? 10 : m.color_pct;
    // Stored mix, R, G, B; the histograms are mixed, R-, G- and B-dominant.
    for (int k = 0; k < 4; ++k) c.sat[k] = hist_bright_mean({c.hist[k], total}, pct) / 4;
    AE_LOG_IF(AE_LOG_TARGET, "[cal_color_probs] spec:%d, mix_sat:%d, r_sat:%d, g_sat:%d, b_sat:%d,mix_cnt:%d \n", pct,
              c.sat[0], c.sat[1], c.sat[2], c.sat[3], c.weight_sum);
}

void cal_hdr_detect_prob_v7_0(ae_algo_data* instance, ae_hist_ref hist) {
    ae_v7_0_state& s = *v7_0_state(instance);
    hdr_detect_measure(*ae_tuning_group_v7_0(instance), s.metering.bv.real_x1000, hist, false,
                       &s.nb.target.own.hdrdt);
}

void cal_dr(ae_algo_data* instance, ae_hist_ref y_role, ae_hist_ref rgb_role, ae_hist_ref se_y) {
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    const bool restore = check_evc_restore_v7_0(instance) != 0;
    const ae_hist_ref tones = restore || m.y_hist_tones != 0 ? y_role : rgb_role;
    dr_measure(m, &v7_0_state(instance)->nb.target.own.info, tones, restore ? y_role : rgb_role, &se_y, true);
}

void cal_ns_prob_v7_0(ae_algo_data* instance, ae_hist_ref hist) {
    ns_measure(instance, ae_tuning_group_v7_0(instance)->meter, &v7_0_state(instance)->nb.target.own.info, hist, hist,
               v7_0_state(instance)->metering.bv.real_x1000,
               [](void* ctx, int32_t level) { return update_real_bv(static_cast<ae_algo_data*>(ctx), static_cast<uint32_t>(level)); });
}

void cal_target_probs(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_target_info& ti = s.nb.target.own.info;
    ae_scene_hists h;
    load_scene_hists(instance, &h);

    cal_hdr_detect_prob_v7_0(instance, h.restore ? h.y_role() : h.rgb_role());
    cal_dr(instance, h.y_role(), h.rgb_role(), h.se_role());
    cal_ns_prob_v7_0(instance, h.y_role());

    ti.hs_dr_y[0] = ti.dt_y;
    ti.hs_dr_y[1] = ti.bt_y;
    ti.hs_diff = ti.hs_diff2 = ti.dr_b2d;
    s.nb.target.dr = ti.dr_b2d;
    AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] HS_DR_Y:%d/%d, HS_Diff:%d", ti.hs_dr_y[0], ti.hs_dr_y[1], ti.hs_diff);
    AE_LOG_IF(AE_LOG_TARGET,
              "[cal_target_probs] BV:NS/CDF:%d/%d, Prob:BV/CDF/Final:%d/%d/%d, NS_DR_Y:%d/%d, NS_DR:%d, "
              "Flat_Prob:%d\n",
              ti.ns_bv, ti.cdf_bv, ti.ns_bv_prob, ti.cdf_prob, ti.wet_ns, ti.ns_bright_y, ti.ns_dark_y, ti.ns_dr,
              ti.flat_prob);
    cal_color_probs(instance);
}
