// The metering targets' state records, which a platform's state holds as members (v7_0's and
// v6_s's alike): the target-information block (the scene measures, the target's steps, the
// histogram stretch, the de-flicker summary and the probability record, in the order the reports
// copy them), the de-flicker record and the two flicker detectors. Written by the targets, read by
// the platforms' reports and convergence. All int32; units as in the platform: luminances 12-bit,
// EV x1000, probabilities and gains x1024 unless a name says per cent or per mille.
#pragma once

#include <stdint.h>

#include "ae_frame_items.h"
#include "ae_hist_ring.h"
#include "ae_target_prob.h"

#define AE_SAT_BINS 1024  // saturation histogram bins (saturation 0..1023)

// The colour detection of the scene measures: saturation of the mixed, R-, G- and B-dominant
// blocks (0..1023) and their weighted saturation histograms, in that order.
struct ae_color_state {
    int32_t sat[4];                   // mix_sat, r_sat, g_sat, b_sat
    uint32_t hist[4][AE_SAT_BINS];
    int32_t weight_sum;               // block weights summed
    uint8_t rest[28];
};

// The saturation bins the four colour histograms may hold non-zero (bit b of word k: bin 64k + b),
// kept beside the histograms so that a frame clears and scans only the bins the last one counted.
// all: any bin may be non-zero (the histograms were written from elsewhere, as a restored debug
// block writes them); the next frame clears them whole.
struct ae_color_marks {
    uint64_t bins[AE_SAT_BINS / 64];
    int32_t all;
    int32_t reserved;
};

// The histogram-stretch values: per tone (dark, mid, bright) its luminance, threshold, gain and
// target, the measures they came from, and the final gain and target.
struct ae_hs_values {
    int32_t final_y[3];  // DT, MT, BT (BT = pseudo BT_Y)
    int32_t thd[3];
    int32_t gain[3];
    int32_t target[3];
    int32_t hs_y[3];     // dark, mid, bright means
    int32_t oe_rto;      // per mille
    int32_t oe_r, oe_g, oe_b, oe_rgb;  // per mille x100
    int32_t delta_y;
    int32_t pseudo_bt_y;
    int32_t bt_y;        // separate-structure bright tone
    int32_t bt_sg_thd;
    int32_t bt_sg_oecorry;
    int32_t bt_sg_gain;
    int32_t hs_gain;
    int32_t hs_target;
};

// The de-flicker summary the target step keeps of deflk_raise_tgt.
struct ae_deflk_summary {
    int32_t ratio;          // enhance ratio, x1024
    int32_t cwr_before;
    int32_t gain;           // after x 1024 / before, rounded; 1024 when before is 0
    int32_t cwr_after;
    int32_t lut_ev;
    int32_t delta_ev;
    int32_t ev_after;       // current EV - delta_ev
    int32_t flicker_ev;
    int32_t ev_predict;     // current EV + L[CWV] - L[CWR after]
    int32_t als_state;      // copy of the ALS detector state
};

// The target-information block. The scene measures and the target's own fields interleave in
// the order the debug and EXIF copies take them.
struct ae_target_info {
    int32_t main_y;       // MainT Y: the CWV used for the main target
    int32_t flags;        // 0x10 face or touch target, 0x20 main target, 0x40 histogram stretch
    int32_t t_ns, t_mt, t_hs;
    int32_t ns_result;
    int32_t prev_final_cwr, prev_main_target, prev_hs_target;
    int32_t main_wet;     // per cent
    int32_t main_thd, main_gain, midinter_ratio, main_thd_based, main_thd_exp;
    ae_hs_values hs;
    int32_t bt_wt, mt_wet, dt_wet, wet_sum;  // per cent
    ae_deflk_summary deflk;
    int32_t abl_weight, main_weight, hs_weight;
    // Scene measures.
    int32_t hs_diff;            // first copy of DR_B2D
    int32_t hs_dr_y[2];         // copies of DT_Y and BT_Y
    int32_t dt_y, mt_y, bt_y;   // dark, mid and bright tone
    int32_t se_bt_y;            // short-exposure bright tone
    int32_t dr_b2d, dr_b2m, dr_m2d;
    int32_t ori_mid_ratio, corr_mid_ratio, corr_b2m_ratio;
    int32_t ns_bv, ns_bv_prob, cdf_y, cdf_bv, cdf_prob, wet_ns, ns_dr, flat_prob;
    // Night-scene target values (the target step).
    int32_t ns_bt_thd0, ns_floor, ns_bt_thd, bright_tone_y, bright_thd0, bright_thd_above, bright_tone_thd,
        bright_target, ns_bv_corr_prob, ns_max, ns_oe_thd, ns_target, ns_night_target;
    int32_t ns_dark_y, ns_bright_y;  // the means that gave ns_dr
    int32_t ns_bt_y, ns_y, ns_case;
    int32_t hs_diff2;           // second copy of DR_B2D
    ae_target_prob_info prob;
};

// The de-flicker record: one per instance, as deflk_raise_tgt leaves it.
struct ae_deflk_info {
    int32_t reserved0[2];
    int32_t hbnd_cwr;        // deflk_cwr(hbnd): the raised target bound
    int32_t diff_ev;
    int32_t diff_ratio;      // x1024
    int32_t diff_ev2;
    int32_t delta_ev;
    int32_t mid_max;         // mid-tone maximum, 12-bit
    int32_t quota_delta_ev;
    int32_t lut_rf_ev;
    int32_t blend_ev;
    int32_t fallback;        // x1024
    int32_t temp_cwr;
    int32_t final_cwr;
    int32_t reserved1;
    int32_t fd_mid_max;
    int32_t fd_quota;
    int32_t fd_enhance_ev;
    int32_t fd_temp_cwr;
    int32_t fd_final_cwr;    // fd_deflk_cwr(hbnd)
};

#define AE_IMG_FLK_SCORES 6  // frames the image detector can sum

// The two flicker detectors and the de-flicker flag they feed.
struct ae_flicker_state_v7_0 {
    int32_t framecnt;        // 0..65535
    int32_t arrayscore[AE_IMG_FLK_SCORES];
    int32_t flicker_en;      // the tuning's value while scores are taken
    int32_t img_flk_state;   // 1: the image detector sees flicker
    int32_t als_flk_state;   // 1: the ambient-light sensor sees flicker
    int32_t flk_cnt;
    int32_t non_flk_cnt;
    int32_t clear_detect;    // set by a version-1 LUT that gives no offset
};

// The scene measures the automatic HDR detection reads.
struct ae_hdr_detect_info {
    int32_t dpy;     // dark mean
    int32_t bpy;     // bright mean
    int32_t evd;     // L[bpy] - L[dpy]
    int32_t hlpcnt;  // highlight bin share, per mille
};

// The frame target's face, touch, video and link steps, and what they keep between frames.
struct ae_frame_target_state {
    int32_t exp_cwr;          // the AE exposure CWR ("back cwr"), at most 65,535
    int32_t exp_cwr_stb;      // its stable copy
    int32_t face_cwr;         // face CWR ("face link cwr")
    int32_t face_cwr_stb;
    int32_t face_cwr_before_smooth, face_cwr_after_smooth;
    int32_t link_target;      // face link threshold
    int32_t link_pure;        // face link pure target: the CWR of the link threshold
    int32_t bv_prob, size_prob, loc_prob, total_prob;  // face link probabilities, x1024
    int32_t h_bnd;            // face high bound
    int32_t touch_face_ev_ofs;  // (L[target before] - L[touch or face target]) x 8 / 100
    int32_t vdo_mode;         // 2: video (no host item of v7_0 carries the mode yet)
    int32_t vdo_prev_target;
    int32_t max_gain;         // face contrast link MaxGain, x1024
    int32_t fdmin_th, fdmin_cwr, max_link_cwr;
    // Colour target.
    int32_t bv_prob_color, r_sup_str, g_sup_str, b_sup_str, color_sup_str, pure_color_target, color_target,
        normal_target;
    int32_t final_cw;         // the CWR after de-flicker and the CWR range
    int32_t nor_cwr;          // the exposure CWR before the face lock and the contrast link
    int32_t face_target;      // the face target of the frame (the face targeting's final target)
    // Face lock between frames.
    int32_t fd_pre_cwr, fd_pre_link_cwr;
    int32_t pre_stat, cur_stat, pre_stb, cur_stb;
    int32_t reset_iir_f;
    int32_t prev_ev_comp;
    int32_t face_stable_cnt;
};

struct ae_v7_0_target_state {
    ae_target_info info;
    ae_hdr_detect_info hdrdt;
    ae_deflk_info deflk;
    ae_flicker_state_v7_0 flk;
};

// One touch window on the AAO grid: inclusive block indexes and the window's weight.
struct ae_touch_blocks {
    int32_t x_lo, x_hi, y_lo, y_hi;
    uint32_t weight;
};

// TOUCH: the touch metering, its first window first (the v6_s state keeps the same record).
struct ae_touch_state {
    ae_touch_blocks win[AE_TOUCH_WIN_MAX];  // the accepted windows on the AAO grid
    int32_t touch;   // touch valid flag: 1 while touch metering holds
    int32_t toh_y;   // touch luminance ("MeterY"), the weighted mean of the window luminances
    uint32_t stored_count;                 // count of the last accepted record
    ae_touch_window stored[AE_TOUCH_WIN_MAX];  // its windows (the first 180 of its 184 stored bytes)
    uint32_t stored_count_word;            // its count word, stored with the windows
    int32_t win_y[AE_TOUCH_WIN_MAX];       // window luminances, 12-bit
    uint8_t rest[8];
};

// Words of a face state entry (35 per face).
enum ae_face_entry_word {
    AE_FE_X_LO = 0, AE_FE_X_HI, AE_FE_Y_LO, AE_FE_Y_HI,  // block window, inclusive
    AE_FE_WORD4 = 4,
    AE_FE_ID = 5, AE_FE_TYPE = 6, AE_FE_ROP = 7,
    AE_FE_MOTION_X = 8, AE_FE_MOTION_Y = 9,  // in blocks
    AE_FE_LM = 10,        // 12 landmark blocks: x1 of boxes 0..2, x2 of 0..2, y1 of 0..2, y2 of 0..2
    AE_FE_LM_CV = 22,
    AE_FE_LM_WIN = 24,    // landmark window in blocks: x low, x high, y low, y high
    AE_FE_LM_AREA = 28,
    AE_FE_LM_RIP = 29, AE_FE_LM_ROP = 30,
    AE_FE_EXT_KEPT = 31,  // window before the small-face extension (0 when none was made)
    AE_FE_WORDS = 35
};

// The face motion figures of the last face processed against its previous frame.
struct ae_fd_motion {
    int32_t prev[4];  // w, h, centre x, centre y
    int32_t cur[4];
    int32_t d[4];     // |changes|
    int32_t r[4];     // changes x 1000 / w or h
    int32_t sw, sh;   // half sizes
};

// One record of the landmark tracker of the first face.
struct ae_lm_track {
    int32_t valid;
    int32_t box[4];      // left, top, right, bottom
    int32_t hist[4][3];  // the last raw windows: lefts, tops, rights, bottoms, newest first
    int32_t change[4];   // (left + right), (top + bottom), width and height changes
};

#define AE_FACE_MAX AE_FD_FACE_MAX

// The face state of a frame (face input), read by face luminance, the face target and the smoother.
struct ae_face_area_state {
    uint32_t count;                    // faces of the frame; 0 when the boundary check disables them
    int32_t recv[AE_FACE_MAX][4];      // boxes as received: left, top, right, bottom
    int32_t prev[AE_FACE_MAX][4];
    int32_t cur[AE_FACE_MAX][4];
    ae_fd_motion motion;
    int32_t roi[AE_HIST_RING_SLOTS][AE_FACE_MAX][4];  // ROI smoothing ring
    int32_t smooth[2][AE_FACE_MAX][4];                // smoothed boxes, two copies
    uint64_t area[AE_FACE_MAX];
    int32_t entry[AE_FACE_MAX][AE_FE_WORDS];
    int32_t lm_raw[4];                 // landmark window of the first face, before and after tracking
    int32_t lm_tracked[4];
    ae_lm_track track[2];              // current, previous
    uint32_t frame_counter;            // face frame counter (advanced by face luminance)
};

// Windows of the face stability checks, in the order the window step looks them up.
enum ae_face_stb_check { AE_STB_MOTION, AE_STB_SIZE, AE_STB_GYRO, AE_STB_ACC, AE_STB_LMCV, AE_STB_LMROP, AE_STB_SCENE,
                         AE_STB_CHECKS };

// The face stability checks' windows and history rings (face luminance runs them every frame).
struct ae_face_stb_state {
    int32_t win[AE_STB_CHECKS];  // window lengths of the frame, frames
    ae_hist_ring motion[2];      // first face's motion x, y
    ae_hist_ring size[4];        // first face's block window x low, x high, y low, y high
    ae_hist_ring gyro;
    ae_hist_ring acc;
    ae_hist_ring lmcv;
    ae_hist_ring lmrop;
    ae_hist_ring scene[3];       // face luminance, CWV, AE delta index
    uint32_t otf_trust;          // trust count of the current face state (a byte for the face target)
    int32_t dr;                  // face dynamic range the lookups use (the face target's, previous frame)
};

#define AE_AIFA_FACE_MAX 8  // AI-face records of the AI-face input

// One face's luminance measures of a frame.
struct ae_face_y_face {
    int32_t scaled[4];       // scaled ROI on the AAO grid: x low, x high, y low, y high
    int32_t scaled_prev[4];
    int32_t crop[4];         // the part the face histogram counts
    int32_t gau[4];          // the Gaussian-crop ROI
    int32_t sum, match_sum, gau_sum, prev_sum;  // at most 16,384 blocks of 4,095: 31 bits
    int32_t mean;            // fd_avg
    int32_t match_mean, gau_mean;
    int32_t w_mean;          // fd_w: the deviation-weighted mean
    int32_t fdy;             // per-face FDY (stat_FDY)
    int32_t avg_fd;          // AvgFD
    int32_t resv[4];         // reserve copies: average FD, per-face FDY, landmark luminance, face or weighted mean
};

// One AI-face record's skin measure.
struct ae_face_skin {
    int32_t y;       // skin luminance (after the fallback)
    int32_t ev_y;    // at the current exposure
    int32_t cnt;     // skin blocks
    int32_t dbg_y;   // the record's own skin luminance
    int32_t area[4]; // shrunk area: x1, y1, x2, y2 on the map grid
    int32_t bld;     // fallback blend, x1024
};

// Face luminance of a frame (and the smoothing it keeps between frames).
struct ae_face_y_state {
    ae_face_y_face face[AE_FACE_MAX];
    uint32_t hist[1024];     // the face histogram of the face being measured, cleared after each
    int32_t lm_sum;
    int32_t lmy;             // dbgLMY: landmark luminance of the first face
    int32_t shrink;          // AIFA shrink weight of the frame, x1024
    ae_face_skin skin[AE_AIFA_FACE_MAX];
    ae_hist_ring fdy_hist[2];   // face luminance, EV index of its statistics frame
    ae_hist_ring skin_hist[2];  // skin luminance, EV index of its AI-face statistics frame
    uint32_t skin_counter;      // face_skin_cnt
    int32_t fd_dr;              // face dynamic range, thousandths of a stop
    uint32_t wcount[6];         // weighted-mean counters A to F
    int32_t f, fe, k, ke;       // face and skin luminance, and each at the current exposure
    int32_t crnt_fdy, prev_crnt_fdy;
    int32_t meter_fdy, prev_meter_fdy;
    int32_t face_valid;
    int32_t prev_ot;
    uint32_t prev_count;
    int32_t prev_id[2];         // the first face's id one and two calls before
    int32_t multi_hold;         // 0 after the face count changed under multi-face weighting
    int32_t resv_flag;
};

// Face tone data of the first face: V (mean), L (1 %) and H (99 %) of its largest colour channel.
struct ae_face_tone_state {
    uint32_t hist[2][4096];       // whole face, skin blocks; x1000 per block
    ae_hist_ring face_hist[4];    // V, L, H, EV index of the face statistics frame
    ae_hist_ring skin_hist[4];    // V, L, H, AI-face frame EV index
};

#define AE_FDCWR_FIR_SLOTS 30  // frames the FIR smoothing of the face CWR can average

// The face CWR smoothing: the scene target sets the face link CWR of the frame and asks for a
// trimmed mean over the short ring and a plain mean over the long one.
struct ae_fdcwr_smooth_state {
    int32_t link_cwr;                  // face link CWR of the frame (12-bit target luminance)
    ae_hist_ring ring;                 // trimmed-mean ring, indexed by the face frame counter
    int32_t fir[AE_FDCWR_FIR_SLOTS];   // FIR ring, indexed by fir_counter
    uint32_t fir_counter;              // the scene target's face smoothing frame counter
    int32_t s_e_diff;                  // |newest FIR slot - the slot after it|
    int32_t avg2;                      // mean of the second FIR window
    ae_hist_ring iir;                  // history of the IIR form (nothing fills it yet)
};

// The face target (face threshold, face CWR, its bounds and probability, the hold/lock state
// machine), the face link threshold and the v7_s face weighting. The found, fail and trust counts,
// the robust frame count, fd_rob, fd_ot, fd_state and the case number live in the face-metering
// section beside this (ae_v7_0_face_track_state).
struct ae_face_target_state {
    int32_t robust_target;  // face CWR kept while a robust face is lost ("OT RobustTarget")
    int32_t final_target;   // the face target of the last call
    int32_t face_y;         // the face luminance of the last call
    uint32_t calls;
    int32_t one_touch;      // 1: one-touch metering (no host item of v7_0 sets it yet)
    int32_t thd;            // the face threshold of the frame (12-bit)
    int32_t face_cwr;       // the face CWR before its bounds
    int32_t lower, upper;   // the bounds of the frame
    // Face-balanced figures.
    int32_t bt_y, oe_y, fb_y, dr, oe_thd, face_thd, min_thd, corr_thd, pure_thd, fbt_thd, fddr_ratio;
    // Face probability (x1024) and what it came from.
    int32_t prob, size_prob, loc_prob;
    int32_t size_ratio;     // 1/10000 of the frame area
    int32_t loc_ratio;      // per mille
    int32_t dist2;          // face-to-window-centre distance squared, blocks
    int32_t size_value;     // face area in the -1000..1000 domain (at most 4,000,000 + its edges)
};

// The face link threshold's figures (debug output).
struct ae_face_link_state {
    int32_t bt_y, oe_y, fb_y, oe_skip, oe_pct, dr, oe_thd, face_thd, min_thd, corr_thd, thd_before, thd_after,
        fddr_ratio;
};

// The v7_s face weighting: the control-point meter's face flag and the probabilities it gives.
struct ae_face_weighting_state {
    int32_t cntrl_face;     // the control-point meter's face flag; 0 until that meter sets it
    int32_t total_prob, bv_prob, size_prob, loc_prob;  // x1024
};
