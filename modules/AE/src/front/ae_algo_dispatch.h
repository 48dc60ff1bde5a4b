// The front end's part of each export: what every platform shares (platform selection, host
// callbacks, property re-reads and the log mask) before the call goes to the instance's row.
#pragma once

#include <stdint.h>

#include "ae_algo_interface.h"

struct ae_algo_data;

// Installs platform v6_s when no platform was chosen, sets the log mask and runs the platform init.
int do_algo_init(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size);

// Re-reads the properties, sets the log mask and runs the platform main.
int do_algo_main(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                 const ae_algo_item_group* output, uint32_t output_size);

// AE_ALGO_CTRL_SET_EXT and AE_ALGO_CTRL_SET_PLATFORM here, every other id on the platform.
int do_algo_ctrl(uint32_t ctrl_id, ae_algo_data* instance, const void* input, uint32_t input_size, void* output,
                 uint32_t output_size);

// AE_EXT_CTRL_SET_PLATFORM and AE_EXT_CTRL_SET_FUNC here, every other id on the platform.
int do_algo_ext(uint32_t ext_id, ae_algo_data* instance, const void* input, uint32_t input_size, void* output,
                uint32_t output_size);

// Runs the platform reset.
int do_algo_reset(ae_algo_data* instance);
