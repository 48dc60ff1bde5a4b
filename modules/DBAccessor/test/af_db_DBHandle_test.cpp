// What the auto-focus database handle does beyond the generic handle (db_HandleCore_test.cpp
// runs that over every module, each module's precondition line numbers among it), used as the
// focus core uses it (lazy mode): the submodule-information lines for every index, the set 0 of
// an unmatched key, key tables read through their "AF" columns, sub-record BLOBs of every length
// and the default paths.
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
#include "log_capture.h"

namespace af_db_DBHandle_test {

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

// What `call` prints through the log sink.
std::string logOf(const std::function<void()>& call) {
    cam3a_test::StdoutCapture capture;
    call();
    return capture.take();
}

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

}  // namespace af_db_DBHandle_test
