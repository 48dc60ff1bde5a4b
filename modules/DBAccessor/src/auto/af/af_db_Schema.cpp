/*
 * Ties the rows of the two map tables to their columns: key ids become a lookup condition, and row
 * fields become targets in a column map. Each binding empties the map first, so a reused map keeps
 * no pointer into an earlier row.
 */
#include "af_db_Schema.h"

template <>
void db_conditionByKey<config::af_ParamMap>(const config::af_ParamMap* record,
                                            vaultrix::Condition* out) {
    db_conditionFromFields(record, af_db_keyColumns, af_db_keyFields, out);
}

template <>
void db_bindColumns<config::af_ParamMap>(config::af_ParamMap& row, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    db_bindColumn(columnMap, af_db_kParamIdColumn, db_intPointer(&row.af_ParamID));
}

template <>
void db_bindColumns<config::af_ParamMapCreator>(config::af_ParamMapCreator& row,
                                                vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    for (int32_t i = 0; i < af_db_kNumOfKeys; ++i) {
        // Column name and rule set share index i, so both arrays must stay in key order: i = 7
        // pairs "db_YUVSizeIDAF" with the set of that name.
        db_bindColumn(columnMap, af_db_keyColumns[i], db_intSetPointer(&(row.*af_db_ruleSets[i])));
    }
    db_bindColumn(columnMap, af_db_kParamIdColumn, db_intPointer(&row.af_ParamID));
}

const std::map<std::string, std::string> af_db_allParamColumns =
    db_allParamColumns("af_all_ParamID", af_db_submoduleNames, af_kNumOfSubmoduleIndex);

// The null pointer only carries the tuple type for template deduction; there is no tuple object
// behind it.
const std::vector<std::string> af_db_keyTableNames =
    db_tableNames(static_cast<const af_db_KeyTables*>(nullptr));
