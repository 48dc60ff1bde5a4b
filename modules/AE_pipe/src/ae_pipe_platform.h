// The two platforms of the pipe, v7_0 and v7_s: their items, the order of the per-frame
// computations and the tuning load. One implementation; a platform differs only by its policy
// (ae_pipe_platform.cpp): which area of the instance it keeps its key and customer fields in,
// what of the customer record it keeps, its extra log lines, and which computations it calls.
#pragma once

#include <stdint.h>

#include "ae_pipe_data.h"

// The rows of the platform table, by pipe platform number; null for a number without one.
const ae_pipe_platform_func_table* ae_pipe_platform_row(int32_t platform);

void ae_pipe_init_v7_0(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size);
void ae_pipe_main_v7_0(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size,
                       const ae_algo_item_group* out, uint32_t out_size);
void ae_pipe_ctrl_v7_0(ae_pipe_data* instance, uint32_t ctrl_id, const void* in, uint32_t in_size, void* out,
                       uint32_t out_size);
void ae_pipe_reset_v7_0(ae_pipe_data* instance);

void ae_pipe_init_v7_s(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size);
void ae_pipe_main_v7_s(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size,
                       const ae_algo_item_group* out, uint32_t out_size);
void ae_pipe_ctrl_v7_s(ae_pipe_data* instance, uint32_t ctrl_id, const void* in, uint32_t in_size, void* out,
                       uint32_t out_size);
void ae_pipe_reset_v7_s(ae_pipe_data* instance);
