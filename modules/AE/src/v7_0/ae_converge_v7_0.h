// Convergence of platform v7_0: whether the metered luminance (CWV) is close enough to the frame's
// target (CWR) for the AE to report itself stable. The distance is in EV (log2 table, x1000); the
// threshold depends on the case (touch, face, de-flicker or normal), on whether the AE is already
// stable (leaving the stable state takes a larger distance than entering it), on the face tables
// over BV and dynamic range and on EV compensation. Soft and soft flicker-stable flags follow
// wider thresholds of their own.
#pragma once

#include <stdint.h>

struct ae_algo_data;

// Convergence cases.
#define AE_CONVERGE_NORMAL 0
#define AE_CONVERGE_NORMAL_1 1  // the normal case while the instance's case flag is 1
#define AE_CONVERGE_FACE 2
#define AE_CONVERGE_TOUCH 3

// What sets a v7 platform's convergence test apart: whether the touch and face cases exist (v7_0)
// or every frame is judged by the normal case (v7_s), and the log lines of each.
struct ae_converge_policy {
    bool touch_face_cases;
    const char* deflk_line;     // (stable, threshold)
    const char* soft_line;      // (switch, soft threshold, threshold, soft flag, stable)
    const char* soft_off_line;  // the same with the switch off
    const char* soft_flk_line;  // (switch, in, out, soft-flicker flag, soft-flicker threshold)
    const char* evc_line;       // (threshold with, without, in, out)
    const char* converged_line; // (case, converged, cwr, cwv, diff, diff with face, threshold, pure-CWR switch)
};

extern const ae_converge_policy ae_converge_policy_v7_0;

int32_t get_converge_thd_v7(ae_algo_data* instance, uint32_t cwv, uint32_t cwr, const ae_converge_policy* policy);
int32_t is_converged_v7(ae_algo_data* instance, uint32_t cwv, uint32_t cwr, const ae_converge_policy* policy);

// The stable state of the frame from a converged result already decided (inside the table
// bounds); at a bound stable whatever the distance. 1 when stable.
int32_t update_stable_state_from(ae_algo_data* instance, uint32_t cwv, uint32_t cwr, int32_t converged);

// The case of the frame: touch, face, or normal (1 while the case flag is 1).
int32_t get_converge_case_v7_0(const ae_algo_data* instance);

// The stable threshold (EV x1000); also sets the soft thresholds and updates the face counters.
int32_t get_converge_thd_v7_0(ae_algo_data* instance, uint32_t cwv, uint32_t cwr);

// 1 when CWV is within the threshold of CWR; updates the status words and the soft flags.
int32_t is_converged_v7_0(ae_algo_data* instance, uint32_t cwv, uint32_t cwr);

// 1 when the EV index is at or beyond a bound of the exposure table.
int32_t is_pline_idx_at_bound_v7_0(const ae_algo_data* instance);

// 1 when the AE is stable this frame: converged inside the table, or held at a table bound.
int32_t update_converge_state_v7_0(ae_algo_data* instance, uint32_t cwv, uint32_t cwr);
