// The auto-focus database handle: the auto-focus library's connection to its tuning. One
// instance of the generic handle (db_HandleCore.h) over the auto-focus schema: 9 key tables,
// "af_ParamMap" and "af_ParamMapCreator" in the map database, and the group table
// "af_group_Param" in the auto-focus parameter database.
//
// Where it differs from the other modules' handles, the description below says so: its
// precondition lines carry fixed line numbers, and a key that no rule matches selects set 0.
//
// Every operation tests its pointer arguments first and returns InvalidParam with the
// accessor's precondition line when one fails; everything else returns a dbResult (allocation
// may return the layer's own error code, see db_allocateDBHandleFromConfig).
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "af_db_Schema.h"
#include "af_param_Glue.h"
#include "af_param_Records.h"
#include "db_HandleCore.h"
#include "db_Types.h"

// Where the generic load writes the group record's address; the operations below hand it out
// as a plain record pointer.
struct af_db_AllParamPtr {
    config::af_group_Param* group;
};

// What the generic handle needs to know of the auto-focus schema.
struct af_db_Schema {
    static constexpr const char* kPrefix = "af_db_";
    static constexpr const char* kSuffix = af_db_kModuleSuffix;
    static constexpr const char* kSourcePath = "modules/DBAccessor/src/auto/af/af_db_DBHandle";
    static constexpr const char* kDefaultParamPath = "/DataSet/Vaultrix/db/af/ParameterDB_af.db";

    using KeyTables = af_db_KeyTables;
    static constexpr const auto& kKeyTypes = af_db_keyTypes;

    using ParamMap = config::af_ParamMap;
    static constexpr const auto& kKeyColumns = af_db_keyColumns;
    static constexpr const auto& kKeyFields = af_db_keyFields;
    static constexpr int32_t ParamMap::* kIdFields[1] = {&ParamMap::af_ParamID};

    using ParamMapCreator = config::af_ParamMapCreator;
    static constexpr const auto& kRuleSets = af_db_ruleSets;
    static constexpr int32_t ParamMapCreator::* kRuleIdFields[1] = {&ParamMapCreator::af_ParamID};

    using Groups = std::tuple<config::af_group_Param>;
    static constexpr int32_t ParamMap::* kGroupIdFields[1] = {&ParamMap::af_ParamID};
    static void bindGroup(config::af_group_Param* record, vaultrix::ColumnMap& columnMap) {
        af_param_mapPointers(record, columnMap);
    }
    using AllParamPtr = af_db_AllParamPtr;
    static constexpr auto kGroupSlots = std::make_tuple(&AllParamPtr::group);

    // Only the group record can be dropped from the cache, not its members.
    static constexpr db_SubmoduleGroup kSubmoduleGroups[] = {{af_kIndex_group, 0}};
    static constexpr int32_t kNumOfSubmoduleIndex = af_kNumOfSubmoduleIndex;
    static constexpr const char* kSubmoduleIndexCheck =
        "!handle || submoduleIndex < 0 || submoduleIndex >= af_kNumOfSubmoduleIndex";
    static constexpr const char* kSubmoduleInfosCheck = "infos.size() != af_kNumOfSubmoduleIndex";

    // The auto-focus handle does not keep the key tables' id offsets.
    static constexpr bool kReadsIdOffsets = false;
    static const std::vector<std::string>& keyTableList() { return af_db_keyTableNames; }

    // Fixed numbers: the precondition lines read the same whatever this source's layout.
    static constexpr db_CheckLine kCheckLines[] = {
        {"allocateDBHandleFromConfig", kDbCheckAllocate, 89},
        {"allocateDBHandleFromConfig", kDbCheckPathMap, 100},
        {"allocateDBHandleFromConfig", kDbCheckPathParam, 109},
        {"deallocateDBHandle", kDbCheckDeallocate, 217},
        {"reset", kDbCheckHandle, 237},
        {"loadDataFromParamID", kDbCheckFromParamID, 389},
        {"loadData", kDbCheckLoadData, 428},
        {"updateDBKeyInfo", kDbCheckKeyInfo, 466},
        {"updateParamMap", kDbCheckParamMap, 497},
        {"updateData", kDbCheckUpdateData, 591},
        {"getParamMapOrgPtr", kDbCheckHandle, 608},
        {"clearCache", kDbCheckHandle, 617},
        {"clearCacheParam", kDbCheckHandle, 645},
        {"clearCacheParamAll", kDbCheckHandle, 677},
        {"clearCacheParamMapCreator", kDbCheckHandle, 704},
        {"setCacheSizeKey", kDbCheckHandle, 716},
        {"setCacheSizeMap", kDbCheckHandle, 742},
        {"setCacheSizeParam", kDbCheckHandle, 767},
        {"setCacheSizeParamMapCreator", kDbCheckHandle, 795},
        {"loadAllDataKey", kDbCheckMap, 807},
        {"loadAllDataMap", kDbCheckMap, 826},
        {"loadAllDataParam", kDbCheckParam, 844},
        {"getSubmoduleInfo", kSubmoduleIndexCheck, 951},
        {"getSubmoduleInfo", kSubmoduleInfosCheck, 955},
    };

    // A key that no rule matches selects set 0, which is then loaded: the focus core always gets
    // the set its key shows.
    static constexpr bool kUnmatchedKeyLoadsSetZero = true;
};

// A named type: the SQL error line prints "af_db_DBHandle".
struct af_db_DBHandle : db_HandleCore<af_db_Schema> {};

// ---- allocation and release ----

// Creates the handle into *handlePtr (which must be null). Null paths take the defaults under
// the install root; the flags are those of dbHandleConfig (db_Types.h). Returns InvalidParam
// without a handle for a failed precondition or a missing file; otherwise the handle is made
// and the result is 0 or the layer's error code of a failing open or first query.
int32_t af_db_allocateDBHandleFromConfig(af_db_DBHandle** handlePtr, const dbHandleConfig* dbHandleConfig);
// Closes both databases, frees the handle and sets *handlePtr to null.
int32_t af_db_deallocateDBHandle(af_db_DBHandle** handlePtr);
// Both keys to -1, so the next af_db_loadData resolves its key again; connections, rules and
// caches stay.
int32_t af_db_reset(af_db_DBHandle* handle);

// Whole-table reads into the row caches: the 9 key tables, "af_ParamMap", "af_group_Param".
int32_t af_db_loadAllDataKey(af_db_DBHandle* handle);
int32_t af_db_loadAllDataMap(af_db_DBHandle* handle);
int32_t af_db_loadAllDataParam(af_db_DBHandle* handle);

// The parameter database's modification date, asked once and kept ("" without that database);
// null for a null handle.
const char* af_db_getDateModified(af_db_DBHandle* handle);

// ---- scenario-key load flow ----

// Loads the parameter set of a scenario key (its 9 key ids are read, af_ParamID is not) and
// writes the group record's address to *allParamPtr; an unchanged key returns at once without
// writing it. Success whatever the lookups found: their failures are logged.
int32_t af_db_loadData(af_db_DBHandle* handle, const config::af_ParamMap* paramMap,
                       config::af_group_Param** allParamPtr);
// One key id to its module id, recorded in the current key.
int32_t af_db_updateDBKeyInfo(af_db_DBHandle* handle, dbKeyInfo* dbKeyInfo);
// Chooses af_ParamID for 9 module ids (rules, or the "af_ParamMap" row).
int32_t af_db_updateParamMap(af_db_DBHandle* handle, const config::af_ParamMap* paramMap);
// Loads the group record by the parameter-map row's af_ParamID and writes its address.
int32_t af_db_updateData(af_db_DBHandle* handle, config::af_group_Param** allParamPtr);
// Loads the set that all 10 fields of paramMap name (it may be the handle's own current key).
int32_t af_db_loadDataFromParamID(af_db_DBHandle* handle, const config::af_ParamMap* paramMap,
                                  config::af_group_Param** allParamPtr);
// The current key: 9 key ids as the caller gave them and the chosen af_ParamID.
config::af_ParamMap* af_db_getParamMapOrgPtr(af_db_DBHandle* handle);
// 0 when the last load left af_ParamID as it was, else 1 or -1.
int32_t af_db_isParamIDChanged(af_db_DBHandle* handle);
// Always null: nothing fills the submodule information (the line says why).
dbSubmoduleInfo* af_db_getSubmoduleInfo(af_db_DBHandle* handle, int32_t submoduleIndex);

// ---- caches ----

// Limits of the key-table and parameter-map row caches (lazy handles only), of the group cache
// (unless preloaded) and of the rule-result cache (always; 0, the default, is off).
int32_t af_db_setCacheSizeKey(af_db_DBHandle* handle, int32_t size);
int32_t af_db_setCacheSizeMap(af_db_DBHandle* handle, int32_t size);
int32_t af_db_setCacheSizeParam(af_db_DBHandle* handle, int32_t size);
int32_t af_db_setCacheSizeParamMapCreator(af_db_DBHandle* handle, int32_t size);
// Empties the caches the handle's mode leaves to it and the rule-result cache.
int32_t af_db_clearCache(af_db_DBHandle* handle);
int32_t af_db_clearCacheParamAll(af_db_DBHandle* handle);
int32_t af_db_clearCacheParamMapCreator(af_db_DBHandle* handle);
// Drops set `id` of the group record (submodule index 0; other indexes drop nothing).
int32_t af_db_clearCacheParam(af_db_DBHandle* handle, int32_t submoduleIndex, int32_t id);
