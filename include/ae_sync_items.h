/* Items of the multi-camera exposure sync (ae_sync_main, ae_sync_ctrl on platforms 1 and 2): ids,
 * item types and the records their data holds. Little-endian, fixed offsets. Plain C11 / C++17.
 * Exposures travel as ae_exp_setting_info (ae_pline_types.h). */
#ifndef AE_SYNC_ITEMS_H
#define AE_SYNC_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "ae_pline_types.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* Control ids of ae_sync_ctrl. */
enum {
    AESYNC_CTRL_VSYNC = 0,    /* per frame: application and per-camera sync modes */
    AESYNC_CTRL_ONCHANGE = 5, /* on a change: each camera's sensor, tables, key, FOV, statistics */
    AESYNC_CTRL_PLATFORM = 6  /* one aesync_item, data -> u32: 0 v6_s, 1 v7_0, 2 v7_s */
};

/* Synchronisation platforms. */
enum { AESYNC_PLATFORM_V6_S = 0, AESYNC_PLATFORM_V7_0 = 1, AESYNC_PLATFORM_V7_S = 2 };

/* Item types of ae_sync_main. */
enum {
    AESYNC_MAIN_IN_MASTER = 0,  /* aesync_master_info */
    AESYNC_MAIN_IN_EXP = 1,     /* the camera's ae_exp_setting_info of the frame; ten per call at most */
    AESYNC_MAIN_OUT_EXP = 2,    /* the camera's synchronised ae_exp_setting_info */
    AESYNC_MAIN_IN_EV = 3,      /* aesync_ev_pair of the camera */
    AESYNC_MAIN_OUT_EV = 4      /* aesync_ev_pair: the target EV of a synchronised slave */
};

/* Item types of AESYNC_CTRL_VSYNC. */
enum { AESYNC_VSYNC_APP = 0, AESYNC_VSYNC_CAM = 1 };

/* Item types of AESYNC_CTRL_ONCHANGE (type 0 is ignored). */
enum {
    AESYNC_ONCHANGE_CAM_TYPE = 1,  /* u32 camera type */
    AESYNC_ONCHANGE_DEVICE = 2,    /* aesync_device_ptrs */
    AESYNC_ONCHANGE_PARA = 3,      /* ae_para_info, and a u32 gain mode after its first 1,928 bytes */
    AESYNC_ONCHANGE_KEY = 4,       /* the 13 scenario-key ids in parameter-map order (int32) */
    AESYNC_ONCHANGE_STG_HDR = 5,   /* ae_stg_hdr_info */
    AESYNC_ONCHANGE_FOV = 6,       /* aesync_fov_info */
    AESYNC_ONCHANGE_STAT = 7       /* aesync_fov_stat: two aesync_stat_block */
};

typedef struct aesync_master_info {
    uint32_t master_id;
    uint32_t cam_num;
} aesync_master_info;
CAM3A_ABI_ASSERT(sizeof(aesync_master_info) == 8);

typedef struct aesync_ev_pair {
    uint32_t ev_idx;
    uint32_t ev_comp;
} aesync_ev_pair;
CAM3A_ABI_ASSERT(sizeof(aesync_ev_pair) == 8);

typedef struct aesync_vsync_app {
    uint32_t app_type;
    uint32_t zoom_ratio;
} aesync_vsync_app;
CAM3A_ABI_ASSERT(sizeof(aesync_vsync_app) == 8);

/* Per camera and frame. Sync mode: 0 statistics offset; 1 statistics offset when the tuning
 * enables it, else calibration; 2 calibration (OTP or golden offsets); 3 keep the last offset. */
typedef struct aesync_vsync_cam {
    uint32_t tg_mode;       /* the camera's HDR target mode (7, 9, 10: HDR) */
    uint32_t is_aao;        /* its AE instance meters AAO statistics in this process */
    uint32_t is_exp_align;  /* align its exposure to the master's instead of its own table */
    uint32_t exp_align_mode; /* the master's exposure entry to align to when the master is HDR */
    uint32_t sync_mode;
} aesync_vsync_cam;
CAM3A_ABI_ASSERT(sizeof(aesync_vsync_cam) == 20);

/* The host's records; they must stay valid while the sync may use them. */
typedef struct aesync_device_ptrs {
    const ae_device_info* device;
    const ae_gain_table* gains;
} aesync_device_ptrs;

/* Overlapping field of view: 0 the camera id, then the rectangle's corners x0, x1, y0, y1 inside
 * a raw image of raw_w x raw_h pixels, one word not read. */
typedef struct aesync_fov_rect {
    int32_t cam_id;
    int32_t x0, x1, y0, y1;
    int32_t raw_w, raw_h;
    int32_t reserved;
} aesync_fov_rect;
CAM3A_ABI_ASSERT(sizeof(aesync_fov_rect) == 32);

typedef struct aesync_fov_info {
    uint32_t is_change;
    aesync_fov_rect master;
    aesync_fov_rect slave;
} aesync_fov_info;
CAM3A_ABI_ASSERT(sizeof(aesync_fov_info) == 68);

/* One side's statistics: the exposure they were taken at and the statistics buffer (the layout of
 * the main statistics item, AAO block data from its byte 8) with its size in bytes. */
typedef struct aesync_stat_block {
    uint32_t sensor_idx;
    uint32_t valid;
    uint32_t mag_num;
    uint32_t reserved[3];
    ae_exp_setting_info exp;
    uint32_t stat_size;
    uint32_t reserved2;
    const uint8_t* stat;
#if UINTPTR_MAX <= 0xFFFFFFFFu
    uint32_t pad;
#endif
} aesync_stat_block;
CAM3A_ABI_ASSERT(sizeof(aesync_stat_block) == 1376);
CAM3A_ABI_ASSERT(offsetof(aesync_stat_block, exp) == 24);
CAM3A_ABI_ASSERT(offsetof(aesync_stat_block, exp.ratio) == 832);
CAM3A_ABI_ASSERT(offsetof(aesync_stat_block, stat_size) == 1360);
CAM3A_ABI_ASSERT(offsetof(aesync_stat_block, stat) == 1368);

typedef struct aesync_fov_stat {
    aesync_stat_block master;
    aesync_stat_block slave;
} aesync_fov_stat;
CAM3A_ABI_ASSERT(sizeof(aesync_fov_stat) == 2752);

CAM3A_EXTERN_C_END

#endif /* AE_SYNC_ITEMS_H */
