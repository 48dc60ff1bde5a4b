/* What the host fetches of a v6_s instance: the AE information records (version 1, 5,544 bytes;
 * version 2, 256 bytes) and the EXIF records (a 2,048-entry tag table and an 11,576-byte data
 * block). Little-endian, fixed offsets. Fields not named are not written. Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AE_V6_S_REPORT_RECORDS_H
#define AE_V6_S_REPORT_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "ae_v6_s_records.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* AE information, version 1. Exposure in ns, gains 1024 = 1x, LV x10, EV compensation x10,
 * luminances 12-bit, EV differences x1000 unless marked. */
typedef struct ae_info_v6_s {
    uint32_t info_word;       /* the init record's info word */
    int32_t final_target;     /* 12-bit */
    int32_t meter_result;
    int32_t inst_word;
    uint32_t exp_lo, exp_hi;  /* exposure time, ns (64 bits in two words: the record is packed at 4) */
    uint32_t afe_gain;
    uint32_t isp_gain;
    uint32_t real_iso;
    int32_t lv;               /* of the clamped BV */
    int32_t real_lv;
    int32_t const800;
    int32_t ae_stable;
    int32_t touch_active;
    int32_t rsv0;
    int32_t delta_idx;
    int32_t finer_base;
    int32_t conv_reason;      /* why the metering stopped or went on (convergence reason) */
    int32_t rsv1;
    uint32_t hist_y[1024];    /* whole-frame Y histogram of the raw statistics */
    uint32_t avg_y;
    uint32_t cwv;
    int32_t idx, idx_f;
    int32_t pline_changed;
    int32_t req_num, frame_key;
    int32_t ev_comp;
    int32_t fd_converge;      /* 1000 while the face lock holds a face within the face Y limit, else the face Y */
    int32_t rsv2;
    int32_t fd_stable;
    int32_t fd_case;          /* the face target's case number */
    int32_t fd_target;
    int32_t fd_bound[2];      /* the face target's lower and upper bound */
    int32_t fd_count;
    int32_t fd_y[AE_V6_S_FD_FACES];   /* per-face luminance measured on the current frame */
    int32_t fd_y2[AE_V6_S_FD_FACES];  /* per-face luminance measured on the frame the faces were found on */
    ae_fd_face fd_first;      /* the first face as the face input left it (smoothed box) */
    ae_fd_face fd_first_again;
    ae_fd_face fd_info[AE_V6_S_FD_FACES]; /* the faces as the face input left them; zero from the count on */
    int32_t fd_param_1651;
    int32_t fd_link_max_gain; /* the face contrast link's maximum gain, x1024 */
    int32_t at_idx_max;
    int32_t rsv3[10];
    int32_t fd_en;
    uint8_t fd_state_byte;
    uint8_t rsv4[3];
    int32_t fd_trust;         /* frames the face target spent on its lost path */
    int32_t fd_param_1652, fd_param_1677, fd_param_1653;
    int32_t fd_param_state;   /* word 1655 with a face state, else 1654 */
    int32_t fd_param_1656;
    int32_t fd_link;
    int32_t fd_stable_flag;   /* the second face-stable flag */
    int32_t hdr_evd[2];       /* long/short, normal/short */
    int32_t fd_nor_evd;       /* face against normal target */
    int32_t tch_nor_evd;      /* touch against normal target */
    int32_t evbar_evd;        /* the EV compensation's CWR change, x1024 */
    int32_t auto_hdr;         /* automatic HDR detection: 1 on */
    int32_t rsv5;
    int32_t stat_win[4];      /* the statistics window: first column, first row, last column, last row */
} ae_info_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_info_v6_s) == 5544);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, exp_lo) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, conv_reason) == 68);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, hist_y) == 76);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, avg_y) == 4172);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, ev_comp) == 4200);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_converge) == 4204);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_case) == 4216);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_bound) == 4224);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_count) == 4232);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_y) == 4236);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_y2) == 4272);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_first) == 4308);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_first_again) == 4408);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_info) == 4508);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_param_1651) == 5408);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_link_max_gain) == 5412);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, at_idx_max) == 5416);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_en) == 5460);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_trust) == 5468);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_param_1652) == 5472);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_stable_flag) == 5496);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, hdr_evd) == 5500);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_nor_evd) == 5508);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, tch_nor_evd) == 5512);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, auto_hdr) == 5520);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, stat_win) == 5528);

/* AE information, version 2. */
typedef struct ae_info_v2_v6_s {
    int32_t soft_stable;
    int32_t pure_cwr;
    int32_t ori_dr;
    int32_t hdr_rto[3];      /* LE/ME, ME/SE, SE/VSE, per mille / 10 */
    int32_t flicker_en;
    int32_t deflk_word;      /* -1 when target and CWV differ by more than 0.4 EV */
    int32_t deflk_state;
    int32_t seamless_res;
    uint32_t exp_pair[4][2]; /* long, middle, short, very short: exposure us, AFE gain */
    int32_t target_near;     /* 1 when target and CWV lie within 0.4 EV */
    int32_t nits;
    uint32_t linear_cwv;
    uint32_t rsv0;
    uint32_t seam_para_lo, seam_para_hi; /* address of the seamless tuning words inside the tuning record */
    uint32_t rsv1[40];
} ae_info_v2_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_info_v2_v6_s) == 256);
CAM3A_ABI_ASSERT(offsetof(ae_info_v2_v6_s, exp_pair) == 40);
CAM3A_ABI_ASSERT(offsetof(ae_info_v2_v6_s, target_near) == 72);
CAM3A_ABI_ASSERT(offsetof(ae_info_v2_v6_s, seam_para_lo) == 88);

/* EXIF tag table: entry n, when written, holds the tag 0x01000000 + n; others are all zero. */
#define AE_V6_S_EXIF_ENTRIES 2048
#define AE_V6_S_EXIF_TAG(n) (0x01000000u + (uint32_t)(n))
typedef struct ae_exif_entry_v6_s {
    uint32_t tag;
    uint32_t value;
} ae_exif_entry_v6_s;
typedef struct ae_exif_info_v6_s {
    ae_exif_entry_v6_s entry[AE_V6_S_EXIF_ENTRIES];
} ae_exif_info_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_exif_info_v6_s) == 16384);

/* EXIF data: block values truncated to 16 bits, histogram counts to 24 bits (3 bytes, low
 * byte first). */
#define AE_V6_S_EXIF_DATA_VERSION 8u
typedef struct ae_exif_data_v6_s {
    uint32_t version;
    uint32_t size;
    uint16_t block5[25];        /* long exposure */
    uint16_t block5_se[25];     /* short exposure */
    uint16_t block15[5][225];
    uint8_t hist_cen_y[3072];
    uint8_t hist_y[3072];
    uint8_t hist_mix[3072];
    uint8_t rsv[2];
} ae_exif_data_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_exif_data_v6_s) == 11576);
CAM3A_ABI_ASSERT(offsetof(ae_exif_data_v6_s, block5_se) == 58);
CAM3A_ABI_ASSERT(offsetof(ae_exif_data_v6_s, block15) == 108);
CAM3A_ABI_ASSERT(offsetof(ae_exif_data_v6_s, hist_cen_y) == 2358);
CAM3A_ABI_ASSERT(offsetof(ae_exif_data_v6_s, hist_y) == 5430);
CAM3A_ABI_ASSERT(offsetof(ae_exif_data_v6_s, hist_mix) == 8502);

CAM3A_EXTERN_C_END

#endif /* AE_V6_S_REPORT_RECORDS_H */
