// The operations of the three database handles, listed once.
//
// Each module's handle (ae_db_DBHandle, awb_db_DBHandle, af_db_DBHandle) offers the generic
// operations of db_HandleCore.h under its own prefix: ae_db_reset, awb_db_reset, af_db_reset.
// The modules' callers know these names and signatures, so they are fixed; which module has
// which operation, and what each one calls, is this one list, so that the three cannot drift.
//
// X(operation, in ae, in awb, in af, result, parameters, body), H being the handle type. Each
// operation is the generic one over H; what the generic one does is documented there.
//
//   allocateDBHandleFromConfig  creates the handle into *handlePtr (which must be null); null
//                               paths take the defaults under the install root. InvalidParam and
//                               no handle for a failed precondition or a missing file; otherwise
//                               the handle is made and the result is 0 or the layer's error code
//                               of a failing open or first query
//   allocateDBHandleDefault     the same with both default paths and flags 0
//   deallocateDBHandle          closes both databases, frees the handle, sets *handlePtr to null
//   reset                       both keys to -1, so the next loadData does the full lookup;
//                               connections, rules and caches stay
//   loadAllData{Key,Map,Param}  whole-table reads into the row caches: the key tables, the
//                               parameter map, the group tables
//   getSqlHandle{Map,Param}     the connections (null when not opened or for a null handle, no line)
//   getDateModified             the parameter database's modification date, asked until it gives
//                               one and then kept ("" without that database, null for no handle)
//   loadData                    loads the parameter set of a scenario key (its key ids are read)
//                               and hands out the group records' addresses; an unchanged key
//                               returns at once without handing out. Success whatever the lookups
//                               found: their failures are logged
//   updateDBKeyInfo             one key id to its module id, recorded in the current key
//   updateParamMap              chooses the parameter-set ids of the module ids (rules, or the
//                               parameter-map row)
//   loadParamMapByCondition     reads one parameter-map row by the row record's module ids (id 0)
//                               or by its row id
//   updateData                  loads the group records by the parameter-map row's ids and hands
//                               out their addresses
//   loadDataFromParamID         loads the sets that all fields of paramMap name (it may be the
//                               handle's own current key)
//   getParamMapOrgPtr           the current key: the caller's key ids and the chosen set ids
//   isParamIDChanged,           0 when the last load left the parameter-set ids as they were,
//   compareParamID              else 1 or -1 (white balance has the second name)
//   getSubmoduleInfo            always null: nothing fills the submodule information
//   setCacheSize{Key,Map,Param,ParamMapCreator}   cache limits, each where the handle's mode
//                               leaves that cache to it; the rule-result limit always (0: off)
//   clearCache, clearCacheParamAll, clearCacheParamMapCreator   empty those caches likewise
//   clearCacheParam             drops one cached set of the group that a submodule index names
//
// The group records are handed out as the module's slot record (auto exposure, white balance)
// or, for the one auto-focus group, as a plain record pointer (H::HandOut). White balance takes
// its submodule indexes unsigned (H::SubmoduleIndex); an index beyond INT32_MAX turns negative
// and fails or names nothing like any other stray index.
#pragma once

#include <cstdint>

#include "db_HandleCore.h"

#define DB_HANDLE_OPERATIONS(X, H)                                                                  \
    X(allocateDBHandleFromConfig, 1, 1, 1, int32_t,                                                \
      (H** handlePtr, const dbHandleConfig* dbHandleConfig),                                        \
      db_allocateDBHandleFromConfig(handlePtr, dbHandleConfig))                                     \
    X(allocateDBHandleDefault, 1, 1, 0, int32_t, (H** handlePtr), db_allocateDBHandleDefault(handlePtr)) \
    X(deallocateDBHandle, 1, 1, 1, int32_t, (H** handlePtr), db_deallocateDBHandle(handlePtr))      \
    X(reset, 1, 1, 1, int32_t, (H* handle), db_reset(handle))                                       \
    X(loadAllDataKey, 1, 1, 1, int32_t, (H* handle), db_loadAllDataKey(handle))                     \
    X(loadAllDataMap, 1, 1, 1, int32_t, (H* handle), db_loadAllDataMap(handle))                     \
    X(loadAllDataParam, 1, 1, 1, int32_t, (H* handle), db_loadAllDataParam(handle))                 \
    X(getSqlHandleMap, 1, 0, 0, vaultrix::SQLHandle*, (H* handle), handle ? handle->sqlHandleMap : nullptr) \
    X(getSqlHandleParam, 1, 0, 0, vaultrix::SQLHandle*, (H* handle),                               \
      handle ? handle->sqlHandleParam : nullptr)                                                    \
    X(getDateModified, 1, 1, 1, const char*, (H* handle), db_getDateModified(handle))               \
    X(loadData, 1, 1, 1, int32_t,                                                                  \
      (H* handle, const H::ParamMap* paramMap, H::HandOut allParamPtr),                             \
      db_handOut(handle, allParamPtr, [&](auto* slots) { return db_loadData(handle, paramMap, slots); })) \
    X(updateDBKeyInfo, 1, 1, 1, int32_t, (H* handle, dbKeyInfo* dbKeyInfo),                       \
      db_updateDBKeyInfo(handle, dbKeyInfo))                                                        \
    X(updateParamMap, 1, 1, 1, int32_t, (H* handle, const H::ParamMap* paramMap),                  \
      db_updateParamMap(handle, paramMap))                                                          \
    X(loadParamMapByCondition, 1, 1, 0, void,                                                      \
      (vaultrix::SQLHandle* sqlHandleMap, vaultrix::DataHandle<H::ParamMap>* table, int32_t id),    \
      db_loadParamMapByCondition(sqlHandleMap, table, id))                                          \
    X(updateData, 1, 1, 1, int32_t, (H* handle, H::HandOut allParamPtr),                           \
      db_handOut(handle, allParamPtr, [&](auto* slots) { return db_updateData(handle, slots); }))   \
    X(loadDataFromParamID, 1, 1, 1, int32_t,                                                       \
      (H* handle, const H::ParamMap* paramMap, H::HandOut allParamPtr),                             \
      db_handOut(handle, allParamPtr,                                                               \
                 [&](auto* slots) { return db_loadDataFromParamID(handle, paramMap, slots); }))     \
    X(getParamMapOrgPtr, 1, 1, 1, H::ParamMap*, (H* handle), db_getParamMapOrgPtr(handle))          \
    X(isParamIDChanged, 1, 0, 1, int32_t, (H* handle), db_isParamIDChanged(handle))                 \
    X(compareParamID, 0, 1, 0, int32_t, (H* handle), db_isParamIDChanged(handle))                   \
    X(getSubmoduleInfo, 1, 1, 1, dbSubmoduleInfo*, (H* handle, H::SubmoduleIndex submoduleIndex),  \
      db_getSubmoduleInfo(handle, static_cast<int32_t>(submoduleIndex)))                            \
    X(setCacheSizeKey, 1, 1, 1, int32_t, (H* handle, int32_t size), db_setCacheSizeKey(handle, size)) \
    X(setCacheSizeMap, 1, 1, 1, int32_t, (H* handle, int32_t size), db_setCacheSizeMap(handle, size)) \
    X(setCacheSizeParam, 1, 1, 1, int32_t, (H* handle, int32_t size),                             \
      db_setCacheSizeParam(handle, size))                                                           \
    X(setCacheSizeParamMapCreator, 1, 1, 1, int32_t, (H* handle, int32_t size),                   \
      db_setCacheSizeParamMapCreator(handle, size))                                                 \
    X(clearCache, 1, 1, 1, int32_t, (H* handle), db_clearCache(handle))                             \
    X(clearCacheParamAll, 1, 0, 1, int32_t, (H* handle), db_clearCacheParamAll(handle))             \
    X(clearCacheParamMapCreator, 1, 1, 1, int32_t, (H* handle), db_clearCacheParamMapCreator(handle)) \
    X(clearCacheParam, 1, 1, 1, int32_t, (H* handle, H::SubmoduleIndex submoduleIndex, int32_t id), \
      db_clearCacheParam(handle, static_cast<int32_t>(submoduleIndex), id))

// Which column of the list a module reads.
#define DB_OPERATION_IN_ae(inAe, inAwb, inAf) inAe
#define DB_OPERATION_IN_awb(inAe, inAwb, inAf) inAwb
#define DB_OPERATION_IN_af(inAe, inAwb, inAf) inAf
#define DB_OPERATION_WHEN_1(...) __VA_ARGS__
#define DB_OPERATION_WHEN_0(...)
#define DB_OPERATION_WHEN_(flag, ...) DB_OPERATION_WHEN_##flag(__VA_ARGS__)
#define DB_OPERATION_WHEN(flag, ...) DB_OPERATION_WHEN_(flag, __VA_ARGS__)

// Declares module M's operations (M: ae, awb or af; its handle type is M_db_DBHandle).
#define DB_DECLARE_HANDLE_OPERATIONS(M)                                                             \
    DB_HANDLE_OPERATIONS(DB_DECLARE_OPERATION_##M, M##_db_DBHandle)
// Defines them, each as its generic operation.
#define DB_DEFINE_HANDLE_OPERATIONS(M)                                                              \
    DB_HANDLE_OPERATIONS(DB_DEFINE_OPERATION_##M, M##_db_DBHandle)

#define DB_DECLARE_OPERATION_(M, name, inAe, inAwb, inAf, result, parameters, body)                       \
    DB_OPERATION_WHEN(DB_OPERATION_IN_##M(inAe, inAwb, inAf), result M##_db_##name parameters;)
#define DB_DEFINE_OPERATION_(M, name, inAe, inAwb, inAf, result, parameters, body)                        \
    DB_OPERATION_WHEN(DB_OPERATION_IN_##M(inAe, inAwb, inAf), result M##_db_##name parameters { return body; })

#define DB_DECLARE_OPERATION_ae(...) DB_DECLARE_OPERATION_(ae, __VA_ARGS__)
#define DB_DECLARE_OPERATION_awb(...) DB_DECLARE_OPERATION_(awb, __VA_ARGS__)
#define DB_DECLARE_OPERATION_af(...) DB_DECLARE_OPERATION_(af, __VA_ARGS__)
#define DB_DEFINE_OPERATION_ae(...) DB_DEFINE_OPERATION_(ae, __VA_ARGS__)
#define DB_DEFINE_OPERATION_awb(...) DB_DEFINE_OPERATION_(awb, __VA_ARGS__)
#define DB_DEFINE_OPERATION_af(...) DB_DEFINE_OPERATION_(af, __VA_ARGS__)
