/* Records of the auto-exposure extended queries (ae_algo_ext, AE_EXT_CTRL_...): the histogram-window
 * configuration of the AAHO statistics, the database key and handle of a scenario, the AAI table,
 * the exposure list, the HDR input of the exposure query, and the pipe information that the host
 * carries from libmerrow to libsallow. Little-endian, fixed offsets. Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AE_EXT_ITEMS_H
#define AE_EXT_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "ae_frame_items.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* ---- AE_EXT_CTRL_GET_AAHO_CFG ------------------------------------------------------------------
 * Input item 1: the zoom window and the frame in pixels, and the AAO grid in blocks. A zoom width
 * or height of 0 means the whole frame. */
typedef struct ae_hist_win_input {
    uint32_t reserved;
    uint32_t in_zoom_x;
    uint32_t in_zoom_y;
    uint32_t in_zoom_w;
    uint32_t in_zoom_h;
    uint32_t in_pixel_w;
    uint32_t in_pixel_h;
    uint32_t aao_w;
    uint32_t aao_h;
} ae_hist_win_input;
CAM3A_ABI_ASSERT(sizeof(ae_hist_win_input) == 36);
CAM3A_ABI_ASSERT(offsetof(ae_hist_win_input, in_pixel_w) == 20);
CAM3A_ABI_ASSERT(offsetof(ae_hist_win_input, aao_w) == 28);

#define AE_HIST_WIN_COUNT 6

/* One histogram of the AAHO hardware: its pixel window inside the zoom window (inclusive). */
typedef struct ae_hist_win_setting {
    uint32_t enable; /* always 1 */
    uint8_t mode;
    uint8_t bin_a;
    uint8_t bin_b;
    uint8_t unused;
    uint16_t y_end;
    uint16_t y_start;
    uint16_t x_end;
    uint16_t x_start;
} ae_hist_win_setting;
CAM3A_ABI_ASSERT(sizeof(ae_hist_win_setting) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_hist_win_setting, mode) == 4);
CAM3A_ABI_ASSERT(offsetof(ae_hist_win_setting, y_end) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_hist_win_setting, x_start) == 14);

/* Output item 2: the AAO block window of the zoom window (inclusive) and the six histograms. */
typedef struct ae_hist_win_cfg {
    uint32_t xlow;
    uint32_t xhi;
    uint32_t ylow;
    uint32_t yhi;
    ae_hist_win_setting hist[AE_HIST_WIN_COUNT];
    uint8_t zero[64]; /* written as zeros */
} ae_hist_win_cfg;
CAM3A_ABI_ASSERT(sizeof(ae_hist_win_cfg) == 176);
CAM3A_ABI_ASSERT(offsetof(ae_hist_win_cfg, hist) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_hist_win_cfg, zero) == 112);

/* ---- AE_EXT_CTRL_GET_PARA_INFO -----------------------------------------------------------------
 * Output item 6: the scenario key of the query's key item (ae_scenario_key) around the instance's
 * database handle. Without a key item every field but the handle is zero. */
typedef struct ae_db_key_info {
    int32_t sensor, app, action, flash, project, feature, sensor_feature, custom_feature, custom;
    uint32_t reserved;
    void* db_handle; /* the library's handle of the sensor id; null when it has none */
    int32_t sensor_mode, fps, camera_module, custom_feature2;
    const char* map_path;
    const char* param_path;
} ae_db_key_info;
#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(ae_db_key_info) == 80);
CAM3A_ABI_ASSERT(offsetof(ae_db_key_info, db_handle) == 40);
CAM3A_ABI_ASSERT(offsetof(ae_db_key_info, sensor_mode) == 48);
CAM3A_ABI_ASSERT(offsetof(ae_db_key_info, map_path) == 64);
CAM3A_ABI_ASSERT(offsetof(ae_db_key_info, param_path) == 72);
#else
CAM3A_ABI_ASSERT(sizeof(ae_db_key_info) == 68);
CAM3A_ABI_ASSERT(offsetof(ae_db_key_info, db_handle) == 40);
CAM3A_ABI_ASSERT(offsetof(ae_db_key_info, sensor_mode) == 44);
CAM3A_ABI_ASSERT(offsetof(ae_db_key_info, map_path) == 60);
#endif

#define AE_AAI_TABLE_MAX 16384u /* one byte per AAO block, 128 x 128 */

/* Output item 5: the AAI table of the metering tuning spread over the AAO grid. The host's item
 * must hold 12 + aai_w x aai_h bytes. */
typedef struct ae_aai_info {
    uint32_t aai_w; /* from input item 4 */
    uint32_t aai_h;
    int32_t aai_en; /* the tuning's AAI switch; the table is written only when it is on */
    uint8_t table[AE_AAI_TABLE_MAX]; /* aai_w x aai_h bytes, row by row */
} ae_aai_info;
CAM3A_ABI_ASSERT(sizeof(ae_aai_info) == 16396);
CAM3A_ABI_ASSERT(offsetof(ae_aai_info, table) == 12);

/* ---- AE_EXT_CTRL_GET_EXP_SETTING ---------------------------------------------------------------
 * Input item 5: its presence selects the HDR exposures. */
typedef struct ae_exp_hdr_input {
    int32_t init_ratio; /* x1000 */
    ae_stg_hdr_info stg;
} ae_exp_hdr_input;
CAM3A_ABI_ASSERT(sizeof(ae_exp_hdr_input) == 84);
CAM3A_ABI_ASSERT(offsetof(ae_exp_hdr_input, stg) == 4);

#define AE_EXP_LIST_MAX 1024u

/* Output item 7: the distinct exposures of the exposure table, bright end first. */
typedef struct ae_exp_list {
    uint32_t count;
    uint32_t unused;
    uint64_t exp_ns[AE_EXP_LIST_MAX];
} ae_exp_list;
CAM3A_ABI_ASSERT(sizeof(ae_exp_list) == 8200);
CAM3A_ABI_ASSERT(offsetof(ae_exp_list, exp_ns) == 8);

/* ---- AE_EXT_CTRL_GET_PIPE_INFO -----------------------------------------------------------------
 * Output item 7 (at most 1,024 bytes), handed by the host to the pipe library. Each producer
 * writes only the fields of its path: the rest of the host's buffer keeps what it held. */
#define AE_PIPE_CURVE_POINTS 17

typedef struct ae_pipe_info {
    int32_t plat;  /* 0: written by platform v7_0, 1: by v7_s */
    int32_t ver;   /* the auto-exposure revision */
    int32_t req;   /* request number of the frame */
    int32_t mag;   /* frame key of the frame */
    int32_t cust;  /* customer curve on; the auto-exposure library writes 0 */
    int32_t cust_curve[AE_PIPE_CURVE_POINTS];
    int32_t exp_ratio;   /* x1024: exposure x AFE gain of the result to that of the statistics */
    int32_t stat_isp;    /* ISP gain of the statistics' exposure, 4096 = 1x */
    int32_t result_isp;  /* ISP gain of the result */
    int32_t fd_state;    /* 2: a face, 3: no face */
    int32_t reserved0;
    int32_t fd_lock_max_cnt;
    int32_t fd_smooth_return_frm;
    int32_t reserved1;
    int32_t fd_word;     /* a word of the face-luminance state */
    int32_t fd_rbcnt_th;
    int32_t fd_ot_timeout_lock;
    int32_t fd_trust_cnt;
    int32_t fd_loc_prob; /* the face weighting's location probability */
    int32_t fdy_v[3];
    int32_t fdy_hv[3];
    int32_t fdy_lv[3];
    int32_t cust_calc;   /* 1 when written by the calculated path */
    int32_t word_180;
    int32_t reserved2[24];
    int32_t word_280;
    int32_t ctrl_enable;
    int32_t ae_ltm[AE_PIPE_CURVE_POINTS];
    int32_t anchor_g1;
    int32_t max_x;
    int32_t anchor_tone[3];
    int32_t anchor_th[3];
    int32_t mid;
    int32_t ltm_gain;
    int32_t anchor_g2;
    int32_t is_gain_dispatch;
    int32_t mid_lnr;
    int32_t anchor_lnr_tone[3];
    int32_t anchor_lnr_th[3];
    uint8_t reserved3[592];
} ae_pipe_info;
CAM3A_ABI_ASSERT(sizeof(ae_pipe_info) == 1024);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, cust) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, exp_ratio) == 88);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, fd_state) == 100);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, fd_lock_max_cnt) == 108);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, fd_word) == 120);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, fd_loc_prob) == 136);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, fdy_v) == 140);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, fdy_hv) == 152);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, fdy_lv) == 164);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, cust_calc) == 176);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, word_180) == 180);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, word_280) == 280);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, ae_ltm) == 288);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, ctrl_enable) == 284);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, anchor_g1) == 356);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, max_x) == 360);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, anchor_tone) == 364);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, anchor_th) == 376);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, ltm_gain) == 392);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, anchor_g2) == 396);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, is_gain_dispatch) == 400);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, anchor_lnr_tone) == 408);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, mid) == 388);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, anchor_lnr_th) == 420);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_info, reserved3) == 432);

CAM3A_EXTERN_C_END

#endif /* AE_EXT_ITEMS_H */
