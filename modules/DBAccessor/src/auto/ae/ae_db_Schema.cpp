/*
 * Connects the schema's column names to record fields, so a map lookup gets its condition from the
 * key ids and writes its results straight into the caller's row. The bindings hold addresses
 * inside that row, so it must outlive every read made through the column map.
 */
#include "ae_db_Schema.h"

template <>
void db_conditionByKey<config::ae_ParamMap>(const config::ae_ParamMap* record,
                                            vaultrix::Condition* out) {
    db_conditionFromFields(record, ae_db_keyColumns, ae_db_keyFields, out);
}

template <>
void db_bindColumns<config::ae_ParamMap>(config::ae_ParamMap& row, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    db_bindColumn(columnMap, db_idColumn<config::ae_group_Param>(),
                  db_intPointer(&row.ae_group_ParamID));
    db_bindColumn(columnMap, db_idColumn<config::ae_grouppline_Param>(),
                  db_intPointer(&row.ae_grouppline_ParamID));
}

template <>
void db_bindColumns<config::ae_ParamMapCreator>(config::ae_ParamMapCreator& row,
                                                vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    // Names and sets pair by index alone, so both arrays must keep one order: i = 2 ties
    // "db_ActionIDAE" to the action set.
    for (int32_t i = 0; i < ae_db_kNumOfKeys; ++i) {
        db_bindColumn(columnMap, ae_db_keyColumns[i], db_intSetPointer(&(row.*ae_db_ruleSets[i])));
    }
    db_bindColumn(columnMap, db_idColumn<config::ae_group_Param>(),
                  db_intPointer(&row.ae_group_ParamID));
    db_bindColumn(columnMap, db_idColumn<config::ae_grouppline_Param>(),
                  db_intPointer(&row.ae_grouppline_ParamID));
}

const std::map<std::string, std::string> ae_all_Param =
    db_allParamColumns("ae_all_ParamID", ae_db_submoduleNames, ae_kNumOfSubmoduleIndex);

// The null pointer only carries the tuple type, which supplies the names; there is no tuple object
// behind it.
const std::vector<std::string> ae_db_keyTableList =
    db_tableNames(static_cast<const ae_db_KeyTables*>(nullptr));
