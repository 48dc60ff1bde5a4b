#include "db_Table.h"

#include <cxxabi.h>

#include <cstdlib>

// Interim: replaced by the shared utilities' share_typeName once they are in the tree.
std::string db_typeName(const char* mangledName) {
    if (!mangledName) return std::string();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangledName;
    std::free(demangled);
    const size_t blank = name.rfind(' ');
    if (blank != std::string::npos) name.erase(0, blank + 1);
    const size_t colon = name.rfind(':');
    if (colon != std::string::npos) name.erase(0, colon + 1);
    return name;
}

std::string db_selectAllSql(const std::string& tableName) {
    std::string sql = "SELECT * FROM \"";
    for (const char c : tableName) {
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
        columns.emplace(submodules[i], "BLOB");
        columns.emplace(std::string(submodules[i]) + "Size", kInteger);
    }
    return columns;
}
