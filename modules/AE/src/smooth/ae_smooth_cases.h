// The smoothing's case operations and temporal rules on what a platform hands them: its smoothing
// work and tuning and the frame's inputs. Each platform's named operations (get_normal_delta_idx,
// get_normal_delta_idx_v6_s, ...) build this record from their own state and call these, so the
// platforms share one control law and differ only in their scale and state.
#pragma once

#include <stdint.h>

#include "ae_param_Records.h"
#include "ae_state_v7_0.h"
#include "ae_target_state_v7_0.h"

// What a case reads of the frame besides the work and tuning.
struct ae_smooth_case_in {
    ae_smooth_work* w;
    const ae_smooth_Param* t;
    int32_t bv;              // BV x1000
    int32_t gyro;            // gyro rotation of the frame
    int32_t af_evd;          // AF EV budget
    int32_t face_lock_mode;  // the face tuning's lock mode (1: lock mode)
    int32_t fd_state;        // face state byte
    int32_t fd_lock;         // face lock
    int32_t fdy;             // meter face luminance
    const ae_face_stb_state* stb;  // face stability histories
    const int32_t* first_face;     // the first face's entry, block window first (AE_FE_*)
    const ae_fd_motion* motion;    // the face motion figures
};

// The case operations; each writes the step, the case code and the small-range flag (and what its
// case changes in the work: cycle sum, raw delta, AF step sum, face-still flag).
void ae_smooth_touch_extreme_over(const ae_smooth_case_in& in, int32_t* step);
void ae_smooth_touch_extreme_under(const ae_smooth_case_in& in, int32_t* step);
void ae_smooth_touch_normal(const ae_smooth_case_in& in, int32_t* step);
void ae_smooth_af_lock(const ae_smooth_case_in& in, int32_t* step);
void ae_smooth_face_case(const ae_smooth_case_in& in, int32_t* step);
void ae_smooth_extreme_over(const ae_smooth_case_in& in, int32_t* step);
void ae_smooth_extreme_under(const ae_smooth_case_in& in, int32_t* step);
// nonlinear false leaves the non-linear ratio ramps out (logged as 100).
void ae_smooth_over(const ae_smooth_case_in& in, int32_t* step, bool nonlinear);
void ae_smooth_over_pointlight(const ae_smooth_case_in& in, int32_t* step);
void ae_smooth_pointlight(const ae_smooth_case_in& in, int32_t* step);
void ae_smooth_normal(const ae_smooth_case_in& in, int32_t* step);

// The ruled temporal smoothing of the step with the newest applied delta (weight 0..10).
void ae_smooth_temp_ruled(const ae_smooth_work& w, int32_t* step, int32_t weight);

// The face state the temporal rules compare with the previous frame.
struct ae_smooth_face_now {
    int32_t num;
    int32_t state;
    int32_t fd_case;
    int32_t lock;
};

// The temporal rules: the first that holds smooths the step; a transition starts its counter.
void ae_smooth_temporal(ae_smooth_work& w, const ae_smooth_Param& t, const ae_smooth_face_now& now, int32_t* step);
