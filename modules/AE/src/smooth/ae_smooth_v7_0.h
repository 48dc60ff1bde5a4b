// The convergence smoothing of platform v7_0: per frame, how far the EV index moves toward the
// frame's target. get_ae_smooth_idx_v7_0 (ae_smooth_seam.h) classifies the frame into one of
// fourteen cases, lets the case compute its step, smooths the step over time, applies the limits
// and the host's speed, and moves the index within the exposure table. This header names what it
// is built from, for its own files and its tests.
//
// Units: EV indexes, deltas and EV differences are thousandths of a stop (ae_log2_table); a
// positive raw delta means the scene is brighter than the target, and a larger EV index is less
// exposure. Ratios are per cent, temporal weights tenths (0..10).
#pragma once

#include <stdint.h>

struct ae_algo_data;

// Smoothing case codes (ae_smooth_work.case_code).
#define AE_SMOOTH_CASE_FACE 1
#define AE_SMOOTH_CASE_SMALL_RANGE 2
#define AE_SMOOTH_CASE_EXTREME_OVER 3
#define AE_SMOOTH_CASE_EXTREME_UNDER 4
#define AE_SMOOTH_CASE_OVER 5
#define AE_SMOOTH_CASE_OVER_POINT_LIGHT 6
#define AE_SMOOTH_CASE_POINT_LIGHT 7
#define AE_SMOOTH_CASE_NORMAL 8
#define AE_SMOOTH_CASE_STABLE 9
#define AE_SMOOTH_CASE_TOUCH_EXTREME_OVER 10
#define AE_SMOOTH_CASE_TOUCH_EXTREME_UNDER 11
#define AE_SMOOTH_CASE_TOUCH_NORMAL 12
#define AE_SMOOTH_CASE_ONE_STEP 13
#define AE_SMOOTH_CASE_AF_LOCK 14

#define AE_SMOOTH_PROB_EXTREME 1024  // an extreme probability that holds

// The case operations: each writes the frame's step (before temporal smoothing and limits), the
// case code and the small-range flag; some also change the cycle sum, the raw delta, the AF step
// sum or the face-still flag in the state.
void get_touch_extreme_over_delta_idx(ae_algo_data* instance, int32_t* step);
void get_touch_extreme_under_delta_idx(ae_algo_data* instance, int32_t* step);
void get_touch_normal_delta_idx(ae_algo_data* instance, int32_t* step);
void get_af_lock_ae_idx(ae_algo_data* instance, int32_t* step);
void get_face_delta_idx(ae_algo_data* instance, int32_t* step);
void get_extreme_over_delta_idx(ae_algo_data* instance, int32_t* step);
void get_extreme_under_delta_idx(ae_algo_data* instance, int32_t* step);
void get_over_delta_idx(ae_algo_data* instance, int32_t* step);
void get_over_pointlight_delta_idx(ae_algo_data* instance, int32_t* step);
void get_pointlight_delta_idx(ae_algo_data* instance, int32_t* step);
void get_normal_delta_idx(ae_algo_data* instance, int32_t* step);

// The ruled temporal smoothing of the step with the previous applied delta, weight 0..10 (a weight
// outside is held to that range).
void cal_temp_smooth_idx(ae_algo_data* instance, int32_t* step, int32_t weight);

// Stores the AE limitor: the override when that is non-zero, else the value; the value itself is
// kept as the requested one. No v7 flow calls it.
void set_limitor_enable_v7_0(ae_algo_data* instance, int32_t value);

// Shared by the step and its cases: the ramp x0, x1, y0, y1 at x, and an 8-entry table at x with
// its point count held to 0..8 (tuning counts are outside input).
int32_t ae_smooth_ramp(const int32_t ramp[4], int32_t x);
int32_t ae_smooth_table(const int32_t axis[8], const int32_t values[8], int32_t count, int32_t x);

// v held to lo..hi.
inline int32_t ae_smooth_clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// +l when the sign value is positive, else -l (held to the int32 range).
inline int32_t ae_smooth_signed(int64_t sign, int32_t l) {
    const int64_t v = sign > 0 ? static_cast<int64_t>(l) : -static_cast<int64_t>(l);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// |v| in 64 bits (an int32 minimum has no int32 magnitude).
inline int64_t ae_smooth_abs(int64_t v) { return v < 0 ? -v : v; }
