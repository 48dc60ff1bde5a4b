/*
 * Connects a running instance to the camera-debug channel and answers its two tuning commands.
 * init_cam_debug sets up the channel, and set_cam_debug_cb then registers the handlers on it as a
 * separate step. Both handlers load records through the instance's database handle into a local
 * pointer pair, store that pair in the instance once the load reports success, then clear the
 * command and write a reply. A command that is refused or fails to load returns its error code
 * without clearing the input or replying.
 */
#include "ae_cam_debug_v7_0.h"

#include "ae_algo_data.h"
#include "ae_db_DBHandle.h"
#include "ae_log.h"

namespace {

// The records a load writes into, as the accessor hands them out.
ae_db_AllParamPtr records_of(const ae_algo_data* instance) {
    return {instance->group_param, instance->grouppline_param};
}

// The one place here that changes the instance's record pointers. Callers reach it only after a
// load returned 0, so a load that reports failure leaves the old pointers in place.
void keep_records(ae_algo_data* instance, const ae_db_AllParamPtr& records) {
    instance->group_param = records.group;
    instance->grouppline_param = records.grouppline;
}

}  // namespace

void init_cam_debug(ae_algo_data* instance) {
    // The host's property callbacks are read at this moment, so they have to be set before this
    // call.
    const cam_debug_init_info info = {g_ext_func_common.get_prop, g_ext_func_common.set_prop, cam_debug_module_ae,
                                      static_cast<int32_t>(instance->sensor_id)};
    const int32_t result = cam_debug_init(&instance->debug_channel, &info);
    if (result != 0) {
        AE_LOG("[init_cam_debug] warning, init camera debug failed, code:%d\n", result);
        return;
    }
    AE_LOGI("[init_cam_debug] init camera debug done, cam:%d, get:%p, set:%p\n", instance->sensor_id,
            reinterpret_cast<void*>(info.get_prop), reinterpret_cast<void*>(info.set_prop));
}

void set_cam_debug_cb(ae_algo_data* instance) { set_cam_debug_cb_with(instance, cb_reload_db_param, cb_assign_db_id); }

void set_cam_debug_cb_with(ae_algo_data* instance, cam_debug_handler reload, cam_debug_handler assign) {
    const struct {
        int32_t id;
        cam_debug_handler handler;
    } kHandlers[] = {{DBParamReload, reload}, {DBIDAssign, assign}};
    // A failed registration is logged and the loop goes on, so one command can work without the
    // other. The instance is the context that the handlers cast back, so it must stay alive while
    // they are registered.
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t result = cam_debug_register(&instance->debug_channel, kHandlers[i].id, kHandlers[i].handler, instance);
        if (result != 0) {
            AE_LOG("[set_cam_debug_cb] warning, set camera debug, i:%d, func:%d, cb:0x%08x, code:%d\n", i, kHandlers[i].id,
                   ae_log_ptr32(kHandlers[i].handler), result);
        }
    }
}

int32_t cb_reload_db_param(void* context, const cam_debug_msg* msg) {
    ae_algo_data* instance = static_cast<ae_algo_data*>(context);
    if (!instance || !msg) return InvalidParam;
    const int32_t submodule = msg->values[1];
    const int32_t id = msg->values[2];
    // The reply names the submodule: an index outside the names is no submodule at all.
    if (submodule < 0 || submodule >= ae_kNumOfSubmoduleIndex) return InvalidParam;
    ae_db_DBHandle* handle = instance->db_handle;
    const config::ae_ParamMap* key = ae_db_getParamMapOrgPtr(handle);
    // The cached record goes before the load, which could otherwise be served from the cache and
    // miss the changed tuning. The key stays the handle's current one, so the same sets are loaded
    // again.
    int32_t result = ae_db_clearCacheParam(handle, submodule, id);
    if (result != 0) return result;
    ae_db_AllParamPtr records = records_of(instance);
    result = ae_db_loadDataFromParamID(handle, key, &records);
    if (result != 0) return result;
    keep_records(instance, records);
    if (!records.group || !records.grouppline) {
        AE_LOG("[cb_reload_db_param] reload param failed, handle:0x%08x\n", ae_log_ptr32(handle));
        return InvalidParam;
    }
    AE_LOGI("[cb_reload_db_param] reload param success, handle:0x%08x\n", ae_log_ptr32(handle));
    cam_debug_clear_input(&instance->debug_channel);
    const cam_debug_msg reply = {3, {DBParamReload, submodule, id}};
    cam_debug_write_reply(&instance->debug_channel, &reply, ae_db_submoduleNames, ae_kNumOfSubmoduleIndex);
    return Success;
}

int32_t cb_assign_db_id(void* context, const cam_debug_msg* msg) {
    ae_algo_data* instance = static_cast<ae_algo_data*>(context);
    // The count is checked first because it decides which values are read below.
    if (!instance || !msg || msg->count < 1 || msg->count > CAM_DEBUG_MAX_VALUES) return InvalidParam;
    ae_db_DBHandle* handle = instance->db_handle;
    cam_debug_msg reply = {};
    // The command id alone is a query: it loads nothing and answers with the current set ids.
    if (msg->count == 1) {
        const config::ae_ParamMap* key = ae_db_getParamMapOrgPtr(handle);
        if (!key) return InvalidParam;
        reply = {3, {msg->values[0], key->ae_group_ParamID, key->ae_grouppline_ParamID}};
    } else {
        config::ae_ParamMap sets = {};
        sets.ae_group_ParamID = msg->values[1];
        // {4, 12} loads group 12 with pline 0 and is answered with {4, 12}; {4, 12, 7, 9} loads
        // group 12 and pline 7 and is answered with {4, 12, 7}.
        sets.ae_grouppline_ParamID = msg->count >= 3 ? msg->values[2] : 0;
        ae_db_AllParamPtr records = records_of(instance);
        const int32_t result = ae_db_loadDataFromParamID(handle, &sets, &records);
        if (result != 0) return result;
        keep_records(instance, records);
        // Values beyond the two set ids are not used, and not answered.
        reply.count = msg->count < 3 ? msg->count : 3;
        for (int32_t i = 0; i < reply.count; ++i) reply.values[i] = msg->values[i];
    }
    cam_debug_clear_input(&instance->debug_channel);
    cam_debug_write_reply(&instance->debug_channel, &reply, nullptr, 0);
    return Success;
}
