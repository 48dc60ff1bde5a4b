// Face stability checks: whether this frame's face measurement can be trusted. Face luminance
// runs, per frame, the window step (which also pushes the frame's motion figures into the history
// rings), the scene-history push once the frame's face luminance is known, and the decision.
#pragma once

#include <stdint.h>

struct ae_algo_data;

// Window lengths and the pushes of the motion, size, gyro, acceleration and landmark rings.
void update_fd_stat_para(ae_algo_data* instance);

// The ring pushers, window n: no face clears the ring; n < 2 slot 0; 2..10 the face frame
// counter mod n; above 10 the ring is cleared and logged.
void check_fd_motion(ae_algo_data* instance, int32_t n);
void check_fd_size(ae_algo_data* instance, int32_t n);
void check_gyro(ae_algo_data* instance, int32_t n);
void check_acc(ae_algo_data* instance, int32_t n);
void check_lmcv(ae_algo_data* instance, int32_t n);
void check_lmrop(ae_algo_data* instance, int32_t n);

// The scene history: the frame's face luminance, CWV and AE delta index.
void check_scenediff(ae_algo_data* instance, int32_t fdy, int32_t cwv, int32_t delta_idx);

// What the decision reads beside the instance: the frame's face luminance, the previous frame's
// current face luminance and the first face's id two calls before.
struct ae_fdy_robust_in {
    int32_t fdy;
    int32_t prev_cur_fdy;
    int32_t prev2_first_id;
};

// The robust flag, unstable code, robust frame count, reserve face luminance and case number of
// the frame; 1 when the frame is robust.
int32_t fdy_robust_handle(ae_algo_data* instance, const ae_fdy_robust_in* in);
