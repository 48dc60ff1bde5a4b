// What the white-balance database handle does beyond the generic handle (db_HandleCore_test.cpp
// runs that over every module): the six group records byte for byte, the group caches and their
// limits, its submodule indexes, a key that no rule matches, the default paths and the key
// tables' id offsets.
//
// "Served from memory" is shown by changing a BLOB through a second connection after the handle
// read it: a load that still gives the old bytes did not read the database.
#include "awb_db_DBHandle.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "awb_db_fixture.h"
#include "db_fixture.h"
#include "db_handle_fixture.h"
#include "log_capture.h"

namespace awb_db_DBHandle_test {

namespace {

using cam3a_test::SqlValue;
using cam3a_test::StdoutCapture;

std::string checkLine(const char* operation, const char* condition, int line) {
    return std::string("[ERROR] awb_db_") + operation + "()->(InvalidParam): (" + condition +
           ") in modules/DBAccessor/src/auto/awb/awb_db_DBHandle(" + std::to_string(line) + ")\n";
}

// ---- the databases ----

using awb_db_test::mapLayout;

// A key whose 11 key ids are 1 (white-balance ids 10), but for the fields given as
// {field index, key id}; parameter-set ids 0. Field 2 is the sensor.
config::awb_ParamMap key(std::initializer_list<std::pair<int, int32_t>> changes = {}) {
    config::awb_ParamMap k{};
    for (const auto field : awb_db_keyFields) k.*field = 1;
    for (const auto& c : changes) k.*awb_db_keyFields[c.first] = c.second;
    return k;
}
constexpr int kSensor = 2;

// 11 white-balance ids, all 10 but for the fields given as {field index, id}.
std::vector<int32_t> modules(std::initializer_list<std::pair<int, int32_t>> changes = {}) {
    std::vector<int32_t> ids(awb_db_kNumOfKeys, 10);
    for (const auto& c : changes) ids[static_cast<size_t>(c.first)] = c.second;
    return ids;
}

// The group tables as the record layout lists them (not as the glue binds them, which is what
// the byte comparisons check).
struct Member {
    const char* column;
    size_t size;
    size_t offset;
};
struct Group {
    const char* table;
    std::vector<Member> members;
    size_t size;
};
#define AWB_TEST_MEMBER(G, name, size, offset) {#name, size, offset},
#define AWB_TEST_GROUP(group, members, size) {"awb_" #group "_Param", {members(AWB_TEST_MEMBER, group)}, size},
const Group kGroups[] = {AWB_GROUPS(AWB_TEST_GROUP)};
#undef AWB_TEST_GROUP
#undef AWB_TEST_MEMBER
constexpr size_t kLite = 5;

// Set `id` of group g as its row stores it: every member's BLOB at the member's offset; member
// `changed` at BLOB version `version`.
std::string setBytes(size_t g, int32_t id, const std::string& changed = "", unsigned version = 0) {
    std::string bytes(kGroups[g].size, '\0');
    for (const Member& m : kGroups[g].members) {
        const std::string blob = cam3a_test::setBlob(m.column, m.size, id, m.column == changed ? version : 0);
        bytes.replace(m.offset, m.size, blob);
    }
    return bytes;
}

::testing::AssertionResult createParam(const std::string& path, const std::vector<int32_t>& ids,
                                       const std::vector<int32_t>& liteIds) {
    const auto created = cam3a_test::createDatabase(path, {});
    if (!created) return created;
    for (size_t g = 0; g < std::size(kGroups); ++g) {
        cam3a_test::BlobColumns columns;
        for (const Member& m : kGroups[g].members) columns.emplace_back(m.column, m.size);
        const auto table = cam3a_test::createGroupTable(path, kGroups[g].table, columns, g == kLite ? liteIds : ids);
        if (!table) return table;
    }
    return ::testing::AssertionSuccess();
}

// The hardware-statistics group's one BLOB, edited.
::testing::AssertionResult changeHwstat(const std::string& path, int32_t id, unsigned version) {
    return cam3a_test::changeSetBlob(path, "awb_grouphwstat_Param", "hwconfig", 88, id, version);
}

const void* slot(const awb_db_AllParamPtr& ptrs, size_t g) {
    const void* slots[] = {ptrs.groupnormal, ptrs.grouphwstat, ptrs.groupaisa,
                           ptrs.groupaima,   ptrs.grouphdrwb,  ptrs.grouplite};
    return slots[g];
}

::testing::AssertionResult holds(const awb_db_AllParamPtr& ptrs, size_t g, int32_t id,
                                 const std::string& changed = "", unsigned version = 0) {
    const void* record = slot(ptrs, g);
    if (!record) return ::testing::AssertionFailure() << kGroups[g].table << ": no address";
    if (std::memcmp(record, setBytes(g, id, changed, version).data(), kGroups[g].size) != 0) {
        return ::testing::AssertionFailure() << kGroups[g].table << " does not hold set " << id;
    }
    return ::testing::AssertionSuccess();
}

// The five main groups hold set `main`, the lite group set `lite`.
::testing::AssertionResult holdsSets(const awb_db_AllParamPtr& ptrs, int32_t main, int32_t lite) {
    for (size_t g = 0; g < std::size(kGroups); ++g) {
        const auto held = holds(ptrs, g, g == kLite ? lite : main);
        if (!held) return held;
    }
    return ::testing::AssertionSuccess();
}

config::awb_ParamMap setsKey(int32_t main, int32_t lite) {
    config::awb_ParamMap k;
    std::memset(&k, 0xff, sizeof k);
    k.awb_ParamID = main;
    k.awb_grouplite_ParamID = lite;
    return k;
}

// Main sets and lite sets of every parameter database here; a rule or row selecting main set n
// selects lite set n + 10.
const std::vector<int32_t> kSets = {1, 2, 3, 4, 5, 6, 9, 10};
const std::vector<int32_t> kLiteSets = {11, 12, 13, 14, 15, 16, 19, 20};

// "awb_ParamMap": all ids 10 select 1/11, sensor 20 selects 2/12.
const std::vector<cam3a_test::MapRow> kMapRows = {{modules(), {1, 11}}, {modules({{kSensor, 20}}), {2, 12}}};

class AwbDbHandle : public ::testing::Test {
protected:
    void TearDown() override {
        if (handle) {
            EXPECT_EQ(awb_db_deallocateDBHandle(&handle), Success);
        }
    }

    void build(const std::vector<cam3a_test::RuleRow>* rules = nullptr,
               const std::vector<cam3a_test::MapRow>& rows = kMapRows) {
        ASSERT_TRUE(cam3a_test::createMapDatabase(map, mapLayout(), rows, rules));
        ASSERT_TRUE(createParam(param, kSets, kLiteSets));
    }

    int32_t allocate(uint64_t flags, awb_db_DBHandle** into = nullptr) {
        const dbHandleConfig config{map.c_str(), param.c_str(), flags};
        return awb_db_allocateDBHandleFromConfig(into ? into : &handle, &config);
    }

    // Loads a key and checks the ids it selected and the records handed out.
    void expectLoad(const config::awb_ParamMap& k, int32_t main, int32_t lite) {
        ptrs = {};
        EXPECT_EQ(awb_db_loadData(handle, &k, &ptrs), Success);
        const config::awb_ParamMap* current = awb_db_getParamMapOrgPtr(handle);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->awb_ParamID, main);
        EXPECT_EQ(current->awb_grouplite_ParamID, lite);
        EXPECT_TRUE(holdsSets(ptrs, main, lite));
    }

    cam3a_test::ScratchDir dir;
    std::string map = dir.file("ParameterDB.db");
    std::string param = dir.file("ParameterDB_awb.db");
    awb_db_DBHandle* handle = nullptr;
    awb_db_AllParamPtr ptrs{};
};

// Each of the six records is its members' BLOBs end to end, every byte: five groups by
// "awb_ParamID", the lite group by its own id. The addresses are the handle's records, the same
// on every load, and the current key is the record given, unchanged.
TEST_F(AwbDbHandle, SixRecordsHoldTheirBlobsByteForByte) {
    build();
    ASSERT_EQ(allocate(0), 0);
    const void* first[std::size(kGroups)] = {};
    for (const auto& sets : {std::make_pair(3, 19), std::make_pair(9, 13)}) {
        const config::awb_ParamMap k = setsKey(sets.first, sets.second);
        ptrs = {};
        EXPECT_EQ(awb_db_loadDataFromParamID(handle, &k, &ptrs), Success);
        EXPECT_TRUE(holdsSets(ptrs, sets.first, sets.second));
        EXPECT_EQ(std::memcmp(awb_db_getParamMapOrgPtr(handle), &k, sizeof k), 0);
        for (size_t g = 0; g < std::size(kGroups); ++g) {
            if (!first[g]) first[g] = slot(ptrs, g);
            EXPECT_EQ(slot(ptrs, g), first[g]) << kGroups[g].table;
        }
    }
    EXPECT_EQ(slot(ptrs, 0), std::get<0>(*handle->groups).row);
    EXPECT_EQ(slot(ptrs, kLite), std::get<kLite>(*handle->groups).row);
}

// A group row cache: a repeated id reads nothing, a cached id is copied from the cache, and an
// id is cached only while the cache holds fewer entries than its limit (-1, the default: no
// limit; 0: off). Sets change on disk after the first loads; the last loads tell cache from
// database.
TEST_F(AwbDbHandle, GroupCachesKeepSetsWithinTheirLimit) {
    struct Load {
        int32_t id;
        unsigned version;  // of the hardware-statistics BLOB the load must give
    };
    struct Case {
        bool setLimit;
        int32_t limit;
        std::vector<int32_t> before;
        std::vector<int32_t> changed;
        std::vector<Load> after;
        size_t cached;
    } cases[] = {
        {false, -1, {5, 6}, {5}, {{5, 0}}, 2},             // 5 is a cache hit
        {true, 0, {5, 6}, {5}, {{5, 1}}, 0},               // 5 is read again
        {true, 2, {1, 2, 3}, {1, 3}, {{1, 0}, {3, 1}}, 2}, // 3 was read but not kept
        {true, 0, {5}, {5}, {{5, 0}}, 0},                  // the same id again: nothing read
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        awb_db_DBHandle* h = nullptr;
        ASSERT_EQ(allocate(0, &h), 0);
        if (c.setLimit) {
            ASSERT_EQ(awb_db_setCacheSizeParam(h, c.limit), Success);
        }
        awb_db_AllParamPtr got{};
        for (const int32_t id : c.before) {
            const config::awb_ParamMap k = setsKey(id, id + 10);
            ASSERT_EQ(awb_db_loadDataFromParamID(h, &k, &got), Success);
            EXPECT_TRUE(holds(got, 1, id));
        }
        for (const int32_t id : c.changed) ASSERT_TRUE(changeHwstat(param, id, 1));
        for (const Load& load : c.after) {
            const config::awb_ParamMap k = setsKey(load.id, load.id + 10);
            ASSERT_EQ(awb_db_loadDataFromParamID(h, &k, &got), Success);
            EXPECT_TRUE(holds(got, 1, load.id, "hwconfig", load.version)) << load.id;
        }
        EXPECT_EQ(std::get<1>(*h->groups).rowCache.size(), c.cached);
        EXPECT_EQ(std::get<kLite>(*h->groups).rowCache.size(), c.cached);
        awb_db_deallocateDBHandle(&h);
        for (const int32_t id : c.changed) ASSERT_TRUE(changeHwstat(param, id, 0));
    }
}

// Dropping one cached set: index 41 names the hardware-statistics group, 42 (one of its
// members) and 5 name no group. The drop makes the reload of the current key read the set again.
TEST_F(AwbDbHandle, ClearCacheParamDropsOneSetOfOneGroup) {
    build();
    ASSERT_EQ(allocate(0), 0);
    const config::awb_ParamMap k = setsKey(5, 15);
    ASSERT_EQ(awb_db_loadDataFromParamID(handle, &k, &ptrs), Success);
    ASSERT_TRUE(changeHwstat(param, 5, 1));
    struct Step {
        uint32_t index;
        unsigned version;
    } steps[] = {{42, 0}, {5, 0}, {UINT32_MAX, 0}, {awb_kIndex_grouphwstat, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.index);
        EXPECT_EQ(awb_db_clearCacheParam(handle, s.index, 5), Success);
        EXPECT_EQ(awb_db_loadDataFromParamID(handle, awb_db_getParamMapOrgPtr(handle), &ptrs), Success);
        EXPECT_TRUE(holds(ptrs, 1, 5, "hwconfig", s.version));
        EXPECT_TRUE(holds(ptrs, 0, 5));
    }
}

// No rule matches: the current key's ids become 0, while the records are those of the ids the
// parameter-map row held from the last match.
TEST_F(AwbDbHandle, NoMatchingRuleKeepsTheRecordsOfTheLastMatch) {
    const std::vector<cam3a_test::RuleRow> rules = {{3, {{kSensor, "20"}}, {3, 13}}};
    build(&rules);
    ASSERT_EQ(allocate(0), 0);
    expectLoad(key({{kSensor, 2}}), 3, 13);
    ptrs = {};
    const config::awb_ParamMap k = key();
    EXPECT_EQ(awb_db_loadData(handle, &k, &ptrs), Success);
    EXPECT_EQ(awb_db_getParamMapOrgPtr(handle)->awb_ParamID, 0);
    EXPECT_EQ(awb_db_getParamMapOrgPtr(handle)->awb_grouplite_ParamID, 0);
    EXPECT_TRUE(holdsSets(ptrs, 3, 13));
    EXPECT_NE(awb_db_compareParamID(handle), 0);
}

// What a load met for each group's row: 0 for a row of the set, the layer's "no row" code for a
// set a group table lacks; a set served again by the repeat check or from the row cache keeps
// what its read met (a repeated load of a missing set is no better than the first); a load of
// an unchanged key reads nothing and reports nothing.
TEST_F(AwbDbHandle, GroupLoadErrorsNameTheGroupsWithoutTheSet) {
    build();
    ASSERT_EQ(allocate(0), 0);
    constexpr int32_t kNoRow = 1205;
    const struct {
        int32_t main, lite;
        int32_t want_main, want_lite;  // for the five main groups, for the lite group
    } cases[] = {{3, 13, 0, 0}, {7, 13, kNoRow, 0}, {7, 13, kNoRow, 0}, {3, 13, 0, 0}, {3, 17, 0, kNoRow},
                 {7, 17, kNoRow, kNoRow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.main << " " << c.lite);
        const config::awb_ParamMap k = setsKey(c.main, c.lite);
        ptrs = {};
        int32_t result = -1;
        {
            cam3a_test::StdoutCapture quiet;  // the accessor's own error lines
            result = awb_db_loadDataFromParamID(handle, &k, &ptrs);
        }
        ASSERT_EQ(result, Success);
        for (int32_t g = 0; g < static_cast<int32_t>(std::size(kGroups)); ++g) {
            EXPECT_EQ(awb_db_getGroupLoadError(handle, g), g == static_cast<int32_t>(kLite) ? c.want_lite : c.want_main)
                << kGroups[g].table;
        }
    }
    const config::awb_ParamMap k = key();
    int32_t results[2] = {-1, -1};
    {
        cam3a_test::StdoutCapture quiet;
        for (int32_t& r : results) r = awb_db_loadData(handle, &k, &ptrs);
    }
    EXPECT_EQ(results[0], Success);
    EXPECT_EQ(results[1], Success);
    for (int32_t g = 0; g < static_cast<int32_t>(std::size(kGroups)); ++g) {
        EXPECT_EQ(awb_db_getGroupLoadError(handle, g), 0) << kGroups[g].table;
    }
    EXPECT_EQ(awb_db_getGroupLoadError(handle, -1), 0);
    EXPECT_EQ(awb_db_getGroupLoadError(handle, 6), 0);
    EXPECT_EQ(awb_db_getGroupLoadError(nullptr, 0), 0);
}

// Null paths take the two default files under the install root: named in the "not found" lines
// while they are missing, opened once they are there.
TEST_F(AwbDbHandle, NullPathsTakeTheDefaultsUnderTheInstallRoot) {
    ASSERT_EQ(setenv("ZOV_INSTALL_SLASH", dir.path().c_str(), 1), 0);
    const std::string defaultMap = dir.path() + "/DataSet/Vaultrix/db/ParameterDB.db";
    const std::string defaultParam = dir.path() + "/DataSet/Vaultrix/db/awb/ParameterDB_awb.db";
    std::filesystem::create_directories(dir.path() + "/DataSet/Vaultrix/db/awb");
    const dbHandleConfig config{nullptr, nullptr, 0};
    {
        StdoutCapture out;
        EXPECT_EQ(awb_db_allocateDBHandleFromConfig(&handle, &config), InvalidParam);
        EXPECT_EQ(out.take(), checkLine("allocateDBHandleFromConfig", "!share_exists(dbPathMap.c_str())", 275) +
                                  "[ERROR][DB] dbPathMap " + defaultMap + " not found\n");
    }
    ASSERT_TRUE(cam3a_test::createMapDatabase(defaultMap, mapLayout(), kMapRows));
    {
        StdoutCapture out;
        EXPECT_EQ(awb_db_allocateDBHandleDefault(&handle), InvalidParam);
        EXPECT_EQ(out.take(), checkLine("allocateDBHandleFromConfig", "!share_exists(dbPathParam.c_str())", 280) +
                                  "[ERROR][DB] dbPathParam " + defaultParam + " not found\n");
    }
    ASSERT_TRUE(createParam(defaultParam, kSets, kLiteSets));
    for (const bool viaDefault : {false, true}) {
        ASSERT_EQ(viaDefault ? awb_db_allocateDBHandleDefault(&handle)
                             : awb_db_allocateDBHandleFromConfig(&handle, &config), 0);
        EXPECT_EQ(handle->dbPathMap, defaultMap);
        EXPECT_EQ(handle->dbPathParam, defaultParam);
        EXPECT_EQ(handle->config.dbPathParam, handle->dbPathParam.c_str());
        EXPECT_EQ(handle->config.flags, 0u);
        expectLoad(key({{kSensor, 2}}), 2, 12);
        awb_db_deallocateDBHandle(&handle);
    }
    unsetenv("ZOV_INSTALL_SLASH");
}

// The id offsets of "info_TableInfo", read at allocation in key-table order (0 for a table it
// does not list), are added to the key record's leading fields; the two parameter-set ids have
// no offset. The sum wraps instead of overflowing.
TEST_F(AwbDbHandle, IdOffsetsAreAddedToKeyIds) {
    build();
    ASSERT_TRUE(cam3a_test::runSql(map, "CREATE TABLE info_TableInfo (tableName TEXT, idOffset INTEGER)"));
    ASSERT_TRUE(cam3a_test::insertRows(map, "info_TableInfo", {
        {{"tableName", SqlValue::text("db_Custom")}, {"idOffset", SqlValue::integer(100)}},
        {{"tableName", SqlValue::text("db_Sensor")}, {"idOffset", SqlValue::integer(7)}},
        {{"tableName", SqlValue::text("db_Flash")}, {"idOffset", SqlValue::integer(50)}},
        {{"tableName", SqlValue::text("db_CustomFeature2")}, {"idOffset", SqlValue::integer(-3)}},
    }));
    const std::vector<int32_t> want = {100, 0, 7, 0, 0, 0, 0, 0, 0, 0, -3};
    for (const uint64_t flags : {uint64_t{0}, uint64_t{dbLoad_Lazy}}) {
        ASSERT_EQ(allocate(flags), 0);
        EXPECT_EQ(handle->idOffsets, want) << flags;
        config::awb_ParamMap k = key();
        k.db_SensorIDAWB = INT32_MAX;
        k.awb_ParamID = 5;
        k.awb_grouplite_ParamID = 15;
        const config::awb_ParamMap shifted = awb_db_addIdOffsets(handle, &k);
        EXPECT_EQ(shifted.db_CustomIDAWB, 101);
        EXPECT_EQ(shifted.db_ProjectIDAWB, 1);
        EXPECT_EQ(shifted.db_SensorIDAWB, INT32_MIN + 6);
        EXPECT_EQ(shifted.db_CustomFeature2IDAWB, -2);
        EXPECT_EQ(shifted.awb_ParamID, 5);
        EXPECT_EQ(shifted.awb_grouplite_ParamID, 15);
        awb_db_deallocateDBHandle(&handle);
    }

    const config::awb_ParamMap zero{};
    const config::awb_ParamMap k = key();
    ASSERT_EQ(allocate(0), 0);
    for (const config::awb_ParamMap& got : {awb_db_addIdOffsets(nullptr, &k), awb_db_addIdOffsets(handle, nullptr)}) {
        EXPECT_EQ(std::memcmp(&got, &zero, sizeof zero), 0);
    }
}

// A map database without "info_TableInfo" gives every key table offset 0.
TEST_F(AwbDbHandle, NoTableInfoGivesZeroOffsets) {
    build();
    ASSERT_EQ(allocate(0), 0);
    EXPECT_EQ(handle->idOffsets, std::vector<int32_t>(awb_db_kNumOfKeys, 0));
    const config::awb_ParamMap k = key();
    const config::awb_ParamMap shifted = awb_db_addIdOffsets(handle, &k);
    EXPECT_EQ(std::memcmp(&shifted, &k, sizeof k), 0);
}

}  // namespace

}  // namespace awb_db_DBHandle_test
