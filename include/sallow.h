/* libsallow: auto-exposure pipe post-process. Exported C entry points and the records they take.
 *
 * Each caller id gets its own instance on the first call that names it (ten at most at a time);
 * ae_pipe_reset ends it. The host's order: optionally ae_pipe_ctrl AE_PIPE_CTRL_SET_FUNC (first:
 * lines before it go to standard output), AE_PIPE_CTRL_PLATFORM (there is no default platform),
 * ae_pipe_init, then per frame AE_PIPE_VSYNC and ae_pipe_main, AE_PIPE_ONCHANGE when the scenario
 * changes, ae_pipe_reset at the end. The entry points return nothing: every failure is reported in
 * the log. Calls are not synchronised: the host serialises them.
 *
 * Items and groups are those of libmerrow (ae_algo_interface.h). Every item is checked against
 * the maximum size of its type; a shorter item is read over a zeroed record, so its tail reads as
 * zeros and a host address it does not cover whole reads as absent. Plain C11 / C++17.
 *
 * The call contract (calls in order, results, refusals, what stays the host's, threads, where
 * lines go): docs/api.md. */
#ifndef SALLOW_H
#define SALLOW_H

#include <stddef.h>
#include <stdint.h>

#include "ae_algo_interface.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* Control ids of ae_pipe_ctrl. */
enum {
    /* input: one ae_algo_item (not a group) whose data is the platform number as a u32 */
    AE_PIPE_CTRL_PLATFORM = 0,
    /* input: a group of AE_EXT_FUNC_COMMON items, as libmerrow's AE_EXT_CTRL_SET_FUNC */
    AE_PIPE_CTRL_SET_FUNC = 1,
    /* input: a group of AE_PIPE_VSYNC_... items; output: a group, or null */
    AE_PIPE_VSYNC = 2,
    /* input: a group of AE_PIPE_ONCHANGE_... items; output: a group, or null */
    AE_PIPE_ONCHANGE = 3
};

/* Platform numbers of the pipe (not libmerrow's). */
enum {
    AE_PIPE_PLATFORM_V7_0 = 0,
    AE_PIPE_PLATFORM_V7_S = 1
};

/* ae_pipe_init items. */
enum {
    AE_PIPE_INIT_ITEM_STAT = 0, /* 3 x u32: init word (not used), AAO width, AAO height */
    AE_PIPE_INIT_ITEM_WORD = 1, /* one word, accepted and not used */
    AE_PIPE_INIT_ITEM_DB = 2    /* ae_pipe_db_config */
};

/* ae_pipe_main input items. */
enum {
    AE_PIPE_MAIN_IN_CAM = 0,  /* 2 x int32: camera id (becomes the instance id), second id */
    AE_PIPE_MAIN_IN_STAT = 1, /* ae_pipe_stat_record */
    AE_PIPE_MAIN_IN_HQC = 3   /* AE_PIPE_HQC_IN_BYTES: the two exposures of the capture decision */
};

/* ae_pipe_main output items. */
enum {
    AE_PIPE_MAIN_OUT_PIPE_INFO = 2, /* ae_pipe_info (ae_ext_items.h), read and updated */
    AE_PIPE_MAIN_OUT_HQC_EN = 4     /* u32: 1 when a high-quality capture is wanted */
};

/* AE_PIPE_VSYNC items. */
enum {
    AE_PIPE_VSYNC_FRAME = 0,     /* 2 x int32: request and magic numbers of the frame */
    AE_PIPE_VSYNC_WORDS = 1,     /* two words, accepted and not used */
    AE_PIPE_VSYNC_LOG = 2,       /* int32: non-zero turns every log line on from the next call */
    AE_PIPE_VSYNC_PIPE_INFO = 3, /* ae_pipe_info: only its first word is logged */
    AE_PIPE_VSYNC_CUST = 4       /* the customer tone record, AE_PIPE_CUST_BYTES */
};

/* AE_PIPE_ONCHANGE items. */
enum {
    AE_PIPE_ONCHANGE_WORD0 = 0, /* one word, accepted and not used */
    AE_PIPE_ONCHANGE_WORD1 = 1, /* one word, accepted and not used */
    AE_PIPE_ONCHANGE_KEY = 2    /* AE_PIPE_KEY_BYTES: the 13 scenario key ids, in ae_ParamMap order */
};

/* Init item 2: the scenario key and the database paths. Both paths, or neither (the default
 * databases under the install root); the paths are used only when the id's handle is created. */
typedef struct ae_pipe_db_config {
    int32_t sensor, app, action, flash, project, feature, sensor_feature, custom_feature, custom;
    uint32_t reserved;
    int32_t sensor_mode, fps, camera_module, custom_feature2;
    const char* map_path;   /* map database */
    const char* param_path; /* auto-exposure parameter database */
} ae_pipe_db_config;
#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(ae_pipe_db_config) == 72);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_db_config, sensor_mode) == 40);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_db_config, map_path) == 56);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_db_config, param_path) == 64);
#else
CAM3A_ABI_ASSERT(sizeof(ae_pipe_db_config) == 64);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_db_config, sensor_mode) == 40);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_db_config, map_path) == 56);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_db_config, param_path) == 60);
#endif

/* Main input item 1: the frame's statistics. */
typedef struct ae_pipe_stat_record {
    uint32_t tag;
    const void* buffer; /* the host's statistics buffer */
} ae_pipe_stat_record;
#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(ae_pipe_stat_record) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_stat_record, buffer) == 8);
#else
CAM3A_ABI_ASSERT(sizeof(ae_pipe_stat_record) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_pipe_stat_record, buffer) == 4);
#endif

/* Records without addresses are byte layouts, int32 words unless stated, little-endian. */
#define AE_PIPE_KEY_BYTES 52u     /* 13 key ids */
#define AE_PIPE_HQC_IN_BYTES 2688u /* two exposure records of 1,344 bytes: current, to come */

/* One exposure record of the capture-decision input (byte offsets). Its exposure entry is entry 4
 * when the frame has fewer than two exposures, else entry 6. Nothing in it is aligned for the
 * library's sake. */
#define AE_PIPE_HQC_RECORD_BYTES 1344u
#define AE_PIPE_HQC_EXP_CNT 8u        /* u32: exposures of the frame */
#define AE_PIPE_HQC_ENTRIES 16u       /* ten entries of AE_PIPE_HQC_ENTRY_BYTES */
#define AE_PIPE_HQC_ENTRY_BYTES 80u
#define AE_PIPE_HQC_ENTRY_COUNT 10u
#define AE_PIPE_HQC_FULL_RTO 820u     /* u32: full exposure ratio x1000; read from the first record */
/* In an entry: */
#define AE_PIPE_HQC_ENTRY_EV 4u       /* int32 */
#define AE_PIPE_HQC_ENTRY_EXP 8u      /* u64: exposure time */
#define AE_PIPE_HQC_ENTRY_AFE_GAIN 20u /* u32: sensor gain */
#define AE_PIPE_HQC_ENTRY_ISP_GAIN 24u /* u32 */
CAM3A_ABI_ASSERT(2u * AE_PIPE_HQC_RECORD_BYTES == AE_PIPE_HQC_IN_BYTES);
CAM3A_ABI_ASSERT(AE_PIPE_HQC_ENTRIES + AE_PIPE_HQC_ENTRY_COUNT * AE_PIPE_HQC_ENTRY_BYTES <= AE_PIPE_HQC_FULL_RTO);

/* What the capture decision reads of the host's statistics buffer (main item 1), byte offsets:
 * u32 values row after row, with room for AE_PIPE_STAT_VALUE_MAX of them, then the row and
 * column counts (int32). The buffer has no size of its own: it must hold AE_PIPE_STAT_BYTES. */
#define AE_PIPE_STAT_VALUES 1375588u
#define AE_PIPE_STAT_VALUE_MAX 2400u
#define AE_PIPE_STAT_ROWS 1385188u
#define AE_PIPE_STAT_COLS 1385192u
#define AE_PIPE_STAT_BYTES 1385196u
CAM3A_ABI_ASSERT(AE_PIPE_STAT_VALUES + 4u * AE_PIPE_STAT_VALUE_MAX == AE_PIPE_STAT_ROWS);
CAM3A_ABI_ASSERT(AE_PIPE_STAT_COLS + 4u == AE_PIPE_STAT_BYTES);

/* The customer tone record (VSYNC item 4): word 0 enable; words 1-65 the x points and words
 * 66-130 the y points of the customer curve (12-bit levels); then curve mode, the three tone
 * levels and their three targets. Platform v7_0 reads words 0-130 only. */
#define AE_PIPE_CUST_BYTES 552u
#define AE_PIPE_CUST_POINTS 65
#define AE_PIPE_CUST_ENABLE 0        /* word index */
#define AE_PIPE_CUST_X 1             /* first of 65 */
#define AE_PIPE_CUST_Y 66            /* first of 65 */
#define AE_PIPE_CUST_CURVE_MODE 131
#define AE_PIPE_CUST_MID_TONE 132
#define AE_PIPE_CUST_DARK_TONE 133
#define AE_PIPE_CUST_BRIGHT_TONE 134
#define AE_PIPE_CUST_MID_TONE_TH 135
#define AE_PIPE_CUST_DARK_TONE_TH 136
#define AE_PIPE_CUST_BRIGHT_TONE_TH 137

/* Prepares the instance of the id: log mask reset, request 0, magic -1, log switch off, then the
 * platform's init items. `in_size` is the size of the group. */
CAM3A_EXPORT void ae_pipe_init(int32_t id, const ae_algo_item_group* in, uint32_t in_size);

/* One frame: camera, statistics and capture-decision items in; pipe information and the capture
 * decision out. A null `out` means no output items. */
CAM3A_EXPORT void ae_pipe_main(int32_t id, const ae_algo_item_group* in, uint32_t in_size,
                               const ae_algo_item_group* out, uint32_t out_size);

/* A control (AE_PIPE_CTRL_..., AE_PIPE_VSYNC, AE_PIPE_ONCHANGE). */
CAM3A_EXPORT void ae_pipe_ctrl(uint32_t ctrl_id, int32_t id, const void* in, uint32_t in_size, void* out,
                               uint32_t out_size);

/* Ends the instance of the id and frees it; the id's database handle is kept for its next init. */
CAM3A_EXPORT void ae_pipe_reset(int32_t id);

/* "$Rev: 6052 $" */
CAM3A_EXPORT const char* sallow_GetModuleVersionString(void);

CAM3A_EXTERN_C_END

#endif /* SALLOW_H */
