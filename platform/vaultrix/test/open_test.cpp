// Opening, closing and telling about a database file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "tuning_db.h"

namespace {

using cam3a_test::ScratchDir;
using vaultrix_test::OpenHandle;
namespace sqlhandle = vaultrix::sqlhandle;
using ClosedHandle = vaultrix_test::TuningDbTest;
using DateModified = vaultrix_test::TuningDbTest;

constexpr int32_t kCantOpen = vaultrix::kErrSqliteBase + 14;  // SQLITE_CANTOPEN
constexpr int32_t kNotADb = vaultrix::kErrSqliteBase + 26;    // SQLITE_NOTADB

// Files a tuning path may point at by mistake: each fails with a code that tells why, the
// handle is still made, nothing is created and the handle answers as a closed one.
TEST(Open, RefusesWhatIsNotADatabaseFile) {
    ScratchDir dir;
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    ASSERT_TRUE(cam3a_test::writeFile(dir.file("text.db"), "This is a tuning note, not a database.\n"));
    ASSERT_TRUE(cam3a_test::writeFile(dir.file("noise.db"), cam3a_test::bytePattern(8192, 3)));
    struct Case {
        std::string path;
        int32_t want;
    } cases[] = {
        {dir.file("missing.db"), kCantOpen},
        {dir.path(), kCantOpen},                  // a folder
        {"/dev/null", kCantOpen},                 // not a regular file
        {"", kCantOpen},                          // SQLite would make a private temporary database
        {std::string("text.db\0x", 9), kCantOpen},  // a name SQLite would cut at the zero byte
        {dir.file("text.db"), kNotADb},
        {dir.file("noise.db"), kNotADb},
        {"text.db", kNotADb},                     // relative names open relative to the working folder
    };
    const std::vector<std::string> before = cam3a_test::listFolder(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        OpenHandle db(c.path);
        ASSERT_NE(db.handle, nullptr);
        EXPECT_EQ(db.code, c.want);
        EXPECT_EQ(sqlhandle::getErrCode(db.handle), c.want);
        EXPECT_NE(sqlhandle::getErrMsg(db.handle).find("cannot open"), std::string::npos)
            << sqlhandle::getErrMsg(db.handle);
        EXPECT_TRUE(sqlhandle::getTableNames(db.handle).empty());
        EXPECT_EQ(sqlhandle::getErrCode(db.handle), vaultrix::kErrNotOpen);
        std::vector<std::string> names{"stale"};
        std::vector<std::vector<std::string>> rows{{"stale"}};
        EXPECT_EQ(sqlhandle::execute(db.handle, "SELECT 1", names, rows), vaultrix::kErrNotOpen);
        EXPECT_TRUE(names.empty() && rows.empty());
    }
    EXPECT_EQ(cam3a_test::listFolder(dir.path()), before);
}

// A database file cut short, inside a page or at a page's end, is refused as malformed: SQLite
// would read the missing pages as zeros and hand them out as rows.
TEST(Open, RefusesAFileShorterThanItsPages) {
    ScratchDir dir;
    const std::string whole = dir.file("whole.db");
    ASSERT_TRUE(vaultrix_test::makeTuningDb(whole));
    const std::string bytes = cam3a_test::readFile(whole);
    ASSERT_GT(bytes.size(), 8192u);
    // The same in WAL mode, read without its "-wal".
    const std::string wal = dir.file("wal.db");
    ASSERT_TRUE(vaultrix_test::makeTuningDb(wal));
    ASSERT_TRUE(cam3a_test::runSql(wal, "PRAGMA journal_mode = WAL"));
    const std::string wal_bytes = cam3a_test::readFile(wal);
    for (const std::string kind : {"", "wal"}) {
        const std::string& of = kind.empty() ? bytes : wal_bytes;
        for (const size_t cut : {size_t{1}, size_t{4096}}) {
            const std::string path = dir.file("cut" + kind + std::to_string(cut) + ".db");
            ASSERT_TRUE(cam3a_test::writeFile(path, of.substr(0, of.size() - cut)));
            OpenHandle db(path);
            EXPECT_EQ(db.code, vaultrix::kErrSqliteBase + 11) << kind << cut;  // SQLITE_CORRUPT
            EXPECT_EQ(sqlhandle::getErrMsg(db.handle),
                      "cannot open \"" + path + "\": database disk image is malformed");
        }
    }
    OpenHandle db(whole);
    EXPECT_EQ(db.code, vaultrix::kErrNone);
}

// ":memory:" names the file of that name, never a database in memory; an empty file is an
// empty database, as SQLite reads it.
TEST(Open, SpecialNamesAreFiles) {
    ScratchDir dir;
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    {
        OpenHandle db(":memory:");
        EXPECT_EQ(db.code, kCantOpen);
    }
    ASSERT_TRUE(cam3a_test::writeFile(dir.file(":memory:"), ""));
    OpenHandle db(":memory:");
    EXPECT_EQ(db.code, vaultrix::kErrNone) << sqlhandle::getErrMsg(db.handle);
    EXPECT_TRUE(sqlhandle::getTableNames(db.handle).empty());
    EXPECT_EQ(cam3a_test::readFile(dir.file(":memory:")), "");
}

// A path beginning with "file:" is a file name, never a URI: "mode=rwc" creates nothing, and
// the file opened is the one the whole name spells, not "x".
TEST(Open, FilePrefixIsNotReadAsUri) {
    ScratchDir dir;
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    const char* const uris[] = {"file:x?mode=rwc", "file:x", "file:x?immutable=1", "file:x?vfs=unix-none"};
    for (const char* uri : uris) {
        OpenHandle db(uri);
        EXPECT_EQ(db.code, kCantOpen) << uri;
    }
    EXPECT_TRUE(cam3a_test::listFolder(dir.path()).empty());

    ASSERT_TRUE(cam3a_test::createDatabase(dir.file("x"), {"CREATE TABLE from_x (a)"}));
    {
        OpenHandle db("file:x?mode=rwc");
        EXPECT_EQ(db.code, kCantOpen);
    }
    ASSERT_TRUE(cam3a_test::createDatabase(dir.file("file:x?mode=rwc"), {"CREATE TABLE from_literal (a)"}));
    OpenHandle db("file:x?mode=rwc");
    EXPECT_EQ(db.code, vaultrix::kErrNone) << sqlhandle::getErrMsg(db.handle);
    EXPECT_EQ(sqlhandle::getTableNames(db.handle), std::vector<std::string>{"from_literal"});
    EXPECT_EQ(cam3a_test::listFolder(dir.path()), (std::vector<std::string>{"file:x?mode=rwc", "x"}));
}

// A database in WAL mode is read as its writers committed it, and nothing is made beside it:
// without its "-wal" (a writer's last connection copies the log back and removes it) the file is
// read as it is, where SQLite read-only would make a "-wal" and a "-shm" and leave them; with the
// "-wal" of a writer that holds it open, the log is read too, the writer's change included, and
// the pages its log adds beyond the file's end (which are no file cut short). In folders whose
// names a URI would read otherwise.
TEST(Open, WalDatabaseIsReadAsCommittedAndNothingIsMade) {
    const char* const folders[] = {"plain", "with blank", "per%cent", "what?mode=rwc", "hash#x", "line\nbreak",
                                   "file:x"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        ScratchDir dir;
        ASSERT_EQ(mkdir(dir.file(folder).c_str(), 0700), 0);
        const std::string path = dir.file(folder) + "/ParameterDB.db";
        ASSERT_TRUE(vaultrix_test::makeTuningDb(path));
        ASSERT_TRUE(cam3a_test::runSql(path, "PRAGMA journal_mode = WAL"));
        const std::vector<std::string> files = cam3a_test::listFolder(dir.file(folder));
        // The row db_Sensor 1's value, and whether the table the writer adds is there.
        const auto read = [&] {
            OpenHandle db(path);
            EXPECT_EQ(db.code, vaultrix::kErrNone) << sqlhandle::getErrMsg(db.handle);
            vaultrix::TextMap values{{"db_SensorIDAE", ""}};
            EXPECT_EQ(sqlhandle::select(db.handle, "db_Sensor", {{"db_SensorID", "1"}}, values, {}), 0);
            const std::vector<std::string> tables = sqlhandle::getTableNames(db.handle);
            return values["db_SensorIDAE"] + (std::count(tables.begin(), tables.end(), "grown") ? " grown" : "");
        };
        EXPECT_EQ(read(), "10");
        EXPECT_EQ(cam3a_test::listFolder(dir.file(folder)), files);
        {
            cam3a_test::WalWriter writer(path);
            ASSERT_TRUE(writer.run("UPDATE db_Sensor SET db_SensorIDAE = 11 WHERE db_SensorID = 1; "
                                   "CREATE TABLE grown (b); INSERT INTO grown VALUES (zeroblob(100000))"));
            EXPECT_EQ(cam3a_test::listFolder(dir.file(folder)).size(), files.size() + 2);
            EXPECT_EQ(read(), "11 grown");
        }
        EXPECT_EQ(read(), "11 grown");
        EXPECT_EQ(cam3a_test::listFolder(dir.file(folder)), files);
    }
}

// Table names come in schema order; SQLite's own tables are not tuning tables.
TEST(Open, ListsTablesInSchemaOrder) {
    ScratchDir dir;
    const std::string path = dir.file("tables.db");
    ASSERT_TRUE(cam3a_test::createDatabase(path, {
        "CREATE TABLE zeta (id INTEGER PRIMARY KEY AUTOINCREMENT, v)",  // adds sqlite_sequence
        "CREATE TABLE alpha (a)",
        "CREATE VIEW beta AS SELECT * FROM alpha",
        "CREATE TABLE \"with space\" (a)",
        "INSERT INTO zeta (v) VALUES (1)",
    }));
    OpenHandle db(path);
    ASSERT_EQ(db.code, vaultrix::kErrNone) << sqlhandle::getErrMsg(db.handle);
    EXPECT_EQ(sqlhandle::getTableNames(db.handle),
              (std::vector<std::string>{"zeta", "alpha", "with space"}));
    EXPECT_EQ(sqlhandle::getErrCode(db.handle), vaultrix::kErrNone);
}

// After closeDB nothing reaches the file again: statements fail with "not open" even when the
// file changed, while the schema read at open still answers.
TEST_F(ClosedHandle, StatementsFailSchemaStillAnswers) {
    vaultrix::TextMap values{{"db_SensorIDAE", "keep"}};
    ASSERT_EQ(sqlhandle::select(h, "db_Sensor", {{"db_SensorID", "1"}}, values, {}), 0);
    const std::vector<std::string> tables = sqlhandle::getTableNames(h);

    EXPECT_EQ(sqlhandle::closeDB(h), vaultrix::kErrNone);
    ASSERT_TRUE(cam3a_test::runSql(path, "CREATE TABLE added_Later (a)"));

    values["db_SensorIDAE"] = "keep";
    EXPECT_EQ(sqlhandle::select(h, "db_Sensor", {{"db_SensorID", "1"}}, values, {}),
              vaultrix::kErrNotOpen);
    EXPECT_EQ(values["db_SensorIDAE"], "keep");
    EXPECT_EQ(sqlhandle::getErrMsg(h), "database is not open");
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
    EXPECT_EQ(sqlhandle::execute(h, "SELECT * FROM db_Sensor", names, rows), vaultrix::kErrNotOpen);
    EXPECT_TRUE(sqlhandle::getIDs(h, "db_Sensor").empty());
    EXPECT_EQ(sqlhandle::getErrCode(h), vaultrix::kErrNotOpen);

    EXPECT_EQ(sqlhandle::getTableNames(h), tables);
    EXPECT_EQ(sqlhandle::getErrCode(h), vaultrix::kErrNone);
    vaultrix::ColumnInfo info;
    vaultrix::ColumnList missing;
    EXPECT_EQ(vaultrix::updateColumnInfo(h, "db_Sensor", {{"db_SensorID", "1"}}, {}, info, missing),
              vaultrix::kErrNone);
    EXPECT_EQ(info, (vaultrix::ColumnInfo{{"db_SensorID", "INTEGER"}, {"db_SensorIDAE", "INTEGER"}}));
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(vaultrix::getDateModified(h, tables).size(), 19u);
    // Closing again is harmless.
    EXPECT_EQ(sqlhandle::closeDB(h), vaultrix::kErrNone);
}

// A null handle is answered, never followed.
TEST(NullHandle, EveryCallAnswersNotOpen) {
    vaultrix::SQLHandle* none = nullptr;
    EXPECT_EQ(sqlhandle::getErrCode(none), vaultrix::kErrNotOpen);
    EXPECT_EQ(sqlhandle::getErrMsg(none), "database is not open");
    EXPECT_EQ(sqlhandle::closeDB(none), vaultrix::kErrNotOpen);
    EXPECT_TRUE(sqlhandle::getTableNames(none).empty());
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
    EXPECT_EQ(sqlhandle::execute(none, "SELECT 1", names, rows), vaultrix::kErrNotOpen);
    vaultrix::TextMap values{{"a", "keep"}};
    EXPECT_EQ(sqlhandle::select(none, "t", {}, values, {}), vaultrix::kErrNotOpen);
    EXPECT_EQ(values["a"], "keep");
    EXPECT_TRUE(sqlhandle::getIDs(none, "t").empty());
    vaultrix::ColumnInfo info{{"stale", ""}};
    vaultrix::ColumnList missing;
    EXPECT_EQ(vaultrix::updateColumnInfo(none, "t", {{"a", "1"}}, {}, info, missing), vaultrix::kErrNotOpen);
    EXPECT_TRUE(info.empty());
    EXPECT_EQ(missing, vaultrix::ColumnList{"a"});
    EXPECT_EQ(vaultrix::getDateModified(none, {}), "");
    EXPECT_EQ(sqlhandle::allocate(nullptr, "x.db"), vaultrix::kErrNotOpen);
    sqlhandle::deallocate(nullptr);
    sqlhandle::deallocate(&none);
    EXPECT_EQ(none, nullptr);
}

// The file's modification time in local time, in the one form the accessors parse.
TEST_F(DateModified, FileTimeInLocalTime) {
    const time_t stamp = 1614834367;  // 2021-03-04 05:06:07 UTC
    struct Case {
        const char* tz;
        const char* want;
    } cases[] = {
        {"UTC0", "2021-03-04 05:06:07"},
        {"XST-9", "2021-03-04 14:06:07"},   // nine hours east
        {"YST11", "2021-03-03 18:06:07"},   // eleven hours west: the day before
    };
    ASSERT_TRUE(cam3a_test::setModificationTime(path, stamp));
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        tzset();
        EXPECT_EQ(vaultrix::getDateModified(h, {"db_Sensor"}), c.want) << c.tz;
    }
    // The time is the file's now, not the one seen at open.
    ASSERT_TRUE(cam3a_test::setModificationTime(path, stamp + 61));
    EXPECT_EQ(vaultrix::getDateModified(h, {}), "2021-03-03 18:07:08");
    // A file gone since open: nothing to tell.
    ASSERT_EQ(0, unlink(path.c_str()));
    EXPECT_EQ(vaultrix::getDateModified(h, {}), "");
}

// The accessors take the larger of their own revision and this number: it must read as one.
TEST(Version, IsADecimalNumber) {
    const std::string version = vaultrix::getVersion();
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(version.find_first_not_of("0123456789"), std::string::npos) << version;
}

}  // namespace
