// The AE target of a v6_s frame: the shared steps of the target (mixed weighting, main target,
// histogram stretch, mix, night scene, video) around the platform's own anti-back-light target,
// block-weighted main luminance with its green-scene boost, index-based de-flicker with its own
// image-flicker detection, customer EV ratio and EV-compensation step.
#include <string.h>

#include "ae_cwr_range.h"
#include "ae_ev_comp_v6_s.h"
#include "ae_exp_log.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_platform_policy.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_table2d.h"
#include "ae_target_steps.h"
#include "ae_targets_v6_s.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

// Ratios and weights in this file are mostly x1024, so 1024 stands for 1.0 and a product is
// brought back by >> 10.
constexpr int32_t kUnity = 1024;
constexpr int32_t kYMax = 4095;
constexpr int32_t kCwrMax = 65535;
constexpr int32_t kGrid = 15;
constexpr int32_t kBlocks = kGrid * kGrid;
constexpr int32_t kAxis8 = 8;
constexpr int32_t kLut16 = 16;
constexpr int32_t kFlagAbl = 0x1, kFlagMain = 0x20, kFlagHs = 0x40;
constexpr int32_t kFaceCaseKeepLock = 36;
constexpr int32_t kFullNight = 1024;
// About 0.17x and 6x: outside this range check_back_light gives no target.
constexpr int32_t kMinGain = 170, kMaxGain = 6144;  // needed gains (x1024) the ABL can act on
// The divisor 102400 is 1024 x 100, the scale of a x1024 colour weight times a percentage; a
// product below this cap therefore yields at most 4095.
constexpr int64_t kChannelCap = 4096LL * 102400;    // a channel-raised block stays 12-bit
constexpr int32_t kVideoMode = 2;
constexpr int32_t kFrameCntWrap = 65535;
// prob entries.
constexpr int kProbAblK = 2;
// The per-block R, G and B values: the third to fifth 15 x 15 tables of the block statistics.
constexpr size_t kBlockR = AE_V6_S_BLOCK_15X15_3, kBlockG = AE_V6_S_BLOCK_15X15_4, kBlockB = AE_V6_S_BLOCK_15X15_5;

// Two-point ramps stored x0, y0, x1, y1 (interleaved) and x0, x1, y0, y1 (paired).
int32_t interleaved(const int32_t (&r)[4], int32_t x) { return interpo_one_seg_lin(r[0], r[2], r[1], r[3], x); }
// Both helpers pass x0, x1, y0, y1 on to the interpolation, so reading a ramp with the wrong one
// would exchange x1 and y0.
int32_t paired(const int32_t (&r)[4], int32_t x) { return interpo_one_seg_lin(r[0], r[1], r[2], r[3], x); }

// The lower bound also keeps zero out of the division by the CWV in check_back_light.
bool valid_cwv(int64_t cwv) { return cwv >= 1 && cwv <= kYMax; }

// The offset is in bytes and the word is reinterpreted as signed. The calculation statistics must
// be present; get_ae_target_v6_s checks that before any step runs.
int32_t calc_word(const ae_v6_s_state* s, size_t at) {
    return static_cast<int32_t>(v6_s_load_u32(s->res.stat_calc, at));
}

// table is a byte offset and i a block number in row order, four bytes each.
uint32_t block_word(const ae_v6_s_state* s, size_t table, int32_t i) {
    return v6_s_load_u32(s->res.stat_block, table + 4u * static_cast<size_t>(i));
}

// Limits the top alone; a negative ramp value passes through.
int32_t min1024(int32_t v) { return v > kUnity ? kUnity : v; }

// The green test of a block: G above its floor and above R and B by the tuning's percentages.
bool is_green(const ae_meter_Param& m, uint32_t r, uint32_t g, uint32_t b) {
    // The + 1 keeps a black red or blue channel from dividing by zero. G 600 with R 399 and B 499
    // gives 150 and 120 percent, each of which must exceed its own threshold.
    return static_cast<int64_t>(g) > m.green_g_min && static_cast<int64_t>(g) * 100 / (r + 1LL) > m.green_gr_pct &&
           static_cast<int64_t>(g) * 100 / (b + 1LL) > m.green_gb_pct;
}

// The frame's histograms in the roles the shared steps read: luminance, mixed channel, short
// exposure, with the R, G, B top bins.
void load_hists_v6_s(const ae_algo_data* instance, ae_scene_hists* h) {
    // Zeroed first, so that without raw statistics the caller gets empty histograms and zero
    // counts, with policy and restore flag still set.
    memset(h, 0, sizeof *h);
    const ae_v6_s_state* s = v6_s_state(instance);
    const uint8_t* raw = s->res.stat_raw;
    const uint32_t* totals = s->algo.flow.hist_total;
    h->policy = &ae_policy_v6_s;
    h->restore = check_evc_restore_v6_s(instance);
    if (!raw) return;
    const size_t bytes = 4u * AE_V6_S_HIST_BINS;
    memcpy(h->y, raw + AE_V6_S_RAW_HIST_Y, bytes);
    memcpy(h->rgb, raw + AE_V6_S_RAW_HIST_MIX, bytes);
    memcpy(h->se_y, raw + AE_V6_S_RAW_HIST_SE_Y, bytes);
    h->y_cnt = totals[AE_V6_S_HIST_TOTAL_Y];
    h->rgb_cnt = totals[3];
    h->se_cnt = totals[AE_V6_S_HIST_TOTAL_SE_Y];
    // Byte offset of the last bin, the same in each channel's histogram.
    const size_t top = 4u * (AE_V6_S_HIST_BINS - 1);
    h->top_r = v6_s_load_u32(raw, AE_V6_S_RAW_HIST_R + top);
    h->top_g = v6_s_load_u32(raw, AE_V6_S_RAW_HIST_G + top);
    h->top_b = v6_s_load_u32(raw, AE_V6_S_RAW_HIST_B + top);
}

// How the ABL result came about, x1024: k and p1 share 1024 between the probability and its
// complement, p2 takes it all when the centre limit decided, p3 when the strength limit did.
struct abl_probs {
    int32_t k, p1, p2, p3;
};

// The anti-back-light target (ABL) of the frame: whether it applies, its target and weight.
bool check_back_light(ae_algo_data* instance, const ae_target_frame& f) {
    ae_v6_s_state* s = v6_s_state(instance);
    const ae_meter_Param& m = f.tuning->meter;
    ae_v6_s_target_state& t = s->algo.target;
    ae_target_info& ti = t.info;
    const int32_t base = f.base;
    const int64_t cwv = f.cwv;
    const int64_t g = t.dark_ref;
    // Every refusal ends here with a zero weight. Resetting the history to the base target makes
    // the next smoothing start from there; one refusal below keeps the history instead.
    auto none = [&](bool reset_prev) {
        ti.abl_weight = 0;
        if (reset_prev) t.abl_prev = base;
        return false;
    };
    if (!valid_cwv(cwv) || g == 0) return none(true);
    // The gain that would bring the CWV to the base target: base 400 over CWV 200 is 2048, or 2x.
    const int64_t gain_m = static_cast<int64_t>(base) * kUnity / cwv;
    if (gain_m < kMinGain || gain_m > kMaxGain) return none(true);
    const int64_t cen = calc_word(s, AE_V6_S_CALC_CENTER);
    const int64_t lim = m.abl_cen_limit;
    // If the plain gain alone already lifts the centre above its limit, there is no room for a
    // further raise: centre 500 at 2x is 1000, over a limit of 800. A limit of 0 switches the test
    // off.
    if (lim != 0 && lim * kUnity < cen * gain_m) return none(true);
    // O = M + ((round(target x 1024 / g) - M) x ABL_P +- 512) / 1024, rounding away from M.
    const int64_t want = (static_cast<int64_t>(m.abl_target) * kUnity + g / 2) / g;
    // The ABL target, dark reference and probability are tuning words: the products below are
    // held at the int64 ends rather than overflowing.
    const int64_t d = ae_sat_mul_i64(want - gain_m, t.abl_p);
    // With a wanted gain of 2560, a plain gain of 2048 and a probability of 512, d is 262144 and
    // the result 2048 + 256 = 2304. The sign of the 512 follows d, so both directions round alike.
    int64_t gain_o = gain_m + ae_sat_add_i64(d, d < 0 ? -512 : 512) / kUnity;
    // ABL may raise the target but not lower it; the smoothing history is kept, as the scene
    // itself is valid.
    if (gain_o <= gain_m) return none(false);
    abl_probs p = {t.abl_p, ae_sat_i32(int64_t{kUnity} - t.abl_p), 0, 0};
    // The raised gain is checked against the centre once more: limit 840 and centre 400 cut 2304
    // to (840 x 1024 + 200) / 400 = 2150.
    if (lim != 0 && cen != 0 && lim * kUnity < ae_sat_mul_i64(gain_o, cen)) {
        gain_o = (lim * kUnity + cen / 2) / cen;
        t.abl_case = 1;
        p = {0, 0, kUnity, 0};
    }
    // CWV 200 at a gain of 2304 gives a target of 450.
    int64_t target = ae_sat_add_i64(ae_sat_mul_i64(cwv, gain_o), 512) >> 10;
    // Without mixed weighting the histogram stretch gets no share of its own in the mix, so its
    // target serves as a lower bound here.
    if (m.mixed_en != 1 && target < ti.hs.hs_target) target = ti.hs.hs_target;
    int64_t strength;
    if (m.abl_str_bv_en == 1) {
        const int32_t n = ae_points_in(m.abl_str_points, kAxis8);
        // strength stays x1024 (ratio times base) until the comparison below, which scales the
        // target to match.
        strength = static_cast<int64_t>(interpo_multi_seg_lin(m.abl_str_bv, m.abl_str, f.bv, static_cast<uint32_t>(n))) * base;
        AE_LOG_IF(AE_LOG_TARGET, "[check_back_light] ABL Limit By BV, BV:%d, TargetStrength:%d\n", f.bv, ae_sat_i32(strength));
    } else {
        strength = static_cast<int64_t>(m.abl_strength) * base;
        AE_LOG_IF(AE_LOG_TARGET, "[check_back_light] ABL Limit, TargetStrength:%d\n", ae_sat_i32(strength));
    }
    // A ratio of 1100 on base 400 is 440000, below 450 x 1024 = 460800, so the target drops to
    // 430. This comes after the hs_target bound and can therefore undercut it.
    if (strength < ae_sat_mul_i64(target, kUnity)) {
        target = (strength + 512) >> 10;
        t.abl_case = 2;
        p = {0, 0, 0, kUnity};
    }
    if (m.abl_ts_en == 1) {
        // Zero marks an empty history: the first target is taken in full instead of being drawn
        // toward 0.
        if (t.abl_prev == 0) t.abl_prev = ae_sat_i32(target);
        // One quarter new, three quarters old, rounded: 430 after 390 gives (430 + 1170 + 2) >> 2
        // = 400.
        target = (target + 3LL * t.abl_prev + 2) >> 2;
    }
    t.abl_target = ae_sat_i32(target);
    t.abl_prev = t.abl_target;
    // In the mix the ABL counts by its probability: a weight of 600 at 512 becomes 300.
    if (m.mixed_en == 1) ti.abl_weight = ae_sat_i32(static_cast<int64_t>(ti.abl_weight) * t.abl_p / kUnity);
    int32_t* prob = ti.prob.prob;
    prob[kProbAblK] = p.k;
    prob[kProbAblK + 1] = p.p1;
    prob[kProbAblK + 2] = p.p2;
    prob[kProbAblK + 3] = p.p3;
    AE_LOG_IF(AE_LOG_TARGET, "[check_back_light] ABL prob:%d/%d/%d/%d\n", p.k, p.p1, p.p2, p.p3);
    ti.flags |= kFlagAbl;
    return true;
}

// The main weighting table of the frame cut to the metering window: its centre, as large as the
// window, moved to the top-left corner.
void main_wtable(const ae_v6_s_state* s, const config::ae_group_Param& g, int32_t out[kBlocks]) {
    const ae_v6_s_algo& a = s->algo;
    int32_t table[kBlocks];
    const int32_t mode = a.flow.meter_mode;
    for (int32_t r = 0; r < kGrid; ++r) {
        for (int32_t c = 0; c < kGrid; ++c) {
            // Modes 1 and 2 spread a 5 x 5 table over the grid, three blocks by three to an entry:
            // row 7, column 8 reads entry 2 x 5 + 2 = 12.
            table[r * kGrid + c] = mode == 1 || mode == 2 ? a.target.in.meter_wt[(r / 3) * 5 + c / 3]
                                                          : g.meter.main_wtable[r * kGrid + c];
        }
    }
    if (a.target.in.transpose == 1 && g.flow.wtable_transpose_en == 1) {
        // A second array is needed, since writing the transpose in place would overwrite weights
        // not yet read. It happens before the cut, so the window is applied to the turned table.
        int32_t tr[kBlocks];
        for (int32_t r = 0; r < kGrid; ++r) {
            for (int32_t c = 0; c < kGrid; ++c) tr[r * kGrid + c] = table[c * kGrid + r];
        }
        memcpy(table, tr, sizeof table);
    }
    int32_t win[4];  // first and last column, first and last row
    for (int k = 0; k < 4; ++k) win[k] = calc_word(s, AE_V6_S_CALC_WIN + 4u * static_cast<size_t>(k));
    int32_t size[2], blocks[2], half[2], shift[2], extent[2];
    for (int k = 0; k < 2; ++k) {
        const int64_t span = static_cast<int64_t>(win[2 * k + 1]) - win[2 * k];
        extent[k] = ae_sat_i32(span);
        // Block size rounded up so that fifteen blocks cover the window: columns 0..15 have a span
        // of 15, which gives size 2.
        const int64_t bs = (span + kGrid) / kGrid;
        size[k] = ae_sat_i32(bs);
        // The same window then holds (15 + 2) / 2 = 8 blocks. A size of zero or less gives no
        // blocks, which also avoids the division.
        blocks[k] = bs > 0 ? ae_sat_i32((span + bs) / bs) : 0;
        half[k] = (blocks[k] - 1) >> 1;
        // A window the grid cannot hold (a host fault) is read as the whole grid or no block.
        const int32_t sh = 7 - half[k];
        shift[k] = sh < 0 ? 0 : sh > 8 ? 8 : sh;
    }
    for (int32_t j = 0; j < kGrid; ++j) {
        for (int32_t k = 0; k < kGrid; ++k) {
            // Index 1 is the row axis and index 0 the column axis, following the order of win.
            // Shift 4 keeps 15 - 8 = 7 blocks along an axis; shift 8 leaves a negative bound and
            // so none.
            const bool in = j < kGrid - 2 * shift[1] && k < kGrid - 2 * shift[0];
            out[j * kGrid + k] = in ? table[(j + shift[1]) * kGrid + k + shift[0]] : 0;
        }
    }
    AE_LOG_IF(AE_LOG_TARGET,
              "[mt_wtable] full_win:%d/%d/%d/%d, win_size:%d/%d, block_no:%d/%d, block_size:%d/%d, valid_size:%d/%d, "
              "block_center:%d/%d, valid_center:%d/%d, shift:%d/%d\n",
              win[0], win[1], win[2], win[3], extent[0], extent[1], kGrid, kGrid, size[0], size[1], blocks[0], blocks[1],
              7, 7, half[0], half[1], shift[0], shift[1]);
}

// The block-weighted main luminance (Gs_CWV with the green boost, Org_CWV without) and the green
// count of the frame.
void main_luminance(ae_algo_data* instance, const ae_target_frame& f) {
    ae_v6_s_state* s = v6_s_state(instance);
    const config::ae_group_Param& g = *f.tuning;
    const ae_meter_Param& m = g.meter;
    ae_v6_s_target_state& t = s->algo.target;
    // While the restore flag is set, channels do not raise a block and green gets no boost, so
    // both means rest on the plain block luminance.
    const bool restore = check_evc_restore_v6_s(instance) != 0;
    int32_t w[kBlocks];
    main_wtable(s, g, w);
    t.color_wt = m.color_wt_en == 1 ? interleaved(m.color_wt_ramp, t.in.color_value) : kUnity;
    // A percentage in the block product below, where the colour and channel weights are x1024.
    t.bv_wt = interleaved(m.bv_wt_ramp, f.bv);
    const int64_t green_p = min1024(paired(m.green_bv_ramp, f.bv));
    const bool green = m.green_en == 1 && !restore;
    int64_t wsum = 0, gs_sum = 0, org_sum = 0;
    int32_t green_cnt = 0;
    for (int32_t i = 0; i < kBlocks; ++i) {
        // Starts as the block's luminance and can only grow in the channel loop, so a saturated
        // colour counts by its strongest weighted channel.
        int64_t v = block_word(s, AE_V6_S_BLOCK_15X15, i);
        const uint32_t rgb[3] = {block_word(s, kBlockR, i), block_word(s, kBlockG, i), block_word(s, kBlockB, i)};
        if (!restore) {
            for (int c = 0; c < 3; ++c) {
                // A zero weight turns a channel off, and a value above 12 bits is ignored rather
                // than clipped.
                if (m.chan_wt[c] == 0 || rgb[c] > static_cast<uint32_t>(kYMax)) continue;
                const int64_t cw = (static_cast<int64_t>(ae_weight_held(t.color_wt)) * ae_weight_held(m.chan_wt[c]) + 512) >> 10;
                const int64_t prod = static_cast<int64_t>(rgb[c]) * cw * ae_weight_held(t.bv_wt);
                // A channel of 2000 with a combined weight of 1024 and a brightness weight of 100
                // gives 2000 and replaces a block luminance of 1500. Products at or above the cap
                // are dropped, not limited.
                if (prod < kChannelCap && prod / 102400 > v) v = prod / 102400;
            }
        }
        // The green boost works on a copy, so that org_sum keeps the unboosted value beside
        // gs_sum.
        int64_t gv = v;
        if (m.green_en == 1 && is_green(m, rgb[0], rgb[1], rgb[2])) {
            ++green_cnt;
            // Blend of boosted and plain green by the probability: G 800, boost 125 percent and
            // probability 512 give 500 + 400 = 900. As with the channels, it replaces the value
            // only when higher.
            if (green) {
                // The green probability and boost are tuning words, the channel the host's: each
                // product is held at the int64 ends.
                const int64_t boosted =
                    ae_sat_add_i64(ae_sat_mul_i64(green_p, static_cast<int64_t>(rgb[1]) * m.green_boost_pct / 100) >> 10,
                                   ae_sat_mul_i64(kUnity - green_p, rgb[1]) >> 10);
                if (boosted > gv) gv = boosted;
            }
        }
        // Zeros outside the window add nothing here, so the mean covers the blocks inside it.
        wsum += w[i];
        // Tuning weights times the host's block words, summed over 225 blocks: held.
        gs_sum = ae_sat_add_i64(gs_sum, ae_sat_mul_i64(w[i], gv));
        org_sum = ae_sat_add_i64(org_sum, ae_sat_mul_i64(w[i], v));
    }
    // The histogram stretch reads this count later; without the boost it is stored as 0 even
    // though green blocks were found.
    t.green_cnt = green ? green_cnt : 0;
    auto mean = [&](int64_t sum) {
        // A table with no weight inside the window leaves the CWV as the main luminance.
        if (wsum <= 0) return static_cast<int32_t>(f.cwv);
        const int64_t v = ae_sat_add_i64(sum, wsum / 2) / wsum;
        // At least 1, so the main target does not receive a zero luminance from here.
        return v < 1 ? 1 : ae_sat_i32(v);
    };
    t.gs_cwv = mean(gs_sum);
    t.org_cwv = mean(org_sum);
    // Share of the 225 blocks, x1024: 45 green blocks give 204. It is used for the log.
    const int32_t green_rto = green_cnt * kUnity / kBlocks;
    AE_LOG_IF(AE_LOG_TARGET, "[get_main_target] Gs_CWV:%d, Org_CWV:%d, GSProb:%d, green_rto:%d, bv_rto:%d, all range\n",
              t.gs_cwv, t.org_cwv, static_cast<int32_t>(green_p), green_rto,
              static_cast<int32_t>((green_rto * green_p) >> 10));
}

// The image-flicker scores of a detector mode: stored while the detector runs, summed over the
// window against the mode's threshold.
void img_flk_scores(const ae_meter_Param& m, ae_v6_s_target_state& t, int32_t score) {
    ae_flicker_state_v7_0& fl = t.flk;
    ae_v6_s_deflk& d = t.deflk;
    // Held to the array length; a window below 1 stores no score and sums to 0.
    const int32_t window = m.img_flk_window > AE_IMG_FLK_SCORES ? AE_IMG_FLK_SCORES : m.img_flk_window;
    if (d.mode != 0 && t.in.flk_active == 1) {
        if (window >= 1) {
            // The array works as a ring of window entries, so the oldest score is replaced. The
            // counter restarts after 65535 and thus stays a valid, non-negative index.
            fl.arrayscore[fl.framecnt % window] = score;
            fl.framecnt = fl.framecnt >= kFrameCntWrap ? 0 : fl.framecnt + 1;
        }
        int64_t sum = 0;
        for (int32_t i = 0; i < window; ++i) sum += fl.arrayscore[i];
        // Mode 1 has a threshold of its own; any other running mode uses the second one.
        const int32_t thd = d.mode == 1 ? m.img_flk_thd : m.img_flk_thd2;
        // The flag is judged anew from the whole window whenever this branch runs; a negative
        // threshold counts as 0.
        fl.img_flk_state = sum >= (thd < 0 ? 0 : thd) ? 1 : 0;
        AE_LOG_IF(AE_LOG_TARGET, "[de_flicker] flicker_en:%d, detect:%d, score_sum:%d, score_th:%d\n", d.mode,
                  fl.img_flk_state, ae_sat_i32(sum), thd);
    } else if (d.mode == 0) {
        // Clearing leaves the flicker flag as it is. A running mode with flk_active other than 1
        // enters neither branch and keeps scores and flag.
        memset(fl.arrayscore, 0, sizeof fl.arrayscore);
        AE_LOG_IF(AE_LOG_TARGET, "[de_flicker] flicker_en:%d, clear arrayscore\n", d.mode);
    }
}

// The index-based de-flicker of the CWR: with image flicker detected, the CWR raised by the LUT's
// offset at the distance from the flicker index, held back by the over-exposure protection.
int32_t de_flicker(ae_algo_data* instance, const ae_target_frame& f, int32_t cwr) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    const config::ae_group_Param& g = *f.tuning;
    const ae_meter_Param& m = g.meter;
    ae_v6_s_target_state& t = a.target;
    ae_flicker_state_v7_0& fl = t.flk;
    ae_v6_s_deflk& d = t.deflk;
    const int32_t fi = t.in.flk_idx;
    const int32_t ci = a.pline.idx;
    // Set before any return, so a frame that skips the step reports equal values and an inactive
    // state.
    d.cwr_before = d.cwr_after = cwr;
    d.active = 0;
    // A flicker index of 0 counts as none. This exit keeps the detection history, unlike the
    // bypass below.
    if (m.deflk_en_a == 0 || m.deflk_en_b == 0 || fi == 0) {
        AE_LOG_IF(AE_LOG_TARGET, "[de_flicker] de-flicker return, meter_en:%d, de_flk_en:%d, flk_idx:%d\n", m.deflk_en_a,
                  m.deflk_en_b, fi);
        return cwr;
    }
    // A lost face still counts as present until the fail count reaches the lock maximum plus the
    // smoothing return frames, so the two controls do not take over from each other at once.
    const bool face = a.face.found_cnt != 0 &&
                      static_cast<int64_t>(a.face.fail_cnt) < static_cast<int64_t>(g.face.lock_max_cnt) + g.face.smooth_return_frm;
    if (a.evc.ev_comp != 0 || a.meter.in.touch_active != 0 || face) {
        // EV compensation, touch or a face sets the target for other reasons, so the old scores
        // are discarded and detection starts from nothing afterwards.
        fl.framecnt = 0;
        memset(fl.arrayscore, 0, sizeof fl.arrayscore);
        fl.img_flk_state = 0;
        d.mode = 0;
        d.stable_run = 0;
        AE_LOG_IF(AE_LOG_TARGET, "[de_flicker] de-flicker bypass because of EV/touch/face.\n");
        return cwr;
    }
    // The stronger of the two detector scores decides.
    const int32_t score = t.in.flk_score[0] > t.in.flk_score[1] ? t.in.flk_score[0] : t.in.flk_score[1];
    // The mode is reconsidered only with a stable exposure and no flicker flagged; at other times
    // the last mode stands.
    if (fl.img_flk_state == 0 && a.flow.ae_stable != 0) {
        if (ci < fi) {
            d.mode = 1;
            // Counts consecutive stable frames without a positive score. clear_detect lets a frame
            // count whatever its score, as the LUT had no offset there.
            d.stable_run = score < 1 || fl.clear_detect != 0 ? d.stable_run + 1 : 0;
            // After enough such frames the tuning's value replaces mode 1.
            if (d.stable_run >= m.img_flk_stable_run) d.mode = m.img_flk_value;
            AE_LOG_IF(AE_LOG_TARGET, "[de_flicker] ae stable, flicker_en:%d\n", d.mode);
        } else if (t.in.flk_active == 1) {
            // At or above the flicker index a negative score stops the detector, while zero or
            // more leaves the mode unchanged.
            if (score < 0) {
                d.mode = 0;
            } else {
                AE_LOG_IF(AE_LOG_TARGET,
                          "[de_flicker] flk index above but score >= 0, check flicker exist or not! score:%d\n", score);
            }
        }
    }
    // Runs after the mode choice, which decides whether this frame's score is stored or the
    // history cleared, and before the flag is read below.
    img_flk_scores(m, t, score);

    const uint32_t oe_n = static_cast<uint32_t>(ae_points_in(m.deflk_oe_points, kAxis8));
    const int32_t prot = interpo_multi_seg_lin(m.deflk_oe_axis, m.deflk_oe_prot, t.info.hs.oe_rto, oe_n);
    d.oe_prot = prot < 0 ? 0 : prot;
    AE_LOG_IF(AE_LOG_TARGET, "[de_flicker] oe_Percent:%d, oe_protect:%d\n", t.info.hs.oe_rto, d.oe_prot);
    // Log distance between target and CWV; 100 of its units are one exposure index, as the two
    // lines using that factor show.
    d.delta_idx = ae_log2_of(cwr) - ae_log2_of(f.cwv);
    // Where the exposure is heading, relative to the flicker index, in hundredths of an index:
    // current 52, flicker 50 and delta 30 give 230.
    d.lut_idx = ae_sat_i32((static_cast<int64_t>(ci) - fi) * 100 + d.delta_idx);
    int32_t de = 0;
    d.idx_before = d.idx_after = ci;
    if (fl.img_flk_state != 0) {
        const uint32_t n = static_cast<uint32_t>(ae_points_in(m.deflk_lut_points, kLut16));
        de = interpo_multi_seg_lin(m.deflk_lut_axis, m.deflk_lut_offset, d.lut_idx, n);
        d.ratio = ae_exp2_x1024(de);
        // A raise needs a nonzero offset and either a running detector or a delta not below the
        // floor.
        if (de != 0 && (d.mode != 0 || d.delta_idx >= m.deflk_delta_floor)) {
            const int64_t raised = (static_cast<int64_t>(cwr) * d.ratio + 512) >> 10;
            // CWR 400 with ratio 1280 is raised to 500; a protection of 1024 keeps that, one of
            // 922 brings it to 450.
            cwr = ae_sat_i32((raised * d.oe_prot + 512) >> 10);
            fl.clear_detect = 0;
            // Predicts the index after the raise: a target above the CWV gives a negative
            // difference and therefore a lower index.
            d.idx_after = ae_sat_i32(ci + (static_cast<int64_t>(ae_log2_of(f.cwv)) - ae_log2_of(cwr)) / 100);
            AE_LOG_IF(AE_LOG_TARGET, "[de_flicker] CWR before:%d, after:%d\n", d.cwr_before, cwr);
            AE_LOG_IF(AE_LOG_TARGET, "[de_flicker] index before:%d, after predict:%d\n", d.idx_before, d.idx_after);
        } else {
            if (de == 0) {
                AE_LOG_IF(AE_LOG_TARGET,
                          "[deflk_raise_tgt] de_offset is 0, lut_idx:%d, too far with flk idx and clear flicker detect\n",
                          d.lut_idx);
                // Remembered across frames: it lets the stable run in the mode choice advance
                // despite positive scores, until a raise is applied again.
                fl.clear_detect = 1;
            } else {
                AE_LOG_IF(AE_LOG_TARGET, "[de_flicker] delta_idx:%d, is too far with flk idx, clear flicker detect\n",
                          d.delta_idx);
            }
            // Without a raise the flag is dropped, which allows the mode to be reconsidered in the
            // next stable frame.
            fl.img_flk_state = 0;
        }
    }
    AE_LOG_IF(AE_LOG_TARGET, "[de_flicker] flk_idx:%d, curr_idx:%d, delta_idx:%d, lut_idx:%d, cwv:%d, cwr:%d\n", fi, ci,
              d.delta_idx, d.lut_idx, f.cwv, cwr);
    AE_LOG_IF(AE_LOG_TARGET, "[de_flicker] lut_idx:%d, de_offset:%d\n", d.lut_idx, de);
    d.cwr_after = cwr;
    // The raise actually applied, rounded: 450 from 400 gives 1152. A zero CWR is reported as
    // unity to avoid the division.
    d.gain = d.cwr_before == 0 ? kUnity : ae_sat_i32((static_cast<int64_t>(cwr) * kUnity + d.cwr_before / 2) / d.cwr_before);
    d.active = score >= 1 && fl.img_flk_state != 0 ? 1 : 0;
    return cwr;
}

}  // namespace

// Passes the exposure target and its stable copy by address, so both are changed in place along
// with the previous video target. Outside video mode 2 nothing is touched.
void get_video_cwr_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_target_state& t = s->algo.target;
    if (!s->res.nvram || t.in.vdo_mode != kVideoMode) return;
    target_video(*s->res.nvram, "get_video_cwr_v6_s", t.in.vdo_mode, &t.vdo_prev_target, &t.exp_cwr, &t.exp_cwr_stb);
}

// Runs the steps in a fixed order: a weighted sum of targets is mixed into one CWR, which night
// scene, de-flicker, customer ratio and range limit then change in turn; touch, face, video, EV
// compensation and face lock work on the exposure target derived from it.
void get_ae_target_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    const config::ae_group_Param* tune = s->res.nvram;
    // Checked once for the helpers below, which read these buffers without a test. On a missing
    // one, the whole target state stays that of the last frame.
    if (!tune || !s->res.stat_raw || !s->res.stat_block || !s->res.stat_calc) return;
    const config::ae_group_Param& g = *tune;
    const ae_meter_Param& m = g.meter;
    ae_v6_s_target_state& t = a.target;
    ae_target_info& ti = t.info;
    const int32_t base = m.base_target;
    const int32_t cwv_word = calc_word(s, AE_V6_S_CALC_CWV);
    const uint32_t cwv = static_cast<uint32_t>(cwv_word);
    // Carries a pointer to ti, so the shared steps write their targets and weights straight into
    // this frame's state; base and CWV stay fixed for the frame.
    const ae_target_frame tf = {tune, &ti, base, cwv, a.meter.real_bv, 0};

    // 1. Start; the ABL weight keeps the value the scene probabilities copied this frame.
    t.face.cur_stat = a.face.face_case;
    t.face.cur_stb = a.face.stable;
    // Any face case but 36 releases the lock before the face steps at the end can use it.
    if (a.face.face_case != kFaceCaseKeepLock) a.face.lock = 0;
    // Every target starts at the base, so a skipped step reports the base and not the last frame's
    // value.
    ti.t_mt = ti.t_hs = ti.t_ns = ti.ns_result = base;
    t.abl_target = t.normal_target = t.cus_cwr = t.final_cw = base;
    t.abl_case = 0;
    ti.flags = 0;
    ti.abl_weight = t.abl_weight;
    for (int32_t& p : ti.prob.prob) p = 0;
    int64_t sum = 0, total = 0;
    ti.main_weight = ti.hs_weight = 0;

    // 2. ABL.
    if (ti.wet_ns != kFullNight && m.abl_en != 0) {
        if (check_back_light(instance, tf)) {
            // sum collects target times weight and total the weights: 450 at 300 and 400 at 700
            // give 415000 and 1000. A refused ABL leaves both at 0.
            sum = static_cast<int64_t>(t.abl_target) * ti.abl_weight;
            total = ti.abl_weight;
        }
    } else {
        ti.abl_weight = 0;
    }

    // 3 to 5. Mixed weighting, the main target of the main luminance, the histogram stretch.
    const bool mixed = m.mixed_en == 1;
    if (mixed) target_mixed_weighting(tf);
    if (ti.wet_ns != kFullNight && mixed && m.main_en == 1) {
        int32_t main_y = cwv_word;
        // With a CWV outside 1..4095 the block weighting is skipped and the raw word goes to the
        // main target; gs_cwv and the green count then keep their earlier values.
        if (valid_cwv(cwv_word)) {
            main_luminance(instance, tf);
            main_y = t.gs_cwv;
        }
        target_main(tf, main_y, &ti.main_weight);
        if (valid_cwv(cwv_word)) {
            AE_LOG_IF(AE_LOG_TARGET,
                      "[get_main_target] meter_mode:%d, color_wt:%d, bTS:%d, gau_w:%d, gau_wt_sum:%d, gau_taret:%d, "
                      "cwv:%d, gau_cwv:%d\n",
                      a.flow.meter_mode, t.color_wt, m.ts_mt_en, t.bv_wt, ti.main_weight, ti.t_mt, cwv_word, t.gs_cwv);
        }
        ti.flags |= kFlagMain;
        sum += static_cast<int64_t>(ti.t_mt) * ti.main_weight;
        total += ti.main_weight;
    }
    ae_scene_hists h;
    // Loaded outside the condition below, because the night step reads the histograms even when
    // the stretch is skipped.
    load_hists_v6_s(instance, &h);
    if (ti.wet_ns != kFullNight && mixed && m.hs_en == 1 && a.flow.meter_mode == 0) {
        ae_hs_options o = {false, true, t.ltm_oe_ratio, m.green_en == 1, 0, 0, m.green_hs_pct, 0};
        o.green_bv_p = min1024(paired(m.green_bv_ramp, tf.bv));
        // Uses the count main_luminance left, so the main target has to come first: 45 of 225
        // blocks give 204.
        o.green_ratio = t.green_cnt * kUnity / kBlocks;
        o.green_q = min1024(paired(m.green_ratio_ramp, o.green_ratio));
        int32_t hs = base, w = 0;
        target_histogram_stretch(tf, h, o, &hs, &w);
        total += w;
        sum += static_cast<int64_t>(hs) * w;
        ti.flags |= kFlagHs;
    }

    // 6. Mix (no colour step on this platform).
    int32_t cwr = target_mix(tf, sum, total);

    // 7. Night scene, whatever the metering mode.
    if (m.ns_en != 0 && ti.wet_ns != 0) {
        // With the restore flag set the night step works on the luminance histogram, else on the
        // mixed-channel one.
        cwr = target_night_step(tf, h.restore ? h.y_role() : h.rgb_role(), cwr, true);
        // Zero empties the ABL history, so after the night the first ABL target is taken without
        // smoothing.
        if (ti.wet_ns == kFullNight) t.abl_prev = 0;
    }
    t.normal_target = cwr;

    // 8. De-flicker on the exposure table's indices.
    cwr = de_flicker(instance, tf, cwr);

    // 9. Customer EV ratio.
    if (m.cus_ev_en == 1 && t.in.cus_ratio != 0) {
        t.cus_cwr = ae_sat_i32((static_cast<int64_t>(cwr) * t.in.cus_ratio) >> 10);
        AE_LOG_IF(AE_LOG_TARGET, "[get_cwr] PureNormalCWR:%d, Cus_EVC_Ratio:%d, CusCWR:%d\n", cwr, t.in.cus_ratio,
                  t.cus_cwr);
        cwr = t.cus_cwr;
    }

    // 10. Final CW within the CWR range.
    cwr = ae_cwr_held(g.flow, cwr);
    t.final_cw = cwr;
    ti.prev_final_cwr = cwr;
    const int32_t avg = calc_word(s, AE_V6_S_CALC_AVG_Y);
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_cwr] FinalCW:%d, AvgWValue:%d, CWV:%d, Wet_ABL:%d, Wet_NS:%d, Wet_MT:%d, Wet_HS:%d\n", cwr, avg,
              cwv_word, ti.abl_weight, ti.wet_ns, ti.main_weight, ti.hs_weight);
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_cwr] Before face & touch AE target:%d, AvgY:%d, CWY:%d, T_ABL:%d, T_NS:%d, T_MT:%d, T_HS:%d\n", cwr,
              avg, cwv_word, t.abl_target, ti.t_ns, ti.t_mt, ti.t_hs);

    // Touch and face metering in place of the CWR.
    ae_frame_target_state& fr = t.face;
    const int32_t fdy = a.face_y.fy.meter_fdy;
    // Receives the finished normal CWR and the face luminance, and returns the target that becomes
    // the exposure CWR.
    const int32_t ft_cwr = cal_face_touch_target_v6_s(instance, cwr, fdy);
    t.ft_cwr = ft_cwr;
    fr.face_target = a.face.target.final_target;
    t.exp_cwr = ft_cwr > kCwrMax ? kCwrMax : ft_cwr;
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_cwr] Final AE Target:%d, AvgY:%d, CWY:%d, T_ABL:%d, T_NS:%d, T_MT:%d, T_HS:%d\n", t.exp_cwr, avg,
              cwv_word, t.abl_target, ti.t_ns, ti.t_mt, ti.t_hs);
    // The stable copy starts equal and may part from exp_cwr in the video, EV compensation and
    // face steps.
    t.exp_cwr_stb = t.exp_cwr;

    // 11. Face link.
    t.face_cwr = handle_fd_cwr_v6_s(instance, t.exp_cwr, cwr, fdy);

    // 12. Video, then the EV compensation on the CWR.
    get_video_cwr_v6_s(instance);
    get_ev_comp_cwr_v6_s(instance);

    // The face lock and the contrast link work on the face-step record.
    fr.exp_cwr = t.exp_cwr;
    fr.exp_cwr_stb = t.exp_cwr_stb;
    fr.face_cwr = t.face_cwr;
    // The lock and the CWR smoothing state go in by address and can be changed by the steps;
    // stability, touch, face count and EV compensation are this frame's inputs.
    const ae_face_steps_io fs = {&g.face,
                                 &fr,
                                 &a.face.lock,
                                 a.face.stable,
                                 a.face.stable2,
                                 a.touch.touch,
                                 a.face_y.area.count,
                                 a.evc.ev_comp,
                                 cwv,
                                 t.in.man_target,
                                 &a.face.cwr_smooth,
                                 fdcwr_smooth_inputs_v6_s(instance)};
    // The contrast link runs on the state the face lock left, between the two calls.
    const ae_face_link_step step = target_face_steps_begin(ae_policy_v6_s, fs);
    // The contrast link is evaluated only when the first half asks for it; otherwise 0 is handed
    // over. Calling it before target_face_steps_begin would have it read the state from before the
    // face lock.
    target_face_steps_end(ae_policy_v6_s, fs, step, step.link ? get_contrast_link_cwr_v6_s(instance) : 0);
    // Takes the results back into the target state; without these copies the lock and link would
    // affect the face record alone.
    t.exp_cwr = fr.exp_cwr;
    t.exp_cwr_stb = fr.exp_cwr_stb;
    t.face_cwr = fr.face_cwr;
    const int32_t* e = a.face_y.area.entry[0];
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_ae_target_v6_s][%d] frm:%d, CWV:%d, AE exp CWR:%d, Face CWR:%d, Nor CWR:%d, AE exp CWR(stb):%d, "
              "FDState:%d, FDNum:%d, FDY:%d, XLow:%d, XHi:%d, YLow:%d, YHi:%d\n",
              static_cast<int32_t>(instance->sensor_id), a.meter.stat_key, cwv_word, t.exp_cwr, t.face_cwr, fr.nor_cwr,
              t.exp_cwr_stb, a.face.fd_state, static_cast<int32_t>(a.face_y.area.count), fdy, e[AE_FE_X_LO],
              e[AE_FE_X_HI], e[AE_FE_Y_LO], e[AE_FE_Y_HI]);
}
