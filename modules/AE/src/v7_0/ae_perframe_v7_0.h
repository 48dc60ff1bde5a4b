// The per-frame exposure core of platform v7_0 and the stability step the state machine also runs
// on its own.
#pragma once

#include <stdint.h>

struct ae_algo_data;

// One computing frame, in this order: the face information after an init, scene probabilities,
// gyro, flicker, target, smoothing, face tone data (and automatic HDR detection when tuned), the
// EV compensation, the iris and the exposure result (ae_exp_result_v7_0.h), the highlight switch
// gain, the reconfiguration setting, the convergence state and the stability flags.
void process_ae_perframe_v7_0(ae_algo_data* instance);

// The stable count and the HDR, face and final stable flags.
void check_final_stable(ae_algo_data* instance);
