// What the v7_0 flow calls of the metering targets: scene probabilities, the frame's target,
// flicker detection, touch and face input, face and touch luminance, face tone data. All work on
// the instance in place; the results stay in the instance (ae_state_v7_0.h, ae_neighbour_state_v7_0.h).
#pragma once

#include <stdint.h>

#include "ae_frame_items.h"

struct ae_algo_data;

// Scene probabilities of the frame (histogram stretch, night scene, flat and colour).
void cal_target_probs(ae_algo_data* instance);

// The frame's target luminance (CWR) from the CWV, the probabilities, face and touch.
void get_ae_target_v7_0(ae_algo_data* instance);

// Flicker state from the ambient-light sensor.
void als_flk_detect_ctrl_v7_0(ae_algo_data* instance);

// Flicker state from the image flicker detector: the two scores and whether it is active.
void img_flk_detect_ctrl_v7_0(ae_algo_data* instance, uint32_t score_a, uint32_t score_b, uint32_t active);

// One frame's touch request (the caller's copy: in domain 3 its windows are converted in place).
void set_touch_area_v7_0(ae_algo_data* instance, ae_touch_info* touch, int32_t domain);

// One frame's detected faces (the caller's copy: converted and smoothed boxes are written back);
// domain 3 converts the boxes from TG pixels first. Returns 1.
int32_t set_fd_area_v7_0(ae_algo_data* instance, ae_fd_info* faces, int32_t domain);

// The frame's face luminance from the face state and the statistics.
void cal_fd_y_v7_0(ae_algo_data* instance);

// Face skin value and levels for the tone path. Returns 1.
int32_t cal_face_tnc_data(ae_algo_data* instance);

// The weighted touch-region luminance while touch metering is active. Returns 1.
int32_t cal_touch_y_v7_0(ae_algo_data* instance);
