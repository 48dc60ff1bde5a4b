// The generic table layer against real databases: whole-table loads, lookups with their memo and
// row cache, the table gate, rule loading, dropping one id and the key-table loader.
//
// "No query" is shown by changing a row through a second connection between two calls: a call
// that still returns the old value did not read the database.
#include "ae_db_Schema.h"
#include "ae_param_Glue.h"
#include "db_Table.h"
#include "db_fixture.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace db_Table_test {

namespace {

using cam3a_test::Row;
using cam3a_test::SqlValue;

// One read-only connection through the layer, for the test's life.
struct Connection {
    explicit Connection(const std::string& path) {
        EXPECT_EQ(vaultrix::sqlhandle::allocate(&handle, path), 0) << path;
    }
    ~Connection() { vaultrix::sqlhandle::deallocate(&handle); }
    vaultrix::SQLHandle* handle = nullptr;
};

// Shaped like an accessor handle: the loader and the error line need only its connections.
struct db_TestHandle {
    vaultrix::SQLHandle* sqlHandleMap;
    vaultrix::SQLHandle* sqlHandleParam;
};

template <class T>
void bindModule(vaultrix::DataHandle<T>& table, const char* suffix) {
    table.row->moduleSuffix = suffix;
    db_bindColumns(*table.row, table.columnMap);
}

// A map database whose "db_Sensor" maps key ids to auto-exposure and white-balance ids.
class SensorTable : public ::testing::Test {
protected:
    void create(const std::vector<std::vector<int64_t>>& rows) {
        ASSERT_TRUE(cam3a_test::createDatabase(
            path, {"CREATE TABLE db_Sensor (db_SensorID INTEGER, db_SensorIDAE INTEGER,"
                   " db_SensorIDAWB INTEGER)"}));
        for (const auto& r : rows) add(r[0], r[1]);
    }
    void add(int64_t key, int64_t ae) {
        ASSERT_TRUE(cam3a_test::insertRows(path, "db_Sensor",
                                           {{{"db_SensorID", SqlValue::integer(key)},
                                             {"db_SensorIDAE", SqlValue::integer(ae)},
                                             {"db_SensorIDAWB", SqlValue::integer(ae * 10)}}}));
    }
    // Changes a row behind the back of the open connection.
    void change(int64_t key, int64_t ae) {
        ASSERT_TRUE(cam3a_test::runSql(path, "UPDATE db_Sensor SET db_SensorIDAE = ?1 WHERE db_SensorID = ?2",
                                       {SqlValue::integer(ae), SqlValue::integer(key)}));
    }
    int32_t lookup(vaultrix::SQLHandle* sql, vaultrix::DataHandle<config::db_Sensor>& t, int32_t id) {
        db_selectByCondition(sql, &t, id);
        return t.row->moduleId;
    }

    cam3a_test::ScratchDir dir;
    const std::string path = dir.file("ParameterDB.db");
};

// A repeated condition is answered by the memo, a cached one by the cache, both without a query.
TEST_F(SensorTable, MemoAndCacheAnswerWithoutAQuery) {
    create({{5, 50}, {7, 70}});
    Connection db(path);
    vaultrix::DataHandle<config::db_Sensor> t;
    bindModule(t, ae_db_kModuleSuffix);

    EXPECT_EQ(lookup(db.handle, t, 5), 50);
    change(5, 51);
    EXPECT_EQ(lookup(db.handle, t, 5), 50);  // memo
    EXPECT_EQ(lookup(db.handle, t, 7), 70);
    EXPECT_EQ(lookup(db.handle, t, 5), 50);  // cache
    EXPECT_EQ(t.lastCondition, (vaultrix::Condition{{"db_SensorID", "5"}}));
    EXPECT_EQ(t.rowCache.size(), 2u);

    // The row did change: a handle without cache reads the new value.
    vaultrix::DataHandle<config::db_Sensor> fresh;
    bindModule(fresh, ae_db_kModuleSuffix);
    EXPECT_EQ(lookup(db.handle, fresh, 5), 51);
}

// Limit 0 stores nothing (the memo still holds); limit 2 stores the first two misses only.
TEST_F(SensorTable, CacheLimitBoundsWhatLookupsStore) {
    create({{1, 10}, {2, 20}, {3, 30}});
    Connection db(path);

    vaultrix::DataHandle<config::db_Sensor> none;
    bindModule(none, ae_db_kModuleSuffix);
    none.cacheLimit = 0;
    EXPECT_EQ(lookup(db.handle, none, 1), 10);
    change(1, 11);
    EXPECT_EQ(lookup(db.handle, none, 1), 10);  // memo
    EXPECT_EQ(lookup(db.handle, none, 2), 20);
    EXPECT_EQ(lookup(db.handle, none, 1), 11);  // read again
    EXPECT_TRUE(none.rowCache.empty());

    vaultrix::DataHandle<config::db_Sensor> two;
    bindModule(two, ae_db_kModuleSuffix);
    two.cacheLimit = 2;
    EXPECT_EQ(lookup(db.handle, two, 1), 11);
    EXPECT_EQ(lookup(db.handle, two, 2), 20);
    EXPECT_EQ(lookup(db.handle, two, 3), 30);
    change(1, 12);
    change(2, 22);
    change(3, 33);
    EXPECT_EQ(lookup(db.handle, two, 1), 11);  // cached
    EXPECT_EQ(lookup(db.handle, two, 3), 33);  // read, never stored
    EXPECT_EQ(lookup(db.handle, two, 2), 20);  // cached
    EXPECT_EQ(two.rowCache.size(), 2u);
}

// The row is read from the module's own column: the auto-exposure handle never sees the key id
// itself or another module's number, even when its own column is missing.
TEST_F(SensorTable, KeyRowReadsOnlyItsModuleColumn) {
    create({{4, 40}});
    Connection db(path);
    struct Case {
        const char* suffix;
        int32_t want;
    } cases[] = {{ae_db_kModuleSuffix, 40}, {"AWB", 400}, {"AF", 0}};  // no "AF" column
    for (const auto& c : cases) {
        vaultrix::DataHandle<config::db_Sensor> t;
        bindModule(t, c.suffix);
        EXPECT_EQ(lookup(db.handle, t, 4), c.want) << c.suffix;
    }
}

// The bound loader returns the row's module id, keeps the old one when no row matches, and
// reports each failing lookup through the handle's error line.
TEST_F(SensorTable, KeyLoaderReturnsModuleIdAndReportsErrors) {
    create({{4, 40}, {6, 60}});
    Connection db(path);
    db_TestHandle handle{db.handle, nullptr};
    vaultrix::DataHandle<config::db_Sensor> t;
    bindModule(t, ae_db_kModuleSuffix);

    cam3a_test::StdoutCapture capture;
    EXPECT_EQ(db_loadKeyRow(&handle, &t, &t.row->moduleId, 4), 40);
    EXPECT_EQ(capture.take(), "");

    EXPECT_EQ(db_loadKeyRow(&handle, &t, &t.row->moduleId, 99), 40);
    EXPECT_EQ(capture.take().rfind("[ERROR][DBAccessor] db_TestHandle: ", 0), 0u);

    // Answered from the cache: no query, so no stale error either.
    EXPECT_EQ(db_loadKeyRow(&handle, &t, &t.row->moduleId, 4), 40);
    EXPECT_EQ(db_loadKeyRow(&handle, &t, &t.row->moduleId, 99), 40);
    EXPECT_EQ(db_loadKeyRow(&handle, &t, &t.row->moduleId, 6), 60);
    EXPECT_EQ(capture.take(), "");
}

// Whole-table loads: every row lands in the cache under its id text, the limit becomes the row
// count, and lookups of ids outside the table still read the database.
TEST_F(SensorTable, WholeTableLoadFillsTheCache) {
    create({{5, 50}, {5, 55}, {6, 60}});
    Connection db(path);
    vaultrix::DataHandle<config::db_Sensor> t;
    bindModule(t, ae_db_kModuleSuffix);
    db_selectAll(db.handle, &t);

    ASSERT_EQ(t.rowCache.size(), 2u);
    EXPECT_EQ(t.rowCache.at({{"db_SensorID", "5"}}).moduleId, 55);  // the later row
    EXPECT_EQ(t.cacheLimit, 3);
    EXPECT_EQ(t.row->moduleId, 60);
    EXPECT_TRUE(t.lastCondition.empty());

    change(6, 66);
    EXPECT_EQ(lookup(db.handle, t, 6), 60);  // cached
    add(8, 80);
    EXPECT_EQ(lookup(db.handle, t, 8), 80);  // read, and stored: 2 entries < 3
    add(9, 90);
    EXPECT_EQ(lookup(db.handle, t, 9), 90);  // read, not stored
    EXPECT_EQ(t.rowCache.size(), 3u);
}

TEST_F(SensorTable, WholeTableLoadOfAnEmptyTableStopsCaching) {
    create({});
    Connection db(path);
    vaultrix::DataHandle<config::db_Sensor> t;
    bindModule(t, ae_db_kModuleSuffix);
    t.row->moduleId = 33;
    db_selectAll(db.handle, &t);
    EXPECT_TRUE(t.rowCache.empty());
    EXPECT_EQ(t.cacheLimit, 0);
    EXPECT_EQ(t.row->moduleId, 33);

    add(5, 50);
    EXPECT_EQ(lookup(db.handle, t, 5), 50);
    EXPECT_TRUE(t.rowCache.empty());
}

// Without its id column every row falls under the empty condition, and later lookups (whose
// condition loses the column too) are taken for repeats.
TEST(WholeTableLoad, TableWithoutIdColumnKeepsOneEntry) {
    cam3a_test::ScratchDir dir;
    const std::string path = dir.file("ParameterDB.db");
    ASSERT_TRUE(cam3a_test::createDatabase(path, {"CREATE TABLE db_Sensor (db_SensorIDAE INTEGER)",
                                                  "INSERT INTO db_Sensor VALUES (10), (20)"}));
    Connection db(path);
    vaultrix::DataHandle<config::db_Sensor> t;
    bindModule(t, ae_db_kModuleSuffix);
    db_selectAll(db.handle, &t);
    ASSERT_EQ(t.rowCache.size(), 1u);
    EXPECT_EQ(t.rowCache.begin()->first, vaultrix::Condition{});
    EXPECT_EQ(t.rowCache.begin()->second.moduleId, 20);
    EXPECT_EQ(t.cacheLimit, 2);

    t.row->moduleId = 7;
    db_selectByCondition(db.handle, &t, 5);
    EXPECT_EQ(t.row->moduleId, 7);
}

// The gate takes tablePresent once, at the first load or lookup.
TEST_F(SensorTable, TableGateLatchesAtFirstUse) {
    create({{4, 40}});
    Connection db(path);

    vaultrix::DataHandle<config::db_Sensor> absent;
    bindModule(absent, ae_db_kModuleSuffix);
    EXPECT_FALSE(db_existTable(&absent, {"db_App", "db_sensor", "db_Sensors"}));
    EXPECT_EQ(lookup(db.handle, absent, 4), 0);
    EXPECT_TRUE(absent.lastCondition.empty());
    EXPECT_TRUE(db_existTable(&absent, vaultrix::sqlhandle::getTableNames(db.handle)));
    EXPECT_EQ(lookup(db.handle, absent, 4), 0);
    db_selectAll(db.handle, &absent);
    EXPECT_TRUE(absent.rowCache.empty());
    EXPECT_EQ(absent.cacheLimit, -1);

    vaultrix::DataHandle<config::db_Sensor> present;
    bindModule(present, ae_db_kModuleSuffix);
    EXPECT_EQ(lookup(db.handle, present, 4), 40);
    db_existTable(&present, {});
    change(4, 41);
    db_selectAll(db.handle, &present);
    EXPECT_EQ(present.row->moduleId, 41);
}

// The parameter map is cached under its 13 key columns, so a lookup by key finds a preloaded
// row without a query; its bindings fill only the parameter-set ids.
TEST(ParamMapTable, LookupByKeyIsServedFromTheWholeTableLoad) {
    cam3a_test::ScratchDir dir;
    const std::string path = dir.file("ParameterDB.db");
    std::string create = "CREATE TABLE ae_ParamMap (ae_ParamMapID INTEGER";
    for (const char* column : ae_db_keyColumns) create += std::string(", ") + column + " INTEGER";
    create += ", ae_group_ParamID INTEGER, ae_grouppline_ParamID INTEGER)";
    ASSERT_TRUE(cam3a_test::createDatabase(path, {create}));
    for (int64_t k = 1; k <= 2; ++k) {
        Row row = {{"ae_ParamMapID", SqlValue::integer(k)}};
        for (const char* column : ae_db_keyColumns) row.emplace_back(column, SqlValue::integer(k));
        row.emplace_back("ae_group_ParamID", SqlValue::integer(10 * k));
        row.emplace_back("ae_grouppline_ParamID", SqlValue::integer(20 * k));
        ASSERT_TRUE(cam3a_test::insertRows(path, "ae_ParamMap", {row}));
    }
    Connection db(path);
    vaultrix::DataHandle<config::ae_ParamMap> t;
    db_bindColumns(*t.row, t.columnMap);
    db_selectAll(db.handle, &t);
    ASSERT_EQ(t.rowCache.size(), 2u);
    EXPECT_EQ(t.rowCache.begin()->first.size(), 13u);

    ASSERT_TRUE(cam3a_test::runSql(path, "UPDATE ae_ParamMap SET ae_group_ParamID = 99"));
    for (const auto field : ae_db_keyFields) t.row->*field = 1;
    db_selectByCondition(db.handle, &t, 0);
    EXPECT_EQ(t.row->ae_group_ParamID, 10);
    EXPECT_EQ(t.row->ae_grouppline_ParamID, 20);

    // A key outside the table is read from the database; the key fields stay as set.
    config::ae_ParamMap& row = *t.row;
    for (const auto field : ae_db_keyFields) row.*field = 2;
    row.db_FPSIDAE = -1;
    db_selectByCondition(db.handle, &t, 0);
    EXPECT_EQ(row.db_FPSIDAE, -1);
    EXPECT_EQ(row.db_SensorIDAE, 2);
    EXPECT_EQ(t.lastCondition.at("db_FPSIDAE"), "-1");

    // By id: only "ae_ParamMapID".
    db_selectByCondition(db.handle, &t, 2);
    EXPECT_EQ(t.lastCondition, (vaultrix::Condition{{"ae_ParamMapID", "2"}}));
    EXPECT_EQ(row.ae_group_ParamID, 99);
}

// Group rows: each BLOB fills the head of its sub-record, whatever its length; a missing column
// leaves its sub-record alone; dropping an id makes the next lookup read the database again.
class GroupTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cam3a_test::createDatabase(
            path, {"CREATE TABLE ae_group_Param (ae_group_ParamID INTEGER, Version INTEGER,"
                   " \"group\" BLOB, groupSize INTEGER, hw BLOB, hist BLOB, meter BLOB, face BLOB,"
                   " mshot BLOB)"}));
        ASSERT_TRUE(cam3a_test::insertRows(path, "ae_group_Param", {
            {{"ae_group_ParamID", SqlValue::integer(1)}, {"Version", SqlValue::integer(3)},
             {"group", SqlValue::blob(cam3a_test::bytePattern(500, 9))},
             {"groupSize", SqlValue::integer(500)},
             {"hw", SqlValue::blob(cam3a_test::bytePattern(280, 1))},     // equal
             {"hist", SqlValue::blob(cam3a_test::bytePattern(300, 2))},   // longer
             {"meter", SqlValue::blob(cam3a_test::bytePattern(100, 3))},  // shorter
             {"face", SqlValue::blob("")},
             {"mshot", SqlValue::blob(std::string(1304, '\0'))}},
            {{"ae_group_ParamID", SqlValue::integer(2)},
             {"meter", SqlValue::blob(cam3a_test::bytePattern(50, 4))},
             {"mshot", SqlValue::blob(cam3a_test::bytePattern(1304, 5))}},
        }));
        ae_param_mapGroup(t.row, t.columnMap);
    }
    std::string bytes(size_t offset, size_t size) const {
        return std::string(reinterpret_cast<const char*>(t.row) + offset, size);
    }
    void setHw(int id, unsigned seed) {
        ASSERT_TRUE(cam3a_test::runSql(path, "UPDATE ae_group_Param SET hw = ?1 WHERE ae_group_ParamID = ?2",
                                       {SqlValue::blob(cam3a_test::bytePattern(280, seed)),
                                        SqlValue::integer(id)}));
    }

    cam3a_test::ScratchDir dir;
    const std::string path = dir.file("ParameterDB_ae.db");
    vaultrix::DataHandle<config::ae_group_Param> t;
};

TEST_F(GroupTable, BlobsFillTheHeadOfTheirSubRecords) {
    Connection db(path);
    db_selectByCondition(db.handle, &t, 1);
    const std::string zeros(78832, '\0');
    EXPECT_EQ(bytes(0, 280), cam3a_test::bytePattern(280, 1));
    EXPECT_EQ(bytes(280, 280), cam3a_test::bytePattern(300, 2).substr(0, 280));
    EXPECT_EQ(bytes(560, 632), zeros.substr(0, 632));  // flow: no column, byte 560 untouched
    EXPECT_EQ(bytes(4680, 100), cam3a_test::bytePattern(100, 3));
    EXPECT_EQ(bytes(4780, 15284), zeros.substr(0, 15284));
    EXPECT_EQ(bytes(20064, 40984), zeros.substr(0, 40984));  // empty BLOB
    EXPECT_EQ(bytes(77528, 1304), std::string(1304, '\0'));
    EXPECT_EQ(t.columnMap.size(), 5u);  // the columns the table lacks are unbound now

    // The next set's shorter BLOB leaves the rest of the sub-record as the last set left it.
    db_selectByCondition(db.handle, &t, 2);
    EXPECT_EQ(bytes(4680, 50), cam3a_test::bytePattern(50, 4));
    EXPECT_EQ(bytes(4730, 50), cam3a_test::bytePattern(100, 3).substr(50));
    EXPECT_EQ(bytes(77528, 1304), cam3a_test::bytePattern(1304, 5));
    EXPECT_EQ(bytes(0, 280), cam3a_test::bytePattern(280, 1));  // NULL hw: kept
}

TEST_F(GroupTable, DroppingAnIdReadsItAgain) {
    Connection db(path);
    db_selectByCondition(db.handle, &t, 1);
    db_selectByCondition(db.handle, &t, 2);
    setHw(1, 7);
    db_selectByCondition(db.handle, &t, 1);
    EXPECT_EQ(bytes(0, 280), cam3a_test::bytePattern(280, 1));  // cached

    // Id 1 is the last condition now: dropping it forgets the memo as well.
    ae_db_clearCacheParamGroup(&t, 1);
    EXPECT_TRUE(t.lastCondition.empty());
    EXPECT_EQ(t.rowCache.size(), 1u);
    db_selectByCondition(db.handle, &t, 1);
    EXPECT_EQ(bytes(0, 280), cam3a_test::bytePattern(280, 7));

    // Dropping an id that is not the last one keeps the memo; an unknown id drops nothing.
    setHw(1, 8);
    ae_db_clearCacheParamGroup(&t, 2);
    ae_db_clearCacheParamGroup(&t, 5);
    EXPECT_EQ(t.lastCondition, (vaultrix::Condition{{"ae_group_ParamID", "1"}}));
    EXPECT_EQ(t.rowCache.size(), 1u);
    db_selectByCondition(db.handle, &t, 1);
    EXPECT_EQ(bytes(0, 280), cam3a_test::bytePattern(280, 7));
}

// Rules are keyed by the integer value of their id; of equal ids the later row wins.
class RuleTable : public ::testing::Test {
protected:
    void create(bool withId) {
        ASSERT_TRUE(cam3a_test::createDatabase(
            path, {std::string("CREATE TABLE ae_ParamMapCreator (") +
                   (withId ? "ae_ParamMapCreatorID INTEGER, " : "") +
                   "db_SensorIDAE TEXT, db_AppIDAE TEXT, ae_group_ParamID INTEGER,"
                   " ae_grouppline_ParamID INTEGER)"}));
        const char* rows[][3] = {{"9", "1 2", "100"}, {"10", "3", "101"}, {"9", "5  6", "102"}};
        for (const auto& r : rows) {
            Row row = {{"db_SensorIDAE", SqlValue::text(r[1])},
                       {"db_AppIDAE", SqlValue::text("")},
                       {"ae_group_ParamID", SqlValue::text(r[2])},
                       {"ae_grouppline_ParamID", SqlValue::integer(7)}};
            if (withId) row.emplace_back("ae_ParamMapCreatorID", SqlValue::integer(std::stoi(r[0])));
            ASSERT_TRUE(cam3a_test::insertRows(path, "ae_ParamMapCreator", {row}));
        }
        db_bindColumns(*t.row, t.columnMap);
    }

    cam3a_test::ScratchDir dir;
    const std::string path = dir.file("ParameterDB.db");
    vaultrix::DataHandle<config::ae_ParamMapCreator> t;
    std::map<int32_t, config::ae_ParamMapCreator> rules;
};

TEST_F(RuleTable, LaterRowOfTheSameIdWins) {
    create(true);
    Connection db(path);
    db_loadParamMapCreatorRows(db.handle, &t, &rules);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules.begin()->first, 9);
    EXPECT_EQ(rules.at(9).db_SensorIDAE, (std::set<int32_t>{5, 6}));
    EXPECT_EQ(rules.at(9).ae_group_ParamID, 102);
    EXPECT_EQ(rules.at(10).db_SensorIDAE, (std::set<int32_t>{3}));
    EXPECT_TRUE(rules.at(10).db_AppIDAE.empty());
    EXPECT_EQ(rules.at(10).ae_grouppline_ParamID, 7);
    EXPECT_TRUE(t.rowCache.empty());
}

TEST_F(RuleTable, WithoutIdColumnOneRuleRemains) {
    create(false);
    Connection db(path);
    db_loadParamMapCreatorRows(db.handle, &t, &rules);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules.at(0).ae_group_ParamID, 102);
}

TEST_F(RuleTable, AbsentTableLeavesNoRules) {
    create(true);
    Connection db(path);
    rules[4] = config::ae_ParamMapCreator{};
    db_existTable(&t, {"ae_ParamMap"});
    db_loadParamMapCreatorRows(db.handle, &t, &rules);
    EXPECT_TRUE(rules.empty());
    EXPECT_FALSE(t.tableUsable);
}

}  // namespace

}  // namespace db_Table_test
