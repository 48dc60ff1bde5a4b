// The auto-exposure parameter schema: the rows the accessor reads from the map database, their
// column bindings, the submodule numbering of the parameter records and the schema lists.
//
// Map database: 13 key tables (key id to auto-exposure id, through the "AE" columns),
// "ae_ParamMap" (13 module ids to two parameter-set ids) and "ae_ParamMapCreator" (rules: a set
// of module ids per key column, empty = any). Parameter database: "ae_group_Param" and
// "ae_grouppline_Param", one BLOB column per sub-record (ae_param_Glue.h).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ae_param_Records.h"
#include "db_Table.h"

// Appended to a key table's id column to name the auto-exposure column ("db_SensorIDAE").
inline constexpr char ae_db_kModuleSuffix[] = "AE";

// The key tables in key order: the order of the key fields of ae_ParamMap, of the rule sets of
// ae_ParamMapCreator and of the handle's key-table handles.
using ae_db_KeyTables =
    std::tuple<config::db_Sensor, config::db_App, config::db_Action, config::db_Flash,
               config::db_Project, config::db_Feature, config::db_SensorFeature,
               config::db_CustomFeature, config::db_Custom, config::db_SensorMode, config::db_FPS,
               config::db_CameraModule, config::db_CustomFeature2>;
inline constexpr int32_t ae_db_kNumOfKeys = 13;
static_assert(std::tuple_size<ae_db_KeyTables>::value == ae_db_kNumOfKeys, "13 key tables");

namespace config {

// A scenario key in module ids plus the two parameter-set ids it selects (the row of
// "ae_ParamMap", and the handle's current and previous keys).
struct ae_ParamMap {
    int32_t db_SensorIDAE;
    int32_t db_AppIDAE;
    int32_t db_ActionIDAE;
    int32_t db_FlashIDAE;
    int32_t db_ProjectIDAE;
    int32_t db_FeatureIDAE;
    int32_t db_SensorFeatureIDAE;
    int32_t db_CustomFeatureIDAE;
    int32_t db_CustomIDAE;
    int32_t db_SensorModeIDAE;
    int32_t db_FPSIDAE;
    int32_t db_CameraModuleIDAE;
    int32_t db_CustomFeature2IDAE;
    int32_t ae_group_ParamID;
    int32_t ae_grouppline_ParamID;
};

// A selection rule (a row of "ae_ParamMapCreator"): per key column the module ids it matches
// (empty = any), then the parameter-set ids it selects.
struct ae_ParamMapCreator {
    std::set<int32_t> db_SensorIDAE;
    std::set<int32_t> db_AppIDAE;
    std::set<int32_t> db_ActionIDAE;
    std::set<int32_t> db_FlashIDAE;
    std::set<int32_t> db_ProjectIDAE;
    std::set<int32_t> db_FeatureIDAE;
    std::set<int32_t> db_SensorFeatureIDAE;
    std::set<int32_t> db_CustomFeatureIDAE;
    std::set<int32_t> db_CustomIDAE;
    std::set<int32_t> db_SensorModeIDAE;
    std::set<int32_t> db_FPSIDAE;
    std::set<int32_t> db_CameraModuleIDAE;
    std::set<int32_t> db_CustomFeature2IDAE;
    int32_t ae_group_ParamID;
    int32_t ae_grouppline_ParamID;
};

}  // namespace config

static_assert(sizeof(config::ae_ParamMap) == 60, "ae_ParamMap is 15 int32");

// The key columns of "ae_ParamMap" and "ae_ParamMapCreator", in key order, with the fields they
// stand for. The two parameter-set id columns are the group tables' id columns.
inline constexpr const char* ae_db_keyColumns[ae_db_kNumOfKeys] = {
    "db_SensorIDAE",        "db_AppIDAE",           "db_ActionIDAE",       "db_FlashIDAE",
    "db_ProjectIDAE",       "db_FeatureIDAE",       "db_SensorFeatureIDAE", "db_CustomFeatureIDAE",
    "db_CustomIDAE",        "db_SensorModeIDAE",    "db_FPSIDAE",          "db_CameraModuleIDAE",
    "db_CustomFeature2IDAE",
};
inline constexpr int32_t config::ae_ParamMap::* ae_db_keyFields[ae_db_kNumOfKeys] = {
    &config::ae_ParamMap::db_SensorIDAE,        &config::ae_ParamMap::db_AppIDAE,
    &config::ae_ParamMap::db_ActionIDAE,        &config::ae_ParamMap::db_FlashIDAE,
    &config::ae_ParamMap::db_ProjectIDAE,       &config::ae_ParamMap::db_FeatureIDAE,
    &config::ae_ParamMap::db_SensorFeatureIDAE, &config::ae_ParamMap::db_CustomFeatureIDAE,
    &config::ae_ParamMap::db_CustomIDAE,        &config::ae_ParamMap::db_SensorModeIDAE,
    &config::ae_ParamMap::db_FPSIDAE,           &config::ae_ParamMap::db_CameraModuleIDAE,
    &config::ae_ParamMap::db_CustomFeature2IDAE,
};
inline constexpr std::set<int32_t> config::ae_ParamMapCreator::* ae_db_ruleSets[ae_db_kNumOfKeys] = {
    &config::ae_ParamMapCreator::db_SensorIDAE,        &config::ae_ParamMapCreator::db_AppIDAE,
    &config::ae_ParamMapCreator::db_ActionIDAE,        &config::ae_ParamMapCreator::db_FlashIDAE,
    &config::ae_ParamMapCreator::db_ProjectIDAE,       &config::ae_ParamMapCreator::db_FeatureIDAE,
    &config::ae_ParamMapCreator::db_SensorFeatureIDAE,
    &config::ae_ParamMapCreator::db_CustomFeatureIDAE, &config::ae_ParamMapCreator::db_CustomIDAE,
    &config::ae_ParamMapCreator::db_SensorModeIDAE,    &config::ae_ParamMapCreator::db_FPSIDAE,
    &config::ae_ParamMapCreator::db_CameraModuleIDAE,
    &config::ae_ParamMapCreator::db_CustomFeature2IDAE,
};

// The 13 key columns with the record's key ids; the parameter-map lookup by key uses it.
template <>
void db_conditionByKey<config::ae_ParamMap>(const config::ae_ParamMap* record,
                                            vaultrix::Condition* out);
// Only the two parameter-set ids are bound: the key columns enter a lookup as its condition,
// so a row read through this map changes no key field.
template <>
void db_bindColumns<config::ae_ParamMap>(config::ae_ParamMap& row, vaultrix::ColumnMap& columnMap);
// Every field: the 13 rule sets as integer sets, the two parameter-set ids as integers.
template <>
void db_bindColumns<config::ae_ParamMapCreator>(config::ae_ParamMapCreator& row,
                                                vaultrix::ColumnMap& columnMap);

// Submodules of the parameter records: the numbering of the parameter-cache operations and of
// the full parameter row. 0 and 11 are the two group records.
enum ae_SubmoduleIndex : int32_t {
    ae_kIndex_group = 0,
    ae_kIndex_hw = 1,
    ae_kIndex_hist = 2,
    ae_kIndex_flow = 3,
    ae_kIndex_flowft = 4,
    ae_kIndex_meter = 5,
    ae_kIndex_face = 6,
    ae_kIndex_smooth = 7,
    ae_kIndex_hdr = 8,
    ae_kIndex_sync = 9,
    ae_kIndex_rsv = 10,
    ae_kIndex_grouppline = 11,
    ae_kIndex_pline = 12,
    ae_kIndex_iris = 13,
    ae_kIndex_prior = 14,
    ae_kIndex_mshot = 15,
    ae_kNumOfSubmoduleIndex = 16,
};

// Submodule names by index: the BLOB column names of the sub-records.
inline constexpr const char* ae_db_submoduleNames[ae_kNumOfSubmoduleIndex] = {
    "group", "hw",  "hist", "flow",       "flowft", "meter", "face",  "smooth",
    "hdr",   "sync", "rsv", "grouppline", "pline",  "iris",  "prior", "mshot",
};

// The declared columns of the full parameter row "ae_all_Param": "ae_all_ParamID" and "Version"
// (INTEGER), then per submodule its BLOB column and the INTEGER column of its name + "Size";
// 34 columns. Built when the library is loaded; describes the layout, read by nothing.
extern const std::map<std::string, std::string> ae_all_Param;
// The 13 key-table names in key order.
extern const std::vector<std::string> ae_db_keyTableList;
