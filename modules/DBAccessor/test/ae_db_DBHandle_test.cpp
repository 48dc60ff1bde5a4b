// The auto-exposure database handle against real map and parameter databases: allocation flags,
// missing and broken files, the scenario-key flow through rules and through the parameter map,
// unchanged keys and reset, the debug channel's reload path, caches, and every precondition.
//
// "Served from memory" is shown by changing a row through a second connection after the handle
// read it: a load that still gives the old content did not read the database.
#include "ae_db_DBHandle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ae_db_fixture.h"
#include "db_fixture.h"

namespace {

using ae_db_test::Capture;
using ae_db_test::key;
using ae_db_test::modules;
using cam3a_test::Connection;
using cam3a_test::SqlValue;
using cam3a_test::connectionState;

const char kNoRow[] = "[ERROR][DBAccessor] ae_db_DBHandle: no row matches the condition\n";
const char kNotOpen[] = "[ERROR][DBAccessor] ae_db_DBHandle: database is not open\n";

std::string checkLine(const char* operation, const char* condition) {
    return std::string("[ERROR] ae_db_") + operation + "()->(InvalidParam): (" + condition +
           ") in modules/DBAccessor/src/auto/ae/ae_db_DBHandle(#)\n";
}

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

// The flags decide which databases stay open and whether key tables and group records come
// from the allocation's preload: a key row and both group rows change on disk after allocation.
TEST_F(AeDbHandle, FlagsDecideConnectionsAndPreloads) {
    struct Case {
        uint64_t flags;
        Connection map;
        Connection param;
        bool holder;
        int32_t group;     // the set key "sensor 2" selects; 0: the load is refused
        unsigned version;  // 0: the group record as it was at allocation
    } cases[] = {
        {0, Connection::Closed, Connection::Open, true, 2, 1},
        {dbLoad_Lazy, Connection::Open, Connection::Open, true, 1, 1},
        {dbLoad_NoMap | dbLoad_NoParam, Connection::None, Connection::None, false, 0, 0},
        {dbLoad_PreloadParam, Connection::Closed, Connection::Closed, true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ae_db_test::Files scratch;
        ASSERT_TRUE(ae_db_test::createMap(scratch.map, kMapRows));
        ASSERT_TRUE(ae_db_test::createParam(scratch.param, kGroupSets, kPlineSets));
        const dbHandleConfig config{scratch.map.c_str(), scratch.param.c_str(), c.flags};
        ae_db_DBHandle* h = nullptr;
        Capture out;
        ASSERT_EQ(ae_db_allocateDBHandleFromConfig(&h, &config), 0);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(connectionState(ae_db_getSqlHandleMap(h)), c.map);
        EXPECT_EQ(connectionState(ae_db_getSqlHandleParam(h)), c.param);
        EXPECT_EQ(h->groups != nullptr, c.holder);

        // Sensor key 2 now maps to module 10, whose parameter-map row selects set 1.
        ASSERT_TRUE(cam3a_test::runSql(scratch.map, "UPDATE db_Sensor SET db_SensorIDAE = 10 WHERE db_SensorID = 2"));
        for (const int32_t set : {1, 2}) ASSERT_TRUE(ae_db_test::changeGroupBlob(scratch.param, set, 1));

        ae_db_AllParamPtr got{};
        const config::ae_ParamMap k = key({{0, 2}});
        if (c.group == 0) {
            EXPECT_EQ(ae_db_loadData(h, &k, &got), InvalidParam);
            EXPECT_EQ(out.take(), checkLine("loadData", "!handle || !paramMap || !allParamPtr || !handle->sqlHandleMap"));
        } else {
            EXPECT_EQ(ae_db_loadData(h, &k, &got), Success);
            EXPECT_EQ(ae_db_getParamMapOrgPtr(h)->ae_group_ParamID, c.group);
            EXPECT_TRUE(ae_db_test::holdsGroup(got.group, c.group, c.version));
            EXPECT_TRUE(ae_db_test::holdsPline(got.grouppline, c.group + 10));
            EXPECT_EQ(out.take(), "");
        }
        EXPECT_EQ(ae_db_deallocateDBHandle(&h), Success);
        EXPECT_EQ(h, nullptr);
    }
}

// A missing file is refused before anything is made: the precondition line, then the path line;
// the map path is tested first. Files that a flag leaves out are not looked for.
TEST_F(AeDbHandle, MissingFilesMakeNoHandle) {
    build();
    const std::string absent = files.dir.file("absent.db");
    const std::string mapLines = checkLine("allocateDBHandleFromConfig", "!share_exists(dbPathMap.c_str())");
    const std::string paramLines = checkLine("allocateDBHandleFromConfig", "!share_exists(dbPathParam.c_str())");
    struct Case {
        std::string map;
        std::string param;
        uint64_t flags;
        int32_t result;
        std::string lines;
    } cases[] = {
        {absent, files.param, 0, InvalidParam, mapLines + "[ERROR][DB] dbPathMap " + absent + " not found\n"},
        {files.map, absent, 0, InvalidParam, paramLines + "[ERROR][DB] dbPathParam " + absent + " not found\n"},
        {"", files.param, dbLoad_Lazy, InvalidParam, mapLines + "[ERROR][DB] dbPathMap  not found\n"},
        {absent, absent, 0, InvalidParam, mapLines + "[ERROR][DB] dbPathMap " + absent + " not found\n"},
        {absent, absent, dbLoad_NoMap | dbLoad_NoParam, Success, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const dbHandleConfig config{c.map.c_str(), c.param.c_str(), c.flags};
        ae_db_DBHandle* h = nullptr;
        Capture out;
        EXPECT_EQ(ae_db_allocateDBHandleFromConfig(&h, &config), c.result);
        EXPECT_EQ(out.take(), c.lines);
        EXPECT_EQ(h != nullptr, c.result == Success);
        if (h) {
            EXPECT_EQ(ae_db_getSqlHandleMap(h), nullptr);
            EXPECT_EQ(ae_db_getSqlHandleParam(h), nullptr);
            ae_db_deallocateDBHandle(&h);
        }
    }
}

// A file that exists but is no database: the handle is made all the same, the layer's code is
// returned and its message printed; the preloads are skipped and the map database closed.
TEST_F(AeDbHandle, FileThatIsNoDatabaseStillGivesAHandle) {
    build();
    const std::string junk = files.dir.file("junk.db");
    ASSERT_TRUE(cam3a_test::writeFile(junk, std::string(4096, 'x')));
    struct Case {
        bool mapIsJunk;
        uint64_t flags;
    } cases[] = {{true, 0}, {false, dbLoad_Lazy}, {false, 0}, {false, dbLoad_PreloadParam}};
    for (const Case& c : cases) {
        const std::string& map = c.mapIsJunk ? junk : files.map;
        const std::string& param = c.mapIsJunk ? files.param : junk;
        const dbHandleConfig config{map.c_str(), param.c_str(), c.flags};
        ae_db_DBHandle* h = nullptr;
        Capture out;
        EXPECT_EQ(ae_db_allocateDBHandleFromConfig(&h, &config), vaultrix::kErrSqliteBase + 26) << c.flags;
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(out.take(), "[ERROR][DBAccessor] ae_db_DBHandle: cannot open \"" + junk + "\": file is not a database\n");
        if (!c.mapIsJunk) {
            // The key tables were not preloaded; the map database is closed all the same unless lazy.
            EXPECT_EQ(connectionState(ae_db_getSqlHandleMap(h)), c.flags & dbLoad_Lazy ? Connection::Open : Connection::Closed);
            EXPECT_TRUE(std::get<0>(h->keyTables).rowCache.empty());
        }
        EXPECT_EQ(ae_db_getParamMapOrgPtr(h)->db_SensorIDAE, -1);
        ae_db_deallocateDBHandle(&h);
    }
}

// Rules: the lowest matching rule id wins, empty sets match anything; the group records keep
// their addresses across loads.
TEST_F(AeDbHandle, RulesChooseTheLowestMatchingRule) {
    const std::vector<ae_db_test::Rule> rules = {
        {7, {}, 7, 17},
        {5, {{0, "20 30"}, {1, "10"}}, 5, 15},
        {3, {{0, "20"}}, 3, 13},
    };
    build(kMapRows, &rules);
    ASSERT_EQ(allocate(dbLoad_Lazy), 0);
    struct Case {
        config::ae_ParamMap k;
        int32_t group;
    } cases[] = {
        {key(), 7},                    // only the rule without sets
        {key({{0, 2}}), 3},            // 3, 5 and 7 match
        {key({{0, 3}}), 5},            // sensor 30 with app 10
        {key({{0, 3}, {1, 2}}), 7},    // app 20 is not in rule 5's set
        {key({{0, 2}, {1, 2}}), 3},
    };
    const config::ae_group_Param* groupAddress = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        expectLoad(c.k, c.group, c.group + 10);
        if (!groupAddress) groupAddress = ptrs.group;
        EXPECT_EQ(ptrs.group, groupAddress);
        EXPECT_EQ(ptrs.group, std::get<0>(*handle->groups).row);
    }
}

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

// Without rules the "ae_ParamMap" row of the 13 module ids decides. A key without a row keeps
// the ids the row held and logs why: no row in the open map database, or, with the map
// preloaded and closed, a key that the preload did not hold.
TEST_F(AeDbHandle, ParamMapRowsDecideWithoutRules) {
    struct Case {
        uint64_t flags;
        const char* missingLine;
    } cases[] = {{0, kNotOpen}, {dbLoad_Lazy, kNoRow}};
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(allocate(c.flags), 0);
        Capture out;
        expectLoad(key(), 1, 11);
        expectLoad(key({{0, 2}}), 2, 12);
        EXPECT_EQ(out.take(), "");
        expectLoad(key({{1, 3}}), 2, 12);  // app module 30: no row
        EXPECT_EQ(out.take(), c.missingLine);
        ae_db_deallocateDBHandle(&handle);
    }
}

// A missing parameter set reaches the SQL error line once, from the connection that missed it:
// not hidden behind, nor repeated after, another step's error.
TEST_F(AeDbHandle, MissingParameterSetIsLoggedOnce) {
    build({{modules(), 1, 11}, {modules({{0, 20}}), 2, 12},
           {modules({{0, 30}}), 9, 11},    // no group set 9
           {modules({{1, 30}}), 1, 19}});  // no pline set 19
    ASSERT_EQ(allocate(dbLoad_Lazy), 0);
    Capture out;
    expectLoad(key(), 1, 11);
    EXPECT_EQ(out.take(), "");

    ptrs = {};
    const config::ae_ParamMap noGroup = key({{0, 3}});
    EXPECT_EQ(ae_db_loadData(handle, &noGroup, &ptrs), Success);
    EXPECT_EQ(out.take(), kNoRow);
    EXPECT_EQ(ae_db_getParamMapOrgPtr(handle)->ae_group_ParamID, 9);
    EXPECT_TRUE(ae_db_test::holdsGroup(ptrs.group, 1));  // kept, address written all the same

    const config::ae_ParamMap noPline = key({{1, 3}});
    EXPECT_EQ(ae_db_loadData(handle, &noPline, &ptrs), Success);
    EXPECT_EQ(out.take(), kNoRow);
    EXPECT_TRUE(ae_db_test::holdsPline(ptrs.grouppline, 11));

    // The parameter connection still holds that error: the key lookups do not repeat it.
    expectLoad(key({{0, 2}}), 2, 12);
    EXPECT_EQ(out.take(), "");
}

// With rules the map connection is not asked again after the key lookups: a key id its table
// lacks and a missing set give one line each.
TEST_F(AeDbHandle, KeyAndSetErrorsAreLoggedByTheirOwnConnection) {
    const std::vector<ae_db_test::Rule> rules = {{1, {}, 9, 11}};
    build(kMapRows, &rules);
    ASSERT_EQ(allocate(dbLoad_Lazy), 0);
    Capture out;
    ptrs = {};
    const config::ae_ParamMap k = key({{12, 9}});  // no custom-feature-2 key 9
    EXPECT_EQ(ae_db_loadData(handle, &k, &ptrs), Success);
    EXPECT_EQ(out.take(), std::string(kNoRow) + kNoRow);
    EXPECT_NE(ptrs.group, nullptr);
    EXPECT_TRUE(ae_db_test::holdsPline(ptrs.grouppline, 11));
}

// The same key ids twice: the second call only records the previous key. Parameter-set ids in
// the given key do not count. After allocation and after a reset both keys are fifteen -1.
TEST_F(AeDbHandle, UnchangedKeyReturnsAtOnceAndResetForgetsIt) {
    build();
    ASSERT_EQ(allocate(dbLoad_Lazy), 0);
    config::ae_ParamMap minusOne;
    std::memset(&minusOne, 0xff, sizeof minusOne);
    EXPECT_EQ(std::memcmp(ae_db_getParamMapOrgPtr(handle), &minusOne, sizeof minusOne), 0);
    EXPECT_EQ(std::memcmp(&handle->paramMapPrev, &minusOne, sizeof minusOne), 0);

    expectLoad(key(), 1, 11);
    EXPECT_NE(ae_db_isParamIDChanged(handle), 0);
    config::ae_ParamMap same = key();
    same.ae_group_ParamID = 5;
    same.ae_grouppline_ParamID = 15;
    for (const config::ae_ParamMap& k : {key(), same}) {
        ptrs = {};
        EXPECT_EQ(ae_db_loadData(handle, &k, &ptrs), Success);
        EXPECT_EQ(ptrs.group, nullptr);
        EXPECT_EQ(ptrs.grouppline, nullptr);
        EXPECT_EQ(ae_db_isParamIDChanged(handle), 0);
        EXPECT_EQ(std::memcmp(&handle->paramMapPrev, &handle->paramMapOrg, sizeof minusOne), 0);
    }

    EXPECT_EQ(ae_db_reset(handle), Success);
    EXPECT_EQ(std::memcmp(ae_db_getParamMapOrgPtr(handle), &minusOne, sizeof minusOne), 0);
    EXPECT_EQ(std::memcmp(&handle->paramMapPrev, &minusOne, sizeof minusOne), 0);
    expectLoad(key(), 1, 11);  // the full lookup again: the addresses are written
    EXPECT_EQ(ae_db_getParamMapOrgPtr(handle)->db_SensorIDAE, 1);
}

// The debug channel's reload: dropping the cached set, then loading from the handle's own
// current key, reads the row as it now stands on disk; other submodule indexes drop nothing.
TEST_F(AeDbHandle, ReloadFromTheCurrentKeyRereadsDroppedSets) {
    build();
    ASSERT_EQ(allocate(dbLoad_Lazy), 0);
    expectLoad(key(), 1, 11);
    ASSERT_TRUE(ae_db_test::changeGroupBlob(files.param, 1, 1));
    ASSERT_TRUE(ae_db_test::changePlineBlob(files.param, 11, 1));
    struct Step {
        int32_t submodule;  // -1: nothing dropped
        int32_t id;
        unsigned groupVersion;
        unsigned plineVersion;
    } steps[] = {{-1, 0, 0, 0}, {ae_kIndex_meter, 1, 0, 0}, {ae_kIndex_group, 1, 1, 0},
                 {ae_kIndex_grouppline, 11, 1, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.submodule);
        if (s.submodule >= 0) {
            EXPECT_EQ(ae_db_clearCacheParam(handle, s.submodule, s.id), Success);
        }
        ptrs = {};
        config::ae_ParamMap* current = ae_db_getParamMapOrgPtr(handle);
        EXPECT_EQ(ae_db_loadDataFromParamID(handle, current, &ptrs), Success);
        EXPECT_TRUE(ae_db_test::holdsGroup(ptrs.group, 1, s.groupVersion));
        EXPECT_TRUE(ae_db_test::holdsPline(ptrs.grouppline, 11, s.plineVersion));
        EXPECT_EQ(current->ae_group_ParamID, 1);
        EXPECT_EQ(current->db_SensorIDAE, 1);
        EXPECT_EQ(ae_db_isParamIDChanged(handle), 0);
    }

    // An explicit set, as the debug channel's assignment passes it.
    config::ae_ParamMap assign{};
    assign.ae_group_ParamID = 5;
    assign.ae_grouppline_ParamID = 17;
    EXPECT_EQ(ae_db_loadDataFromParamID(handle, &assign, &ptrs), Success);
    EXPECT_TRUE(ae_db_test::holdsGroup(ptrs.group, 5));
    EXPECT_TRUE(ae_db_test::holdsPline(ptrs.grouppline, 17));
    EXPECT_EQ(std::memcmp(ae_db_getParamMapOrgPtr(handle), &assign, sizeof assign), 0);
    EXPECT_NE(ae_db_isParamIDChanged(handle), 0);
}

// Every operation refuses null arguments (and a handle without the connection it needs) with
// its precondition line, InvalidParam or null, and changes nothing. The queries answer a null
// handle without a line.
TEST_F(AeDbHandle, PreconditionsRefuseAndChangeNothing) {
    build();
    ASSERT_EQ(allocate(dbLoad_Lazy), 0);
    ae_db_DBHandle* bare = nullptr;  // no connections
    ASSERT_EQ(allocate(dbLoad_NoMap | dbLoad_NoParam, &bare), 0);
    expectLoad(key(), 1, 11);
    expectLoad(key({{0, 2}}), 2, 12);  // the previous key now differs from the current one

    ae_db_DBHandle* none = nullptr;
    ae_db_DBHandle* h = handle;
    const dbHandleConfig config{files.map.c_str(), files.param.c_str(), 0};
    config::ae_ParamMap k = key();
    dbKeyInfo info{dbKeyType_Sensor, 1, 77};
    ae_db_AllParamPtr out{};
    const char* const kAllocate = "!handlePtr || *handlePtr || !dbHandleConfig";
    const char* const kMap = "!handle || !handle->sqlHandleMap";
    const char* const kLoad = "!handle || !paramMap || !allParamPtr || !handle->sqlHandleMap";
    const char* const kKeyInfo = "!handle || !dbKeyInfo || !handle->sqlHandleMap";
    const char* const kParamMap = "!handle || !paramMap || !handle->sqlHandleMap";
    const char* const kUpdate = "!handle || !allParamPtr || !handle->sqlHandleParam";
    const char* const kFromId = "!handle || !paramMap || !allParamPtr";
    const char* const kIndex = "!handle || submoduleIndex < 0 || submoduleIndex >= ae_kNumOfSubmoduleIndex";
    const char* const kInfos = "infos.size() != ae_kNumOfSubmoduleIndex";
    auto ptr = [](const void* p) { return p ? int64_t{1} : int64_t{0}; };
    struct Case {
        const char* operation;  // null: no line
        const char* condition;
        std::function<int64_t()> call;
        int64_t result;
    } cases[] = {
        {"allocateDBHandleFromConfig", kAllocate, [&] { return ae_db_allocateDBHandleFromConfig(nullptr, &config); }, InvalidParam},
        {"allocateDBHandleFromConfig", kAllocate, [&] { return ae_db_allocateDBHandleFromConfig(&h, &config); }, InvalidParam},
        {"allocateDBHandleFromConfig", kAllocate, [&] { return ae_db_allocateDBHandleFromConfig(&none, nullptr); }, InvalidParam},
        {"allocateDBHandleFromConfig", kAllocate, [&] { return ae_db_allocateDBHandleDefault(nullptr); }, InvalidParam},
        {"allocateDBHandleFromConfig", kAllocate, [&] { return ae_db_allocateDBHandleDefault(&h); }, InvalidParam},
        {"deallocateDBHandle", "!handlePtr || !*handlePtr", [&] { return ae_db_deallocateDBHandle(nullptr); }, InvalidParam},
        {"deallocateDBHandle", "!handlePtr || !*handlePtr", [&] { return ae_db_deallocateDBHandle(&none); }, InvalidParam},
        {"reset", "!handle", [&] { return ae_db_reset(nullptr); }, InvalidParam},
        {"loadAllDataKey", kMap, [&] { return ae_db_loadAllDataKey(nullptr); }, InvalidParam},
        {"loadAllDataKey", kMap, [&] { return ae_db_loadAllDataKey(bare); }, InvalidParam},
        {"loadAllDataMap", kMap, [&] { return ae_db_loadAllDataMap(nullptr); }, InvalidParam},
        {"loadAllDataMap", kMap, [&] { return ae_db_loadAllDataMap(bare); }, InvalidParam},
        {"loadAllDataParam", "!handle || !handle->sqlHandleParam", [&] { return ae_db_loadAllDataParam(nullptr); }, InvalidParam},
        {"loadAllDataParam", "!handle || !handle->sqlHandleParam", [&] { return ae_db_loadAllDataParam(bare); }, InvalidParam},
        {"loadData", kLoad, [&] { return ae_db_loadData(nullptr, &k, &out); }, InvalidParam},
        {"loadData", kLoad, [&] { return ae_db_loadData(h, nullptr, &out); }, InvalidParam},
        {"loadData", kLoad, [&] { return ae_db_loadData(h, &k, nullptr); }, InvalidParam},
        {"loadData", kLoad, [&] { return ae_db_loadData(bare, &k, &out); }, InvalidParam},
        {"updateDBKeyInfo", kKeyInfo, [&] { return ae_db_updateDBKeyInfo(nullptr, &info); }, InvalidParam},
        {"updateDBKeyInfo", kKeyInfo, [&] { return ae_db_updateDBKeyInfo(h, nullptr); }, InvalidParam},
        {"updateDBKeyInfo", kKeyInfo, [&] { return ae_db_updateDBKeyInfo(bare, &info); }, InvalidParam},
        {"updateParamMap", kParamMap, [&] { return ae_db_updateParamMap(nullptr, &k); }, InvalidParam},
        {"updateParamMap", kParamMap, [&] { return ae_db_updateParamMap(h, nullptr); }, InvalidParam},
        {"updateParamMap", kParamMap, [&] { return ae_db_updateParamMap(bare, &k); }, InvalidParam},
        {"updateData", kUpdate, [&] { return ae_db_updateData(nullptr, &out); }, InvalidParam},
        {"updateData", kUpdate, [&] { return ae_db_updateData(h, nullptr); }, InvalidParam},
        {"updateData", kUpdate, [&] { return ae_db_updateData(bare, &out); }, InvalidParam},
        {"loadDataFromParamID", kFromId, [&] { return ae_db_loadDataFromParamID(nullptr, &k, &out); }, InvalidParam},
        {"loadDataFromParamID", kFromId, [&] { return ae_db_loadDataFromParamID(h, nullptr, &out); }, InvalidParam},
        {"loadDataFromParamID", kFromId, [&] { return ae_db_loadDataFromParamID(h, &k, nullptr); }, InvalidParam},
        {"getParamMapOrgPtr", "!handle", [&] { return ptr(ae_db_getParamMapOrgPtr(nullptr)); }, 0},
        {"clearCache", "!handle", [&] { return ae_db_clearCache(nullptr); }, InvalidParam},
        {"clearCacheParamAll", "!handle", [&] { return ae_db_clearCacheParamAll(nullptr); }, InvalidParam},
        {"clearCacheParamMapCreator", "!handle", [&] { return ae_db_clearCacheParamMapCreator(nullptr); }, InvalidParam},
        {"clearCacheParam", "!handle", [&] { return ae_db_clearCacheParam(nullptr, 0, 1); }, InvalidParam},
        {"setCacheSizeKey", "!handle", [&] { return ae_db_setCacheSizeKey(nullptr, 1); }, InvalidParam},
        {"setCacheSizeMap", "!handle", [&] { return ae_db_setCacheSizeMap(nullptr, 1); }, InvalidParam},
        {"setCacheSizeParam", "!handle", [&] { return ae_db_setCacheSizeParam(nullptr, 1); }, InvalidParam},
        {"setCacheSizeParamMapCreator", "!handle", [&] { return ae_db_setCacheSizeParamMapCreator(nullptr, 1); }, InvalidParam},
        {"getSubmoduleInfo", kIndex, [&] { return ptr(ae_db_getSubmoduleInfo(nullptr, 0)); }, 0},
        {"getSubmoduleInfo", kIndex, [&] { return ptr(ae_db_getSubmoduleInfo(h, -1)); }, 0},
        {"getSubmoduleInfo", kIndex, [&] { return ptr(ae_db_getSubmoduleInfo(h, ae_kNumOfSubmoduleIndex)); }, 0},
        {"getSubmoduleInfo", kInfos, [&] { return ptr(ae_db_getSubmoduleInfo(h, 0)); }, 0},
        {"getSubmoduleInfo", kInfos, [&] { return ptr(ae_db_getSubmoduleInfo(h, 3)); }, 0},
        {nullptr, nullptr, [&] { return ptr(ae_db_getSqlHandleMap(nullptr)); }, 0},
        {nullptr, nullptr, [&] { return ptr(ae_db_getSqlHandleParam(nullptr)); }, 0},
        {nullptr, nullptr, [&] { return ptr(ae_db_getDateModified(nullptr)); }, 0},
        {nullptr, nullptr, [&] { return int64_t{ae_db_isParamIDChanged(nullptr)}; }, 0},
    };

    const config::ae_ParamMap current = handle->paramMapOrg;
    const config::ae_ParamMap previous = handle->paramMapPrev;
    const config::ae_ParamMap row = *handle->paramMapHandle.row;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation ? c.operation : "query");
        Capture capture;
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(capture.take(), c.operation ? checkLine(c.operation, c.condition) : "");
        EXPECT_EQ(h, handle);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(info.result, 77);
        EXPECT_EQ(out.group, nullptr);
        EXPECT_EQ(out.grouppline, nullptr);
        EXPECT_EQ(std::memcmp(&handle->paramMapOrg, &current, sizeof current), 0);
        EXPECT_EQ(std::memcmp(&handle->paramMapPrev, &previous, sizeof previous), 0);
        EXPECT_EQ(std::memcmp(handle->paramMapHandle.row, &row, sizeof row), 0);
    }
    ae_db_deallocateDBHandle(&bare);
}

// Key types without a loader change nothing; a loader gives the module id and records the key id.
TEST_F(AeDbHandle, KeyInfoUsesTheLoaderOfItsKeyType) {
    build();
    ASSERT_EQ(allocate(dbLoad_Lazy), 0);
    for (const int32_t type : {-1, int32_t{dbKeyType_FlashDevice}, int32_t{dbKeyType_YUVSize}, int32_t{dbKeyType_Count}}) {
        dbKeyInfo info{type, 2, 77};
        EXPECT_EQ(ae_db_updateDBKeyInfo(handle, &info), Success);
        EXPECT_EQ(info.result, 77) << type;
    }
    EXPECT_EQ(handle->paramMapOrg.db_SensorIDAE, -1);
    dbKeyInfo info{dbKeyType_CameraModule, 3, 0};
    EXPECT_EQ(ae_db_updateDBKeyInfo(handle, &info), Success);
    EXPECT_EQ(info.result, 30);
    EXPECT_EQ(handle->paramMapOrg.db_CameraModuleIDAE, 3);
}

// Each mode sizes and clears only the caches it leaves to the handle; the rule-result cache
// stops growing at its limit.
TEST_F(AeDbHandle, CacheOperationsFollowTheMode) {
    build();
    struct Case {
        uint64_t flags;
        int32_t keyLimit;    // after ae_db_setCacheSizeKey(5)
        int32_t groupLimit;  // after ae_db_setCacheSizeParam(4)
        size_t groupsKept;   // cached group sets after a load and ae_db_clearCacheParam
    } cases[] = {
        {0, 3, 4, 0},                    // key tables preloaded: their limit is the row count
        {dbLoad_Lazy, 5, 4, 0},
        {dbLoad_PreloadParam, 3, 5, 5},  // group tables preloaded and closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ae_db_DBHandle* h = nullptr;
        ASSERT_EQ(allocate(c.flags, &h), 0);
        EXPECT_EQ(ae_db_setCacheSizeKey(h, 5), Success);
        EXPECT_EQ(ae_db_setCacheSizeMap(h, 5), Success);
        EXPECT_EQ(ae_db_setCacheSizeParam(h, 4), Success);
        EXPECT_EQ(std::get<0>(h->keyTables).cacheLimit, c.keyLimit);
        EXPECT_EQ(std::get<12>(h->keyTables).cacheLimit, c.keyLimit);
        EXPECT_EQ(h->paramMapHandle.cacheLimit, c.keyLimit == 5 ? 5 : 2);
        EXPECT_EQ(std::get<0>(*h->groups).cacheLimit, c.groupLimit);
        EXPECT_EQ(std::get<1>(*h->groups).cacheLimit, c.groupLimit);

        ae_db_AllParamPtr got{};
        const config::ae_ParamMap k = key();
        ASSERT_EQ(ae_db_loadData(h, &k, &got), Success);
        EXPECT_EQ(ae_db_clearCacheParam(h, ae_kIndex_group, 1), Success);
        EXPECT_EQ(ae_db_clearCacheParam(h, ae_kIndex_grouppline, 11), Success);
        EXPECT_EQ(std::get<0>(*h->groups).rowCache.size(), c.groupsKept);
        EXPECT_EQ(std::get<1>(*h->groups).rowCache.size(), c.groupsKept);
        ae_db_deallocateDBHandle(&h);
    }
}

// Clearing a lazy handle's caches makes the next lookup read the map database again.
TEST_F(AeDbHandle, ClearCacheRereadsKeyTables) {
    build();
    ASSERT_EQ(allocate(dbLoad_Lazy), 0);
    expectLoad(key({{0, 2}}), 2, 12);
    ASSERT_TRUE(cam3a_test::runSql(files.map, "UPDATE db_Sensor SET db_SensorIDAE = 10 WHERE db_SensorID = 2"));
    ASSERT_EQ(ae_db_reset(handle), Success);
    expectLoad(key({{0, 2}}), 2, 12);  // key row and parameter map from the caches
    ASSERT_EQ(ae_db_clearCache(handle), Success);
    ASSERT_EQ(ae_db_reset(handle), Success);
    expectLoad(key({{0, 2}}), 1, 11);
}

// The rule-result cache takes entries while it holds fewer than its limit (0 by default: off).
TEST_F(AeDbHandle, RuleResultCacheStopsAtItsLimit) {
    const std::vector<ae_db_test::Rule> rules = {{1, {}, 7, 17}};
    build(kMapRows, &rules);
    ASSERT_EQ(allocate(dbLoad_Lazy), 0);
    expectLoad(key(), 7, 17);
    EXPECT_TRUE(handle->creatorCache.empty());
    ASSERT_EQ(ae_db_setCacheSizeParamMapCreator(handle, 2), Success);
    for (const int32_t app : {1, 2, 3}) expectLoad(key({{0, 2}, {1, app}}), 7, 17);
    ASSERT_EQ(handle->creatorCache.size(), 2u);
    EXPECT_EQ(handle->creatorCache.begin()->second, (std::vector<int32_t>{7, 17}));
    EXPECT_EQ(ae_db_clearCacheParamMapCreator(handle), Success);
    EXPECT_TRUE(handle->creatorCache.empty());
}

// The parameter database's date is asked once and kept, even when the file changes.
TEST_F(AeDbHandle, DateModifiedIsAskedOnce) {
    build();
    ASSERT_EQ(allocate(dbLoad_Lazy), 0);
    ASSERT_TRUE(cam3a_test::setModificationTime(files.param, 1000000000));
    const std::string first = ae_db_getDateModified(handle);
    EXPECT_EQ(first.size(), 19u);
    ASSERT_TRUE(cam3a_test::setModificationTime(files.param, 1500000000));
    EXPECT_EQ(ae_db_getDateModified(handle), first);

    ae_db_DBHandle* noParam = nullptr;
    ASSERT_EQ(allocate(dbLoad_Lazy | dbLoad_NoParam, &noParam), 0);
    EXPECT_STREQ(ae_db_getDateModified(noParam), "");
    ae_db_deallocateDBHandle(&noParam);
}

// Without a parameter database a load resolves the key but hands out nothing; without a map
// database there is no group holder, and nothing that would use it touches it.
TEST_F(AeDbHandle, MissingDatabasesLeaveTheirPartsAlone) {
    build();
    ASSERT_EQ(allocate(dbLoad_Lazy | dbLoad_NoParam), 0);
    Capture out;
    ptrs = {};
    const config::ae_ParamMap k = key({{0, 2}});
    EXPECT_EQ(ae_db_loadData(handle, &k, &ptrs), Success);
    EXPECT_EQ(ae_db_getParamMapOrgPtr(handle)->ae_group_ParamID, 2);
    EXPECT_EQ(ptrs.group, nullptr);
    EXPECT_EQ(out.take(), "");

    ae_db_DBHandle* noMap = nullptr;
    ASSERT_EQ(allocate(dbLoad_NoMap, &noMap), 0);
    EXPECT_EQ(noMap->groups, nullptr);
    config::ae_ParamMap assign{};
    assign.ae_group_ParamID = 1;
    EXPECT_EQ(ae_db_loadDataFromParamID(noMap, &assign, &ptrs), Success);
    EXPECT_EQ(out.take(), checkLine("updateData", "!handle || !allParamPtr || !handle->sqlHandleParam"));
    EXPECT_EQ(ptrs.group, nullptr);
    EXPECT_EQ(ae_db_getParamMapOrgPtr(noMap)->ae_group_ParamID, 1);
    for (const int32_t result : {ae_db_loadAllDataParam(noMap), ae_db_setCacheSizeParam(noMap, 1),
                                 ae_db_clearCacheParam(noMap, ae_kIndex_group, 1),
                                 ae_db_clearCacheParamAll(noMap), ae_db_clearCache(noMap)}) {
        EXPECT_EQ(result, Success);
    }
    EXPECT_EQ(out.take(), "");
    ae_db_deallocateDBHandle(&noMap);
}

}  // namespace
