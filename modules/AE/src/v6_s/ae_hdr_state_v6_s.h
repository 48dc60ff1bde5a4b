// What the v6_s HDR steps keep in the instance from frame to frame, and the words the v6_s flow
// hands them. Values only (no address): it lives in the copyable part of the v6_s state.
// Ratios x1000, exposures us, gains x1024, luminances 12-bit unless marked.
#pragma once

#include <stdint.h>

#include "hdr_frame.h"

#define AE_HDR_HIST_BINS_V6_S 256

// One exposure of the smoothing across a reconfiguration.
struct ae_hdr_recfg_exp_v6_s {
    uint32_t exp;       // us
    uint32_t afe_gain;  // 1024 = 1x
    uint32_t isp_gain;  // 1024 = 1x
};

struct ae_hdr_run_v6_s {
    // --- Words the flow sets before the HDR steps.
    int32_t cwv;            // the HDR CW value (12-bit): in mVHDR the mHDR CW value of the frame's
    int32_t cwv_prev;       // sensor statistics, otherwise the frame's CWV; and the previous frame's
    int32_t cwr;            // the CWR recommendation the HDR target writes and the EV compensation reads
    int32_t freeze;         // non-zero: the ratio keeps its target (lock or skip)
    uint32_t manual_ratio;  // the host's manual ratio, x1000 (used within 1000..64000)
    uint32_t isp_gain;      // ISP gain of the statistics, x1024
    int32_t valid_exp_num;  // valid exposures of a staggered frame
    int32_t flk_detect;     // flicker detector output: 1 or 2 flicker, 0 none
    int32_t face_lock;      // face AE lock
    int32_t flow_state;     // the flow's main state (2 capture with the capture flag, 3 and skip: no link)
    int32_t capture;
    int32_t skip;
    uint32_t bin_sum_en;    // binning summation on (1)
    uint32_t bin_sum_ratio; // x1000
    // --- The ratio.
    int32_t stb_state;      // mVHDR stability: 0 moving, 1 held
    int32_t stb_cnt;
    uint32_t max_ratio;     // the frame's MaxR
    uint32_t min_ratio;
    int32_t oe1_rt;         // bin ratios, per mille
    int32_t oe2_rt;
    int32_t oe1_tgt;
    int32_t flk_state;      // flicker detection control: 0 none, 1 flicker
    int32_t flk_cnt;
    int32_t non_flk_cnt;
    uint32_t frame_ratio;   // the frame's HDR ratio word
    // --- Statistics.
    uint32_t aoe_hist[AE_HDR_HIST_BINS_V6_S];   // LE histogram mapped by the ISP gain
    uint32_t full_hist[AE_HDR_HIST_BINS_V6_S];  // full luminance (SE) histogram
    uint32_t aoe_sum;
    uint32_t full_sum;
    uint32_t blocks;                            // block count of the frame (x by y)
    int32_t mhdr_cw;        // mean level x16
    int32_t le_bv;
    int32_t oe_cw;          // over-exposure protected CW value
    int32_t max_lumi_bin;
    int32_t max_lumi_bin2;
    int32_t pct80_bin;
    int32_t le_low_avg;
    int32_t seg_pct[4];
    int32_t seg_avg[4];
    int32_t oe_max_bin;
    int32_t weighted_cw;
    // --- BV and target.
    int32_t hdr_bv;
    int32_t bv_target;      // the BV the target reads, +50
    int32_t aoe_oe;         // over-exposure flag of the AOE gain
    int32_t aoe_prev;
    int32_t ihdr_step;
    int32_t prev_cw;
    uint32_t eqv_gain;      // x256
    int32_t target;         // the HDR target and its copy
    int32_t target_copy;
    int32_t hs_target;
    int32_t hs_limit;
    int32_t flat;           // flatness of the frame the stretch limit is read at
    int32_t face_bv_val;
    // --- Contrast link.
    int32_t link_ref;       // reference CW word
    int32_t link_cwr;       // contrast CWR word
    int32_t link_max_gain;  // maximum-gain word
    int32_t cwr_pure_stable;
    int32_t cwr_stable;
    // --- Reconfiguration smoothing.
    int32_t recfg_k;        // frame counter
    int32_t recfg_n;        // total frames
    int32_t seamless_trig;  // 1: normal to HDR
    int32_t seamless_next[2];  // next target mode and valid exposure count
    int32_t seamless_res;   // 0 waiting, 1 done, 2 no switch
    int32_t rtsm_frm_cnt;   // frames of ratio smoothing towards the new mode
    int32_t frm_cnt_2hdr;   // frames since the host signalled the switch
    uint32_t seamless_ratio;
    ae_hdr_recfg_exp_v6_s recfg_tmp;  // start setting
    ae_hdr_recfg_exp_v6_s recfg_tgt;  // target setting
    // --- The staggered ratio and split.
    int32_t oe0_rt;         // oe0 bin ratio, per mille
    uint32_t reach_bound;   // 0 inside the range, 1 at its maximum, 2 at its minimum
    int32_t stb_copies[6];  // oe1 target, oe0 threshold, stay band up/down, enter band up/down
    int32_t trig_ne_limit;  // the readout limit lowered NE
    uint64_t rd_ofs_ns;     // readout offset and frame length the next limit starts from
    uint64_t fll_ns;
};

// The AI-HDR EV choice of the frame (EV differences x1000 unless marked, OE ratios x1024 of the
// pixel count).
struct ae_hdr_ai_v6_s {
    uint32_t oe_cnt[3];     // over-exposed pixels: luminance, centre plane, edge plane
    uint32_t total[2];      // pixel totals: luminance, edge plane
    int32_t oe_rt[4];       // luminance, centre, luminance outside the centre, edge plane
    int32_t final_oe_rt;
    int32_t d2t_evd;        // dark-to-target EV difference by BV
    int32_t pcnt;           // share of the brightest pixels, per mille
    int32_t bt_mean;        // their mean luminance (12-bit)
    int32_t bt_ref;         // the reference value at 0, and it plus the mean
    int32_t bt_ref_sum;
    int32_t se_evd_tbl;     // the SE EV difference of the tables
    int32_t se_evd;         // the chosen SE EV difference
    int32_t le_ne_evd;      // LE/NE EV difference and the host's manual value
    int32_t le_ne_manual;
    int32_t ne_se_evd;      // NE/SE EV difference, the host's offset and fixed value
    int32_t ne_se_ofs;
    int32_t ne_se_fix;
    int32_t touch_evd;      // touch and face EV differences (special target against normal)
    int32_t face_evd;
    int32_t evbar_evd;      // EV-bar EV difference, x1024
    int32_t min_fdy_evd;    // the minimum-face EV difference
};

// The HDR tuning words the HDR state carries for the reports, copied once per HDR step.
struct ae_hdr_param_copy_v6_s {
    int32_t aihdr_en;
    int32_t auto_detect_en;
    int32_t oe_prot_en;
    int32_t oe_prot[5];
    int32_t link_mode;
    int32_t exp_trans;
    int32_t se_evd_d2t_wt;
    int32_t edge_oe_wt;
    int32_t min_fdy_en;
    int32_t min_fdy;
    int32_t face_bv_tbl[5];  // the face maximum gains by BV
};

// The AI-HDR and automatic HDR detection state of an instance.
struct ae_hdr_scene_v6_s {
    ae_hdr_ai_v6_s ai;
    ae_hdr_detect_state detect;
    ae_hdr_param_copy_v6_s param;
};
