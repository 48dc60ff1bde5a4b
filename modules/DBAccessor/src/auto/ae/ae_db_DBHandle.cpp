// The auto-exposure handle's operations: each one the generic operation over ae_db_DBHandle.
#include "ae_db_DBHandle.h"

int32_t ae_db_allocateDBHandleFromConfig(ae_db_DBHandle** handlePtr, const dbHandleConfig* dbHandleConfig) {
    return db_allocateDBHandleFromConfig(handlePtr, dbHandleConfig);
}

int32_t ae_db_allocateDBHandleDefault(ae_db_DBHandle** handlePtr) {
    return db_allocateDBHandleDefault(handlePtr);
}

int32_t ae_db_deallocateDBHandle(ae_db_DBHandle** handlePtr) {
    return db_deallocateDBHandle(handlePtr);
}

int32_t ae_db_reset(ae_db_DBHandle* handle) {
    return db_reset(handle);
}

int32_t ae_db_loadAllDataKey(ae_db_DBHandle* handle) {
    return db_loadAllDataKey(handle);
}

int32_t ae_db_loadAllDataMap(ae_db_DBHandle* handle) {
    return db_loadAllDataMap(handle);
}

int32_t ae_db_loadAllDataParam(ae_db_DBHandle* handle) {
    return db_loadAllDataParam(handle);
}

vaultrix::SQLHandle* ae_db_getSqlHandleMap(ae_db_DBHandle* handle) {
    return handle ? handle->sqlHandleMap : nullptr;
}

vaultrix::SQLHandle* ae_db_getSqlHandleParam(ae_db_DBHandle* handle) {
    return handle ? handle->sqlHandleParam : nullptr;
}

const char* ae_db_getDateModified(ae_db_DBHandle* handle) {
    return db_getDateModified(handle);
}

int32_t ae_db_loadData(ae_db_DBHandle* handle, const config::ae_ParamMap* paramMap,
                       ae_db_AllParamPtr* allParamPtr) {
    return db_loadData(handle, paramMap, allParamPtr);
}

int32_t ae_db_updateDBKeyInfo(ae_db_DBHandle* handle, dbKeyInfo* dbKeyInfo) {
    return db_updateDBKeyInfo(handle, dbKeyInfo);
}

int32_t ae_db_updateParamMap(ae_db_DBHandle* handle, const config::ae_ParamMap* paramMap) {
    return db_updateParamMap(handle, paramMap);
}

void ae_db_loadParamMapByCondition(vaultrix::SQLHandle* sqlHandleMap,
                                   vaultrix::DataHandle<config::ae_ParamMap>* table, int32_t id) {
    if (sqlHandleMap && table) db_selectByCondition(sqlHandleMap, table, id);
}

int32_t ae_db_updateData(ae_db_DBHandle* handle, ae_db_AllParamPtr* allParamPtr) {
    return db_updateData(handle, allParamPtr);
}

int32_t ae_db_loadDataFromParamID(ae_db_DBHandle* handle, const config::ae_ParamMap* paramMap,
                                  ae_db_AllParamPtr* allParamPtr) {
    return db_loadDataFromParamID(handle, paramMap, allParamPtr);
}

config::ae_ParamMap* ae_db_getParamMapOrgPtr(ae_db_DBHandle* handle) {
    return db_getParamMapOrgPtr(handle);
}

int32_t ae_db_isParamIDChanged(ae_db_DBHandle* handle) {
    return db_isParamIDChanged(handle);
}

dbSubmoduleInfo* ae_db_getSubmoduleInfo(ae_db_DBHandle* handle, int32_t submoduleIndex) {
    return db_getSubmoduleInfo(handle, submoduleIndex);
}

int32_t ae_db_setCacheSizeKey(ae_db_DBHandle* handle, int32_t size) {
    return db_setCacheSizeKey(handle, size);
}

int32_t ae_db_setCacheSizeMap(ae_db_DBHandle* handle, int32_t size) {
    return db_setCacheSizeMap(handle, size);
}

int32_t ae_db_setCacheSizeParam(ae_db_DBHandle* handle, int32_t size) {
    return db_setCacheSizeParam(handle, size);
}

int32_t ae_db_setCacheSizeParamMapCreator(ae_db_DBHandle* handle, int32_t size) {
    return db_setCacheSizeParamMapCreator(handle, size);
}

int32_t ae_db_clearCache(ae_db_DBHandle* handle) {
    return db_clearCache(handle);
}

int32_t ae_db_clearCacheParamAll(ae_db_DBHandle* handle) {
    return db_clearCacheParamAll(handle);
}

int32_t ae_db_clearCacheParamMapCreator(ae_db_DBHandle* handle) {
    return db_clearCacheParamMapCreator(handle);
}

int32_t ae_db_clearCacheParam(ae_db_DBHandle* handle, int32_t submoduleIndex, int32_t id) {
    return db_clearCacheParam(handle, submoduleIndex, id);
}
