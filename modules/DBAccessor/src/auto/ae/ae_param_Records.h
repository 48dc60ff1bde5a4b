// The auto-exposure tuning records as they travel in the parameter database.
//
// Each sub-record is the exact in-memory image of its BLOB column (little-endian, every byte
// included, no header). Its fields belong to the algorithm that reads it: the fields named below
// are those the algorithm reads so far, and the bytes between them stay opaque blocks (raw...)
// until their reader names them. Whoever adds fields must keep the size (and may use no field
// wider than 4 bytes, since ae_iris_Param and ae_prior_Param start at offsets that are not
// multiples of 8): the asserts below hold the layout to the database's BLOBs, in the 64-bit and
// the 32-bit libraries alike.
#pragma once

#include <cstddef>
#include <cstdint>

// Most sub-records begin with two version words: ver[0] is the record's version (the one the
// tuning logs print), ver[1] the version of the tuning tool that wrote it.
struct ae_hw_Param {
    int32_t ver[2];
    uint8_t raw0[16];
    int32_t otp_y;     // 24: module calibration (OTP): brightness, exposure and gain it was taken at
    int32_t otp_exp;   // 28
    int32_t otp_gain;  // 32
    uint8_t raw1[244];
};
// One histogram window of the AAHO statistics: its edges in percent of the zoom window, and the
// histogram's mode.
struct ae_hist_win_Param {
    uint32_t ratio_x_start;
    uint32_t ratio_x_end;
    uint32_t ratio_y_start;
    uint32_t ratio_y_end;
    uint32_t mode;
};
inline constexpr uint32_t ae_kHistWinCount = 6;

struct ae_hist_Param {
    int32_t ver[2];
    uint8_t raw0[16];
    uint32_t bin_a;  // 24: the two bin settings of every histogram (low byte)
    uint32_t bin_b;  // 28
    ae_hist_win_Param win[ae_kHistWinCount];  // 32
    uint8_t raw1[128];
};
struct ae_flow_Param {
    int32_t ver[2];
    uint8_t raw0[16];
    int32_t wtable_transpose_en;  // 24: the main weighting table may be read transposed (1, default platform)
    int32_t face_en;  // 28: face metering on (1)
    int32_t touch_en;  // 32: touch metering on (non-zero)
    int32_t afae_perframe;  // 36: the AF/AE state runs the per-frame core (non-zero)
    uint8_t raw1b[8];
    int32_t cwr_range[2];  // 48: lowest and highest final CWR
    int32_t bv_min;      // 56: floor of the reported BV, x10
    int32_t bv_offset;   // 60: subtracted from the BV, x10 (0.1 EV)
    int32_t init_ev_idx;  // 64: the initial EV index of the scenario
    uint8_t raw2[4];
    int32_t stable_in;   // 72: convergence threshold to become stable, in EV base units
    int32_t stable_out;  // 76: ... to stay stable
    int32_t case_en;     // 80: touch, face and de-flicker convergence cases on (1)
    int32_t mode2_thd[2];  // 84, 88: convergence thresholds in sensor mode 2, unstable and stable (default platform)
    uint8_t raw3[96];
    int32_t touch_ratio[2];  // 188, 192: lower and upper touch CWR, x1024 of the base target
    int32_t touch_prob;      // 196: touch probability, x1024
    int32_t touch_thd[2];    // 200, 204: touch threshold luminance at BV 0 and at BV 4000
    int32_t touch_band[2];   // 208, 212: reset band maximum and minimum, percent of the stable touch luminance
    uint8_t raw4[416];
};

// One row of the EV-compensation restore table: the restore factor (x1024) at which the row
// applies, four 12-bit luminance band limits and a restore ratio in percent per band.
struct ae_evc_lut_row {
    int32_t ev;
    int32_t node[4];
    int32_t ratio[5];
};

// EV-compensation handling: the statistic restore and the extra convergence thresholds.
struct ae_evc_cfg {
    int32_t en;                // handling on (non-zero)
    ae_evc_lut_row lut[2];     // row A, row B
    int32_t stable_thd;        // EV x1000 at which the full multipliers apply
    int32_t stable_in;         // convergence threshold multipliers, in units of ev_base
    int32_t stable_out;
    int32_t trans_thd;
};
static_assert(sizeof(ae_evc_cfg) == 100, "ae_evc_cfg is 100 bytes");

struct ae_flowft_Param {
    int32_t ver[2];
    uint8_t raw0[220];
    int32_t soft_en;   // 228: soft stable thresholds from tuning (1), else 10 and 15 EV base units
    int32_t soft_in;   // 232: soft threshold to become soft-stable, in EV base units
    int32_t soft_out;  // 236: ... to stay soft-stable
    ae_evc_cfg evc;  // 240 to 339
    uint8_t raw1[24];
    // The pipe library's high-quality-capture decision.
    int32_t hqc_en;    // 364: the decision runs (1)
    int32_t hqc_perc;  // 368: share of the brightest statistic values that it averages, per mille
    int32_t hqc_gd;    // 372: brightness-ratio threshold, per mille
    int32_t img_flk_en;       // 376: image flicker detector on (1)
    int32_t soft_flk_en;      // 380: soft flicker-stable thresholds from tuning (1)
    int32_t soft_flk_thd[2];  // 384, 388: while soft flicker-stable, and while not, in EV base units
    int32_t flk_src_sel;      // 392: flicker source selection
    int32_t flk_raise_se_en;  // 396: in flicker, the HDR ratio range ramps to 1000 over the EV ramp
    uint8_t raw2[20];
    int32_t stable_v2_en;      // 420: final-stable latch rule (non-zero), else stable frames alone
    int32_t stable_cwv_thd;    // 424: latched CWV difference that unlatches, EV x1000
    int32_t stable_cwr_thd;    // 428: latched control CWR difference counted as drift, EV x1000
    int32_t stable_cwr_cnt;    // 432: frames of CWR drift that unlatch
    // The main's sub-sampling and result cache. No other stage reads these words; their place in
    // the block is this library's choice.
    int32_t sub_sample_en;    // 436: the tuning's sub-sample count replaces the host's (non-zero)
    int32_t sub_sample_cnt;   // 440: frames per metered frame; used when 2 or more
    int32_t cache_en;         // 444: result cache on (non-zero)
    int32_t cache_stable_thd; // 448: final-stable frames before the first hit; 0: the properties decide
    int32_t cache_skip_thd;   // 452: hits in a row before a forced computation
    int32_t cache_ratio_thd;  // 456: largest change of an AAO block value, in percent
    uint8_t raw3[3028];
};
inline constexpr uint32_t ae_kAaiTableCount = 256;

// A control-point threshold table: its BV and second-axis point counts (at most 8 each), the two
// axes, and the thresholds, a row of x_points values per BV point.
struct ae_cp_thd_table {
    int32_t bv_points;
    int32_t x_points;
    int32_t bv[8];
    int32_t x[8];
    int32_t thd[64];
};
static_assert(sizeof(ae_cp_thd_table) == 328, "control-point threshold table");

struct ae_meter_Param {
    int32_t ver[2];
    uint8_t raw0[20];
    int32_t abl_ts_en;  // 28: ABL target temporal smoothing (1, default platform)
    uint8_t raw0a[4];
    int32_t ns_ts_en;  // 36: night-scene temporal smoothing ("enNSTS")
    uint8_t raw0b[4];
    int32_t vdo_smooth_en;  // 44: video target smoothing (non-zero)
    int32_t ts_mt_en;  // 48: main target temporal smoothing (1)
    int32_t ts_hs_en;  // 52: histogram-stretch temporal smoothing (1)
    int32_t base_target;  // 56: 12-bit target luminance the targets start from
    uint8_t raw1[4];
    int32_t abl_weight;  // 64: anti-back-light weight (default platform)
    uint8_t raw1a[8];
    int32_t hs_flat_pct[2];  // 76, 80: flatness: bright and dark share, per mille (default platform)
    int32_t abl_en;  // 84: anti-back-light target on (default platform)
    uint8_t raw1b[4];
    int32_t dark_ref_pct;  // 92: dark share of the dark reference, per mille (default platform)
    int32_t abl_target;  // 96: ABL target luminance
    int32_t abl_cen_limit;  // 100: ABL limit of the centre luminance (0: none)
    int32_t abl_strength;  // 104: ABL strength limit when the BV table is off, x1024 of the base target
    int32_t abl_diff_lut[4];  // 108: ABL probability over the region difference: x0, y0, x1, y1
    int32_t abl_bv_ramp[4];   // 124: ABL probability over BV: x0, y0, x1, y1
    int32_t abl_str_bv_en;  // 140: ABL strength by BV (1)
    int32_t abl_str_points;  // 144: its points (at most 8)
    int32_t abl_str_bv[8];  // 148: its BV axis
    int32_t abl_str[8];  // 180: strengths, x1024 of the base target
    int32_t ns_en;  // 212: night-scene target on (non-zero)
    int32_t ns_bt_pct;  // 216: night-scene bright tone share, per mille
    int32_t ns_bt_t0;  // 220: bright threshold before the flat correction
    int32_t ns_floor;  // 224: floor luminance of the night thresholds
    int32_t bright_pct;  // 228: bright tone share, per mille
    int32_t bright_x;  // 232: bright-tone threshold before the flat correction
    int32_t ns_dark_y_pct;  // 236: night-scene dark share for NS_Y, per mille
    int32_t ns_min;  // 240: night minimum (NS_OE_thd)
    int32_t ns_max;  // 244: night maximum
    int32_t ns_bright_pct;  // 248: night scene: bright share, per mille
    int32_t ns_dark_pct;  // 252: night scene: dark share, per mille
    int32_t flat_ramp[4];  // 256: flatness over the night-scene range: x0, y0, x1, y1
    int32_t ns_bv_ramp[4];  // 272: night-scene probability over BV: x0, y0, x1, y1
    int32_t bv_corr_en;  // 288: BV correction of the bright-tone threshold (non-zero)
    int32_t bv_corr_ramp[4];  // 292: its ramp over BV: x0, y0, x1, y1
    // The v6_s HDR target: three-entry sets picked by the HDR table index.
    int32_t aoe_idx;          // 308: HDR table index (0..2)
    uint8_t raw2[4];
    int32_t aoe_y_tgt[3];     // 316: Y target
    int32_t aoe_oe_pct[3];    // 328: over-exposure share of the blocks, per mille
    int32_t aoe_oe_bnd[3];    // 340: over-exposure bound
    int32_t aoe_dark_tgt[3];  // 352: dark target
    int32_t aoe_low_pct[3];   // 364: low share of the blocks, percent
    int32_t aoe_low_tgt[3];   // 376: low-share target
    int32_t aoe_lv_lo[3];     // 388: LV low (iHDR blend)
    int32_t aoe_lv_hi[3];     // 400: LV high
    int32_t aoe_le_bnd[3];    // 412: LE bound (bins of the low average)
    int32_t cdf_en;  // 424: night-scene CDF stage on (1)
    int32_t cdf_pct;  // 428: CDF level share, per mille
    int32_t cdf_ramp[4];  // 432: CDF probability over the BV at the CDF level: x0, x1, y0, y1
    int32_t hs_bv_en;  // 448: flatness BV ramp kept (default platform)
    uint8_t raw3v[16];
    int32_t hs_bv_ramp[4];  // 468: its ramp over BV: x0, x1, y0, y1
    int32_t abl_mag_en;  // 484: the largest magnitude may decide the ABL difference (1)
    int32_t abl_mag_diff_lut[4];  // 488: ABL probability over that magnitude: x0, x1, y0, y1
    int32_t abl_mag_bv_ramp[4];   // 504: its BV ramp: x0, x1, y0, y1
    int32_t mixed_en;  // 520: mixed weighting on (1)
    int32_t main_en;  // 524: main target on (1)
    int32_t main_dr_en;  // 528: main threshold from the dynamic range (non-zero)
    int32_t main_wt_off;  // 532: main weight when the mixed weighting is off
    int32_t main_wtable[225];  // 536: 15 x 15 main weighting table, row by row (default platform)
    int32_t main_thd_ramp[4];  // 1436: main threshold over BV: x0, y0, x1, y1
    int32_t midinter_ramp[4];  // 1452: MidinterRatio over the corrected mid ratio: x0, y0, x1, y1
    uint8_t raw3b[16];
    int32_t mid_blend_val;  // 1484: mid-ratio blend value (at most 1000)
    int32_t mid_blend_ramp[4];  // 1488: mid-ratio blend over DR_B2D: x0, y0, x1, y1
    uint8_t raw3c[8];
    int32_t main_points;  // 1512: main threshold tables: points (at most 8)
    int32_t main_bv[8];  // 1516: BV axis
    int32_t main_thd_based[8];  // 1548: MainTHD_based
    int32_t main_thd_exp[8];  // 1580: MainTHD_exp
    int32_t color_wt_en;  // 1612: colour weight of the main luminance on (1, default platform)
    int32_t color_wt_ramp[4];  // 1616: colour weight over the statistics' colour value: x0, y0, x1, y1
    int32_t chan_wt[3];  // 1632: R, G, B weights of the main luminance, percent
    int32_t bv_wt_ramp[4];  // 1644: BV weight of the main luminance: x0, y0, x1, y1
    int32_t hs_en;  // 1660: histogram stretch on (1)
    int32_t hs_weight_scale;  // 1664: weight scale of the stretch and main weights
    int32_t hs_bt_rows;  // 1668: bright-tone threshold table: BV points
    int32_t hs_bt_cols;  // 1672: ... HS_Diff points
    int32_t hs_bt_bv[8];  // 1676: BV axis
    int32_t hs_bt_pct[8];  // 1708: bright share per BV, per mille
    int32_t hs_bt_axis[8];  // 1740: HS_Diff axis
    int32_t hs_bt_thd[64];  // 1772: thresholds, a row per BV
    int32_t hs_oe_rows;  // 2028: over-exposure correction table: BV points
    int32_t hs_oe_cols;  // 2032: ... over-exposure ratio points
    int32_t hs_oe_bv[8];  // 2036: BV axis
    uint8_t raw4[32];
    int32_t hs_oe_axis[8];  // 2100: over-exposure ratio axis, per mille
    int32_t ltm_b_rto;  // 2132: LTM blend ratio (at most 1000)
    int32_t hs_oe_delta[64];  // 2136: luminance added to the bright tone, a row per BV
    int32_t hs_mt_rows;  // 2392: mid-tone threshold table: BV points
    int32_t hs_mt_cols;  // 2396: ... CorrB2MRatio points
    int32_t hs_mt_bv[8];  // 2400: BV axis
    int32_t hs_mt_pct[2];  // 2432: mid shares low, high, per mille
    int32_t hs_mt_axis[8];  // 2440: CorrB2MRatio axis
    int32_t hs_mt_thd[64];  // 2472: thresholds, a row per BV
    int32_t hs_dt_rows;  // 2728: dark-tone threshold table: BV points
    int32_t hs_dt_cols;  // 2732: ... DR_B2D points
    int32_t hs_dt_bv[8];  // 2736: BV axis
    int32_t hs_dt_pct;  // 2768: dark share, per mille
    int32_t hs_dt_axis[8];  // 2772: DR_B2D axis
    int32_t hs_dt_thd[64];  // 2804: thresholds, a row per BV
    int32_t mix_points[3];  // 3060: mixed weighting: BV, DR_B2D and DR_Mid points (at most 5 each)
    int32_t mix_bv[5];  // 3072: BV axis
    int32_t mix_b2d[5];  // 3092: DR_B2D axis
    int32_t mix_mid[5];  // 3112: DR_Mid axis
    int32_t mix_wt[500];  // 3132: main, DT, MT, BT weights per (BV, DR_B2D, DR_Mid) point, DR_Mid fastest, the counts as strides
    int32_t bt_pct;  // 5132: scene bright tone share, per mille
    int32_t mt_pct[2];  // 5136: scene mid tone shares low, high, per mille
    int32_t dt_pct;  // 5144: scene dark tone share, per mille
    int32_t mid_corr_ramp[4];  // 5148: mid-ratio correction over DR_B2D: x0, x1, y0, y1
    int32_t b2m_corr_ramp[4];  // 5164: bright-to-mid correction over DR_B2D: x0, x1, y0, y1
    int32_t green_en;  // 5180: green scene (1, default platform)
    int32_t green_gr_pct;  // 5184: green test: G x 100 / (R + 1) above
    int32_t green_gb_pct;  // 5188: ... G x 100 / (B + 1) above
    int32_t green_ratio_ramp[4];  // 5192: green probability over the green share: x0, x1, y0, y1
    int32_t green_bv_ramp[4];  // 5208: green probability over BV: x0, x1, y0, y1
    int32_t green_g_min;  // 5224: green test: G above
    int32_t green_hs_pct;  // 5228: green limit of the histogram stretch, percent
    int32_t green_boost_pct;  // 5232: green boost of a block, percent
    uint8_t raw6[24];
    int32_t ns_bv_en;  // 5260: night-scene thresholds by BV (1)
    int32_t ns_bv_points;  // 5264
    int32_t ns_bv_axis[8];  // 5268: BV axis
    int32_t ns_bv_x[8];  // 5300: bright-tone threshold x per BV
    int32_t ns_bv_t0[8];  // 5332: bright threshold t0 per BV
    int32_t cus_ev_en;  // 5364: customer EV ratio on (1, default platform)
    uint8_t raw6a[4];
    int32_t nor_idx_en;  // 5372: the smoothing's normal index follows the normal CWR (non-zero)
    uint8_t raw6b[20];
    int32_t deflk_bt_en;  // 5396: de-flicker 2.0: bright-tone maximum from its ramp (1)
    int32_t deflk_bt_ramp[4];  // 5400: bright-tone maximum over DR_B2D: x0, x1, y0, y1
    int32_t deflk_ev_buf;  // 5416: de-flicker EV margin, thousandths of a stop; 0 reads as 50
    uint8_t raw7[236];
    int32_t deflk_en_a;  // 5656: de-flicker metering and over-exposure options on; with deflk_en_b the de-flicker convergence case
    int32_t ltm_bv_en;  // 5660: LTM blend ratio by BV (1)
    int32_t ltm_bv_axis[8];  // 5664: its BV axis
    int32_t ltm_bv_b_rto[8];  // 5696: its ratios
    int32_t sep_oe_en;  // 5728: separate channel over-exposure blend (1)
    int32_t sep_oe_bld_ratio[8];  // 5732: its ratio per LTM BV point, per mille
    int32_t deflk_en_b;  // 5764: de-flicker mode: 0 off, 2 version 2.0, other values version 1
    int32_t deflk_in;  // 5768: de-flicker convergence threshold to become stable, EV base units
    int32_t deflk_out;  // 5772: ... to stay stable
    int32_t img_flk_window;  // 5776: image flicker detector: scores summed (1..6 frames)
    int32_t img_flk_thd;  // 5780: score-sum threshold
    int32_t img_flk_value;  // 5784: value the detector takes as flicker_en
    int32_t img_flk_thd2;  // 5788: score-sum threshold in the mode after a long stable run (default platform)
    int32_t img_flk_stable_run;  // 5792: frames of that stable run
    int32_t deflk_delta_floor;  // 5796: delta_idx from which de-flicker applies without a mode
    int32_t deflk_oe_points;  // 5800: over-exposure protection points (at most 8)
    int32_t deflk_lut_points;  // 5804: de-flicker 1: LUT points (at most 16)
    int32_t deflk_oe_axis[8];  // 5808: over-exposure protection axis over oe_rto
    int32_t deflk_oe_prot[8];  // 5840: protection values, x1024
    int32_t deflk_lut_axis[16];  // 5872: LUT axis, EV x1000
    int32_t deflk_lut_offset[16];  // 5936: LUT target offsets, EV x1000
    int32_t aai_en;  // 6000: AAI table on (non-zero)
    int32_t aai_w;  // 6004: AAI table width and height; below 2 reads as 1
    int32_t aai_h;
    int32_t aai[256];  // 6012: aai_w x aai_h values, row by row (one byte used)
    int32_t y_hist_tones;  // 7036: dark and mid tones from the Y histogram (non-zero)
    int32_t roi_map_en;  // 7040: the ROI-map histograms replace the frame histograms
    int32_t sat_points;  // 7044: saturation axis points (at most 8)
    int32_t sat_axis[8];  // 7048: saturation axis (0..1023)
    int32_t r_sup[8];  // 7080: R suppression over the saturation axis, x1024
    int32_t g_sup[8];  // 7112: G suppression
    int32_t b_sup[8];  // 7144: B suppression
    int32_t color_bv_points;  // 7176: colour BV axis points (at most 8)
    int32_t color_bv_axis[8];  // 7180: colour BV axis
    int32_t color_block_wt[8];  // 7212: block weight over the colour BV axis
    int32_t color_pct;  // 7244: colour share, per mille; 0 reads as 10
    int32_t color_bv_prob[8];  // 7248: colour BV probability
    int32_t color_en;  // 7280: colour detection on
    int32_t dt_low_clip;  // 7284: dark-tone low clip, 12-bit
    uint8_t raw10[20];
    int32_t sg_rows;  // 7308: separate-structure bright tone: BV points
    int32_t sg_cols;  // 7312: ... DR_B2D points
    int32_t sg_bv[8];  // 7316: BV axis
    int32_t sg_axis[8];  // 7348: DR_B2D axis
    int32_t sg_thd[64];  // 7380: thresholds, a row per BV
    uint8_t raw11[84];
    int32_t sg_oe_rows;  // 7720: its over-exposure correction: BV points
    int32_t sg_oe_cols;  // 7724: ... over-exposure ratio points
    int32_t sg_oe_bv[8];  // 7728: BV axis
    int32_t sg_oe_axis[8];  // 7760: over-exposure ratio axis
    int32_t sg_oe_delta[64];  // 7792: luminance added, a row per BV
    int32_t sg_bt_pct[8];  // 8048: bright share per BV (on sg_bv), per mille
    int32_t deflk_mid_en;  // 8080: de-flicker 2.0: mid-tone maximum from its table (1)
    int32_t deflk_mid_points;  // 8084: its points
    int32_t deflk_mid_axis[8];  // 8088: DR_B2M axis
    int32_t deflk_mid_max[8];  // 8120: maximum mid-tone luminance
    int32_t deflk_fb_en;  // 8152: de-flicker 2.0: fallback table on (1)
    int32_t deflk_fb_points;  // 8156: its points
    int32_t deflk_fb_axis[8];  // 8160: over-exposure ratio axis, per mille
    int32_t deflk_fb_wt[8];  // 8192: fallback weights, x1024
    int32_t cp_face_tone_en;  // 8224: control-point meter: the face's tone-gain table with a face (non-zero)
    uint8_t raw12[4];
    int32_t cp_max_tone_gain_fd[8];  // 8232: maximum tone gain with a face, x1024, on the BT threshold's BV axis
    uint8_t raw13[176];
    int32_t cp_dr_dark_pct;  // 8440: current dynamic range: dark share, per mille
    int32_t cp_dr_mid_pct[2];  // 8444: mid shares low, high
    int32_t cp_dr_bright_pct;  // 8452: bright share
    int32_t cp_dark_pct;  // 8456: anchors: dark share, per mille
    int32_t cp_mid_pct[2];  // 8460: mid shares low, high; both 0: the tuning has no control-point meter
    int32_t cp_bright_pct;  // 8468: bright share
    int32_t cp_gct_pct;  // 8472: global clip tone share
    ae_cp_thd_table cp_bt_thd;  // 8476: BT threshold over BV and B2D
    ae_cp_thd_table cp_mt_thd;  // 8804: MT threshold over BV and B2M
    ae_cp_thd_table cp_dt_thd;  // 9132: DT threshold over BV and B2D
    ae_cp_thd_table cp_ft_thd;  // 9460: face threshold over BV and B2F
    int32_t cp_max_dark_gain[8];  // 9788: maximum dark gain per BV (BT threshold's BV axis), x1024
    int32_t cp_max_tone_gain[8];  // 9820: maximum tone gain without a face
    int32_t cp_max_dgain[8];  // 9852: maximum digital gain
    uint8_t raw14[5500];
};
inline constexpr uint32_t ae_kFaceStableBvMax = 6;  // BV points of the face stability tables
inline constexpr uint32_t ae_kFaceStableDrMax = 6;  // DR points

// A face stability block: its switch, the BV and DR points in use, the two axes, and per set
// (set 1 while the face state is 0, set 2 otherwise) its 6 x 6 tables, a row per BV point.
struct ae_face_stb2 {
    int32_t en;
    int32_t bv_points;
    int32_t dr_points;
    int32_t bv[6];
    int32_t dr[6];
    int32_t tbl[2][2][36];  // set, table (window, threshold), value
};
struct ae_face_stb3 {
    int32_t en;
    int32_t bv_points;
    int32_t dr_points;
    int32_t bv[6];
    int32_t dr[6];
    int32_t tbl[2][3][36];  // set, table (window, two thresholds), value
};
struct ae_face_stb_scene {
    int32_t en;
    int32_t unused;
    int32_t bv_points;
    int32_t dr_points;
    int32_t bv[6];
    int32_t dr[6];
    int32_t tbl[2][3][36];  // set, table (window, face-luminance and CWV thresholds), value
};
static_assert(sizeof(ae_face_stb2) == 636, "two-table stability block");
static_assert(sizeof(ae_face_stb3) == 924, "three-table stability block");
static_assert(sizeof(ae_face_stb_scene) == 928, "scene stability block");

// A face threshold block: by BV point its OE skip and OE percentages, and the OE, face and minimum
// thresholds by BV row and DR column.
struct ae_face_thd_Param {
    int32_t bv_points, dr_points;
    int32_t bv[10];
    int32_t oe_skip[10];
    int32_t oe_pct[10];
    int32_t dr[10];
    int32_t oe_thd[10][10];
    int32_t face_thd[10][10];
    int32_t min_thd[10][10];
};
// A switchable 8-point table: switch, points, axis, values.
struct ae_face_lut8_Param {
    int32_t en;
    int32_t points;
    int32_t x[8];
    int32_t y[8];
};
// A 16-point table: points, axis, values.
struct ae_face_lut16_Param {
    int32_t points;
    int32_t x[16];
    int32_t y[16];
};
// The face probability: size and location ramps, their end values by BV.
struct ae_face_prob_Param {
    int32_t size_axis[2];  // 120: size ratio (1/10000 of the frame) at the ramp's ends
    int32_t size_prob[2];  // 128: "ProbSizeSmall", "ProbSizeBig"
    int32_t loc_axis[2];   // 136: location ratio (per mille)
    int32_t loc_prob[2];   // 144: "ProbLocNear", "ProbLocFar"
    int32_t lm_size_en;    // 152: size from the landmark window (with the landmark switch)
    int32_t by_bv_en;      // 156: "EnLocSizeByBv"
    int32_t bv_points;     // 160
    int32_t bv[10];        // 164
    int32_t size_small[10], size_big[10], loc_near[10], loc_far[10];
};
struct ae_face_Param {
    int32_t ver[2];
    int32_t date;  // 8: tuning date (logged only)
    uint8_t raw0[12];
    int32_t fd_in;  // 24: face convergence threshold to become stable, EV base units
    uint8_t raw1[4];
    int32_t fd_out_le;  // 32: ... to stay stable while the target is at or below the CWV
    int32_t fd_out_gt;  // 36: ... while the target is above it
    int32_t touch_in;  // 40: touch convergence thresholds, EV base units
    int32_t touch_out;
    uint8_t raw2[4];
    int32_t zero_thd;  // 52: every convergence threshold 0 (1)
    uint8_t raw3[60];
    int32_t fd_size_en;  // 116: the face case needs a known face size (non-zero); also the face probability switch
    ae_face_prob_Param prob;  // 120: face probability by size and location
    int32_t fd_stb_purcwr;  // 364: the face case compares CWV and face distance together
    int32_t fd_bvdr_en;  // 368: face thresholds from the BV/DR tables
    int32_t fd_bvdr_rows;  // 372: BV points (rows)
    int32_t fd_bvdr_cols;  // 376: DR points
    int32_t fd_bvdr_bv[ae_kFaceStableBvMax];  // 380: BV axis, x1000
    int32_t fd_bvdr_dr[ae_kFaceStableDrMax];  // 404: DR axis
    int32_t fd_bvdr_out[ae_kFaceStableBvMax][ae_kFaceStableDrMax];  // 428: out thresholds, a row per BV
    int32_t fd_bvdr_in[ae_kFaceStableBvMax][ae_kFaceStableDrMax];  // 572: in thresholds
    int32_t aifa_shrink;  // 716: AIFA shrink weight toward the face ROI, x1024
    uint8_t raw5[4];
    int32_t deflk_face_en;  // 724: de-flicker 2.0 face enhance on (1)
    int32_t deflk_face_bt_en;  // 728: face bright-tone maximum from its ramp (1)
    int32_t deflk_face_bt_ramp[4];  // 732: face bright-tone maximum over DR_B2D: x0, x1, y0, y1
    uint8_t raw6[16];
    int32_t bound_ratio[2];  // 764: face CWR lower and upper bound, x1024 of the base target
    int32_t plain_bv[2];  // 772: BV range of the plain face threshold (0 at either end: 0..4000)
    uint8_t raw6a[4];
    int32_t plain_thd[2];  // 784: plain face threshold at the range start and end
    int32_t plain_night_thd;  // 792: night plain face threshold at the range start (0: none)
    int32_t fbt_en;  // 796: face-balanced threshold on
    int32_t floating_dr;  // 800: face DR from the OE luminance (1) or the bright tone
    ae_face_thd_Param fbt;  // 804: face-balanced threshold tables
    ae_face_thd_Param fbt_night;  // 2172: the same for night scenes
    ae_face_thd_Param link;  // 3540: face link threshold tables
    ae_face_thd_Param link_night;  // 4908: the same for night scenes
    ae_face_lut16_Param fddr;  // 6276: face-balanced threshold ratio over the face DR, x1024
    ae_face_lut16_Param link_size;  // 6408: face link size probability over the size ratio (1/10000 of the frame)
    uint8_t raw6b[56];
    int32_t bound_en;  // 6596: face boundary check on
    int32_t bound_thd;  // 6600: boundary ratio at or below which face metering is off for the frame
    int32_t contrast_link_en;  // 6604: face-contrast link on (1)
    int32_t fd_rbcnt_th;  // 6608: robust count threshold
    int32_t smooth_return_frm;  // 6612: frames of the smooth return to normal
    int32_t trust_cnt_fdin;  // 6616: trust count while a face is tracked (face state 0)
    int32_t trust_cnt_fdcon;  // 6620: trust count otherwise
    int32_t ot_timeout_lock;  // 6624: lock when the trust count runs out
    int32_t crop_pct[2];  // 6628: face histogram crop, x and y, percent of the scaled ROI
    int32_t crop_min[2];  // 6636: smallest crop, x and y, blocks
    int32_t side_rop_limit;  // 6644: side face: landmark rotation beyond which the frame keeps its flags
    uint8_t raw7[24];
    int32_t fd_lce_maxgain[5];  // 6672: face maximum gains for BV -5, 0, 5, 10, 15
    uint8_t raw8[16];
    int32_t lock_max_cnt;  // 6708: fail-count limit
    int32_t fd_tmp_smooth;  // 6712: face-lock mode (1: ROI smoothing runs)
    int32_t small_ext_en;  // 6716: small-face extension (1)
    int32_t small_ext_thd[2];  // 6720: smallest face window width and height, AAO blocks
    int32_t shape_pct[4];  // 6728: scaled ROI toward the top, the chin, the left and the right of the face, percent
    int32_t fd_stable_cnt_max;  // 6744: frames the face case holds the in threshold
    int32_t case3_y[2];  // 6748: face luminance upper and lower limit of the lost-face lock
    int32_t found_thd;  // 6756: found count above which a robust face resets the fail count
    uint8_t raw9[8];
    int32_t fd_fix_thd_en;  // 6768: fixed face threshold on (non-zero)
    int32_t fd_fix_thd;  // 6772: the fixed threshold, EV base units
    uint8_t raw10[40];
    int32_t type2_excl_en;  // 6816: type-2 faces are not measured (non-zero)
    uint8_t raw11[16];
    int32_t touch_tbl_en;  // 6836: touch thresholds of their own under EV compensation, and the face reset band of touch metering (non-zero)
    int32_t touch_band[2];  // 6840: the face reset band, maximum and minimum, percent
    int32_t touch_tbl_out;
    int32_t touch_tbl_in;
    uint8_t raw12[24];
    int32_t multi_en;  // 6880: faces weighted together (en_fd_multiwei)
    uint8_t raw13[4];
    int32_t multi_wt[9];  // 6888: per-face weights of the first nine faces
    ae_face_stb2 stb_motion;  // 6924: stability: face motion (window, threshold ratio in percent)
    ae_face_stb3 stb_size;  // 7560: face size (window, width and height thresholds in blocks)
    ae_face_stb2 stb_gyro;  // 8484: gyro (window, threshold)
    ae_face_stb2 stb_acc;  // 9120: acceleration (window, threshold)
    ae_face_stb_scene stb_scene;  // 9756: scene change (window, face-luminance and CWV thresholds)
    ae_face_stb2 stb_lmcv;  // 10684: landmark confidence (window, threshold)
    ae_face_stb2 stb_lmrop;  // 11320: landmark rotation (window, threshold)
    int32_t fdmin_bv_points;  // 11956: face minimum threshold table: BV points
    int32_t fdmin_dr_points;  // 11960: face DR points
    int32_t fdmin_bv[10];  // 11964: BV axis
    int32_t fdmin_dr[10];  // 12004: face DR axis
    int32_t fdmin_th[10][10];  // 12044: face minimum thresholds, a row per BV
    int32_t gau_fdy_en;  // 12444: the weighted mean replaces the per-face luminance (1)
    int32_t resv_en;  // 12448: reserve switch
    int32_t wfdy_wt[5];  // 12452: weighted mean: weights by deviation band
    int32_t wfdy_thd[4];  // 12472: weighted mean: deviation thresholds
    int32_t lm_en;  // 12488: landmark window of the first face (1)
    uint8_t raw15[20];
    int32_t lm_scale[2];  // 12512: landmark window scale along the face horizontal and vertical axis, percent
    int32_t lm_rop_limit;  // 12520: landmark out-of-plane rotation below which the landmarks give the window
    int32_t lm_track[6];  // 12524: tracker: jump shift, size shift, overlap (sixteenths), history (at most 3), blend (0..8), mode
    int32_t lm_blend;  // 12548: landmark luminance blend weight, percent
    int32_t lm2_en;  // 12552: second landmark blend on
    int32_t lm2_cv_min;  // 12556: its minimum landmark confidence
    int32_t lm2_y_max;  // 12560: its maximum landmark luminance
    int32_t lm2_wt;  // 12564: its weight, percent
    int32_t lm2_bv_min;  // 12568: its minimum BV x10
    int32_t stb_scene_delta[2][36];  // 12572: scene check delta-index thresholds, sets 1 and 2, on the scene axes
    int32_t fd_1st_stb_en;  // 12860: scene-change gate
    int32_t dr_pct[2];  // 12864: face dynamic range: low and high share, per mille
    int32_t fd_smooth_fdy_en;  // 12872: face ROI smoothing on
    int32_t fdy_smooth_win;  // 12876: face luminance smoothing window, frames
    int32_t fd_smooth_cwr_en;  // 12880: face CWR smoothing on
    int32_t fdcwr_smooth_frm;  // 12884: face CWR trimmed-mean smoothing frames
    int32_t fd_tar_dr_en;  // 12888: face lock-in window on
    int32_t fd_lock_low_pct;  // 12892: the locked face link CWR may fall by this many per cent
    uint8_t raw17[4];
    int32_t fd_rbt_upd_en;  // 12900: the face link threshold takes the face DR ratio (1)
    ae_face_lut16_Param link_fddr;  // 12904: face link threshold ratio over the face DR, x1024
    uint8_t raw18[4];
    int32_t fdcwr_iir_frm;  // 13040: face CWR IIR smoothing frames
    int32_t fdcwr_iir_wt;  // 13044: its weight of the newest value, 0..10
    int32_t roi_frm;  // 13048: face ROI smoothing frames
    int32_t fdcwr_fir_frm;  // 13052: face CWR FIR smoothing frames
    int32_t fdcwr_fir_stable_only;  // 13056: the FIR uses one frame while the flow is not stable (1)
    int32_t fd_smooth_1stto2nd_en;
    int32_t lm_robust_en;  // 13064: landmark confidence may make a type-2 face robust (1)
    int32_t fd_front_ot_en;  // 13068: landmark-confidence threshold of that test
    int32_t fdcwr_fir_frm2;  // 13072: face CWR FIR second window, frames (at most 30)
    int32_t pure_le_en;  // 13076: face histogram over 12-bit luminance (1) or the extended scale
    int32_t fdy_v2_f;        // 13080: v6_s face luminance measured in the face result's own frame (1)
    int32_t fdy_sel_type;    // 13084: which matched-frame measure it takes (1..4)
    int32_t fdy_search_r;    // 13088: search radius around the face window, blocks (0 or 1)
    int32_t gau_en;  // 13092: Gaussian crop on
    int32_t gau_pct[4];  // 13096: Gaussian crop toward the top, the chin, the left and the right, percent
    int32_t gau_min[2];  // 13112: smallest Gaussian crop width and height, blocks
    int32_t fdy_decay_en;    // 13120: v6_s multi-face weight decay by the luminance ratio (non-zero)
    int32_t fdy_decay_cnt;   // 13124: its table's points (up to 16)
    int32_t fdy_decay_x[16]; // 13128: axis
    int32_t fdy_decay_y[16]; // 13192: values
    int32_t aifa_en;  // 13256: AIFA skin metering on
    int32_t skin_points;  // 13260: skin-ratio table points (0: off)
    int32_t skin_axis[5];
    int32_t skin_wt[5];
    int32_t db_match_en;  // 13304: the face-matched statistics frame is measured (DB_match_en)
    int32_t skin_fb_en;  // 13308: skin fallback on
    int32_t size_points;  // 13312: face-size ratio table points
    int32_t size_axis[8];
    int32_t size_wt[8];
    ae_face_lut8_Param loc_lut;  // 13380: v7_s face location probability over the location ratio (per mille)
    ae_face_lut8_Param bv_lut;  // 13452: v7_s face BV probability over the BV
    uint8_t raw23[72];
    int32_t deflk_face_mid_en;  // 13596: face mid-tone maximum from its table (1)
    int32_t deflk_face_mid_points;
    int32_t deflk_face_mid_axis[8];  // 13604: DR_B2M axis
    int32_t deflk_face_mid_max[8];  // 13636: maximum face mid-tone luminance
    uint8_t raw24[27316];
};
// The convergence smoothing. A ramp is x0, x1, y0, y1 (y0 at or below x0, y1 at or above x1);
// a BV table is an axis and values of 8 entries with a point count. Ratios are per cent,
// temporal weights tenths, EV and index limits thousandths of a stop.
struct ae_smooth_Param {
    int32_t ver[2];
    uint8_t raw0[20];
    int32_t small_range_thd;     // 28: |raw delta| at or below which the normal path steps by one
    int32_t fd_small_range_thd;  // 32: the same on the face path
    int32_t cycle_hold;          // 36: opposite-cycle hold factor
    int32_t eo_ratio;            // 40: extreme over: per-frame ratio
    int32_t eo_cwv_ramp[4];      // 44: ... over the non-linear CWV ratio
    int32_t eu_ratio;            // 60: extreme under: per-frame ratio
    int32_t eu_cwv_ramp[4];      // 64
    int32_t over_bv_en;          // 80: over: per-frame ratio from its BV table (1)
    int32_t over_points;         // 84
    int32_t over_bv[8];          // 88
    int32_t over_ratio[8];       // 120
    int32_t over_fix_ratio;      // 152: ... when the BV table is off
    int32_t over_raw_max;        // 156: limit of the raw delta
    int32_t over_prob_ramp[4];   // 160: over the over-exposure probability
    int32_t over_cwv_ramp[4];    // 176: over the non-linear CWV ratio
    int32_t over_avg_ramp[4];    // 192: over the non-linear average ratio
    int32_t opl_ratio;           // 208: over-exposed point light: per-frame ratio
    int32_t opl_raw_max;         // 212
    int32_t opl_prob_ramp[4];    // 216
    int32_t opl_cwv_ramp[4];     // 232
    int32_t opl_avg_ramp[4];     // 248
    int32_t pl_raw_thd;          // 264: point light only for a raw delta below this
    int32_t pl_ratio;            // 268: point light: per-frame ratio
    int32_t pl_step_max;         // 272
    int32_t pl_prob_ramp[4];     // 276
    int32_t pl_cwv_ramp[4];      // 292
    int32_t pl_avg_ramp[4];      // 308
    int32_t normal_bv_th_enable; // 324: normal: per-frame ratios from the BV tables (non-zero)
    int32_t normal_points;       // 328
    int32_t normal_bv_neg[8];    // 332: for a raw delta <= 0
    int32_t normal_ratio_neg[8]; // 364
    int32_t normal_bv_pos[8];    // 396: for a raw delta > 0
    int32_t normal_ratio_pos[8]; // 428
    int32_t normal_fix_neg;      // 460
    int32_t normal_fix_pos;      // 464
    int32_t normal_cwv_ramp[4];  // 468: compensation over the non-linear CWV ratio
    int32_t normal_avg_ramp[4];  // 484: ... the non-linear average ratio
    int32_t normal_raw_ramp[4];  // 500: ... |raw delta|, when the product passes normal_comp_thd
    int32_t normal_comp_thd;     // 516
    int32_t over_prc;            // 520: extreme over: CWV percentage of 4095
    int32_t under_prc;           // 524: extreme under
    int32_t oe_bin_pct;          // 528: over-exposure probability: light-bin percentage
    int32_t oe_rto_thd;          // 532: non-linear ratio threshold
    int32_t oe_prb_lp_th;        // 536: light-pixel percentage
    int32_t oe_cwv_thd;          // 540
    int32_t opl_high_pct;        // 544: over-exposed point-light probability: high-bin percentage
    int32_t opl_dark_pct;        // 548: dark-bin percentage
    int32_t bv_th;               // 552
    int32_t cwv_rto_thd;         // 556
    int32_t opl_cwv_thd;         // 560: unclipped-CWV threshold
    int32_t opl_sat_pct;         // 564: saturated-block percentage
    int32_t opl_light_pix_pct;   // 568
    int32_t opl_dark_pix_pct;    // 572
    int32_t pl_low_pct;          // 576: point-light probability: low, high and black bin percentages
    int32_t pl_high_pct;         // 580
    int32_t pl_black_pct;        // 584
    int32_t pl_evd_thd;          // 588: EV-difference limit
    int32_t pl_bv_thd;           // 592
    int32_t pl_mid_pix_pct;      // 596
    int32_t pl_dark_pix_pct;     // 600
    int32_t pl_light_lo_pct;     // 604
    int32_t pl_light_hi_pct;     // 608
    int32_t pl_black_pix_pct;    // 612
    int32_t fd_cycle_wt;         // 616: face: cycle-sum weight, per cent
    int32_t fd_ramp_neg[4];      // 620: face step ratio over |raw| for a raw delta <= 0
    int32_t fd_ramp_pos[4];      // 636: ... > 0
    int32_t gyro_en;             // 652: normal: gyro compensation on (1; logged "gyro")
    int32_t gyro_thd;            // 656: gyro rotation above which the gyro tables apply
    int32_t gyro_limit_en;       // 660: gyro step limit on (1)
    int32_t gyro_bv_points;      // 664
    int32_t gyro_points;         // 668
    int32_t gyro_axis[8];        // 672
    int32_t gyro_bv_axis[8];     // 704
    int32_t gyro_comp[64];       // 736: row r (gyro point r) over the BV axis, per cent
    int32_t gyro_limit[64];      // 992: the same shape, index limits
    int32_t teo_ratio;           // 1248: touch extreme over: per-frame ratio
    int32_t teo_cwv_ramp[4];     // 1252
    int32_t teu_ratio;           // 1268: touch extreme under
    int32_t teu_cwv_ramp[4];     // 1272
    int32_t tn_bv_en;            // 1288: touch normal: BV tables for a raw delta > 0 (non-zero)
    int32_t tn_points;           // 1292
    int32_t tn_bv_neg[8];        // 1296
    int32_t tn_ratio_neg[8];     // 1328
    int32_t tn_bv_pos[8];        // 1360
    int32_t tn_ratio_pos[8];     // 1392
    int32_t tn_fix_neg;          // 1424
    int32_t tn_fix_pos;          // 1428
    int32_t tn_cwv_ramp[4];      // 1432
    int32_t tn_avg_ramp[4];      // 1448
    int32_t tn_raw_ramp[4];      // 1464
    int32_t didx_thd;            // 1480: touch normal: compensation threshold (logged "didx_thd")
    int32_t tw_small_range;      // 1484: temporal weight of a small-range transition
    int32_t tw_face_in;          // 1488
    int32_t tw_plain;            // 1492
    int32_t normal_detal_idx_en; // 1496: normal: per-frame ratios over |raw| (non-zero)
    int32_t normal_didx_neg[4];  // 1500
    int32_t normal_didx_pos[4];  // 1516
    int32_t fd_max_en;           // 1532: face: maximum step by BV (non-zero)
    int32_t fd_max_bv[8];        // 1536
    int32_t fd_max_step[8];      // 1568
    int32_t fd_max_points;       // 1600
    int32_t one_step_en;         // 1604: one-step latch on (non-zero)
    int32_t one_step_bv_en;      // 1608: thresholds from their BV tables (non-zero)
    int32_t one_step_points;     // 1612
    int32_t one_step_bv[8];      // 1616
    int32_t one_step_a[8];       // 1648
    int32_t one_step_b[8];       // 1680
    int32_t one_step_c[8];       // 1712
    int32_t one_step_fix[3];     // 1744: A, B, C when the tables are off
    int32_t one_step_angle;      // 1756: angle-level threshold
    int32_t one_step_wt;         // 1760: transition weight
    int32_t one_step_cnt_wt;     // 1764
    int32_t one_step_cnt;        // 1768: counter start
    int32_t af_lock_en;          // 1772: AF-lock case on (1)
    int32_t fd_in_cnt;           // 1776: face-in counter start
    int32_t fd_out_wt;           // 1780
    int32_t fd_out_cnt;          // 1784
    int32_t fd_out_cnt_wt;       // 1788
    int32_t fd_in_cnt_wt;        // 1792
    int32_t l2u_wt;              // 1796: face lock to unlock: weight, counter start, counter weight
    int32_t l2u_cnt;             // 1800
    int32_t l2u_cnt_wt;          // 1804
    int32_t u2l_wt;              // 1808: face unlock to lock: the same
    int32_t u2l_cnt;             // 1812
    int32_t u2l_cnt_wt;          // 1816
    int32_t fd_didx_en;          // 1820: face: maximum step over |raw| (non-zero)
    int32_t fd_didx_axis[8];     // 1824
    int32_t fd_didx_max[8];      // 1856
    int32_t fd_didx_points;      // 1888
    int32_t fd_in_lock_st_b2t;   // 1892: face step limits without face state: locked, raw <= 0
    int32_t fd_in_lock_st_d2t;   // 1896: locked, raw > 0
    int32_t fd_in_unlock_st_b2t; // 1900
    int32_t fd_in_unlock_st_d2t; // 1904
    int32_t fd_lock_st;          // 1908: limit while locked
    int32_t af_lock_ae_st;       // 1912: AF lock: step per frame
    int32_t en_fd_m;             // 1916: face: size and motion ramps on (1)
    int32_t fd_size_ramp[4];     // 1920
    int32_t fd_sdiff_ramp[4];    // 1936
    int32_t fd_motion_ramp[4];   // 1952
    int32_t fd_range_en;         // 1968: face: step range on (1)
    int32_t fd_step_max;         // 1972
    int32_t fd_step_min;         // 1976
    int32_t en_o;                // 1980: still face: its own ratio (non-zero)
    int32_t o_pfr;               // 1984
    int32_t fdy_th;              // 1988
    int32_t fd_still_cnt;        // 1992: history entries the still test reads
    int32_t fdin_wt;             // 1996: fd in: weight, counter start, counter weight
    int32_t fdin_cnt;            // 2000
    int32_t fdin_cnt_wt;         // 2004
    uint8_t raw1[2112];
};
struct ae_sync_Param {
    int32_t ver[2];
    uint8_t raw0[16];
    int32_t ev_ofst;     // 24: golden-module EV offset x1000
    int32_t max_evd;     // 28: largest statistics EV offset x1000, either way
    int32_t coef[3];     // 32
    int32_t fix_evd;     // 44
    int32_t range_sel;   // 48
    int32_t reg_en[2];   // 52: statistics offset enable; the mean instead of the weighted value
    int32_t exp_tran[3]; // 60: exposure align, extend, shrink
    uint8_t raw1[8];
    int32_t en_blend;    // 80: blend the statistics offset with the calibration offset
    int32_t blend_cnt;   // 84: points of the blend table
    int32_t blend_axis[90];  // 88: zoom ratio points
    int32_t blend_rto[90];   // 448: statistics share at each point, 1024 = statistics only
    uint8_t raw1b[828];
    int32_t otp_en;      // 1636: the module calibration is valid
    int32_t aao_comp_en; // 1640: add aao_comp to the statistics offset
    int32_t aao_comp;    // 1644: x1000
    uint8_t raw2[2472];
};
// An 8-point tuning table: points in use, then x (ascending) and y.
struct ae_hdr_table_Param {
    int32_t cnt;
    int32_t x[8];
    int32_t y[8];
};
// The multi-shot SE EV difference (x1000) by BV and over-exposure ratio: rt[bv point][oe point].
struct ae_hdr_oe_lut_Param {
    int32_t bv[8];
    int32_t oe[8];
    int32_t rt[8][8];
};
// A v6_s HDR smoothing step set: the per-frame ratio ramp over |raw delta| and the largest step
// by BV, darkening (down) and brightening (up).
struct ae_hdr_delta_Param {
    int32_t dn_en;               // the down limit applies (non-zero)
    ae_hdr_table_Param dn;       // largest darkening step by BV
    int32_t up_en;
    ae_hdr_table_Param up;       // largest brightening step by BV
    int32_t comp;                // per cent of the pending cycle taken out
    uint8_t raw0[16];
    int32_t ramp[4];             // x1, x2, y1, y2: per-frame ratio (per cent) over |raw delta|
};
struct ae_hdr_Param {
    int32_t ver[2];
    uint8_t raw0[16];
    // The v6_s HDR target and statistics.
    ae_hdr_table_Param mvhdr_tgt;   // 24: mVHDR target by the LE BV
    int32_t oe_prot_en;             // 92: over-exposure protection of the CW value (1)
    int32_t oe_prot[5];             // 96: its curve words A, B, C, D, N
    // The face threshold by BV that the v6_s face target uses in HDR mode 6.
    int32_t face_thd_points;        // 116
    int32_t face_thd_bv[8];         // 120
    int32_t face_thd[8];            // 152
    uint8_t raw0a[32];
    int32_t dlt_rt_en;              // 216: smoothing weight by the ratio change (v6_s)
    ae_hdr_table_Param dlt_rt_wt;   // 220: weight x1024 by abs(previous - target)
    // The HDR ratio (ratios x1000, BV x1000, bin ratios per mille, weights x1024).
    int32_t rtsm_en;                // 288: ratio smoothing on
    ae_hdr_table_Param rtsm_wt;     // 292: smoothing weight by the frame's EV change
    uint8_t raw1[4];
    int32_t rtsm_max;               // 364: upper bound of the smoothed ratio (v6_s: face cases 43 and 45)
    int32_t rtsm_max_v6_s;          // 368: upper bound of the smoothed ratio in the other v6_s cases
    ae_hdr_table_Param max_rt;      // 372: largest ratio by BV
    ae_hdr_table_Param min_rt;      // 440: smallest ratio by BV
    uint8_t raw3[8];
    int32_t stb_frm;                // 516: frames inside the band before the ratio is held
    uint8_t raw4[12];
    int32_t hist_rt_en;             // 532: mVHDR ratio decided from the histogram (v6_s)
    ae_hdr_table_Param inc;         // 536: increase per mille by the oe1 bin ratio
    ae_hdr_table_Param dec;         // 604: decrease per mille by the oe2 bin ratio
    int32_t rule2_en;               // 672: mVHDR ratio rule 2.0: relative steps (v6_s)
    int32_t oe1_band[2];            // 676: lowest and highest mapped level of the oe1 band
    int32_t oe2_band[2];            // 684: ... of the oe2 band
    int32_t oe1_tgt;                // 692: oe1 target, per mille
    int32_t oe1_tgt_bv_en;          // 696: oe1 target by BV instead
    int32_t oe1_tgt_bv_x[2];        // 700: BV points
    int32_t oe1_tgt_bv_y[2];        // 708: targets at them
    ae_hdr_table_Param oe_wt;       // 716: decrease weight by abs(oe1 - target)
    int32_t stb_in_up;              // 784: band to become stable, above and below the oe1 target
    int32_t stb_in_dn;              // 788
    int32_t stb_out_up;             // 792: band to stay stable
    int32_t stb_out_dn;             // 796
    // The v6_s mVHDR ratio decrease and exposure split.
    int32_t bv_dec_en;              // 800: decrease factor by BV (x1000)
    ae_hdr_table_Param bv_dec;      // 804
    int32_t hl_dec_en;              // 872: decrease factor by the highlight share (x1000)
    int32_t hl_level;               // 876: highlight level, x1024 of the top
    ae_hdr_table_Param hl_dec;      // 880: factor by the highlight share, per mille
    int32_t exp_trans;              // 948: exposure transfer: 1 gain first, else shutter first
    // The v6_s mVHDR histogram stretch limit.
    int32_t hs_lim_en;              // 952
    int32_t hs_lim_n;               // 956: points of the flatness axis (at most 8)
    int32_t hs_lim_axis[8];         // 960: flatness axis
    int32_t hs_lim_hi[8];           // 992: limits at the BV at 1060
    int32_t hs_lim_lo[8];           // 1024: limits at the BV at 1056
    int32_t hs_lim_bv[2];           // 1056: BV points
    uint8_t raw6[24];
    // The v6_s smoothing steps in HDR modes 6 and 7.
    ae_hdr_delta_Param delta_normal;  // 1088
    ae_hdr_delta_Param delta_face;    // 1268
    ae_hdr_delta_Param delta_touch;   // 1448
    int32_t link_mode;                // 1628: contrast-link mode of the v6_s HDR target
    // The multi-shot plan.
    int32_t se_evd_d2t_wt;          // 1632: dark-to-target weight of the SE EV difference (logged)
    int32_t oe_bv_size;             // 1636: BV points of the SE table
    int32_t oe_oe_size;             // 1640: over-exposure points
    ae_hdr_oe_lut_Param oe_lut;     // 1644: the SE EV difference by BV and over-exposure ratio
    uint8_t raw6a[160];
    // The v6_s AI-HDR EV choice.
    ae_hdr_table_Param ai_bt_pct;   // 2124: share of the brightest pixels by BV, per mille
    ae_hdr_table_Param ai_bt_ref;   // 2192: reference value of the brightest pixels (read at 0)
    uint8_t raw6a2[172];
    ae_hdr_table_Param dt_frac;     // 2432: detection bin fraction by BV (logged)
    ae_hdr_table_Param dt_lvl;      // 2500: detection level by BV (logged)
    int32_t dt_min_cnt;             // 2568: detection minimum count (logged)
    uint8_t raw6b[4];
    int32_t aihdr_en;               // 2576: the default platform's AI-HDR EV choice on (1)
    int32_t min_fdy_en;             // 2580: AI-HDR: the SE EV difference keeps the face at least at min_fdy (1)
    int32_t min_fdy;                // 2584: minimum face luminance (negative reads as 0)
    int32_t force_rt_en;            // 2588: middle and long shot by the force ratios
    int32_t force_me_rt;            // 2592: middle-shot force ratio (x1000)
    int32_t force_le_rt;            // 2596: long-shot force ratio (x1000)
    int32_t me_max_exp_us;          // 2600: middle and long shot's longest exposure without a table
    int32_t le_max_exp_us;          // 2604
    int32_t edge_oe_wt;             // 2608: edge over-exposure weight (percent)
    uint8_t raw6c[28];
    int32_t auto_detect_en;  // 2640: automatic HDR detection on (1)
    int32_t hdrdt_dark_pct;  // 2644: HDR detection without BV tables: dark share, per mille
    int32_t hdrdt_bright_pct;  // 2648: bright share, per mille
    int32_t hdrdt_on_evd;    // 2652: automatic HDR detection: EV difference to switch on (x1000)
    int32_t hdrdt_off_evd;   // 2656: EV difference below which it counts towards off
    int32_t hdrdt_on_frm;    // 2660: frames to switch on
    int32_t hdrdt_off_frm;   // 2664: frames to switch off
    int32_t hdrdt_bin_lo;  // 2668: first bin of the highlight share
    int32_t hdrdt_bin_hi;  // 2672: last bin
    int32_t hdrdt_hlpcnt_thd;  // 2676: highlight share needed, per mille
    int32_t vhdr_bin_lo;     // 2680: first bin of the VHDR highlight share
    int32_t vhdr_bin_hi;     // 2684: last bin
    uint8_t raw8[16];
    int32_t hist_dgn_en;            // 2704: divide the SE histogram mapping by the digital gain
    uint8_t raw9[4];
    int32_t smooth_hdr7_en;         // 2712: target mode 7 takes the HDR smoothing steps (1)
    uint8_t raw9a[4];
    int32_t deflk_en;               // 2720: de-flicker the ratio range
    int32_t finer_gain_hdr_en;      // 2724: the finer gain also applies in target modes 7 and 8 (default platform)
    int32_t step_up;                // 2728: largest ratio step per frame, x1024 of the previous; 414 when 0
    int32_t step_dn;                // 2732
    int32_t flk_ramp_en;            // 2736: flicker EV-distance ramp
    int32_t flk_ramp_x[2];          // 2740: far end, near end (EV x1000)
    int32_t pred_en;                // 2748: target-EV prediction
    int32_t pred_x[2];              // 2752: EV difference points
    int32_t pred_rate[2];           // 2760: rates at them, x1024
    uint8_t raw11[4];
    int32_t iso_recfg_div_rt;       // 2772: ISO-reconfiguration divide ratio; 1000 when below 1001
    int32_t als_flk_en;  // 2776: ambient-light flicker detector on
    int32_t als_flk_enter;  // 2780: frames of flicker to enter the flicker state; below 1 reads as 60
    int32_t als_flk_leave;  // 2784: frames without flicker to leave it; below 1 reads as 75
    int32_t release_rt;             // 2788: release towards the old range, x1024
    int32_t oe0_thd;                // 2792: oe0 threshold, per mille; 2 when below 1
    int32_t lock_keep_en;           // 2796: keep the ratio while AE is locked
    int32_t rcfg_isp_thd;           // 2800: ISP gain cap of the reconfiguration (4096 = 1x); 4096 when below 1024
    int32_t rcfg_frm;               // 2804: frames of a reconfiguration smoothing; 7 when negative
    int32_t seamless_frm;           // 2808: frames of a seamless switch; 7 when negative
    int32_t seamless_tol;           // 2812: seamless ratio tolerance, x1024; 30 when below 1
    uint8_t raw13[16];
    int32_t slow_en;                // 2832: slow ratio smoothing inside a BV band
    int32_t slow_bv[2];             // 2836: band start and end, BV x1000
    int32_t slow_up;                // 2844: slow steps, x1024 of the previous; 50 when 0
    int32_t slow_dn;                // 2848
    uint8_t raw14[44];
    int32_t face_oe_en;             // 2896: the face table when faces are present
    int32_t face_bv_size;           // 2900
    int32_t face_oe_size;           // 2904
    uint8_t raw14a[20];
    ae_hdr_oe_lut_Param face_lut;   // 2928
    ae_hdr_table_Param max_tot_exp; // 3248: longest total exposure (us) by BV
    uint8_t raw15[804];
};
struct ae_rsv_Param {
    int32_t ver[2];
    uint8_t raw0[276];
    int32_t hdrdt_bv_en;  // 284: HDR detection: shares and bins from the BV tables (1)
    int32_t hdrdt_bv_points;  // 288: BV points (at most 4)
    int32_t hdrdt_bv_axis[4];  // 292: BV axis
    int32_t hdrdt_dark_pct[4];  // 308: dark share per BV, per mille
    int32_t hdrdt_bright_pct[4];  // 324: bright share per BV, per mille
    int32_t hdrdt_on_evd[4];   // 340: automatic HDR detection thresholds per BV: on EV difference
    int32_t hdrdt_off_evd[4];  // 356: off EV difference
    int32_t hdrdt_bin_lo[4];  // 372: first bin of the highlight share per BV
    int32_t hdrdt_bin_hi[4];  // 388: last bin per BV
    int32_t hdrdt_hlpcnt_thd[4];  // 404: highlight share needed
    uint8_t raw2[3580];
    int32_t rcfg_en;  // 4000: computing PERFRAME frames run the reconfiguration check (non-zero)
    uint8_t raw3[116];
};
// An EV-step list of a multi-shot: a count and the steps (x1000; at most 3 are used).
struct ae_mshot_steps_Param {
    int32_t cnt;
    int32_t step[5];
};
// Limits by BV of the three shots (SE, middle, LE).
struct ae_mshot_limit_Param {
    int32_t size;       // rows in use (1..9; other values: the defaults)
    int32_t bv[10];
    int32_t se[10];
    int32_t me[10];
    int32_t le[10];
};
struct ae_mshot_Param {
    int32_t ver;
    uint8_t raw0[20];
    int32_t ev_policy_en;           // word 6: the step lists below
    int32_t ev_mode;                // word 7: order of the shots (1, 2, 3; else the default)
    ae_mshot_steps_Param steps[6];  // words 8..43: SE dec/inc, middle dec/inc, LE dec/inc
    ae_mshot_limit_Param max_exp;   // words 44..84: longest exposure (us)
    ae_mshot_limit_Param max_iso;   // words 85..125: largest ISO ratio (x1000 of the minimum ISO)
    uint8_t raw1[800];
};

// One tuning anchor of the exposure table (exposures in microseconds, ISO as a ratio x1000 of
// the sensor's minimum ISO).
struct ae_pline_anchor_Param {
    uint32_t exp_max_us;
    uint32_t exp_min_us;
    uint32_t iso_max;
    uint32_t iso_min;
};

inline constexpr uint32_t ae_kPlineAnchorCount = 30;
inline constexpr uint32_t ae_kIrisEntryCount = 20;
inline constexpr uint32_t ae_kPriorEntryCount = 30;

struct ae_pline_Param {
    int32_t ver;
    uint32_t anchor_cnt;  // anchors in use; more than ae_kPlineAnchorCount reads as that many
    ae_pline_anchor_Param anchor[ae_kPlineAnchorCount];
    int32_t ev_ext;  // EV x1000 that switching the EV compensation on adds to the dark end
};

// The iris to use over an EV range (iris as f-number x100).
struct ae_iris_entry_Param {
    int32_t iris;
    int32_t ev_start;
    int32_t ev_end;
};

struct ae_iris_Param {
    int32_t ver;
    uint32_t cnt;
    ae_iris_entry_Param entry[ae_kIrisEntryCount];
};

// The gain priority of each anchor (the anchor's prior, ae_pline_anchor).
struct ae_prior_Param {
    int32_t ver;
    uint32_t cnt;
    uint32_t prior[ae_kPriorEntryCount];
};

namespace config {

// One row of "ae_group_Param": the sub-records end to end, in this order, with no gap. The
// member order is the record's own ("sync" before "hdr", "mshot" last), not the submodule order.
struct ae_group_Param {
    ae_hw_Param hw;
    ae_hist_Param hist;
    ae_flow_Param flow;
    ae_flowft_Param flowft;
    ae_meter_Param meter;
    ae_face_Param face;
    ae_smooth_Param smooth;
    ae_sync_Param sync;
    ae_hdr_Param hdr;
    ae_rsv_Param rsv;
    ae_mshot_Param mshot;
};

// One row of "ae_grouppline_Param": the exposure-table tuning.
struct ae_grouppline_Param {
    ae_pline_Param pline;
    ae_iris_Param iris;
    ae_prior_Param prior;
};

}  // namespace config

static_assert(sizeof(ae_hw_Param) == 280, "ae_hw_Param is 280 bytes");
static_assert(sizeof(ae_hist_Param) == 280, "ae_hist_Param is 280 bytes");
static_assert(sizeof(ae_flow_Param) == 632, "ae_flow_Param is 632 bytes");
static_assert(sizeof(ae_flowft_Param) == 3488, "ae_flowft_Param is 3,488 bytes");
static_assert(sizeof(ae_meter_Param) == 15384, "ae_meter_Param is 15,384 bytes");
static_assert(sizeof(ae_face_Param) == 40984, "ae_face_Param is 40,984 bytes");
static_assert(sizeof(ae_smooth_Param) == 4120, "ae_smooth_Param is 4,120 bytes");
static_assert(sizeof(ae_sync_Param) == 4120, "ae_sync_Param is 4,120 bytes");
static_assert(offsetof(ae_sync_Param, en_blend) == 80, "sync en_blend at 80");
static_assert(offsetof(ae_sync_Param, blend_rto) == 448, "sync blend_rto at 448");
static_assert(offsetof(ae_sync_Param, otp_en) == 1636, "sync otp_en at 1636");
static_assert(sizeof(ae_hdr_Param) == 4120, "ae_hdr_Param is 4,120 bytes");
static_assert(sizeof(ae_rsv_Param) == 4120, "ae_rsv_Param is 4,120 bytes");
static_assert(offsetof(ae_rsv_Param, rcfg_en) == 4000, "rsv rcfg_en at 4000");
static_assert(sizeof(ae_mshot_Param) == 1304, "ae_mshot_Param is 1,304 bytes");
static_assert(sizeof(ae_pline_Param) == 492, "ae_pline_Param is 492 bytes");
static_assert(sizeof(ae_iris_Param) == 248, "ae_iris_Param is 248 bytes");
static_assert(sizeof(ae_prior_Param) == 128, "ae_prior_Param is 128 bytes");

static_assert(offsetof(ae_flow_Param, face_en) == 28, "flow face_en at 28");
static_assert(offsetof(ae_flow_Param, bv_min) == 56, "flow bv_min at 56");
static_assert(offsetof(ae_hist_Param, bin_a) == 24, "hist bin_a at 24");
static_assert(offsetof(ae_hist_Param, win) == 32, "hist windows at 32");
static_assert(offsetof(ae_flow_Param, init_ev_idx) == 64, "flow init_ev_idx at 64");
static_assert(offsetof(ae_flow_Param, stable_in) == 72, "flow stable_in at 72");
static_assert(offsetof(ae_flow_Param, case_en) == 80, "flow case_en at 80");
static_assert(offsetof(ae_flow_Param, mode2_thd) == 84, "flow mode2_thd at 84");
static_assert(offsetof(ae_meter_Param, abl_weight) == 64, "meter abl_weight at 64");
static_assert(offsetof(ae_meter_Param, dark_ref_pct) == 92, "meter dark_ref_pct at 92");
static_assert(offsetof(ae_meter_Param, abl_bv_ramp) == 124, "meter abl_bv_ramp at 124");
static_assert(offsetof(ae_meter_Param, hs_bv_en) == 448, "meter hs_bv_en at 448");
static_assert(offsetof(ae_meter_Param, abl_mag_bv_ramp) == 504, "meter abl_mag_bv_ramp at 504");
static_assert(offsetof(ae_meter_Param, abl_ts_en) == 28 && offsetof(ae_meter_Param, abl_en) == 84 &&
                  offsetof(ae_meter_Param, abl_target) == 96 && offsetof(ae_meter_Param, abl_str_bv_en) == 140 &&
                  offsetof(ae_meter_Param, abl_str) == 180,
              "meter ABL target fields at 28, 84, 96, 140, 180");
static_assert(offsetof(ae_meter_Param, main_wtable) == 536 && offsetof(ae_meter_Param, color_wt_en) == 1612 &&
                  offsetof(ae_meter_Param, bv_wt_ramp) == 1644,
              "meter main luminance fields at 536, 1612, 1644");
static_assert(offsetof(ae_meter_Param, green_en) == 5180 && offsetof(ae_meter_Param, green_boost_pct) == 5232 &&
                  offsetof(ae_meter_Param, cus_ev_en) == 5364,
              "meter green scene at 5180..5232, customer ratio at 5364");
static_assert(offsetof(ae_meter_Param, img_flk_thd2) == 5788 && offsetof(ae_meter_Param, deflk_oe_points) == 5800 &&
                  offsetof(ae_meter_Param, deflk_oe_axis) == 5808 && offsetof(ae_meter_Param, deflk_oe_prot) == 5840,
              "meter image flicker and over-exposure protection at 5788..5840");
static_assert(offsetof(ae_flowft_Param, soft_en) == 228, "flowft soft_en at 228");
static_assert(offsetof(ae_flowft_Param, evc) == 240, "flowft evc at 240");
static_assert(offsetof(ae_flowft_Param, hqc_en) == 364, "flowft HQC enable at 364");
static_assert(offsetof(ae_flowft_Param, hqc_gd) == 372, "flowft HQC ratio threshold at 372");
static_assert(offsetof(ae_flowft_Param, soft_flk_en) == 380, "flowft soft_flk_en at 380");
static_assert(offsetof(ae_flowft_Param, stable_v2_en) == 420, "flowft final-stable rule at 420");
static_assert(offsetof(ae_flowft_Param, stable_cwr_cnt) == 432, "flowft CWR drift count at 432");
static_assert(offsetof(ae_flowft_Param, soft_flk_thd) == 384, "flowft soft_flk_thd at 384");
static_assert(offsetof(ae_flowft_Param, sub_sample_en) == 436, "flowft sub-sample enable at 436");
static_assert(offsetof(ae_flowft_Param, cache_ratio_thd) == 456, "flowft cache ratio threshold at 456");
static_assert(offsetof(ae_flowft_Param, evc.lut) == 244, "flowft EV LUT at 244");
static_assert(offsetof(ae_flowft_Param, evc.stable_thd) == 324, "flowft stable.thd at 324");
static_assert(offsetof(ae_flowft_Param, evc.trans_thd) == 336, "flowft trans.thd at 336");
static_assert(offsetof(ae_meter_Param, base_target) == 56, "meter base target at 56");
static_assert(offsetof(ae_meter_Param, deflk_en_a) == 5656, "meter 5656");
static_assert(offsetof(ae_meter_Param, nor_idx_en) == 5372, "meter 5372");
static_assert(offsetof(ae_meter_Param, deflk_en_b) == 5764, "meter 5764");
static_assert(offsetof(ae_meter_Param, deflk_out) == 5772, "meter 5772");
static_assert(offsetof(ae_meter_Param, aai_en) == 6000, "meter AAI at 6000");
static_assert(offsetof(ae_meter_Param, aai) == 6012, "meter AAI table at 6012");
static_assert(offsetof(ae_meter_Param, cp_face_tone_en) == 8224, "meter control-point face tone switch at 8224");
static_assert(offsetof(ae_meter_Param, cp_max_tone_gain_fd) == 8232, "meter face tone gains at 8232");
static_assert(offsetof(ae_meter_Param, cp_dr_dark_pct) == 8440, "meter current-DR shares at 8440");
static_assert(offsetof(ae_meter_Param, cp_mid_pct) == 8460, "meter anchor mid shares at 8460");
static_assert(offsetof(ae_meter_Param, cp_gct_pct) == 8472, "meter GCT share at 8472");
static_assert(offsetof(ae_meter_Param, cp_bt_thd) == 8476, "meter BT threshold table at 8476");
static_assert(offsetof(ae_meter_Param, cp_bt_thd.thd) == 8548, "meter BT thresholds at 8548");
static_assert(offsetof(ae_meter_Param, cp_mt_thd) == 8804, "meter MT threshold table at 8804");
static_assert(offsetof(ae_meter_Param, cp_dt_thd) == 9132, "meter DT threshold table at 9132");
static_assert(offsetof(ae_meter_Param, cp_ft_thd) == 9460, "meter FT threshold table at 9460");
static_assert(offsetof(ae_meter_Param, cp_max_dark_gain) == 9788, "meter maximum dark gains at 9788");
static_assert(offsetof(ae_meter_Param, cp_max_dgain) == 9852, "meter maximum digital gains at 9852");
static_assert(offsetof(ae_face_Param, fd_in) == 24, "face 24");
static_assert(offsetof(ae_face_Param, fd_out_le) == 32, "face 32");
static_assert(offsetof(ae_face_Param, zero_thd) == 52, "face 52");
static_assert(offsetof(ae_face_Param, fd_size_en) == 116, "face 116");
static_assert(offsetof(ae_face_Param, fd_stb_purcwr) == 364, "face 364");
static_assert(offsetof(ae_face_Param, fdmin_th) == 12044, "face 12044");
static_assert(offsetof(ae_face_Param, fd_lock_low_pct) == 12892, "face 12892");
static_assert(offsetof(ae_meter_Param, vdo_smooth_en) == 44, "meter 44");
static_assert(offsetof(ae_meter_Param, ts_mt_en) == 48, "meter 48");
static_assert(offsetof(ae_meter_Param, ns_en) == 212, "meter 212");
static_assert(offsetof(ae_meter_Param, bv_corr_ramp) == 292, "meter 292");
static_assert(offsetof(ae_meter_Param, mixed_en) == 520, "meter 520");
static_assert(offsetof(ae_meter_Param, main_thd_ramp) == 1436, "meter 1436");
static_assert(offsetof(ae_meter_Param, mid_blend_val) == 1484, "meter 1484");
static_assert(offsetof(ae_meter_Param, main_thd_exp) == 1580, "meter 1580");
static_assert(offsetof(ae_meter_Param, mix_wt) == 3132, "meter 3132");
static_assert(offsetof(ae_meter_Param, ns_bv_t0) == 5332, "meter 5332");
static_assert(offsetof(ae_flow_Param, cwr_range) == 48, "flow 48");
static_assert(offsetof(ae_face_Param, prob.lm_size_en) == 152, "face 152");
static_assert(offsetof(ae_face_Param, prob.loc_far) == 324, "face 324");
static_assert(offsetof(ae_face_Param, bound_ratio) == 764, "face 764");
static_assert(offsetof(ae_face_Param, plain_thd) == 784, "face 784");
static_assert(offsetof(ae_face_Param, fbt_en) == 796, "face 796");
static_assert(offsetof(ae_face_Param, fbt.bv) == 812, "face 812");
static_assert(offsetof(ae_face_Param, fbt.oe_thd) == 972, "face 972");
static_assert(offsetof(ae_face_Param, fbt.min_thd) == 1772, "face 1772");
static_assert(offsetof(ae_face_Param, fbt_night.min_thd) == 3140, "face 3140");
static_assert(offsetof(ae_face_Param, link.oe_skip) == 3588, "face 3588");
static_assert(offsetof(ae_face_Param, link.oe_thd) == 3708, "face 3708");
static_assert(offsetof(ae_face_Param, link_night.min_thd) == 5876, "face 5876");
static_assert(offsetof(ae_face_Param, fddr.y) == 6344, "face 6344");
static_assert(offsetof(ae_face_Param, link_size.y) == 6476, "face 6476");
static_assert(offsetof(ae_face_Param, bound_en) == 6596, "face 6596");
static_assert(offsetof(ae_face_Param, found_thd) == 6756, "face 6756");
static_assert(offsetof(ae_face_Param, link_fddr.y) == 12972, "face 12972");
static_assert(offsetof(ae_face_Param, loc_lut.y) == 13420, "face 13420");
static_assert(offsetof(ae_face_Param, bv_lut.y) == 13492, "face 13492");
static_assert(offsetof(ae_face_Param, fd_bvdr_bv) == 380, "face 380");
static_assert(offsetof(ae_face_Param, fd_bvdr_dr) == 404, "face 404");
static_assert(offsetof(ae_face_Param, fd_bvdr_out) == 428, "face 428");
static_assert(offsetof(ae_face_Param, fd_bvdr_in) == 572, "face 572");
static_assert(offsetof(ae_face_Param, fd_stable_cnt_max) == 6744, "face 6744");
static_assert(offsetof(ae_face_Param, fd_fix_thd) == 6772, "face 6772");
static_assert(offsetof(ae_face_Param, touch_tbl_en) == 6836, "face 6836");
static_assert(offsetof(ae_face_Param, touch_tbl_in) == 6852, "face 6852");
static_assert(offsetof(ae_hdr_Param, auto_detect_en) == 2640, "hdr 2640");
static_assert(offsetof(ae_meter_Param, aoe_idx) == 308 && offsetof(ae_meter_Param, aoe_y_tgt) == 316 &&
                  offsetof(ae_meter_Param, aoe_le_bnd) == 412 && offsetof(ae_meter_Param, cdf_en) == 424,
              "v6_s HDR target sets");
static_assert(offsetof(ae_hdr_Param, mvhdr_tgt) == 24 && offsetof(ae_hdr_Param, oe_prot_en) == 92 &&
                  offsetof(ae_hdr_Param, dlt_rt_en) == 216 && offsetof(ae_hdr_Param, dlt_rt_wt) == 220 &&
                  offsetof(ae_hdr_Param, hist_rt_en) == 532 && offsetof(ae_hdr_Param, rule2_en) == 672 &&
                  offsetof(ae_hdr_Param, bv_dec_en) == 800 && offsetof(ae_hdr_Param, hl_dec) == 880 &&
                  offsetof(ae_hdr_Param, exp_trans) == 948 && offsetof(ae_hdr_Param, hs_lim_bv) == 1056 &&
                  offsetof(ae_hdr_Param, link_mode) == 1628 && offsetof(ae_hdr_Param, rcfg_frm) == 2804,
              "v6_s HDR words");
static_assert(offsetof(ae_smooth_Param, gyro_en) == 652, "smooth 652");
static_assert(offsetof(ae_smooth_Param, didx_thd) == 1480, "smooth 1480");
static_assert(offsetof(ae_smooth_Param, small_range_thd) == 28, "smooth 28");
static_assert(offsetof(ae_smooth_Param, pl_raw_thd) == 264, "smooth 264");
static_assert(offsetof(ae_smooth_Param, normal_bv_th_enable) == 324, "smooth 324");
static_assert(offsetof(ae_smooth_Param, over_prc) == 520, "smooth 520");
static_assert(offsetof(ae_smooth_Param, fd_cycle_wt) == 616, "smooth 616");
static_assert(offsetof(ae_smooth_Param, gyro_limit) == 992, "smooth 992");
static_assert(offsetof(ae_smooth_Param, teo_ratio) == 1248, "smooth 1248");
static_assert(offsetof(ae_smooth_Param, normal_detal_idx_en) == 1496, "smooth 1496");
static_assert(offsetof(ae_smooth_Param, one_step_en) == 1604, "smooth 1604");
static_assert(offsetof(ae_smooth_Param, one_step_fix) == 1744, "smooth 1744");
static_assert(offsetof(ae_smooth_Param, af_lock_en) == 1772, "smooth 1772");
static_assert(offsetof(ae_smooth_Param, fd_didx_en) == 1820, "smooth 1820");
static_assert(offsetof(ae_smooth_Param, af_lock_ae_st) == 1912, "smooth 1912");
static_assert(offsetof(ae_smooth_Param, en_o) == 1980, "smooth 1980");
static_assert(offsetof(ae_smooth_Param, fdin_cnt_wt) == 2004, "smooth 2004");
static_assert(offsetof(ae_face_Param, contrast_link_en) == 6604, "face 6604");
static_assert(offsetof(ae_face_Param, ot_timeout_lock) == 6624, "face 6624");
static_assert(offsetof(ae_face_Param, fd_lce_maxgain) == 6672, "face 6672");
static_assert(offsetof(ae_face_Param, lock_max_cnt) == 6708, "face 6708");
static_assert(offsetof(ae_face_Param, fd_tmp_smooth) == 6712, "face 6712");
static_assert(offsetof(ae_face_Param, fd_1st_stb_en) == 12860, "face 12860");
static_assert(offsetof(ae_face_Param, fd_smooth_fdy_en) == 12872, "face 12872");
static_assert(offsetof(ae_face_Param, fd_smooth_cwr_en) == 12880, "face 12880");
static_assert(offsetof(ae_face_Param, fd_tar_dr_en) == 12888, "face 12888");
static_assert(offsetof(ae_face_Param, fd_rbt_upd_en) == 12900, "face 12900");
static_assert(offsetof(ae_face_Param, fd_smooth_1stto2nd_en) == 13060, "face 13060");
static_assert(offsetof(ae_face_Param, fd_front_ot_en) == 13068, "face 13068");
static_assert(offsetof(ae_smooth_Param, gyro_en) == 652, "smooth 652");
static_assert(offsetof(ae_flow_Param, touch_en) == 32, "flow touch_en at 32");
static_assert(offsetof(ae_flow_Param, touch_ratio) == 188, "flow 188");
static_assert(offsetof(ae_flow_Param, touch_band) == 208, "flow 208");
static_assert(offsetof(ae_face_Param, touch_band) == 6840, "face 6840");
static_assert(offsetof(ae_flowft_Param, img_flk_en) == 376, "flowft img_flk_en at 376");
static_assert(offsetof(ae_face_Param, deflk_face_en) == 724, "face 724");
static_assert(offsetof(ae_face_Param, deflk_face_bt_ramp) == 732, "face 732");
static_assert(offsetof(ae_face_Param, deflk_face_mid_en) == 13596, "face 13596");
static_assert(offsetof(ae_face_Param, deflk_face_mid_max) == 13636, "face 13636");
static_assert(offsetof(ae_meter_Param, ts_hs_en) == 52, "ae_meter_Param ts_hs_en at 52");
static_assert(offsetof(ae_meter_Param, base_target) == 56, "ae_meter_Param base_target at 56");
static_assert(offsetof(ae_meter_Param, ns_bright_pct) == 248, "ae_meter_Param ns_bright_pct at 248");
static_assert(offsetof(ae_meter_Param, ns_dark_pct) == 252, "ae_meter_Param ns_dark_pct at 252");
static_assert(offsetof(ae_meter_Param, flat_ramp) == 256, "ae_meter_Param flat_ramp at 256");
static_assert(offsetof(ae_meter_Param, ns_bv_ramp) == 272, "ae_meter_Param ns_bv_ramp at 272");
static_assert(offsetof(ae_meter_Param, cdf_en) == 424, "ae_meter_Param cdf_en at 424");
static_assert(offsetof(ae_meter_Param, cdf_pct) == 428, "ae_meter_Param cdf_pct at 428");
static_assert(offsetof(ae_meter_Param, cdf_ramp) == 432, "ae_meter_Param cdf_ramp at 432");
static_assert(offsetof(ae_meter_Param, hs_en) == 1660, "ae_meter_Param hs_en at 1660");
static_assert(offsetof(ae_meter_Param, hs_weight_scale) == 1664, "ae_meter_Param hs_weight_scale at 1664");
static_assert(offsetof(ae_meter_Param, hs_bt_rows) == 1668, "ae_meter_Param hs_bt_rows at 1668");
static_assert(offsetof(ae_meter_Param, hs_bt_cols) == 1672, "ae_meter_Param hs_bt_cols at 1672");
static_assert(offsetof(ae_meter_Param, hs_bt_bv) == 1676, "ae_meter_Param hs_bt_bv at 1676");
static_assert(offsetof(ae_meter_Param, hs_bt_pct) == 1708, "ae_meter_Param hs_bt_pct at 1708");
static_assert(offsetof(ae_meter_Param, hs_bt_axis) == 1740, "ae_meter_Param hs_bt_axis at 1740");
static_assert(offsetof(ae_meter_Param, hs_bt_thd) == 1772, "ae_meter_Param hs_bt_thd at 1772");
static_assert(offsetof(ae_meter_Param, hs_oe_rows) == 2028, "ae_meter_Param hs_oe_rows at 2028");
static_assert(offsetof(ae_meter_Param, hs_oe_cols) == 2032, "ae_meter_Param hs_oe_cols at 2032");
static_assert(offsetof(ae_meter_Param, hs_oe_bv) == 2036, "ae_meter_Param hs_oe_bv at 2036");
static_assert(offsetof(ae_meter_Param, hs_oe_axis) == 2100, "ae_meter_Param hs_oe_axis at 2100");
static_assert(offsetof(ae_meter_Param, ltm_b_rto) == 2132, "ae_meter_Param ltm_b_rto at 2132");
static_assert(offsetof(ae_meter_Param, hs_oe_delta) == 2136, "ae_meter_Param hs_oe_delta at 2136");
static_assert(offsetof(ae_meter_Param, hs_mt_rows) == 2392, "ae_meter_Param hs_mt_rows at 2392");
static_assert(offsetof(ae_meter_Param, hs_mt_cols) == 2396, "ae_meter_Param hs_mt_cols at 2396");
static_assert(offsetof(ae_meter_Param, hs_mt_bv) == 2400, "ae_meter_Param hs_mt_bv at 2400");
static_assert(offsetof(ae_meter_Param, hs_mt_pct) == 2432, "ae_meter_Param hs_mt_pct at 2432");
static_assert(offsetof(ae_meter_Param, hs_mt_axis) == 2440, "ae_meter_Param hs_mt_axis at 2440");
static_assert(offsetof(ae_meter_Param, hs_mt_thd) == 2472, "ae_meter_Param hs_mt_thd at 2472");
static_assert(offsetof(ae_meter_Param, hs_dt_rows) == 2728, "ae_meter_Param hs_dt_rows at 2728");
static_assert(offsetof(ae_meter_Param, hs_dt_cols) == 2732, "ae_meter_Param hs_dt_cols at 2732");
static_assert(offsetof(ae_meter_Param, hs_dt_bv) == 2736, "ae_meter_Param hs_dt_bv at 2736");
static_assert(offsetof(ae_meter_Param, hs_dt_pct) == 2768, "ae_meter_Param hs_dt_pct at 2768");
static_assert(offsetof(ae_meter_Param, hs_dt_axis) == 2772, "ae_meter_Param hs_dt_axis at 2772");
static_assert(offsetof(ae_meter_Param, hs_dt_thd) == 2804, "ae_meter_Param hs_dt_thd at 2804");
static_assert(offsetof(ae_meter_Param, bt_pct) == 5132, "ae_meter_Param bt_pct at 5132");
static_assert(offsetof(ae_meter_Param, mt_pct) == 5136, "ae_meter_Param mt_pct at 5136");
static_assert(offsetof(ae_meter_Param, dt_pct) == 5144, "ae_meter_Param dt_pct at 5144");
static_assert(offsetof(ae_meter_Param, mid_corr_ramp) == 5148, "ae_meter_Param mid_corr_ramp at 5148");
static_assert(offsetof(ae_meter_Param, b2m_corr_ramp) == 5164, "ae_meter_Param b2m_corr_ramp at 5164");
static_assert(offsetof(ae_meter_Param, deflk_bt_en) == 5396, "ae_meter_Param deflk_bt_en at 5396");
static_assert(offsetof(ae_meter_Param, deflk_bt_ramp) == 5400, "ae_meter_Param deflk_bt_ramp at 5400");
static_assert(offsetof(ae_meter_Param, deflk_ev_buf) == 5416, "ae_meter_Param deflk_ev_buf at 5416");
static_assert(offsetof(ae_meter_Param, deflk_en_a) == 5656, "ae_meter_Param deflk_en_a at 5656");
static_assert(offsetof(ae_meter_Param, ltm_bv_en) == 5660, "ae_meter_Param ltm_bv_en at 5660");
static_assert(offsetof(ae_meter_Param, ltm_bv_axis) == 5664, "ae_meter_Param ltm_bv_axis at 5664");
static_assert(offsetof(ae_meter_Param, ltm_bv_b_rto) == 5696, "ae_meter_Param ltm_bv_b_rto at 5696");
static_assert(offsetof(ae_meter_Param, sep_oe_en) == 5728, "ae_meter_Param sep_oe_en at 5728");
static_assert(offsetof(ae_meter_Param, sep_oe_bld_ratio) == 5732, "ae_meter_Param sep_oe_bld_ratio at 5732");
static_assert(offsetof(ae_meter_Param, deflk_en_b) == 5764, "ae_meter_Param deflk_en_b at 5764");
static_assert(offsetof(ae_meter_Param, deflk_in) == 5768, "ae_meter_Param deflk_in at 5768");
static_assert(offsetof(ae_meter_Param, deflk_out) == 5772, "ae_meter_Param deflk_out at 5772");
static_assert(offsetof(ae_meter_Param, img_flk_window) == 5776, "ae_meter_Param img_flk_window at 5776");
static_assert(offsetof(ae_meter_Param, img_flk_thd) == 5780, "ae_meter_Param img_flk_thd at 5780");
static_assert(offsetof(ae_meter_Param, img_flk_value) == 5784, "ae_meter_Param img_flk_value at 5784");
static_assert(offsetof(ae_meter_Param, deflk_lut_points) == 5804, "ae_meter_Param deflk_lut_points at 5804");
static_assert(offsetof(ae_meter_Param, deflk_lut_axis) == 5872, "ae_meter_Param deflk_lut_axis at 5872");
static_assert(offsetof(ae_meter_Param, deflk_lut_offset) == 5936, "ae_meter_Param deflk_lut_offset at 5936");
static_assert(offsetof(ae_meter_Param, aai_en) == 6000, "ae_meter_Param aai_en at 6000");
static_assert(offsetof(ae_meter_Param, aai_w) == 6004, "ae_meter_Param aai_w at 6004");
static_assert(offsetof(ae_meter_Param, aai_h) == 6008, "ae_meter_Param aai_h at 6008");
static_assert(offsetof(ae_meter_Param, aai) == 6012, "ae_meter_Param aai at 6012");
static_assert(offsetof(ae_meter_Param, y_hist_tones) == 7036, "ae_meter_Param y_hist_tones at 7036");
static_assert(offsetof(ae_meter_Param, roi_map_en) == 7040, "ae_meter_Param roi_map_en at 7040");
static_assert(offsetof(ae_meter_Param, sat_points) == 7044, "ae_meter_Param sat_points at 7044");
static_assert(offsetof(ae_meter_Param, sat_axis) == 7048, "ae_meter_Param sat_axis at 7048");
static_assert(offsetof(ae_meter_Param, r_sup) == 7080, "ae_meter_Param r_sup at 7080");
static_assert(offsetof(ae_meter_Param, g_sup) == 7112, "ae_meter_Param g_sup at 7112");
static_assert(offsetof(ae_meter_Param, b_sup) == 7144, "ae_meter_Param b_sup at 7144");
static_assert(offsetof(ae_meter_Param, color_bv_points) == 7176, "ae_meter_Param color_bv_points at 7176");
static_assert(offsetof(ae_meter_Param, color_bv_axis) == 7180, "ae_meter_Param color_bv_axis at 7180");
static_assert(offsetof(ae_meter_Param, color_block_wt) == 7212, "ae_meter_Param color_block_wt at 7212");
static_assert(offsetof(ae_meter_Param, color_pct) == 7244, "ae_meter_Param color_pct at 7244");
static_assert(offsetof(ae_meter_Param, color_bv_prob) == 7248, "ae_meter_Param color_bv_prob at 7248");
static_assert(offsetof(ae_meter_Param, color_en) == 7280, "ae_meter_Param color_en at 7280");
static_assert(offsetof(ae_meter_Param, dt_low_clip) == 7284, "ae_meter_Param dt_low_clip at 7284");
static_assert(offsetof(ae_meter_Param, sg_rows) == 7308, "ae_meter_Param sg_rows at 7308");
static_assert(offsetof(ae_meter_Param, sg_cols) == 7312, "ae_meter_Param sg_cols at 7312");
static_assert(offsetof(ae_meter_Param, sg_bv) == 7316, "ae_meter_Param sg_bv at 7316");
static_assert(offsetof(ae_meter_Param, sg_axis) == 7348, "ae_meter_Param sg_axis at 7348");
static_assert(offsetof(ae_meter_Param, sg_thd) == 7380, "ae_meter_Param sg_thd at 7380");
static_assert(offsetof(ae_meter_Param, sg_oe_rows) == 7720, "ae_meter_Param sg_oe_rows at 7720");
static_assert(offsetof(ae_meter_Param, sg_oe_cols) == 7724, "ae_meter_Param sg_oe_cols at 7724");
static_assert(offsetof(ae_meter_Param, sg_oe_bv) == 7728, "ae_meter_Param sg_oe_bv at 7728");
static_assert(offsetof(ae_meter_Param, sg_oe_axis) == 7760, "ae_meter_Param sg_oe_axis at 7760");
static_assert(offsetof(ae_meter_Param, sg_oe_delta) == 7792, "ae_meter_Param sg_oe_delta at 7792");
static_assert(offsetof(ae_meter_Param, sg_bt_pct) == 8048, "ae_meter_Param sg_bt_pct at 8048");
static_assert(offsetof(ae_meter_Param, deflk_mid_en) == 8080, "ae_meter_Param deflk_mid_en at 8080");
static_assert(offsetof(ae_meter_Param, deflk_mid_points) == 8084, "ae_meter_Param deflk_mid_points at 8084");
static_assert(offsetof(ae_meter_Param, deflk_mid_axis) == 8088, "ae_meter_Param deflk_mid_axis at 8088");
static_assert(offsetof(ae_meter_Param, deflk_mid_max) == 8120, "ae_meter_Param deflk_mid_max at 8120");
static_assert(offsetof(ae_meter_Param, deflk_fb_en) == 8152, "ae_meter_Param deflk_fb_en at 8152");
static_assert(offsetof(ae_meter_Param, deflk_fb_points) == 8156, "ae_meter_Param deflk_fb_points at 8156");
static_assert(offsetof(ae_meter_Param, deflk_fb_axis) == 8160, "ae_meter_Param deflk_fb_axis at 8160");
static_assert(offsetof(ae_meter_Param, deflk_fb_wt) == 8192, "ae_meter_Param deflk_fb_wt at 8192");
static_assert(offsetof(ae_hdr_Param, face_thd_points) == 116, "ae_hdr_Param face_thd_points at 116");
static_assert(offsetof(ae_hdr_Param, face_thd) == 152, "ae_hdr_Param face_thd at 152");
static_assert(offsetof(ae_hdr_Param, rtsm_en) == 288, "ae_hdr_Param rtsm_en at 288");
static_assert(sizeof(ae_hdr_delta_Param) == 180, "ae_hdr_delta_Param is 180 bytes");
static_assert(offsetof(ae_hdr_delta_Param, comp) == 144, "HDR delta comp at 144 of its set");
static_assert(offsetof(ae_face_Param, fdy_v2_f) == 13080, "ae_face_Param fdy_v2_f at 13080");
static_assert(offsetof(ae_face_Param, fdy_decay_y) == 13192, "ae_face_Param fdy_decay_y at 13192");
static_assert(offsetof(ae_hdr_delta_Param, ramp) == 164, "HDR delta ramp at 164 of its set");
static_assert(offsetof(ae_hdr_Param, delta_normal) == 1088, "ae_hdr_Param delta_normal at 1088");
static_assert(offsetof(ae_hdr_Param, delta_face) == 1268, "ae_hdr_Param delta_face at 1268");
static_assert(offsetof(ae_hdr_Param, delta_touch) == 1448, "ae_hdr_Param delta_touch at 1448");
static_assert(offsetof(ae_hdr_Param, smooth_hdr7_en) == 2712, "ae_hdr_Param smooth_hdr7_en at 2712");
static_assert(offsetof(ae_hdr_Param, rtsm_wt) == 292, "ae_hdr_Param rtsm_wt at 292");
static_assert(offsetof(ae_hdr_Param, rtsm_max) == 364, "ae_hdr_Param rtsm_max at 364");
static_assert(offsetof(ae_hdr_Param, max_rt) == 372, "ae_hdr_Param max_rt at 372");
static_assert(offsetof(ae_hdr_Param, min_rt) == 440, "ae_hdr_Param min_rt at 440");
static_assert(offsetof(ae_hdr_Param, stb_frm) == 516, "ae_hdr_Param stb_frm at 516");
static_assert(offsetof(ae_hdr_Param, inc) == 536, "ae_hdr_Param inc at 536");
static_assert(offsetof(ae_hdr_Param, dec) == 604, "ae_hdr_Param dec at 604");
static_assert(offsetof(ae_hdr_Param, oe1_band) == 676, "ae_hdr_Param oe1_band at 676");
static_assert(offsetof(ae_hdr_Param, oe2_band) == 684, "ae_hdr_Param oe2_band at 684");
static_assert(offsetof(ae_hdr_Param, oe1_tgt) == 692, "ae_hdr_Param oe1_tgt at 692");
static_assert(offsetof(ae_hdr_Param, oe1_tgt_bv_y) == 708, "ae_hdr_Param oe1_tgt_bv_y at 708");
static_assert(offsetof(ae_hdr_Param, oe_wt) == 716, "ae_hdr_Param oe_wt at 716");
static_assert(offsetof(ae_hdr_Param, stb_out_dn) == 796, "ae_hdr_Param stb_out_dn at 796");
static_assert(offsetof(ae_hdr_Param, hist_dgn_en) == 2704, "ae_hdr_Param hist_dgn_en at 2704");
static_assert(offsetof(ae_hdr_Param, deflk_en) == 2720, "ae_hdr_Param deflk_en at 2720");
static_assert(offsetof(ae_hdr_Param, finer_gain_hdr_en) == 2724, "ae_hdr_Param finer_gain_hdr_en at 2724");
static_assert(offsetof(ae_hdr_Param, step_up) == 2728, "ae_hdr_Param step_up at 2728");
static_assert(offsetof(ae_hdr_Param, flk_ramp_en) == 2736, "ae_hdr_Param flk_ramp_en at 2736");
static_assert(offsetof(ae_hdr_Param, pred_en) == 2748, "ae_hdr_Param pred_en at 2748");
static_assert(offsetof(ae_hdr_Param, pred_rate) == 2760, "ae_hdr_Param pred_rate at 2760");
static_assert(offsetof(ae_hdr_Param, iso_recfg_div_rt) == 2772, "ae_hdr_Param iso_recfg_div_rt at 2772");
static_assert(offsetof(ae_hdr_Param, release_rt) == 2788, "ae_hdr_Param release_rt at 2788");
static_assert(offsetof(ae_hdr_Param, oe0_thd) == 2792, "ae_hdr_Param oe0_thd at 2792");
static_assert(offsetof(ae_hdr_Param, lock_keep_en) == 2796, "ae_hdr_Param lock_keep_en at 2796");
static_assert(offsetof(ae_hdr_Param, rcfg_isp_thd) == 2800, "ae_hdr_Param rcfg_isp_thd at 2800");
static_assert(offsetof(ae_hdr_Param, seamless_frm) == 2808, "ae_hdr_Param seamless_frm at 2808");
static_assert(offsetof(ae_hdr_Param, seamless_tol) == 2812, "ae_hdr_Param seamless_tol at 2812");
static_assert(offsetof(ae_hdr_Param, slow_en) == 2832, "ae_hdr_Param slow_en at 2832");
static_assert(offsetof(ae_hdr_Param, slow_dn) == 2848, "ae_hdr_Param slow_dn at 2848");
static_assert(offsetof(ae_hdr_Param, max_tot_exp) == 3248, "ae_hdr_Param max_tot_exp at 3248");
static_assert(offsetof(ae_flowft_Param, flk_raise_se_en) == 396, "ae_flowft_Param flk_raise_se_en at 396");
static_assert(offsetof(ae_hdr_Param, hdrdt_on_evd) == 2652, "ae_hdr_Param hdrdt_on_evd at 2652");
static_assert(offsetof(ae_hdr_Param, vhdr_bin_lo) == 2680, "ae_hdr_Param vhdr_bin_lo at 2680");
static_assert(offsetof(ae_hdr_Param, hdrdt_off_frm) == 2664, "ae_hdr_Param hdrdt_off_frm at 2664");
static_assert(offsetof(ae_hdr_Param, hdrdt_hlpcnt_thd) == 2676, "ae_hdr_Param hdrdt_hlpcnt_thd at 2676");
static_assert(offsetof(ae_rsv_Param, hdrdt_on_evd) == 340, "ae_rsv_Param hdrdt_on_evd at 340");
static_assert(offsetof(ae_rsv_Param, hdrdt_off_evd) == 356, "ae_rsv_Param hdrdt_off_evd at 356");
static_assert(offsetof(ae_rsv_Param, hdrdt_hlpcnt_thd) == 404, "ae_rsv_Param hdrdt_hlpcnt_thd at 404");
static_assert(offsetof(ae_hdr_Param, se_evd_d2t_wt) == 1632, "ae_hdr_Param se_evd_d2t_wt at 1632");
static_assert(offsetof(ae_hdr_Param, ai_bt_pct) == 2124 && offsetof(ae_hdr_Param, ai_bt_ref) == 2192 &&
                  offsetof(ae_hdr_Param, dt_frac) == 2432,
              "ae_hdr_Param AI-HDR share tables at 2124 and 2192");
static_assert(offsetof(ae_hdr_Param, aihdr_en) == 2576 && offsetof(ae_hdr_Param, min_fdy_en) == 2580 &&
                  offsetof(ae_hdr_Param, min_fdy) == 2584 && offsetof(ae_hdr_Param, force_rt_en) == 2588,
              "ae_hdr_Param AI-HDR words at 2576..2584");
static_assert(offsetof(ae_hdr_Param, oe_lut) == 1644, "ae_hdr_Param oe_lut at 1644");
static_assert(offsetof(ae_hdr_Param, dt_frac) == 2432, "ae_hdr_Param dt_frac at 2432");
static_assert(offsetof(ae_hdr_Param, dt_lvl) == 2500, "ae_hdr_Param dt_lvl at 2500");
static_assert(offsetof(ae_hdr_Param, dt_min_cnt) == 2568, "ae_hdr_Param dt_min_cnt at 2568");
static_assert(offsetof(ae_hdr_Param, force_rt_en) == 2588, "ae_hdr_Param force_rt_en at 2588");
static_assert(offsetof(ae_hdr_Param, edge_oe_wt) == 2608, "ae_hdr_Param edge_oe_wt at 2608");
static_assert(offsetof(ae_hdr_Param, face_oe_en) == 2896, "ae_hdr_Param face_oe_en at 2896");
static_assert(offsetof(ae_hdr_Param, face_lut) == 2928, "ae_hdr_Param face_lut at 2928");
static_assert(offsetof(ae_mshot_Param, ev_policy_en) == 24, "ae_mshot_Param ev_policy_en at 24");
static_assert(offsetof(ae_mshot_Param, steps) == 32, "ae_mshot_Param steps at 32");
static_assert(offsetof(ae_mshot_Param, max_exp) == 176, "ae_mshot_Param max_exp at 176");
static_assert(offsetof(ae_mshot_Param, max_iso) == 340, "ae_mshot_Param max_iso at 340");
static_assert(offsetof(ae_hdr_Param, auto_detect_en) == 2640, "ae_hdr_Param auto_detect_en at 2640");
static_assert(offsetof(ae_hdr_Param, hdrdt_dark_pct) == 2644, "ae_hdr_Param hdrdt_dark_pct at 2644");
static_assert(offsetof(ae_hdr_Param, hdrdt_bright_pct) == 2648, "ae_hdr_Param hdrdt_bright_pct at 2648");
static_assert(offsetof(ae_hdr_Param, hdrdt_bin_lo) == 2668, "ae_hdr_Param hdrdt_bin_lo at 2668");
static_assert(offsetof(ae_hdr_Param, hdrdt_bin_hi) == 2672, "ae_hdr_Param hdrdt_bin_hi at 2672");
static_assert(offsetof(ae_hdr_Param, als_flk_en) == 2776, "ae_hdr_Param als_flk_en at 2776");
static_assert(offsetof(ae_hdr_Param, als_flk_enter) == 2780, "ae_hdr_Param als_flk_enter at 2780");
static_assert(offsetof(ae_hdr_Param, als_flk_leave) == 2784, "ae_hdr_Param als_flk_leave at 2784");
static_assert(offsetof(ae_rsv_Param, hdrdt_bv_en) == 284, "ae_rsv_Param hdrdt_bv_en at 284");
static_assert(offsetof(ae_rsv_Param, hdrdt_bv_points) == 288, "ae_rsv_Param hdrdt_bv_points at 288");
static_assert(offsetof(ae_rsv_Param, hdrdt_bv_axis) == 292, "ae_rsv_Param hdrdt_bv_axis at 292");
static_assert(offsetof(ae_rsv_Param, hdrdt_dark_pct) == 308, "ae_rsv_Param hdrdt_dark_pct at 308");
static_assert(offsetof(ae_rsv_Param, hdrdt_bright_pct) == 324, "ae_rsv_Param hdrdt_bright_pct at 324");
static_assert(offsetof(ae_rsv_Param, hdrdt_bin_lo) == 372, "ae_rsv_Param hdrdt_bin_lo at 372");
static_assert(offsetof(ae_rsv_Param, hdrdt_bin_hi) == 388, "ae_rsv_Param hdrdt_bin_hi at 388");
static_assert(offsetof(ae_rsv_Param, rcfg_en) == 4000, "ae_rsv_Param rcfg_en at 4000");
static_assert(offsetof(ae_face_Param, date) == 8, "ae_face_Param date at 8");
static_assert(offsetof(ae_face_Param, fd_in) == 24, "ae_face_Param fd_in at 24");
static_assert(offsetof(ae_face_Param, fd_out_le) == 32, "ae_face_Param fd_out_le at 32");
static_assert(offsetof(ae_face_Param, fd_out_gt) == 36, "ae_face_Param fd_out_gt at 36");
static_assert(offsetof(ae_face_Param, touch_in) == 40, "ae_face_Param touch_in at 40");
static_assert(offsetof(ae_face_Param, touch_out) == 44, "ae_face_Param touch_out at 44");
static_assert(offsetof(ae_face_Param, zero_thd) == 52, "ae_face_Param zero_thd at 52");
static_assert(offsetof(ae_face_Param, fd_size_en) == 116, "ae_face_Param fd_size_en at 116");
static_assert(offsetof(ae_face_Param, fd_stb_purcwr) == 364, "ae_face_Param fd_stb_purcwr at 364");
static_assert(offsetof(ae_face_Param, fd_bvdr_en) == 368, "ae_face_Param fd_bvdr_en at 368");
static_assert(offsetof(ae_face_Param, fd_bvdr_rows) == 372, "ae_face_Param fd_bvdr_rows at 372");
static_assert(offsetof(ae_face_Param, fd_bvdr_cols) == 376, "ae_face_Param fd_bvdr_cols at 376");
static_assert(offsetof(ae_face_Param, fd_bvdr_bv) == 380, "ae_face_Param fd_bvdr_bv at 380");
static_assert(offsetof(ae_face_Param, fd_bvdr_dr) == 404, "ae_face_Param fd_bvdr_dr at 404");
static_assert(offsetof(ae_face_Param, fd_bvdr_out) == 428, "ae_face_Param fd_bvdr_out at 428");
static_assert(offsetof(ae_face_Param, fd_bvdr_in) == 572, "ae_face_Param fd_bvdr_in at 572");
static_assert(offsetof(ae_face_Param, deflk_face_en) == 724, "ae_face_Param deflk_face_en at 724");
static_assert(offsetof(ae_face_Param, deflk_face_bt_en) == 728, "ae_face_Param deflk_face_bt_en at 728");
static_assert(offsetof(ae_face_Param, deflk_face_bt_ramp) == 732, "ae_face_Param deflk_face_bt_ramp at 732");
static_assert(offsetof(ae_face_Param, bound_en) == 6596, "ae_face_Param bound_en at 6596");
static_assert(offsetof(ae_face_Param, bound_thd) == 6600, "ae_face_Param bound_thd at 6600");
static_assert(offsetof(ae_face_Param, contrast_link_en) == 6604, "ae_face_Param contrast_link_en at 6604");
static_assert(offsetof(ae_face_Param, fd_rbcnt_th) == 6608, "ae_face_Param fd_rbcnt_th at 6608");
static_assert(offsetof(ae_face_Param, smooth_return_frm) == 6612, "ae_face_Param smooth_return_frm at 6612");
static_assert(offsetof(ae_face_Param, trust_cnt_fdin) == 6616, "ae_face_Param trust_cnt_fdin at 6616");
static_assert(offsetof(ae_face_Param, trust_cnt_fdcon) == 6620, "ae_face_Param trust_cnt_fdcon at 6620");
static_assert(offsetof(ae_face_Param, ot_timeout_lock) == 6624, "ae_face_Param ot_timeout_lock at 6624");
static_assert(offsetof(ae_face_Param, side_rop_limit) == 6644, "ae_face_Param side_rop_limit at 6644");
static_assert(offsetof(ae_face_Param, fd_lce_maxgain) == 6672, "ae_face_Param fd_lce_maxgain at 6672");
static_assert(offsetof(ae_face_Param, lock_max_cnt) == 6708, "ae_face_Param lock_max_cnt at 6708");
static_assert(offsetof(ae_face_Param, fd_tmp_smooth) == 6712, "ae_face_Param fd_tmp_smooth at 6712");
static_assert(offsetof(ae_face_Param, small_ext_en) == 6716, "ae_face_Param small_ext_en at 6716");
static_assert(offsetof(ae_face_Param, small_ext_thd) == 6720, "ae_face_Param small_ext_thd at 6720");
static_assert(offsetof(ae_face_Param, fd_stable_cnt_max) == 6744, "ae_face_Param fd_stable_cnt_max at 6744");
static_assert(offsetof(ae_face_Param, fd_fix_thd_en) == 6768, "ae_face_Param fd_fix_thd_en at 6768");
static_assert(offsetof(ae_face_Param, fd_fix_thd) == 6772, "ae_face_Param fd_fix_thd at 6772");
static_assert(offsetof(ae_face_Param, type2_excl_en) == 6816, "ae_face_Param type2_excl_en at 6816");
static_assert(offsetof(ae_face_Param, touch_tbl_en) == 6836, "ae_face_Param touch_tbl_en at 6836");
static_assert(offsetof(ae_face_Param, touch_band) == 6840, "ae_face_Param touch_band at 6840");
static_assert(offsetof(ae_face_Param, touch_tbl_out) == 6848, "ae_face_Param touch_tbl_out at 6848");
static_assert(offsetof(ae_face_Param, touch_tbl_in) == 6852, "ae_face_Param touch_tbl_in at 6852");
static_assert(offsetof(ae_face_Param, stb_motion) == 6924, "ae_face_Param stb_motion at 6924");
static_assert(offsetof(ae_face_Param, stb_size) == 7560, "ae_face_Param stb_size at 7560");
static_assert(offsetof(ae_face_Param, stb_gyro) == 8484, "ae_face_Param stb_gyro at 8484");
static_assert(offsetof(ae_face_Param, stb_acc) == 9120, "ae_face_Param stb_acc at 9120");
static_assert(offsetof(ae_face_Param, stb_scene) == 9756, "ae_face_Param stb_scene at 9756");
static_assert(offsetof(ae_face_Param, stb_lmcv) == 10684, "ae_face_Param stb_lmcv at 10684");
static_assert(offsetof(ae_face_Param, stb_lmrop) == 11320, "ae_face_Param stb_lmrop at 11320");
static_assert(offsetof(ae_face_Param, lm_en) == 12488, "ae_face_Param lm_en at 12488");
static_assert(offsetof(ae_face_Param, lm_scale) == 12512, "ae_face_Param lm_scale at 12512");
static_assert(offsetof(ae_face_Param, lm_rop_limit) == 12520, "ae_face_Param lm_rop_limit at 12520");
static_assert(offsetof(ae_face_Param, lm_track) == 12524, "ae_face_Param lm_track at 12524");
static_assert(offsetof(ae_face_Param, stb_scene_delta) == 12572, "ae_face_Param stb_scene_delta at 12572");
static_assert(offsetof(ae_face_Param, fd_1st_stb_en) == 12860, "ae_face_Param fd_1st_stb_en at 12860");
static_assert(offsetof(ae_face_Param, fd_smooth_fdy_en) == 12872, "ae_face_Param fd_smooth_fdy_en at 12872");
static_assert(offsetof(ae_face_Param, fd_smooth_cwr_en) == 12880, "ae_face_Param fd_smooth_cwr_en at 12880");
static_assert(offsetof(ae_face_Param, fd_tar_dr_en) == 12888, "ae_face_Param fd_tar_dr_en at 12888");
static_assert(offsetof(ae_face_Param, fd_rbt_upd_en) == 12900, "ae_face_Param fd_rbt_upd_en at 12900");
static_assert(offsetof(ae_face_Param, roi_frm) == 13048, "ae_face_Param roi_frm at 13048");
static_assert(offsetof(ae_face_Param, fd_smooth_1stto2nd_en) == 13060, "ae_face_Param fd_smooth_1stto2nd_en at 13060");
static_assert(offsetof(ae_face_Param, fdcwr_smooth_frm) == 12884, "ae_face_Param fdcwr_smooth_frm at 12884");
static_assert(offsetof(ae_face_Param, fdcwr_iir_frm) == 13040, "ae_face_Param fdcwr_iir_frm at 13040");
static_assert(offsetof(ae_face_Param, fdcwr_fir_frm) == 13052, "ae_face_Param fdcwr_fir_frm at 13052");
static_assert(offsetof(ae_face_Param, fdcwr_fir_stable_only) == 13056, "ae_face_Param fdcwr_fir_stable_only at 13056");
static_assert(offsetof(ae_face_Param, fdcwr_fir_frm2) == 13072, "ae_face_Param fdcwr_fir_frm2 at 13072");
static_assert(offsetof(ae_face_Param, lm_robust_en) == 13064, "ae_face_Param lm_robust_en at 13064");
static_assert(offsetof(ae_face_Param, fd_front_ot_en) == 13068, "ae_face_Param fd_front_ot_en at 13068");
static_assert(offsetof(ae_face_Param, deflk_face_mid_en) == 13596, "ae_face_Param deflk_face_mid_en at 13596");
static_assert(offsetof(ae_face_Param, deflk_face_mid_points) == 13600, "ae_face_Param deflk_face_mid_points at 13600");
static_assert(offsetof(ae_face_Param, deflk_face_mid_axis) == 13604, "ae_face_Param deflk_face_mid_axis at 13604");
static_assert(offsetof(ae_face_Param, deflk_face_mid_max) == 13636, "ae_face_Param deflk_face_mid_max at 13636");
static_assert(offsetof(ae_face_Param, aifa_shrink) == 716, "ae_face_Param aifa_shrink at 716");
static_assert(offsetof(ae_face_Param, crop_pct) == 6628, "ae_face_Param crop_pct at 6628");
static_assert(offsetof(ae_face_Param, crop_min) == 6636, "ae_face_Param crop_min at 6636");
static_assert(offsetof(ae_face_Param, shape_pct) == 6728, "ae_face_Param shape_pct at 6728");
static_assert(offsetof(ae_face_Param, multi_en) == 6880, "ae_face_Param multi_en at 6880");
static_assert(offsetof(ae_face_Param, multi_wt) == 6888, "ae_face_Param multi_wt at 6888");
static_assert(offsetof(ae_face_Param, gau_fdy_en) == 12444, "ae_face_Param gau_fdy_en at 12444");
static_assert(offsetof(ae_face_Param, resv_en) == 12448, "ae_face_Param resv_en at 12448");
static_assert(offsetof(ae_face_Param, wfdy_wt) == 12452, "ae_face_Param wfdy_wt at 12452");
static_assert(offsetof(ae_face_Param, wfdy_thd) == 12472, "ae_face_Param wfdy_thd at 12472");
static_assert(offsetof(ae_face_Param, lm_blend) == 12548, "ae_face_Param lm_blend at 12548");
static_assert(offsetof(ae_face_Param, lm2_en) == 12552, "ae_face_Param lm2_en at 12552");
static_assert(offsetof(ae_face_Param, lm2_cv_min) == 12556, "ae_face_Param lm2_cv_min at 12556");
static_assert(offsetof(ae_face_Param, lm2_y_max) == 12560, "ae_face_Param lm2_y_max at 12560");
static_assert(offsetof(ae_face_Param, lm2_wt) == 12564, "ae_face_Param lm2_wt at 12564");
static_assert(offsetof(ae_face_Param, lm2_bv_min) == 12568, "ae_face_Param lm2_bv_min at 12568");
static_assert(offsetof(ae_face_Param, dr_pct) == 12864, "ae_face_Param dr_pct at 12864");
static_assert(offsetof(ae_face_Param, fdy_smooth_win) == 12876, "ae_face_Param fdy_smooth_win at 12876");
static_assert(offsetof(ae_face_Param, pure_le_en) == 13076, "ae_face_Param pure_le_en at 13076");
static_assert(offsetof(ae_face_Param, gau_en) == 13092, "ae_face_Param gau_en at 13092");
static_assert(offsetof(ae_face_Param, gau_pct) == 13096, "ae_face_Param gau_pct at 13096");
static_assert(offsetof(ae_face_Param, gau_min) == 13112, "ae_face_Param gau_min at 13112");
static_assert(offsetof(ae_face_Param, aifa_en) == 13256, "ae_face_Param aifa_en at 13256");
static_assert(offsetof(ae_face_Param, skin_points) == 13260, "ae_face_Param skin_points at 13260");
static_assert(offsetof(ae_face_Param, skin_axis) == 13264, "ae_face_Param skin_axis at 13264");
static_assert(offsetof(ae_face_Param, skin_wt) == 13284, "ae_face_Param skin_wt at 13284");
static_assert(offsetof(ae_face_Param, db_match_en) == 13304, "ae_face_Param db_match_en at 13304");
static_assert(offsetof(ae_face_Param, skin_fb_en) == 13308, "ae_face_Param skin_fb_en at 13308");
static_assert(offsetof(ae_face_Param, size_points) == 13312, "ae_face_Param size_points at 13312");
static_assert(offsetof(ae_face_Param, size_axis) == 13316, "ae_face_Param size_axis at 13316");
static_assert(offsetof(ae_face_Param, size_wt) == 13348, "ae_face_Param size_wt at 13348");
static_assert(offsetof(ae_pline_Param, anchor) == 8, "pline anchors at 8");
static_assert(offsetof(ae_pline_Param, ev_ext) == 488, "pline EV extension at 488");
static_assert(offsetof(ae_iris_Param, entry) == 8, "iris entries at 8");
static_assert(offsetof(ae_prior_Param, prior) == 8, "prior entries at 8");

static_assert(sizeof(config::ae_group_Param) == 78832, "ae_group_Param is 78,832 bytes");
static_assert(offsetof(config::ae_group_Param, hw) == 0, "hw at 0");
static_assert(offsetof(config::ae_group_Param, hist) == 280, "hist at 280");
static_assert(offsetof(config::ae_group_Param, flow) == 560, "flow at 560");
static_assert(offsetof(config::ae_group_Param, flowft) == 1192, "flowft at 1,192");
static_assert(offsetof(config::ae_group_Param, meter) == 4680, "meter at 4,680");
static_assert(offsetof(config::ae_group_Param, face) == 20064, "face at 20,064");
static_assert(offsetof(config::ae_group_Param, smooth) == 61048, "smooth at 61,048");
static_assert(offsetof(config::ae_group_Param, sync) == 65168, "sync at 65,168");
static_assert(offsetof(config::ae_group_Param, hdr) == 69288, "hdr at 69,288");
static_assert(offsetof(config::ae_group_Param, rsv) == 73408, "rsv at 73,408");
static_assert(offsetof(config::ae_group_Param, mshot) == 77528, "mshot at 77,528");

static_assert(sizeof(config::ae_grouppline_Param) == 868, "ae_grouppline_Param is 868 bytes");
static_assert(offsetof(config::ae_grouppline_Param, pline) == 0, "pline at 0");
static_assert(offsetof(config::ae_grouppline_Param, iris) == 492, "iris at 492");
static_assert(offsetof(config::ae_grouppline_Param, prior) == 740, "prior at 740");
