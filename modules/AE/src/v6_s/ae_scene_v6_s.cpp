#include <string.h>

#include <initializer_list>

#include "ae_ev_comp_v6_s.h"
#include "ae_fixed_point.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_meter_v6_s.h"
#include "ae_param_Records.h"
#include "ae_platform_policy.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_targets_v6_s.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kYMax = 4095;
constexpr int32_t kRawMax = 65535;  // a mean above it is out of range
constexpr uint32_t kGrid = 15;
constexpr uint32_t kZones = 25;
constexpr uint32_t kCentreZone = 12;
constexpr uint64_t kLtmScale = 100000;

// Weights of the 15 x 15 blocks in the region means: 10 at the rim, 5 in the next ring, 1 inside.
uint8_t ring_weight(uint32_t r, uint32_t c) {
    const uint32_t d_r = r < kGrid - 1 - r ? r : kGrid - 1 - r;
    const uint32_t d_c = c < kGrid - 1 - c ? c : kGrid - 1 - c;
    const uint32_t d = d_r < d_c ? d_r : d_c;  // distance from the rim
    if (d < 2) return 10;
    if (d < 4) return 5;
    return 1;
}

// Whether block (r, c) belongs to region k: sides 0..3 (top, bottom, right, left), then corners
// 4..7 (top right, bottom right, bottom left, top left).
bool in_region(int k, uint32_t r, uint32_t c) {
    const bool c_side = c <= 4 || c >= 10;
    const bool r_side = r <= 4 || r >= 10;
    switch (k) {
        case 0: return r <= 4 || (r <= 8 && c_side);
        case 1: return r >= 10 || (r >= 6 && c_side);
        case 2: return c >= 10 || (c >= 6 && r_side);
        case 3: return c <= 4 || (c <= 8 && r_side);
        case 4: return (r <= 8 && c >= 10) || (r <= 4 && c >= 6 && c <= 9);
        case 5: return (r >= 6 && c >= 10) || (r >= 10 && c >= 6 && c <= 9);
        case 6: return (r >= 6 && c <= 4) || (r >= 10 && c >= 5 && c <= 8);
        default: return (r <= 8 && c <= 4) || (r <= 4 && c >= 5 && c <= 8);
    }
}

int32_t held(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v); }

// The histogram of the scene measures: luminance under the EV-compensation restore, else the mixed
// channel, with its total.
void scene_hist(const ae_algo_data* instance, uint32_t bins[AE_V6_S_HIST_BINS], uint32_t* total) {
    const ae_v6_s_state* s = v6_s_state(instance);
    const bool restore = check_evc_restore_v6_s(instance) != 0;
    memcpy(bins, s->res.stat_raw + (restore ? AE_V6_S_RAW_HIST_Y : AE_V6_S_RAW_HIST_MIX), 4u * AE_V6_S_HIST_BINS);
    *total = s->algo.flow.hist_total[restore ? AE_V6_S_HIST_TOTAL_Y : 3u];
}

// Mean of the share (per mille) at the dark (side 0) or bright (side 2) end.
int32_t hist_mean(uint32_t* bins, uint32_t total, int32_t side, int32_t share) {
    ae_hist_sts_req_v6_s req = {};
    req.mode = side;
    req.type = 0;
    req.ratio = share;
    cal_hist_sts_le_v6_s(&req, bins, AE_V6_S_HIST_BINS, total);
    return req.mean;
}

// The 5 x 5 zone form of the region means (integer means, no clamp).
void zone_regions(const uint32_t* z, int32_t g, int32_t bright[8], int32_t dark[8]) {
    auto sum = [&](std::initializer_list<int> idx) {
        int64_t v = 0;
        for (int i : idx) v += z[i];
        return v;
    };
    const int64_t zc = z[kCentreZone];
    auto dark_of = [&](int a, int b, int64_t w, int64_t k) {
        return ae_sat_i32((g + ((static_cast<int64_t>(z[a]) + z[b]) * 112 + w + zc * 128) / k) >> 1);
    };
    bright[0] = ae_sat_i32(sum({0, 1, 2, 3, 4, 5, 9, 10, 14}) / 9);
    bright[1] = ae_sat_i32(sum({10, 14, 15, 19, 20, 21, 22, 23, 24}) / 9);
    bright[2] = ae_sat_i32(sum({1, 2, 3, 4, 9, 14, 19, 21, 22, 23, 24}) / 11);
    bright[3] = ae_sat_i32(sum({0, 1, 2, 3, 5, 10, 15, 20, 21, 22, 23}) / 11);
    bright[4] = ae_sat_i32(sum({2, 3, 4, 9, 14}) / 5);
    bright[5] = ae_sat_i32(sum({14, 19, 22, 23, 24}) / 5);
    bright[6] = ae_sat_i32(sum({10, 15, 20, 21, 22}) / 5);
    bright[7] = ae_sat_i32(sum({0, 1, 2, 5, 10}) / 5);
    dark[0] = dark[1] = dark_of(17, 7, 0, 352);
    dark[2] = dark[3] = dark_of(13, 11, 0, 352);
    dark[4] = dark_of(17, 11, static_cast<int64_t>(z[16]) * 98, 450);
    dark[5] = dark_of(7, 11, static_cast<int64_t>(z[6]) * 98, 450);
    dark[6] = dark_of(7, 13, static_cast<int64_t>(z[8]) * 98, 450);
    dark[7] = dark_of(17, 13, static_cast<int64_t>(z[18]) * 98, 450);
}

// The 15 x 15 form: ring-weighted means; every dark mean is the dark reference. A mean above the
// 16-bit range is logged and, with its dark mean, held to 1..4095.
void block_regions(const uint32_t* y, int32_t g, int32_t bright[8], int32_t dark[8]) {
    static const char* const kNames[8] = {"CType_YMean_Bright[0]", "CType_YMean_Bright[1]", "CType_YMean_Bright[2]",
                                          "CType_YMean_Bright[3]", "Corner_YMean_Bright[0]", "Corner_YMean_Bright[1]",
                                          "Corner_YMean_Bright[2]", "Corner_YMean_Bright[3]"};
    static const char* const kDarkNames[8] = {"CType_YMean_Dark[0]", "CType_YMean_Dark[1]", "CType_YMean_Dark[2]",
                                              "CType_YMean_Dark[3]", "Corner_YMean_Dark[0]", "Corner_YMean_Dark[1]",
                                              "Corner_YMean_Dark[2]", "Corner_YMean_Dark[3]"};
    for (int k = 0; k < 8; ++k) {
        uint64_t sum = 0, wsum = 0;
        for (uint32_t r = 0; r < kGrid; ++r) {
            for (uint32_t c = 0; c < kGrid; ++c) {
                if (!in_region(k, r, c)) continue;
                sum += static_cast<uint64_t>(ring_weight(r, c)) * y[r * kGrid + c];
                wsum += ring_weight(r, c);
            }
        }
        const int64_t mean = static_cast<int64_t>(sum / wsum);
        bright[k] = ae_sat_i32(mean);
        dark[k] = g;
        if (mean > kRawMax || g > kRawMax) {
            AE_LOG("[get_scene_sts] Error out of range, %s:%d, %s:%d\n", kNames[k], bright[k], kDarkNames[k], dark[k]);
            bright[k] = held(bright[k], 1, kYMax);
            dark[k] = held(dark[k], 1, kYMax);
        }
    }
}

constexpr int32_t kMvhdrMode = 6;  // HDR target mode of the 4-cell mVHDR sensor

// The BV (x1000) of a luminance level at the frame's exposure: the real BV with the level in place
// of the CWV. A level beyond 16 bits is logged and held to 1..4095.
int32_t cdf_bv_v6_s(ae_algo_data* instance, int32_t level) {
    const ae_v6_s_algo& a = v6_s_state(instance)->algo;
    const config::ae_group_Param* tune = v6_s_state(instance)->res.nvram;
    if (level > kRawMax) {
        AE_LOG("[cal_target_probs] Error out of range, NS_CDF_Y:%d\n", level);
        level = held(level, 1, kYMax);
    }
    const int64_t offset = tune ? tune->flow.bv_offset : 0;
    const int64_t bv = (static_cast<int64_t>(a.pline.bv_max) - offset) * 100 -
                       static_cast<int64_t>(a.pline.idx_f) * a.pline.finer_step + ae_log2_of(level) -
                       ae_log2_of(AE_V6_S_BV_REF_Y) - a.meter.frac;
    return ae_sat_i32(bv);
}

// The flatness pair of a histogram (dark and bright shares of the tuning), held to 1..4095 with the
// named line when either is beyond 16 bits.
void flat_pair(ae_hist_ref h, const ae_meter_Param& mp, const char* line, int32_t* low, int32_t* high) {
    const int32_t lo = hist_dark_mean(h, mp.hs_flat_pct[1]);
    const int32_t hi = hist_bright_mean(h, mp.hs_flat_pct[0]);
    if (lo > kRawMax || hi > kRawMax) AE_LOG(line, lo, hi);
    *low = held(lo, 1, kYMax);
    *high = held(hi, 1, kYMax);
}

}  // namespace

void get_scene_sts_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_target_state& t = s->algo.target;
    const config::ae_group_Param* tune = s->res.nvram;
    if (!tune || !s->res.stat_raw || !s->res.stat_block) return;  // nothing to measure before init and statistics
    const ae_meter_Param& mp = tune->meter;

    // 1. Dark reference from the centre histogram.
    uint32_t bins[AE_V6_S_HIST_BINS];
    memcpy(bins, s->res.stat_raw + AE_V6_S_RAW_HIST_CEN_Y, sizeof bins);
    t.dark_ref = hist_mean(bins, s->algo.flow.hist_total[AE_V6_S_HIST_TOTAL_CEN_Y], 0, mp.dark_ref_pct);
    t.abl_weight = mp.abl_weight;

    // 2. Region means and their differences.
    int32_t bright[8], dark[8];
    uint32_t zones[kZones];
    memcpy(zones, s->res.stat_block + AE_V6_S_BLOCK_5X5, sizeof zones);
    if (mp.mixed_en == 1) {
        uint32_t y[kGrid * kGrid];
        memcpy(y, s->res.stat_block + AE_V6_S_BLOCK_15X15, sizeof y);
        block_regions(y, t.dark_ref, bright, dark);
    } else {
        zone_regions(zones, t.dark_ref, bright, dark);
    }
    int32_t diff[8];
    for (int k = 0; k < 8; ++k) diff[k] = ae_log2_of(bright[k]) - ae_log2_of(dark[k]);
    memcpy(t.ctype_bright, bright, sizeof t.ctype_bright);
    memcpy(t.ctype_dark, dark, sizeof t.ctype_dark);
    memcpy(t.ctype_diff, diff, sizeof t.ctype_diff);
    memcpy(t.corner_bright, bright + 4, sizeof t.corner_bright);
    memcpy(t.corner_dark, dark + 4, sizeof t.corner_dark);
    memcpy(t.corner_diff, diff + 4, sizeof t.corner_diff);
    int32_t a = diff[0] > 0 ? diff[0] : 0;
    int32_t m = diff[0] < 0 ? -diff[0] : diff[0];
    for (int k = 1; k < 8; ++k) {
        if (diff[k] > a) a = diff[k];
        const int32_t mag = diff[k] < 0 ? -diff[k] : diff[k];
        if (mag > m) m = mag;
    }
    t.max_diff = a;
    t.max_mag = m;
    const bool by_mag = mp.abl_mag_en == 1 && a < m && a < mp.abl_diff_lut[0];
    t.abl_diff = by_mag ? m : a;

    // 3. Centre against the rest of the 5 x 5 zones.
    int64_t outer_sum = 0;
    for (uint32_t z = 0; z < kZones; ++z) {
        if (z != kCentreZone) outer_sum += zones[z];
    }
    const int64_t inner = zones[kCentreZone];
    if (outer_sum >= static_cast<int64_t>(kZones - 1) * (kRawMax + 1) || inner > kRawMax) {
        AE_LOG("[get_scene_sts] Error out of range, COEYMean_outer:%d, COEYMean_inner:%d\n",
               ae_sat_i32(outer_sum / (kZones - 1)), ae_sat_i32(inner));
    }
    t.coe_outer = held(outer_sum / (kZones - 1), 1, kYMax);
    t.coe_inner = held(inner, 1, kYMax);
    t.coe_diff = ae_log2_of(t.coe_inner) - ae_log2_of(t.coe_outer);

    // 4. ABL probability: the difference's and the BV's, from the tables of the chosen difference.
    const int32_t bv = s->algo.meter.real_bv;
    if (!by_mag) {
        const int32_t* d = mp.abl_diff_lut;
        const int32_t* b = mp.abl_bv_ramp;
        t.abl_diff_prob = interpo_one_seg_lin(d[0], d[2], d[1], d[3], t.abl_diff);
        t.abl_bv_prob = interpo_one_seg_lin(b[0], b[2], b[1], b[3], bv);
    } else {
        const int32_t* d = mp.abl_mag_diff_lut;
        const int32_t* b = mp.abl_mag_bv_ramp;
        t.abl_diff_prob = interpo_one_seg_lin(d[0], d[1], d[2], d[3], t.abl_diff);
        t.abl_bv_prob = interpo_one_seg_lin(b[0], b[1], b[2], b[3], bv);
    }
    t.abl_p = ae_sat_i32((static_cast<int64_t>(t.abl_diff_prob) * t.abl_bv_prob + 512) >> 10);

    // 5. Flatness: dark and bright means of the scene histogram.
    uint32_t total = 0;
    scene_hist(instance, bins, &total);
    flat_pair({bins, total, &ae_policy_v6_s}, mp, "[cal_target_probs] Error out of range, HS_FlatLowY:%d, HS_FlatHighY:%d\n",
              &t.hs_flat_low, &t.hs_flat_high);
    t.hs_diff[0] = t.hs_diff[1] = ae_log2_of(t.hs_flat_high) - ae_log2_of(t.hs_flat_low);
    if (mp.hs_bv_en == 1) {
        t.hs_bv[0] = bv;
        t.hs_bv[1] = interpo_one_seg_lin(mp.hs_bv_ramp[0], mp.hs_bv_ramp[1], mp.hs_bv_ramp[2], mp.hs_bv_ramp[3], bv);
    }
    AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] ABL_DIFF:%d/%d, ABL_BV:%d/%d, ABL_P:%d\n", t.abl_diff,
              t.abl_diff_prob, bv, t.abl_bv_prob, t.abl_p);
}

void calculate_ltm_oe(ae_algo_data* instance, const ae_ltm_stat_v6_s* ltm) {
    ae_v6_s_target_state& t = v6_s_state(instance)->algo.target;
    if (!ltm) {
        t.ltm_oe_ratio = 1;
        return;
    }
    // The grid and bins are held to the statistic's limits: a larger header never walks further
    // into the host's buffers than the largest statistic there can be.
    const uint32_t cols = ltm->x_num < AE_V6_S_LTM_MAX_COLS ? ltm->x_num : AE_V6_S_LTM_MAX_COLS;
    const uint32_t rows = ltm->y_num < AE_V6_S_LTM_MAX_ROWS ? ltm->y_num : AE_V6_S_LTM_MAX_ROWS;
    const uint32_t n = ltm->bin_num < AE_V6_S_LTM_MAX_BINS ? ltm->bin_num : AE_V6_S_LTM_MAX_BINS;
    AE_LOG_IF(AE_LOG_TARGET, "[calculate_ltm_oe] ltm_x_num:%d, ltm_y_num:%d, ltm_bin_num:%d, ltms_ct:%d\n", ltm->x_num,
              ltm->y_num, ltm->bin_num, ltm->ltms_ct);
    const uint32_t* hist = host_address<const uint32_t>(ltm->hist);
    const uint32_t* thd = host_address<const uint32_t>(ltm->thd);
    if (n < 2 || rows == 0 || cols == 0 || !hist || !thd) {
        t.ltm_oe_ratio = 1;
        return;
    }
    const uint32_t w = ltm->ltms_ct / (n - 1);
    uint64_t counted = 0, sum = 0;
    for (uint32_t b = 0; b < rows * cols; ++b) {
        uint32_t first = w == 0 ? 1u : thd[b] / w + 1u;
        if (first > n - 1) first = n - 1;
        const uint32_t* h = hist + static_cast<size_t>(b) * n;
        for (uint32_t j = 0; j < n; ++j) {
            sum += h[j];
            if (j >= first) counted += h[j];
        }
    }
    if (sum == 0) {
        t.ltm_oe_ratio = 1;
    } else if (counted <= UINT64_MAX / kLtmScale) {
        t.ltm_oe_ratio = ae_sat_i32(static_cast<int64_t>(counted * kLtmScale / sum));
    } else {
        t.ltm_oe_ratio = ae_trunc_i32(static_cast<double>(counted) * kLtmScale / static_cast<double>(sum));
    }
    AE_LOG_IF(AE_LOG_TARGET, "[calculate_ltm_oe] ltm_oe_count:%d, hist_total_count:%d, ltm_oe_ratio:%d\n",
              ae_sat_i32(static_cast<int64_t>(counted > INT32_MAX ? INT32_MAX : counted)),
              ae_sat_i32(static_cast<int64_t>(sum > INT32_MAX ? INT32_MAX : sum)), t.ltm_oe_ratio);
}

void cal_target_probs_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    const config::ae_group_Param* tune = s->res.nvram;
    if (!tune || !s->res.stat_raw || !s->res.stat_block) return;  // nothing to measure before init and statistics
    ae_v6_s_target_state& t = s->algo.target;
    get_scene_sts_v6_s(instance);

    uint32_t bins[AE_V6_S_HIST_BINS];
    uint32_t total = 0;
    scene_hist(instance, bins, &total);
    ae_hist_ref hist = {bins, total, &ae_policy_v6_s};
    hdr_detect_measure(*tune, s->algo.meter.real_bv, hist, true, &t.hdrdt);
    t.hlpcnt_vhdr = hist_bin_share(hist, tune->hdr.vhdr_bin_lo, tune->hdr.vhdr_bin_hi);
    AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] VHDRDT, hlpcnt_start_vhdr:%d, hlpcnt_end_vhdr:%d, hlpcnt_vhdr:%d\n",
              tune->hdr.vhdr_bin_lo, tune->hdr.vhdr_bin_hi, t.hlpcnt_vhdr);

    // Dynamic range: all three tones from the scene histogram, no dark-tone clip, no short exposure.
    const ae_meter_Param& mp = tune->meter;
    ae_target_info& ti = t.info;
    dr_measure(mp, &ti, hist, hist, nullptr, false);
    // The histogram stretch reads the flatness difference where v7_0 keeps a copy of DR_B2D.
    ti.hs_diff = t.hs_diff[0];
    ti.hs_diff2 = t.hs_diff[1];

    // Night scene, and in the mVHDR mode the flatness again on its histogram with the night-scene
    // BV probability at its BV.
    bool cdf = false;
    if (s->algo.flow.target_mode == kMvhdrMode) {
        const uint32_t* mb = t.in.mvhdr_hist;
        uint64_t n = 0;
        for (uint32_t k = 0; k < AE_V6_S_MVHDR_BINS; ++k) n += mb[k];
        const ae_hist_ref mh = {mb, n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n), &ae_policy_v6_s,
                                AE_V6_S_MVHDR_BINS};
        flat_pair(mh, mp, "[cal_target_probs] Error out of range, MVHDR_HS_FlatLowY:%d, MVHDR_HS_FlatHighY:%d\n",
                  &t.mvhdr_flat[0], &t.mvhdr_flat[1]);
        t.mvhdr_diff = ae_log2_of(t.mvhdr_flat[1]) - ae_log2_of(t.mvhdr_flat[0]);
        cdf = ns_measure(mp, &ti, hist, mh, t.in.mvhdr_bv);
    } else {
        cdf = ns_measure(mp, &ti, hist, hist, s->algo.meter.real_bv);
    }
    if (cdf) ns_cdf_weight(mp, &ti, cdf_bv_v6_s(instance, ti.cdf_y));

    // This platform has no flatness probability and no colour detection: their words log as 0.
    AE_LOG_IF(AE_LOG_TARGET,
              "[cal_target_probs] HS_FLAT_Y:%d/%d, HS_Diff:%d, HS_Prob:%d, HS_COLOR:%d/%d, HS_BV:%d/%d\n",
              t.hs_flat_high, t.hs_flat_low, t.hs_diff[0], 0, 0, 0, t.hs_bv[0], t.hs_bv[1]);
    AE_LOG_IF(AE_LOG_TARGET,
              "[cal_target_probs] COE_Orig_Y:%d, COE_Prob_OuterY:%d, COE_Orig_Diff:%d, COEProb_Diff:%d, COE_P:%d]n",
              t.coe_inner, t.coe_outer, t.coe_diff, t.coe_diff, 0);
    AE_LOG_IF(AE_LOG_TARGET,
              "[cal_target_probs] NS_BV:%d/%d, NS_Prob:%d, NS_FLAT_Y:%d/%d, NS_Diff:%d, NS_Prob:%d\n", ti.ns_bv,
              ti.cdf_bv, ti.ns_bv_prob, ti.ns_bright_y, ti.ns_dark_y, ti.ns_dr, ti.wet_ns);
}
