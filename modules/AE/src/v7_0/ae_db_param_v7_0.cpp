/*
 * Ties an instance to a tuning database and brings its parameters in. The database handles sit in
 * a table indexed by sensor id, so instances with the same id share one. Binding comes first; a
 * load then passes the scenario key to the bound handle and stores the resulting record pointers
 * in the instance, or takes default records when no handle is bound. The exposure line anchors and
 * the version log are drawn from the tuning afterwards. Unbinding clears the instance's pointer
 * but leaves the table slot filled for the next bind.
 */
#include "ae_db_param_v7_0.h"

#include "ae_algo_data.h"
#include "ae_db_DBHandle.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_info_log_v7_0.h"
#include "ae_log.h"
#include "ae_state_v7_0.h"

// load_db_param hands its key array to the accessor unconverted, so a differing key count must
// stop the build.
static_assert(ae_db_kNumOfKeys == AE_KEY_ID_COUNT, "the scenario key is the accessor's key");

ae_db_DBHandle* ae_db_handle_table[AE_DB_HANDLE_COUNT] = {};

namespace {

// Null and empty text both count as no path.
bool has_text(const char* text) { return text && text[0] != '\0'; }

// A path as the log prints it: a host may pass none.
const char* printable(const char* text) { return text ? text : "(null)"; }

uint32_t at_most(uint32_t value, uint32_t limit) { return value < limit ? value : limit; }

}  // namespace

// Returns 0 when a handle is already bound, -1 for a sensor id outside the table, otherwise the
// result of the reset or allocation.
int init_ae_db_param(ae_algo_data* instance, const char* map_path, const char* param_path) {
    // A bound instance keeps its handle and ignores new paths until reset_ae_db_param clears the
    // pointer.
    if (instance->db_handle) return 0;
    const uint32_t id = instance->sensor_id;
    if (id >= AE_DB_HANDLE_COUNT) {
        AE_LOG("[init_ae_db_param] idx error:%d\n", id);
        return -1;
    }
    // Paths come as a pair: one path alone would mix a host database with a default one.
    dbHandleConfig config = {nullptr, nullptr, dbLoad_Lazy};
    if (has_text(map_path) && has_text(param_path)) {
        config.dbPathMap = map_path;
        config.dbPathParam = param_path;
    }
    ae_db_DBHandle** slot = &ae_db_handle_table[id];
    // The paths matter only while the slot is empty. A filled slot is reset through its handle
    // alone, without config.
    const int32_t result = *slot ? ae_db_reset(*slot) : ae_db_allocateDBHandleFromConfig(slot, &config);
    AE_LOG("[init_ae_db_param][%d] allocate db by map path:%s, param path:%s\n", id, printable(map_path),
           printable(param_path));
    instance->db_handle = *slot;
    // A refused allocation leaves no handle: nothing to ask for a key.
    instance->param_map = *slot ? ae_db_getParamMapOrgPtr(*slot) : nullptr;
    return result;
}

// The key must hold 13 values, as the parameter log reads key[0] to key[12]. Without a handle the
// key is not read at all.
void load_db_param(ae_algo_data* instance, const int32_t* key) {
    ae_db_DBHandle* handle = instance->db_handle;
    if (!handle) {
        instance->group_param = ae_default_group_of(instance);
        instance->grouppline_param = ae_default_pline_of(instance);
        AE_LOG("[load_db_param] warning, load default parameter\n");
        return;
    }
    // The current pointers go in with the request, so a field the loader leaves alone comes back
    // unchanged.
    ae_db_AllParamPtr records = {instance->group_param, instance->grouppline_param};
    const config::ae_ParamMap request = ae_db_loadKeyIds(handle, key, &records);
    instance->group_param = records.group;
    instance->grouppline_param = records.grouppline;
    instance->param_map = ae_db_getParamMapOrgPtr(handle);

    if (ae_log_mask & AE_LOG_PARAM) {
        const config::ae_ParamMap* current = instance->param_map;
        set_log_line_prefix(&ae_prefixed_log_line, "[AE_NVRAM][%d] ", instance->sensor_id);
        append_prefixed_log_line(
            &ae_prefixed_log_line,
            "param:%d, pline:%d, key:sensor(0x%x)/app(%d)/action(%d)/flash(%d)/project(%d)/feature(%d/%d/%d)/"
            "custom(%d)/mode(%d)/fps(%d)/module(%d)/custom2(%d)\n",
            current ? current->ae_group_ParamID : 0, current ? current->ae_grouppline_ParamID : 0, key[0], key[1],
            key[2], key[3], key[4], key[5], key[6], key[7], key[8], key[9], key[10], key[11], key[12]);
        flush_prefixed_log_line(&ae_prefixed_log_line);
    }
    // This line prints the 12 ids the loader returned in request, while the log above prints the
    // 13 raw key values.
    if (!instance->group_param || !instance->grouppline_param) {
        AE_LOG("[load_db_param] load param failed, handle:0x%08x, key:(%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d)\n",
               ae_log_ptr32(handle), request.db_SensorIDAE, request.db_AppIDAE, request.db_ActionIDAE,
               request.db_FlashIDAE, request.db_ProjectIDAE, request.db_FeatureIDAE, request.db_SensorFeatureIDAE,
               request.db_CustomFeatureIDAE, request.db_CustomIDAE, request.db_SensorModeIDAE, request.db_FPSIDAE,
               request.db_CameraModuleIDAE);
    }
}

// Fills the first anchor_cnt entries; later entries keep what the caller had in them.
void load_db_pline(ae_algo_data* instance, ae_pline_anchor_table* anchors) {
    const config::ae_grouppline_Param* tuning = ae_tuning_pline_v7_0(instance);
    const uint32_t n = at_most(tuning->pline.anchor_cnt, AE_PLINE_ANCHOR_MAX);
    // The prior count serves only the mismatch warning; the number of anchors copied depends on n
    // alone.
    const uint32_t m = at_most(tuning->prior.cnt, ae_kPriorEntryCount);
    if (n != m) AE_LOG("[%s] warning, pline/prior para mismatch, cnt:%d/%d\n", "load_db_pline", n, m);
    anchors->anchor_cnt = n;
    for (uint32_t i = 0; i < n; ++i) {
        const ae_pline_anchor_Param& from = tuning->pline.anchor[i];
        ae_pline_anchor& to = anchors->anchor[i];
        // Microseconds become nanoseconds: 30,000 turns into 30,000,000. The cast comes before the
        // multiplication because a 32-bit product would wrap above 4,294,967 us, so 5 seconds
        // would already be too long.
        to.exp_max = static_cast<uint64_t>(from.exp_max_us) * 1000u;
        to.exp_min = static_cast<uint64_t>(from.exp_min_us) * 1000u;
        to.iso_max = from.iso_max;
        to.iso_min = from.iso_min;
        // Read whatever the prior count: missing priorities are the table's zeros.
        to.prior = tuning->prior.prior[i];
        AE_LOGI("[load_db_pline] anchor[%d]: exp:%d/%d, iso_ratio:%d/%d, prior:%d\n", i,
                static_cast<int32_t>(to.exp_min), static_cast<int32_t>(to.exp_max), to.iso_min, to.iso_max, to.prior);
    }
    // Iris entries are only logged here; none of them reaches the anchors.
    const uint32_t irises = at_most(tuning->iris.cnt, ae_kIrisEntryCount);
    for (uint32_t i = 0; i < irises; ++i) {
        const ae_iris_entry_Param& entry = tuning->iris.entry[i];
        AE_LOGI("[load_db_pline] iris[%d]: iris:%d, ev_start:%d, ev_end:%d\n", i, entry.iris, entry.ev_start,
                entry.ev_end);
    }
}

void print_nvram_param_v7_0(ae_algo_data* instance) {
    if (ae_log_mask & AE_LOG_PARAM) {
        const config::ae_group_Param* group = ae_tuning_group_v7_0(instance);
        const config::ae_grouppline_Param* pline = ae_tuning_pline_v7_0(instance);
        set_log_line_prefix(&ae_prefixed_log_line, "[AE_NVRAM][%d] ", instance->sensor_id);
        append_prefixed_log_line(&ae_prefixed_log_line,
                                 "flow_ver:%d,meter_ver:%d,face_ver:%d,smooth_ver:%d,sync_ver:%d,hdr_ver:%d,rsv_ver:%d,"
                                 "pline_ver:%d,iris_ver:%d,prior_ver:%d,mshot_ver:%d\n",
                                 group->flow.ver[0], group->meter.ver[0], group->face.ver[0], group->smooth.ver[0],
                                 group->sync.ver[0], group->hdr.ver[0], group->rsv.ver[0], pline->pline.ver,
                                 pline->iris.ver, pline->prior.ver, group->mshot.ver);
        flush_prefixed_log_line(&ae_prefixed_log_line);
    }
    // The tool property is checked outside the log mask, so this print is requested even when the
    // version line is off.
    if (instance->props[AE_PROP_AUTOTESTTOOL].current != 0) print_cat_param_info(instance);
}

// Clears only the instance's handle pointer; the record pointers and param_map keep their values.
// The next init_ae_db_param then gets past its early return and resets the shared handle.
int reset_ae_db_param(ae_algo_data* instance) {
    if (instance->sensor_id < AE_DB_HANDLE_COUNT) {
        instance->db_handle = nullptr;
        AE_LOG_IF(AE_LOG_DB_PARAM, "[reset_ae_db_param][%d] reset db handle\n", instance->sensor_id);
    }
    return 0;
}
