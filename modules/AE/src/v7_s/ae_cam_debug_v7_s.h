// The camera-debug commands of a v7_s instance: the v7_0 handlers (ae_cam_debug_v7_0.h), registered
// under the v7_s names.
#pragma once

#include <stdint.h>

#include "cam_debug_channel.h"

struct ae_algo_data;

// Registers the two handlers below with the instance as their context.
void set_cam_debug_cb_v7_s(ae_algo_data* instance);

// DBParamReload {3, submodule index 0..15, parameter-set id}; an index outside 0..15 is refused
// (InvalidParam) before anything is dropped or reloaded.
int32_t cb_reload_db_param_v7_s(void* context, const cam_debug_msg* msg);

// DBIDAssign {4} queries, {4, group id[, pline id]} loads those sets.
int32_t cb_assign_db_id_v7_s(void* context, const cam_debug_msg* msg);
