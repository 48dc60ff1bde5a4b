// The auto-focus parameter schema: the rows the accessor reads from the map database, their
// column bindings, the submodule numbering of the parameter record and the schema lists.
//
// Map database: 9 key tables (key id to auto-focus id, through the "AF" columns), "af_ParamMap"
// (9 module ids to one parameter-set id, "af_ParamID") and "af_ParamMapCreator" (rules: a set of
// module ids per key column, empty = any). Parameter database: "af_group_Param", one BLOB column
// per member record (af_param_Records.h, af_param_Glue.h).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "af_param_Records.h"
#include "db_Table.h"
#include "db_Types.h"

// Appended to a key table's id column to name the auto-focus column ("db_YUVSizeIDAF").
inline constexpr char af_db_kModuleSuffix[] = "AF";

// The key tables in key order: the order of the key fields of af_ParamMap, of the rule sets of
// af_ParamMapCreator, of the handle's key-table handles and of the key lookups of a load.
using af_db_KeyTables =
    std::tuple<config::db_Custom, config::db_Project, config::db_Sensor, config::db_Action,
               config::db_SensorMode, config::db_App, config::db_CameraModule,
               config::db_YUVSize, config::db_FPS>;
inline constexpr int32_t af_db_kNumOfKeys = 9;
static_assert(std::tuple_size<af_db_KeyTables>::value == af_db_kNumOfKeys, "9 key tables");

// The key type each key table serves, in key order. The other key types (Flash, FlashDevice,
// Feature, SensorFeature, CustomFeature, AppSize, Latency, Zoom, SensorIndex, CustomFeature2)
// have no auto-focus key table.
inline constexpr dbKeyType af_db_keyTypes[af_db_kNumOfKeys] = {
    dbKeyType_Custom,     dbKeyType_Project, dbKeyType_Sensor,
    dbKeyType_Action,     dbKeyType_SensorMode, dbKeyType_App,
    dbKeyType_CameraModule, dbKeyType_YUVSize, dbKeyType_FPS,
};

namespace config {

// A scenario key plus the parameter set it selects: the handle's current and previous keys (the
// caller's key ids) and the row of "af_ParamMap" (module ids).
struct af_ParamMap {
    int32_t db_CustomIDAF;
    int32_t db_ProjectIDAF;
    int32_t db_SensorIDAF;
    int32_t db_ActionIDAF;
    int32_t db_SensorModeIDAF;
    int32_t db_AppIDAF;
    int32_t db_CameraModuleIDAF;
    int32_t db_YUVSizeIDAF;
    int32_t db_FPSIDAF;
    int32_t af_ParamID;  // the row of "af_group_Param" the key selects
};

// A selection rule (a row of "af_ParamMapCreator"): per key column the module ids it matches
// (empty = any), then the parameter set it selects.
struct af_ParamMapCreator {
    std::set<int32_t> db_CustomIDAF;
    std::set<int32_t> db_ProjectIDAF;
    std::set<int32_t> db_SensorIDAF;
    std::set<int32_t> db_ActionIDAF;
    std::set<int32_t> db_SensorModeIDAF;
    std::set<int32_t> db_AppIDAF;
    std::set<int32_t> db_CameraModuleIDAF;
    std::set<int32_t> db_YUVSizeIDAF;
    std::set<int32_t> db_FPSIDAF;
    int32_t af_ParamID;
};

}  // namespace config

static_assert(sizeof(config::af_ParamMap) == 40, "af_ParamMap is 10 int32");

// The key columns of "af_ParamMap" and "af_ParamMapCreator", in key order, with the fields they
// stand for. They carry "AF" as fixed text.
inline constexpr const char* af_db_keyColumns[af_db_kNumOfKeys] = {
    "db_CustomIDAF",     "db_ProjectIDAF", "db_SensorIDAF",
    "db_ActionIDAF",     "db_SensorModeIDAF", "db_AppIDAF",
    "db_CameraModuleIDAF", "db_YUVSizeIDAF", "db_FPSIDAF",
};
inline constexpr int32_t config::af_ParamMap::* af_db_keyFields[af_db_kNumOfKeys] = {
    &config::af_ParamMap::db_CustomIDAF,       &config::af_ParamMap::db_ProjectIDAF,
    &config::af_ParamMap::db_SensorIDAF,       &config::af_ParamMap::db_ActionIDAF,
    &config::af_ParamMap::db_SensorModeIDAF,   &config::af_ParamMap::db_AppIDAF,
    &config::af_ParamMap::db_CameraModuleIDAF, &config::af_ParamMap::db_YUVSizeIDAF,
    &config::af_ParamMap::db_FPSIDAF,
};
inline constexpr std::set<int32_t> config::af_ParamMapCreator::* af_db_ruleSets[af_db_kNumOfKeys] = {
    &config::af_ParamMapCreator::db_CustomIDAF,       &config::af_ParamMapCreator::db_ProjectIDAF,
    &config::af_ParamMapCreator::db_SensorIDAF,       &config::af_ParamMapCreator::db_ActionIDAF,
    &config::af_ParamMapCreator::db_SensorModeIDAF,   &config::af_ParamMapCreator::db_AppIDAF,
    &config::af_ParamMapCreator::db_CameraModuleIDAF, &config::af_ParamMapCreator::db_YUVSizeIDAF,
    &config::af_ParamMapCreator::db_FPSIDAF,
};

// The parameter-set id column of "af_ParamMap" and "af_ParamMapCreator".
inline constexpr char af_db_kParamIdColumn[] = "af_ParamID";

// The 9 key columns with the record's key ids; a parameter-map lookup by key selects by it.
// Declared beside the row type so that every use of the table templates sees it.
template <>
void db_conditionByKey<config::af_ParamMap>(const config::af_ParamMap* record,
                                            vaultrix::Condition* out);
// Only "af_ParamID" is bound: the key columns enter a lookup as its condition, so a row read
// through this map changes no key field.
template <>
void db_bindColumns<config::af_ParamMap>(config::af_ParamMap& row, vaultrix::ColumnMap& columnMap);
// Every field: the 9 rule sets as integer sets, "af_ParamID" as an integer.
template <>
void db_bindColumns<config::af_ParamMapCreator>(config::af_ParamMapCreator& row,
                                                vaultrix::ColumnMap& columnMap);

// Submodules of the parameter record: the numbering of the parameter-cache operations and of
// the submodule information. Only the group record itself, index 0, can be dropped from the
// cache; its members are no rows of their own.
enum af_SubmoduleIndex : int32_t {
    af_kIndex_group = 0,
    af_kNumOfSubmoduleIndex = 22,
};

// The submodules of the full parameter row: the whole group record first, then the BLOB column
// names of its members.
inline constexpr const char* af_db_submoduleNames[af_kNumOfSubmoduleIndex] = {
    "group",  "coefs",  "common", "dual",   "easytuning", "face",      "hb",      "lasercali",
    "ld",     "pd",     "pl",     "revs",   "scene0",     "scene1",    "scene2",  "search",
    "temperr", "ze",    "calitable", "hbtable", "hwthres", "opticalzoom",
};

// The declared columns of the full parameter row "af_all_Param": "af_all_ParamID" and "Version"
// (INTEGER), then per submodule its BLOB column and the INTEGER column of its name + "Size";
// 46 columns. Built when the library is loaded; it describes the layout and nothing reads it.
extern const std::map<std::string, std::string> af_db_allParamColumns;
// The 9 key-table names in key order.
extern const std::vector<std::string> af_db_keyTableNames;
