// A handle's life: opening a database file as outside input, reading its schema once,
// closing it, and the handle's error state.
#include "sql_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vaultrix {

namespace {

unsigned char foldCase(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// Table names in schema order. Names SQLite reserves for itself ("sqlite_" in any case) are
// its own bookkeeping, not tuning tables.
const char* const kSqlTableNames =
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
    " ORDER BY rowid";
// Columns of one table in declaration order, generated columns included; the hidden columns
// of virtual tables (hidden = 1) are not columns a row has.
const char* const kSqlTableColumns =
    "SELECT name, type FROM pragma_table_xinfo(?1) WHERE hidden <> 1 ORDER BY cid";
// The names that reach a table's rowid; a column of the same name shadows one.
const char* const kRowidNames[] = {"rowid", "_rowid_", "oid"};

const char* const kMsgNotAFile = "not a file name";
const char* const kMsgNoSuchFile = "no such file";
const char* const kMsgCannotReach = "the file cannot be reached";
const char* const kMsgFolder = "is a folder";
const char* const kMsgNotRegular = "not a regular file";
const char* const kMsgInternal = "internal error";

// SQLite takes a name beginning with "file:" for a URI whenever URIs are enabled in its build
// (whatever flags the open passes), and "" or ":memory:" for no file at all. "./" in front of
// a relative name makes it always name the file it spells.
std::string sqliteFileName(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return "./" + path;
}

// The first 100 bytes of a database file, its header; all zero when the file is shorter.
struct FileHeader {
    unsigned char bytes[100] = {};
    uint32_t word(size_t at) const {
        return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
               static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    }
};

FileHeader readHeader(const std::string& path) {
    FileHeader h;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return h;
    if (pread(fd, h.bytes, sizeof h.bytes, 0) != static_cast<ssize_t>(sizeof h.bytes)) h = FileHeader{};
    close(fd);
    return h;
}

// A database in WAL mode (its header's read version, byte 19, at 2) keeps the transactions its
// last writer has not yet copied back in a "-wal" file beside it, indexed in a "-shm" file. A
// writer's last connection copies them back and removes both, so that a database without its
// "-wal" holds every transaction in its own file. Read-only, SQLite would still make both files
// beside such a database, and leave them, as a reader may not remove them: the database is read
// as the immutable file it is then, which makes nothing. One with its "-wal" is read with it, as
// SQLite reads it.
bool walWithoutItsLog(const std::string& path, const FileHeader& header) {
    if (header.bytes[19] != 2) return false;
    struct stat st {};
    return lstat((path + "-wal").c_str(), &st) != 0 && errno == ENOENT;
}

// The name SQLite opens an immutable database by: a URI, every character but the plain ones
// written as %XX.
std::string immutableUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '/' || c == '.' ||
            c == '_' || c == '-' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[u >> 4];
            uri += kHex[u & 15];
        }
    }
    return uri + "?immutable=1";
}

// SQLite's words for a file the system would not open or read ("unable to open database file",
// "disk I/O error") do not say why: the system's reason follows them (descriptors run out, no
// permission, ...). Other messages stay as they are.
std::string withSystemReason(sqlite3* db, int rc, const char* message) {
    const int system = db ? sqlite3_system_errno(db) : 0;
    if (system == 0 || ((rc & 0xff) != SQLITE_CANTOPEN && (rc & 0xff) != SQLITE_IOERR)) return message;
    return std::string(message) + " (" + std::strerror(system) + ")";
}

// Statements run on a handle may only read: anything but selecting, reading a table and calling
// a function is refused while the statement is prepared. This keeps out ATTACH, DETACH, PRAGMA,
// BEGIN and SAVEPOINT (which sqlite3_stmt_readonly lets pass) as well as every write.
int authorizeReadOnly(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        default:
            return SQLITE_DENY;
    }
}

// The file is outside input: its schema is not trusted to call functions with side effects,
// the connection refuses to corrupt it even on purpose, and no code is loaded from disk.
int configureConnection(sqlite3* db) {
    const struct {
        int op;
        int value;
    } settings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
        {SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
    };
    for (const auto& s : settings) {
        int now = -1;
        const int rc = sqlite3_db_config(db, s.op, s.value, &now);
        if (rc != SQLITE_OK) return rc;
        if (now != s.value) return SQLITE_ERROR;
    }
    const int rc = sqlite3_enable_load_extension(db, 0);
    if (rc != SQLITE_OK) return rc;
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    return SQLITE_OK;
}

// Reads the tables' columns; a table whose columns cannot be read (a virtual table whose
// module is missing or untrusted, say) stays listed without columns.
void readColumns(sqlite3* db, std::vector<SchemaTable>& tables) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, kSqlTableColumns, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return;
    }
    for (SchemaTable& table : tables) {
        sqlite3_bind_text(stmt, 1, table.name.data(), static_cast<int>(table.name.size()),
                          SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            table.columns.push_back({detail::columnText(stmt, 0), detail::columnText(stmt, 1)});
        }
        if (rc != SQLITE_DONE) table.columns.clear();
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (size_t i = 0; i < table.columns.size(); ++i) {
            table.index.emplace(table.columns[i].name, i);
            table.info.emplace(table.columns[i].name, table.columns[i].type);
        }
    }
    sqlite3_finalize(stmt);
}

// Finds the name that reaches each table's rowid; tables declared WITHOUT ROWID have none.
void findRowidNames(sqlite3* db, std::vector<SchemaTable>& tables) {
    for (SchemaTable& table : tables) {
        for (const char* name : kRowidNames) {
            if (table.index.count(name) != 0) continue;
            const std::string probe =
                std::string("SELECT ") + name + " FROM " + detail::quoteName(table.name) + " LIMIT 0";
            sqlite3_stmt* stmt = nullptr;
            const int rc = sqlite3_prepare_v2(db, probe.c_str(), -1, &stmt, nullptr);
            sqlite3_finalize(stmt);
            if (rc == SQLITE_OK) table.rowidName = name;
            break;
        }
    }
}

// Reads the schema; also the first read of the file, so a file that is not a database fails here.
int readSchema(sqlite3* db, SQLHandle* handle) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, kSqlTableNames, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rc;
    }
    std::vector<SchemaTable> tables;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        tables.emplace_back();
        tables.back().name = detail::columnText(stmt, 0);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return rc;

    readColumns(db, tables);
    findRowidNames(db, tables);
    handle->tableIndex.clear();
    handle->tableByName.clear();
    for (size_t i = 0; i < tables.size(); ++i) {
        handle->tableIndex.emplace(tables[i].name, i);
        handle->tableByName.emplace(tables[i].name, i);
    }
    handle->tables = std::move(tables);
    return SQLITE_OK;
}

// A file cut short still opens, and SQLite reads the pages it lacks as zeros: tuning that no
// tool wrote. Every page the file's header counts must lie in the file. The header's count (the
// "in-header database size", valid while the change counter at byte 24 equals the number at byte
// 92, as every SQLite since 3.7.0 keeps it) is the file's own, where a database in WAL mode counts
// the pages of its "-wal" too (PRAGMA page_count), which the file need not hold yet; a header
// without a valid count is measured by the database's page count.
int checkAllPagesPresent(sqlite3* db, const FileHeader& header, int64_t fileSize) {
    static const char kMagic[] = "SQLite format 3";
    const uint32_t pageSize = static_cast<uint32_t>(header.bytes[16]) << 8 | header.bytes[17];
    if (std::memcmp(header.bytes, kMagic, sizeof kMagic) == 0 && header.word(28) != 0 &&
        header.word(24) == header.word(92)) {
        const int64_t pages = header.word(28);
        return pages * (pageSize == 1 ? 65536 : pageSize) > fileSize ? SQLITE_CORRUPT : SQLITE_OK;
    }
    int64_t values[2] = {0, 0};
    const char* const pragmas[2] = {"PRAGMA page_count", "PRAGMA page_size"};
    for (int i = 0; i < 2; ++i) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, pragmas[i], -1, &stmt, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            values[i] = sqlite3_column_int64(stmt, 0);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) return rc;
    }
    return values[0] * values[1] > fileSize ? SQLITE_CORRUPT : SQLITE_OK;
}

int32_t openFailure(SQLHandle* handle, int32_t code, const std::string& reason) {
    return detail::setError(handle, code,
                            "cannot open \"" + detail::printable(handle->path) + "\": " + reason);
}

int32_t openDatabase(SQLHandle* handle) {
    const std::string& path = handle->path;
    const int32_t cantOpen = kErrSqliteBase + SQLITE_CANTOPEN;
    if (path.empty() || path.find('\0') != std::string::npos) {
        return openFailure(handle, cantOpen, kMsgNotAFile);
    }
    // SQLite would open a folder, a device or a pipe and fail only later, or wait on a pipe.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return openFailure(handle, cantOpen, errno == ENOENT ? kMsgNoSuchFile : kMsgCannotReach);
    }
    if (!S_ISREG(st.st_mode)) {
        return openFailure(handle, cantOpen, S_ISDIR(st.st_mode) ? kMsgFolder : kMsgNotRegular);
    }
    if (char* real = realpath(path.c_str(), nullptr)) {
        handle->filePath = real;
        std::free(real);
    } else {
        handle->filePath = path;
    }

    sqlite3* db = nullptr;
    // Read-only and without SQLITE_OPEN_CREATE: a missing file is an error, never a new database.
    const FileHeader header = readHeader(handle->filePath);
    int rc = walWithoutItsLog(handle->filePath, header)
                 ? sqlite3_open_v2(immutableUri(handle->filePath).c_str(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                 : sqlite3_open_v2(sqliteFileName(handle->filePath).c_str(), &db, SQLITE_OPEN_READONLY,
                                   nullptr);
    if (rc == SQLITE_OK) rc = configureConnection(db);
    if (rc == SQLITE_OK) rc = readSchema(db, handle);
    if (rc == SQLITE_OK) rc = checkAllPagesPresent(db, header, static_cast<int64_t>(st.st_size));
    if (rc != SQLITE_OK) {
        // A refusal of our own leaves no message in the connection.
        const std::string reason =
            withSystemReason(db, rc, db && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        handle->tables.clear();
        handle->tableIndex.clear();
        handle->tableByName.clear();
        return openFailure(handle, kErrSqliteBase + (rc & 0xff), reason);
    }
    sqlite3_set_authorizer(db, authorizeReadOnly, nullptr);
    handle->db = db;
    handle->schemaRead = true;
    return kErrNone;
}

void closeConnection(SQLHandle* handle) noexcept {
    detail::finalizeStatements(handle);
    sqlite3_close_v2(handle->db);
    handle->db = nullptr;
}

}  // namespace

bool NameLess::operator()(const std::string& a, const std::string& b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = foldCase(a[i]);
        const unsigned char cb = foldCase(b[i]);
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

namespace detail {

const char* const kMsgNotOpen = "database is not open";
const char* const kMsgNoRow = "no row matches the condition";
const char* const kMsgOutOfMemory = "out of memory";

void clearError(SQLHandle* handle) noexcept {
    if (!handle) return;
    handle->errCode = kErrNone;
    handle->errMsg.clear();
}

int32_t setError(SQLHandle* handle, int32_t code, const char* message) noexcept {
    if (!handle) return code;
    handle->errCode = code;
    try {
        handle->errMsg = message;
    } catch (...) {
        handle->errMsg.clear();
    }
    return code;
}

int32_t setError(SQLHandle* handle, int32_t code, const std::string& message) noexcept {
    return setError(handle, code, message.c_str());
}

int32_t setSqliteError(SQLHandle* handle, int rc) noexcept {
    sqlite3* db = handle ? handle->db : nullptr;
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // A file the system would not open or read mid-statement (a journal, a temporary file) is told
    // with the system's reason, as at the open.
    try {
        return setError(handle, kErrSqliteBase + (rc & 0xff), withSystemReason(db, rc, message));
    } catch (...) {
    }
    return setError(handle, kErrSqliteBase + (rc & 0xff), message);
}

int32_t setExceptionError(SQLHandle* handle, bool outOfMemory) noexcept {
    // Both texts fit a std::string's inline buffer, so recording them allocates nothing.
    if (outOfMemory) return setError(handle, kErrSqliteBase + SQLITE_NOMEM, kMsgOutOfMemory);
    return setError(handle, kErrSqliteBase + SQLITE_INTERNAL, kMsgInternal);
}

const SchemaTable* findTable(const SQLHandle& handle, const std::string& name) {
    const auto exact = handle.tableByName.find(name);
    if (exact != handle.tableByName.end()) return &handle.tables[exact->second];
    const auto it = handle.tableIndex.find(name);
    return it == handle.tableIndex.end() ? nullptr : &handle.tables[it->second];
}

const SchemaColumn* findColumn(const SchemaTable& table, const std::string& name) {
    const auto it = table.index.find(name);
    return it == table.index.end() ? nullptr : &table.columns[it->second];
}

std::string quoteName(const std::string& name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '"';
    for (const char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    quoted += '"';
    return quoted;
}

std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = '?';
    }
    return out;
}

void finalizeStatements(SQLHandle* handle) noexcept {
    for (auto& entry : handle->statements) sqlite3_finalize(entry.second);
    handle->statements.clear();
}

}  // namespace detail

namespace sqlhandle {

int32_t allocate(SQLHandle** handle, const std::string& path) {
    if (!handle) return kErrNotOpen;
    SQLHandle* made = new (std::nothrow) SQLHandle;
    *handle = made;
    if (!made) return kErrSqliteBase + SQLITE_NOMEM;
    return guarded(made, [&] {
        made->path = path;
        return openDatabase(made);
    });
}

void deallocate(SQLHandle** handle) {
    if (!handle || !*handle) return;
    closeConnection(*handle);
    delete *handle;
    *handle = nullptr;
}

int32_t closeDB(SQLHandle* handle) {
    detail::clearError(handle);
    if (!handle) return kErrNotOpen;
    // Closing a handle that holds no open database changes nothing and is no error.
    closeConnection(handle);
    return kErrNone;
}

int32_t getErrCode(SQLHandle* handle) {
    return handle ? handle->errCode : static_cast<int32_t>(kErrNotOpen);
}

std::string getErrMsg(SQLHandle* handle) {
    try {
        return handle ? handle->errMsg : std::string(detail::kMsgNotOpen);
    } catch (...) {
        return std::string();
    }
}

std::vector<std::string> getTableNames(SQLHandle* handle) {
    std::vector<std::string> names;
    detail::clearError(handle);
    if (!handle || !handle->schemaRead) {
        detail::setError(handle, kErrNotOpen, detail::kMsgNotOpen);
        return names;
    }
    const int32_t code = guarded(handle, [&] {
        names.reserve(handle->tables.size());
        for (const SchemaTable& table : handle->tables) names.push_back(table.name);
        return static_cast<int32_t>(kErrNone);
    });
    if (code != kErrNone) names.clear();
    return names;
}

}  // namespace sqlhandle

}  // namespace vaultrix
