// The auto-focus handle's operations: each one the generic operation over af_db_DBHandle.
#include "af_db_DBHandle.h"

namespace {

// The generic load writes through a slot record; the callers keep one record pointer, which is
// written only when the load hands an address out.
template <class Load>
int32_t handOut(config::af_group_Param** allParamPtr, Load load) {
    af_db_AllParamPtr slots{nullptr};
    const int32_t result = load(allParamPtr ? &slots : nullptr);
    if (slots.group) *allParamPtr = slots.group;
    return result;
}

}  // namespace

int32_t af_db_allocateDBHandleFromConfig(af_db_DBHandle** handlePtr, const dbHandleConfig* dbHandleConfig) {
    return db_allocateDBHandleFromConfig(handlePtr, dbHandleConfig);
}

int32_t af_db_deallocateDBHandle(af_db_DBHandle** handlePtr) {
    return db_deallocateDBHandle(handlePtr);
}

int32_t af_db_reset(af_db_DBHandle* handle) {
    return db_reset(handle);
}

int32_t af_db_loadAllDataKey(af_db_DBHandle* handle) {
    return db_loadAllDataKey(handle);
}

int32_t af_db_loadAllDataMap(af_db_DBHandle* handle) {
    return db_loadAllDataMap(handle);
}

int32_t af_db_loadAllDataParam(af_db_DBHandle* handle) {
    return db_loadAllDataParam(handle);
}

const char* af_db_getDateModified(af_db_DBHandle* handle) {
    return db_getDateModified(handle);
}

int32_t af_db_loadData(af_db_DBHandle* handle, const config::af_ParamMap* paramMap,
                       config::af_group_Param** allParamPtr) {
    return handOut(allParamPtr, [&](af_db_AllParamPtr* slots) {
        return db_loadData(handle, paramMap, slots);
    });
}

int32_t af_db_updateDBKeyInfo(af_db_DBHandle* handle, dbKeyInfo* dbKeyInfo) {
    return db_updateDBKeyInfo(handle, dbKeyInfo);
}

int32_t af_db_updateParamMap(af_db_DBHandle* handle, const config::af_ParamMap* paramMap) {
    return db_updateParamMap(handle, paramMap);
}

int32_t af_db_updateData(af_db_DBHandle* handle, config::af_group_Param** allParamPtr) {
    return handOut(allParamPtr, [&](af_db_AllParamPtr* slots) {
        return db_updateData(handle, slots);
    });
}

int32_t af_db_loadDataFromParamID(af_db_DBHandle* handle, const config::af_ParamMap* paramMap,
                                  config::af_group_Param** allParamPtr) {
    return handOut(allParamPtr, [&](af_db_AllParamPtr* slots) {
        return db_loadDataFromParamID(handle, paramMap, slots);
    });
}

config::af_ParamMap* af_db_getParamMapOrgPtr(af_db_DBHandle* handle) {
    return db_getParamMapOrgPtr(handle);
}

int32_t af_db_isParamIDChanged(af_db_DBHandle* handle) {
    return db_isParamIDChanged(handle);
}

dbSubmoduleInfo* af_db_getSubmoduleInfo(af_db_DBHandle* handle, int32_t submoduleIndex) {
    return db_getSubmoduleInfo(handle, submoduleIndex);
}

int32_t af_db_setCacheSizeKey(af_db_DBHandle* handle, int32_t size) {
    return db_setCacheSizeKey(handle, size);
}

int32_t af_db_setCacheSizeMap(af_db_DBHandle* handle, int32_t size) {
    return db_setCacheSizeMap(handle, size);
}

int32_t af_db_setCacheSizeParam(af_db_DBHandle* handle, int32_t size) {
    return db_setCacheSizeParam(handle, size);
}

int32_t af_db_setCacheSizeParamMapCreator(af_db_DBHandle* handle, int32_t size) {
    return db_setCacheSizeParamMapCreator(handle, size);
}

int32_t af_db_clearCache(af_db_DBHandle* handle) {
    return db_clearCache(handle);
}

int32_t af_db_clearCacheParamAll(af_db_DBHandle* handle) {
    return db_clearCacheParamAll(handle);
}

int32_t af_db_clearCacheParamMapCreator(af_db_DBHandle* handle) {
    return db_clearCacheParamMapCreator(handle);
}

int32_t af_db_clearCacheParam(af_db_DBHandle* handle, int32_t submoduleIndex, int32_t id) {
    return db_clearCacheParam(handle, submoduleIndex, id);
}
