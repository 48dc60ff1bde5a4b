/* Host records of the default auto-exposure platform (v6_s): fixed records instead of item
 * groups. Exposure times are microseconds, sensor (AFE) gains 1024 = 1x, ISP gains 4096 = 1x,
 * HDR ratios in percent. Host addresses are 64-bit words. Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AE_V6_S_RECORDS_H
#define AE_V6_S_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "ae_frame_items.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* One exposure: an entry of the host's exposure tables, and a setting the host applied. */
typedef struct ae_ev_setting_v6_s {
    uint32_t exp;       /* exposure time, us */
    uint32_t afe_gain;  /* 1024 = 1x */
    uint32_t isp_gain;  /* 4096 = 1x */
    uint32_t extra;     /* carried, never interpreted */
} ae_ev_setting_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_ev_setting_v6_s) == 16);

/* The sensor's device block, copied whole into the instance. */
typedef struct ae_device_block_v6_s {
    uint32_t head[2];
    uint32_t fno_x10;      /* F-number x10 */
    uint32_t min_gain;     /* sensor gain limits, 1024 = 1x */
    uint32_t max_gain;
    uint32_t iso_base;     /* ISO of gain 1x ("u4MiniISOGain") */
    uint32_t gain_step;    /* sensor gain step */
    uint32_t exp_unit;     /* preview exposure unit, ns: the default entry of the per-mode units */
    uint32_t mode_exp_unit[8];    /* exposure unit (ns) of sensor modes 2..9; 0: the default */
    uint32_t min_exp_us;          /* shortest exposure (us) of the default entry */
    uint32_t mode_min_exp_us[8];  /* shortest exposure (us) of sensor modes 2..9; 0: the default */
    uint32_t rest[12];
} ae_device_block_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_device_block_v6_s) == 148);
CAM3A_ABI_ASSERT(offsetof(ae_device_block_v6_s, fno_x10) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_device_block_v6_s, iso_base) == 20);
CAM3A_ABI_ASSERT(offsetof(ae_device_block_v6_s, exp_unit) == 28);
CAM3A_ABI_ASSERT(offsetof(ae_device_block_v6_s, min_exp_us) == 64);

/* Init modes. */
#define AE_V6_S_INIT_FULL 1u /* any other value is a partial init: the face state is kept */

/* Flicker modes. */
#define AE_V6_S_FLICKER_60HZ 0u
#define AE_V6_S_FLICKER_AUTO 2u /* the automatic result decides; 1 = 60 Hz */

/* The init record of ae_algo_init on v6_s: exactly 488 bytes. */
typedef struct ae_init_record_v6_s {
    uint32_t init_mode;              /* AE_V6_S_INIT_FULL or partial */
    uint32_t unused0[2];
    ae_ev_setting_v6_s init_setting; /* the exposure in force from the start */
    uint32_t hdr_ratio_pct;          /* below 100 counts as 100 */
    uint32_t unused1;
    uint32_t hdr_exp;                /* initial HDR exposure: us, AFE gain, ISP gain (4096 = 1x) */
    uint32_t hdr_afe_gain;
    uint32_t hdr_isp_gain;
    uint32_t unused2[34];
    uint32_t idx;                    /* pline index ("m_u4Index") */
    uint32_t idx_f;                  /* finer index ("m_u4IndexF") */
    uint32_t finer_base;             /* finer steps per pline step; 0 counts as 100 */
    uint32_t unused3[5];
    uint32_t exif_words[2];          /* kept for the EXIF record only */
    uint32_t fps_min;                /* 0.1 fps */
    uint32_t fps_max;
    uint32_t info_word;              /* first field of the AE info record */
    uint32_t real_iso;               /* ISO in percent of the base ISO; 0 = none */
    uint32_t exp_unit;               /* 0 counts as 10000 */
    uint32_t nvram_idx;
    uint32_t idx_f_max;
    uint32_t idx_f_min;
    uint32_t idx_max;
    uint32_t idx_min;
    int32_t bv_max;                  /* BV x10 of the table's ends; one pline step is 0.1 EV */
    int32_t bv_min;
    uint32_t sensor_mode;
    uint32_t unused4;
    uint32_t finer_gain_exp;         /* 1 lets the finer gain move the exposure time */
    uint32_t meter_mode;
    uint32_t flicker_mode;           /* AE_V6_S_FLICKER_60HZ, AE_V6_S_FLICKER_AUTO, other = 50 Hz */
    uint32_t flicker_auto;           /* automatic flicker result, 1 = 60 Hz */
    uint32_t ev_code;                /* EV compensation code: 0..40 = +0.1 EV steps, 41.. = -0.1 EV steps */
    int32_t target_mode;             /* 0 normal, else an HDR mode */
    ae_device_block_v6_s device;
    uint32_t unused5;
    uint64_t preview_table;          /* address of ae_ev_setting_v6_s[], by pline index */
    uint64_t finer_table;            /* address of ae_ev_setting_v6_s[], by finer index */
    uint64_t third_table;            /* address of the sensor-gain list {count, gains...} */
    uint64_t nvram;                  /* address of the tuning record (ae_group_Param layout) */
} ae_init_record_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_init_record_v6_s) == 488);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, init_setting) == 12);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, hdr_ratio_pct) == 28);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, hdr_exp) == 36);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, idx) == 184);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, exif_words) == 216);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, exp_unit) == 240);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, idx_f_max) == 248);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, bv_max) == 264);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, sensor_mode) == 272);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, finer_gain_exp) == 280);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, ev_code) == 296);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, target_mode) == 300);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, device) == 304);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, preview_table) == 456);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, nvram) == 480);

/* Statistics buffers of a frame (host buffers; byte offsets). Block planes hold 16-bit values,
 * histograms 1,024 bins of 32-bit counts (bin = 12-bit luminance / 4). */
#define AE_V6_S_RAW_STAT_SIZE 157160u
#define AE_V6_S_RAW_COLS 0u             /* u32 block columns, at most 120 */
#define AE_V6_S_RAW_ROWS 4u             /* u32 block rows, at most 90 */
#define AE_V6_S_RAW_MAX_COLS 120u
#define AE_V6_S_RAW_MAX_ROWS 90u
#define AE_V6_S_RAW_PLANE_R 8u
#define AE_V6_S_RAW_PLANE_G 21608u
#define AE_V6_S_RAW_PLANE_B 43208u
#define AE_V6_S_RAW_PLANE_Y 64808u      /* long-exposure luminance plane */
#define AE_V6_S_RAW_PLANE_SE_Y 86408u   /* short-exposure luminance plane */
#define AE_V6_S_RAW_PLANE_VALUES 10800u /* values of a plane: 120 x 90 */
#define AE_V6_S_RAW_HIST_R 108008u
#define AE_V6_S_RAW_HIST_G 112104u
#define AE_V6_S_RAW_HIST_B 116200u
#define AE_V6_S_RAW_HIST_MIX 120296u
#define AE_V6_S_RAW_HIST_Y 124392u
#define AE_V6_S_RAW_HIST_CEN_Y 128488u
#define AE_V6_S_RAW_HIST_SE 132584u     /* six short-exposure histograms in the order above */
#define AE_V6_S_RAW_HIST_SE_Y 148968u
#define AE_V6_S_RAW_HIST_SE_CEN_Y 153064u
#define AE_V6_S_HIST_BINS 1024u

#define AE_V6_S_BLOCK_STAT_SIZE 17332u
#define AE_V6_S_BLOCK_5X5 0u            /* 25 u32, long exposure */
#define AE_V6_S_BLOCK_5X5_SE 100u       /* 25 u32, short exposure */
#define AE_V6_S_BLOCK_15X15 200u        /* 225 u32, long exposure */
#define AE_V6_S_BLOCK_15X15_SE 1100u    /* 225 u32, short exposure */
#define AE_V6_S_BLOCK_15X15_3 2000u     /* three further 225-value tables */
#define AE_V6_S_BLOCK_15X15_4 2900u
#define AE_V6_S_BLOCK_15X15_5 3800u
#define AE_V6_S_BLOCK_OE_Y 15524u       /* over-exposed luminance */
#define AE_V6_S_BLOCK_OE_CNT 15528u     /* over-exposed block count */
#define AE_V6_S_BLOCK_SORTED 15532u     /* the long-exposure 15 x 15 table sorted ascending */
#define AE_V6_S_BLOCK_SORTED_SE 16432u  /* the short-exposure one */

#define AE_V6_S_CALC_STAT_SIZE 276u
#define AE_V6_S_CALC_KEY 4u             /* frame key */
#define AE_V6_S_CALC_WIN 8u             /* four i32: first and last column, first and last row */
#define AE_V6_S_CALC_WIN_EXTRA 28u       /* four further window words */
#define AE_V6_S_CALC_CWV 84u
#define AE_V6_S_CALC_LINEAR_CWV 88u     /* from the extended short-exposure plane */
#define AE_V6_S_CALC_AVG_Y 92u
#define AE_V6_S_CALC_LINEAR_AVG_Y 96u
#define AE_V6_S_CALC_CENTER 100u        /* centre-zone value */
#define AE_V6_S_CALC_LINEAR_CWV_LIM 104u /* linear CWV limited to 65,535 */
#define AE_V6_S_CALC_HIST_TOTALS 208u   /* twelve u32, in histogram order */
#define AE_V6_S_HIST_TOTAL_Y 4u         /* indexes among the twelve */
#define AE_V6_S_HIST_TOTAL_CEN_Y 5u
#define AE_V6_S_HIST_TOTAL_SE_Y 10u
#define AE_V6_S_HIST_TOTAL_SE_CEN_Y 11u

/* The per-frame input of ae_algo_main on v6_s: exactly 48 bytes. */
typedef struct ae_main_in_v6_s {
    uint32_t unused0;
    uint32_t master_id;   /* the sensor id of the master camera (its own id when alone) */
    uint64_t stat_raw;    /* address of the raw statistics (AE_V6_S_RAW_STAT_SIZE bytes) */
    uint64_t stat_block;  /* address of the block statistics (AE_V6_S_BLOCK_STAT_SIZE bytes) */
    uint64_t stat_calc;   /* address of the calculated statistics (AE_V6_S_CALC_STAT_SIZE bytes) */
    uint64_t mhdr_stat;   /* address of ae_mhdr_stat_v6_s; needed in mVHDR mode only */
    uint64_t ltm_stat;    /* address of ae_ltm_stat_v6_s */
} ae_main_in_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_main_in_v6_s) == 48);
CAM3A_ABI_ASSERT(offsetof(ae_main_in_v6_s, master_id) == 4);
CAM3A_ABI_ASSERT(offsetof(ae_main_in_v6_s, stat_raw) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_main_in_v6_s, mhdr_stat) == 32);
CAM3A_ABI_ASSERT(offsetof(ae_main_in_v6_s, ltm_stat) == 40);

/* The mHDR statistics of an mVHDR frame. */
typedef struct ae_mhdr_stat_v6_s {
    uint32_t valid;       /* 1: ready */
    uint32_t ratio;       /* percent from the host; per mille once the main has converted it */
    uint32_t value[2];
    uint64_t sensor_buf;  /* address of the sensor's HDR statistics buffer, at least
                             AE_V6_S_MHDR_SENSOR_BUF_BYTES: the LE histogram at word 96 and the SE
                             histogram at word 352, 256 u32 bins each */
} ae_mhdr_stat_v6_s;
#define AE_V6_S_MHDR_SENSOR_BUF_BYTES 2432u
CAM3A_ABI_ASSERT(sizeof(ae_mhdr_stat_v6_s) == 24);
CAM3A_ABI_ASSERT(offsetof(ae_mhdr_stat_v6_s, sensor_buf) == 16);

/* The LTM statistic: a grid of x_num x y_num blocks (row by row) with a bin_num-bin histogram of
 * u32 counts each, the bins spanning 0..ltms_ct, and one u32 threshold per block. */
#define AE_V6_S_LTM_MAX_COLS 12u
#define AE_V6_S_LTM_MAX_ROWS 12u
#define AE_V6_S_LTM_MAX_BINS 1024u
typedef struct ae_ltm_stat_v6_s {
    uint32_t x_num;
    uint32_t y_num;
    uint32_t bin_num;
    uint32_t ltms_ct;     /* bin range */
    uint64_t thd;         /* address of the block thresholds */
    uint32_t rest[2];
    uint64_t hist;        /* address of the histograms; null with x, y and bins all 0 */
} ae_ltm_stat_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_ltm_stat_v6_s) == 40);
CAM3A_ABI_ASSERT(offsetof(ae_ltm_stat_v6_s, thd) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_ltm_stat_v6_s, hist) == 32);

/* The per-frame output of ae_algo_main on v6_s: exactly 288 bytes. The host programs the exposure
 * and reports it back through LastResult in a record of the same layout (reset_idx and the
 * indices are read there). Words not named are not written by the main. */
typedef struct ae_out_exp_v6_s {
    uint32_t exp;       /* us */
    uint32_t afe_gain;  /* 1024 = 1x */
    uint32_t isp_gain;  /* 4096 = 1x */
    uint32_t extra;     /* copied from the HDR image */
} ae_out_exp_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_out_exp_v6_s) == 16);

#define AE_V6_S_OUT_HDR_WORDS 17 /* bytes 96..163 (92 is the very short exposure's fourth word) */
typedef struct ae_main_out_v6_s {
    int32_t target_mode;
    uint32_t zero;
    uint32_t exp;            /* us */
    uint32_t afe_gain;       /* 1024 = 1x */
    uint32_t isp_gain;       /* 4096 = 1x */
    uint32_t extra;          /* fourth word of the exposure-table entry */
    uint32_t ratio_cur;      /* HDR ratios, percent */
    uint32_t ratio_aec;
    ae_out_exp_v6_s hdr[4];  /* long, middle, short, very short */
    uint32_t hdr_words[AE_V6_S_OUT_HDR_WORDS];
    uint32_t real_iso;
    uint32_t unused0[2];
    uint16_t frame_rate;     /* 0.1 fps */
    uint16_t unused1;
    int32_t idx;             /* output pline index */
    int32_t idx_f;           /* output finer index */
    int32_t finer_base;
    uint32_t reset_idx;      /* LastResult: 1 = take idx, idx_f and finer_base as the new indices */
    uint32_t unused2[4];
    int32_t bv_x10;          /* held to the tuning minimum */
    int32_t real_bv_x10_copy;
    int32_t real_bv_x10;
    int32_t real_bv;         /* x1000 */
    int32_t smooth_word;
    int32_t delta_idx;
    int32_t lv_x10;
    int32_t cwv;
    int32_t meter_state;
    int32_t ae_stable;
    int32_t meter_result;
    int32_t finer_gain;      /* 1024 = none */
    uint16_t face_word;
    uint16_t unused3;
    int32_t face_words[2];
    int32_t face_stable;
    int32_t idx_per_base;    /* idx_f / finer_base */
    int32_t lock[2];         /* lock words A and B */
} ae_main_out_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_main_out_v6_s) == 288);
CAM3A_ABI_ASSERT(offsetof(ae_main_out_v6_s, hdr) == 32);
CAM3A_ABI_ASSERT(offsetof(ae_main_out_v6_s, hdr_words) == 96);
CAM3A_ABI_ASSERT(offsetof(ae_main_out_v6_s, real_iso) == 164);
CAM3A_ABI_ASSERT(offsetof(ae_main_out_v6_s, frame_rate) == 176);
CAM3A_ABI_ASSERT(offsetof(ae_main_out_v6_s, idx) == 180);
CAM3A_ABI_ASSERT(offsetof(ae_main_out_v6_s, reset_idx) == 192);
CAM3A_ABI_ASSERT(offsetof(ae_main_out_v6_s, bv_x10) == 212);
CAM3A_ABI_ASSERT(offsetof(ae_main_out_v6_s, ae_stable) == 248);
CAM3A_ABI_ASSERT(offsetof(ae_main_out_v6_s, face_word) == 260);
CAM3A_ABI_ASSERT(offsetof(ae_main_out_v6_s, face_stable) == 272);
CAM3A_ABI_ASSERT(offsetof(ae_main_out_v6_s, lock) == 280);

/* Control ids of ae_algo_ctrl on v6_s. */
#define AE_V6_S_CTRL_VSYNC 0u
#define AE_V6_S_CTRL_ONCHANGE 1u
#define AE_V6_S_CTRL_LAST_RESULT 2u
#define AE_V6_S_CTRL_AF_NOTIFY 3u
#define AE_V6_S_CTRL_SET_FD 4u
#define AE_V6_S_CTRL_GET_AE_INFO 6u
#define AE_V6_S_CTRL_GET_EXIF 7u
#define AE_V6_S_CTRL_SET_CAP 8u
#define AE_V6_S_CTRL_GET_AE_INFO_V2 9u
#define AE_V6_S_CTRL_SET_RUNTIME_V2 10u
#define AE_V6_S_CTRL_SET_VSYNC_V2 12u
#define AE_V6_S_CTRL_GEN_TEST 13u
#define AE_V6_S_CTRL_GET_EXP 15u

/* The face record of SetFD and of the VSYNC record: nine faces and their count. */
#define AE_V6_S_FD_FACES 9
typedef struct ae_fd_info_v6_s {
    ae_fd_face face[AE_V6_S_FD_FACES];
    uint32_t count;
} ae_fd_info_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_fd_info_v6_s) == 904);
CAM3A_ABI_ASSERT(offsetof(ae_fd_info_v6_s, count) == 900);

/* The touch record of the VSYNC record: nine windows {x low, x high, y low, y high, weight}. */
typedef struct ae_touch_info_v6_s {
    int32_t win[9][5];
    uint32_t count;
} ae_touch_info_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_touch_info_v6_s) == 184);

/* Real-time tuning item of the VSYNC record. Descriptor: bits 0-3 operation (AE_V6_S_RTT_SET,
 * AE_V6_S_RTT_NOP), bits 4-7 data kind (0, 1, 2), bits 8-15 size in bytes (above 4 counts as 4),
 * bits 16-31 byte offset into the instance. */
#define AE_V6_S_RTT_SET 1u
#define AE_V6_S_RTT_NOP 2u
#define AE_V6_S_RTT_ITEMS 5
typedef struct ae_rtt_item_v6_s {
    uint32_t desc;
    uint32_t value;
} ae_rtt_item_v6_s;

/* The VSYNC record (control 0): exactly 1,284 bytes. */
typedef struct ae_vsync_v6_s {
    int32_t req_num;
    uint32_t unused0;
    ae_fd_info_v6_s fd;
    ae_touch_info_v6_s touch;
    uint32_t real_iso;        /* request, percent of the base ISO */
    uint32_t real_iso_mode;   /* 1 = on */
    uint32_t fps_min, fps_max; /* 0.1 fps */
    uint32_t ae_state;        /* 1 preview, 2 precapture, 3 AF-AE, 4 post-capture, 5 strobe */
    uint32_t cycle_cnt;
    int32_t lock_a;
    int32_t lock_b;
    uint32_t calc;
    uint32_t slow;
    uint32_t limiter;
    int32_t af_doing;
    int32_t af_evd;
    int32_t gyro[3];
    int32_t gyro2[3];
    uint32_t sensor_mode;
    uint32_t unused1;
    uint32_t finer_gain_exp;
    uint32_t meter_mode;
    uint32_t flicker_mode;
    uint32_t flicker_auto;
    uint32_t ev_code;
    uint32_t kept_words[2];
    uint32_t unused2;
    uint32_t kept_flag;
    uint32_t manual_hdr;      /* 0 automatic; 1, 2 manual long exposure and ratio; 3 all manual */
    uint32_t manual_le[3];    /* exposure us, AFE gain, ISP gain (4096 = 1x) */
    uint32_t manual_ratio;    /* percent */
    uint32_t rtt_on;
    uint32_t rtt_count;       /* items; at most AE_V6_S_RTT_ITEMS are used */
    ae_rtt_item_v6_s rtt[AE_V6_S_RTT_ITEMS];
} ae_vsync_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_v6_s) == 1284);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, fd) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, touch) == 912);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, real_iso) == 1096);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, ae_state) == 1112);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, lock_b) == 1124);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, gyro) == 1148);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, sensor_mode) == 1172);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, finer_gain_exp) == 1180);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, ev_code) == 1196);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, kept_flag) == 1212);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, manual_hdr) == 1216);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, rtt_on) == 1236);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_v6_s, rtt) == 1244);

/* The ONCHANGE record (control 1): at least 104 bytes. */
typedef struct ae_onchange_v6_s {
    int32_t bv_max, bv_min;   /* BV x10 */
    int32_t idx_f_max, idx_f_min, idx_max, idx_min;
    uint32_t idx_total;
    uint32_t finer_base;
    uint32_t nvram_idx;
    uint32_t flk_idx;
    uint32_t exp_unit;
    uint32_t sub_cnt;
    uint32_t unused[8];
    uint64_t preview_table;   /* address of ae_ev_setting_v6_s[], by pline index */
    uint64_t finer_table;     /* address of ae_ev_setting_v6_s[], by finer index */
    uint64_t nvram;           /* address of the tuning record */
} ae_onchange_v6_s;
CAM3A_ABI_ASSERT(sizeof(ae_onchange_v6_s) == 104);
CAM3A_ABI_ASSERT(offsetof(ae_onchange_v6_s, finer_base) == 28);
CAM3A_ABI_ASSERT(offsetof(ae_onchange_v6_s, sub_cnt) == 44);
CAM3A_ABI_ASSERT(offsetof(ae_onchange_v6_s, preview_table) == 80);
CAM3A_ABI_ASSERT(offsetof(ae_onchange_v6_s, nvram) == 96);

/* The LastResult input (control 2): at least 12 bytes: the address of the applied record (laid
 * out as ae_main_out_v6_s) at byte 0, the manual-exposure flag at byte 8. */
#define AE_V6_S_LAST_RESULT_SIZE 12u
#define AE_V6_S_LAST_RESULT_FLAG 8u

CAM3A_EXTERN_C_END

#endif /* AE_V6_S_RECORDS_H */
