// The controls of platform v6_s: the host's per-frame VSYNC record (with the freeze backup and
// real-time tuning of instance words), a new exposure table range (ONCHANGE), the exposure the host
// applied (LastResult), AF, face, capture and HDR information, and the AE information, EXIF, test
// scene and sensor-mode exposure queries. Record layouts: include/ae_v6_s_records.h.
#pragma once

#include <stdint.h>

struct ae_algo_data;

// The ctrl entry of the v6_s row: 1, or 0 for a refused record (absent, too short, or one the
// control's own checks refuse), which leaves the instance as it was.
int ae_algo_ctrl_v6_s(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size, void* output,
                      uint32_t output_size);

// Real-time tuning: whether a descriptor's write lies wholly in the region of instance bytes that
// host input may set (and within its kind's own limit).
int32_t check_rtt_desc_v6_s(uint32_t desc);
