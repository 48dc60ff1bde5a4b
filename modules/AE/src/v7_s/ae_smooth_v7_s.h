// The convergence smoothing on platform v7_s: the frame's exposure step toward the control-point
// meter's target, an adapter over the smoothing cores (smooth_frame.h) on the v7_0 state.
#pragma once

#include <stdint.h>

struct ae_algo_data;

// The v7_s frame's exposure step: stable, one-shot, extreme over, over or control-point normal
// (CWV and CWR by address, only read). n is the count of exposure updates issued but not yet in
// the statistics (0..3); another n logs an error and keeps the last cycle sum. Leaves in the
// smoothing state the negated step and cycle sum that the v7_s tone curve makes up for.
void get_ae_smooth_v7_s(ae_algo_data* instance, const uint32_t* cwv, const uint32_t* cwr, int32_t n);
