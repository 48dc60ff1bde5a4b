// The auto-focus database handle: the auto-focus library's connection to its tuning. One
// instance of the generic handle (db_HandleCore.h) over the auto-focus schema: 9 key tables,
// "af_ParamMap" and "af_ParamMapCreator" in the map database, and the group table
// "af_group_Param" in the auto-focus parameter database.
//
// Where it differs from the other modules' handles, the description below says so: a key that
// no rule matches selects set 0 (its precondition lines print their own numbers, db_Texts.h).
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
#include "db_HandleOperations.h"
#include "db_Texts.h"
#include "db_Types.h"

// Where the generic load writes the group record's address; the operations below hand it out
// as a plain record pointer.
struct af_db_AllParamPtr {
    config::af_group_Param* group;
};

// What the generic handle needs to know of the auto-focus schema.
struct af_db_Schema {
    static constexpr const db_HandleTexts& kTexts = kAfDbTexts;
    static constexpr const char* kSuffix = af_db_kModuleSuffix;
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
    using HandOut = config::af_group_Param**;  // the focus core keeps one record pointer
    static constexpr auto kGroupSlots = std::make_tuple(&AllParamPtr::group);

    // Only the group record can be dropped from the cache, not its members.
    static constexpr db_SubmoduleGroup kSubmoduleGroups[] = {{af_kIndex_group, 0}};
    static constexpr int32_t kNumOfSubmoduleIndex = af_kNumOfSubmoduleIndex;
    using SubmoduleIndex = int32_t;

    // The auto-focus handle does not keep the key tables' id offsets.
    static constexpr bool kReadsIdOffsets = false;
    static const std::vector<std::string>& keyTableList() { return af_db_keyTableNames; }

    // A key that no rule matches selects set 0, which is then loaded: the focus core always gets
    // the set its key shows.
    static constexpr bool kUnmatchedKeyLoadsSetZero = true;
};

// A named type: the SQL error line prints "af_db_DBHandle".
struct af_db_DBHandle : db_HandleCore<af_db_Schema> {};

// Its operations, af_db_allocateDBHandleFromConfig .. af_db_clearCacheParam: the operations of
// the list in db_HandleOperations.h that auto focus has. af_db_loadData reads the 9 key ids and
// writes the group record's address to *allParamPtr; af_db_loadDataFromParamID reads all 10
// fields; af_db_clearCacheParam drops a set of the group record (submodule index 0).
DB_DECLARE_HANDLE_OPERATIONS(af)
