// Queries: one row by condition, whole statements, row ids.
#include <unistd.h>

#include <functional>

#include "tuning_db.h"

namespace {

using vaultrix_test::OpenHandle;
namespace sqlhandle = vaultrix::sqlhandle;

using Names = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

using Query = vaultrix_test::TuningDbTest;

// Values come back as texts: integers in decimal, NULL as the empty text, BLOBs and texts
// byte-exact with their zero bytes; the first row in rowid order wins even when an index
// would hand the rows over in another order.
TEST_F(Query, SelectReadsFirstMatchingRowAsTexts) {
    struct Case {
        const char* table;
        vaultrix::Condition condition;
        vaultrix::TextMap want;
    } cases[] = {
        {"db_Sensor", {{"db_SensorID", "1"}}, {{"db_SensorIDAE", "10"}}},
        {"db_Sensor", {{"db_SensorID", "-3"}}, {{"db_SensorIDAE", "30"}, {"db_SensorID", "-3"}}},
        {"db_Sensor", {}, {{"db_SensorIDAE", "30"}}},  // no condition: the lowest rowid
        {"value_Kinds", {{"id", "1"}},
         {{"i", "42"}, {"r", "2.5"}, {"t", "plain"}, {"b", std::string("a\0b", 3)}, {"n", ""}}},
        {"value_Kinds", {{"id", "2"}},
         {{"i", "-9223372036854775808"}, {"r", ""}, {"t", std::string("x\0y", 3)}, {"b", ""}, {"n", "7"}}},
        {"value_Kinds", {{"id", "3"}},
         {{"i", "9223372036854775807"}, {"r", "-0.125"}, {"t", ""}, {"b", ""}, {"n", "0012"}}},
        {"value_Kinds", {{"t", "plain"}, {"i", "42"}}, {{"id", "1"}}},
        {"ae_Dup", {{"k", "1"}}, {{"v", "a"}}},
        // Values are bound as text and compared under the column's affinity, as SQL does.
        {"db_Sensor", {{"db_SensorID", "01"}}, {{"db_SensorIDAE", "10"}}},
        {"we\"ird", {{"co\"l", "7"}}, {{"x", "seven"}}},
        // Names are matched as SQLite matches them, without regard to ASCII case.
        {"DB_SENSOR", {{"db_sensorid", "2"}}, {{"DB_SensorIDAE", "20"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        vaultrix::TextMap values;
        for (const auto& entry : c.want) values[entry.first] = "before";
        EXPECT_EQ(sqlhandle::select(h, c.table, c.condition, values, {}), vaultrix::kErrNone)
            << sqlhandle::getErrMsg(h);
        EXPECT_EQ(values, c.want);
    }
}

// A tuning record travels as one BLOB: all 40,984 bytes, zeros included, come back unchanged
// through select and through execute.
TEST_F(Query, BlobRoundTripsByteExact) {
    const std::string want = cam3a_test::bytePattern(vaultrix_test::kGroupSize, vaultrix_test::kGroupSeed);
    ASSERT_NE(want.find('\0'), std::string::npos);
    vaultrix::TextMap values{{"group", ""}, {"groupSize", ""}, {"Version", ""}};
    ASSERT_EQ(sqlhandle::select(h, "ae_group_Param", {{"ae_group_ParamID", "1"}}, values, {}), 0);
    EXPECT_EQ(values["group"].size(), want.size());
    EXPECT_TRUE(values["group"] == want);
    EXPECT_EQ(values["groupSize"], "40984");
    EXPECT_EQ(values["Version"], "13513");

    Names names;
    Rows rows;
    ASSERT_EQ(sqlhandle::execute(h, "SELECT * FROM ae_group_Param", names, rows), 0);
    EXPECT_EQ(names, (Names{"ae_group_ParamID", "Version", "group", "groupSize"}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0][2] == want);
}

// No matching row: the caller's texts stay as they were, so its record keeps its content, and
// the library reports it.
TEST_F(Query, NoMatchLeavesTextsAndSetsError) {
    struct Case {
        const char* table;
        vaultrix::Condition condition;
        const char* column;
    } cases[] = {
        {"db_Sensor", {{"db_SensorID", "99"}}, "db_SensorIDAE"},
        {"db_Sensor", {{"db_SensorID", ""}}, "db_SensorIDAE"},
        {"empty_Table", {}, "v"},
        {"value_Kinds", {{"i", "42"}, {"t", "other"}}, "id"},
        {"ae_group_Param", {{"ae_group_ParamID", "2"}}, "group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        vaultrix::TextMap values{{c.column, "keep me"}};
        EXPECT_EQ(sqlhandle::select(h, c.table, c.condition, values, {}), vaultrix::kErrNoRow);
        EXPECT_EQ(sqlhandle::getErrCode(h), vaultrix::kErrNoRow);
        EXPECT_EQ(values, (vaultrix::TextMap{{c.column, "keep me"}}));
    }
}

// Texts from outside never become SQL: values are bound, names must be the schema's own. A
// hostile text gives at most "no such table/column" or "no row", and the texts stay.
TEST_F(Query, HostileTextsAreBoundOrRefused) {
    struct Case {
        const char* label;
        std::string table;
        vaultrix::Condition condition;
        std::string column;
        int32_t want;
    } cases[] = {
        {"quote in a value", "db_Sensor", {{"db_SensorID", "1' OR '1'='1"}}, "db_SensorIDAE", vaultrix::kErrNoRow},
        {"always-true value", "db_Sensor", {{"db_SensorID", "1 OR 1=1"}}, "db_SensorIDAE", vaultrix::kErrNoRow},
        {"table with SQL", "db_Sensor\" WHERE 1=1 --", {}, "db_SensorIDAE", vaultrix::kErrNoSuchTable},
        {"table with quote", "db_Sensor\"", {}, "db_SensorIDAE", vaultrix::kErrNoSuchTable},
        {"column with SQL", "db_Sensor", {}, "db_SensorIDAE\" FROM db_Sensor --", vaultrix::kErrNoSuchColumn},
        {"condition column with SQL", "db_Sensor", {{"1=1 OR db_SensorID", "1"}}, "db_SensorIDAE",
         vaultrix::kErrNoSuchColumn},
        {"column with zero byte", "db_Sensor", {}, std::string("db_SensorIDAE\0x", 15), vaultrix::kErrNoSuchColumn},
        {"quoted names that exist", "we\"ird", {{"co\"l", "7"}}, "x", vaultrix::kErrNone},
        {"quoted name that does not", "we\"ird", {{"co\"\"l", "7"}}, "x", vaultrix::kErrNoSuchColumn},
    };
    const std::string bytes = cam3a_test::readFile(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        vaultrix::TextMap values{{c.column, "keep"}};
        EXPECT_EQ(sqlhandle::select(h, c.table, c.condition, values, {}), c.want) << sqlhandle::getErrMsg(h);
        EXPECT_EQ(values.size(), 1u);
        EXPECT_EQ(values.begin()->second, c.want == vaultrix::kErrNone ? "seven" : "keep");
        // The message names what is missing, without control bytes.
        EXPECT_EQ(sqlhandle::getErrMsg(h).find('\0'), std::string::npos);
    }
    EXPECT_TRUE(cam3a_test::readFile(path) == bytes);
}

// Many shapes of lookup on one handle (more than the statement cache keeps): each reads the
// columns it names, whatever was prepared before.
TEST_F(Query, EveryLookupShapeReadsItsOwnColumns) {
    const char* const columns[] = {"id", "i", "r", "t", "n", "b"};
    const vaultrix::TextMap row1{{"id", "1"}, {"i", "42"}, {"r", "2.5"}, {"t", "plain"}, {"n", ""},
                                 {"b", std::string("a\0b", 3)}};
    for (int round = 0; round < 2; ++round) {
        for (unsigned mask = 1; mask < 64; ++mask) {
            for (const char* key : {"id", "t"}) {
                vaultrix::TextMap values;
                for (unsigned bit = 0; bit < 6; ++bit) {
                    if (mask & (1u << bit)) values[columns[bit]] = "?";
                }
                ASSERT_EQ(sqlhandle::select(h, "value_Kinds", {{key, row1.at(key)}}, values, {}), 0)
                    << mask << " " << sqlhandle::getErrMsg(h);
                for (const auto& entry : values) EXPECT_EQ(entry.second, row1.at(entry.first)) << mask;
            }
        }
    }
}

// No transaction is kept between calls: a row changed or added through another connection is
// seen by the next query, and that connection is never blocked by this one.
TEST_F(Query, SeesChangesThroughSecondConnection) {
    vaultrix::TextMap values{{"db_SensorIDAE", ""}};
    ASSERT_EQ(sqlhandle::select(h, "db_Sensor", {{"db_SensorID", "1"}}, values, {}), 0);
    EXPECT_EQ(values["db_SensorIDAE"], "10");

    ASSERT_TRUE(cam3a_test::runSql(path, "UPDATE db_Sensor SET db_SensorIDAE = ?1 WHERE db_SensorID = 1",
                                   {cam3a_test::SqlValue::integer(11)}));
    ASSERT_EQ(sqlhandle::select(h, "db_Sensor", {{"db_SensorID", "1"}}, values, {}), 0);
    EXPECT_EQ(values["db_SensorIDAE"], "11");

    ASSERT_TRUE(cam3a_test::runSql(path, "INSERT INTO db_Sensor VALUES (5, 50)"));
    ASSERT_EQ(sqlhandle::select(h, "db_Sensor", {{"db_SensorID", "5"}}, values, {}), 0);
    EXPECT_EQ(values["db_SensorIDAE"], "50");
    EXPECT_EQ(sqlhandle::getIDs(h, "db_Sensor"), (std::vector<int64_t>{-3, 1, 2, 5}));
    Names names;
    Rows rows;
    ASSERT_EQ(sqlhandle::execute(h, "SELECT db_SensorIDAE FROM db_Sensor WHERE db_SensorID = 1", names, rows), 0);
    EXPECT_EQ(rows, (Rows{{"11"}}));

    ASSERT_TRUE(cam3a_test::runSql(path, "DELETE FROM db_Sensor WHERE db_SensorID = 1"));
    values["db_SensorIDAE"] = "kept";
    EXPECT_EQ(sqlhandle::select(h, "db_Sensor", {{"db_SensorID", "1"}}, values, {}), vaultrix::kErrNoRow);
    EXPECT_EQ(values["db_SensorIDAE"], "kept");
}

// execute runs one query and nothing else: a second statement, a write, ATTACH, PRAGMA and
// transaction control are refused before they run, the lists come back empty, and the folder
// holds the same files with the same bytes afterwards.
TEST_F(Query, ExecuteRefusesAnythingButOneQuery) {
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    const std::string refused[] = {
        "SELECT 1; SELECT 2",
        "SELECT * FROM db_Sensor; DROP TABLE db_Sensor",
        "SELECT 1; -- a comment after the statement",
        std::string("SELECT 1\0; DROP TABLE db_Sensor", 32),
        "DELETE FROM db_Sensor",
        "INSERT INTO db_Sensor VALUES (9, 90)",
        "UPDATE db_Sensor SET db_SensorIDAE = 0",
        "DROP TABLE db_Sensor",
        "CREATE TABLE made (a)",
        "CREATE TEMP TABLE made (a)",
        "ATTACH 'other.db' AS other",
        "ATTACH 'file:other.db?mode=rwc' AS other",
        "DETACH main",
        "PRAGMA user_version = 5",
        "PRAGMA journal_mode = WAL",
        "PRAGMA table_info(db_Sensor)",
        "BEGIN",
        "BEGIN IMMEDIATE",
        "SAVEPOINT s",
        "COMMIT",
        "VACUUM",
        "VACUUM INTO 'copy.db'",
        "REINDEX",
        "ANALYZE",
        "",
        "  ;  ",
        "-- only a comment",
    };
    const std::string bytes = cam3a_test::readFile(path);
    const std::vector<std::string> files = cam3a_test::listFolder(dir.path());
    for (const std::string& sql : refused) {
        SCOPED_TRACE(sql);
        Names names{"stale"};
        Rows rows{{"stale"}};
        EXPECT_EQ(sqlhandle::execute(h, sql, names, rows), vaultrix::kErrRefused) << sqlhandle::getErrMsg(h);
        EXPECT_TRUE(names.empty());
        EXPECT_TRUE(rows.empty());
    }
    // Extension loading is off: the call fails as an SQL error.
    Names names;
    Rows rows;
    EXPECT_NE(sqlhandle::execute(h, "SELECT load_extension('libnothing')", names, rows), vaultrix::kErrNone);
    EXPECT_TRUE(cam3a_test::readFile(path) == bytes);
    EXPECT_EQ(cam3a_test::listFolder(dir.path()), files);
    // The handle still works, and nothing was left half-done.
    EXPECT_EQ(sqlhandle::execute(h, "SELECT count(*) FROM db_Sensor", names, rows), 0);
    EXPECT_EQ(rows, (Rows{{"3"}}));
    ASSERT_TRUE(cam3a_test::runSql(path, "UPDATE db_Sensor SET db_SensorIDAE = 0"));
}

// Queries as the accessors send them: a whole table, the table-information query; trailing
// blanks and semicolons are allowed.
TEST_F(Query, ExecuteReturnsNamesAndRowsInOrder) {
    struct Case {
        std::string sql;
        Names names;
        Rows rows;
    } cases[] = {
        {"SELECT * FROM db_Sensor", {"db_SensorID", "db_SensorIDAE"}, {{"-3", "30"}, {"1", "10"}, {"2", "20"}}},
        {"SELECT tableName, idOffset FROM info_TableInfo", {"tableName", "idOffset"},
         {{"db_Sensor", "100"}, {"db_App", "200"}}},
        {"SELECT * FROM empty_Table", {"id", "v"}, {}},
        {"  SELECT 1 AS one ;; \n", {"one"}, {{"1"}}},
        {"SELECT 1 AS one -- a comment before the end belongs to the statement", {"one"}, {{"1"}}},
        {"WITH a(x) AS (VALUES (2), (1)) SELECT x FROM a ORDER BY x", {"x"}, {{"1"}, {"2"}}},
        {"SELECT * FROM \"we\"\"ird\"", {"co\"l", "x"}, {{"7", "seven"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Names names{"stale"};
        Rows rows{{"stale"}};
        EXPECT_EQ(sqlhandle::execute(h, c.sql, names, rows), vaultrix::kErrNone) << sqlhandle::getErrMsg(h);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(rows, c.rows);
    }
}

// SQL errors carry SQLite's primary code above 1000 and its message; the lists stay empty.
TEST_F(Query, ExecuteSqlErrorCarriesSqliteCode) {
    Names names;
    Rows rows;
    EXPECT_EQ(sqlhandle::execute(h, "SELECT * FROM nosuch_Table", names, rows), vaultrix::kErrSqliteBase + 1);
    EXPECT_NE(sqlhandle::getErrMsg(h).find("no such table"), std::string::npos) << sqlhandle::getErrMsg(h);
    EXPECT_TRUE(names.empty() && rows.empty());
}

// Row ids ascending; a table without row ids, or without the table, says so.
TEST_F(Query, GetIDsListsRowIdsAscending) {
    EXPECT_EQ(sqlhandle::getIDs(h, "db_Sensor"), (std::vector<int64_t>{-3, 1, 2}));
    EXPECT_EQ(sqlhandle::getErrCode(h), vaultrix::kErrNone);
    EXPECT_TRUE(sqlhandle::getIDs(h, "empty_Table").empty());
    EXPECT_EQ(sqlhandle::getErrCode(h), vaultrix::kErrNone);
    EXPECT_EQ(sqlhandle::getIDs(h, "ae_Dup"), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_TRUE(sqlhandle::getIDs(h, "nosuch_Table").empty());
    EXPECT_EQ(sqlhandle::getErrCode(h), vaultrix::kErrNoSuchTable);
    EXPECT_TRUE(sqlhandle::getIDs(h, "no_Rowid").empty());
    EXPECT_EQ(sqlhandle::getErrCode(h), vaultrix::kErrNoSuchColumn);
}

// A table without row ids is still read by condition.
TEST_F(Query, SelectReadsTableWithoutRowid) {
    vaultrix::TextMap values{{"v", ""}};
    EXPECT_EQ(sqlhandle::select(h, "no_Rowid", {{"k", "1"}}, values, {}), 0) << sqlhandle::getErrMsg(h);
    EXPECT_EQ(values["v"], "one");
}

// Every call first clears the error of the call before, so an error seen after a call is that
// call's own.
TEST_F(Query, EachCallClearsThePreviousError) {
    const std::string sensor = "db_Sensor";
    struct Case {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"select", [&] {
             vaultrix::TextMap values{{"db_SensorIDAE", ""}};
             sqlhandle::select(h, sensor, {{"db_SensorID", "1"}}, values, {});
         }},
        {"execute", [&] {
             Names names;
             Rows rows;
             sqlhandle::execute(h, "SELECT 1", names, rows);
         }},
        {"getIDs", [&] { sqlhandle::getIDs(h, sensor); }},
        {"getTableNames", [&] { sqlhandle::getTableNames(h); }},
        {"updateColumnInfo", [&] {
             vaultrix::ColumnInfo info;
             vaultrix::ColumnList missing;
             vaultrix::updateColumnInfo(h, sensor, {}, {}, info, missing);
         }},
        {"getDateModified", [&] { vaultrix::getDateModified(h, {sensor}); }},
        {"closeDB", [&] { sqlhandle::closeDB(h); }},
    };
    for (const Case& c : cases) {
        vaultrix::TextMap values;
        ASSERT_EQ(sqlhandle::select(h, "nosuch_Table", {}, values, {}), vaultrix::kErrNoSuchTable);
        c.call();
        EXPECT_EQ(sqlhandle::getErrCode(h), vaultrix::kErrNone) << c.name;
        EXPECT_EQ(sqlhandle::getErrMsg(h), "") << c.name;
    }
}

// Using a handle changes nothing on disk: the database's bytes and modification time stay,
// and no journal or other file appears beside it.
TEST_F(Query, UseLeavesTheFileUntouched) {
    ASSERT_TRUE(cam3a_test::setModificationTime(path, 1600000000));
    cam3a_test::FileTime before;
    ASSERT_TRUE(cam3a_test::getModificationTime(path, &before));
    const std::string bytes = cam3a_test::readFile(path);
    const std::vector<std::string> files = cam3a_test::listFolder(dir.path());

    db.reset();
    {
        OpenHandle again(path);
        ASSERT_EQ(again.code, 0);
        vaultrix::TextMap values{{"group", ""}};
        EXPECT_EQ(sqlhandle::select(again.handle, "ae_group_Param", {{"ae_group_ParamID", "1"}}, values, {}), 0);
        Names names;
        Rows rows;
        EXPECT_EQ(sqlhandle::execute(again.handle, "SELECT * FROM value_Kinds", names, rows), 0);
        EXPECT_EQ(sqlhandle::execute(again.handle, "DELETE FROM value_Kinds", names, rows), vaultrix::kErrRefused);
        sqlhandle::getIDs(again.handle, "db_Sensor");
        vaultrix::getDateModified(again.handle, sqlhandle::getTableNames(again.handle));
        EXPECT_EQ(cam3a_test::listFolder(dir.path()), files);
        sqlhandle::closeDB(again.handle);
    }
    cam3a_test::FileTime after;
    ASSERT_TRUE(cam3a_test::getModificationTime(path, &after));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(cam3a_test::readFile(path) == bytes);
    EXPECT_EQ(cam3a_test::listFolder(dir.path()), files);
}

}  // namespace
