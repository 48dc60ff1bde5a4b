// What the v7_s control-point meter, its target preprocess and the LTM anchors keep in a v7_0
// instance (the v7_s platform runs on the v7_0 state). Written by the targets (targets/), read by
// the v7_s smoothing, tone curve and reports. All int32; luminances 12-bit unless a name says
// 16-bit scale, gains x1024, EV x1000.
#pragma once

#include <stdint.h>

#include "ae_stat_layout.h"

// Words per group of the control-point results: the anchors DT, MT, FP, BLD, BT, GCT and two
// spare words, so that anchors, thresholds, gains and targets lie at words 0, 8, 16 and 24 of
// the 32 words the debug record images.
#define AE_CP_GROUP 8
enum ae_cp_anchor { AE_CP_DT = 0, AE_CP_MT, AE_CP_FP, AE_CP_BLD, AE_CP_BT, AE_CP_GCT, AE_CP_ANCHORS };

// The current dynamic range's inputs: bright tone (16-bit scale), mid, dark and face luminance.
enum ae_cp_dr { AE_CP_DR_BT = 0, AE_CP_DR_MT, AE_CP_DR_DT, AE_CP_DR_FACE, AE_CP_DR_WORDS };

#define AE_LTMS_BINS 256  // bins of the frame's LTM statistic

struct ae_cntrl_meter_v7_s {
    int32_t db_fail;   // 1: the tuning has no control-point anchors; the built-in tables are used
    int32_t face;      // 1: a face is present (the face luminance is valid)
    // The group of FP is the face group: FP anchor, FT threshold, face gain and target.
    int32_t anchor[AE_CP_GROUP];
    int32_t thd[AE_CP_GROUP];
    int32_t gain[AE_CP_GROUP];
    int32_t target[AE_CP_GROUP];
    int32_t saved_thd[AE_CP_GCT];  // DT, MT, FT, BLD, BT thresholds before the colour step
    int32_t color_ev_drop;         // EV the colour step took off the mid (face: blended) threshold
    int32_t cur_dr[AE_CP_DR_WORDS];
    int32_t b2m, b2d, b2f;         // bright tone to mid, dark and face, EV x1000
    int32_t real_gain;             // the mid-tone gain that the bright tone allows
    int32_t tnc_gain;              // its share carried by the tone curve
    int32_t ltm_gain;              // its share carried by local tone mapping (gain mode 1)
    int32_t evc_gain;              // the exposure's share: CWR / CWV
    int32_t max_tone_gain, max_dark_gain, max_dgain;
    int32_t tnc_gain_lim;
    int32_t cwr;                   // the control CWR (the exposure's target)
    int32_t pure_min, process_min; // divisors of the tone limits, at least 1
    // Colour suppression of the frame.
    int32_t bv_prob, r_sup_str, g_sup_str, b_sup_str, color_sup_str;
    // The exposure target in the words the v7_0 target keeps: the normal CWR, the AE exposure CWR
    // (at most 65,535) and its stable copy; the touch EV offset (index steps, signed).
    int32_t nor_cwr, exp_cwr, exp_cwr_stb;
    int32_t touch_ev_ofs;
    int32_t bt_le, bt_se;          // the two bright-tone candidates of the frame
    // Written by the target preprocess.
    int32_t ltms_val;              // 1: the LTM histogram holds a statistic
    int32_t ltms_ratio;            // its exposure ratio, x1000
    int32_t ev_comp_gain;          // x1024, below 1024 under EV-compensation restore
    int32_t hist_cnt;              // pixels of the LTM histogram
    uint32_t ltms_hist[AE_HIST_BINS];  // the LTM statistic spread over 1,024 bins
};

#define AE_TONE_POINTS 17  // points of every tone curve (the tone curve axis)

// The tone result of a frame, as the pipe information and the debug record copy it.
struct ae_tone_curve_info {
    int32_t max_x;      // top of the tone-curve input range (the scale of the gamma lookups)
    int32_t uni_x[AE_TONE_POINTS];
    int32_t cnt_y[AE_TONE_POINTS];
    int32_t unilog2gam[AE_TONE_POINTS];
    int32_t log2gamtnc[AE_TONE_POINTS];
    int32_t ltm_y[AE_TONE_POINTS];
    int32_t anchor_g1;  // LTM anchors after gamma
    int32_t anchor_g2;
    int32_t mid;        // gamma of mid_lnr
    int32_t mid_lnr;    // mid-tone luminance times the tone gain
};

// The LTM anchors' smoothing of G1 between calls.
struct ae_ltm_anchor_v7_s {
    int32_t pre_g1;       // the blended G1 of the last call, before gamma
    int32_t blend_reset;  // 1 from init until a call sees a positive face frame count
};

#define AE_TONE_ANCHORS 6   // X0..X5, Y0..Y5
#define AE_TONE_SAMPLES 32  // curve samples before resampling
#define AE_LTM_SAMPLES 31   // Bezier samples of the LTM shoulder

// What the tone curve keeps between frames besides its result: each generation rewrites only its
// own words, the others keep what an earlier frame left.
struct ae_tone_work_v7_s {
    uint32_t dgn_gain;    // digital-gain target, x1024
    int32_t dgain_index;  // its EV x1000, negated
    int32_t anchor_x[AE_TONE_ANCHORS];
    int32_t anchor_y[AE_TONE_ANCHORS];
    int32_t curve_x[AE_TONE_SAMPLES];  // the tone curve's samples, sample 0 always (0, 0)
    int32_t curve_y[AE_TONE_SAMPLES];
    int32_t cnt[AE_TONE_POINTS];  // the working contrast curve
    int32_t tnc[AE_TONE_POINTS];  // the TNC curve: what remains of the contrast curve after LTM
    int32_t lnr_x[AE_TONE_SAMPLES];  // the linear-domain LTM samples of the LTM-first generation
    int32_t lnr_y[AE_TONE_SAMPLES];
    int32_t ltm_x[AE_LTM_SAMPLES];
    int32_t ltm_y[AE_LTM_SAMPLES];
    int32_t mid_gain, dark_gain;   // the curve's mid and dark slopes, x1024
    int32_t mt_gain, fd_mid_gain;  // the limited mid gain and its face form (0 without face)
    int32_t anchor_tone[3];        // X1, X2, X4 and Y1, Y2, Y4 after gamma
    int32_t anchor_th[3];
    int32_t tone_ev;    // EV x1000 the tone curve makes up for
    int32_t tone_gain;  // its gain, x1024
};

struct ae_tone_state_v7_s {
    ae_tone_curve_info info;
    int32_t ltm[AE_TONE_POINTS];  // the working LTM curve
    ae_ltm_anchor_v7_s anchor;
    ae_tone_work_v7_s work;
};

// The digital gain the exposure step moves from the sensor into the ISP gain, towards the tone
// curve's target.
struct ae_dgn_state_v7_s {
    int32_t idx;      // digital-gain EV applied now, x1000, negated; 0 after init
    uint32_t ratio;   // applied digital gain, x1024
    uint32_t weight;  // share of the frame's move, 0..1024
    int32_t pad;
};
