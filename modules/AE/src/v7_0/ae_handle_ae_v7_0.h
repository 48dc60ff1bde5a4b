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

// What sets a v7 platform's state machine apart: its per-frame core (the instance's switched_core
// runs in its place while "vendor.debug.ae.meter_switch" is set), the exposure of the current EV index on frames
// that do not compute, the LOCK step without HDR and the final stable decision after a manual HDR
// frame.
struct ae_v7_flow_policy {
    void (*core)(ae_algo_data*);
    void (*exposure_step)(ae_algo_data*);
    void (*lock_step)(ae_algo_data*);
    void (*final_stable)(ae_algo_data*);
};
extern const ae_v7_flow_policy ae_flow_policy_v7_0;

// handle_ae with a platform's policy.
void handle_ae_with(ae_algo_data* instance, const ae_v7_flow_policy* policy);

// The LOCK step without HDR: the exposure of the current EV index, the BV and metering values the
// HDR ratio reads while the exposure is held, and the HDR ratio record at unity.
void hold_ae_lock_v7_0(ae_algo_data* instance);

// The hold's BV and metering values and the HDR ratio record at unity, without the exposure step.
void hold_ae_bv_v7_0(ae_algo_data* instance);
