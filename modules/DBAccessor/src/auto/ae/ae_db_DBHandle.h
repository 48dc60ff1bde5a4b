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
#include "db_HandleOperations.h"
#include "db_Texts.h"
#include "db_Types.h"

// The two group records a load hands out. Both point into the handle: the same addresses on
// every load, valid until the handle is released.
struct ae_db_AllParamPtr {
    config::ae_group_Param* group;
    config::ae_grouppline_Param* grouppline;
};

// What the generic handle needs to know of the auto-exposure schema.
struct ae_db_Schema {
    static constexpr const db_HandleTexts& kTexts = kAeDbTexts;
    static constexpr const char* kSuffix = ae_db_kModuleSuffix;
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
    using HandOut = ae_db_AllParamPtr*;
    static constexpr auto kGroupSlots =
        std::make_tuple(&AllParamPtr::group, &AllParamPtr::grouppline);

    // Only the two group records can be dropped from the cache, not their sub-records.
    static constexpr db_SubmoduleGroup kSubmoduleGroups[] = {{ae_kIndex_group, 0},
                                                             {ae_kIndex_grouppline, 1}};
    static constexpr int32_t kNumOfSubmoduleIndex = ae_kNumOfSubmoduleIndex;
    using SubmoduleIndex = int32_t;

    // The auto-exposure handle does not keep the key tables' id offsets.
    static constexpr bool kReadsIdOffsets = false;
    static const std::vector<std::string>& keyTableList() { return ae_db_keyTableList; }
};

// A named type: the SQL error line prints "ae_db_DBHandle".
struct ae_db_DBHandle : db_HandleCore<ae_db_Schema> {};

// Its operations, ae_db_allocateDBHandleFromConfig .. ae_db_clearCacheParam: every operation of
// the list in db_HandleOperations.h. The key record read by ae_db_loadData is the 13 key ids;
// ae_db_loadDataFromParamID reads all 15 fields; ae_db_clearCacheParam drops a set of the group
// records (submodule index 0) or of the pline records (11).
DB_DECLARE_HANDLE_OPERATIONS(ae)

// The load both auto-exposure libraries make from a scenario key: the 13 key ids in key order
// with the action set to 0 (the action does not choose the tuning), through ae_db_loadData.
// records carries the caller's current records in and the handle's out. Returns the request.
config::ae_ParamMap ae_db_loadKeyIds(ae_db_DBHandle* handle, const int32_t* key_ids, ae_db_AllParamPtr* records);
