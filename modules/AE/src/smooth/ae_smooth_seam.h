// What the v7_0 flow calls of the convergence smoothing: the frame's exposure step (the control law
// that moves the EV index toward the target) and the gyro input it reads.
#pragma once

#include <stdint.h>

struct ae_algo_data;

// Gyro magnitude, motion and angle level for the smoothing.
void cal_gyro_v7_0(ae_algo_data* instance);

// The frame's exposure step: moves the instance's EV index toward the target (CWV and CWR by
// address, only read). n is the count of exposure updates issued but not yet in the statistics
// (the result queue's pending count, 0..3); another n logs an error and keeps the last cycle sum.
void get_ae_smooth_idx_v7_0(ae_algo_data* instance, const uint32_t* cwv, const uint32_t* cwr, int32_t n);

// The v7_s frame's exposure step toward the control-point meter's target: stable, one-shot,
// extreme over, over or control-point normal. Same n as above. Leaves in the smoothing state the
// negated step and cycle sum that the v7_s tone curve makes up for.
void get_ae_smooth_v7_s(ae_algo_data* instance, const uint32_t* cwv, const uint32_t* cwr, int32_t n);
