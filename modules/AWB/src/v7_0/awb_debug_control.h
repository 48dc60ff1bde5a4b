// The camera-debug client of the v7 core: the property channel of module "awb" through which a
// tuning tool reloads parameter sets and reads white-balance values of a running sensor. The
// client lives in the sensor's sub-module area, so it exists exactly as long as the core context.
#ifndef AWB_DEBUG_CONTROL_H
#define AWB_DEBUG_CONTROL_H

#include <cstdint>

#include "cam_debug_channel.h"
#include "core/awb_platform_types.h"
#include "tindle.h"

struct awb_db_DBHandle;

// One of the working tuning blocks the set-up names (not read by the commands).
struct awb_debug_tuning_ref {
    const void* data;
    uint64_t size;
};

// The client's set-up, built from the core context (136 bytes as passed; the size is checked).
struct awb_debug_control_setup_info {
    awb_log_flag_func log;
    awb_log_func err_log;
    uint8_t log_byte;  // the low byte of the core's log-enable word
    awb_db_DBHandle* db_handle;
    awb_debug_tuning_ref tuning[5];
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
    uint64_t reserved;
};
static_assert(sizeof(void*) != 8 || sizeof(awb_debug_control_setup_info) == 136, "the set-up record is 136 bytes");

// The names the AWBParams replies print, in item order.
extern const char* const awb_debug_param_names[AWB_DEBUG_PARAM_COUNT];

// Per-sensor wrappers of the core: 0x80000306 when the sensor has no core context, else 0.
// Builds the client's set-up from the core context (callbacks, handle, tuning) and applies it.
int32_t awb_debug_control_setup(int32_t sensor);
int32_t awb_debug_control_init(int32_t sensor);
// Polls the channel once.
int32_t awb_debug_control_run(int32_t sensor);
// The handle the client's reload commands use; null takes it away.
int32_t awb_debug_control_set_db_handle(int32_t sensor, awb_db_DBHandle* handle);
// Publishes a value the tool reads with AWBParams get (an item outside 0..39 changes nothing).
int32_t awb_debug_control_set_param(int32_t sensor, int32_t item, int32_t value);
// An item the tuning tool requested (0 for an item outside 0..39).
int32_t awb_debug_control_get_param(int32_t sensor, int32_t item, int32_t* value);

// Object operations; results are dbResult numbers.
// 2 for a null client or record, 3 for a size other than the record's; else takes the callbacks,
// the log flag and the handle and clears both item arrays.
int32_t debug_control_setup(awb_debug_control* client, const awb_debug_control_setup_info* info, int32_t size);
// Reads the enable property of the sensor's channel (once, here) and registers the three commands.
int32_t debug_control_init(int32_t sensor, awb_debug_control* client);
// Op 1 polls the channel; op 2 takes a as the handle; op 3 takes a = {item, value} (8 bytes) into
// the reported items; op 4 answers b = {item, value} (8 bytes) from the requested items. Anything
// else changes nothing. 2 for a null client, else 0.
int32_t debug_control_op(awb_debug_control* client, int32_t op, void* a, int32_t a_size, void* b, int32_t b_size);

// Command handlers (the client is the context).
// DBParamReload {3, group index, parameter-set id}: drops the cached set and reloads the current
// parameter set through the control switch, then replies {3, index, id}.
int32_t awb_cb_reload_db_param(void* context, const cam_debug_msg* msg);
// DBIDAssign {4[, id, ...]}: replies {4, first value or 0}; nothing is assigned.
int32_t awb_cb_assign_db_id(void* context, const cam_debug_msg* msg);
// AWBParams {5, item, op[, value]}: op 2 sets a requested item, op 1 gets a reported one.
int32_t awb_cb_awb_params(void* context, const cam_debug_msg* msg);

#endif  // AWB_DEBUG_CONTROL_H
