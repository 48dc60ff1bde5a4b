// The auto-focus database handle against real map and parameter databases, used as the focus
// core uses it (lazy mode): the fixed precondition lines, unchanged keys and reset, rules and the
// set 0 of an unmatched key, the rule-result cache, key tables read through their "AF" columns,
// the debug channel's reload and assignment, caches by mode, sub-record BLOBs of every length and
// the default paths.
//
// "Served from memory" is shown by changing a row through a second connection after the handle
// read it: a load that still gives the old content did not read the database.
#include "af_db_DBHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "db_handle_fixture.h"
#include "share_log.h"

namespace {

using cam3a_test::SqlValue;

const cam3a_test::MapLayout& layout() {
    static const cam3a_test::MapLayout kLayout = {
        af_db_keyTableNames,
        af_db_kModuleSuffix,
        std::vector<std::string>(std::begin(af_db_keyColumns), std::end(af_db_keyColumns)),
        "af_ParamMap",
        "af_ParamMapCreator",
        {"af_ParamID"},
    };
    return kLayout;
}

// A key whose nine key ids are 1 (module ids 10), but for the fields given as {field, key id}.
config::af_ParamMap key(std::initializer_list<std::pair<int, int32_t>> changes = {}) {
    config::af_ParamMap k{};
    for (const auto field : af_db_keyFields) k.*field = 1;
    for (const auto& c : changes) k.*af_db_keyFields[c.first] = c.second;
    return k;
}

// Nine module ids, all 10 but for the fields given as {field, module id}.
std::vector<int32_t> modules(std::initializer_list<std::pair<int, int32_t>> changes = {}) {
    std::vector<int32_t> ids(af_db_kNumOfKeys, 10);
    for (const auto& c : changes) ids[static_cast<size_t>(c.first)] = c.second;
    return ids;
}

config::af_ParamMap filled(int32_t value) {
    config::af_ParamMap k;
    for (const auto field : af_db_keyFields) k.*field = value;
    k.af_ParamID = value;
    return k;
}

bool same(const config::af_ParamMap& a, const config::af_ParamMap& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Parameter sets stored in every parameter database of these tests; set 0 among them.
const std::vector<int32_t> kSets = {0, 1, 2, 3, 5, 7};

// Without rules: all module ids 10 select set 1, sensor 20 selects set 2.
const std::vector<cam3a_test::MapRow> kMapRows = {{modules(), {1}}, {modules({{2, 20}}), {2}}};

// Whether a record holds exactly set `id` (column `changed` at BLOB version `version`).
bool holds(const config::af_group_Param* record, int32_t id, const char* changed = "",
           unsigned version = 0) {
    return record && std::memcmp(record, cam3a_test::setRecord(af_param_mapPointers, id, changed, version).get(),
                                 sizeof *record) == 0;
}

::testing::AssertionResult changeSet(const std::string& path, int32_t id, unsigned version) {
    return cam3a_test::changeSetBlob(path, "af_group_Param", "common", sizeof(af_common_Param), id, version);
}

std::string checkLine(const char* operation, const char* condition, int line) {
    return std::string("[ERROR] af_db_") + operation + "()->(InvalidParam): (" + condition +
           ") in modules/DBAccessor/src/auto/af/af_db_DBHandle(" + std::to_string(line) + ")\n";
}

// What `call` prints through the log sink, line numbers as printed (the copy of the log sink,
// not the standard output, which is kept quiet).
std::string logOf(const std::function<void()>& call) {
    cam3a_test::ScratchDir dir;
    const std::string path = dir.file("log.txt");
    cam3a_test::OutputCapture quiet;
    share_log_file(path.c_str());
    call();
    share_log_file(nullptr);
    quiet.take();
    return cam3a_test::readFile(path);
}

const char kNoRow[] = "[ERROR][DBAccessor] af_db_DBHandle: no row matches the condition\n";

class AfDbHandle : public ::testing::Test {
protected:
    void TearDown() override {
        if (handle) {
            EXPECT_EQ(af_db_deallocateDBHandle(&handle), Success);
        }
    }

    void build(const std::vector<cam3a_test::RuleRow>* rules = nullptr,
               const std::vector<cam3a_test::MapRow>& rows = kMapRows) {
        ASSERT_TRUE(cam3a_test::createMapDatabase(map, layout(), rows, rules));
        ASSERT_TRUE(cam3a_test::createDatabase(param, {}));
        ASSERT_TRUE(cam3a_test::createGroupTable(param, "af_group_Param",
                                                 cam3a_test::boundColumns(af_param_mapPointers), kSets));
    }

    // The focus core's allocation: lazy, both databases open.
    int32_t allocate(uint64_t flags = dbLoad_Lazy, af_db_DBHandle** into = nullptr) {
        const dbHandleConfig config{map.c_str(), param.c_str(), flags};
        return af_db_allocateDBHandleFromConfig(into ? into : &handle, &config);
    }

    // Loads a key, checks the set it selected and the record handed out.
    void expectLoad(const config::af_ParamMap& k, int32_t set) {
        group = nullptr;
        EXPECT_EQ(af_db_loadData(handle, &k, &group), Success);
        ASSERT_NE(af_db_getParamMapOrgPtr(handle), nullptr);
        EXPECT_EQ(af_db_getParamMapOrgPtr(handle)->af_ParamID, set);
        EXPECT_EQ(handle->paramMapHandle.row->af_ParamID, set);
        EXPECT_TRUE(holds(group, set)) << set;
    }

    cam3a_test::ScratchDir dir;
    std::string map = dir.file("ParameterDB.db");
    std::string param = dir.file("ParameterDB_af.db");
    af_db_DBHandle* handle = nullptr;
    config::af_group_Param* group = nullptr;
};

// Every precondition prints its line with the operation's fixed line number, returns
// InvalidParam (null for addresses) and changes nothing; the two queries answer a null handle
// without a line. A handle without a parameter database refuses loading by set id with the
// updateData line, yet the call itself succeeds.
TEST_F(AfDbHandle, PreconditionLinesCarryTheirFixedNumbers) {
    build();
    ASSERT_EQ(allocate(), 0);
    af_db_DBHandle* bare = nullptr;  // no connections, no group holder
    ASSERT_EQ(allocate(dbLoad_NoMap | dbLoad_NoParam, &bare), 0);
    expectLoad(key(), 1);
    expectLoad(key({{2, 2}}), 2);  // the previous key now differs from the current one

    af_db_DBHandle* none = nullptr;
    af_db_DBHandle* h = handle;
    const dbHandleConfig config{map.c_str(), param.c_str(), dbLoad_Lazy};
    config::af_ParamMap k = key({{2, 3}});
    dbKeyInfo info{dbKeyType_Sensor, 1, 77};
    config::af_group_Param* out = nullptr;
    const char* const kAllocate = "!handlePtr || *handlePtr || !dbHandleConfig";
    const char* const kMap = "!handle || !handle->sqlHandleMap";
    const char* const kLoad = "!handle || !paramMap || !allParamPtr || !handle->sqlHandleMap";
    const char* const kKeyInfo = "!handle || !dbKeyInfo || !handle->sqlHandleMap";
    const char* const kParamMap = "!handle || !paramMap || !handle->sqlHandleMap";
    const char* const kUpdate = "!handle || !allParamPtr || !handle->sqlHandleParam";
    const char* const kFromId = "!handle || !paramMap || !allParamPtr";
    const char* const kIndex = "!handle || submoduleIndex < 0 || submoduleIndex >= af_kNumOfSubmoduleIndex";
    auto ptr = [](const void* p) { return p ? int64_t{1} : int64_t{0}; };
    struct Case {
        std::string lines;
        std::function<int64_t()> call;
        int64_t result;
    } cases[] = {
        {checkLine("allocateDBHandleFromConfig", kAllocate, 89), [&] { return af_db_allocateDBHandleFromConfig(nullptr, &config); }, InvalidParam},
        {checkLine("allocateDBHandleFromConfig", kAllocate, 89), [&] { return af_db_allocateDBHandleFromConfig(&h, &config); }, InvalidParam},
        {checkLine("allocateDBHandleFromConfig", kAllocate, 89), [&] { return af_db_allocateDBHandleFromConfig(&none, nullptr); }, InvalidParam},
        {checkLine("deallocateDBHandle", "!handlePtr || !*handlePtr", 217), [&] { return af_db_deallocateDBHandle(nullptr); }, InvalidParam},
        {checkLine("deallocateDBHandle", "!handlePtr || !*handlePtr", 217), [&] { return af_db_deallocateDBHandle(&none); }, InvalidParam},
        {checkLine("reset", "!handle", 237), [&] { return af_db_reset(nullptr); }, InvalidParam},
        {checkLine("loadDataFromParamID", kFromId, 389), [&] { return af_db_loadDataFromParamID(nullptr, &k, &out); }, InvalidParam},
        {checkLine("loadDataFromParamID", kFromId, 389), [&] { return af_db_loadDataFromParamID(h, nullptr, &out); }, InvalidParam},
        {checkLine("loadDataFromParamID", kFromId, 389), [&] { return af_db_loadDataFromParamID(h, &k, nullptr); }, InvalidParam},
        {checkLine("loadData", kLoad, 428), [&] { return af_db_loadData(nullptr, &k, &out); }, InvalidParam},
        {checkLine("loadData", kLoad, 428), [&] { return af_db_loadData(h, nullptr, &out); }, InvalidParam},
        {checkLine("loadData", kLoad, 428), [&] { return af_db_loadData(h, &k, nullptr); }, InvalidParam},
        {checkLine("loadData", kLoad, 428), [&] { return af_db_loadData(bare, &k, &out); }, InvalidParam},
        {checkLine("updateDBKeyInfo", kKeyInfo, 466), [&] { return af_db_updateDBKeyInfo(nullptr, &info); }, InvalidParam},
        {checkLine("updateDBKeyInfo", kKeyInfo, 466), [&] { return af_db_updateDBKeyInfo(h, nullptr); }, InvalidParam},
        {checkLine("updateDBKeyInfo", kKeyInfo, 466), [&] { return af_db_updateDBKeyInfo(bare, &info); }, InvalidParam},
        {checkLine("updateParamMap", kParamMap, 497), [&] { return af_db_updateParamMap(nullptr, &k); }, InvalidParam},
        {checkLine("updateParamMap", kParamMap, 497), [&] { return af_db_updateParamMap(h, nullptr); }, InvalidParam},
        {checkLine("updateParamMap", kParamMap, 497), [&] { return af_db_updateParamMap(bare, &k); }, InvalidParam},
        {checkLine("updateData", kUpdate, 591), [&] { return af_db_updateData(nullptr, &out); }, InvalidParam},
        {checkLine("updateData", kUpdate, 591), [&] { return af_db_updateData(h, nullptr); }, InvalidParam},
        {checkLine("updateData", kUpdate, 591), [&] { return af_db_updateData(bare, &out); }, InvalidParam},
        {checkLine("getParamMapOrgPtr", "!handle", 608), [&] { return ptr(af_db_getParamMapOrgPtr(nullptr)); }, 0},
        {checkLine("clearCache", "!handle", 617), [&] { return af_db_clearCache(nullptr); }, InvalidParam},
        {checkLine("clearCacheParam", "!handle", 645), [&] { return af_db_clearCacheParam(nullptr, 0, 1); }, InvalidParam},
        {checkLine("clearCacheParamAll", "!handle", 677), [&] { return af_db_clearCacheParamAll(nullptr); }, InvalidParam},
        {checkLine("clearCacheParamMapCreator", "!handle", 704), [&] { return af_db_clearCacheParamMapCreator(nullptr); }, InvalidParam},
        {checkLine("setCacheSizeKey", "!handle", 716), [&] { return af_db_setCacheSizeKey(nullptr, 1); }, InvalidParam},
        {checkLine("setCacheSizeMap", "!handle", 742), [&] { return af_db_setCacheSizeMap(nullptr, 1); }, InvalidParam},
        {checkLine("setCacheSizeParam", "!handle", 767), [&] { return af_db_setCacheSizeParam(nullptr, 1); }, InvalidParam},
        {checkLine("setCacheSizeParamMapCreator", "!handle", 795), [&] { return af_db_setCacheSizeParamMapCreator(nullptr, 1); }, InvalidParam},
        {checkLine("loadAllDataKey", kMap, 807), [&] { return af_db_loadAllDataKey(nullptr); }, InvalidParam},
        {checkLine("loadAllDataKey", kMap, 807), [&] { return af_db_loadAllDataKey(bare); }, InvalidParam},
        {checkLine("loadAllDataMap", kMap, 826), [&] { return af_db_loadAllDataMap(nullptr); }, InvalidParam},
        {checkLine("loadAllDataMap", kMap, 826), [&] { return af_db_loadAllDataMap(bare); }, InvalidParam},
        {checkLine("loadAllDataParam", "!handle || !handle->sqlHandleParam", 844), [&] { return af_db_loadAllDataParam(nullptr); }, InvalidParam},
        {checkLine("loadAllDataParam", "!handle || !handle->sqlHandleParam", 844), [&] { return af_db_loadAllDataParam(bare); }, InvalidParam},
        {checkLine("getSubmoduleInfo", kIndex, 951), [&] { return ptr(af_db_getSubmoduleInfo(nullptr, 0)); }, 0},
        {"", [&] { return ptr(af_db_getDateModified(nullptr)); }, 0},
        {"", [&] { return int64_t{af_db_isParamIDChanged(nullptr)}; }, 0},
    };

    const config::af_ParamMap current = handle->paramMapOrg;
    const config::af_ParamMap previous = handle->paramMapPrev;
    const config::af_ParamMap row = *handle->paramMapHandle.row;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        int64_t result = -1;
        EXPECT_EQ(logOf([&] { result = c.call(); }), c.lines);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(h, handle);  // an allocation into a set pointer leaves that handle alone
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(info.result, 77);
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(same(handle->paramMapOrg, current));
        EXPECT_TRUE(same(handle->paramMapPrev, previous));
        EXPECT_TRUE(same(*handle->paramMapHandle.row, row));
    }
    expectLoad(key(), 1);  // the handle still works

    const config::af_ParamMap assign = filled(0);
    int32_t result = -1;
    EXPECT_EQ(logOf([&] { result = af_db_loadDataFromParamID(bare, &assign, &out); }),
              checkLine("updateData", kUpdate, 591));
    EXPECT_EQ(result, Success);
    EXPECT_EQ(out, nullptr);
    af_db_deallocateDBHandle(&bare);
}

// Nothing fills the submodule information: an index outside 0..21 fails the first check, every
// index inside it the second.
TEST_F(AfDbHandle, SubmoduleInfoIsNeverThere) {
    build();
    ASSERT_EQ(allocate(), 0);
    const std::string outside = checkLine(
        "getSubmoduleInfo", "!handle || submoduleIndex < 0 || submoduleIndex >= af_kNumOfSubmoduleIndex", 951);
    const std::string empty = checkLine("getSubmoduleInfo", "infos.size() != af_kNumOfSubmoduleIndex", 955);
    for (int32_t index = -1; index <= 22; ++index) {
        SCOPED_TRACE(index);
        dbSubmoduleInfo sentinel{};
        dbSubmoduleInfo* info = &sentinel;
        EXPECT_EQ(logOf([&] { info = af_db_getSubmoduleInfo(handle, index); }),
                  index < 0 || index > 21 ? outside : empty);
        EXPECT_EQ(info, nullptr);
    }
}

// A key whose nine ids equal the current key's is unchanged whatever its af_ParamID: the call
// returns at once, writes nothing through allParamPtr, and the set id counts as unchanged. After
// allocation and after reset the current key is all -1, so nine -1 ids are such a key.
TEST_F(AfDbHandle, UnchangedKeysLoadNothing) {
    build();
    ASSERT_EQ(allocate(), 0);
    enum class Do { Load, Reset };
    config::af_ParamMap otherSet = key();
    otherSet.af_ParamID = 5;
    struct Step {
        Do what;
        config::af_ParamMap k;
        bool written;      // the record's address was handed out
        int32_t set;       // af_ParamID of the current key afterwards
        bool changed;      // af_db_isParamIDChanged afterwards
    } steps[] = {
        {Do::Load, filled(-1), false, -1, false},  // right after allocation
        {Do::Load, key(), true, 1, true},
        {Do::Load, key(), false, 1, false},        // the same key twice
        {Do::Load, otherSet, false, 1, false},     // af_ParamID does not count
        {Do::Reset, {}, false, -1, false},
        {Do::Load, filled(-1), false, -1, false},  // after reset
        {Do::Load, key(), true, 1, true},          // after reset a known key is loaded again
    };
    config::af_group_Param sentinel;
    for (const Step& s : steps) {
        SCOPED_TRACE(&s - steps);
        if (s.what == Do::Reset) {
            EXPECT_EQ(af_db_reset(handle), Success);
            EXPECT_TRUE(same(handle->paramMapOrg, filled(-1)));
            EXPECT_TRUE(same(handle->paramMapPrev, filled(-1)));
            continue;
        }
        group = &sentinel;
        EXPECT_EQ(af_db_loadData(handle, &s.k, &group), Success);
        EXPECT_EQ(group != &sentinel, s.written);
        if (s.written) {
            EXPECT_TRUE(holds(group, s.set));
        }
        EXPECT_EQ(af_db_getParamMapOrgPtr(handle)->af_ParamID, s.set);
        EXPECT_EQ(af_db_isParamIDChanged(handle) != 0, s.changed);
        if (!s.written) {
            EXPECT_TRUE(same(handle->paramMapPrev, handle->paramMapOrg));
        }
    }
}

// Another key that selects the set already loaded reads nothing: the record keeps the bytes it
// had although the row changed on disk, and the set counts as unchanged.
TEST_F(AfDbHandle, AnotherKeyOfTheSameSetReadsNothing) {
    const std::vector<cam3a_test::RuleRow> rules = {{1, {{2, "10 20"}}, {3}}};
    build(&rules);
    ASSERT_EQ(allocate(), 0);
    expectLoad(key(), 3);
    const config::af_group_Param* first = group;
    ASSERT_TRUE(changeSet(param, 3, 1));
    expectLoad(key({{2, 2}}), 3);
    EXPECT_EQ(group, first);
    EXPECT_EQ(af_db_isParamIDChanged(handle), 0);
}

// Rules decide in ascending rule id whatever their order in the table: the lowest matching id
// wins, a rule without sets matches every key, a set matches only the module ids it lists. The
// record keeps its address across loads.
TEST_F(AfDbHandle, LowestMatchingRuleWins) {
    const std::vector<cam3a_test::RuleRow> rules = {
        {7, {}, {7}},
        {5, {{2, "20 30"}, {5, "10"}}, {5}},  // sensor 20 or 30, app 10
        {3, {{7, "20"}}, {3}},                // YUV size 20
    };
    build(&rules);
    ASSERT_EQ(allocate(), 0);
    struct Case {
        config::af_ParamMap k;
        int32_t set;
    } cases[] = {
        {key(), 7},                  // only the rule without sets
        {key({{7, 2}}), 3},          // 3 and 7 match
        {key({{2, 3}}), 5},          // 5 and 7 match
        {key({{2, 3}, {5, 2}}), 7},  // app 20 is not in rule 5's set
        {key({{2, 2}, {7, 2}}), 3},  // 3, 5 and 7 match
    };
    const config::af_group_Param* address = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        expectLoad(c.k, c.set);
        if (!address) address = group;
        EXPECT_EQ(group, address);
    }
}

// A key that no rule matches selects set 0 in the current key and in the parameter-map row, and
// set 0 is loaded; nothing is cached for it.
TEST_F(AfDbHandle, UnmatchedKeyLoadsSetZero) {
    const std::vector<cam3a_test::RuleRow> rules = {{3, {{2, "20"}}, {3}}};
    build(&rules);
    ASSERT_EQ(allocate(), 0);
    ASSERT_EQ(af_db_setCacheSizeParamMapCreator(handle, 5), Success);
    expectLoad(key({{2, 2}}), 3);
    expectLoad(key(), 0);
    EXPECT_NE(af_db_isParamIDChanged(handle), 0);
    EXPECT_EQ(handle->creatorCache.size(), 1u);
}

// The rule-result cache takes a key while it holds fewer entries than its limit (0, the
// default, and negative limits take none). A cached key is answered from the cache from then
// on, even when the rules would now choose otherwise; other keys are searched every time.
TEST_F(AfDbHandle, RuleResultCacheStopsAtItsLimit) {
    const std::vector<cam3a_test::RuleRow> rules = {{1, {}, {7}}};
    build(&rules);
    struct Case {
        int32_t limit;
        std::vector<int32_t> setsAfterChange;  // per app key 1, 2, 3
    } cases[] = {{0, {5, 5, 5}}, {-1, {5, 5, 5}}, {2, {7, 7, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        ASSERT_EQ(allocate(), 0);
        ASSERT_EQ(af_db_setCacheSizeParamMapCreator(handle, c.limit), Success);
        for (const int32_t app : {1, 2, 3}) expectLoad(key({{5, app}}), 7);
        EXPECT_EQ(handle->creatorCache.size(), c.limit > 0 ? size_t(c.limit) : 0u);

        handle->creatorRules.begin()->second.af_ParamID = 5;  // the rules change their answer
        for (const int32_t app : {1, 2, 3}) {
            ASSERT_EQ(af_db_reset(handle), Success);
            expectLoad(key({{5, app}}), c.setsAfterChange[static_cast<size_t>(app - 1)]);
        }
        EXPECT_EQ(af_db_clearCacheParamMapCreator(handle), Success);
        EXPECT_TRUE(handle->creatorCache.empty());
        af_db_deallocateDBHandle(&handle);
    }
}

// Each key type reaches its own key table and returns the module id of its "AF" column, never
// that of another module's column; the current key records the caller's id in the type's field.
// A table without the "AF" column resolves nothing (module id 0), and key types without an
// auto-focus table change nothing.
TEST_F(AfDbHandle, KeyTablesAreReadThroughTheirAfColumn) {
    build();
    // Key id k of the i-th table gives module id 100 (i + 1) + k, so each table answers apart.
    for (size_t i = 0; i < af_db_keyTableNames.size(); ++i) {
        const std::string& table = af_db_keyTableNames[i];
        ASSERT_TRUE(cam3a_test::runSql(map, "UPDATE " + table + " SET " + table + "IDAF = " + table +
                                                "ID + " + std::to_string(100 * (i + 1))));
        ASSERT_TRUE(cam3a_test::runSql(map, "ALTER TABLE " + table + " ADD COLUMN " + table + "IDAE INTEGER"));
        ASSERT_TRUE(cam3a_test::runSql(map, "UPDATE " + table + " SET " + table + "IDAE = 99"));
    }
    ASSERT_TRUE(cam3a_test::runSql(map, "ALTER TABLE db_FPS DROP COLUMN db_FPSIDAF"));
    ASSERT_EQ(allocate(), 0);

    struct Case {
        dbKeyType type;
        int32_t config::af_ParamMap::* field;
        int32_t result;
    } cases[] = {
        {dbKeyType_Custom, &config::af_ParamMap::db_CustomIDAF, 102},
        {dbKeyType_Project, &config::af_ParamMap::db_ProjectIDAF, 202},
        {dbKeyType_Sensor, &config::af_ParamMap::db_SensorIDAF, 302},
        {dbKeyType_Action, &config::af_ParamMap::db_ActionIDAF, 402},
        {dbKeyType_SensorMode, &config::af_ParamMap::db_SensorModeIDAF, 502},
        {dbKeyType_App, &config::af_ParamMap::db_AppIDAF, 602},
        {dbKeyType_CameraModule, &config::af_ParamMap::db_CameraModuleIDAF, 702},
        {dbKeyType_YUVSize, &config::af_ParamMap::db_YUVSizeIDAF, 802},
        {dbKeyType_FPS, &config::af_ParamMap::db_FPSIDAF, 0},  // only its "AE" column is left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const config::af_ParamMap before = handle->paramMapOrg;
        dbKeyInfo info{c.type, 2, 77};
        EXPECT_EQ(af_db_updateDBKeyInfo(handle, &info), Success);
        EXPECT_EQ(info.result, c.result);
        config::af_ParamMap want = before;
        want.*c.field = 2;
        EXPECT_TRUE(same(handle->paramMapOrg, want));
    }

    const config::af_ParamMap before = handle->paramMapOrg;
    for (const int32_t type : {-1, int32_t{dbKeyType_Flash}, int32_t{dbKeyType_Feature},
                               int32_t{dbKeyType_CustomFeature2}, int32_t{dbKeyType_Count}}) {
        dbKeyInfo info{type, 2, 77};
        EXPECT_EQ(af_db_updateDBKeyInfo(handle, &info), Success);
        EXPECT_EQ(info.result, 77) << type;
    }
    EXPECT_TRUE(same(handle->paramMapOrg, before));
}

// Without rules the "af_ParamMap" row of the nine module ids decides. A key without a row is no
// failure of the load: the row keeps its set, the SQL error line names this handle, and only the
// choice itself returns the layer's code.
TEST_F(AfDbHandle, ParamMapRowsDecideWithoutRules) {
    build();
    ASSERT_EQ(allocate(), 0);
    EXPECT_EQ(logOf([&] {
                  expectLoad(key(), 1);
                  expectLoad(key({{2, 2}}), 2);
              }),
              "");
    EXPECT_EQ(logOf([&] { expectLoad(key({{5, 3}}), 2); }), kNoRow);  // app module 30: no row

    config::af_ParamMap modulesOnly = key();
    for (const auto field : af_db_keyFields) modulesOnly.*field = 10;
    modulesOnly.db_FPSIDAF = 30;
    int32_t result = 0;
    EXPECT_EQ(logOf([&] { result = af_db_updateParamMap(handle, &modulesOnly); }), kNoRow);
    EXPECT_EQ(result, vaultrix::kErrNoRow);
}

// The debug channel's reload drops the cached set (submodule 0 only) and loads by the handle's
// own current key, which then reads the row as it stands on disk; its assignment loads a set by
// id with nine key ids 0.
TEST_F(AfDbHandle, ReloadAndAssignLoadBySetId) {
    build();
    ASSERT_EQ(allocate(), 0);
    expectLoad(key(), 1);
    ASSERT_TRUE(changeSet(param, 1, 1));
    struct Step {
        int32_t submodule;  // -1: nothing dropped
        unsigned version;   // the version the record then holds
    } steps[] = {{-1, 0}, {5, 0}, {af_kIndex_group, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.submodule);
        if (s.submodule >= 0) {
            EXPECT_EQ(af_db_clearCacheParam(handle, s.submodule, 1), Success);
        }
        group = nullptr;
        config::af_ParamMap* current = af_db_getParamMapOrgPtr(handle);
        EXPECT_EQ(af_db_loadDataFromParamID(handle, current, &group), Success);
        EXPECT_TRUE(holds(group, 1, "common", s.version));
        EXPECT_TRUE(same(handle->paramMapPrev, *current));
        EXPECT_EQ(current->db_SensorIDAF, 1);
        EXPECT_EQ(af_db_isParamIDChanged(handle), 0);
    }

    config::af_ParamMap assign = filled(0);
    assign.af_ParamID = 5;
    EXPECT_EQ(af_db_loadDataFromParamID(handle, &assign, &group), Success);
    EXPECT_TRUE(holds(group, 5));
    EXPECT_TRUE(same(*af_db_getParamMapOrgPtr(handle), assign));
    EXPECT_TRUE(same(*handle->paramMapHandle.row, assign));
    EXPECT_NE(af_db_isParamIDChanged(handle), 0);
}

// Each mode sizes and clears only the caches it leaves to the handle: key tables and parameter
// map only when lazy, the group cache unless preloaded; the rule-result limit always.
TEST_F(AfDbHandle, CacheOperationsFollowTheMode) {
    build();
    struct Case {
        uint64_t flags;
        int32_t keyLimit;    // after af_db_setCacheSizeKey(5)
        int32_t mapLimit;    // after af_db_setCacheSizeMap(5)
        int32_t groupLimit;  // after af_db_setCacheSizeParam(4)
        size_t groupsKept;   // cached sets after a load and af_db_clearCacheParam(0, 1)
    } cases[] = {
        {dbLoad_Lazy, 5, 5, 4, 0},
        {0, 3, 2, 4, 0},                                  // key tables and map read whole
        {dbLoad_Lazy | dbLoad_PreloadParam, 5, 5, 6, 6},  // group table read whole and closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(allocate(c.flags), 0);
        EXPECT_EQ(af_db_setCacheSizeKey(handle, 5), Success);
        EXPECT_EQ(af_db_setCacheSizeMap(handle, 5), Success);
        EXPECT_EQ(af_db_setCacheSizeParam(handle, 4), Success);
        EXPECT_EQ(af_db_setCacheSizeParamMapCreator(handle, 3), Success);
        EXPECT_EQ(std::get<0>(handle->keyTables).cacheLimit, c.keyLimit);
        EXPECT_EQ(std::get<8>(handle->keyTables).cacheLimit, c.keyLimit);
        EXPECT_EQ(handle->paramMapHandle.cacheLimit, c.mapLimit);
        EXPECT_EQ(std::get<0>(*handle->groups).cacheLimit, c.groupLimit);
        EXPECT_EQ(handle->creatorCacheLimit, 3);

        expectLoad(key(), 1);
        EXPECT_EQ(af_db_clearCacheParam(handle, af_kIndex_group, 1), Success);
        EXPECT_EQ(std::get<0>(*handle->groups).rowCache.size(), c.groupsKept);
        af_db_deallocateDBHandle(&handle);
    }
}

// A sub-record takes from its BLOB what the BLOB holds: an empty one leaves the bytes of the set
// loaded before, 100 bytes replace only its head, 1,000 bytes are cut at its 512 bytes and the
// next sub-record ("hb") still comes from its own column.
TEST_F(AfDbHandle, SubRecordTakesWhatItsBlobHolds) {
    build();
    const auto text = [](int32_t set, size_t size) { return cam3a_test::bytePattern(size, 200u + unsigned(set)); };
    struct Case {
        int32_t set;
        size_t length;  // of its "pl" BLOB
    } cases[] = {{2, 0}, {3, 100}, {5, 1000}};
    for (const Case& c : cases) {
        ASSERT_TRUE(cam3a_test::runSql(param, "UPDATE af_group_Param SET pl = ?1 WHERE af_group_ParamID = ?2",
                                       {SqlValue::blob(text(c.set, c.length)), SqlValue::integer(c.set)}));
    }
    ASSERT_EQ(allocate(), 0);
    config::af_ParamMap byId = filled(0);
    byId.af_ParamID = 1;
    ASSERT_EQ(af_db_loadDataFromParamID(handle, &byId, &group), Success);
    ASSERT_TRUE(holds(group, 1));

    std::string pl(reinterpret_cast<const char*>(&group->pl), sizeof group->pl);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        byId.af_ParamID = c.set;
        ASSERT_EQ(af_db_loadDataFromParamID(handle, &byId, &group), Success);
        pl.replace(0, std::min(c.length, pl.size()), text(c.set, c.length), 0, pl.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&group->pl), sizeof group->pl), pl);
        auto want = cam3a_test::setRecord(af_param_mapPointers, c.set);
        want->pl = group->pl;
        EXPECT_EQ(std::memcmp(group, want.get(), sizeof *group), 0);  // every other sub-record
    }
}

// Null paths take the files under the install root; a missing file is refused with its
// precondition line and the path, the map first, and no handle is made.
TEST_F(AfDbHandle, DefaultPathsUnderTheInstallRoot) {
    ASSERT_EQ(setenv("ZOV_INSTALL_SLASH", dir.path().c_str(), 1), 0);
    const std::string folder = dir.path() + "/DataSet/Vaultrix/db";
    const std::string mapPath = folder + "/ParameterDB.db";
    const std::string paramPath = folder + "/af/ParameterDB_af.db";
    std::filesystem::create_directories(folder + "/af");
    const dbHandleConfig defaults{nullptr, nullptr, dbLoad_Lazy};

    int32_t result = 0;
    EXPECT_EQ(logOf([&] { result = af_db_allocateDBHandleFromConfig(&handle, &defaults); }),
              checkLine("allocateDBHandleFromConfig", "!share_exists(dbPathMap.c_str())", 100) +
                  "[ERROR][DB] dbPathMap " + mapPath + " not found\n");
    EXPECT_EQ(result, InvalidParam);
    EXPECT_EQ(handle, nullptr);

    map = mapPath;
    param = paramPath;
    ASSERT_TRUE(cam3a_test::createMapDatabase(map, layout(), kMapRows));
    EXPECT_EQ(logOf([&] { result = af_db_allocateDBHandleFromConfig(&handle, &defaults); }),
              checkLine("allocateDBHandleFromConfig", "!share_exists(dbPathParam.c_str())", 109) +
                  "[ERROR][DB] dbPathParam " + paramPath + " not found\n");
    EXPECT_EQ(result, InvalidParam);
    EXPECT_EQ(handle, nullptr);

    ASSERT_TRUE(cam3a_test::createDatabase(param, {}));
    ASSERT_TRUE(cam3a_test::createGroupTable(param, "af_group_Param",
                                             cam3a_test::boundColumns(af_param_mapPointers), kSets));
    ASSERT_EQ(af_db_allocateDBHandleFromConfig(&handle, &defaults), 0);
    expectLoad(key({{2, 2}}), 2);
}

}  // namespace
