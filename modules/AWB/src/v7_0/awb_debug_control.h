// The camera-debug client of the v7 core: the property channel of module "awb" through which a
// tuning tool reloads parameter sets and reads white-balance values of a running sensor.
#ifndef AWB_DEBUG_CONTROL_H
#define AWB_DEBUG_CONTROL_H

#include <cstdint>

struct awb_db_DBHandle;

// Builds the client's set-up from the core context (callbacks, handle, tuning) and applies it.
int32_t awb_debug_control_setup(int32_t sensor);
int32_t awb_debug_control_init(int32_t sensor);
// Polls the channel once.
int32_t awb_debug_control_run(int32_t sensor);
// An item the tuning tool requested (0 for an item outside 0..39).
int32_t awb_debug_control_get_param(int32_t sensor, int32_t item, int32_t* value);
// The handle the client's reload commands use; null takes it away.
int32_t awb_debug_control_set_db_handle(int32_t sensor, awb_db_DBHandle* handle);

#endif  // AWB_DEBUG_CONTROL_H
