// What the v7_0 flow and the front end use of the platform variants v6_s and v7_s: their rows of
// ae_platform_func_table and the v7_s per-frame core.
#pragma once

#include <stdint.h>

#include "ae_platform.h"

struct ae_algo_data;

// The v6_s row (it has no ext entry). Each returns 1 when the call was handled, 0 when refused.
int ae_algo_init_v6_s(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size);
int ae_algo_main_v6_s(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                      const ae_algo_item_group* output, uint32_t output_size);
int ae_algo_ctrl_v6_s(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size, void* output,
                      uint32_t output_size);
int ae_algo_reset_v6_s(ae_algo_data* instance);

// The v7_s row.
int ae_algo_init_v7_s(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size);
int ae_algo_main_v7_s(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                      const ae_algo_item_group* output, uint32_t output_size);
int ae_algo_ctrl_v7_s(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size, void* output,
                      uint32_t output_size);
int ae_algo_ext_v7_s(ae_algo_data* instance, uint32_t ext_id, const void* input, uint32_t input_size, void* output,
                     uint32_t output_size);
int ae_algo_reset_v7_s(ae_algo_data* instance);

// The v7_s per-frame exposure core; the v7_0 state machine runs it in place of its own while
// "vendor.debug.ae.meter_switch" is non-zero.
void process_ae_perframe_v7_s(ae_algo_data* instance);
