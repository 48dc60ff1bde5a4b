// The actions of the v7_0 exposure state machine (ae_state_machine_v7_0.h): what a frame of the
// master camera does in each pair of main state and sub-state.
#pragma once

struct ae_algo_data;

// The exposure state machine of one frame of the master camera, for the request of the frame's
// statistics: the state steps (check_ae_state, check_lock_monitor), then the action of the main state and sub-state (compute,
// refresh the exposure of the current EV index, hold it under a lock, or skip). Every computed or
// held result is stored into the request's node of the result queue; with the pool full the
// action still runs and nothing is stored.
void handle_ae(ae_algo_data* instance);

// The LOCK step without HDR: the exposure of the current EV index, the BV and metering values the
// HDR ratio reads while the exposure is held, and the HDR ratio record at unity.
void hold_ae_lock_v7_0(ae_algo_data* instance);

// The hold's BV and metering values and the HDR ratio record at unity, without the exposure step.
void hold_ae_bv_v7_0(ae_algo_data* instance);
