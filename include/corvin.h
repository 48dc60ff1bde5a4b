/* libcorvin: auto focus. Exported C entry points.
 *
 * libcorvin ships for 64-bit hosts only: its records carry host addresses in 8-byte fields at
 * fixed offsets. (The project's 32-bit build compiles it to keep the sources portable and defines
 * CORVIN_32BIT_COMPILE_CHECK for that; no 32-bit host may use it.)
 *
 * The records that cross these functions: af_process_items.h (the param, the commands),
 * af_init_items.h, af_frame_items.h, af_hw_items.h, af_sync_items.h, af_v1_items.h and
 * af_customer_items.h; what each command takes, item by item, is af_command_table.h. The host's
 * callback table is ext_func_common.h.
 *
 * The call contract (calls in order, results, refusals, what stays the host's, threads, where
 * lines go): docs/api.md. */
#ifndef CORVIN_H
#define CORVIN_H

#include <stdint.h>

#include "af_process_items.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

#ifndef CORVIN_32BIT_COMPILE_CHECK
CAM3A_ABI_ASSERT(sizeof(void*) == 8);
#endif

/* Creates the module buffers of a device (0..19) and its parameter-database handle. `in` may be
 * null; its item 0 is an af_CreateInfo, read only when in_size covers the param. `out` and
 * `out_size` are only logged. Returns 0. */
CAM3A_EXPORT int32_t af_Init(uint32_t device, af_ProcessParam* in, uint32_t in_size, void* out, uint32_t* out_size);

/* Runs one command (af_CommandEnum). `param` is an af_ProcessParam of `size` bytes, or the raw
 * data of a raw command. Reports nothing: a refused command leaves its outputs untouched and says
 * why in the AF log when that log is on ("vendor.debug.af.log.enable"; docs/api.md). */
CAM3A_EXPORT void af_Process(uint32_t device, uint32_t command, af_ProcessParam* param, int32_t size);

/* Deletes the module buffers of a device; its database handle is kept for the next af_Init. The
 * pointers and sizes are only logged. Returns 0. */
CAM3A_EXPORT int32_t af_Finalize(uint32_t device, void* in, uint32_t in_size, void* out, uint32_t* out_size);

/* "$Rev: 6076 $" */
CAM3A_EXPORT const char* corvin_GetModuleVersionString(void);
/* "$RevPatch: 0 $" */
CAM3A_EXPORT const char* corvin_GetModuleVersionPatchString(void);
/* "$DateUTC: 2022-10-14 01:14:10Z $" */
CAM3A_EXPORT const char* corvin_GetModuleDateString(void);

CAM3A_EXTERN_C_END

#endif /* CORVIN_H */
