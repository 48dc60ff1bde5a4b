// The camera's motion in a frame from the host's accelerometer and gyro vectors: the gyro
// rotation, the acceleration motion against the previous frame and the tilt (angle level). The
// smoothing, the face stability checks and the scene target read them. The platform twins differ
// only in their log head.
#pragma once

#include <stdint.h>

#include "ae_state_v7_0.h"

// The gyro rotation of the frame; updates the state (its previous accelerometer vector included).
// head is the twin's name for its log line.
int32_t cal_gyro(ae_gyro_state* st, const int32_t acc[3], const int32_t gyro[3], const char* head);

// The v6_s twin on a v6_s instance's motion state.
int32_t cal_gyro_v6_s(ae_gyro_state* st, const int32_t acc[3], const int32_t gyro[3]);
