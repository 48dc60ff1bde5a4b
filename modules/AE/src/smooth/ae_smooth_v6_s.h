// The convergence smoothing of platform v6_s: the control law of the v7_0 smoothing on the v6_s
// scale. The exposure moves by a fine index (IndexF, larger is more exposure) whose step is the
// fine EV base; inside the smoothing every delta is in eighths of a fine step. Beside the v7_0
// design it holds the index near a host reference (the AE limitor) and turns the part of the EV
// difference below one fine step into a gain (the EV fraction).
#pragma once

#include <stdint.h>

struct ae_algo_data;

// The frame's exposure step: moves the instance's fine index toward the target (CWV and CWR by
// address, only read). n is the pending-update count of the v6_s result queue (0..3); another n
// logs an error and keeps the last cycle sum.
void get_ae_smooth_idx_v6_s(ae_algo_data* instance, const uint32_t* cwv, const uint32_t* cwr, int32_t n);

// The v7_0 case operations on the v6_s state (same steps, same log heads).
void get_touch_extreme_over_delta_idx_v6_s(ae_algo_data* instance, int32_t* step);
void get_touch_extreme_under_delta_idx_v6_s(ae_algo_data* instance, int32_t* step);
void get_touch_normal_delta_idx_v6_s(ae_algo_data* instance, int32_t* step);
void get_af_lock_ae_idx_v6_s(ae_algo_data* instance, int32_t* step);
void get_face_delta_idx_v6_s(ae_algo_data* instance, int32_t* step);
void get_extreme_over_delta_idx_v6_s(ae_algo_data* instance, int32_t* step);
void get_extreme_under_delta_idx_v6_s(ae_algo_data* instance, int32_t* step);
void get_over_delta_idx_v6_s(ae_algo_data* instance, int32_t* step);
void get_over_pointlight_delta_idx_v6_s(ae_algo_data* instance, int32_t* step);
void get_pointlight_delta_idx_v6_s(ae_algo_data* instance, int32_t* step);
void get_normal_delta_idx_v6_s(ae_algo_data* instance, int32_t* step);

// The ruled temporal smoothing on the v6_s state (weight 0..10).
void cal_temp_smooth_idx_v6_s(ae_algo_data* instance, int32_t* step, int32_t weight);

// Sets the limitor reference to value (the fine index when the host turns the limitor on); the
// band is measured from the last limited frame's index when there was one, else from value.
void set_limitor_enable_v6_s(ae_algo_data* instance, int32_t value);

// The smoothing steps of the HDR modes: a per-frame ratio over |raw delta| with the pending cycle
// taken out in part, and the step held to the largest step by BV. The touch form, and the face
// form (faces present) or normal form.
void get_touch_hdr_delta_idx_v6_s(ae_algo_data* instance, int32_t* step);
void get_hdr_delta_idx_v6_s(ae_algo_data* instance, int32_t* step);
