// What the auto-exposure database handle does beyond the generic handle (db_HandleCore_test.cpp
// runs that over every module): it hands out its two connections, and a key that no rule matches
// keeps the records of the last match.
#include "ae_db_DBHandle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ae_db_fixture.h"

namespace ae_db_DBHandle_test {

namespace {

using ae_db_test::key;
using ae_db_test::modules;
using cam3a_test::Connection;
using cam3a_test::connectionState;

// Parameter sets stored in every parameter database of these tests.
const std::vector<int32_t> kGroupSets = {1, 2, 3, 5, 7};
const std::vector<int32_t> kPlineSets = {11, 12, 13, 15, 17};

// "ae_ParamMap": all module ids 10 select 1/11, sensor 20 selects 2/12.
const std::vector<ae_db_test::MapRow> kMapRows = {{modules(), 1, 11}, {modules({{0, 20}}), 2, 12}};

class AeDbHandle : public ::testing::Test {
protected:
    void TearDown() override {
        if (handle) {
            EXPECT_EQ(ae_db_deallocateDBHandle(&handle), Success);
        }
    }

    void build(const std::vector<ae_db_test::MapRow>& rows = kMapRows,
               const std::vector<ae_db_test::Rule>* rules = nullptr) {
        ASSERT_TRUE(ae_db_test::createMap(files.map, rows, rules));
        ASSERT_TRUE(ae_db_test::createParam(files.param, kGroupSets, kPlineSets));
    }

    int32_t allocate(uint64_t flags, ae_db_DBHandle** into = nullptr) {
        const dbHandleConfig config{files.map.c_str(), files.param.c_str(), flags};
        return ae_db_allocateDBHandleFromConfig(into ? into : &handle, &config);
    }

    // Loads a key and checks the ids it selected and the records handed out.
    void expectLoad(const config::ae_ParamMap& k, int32_t group, int32_t pline) {
        ptrs = {};
        EXPECT_EQ(ae_db_loadData(handle, &k, &ptrs), Success);
        const config::ae_ParamMap* current = ae_db_getParamMapOrgPtr(handle);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->ae_group_ParamID, group);
        EXPECT_EQ(current->ae_grouppline_ParamID, pline);
        EXPECT_TRUE(ae_db_test::holdsGroup(ptrs.group, group)) << group;
        EXPECT_TRUE(ae_db_test::holdsPline(ptrs.grouppline, pline)) << pline;
    }

    ae_db_test::Files files;
    ae_db_DBHandle* handle = nullptr;
    ae_db_AllParamPtr ptrs{};
};

// No rule matches: the current key's ids become 0, the records stay those of the ids the
// parameter-map row held (the last match).
TEST_F(AeDbHandle, NoMatchingRuleKeepsTheRecordsOfTheLastMatch) {
    const std::vector<ae_db_test::Rule> rules = {{3, {{0, "20"}}, 3, 13}};
    build(kMapRows, &rules);
    ASSERT_EQ(allocate(dbLoad_Lazy), 0);
    expectLoad(key({{0, 2}}), 3, 13);

    ptrs = {};
    const config::ae_ParamMap k = key();
    EXPECT_EQ(ae_db_loadData(handle, &k, &ptrs), Success);
    EXPECT_EQ(ae_db_getParamMapOrgPtr(handle)->ae_group_ParamID, 0);
    EXPECT_EQ(ae_db_getParamMapOrgPtr(handle)->ae_grouppline_ParamID, 0);
    EXPECT_TRUE(ae_db_test::holdsGroup(ptrs.group, 3));
    EXPECT_TRUE(ae_db_test::holdsPline(ptrs.grouppline, 13));
    EXPECT_NE(ae_db_isParamIDChanged(handle), 0);
}

// The two connections as the handle holds them: open, closed after the preload, or none; null
// for a null handle.
TEST_F(AeDbHandle, ConnectionsAreHandedOut) {
    build();
    struct Case {
        uint64_t flags;
        Connection map;
        Connection param;
    } cases[] = {
        {0, Connection::Closed, Connection::Open},
        {dbLoad_Lazy | dbLoad_PreloadParam, Connection::Open, Connection::Closed},
        {dbLoad_NoMap | dbLoad_NoParam, Connection::None, Connection::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(allocate(c.flags), 0);
        EXPECT_EQ(ae_db_getSqlHandleMap(handle), handle->sqlHandleMap);
        EXPECT_EQ(ae_db_getSqlHandleParam(handle), handle->sqlHandleParam);
        EXPECT_EQ(connectionState(ae_db_getSqlHandleMap(handle)), c.map);
        EXPECT_EQ(connectionState(ae_db_getSqlHandleParam(handle)), c.param);
        ae_db_deallocateDBHandle(&handle);
    }
    EXPECT_EQ(ae_db_getSqlHandleMap(nullptr), nullptr);
    EXPECT_EQ(ae_db_getSqlHandleParam(nullptr), nullptr);
}

}  // namespace

}  // namespace ae_db_DBHandle_test
