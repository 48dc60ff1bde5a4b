// The controls of a v7_0 instance: how the host feeds the flow between frames (VSYNC information,
// run-time scenario changes, the exposure it applied), and the two checks the controls run.
#pragma once

#include <stdint.h>

#include "ae_pline_types.h"

struct ae_algo_data;

// The ctrl entry of the v7_0 row. Input and output are item groups of 16 bytes each. Returns 1
// when handled (also when single items were refused), 0 when refused or ended by a fatal item.
int ae_algo_ctrl_v7_0(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size,
                      void* output, uint32_t output_size);

// The metering window from the stored AAO window: the AAO window itself, or with the centre meter
// mode a centred window of a third of its size (at least 5 blocks unless the window is smaller).
void check_meter_win(ae_algo_data* instance);

// Fixes the shortest exposure (from the legacy microseconds when 0) and the DCG gain (at least
// 1024); out and in may be the same record.
void check_device_valid(ae_device_info* out, const ae_device_info* in);
