// The inside of a vaultrix::SQLHandle, shared by the layer's source files only.
//
// Invariants:
// - `db` is null whenever the database is not open (never opened, failed to open, closed).
// - `schemaRead` says whether `tables` holds the schema read at open; it stays true after
//   closeDB, so table names and column information keep answering from it.
// - Every statement in `statements` is reset and has no bindings between calls, so no read
//   transaction outlives the call that used it.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "vaultrix/vaultrix.h"

namespace vaultrix {

// Orders names as SQLite compares identifiers: ASCII letters without regard to case.
struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct SchemaColumn {
    std::string name;  // as the schema spells it
    std::string type;  // declared type text, empty when none is declared
};

struct SchemaTable {
    std::string name;
    std::vector<SchemaColumn> columns;            // in declaration order
    std::map<std::string, size_t, NameLess> index;  // column name to position in `columns`
    // The column information callers ask for (updateColumnInfo), built once: every column under
    // its own spelling with its declared type.
    ColumnInfo info;
    // The name that reaches the rowid ("rowid", "_rowid_" or "oid", whichever no column
    // shadows); empty for a table without a rowid.
    std::string rowidName;
};

class SQLHandle {
public:
    std::string path;      // as the caller gave it
    std::string filePath;  // resolved at open, for the modification time
    sqlite3* db = nullptr;
    bool schemaRead = false;
    std::vector<SchemaTable> tables;                // in the order the schema lists them
    std::map<std::string, size_t, NameLess> tableIndex;
    // Table names as the schema spells them, to position in `tables`: callers name tables as
    // the schema does, and an exact match spares the comparison without regard to case.
    std::unordered_map<std::string, size_t> tableByName;
    // Prepared lookups, keyed by table, condition columns and value columns as callers name them.
    std::map<std::string, sqlite3_stmt*> statements;
    int32_t errCode = kErrNone;
    std::string errMsg;
};

namespace detail {

// The texts of the layer's own codes.
extern const char* const kMsgNotOpen;
extern const char* const kMsgNoRow;
extern const char* const kMsgOutOfMemory;

void clearError(SQLHandle* handle) noexcept;
// Records `code` with `message` on the handle (when there is one) and returns the code.
int32_t setError(SQLHandle* handle, int32_t code, const char* message) noexcept;
int32_t setError(SQLHandle* handle, int32_t code, const std::string& message) noexcept;
// Records SQLite's result `rc` (its primary code) with the connection's message.
int32_t setSqliteError(SQLHandle* handle, int rc) noexcept;
// Records a failure that reached the boundary as an exception.
int32_t setExceptionError(SQLHandle* handle, bool outOfMemory) noexcept;

// Name lookups against the schema read at open; null when absent.
const SchemaTable* findTable(const SQLHandle& handle, const std::string& name);
const SchemaColumn* findColumn(const SchemaTable& table, const std::string& name);

// `name` as an SQL identifier: in double quotes, each double quote doubled.
std::string quoteName(const std::string& name);
// `text` fit for an error message: control bytes become '?'.
std::string printable(const std::string& text);

// The value in column `i` of the current row as text: integers in decimal, BLOBs and texts
// byte-exact, NULL as the empty text, other values as SQLite renders them.
std::string columnText(sqlite3_stmt* stmt, int i);

void finalizeStatements(SQLHandle* handle) noexcept;

}  // namespace detail

// Runs `body` (which returns an error code) so that no exception leaves the layer.
template <class Body>
int32_t guarded(SQLHandle* handle, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return detail::setExceptionError(handle, true);
    } catch (...) {
        return detail::setExceptionError(handle, false);
    }
}

}  // namespace vaultrix
