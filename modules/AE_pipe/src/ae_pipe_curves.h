// The per-frame computations of the platforms: the pipe information with the customer's tone
// result, and the high-quality-capture decision. Records without addresses are passed as bytes
// and read by offset.
#pragma once

#include <stdint.h>

#include "sallow.h"

struct ae_pipe_data;

// Stamps the frame's request and magic numbers into the pipe information (sizeof(ae_pipe_info)
// bytes) and adds the customer's tone result.
void update_pipe_info_v7_0(uint8_t* pipe_info, ae_pipe_data* instance);
void update_pipe_info_v7_s(uint8_t* pipe_info, ae_pipe_data* instance);

// Decides whether a high-quality capture is wanted from the two exposures (AE_PIPE_HQC_IN_BYTES)
// and the frame's statistics (null when the host gave none); writes 0 or 1 to hqc_en. Called only
// with the instance's tuning loaded.
void hqc_estimation_v7_0(const uint8_t* hqc_in, uint32_t* hqc_en, ae_pipe_data* instance,
                         const ae_pipe_stat_record* stat);
void hqc_estimation_v7_s(const uint8_t* hqc_in, uint32_t* hqc_en, ae_pipe_data* instance,
                         const ae_pipe_stat_record* stat);
