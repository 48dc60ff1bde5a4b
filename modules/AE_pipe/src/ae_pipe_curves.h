// The per-frame computations of the platforms: the pipe information with the customer's tone
// result, and the high-quality-capture decision.
#pragma once

#include <stdint.h>

#include "ae_ext_items.h"
#include "sallow.h"

struct ae_pipe_data;

// Stamps the frame's request and magic numbers into the pipe information and, while the host's
// customer setting is on, adds the customer's tone result: the 17-point customer curve (v7_0, and
// v7_s in curve mode 0) or the tone anchors and the LTM curve (v7_s in any other curve mode).
void update_pipe_info_v7_0(ae_pipe_info* info, ae_pipe_data* instance);
void update_pipe_info_v7_s(ae_pipe_info* info, ae_pipe_data* instance);

// The customer's 65 points (12-bit linear levels; out-of-range points count as 0 or 4095) as a
// 17-point curve in the log2 domain, sampled at 256 k: curve[0] is 0 and curve[16] 4095.
void pipe_cust_curve(const int32_t* x_points, const int32_t* y_points, int32_t* curve);

// Decides whether a high-quality capture is wanted from the two exposures (AE_PIPE_HQC_IN_BYTES)
// and the frame's statistics (null when the host gave none); writes 0 or 1 to hqc_en. Called only
// with the instance's tuning loaded.
void hqc_estimation_v7_0(const uint8_t* hqc_in, uint32_t* hqc_en, ae_pipe_data* instance,
                         const ae_pipe_stat_record* stat);
void hqc_estimation_v7_s(const uint8_t* hqc_in, uint32_t* hqc_en, ae_pipe_data* instance,
                         const ae_pipe_stat_record* stat);
