// The white-balance handle's operations: each one the generic operation over awb_db_DBHandle,
// but for the id offsets, which only this handle keeps.
#include "awb_db_DBHandle.h"

#include <algorithm>
#include <iterator>

int32_t awb_db_allocateDBHandleFromConfig(awb_db_DBHandle** handlePtr, const dbHandleConfig* dbHandleConfig) {
    return db_allocateDBHandleFromConfig(handlePtr, dbHandleConfig);
}

int32_t awb_db_allocateDBHandleDefault(awb_db_DBHandle** handlePtr) {
    return db_allocateDBHandleDefault(handlePtr);
}

int32_t awb_db_deallocateDBHandle(awb_db_DBHandle** handlePtr) {
    return db_deallocateDBHandle(handlePtr);
}

int32_t awb_db_reset(awb_db_DBHandle* handle) {
    return db_reset(handle);
}

int32_t awb_db_loadAllDataKey(awb_db_DBHandle* handle) {
    return db_loadAllDataKey(handle);
}

int32_t awb_db_loadAllDataMap(awb_db_DBHandle* handle) {
    return db_loadAllDataMap(handle);
}

int32_t awb_db_loadAllDataParam(awb_db_DBHandle* handle) {
    return db_loadAllDataParam(handle);
}

const char* awb_db_getDateModified(awb_db_DBHandle* handle) {
    return db_getDateModified(handle);
}

int32_t awb_db_loadData(awb_db_DBHandle* handle, const config::awb_ParamMap* paramMap,
                        awb_db_AllParamPtr* allParamPtr) {
    return db_loadData(handle, paramMap, allParamPtr);
}

int32_t awb_db_updateDBKeyInfo(awb_db_DBHandle* handle, dbKeyInfo* dbKeyInfo) {
    return db_updateDBKeyInfo(handle, dbKeyInfo);
}

int32_t awb_db_updateParamMap(awb_db_DBHandle* handle, const config::awb_ParamMap* paramMap) {
    return db_updateParamMap(handle, paramMap);
}

void awb_db_loadParamMapByCondition(vaultrix::SQLHandle* sqlHandleMap,
                                    vaultrix::DataHandle<config::awb_ParamMap>* table, int32_t id) {
    if (sqlHandleMap && table) db_selectByCondition(sqlHandleMap, table, id);
}

int32_t awb_db_updateData(awb_db_DBHandle* handle, awb_db_AllParamPtr* allParamPtr) {
    return db_updateData(handle, allParamPtr);
}

int32_t awb_db_loadDataFromParamID(awb_db_DBHandle* handle, const config::awb_ParamMap* paramMap,
                                   awb_db_AllParamPtr* allParamPtr) {
    return db_loadDataFromParamID(handle, paramMap, allParamPtr);
}

config::awb_ParamMap* awb_db_getParamMapOrgPtr(awb_db_DBHandle* handle) {
    return db_getParamMapOrgPtr(handle);
}

int32_t awb_db_compareParamID(awb_db_DBHandle* handle) {
    return db_isParamIDChanged(handle);
}

// An index beyond INT32_MAX turns negative here and fails the index check like any other.
dbSubmoduleInfo* awb_db_getSubmoduleInfo(awb_db_DBHandle* handle, uint32_t submoduleIndex) {
    return db_getSubmoduleInfo(handle, static_cast<int32_t>(submoduleIndex));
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

int32_t awb_db_setCacheSizeKey(awb_db_DBHandle* handle, int32_t size) {
    return db_setCacheSizeKey(handle, size);
}

int32_t awb_db_setCacheSizeMap(awb_db_DBHandle* handle, int32_t size) {
    return db_setCacheSizeMap(handle, size);
}

int32_t awb_db_setCacheSizeParam(awb_db_DBHandle* handle, int32_t size) {
    return db_setCacheSizeParam(handle, size);
}

int32_t awb_db_setCacheSizeParamMapCreator(awb_db_DBHandle* handle, int32_t size) {
    return db_setCacheSizeParamMapCreator(handle, size);
}

int32_t awb_db_clearCache(awb_db_DBHandle* handle) {
    return db_clearCache(handle);
}

int32_t awb_db_clearCacheParamMapCreator(awb_db_DBHandle* handle) {
    return db_clearCacheParamMapCreator(handle);
}

// An index beyond INT32_MAX turns negative here and names no group, like any other stray index.
int32_t awb_db_clearCacheParam(awb_db_DBHandle* handle, uint32_t submoduleIndex, int32_t paramId) {
    return db_clearCacheParam(handle, static_cast<int32_t>(submoduleIndex), paramId);
}
