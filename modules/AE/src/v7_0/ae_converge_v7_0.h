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
