// The white-balance handle's operations: each one the generic operation over awb_db_DBHandle,
// but for the id offsets, which only this handle keeps.
#include "awb_db_DBHandle.h"

#include <algorithm>
#include <iterator>

DB_DEFINE_HANDLE_OPERATIONS(awb)

int32_t awb_db_getGroupLoadError(const awb_db_DBHandle* handle, int32_t group) {
    return db_getGroupLoadError(handle, group);
}

config::awb_ParamMap awb_db_addIdOffsets(const awb_db_DBHandle* handle, const config::awb_ParamMap* key) {
    config::awb_ParamMap result{};
    if (!handle || !key) return result;
    result = *key;
    // The record's fields in record order: the 11 key fields, then the two parameter-set ids.
    int32_t config::awb_ParamMap::* fields[awb_db_kNumOfKeys + 2];
    std::copy(std::begin(awb_db_keyFields), std::end(awb_db_keyFields), fields);
    std::copy(std::begin(awb_db_Schema::kIdFields), std::end(awb_db_Schema::kIdFields),
              fields + awb_db_kNumOfKeys);
    const size_t count = std::min(handle->idOffsets.size(), std::size(fields));
    for (size_t i = 0; i < count; ++i) {
        // Offsets come from the database: a sum beyond int32 wraps rather than overflow.
        int32_t& field = result.*fields[i];
        field = static_cast<int32_t>(static_cast<uint32_t>(field) + static_cast<uint32_t>(handle->idOffsets[i]));
    }
    return result;
}
