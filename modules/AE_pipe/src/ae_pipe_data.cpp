#include "ae_pipe_data.h"

#include <stdlib.h>

#include "ae_log.h"
#include "ae_pipe_property.h"

namespace {
constexpr int32_t kFreeKey = -1;

int find_slot(int32_t key) {
    for (int i = 0; i < AE_PIPE_SLOT_COUNT; ++i) {
        if (ae_pipe_data_table.keys[i] == key) return i;
    }
    return -1;
}

// The first check of a lookup: the record of a known id; a known id whose slot lost its record is reported
// under the caller's name.
bool lookup(int32_t id, const char* caller, ae_pipe_data** found) {
    const int slot = find_slot(id);
    if (slot < 0) return false;
    *found = ae_pipe_data_table.data[slot];
    if (!*found) AE_LOG("[%s][%d] Error, data pointer invalid, idx:%d\n", caller, id, slot);
    return true;
}

}  // namespace

ae_pipe_data_table_t ae_pipe_data_table = {
    {kFreeKey, kFreeKey, kFreeKey, kFreeKey, kFreeKey, kFreeKey, kFreeKey, kFreeKey, kFreeKey, kFreeKey},
    {},
    {},
};

ae_pipe_data* pipe_data_select(int32_t id) {
    ae_pipe_data* data = nullptr;
    if (lookup(id, "pipe_data_select", &data)) return data;
    const int slot = find_slot(kFreeKey);
    if (slot < 0) return nullptr;  // ten ids hold the slots
    ae_pipe_data_table.keys[slot] = id;
    data = ae_pipe_data_table.data[slot];
    if (data) {
        AE_LOG("[%s][%d] Warning, data pointer exist, idx:%d\n", "pipe_data_select", id, slot);
    } else {
        data = static_cast<ae_pipe_data*>(calloc(1, sizeof(ae_pipe_data)));
        if (!data) {
            // Without a record the slot stays free: a failed allocation must not use up a slot.
            ae_pipe_data_table.keys[slot] = kFreeKey;
            return nullptr;
        }
        reset_pipe_property_pairs(data);
        ae_pipe_data_table.data[slot] = data;
    }
    data->instance_id = id;
    return data;
}

ae_pipe_data* pipe_data_query(int32_t id) {
    ae_pipe_data* data = nullptr;
    lookup(id, "pipe_data_query", &data);
    return data;
}

void pipe_data_unselect(int32_t id) {
    const int slot = find_slot(id);
    if (slot < 0) return;
    ae_pipe_data_table.keys[slot] = kFreeKey;
    if (!ae_pipe_data_table.data[slot]) {
        AE_LOG("[%s][%d] Warning, data pointer unexist, idx:%d\n", "pipe_data_unselect", id, slot);
        return;
    }
    free(ae_pipe_data_table.data[slot]);
    ae_pipe_data_table.data[slot] = nullptr;
}

void pipe_data_show(void) {
    for (int i = 0; i < AE_PIPE_SLOT_COUNT; ++i) {
        if (ae_pipe_data_table.keys[i] == kFreeKey) continue;
        AE_LOG("[%s] no:%d, key:%d\n", "pipe_data_show", i, ae_pipe_data_table.keys[i]);
    }
}
