// The generic table layer of every database accessor.
//
// Each table is reached through one vaultrix::DataHandle<T> over a row type T of namespace
// config. The table is named after T without its namespace (config::db_Sensor reads
// "db_Sensor"), its id column is that name followed by "ID". A module describes a row type by:
//   - db_bindColumns<T>: the column map of a row record (key-table rows get theirs here);
//   - db_conditionByKey<T>: the condition a record selects itself by (empty unless the module
//     specialises it, as the parameter maps do).
// Everything else (the table gate, whole-table loads, lookups with their memo and row cache,
// rule loading, dropping one id, the key-table loader) is written once here.
//
// Invariants every operation keeps:
//   - the row record never moves (bindings hold the addresses of its fields);
//   - the table gate is latched from tablePresent at the first load or lookup and never again;
//   - a lookup only adds to rowCache, and only while cacheLimit is -1 or above the entry count;
//   - nothing logs or throws; SQL failures stay in the SQL handle for db_reportSqlError.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "db_Convert.h"
#include "db_Error.h"
#include "share_text.h"
#include "vaultrix/vaultrix.h"

namespace config {

// A key-table row: the host's key id (the table's id column, the lookup condition) maps to the
// module's own id, read from the id column followed by the module's suffix ("db_SensorIDAE").
// Allocated zeroed: no suffix, id 0.
struct db_KeyRow {
    const char* moduleSuffix;  // "AE", "AWB", "AF", or null
    int32_t moduleId;
};

// One type per key table; the type's name is the table's name.
struct db_Custom : db_KeyRow {};
struct db_Flash : db_KeyRow {};
struct db_Action : db_KeyRow {};
struct db_Project : db_KeyRow {};
struct db_Sensor : db_KeyRow {};
struct db_SensorMode : db_KeyRow {};
struct db_App : db_KeyRow {};
struct db_Feature : db_KeyRow {};
struct db_SensorFeature : db_KeyRow {};
struct db_CustomFeature : db_KeyRow {};
struct db_FPS : db_KeyRow {};
struct db_CameraModule : db_KeyRow {};
struct db_YUVSize : db_KeyRow {};
struct db_CustomFeature2 : db_KeyRow {};

}  // namespace config

// The name of a type without its namespace ("config::db_Sensor" gives "db_Sensor"): the table
// name of a row type, and the handle name of the SQL error line.
template <class T>
const std::string& db_shortTypeName() {
    static const std::string name = share_typeName(typeid(T).name());
    return name;
}

// The table a row type is read from.
template <class T>
const std::string& db_tableName() {
    return db_shortTypeName<T>();
}

// The table names of a list of row types, in list order.
template <class... T>
std::vector<std::string> db_tableNames(const std::tuple<T...>* /*rowTypes*/) {
    return {db_tableName<T>()...};
}

// The id column of T's table: the table name followed by "ID".
template <class T>
std::string db_idColumn() {
    return db_tableName<T>() + "ID";
}

// Replaces *out by the id condition of T: its id column equal to the decimal text of `id`.
template <class T>
void db_conditionById(int32_t id, vaultrix::Condition* out) {
    out->clear();
    out->emplace(db_idColumn<T>(), db_intToText(id));
}

// Replaces *out by the condition a record of T selects itself by. Row types without key columns
// (key tables, group records, rules) give the empty condition; a parameter map specialises this
// through db_conditionFromFields.
template <class T>
void db_conditionByKey(const T* record, vaultrix::Condition* out) {
    (void)record;
    out->clear();
}

// A key condition from a list of int32 fields: names[i] equal to the decimal text of field i.
template <class R, size_t N>
void db_conditionFromFields(const R* record, const char* const (&names)[N],
                            int32_t R::* const (&fields)[N], vaultrix::Condition* out) {
    out->clear();
    for (size_t i = 0; i < N; ++i) out->emplace(names[i], db_intToText(record->*fields[i]));
}

// The column map of a row record. Here for key-table rows: the id column followed by the row's
// suffix, read into moduleId. Every other row type brings its own specialisation.
template <class T>
void db_bindColumns(T& row, vaultrix::ColumnMap& columnMap) {
    static_assert(std::is_base_of<config::db_KeyRow, T>::value,
                  "a row type that is no key-table row specialises db_bindColumns");
    columnMap.clear();
    std::string name = db_idColumn<T>();
    if (row.moduleSuffix) name += row.moduleSuffix;
    db_bindColumn(columnMap, name, db_intPointer(&row.moduleId));
}

// Binds `member`, a sub-record of the group record `group` of type G, under `column`: the record
// binding of the member's size (a stored value fills its head, is cut at its size, or, empty,
// changes nothing). A stored value whose size is not the member's is, besides, reported by one
// line through the log sink naming G's table, the column and both sizes, each time it is read:
// a tuning written for other record sizes is damaged or out of date, and loads in part. Every
// module's group glue binds its members here.
template <class G, class R>
void db_bindSubRecord(vaultrix::ColumnMap& columnMap, const G* /*group*/, const char* column, R* member) {
    const std::string* table = &db_tableName<G>();  // lives as long as the program
    std::string name = column;
    auto notice = [table, name](size_t stored, size_t size) noexcept {
        db_logStoredSize(table->c_str(), name.c_str(), stored, size);
    };
    db_bindColumn(columnMap, name, db_recordPointer(member, std::move(notice)));
}

// Stores into tablePresent whether the database lists T's table (whole name, case-sensitive).
template <class T>
bool db_existTable(vaultrix::DataHandle<T>* table, const std::vector<std::string>& tableNames) {
    const std::string& name = db_tableName<T>();
    table->tablePresent = std::find(tableNames.begin(), tableNames.end(), name) != tableNames.end();
    return table->tablePresent;
}

// The table gate, first step of every load and lookup: latched once from tablePresent.
template <class T>
bool db_tableGate(vaultrix::DataHandle<T>* table) {
    if (!table->tableLatched) {
        table->tableLatched = true;
        table->tableUsable = table->tablePresent;
    }
    return table->tableUsable;
}

// The condition of a lookup of `id`: the id condition for a positive id, otherwise the record's
// own key, and the id condition (0 and negative ids too) when the row type has no key.
template <class T>
void db_lookupCondition(const T* row, int32_t id, vaultrix::Condition* out) {
    if (id > 0) {
        db_conditionById<T>(id, out);
        return;
    }
    db_conditionByKey<T>(row, out);
    if (out->empty()) db_conditionById<T>(id, out);
}

// The statement of a whole-table read. The name is one of our own row types' names; it is
// quoted all the same, as every identifier the accessor hands to SQL.
std::string db_selectAllSql(const std::string& tableName);

// Reads the whole table of T with one query into rowCache, one entry per distinct key (the
// row's texts of the key or id columns; a later row replaces an earlier one with equal texts).
// Afterwards cacheLimit is the number of rows read, lastCondition is empty and the row record
// holds the last row (its earlier content when the table has no rows). A table without its key
// columns stores every row under the empty condition.
template <class T>
void db_selectAll(vaultrix::SQLHandle* handle, vaultrix::DataHandle<T>* table) {
    try {
        if (!db_tableGate(table)) return;
        const std::string& name = db_tableName<T>();
        std::vector<std::string> names;
        std::vector<std::vector<std::string>> rows;
        vaultrix::sqlhandle::execute(handle, db_selectAllSql(name), names, rows);

        table->rowCache.clear();
        table->lastCondition.clear();
        table->cacheLimit = rows.size() > static_cast<size_t>(INT32_MAX)
                                ? INT32_MAX
                                : static_cast<int32_t>(rows.size());

        vaultrix::Condition condition;
        db_conditionByKey<T>(table->row, &condition);
        if (condition.empty()) db_conditionById<T>(0, &condition);
        vaultrix::updateColumnInfo(handle, name, condition, table->columnMap, table->columnInfo,
                                   table->missingColumns);
        vaultrix::eraseColumnsMissing(table->missingColumns, condition, table->columnMap);

        // Result positions of the bound columns (ascending), and of each condition column
        // (a name given twice counts at its last position).
        std::vector<std::pair<size_t, const vaultrix::Pointer*>> bound;
        std::map<std::string, size_t> position;
        for (size_t i = 0; i < names.size(); ++i) {
            const auto it = table->columnMap.find(names[i]);
            if (it != table->columnMap.end()) bound.emplace_back(i, &it->second);
            position[names[i]] = i;
        }
        std::vector<std::pair<std::string*, size_t>> keyCells;
        for (auto& entry : condition) {
            const auto it = position.find(entry.first);
            if (it != position.end()) keyCells.emplace_back(&entry.second, it->second);
        }

        for (const auto& cells : rows) {
            for (const auto& b : bound) {
                if (b.first < cells.size()) b.second->read(cells[b.first]);
            }
            for (const auto& k : keyCells) {
                if (k.second < cells.size()) *k.first = cells[k.second];
            }
            table->rowCache.insert_or_assign(condition, *table->row);
        }
    } catch (...) {
        // Out of memory: the load stops where it was; nothing leaves the accessor.
    }
}

// What db_selectByCondition answers when it asked the database nothing: the record holds what
// an earlier read of the same condition gave it.
constexpr int32_t db_kNoRead = -1;

// Reads one row into the row record: by id when `id` is positive, else by the record's key
// (for row types without a key, by id after all). A condition equal to the last one does
// nothing (the record already holds that row); one found in rowCache is copied from there;
// otherwise the row is selected from the database (no matching row: the record keeps its
// content) and stored in rowCache while the limit admits it. The condition then becomes
// lastCondition. Columns the table lacks leave the condition and the column map first.
// Returns the select's code when the database was asked, kErrNoSuchTable when the table's gate
// is shut, kErrNoSuchColumn when the table lacks every column of the condition (nothing can name
// the row), db_kNoRead otherwise (the repeat check or the row cache answered).
template <class T>
int32_t db_selectByCondition(vaultrix::SQLHandle* handle, vaultrix::DataHandle<T>* table,
                             int32_t id) {
    int32_t result = db_kNoRead;
    try {
        if (!db_tableGate(table)) return vaultrix::kErrNoSuchTable;
        vaultrix::Condition condition;
        db_lookupCondition<T>(table->row, id, &condition);
        const std::string& name = db_tableName<T>();
        vaultrix::updateColumnInfo(handle, name, condition, table->columnMap, table->columnInfo,
                                   table->missingColumns);
        vaultrix::eraseColumnsMissing(table->missingColumns, condition, table->columnMap);
        if (condition.empty()) result = vaultrix::kErrNoSuchColumn;

        if (condition != table->lastCondition) {
            const auto hit = table->rowCache.find(condition);
            if (hit != table->rowCache.end()) {
                *table->row = hit->second;
            } else {
                int32_t code;
                if (!table->saveHook && !table->loadHook) {
                    // Straight into the record: the query writes every bound field or, with no
                    // matching row, none; a BLOB is copied once, from the query into its record.
                    code = vaultrix::sqlhandle::selectInto(handle, name, condition, table->columnMap);
                } else {
                    // A hook sees texts. They name the columns to read; the query replaces them
                    // all or, with no matching row, none. So the record is rendered into them
                    // only for a save hook that wants to see it.
                    vaultrix::TextMap values;
                    if (table->saveHook) {
                        vaultrix::savePtrToMap(table->columnMap, values, table->saveHook);
                    } else {
                        for (const auto& column : table->columnMap) values.emplace_hint(values.end(), column.first, std::string());
                    }
                    code = vaultrix::sqlhandle::select(handle, name, condition, values, table->columnInfo);
                    if (code == vaultrix::kErrNone || table->saveHook) {
                        vaultrix::loadPtrFromMap(values, table->columnMap, table->loadHook);
                    }
                }
                if (result == db_kNoRead) result = code;
                if (table->cacheLimit == -1 ||
                    static_cast<int64_t>(table->rowCache.size()) < table->cacheLimit) {
                    table->rowCache.insert_or_assign(condition, *table->row);
                }
            }
        }
        table->lastCondition = std::move(condition);
    } catch (...) {
        // Out of memory: the lookup stops where it was; nothing leaves the accessor.
    }
    return result;
}

// Drops the cached row of one id (every module's group tables): the condition is built as a
// lookup of that id builds it; when it is the last condition, that is forgotten too, so the next
// lookup of the id reads the database again.
template <class T>
void ae_db_clearCacheParamGroup(vaultrix::DataHandle<T>* table, int32_t id) {
    try {
        vaultrix::Condition condition;
        db_lookupCondition<T>(table->row, id, &condition);
        if (condition == table->lastCondition) table->lastCondition.clear();
        table->rowCache.erase(condition);
    } catch (...) {
        // Out of memory building the condition: nothing was dropped.
    }
}

// Reads every rule of the rule table C into `rules`, keyed by the integer value of the row's id
// column text (0 when the table lacks that column); of rows with the same id the later one (in
// the table's row order for equal texts) is kept. The rule handle's row cache is emptied
// afterwards. An absent rule table leaves `rules` empty.
template <class C>
void db_loadParamMapCreatorRows(vaultrix::SQLHandle* handle, vaultrix::DataHandle<C>* table,
                                std::map<int32_t, C>* rules) {
    try {
        rules->clear();
        db_selectAll(handle, table);
        const std::string idColumn = db_idColumn<C>();
        for (const auto& entry : table->rowCache) {
            int32_t id = 0;
            const auto it = entry.first.find(idColumn);
            if (it != entry.first.end()) db_textToInt(it->second, &id);
            (*rules)[id] = entry.second;
        }
        table->rowCache.clear();
    } catch (...) {
        // Out of memory: the rules read so far stay.
    }
}

// Logs the first error that the map connection, or else the parameter connection, of an
// accessor handle reports, as "[ERROR][DBAccessor] <handle type>: <layer message>", and returns
// the layer's code; 0 without a line when neither reports one. Absent connections are skipped.
int32_t db_reportSqlErrorOf(const std::string& handleName, vaultrix::SQLHandle* map,
                            vaultrix::SQLHandle* param);

// H is an accessor handle type with the members sqlHandleMap and sqlHandleParam; its type name
// names the handle in the line.
template <class H>
int32_t db_reportSqlError(const H* handle) {
    if (!handle) return 0;
    try {
        return db_reportSqlErrorOf(db_shortTypeName<H>(), handle->sqlHandleMap,
                                   handle->sqlHandleParam);
    } catch (...) {
        return 0;  // out of memory for the handle's name: nothing to say it with
    }
}

// The same line for one connection only, the one a step just used: asking the other one too
// would repeat an earlier step's error of that connection and hide this step's.
template <class H>
int32_t db_reportSqlErrorOn(const H* /*handle*/, vaultrix::SQLHandle* connection) {
    try {
        return db_reportSqlErrorOf(db_shortTypeName<H>(), connection, nullptr);
    } catch (...) {
        return 0;
    }
}

// The key-table loader that an accessor binds per key table (with the handle, the table and
// the address of its row's moduleId) and calls with a host key id: looks the id up through the
// map connection, logs its SQL error, and returns the module id the row record then holds (what
// it held before when no row matches, 0 before any load). Never fails.
template <class H, class T>
int32_t db_loadKeyRow(H* handle, vaultrix::DataHandle<T>* table, int32_t* idField, int32_t value) {
    db_selectByCondition(handle->sqlHandleMap, table, value);
    db_reportSqlErrorOn(handle, handle->sqlHandleMap);
    return *idField;
}

// The declared columns of a module's full parameter row: `idColumn` and "Version" as INTEGER,
// then for each submodule name a BLOB column of that name and an INTEGER column of the name
// followed by "Size".
std::map<std::string, std::string> db_allParamColumns(const std::string& idColumn,
                                                      const char* const* submodules, size_t count);
