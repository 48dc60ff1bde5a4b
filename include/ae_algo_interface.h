/* Records and ids of libmerrow's auto-exposure entry points. Plain C11 / C++17.
 *
 * Every entry point takes its input and output as an item list: a group of items, each a typed,
 * sized pointer to a buffer of the host. A receiver switches on the type and checks the size
 * against its maximum for that type; the records behind the types are described beside the ids
 * that take them.
 * How the calls use these records: docs/api.md. */
#ifndef AE_ALGO_INTERFACE_H
#define AE_ALGO_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"
#include "ext_func_common.h"

CAM3A_EXTERN_C_BEGIN

/* One entry of an item list. */
typedef struct ae_algo_item {
    uint32_t type;
    uint32_t size; /* bytes the host provides at data */
    void* data;    /* the host's buffer: input items are read from it, output items written into it */
} ae_algo_item;

/* An item list. The size argument passed beside a group is the group's own size. */
typedef struct ae_algo_item_group {
    uint32_t count;
    ae_algo_item* items; /* count consecutive items */
} ae_algo_item_group;

#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(ae_algo_item) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_algo_item, size) == 4);
CAM3A_ABI_ASSERT(offsetof(ae_algo_item, data) == 8);
CAM3A_ABI_ASSERT(sizeof(ae_algo_item_group) == 16);
CAM3A_ABI_ASSERT(offsetof(ae_algo_item_group, items) == 8);
#else
CAM3A_ABI_ASSERT(sizeof(ae_algo_item) == 12);
CAM3A_ABI_ASSERT(offsetof(ae_algo_item, size) == 4);
CAM3A_ABI_ASSERT(offsetof(ae_algo_item, data) == 8);
CAM3A_ABI_ASSERT(sizeof(ae_algo_item_group) == 8);
CAM3A_ABI_ASSERT(offsetof(ae_algo_item_group, items) == 4);
#endif

/* Control ids of ae_algo_ctrl (ae_algo_ctrl_type). */
typedef uint32_t ae_algo_ctrl_type;
enum {
    AE_ALGO_CTRL_SET_VSYNC_INFO = 0,
    AE_ALGO_CTRL_SET_RUN_TIME_INFO = 1,
    AE_ALGO_CTRL_SET_LAST_RESULT = 2,
    AE_ALGO_CTRL_GET_AE_INFO = 6,
    AE_ALGO_CTRL_GET_EXIF_DATA = 7,
    /* The host callbacks: input is one ae_algo_item (not a group) of size AE_ALGO_SET_EXT_SIZE
     * whose data begins with an ext_func_common. */
    AE_ALGO_CTRL_SET_EXT = 11,
    /* The platform of the instance: input is one ae_algo_item whose data is the platform
     * number as a u32 (AE_PLATFORM_...). */
    AE_ALGO_CTRL_SET_PLATFORM = 14,
    AE_ALGO_CTRL_DBG_INFO = 16
};

/* Declared size of the AE_ALGO_CTRL_SET_EXT item. */
#define AE_ALGO_SET_EXT_SIZE 256u

/* Ext ids of ae_algo_ext (ae_ext_ctrl_type). */
typedef uint32_t ae_ext_ctrl_type;
enum {
    AE_EXT_CTRL_SET_PLATFORM = 0, /* input: one ae_algo_item, as AE_ALGO_CTRL_SET_PLATFORM */
    AE_EXT_CTRL_GET_AAHO_CFG = 1,
    AE_EXT_CTRL_GET_PARA_INFO = 2,
    AE_EXT_CTRL_GET_EXP_SETTING = 3,
    AE_EXT_CTRL_SET_FUNC = 4, /* input: a group of AE_EXT_FUNC_... items */
    AE_EXT_CTRL_GET_MSHOT_SETTING = 5,
    AE_EXT_CTRL_GET_PIPE_INFO = 6,
    AE_EXT_CTRL_GET_EV_INFO = 7
};

/* Item types of AE_EXT_CTRL_SET_FUNC. */
enum {
    AE_EXT_FUNC_COMMON = 0 /* the first size bytes (at most sizeof(ext_func_common)) of the table */
};

/* Platform numbers, one per ISP generation. */
enum {
    AE_PLATFORM_V6_S = 0,
    AE_PLATFORM_V7_0 = 1,
    AE_PLATFORM_V7_S = 2
};

CAM3A_EXTERN_C_END

#endif /* AE_ALGO_INTERFACE_H */
