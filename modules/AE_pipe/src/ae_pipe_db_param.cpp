/*
 * Connects a pipe instance to the tuning handle of its instance id and fetches the two tuning
 * records of a scenario key through it. The handle sits in ae_pipe_data_table.db_handle and
 * outlives the instance, which holds only pointers. init_pipe_db_param has to run before
 * load_pipe_db_param, which logs an error and returns without a handle.
 */
#include "ae_pipe_db_param.h"

#include "ae_db_DBHandle.h"
#include "ae_log.h"
#include "ae_pipe_data.h"

static_assert(ae_db_kNumOfKeys == AE_PIPE_KEY_COUNT, "the pipe's key is the accessor's key");

namespace {

// An empty path counts as no path, just like null.
bool has_text(const char* text) { return text && text[0] != '\0'; }

// A path as the log prints it: a host may pass none.
const char* printable(const char* text) { return text ? text : "(null)"; }

// The id indexes db_handle directly, so a negative id or one from 10 up would reach outside the
// array.
bool has_handle_slot(int32_t id) { return id >= 0 && id < AE_PIPE_SLOT_COUNT; }

}  // namespace

int init_pipe_db_param(ae_pipe_data* instance, const char* map_path, const char* param_path) {
    // An instance that already holds a handle keeps it, its keys and its records; onchange relies
    // on this when it calls here before each load.
    if (instance->db_handle) return 0;
    const int32_t id = instance->instance_id;
    if (!has_handle_slot(id)) {
        AE_LOG("[init_pipe_db_param] idx error:%d\n", id);
        return -1;
    }
    // Paths come as a pair: one path alone would mix a host database with a default one.
    dbHandleConfig config = {nullptr, nullptr, dbLoad_Lazy};
    if (has_text(map_path) && has_text(param_path)) {
        config.dbPathMap = map_path;
        config.dbPathParam = param_path;
    }
    ae_db_DBHandle** slot = &ae_pipe_data_table.db_handle[id];
    // A filled table entry was made by an earlier instance of this id, so config is ignored.
    // Otherwise the accessor fills the entry itself, which is why it gets the entry's address.
    const int32_t result = *slot ? ae_db_reset(*slot) : ae_db_allocateDBHandleFromConfig(slot, &config);
    AE_LOG("[init_pipe_db_param][%d] allocate db by map path:%s, param path:%s\n", id, printable(map_path),
           printable(param_path));
    instance->db_handle = *slot;
    // A refused allocation leaves no handle: nothing to ask for a key.
    instance->param_map = *slot ? ae_db_getParamMapOrgPtr(*slot) : nullptr;
    return result;
}

int reset_pipe_db_param(ae_pipe_data* instance) {
    if (has_handle_slot(instance->instance_id)) {
        instance->db_handle = nullptr;
        AE_LOG_IF(AE_PIPE_LOG_DB_RESET, "[reset_pipe_db_param][%d] reset db handle\n", instance->instance_id);
    }
    return 0;
}

void load_pipe_db_param(ae_pipe_data* instance, const int32_t* key) {
    ae_db_DBHandle* handle = instance->db_handle;
    if (!handle) {
        AE_LOG("[load_db_param] error, invalid null db handle\n");
        return;
    }
    // Starts from the records now held, so a load that leaves them alone for an unchanged key
    // hands the same pointers back, not null.
    ae_db_AllParamPtr records = {instance->group_param, instance->grouppline_param};
    const config::ae_ParamMap request = ae_db_loadKeyIds(handle, key, &records);
    instance->group_param = records.group;
    instance->grouppline_param = records.grouppline;
    instance->param_map = ae_db_getParamMapOrgPtr(handle);

    const config::ae_ParamMap* current = instance->param_map;
    AE_LOG("[PIPE_NVRAM][%d] param:%d, pline:%d, key:sensor(0x%x)/app(%d)/action(%d)/flash(%d)/project(%d)/"
           "feature(%d/%d/%d)/custom(%d)/mode(%d)/fps(%d)/module(%d)/feature2(%d)\n",
           instance->instance_id, current ? current->ae_group_ParamID : 0, current ? current->ae_grouppline_ParamID : 0,
           key[0], key[1], key[2], key[3], key[4], key[5], key[6], key[7], key[8], key[9], key[10], key[11], key[12]);
    // Failure is only logged; pipe_main tests the records again before it lets the tuning be read.
    if (!is_pipe_param_valid(instance)) {
        AE_LOG("[load_db_param] load param failed, handle:0x%08x, key:(%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d)\n",
               ae_log_ptr32(handle), request.db_SensorIDAE, request.db_AppIDAE, request.db_ActionIDAE,
               request.db_FlashIDAE, request.db_ProjectIDAE, request.db_FeatureIDAE, request.db_SensorFeatureIDAE,
               request.db_CustomFeatureIDAE, request.db_CustomIDAE, request.db_SensorModeIDAE, request.db_FPSIDAE,
               request.db_CameraModuleIDAE, request.db_CustomFeature2IDAE);
    }
}

bool is_pipe_param_valid(const ae_pipe_data* instance) {
    return instance->group_param && instance->grouppline_param;
}
