// The per-frame exposure core of platform v7_s and the state steps only its main calls: the
// control-point meter, the reduced smoothing, the tone curve and the digital-gain step, ending in
// the final stable decision with its latch.
#pragma once

#include <stdint.h>


struct ae_algo_data;
struct ae_v7_0_state_record;

// The v7_s per-frame exposure core; the v7_0 state machine runs it in place of its own while
// "vendor.debug.ae.meter_switch" is non-zero (ae_platform_core_v7_s, ae_platform.h).
void process_ae_perframe_v7_s(ae_algo_data* instance);

// The final stable flag of the frame: stable frames alone (the plain rule), or, with the tuning's latch
// rule, held after a run of stable frames until the CWV or the control CWR drift away from the
// values latched then.
void check_final_stable_v2(ae_algo_data* instance);

// The LOCK step without HDR: the exposure of the current EV index with its digital gain, no
// exposure step, the held BV and the HDR ratio record at unity.
void update_lock_info_v7_s(ae_algo_data* instance);

// The sub-state after a main-state change (the v7_0 selector).
void check_ae_sub_state_v7_s(ae_v7_0_state_record* record, int32_t skip_count);

// The exposure result of the current EV index: EV compensation, the iris, the exposure-table
// setting and, while the statistics' histograms are valid, the digital-gain step that moves the
// EV the tone curve asks for from the sensor into the ISP gain in proportion to the frame's
// exposure step (none in LOCK).
void check_iris_change_v7_s(ae_algo_data* instance);
