// The queries a handle runs: one row by condition, whole statements, row ids.
//
// No value is ever pasted into SQL: condition values are bound, and the only names in the
// text are tables and columns found in the schema read at open, quoted. Every statement is
// reset (or finalized) before its call returns, so no read transaction stays open between calls
// and a change made through another connection is seen by the next query.
#include <climits>

#include "sql_handle.h"

namespace vaultrix {

namespace {

// Prepared lookups kept per handle. The accessors use a few dozen shapes (one per table and
// column map); past this many the cache starts over rather than grow without end.
constexpr size_t kMaxStatements = 64;
// Columns selectInto fetches without allocating (a group table has 14; more take the heap).
constexpr size_t kMaxDirectColumns = 32;

const char* const kMsgNoStatement = "statement refused: no statement";
const char* const kMsgMoreThanOne = "statement refused: more than one statement";
const char* const kMsgNotReadOnly = "statement refused: not a read-only statement";
const char* const kMsgNotAQuery = "statement refused: not a query";
const char* const kMsgNoRowid = "table has no row ids: ";

// Leaves a statement reset and without bindings however its call ends.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~ResetOnExit() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* stmt_;
};

// Finalizes a statement however its call ends.
class FinalizeOnExit {
public:
    explicit FinalizeOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~FinalizeOnExit() { sqlite3_finalize(stmt_); }
    FinalizeOnExit(const FinalizeOnExit&) = delete;
    FinalizeOnExit& operator=(const FinalizeOnExit&) = delete;

private:
    sqlite3_stmt* stmt_;
};

int32_t notOpen(SQLHandle* handle) {
    return detail::setError(handle, kErrNotOpen, detail::kMsgNotOpen);
}

int32_t noSuchTable(SQLHandle* handle, const std::string& table) {
    return detail::setError(handle, kErrNoSuchTable, "no such table: " + detail::printable(table));
}

int32_t noSuchColumn(SQLHandle* handle, const std::string& table, const std::string& column) {
    return detail::setError(handle, kErrNoSuchColumn,
                            "no such column: " + detail::printable(column) + " in " +
                                detail::printable(table));
}

// True when [p, end) holds only white space and semicolons.
bool onlySeparators(const char* p, const char* end) {
    for (; p < end; ++p) {
        switch (*p) {
            case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': case ';':
                break;
            default:
                return false;
        }
    }
    return true;
}

// Adds `name` to a cache key so that no two different name lists give the same key.
void appendKeyName(std::string& key, const std::string& name) {
    key += std::to_string(name.size());
    key += ':';
    key += name;
}

// `values` is any map keyed by column name (the texts of select, the bindings of selectInto).
template <class Columns>
std::string lookupKey(const std::string& table, const Condition& condition, const Columns& values) {
    std::string key;
    appendKeyName(key, table);
    key += 'W';
    for (const auto& entry : condition) appendKeyName(key, entry.first);
    key += 'V';
    for (const auto& entry : values) appendKeyName(key, entry.first);
    return key;
}

// Prepares the lookup of the first row of `table` matching every condition column and reading
// the columns `values` names, in that order. The condition values are parameters 1..n in the
// condition's order. Rows are taken in rowid order, whatever index the query uses.
template <class Columns>
int32_t prepareLookup(SQLHandle* handle, const std::string& table, const Condition& condition,
                      const Columns& values, sqlite3_stmt** stmt) {
    const SchemaTable* schema = detail::findTable(*handle, table);
    if (!schema) return noSuchTable(handle, table);
    std::string sql = "SELECT ";
    if (values.empty()) sql += '1';
    bool first = true;
    for (const auto& entry : values) {
        const SchemaColumn* column = detail::findColumn(*schema, entry.first);
        if (!column) return noSuchColumn(handle, schema->name, entry.first);
        if (!first) sql += ", ";
        sql += detail::quoteName(column->name);
        first = false;
    }
    sql += " FROM ";
    sql += detail::quoteName(schema->name);
    int parameter = 0;
    for (const auto& entry : condition) {
        const SchemaColumn* column = detail::findColumn(*schema, entry.first);
        if (!column) return noSuchColumn(handle, schema->name, entry.first);
        sql += parameter == 0 ? " WHERE " : " AND ";
        sql += detail::quoteName(column->name);
        sql += " = ?";
        sql += std::to_string(++parameter);
    }
    if (!schema->rowidName.empty()) {
        sql += " ORDER BY ";
        sql += schema->rowidName;
    }
    sql += " LIMIT 1";
    const int rc = sqlite3_prepare_v3(handle->db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, stmt,
                                      nullptr);
    if (rc != SQLITE_OK) {
        const int32_t code = detail::setSqliteError(handle, rc);
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
        return code;
    }
    return kErrNone;
}

// The cached lookup statement for this shape, prepared on first use.
template <class Columns>
int32_t lookupStatement(SQLHandle* handle, const std::string& table, const Condition& condition,
                        const Columns& values, sqlite3_stmt** stmt) {
    const std::string key = lookupKey(table, condition, values);
    const auto found = handle->statements.find(key);
    if (found != handle->statements.end()) {
        *stmt = found->second;
        return kErrNone;
    }
    if (handle->statements.size() >= kMaxStatements) detail::finalizeStatements(handle);
    // The slot exists before the statement does, so storing it cannot fail and leak it.
    const auto slot = handle->statements.emplace(key, nullptr).first;
    const int32_t code = prepareLookup(handle, table, condition, values, &slot->second);
    if (code != kErrNone) {
        handle->statements.erase(slot);
        return code;
    }
    *stmt = slot->second;
    return kErrNone;
}

// Binds the condition's values to the lookup and steps to its first row.
int32_t stepLookup(SQLHandle* handle, sqlite3_stmt* stmt, const Condition& condition) {
    int parameter = 0;
    for (const auto& entry : condition) {
        const std::string& value = entry.second;
        if (value.size() > static_cast<size_t>(INT_MAX)) {
            return detail::setError(handle, kErrSqliteBase + SQLITE_TOOBIG, sqlite3_errstr(SQLITE_TOOBIG));
        }
        // Bound as text: the column's affinity decides how it compares ("5" equals 5 in an
        // INTEGER column). The condition outlives the step, so SQLite need not copy it.
        const int rc = sqlite3_bind_text(stmt, ++parameter, value.data(),
                                         static_cast<int>(value.size()), SQLITE_STATIC);
        if (rc != SQLITE_OK) return detail::setSqliteError(handle, rc);
    }
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return detail::setError(handle, kErrNoRow, detail::kMsgNoRow);
    if (rc != SQLITE_ROW) return detail::setSqliteError(handle, rc);
    return kErrNone;
}

// Runs the lookup of the first row of `table` matching `condition` and reading the columns
// `columns` names, and hands the statement on that row to read; the statement is reset after.
template <class Columns, class Read>
int32_t lookupRow(SQLHandle* handle, const std::string& table, const Condition& condition,
                  const Columns& columns, Read&& read) {
    sqlite3_stmt* stmt = nullptr;
    const int32_t code = lookupStatement(handle, table, condition, columns, &stmt);
    if (code != kErrNone) return code;
    ResetOnExit reset(stmt);
    const int32_t stepped = stepLookup(handle, stmt, condition);
    if (stepped != kErrNone) return stepped;
    return read(stmt);
}

int32_t selectRow(SQLHandle* handle, const std::string& table, const Condition& condition,
                  TextMap& values) {
    return lookupRow(handle, table, condition, values, [&](sqlite3_stmt* stmt) {
        // All texts are read before any is replaced, so a failure leaves `values` as it was.
        std::vector<std::string> texts;
        texts.reserve(values.size());
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            texts.push_back(detail::columnText(stmt, i));
        }
        size_t i = 0;
        for (auto& entry : values) entry.second.swap(texts[i++]);
        return static_cast<int32_t>(kErrNone);
    });
}

// A fetched value of selectInto: a BLOB's bytes as the query holds them, or any other value's text.
struct Fetched {
    const void* bytes = nullptr;
    size_t size = 0;
    std::string text;
    bool isBytes = false;
};

// selectInto on its row: every value fetched, then every binding written.
int32_t readRowInto(SQLHandle* handle, sqlite3_stmt* stmt, const ColumnMap& columns) {
    // A column's value stays valid until the statement moves on, whatever other columns are
    // fetched; so all are fetched before any binding is written.
    Fetched fetched[kMaxDirectColumns];
    std::vector<Fetched> more;
    Fetched* values = fetched;
    if (columns.size() > kMaxDirectColumns) {
        more.resize(columns.size());
        values = more.data();
    }
    int i = 0;
    for (const auto& entry : columns) {
        Fetched& v = values[i];
        if (entry.second.isRecord() && sqlite3_column_type(stmt, i) == SQLITE_BLOB) {
            v.isBytes = true;
            v.bytes = sqlite3_column_blob(stmt, i);
            v.size = static_cast<size_t>(sqlite3_column_bytes(stmt, i));
            if (!v.bytes) {
                // Null for an empty value, or when SQLite ran out of memory reading it.
                if (sqlite3_errcode(handle->db) == SQLITE_NOMEM) throw std::bad_alloc();
                v.size = 0;
            }
        } else {
            v.text = detail::columnText(stmt, i);
        }
        ++i;
    }
    i = 0;
    for (const auto& entry : columns) {
        const Fetched& v = values[i++];
        if (v.isBytes) {
            entry.second.readBytes(v.bytes, v.size);
        } else {
            entry.second.read(v.text);
        }
    }
    return kErrNone;
}

int32_t runStatement(SQLHandle* handle, const std::string& sql, std::vector<std::string>& names,
                     std::vector<std::vector<std::string>>& rows) {
    if (sql.size() > static_cast<size_t>(INT_MAX)) {
        return detail::setError(handle, kErrSqliteBase + SQLITE_TOOBIG, sqlite3_errstr(SQLITE_TOOBIG));
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int prepared = sqlite3_prepare_v2(handle->db, sql.data(), static_cast<int>(sql.size()),
                                            &stmt, &tail);
    FinalizeOnExit finalize(stmt);
    if (prepared == SQLITE_AUTH) {
        return detail::setError(handle, kErrRefused,
                                std::string("statement refused: ") + sqlite3_errmsg(handle->db));
    }
    if (prepared != SQLITE_OK) return detail::setSqliteError(handle, prepared);
    if (!stmt) return detail::setError(handle, kErrRefused, kMsgNoStatement);
    // SQLite stops at an embedded zero byte too, which then counts as something after the statement.
    if (!onlySeparators(tail, sql.data() + sql.size())) {
        return detail::setError(handle, kErrRefused, kMsgMoreThanOne);
    }
    if (!sqlite3_stmt_readonly(stmt)) return detail::setError(handle, kErrRefused, kMsgNotReadOnly);
    // Only a query gives columns; this also keeps out statements such as REINDEX, which SQLite
    // counts as read-only and which pass the authorizer unasked.
    const int count = sqlite3_column_count(stmt);
    if (count == 0) return detail::setError(handle, kErrRefused, kMsgNotAQuery);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        if (!name) throw std::bad_alloc();
        names.emplace_back(name);
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<std::string> row;
        row.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) row.push_back(detail::columnText(stmt, i));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) return detail::setSqliteError(handle, rc);
    return kErrNone;
}

int32_t readIDs(SQLHandle* handle, const std::string& table, std::vector<int64_t>& ids) {
    const SchemaTable* schema = detail::findTable(*handle, table);
    if (!schema) return noSuchTable(handle, table);
    if (schema->rowidName.empty()) {
        return detail::setError(handle, kErrNoSuchColumn, kMsgNoRowid + detail::printable(schema->name));
    }
    const std::string sql = "SELECT " + schema->rowidName + " FROM " +
                            detail::quoteName(schema->name) + " ORDER BY " + schema->rowidName;
    sqlite3_stmt* stmt = nullptr;
    const int prepared = sqlite3_prepare_v2(handle->db, sql.c_str(), -1, &stmt, nullptr);
    FinalizeOnExit finalize(stmt);
    if (prepared != SQLITE_OK) return detail::setSqliteError(handle, prepared);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(stmt, 0));
    if (rc != SQLITE_DONE) return detail::setSqliteError(handle, rc);
    return kErrNone;
}

}  // namespace

namespace detail {

std::string columnText(sqlite3_stmt* stmt, int i) {
    const int type = sqlite3_column_type(stmt, i);
    if (type == SQLITE_NULL) return std::string();
    if (type == SQLITE_INTEGER) return std::to_string(sqlite3_column_int64(stmt, i));
    // The pointer is asked for first, then the length in the form the pointer gave.
    const void* data = type == SQLITE_BLOB ? sqlite3_column_blob(stmt, i)
                                           : static_cast<const void*>(sqlite3_column_text(stmt, i));
    const int size = sqlite3_column_bytes(stmt, i);
    if (!data) {
        // Null for an empty value, or when SQLite ran out of memory converting it.
        if (sqlite3_errcode(sqlite3_db_handle(stmt)) == SQLITE_NOMEM) throw std::bad_alloc();
        return std::string();
    }
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace detail

namespace sqlhandle {

int32_t execute(SQLHandle* handle, const std::string& sql, std::vector<std::string>& names,
                std::vector<std::vector<std::string>>& rows) {
    names.clear();
    rows.clear();
    detail::clearError(handle);
    if (!handle || !handle->db) return notOpen(handle);
    const int32_t code = guarded(handle, [&] { return runStatement(handle, sql, names, rows); });
    if (code != kErrNone) {
        names.clear();
        rows.clear();
    }
    return code;
}

// `info` is what updateColumnInfo gave the caller; names are checked against the layer's own
// copy of the schema.
int32_t select(SQLHandle* handle, const std::string& table, const Condition& condition,
               TextMap& values, const ColumnInfo&) {
    detail::clearError(handle);
    if (!handle || !handle->db) return notOpen(handle);
    return guarded(handle, [&] { return selectRow(handle, table, condition, values); });
}

int32_t selectInto(SQLHandle* handle, const std::string& table, const Condition& condition,
                   const ColumnMap& columns) {
    detail::clearError(handle);
    if (!handle || !handle->db) return notOpen(handle);
    return guarded(handle, [&] {
        return lookupRow(handle, table, condition, columns,
                         [&](sqlite3_stmt* stmt) { return readRowInto(handle, stmt, columns); });
    });
}

std::vector<int64_t> getIDs(SQLHandle* handle, const std::string& table) {
    std::vector<int64_t> ids;
    detail::clearError(handle);
    if (!handle || !handle->db) {
        notOpen(handle);
        return ids;
    }
    if (guarded(handle, [&] { return readIDs(handle, table, ids); }) != kErrNone) ids.clear();
    return ids;
}

}  // namespace sqlhandle

}  // namespace vaultrix
