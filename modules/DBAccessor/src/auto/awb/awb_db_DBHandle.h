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
#include "db_HandleOperations.h"
#include "db_Texts.h"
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
    static constexpr const db_HandleTexts& kTexts = kAwbDbTexts;
    static constexpr const char* kSuffix = awb_db_kModuleSuffix;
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
    using HandOut = awb_db_AllParamPtr*;
    static constexpr auto kGroupSlots = std::make_tuple(
        &AllParamPtr::groupnormal, &AllParamPtr::grouphwstat, &AllParamPtr::groupaisa,
        &AllParamPtr::groupaima, &AllParamPtr::grouphdrwb, &AllParamPtr::grouplite);

    // Only whole groups can be dropped from the cache, not their members.
    static constexpr db_SubmoduleGroup kSubmoduleGroups[] = {
        {awb_kIndex_groupnormal, 0}, {awb_kIndex_grouphwstat, 1}, {awb_kIndex_groupaisa, 2},
        {awb_kIndex_groupaima, 3},   {awb_kIndex_grouphdrwb, 4},  {awb_kIndex_grouplite, 5}};
    static constexpr int32_t kNumOfSubmoduleIndex = awb_kNumOfSubmoduleIndex;
    using SubmoduleIndex = uint32_t;  // the white-balance callers pass unsigned indexes

    // The white-balance handle keeps the key tables' id offsets (awb_db_addIdOffsets).
    static constexpr bool kReadsIdOffsets = true;
    static const std::vector<std::string>& keyTableList() { return awb_db_keyTableList; }
};

// A named type: the SQL error line prints "awb_db_DBHandle".
struct awb_db_DBHandle : db_HandleCore<awb_db_Schema> {};

// Its operations, awb_db_allocateDBHandleFromConfig .. awb_db_clearCacheParam: the operations
// of the list in db_HandleOperations.h that white balance has (it asks compareParamID where the
// others ask isParamIDChanged). The key record read by awb_db_loadData is the 11 key ids;
// awb_db_loadDataFromParamID reads all 13 fields; awb_db_clearCacheParam drops a set of the group
// that the submodule index names (0 groupnormal, 41 grouphwstat, 43 groupaisa, 45 groupaima,
// 47 grouphdrwb, 60 grouplite; others drop nothing).
DB_DECLARE_HANDLE_OPERATIONS(awb)

// The layer's error code that the last awb_db_loadData or awb_db_loadDataFromParamID reported
// for the read of group `group` (0 groupnormal .. 5 grouplite, the order of awb_db_AllParamPtr):
// the set has no row in the group's table, the table is missing, the file is damaged; the record
// handed out for the group then holds no row of that set. 0 when the group was read, when the
// key was unchanged and nothing was read, for a null handle and for a group outside 0..5.
int32_t awb_db_getGroupLoadError(const awb_db_DBHandle* handle, int32_t group);

// A copy of `key` with the handle's id offsets added, field by field in record order (as many
// fields as there are offsets); all zero when either argument is null. Additions wrap.
config::awb_ParamMap awb_db_addIdOffsets(const awb_db_DBHandle* handle, const config::awb_ParamMap* key);
