// The exposure state machine of a v7_0 instance: the main state follows the host's VSYNC state,
// the sub-state follows the locks, the calculate flag and the exposure updates still pending. What
// a frame does in each state is handle_ae's (ae_handle_ae_v7_0.h).
#pragma once

#include <stdint.h>

struct ae_algo_data;
struct ae_v7_0_state_record;

// Main states.
#define AE_MAIN_STATE_INIT 0
// AE_MAIN_STATE_PERFRAME (1) is in ae_state_v7_0.h: the init sets it.
#define AE_MAIN_STATE_NO_PERFRAME 2
#define AE_MAIN_STATE_CAL_INFO 3
#define AE_MAIN_STATE_CAL_STROBE 4

// Sub-states (INIT has only sub-state 0); AE_SUB_STATE_ACTIVE (1) is in ae_state_v7_0.h.
#define AE_SUB_STATE_SKIP 2
#define AE_SUB_STATE_STABLE 3
#define AE_SUB_STATE_MONITOR 4
#define AE_SUB_STATE_LOCK 5

// VSYNC states of the host.
#define AE_VSYNC_PREVIEW 1
#define AE_VSYNC_PRECAP 2
#define AE_VSYNC_AFAE 3
#define AE_VSYNC_POSTCAP 4
#define AE_VSYNC_STROBE 5

// A sub-state change, logged.
void set_sub_state(ae_v7_0_state_record* record, int32_t next);

// The sub-state after a main-state change, from the record's previous locks and calculate flag
// and N, the exposure updates still pending. An unknown main state is logged and changes nothing.
void check_ae_sub_state(ae_v7_0_state_record* record, int32_t pending);

// First of a frame: a new VSYNC state or HDR target mode chooses the main state (and the
// no-per-frame flag) and then the sub-state.
void check_ae_state(ae_algo_data* instance);

// Second of a frame, after check_ae_state: lock changes and, without a lock, calculate-flag changes move the sub-state;
// the lock words and the calculate flag are then remembered.
void check_lock_monitor(ae_algo_data* instance);
