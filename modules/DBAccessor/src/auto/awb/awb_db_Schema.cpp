/*
 * Tells the generic table layer how the two map-database row types meet their columns, and builds
 * the two schema lists when the library is loaded.
 */
#include "awb_db_Schema.h"

template <>
void db_conditionByKey<config::awb_ParamMap>(const config::awb_ParamMap* record,
                                             vaultrix::Condition* out) {
    db_conditionFromFields(record, awb_db_keyColumns, awb_db_keyFields, out);
}

template <>
void db_bindColumns<config::awb_ParamMap>(config::awb_ParamMap& row,
                                          vaultrix::ColumnMap& columnMap) {
    // Dropping earlier entries keeps addresses inside a previous row from surviving a rebind.
    columnMap.clear();
    db_bindColumn(columnMap, awb_db_kParamIdColumn, db_intPointer(&row.awb_ParamID));
    db_bindColumn(columnMap, awb_db_kLiteParamIdColumn, db_intPointer(&row.awb_grouplite_ParamID));
}

template <>
void db_bindColumns<config::awb_ParamMapCreator>(config::awb_ParamMapCreator& row,
                                                 vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    for (int32_t i = 0; i < awb_db_kNumOfKeys; ++i) {
        // Column and set pair by position: i = 2 binds "db_SensorIDAWB" to the sensor set. All
        // sets share one type, so reordering one array alone would still compile.
        db_bindColumn(columnMap, awb_db_keyColumns[i], db_intSetPointer(&(row.*awb_db_ruleSets[i])));
    }
    db_bindColumn(columnMap, awb_db_kParamIdColumn, db_intPointer(&row.awb_ParamID));
    db_bindColumn(columnMap, awb_db_kLiteParamIdColumn, db_intPointer(&row.awb_grouplite_ParamID));
}

// Defined in this order, so the column types are built before the key-table list.
const std::map<std::string, std::string> awb_db_columnTypes =
    db_allParamColumns("awb_all_ParamID", awb_db_submodule_names, awb_kNumOfSubmoduleIndex);

// The null pointer only carries the tuple type.
const std::vector<std::string> awb_db_keyTableList =
    db_tableNames(static_cast<const awb_db_KeyTables*>(nullptr));
