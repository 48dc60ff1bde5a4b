// The auto-exposure commands of the camera-debug channel: a tuning engineer makes a running
// instance reload its tuning from the parameter database (DBParamReload) or switch it to other
// parameter sets (DBIDAssign). The handlers change only the instance's tuning-record pointers; the
// anchor table follows at the next tuning load.
#pragma once

#include <stdint.h>

#include "cam_debug_channel.h"

struct ae_algo_data;

// Initialises the instance's channel (module "ae", index = sensor id) with the current host
// property callbacks and registers the two handlers with the instance as their context. Failures
// are logged; the instance then works without the channel.
void init_cam_debug(ae_algo_data* instance);
void set_cam_debug_cb(ae_algo_data* instance);
// The same registration with a platform's own pair of handlers (DBParamReload, DBIDAssign).
void set_cam_debug_cb_with(ae_algo_data* instance, cam_debug_handler reload, cam_debug_handler assign);

// DBParamReload {3, submodule index 0..15, parameter-set id}: drops the cached record of that
// submodule and set (0 the group records, 11 the pline records; other indexes drop nothing),
// reloads the current sets and replies {3, index, id} with the submodule's name.
int32_t cb_reload_db_param(void* context, const cam_debug_msg* msg);

// DBIDAssign {4}: replies the current group and pline set ids. {4, group id[, pline id, ...]}:
// loads those sets (pline 0 when not given) and replies the first three values at most.
int32_t cb_assign_db_id(void* context, const cam_debug_msg* msg);
