/*
 * Picks which connection's SQL error to log, builds the whole-table SELECT text, and declares the
 * columns of a parameter row; the three functions share no state.
 */
#include "db_Table.h"

#include "db_Texts.h"
#include "share_log.h"

int32_t db_reportSqlErrorOf(const std::string& handleName, vaultrix::SQLHandle* map,
                            vaultrix::SQLHandle* param) {
    // The map connection comes first, so when both hold an error only the map's is logged and
    // returned.
    for (vaultrix::SQLHandle* sql : {map, param}) {
        if (!sql) continue;
        const int32_t code = vaultrix::sqlhandle::getErrCode(sql);
        if (code == 0) continue;
        try {
            share_log_print(kDbSqlErrorLine, handleName.c_str(),
                            vaultrix::sqlhandle::getErrMsg(sql).c_str());
        } catch (...) {
            // Out of memory for the message: the code is still returned.
        }
        return code;
    }
    return 0;
}

std::string db_selectAllSql(const std::string& tableName) {
    std::string sql = "SELECT * FROM \"";
    for (const char c : tableName) {
        // An embedded quote is doubled, so a"b is written "a""b" and cannot end the identifier
        // early.
        if (c == '"') sql.push_back('"');
        sql.push_back(c);
    }
    sql.push_back('"');
    return sql;
}

std::map<std::string, std::string> db_allParamColumns(const std::string& idColumn,
                                                      const char* const* submodules, size_t count) {
    static const char kInteger[] = "INTEGER";
    std::map<std::string, std::string> columns{{idColumn, kInteger}, {"Version", kInteger}};
    for (size_t i = 0; i < count; ++i) {
        // emplace never overwrites, so a submodule named like an earlier column leaves that
        // column's type unchanged.
        columns.emplace(submodules[i], "BLOB");
        columns.emplace(std::string(submodules[i]) + "Size", kInteger);
    }
    return columns;
}
