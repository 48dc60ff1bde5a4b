// libVaultrix_VER_ALL: the parameter-database layer the 3A libraries read their tuning through.
//
// A thin, read-only layer over SQLite 3. Database files are outside input: they are opened
// read-only, never created, never read as URIs, with trusted schema off and defensive mode on.
// No value is ever pasted into SQL: values are bound; table and column names are checked
// against the file's own schema (read once at open) and quoted.
//
// Texts are std::string; a condition or a row is a map from column name to value text.
// Values come back as texts: integers in decimal, BLOBs byte-exact (embedded zero bytes kept),
// NULL as the empty text, other values as SQLite renders them.
//
// Errors: the layer prints nothing and throws nothing. Every call on a handle first clears the
// handle's previous error, then records its own failure, readable through getErrCode/getErrMsg.
// Codes start at 1000 so they never read as the accessor's own result codes:
//
//   0                       no error
//   1000 + SQLite primary   SQLite failed (1014: cannot open, 1026: not a database,
//                           1007: out of memory, ...)
//   kErrNotOpen      1201   the handle is null or its database is not open (never opened or closed)
//   kErrNoSuchTable  1202   the table is not in the database's schema
//   kErrNoSuchColumn 1203   a named column is not in the table
//   kErrRefused      1204   execute was given anything but exactly one read-only statement
//   kErrNoRow        1205   select found no row matching the condition
//
// No transaction is kept open between calls: a change made through another connection is seen
// by the next query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

// The layer's interface is its export list; everything else in the library stays hidden.
#pragma GCC visibility push(default)

namespace vaultrix {

enum : int32_t {
    kErrNone = 0,
    kErrSqliteBase = 1000,
    kErrNotOpen = 1201,
    kErrNoSuchTable = 1202,
    kErrNoSuchColumn = 1203,
    kErrRefused = 1204,
    kErrNoRow = 1205,
};

using TextMap = std::map<std::string, std::string>;
// A condition: column name to the value text the column must equal.
using Condition = TextMap;
// Column information of one table: column name to its declared type text ("INTEGER", "BLOB", ...).
using ColumnInfo = TextMap;
// Columns named by a caller that the table lacks.
using ColumnList = std::list<std::string>;
// A text hook: receives the column name and the value text, and may rewrite the text.
// Empty in every handle of the 3A libraries.
using TextHook = std::function<void(const std::string&, std::string&)>;

// Binds one column to one field: a read converter (text to field) and a write converter
// (field to text, replacing the whole text). A default-made Pointer is the empty binding:
// both converters do nothing.
//
// A record binding (Pointer::record) ties a BLOB column to a fixed-size byte image instead: a
// value's first min(value size, record size) bytes are copied to the start of the record (an
// empty value changes nothing, bytes past the value keep theirs), and the record's whole image
// is its text. selectInto copies a BLOB value into such a record straight from the query, with
// no text in between. A record binding may carry a size notice: after a value whose size is not
// the record's has been copied (or, empty, left the record alone), the notice is told the value's
// size and the record's. The layer itself still prints nothing; the notice is the binder's.
class Pointer {
public:
    using Reader = std::function<void(const std::string&)>;
    using Writer = std::function<void(std::string&)>;
    // (stored value size, record size); must not throw.
    using SizeNotice = std::function<void(size_t, size_t)>;

    Pointer() = default;
    Pointer(Reader r, Writer w) : read_(std::move(r)), write_(std::move(w)) {}
    static Pointer record(void* field, size_t size, SizeNotice notice = {}) {
        Pointer p;
        p.record_ = field;
        p.recordSize_ = size;
        p.notice_ = std::move(notice);
        return p;
    }

    void read(const std::string& text) const {
        if (record_) {
            readBytes(text.data(), text.size());
        } else if (read_) {
            read_(text);
        }
    }
    void write(std::string& text) const {
        if (record_) {
            text.assign(static_cast<const char*>(record_), recordSize_);
        } else if (write_) {
            write_(text);
        }
    }
    bool empty() const { return !read_ && !write_ && !record_; }
    bool isRecord() const { return record_ != nullptr; }
    // A record binding's record size (0 for any other binding).
    size_t recordSize() const { return record_ ? recordSize_ : 0; }
    // A record binding's copy of `size` value bytes (nothing for any other binding).
    void readBytes(const void* data, size_t size) const;

private:
    Reader read_;
    Writer write_;
    void* record_ = nullptr;
    size_t recordSize_ = 0;
    SizeNotice notice_;
};

// Column name (ordered byte-wise) to binding.
using ColumnMap = std::map<std::string, Pointer>;

// One open database file. Opaque to callers.
class SQLHandle;

namespace sqlhandle {

// Opens `path` read-only into a new handle stored in *handle. The handle is made even when
// opening fails; the outcome is in getErrCode. Returns the error code as well. `path` names a
// regular file: a missing file, a folder or a device gives 1014, a file that is not a database
// 1026; a name beginning with "file:" is a file name, not a URI.
int32_t allocate(SQLHandle** handle, const std::string& path);
// Releases the handle and sets *handle to null. Null arguments are ignored.
void deallocate(SQLHandle** handle);
// Closes the file; the handle stays. Later statements fail with kErrNotOpen, while
// getTableNames and updateColumnInfo still answer from the schema read at open. Closing a
// handle whose database is not open does nothing and is no error.
int32_t closeDB(SQLHandle* handle);

int32_t getErrCode(SQLHandle* handle);
std::string getErrMsg(SQLHandle* handle);

// All table names, in the order the schema lists them (read at open); SQLite's own tables
// ("sqlite_...") and views are not listed.
std::vector<std::string> getTableNames(SQLHandle* handle);

// Runs exactly one read-only statement. names receives the result columns in order, rows
// every row as texts in that order. Both are emptied first, and are empty again after a
// failure. Only a query is run (SELECT, WITH, VALUES), followed by nothing but white space and
// semicolons; anything else (a second statement, a write, ATTACH, PRAGMA, BEGIN, ...) is
// refused with kErrRefused before it runs. Returns the error code.
int32_t execute(SQLHandle* handle, const std::string& sql, std::vector<std::string>& names,
                std::vector<std::vector<std::string>>& rows);

// Reads the first row of `table` whose columns equal every condition pair (in rowid order)
// and replaces the texts of `values` by that row's texts for the columns `values` names.
// With no matching row `values` is left as it was and kErrNoRow is set. Condition values are
// bound as texts and compare under the column's affinity ("5" equals 5 in an INTEGER column).
// Table and column names match the schema's without regard to ASCII case, as in SQL; a table
// or column the schema lacks gives kErrNoSuchTable or kErrNoSuchColumn and changes nothing.
int32_t select(SQLHandle* handle, const std::string& table, const Condition& condition,
               TextMap& values, const ColumnInfo& info);

// select with the column map in place of the texts: reads the first matching row's columns that
// `columns` names straight into their bindings (a record binding's BLOB value copied once, from
// the query into the record; any other value through its text). Every value is fetched before
// any binding is written, so a failure, or no matching row (kErrNoRow), writes no field. Same
// names, errors and comparison rules as select.
int32_t selectInto(SQLHandle* handle, const std::string& table, const Condition& condition,
                   const ColumnMap& columns);

// The rowids of `table`, ascending (kErrNoSuchColumn for a table declared WITHOUT ROWID).
std::vector<int64_t> getIDs(SQLHandle* handle, const std::string& table);

}  // namespace sqlhandle

// Fills `info` with the table's columns and `missing` with the columns that `condition` or
// `columnMap` name but the table lacks (each once, in name order). A table the database lacks
// leaves `info` empty and lists every named column as missing. Answers from the schema read at
// open, so it works on a closed handle too. Returns the error code.
int32_t updateColumnInfo(SQLHandle* handle, const std::string& table, const Condition& condition,
                         const ColumnMap& columnMap, ColumnInfo& info, ColumnList& missing);
// Removes the missing columns from the condition and the column map.
void eraseColumnsMissing(const ColumnList& missing, Condition& condition, ColumnMap& columnMap);

// One text per binding, rendered by its write converter, then passed through the hook.
void savePtrToMap(const ColumnMap& columnMap, TextMap& values, const TextHook& hook);
// Each binding whose column is in `values` reads its text (after the hook).
void loadPtrFromMap(const TextMap& values, const ColumnMap& columnMap, const TextHook& hook);

// The modification time of the handle's database file, local time, "%Y-%m-%d %H:%M:%S"
// (19 characters); empty when it cannot be told. The table list is accepted for callers
// that name the tables they read; the file's time covers them all.
std::string getDateModified(SQLHandle* handle, const std::vector<std::string>& tables);

// The layer's version text.
std::string getVersion();

// One table of one database, read through a row type T.
// T is owned at a fixed address for the handle's life: column bindings hold the addresses of
// its fields. Allocated value-initialised (zero for plain records).
template <class T>
class DataHandle {
public:
    DataHandle() : row(new T()) {}
    ~DataHandle() { delete row; }
    DataHandle(const DataHandle&) = delete;
    DataHandle& operator=(const DataHandle&) = delete;

    T* row;
    ColumnMap columnMap;
    // Condition to a copy of the row read under it. Conditions order element by element,
    // each by column name then value text, byte-wise; a prefix orders first (std::map order).
    std::map<Condition, T> rowCache;
    // -1: no limit; otherwise a lookup adds an entry only while rowCache holds fewer entries.
    int32_t cacheLimit = -1;
    Condition lastCondition;
    ColumnInfo columnInfo;
    ColumnList missingColumns;
    TextHook saveHook;
    TextHook loadHook;
    // Table gate: latched at the first load or lookup from tablePresent.
    bool tableLatched = false;
    bool tableUsable = false;
    bool tablePresent = true;
};

}  // namespace vaultrix

#pragma GCC visibility pop
