// The convergence smoothing on platform v7_0: the adapters that gather a frame's inputs from the
// v7_0 state, run the smoothing cores (smooth_frame.h) with the state's smoothing work and the
// tuning group's smoothing tuning, and write the step back (the EV index, its reference and normal
// forms). Platform v7_s runs its own reduced step on the same state and shares the gathering and
// the move of the index (ae_smooth_move_v7_0.cpp).
//
// Units: EV indexes, deltas and EV differences are thousandths of a stop (ae_log2_table); a
// positive raw delta means the scene is brighter than the target, and a larger EV index is less
// exposure.
#pragma once

#include <stdint.h>

#include "ae_target_state.h"
#include "smooth_frame.h"

struct ae_algo_data;
struct ae_v7_0_state;

// Gyro magnitude, motion and angle level for the smoothing, from the host's vectors of VSYNC
// item 8.
void cal_gyro_v7_0(ae_algo_data* instance);

// The frame's exposure step: moves the instance's EV index toward the target (CWV and CWR by
// address, only read). n is the count of exposure updates issued but not yet in the statistics
// (the result queue's pending count, 0..3); another n logs an error and keeps the last cycle sum.
void get_ae_smooth_idx_v7_0(ae_algo_data* instance, const uint32_t* cwv, const uint32_t* cwr, int32_t n);

// Stores the AE limitor: the override when that is non-zero, else the value; the value itself is
// kept as the requested one. No v7 flow calls it.
void set_limitor_enable_v7_0(ae_algo_data* instance, int32_t value);

// What the v7_0 and v7_s steps gather alike.
// The frame's luminance histogram from the host's histogram block (not aligned for the library);
// all zero without a block.
void ae_smooth_hist_v7_0(const ae_v7_0_state& s, ae_smooth_hist* h);

// The face state the temporal rules compare with the previous frame.
ae_smooth_face_now ae_smooth_face_v7_0(const ae_v7_0_state& s);

// The face case's view of the first face, from the face records v7_0 and v6_s both keep. Inline,
// so that v6_s shares it through this header alone and links nothing of v7_0.
inline ae_smooth_face_view ae_smooth_face_view_of(const ae_face_area_state& area, const ae_face_stb_state& stb) {
    const int32_t* box = area.entry[0];
    const ae_fd_motion& m = area.motion;
    return {{box[AE_FE_X_LO], box[AE_FE_X_HI], box[AE_FE_Y_LO], box[AE_FE_Y_HI]},
            &stb.gyro,
            stb.motion,
            stb.size,
            m.sw,
            m.sh,
            {m.r[0], m.r[1], m.r[2], m.r[3]}};
}

// The case inputs of the frame (unit 1, the over case's non-linear ramps on).
ae_smooth_case_in ae_smooth_case_in_v7_0(const ae_algo_data* instance);

// The move of a frame: cur + step, the target index cur + raw and the normal index (from the
// normal CWR when the tuning enables it, else the target).
struct ae_smooth_move {
    int32_t cur;
    int32_t next;
    int32_t target;
    int32_t normal;
};
ae_smooth_move ae_smooth_plan_move(const ae_algo_data* instance, const ae_v7_0_state& s, uint32_t cwv, int32_t nor_cwr,
                                   int32_t step);

// Applies a planned move: the reference index (normal at a table bound, else next), the normal
// index, next held to the table, the history shift with the frame's delta, and the EV index.
void ae_smooth_apply_move(ae_v7_0_state& s, const ae_smooth_move& m);
