// The white-balance parameter schema: the rows the accessor reads from the map database, their
// column bindings, the submodule numbering of the parameter records and the schema lists.
//
// Map database: 11 key tables (key id to white-balance id, through the "AWB" columns),
// "awb_ParamMap" (11 module ids to two parameter-set ids) and "awb_ParamMapCreator" (rules: a
// set of module ids per key column, empty = any). Parameter database: six group tables, one BLOB
// column per member record (awb_param_Records.h, awb_param_Glue.h).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "awb_param_Records.h"
#include "db_Table.h"
#include "db_Types.h"

// Appended to a key table's id column to name the white-balance column ("db_SensorIDAWB").
inline constexpr char awb_db_kModuleSuffix[] = "AWB";

// The key tables in key order: the order of the key-table list, of the handle's key-table
// handles, of the key fields of awb_ParamMap and of the rule sets of awb_ParamMapCreator.
using awb_db_KeyTables =
    std::tuple<config::db_Custom, config::db_Project, config::db_Sensor, config::db_Action,
               config::db_SensorMode, config::db_App, config::db_CameraModule,
               config::db_SensorFeature, config::db_CustomFeature, config::db_Feature,
               config::db_CustomFeature2>;
inline constexpr int32_t awb_db_kNumOfKeys = 11;
static_assert(std::tuple_size<awb_db_KeyTables>::value == awb_db_kNumOfKeys, "11 key tables");

// The key type each key table serves, in key order. The other key types (Flash, FlashDevice,
// AppSize, FPS, Latency, YUVSize, Zoom, SensorIndex) have no white-balance key table.
inline constexpr dbKeyType awb_db_keyTypes[awb_db_kNumOfKeys] = {
    dbKeyType_Custom,        dbKeyType_Project,       dbKeyType_Sensor,
    dbKeyType_Action,        dbKeyType_SensorMode,    dbKeyType_App,
    dbKeyType_CameraModule,  dbKeyType_SensorFeature, dbKeyType_CustomFeature,
    dbKeyType_Feature,       dbKeyType_CustomFeature2,
};

namespace config {

// A scenario key in white-balance ids plus the two parameter-set ids it selects (the row of
// "awb_ParamMap", and the handle's key record).
struct awb_ParamMap {
    int32_t db_CustomIDAWB;
    int32_t db_ProjectIDAWB;
    int32_t db_SensorIDAWB;
    int32_t db_ActionIDAWB;
    int32_t db_SensorModeIDAWB;
    int32_t db_AppIDAWB;
    int32_t db_CameraModuleIDAWB;
    int32_t db_SensorFeatureIDAWB;
    int32_t db_CustomFeatureIDAWB;
    int32_t db_FeatureIDAWB;
    int32_t db_CustomFeature2IDAWB;
    int32_t awb_ParamID;            // parameter set of the five groups other than grouplite
    int32_t awb_grouplite_ParamID;  // parameter set of grouplite
};

// A selection rule (a row of "awb_ParamMapCreator"): per key column the white-balance ids it
// matches (empty = any), then the parameter-set ids it selects.
struct awb_ParamMapCreator {
    std::set<int32_t> db_CustomIDAWB;
    std::set<int32_t> db_ProjectIDAWB;
    std::set<int32_t> db_SensorIDAWB;
    std::set<int32_t> db_ActionIDAWB;
    std::set<int32_t> db_SensorModeIDAWB;
    std::set<int32_t> db_AppIDAWB;
    std::set<int32_t> db_CameraModuleIDAWB;
    std::set<int32_t> db_SensorFeatureIDAWB;
    std::set<int32_t> db_CustomFeatureIDAWB;
    std::set<int32_t> db_FeatureIDAWB;
    std::set<int32_t> db_CustomFeature2IDAWB;
    int32_t awb_ParamID;
    int32_t awb_grouplite_ParamID;
};

}  // namespace config

static_assert(sizeof(config::awb_ParamMap) == 52, "awb_ParamMap is 13 int32");

// The key columns of "awb_ParamMap" and "awb_ParamMapCreator", in key order, with the fields
// they stand for. They carry "AWB" as fixed text.
inline constexpr const char* awb_db_keyColumns[awb_db_kNumOfKeys] = {
    "db_CustomIDAWB",        "db_ProjectIDAWB",       "db_SensorIDAWB",
    "db_ActionIDAWB",        "db_SensorModeIDAWB",    "db_AppIDAWB",
    "db_CameraModuleIDAWB",  "db_SensorFeatureIDAWB", "db_CustomFeatureIDAWB",
    "db_FeatureIDAWB",       "db_CustomFeature2IDAWB",
};
inline constexpr int32_t config::awb_ParamMap::* awb_db_keyFields[awb_db_kNumOfKeys] = {
    &config::awb_ParamMap::db_CustomIDAWB,        &config::awb_ParamMap::db_ProjectIDAWB,
    &config::awb_ParamMap::db_SensorIDAWB,        &config::awb_ParamMap::db_ActionIDAWB,
    &config::awb_ParamMap::db_SensorModeIDAWB,    &config::awb_ParamMap::db_AppIDAWB,
    &config::awb_ParamMap::db_CameraModuleIDAWB,  &config::awb_ParamMap::db_SensorFeatureIDAWB,
    &config::awb_ParamMap::db_CustomFeatureIDAWB, &config::awb_ParamMap::db_FeatureIDAWB,
    &config::awb_ParamMap::db_CustomFeature2IDAWB,
};
inline constexpr std::set<int32_t> config::awb_ParamMapCreator::* awb_db_ruleSets[awb_db_kNumOfKeys] = {
    &config::awb_ParamMapCreator::db_CustomIDAWB,
    &config::awb_ParamMapCreator::db_ProjectIDAWB,
    &config::awb_ParamMapCreator::db_SensorIDAWB,
    &config::awb_ParamMapCreator::db_ActionIDAWB,
    &config::awb_ParamMapCreator::db_SensorModeIDAWB,
    &config::awb_ParamMapCreator::db_AppIDAWB,
    &config::awb_ParamMapCreator::db_CameraModuleIDAWB,
    &config::awb_ParamMapCreator::db_SensorFeatureIDAWB,
    &config::awb_ParamMapCreator::db_CustomFeatureIDAWB,
    &config::awb_ParamMapCreator::db_FeatureIDAWB,
    &config::awb_ParamMapCreator::db_CustomFeature2IDAWB,
};

// The parameter-set id columns of "awb_ParamMap" and "awb_ParamMapCreator".
inline constexpr char awb_db_kParamIdColumn[] = "awb_ParamID";
inline constexpr char awb_db_kLiteParamIdColumn[] = "awb_grouplite_ParamID";

// The 11 key columns with the record's key ids; a parameter-map lookup by key selects by it.
// Declared beside the row type so that every use of the table templates sees it.
template <>
void db_conditionByKey<config::awb_ParamMap>(const config::awb_ParamMap* record,
                                             vaultrix::Condition* out);
// Only the two parameter-set ids are bound: the key columns enter a lookup as its condition,
// so a row read through this map changes no key field.
template <>
void db_bindColumns<config::awb_ParamMap>(config::awb_ParamMap& row,
                                          vaultrix::ColumnMap& columnMap);
// Every field: the 11 rule sets as integer sets, the two parameter-set ids as integers.
template <>
void db_bindColumns<config::awb_ParamMapCreator>(config::awb_ParamMapCreator& row,
                                                 vaultrix::ColumnMap& columnMap);

// Submodules of the parameter records: the numbering of the parameter-cache operations and of
// the debug reload command. A group's own name stands before its members, except that
// weightcontrol, extracolorv30 and prefercolorv20 (groupnormal) and hdrconfidence2 (grouphdrwb)
// were numbered after the later groups.
inline constexpr int32_t awb_kNumOfSubmoduleIndex = 65;
enum awb_GroupIndex : int32_t {
    awb_kIndex_groupnormal = 0,
    awb_kIndex_grouphwstat = 41,
    awb_kIndex_groupaisa = 43,
    awb_kIndex_groupaima = 45,
    awb_kIndex_grouphdrwb = 47,
    awb_kIndex_grouplite = 60,
};

// Submodule names by index: the group names and the BLOB column names of the member records.
inline constexpr const char* awb_db_submodule_names[awb_kNumOfSubmoduleIndex] = {
    "groupnormal",   "otpgain",        "tuningunitgain",    "d65gain",        "otpvalue",
    "calibrate",     "spatgain",       "awbarea",           "pwb",            "cct",
    "nonbayer",      "linearaao",      "prefergain",        "spatpredictor",  "temporalpredictor",
    "noisereduce",   "sunset",         "subwinf",           "subwincwf",      "extracolor",
    "excludecolor",  "sky",            "nonneutral",        "dayprob",        "p1",
    "convergency",   "prefercolor",    "refinement",        "statlimit",      "facecmn",
    "facepref",      "faceast",        "statsmooth",        "paneldamping",   "chip",
    "pbweight",      "oneshot",        "mwb",               "misc",           "info",
    "colorsensor",   "grouphwstat",    "hwconfig",          "groupaisa",      "aisanvram",
    "groupaima",     "aimanvram",      "grouphdrwb",        "hdrconfig",      "hdrprefergain",
    "hdrspatpredictor", "hdrdayprob",  "hdrp1",             "hdrblockweight", "hdrconfidence",
    "hdrextendywin", "hdrdeltadayprob", "weightcontrol",    "extracolorv30",  "prefercolorv20",
    "grouplite",     "litecommon",     "litespatpredict",   "litesmooth",     "hdrconfidence2",
};

// The declared columns of a parameter table holding every submodule, "awb_all_Param":
// "awb_all_ParamID" and "Version" (INTEGER), then per submodule its BLOB column and the INTEGER
// column of its name + "Size"; 132 columns. Built when the library is loaded; it describes the
// layout and nothing reads it.
extern const std::map<std::string, std::string> awb_db_columnTypes;
// The 11 key-table names in key order, for the id-offset reader.
extern const std::vector<std::string> awb_db_keyTableList;
