// The convergence smoothing on platform v6_s: the control law of the smoothing cores
// (smooth_frame.h) on the v6_s scale. The exposure moves by a fine index (IndexF, larger is more
// exposure) whose step is the fine EV base; inside the smoothing every delta is in eighths of a
// fine step. Beside the shared law the adapter holds the index near a host reference (the AE
// limitor) and turns the part of the EV difference below one fine step into a gain (the EV
// fraction).
#pragma once

#include <stdint.h>

#include "smooth_frame.h"

struct ae_algo_data;

// The frame's exposure step: moves the instance's fine index toward the target (CWV and CWR by
// address, only read). n is the pending-update count of the v6_s result queue (0..3); another n
// logs an error and keeps the last cycle sum. In HDR target modes 6 (and 7 when the HDR tuning
// asks) the HDR steps replace the cases.
void get_ae_smooth_idx_v6_s(ae_algo_data* instance, const uint32_t* cwv, const uint32_t* cwr, int32_t n);

// Sets the limitor reference to value (the fine index when the host turns the limitor on); the
// band is measured from the last limited frame's index when there was one, else from value.
void set_limitor_enable_v6_s(ae_algo_data* instance, int32_t value);

// The gyro rotation of the frame on a v6_s instance's motion state.
int32_t cal_gyro_v6_s(ae_gyro_state* st, const int32_t acc[3], const int32_t gyro[3]);
