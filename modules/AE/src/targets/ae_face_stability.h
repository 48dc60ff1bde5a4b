// The face stability window step, ring pushes and scene-history push on what a platform hands
// them: its stability histories, face input, face tuning and the frame's BV and motion. Each
// platform's named steps (check_fd_motion, check_fd_motion_v6_s, ...) build this record from their
// own state and call these.
#pragma once

#include <stdint.h>

#include "ae_param_Records.h"
#include "ae_target_state.h"

struct ae_face_stb_in {
    ae_face_stb_state* stb;
    const ae_face_area_state* area;  // face count, first face's entry, face frame counter
    const ae_face_Param* t;
    int32_t fd_state;  // 0 reads the first table set, another state the second
    int32_t bv;        // BV x1000
    int32_t gyro;      // gyro rotation of the frame
    int32_t acc;       // acceleration motion of the frame
};

// A value of a 6 x 6 stability table at the BV and face DR: each BV row over the DR axis, then over BV.
int32_t ae_face_stb_lookup(int32_t bv, int32_t dr, const int32_t* bv_axis, int32_t bv_n, const int32_t* dr_axis,
                           int32_t dr_n, const int32_t* table);

// The ring pushers, window n: no face clears the ring; n < 2 slot 0; 2..10 the face frame counter
// mod n; above 10 the ring is cleared and logged.
void ae_face_stb_check_motion(const ae_face_stb_in& in, int32_t n);
void ae_face_stb_check_size(const ae_face_stb_in& in, int32_t n);
void ae_face_stb_check_gyro(const ae_face_stb_in& in, int32_t n);
void ae_face_stb_check_acc(const ae_face_stb_in& in, int32_t n);
void ae_face_stb_check_lmcv(const ae_face_stb_in& in, int32_t n);
void ae_face_stb_check_lmrop(const ae_face_stb_in& in, int32_t n);

// Window lengths of the frame with the pushes of their rings, and the trust count of the face
// state. with_state: the log line names the face state (v7_0) or not (v6_s).
void ae_face_stb_window_step(const ae_face_stb_in& in, bool with_state);

// The scene history: the frame's face luminance, CWV and AE delta index.
void ae_face_stb_scene_push(const ae_face_stb_in& in, int32_t fdy, int32_t cwv, int32_t delta_idx);

// What the stability decision reads beside the histories: the frame's face luminance, CWV and
// the face values of the calls before, and the platform's scene-change rules.
struct ae_fdy_decide_in {
    ae_face_stb_in stb;
    const int32_t* log2_table;
    int32_t cwv;
    int32_t fd_1stbl;        // first-stable flag (the scene-change gate waits for it)
    int32_t fdy;             // the face luminance the scene slots are compared with
    int32_t prev_cur_fdy;    // the previous frame's current face luminance
    int32_t reserve;         // the reserve face luminance: motion and size are checked only with one
    int32_t prev2_first_id;  // the first face's id two calls before
    // 0: the scene's delta sum is compared as it is; else the sum is of eighths of a fine step and
    // delta_unit x (sum >> 3) is compared (delta_unit: thousandths of a stop per fine step).
    int32_t delta_unit;
    bool scene_may_fail;     // false: a scene change does not fail the frame
};

// What the decision found, in the order the checks run: the first failing check, or which kind of
// face passed (a side face turned beyond the limit keeps the last frame's outcome).
enum ae_fdy_verdict {
    AE_FDY_GYRO, AE_FDY_ACC, AE_FDY_MOTION, AE_FDY_SCENE,
    AE_FDY_TYPE2_ROBUST, AE_FDY_TYPE2_FAIL,
    AE_FDY_FRONT_FAIL, AE_FDY_FRONT_ROBUST,
    AE_FDY_SIDE_KEEP, AE_FDY_SIDE_ROBUST
};

// The stability checks of the frame (gyro, acceleration, face motion and size, scene change, face
// type and landmarks, in that order) with their log lines; the platform applies the verdict.
ae_fdy_verdict ae_fdy_decide(const ae_fdy_decide_in& in);
