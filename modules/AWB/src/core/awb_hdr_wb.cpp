// HDR white balance: the short-exposure (SE) brightness nodes from the SE histograms, and after
// the core process the smoothing of the blended SE estimate, its conversion into the six SE
// output gains, the AI-mode node rescaling and the protection of the SE gain against the LE gain.
// Gains are Q9 triples (512 = 1.0).
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/awb_slot.h"
#include "core/awb_core_services.h"
#include "core/awb_platform_types.h"
#include "tuning/awb_tuning_view.h"

namespace {

constexpr int32_t kBins = AWB_HDR_HIST_BINS;
constexpr int32_t kMaxLevel = 4095;
constexpr int32_t kPerMille = 1000;
constexpr int32_t kSingleRatio = 100;
constexpr int32_t kUnitMidTone = 1024;
// The two values of input.window[0][1] for which hdr_wb_print_mode rescales the nodes; any other
// value makes it return with n1 and n2 as they are.
constexpr int32_t kAiModes[2] = {100, 101};
// The SE histogram buffer: histograms A, B and C of 1024 uint32 bins at these words.
constexpr int32_t kHistB = 1024;
constexpr int32_t kHistC = 7168;
// Smallest buffer accepted by hist_words: 7168 + 1024 = 8192 words, or 32768 bytes, so that the
// whole of histogram C can be read.
constexpr int32_t kHistWords = kHistC + kBins;
constexpr int32_t kFallbackShareDefault = 50;
constexpr int32_t kMinShare = 30;
constexpr int32_t kNodeSmoothPct = 90;

awb_hdrconfig_View hdr_config(const awb_core_data* core) {
    return awb_view_of<awb_hdrconfig_View>(core->sub.tuning.hdr.hdrconfig);
}

// The clamp keeps an out-of-range frame mode from indexing past the four sets of se_out; the same
// index is used for main.mode_gain.
int32_t output_set(const awb_core_data* core) {
    return awb_clamp(core->main.frame_mode, 0, AWB_HDR_OUTPUT_SETS - 1);
}

awb_gain_triple mul(awb_gain_triple a, awb_gain_triple b) {
    awb_gain_triple out;
    awb_gain_multiply(&out, a, b);
    return out;
}

// The gain the LE smoothing and output multiply by, so that SE and LE gains compare alike.
awb_gain_triple unit_gain(const awb_core_data* core) { return core->post_gain[0]; }


// Summed in 64 bits, since 1024 bins of 32-bit counts can exceed 32 bits.
int64_t hist_total(const uint32_t* h) {
    int64_t total = 0;
    for (int32_t i = 0; i < kBins; ++i) total += h[i];
    return total;
}

// Turns a histogram into a running share in per mille, rounded down. The total must be the sum of
// the same histogram: then the last bin reads 1000 and each value fits int16. An empty histogram
// gives a curve of zeros instead of a division by zero.
void cumulative(const uint32_t* h, int64_t total, int16_t* curve) {
    int64_t acc = 0;
    for (int32_t i = 0; i < kBins; ++i) {
        acc += h[i];
        curve[i] = static_cast<int16_t>(total == 0 ? 0 : acc * kPerMille / total);
    }
}

// The curve read at brightness x (0..4095), between bins x / 4 and x / 4 + 1.
int32_t curve_at(const int16_t* curve, int32_t x) {
    x = awb_clamp(x, 0, kMaxLevel);
    const int32_t bin = x / 4;
    // From 4092 up there is no bin x / 4 + 1 to read, so the last bin's value stands without
    // interpolation.
    if (x >= 4 * (kBins - 1)) return curve[kBins - 1];
    const int32_t a = curve[bin];
    const int32_t b = curve[bin + 1];
    // Linear between two bins that lie four levels apart: x = 10 falls in bin 2 with remainder 2,
    // so values 100 and 140 give 100 + 40 * 2 / 4 = 120.
    return a + (b - a) * (x % 4) / 4;
}

// Store-sized node smoothing: a new node moves 90% of the way from a non-zero previous node.
int32_t smooth_node(const awb_core_data* core, int32_t prev, int32_t next) {
    // A previous node of 0 counts as no history and the new node is taken whole. Otherwise 1000
    // followed by 2000 gives 1900.
    if (hdr_config(core).node_smooth != 1 || prev == 0) return next;
    return awb_interp_clamped(kNodeSmoothPct, 0, 100, prev, next);
}

int32_t saturate32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }

// Returns null for a missing or short buffer; both node searches then return early and leave the
// nodes of the earlier frame in place.
const uint32_t* hist_words(const void* buf, int32_t bytes) {
    if (buf == nullptr || bytes < static_cast<int32_t>(kHistWords * sizeof(uint32_t))) return nullptr;
    return static_cast<const uint32_t*>(buf);
}

}  // namespace

// Mean brightness of the brightest count samples, found by walking down from the top bin and
// taking only part of the bin where the count is reached. With 10 samples in bin 1023, 20 in bin
// 1000 and a count of 20, it averages ten of each: mean bin 1011.5, returned as 4046.
int32_t hdr_wb_top_part_mean(const uint32_t* hist, int64_t count) {
    int64_t taken = 0;
    int64_t weighted = 0;
    for (int32_t i = kBins - 1; i >= 0 && taken < count; --i) {
        // The loop condition keeps count - taken above zero, so the unsigned cast doesn't change
        // its value.
        const int64_t c = hist[i] < static_cast<uint64_t>(count - taken) ? hist[i] : count - taken;
        taken += c;
        weighted += c * i;
    }
    // Nothing is taken when the count is zero or negative or the histogram is empty; 0 is returned
    // before the division.
    if (taken == 0) return 0;
    // The factor 100 keeps two decimals of the mean bin through the integer division, and the
    // factor 4 turns bins into brightness levels.
    return static_cast<int32_t>(weighted * 100 / taken * 4 / 100);
}

// Maps the smaller of two percent ratios to the first table entry that isn't below it, giving
// 0..80. For 300, m / 100 = 3 gives octave 2, the scan starts at entry 10 and stops at entry 16
// (303). Ratios up to 100 give 0, and those above 25600 give 80.
int32_t hdr_wb_ratio_to_lv_index(int32_t a, int32_t b) {
    // 100 x 2^(i / 10), rounded: ten entries per doubling of the exposure ratio.
    static const int32_t kRatio[81] = {
        100,  107,  115,  123,  132,  141,  152,  162,  174,  187,  200,  214,  230,  246,  264,  283,  303,
        325,  348,  373,  400,  429,  459,  492,  528,  566,  606,  650,  696,  746,  800,  857,  919,  985,
        1056, 1131, 1213, 1300, 1393, 1493, 1600, 1715, 1838, 1970, 2111, 2263, 2425, 2599, 2786, 2986, 3200,
        3430, 3676, 3940, 4222, 4525, 4850, 5198, 5572, 5971, 6400, 6859, 7352, 7879, 8445, 9051, 9701, 10397,
        11143, 11943, 12800, 13719, 14703, 15759, 16890, 18102, 19401, 20794, 22286, 23886, 25600};
    const int32_t m = a < b ? a : b;
    // Stands when m / 100 is above 256; both scan bounds below then clamp to 80.
    int32_t octave = 9;
    for (int32_t k = 0; k <= 8; ++k) {
        if ((1 << k) >= m / 100) {
            octave = k;
            break;
        }
    }
    int32_t i = 10 * awb_clamp(octave - 1, 0, 8);
    // The scan may run past the octave found, because m / 100 drops the remainder: 250 reads as 2
    // and gives octave 1, yet its entry is 14 (264), beyond entry 10.
    const int32_t last = awb_clamp(10 * octave + 10, 0, 80);
    while (i < last && kRatio[i] < m) ++i;
    return i;
}

// Sets the start node n1 from histogram B. It takes the mean brightness h and a brightness g for
// the top part, measures how much of the population above h lies below g, and uses that share to
// place n1 between h and g. The intermediate values stay in the state.
void hdr_wb_get_global_turning_point(awb_core_data* core, const void* se_hist, int32_t bytes) {
    const uint32_t* words = hist_words(se_hist, bytes);
    if (core == nullptr || words == nullptr) return;
    awb_hdr_state& s = core->sub.core.hdr;
    const uint32_t* b = words + kHistB;

    s.total_b = hist_total(b);
    cumulative(b, s.total_b, s.cum_b);
    // With the full total as its count, the top-part mean is the mean of the whole histogram.
    const int32_t h = hdr_wb_top_part_mean(b, s.total_b);

    const awb_hdrconfig_View cfg = hdr_config(core);
    const int32_t p = cfg.top_share;
    int32_t m[5];
    // The shares are p / 16, p / 8, p / 4, p / 2 and p in per mille, rounded: p = 400 gives 25
    // (raised to 30), 50, 100, 200 and 400. The means in m therefore run from the narrowest,
    // brightest part to the widest.
    for (int32_t k = 0; k < 5; ++k) {
        int32_t share = ((8 >> k) + p) >> (4 - k);
        // Shares raised to the same minimum give equal means, whose zero difference then carries
        // no weight in g.
        if (share < kMinShare) share = kMinShare;
        m[k] = hdr_wb_top_part_mean(b, s.total_b * share / kPerMille);
    }
    int64_t sum_d = 0;
    int64_t sum_md = 0;
    bool all_zero = true;
    // g averages the means, each weighted by the drop that leads to it, so steep steps dominate.
    // Means 4000, 3000, 2800, 2800 and 2700 have drops 1000, 200, 0 and 100, and g = 3830000 /
    // 1300, rounded to 2946.
    for (int32_t k = 1; k < 5; ++k) {
        const int64_t d = m[k - 1] - m[k];
        if (d != 0) all_zero = false;
        sum_d += d;
        sum_md += static_cast<int64_t>(m[k]) * d;
    }
    // Differences that cancel out leave no weighted mean either: the smallest top part stands.
    const int32_t g = all_zero || sum_d == 0 ? m[4] : static_cast<int32_t>((sum_md + sum_d / 2) / sum_d);

    const int32_t low = curve_at(s.cum_b, h);
    const int32_t high = curve_at(s.cum_b, g);
    if (low >= kPerMille) {
        core->log(core->log_enable, "[%d][%s] incorrect low_perc result!!\n", core->log_sensor,
                  "hdr_wb_get_global_turning_point");
    }
    // The part of the population above h that lies between h and g, in per mille: low 600 and high
    // 900 give 300 * 1000 / 400 = 750. When low reaches 1000 nothing is left above h and the
    // divisor would be 0, so O reads 0.
    const int32_t o = low >= kPerMille ? 0 : (high - low) * kPerMille / (kPerMille - low);
    int32_t n1 = awb_interp_clamped(o, cfg.o_knot[0], cfg.o_knot[1], h, g);
    if (n1 > kMaxLevel) n1 = kMaxLevel;
    // The previous node is whatever s.n1 holds now, including any change made by hdr_wb_print_mode
    // or hdr_wb_protect since the last call.
    s.n1 = smooth_node(core, s.n1, n1);
    s.tp_h = h;
    s.tp_g = g;
    s.tp_low = low;
    s.tp_high = high;
    s.tp_o = o;
}

// Sets the stop node n2 and the AAHO ratio. It reads s.n1, so hdr_wb_get_global_turning_point has
// to run first on the same buffer. A ratio other than 100 takes n2 from the filled bins of
// histogram C; a ratio of 100 looks for a peak in histogram B above n1.
void hdr_wb_search_se_stop_point(awb_core_data* core, const void* se_hist, int32_t bytes, int32_t mid_tone_gain) {
    static const char kFn[] = "hdr_wb_search_se_stop_point";
    const uint32_t* words = hist_words(se_hist, bytes);
    if (core == nullptr || words == nullptr) return;
    awb_hdr_state& s = core->sub.core.hdr;
    const awb_frame_input& in = core->sub.core.input;
    const uint32_t* b = words + kHistB;
    const uint32_t* c = words + kHistC;

    int32_t ratio = in.window[0][0];
    if (ratio < kSingleRatio) {
        core->log(core->log_enable, "[%d][%s] u4HdrRatio = %d!!\n", core->log_sensor, kFn, ratio);
        // Raising a low ratio to exactly 100 also selects the peak search below instead of the
        // histogram C path.
        ratio = kSingleRatio;
    }
    if (mid_tone_gain < kUnitMidTone) {
        core->log(core->log_enable, "[%d][%s] ae_mid_tone_gain = %d!!\n", core->log_sensor, kFn, mid_tone_gain);
    }

    // f is the brightness step that one bin of histogram C stands for in the node scale. A ratio
    // of 400 gives 256 with vhdr_en set and 16 without.
    const int64_t f = s.vhdr_en == 1 ? static_cast<int64_t>(ratio) * 65536 / 102400
                                     : static_cast<int64_t>(ratio) * 4096 / 102400;
    int64_t b0 = 0;
    // The first bin whose brightness reaches 4096: f = 16 gives bin 256.
    if ((s.vhdr_en == 1 && f >= 1) || (s.vhdr_en == 0 && s.se_hdr_en == 1 && ratio >= 25)) b0 = f == 0 ? 0 : 4096 / f;
    if (b0 > kBins) b0 = kBins;
    int64_t bin = b0;
    // The scan for a filled bin is left out when f is 4, since b0 is then 1024 and already past
    // the last bin.
    if (b0 == 0 || f > 4) {
        bin = b0;
        while (bin < kBins && c[bin] == 0) ++bin;
    }
    int32_t n2 = s.n2;
    if (ratio != kSingleRatio) {
        // The node is the upper edge of the bin found: f = 16 and bin 300 give 16 * 301 = 4816.
        // With no filled bin, n2 becomes 4096.
        n2 = bin >= kBins ? 4096 : saturate32(f * (bin + 1));
    } else {
        // Peak search down from the top; bin 0 has no lower neighbour, so the search stops at 1.
        const int32_t floor_bin = s.n1 / 4 - 1;
        const int32_t lowest = floor_bin + 1 > 1 ? floor_bin + 1 : 1;
        int32_t peak = -1;
        // Starts one below the last bin because the test reads the bin above as well. The lower
        // bound n1 / 4 keeps the search out of the range below the start node.
        for (int32_t i = kBins - 2; i >= lowest; --i) {
            // A peak must hold more than both neighbours together. The sum is formed in 64 bits so
            // that two large counts can't wrap.
            if (static_cast<int64_t>(b[i - 1]) + b[i + 1] < b[i]) {
                peak = i;
                break;
            }
        }
        // Without a peak the bin just below n1 is taken, which makes n2 no larger than n1 and so
        // leads into the top-share fallback.
        if (peak < 0) peak = floor_bin >= kBins - 2 ? kBins - 2 : (floor_bin < 0 ? 0 : floor_bin);
        n2 = 4 * peak;
        // The stop node has to lie above the start node. Otherwise it becomes the mean of the
        // brightest part of histogram B, 50 per mille (5%) when the tuning holds 0.
        if (n2 <= s.n1) {
            int32_t share = hdr_config(core).fallback_share;
            if (share == 0) share = kFallbackShareDefault;
            n2 = hdr_wb_top_part_mean(b, hist_total(b) * share / kPerMille);
        }
    }
    if (in.window[0][1] == kAiModes[0]) {
        core->log(core->log_enable, "[HDR WB] AI shift ratio = %d, N1 = %d, N2 = %d\n", s.ai_shift_ratio, s.n1, n2);
    }
    s.n2 = smooth_node(core, s.n2, n2);

    s.total_c = hist_total(c);
    cumulative(c, s.total_c, s.cum_c);
    int64_t top = 0;
    int32_t p = 0;
    // p counts the bins passed from the top of histogram C before more than 1% of its samples is
    // collected. An empty histogram never passes the test and leaves p at 0.
    for (int32_t i = kBins - 1; i >= 0; --i) {
        top += c[i];
        if (top > s.total_c / 100) {
            p = kBins - 1 - i;
            break;
        }
    }
    const int64_t aao = in.aao_value;
    // In percent of aao_value: f = 16, p = 23 and a value of 96 give 384 * 100 / 96 = 400. A zero
    // aao_value gives 0, which hdr_wb_ratio_to_lv_index maps to index 0.
    s.aaho_ratio = aao == 0 ? 0 : saturate32((f + f * p) * 100 / aao);
}

// Makes the SE path start from the LE result: both SE outputs of the current set and two of the
// blended gains are overwritten, while blended.target_no_pref keeps its value.
void hdr_wb_copy_se_output(awb_core_data* core) {
    if (core == nullptr) return;
    awb_hdr_state& s = core->sub.core.hdr;
    const int32_t set = output_set(core);
    s.se_out[set][0] = core->main.mode_gain[set][0];
    s.se_out[set][1] = core->main.mode_gain[set][1];
    s.blended.target = core->sub.core.target.target;
    s.blended.stat_gain = core->sub.core.target.stat_gain;
}

// Moves the current set's SE gains from their last output toward the blended target, by speed when
// smoothing is enabled and by scene LV otherwise. se_out is both the history and the result, so a
// second call in one frame would move the gains again.
void hdr_wb_smooth_se_gain(awb_core_data* core) {
    if (core == nullptr) return;
    awb_hdr_state& s = core->sub.core.hdr;
    awb_main_state& m = core->main;
    const awb_nvram_layout& nv = core->sub.tuning.nvram;
    const int32_t set = output_set(core);
    // Without an SE estimate of its own the SE path follows the LE estimate.
    if (s.se_valid == 0) {
        s.blended.target = core->sub.core.target.target;
        s.blended.target_no_pref = core->sub.core.target.target_no_pref;
        s.blended.stat_gain = core->sub.core.target.stat_gain;
    }
    // An output set that never had an SE gain starts from its LE gain, not from zero.
    const awb_gain_triple& first = s.se_out[set][0];
    if (first.r == 0 && first.g == 0 && first.b == 0) {
        s.se_out[set][0] = m.mode_gain[set][0];
        s.se_out[set][1] = m.mode_gain[set][1];
    }
    const awb_gain_triple target = s.blended.target;
    const awb_gain_triple target2 = s.blended.target_no_pref;
    const awb_gain_triple prev = s.se_out[set][0];
    const awb_gain_triple prev2 = s.se_out[set][1];
    const int32_t state = core->sub.core.core_state;
    awb_gain_triple final_gain = target;
    awb_gain_triple final2 = target2;

    if (core->sub.core.input.smooth_enable != 0) {
        const awb_gain_triple p = mul(prev, unit_gain(core));
        const awb_gain_triple t = mul(target, unit_gain(core));
        // Squared distance over R and B alone: differences of 6 and 8 give 100, which is compared
        // with a threshold that must therefore be a squared value too.
        const int64_t diff64 = static_cast<int64_t>(p.r - t.r) * (p.r - t.r) + static_cast<int64_t>(p.b - t.b) * (p.b - t.b);
        const int32_t diff = diff64 > INT32_MAX ? INT32_MAX : static_cast<int32_t>(diff64);
        const int32_t thr = awb_view_of<awb_convergency_View>(nv.convergency).stable_thr;
        // When stable, final_gain and final2 keep the full target they were initialised with, so a
        // difference within the threshold is closed in one step.
        s.se_stable = diff <= thr ? 1 : 0;
        if (s.se_stable == 0) {
            const bool min_step = awb_view_of<awb_convergency_View>(nv.convergency).min_step == 1;
            final_gain = awb_gain_approach(prev, target, m.speed, min_step);
            final2 = awb_gain_approach(prev2, target2, m.speed, min_step);
        }
        core->log(core->log_enable,
                  "[%d] [SMOOTH]HDR State %d Scenario %d  AwbStable %d  Diff %d  StableThr %d  Speed %d Target %3d "
                  "%3d %3d  Prev %3d %3d %3d  Final %3d %3d %3d",
                  core->log_sensor, state, set, s.se_stable, diff, thr, m.speed, target.r, target.g, target.b, prev.r,
                  prev.g, prev.b, final_gain.r, final_gain.g, final_gain.b);
    } else {
        const awb_oneshot_View oneshot = awb_view_of<awb_oneshot_View>(nv.oneshot);
        const int32_t enable = oneshot.enable;
        const int32_t lo = oneshot.lv_low;
        const int32_t hi = oneshot.lv_high;
        // In the one-shot case the scene LV decides how far to move: the previous gain at lv_low,
        // the target at lv_high, halfway for LV 60 between 40 and 80. After a mode change or with
        // strobe the history isn't used and the target is taken whole.
        if (enable != 0 && core->mode_changed == 0 && m.strobe == 0) {
            awb_interp_gain_clamped(&final_gain, m.lv, lo, hi, prev, target);
            awb_interp_gain_clamped(&final2, m.lv, lo, hi, prev2, target2);
        }
        core->log(core->log_enable,
                  "[%d] [ONESHOT]HDR State %d Scenario %d  SmoothEn %d  ModeChange %d  StrobeFired %d  LV %d  ThrL "
                  "%d  ThrH %d Target %3d %3d %3d  Prev %3d %3d %3d  Final %3d %3d %3d",
                  core->log_sensor, state, set, enable, core->mode_changed, m.strobe, m.lv, lo, hi, target.r, target.g,
                  target.b, prev.r, prev.g, prev.b, final_gain.r, final_gain.g, final_gain.b);
    }
    // The flag counts for one call only, and it is cleared on the smoothing path too, so code that
    // needs it must read it before this point.
    core->mode_changed = 0;
    s.se_out[set][0] = final_gain;
    s.se_out[set][1] = final2;
}

// Gathers smoothed gain, statistic gain, target and second smoothed gain, in that order, for
// awb_convert_output_gains. out must have room for six triples; its first four are kept for the
// debug information.
void hdr_wb_convert_se_gain(awb_core_data* core, int32_t mode, awb_gain_triple out[6]) {
    if (core == nullptr || out == nullptr) return;
    awb_hdr_state& s = core->sub.core.hdr;
    const int32_t set = output_set(core);
    awb_gain_triple a = s.se_out[set][0];
    awb_gain_triple b = s.blended.stat_gain;
    awb_gain_triple c = s.blended.target;
    awb_gain_triple d = s.se_out[set][1];
    if (mode == 1) {
        const awb_gain_triple u = unit_gain(core);
        a = mul(a, u);
        b = mul(b, u);
        c = mul(c, u);
        d = mul(d, u);
    } else {
        // Outside mode 1 no post gain is applied, and the smoothed gain takes the place of the
        // statistic gain.
        b = a;
    }
    const awb_gain_triple in[4] = {a, b, c, d};
    awb_convert_output_gains(core, core->main.rwb != 0, in, out, s.debug_first);
    for (int i = 0; i < 4; ++i) s.debug_out[i] = out[i];
}

// Besides logging, this rescales both nodes in place for the two AI modes. Every call multiplies
// again, so it belongs once after the nodes are set.
void hdr_wb_print_mode(awb_core_data* core) {
    if (core == nullptr) return;
    awb_hdr_state& s = core->sub.core.hdr;
    const int32_t hdr_mode = core->sub.core.input.window[0][1];
    const int32_t ratio = core->sub.core.input.window[0][0];
    if (hdr_mode != kAiModes[0] && hdr_mode != kAiModes[1]) return;
    // A ratio of 400 gives 400, which turns a node of 1000 into 4000; a ratio of 1600 gives 100
    // and changes nothing. A zero ratio is treated as 100 as well.
    s.ai_shift_ratio = ratio == 0 ? 100 : 160000 / ratio;
    s.n1 = saturate32(static_cast<int64_t>(s.ai_shift_ratio) * s.n1 / 100);
    s.n2 = saturate32(static_cast<int64_t>(s.ai_shift_ratio) * s.n2 / 100);
    core->log(core->log_enable, "[%d][HDR WB] HDR Mode = %d, AI shift ratio = %d, N1 = %d, N2 = %d\n",
              core->log_sensor, hdr_mode, s.ai_shift_ratio, s.n1, s.n2);
}

namespace {

// Per-channel slope of the SE gain over the node span, Q10 of a gain unit per brightness level.
void slopes_of(int32_t n1, int32_t n2, const awb_gain_triple& le, const awb_gain_triple& se, int32_t slope[3]) {
    slope[0] = slope[1] = slope[2] = 0;
    // Equal nodes have no span to divide by, so the slopes stay 0 and hdr_wb_protect finds nothing
    // to limit.
    if (n2 == n1) return;
    // The nodes follow the host's HDR ratio and the gains any tuning: the span and the gain
    // differences are formed in 64 bits (the product stays below 2^55).
    const int64_t k = (int64_t{1} << 22) / (static_cast<int64_t>(n2) - n1);
    const int32_t l[3] = {le.r, le.g, le.b};
    const int32_t v[3] = {se.r, se.g, se.b};
    for (int i = 0; i < 3; ++i) {
        const int64_t p = (static_cast<int64_t>(v[i]) - l[i]) * k;
        // The magnitude is shifted and the sign put back afterwards, so both signs round toward
        // zero: -1500 gives -1, where shifting it directly would give -2.
        const int64_t mag = (p < 0 ? -p : p) >> 10;
        const int64_t sgn = p < 0 ? -mag : mag;
        slope[i] = sgn > INT32_MAX ? INT32_MAX : (sgn < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sgn));
    }
}

int32_t span_for(int64_t delta, int64_t u) {
    // A zero limit has no span: the division reads as 0.
    return saturate32(awb_div_round_long(delta * 1024, u));
}

}  // namespace

// Limits how steeply the gain changes between the nodes. Mode 2 pulls the SE gain toward the LE
// gain, mode 1 moves the start node n1, and other modes only report the slopes. se_gain and slope
// are updated in place for the caller.
void hdr_wb_protect(awb_core_data* core, const awb_gain_triple* le_gain, awb_gain_triple* se_gain, int32_t slope[3]) {
    if (core == nullptr || le_gain == nullptr || se_gain == nullptr || slope == nullptr) return;
    awb_hdr_state& s = core->sub.core.hdr;
    const awb_gain_triple& l = *le_gain;
    awb_gain_triple& g = *se_gain;
    s.protect_flag = 0;
    slopes_of(s.n1, s.n2, l, g, slope);
    if (s.n1 == s.n2) core->log(core->log_enable, "[Error][%d]HDR  start node = stop node", core->log_sensor);

    int32_t lo = slope[0], hi = slope[0];
    for (int i = 1; i < 3; ++i) {
        if (slope[i] < lo) lo = slope[i];
        if (slope[i] > hi) hi = slope[i];
    }
    const int64_t mag = std::llabs(static_cast<int64_t>(lo));
    const int64_t mag2 = std::llabs(static_cast<int64_t>(hi));
    const awb_hdrconfig_View cfg = hdr_config(core);
    const int32_t f = cfg.protect_limit;
    const int32_t mode = cfg.protect_mode;

    if (mode == 2) {
        // Scales each channel's distance from the LE gain by f / by, one factor for all channels.
        // With f = 1000, by = 2000, LE 512 and SE 1024, the new SE gain is 768. The callers pass
        // the strictly larger magnitude, so the divisor is at least 1.
        auto limit = [&](int64_t by, const char* before, const char* after) {
            core->log(core->log_enable, before, core->log_sensor, g.r, g.g, g.b);
            int32_t* sc[3] = {&g.r, &g.g, &g.b};
            const int32_t lc[3] = {l.r, l.g, l.b};
            for (int i = 0; i < 3; ++i) {
                if (slope[i] == 0) continue;
                *sc[i] = saturate32(lc[i] + (static_cast<int64_t>(*sc[i]) - lc[i]) * f / by);
            }
            s.protect_flag = 1;
            core->log(core->log_enable, after, core->log_sensor, g.r, g.g, g.b);
        };
        if (mag < mag2 && f < mag2) {
            limit(mag2, "[%d]HDR protect_2 limiit in positive maximum,original SE gain %d %d %d",
                  "[%d]HDR protect_2 limiit in positive maximum,new SE gain %d %d %d");
        } else if (mag2 < mag && f < mag) {
            limit(mag, "[%d]HDR protect_2 limiit in positive minimum,original SE gain %d %d %d",
                  "[%d]HDR protect_2 limiit in positive minimum,new SE gain %d %d %d");
        }
    } else if (mode == 1) {
        const int64_t u = static_cast<int64_t>(f) * 1024;
        const int64_t dl[3] = {static_cast<int64_t>(g.r) - l.r, static_cast<int64_t>(g.g) - l.g,
                               static_cast<int64_t>(g.b) - l.b};
        // When two channels share the extreme slope, this order decides which one's gain
        // difference is used.
        constexpr int kOrder[3] = {0, 2, 1};  // R, B, G
        auto pick = [&](int32_t want) {
            for (int i : kOrder) {
                if (slope[i] == want) return i;
            }
            return 0;
        };
        int32_t v = 0;
        const char* line = nullptr;
        if (mag < mag2 && f < mag2 && hi > 0) {
            v = span_for(dl[pick(hi)], u);
            line = "[%d]HDR protect_1 limiit in positive maximum,original start = %d new start = %d";
        } else if (mag2 < mag && f < mag && lo < 0) {
            v = span_for(-dl[pick(lo)], u);
            line = "[%d]HDR protect_1 limiit in negative minimum,original start = %d new start = %d";
        }
        if (line != nullptr) {
            const int32_t before = s.n1;
            // The clamp lets the start node move down but never above its old place or below 0.
            s.n1 = awb_clamp(saturate32(static_cast<int64_t>(s.n2) - v), 0, s.n1);
            s.protect_flag = 1;
            core->log(core->log_enable, line, core->log_sensor, before, s.n1);
        }
    }
    if (s.protect_flag != 0) {
        // The gains or the start node have changed, so the slopes are formed again. protected_gain
        // is written only when a limit was applied and otherwise keeps its earlier value.
        slopes_of(s.n1, s.n2, l, g, slope);
        s.protected_gain = g;
    }
    for (int i = 0; i < 3; ++i) s.slope[i] = slope[i];
}
