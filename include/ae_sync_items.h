/* Items of the multi-camera exposure sync (ae_sync_main, ae_sync_ctrl on platforms 1 and 2): ids,
 * item types and the records their data holds. Little-endian, fixed offsets. Plain C11 / C++17.
 * Exposures travel as ae_exp_setting_info (ae_pline_types.h).
 * How the calls use these records: docs/api.md. */
#ifndef AE_SYNC_ITEMS_H
#define AE_SYNC_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "ae_pline_types.h"
#include "ae_v6_s_records.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* Control ids of ae_sync_ctrl. */
enum {
    AESYNC_CTRL_VSYNC = 0,    /* per frame: application and per-camera sync modes */
    AESYNC_CTRL_GET_EXIF = 1,     /* platform 0: the sync's EXIF words (none so far) */
    AESYNC_CTRL_VSYNC_V2 = 3,     /* platform 0: aesync_vsync_v2_v6_s, per camera HDR and binning */
    AESYNC_CTRL_GET_HDR_INFO = 4, /* platform 0: aesync_hdr_info_v6_s, the cameras' HDR ratios */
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

/* ---- Platform 0 (v6_s): fixed records instead of item groups. -------------------------------- */

#define AESYNC_CAM_MAX_V6_S 4

/* ae_sync_init: the camera count (the sync keeps at most four) and the camera set type. */
typedef struct aesync_init_v6_s {
    uint32_t cam_num;
    uint32_t cam_set_type;
} aesync_init_v6_s;
CAM3A_ABI_ASSERT(sizeof(aesync_init_v6_s) == 8);

/* A camera of ae_sync_main: its sync header and its v6_s AE result of the frame. The addresses
 * must stay valid during the call. */
typedef struct aesync_cam_in_v6_s {
    uint32_t cam_id;
    uint32_t cam_type;
    uint32_t with_aao;   /* its AE instance runs in this process: offsets from its statistics */
    uint32_t rsv0;
    uint32_t exp_trans;  /* exposure transfer */
    uint32_t rsv1;
    uint64_t nvram;      /* address of its tuning record (ae_group_Param layout) */
    uint64_t device;     /* address of its ae_device_block_v6_s (the instance's copy with AAO) */
    uint64_t pline;      /* address of its aesync_pline_v6_s (read and written without AAO) */
    ae_main_out_v6_s result;
} aesync_cam_in_v6_s;
CAM3A_ABI_ASSERT(sizeof(aesync_cam_in_v6_s) == 336);
CAM3A_ABI_ASSERT(offsetof(aesync_cam_in_v6_s, nvram) == 24);
CAM3A_ABI_ASSERT(offsetof(aesync_cam_in_v6_s, pline) == 40);
CAM3A_ABI_ASSERT(offsetof(aesync_cam_in_v6_s, result) == 48);

typedef struct aesync_main_in_v6_s {
    aesync_cam_in_v6_s cam[AESYNC_CAM_MAX_V6_S];
} aesync_main_in_v6_s;
CAM3A_ABI_ASSERT(sizeof(aesync_main_in_v6_s) == 1344);

/* The cameras' synchronised results, in the order of the input. */
typedef struct aesync_main_out_v6_s {
    ae_main_out_v6_s cam[AESYNC_CAM_MAX_V6_S];
} aesync_main_out_v6_s;
CAM3A_ABI_ASSERT(sizeof(aesync_main_out_v6_s) == 1152);

/* A camera's exposure table as the sync reads it (72 bytes at least). The first two words and
 * the two EV-step words are written by the sync from the camera's result. Table rows are
 * ae_ev_setting_v6_s with the ISP gain at 1024 = 1x; the gain table is {count, gains...}. */
typedef struct aesync_pline_v6_s {
    int32_t idx;
    int32_t idx_f;
    int32_t idx_f_max;
    int32_t idx_f_min;
    int32_t idx_max;
    int32_t idx_min;
    uint32_t rsv0;
    int32_t finer_base;     /* finer steps per pline index, at least 1 */
    int32_t finer_ev_base;  /* EV x1000 per finer step: 100 / finer_base, at least 1 */
    int32_t bv_max;
    uint32_t rsv1[2];
    uint64_t preview_table; /* by pline index */
    uint64_t finer_table;   /* by finer index */
    uint64_t gain_table;
} aesync_pline_v6_s;
CAM3A_ABI_ASSERT(sizeof(aesync_pline_v6_s) == 72);
CAM3A_ABI_ASSERT(offsetof(aesync_pline_v6_s, finer_base) == 28);
CAM3A_ABI_ASSERT(offsetof(aesync_pline_v6_s, bv_max) == 36);
CAM3A_ABI_ASSERT(offsetof(aesync_pline_v6_s, preview_table) == 48);
CAM3A_ABI_ASSERT(offsetof(aesync_pline_v6_s, gain_table) == 64);

/* AESYNC_CTRL_VSYNC on platform 0: at least 24 bytes. */
typedef struct aesync_vsync_v6_s {
    uint32_t rsv[2];
    uint32_t master_id;
    uint32_t app_type;   /* 0, 1 synchronise; 2 every camera takes the master's result */
    uint32_t sync_type;
    uint32_t zoom_ratio;
} aesync_vsync_v6_s;
CAM3A_ABI_ASSERT(sizeof(aesync_vsync_v6_s) == 24);

/* AESYNC_CTRL_VSYNC_V2: one 512-byte record per camera. */
typedef struct aesync_vsync_v2_cam_v6_s {
    uint32_t cam_id;
    uint32_t target_mode;    /* 7, 9, 10: HDR */
    uint32_t hdr_sync_type;  /* HDR master, plain slave: 1 long, 2 middle, 3 short exposure */
    uint32_t sync_state;
    uint32_t smooth_cnt;
    uint32_t stg_type;
    uint32_t word;           /* stored unchanged */
    uint32_t exp_ofst_us;
    uint32_t max_me_t_us;
    uint32_t max_se_t_us;
    uint32_t read_out_t_ns;
    uint32_t cit_margin_ns;
    uint32_t bin_rto;        /* x1000; a value below 1000 is taken as a whole ratio */
    uint32_t en_bin;
    uint32_t rsv[114];
} aesync_vsync_v2_cam_v6_s;
CAM3A_ABI_ASSERT(sizeof(aesync_vsync_v2_cam_v6_s) == 512);
CAM3A_ABI_ASSERT(offsetof(aesync_vsync_v2_cam_v6_s, bin_rto) == 48);

typedef struct aesync_vsync_v2_v6_s {
    aesync_vsync_v2_cam_v6_s cam[AESYNC_CAM_MAX_V6_S];
} aesync_vsync_v2_v6_s;
CAM3A_ABI_ASSERT(sizeof(aesync_vsync_v2_v6_s) == 2048);

/* AESYNC_CTRL_GET_HDR_INFO: 2,048 bytes; one 64-byte record per camera of the last main call,
 * in its order, HDR ratios in percent. */
typedef struct aesync_hdr_info_cam_v6_s {
    uint32_t cam_id;
    uint32_t le_me_ratio;
    uint32_t me_se_ratio;
    uint32_t se_vse_ratio;
    uint32_t rsv[12];
} aesync_hdr_info_cam_v6_s;
CAM3A_ABI_ASSERT(sizeof(aesync_hdr_info_cam_v6_s) == 64);

typedef struct aesync_hdr_info_v6_s {
    aesync_hdr_info_cam_v6_s cam[32];
} aesync_hdr_info_v6_s;
CAM3A_ABI_ASSERT(sizeof(aesync_hdr_info_v6_s) == 2048);

CAM3A_EXTERN_C_END

#endif /* AE_SYNC_ITEMS_H */
