/* libcorvin: the per-frame records of AF_HANDLE_V2. Plain C11 / C++17.
 *
 * AF_HANDLE_V2 also reads the window statistics (items 2 and 3) and the 676-byte record (item 4)
 * of the frame's AF_SETUP_AFO_V2, from the copies the library took during that call: no host
 * buffer is read after the call that gave it.
 * How the calls use these records: docs/api.md. */
#ifndef AF_FRAME_ITEMS_H
#define AF_FRAME_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "af_init_items.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* Item 0 of AF_HANDLE_V2 (408 bytes). Positions are lens DAC codes; "passed through" words are
 * the host's and carried unread. */
typedef struct af_HandleInput {
    uint64_t ts_afo_done;       /* AFO-done timestamp */
    uint64_t ts_lens_move;      /* lens-move start timestamp */
    int32_t pixel_in_line;
    int32_t pixel_clk;
    int32_t sensor_width;       /* sensor output */
    int32_t sensor_height;
    int32_t stat_width;         /* statistics input */
    int32_t stat_height;
    uint8_t face_ai_input[32];  /* for the face and AI inputs */
    uint8_t pass_72[8];
    uint8_t pl_input[8];        /* for the point-light module */
    int32_t frame_number;
    int32_t state_word;         /* kept for the state machine */
    int32_t enter_cam;          /* first frame after entering the camera */
    int32_t flash_frame;
    int32_t full_scan_step;
    int32_t lens_temp;
    int32_t ts_sec;             /* frame time stamp */
    int32_t ts_usec;
    int32_t pass_120;
    af_Rect focus_area;
    int32_t focus_area_type;
    int32_t cur_pos;            /* current lens position */
    int32_t lens_max;
    int32_t lens_min;
    int32_t main_word_156;
    int32_t iso;
    int32_t lv;
    int32_t exposure;
    int32_t ae_stable;
    int32_t lv_diff_large;
    int32_t ae_target_diff;
    int32_t ae_need_conv;
    int32_t ae_flag;            /* clamped to 0..1 */
    int32_t bv_base;
    int32_t bv_cur;
    int32_t ae_target_diff_alt;
    int32_t ae_alt_source;      /* non-zero selects ae_target_diff_alt */
    int32_t gravity[4];         /* x, y, z and tilt */
    int32_t gyro[3];
    int32_t gyro_valid;
    int32_t gmv[4];             /* global motion x, y and their confidences (depth-map input) */
    int32_t gmv_max;            /* the global motion's range maximum */
    int32_t pass_260;
    int32_t laser_dist;
    int32_t laser_conf;
    int32_t laser_status;
    uint8_t reserved_276[12];
    int32_t ai_words[3];
    int32_t ai_map_size;        /* set from the AI map item's size */
    af_Rect zoom_crop;
    int32_t zoom_crop_value;
    int32_t zoom_factor;
    int32_t zoom_word;
    int32_t zoom_pos;
    int32_t zoom_not_ready;     /* 1: keep the zoom output */
    int32_t focus_not_ready;    /* 1: keep the focus output */
    int32_t ot_valid;           /* object tracking */
    af_Rect ot_rect;
    int32_t ot_words[2];
    int32_t ext_track_source;
    int32_t ext_track_words[3];
    int32_t ext_track_valid;
    int32_t pass_392;
    int32_t re_config;          /* statistics reconfiguration */
    int32_t sensor_zoom;
    int32_t reserved_404;
} af_HandleInput;

CAM3A_ABI_ASSERT(sizeof(af_HandleInput) == 408);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, face_ai_input) == 40);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, frame_number) == 88);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, focus_area) == 124);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, cur_pos) == 144);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, iso) == 160);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, ae_target_diff_alt) == 200);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, gravity) == 208);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, gyro) == 224);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, gmv) == 240);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, gmv_max) == 256);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, laser_dist) == 264);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, ai_words) == 288);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, ai_map_size) == 300);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, zoom_crop) == 304);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, zoom_factor) == 324);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, zoom_pos) == 332);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, focus_not_ready) == 340);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, ot_rect) == 348);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, ext_track_source) == 372);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, ext_track_valid) == 388);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, re_config) == 396);
CAM3A_ABI_ASSERT(offsetof(af_HandleInput, sensor_zoom) == 400);

/* Item 1 of AF_HANDLE_V2 (216 bytes): what the host drives the lens with. */
typedef struct af_HandleOutput {
    int32_t focus_pos;          /* DAC to drive */
    int32_t best_pos;           /* of the last search */
    int32_t hyperfocal_pos;
    int32_t macro_pos;
    int32_t thermal_pos;        /* temperature-corrected */
    int32_t posture_dac;        /* posture-corrected */
    int32_t search_min;
    int32_t search_max;
    int32_t zoom_pos;
    int32_t focus_motor_speed;
    int32_t zoom_motor_speed;
    int32_t ozoom_range[2];
    int32_t reserved_52;
    int32_t zoom_update;
    int32_t focus_update;
    int32_t updating_lens;
    int32_t roi_sel;            /* 0 none yet, 1 touch, 2 tracked object, 3 face, 4 centre */
    af_Rect pd_win;
    int32_t pd_win_type;
    int32_t face_count;
    af_Rect face_rect;
    int32_t face_word;
    int32_t is_sel_roi;
    int32_t is_af_search;       /* search type */
    int32_t is_search_done;
    int32_t fd_status;
    int32_t zec_active;         /* zoom-effect compensation of the running search */
    int32_t from_hybrid;        /* the running focus started from the hybrid target */
    int32_t cleared_140;
    int32_t scene_change;
    int32_t scene_stable;
    int32_t caf_searching;
    int32_t caf_ev_diff_req;
    int32_t caf_evdiff_x1000;
    int32_t hybrid_trigger_conf;
    int64_t fv;                 /* focus value */
    int32_t state_results[8];
    int32_t search_word;
    int32_t main_word_212;
} af_HandleOutput;

CAM3A_ABI_ASSERT(sizeof(af_HandleOutput) == 216);
CAM3A_ABI_ASSERT(offsetof(af_HandleOutput, ozoom_range) == 44);
CAM3A_ABI_ASSERT(offsetof(af_HandleOutput, roi_sel) == 68);
CAM3A_ABI_ASSERT(offsetof(af_HandleOutput, pd_win) == 72);
CAM3A_ABI_ASSERT(offsetof(af_HandleOutput, face_count) == 92);
CAM3A_ABI_ASSERT(offsetof(af_HandleOutput, is_sel_roi) == 116);
CAM3A_ABI_ASSERT(offsetof(af_HandleOutput, fd_status) == 128);
CAM3A_ABI_ASSERT(offsetof(af_HandleOutput, scene_change) == 144);
CAM3A_ABI_ASSERT(offsetof(af_HandleOutput, hybrid_trigger_conf) == 164);
CAM3A_ABI_ASSERT(offsetof(af_HandleOutput, fv) == 168);
CAM3A_ABI_ASSERT(offsetof(af_HandleOutput, state_results) == 176);
CAM3A_ABI_ASSERT(offsetof(af_HandleOutput, search_word) == 208);

/* Item 4 of AF_HANDLE_V2 (200 bytes). */
typedef struct af_WinValueList {
    int32_t count;              /* 0..16 */
    int32_t reserved_4;
    uint64_t values[16];
    int32_t window_ids[16];
} af_WinValueList;

CAM3A_ABI_ASSERT(sizeof(af_WinValueList) == 200);
CAM3A_ABI_ASSERT(offsetof(af_WinValueList, values) == 8);
CAM3A_ABI_ASSERT(offsetof(af_WinValueList, window_ids) == 136);

/* A phase-detection window as the host's PD library evaluates it (24 bytes), in the statistics
 * image's pixels. Type: 1 touch area, 2 tracked object, 3 face, 4 centre, 5 a centre
 * sub-window result; the other kinds are the hybrid module's. */
typedef struct af_PdWindow {
    int32_t type;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t word;               /* the window's further word, carried */
} af_PdWindow;

CAM3A_ABI_ASSERT(sizeof(af_PdWindow) == 24);
CAM3A_ABI_ASSERT(offsetof(af_PdWindow, width) == 12);

/* The most windows a PD block request is answered with. */
#define AF_PD_WINDOW_MAX 36
/* The windows the second-generation request holds. */
#define AF_PD_REQUEST_WINDOWS 3

/* Item 0 of AF_GET_PD_BLOCKS_V2 (204 bytes): the first-generation items 0 to 3 in one record. */
typedef struct af_PdBlockRequest {
    af_PdWindow windows[AF_PD_REQUEST_WINDOWS];
    uint32_t count;             /* windows asked for; at most the three above are read */
    uint32_t word;              /* the first-generation item 2 */
    uint8_t record[124];        /* the request record, for the hybrid module */
} af_PdBlockRequest;

CAM3A_ABI_ASSERT(sizeof(af_PdBlockRequest) == 204);
CAM3A_ABI_ASSERT(offsetof(af_PdBlockRequest, count) == 72);
CAM3A_ABI_ASSERT(offsetof(af_PdBlockRequest, record) == 80);

/* Item 1 of AF_GET_PD_BLOCKS_V2 (1,156 bytes): the first-generation items 4 to 7 in one record. */
typedef struct af_PdBlockAnswer {
    af_PdWindow windows[AF_PD_WINDOW_MAX];
    uint32_t count;                      /* windows written */
    int32_t md_flags[AF_PD_WINDOW_MAX];  /* per window: 1 when it feeds the depth map */
    int32_t serials[AF_PD_WINDOW_MAX];   /* per window: its serial number */
} af_PdBlockAnswer;

CAM3A_ABI_ASSERT(sizeof(af_PdBlockAnswer) == 1156);
CAM3A_ABI_ASSERT(offsetof(af_PdBlockAnswer, count) == 864);
CAM3A_ABI_ASSERT(offsetof(af_PdBlockAnswer, md_flags) == 868);
CAM3A_ABI_ASSERT(offsetof(af_PdBlockAnswer, serials) == 1012);

/* Item 5 of AF_HANDLE_V2 (64 bytes): the host AI engine's segmentation maps of the frame. Each map
 * buffer holds `map_size` bytes: a probability plane (one byte a cell, p standing for p x 100 / 256
 * percent) followed by a label plane, `map_size` / 2 bytes each, rows in the sensor orientation. */
typedef struct af_AisegInfo {
    int32_t valid;              /* a map is present */
    int32_t sequence;           /* a change marks a new map */
    int32_t map_width;          /* cells */
    int32_t map_height;
    int32_t map_size;           /* bytes of each map buffer */
    int32_t scene_version;      /* scene model version */
    int32_t portrait_version;   /* portrait model version */
    af_Rect crop;               /* the part of the sensor frame the maps cover */
    int32_t word_44;            /* carried, unread */
    const uint8_t* scene_map;   /* null: none */
#if UINTPTR_MAX <= 0xFFFFFFFFu  /* the 32-bit compile check keeps the 64-bit layout */
    uint32_t pad_52;
#endif
    const uint8_t* portrait_map;  /* null: none */
#if UINTPTR_MAX <= 0xFFFFFFFFu
    uint32_t pad_60;
#endif
} af_AisegInfo;

CAM3A_ABI_ASSERT(offsetof(af_AisegInfo, map_size) == 16);
CAM3A_ABI_ASSERT(offsetof(af_AisegInfo, crop) == 28);
CAM3A_ABI_ASSERT(sizeof(af_AisegInfo) == 64);
CAM3A_ABI_ASSERT(offsetof(af_AisegInfo, scene_map) == 48);
CAM3A_ABI_ASSERT(offsetof(af_AisegInfo, portrait_map) == 56);

CAM3A_EXTERN_C_END

#endif /* AF_FRAME_ITEMS_H */
