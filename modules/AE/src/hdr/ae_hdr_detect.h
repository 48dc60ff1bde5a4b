// Automatic HDR detection, one code for the platforms; each platform's member passes its policy.
#pragma once

#include "ae_hdr_detect_state.h"
#include "ae_platform_policy.h"

struct ae_algo_data;
struct ae_hdr_Param;
struct ae_rsv_Param;

// One frame of the detection: thresholds fixed or by BV, then the on/off hysteresis.
void auto_hdr_detect(const ae_platform_policy* policy, ae_hdr_detect_state* st, const ae_hdr_detect_in* in,
                     const ae_hdr_Param* hdr, const ae_rsv_Param* rsv);

// The v6_s member: one frame of a v6_s instance's detection on the measures of its scene step.
void auto_hdr_detect_v6_s(ae_algo_data* instance);
