#include "ae_algo_data.h"

#include <stdlib.h>

#include "ae_log.h"

namespace {
constexpr int32_t kFreeKey = -1;
}  // namespace

ae_algo_data_table_t ae_algo_data_table = {
    {kFreeKey, kFreeKey, kFreeKey, kFreeKey, kFreeKey, kFreeKey, kFreeKey, kFreeKey, kFreeKey, kFreeKey},
    {},
};

namespace {

// The slot whose key is the id, or -1. Keys hold the id as a u32, so the comparison is on the
// u32 view; an id of 0xFFFFFFFF thus meets the first free slot.
int find_slot(uint32_t id) {
    for (int i = 0; i < AE_ALGO_SLOT_COUNT; ++i) {
        if (static_cast<uint32_t>(ae_algo_data_table.keys[i]) == id) return i;
    }
    return -1;
}

}  // namespace

ae_algo_data* algo_data_select(uint32_t id) {
    int slot = find_slot(id);
    if (slot >= 0) {
        if (ae_algo_data_table.data[slot]) return ae_algo_data_table.data[slot];
        AE_LOG("[algo_data_select][%d] Error, data pointer invalid, idx:%d\n", id, slot);
        return nullptr;
    }
    slot = find_slot(static_cast<uint32_t>(kFreeKey));
    if (slot < 0) return nullptr;  // ten sensors hold the slots

    ae_algo_data* data = ae_algo_data_table.data[slot];
    if (data) {
        AE_LOG("[algo_data_select][%d] Warning, data pointer exist, idx:%d\n", id, slot);
    } else {
        data = static_cast<ae_algo_data*>(calloc(1, sizeof(ae_algo_data)));
        // Without a block the slot stays free: a failed allocation must not use up a slot.
        if (!data) return nullptr;
        ae_algo_data_table.data[slot] = data;
    }
    ae_algo_data_table.keys[slot] = static_cast<int32_t>(id);
    data->sensor_id = id;
    return data;
}

ae_algo_data* algo_data_query(uint32_t id) {
    const int slot = find_slot(id);
    if (slot < 0) return nullptr;
    if (!ae_algo_data_table.data[slot]) {
        AE_LOG("[algo_data_query][%d] Error, data pointer invalid, idx:%d\n", id, slot);
    }
    return ae_algo_data_table.data[slot];
}

void algo_data_unselect(uint32_t id) {
    const int slot = find_slot(id);
    if (slot < 0) return;
    ae_algo_data_table.keys[slot] = kFreeKey;
    if (!ae_algo_data_table.data[slot]) {
        AE_LOG("[algo_data_unselect][%d] Warning, data pointer unexist, idx:%d\n", id, slot);
        return;
    }
    free(ae_algo_data_table.data[slot]);
    ae_algo_data_table.data[slot] = nullptr;
}

void algo_data_show(void) {
    for (int i = 0; i < AE_ALGO_SLOT_COUNT; ++i) {
        if (ae_algo_data_table.keys[i] == kFreeKey) continue;
        AE_LOG("[algo_data_show] no:%d, key:%d\n", i, ae_algo_data_table.keys[i]);
    }
}
