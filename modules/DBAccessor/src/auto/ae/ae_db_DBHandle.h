// The auto-exposure database handle: the auto-exposure and pipe libraries' connection to their
// tuning. One instance of the generic handle (db_HandleCore.h) over the auto-exposure schema:
// 13 key tables, "ae_ParamMap" and "ae_ParamMapCreator" in the map database, and the two group
// tables "ae_group_Param" and "ae_grouppline_Param" in the auto-exposure parameter database.
//
// Every operation tests its pointer arguments first and returns InvalidParam with the
// accessor's precondition line when one fails; everything else returns a dbResult (allocation
// may return the layer's own error code, see db_allocateDBHandleFromConfig).
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "ae_db_Schema.h"
#include "ae_param_Glue.h"
#include "ae_param_Records.h"
#include "db_HandleCore.h"
#include "db_Types.h"

// The two group records a load hands out. Both point into the handle: the same addresses on
// every load, valid until the handle is released.
struct ae_db_AllParamPtr {
    config::ae_group_Param* group;
    config::ae_grouppline_Param* grouppline;
};

// What the generic handle needs to know of the auto-exposure schema.
struct ae_db_Schema {
    static constexpr const char* kPrefix = "ae_db_";
    static constexpr const char* kSuffix = ae_db_kModuleSuffix;
    static constexpr const char* kSourcePath = "modules/DBAccessor/src/auto/ae/ae_db_DBHandle";
    static constexpr const char* kDefaultParamPath = "/DataSet/Vaultrix/db/ae/ParameterDB_ae.db";

    using KeyTables = ae_db_KeyTables;
    static constexpr dbKeyType kKeyTypes[ae_db_kNumOfKeys] = {
        dbKeyType_Sensor,        dbKeyType_App,           dbKeyType_Action,
        dbKeyType_Flash,         dbKeyType_Project,       dbKeyType_Feature,
        dbKeyType_SensorFeature, dbKeyType_CustomFeature, dbKeyType_Custom,
        dbKeyType_SensorMode,    dbKeyType_FPS,           dbKeyType_CameraModule,
        dbKeyType_CustomFeature2,
    };

    using ParamMap = config::ae_ParamMap;
    static constexpr const auto& kKeyColumns = ae_db_keyColumns;
    static constexpr const auto& kKeyFields = ae_db_keyFields;
    static constexpr int32_t ParamMap::* kIdFields[2] = {&ParamMap::ae_group_ParamID,
                                                         &ParamMap::ae_grouppline_ParamID};

    using ParamMapCreator = config::ae_ParamMapCreator;
    static constexpr const auto& kRuleSets = ae_db_ruleSets;
    static constexpr int32_t ParamMapCreator::* kRuleIdFields[2] = {
        &ParamMapCreator::ae_group_ParamID, &ParamMapCreator::ae_grouppline_ParamID};

    using Groups = std::tuple<config::ae_group_Param, config::ae_grouppline_Param>;
    static constexpr int32_t ParamMap::* kGroupIdFields[2] = {&ParamMap::ae_group_ParamID,
                                                              &ParamMap::ae_grouppline_ParamID};
    static void bindGroup(config::ae_group_Param* record, vaultrix::ColumnMap& columnMap) {
        ae_param_mapGroup(record, columnMap);
    }
    static void bindGroup(config::ae_grouppline_Param* record, vaultrix::ColumnMap& columnMap) {
        ae_param_mapGroupPline(record, columnMap);
    }
    using AllParamPtr = ae_db_AllParamPtr;
    static constexpr auto kGroupSlots =
        std::make_tuple(&AllParamPtr::group, &AllParamPtr::grouppline);

    // Only the two group records can be dropped from the cache, not their sub-records.
    static constexpr db_SubmoduleGroup kSubmoduleGroups[] = {{ae_kIndex_group, 0},
                                                             {ae_kIndex_grouppline, 1}};
    static constexpr int32_t kNumOfSubmoduleIndex = ae_kNumOfSubmoduleIndex;
    static constexpr const char* kSubmoduleIndexCheck =
        "!handle || submoduleIndex < 0 || submoduleIndex >= ae_kNumOfSubmoduleIndex";
    static constexpr const char* kSubmoduleInfosCheck = "infos.size() != ae_kNumOfSubmoduleIndex";

    // The auto-exposure handle does not keep the key tables' id offsets.
    static constexpr bool kReadsIdOffsets = false;
    static const std::vector<std::string>& keyTableList() { return ae_db_keyTableList; }
};

// A named type: the SQL error line prints "ae_db_DBHandle".
struct ae_db_DBHandle : db_HandleCore<ae_db_Schema> {};

// ---- allocation and release ----

// Creates the handle into *handlePtr (which must be null). Null paths take the defaults under
// the install root; the flags are those of dbHandleConfig (db_Types.h). Returns InvalidParam
// without a handle for a failed precondition or a missing file; otherwise the handle is made
// and the result is 0 or the layer's error code of a failing open or first query.
int32_t ae_db_allocateDBHandleFromConfig(ae_db_DBHandle** handlePtr, const dbHandleConfig* dbHandleConfig);
// The same with both default paths and flags 0.
int32_t ae_db_allocateDBHandleDefault(ae_db_DBHandle** handlePtr);
// Closes both databases, frees the handle and sets *handlePtr to null.
int32_t ae_db_deallocateDBHandle(ae_db_DBHandle** handlePtr);
// Both keys to -1, so the next ae_db_loadData does the full lookup; connections, rules and
// caches stay.
int32_t ae_db_reset(ae_db_DBHandle* handle);

// Whole-table reads into the row caches: the 13 key tables, "ae_ParamMap", the group tables.
int32_t ae_db_loadAllDataKey(ae_db_DBHandle* handle);
int32_t ae_db_loadAllDataMap(ae_db_DBHandle* handle);
int32_t ae_db_loadAllDataParam(ae_db_DBHandle* handle);

// The connections (null when not opened, and for a null handle, without a line).
vaultrix::SQLHandle* ae_db_getSqlHandleMap(ae_db_DBHandle* handle);
vaultrix::SQLHandle* ae_db_getSqlHandleParam(ae_db_DBHandle* handle);
// The parameter database's modification date, asked once and kept ("" without that database).
const char* ae_db_getDateModified(ae_db_DBHandle* handle);

// ---- scenario-key load flow ----

// Loads the parameter set of a scenario key (its 13 key ids are read) and writes the two record
// addresses; an unchanged key returns at once without writing them. Success whatever the
// lookups found: their failures are logged.
int32_t ae_db_loadData(ae_db_DBHandle* handle, const config::ae_ParamMap* paramMap,
                       ae_db_AllParamPtr* allParamPtr);
// One key id to its module id, recorded in the current key.
int32_t ae_db_updateDBKeyInfo(ae_db_DBHandle* handle, dbKeyInfo* dbKeyInfo);
// Chooses the parameter-set ids of 13 module ids (rules, or the "ae_ParamMap" row).
int32_t ae_db_updateParamMap(ae_db_DBHandle* handle, const config::ae_ParamMap* paramMap);
// Reads one "ae_ParamMap" row by the row record's 13 module ids (id 0) or by "ae_ParamMapID".
void ae_db_loadParamMapByCondition(vaultrix::SQLHandle* sqlHandleMap,
                                   vaultrix::DataHandle<config::ae_ParamMap>* table, int32_t id);
// Loads both group records by the parameter-map row's ids and writes their addresses.
int32_t ae_db_updateData(ae_db_DBHandle* handle, ae_db_AllParamPtr* allParamPtr);
// Loads the sets that all 15 fields of paramMap name (it may be the handle's own current key).
int32_t ae_db_loadDataFromParamID(ae_db_DBHandle* handle, const config::ae_ParamMap* paramMap,
                                  ae_db_AllParamPtr* allParamPtr);
// The current key: 13 key ids as the caller gave them and the chosen parameter-set ids.
config::ae_ParamMap* ae_db_getParamMapOrgPtr(ae_db_DBHandle* handle);
// 0 when the last load left the parameter-set ids as they were, else 1 or -1.
int32_t ae_db_isParamIDChanged(ae_db_DBHandle* handle);
// Always null: nothing fills the submodule information (the line says why).
dbSubmoduleInfo* ae_db_getSubmoduleInfo(ae_db_DBHandle* handle, int32_t submoduleIndex);

// ---- caches ----

// Limits of the key-table and parameter-map row caches (lazy handles only), of the two group
// caches (unless preloaded) and of the rule-result cache (always; 0, the default, is off).
int32_t ae_db_setCacheSizeKey(ae_db_DBHandle* handle, int32_t size);
int32_t ae_db_setCacheSizeMap(ae_db_DBHandle* handle, int32_t size);
int32_t ae_db_setCacheSizeParam(ae_db_DBHandle* handle, int32_t size);
int32_t ae_db_setCacheSizeParamMapCreator(ae_db_DBHandle* handle, int32_t size);
// Empties the caches the handle's mode leaves to it and the rule-result cache.
int32_t ae_db_clearCache(ae_db_DBHandle* handle);
int32_t ae_db_clearCacheParamAll(ae_db_DBHandle* handle);
int32_t ae_db_clearCacheParamMapCreator(ae_db_DBHandle* handle);
// Drops set `id` of the group records (submodule index 0) or the pline records (11).
int32_t ae_db_clearCacheParam(ae_db_DBHandle* handle, int32_t submoduleIndex, int32_t id);
