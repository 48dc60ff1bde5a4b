// The extended queries of a v7_0 instance (ae_algo_ext): answers computed from the tuning, device
// and frame descriptions the caller passes in, mostly without touching the instance's own exposure
// state: the exposure-table parameters of a scenario, the exposure of an EV index and the exposure
// list, a multi-shot plan, the EV values of an exposure set, the histogram-window configuration
// (ae_hist_win_v7_0.h) and the pipe information (ae_pipe_info_v7_0.h). Records: ae_ext_items.h.
#pragma once

#include <stdint.h>

#include "ae_algo_interface.h"

struct ae_algo_data;

// The ext entry of the v7_0 row. Input and output are item groups of 16 bytes each. Returns 1 when
// handled (also when single items were refused), 0 when refused.
int ae_algo_ext_v7_0(ae_algo_data* instance, uint32_t ext_id, const void* input, uint32_t input_size,
                     void* output, uint32_t output_size);

struct ae_ext_query;

// The v7 ext entry with a platform's pipe-information query; the other queries are shared.
int ae_algo_ext_v7(ae_algo_data* instance, uint32_t ext_id, const void* input, uint32_t input_size, void* output,
                   uint32_t output_size, const ae_ext_query* pipe_query);
