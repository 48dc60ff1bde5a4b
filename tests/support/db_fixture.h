// Test fixtures: tuning databases built with plain SQL through SQLite itself (never through the
// layer under test), scratch folders, and file bytes and times to compare before and after.
//
//   cam3a_test::ScratchDir dir;
//   const std::string db = dir.file("ParameterDB_ae.db");
//   ASSERT_TRUE(cam3a_test::createDatabase(db, {
//       "CREATE TABLE ae_group_Param (ae_group_ParamID INTEGER PRIMARY KEY, Version TEXT,"
//       " \"group\" BLOB, groupSize INTEGER)"}));
//   ASSERT_TRUE(cam3a_test::insertRows(db, "ae_group_Param", {{
//       {"ae_group_ParamID", SqlValue::integer(1)}, {"Version", SqlValue::text("7")},
//       {"group", SqlValue::blob(cam3a_test::bytePattern(78832, 1))},
//       {"groupSize", SqlValue::integer(78832)}}}));
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace cam3a_test {

// One value to bind into a statement.
struct SqlValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    int64_t integerValue = 0;
    double realValue = 0.0;
    std::string bytes;  // text or BLOB bytes, embedded zero bytes kept

    static SqlValue null() { return SqlValue(); }
    static SqlValue integer(int64_t v) { SqlValue s; s.kind = Kind::Integer; s.integerValue = v; return s; }
    static SqlValue real(double v) { SqlValue s; s.kind = Kind::Real; s.realValue = v; return s; }
    static SqlValue text(std::string v) { SqlValue s; s.kind = Kind::Text; s.bytes = std::move(v); return s; }
    static SqlValue blob(std::string v) { SqlValue s; s.kind = Kind::Blob; s.bytes = std::move(v); return s; }
};

// One row to insert: column name to value, in the order given.
using Row = std::vector<std::pair<std::string, SqlValue>>;

// Paths are absolute, as ScratchDir::file gives them (SQLite reads a relative "file:..." as a URI).

// Creates the database file `path` (which must not exist yet) and runs each statement in order,
// each one whole (no parameters).
::testing::AssertionResult createDatabase(const std::string& path,
                                          const std::vector<std::string>& statements);

// Inserts the rows into `table` of the existing database `path`, values bound, in one transaction.
::testing::AssertionResult insertRows(const std::string& path, const std::string& table,
                                      const std::vector<Row>& rows);

// Runs one statement with bound parameters (?1, ?2, ...) through a connection of its own, opened
// and closed for this call: the way to change a row behind the back of an open handle.
::testing::AssertionResult runSql(const std::string& path, const std::string& sql,
                                  const std::vector<SqlValue>& parameters = {});

// A writer that holds the database `path` open in WAL mode, as a program that writes a tuning
// does while it runs: what it runs stays in the "-wal" beside the database for the object's
// lifetime, not copied back into the database. Destroyed, its connection closes as a database's
// last one does: it copies them back and removes the "-wal" and the "-shm".
class WalWriter {
public:
    explicit WalWriter(const std::string& path);
    ~WalWriter();
    WalWriter(const WalWriter&) = delete;
    WalWriter& operator=(const WalWriter&) = delete;

    // Runs the statements, which stay in the "-wal".
    ::testing::AssertionResult run(const std::string& sql);

private:
    std::string path_;
    ::sqlite3* db_ = nullptr;
};

// `size` bytes where byte i is (i * 31 + seed) & 0xff: every 256 bytes hold each value once,
// zero included, and the pattern differs with the position and the seed.
std::string bytePattern(size_t size, unsigned seed);

// A file's whole content; empty when it cannot be read.
std::string readFile(const std::string& path);
::testing::AssertionResult writeFile(const std::string& path, const std::string& bytes);

// A file's modification time to the nanosecond.
struct FileTime {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    bool operator==(const FileTime& o) const { return seconds == o.seconds && nanoseconds == o.nanoseconds; }
    bool operator!=(const FileTime& o) const { return !(*this == o); }
};
::testing::AssertionResult getModificationTime(const std::string& path, FileTime* time);
::testing::AssertionResult setModificationTime(const std::string& path, time_t seconds);
// Sets the modification time to now.
::testing::AssertionResult touchFile(const std::string& path);

// The names in a folder, sorted (without "." and ".."); none when it cannot be read.
std::vector<std::string> listFolder(const std::string& path);
// The names in a folder that must be there, sorted: one that is gone or cannot be read throws
// (the test fails) where listFolder gives none, so that a folder a program removed is not taken
// for one it left empty.
std::vector<std::string> listExistingFolder(const std::string& path);

// `text` as one word of a shell command line (in single quotes), so that a path with blanks or
// quotes in it, a clone's wherever it lives, stays one argument.
std::string shellWord(const std::string& text);

// A folder made below the folder `base` whose path, from / with no link in it, is exactly `length`
// characters, in parts of at most 100: for the tests of how long a path a program takes. Each call
// makes a tree of its own (its first part named with the first letter from d on that `base` does
// not hold yet), so that no folder continues another call's path. Empty (the test fails) when
// `base` cannot be resolved or `length` leaves no room for a part below it.
std::string makeFolderOfLength(const std::string& base, size_t length);

// A file as it was: its bytes and modification time, and what its folder held. A file that
// nothing wrote compares equal with its earlier snapshot.
struct FileSnapshot {
    std::string bytes;
    FileTime time;
    std::vector<std::string> folder;
};
FileSnapshot snapshotFile(const std::string& path, const std::string& folder);
// Fails the test when the file or its folder changed since `before`.
void expectUnchanged(const std::string& path, const std::string& folder, const FileSnapshot& before);

// A folder without any write permission for the object's lifetime, writable again afterwards
// (before its scratch folder goes), whichever way the test ends.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    std::string folder_;
};

// A scratch folder of its own for one test, removed with everything in it at the end. Made
// under $CAM3A_TEST_TMP when that is set (ctest sets it to a folder of the build tree), else
// under /tmp. A test whose library bounds the paths it builds in the folder (the AE API dump
// keeps its folder and record path within 128 characters) asks for a short one, made under /tmp
// whatever the build folder's path.
class ScratchDir {
public:
    enum class Root { kTestTmp, kShort };
    explicit ScratchDir(Root root = Root::kTestTmp);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace cam3a_test
