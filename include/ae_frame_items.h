/* Records the host hands to the v7 auto-exposure controls for the metering targets and the HDR
 * code: the detected faces and the touch (spot) request of a frame, and the staggered-HDR
 * information of the sensor mode. Coordinates of faces and touch blocks are in the host's
 * -1000..1000 domain unless the record's mode says otherwise. Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AE_FRAME_ITEMS_H
#define AE_FRAME_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

#define AE_FD_FACE_MAX 16   /* faces a face record holds */
#define AE_FD_FACE_WORDS 25 /* words of one face */
#define AE_TOUCH_WIN_MAX 9    /* touch windows a touch record holds */
#define AE_TOUCH_DOMAIN_TG 3  /* coordinate domain: sensor TG pixels */

/* Face state of a frame as the metering flow keeps it and the pipe information carries it. */
#define AE_FACE_STATE_PRESENT 2 /* faces in the frame */
#define AE_FACE_STATE_NONE 3    /* no face */

/* One detected face: the box first (x0, y0, x1, y1), landmarks among the later words. */
typedef struct ae_fd_face {
    int32_t box[4];
    int32_t words[AE_FD_FACE_WORDS - 4]; /* landmarks at face words 21, 23 and 24 */
} ae_fd_face;
CAM3A_ABI_ASSERT(sizeof(ae_fd_face) == 100);

/* The faces of one frame (VSYNC item 6; input 4 of the pipe-information query). */
typedef struct ae_fd_info {
    ae_fd_face face[AE_FD_FACE_MAX];
    uint32_t count;     /* faces in the record; more than AE_FD_FACE_MAX reads as that many */
    uint32_t magic;     /* frame magic of the face result */
    int32_t bound[16];  /* bound block: the first three words are the bound ratios */
    uint32_t reserved;
    int32_t ev_idx;     /* EV index of the frame the faces were found on */
    int32_t mode;       /* 3: the boxes are in statistics coordinates and are converted first */
} ae_fd_info;
CAM3A_ABI_ASSERT(sizeof(ae_fd_info) == 1684);
CAM3A_ABI_ASSERT(offsetof(ae_fd_info, count) == 1600);
CAM3A_ABI_ASSERT(offsetof(ae_fd_info, magic) == 1604);
CAM3A_ABI_ASSERT(offsetof(ae_fd_info, bound) == 1608);
CAM3A_ABI_ASSERT(offsetof(ae_fd_info, ev_idx) == 1676);
CAM3A_ABI_ASSERT(offsetof(ae_fd_info, mode) == 1680);

/* One touch window: its edges (x low, x high, y low, y high) and its weight in the touch
 * luminance. A window of all -1000 or all 0 is no touch. */
typedef struct ae_touch_window {
    int32_t x_lo, x_hi, y_lo, y_hi;
    uint32_t weight;
} ae_touch_window;
CAM3A_ABI_ASSERT(sizeof(ae_touch_window) == 20);

/* The touch request of one frame (VSYNC item 5). */
typedef struct ae_touch_info {
    ae_touch_window win[AE_TOUCH_WIN_MAX];
    uint32_t count; /* valid windows; more than AE_TOUCH_WIN_MAX reads as that many */
    int32_t domain; /* AE_TOUCH_DOMAIN_TG: the windows are in TG pixels and are converted first */
} ae_touch_info;
CAM3A_ABI_ASSERT(sizeof(ae_touch_info) == 188);
CAM3A_ABI_ASSERT(offsetof(ae_touch_info, count) == 180);
CAM3A_ABI_ASSERT(offsetof(ae_touch_info, domain) == 184);

/* Staggered-HDR information of the sensor mode (run-time item 5). Exposure groups: exposures of
 * one group share a line count; 0 = none. */
typedef struct ae_stg_hdr_info {
    uint32_t stg_valid_exp_num; /* exposures the sensor delivers, 1..3 */
    int32_t exp_offset_us;
    int32_t max_me_time_us;
    int32_t max_se_time_us;
    int32_t readout_time_ns;
    uint32_t reserved;
    uint32_t stg_type;
    int32_t max_me2_time_us;
    int32_t exp_grp[4];   /* NE, ME, ME2, SE */
    int32_t afe_grp[4];   /* NE, ME, ME2, SE */
    uint32_t dcg_gain[4]; /* NE, ME, ME2, SE; 1024 = 1x */
} ae_stg_hdr_info;
CAM3A_ABI_ASSERT(sizeof(ae_stg_hdr_info) == 80);
CAM3A_ABI_ASSERT(offsetof(ae_stg_hdr_info, stg_type) == 24);
CAM3A_ABI_ASSERT(offsetof(ae_stg_hdr_info, exp_grp) == 32);
CAM3A_ABI_ASSERT(offsetof(ae_stg_hdr_info, dcg_gain) == 64);

#define AE_STG_DCG_NE 0
#define AE_STG_DCG_ME 1
#define AE_STG_DCG_ME2 2
#define AE_STG_DCG_SE 3

CAM3A_EXTERN_C_END

#endif /* AE_FRAME_ITEMS_H */
