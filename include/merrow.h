/* libmerrow: auto exposure and multi-camera exposure sync. Exported C entry points.
 *
 * Each sensor id gets its own instance on the first call that names it (ten at most at a time);
 * ae_algo_reset ends it. Choose the platform (AE_ALGO_CTRL_SET_PLATFORM or
 * AE_EXT_CTRL_SET_PLATFORM) before the first ae_algo_init of an instance. The int results carry
 * no status a host may rely on. Calls are not synchronised: the host serialises them. */
#ifndef MERROW_H
#define MERROW_H

#include <stdint.h>

#include "ae_algo_interface.h"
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

CAM3A_EXTERN_C_END

#endif /* MERROW_H */
