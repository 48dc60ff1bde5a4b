// The white-balance database handle: the white-balance library's connection to its tuning. One
// instance of the generic handle (db_HandleCore.h) over the white-balance schema: 11 key tables,
// "awb_ParamMap" and "awb_ParamMapCreator" in the map database, and the six group tables
// "awb_groupnormal_Param" .. "awb_grouplite_Param" in the white-balance parameter database.
//
// Beyond the generic handle it keeps, from allocation on, the id offsets that "info_TableInfo"
// gives its key tables, and can add them to a key record (awb_db_addIdOffsets).
//
// The per-table loaders are the generic table layer's (db_Table.h), instantiated for these row
// types: a key table's lookup selects by its id column ("db_SensorID" = key id) and reads the
// "AWB" column; a group's lookup selects by its id column ("awb_groupnormal_ParamID" = set id,
// 0 and negative ids too); a parameter-map lookup selects by the 11 key columns, or by
// "awb_ParamMapID" for a positive id.
//
// Every operation tests its pointer arguments first and returns InvalidParam with the
// accessor's precondition line when one fails; everything else returns a dbResult (allocation
// may return the layer's own error code, see db_allocateDBHandleFromConfig).
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "awb_db_Schema.h"
#include "awb_param_Glue.h"
#include "awb_param_Records.h"
#include "db_HandleCore.h"
#include "db_Types.h"

// The six group records a load hands out, in this order. All point into the handle: the same
// addresses on every load, valid until the handle is released.
struct awb_db_AllParamPtr {
    config::awb_groupnormal_Param* groupnormal;
    config::awb_grouphwstat_Param* grouphwstat;
    config::awb_groupaisa_Param* groupaisa;
    config::awb_groupaima_Param* groupaima;
    config::awb_grouphdrwb_Param* grouphdrwb;
    config::awb_grouplite_Param* grouplite;
};

// What the generic handle needs to know of the white-balance schema.
struct awb_db_Schema {
    static constexpr const char* kPrefix = "awb_db_";
    static constexpr const char* kSuffix = awb_db_kModuleSuffix;
    static constexpr const char* kSourcePath = "modules/DBAccessor/src/auto/awb/awb_db_DBHandle";
    static constexpr const char* kDefaultParamPath = "/DataSet/Vaultrix/db/awb/ParameterDB_awb.db";

    using KeyTables = awb_db_KeyTables;
    static constexpr const auto& kKeyTypes = awb_db_keyTypes;

    using ParamMap = config::awb_ParamMap;
    static constexpr const auto& kKeyColumns = awb_db_keyColumns;
    static constexpr const auto& kKeyFields = awb_db_keyFields;
    static constexpr int32_t ParamMap::* kIdFields[2] = {&ParamMap::awb_ParamID,
                                                         &ParamMap::awb_grouplite_ParamID};

    using ParamMapCreator = config::awb_ParamMapCreator;
    static constexpr const auto& kRuleSets = awb_db_ruleSets;
    static constexpr int32_t ParamMapCreator::* kRuleIdFields[2] = {
        &ParamMapCreator::awb_ParamID, &ParamMapCreator::awb_grouplite_ParamID};

    using Groups = std::tuple<config::awb_groupnormal_Param, config::awb_grouphwstat_Param,
                              config::awb_groupaisa_Param, config::awb_groupaima_Param,
                              config::awb_grouphdrwb_Param, config::awb_grouplite_Param>;
    // One parameter set selects the five main groups; the lite group has a set of its own.
    static constexpr int32_t ParamMap::* kGroupIdFields[6] = {
        &ParamMap::awb_ParamID, &ParamMap::awb_ParamID, &ParamMap::awb_ParamID,
        &ParamMap::awb_ParamID, &ParamMap::awb_ParamID, &ParamMap::awb_grouplite_ParamID};
    static void bindGroup(config::awb_groupnormal_Param* record, vaultrix::ColumnMap& columnMap) {
        awb_param_mapGroupNormal(record, columnMap);
    }
    static void bindGroup(config::awb_grouphwstat_Param* record, vaultrix::ColumnMap& columnMap) {
        awb_param_mapGroupHwstat(record, columnMap);
    }
    static void bindGroup(config::awb_groupaisa_Param* record, vaultrix::ColumnMap& columnMap) {
        awb_param_mapGroupAisa(record, columnMap);
    }
    static void bindGroup(config::awb_groupaima_Param* record, vaultrix::ColumnMap& columnMap) {
        awb_param_mapGroupAima(record, columnMap);
    }
    static void bindGroup(config::awb_grouphdrwb_Param* record, vaultrix::ColumnMap& columnMap) {
        awb_param_mapGroupHdrwb(record, columnMap);
    }
    static void bindGroup(config::awb_grouplite_Param* record, vaultrix::ColumnMap& columnMap) {
        awb_param_mapGroupLite(record, columnMap);
    }
    using AllParamPtr = awb_db_AllParamPtr;
    static constexpr auto kGroupSlots = std::make_tuple(
        &AllParamPtr::groupnormal, &AllParamPtr::grouphwstat, &AllParamPtr::groupaisa,
        &AllParamPtr::groupaima, &AllParamPtr::grouphdrwb, &AllParamPtr::grouplite);

    // Only whole groups can be dropped from the cache, not their members.
    static constexpr db_SubmoduleGroup kSubmoduleGroups[] = {
        {awb_kIndex_groupnormal, 0}, {awb_kIndex_grouphwstat, 1}, {awb_kIndex_groupaisa, 2},
        {awb_kIndex_groupaima, 3},   {awb_kIndex_grouphdrwb, 4},  {awb_kIndex_grouplite, 5}};
    static constexpr int32_t kNumOfSubmoduleIndex = awb_kNumOfSubmoduleIndex;
    static constexpr const char* kSubmoduleIndexCheck =
        "!handle || submoduleIndex < 0 || submoduleIndex >= awb_kNumOfSubmoduleIndex";
    static constexpr const char* kSubmoduleInfosCheck = "infos.size() != awb_kNumOfSubmoduleIndex";

    // The white-balance handle keeps the key tables' id offsets (awb_db_addIdOffsets).
    static constexpr bool kReadsIdOffsets = true;
    static const std::vector<std::string>& keyTableList() { return awb_db_keyTableList; }
};

// A named type: the SQL error line prints "awb_db_DBHandle".
struct awb_db_DBHandle : db_HandleCore<awb_db_Schema> {};

// ---- allocation and release ----

// Creates the handle into *handlePtr (which must be null). Null paths take the defaults under
// the install root; the flags are those of dbHandleConfig (db_Types.h). Returns InvalidParam
// without a handle for a failed precondition or a missing file; otherwise the handle is made
// and the result is 0 or the layer's error code of a failing open or first query.
int32_t awb_db_allocateDBHandleFromConfig(awb_db_DBHandle** handlePtr, const dbHandleConfig* dbHandleConfig);
// The same with both default paths and flags 0.
int32_t awb_db_allocateDBHandleDefault(awb_db_DBHandle** handlePtr);
// Closes both databases, frees the handle and sets *handlePtr to null.
int32_t awb_db_deallocateDBHandle(awb_db_DBHandle** handlePtr);
// Both keys to -1, so the next awb_db_loadData does the full lookup; connections, rules and
// caches stay.
int32_t awb_db_reset(awb_db_DBHandle* handle);

// Whole-table reads into the row caches: the 11 key tables, "awb_ParamMap", the six groups.
int32_t awb_db_loadAllDataKey(awb_db_DBHandle* handle);
int32_t awb_db_loadAllDataMap(awb_db_DBHandle* handle);
int32_t awb_db_loadAllDataParam(awb_db_DBHandle* handle);

// The parameter database's modification date, asked until it gives one and then kept ("" without
// that database).
const char* awb_db_getDateModified(awb_db_DBHandle* handle);

// ---- scenario-key load flow ----

// Loads the parameter set of a scenario key (its 11 key ids are read) and writes the six record
// addresses; an unchanged key returns at once without writing them. Success whatever the
// lookups found: their failures are logged.
int32_t awb_db_loadData(awb_db_DBHandle* handle, const config::awb_ParamMap* paramMap,
                        awb_db_AllParamPtr* allParamPtr);
// One key id to its white-balance id, recorded in the current key.
int32_t awb_db_updateDBKeyInfo(awb_db_DBHandle* handle, dbKeyInfo* dbKeyInfo);
// Chooses the two parameter-set ids of 11 white-balance ids (rules, or the "awb_ParamMap" row).
int32_t awb_db_updateParamMap(awb_db_DBHandle* handle, const config::awb_ParamMap* paramMap);
// Reads one "awb_ParamMap" row by the row record's 11 key ids (id 0) or by "awb_ParamMapID".
void awb_db_loadParamMapByCondition(vaultrix::SQLHandle* sqlHandleMap,
                                    vaultrix::DataHandle<config::awb_ParamMap>* table, int32_t id);
// Loads the six groups by the parameter-map row's ids and writes their addresses.
int32_t awb_db_updateData(awb_db_DBHandle* handle, awb_db_AllParamPtr* allParamPtr);
// Loads the sets that all 13 fields of paramMap name (it may be the handle's own current key).
int32_t awb_db_loadDataFromParamID(awb_db_DBHandle* handle, const config::awb_ParamMap* paramMap,
                                   awb_db_AllParamPtr* allParamPtr);
// The current key: 11 key ids as the caller gave them and the chosen parameter-set ids.
config::awb_ParamMap* awb_db_getParamMapOrgPtr(awb_db_DBHandle* handle);
// 0 when the last load left the parameter-set ids as they were, else 1 or -1.
int32_t awb_db_compareParamID(awb_db_DBHandle* handle);
// Always null: nothing fills the submodule information (the line says why).
dbSubmoduleInfo* awb_db_getSubmoduleInfo(awb_db_DBHandle* handle, uint32_t submoduleIndex);
// A copy of `key` with the handle's id offsets added, field by field in record order (as many
// fields as there are offsets); all zero when either argument is null. Additions wrap.
config::awb_ParamMap awb_db_addIdOffsets(const awb_db_DBHandle* handle, const config::awb_ParamMap* key);

// ---- caches ----

// Limits of the key-table and parameter-map row caches (lazy handles only), of the six group
// caches (unless preloaded) and of the rule-result cache (always; 0, the default, is off).
int32_t awb_db_setCacheSizeKey(awb_db_DBHandle* handle, int32_t size);
int32_t awb_db_setCacheSizeMap(awb_db_DBHandle* handle, int32_t size);
int32_t awb_db_setCacheSizeParam(awb_db_DBHandle* handle, int32_t size);
int32_t awb_db_setCacheSizeParamMapCreator(awb_db_DBHandle* handle, int32_t size);
// Empties the caches the handle's mode leaves to it and the rule-result cache.
int32_t awb_db_clearCache(awb_db_DBHandle* handle);
int32_t awb_db_clearCacheParamMapCreator(awb_db_DBHandle* handle);
// Drops set `paramId` of the group that the submodule index names (0 groupnormal,
// 41 grouphwstat, 43 groupaisa, 45 groupaima, 47 grouphdrwb, 60 grouplite; others drop nothing).
int32_t awb_db_clearCacheParam(awb_db_DBHandle* handle, uint32_t submoduleIndex, int32_t paramId);
