/* Exposure records of the auto-exposure library: one exposure, the exposure result of a frame,
 * the sensor's device limits and gain table, the tuning anchors of the exposure table (pline) and
 * the real-time exposure table built from them.
 *
 * Units: EV x1000 (larger is brighter); exposure in ns; AFE (sensor) gain and total gain with
 * 1024 = 1x; ISP gain with 4096 = 1x; iris as f-number x100; ISO as an integer.
 * Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AE_PLINE_TYPES_H
#define AE_PLINE_TYPES_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

#define AE_PLINE_ANCHOR_MAX 30 /* anchors of a tuning anchor table */
#define AE_PLINE_ROW_MAX 30    /* rows of an exposure table */
#define AE_EXP_ENTRY_MAX 10    /* exposures of one frame's result */
#define AE_ISP_GAIN_MIN 4096u     /* 1x */
#define AE_ISP_GAIN_MAX 0x1ff000u /* 511x */

/* One exposure as the host programs it into the sensor and ISP. */
typedef struct ae_exp_entry {
    int32_t valid;
    int32_t ev;       /* x1000 */
    uint64_t exp;     /* ns */
    uint32_t reserved;
    uint32_t afe;     /* 1024 = 1x */
    uint32_t isp;     /* 4096 = 1x */
    uint32_t iris;    /* f-number x100 */
    uint32_t iso;
    uint32_t iso_base; /* ISO at 1x gain, copied from the device record */
} ae_exp_entry;
CAM3A_ABI_ASSERT(sizeof(ae_exp_entry) == 40);
CAM3A_ABI_ASSERT(offsetof(ae_exp_entry, ev) == 4);
CAM3A_ABI_ASSERT(offsetof(ae_exp_entry, exp) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_exp_entry, afe) == 20);
CAM3A_ABI_ASSERT(offsetof(ae_exp_entry, iso_base) == 36);

/* An exposure entry of a frame's result: the exposure and 40 bytes that the HDR code keeps with it. */
typedef struct ae_exp_setting_entry {
    ae_exp_entry exp;
    uint32_t hdr_words[10];
} ae_exp_setting_entry;
CAM3A_ABI_ASSERT(sizeof(ae_exp_setting_entry) == 80);

/* The ratio record of an exposure entry. */
typedef struct ae_exp_ratio_entry {
    uint32_t valid;
    uint32_t ratio;    /* x1000, this exposure to the next valid one; 1000 when none follows */
    uint32_t dcg;      /* DCG gain of this exposure, 1024 = 1x */
    uint32_t hdr_words[10];
} ae_exp_ratio_entry;
CAM3A_ABI_ASSERT(sizeof(ae_exp_ratio_entry) == 52);

typedef struct ae_exp_ratio_info {
    uint32_t count;    /* set to the number of valid exposures (1 by the exposure query) */
    uint32_t full_rto; /* x1000, the first valid exposure to the last */
    ae_exp_ratio_entry entry[AE_EXP_ENTRY_MAX];
} ae_exp_ratio_info;
CAM3A_ABI_ASSERT(sizeof(ae_exp_ratio_info) == 528);

/* A gain of 1x: every gain of the exposure (AFE, ISP, DCG, face and highlight gains) is x1024. */
#define AE_GAIN_UNITY 1024u

/* Index of an entry of ae_exp_setting_info by its role. */
#define AE_EXP_IDX_LE 3
#define AE_EXP_IDX_NE 4 /* the only entry of a single-exposure frame */
#define AE_EXP_IDX_ME 5
#define AE_EXP_IDX_SE 6
#define AE_EXP_IDX_VSE 8

/* The exposure result of one frame. */
typedef struct ae_exp_setting_info {
    uint32_t exp_cnt;  /* exposures of the frame, 1 for a single exposure */
    uint32_t reserved;
    ae_exp_setting_entry entry[AE_EXP_ENTRY_MAX];
    ae_exp_ratio_info ratio;
} ae_exp_setting_info;
CAM3A_ABI_ASSERT(sizeof(ae_exp_setting_info) == 1336);
CAM3A_ABI_ASSERT(offsetof(ae_exp_setting_info, entry) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_exp_setting_info, ratio) == 808);
CAM3A_ABI_ASSERT(offsetof(ae_exp_setting_info, ratio.full_rto) == 812);
CAM3A_ABI_ASSERT(offsetof(ae_exp_setting_info, ratio.entry) == 816);

/* The sensor's device information, given by the host (the fields the library reads). */
typedef struct ae_device_info {
    uint32_t head[2];     /* not read by the exposure code */
    uint32_t fno;         /* f-number x100, the default iris */
    uint32_t min_gain;    /* AFE gain limits, 1024 = 1x */
    uint32_t max_gain;
    uint32_t iso_base;    /* ISO at 1x gain */
    uint32_t min_iso;
    uint32_t gain_step;   /* AFE gain step when the gain table is empty */
    uint32_t exp_unit;    /* ns per exposure line */
    uint32_t max_frm;
    uint32_t min_exp_us;  /* legacy shortest exposure in microseconds */
    uint32_t dcg;         /* DCG gain, 1024 = 1x */
    uint32_t min_time_ns; /* shortest exposure */
    uint32_t exp_margin;  /* ns subtracted from the frame time */
} ae_device_info;
CAM3A_ABI_ASSERT(sizeof(ae_device_info) == 56);
CAM3A_ABI_ASSERT(offsetof(ae_device_info, fno) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_device_info, min_gain) == 12);
CAM3A_ABI_ASSERT(offsetof(ae_device_info, exp_unit) == 32);
CAM3A_ABI_ASSERT(offsetof(ae_device_info, min_time_ns) == 48);
CAM3A_ABI_ASSERT(offsetof(ae_device_info, exp_margin) == 52);

/* The sensor's AFE gains (1024 = 1x) in ascending order, count of them; count 0 means that gains
 * are multiples of the device's gain_step. The host's record holds count gains. C++ has no
 * flexible array member; GCC and Clang take this one as an extension, said so here so that a
 * host's -pedantic build stays quiet. */
#if defined(__cplusplus) && defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
typedef struct ae_gain_table {
    uint32_t count;
    uint32_t gain[];
} ae_gain_table;
#if defined(__cplusplus) && defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
CAM3A_ABI_ASSERT(offsetof(ae_gain_table, gain) == 4);

/* One tuning anchor. Either the exposure is held (exp_max equal to exp_min) while the ISO moves,
 * or the ISO is held while the exposure moves. */
typedef struct ae_pline_anchor {
    uint64_t exp_max;  /* ns */
    uint64_t exp_min;  /* ns */
    uint32_t iso_max;  /* ISO as a ratio x1000 of the device's min_iso */
    uint32_t iso_min;
    uint32_t prior;    /* 0 or 1: raise the sensor gain first; 2: the ISP gain first; | 4: no flicker rounding */
    uint32_t reserved[9];
} ae_pline_anchor;
CAM3A_ABI_ASSERT(sizeof(ae_pline_anchor) == 64);
CAM3A_ABI_ASSERT(offsetof(ae_pline_anchor, iso_max) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_pline_anchor, prior) == 24);

#define AE_PLINE_PRIOR_NO_FLICKER 4u

/* The tuning anchors, ordered from the bright end (short exposure, low ISO) to the dark end. */
typedef struct ae_pline_anchor_table {
    uint32_t anchor_cnt; /* at most AE_PLINE_ANCHOR_MAX; a larger count is read as that */
    uint32_t reserved;
    ae_pline_anchor anchor[AE_PLINE_ANCHOR_MAX];
} ae_pline_anchor_table;
CAM3A_ABI_ASSERT(sizeof(ae_pline_anchor_table) == 1928);
CAM3A_ABI_ASSERT(offsetof(ae_pline_anchor_table, anchor) == 8);

/* The parameter information of the exposure table. */
typedef struct ae_para_info {
    ae_pline_anchor_table anchors;
    int32_t ev_min; /* of the table built from the anchors; the exposure query and run-time item 3
                     * read this word as the gain mode of their table build */
    int32_t ev_max;
} ae_para_info;
CAM3A_ABI_ASSERT(sizeof(ae_para_info) == 1936);
CAM3A_ABI_ASSERT(offsetof(ae_para_info, ev_min) == 1928);
CAM3A_ABI_ASSERT(offsetof(ae_para_info, ev_max) == 1932);

/* One row of the exposure table: over ev_max..ev_min either the exposure or the gain moves.
 * In total-gain mode afe_min and afe_max hold the total gain and the isp fields are not used. */
typedef struct ae_pline_row {
    uint32_t no_flicker; /* the anchor's prior AND 4 */
    int32_t ev_max;      /* bright end */
    int32_t ev_min;      /* dark end */
    uint32_t reserved;
    uint64_t exp_max;    /* ns, the exposure at ev_min */
    uint64_t exp_min;    /* ns, the exposure at ev_max */
    uint32_t afe_min;    /* gain at ev_max */
    uint32_t isp_min;
    uint32_t afe_max;    /* gain at ev_min */
    uint32_t isp_max;
} ae_pline_row;
CAM3A_ABI_ASSERT(sizeof(ae_pline_row) == 48);
CAM3A_ABI_ASSERT(offsetof(ae_pline_row, exp_max) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_pline_row, afe_min) == 32);
CAM3A_ABI_ASSERT(offsetof(ae_pline_row, isp_max) == 44);

/* Gain-mode flags of an exposure table. */
#define AE_GAIN_MODE_TOTAL 1u    /* rows hold one total gain; the lookup splits it over the gain table */
#define AE_GAIN_MODE_SEPARATE 2u /* rows hold AFE and ISP gains */
#define AE_GAIN_MODE_ISP_ONLY 4u /* total gain: all gain in the ISP */
#define AE_GAIN_MODE_AFE_REQUANT 8u /* total gain: the AFE gain re-quantised from the total */

/* The real-time exposure table, rows from the brightest (row 0) to the darkest. */
typedef struct ae_pline_info {
    uint32_t cnt;
    uint32_t gain_mode;
    int32_t ev_max; /* the largest row ev_max */
    int32_t ev_min; /* the smallest row ev_min */
    ae_pline_row row[AE_PLINE_ROW_MAX];
} ae_pline_info;
CAM3A_ABI_ASSERT(sizeof(ae_pline_info) == 1456);
CAM3A_ABI_ASSERT(offsetof(ae_pline_info, row) == 16);

CAM3A_EXTERN_C_END

#endif /* AE_PLINE_TYPES_H */
