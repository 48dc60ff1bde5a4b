#include "tuning_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ae_param_Glue.h"
#include "af_param_Glue.h"
#include "awb_param_Glue.h"
#include "db_Table.h"
#include "db_Texts.h"
#include "vaultrix/vaultrix.h"

namespace {

std::string quoted(const std::string& name) {
    std::string q = "\"";
    for (const char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// Asks G's table for the stored size of each record column that the module's glue binds, row by
// row: the accessor's own bindings give the columns and the record sizes, so the two never
// disagree. The database measures the values (their bytes as the accessor receives them, a text
// or number by its text, NULL as nothing), so no record is held in memory here.
template <class G>
bool checkGroup(vaultrix::SQLHandle* db, const std::vector<std::string>& tables,
                void (*bind)(G*, vaultrix::ColumnMap&), const std::string& path,
                std::vector<tuning_SizeFault>* faults, std::string* why) {
    auto record = std::make_unique<G>();
    vaultrix::ColumnMap columns;
    bind(record.get(), columns);
    const std::string& table = db_tableName<G>();
    if (std::find(tables.begin(), tables.end(), table) == tables.end()) return true;
    // The columns the table lacks leave the map, as a load leaves them.
    vaultrix::Condition id = {{db_idColumn<G>(), ""}};
    vaultrix::ColumnInfo info;
    vaultrix::ColumnList missing;
    vaultrix::updateColumnInfo(db, table, id, columns, info, missing);
    vaultrix::eraseColumnsMissing(missing, id, columns);
    std::string sql = "SELECT " + (id.empty() ? std::string("NULL") : quoted(id.begin()->first));
    std::vector<std::pair<std::string, size_t>> bound;  // column, record size
    for (const auto& column : columns) {
        if (!column.second.isRecord()) continue;
        sql += ", length(CAST(" + quoted(column.first) + " AS BLOB))";
        bound.emplace_back(column.first, column.second.recordSize());
    }
    sql += " FROM " + quoted(table);
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
    if (vaultrix::sqlhandle::execute(db, sql, names, rows) != vaultrix::kErrNone) {
        *why = path + ": " + table + " cannot be read (" + vaultrix::sqlhandle::getErrMsg(db) + ")";
        return false;
    }
    for (const auto& cells : rows) {
        for (size_t i = 0; i < bound.size() && i + 1 < cells.size(); ++i) {
            const size_t stored = std::strtoull(cells[i + 1].c_str(), nullptr, 10);  // NULL: ""
            if (stored == bound[i].second) continue;
            tuning_SizeFault f;
            f.table = table;
            f.record = bound[i].first;
            f.set = id.empty() ? "?" : cells[0];
            f.stored = stored;
            f.size = bound[i].second;
            faults->push_back(std::move(f));
        }
    }
    return true;
}

template <class G>
const std::string& tableOf(void (*)(G*, vaultrix::ColumnMap&)) {
    return db_tableName<G>();
}

// Calls visit with the glue's binding of each group of the module, in the accessor's group order,
// while it returns true; false when a visit did, or for an unknown module.
template <class F>
bool eachGroup(const std::string& module, F&& visit) {
    if (module == "ae") return visit(ae_param_mapGroup) && visit(ae_param_mapGroupPline);
    if (module == "awb") {
        return visit(awb_param_mapGroupNormal) && visit(awb_param_mapGroupHwstat) && visit(awb_param_mapGroupAisa) &&
               visit(awb_param_mapGroupAima) && visit(awb_param_mapGroupHdrwb) && visit(awb_param_mapGroupLite);
    }
    if (module == "af") return visit(af_param_mapPointers);
    return false;
}

bool knownModule(const std::string& module) { return module == "ae" || module == "awb" || module == "af"; }

// A parameter database opened for reading, with its table names.
struct OpenDatabase {
    vaultrix::SQLHandle* db = nullptr;
    std::vector<std::string> tables;
    ~OpenDatabase() { vaultrix::sqlhandle::deallocate(&db); }
    bool open(const std::string& path, std::string* why) {
        if (vaultrix::sqlhandle::allocate(&db, path) != vaultrix::kErrNone) {
            *why = path + ": not a readable database (" + vaultrix::sqlhandle::getErrMsg(db) + ")";
            return false;
        }
        tables = vaultrix::sqlhandle::getTableNames(db);
        return true;
    }
};

}  // namespace

std::string tuning_SizeFault::line() const {
    const int n = std::snprintf(nullptr, 0, kDbStoredSizeLine, table.c_str(), record.c_str(), stored, size);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&text[0], text.size(), kDbStoredSizeLine, table.c_str(), record.c_str(), stored, size);
    text.resize(static_cast<size_t>(n));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

bool tuning_checkSizes(const std::string& path, const std::string& module, std::vector<tuning_SizeFault>* faults,
                       std::string* why) {
    faults->clear();
    if (!knownModule(module)) {
        *why = path + ": no module " + module;
        return false;
    }
    OpenDatabase d;
    if (!d.open(path, why)) return false;
    return eachGroup(module, [&](auto bind) { return checkGroup(d.db, d.tables, bind, path, faults, why); });
}

tuning_TableCheck tuning_checkTables(const std::string& path, const std::string& module, std::string* why) {
    if (!knownModule(module)) {
        *why = path + ": no module " + module;
        return tuning_kTablesUnread;
    }
    OpenDatabase d;
    if (!d.open(path, why)) return tuning_kTablesUnread;
    const bool held = eachGroup(module, [&](auto bind) {
        const std::string& table = tableOf(bind);
        if (std::find(d.tables.begin(), d.tables.end(), table) != d.tables.end()) return true;
        *why = path + ": no table " + table;
        return false;
    });
    return held ? tuning_kTablesHeld : tuning_kTableMissing;
}

std::string tuning_sizeSummary(const std::vector<tuning_SizeFault>& faults) {
    std::string text = std::to_string(faults.size()) +
                       (faults.size() == 1 ? " record stored at a size other than its record's:"
                                           : " records stored at a size other than their record's:");
    // The first few name where to look; the accessor's lines name them all.
    const size_t shown = std::min<size_t>(faults.size(), 4);
    for (size_t i = 0; i < shown; ++i) {
        const tuning_SizeFault& f = faults[i];
        text += (i ? ", " : " ") + f.table + " set " + f.set + " " + f.record;
    }
    if (faults.size() > shown) text += ", ...";
    return text;
}
