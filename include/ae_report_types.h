/* The records the auto-exposure library hands the host on request: the frame-dump ring (the image
 * of the debug control, also the format of the debug buffer the host stores), the AE information
 * record, the EXIF block and the debug summary. All little-endian, fixed offsets.
 * Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AE_REPORT_TYPES_H
#define AE_REPORT_TYPES_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* ---- Frame-dump ring ---------------------------------------------------------------------------
 * A ring header, then `frames` slots of (unit + 16) bytes: a slot header, unit bytes of frame data
 * and 4 spare bytes. A ring buffer is frames x (unit + 16) + 40 bytes (8 beyond the last slot). */
#define AE_DUMP_RING_HEAD_SIZE 32u
#define AE_DUMP_SLOT_EXTRA 16u  /* slot header and spare bytes around a frame's data */
#define AE_DUMP_RING_EXTRA 40u  /* ring header and tail beyond the slots */
#define AE_DUMP_FRAME_UNIT 515880u /* bytes of one packed v7_0 debug block */

typedef struct ae_dump_ring_head {
    uint32_t plat;    /* platform id of the instance at initialisation (1: v7_0) */
    uint32_t size;    /* frames x (unit + 16) + 28 */
    uint32_t frames;  /* capacity */
    uint32_t stored;  /* frames held, at most frames */
    uint32_t next;    /* slot written next, below frames */
    uint32_t written; /* frames written since initialisation */
    uint32_t total;   /* bytes of frame data written since initialisation (wraps) */
    uint32_t unit;    /* bytes of one frame's data */
} ae_dump_ring_head;
CAM3A_ABI_ASSERT(sizeof(ae_dump_ring_head) == 32);
CAM3A_ABI_ASSERT(offsetof(ae_dump_ring_head, unit) == 28);

typedef struct ae_dump_slot_head {
    uint32_t index; /* the slot's own number */
    uint32_t seq;   /* the ring's written count when the slot was written */
    uint32_t unit;  /* bytes of frame data that follow */
} ae_dump_slot_head;
CAM3A_ABI_ASSERT(sizeof(ae_dump_slot_head) == 12);

/* ---- AE information record (1,936 bytes) ------------------------------------------------------
 * EV and BV x1000 unless a name says x10; luminances 12-bit; HDR ratios x100. The reserved areas
 * are never written: they keep what the host's buffer held. */
typedef struct ae_info_exp {
    uint32_t exp_ns_lo; /* low 32 bits of the exposure time in ns */
    uint32_t iso;
} ae_info_exp;

typedef struct ae_info_record {
    int32_t req;
    int32_t mag;
    int32_t cwv;
    int32_t avg;
    int32_t cwr;
    int32_t ev;           /* ev_ext */
    int32_t delta_ev;     /* 0 unless calculating */
    int32_t bv_x10;       /* real BV x10 */
    int32_t lv;           /* reported BV x10 + 50 */
    int32_t lv_real;      /* real BV x10 + 50 */
    int32_t ev_comp_applied;
    int32_t stat_rto;
    int32_t algo_rto;
    int32_t stable[2];
    int32_t cwr2;
    int32_t dr;
    int32_t reach_bound;
    int32_t subsample;
    int32_t touch;
    int32_t face;
    int32_t face_y;
    int32_t face_cwr;
    int32_t fd_state;
    int32_t face_words[9]; /* face, face-target and metering words (96..131) */
    int32_t face_link;
    int32_t face_link_cwr;
    int32_t face_link_max_gain;
    int32_t nits;
    int32_t nits2;
    int32_t stg_hdr[6];
    int32_t rt_le_me;
    int32_t rt_me_se;
    int32_t rt_se_vse;
    int32_t flicker_en;
    int32_t dr_ra;
    int32_t de_flk;
    int32_t seamless_res;
    ae_info_exp exp[4];   /* le, me, se, vse */
    int32_t cg_stat;
    int32_t seam_para[64];
    uint8_t reserved0[1336];
    int32_t avg2;
    int32_t bv;           /* real BV x1000 */
    int32_t cache;
    int32_t ev_real;      /* ev_real_ext */
    int32_t fdy_v[3];
    int32_t fdy_hv[3];
    int32_t fdy_lv[3];
    int32_t ev_normal;    /* normal ev_ext */
    int32_t delta_ev2;
    int32_t cur_exp_num;
    int32_t flk_src_sel;
    int32_t ev_comp;
    int32_t frame_avg;
    uint8_t reserved1[4];
    int32_t target_words[2];
    int32_t gct;          /* v7_s: the control-point meter's global clip tone (GCT) */
    uint8_t reserved2[12];
} ae_info_record;
CAM3A_ABI_ASSERT(sizeof(ae_info_record) == 1936);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, stable) == 52);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, face_words) == 96);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, gct) == 1920);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, face_link) == 132);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, stg_hdr) == 152);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, rt_le_me) == 176);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, exp) == 204);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, cg_stat) == 236);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, seam_para) == 240);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, reserved0) == 496);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, avg2) == 1832);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, fdy_v) == 1848);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, ev_normal) == 1884);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, frame_avg) == 1904);
CAM3A_ABI_ASSERT(offsetof(ae_info_record, target_words) == 1912);

/* ---- EXIF block (28,680 bytes) ----------------------------------------------------------------
 * An information block of 2,048 numbered entries (a filled entry n has tag AE_EXIF_TAG_BASE + n,
 * an unfilled one is all zero), then a data block of histograms and metering arrays. */
#define AE_EXIF_ENTRY_COUNT 2048u
#define AE_EXIF_TAG_BASE 0x01000000u
#define AE_EXIF_HIST_BINS 256u

typedef struct ae_exif_entry {
    uint32_t tag;
    uint32_t value;
} ae_exif_entry;

typedef struct ae_exif_info {
    ae_exif_entry entry[AE_EXIF_ENTRY_COUNT];
} ae_exif_info;
CAM3A_ABI_ASSERT(sizeof(ae_exif_info) == 16384);

typedef struct ae_exif_data {
    uint32_t version;   /* 0x0001000A */
    uint32_t size;      /* 12,296 */
    uint16_t bin_map[4];
    uint16_t meter[4][256];
    uint32_t hist[3][AE_EXIF_HIST_BINS]; /* AE, window LE, window SE; 4 source bins per bin */
    uint8_t unused[7160]; /* never written */
} ae_exif_data;
CAM3A_ABI_ASSERT(sizeof(ae_exif_data) == 12296);
CAM3A_ABI_ASSERT(offsetof(ae_exif_data, meter) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_exif_data, hist) == 2064);
CAM3A_ABI_ASSERT(offsetof(ae_exif_data, unused) == 5136);

typedef struct ae_exif_block {
    ae_exif_info info;
    ae_exif_data data;
} ae_exif_block;
CAM3A_ABI_ASSERT(sizeof(ae_exif_block) == 28680);
CAM3A_ABI_ASSERT(offsetof(ae_exif_block, data) == 16384);

/* ---- Debug summary (412 bytes) ---------------------------------------------------------------- */
typedef struct ae_dbg_summary {
    int32_t target[8];
    int32_t hs[15];      /* histogram-stretch targets and gains, three groups of five */
    int32_t bv;          /* real BV x1000 */
    int32_t target2[19];
    int32_t dr[30];
    int32_t face[30];    /* face-detection, face-target and metering-result words */
} ae_dbg_summary;
CAM3A_ABI_ASSERT(sizeof(ae_dbg_summary) == 412);

/* ---- Debug-information record of platform v7_s (out item 3 of the debug control, 1,132 bytes) ---
 * The control-point meter and the tone curve of the last frame; curves on the 17-point tone axis. */
typedef struct ae_dbg_info_v7_s {
    int32_t bv;            /* BV x1000 */
    int32_t dr[3];         /* the meter's dynamic ranges: bright to face, to mid, to dark (EV x1000) */
    int32_t cur_dr[4];     /* its current dynamic range: bright (16-bit scale), mid, dark, face */
    int32_t uni_x[17];
    int32_t cnt_y[17];     /* contrast curve */
    int32_t unilog2gam[17];
    int32_t log2gamtnc[17];
    int32_t ltm_y[17];     /* LTM curve */
    int32_t cp[32];        /* anchors DT, MT, FP, BLD, BT, GCT at 0..5, thresholds at 8.., gains 16.., targets 24.. */
    int32_t real_gain;
    int32_t tnc_gain;
    int32_t gains[3];      /* LTM gain, largest tone gain, the final gain ("evc") */
    int32_t tnc_gain_lim;
    int32_t cae_cwr;
    int32_t cwv;
    uint8_t reserved[16];  /* never written */
    int32_t max_x;
    int32_t anchor_g1;
    int32_t anchor_x[6];
    int32_t anchor_y[6];
    int32_t curve_x[32];
    int32_t curve_y[32];
    int32_t lnr_x[32];     /* linear-domain LTM samples of the LTM-first curve generation */
    int32_t lnr_y[32];
    int32_t ev_diff[4];    /* the smoothing's target difference, difference less the cycle, step; digital-gain target */
} ae_dbg_info_v7_s;
CAM3A_ABI_ASSERT(sizeof(ae_dbg_info_v7_s) == 1132);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_info_v7_s, uni_x) == 32);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_info_v7_s, cp) == 372);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_info_v7_s, real_gain) == 500);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_info_v7_s, tnc_gain_lim) == 520);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_info_v7_s, reserved) == 532);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_info_v7_s, max_x) == 548);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_info_v7_s, anchor_x) == 556);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_info_v7_s, curve_x) == 604);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_info_v7_s, lnr_x) == 860);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_info_v7_s, ev_diff) == 1116);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_summary, bv) == 92);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_summary, dr) == 172);
CAM3A_ABI_ASSERT(offsetof(ae_dbg_summary, face) == 292);

CAM3A_EXTERN_C_END

#endif /* AE_REPORT_TYPES_H */
