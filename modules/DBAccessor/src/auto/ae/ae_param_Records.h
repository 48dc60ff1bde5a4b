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
    uint8_t raw[272];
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
    uint8_t raw0[20];
    int32_t face_en;  // 28: face metering on (1)
    uint8_t raw1[4];
    int32_t afae_perframe;  // 36: the AF/AE state runs the per-frame core (non-zero)
    uint8_t raw1b[16];
    int32_t bv_min;      // 56: floor of the reported BV, x10
    int32_t bv_offset;   // 60: subtracted from the BV, x10 (0.1 EV)
    int32_t init_ev_idx;  // 64: the initial EV index of the scenario
    uint8_t raw2[4];
    int32_t stable_in;   // 72: convergence threshold to become stable, in EV base units
    int32_t stable_out;  // 76: ... to stay stable
    int32_t case_en;     // 80: touch, face and de-flicker convergence cases on (1)
    uint8_t raw3[548];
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
    uint8_t raw1[40];
    int32_t soft_flk_en;      // 380: soft flicker-stable thresholds from tuning (1)
    int32_t soft_flk_thd[2];  // 384, 388: while soft flicker-stable, and while not, in EV base units
    uint8_t raw2[44];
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

struct ae_meter_Param {
    int32_t ver[2];
    uint8_t raw0[48];
    int32_t base_target;  // 56: 12-bit target luminance the targets start from
    uint8_t raw1[5596];
    int32_t deflk_en_a;   // 5656: with deflk_en_b, the de-flicker convergence case on (both 1)
    uint8_t raw2[104];
    int32_t deflk_en_b;   // 5764
    int32_t deflk_in;     // 5768: de-flicker convergence threshold to become stable, EV base units
    int32_t deflk_out;    // 5772: ... to stay stable
    uint8_t raw3[224];
    int32_t aai_en;       // 6000: AAI table on (non-zero)
    int32_t aai_w;        // 6004: AAI table width and height; below 2 reads as 1
    int32_t aai_h;
    int32_t aai[ae_kAaiTableCount];  // 6012: aai_w x aai_h values, row by row (one byte used)
    uint8_t raw4[8348];
};
inline constexpr uint32_t ae_kFaceStableBvMax = 6;  // BV points of the face stability tables
inline constexpr uint32_t ae_kFaceStableDrMax = 6;  // DR points

struct ae_face_Param {
    int32_t ver[2];
    uint8_t raw0a[16];
    int32_t fd_in;          // 24: face convergence threshold to become stable, EV base units
    uint8_t raw0b[4];
    int32_t fd_out_le;      // 32: ... to stay stable while the target is at or below the CWV
    int32_t fd_out_gt;      // 36: ... while the target is above it
    int32_t touch_in;       // 40: touch convergence thresholds, EV base units
    int32_t touch_out;      // 44
    uint8_t raw0c[4];
    int32_t zero_thd;       // 52: every convergence threshold 0 (1)
    uint8_t raw0d[60];
    int32_t fd_size_en;     // 116: the face case needs a known face size (non-zero)
    uint8_t raw0e[244];
    int32_t fd_stb_purcwr;  // 364: the face case compares CWV and face distance together
    int32_t fd_bvdr_en;     // 368: face thresholds from the BV/DR tables
    int32_t fd_bvdr_rows;   // 372: BV points (rows)
    int32_t fd_bvdr_cols;   // 376: DR points
    int32_t fd_bvdr_bv[ae_kFaceStableBvMax];  // 380: BV axis, x1000
    int32_t fd_bvdr_dr[ae_kFaceStableDrMax];  // 404: DR axis
    int32_t fd_bvdr_out[ae_kFaceStableBvMax][ae_kFaceStableDrMax];  // 428: out thresholds, a row per BV
    int32_t fd_bvdr_in[ae_kFaceStableBvMax][ae_kFaceStableDrMax];   // 572: in thresholds
    uint8_t raw0f[5888];
    int32_t contrast_link_en;     // 6604: face-contrast link on (1)
    int32_t fd_rbcnt_th;          // 6608: robust count threshold
    int32_t smooth_return_frm;    // 6612: frames of the smooth return to normal
    int32_t trust_cnt_fdin;       // 6616: trust count while a face is tracked
    int32_t trust_cnt_fdcon;      // 6620: trust count otherwise
    int32_t ot_timeout_lock;      // 6624: lock when the trust count runs out
    uint8_t raw1[44];
    int32_t fd_lce_maxgain[5];    // 6672: face maximum gains for BV -5, 0, 5, 10, 15
    uint8_t raw2[16];
    int32_t lock_max_cnt;         // 6708: fail-count limit
    int32_t fd_tmp_smooth;        // 6712: face-lock mode
    uint8_t raw3a[28];
    int32_t fd_stable_cnt_max;    // 6744: frames the face case holds the in threshold
    uint8_t raw3b[20];
    int32_t fd_fix_thd_en;        // 6768: fixed face threshold on (non-zero)
    int32_t fd_fix_thd;           // 6772: the fixed threshold, EV base units
    uint8_t raw3c[60];
    int32_t touch_tbl_en;         // 6836: touch thresholds of their own under EV compensation
    uint8_t raw3d[8];
    int32_t touch_tbl_out;        // 6848
    int32_t touch_tbl_in;         // 6852
    uint8_t raw3e[6004];
    int32_t fd_1st_stb_en;        // 12860
    uint8_t raw4[8];
    int32_t fd_smooth_fdy_en;     // 12872
    uint8_t raw5[4];
    int32_t fd_smooth_cwr_en;     // 12880: face CWR smoothing on
    uint8_t raw6[4];
    int32_t fd_tar_dr_en;         // 12888: face lock-in window on
    uint8_t raw7[8];
    int32_t fd_rbt_upd_en;        // 12900
    uint8_t raw8[156];
    int32_t fd_smooth_1stto2nd_en;  // 13060
    uint8_t raw9[4];
    int32_t fd_front_ot_en;       // 13068
    uint8_t raw10[27912];
};
struct ae_smooth_Param {
    int32_t ver[2];
    uint8_t raw0[644];
    int32_t gyro_en;   // 652: gyro term of the smoothing (logged "gyro")
    uint8_t raw1[824];
    int32_t didx_thd;  // 1480: delta-index threshold (logged "didx_thd")
    uint8_t raw2[2636];
};
struct ae_sync_Param {
    int32_t ver[2];
    uint8_t raw[4112];
};
struct ae_hdr_Param {
    int32_t ver[2];
    uint8_t raw0[2632];
    int32_t auto_detect_en;  // 2640: automatic HDR detection on (1)
    uint8_t raw1[1476];
};
struct ae_rsv_Param {
    int32_t ver[2];
    uint8_t raw0[3992];
    // The state machine's sensor-reconfiguration check. No other stage reads this word; its place
    // in the block is this library's choice.
    int32_t rcfg_en;  // 4000: computing PERFRAME frames run the reconfiguration check (non-zero)
    uint8_t raw1[116];
};
struct ae_mshot_Param {
    int32_t ver;
    uint8_t raw[1300];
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
static_assert(offsetof(ae_flowft_Param, soft_en) == 228, "flowft soft_en at 228");
static_assert(offsetof(ae_flowft_Param, evc) == 240, "flowft evc at 240");
static_assert(offsetof(ae_flowft_Param, soft_flk_en) == 380, "flowft soft_flk_en at 380");
static_assert(offsetof(ae_flowft_Param, soft_flk_thd) == 384, "flowft soft_flk_thd at 384");
static_assert(offsetof(ae_flowft_Param, sub_sample_en) == 436, "flowft sub-sample enable at 436");
static_assert(offsetof(ae_flowft_Param, cache_ratio_thd) == 456, "flowft cache ratio threshold at 456");
static_assert(offsetof(ae_flowft_Param, evc.lut) == 244, "flowft EV LUT at 244");
static_assert(offsetof(ae_flowft_Param, evc.stable_thd) == 324, "flowft stable.thd at 324");
static_assert(offsetof(ae_flowft_Param, evc.trans_thd) == 336, "flowft trans.thd at 336");
static_assert(offsetof(ae_meter_Param, base_target) == 56, "meter base target at 56");
static_assert(offsetof(ae_meter_Param, deflk_en_a) == 5656, "meter 5656");
static_assert(offsetof(ae_meter_Param, deflk_en_b) == 5764, "meter 5764");
static_assert(offsetof(ae_meter_Param, deflk_out) == 5772, "meter 5772");
static_assert(offsetof(ae_meter_Param, aai_en) == 6000, "meter AAI at 6000");
static_assert(offsetof(ae_meter_Param, aai) == 6012, "meter AAI table at 6012");
static_assert(offsetof(ae_face_Param, fd_in) == 24, "face 24");
static_assert(offsetof(ae_face_Param, fd_out_le) == 32, "face 32");
static_assert(offsetof(ae_face_Param, zero_thd) == 52, "face 52");
static_assert(offsetof(ae_face_Param, fd_size_en) == 116, "face 116");
static_assert(offsetof(ae_face_Param, fd_stb_purcwr) == 364, "face 364");
static_assert(offsetof(ae_face_Param, fd_bvdr_bv) == 380, "face 380");
static_assert(offsetof(ae_face_Param, fd_bvdr_dr) == 404, "face 404");
static_assert(offsetof(ae_face_Param, fd_bvdr_out) == 428, "face 428");
static_assert(offsetof(ae_face_Param, fd_bvdr_in) == 572, "face 572");
static_assert(offsetof(ae_face_Param, fd_stable_cnt_max) == 6744, "face 6744");
static_assert(offsetof(ae_face_Param, fd_fix_thd) == 6772, "face 6772");
static_assert(offsetof(ae_face_Param, touch_tbl_en) == 6836, "face 6836");
static_assert(offsetof(ae_face_Param, touch_tbl_in) == 6852, "face 6852");
static_assert(offsetof(ae_hdr_Param, auto_detect_en) == 2640, "hdr 2640");
static_assert(offsetof(ae_smooth_Param, gyro_en) == 652, "smooth 652");
static_assert(offsetof(ae_smooth_Param, didx_thd) == 1480, "smooth 1480");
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
