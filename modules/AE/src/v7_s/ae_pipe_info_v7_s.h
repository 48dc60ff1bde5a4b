// The extended queries of a v7_s instance: v7_0's, with the pipe information of this platform.
// Its pipe information also answers the customer path while "vendor.debug.ae.cust_enable" is set,
// takes the statistics frame's exposure, the pipe frame's exposure and the LTM statistics interval
// (inputs 10 to 12), and carries the tone curve and control-point anchors to the pipe library.
#pragma once

#include <stdint.h>

#include "ae_ext_items.h"

struct ae_algo_data;

// The ext entry of the v7_s row (as ae_algo_ext_v7_0).
int ae_algo_ext_v7_s(ae_algo_data* instance, uint32_t ext_id, const void* input, uint32_t input_size, void* output,
                     uint32_t output_size);

// The uncalculated path: v7_0's fields with platform word 1, the tone-control switch (also into
// the instance), the tone curve and the control-point anchors.
void get_ae_pipe_v7_s(ae_pipe_info* info, ae_algo_data* instance);

// The calculated path: v7_0's face fields with platform word 1, the working LTM curve and anchors.
void get_ae_cust_pipe_v7_s(ae_pipe_info* info, ae_algo_data* instance);
