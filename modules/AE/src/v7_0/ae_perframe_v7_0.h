// The per-frame exposure core of platform v7_0 and the two steps the state machine also runs on
// its own: the stability flags and the iris check with the exposure setting of the EV index.
#pragma once

#include <stdint.h>

struct ae_algo_data;

// One computing frame, in this order: the face information after an init, scene probabilities,
// gyro, flicker, target, smoothing, face tone data (and automatic HDR detection when tuned),
// the iris check and exposure setting, the highlight switch gain, the reconfiguration setting,
// the convergence state and the stability flags.
void process_ae_perframe_v7_0(ae_algo_data* instance);

// The stable count and the HDR, face and final stable flags.
void check_final_stable(ae_algo_data* instance);

// EV compensation of the indexes, the target iris (when the iris can move and a check is
// requested) and the exposure setting of the EV index (without compensation) into entry 4 of the
// output record.
void check_iris_change(ae_algo_data* instance);
