/*
 * Keeps one database handle per device and ties it to the device's Main data. Attaching gets the
 * handle from the table, reset or newly allocated, and stores it in Main with its row, or null for
 * both.
 */
#include "af_db_handles.h"

#include "af_core.h"
#include "af_db_DBHandle.h"
#include "af_main.h"
#include "af_slot.h"

namespace {

af_db_DBHandle* g_handles[kAfDeviceCount];

// Load flags of the handles the core opens.
constexpr uint64_t kLoadFlags = 1;

}  // namespace

int32_t afc_getDBHandle(int32_t skip, uint32_t device, af_db_DBHandle** out, const dbHandleConfig* config) {
    if (device >= kAfDeviceCount || !out) return 2;
    if (skip) {
        *out = nullptr;
        return 0;
    }
    int32_t result = 0;
    if (g_handles[device]) {
        result = af_db_reset(g_handles[device]);
    } else {
        result = af_db_allocateDBHandleFromConfig(&g_handles[device], config);
    }
    *out = g_handles[device];
    return result;
}

int32_t af_core_AttachDatabase(const af_Device& dev, const af_CreateInfo* info) {
    const dbHandleConfig config = {info ? info->map_db_path : nullptr, info ? info->param_db_path : nullptr, kLoadFlags};
    af_db_DBHandle* handle = nullptr;
    const int32_t result = afc_getDBHandle(0, dev.id, &handle, &config);
    if (af_Main_Data* main = dev.main) {
        main->db.handle = handle;
        main->db.row = handle ? af_db_getParamMapOrgPtr(handle) : nullptr;
    }
    return result;
}

void af_core_DetachDatabase(const af_Device& dev) {
    // Clears only Main's reference: the handle stays in g_handles, so the next attach resets it
    // and does not use the paths it is given.
    if (af_Main_Data* main = dev.main) main->db.handle = nullptr;
}
