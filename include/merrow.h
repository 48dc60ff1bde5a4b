/* libmerrow: auto exposure and multi-camera exposure sync. Exported C entry points.
 *
 * Each sensor id gets its own instance on the first call that names it (ten at most at a time);
 * ae_algo_reset ends it. Choose the platform (AE_ALGO_CTRL_SET_PLATFORM or
 * AE_EXT_CTRL_SET_PLATFORM) before the first ae_algo_init of an instance. An int result of 0 says
 * the call (or one of its items) was refused, 1 that it was taken, not that its work was done.
 * Calls are not synchronised: the host serialises them.
 *
 * The call contract (calls in order, results, refusals, what stays the host's, threads, where
 * lines go): docs/api.md. */
#ifndef MERROW_H
#define MERROW_H

#include <stddef.h>
#include <stdint.h>

#include "ae_algo_interface.h"
#include "ae_sync_items.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* Initialises the instance of the sensor from the init items (several calls may be needed). */
CAM3A_EXPORT int ae_algo_init(uint32_t sensor_id, const ae_algo_item_group* input, uint32_t input_size);

/* One frame: statistics items in, exposure items out. */
CAM3A_EXPORT int ae_algo_main(uint32_t sensor_id, const ae_algo_item_group* input, uint32_t input_size,
                              const ae_algo_item_group* output, uint32_t output_size);

/* A control (AE_ALGO_CTRL_...); input and output are item groups, or a single item where the id
 * says so. */
CAM3A_EXPORT int ae_algo_ctrl(uint32_t ctrl_id, uint32_t sensor_id, const void* input, uint32_t input_size,
                              void* output, uint32_t output_size);

/* An extended query or setting (AE_EXT_CTRL_...); input and output as for ae_algo_ctrl. */
CAM3A_EXPORT int ae_algo_ext(uint32_t ext_id, uint32_t sensor_id, const void* input, uint32_t input_size,
                             void* output, uint32_t output_size);

/* Ends the instance of the sensor and frees it. */
CAM3A_EXPORT void ae_algo_reset(uint32_t sensor_id);

/* "$Rev: 6101 $" */
CAM3A_EXPORT const char* merrow_GetModuleVersionString(void);

/* ---- Multi-camera exposure sync ----------------------------------------------------------------
 * One process-wide state, not one per sensor: choose its platform with ae_sync_ctrl
 * AESYNC_CTRL_PLATFORM, then ae_sync_init once, the per-frame and on-change controls, ae_sync_main
 * once per synchronised frame with every camera's AE result, and ae_sync_reset at the end. On
 * platforms 1 and 2 the in and out arguments of ae_sync_main and ae_sync_ctrl are item groups of
 * aesync_item (their size argument is the group's size); the item records are in ae_sync_items.h.
 * Run these calls and the AE calls of the cameras they serve from one thread at a time. */

/* One item: the camera it is about, its type, the bytes the host provides at data. */
typedef struct aesync_item {
    uint32_t cam_id;
    uint32_t type;
    uint32_t size;
    uint32_t reserved;
    void* data;
} aesync_item;
#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(aesync_item) == 24);
CAM3A_ABI_ASSERT(offsetof(aesync_item, data) == 16);
#endif

typedef struct aesync_item_group {
    uint32_t count;
    uint32_t reserved;
    aesync_item* items;
} aesync_item_group;
#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(aesync_item_group) == 16);
CAM3A_ABI_ASSERT(offsetof(aesync_item_group, items) == 8);
#endif

/* Sets up the sync state (the input is not read on platforms 1 and 2). */
CAM3A_EXPORT int ae_sync_init(const void* input, uint32_t input_size);

/* One synchronised frame: every camera's AE result in, the slaves' synchronised exposures out. */
CAM3A_EXPORT int ae_sync_main(const void* input, uint32_t input_size, void* output, uint32_t output_size);

/* A control (AESYNC_CTRL_...); AESYNC_CTRL_PLATFORM takes one aesync_item whose data is a u32. */
CAM3A_EXPORT int ae_sync_ctrl(uint32_t ctrl_id, const void* input, uint32_t input_size, void* output,
                              uint32_t output_size);

/* Forgets every camera; the platform choice stays. */
CAM3A_EXPORT int ae_sync_reset(void);

CAM3A_EXTERN_C_END

#endif /* MERROW_H */
