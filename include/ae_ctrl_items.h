/* Input items of the v7 auto-exposure controls (ae_algo_ctrl): the per-frame VSYNC information
 * (AE_ALGO_CTRL_SET_VSYNC_INFO), the run-time scenario changes (AE_ALGO_CTRL_SET_RUN_TIME_INFO) and
 * the exposure the host applied (AE_ALGO_CTRL_SET_LAST_RESULT). An item is refused when it is
 * larger than its record; a shorter item reads as zeros in its missing tail, except that a host
 * address (or the size that goes with it) the item does not hold whole reads as absent. Records
 * handed over by address stay the host's. EV values are x1000. Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AE_CTRL_ITEMS_H
#define AE_CTRL_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "ae_frame_items.h"
#include "ae_pline_types.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* ---- AE_ALGO_CTRL_SET_VSYNC_INFO ---------------------------------------------------------------- */

/* Item types of the VSYNC information. */
enum {
    AE_VSYNC_ITEM_FRAME = 0,     /* ae_vsync_frame_item */
    AE_VSYNC_ITEM_STATE = 1,     /* ae_vsync_state_item */
    AE_VSYNC_ITEM_TARGET = 2,    /* ae_vsync_target_item */
    AE_VSYNC_ITEM_STAT_EXP = 3,  /* ae_vsync_stat_exp_item */
    AE_VSYNC_ITEM_WINDOW = 4,    /* ae_vsync_window_item */
    AE_VSYNC_ITEM_TOUCH = 5,     /* ae_vsync_touch_item */
    AE_VSYNC_ITEM_FACE = 6,      /* ae_fd_info */
    AE_VSYNC_ITEM_FLICKER = 7,   /* ae_vsync_flicker_item */
    AE_VSYNC_ITEM_GROUP3 = 8,    /* ae_vsync_group3_item */
    AE_VSYNC_ITEM_GROUP5 = 9,    /* ae_vsync_group5_item */
    AE_VSYNC_ITEM_WORDS = 10,    /* ae_vsync_words_item */
    AE_VSYNC_ITEM_IRIS = 11,     /* ae_vsync_iris_item */
    AE_VSYNC_ITEM_SCENE = 12,    /* ae_vsync_sa_item */
    AE_VSYNC_ITEM_AI_FACE = 13,  /* ae_vsync_fa_item */
    AE_VSYNC_ITEM_COLOR = 14,    /* ae_vsync_color_item */
    AE_VSYNC_ITEM_COUNT = 15
};

/* Item 0: the frame's numbers. */
typedef struct ae_vsync_frame_item {
    int32_t req; /* request number */
    int32_t mag; /* frame magic number */
} ae_vsync_frame_item;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_frame_item) == 8);

/* Item 1: the host's exposure state of the frame. */
typedef struct ae_vsync_state_item {
    int32_t state;
    int32_t cycle;
    int32_t ev_comp; /* EV compensation the host asks for */
    int32_t lock;
    int32_t cal;
    int32_t af_doing;
    int32_t af_evd;
    int32_t sub;     /* 2: a frame the exposure is not computed on */
    int32_t stat;
} ae_vsync_state_item;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_state_item) == 36);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_state_item, ev_comp) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_state_item, stat) == 32);

/* Item 2: the host's log switch and the manual target pair. */
typedef struct ae_vsync_target_item {
    int32_t log;           /* non-zero forces every log category */
    int32_t man_target[2]; /* [0] manual-target switch (non-zero: on), [1] the target (12-bit CWR) */
} ae_vsync_target_item;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_target_item) == 12);

/* Item 3: the EV compensation, EV index and exposure the current statistics were taken with. */
typedef struct ae_vsync_stat_exp_item {
    int32_t ev_comp_stat;
    int32_t ev_idx_stat;
    ae_exp_setting_info exp;
} ae_vsync_stat_exp_item;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_stat_exp_item) == 1344);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_stat_exp_item, exp) == 8);

/* Item 4: the AAO statistics window (blocks, inclusive) and the zoom window (pixels). */
typedef struct ae_vsync_window_item {
    int32_t aao_win[4];  /* x start, x end, y start, y end */
    int32_t zoom_win[4]; /* x, y, w, h */
} ae_vsync_window_item;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_window_item) == 32);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_window_item, zoom_win) == 16);

/* Item 5: the touch request, its coordinate domain included. */
typedef ae_touch_info ae_vsync_touch_item;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_touch_item) == 188);

/* Item 7: image flicker detection and the ambient-light flicker flag. */
typedef struct ae_vsync_flicker_item {
    uint32_t score[2];
    uint32_t active;
    int32_t als;
} ae_vsync_flicker_item;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_flicker_item) == 16);

/* Items 8, 9 and 10: host words kept for the EXIF and debug information. */
typedef struct ae_vsync_group3_item {
    int32_t group[2][3];
} ae_vsync_group3_item;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_group3_item) == 24);

typedef struct ae_vsync_group5_item {
    int32_t group[2][5];
} ae_vsync_group5_item;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_group5_item) == 40);

typedef struct ae_vsync_words_item {
    int32_t words[4];
} ae_vsync_words_item;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_words_item) == 16);

#define AE_IRIS_STATE_MOVABLE 2 /* the iris can be driven: the per-frame output may move it */

/* Item 11: the iris. */
typedef struct ae_vsync_iris_item {
    uint32_t iris_state; /* AE_IRIS_STATE_MOVABLE or a state in which the iris stays */
    uint32_t iris; /* f-number x100; 0 asks for the device's */
} ae_vsync_iris_item;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_iris_item) == 8);

#define AE_AI_TABLE_MAX 32768u /* bytes of an AI-scene or AI-face table; a larger one ends the call */

/* Item 12: the AI-scene result and its table, handed by address. */
typedef struct ae_vsync_sa_item {
    uint32_t mag;
    uint32_t table_size; /* bytes at table, at most AE_AI_TABLE_MAX */
    const void* table;
    int32_t ev_comp;
    int32_t ev_idx;
    uint32_t value;
} ae_vsync_sa_item;
#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(ae_vsync_sa_item) == 32);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_sa_item, table) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_sa_item, ev_comp) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_sa_item, value) == 24);
#else
CAM3A_ABI_ASSERT(sizeof(ae_vsync_sa_item) == 24);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_sa_item, table) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_sa_item, ev_comp) == 12);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_sa_item, value) == 20);
#endif
CAM3A_ABI_ASSERT(offsetof(ae_vsync_sa_item, table_size) == 4);

#define AE_FA_WINDOW_MAX 8

/* One AI-face window; the log prints words 0, 2, 3, 4 and 5. */
typedef struct ae_fa_window {
    int32_t words[14];
} ae_fa_window;
CAM3A_ABI_ASSERT(sizeof(ae_fa_window) == 56);

/* Item 13 (also input 6 of the pipe-information query): the AI-face result, the face windows it
 * was found with and its table, handed by address. */
typedef struct ae_vsync_fa_item {
    uint32_t mag;
    uint32_t word;                       /* kept with the magic */
    ae_fa_window fa_win[AE_FA_WINDOW_MAX];
    uint32_t fa_cnt;
    ae_fd_face fd_win[AE_FD_FACE_MAX];   /* the box first */
    uint32_t fd_cnt;
    uint32_t table_size;                 /* bytes at table, at most AE_AI_TABLE_MAX */
    uint32_t unused;
    const void* table;
    int32_t ev_comp;
    int32_t ev_idx;
    uint32_t value;
    uint32_t unused2;
} ae_vsync_fa_item;
CAM3A_ABI_ASSERT(offsetof(ae_vsync_fa_item, fa_win) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_fa_item, fa_cnt) == 456);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_fa_item, fd_win) == 460);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_fa_item, fd_cnt) == 2060);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_fa_item, table_size) == 2064);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_fa_item, table) == 2072);
#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(ae_vsync_fa_item) == 2096);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_fa_item, ev_comp) == 2080);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_fa_item, value) == 2088);
#else
CAM3A_ABI_ASSERT(sizeof(ae_vsync_fa_item) == 2092);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_fa_item, ev_comp) == 2076);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_fa_item, value) == 2084);
#endif

/* Item 14: the colour of the frame. */
typedef struct ae_vsync_color_item {
    int32_t r, g, b;
    int32_t cct;
    int32_t ccm[9]; /* row by row */
} ae_vsync_color_item;
CAM3A_ABI_ASSERT(sizeof(ae_vsync_color_item) == 52);
CAM3A_ABI_ASSERT(offsetof(ae_vsync_color_item, ccm) == 16);

/* ---- AE_ALGO_CTRL_SET_RUN_TIME_INFO ------------------------------------------------------------- */

/* Item types of the run-time information; item n sets bit n of the instance's received-items
 * mask, and any of items 0 to 4 rebuilds the exposure table. */
enum {
    AE_RUNTIME_ITEM_MODE = 0,        /* ae_runtime_mode_item */
    AE_RUNTIME_ITEM_FPS = 1,         /* ae_runtime_fps_item */
    AE_RUNTIME_ITEM_DEVICE = 2,      /* ae_runtime_device_item */
    AE_RUNTIME_ITEM_PLINE = 3,       /* ae_runtime_pline_item */
    AE_RUNTIME_ITEM_KEY = 4,         /* ae_runtime_key_item */
    AE_RUNTIME_ITEM_STG_HDR = 5,     /* ae_stg_hdr_info */
    AE_RUNTIME_ITEM_SEAMLESS = 6,    /* ae_runtime_seamless_item */
    AE_RUNTIME_ITEM_IR = 7,          /* ae_runtime_ir_item */
    AE_RUNTIME_ITEM_WEIGHT = 8,      /* ae_runtime_weight_item */
    AE_RUNTIME_ITEM_MANUAL_EV = 9,   /* ae_runtime_manual_ev_item */
    AE_RUNTIME_ITEM_MANUAL_EXP = 10, /* ae_exp_setting_info */
    AE_RUNTIME_ITEM_IRIS = 11,       /* ae_runtime_iris_item */
    AE_RUNTIME_ITEM_COUNT = 12
};

/* Item 0: the modes and the flicker frequency. */
typedef struct ae_runtime_mode_item {
    int32_t mode_0;
    int32_t meter;       /* 1: centre metering, 2: average metering */
    int32_t mode_2;
    int32_t mode_3;
    int32_t target_mode; /* 7 to 10: a staggered-HDR mode */
    uint32_t flicker_hz;
    int32_t tg_size[2];  /* width, height */
} ae_runtime_mode_item;
CAM3A_ABI_ASSERT(sizeof(ae_runtime_mode_item) == 32);
CAM3A_ABI_ASSERT(offsetof(ae_runtime_mode_item, target_mode) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_runtime_mode_item, flicker_hz) == 20);

/* Item 1: the frame rate and the subsampling. */
typedef struct ae_runtime_fps_item {
    int32_t subsample;
    uint32_t min_fps;
    int32_t slow;
    int32_t limit;
} ae_runtime_fps_item;
CAM3A_ABI_ASSERT(sizeof(ae_runtime_fps_item) == 16);

/* Item 2: the sensor's device record and gain table, both the host's: the instance keeps the
 * addresses and reads the records in later calls, and adjusts the device record in place. */
typedef struct ae_runtime_device_item {
    ae_device_info* device;
    const ae_gain_table* gains;
} ae_runtime_device_item;
#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(ae_runtime_device_item) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_runtime_device_item, gains) == 8);
#else
CAM3A_ABI_ASSERT(sizeof(ae_runtime_device_item) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_runtime_device_item, gains) == 4);
#endif

/* Item 3: the tuning anchors of the exposure table and the gain mode. */
typedef struct ae_runtime_pline_item {
    ae_pline_anchor_table anchors;
    uint32_t gain_mode;
    uint32_t reserved;
} ae_runtime_pline_item;
CAM3A_ABI_ASSERT(sizeof(ae_runtime_pline_item) == 1936);
CAM3A_ABI_ASSERT(offsetof(ae_runtime_pline_item, gain_mode) == 1928);

#define AE_RUNTIME_KEY_IDS 13 /* key ids of a scenario key */

/* Item 4: the scenario key, in the order of the parameter map's key columns. */
typedef struct ae_runtime_key_item {
    int32_t ids[AE_RUNTIME_KEY_IDS];
} ae_runtime_key_item;
CAM3A_ABI_ASSERT(sizeof(ae_runtime_key_item) == 52);

/* Item 6: the sensor mode the host switches to next. Only the first three words are read. */
typedef struct ae_runtime_seamless_item {
    int32_t next[3]; /* target mode, valid exposure count, third value */
    uint8_t reserved[1948];
} ae_runtime_seamless_item;
CAM3A_ABI_ASSERT(sizeof(ae_runtime_seamless_item) == 1960);

/* Item 7: the infrared switch. */
typedef struct ae_runtime_ir_item {
    uint32_t ir_en;
} ae_runtime_ir_item;
CAM3A_ABI_ASSERT(sizeof(ae_runtime_ir_item) == 4);

/* Item 8: the converge speed and a custom weight table over the metering window, handed by
 * address (w x h weights, row by row). */
typedef struct ae_runtime_weight_item {
    int32_t speed; /* 0 keeps the current speed */
    int32_t w;
    int32_t h;
    uint32_t unused;
    const int32_t* table;
} ae_runtime_weight_item;
CAM3A_ABI_ASSERT(offsetof(ae_runtime_weight_item, table) == 16);
#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(ae_runtime_weight_item) == 24);
#else
CAM3A_ABI_ASSERT(sizeof(ae_runtime_weight_item) == 20);
#endif

/* Item 9: the manual EV index and the EV compensation. */
typedef struct ae_runtime_manual_ev_item {
    int32_t ev_idx;
    int32_t ev_comp;
} ae_runtime_manual_ev_item;
CAM3A_ABI_ASSERT(sizeof(ae_runtime_manual_ev_item) == 8);

/* Item 11: the manual iris. */
typedef struct ae_runtime_iris_item {
    int32_t iris_en;
    int32_t iris_manual;
} ae_runtime_iris_item;
CAM3A_ABI_ASSERT(sizeof(ae_runtime_iris_item) == 8);

/* ---- AE_ALGO_CTRL_SET_LAST_RESULT --------------------------------------------------------------- */

enum {
    AE_LAST_RESULT_ITEM_EXP = 0,  /* ae_last_result_item */
    AE_LAST_RESULT_ITEM_WORD = 1, /* one u32, accepted and not used */
    AE_LAST_RESULT_ITEM_COUNT = 2
};

/* Item 0: the exposure the host applied. */
typedef struct ae_last_result_item {
    uint32_t manual_exp; /* non-zero: a manual exposure */
    uint32_t reset_ev;   /* non-zero: ev_idx and ev_comp replace the instance's */
    int32_t ev_idx;
    int32_t ev_comp;
    ae_exp_setting_info exp;
} ae_last_result_item;
CAM3A_ABI_ASSERT(sizeof(ae_last_result_item) == 1352);
CAM3A_ABI_ASSERT(offsetof(ae_last_result_item, exp) == 16);

CAM3A_EXTERN_C_END

#endif /* AE_CTRL_ITEMS_H */
