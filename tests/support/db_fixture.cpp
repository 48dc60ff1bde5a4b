/*
 * Gives tests SQLite databases, files, folders and file times to work on, and reports most
 * failures as gtest results with a reason. The database helpers that take a path open their own
 * Connection, run their statements and close it on return; WalWriter instead holds one connection
 * for its lifetime. createDatabase needs a path that is still free, while insertRows and runSql
 * need an existing database. To prove that a file was left alone, take snapshotFile before the
 * code under test and pass the result to expectUnchanged afterwards.
 */
#include "db_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace cam3a_test {

namespace {

// Closes a connection however a helper ends.
struct Connection {
    // Stays null until an open sets it; closing a null handle does nothing. A failed open usually
    // still leaves a handle, which must be closed too.
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

// SQLite's words for a file the system would not open or write ("unable to open database file",
// "disk I/O error") do not say why; the system's reason follows them.
::testing::AssertionResult sqlFailure(sqlite3* db, const std::string& what) {
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << what << ": " << (db ? sqlite3_errmsg(db) : "no connection");
    // The mask reduces an extended code to its primary one: 266 (a read error) & 0xff gives 10,
    // SQLITE_IOERR.
    const int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_OK;
    if (db && sqlite3_system_errno(db) != 0 && (code == SQLITE_CANTOPEN || code == SQLITE_IOERR)) {
        failure << " (" << std::strerror(sqlite3_system_errno(db)) << ")";
    }
    return failure;
}

// Doubles embedded quotes so that any column or table name stays one identifier: a"b becomes
// "a""b".
std::string quoteName(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// Opens a database for writing, creating it only when `flags` say so. Fixtures need no
// durability: without waiting for the disk, building one costs milliseconds, not seconds.
::testing::AssertionResult openForWriting(const std::string& path, int flags, Connection* connection) {
    if (sqlite3_open_v2(path.c_str(), &connection->db, flags, nullptr) != SQLITE_OK ||
        sqlite3_exec(connection->db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return sqlFailure(connection->db, "open " + path);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult openExisting(const std::string& path, Connection* connection) {
    return openForWriting(path, SQLITE_OPEN_READWRITE, connection);
}

int bindValue(sqlite3_stmt* stmt, int index, const SqlValue& value) {
    // SQLite takes the length as an int, so larger values are refused before the cast could wrap.
    if (value.bytes.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
    const int size = static_cast<int>(value.bytes.size());
    switch (value.kind) {
        case SqlValue::Kind::Null:
            return sqlite3_bind_null(stmt, index);
        case SqlValue::Kind::Integer:
            return sqlite3_bind_int64(stmt, index, value.integerValue);
        case SqlValue::Kind::Real:
            return sqlite3_bind_double(stmt, index, value.realValue);
        case SqlValue::Kind::Text:
            // The explicit size keeps embedded zero bytes, and SQLITE_TRANSIENT makes SQLite copy
            // the bytes, so the value need not outlive the call.
            return sqlite3_bind_text(stmt, index, value.bytes.data(), size, SQLITE_TRANSIENT);
        case SqlValue::Kind::Blob:
            // A zero-length BLOB stays a BLOB, not NULL.
            return size == 0 ? sqlite3_bind_zeroblob(stmt, index, 0)
                             : sqlite3_bind_blob(stmt, index, value.bytes.data(), size, SQLITE_TRANSIENT);
    }
    return SQLITE_MISUSE;
}

// Prepares, binds and runs one statement to its end.
::testing::AssertionResult runBound(sqlite3* db, const std::string& sql,
                                    const std::vector<SqlValue>& parameters) {
    sqlite3_stmt* stmt = nullptr;
    // Compiles only the first statement: the null tail pointer drops whatever text follows it.
    // execAll runs a whole list.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        return sqlFailure(db, "prepare " + sql);
    }
    int rc = SQLITE_OK;
    for (size_t i = 0; i < parameters.size() && rc == SQLITE_OK; ++i) {
        // SQLite counts parameters from 1, so parameters[0] goes to index 1. A surplus value fails
        // with a range error, and a placeholder left without a value reads as NULL.
        rc = bindValue(stmt, static_cast<int>(i + 1), parameters[i]);
    }
    if (rc == SQLITE_OK) {
        // Result rows are discarded, but stepping on to the end lets a statement that returns rows
        // finish with SQLITE_DONE.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
    }
    ::testing::AssertionResult result =
        rc == SQLITE_DONE ? ::testing::AssertionSuccess() : sqlFailure(db, "run " + sql);
    // Runs on success and failure alike; a statement left open would keep the connection alive
    // after sqlite3_close_v2.
    sqlite3_finalize(stmt);
    return result;
}

::testing::AssertionResult execAll(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return sqlFailure(db, sql);
    return ::testing::AssertionSuccess();
}

// The running test's name, fit for a file name.
std::string testLabel() {
    // There is no current test outside a running one, for instance during suite set-up, hence the
    // fallback label.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string label = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    for (char& c : label) {
        // A parameterised name such as "Suite.Case/0" becomes "Suite.Case_0", so the slash cannot
        // split the path.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') c = '_';
    }
    return label;
}

}  // namespace

::testing::AssertionResult createDatabase(const std::string& path,
                                          const std::vector<std::string>& statements) {
    struct stat st {};
    // lstat does not follow links, so even a dangling symbolic link counts as existing.
    if (lstat(path.c_str(), &st) == 0) return ::testing::AssertionFailure() << path << " exists already";
    Connection connection;
    ::testing::AssertionResult opened =
        openForWriting(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &connection);
    if (!opened) return opened;
    // There is no enclosing transaction: when a statement fails, the effects of earlier ones stay
    // in the file.
    for (const std::string& sql : statements) {
        ::testing::AssertionResult result = execAll(connection.db, sql);
        if (!result) return result;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult insertRows(const std::string& path, const std::string& table,
                                      const std::vector<Row>& rows) {
    Connection connection;
    ::testing::AssertionResult opened = openExisting(path, &connection);
    if (!opened) return opened;
    ::testing::AssertionResult result = execAll(connection.db, "BEGIN");
    // Runs inside one transaction, so either all rows are stored or none. A failed BEGIN also
    // skips the loop.
    for (size_t r = 0; r < rows.size() && result; ++r) {
        std::string names;
        std::string marks;
        std::vector<SqlValue> values;
        // Each row names its own columns, so rows may differ. Columns a and b give ("a", "b")
        // VALUES (?, ?), with the values in the same order as the marks.
        for (const auto& column : rows[r]) {
            names += (names.empty() ? "" : ", ") + quoteName(column.first);
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(column.second);
        }
        // SQL has no form for an empty column list, so a row without columns takes the table's
        // defaults.
        const std::string sql = values.empty()
                                    ? "INSERT INTO " + quoteName(table) + " DEFAULT VALUES"
                                    : "INSERT INTO " + quoteName(table) + " (" + names +
                                          ") VALUES (" + marks + ")";
        result = runBound(connection.db, sql, values);
    }
    if (!result) {
        // The outcome of the rollback is ignored so that the caller sees the first failure.
        execAll(connection.db, "ROLLBACK");
        return result;
    }
    return execAll(connection.db, "COMMIT");
}

::testing::AssertionResult runSql(const std::string& path, const std::string& sql,
                                  const std::vector<SqlValue>& parameters) {
    Connection connection;
    ::testing::AssertionResult opened = openExisting(path, &connection);
    if (!opened) return opened;
    return runBound(connection.db, sql, parameters);
}

// With automatic checkpoints off, commits stay in the -wal file beside the database instead of
// being moved into it. A constructor cannot return a result, so trouble is recorded as a test
// failure.
WalWriter::WalWriter(const std::string& path) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        ADD_FAILURE() << "open " << path << " in WAL mode: " << (db_ ? sqlite3_errmsg(db_) : "no connection");
    }
}

// Closing the last connection normally checkpoints and removes the -wal file, so keep the object
// alive while a test needs the pending log.
WalWriter::~WalWriter() { sqlite3_close_v2(db_); }

::testing::AssertionResult WalWriter::run(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return sqlFailure(db_, "run " + sql);
    return ::testing::AssertionSuccess();
}

// Byte i is (31 * i + seed) mod 256: seed 1 gives 1, 32, 63, and i = 9 gives 280 - 256 = 24. The
// pattern repeats every 256 bytes, and seeds that differ by 256 give the same bytes.
std::string bytePattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(static_cast<unsigned char>((i * 31u + seed) & 0xffu));
    }
    return bytes;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

::testing::AssertionResult writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check flushes the buffer, so a late write error is caught as well.
    out.close();
    if (!out) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult getModificationTime(const std::string& path, FileTime* time) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return ::testing::AssertionFailure() << "cannot stat " << path;
    time->seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    time->nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult setModificationTime(const std::string& path, time_t seconds) {
    // The first entry is the access time, left alone by UTIME_OMIT; the second is the modification
    // time, set to a whole second.
    struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        return ::testing::AssertionFailure() << "cannot set the time of " << path;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult touchFile(const std::string& path) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        return ::testing::AssertionFailure() << "cannot touch " << path;
    }
    return ::testing::AssertionSuccess();
}

namespace {

// Directory iteration has no fixed order; sorting lets two listings be compared directly.
std::vector<std::string> sortedNames(std::filesystem::directory_iterator folder) {
    std::vector<std::string> names;
    for (const auto& entry : folder) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A folder that cannot be opened gives an empty list, because the error overload yields the end
// iterator.
std::vector<std::string> listFolder(const std::string& path) {
    std::error_code error;
    return sortedNames(std::filesystem::directory_iterator(path, error));
}

// Unlike listFolder, throws filesystem_error when the folder cannot be opened.
std::vector<std::string> listExistingFolder(const std::string& path) {
    return sortedNames(std::filesystem::directory_iterator(path));
}

// Inside single quotes only the quote itself is special: it is closed, escaped and reopened, so
// it's becomes 'it'\''s'.
std::string shellWord(const std::string& text) {
    std::string word = "'";
    for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string makeFolderOfLength(const std::string& base, size_t length) {
    char real[PATH_MAX];
    // The length is counted on the resolved path, so symbolic links in `base` cannot alter it.
    if (!realpath(base.c_str(), real)) {
        ADD_FAILURE() << base << " cannot be resolved";
        return "";
    }
    std::string path = real;
    // The shortest extension is a slash and one letter, hence the 2.
    if (length < path.size() + 2) {
        ADD_FAILURE() << "no room below " << path << " for a path of " << length << " characters";
        return "";
    }
    for (bool first = true; path.size() < length; first = false) {
        // The 1 is the slash, and 100 keeps each name under the usual 255-byte limit. From 10
        // characters to 112, a part of 100 would leave 1, so 99 is taken (path 110), then a part
        // of 1 reaches 112.
        const size_t part = std::min<size_t>(length - path.size() - 1, 100);
        // A part of one character would leave the next without room: the last two share it.
        const size_t take = length - path.size() - 1 - part == 1 ? part - 1 : part;
        const std::string parent = path;
        for (char letter = 'd';; ++letter) {
            path = parent + "/" + std::string(take, letter);
            if (mkdir(path.c_str(), 0755) == 0) break;
            // Only the first level can meet a folder from an earlier call, so only there are other
            // letters tried, up to 'z'. Deeper levels lie in a folder just made, where any error
            // is final.
            if (!first || errno != EEXIST || letter == 'z') {
                ADD_FAILURE() << "cannot make " << path << ": " << std::strerror(errno);
                return "";
            }
        }
    }
    return path;
}

FileSnapshot snapshotFile(const std::string& path, const std::string& folder) {
    FileSnapshot s;
    s.bytes = readFile(path);
    EXPECT_TRUE(getModificationTime(path, &s.time));
    s.folder = listFolder(folder);
    return s;
}

void expectUnchanged(const std::string& path, const std::string& folder, const FileSnapshot& before) {
    const FileSnapshot after = snapshotFile(path, folder);
    // Compared as a boolean, since EXPECT_EQ would print the contents of both files.
    EXPECT_TRUE(after.bytes == before.bytes) << path << " was written";
    EXPECT_EQ(after.time, before.time) << path;
    // Catches side files that SQLite may leave, such as a journal or -wal file.
    EXPECT_EQ(after.folder, before.folder) << "files appeared beside " << path;
}

// Works on folder_, as the parameter has been moved from. The mode removes write permission for
// everyone, though a process running as root is not held by it.
ReadOnlyFolder::ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) { chmod(folder_.c_str(), 0555); }

// Sets 0755 whatever the mode was before. This must happen before the enclosing ScratchDir is
// removed, so declare this object after it.
ReadOnlyFolder::~ReadOnlyFolder() { chmod(folder_.c_str(), 0755); }

ScratchDir::ScratchDir(Root where) {
    const char* base = std::getenv("CAM3A_TEST_TMP");
    const bool short_path = where == Root::kShort;
    // An empty variable counts as unset. kShort ignores both the variable and the test's name,
    // giving 17 characters: /tmp/cam3a-XXXXXX.
    std::string root = !short_path && base && *base ? base : "/tmp";
    std::error_code error;
    std::filesystem::create_directories(root, error);
    std::string pattern = root + "/" + (short_path ? std::string("cam3a") : testLabel()) + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so afterwards `pattern` holds the real path. It also
    // fails if the root could not be made, which is why `error` is not checked above.
    if (!mkdtemp(&pattern[0])) {
        // Without its folder a test would write beside other tests' files: stop here.
        std::fprintf(stderr, "cannot make a scratch folder under %s\n", root.c_str());
        std::abort();
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code error;
    // The overload with an error code reports failure without throwing a filesystem error out of
    // the destructor.
    std::filesystem::remove_all(path_, error);
}

}  // namespace cam3a_test
