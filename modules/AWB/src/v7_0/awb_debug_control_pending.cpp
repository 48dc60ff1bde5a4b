// Interim camera-debug client until it is built: it keeps the database handle it is given and
// serves no command.
#include "base/awb_core_data.h"
#include "base/awb_slot.h"
#include "v7_0/awb_debug_control.h"

int32_t awb_debug_control_setup(int32_t) { return 0; }
int32_t awb_debug_control_init(int32_t) { return 0; }
int32_t awb_debug_control_run(int32_t) { return 0; }

int32_t awb_debug_control_get_param(int32_t, int32_t, int32_t* value) {
    if (value != nullptr) *value = 0;
    return 0;
}

int32_t awb_debug_control_set_db_handle(int32_t sensor, awb_db_DBHandle* handle) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return 2;
    core->debug_client.db_handle = handle;
    return 0;
}
