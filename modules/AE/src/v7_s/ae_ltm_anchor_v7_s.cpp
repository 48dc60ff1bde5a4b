// LTM anchors and LTM curve of platform v7_s. G1 marks the end of the curve's linear toe, G2 and
// the top input shape its shoulder; both come from a luminance histogram (the LTM statistic when
// the frame has one), G1 follows a face and is smoothed over frames while one was seen lately.
#include "ae_cntrl_meter_v7_s.h"
#include "ae_cp_hists_v7_s.h"
#include "ae_ev_comp_v7_s.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_math.h"
#include "ae_property.h"
#include "ae_targets_v7_0.h"
#include "ae_tone_math_v7_s.h"

namespace {

// Shares in thousandths of the pixels, in ascending order as get_glb_anchor_axis needs; the last
// one, 1000, makes its fourth mean that of the whole histogram.
constexpr int32_t kSubPerc[4] = {250, 500, 750, 1000};
// The G1 blend weight (per cent of the new value) over the face frame count.
constexpr int32_t kBlendCnt[3] = {0, 50, 105};
constexpr int32_t kBlendPct[3] = {40, 20, 5};
// These bins still pass through linear_anchor, so they scale with gain and ratio like measured
// ones.
constexpr int32_t kNoHistG1 = 128, kNoHistG2 = 512;  // anchor bins without a histogram
constexpr int32_t kYMax = 4095;

// A histogram position (bin) as a luminance on the tone range: x 64 and the tone gain (x1024),
// the exposure ratio (x1000) and the EV-compensation gain (x1024), at most 4095.
int32_t linear_anchor(int32_t gain, int32_t bin, int32_t ratio, int32_t ev_comp_gain) {
    // With gain 1024, bin 10, ratio 500 and EV gain 1024 this gives 640, then 320, then 320. The
    // product is taken in 64 bits and capped only at the end, so a step in between may exceed
    // 4095.
    const int64_t g = (static_cast<int64_t>(gain) * 64 * bin) >> 10;
    const int64_t r = g * ratio / 1000;
    const uint64_t e = (static_cast<uint64_t>(static_cast<uint32_t>(r)) * static_cast<uint32_t>(ev_comp_gain)) >> 10;
    return e > static_cast<uint64_t>(kYMax) ? kYMax : static_cast<int32_t>(e);
}

// Per cent of the new G1 for face frame count n: 100 when there is nothing to smooth against, then
// falling, so that G1 moves more slowly the longer the count has run.
int32_t blend_ratio(ae_ltm_anchor_v7_s& a, int32_t n) {
    if (n < 1) return 100;
    // The flag is used up only once n reaches 1. While n is below 1 it stays pending, and the
    // first counted frame then takes its G1 whole instead of mixing in an old one.
    if (a.blend_reset) {
        a.blend_reset = 0;
        return 100;
    }
    // From 105 on the weight stays at 5; below that the two segments meet at 50 with 20. A count
    // of 25 lies halfway along the first segment and gives 30.
    if (n > kBlendCnt[2] - 1) return kBlendPct[2];
    const int seg = n <= kBlendCnt[1] ? 0 : 1;
    return interpo_one_seg_lin(kBlendCnt[seg], kBlendCnt[seg + 1], kBlendPct[seg], kBlendPct[seg + 1], n);
}

}  // namespace

// Reduces a histogram to one bin position. It takes the mean bin of the first 25, 50, 75 and 100
// per cent of the pixels (with kSubPerc), counted from the dark or the bright end, then averages
// these means, weighting each by its distance to its neighbour. The shares must ascend, since the
// walk goes through the bins once and never returns to a smaller target.
int32_t get_glb_anchor_axis(const uint32_t* hist, const int32_t* sub_perc, int32_t from_bright) {
    const bool bright = (from_bright & 1) != 0;
    uint32_t total = 0;  // the pixel count, wrapping as a 32-bit sum
    for (uint32_t i = 0; i < AE_HIST_BINS; ++i) total += hist[i];
    uint32_t target[4];
    for (int k = 0; k < 4; ++k) target[k] = static_cast<uint32_t>(static_cast<int64_t>(sub_perc[k]) * total / 1000);
    int32_t avg[4] = {0, 0, 0, 0};
    uint64_t passed = 0, moment = 0;
    int k = 0;
    for (uint32_t step = 0; step < AE_HIST_BINS && k < 4; ++step) {
        const uint32_t j = bright ? AE_HIST_BINS - 1 - step : step;
        const uint32_t c = hist[j];
        // One bin can complete several shares, hence the loop. Only the pixels still lacking are
        // taken from it: with 100 pixels in bin 10 and 100 in bin 20, the 75 per cent share is 150
        // pixels and its mean (1000 + 50 * 20) / 150 = 13. A share of 0 pixels keeps mean 0, which
        // also avoids dividing by zero.
        while (k < 4 && target[k] <= passed + c) {
            if (target[k] != 0) avg[k] = static_cast<int32_t>((moment + (target[k] - passed) * j) / target[k]);
            ++k;
        }
        moment += static_cast<uint64_t>(j) * c;
        passed += c;
    }
    AE_LOG_IF(AE_LOG_TARGET, "[get_glb_anchor_axis] is_from_bright:%d,SUB_perc:%d/%d/%d/%d,avg:%d/%d/%d/%d",
              from_bright & 1, sub_perc[0], sub_perc[1], sub_perc[2], sub_perc[3], avg[0], avg[1], avg[2], avg[3]);
    // Each gap between neighbouring means weights the larger mean of the pair. Means 10, 20, 40,
    // 80 from the dark end give (10 * 20 + 20 * 40 + 40 * 80) / 70 = 60; the bright branch mirrors
    // the signs because its means normally fall.
    const int64_t a0 = avg[0], a1 = avg[1], a2 = avg[2], a3 = avg[3];
    int64_t num, den;
    if (bright) {
        num = (a0 - a1) * a0 + (a1 - a2) * a1 + (a2 - a3) * a2;
        den = a0 - a3;
    } else {
        num = (a1 - a0) * a1 + (a2 - a1) * a2 + (a3 - a2) * a3;
        den = a3 - a0;
    }
    // The first and last mean coincide, as when all pixels share one bin; an empty histogram ends
    // here too and returns 0.
    if (den == 0) return avg[3];
    return static_cast<int32_t>(static_cast<uint64_t>(num) / static_cast<uint64_t>(den));
}

// The top input of the LTM curve, on the same gamma axis as G1 and G2. In gain mode 1 the LTM gain
// lowers it, so that input times gain ends at 4095: a gain of 2048 gives 2047 before ae_gamma_on.
// A gain of 0 gives 0 instead of a division by zero.
int32_t get_le_max(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const int32_t max_x = s.nb.v7_s.tone.info.max_x;
    if (instance->props[AE_PROP_GAIN_MODE].current == 1) {
        const uint32_t ltm_gain = static_cast<uint32_t>(s.nb.v7_s.cntrl.ltm_gain);
        const uint32_t le = ltm_gain == 0 ? 0 : 4095u * 1024u / ltm_gain;
        const int32_t le_max = ae_gamma_on(static_cast<int32_t>(le), max_x);
        AE_LOG_IF(AE_LOG_TARGET, "[get_le_max] sta_gct(max_x): %d, le_max: %d ,ltm_gain:%d", max_x, le_max,
                  s.nb.v7_s.cntrl.ltm_gain);
        return le_max;
    }
    const int32_t le_max = ae_gamma_on(kYMax, max_x);
    AE_LOG_IF(AE_LOG_TARGET, "[get_le_max] sta_gct(max_x): %d, le_max: %d ", max_x, le_max);
    return le_max;
}

// Measures G1 and G2 and leaves them in tone.info, where get_unit_gama_LTMC_V0_v7_s reads them, so
// this has to run before the curve is built. It depends on max_x and the control-point results
// already being set, and it advances the G1 history on every call.
void get_unit_LTMC_anchor_v7_s(int32_t gain, ae_algo_data* instance, int32_t ratio, int32_t use_bld) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    ae_tone_state_v7_s& tone = s.nb.v7_s.tone;
    int32_t hist_g1 = kNoHistG1, hist_g2 = kNoHistG2;
    ae_cp_hists h;
    const uint32_t* bins = nullptr;
    // The LTM statistic brings its own exposure ratio, which replaces the caller's so that bins
    // and ratio belong together.
    if (cp.ltms_val) {
        bins = cp.ltms_hist;
        ratio = cp.ltms_ratio;
        AE_LOG_IF(AE_LOG_TARGET, "[get_unit_LTMC_anchor_v7_s] using ltms");
    } else if (load_cp_hists(instance, &h)) {
        // A histogram needs a count of at least 2 to be used. The short-exposure mix histogram
        // comes first, but gives way to the Y histogram when the restore check is not 0.
        if (h.se_mix_cnt >= 2 && check_evc_restore_v7_s(instance) == 0) {
            bins = h.se_mix;
            AE_LOG_IF(AE_LOG_TARGET, "[get_unit_LTMC_anchor_v7_s] using hist_rgb_se");
        } else if (h.se_y_cnt >= 2) {
            bins = h.se_y;
            AE_LOG_IF(AE_LOG_TARGET, "[get_unit_LTMC_anchor_v7_s] using hist_y_se");
        }
    }
    if (bins != nullptr) {
        hist_g1 = get_glb_anchor_axis(bins, kSubPerc, 0);
        hist_g2 = get_glb_anchor_axis(bins, kSubPerc, 1);
    } else {
        AE_LOG("[get_unit_LTMC_anchor_v7_s] Warning, no match hist\n");
    }

    int32_t ori_g1 = linear_anchor(gain, hist_g1, ratio, cp.ev_comp_gain);
    const int32_t g2 = linear_anchor(gain, hist_g2, ratio, cp.ev_comp_gain);
    // With a face, G1 comes from a control-point anchor and the histogram's G1 serves the log
    // only; G2 stays with the histogram.
    if (cp.face) ori_g1 = use_bld == 1 ? cp.anchor[AE_CP_BLD] : cp.anchor[AE_CP_FP];

    const int32_t n = s.nb.v7_s.face_hold_cnt;
    const int32_t t = blend_ratio(tone.anchor, n);
    const int32_t pre_g1 = tone.anchor.pre_g1;
    // At 30 per cent, a new G1 of 1000 and a previous one of 600 give (30000 + 42000) / 100 = 720.
    const uint32_t bld_g1 = (static_cast<uint32_t>(t) * static_cast<uint32_t>(ori_g1) +
                             static_cast<uint32_t>(pre_g1) * static_cast<uint32_t>(100 - t)) / 100u;
    AE_LOG_IF(AE_LOG_TARGET, "[get_bld_lnr_g1] face_frame_count:%d,ltm_bld_ratio:%d,pre_g1:%d,ori_g1:%d,bld_g1:%d\n", n,
              t, pre_g1, ori_g1, static_cast<int32_t>(bld_g1));
    // The history is kept before gamma, face offset and cap, so none of these builds up from frame
    // to frame.
    tone.anchor.pre_g1 = static_cast<int32_t>(bld_g1);

    const int32_t max_x = tone.info.max_x;
    int32_t g1 = ae_gamma_on(static_cast<int32_t>(bld_g1), max_x);
    // The offset shrinks as max_x grows: 200 at 4095, 100 at 8190.
    if (cp.face && use_bld == 0 && max_x != 0) g1 += 819000 / max_x;
    const int32_t le_max = get_le_max(instance);
    // Without a face the toe may reach at most half of the top input; a face anchor is exempt from
    // this cap.
    if (!cp.face && g1 > le_max / 2) g1 = le_max / 2;
    tone.info.anchor_g1 = g1;
    tone.info.anchor_g2 = ae_gamma_on(g2, max_x);
    AE_LOG_IF(AE_LOG_TARGET, "[get_unit_LTMC_anchor_v7_s] hist_G1:%d,Anchor_G1:%d,hist_G2:%d,Anchor_G2:%d,hdr_ratio:%d\n",
              hist_g1, g1, hist_g2, tone.info.anchor_g2, ratio);
}

// Builds the curve in ltm from the anchors in tone.info. The caller provides AE_TONE_POINTS
// entries for ltm and 31 each for x_samples and y_samples, which keep the raw Bezier samples.
void get_unit_gama_LTMC_V0_v7_s(int32_t le_max, ae_algo_data* instance, int32_t* ltm, int32_t* x_samples,
                                int32_t* y_samples) {
    const ae_tone_curve_info& info = v7_0_state(instance)->nb.v7_s.tone.info;
    const int32_t g1 = info.anchor_g1;
    // G2 is never left below le_max, so the shoulder does not bend before the top input.
    const int32_t g2 = info.anchor_g2 > le_max ? info.anchor_g2 : le_max;
    // The stretch that takes le_max to 4096 (x1024); 64-bit products, as a small le_max makes it large.
    const int64_t s = le_max == 0 ? 0 : 4194304 / le_max;
    // For le_max 2048 the stretch is 2048, which takes a G1 of 500 to 1000.
    const int64_t y1 = (s * g1) >> 10, y2 = (s * g2) >> 10;
    const int32_t cy1 = y1 > kYMax ? kYMax : static_cast<int32_t>(y1 < INT32_MIN ? INT32_MIN : y1);
    const int32_t cy2 = y2 > kYMax ? kYMax : static_cast<int32_t>(y2 < INT32_MIN ? INT32_MIN : y2);
    AE_LOG_IF(AE_LOG_TARGET, "[get_unit_gama_LTMC_V0_v7_s] anchorX gama %d %d %d %d \n", 0, g1, g2, kYMax);
    AE_LOG_IF(AE_LOG_TARGET, "[get_unit_gama_LTMC_V0_v7_s] anchorY gama %d %d %d %d \n", 0, cy1, cy2, kYMax);
    constexpr int32_t kSamples = 31;
    const int32_t px[4] = {0, g1, g2, kYMax};
    const int32_t py[4] = {0, cy1, cy2, kYMax};
    gen_bezier_curve(px, 4, x_samples, kSamples);
    gen_bezier_curve(py, 4, y_samples, kSamples);

    // The inner anchors steer a Bezier curve rather than lie on it, so the height at G1 is read
    // back from the samples; outside 0..4095 the end value is used.
    int32_t g1_y = 0;
    if (g1 >= kYMax) {
        g1_y = kYMax;
    } else if (g1 > 0) {
        ae_resample_polyline(x_samples, y_samples, kSamples, &g1, 1, &g1_y);
    }
    AE_LOG_IF(AE_LOG_TARGET, "[get_unit_gama_LTMC_V0_v7_s] gama ltm_g1_y %d \n", g1_y);

    // A linear toe from (0, 0) to (G1, its curve value), then the Bezier shape squeezed into the rest.
    int32_t px32[kSamples + 1];
    int32_t py32[kSamples + 1];
    px32[0] = 0;
    py32[0] = 0;
    for (int32_t i = 0; i < kSamples; ++i) {
        // The shift divides by 4096: with G1 at 1000, a sample at 2048 lands on 1000 + 1547 =
        // 2547, and one at 4095 on 4094. A sample at 0 falls on G1, where the toe ends.
        px32[1 + i] = g1 + ((x_samples[i] * (kYMax - g1)) >> 12);
        py32[1 + i] = g1_y + ((y_samples[i] * (kYMax - g1_y)) >> 12);
    }
    ae_resample_polyline(px32, py32, kSamples + 1, ae_tone_axis, AE_TONE_POINTS, ltm);
}
