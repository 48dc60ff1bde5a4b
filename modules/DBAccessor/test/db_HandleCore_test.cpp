// What the generic database handle does once, run over each module's handle: allocation flags,
// missing and broken files, the scenario-key flow through rules and through the parameter map,
// unchanged keys and reset, the debug channel's reload path, caches, key loaders and every
// precondition line.
//
// Each module is described here as its tuning tools know it, not through its handle's own
// description: its key tables in key-record order with the key type each serves, its column
// suffix, its parameter-set id columns, its group tables and which id selects each. The map
// database gives every key table module ids of its own (key k of table i is 1000 i + 10 k), so a
// key type, column or rule set wired to the wrong table, and a group loaded by the wrong id,
// shows. The per-module test files hold what differs between the modules.
//
// "Served from memory" is shown by changing a row through a second connection after the handle
// read it: a load that still gives the old content did not read the database.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <tuple>
#include <type_traits>
#include <string>
#include <vector>

#include "ae_db_DBHandle.h"
#include "af_db_DBHandle.h"
#include "awb_db_DBHandle.h"
#include "db_fixture.h"
#include "db_handle_fixture.h"
#include "log_capture.h"

namespace db_HandleCore_test {

// The module descriptions have names outside this file's anonymous namespace: a module need not
// use every operation it binds.
namespace db_handle_core_test {

// ---- the modules as their tuning tools know them ----

struct KeyTable {
    const char* table;
    dbKeyType type;
};

// A module's operations under one name each, bound from the operation list.
#define BIND_OPERATION(M, name, inAe, inAwb, inAf, result, parameters, body) \
    DB_OPERATION_WHEN(DB_OPERATION_IN_##M(inAe, inAwb, inAf), static constexpr auto name = &M##_db_##name;)
#define BIND_ae(...) BIND_OPERATION(ae, __VA_ARGS__)
#define BIND_awb(...) BIND_OPERATION(awb, __VA_ARGS__)
#define BIND_af(...) BIND_OPERATION(af, __VA_ARGS__)

struct AeModule {
    using Handle = ae_db_DBHandle;
    using Key = config::ae_ParamMap;
    using Out = ae_db_AllParamPtr;
    DB_HANDLE_OPERATIONS(BIND_ae, ae_db_DBHandle)
    static int32_t changed(Handle* h) { return ae_db_isParamIDChanged(h); }
    static Out* handOut(Out& out) { return &out; }

    static constexpr const char* kModule = "ae";  // names its handle, tables and source
    static constexpr int32_t kNumOfSubmoduleIndex = 16;
    static constexpr const char* kSuffix = "AE";
    static std::vector<KeyTable> keyTables() {
        return {{"db_Sensor", dbKeyType_Sensor},
                {"db_App", dbKeyType_App},
                {"db_Action", dbKeyType_Action},
                {"db_Flash", dbKeyType_Flash},
                {"db_Project", dbKeyType_Project},
                {"db_Feature", dbKeyType_Feature},
                {"db_SensorFeature", dbKeyType_SensorFeature},
                {"db_CustomFeature", dbKeyType_CustomFeature},
                {"db_Custom", dbKeyType_Custom},
                {"db_SensorMode", dbKeyType_SensorMode},
                {"db_FPS", dbKeyType_FPS},
                {"db_CameraModule", dbKeyType_CameraModule},
                {"db_CustomFeature2", dbKeyType_CustomFeature2}};
    }
    static std::vector<std::string> idColumns() { return {"ae_group_ParamID", "ae_grouppline_ParamID"}; }
    // f(table, glue, id field index, submodule index, address handed out), per group in order.
    template <class F>
    static void forEachGroup(const Out& out, F&& f) {
        f("ae_group_Param", ae_param_mapGroup, 0, 0, out.group);
        f("ae_grouppline_Param", ae_param_mapGroupPline, 1, 11, out.grouppline);
    }
    // Precondition line numbers: the auto-exposure and white-balance handles print the same.
    static int line(const std::string& operation, const std::string& condition);
};

struct AwbModule {
    using Handle = awb_db_DBHandle;
    using Key = config::awb_ParamMap;
    using Out = awb_db_AllParamPtr;
    DB_HANDLE_OPERATIONS(BIND_awb, awb_db_DBHandle)
    static int32_t changed(Handle* h) { return awb_db_compareParamID(h); }
    static Out* handOut(Out& out) { return &out; }

    static constexpr const char* kModule = "awb";  // names its handle, tables and source
    static constexpr int32_t kNumOfSubmoduleIndex = 65;
    static constexpr const char* kSuffix = "AWB";
    static std::vector<KeyTable> keyTables() {
        return {{"db_Custom", dbKeyType_Custom},
                {"db_Project", dbKeyType_Project},
                {"db_Sensor", dbKeyType_Sensor},
                {"db_Action", dbKeyType_Action},
                {"db_SensorMode", dbKeyType_SensorMode},
                {"db_App", dbKeyType_App},
                {"db_CameraModule", dbKeyType_CameraModule},
                {"db_SensorFeature", dbKeyType_SensorFeature},
                {"db_CustomFeature", dbKeyType_CustomFeature},
                {"db_Feature", dbKeyType_Feature},
                {"db_CustomFeature2", dbKeyType_CustomFeature2}};
    }
    static std::vector<std::string> idColumns() { return {"awb_ParamID", "awb_grouplite_ParamID"}; }
    template <class F>
    static void forEachGroup(const Out& out, F&& f) {
        f("awb_groupnormal_Param", awb_param_mapGroupNormal, 0, 0, out.groupnormal);
        f("awb_grouphwstat_Param", awb_param_mapGroupHwstat, 0, 41, out.grouphwstat);
        f("awb_groupaisa_Param", awb_param_mapGroupAisa, 0, 43, out.groupaisa);
        f("awb_groupaima_Param", awb_param_mapGroupAima, 0, 45, out.groupaima);
        f("awb_grouphdrwb_Param", awb_param_mapGroupHdrwb, 0, 47, out.grouphdrwb);
        f("awb_grouplite_Param", awb_param_mapGroupLite, 1, 60, out.grouplite);
    }
    static int line(const std::string& operation, const std::string& condition) {
        return AeModule::line(operation, condition);
    }
};

struct AfModule {
    using Handle = af_db_DBHandle;
    using Key = config::af_ParamMap;
    using Out = af_db_AllParamPtr;
    DB_HANDLE_OPERATIONS(BIND_af, af_db_DBHandle)
    static int32_t changed(Handle* h) { return af_db_isParamIDChanged(h); }
    static config::af_group_Param** handOut(Out& out) { return &out.group; }

    static constexpr const char* kModule = "af";  // names its handle, tables and source
    static constexpr int32_t kNumOfSubmoduleIndex = 22;
    static constexpr const char* kSuffix = "AF";
    static std::vector<KeyTable> keyTables() {
        return {{"db_Custom", dbKeyType_Custom},   {"db_Project", dbKeyType_Project},
                {"db_Sensor", dbKeyType_Sensor},   {"db_Action", dbKeyType_Action},
                {"db_SensorMode", dbKeyType_SensorMode}, {"db_App", dbKeyType_App},
                {"db_CameraModule", dbKeyType_CameraModule}, {"db_YUVSize", dbKeyType_YUVSize},
                {"db_FPS", dbKeyType_FPS}};
    }
    static std::vector<std::string> idColumns() { return {"af_ParamID"}; }
    template <class F>
    static void forEachGroup(const Out& out, F&& f) {
        f("af_group_Param", af_param_mapPointers, 0, 0, out.group);
    }
    // The auto-focus handle prints numbers of its own.
    static int line(const std::string& operation, const std::string& condition);
};

// The number a precondition line prints: {operation, condition (null: any), line}.
struct CheckLine {
    const char* operation;
    const char* condition;
    int line;
};
template <size_t N>
int lineIn(const CheckLine (&lines)[N], const std::string& operation, const std::string& condition) {
    for (const CheckLine& entry : lines) {
        if (operation == entry.operation && (!entry.condition || condition == entry.condition)) return entry.line;
    }
    return -1;
}

// The auto-exposure and white-balance numbers.
int AeModule::line(const std::string& operation, const std::string& condition) {
    static const CheckLine kLines[] = {
        {"allocateDBHandleFromConfig", "!handlePtr || *handlePtr || !dbHandleConfig", 261},
        {"allocateDBHandleFromConfig", "!share_exists(dbPathMap.c_str())", 275},
        {"allocateDBHandleFromConfig", "!share_exists(dbPathParam.c_str())", 280},
        {"deallocateDBHandle", nullptr, 368}, {"reset", nullptr, 383},
        {"loadAllDataKey", nullptr, 408}, {"loadAllDataMap", nullptr, 418}, {"loadAllDataParam", nullptr, 428},
        {"updateDBKeyInfo", nullptr, 442}, {"updateParamMap", nullptr, 470}, {"updateData", nullptr, 531},
        {"loadData", nullptr, 553}, {"loadDataFromParamID", nullptr, 576}, {"getParamMapOrgPtr", nullptr, 590},
        {"getSubmoduleInfo", "infos.size() != ae_kNumOfSubmoduleIndex", 635},
        {"getSubmoduleInfo", "infos.size() != awb_kNumOfSubmoduleIndex", 635},
        {"getSubmoduleInfo", nullptr, 631},
        {"setCacheSizeKey", nullptr, 666}, {"setCacheSizeMap", nullptr, 677}, {"setCacheSizeParam", nullptr, 684},
        {"setCacheSizeParamMapCreator", nullptr, 695}, {"clearCacheParamAll", nullptr, 702},
        {"clearCacheParamMapCreator", nullptr, 713}, {"clearCache", nullptr, 721}, {"clearCacheParam", nullptr, 738},
    };
    return lineIn(kLines, operation, condition);
}

int AfModule::line(const std::string& operation, const std::string& condition) {
    static const CheckLine kLines[] = {
        {"allocateDBHandleFromConfig", "!handlePtr || *handlePtr || !dbHandleConfig", 89},
        {"allocateDBHandleFromConfig", "!share_exists(dbPathMap.c_str())", 100},
        {"allocateDBHandleFromConfig", "!share_exists(dbPathParam.c_str())", 109},
        {"deallocateDBHandle", nullptr, 217}, {"reset", nullptr, 237}, {"loadDataFromParamID", nullptr, 389},
        {"loadData", nullptr, 428}, {"updateDBKeyInfo", nullptr, 466}, {"updateParamMap", nullptr, 497},
        {"updateData", nullptr, 591}, {"getParamMapOrgPtr", nullptr, 608}, {"clearCache", nullptr, 617},
        {"clearCacheParam", nullptr, 645}, {"clearCacheParamAll", nullptr, 677},
        {"clearCacheParamMapCreator", nullptr, 704}, {"setCacheSizeKey", nullptr, 716},
        {"setCacheSizeMap", nullptr, 742}, {"setCacheSizeParam", nullptr, 767},
        {"setCacheSizeParamMapCreator", nullptr, 795}, {"loadAllDataKey", nullptr, 807},
        {"loadAllDataMap", nullptr, 826}, {"loadAllDataParam", nullptr, 844},
        {"getSubmoduleInfo", "infos.size() != af_kNumOfSubmoduleIndex", 955}, {"getSubmoduleInfo", nullptr, 951},
    };
    return lineIn(kLines, operation, condition);
}

// The names a module's handle, tables and lines carry: "ae" gives "ae_db_DBHandle",
// "ae_ParamMap", "modules/DBAccessor/src/auto/ae/ae_db_DBHandle" ...
template <class M>
std::string named(const char* rest) {
    return std::string(M::kModule) + rest;
}
template <class M>
std::string sourceName() {
    return "modules/DBAccessor/src/auto/" + named<M>("/") + named<M>("_db_DBHandle");
}

}  // namespace db_handle_core_test

namespace {

using namespace db_handle_core_test;
using cam3a_test::Connection;
using cam3a_test::connectionState;
using cam3a_test::StdoutCapture;

// ---- keys, ids and records ----

// Module id of key id k in key table i.
int32_t moduleId(size_t table, int32_t k) { return static_cast<int32_t>(1000 * table) + 10 * k; }

// Parameter sets stored for id field j: kSets + 10 j.
const std::vector<int32_t> kSets = {0, 1, 2, 3, 5, 7};

template <class M>
size_t numKeys() {
    return M::keyTables().size();
}

// A key record is its key ids, then its parameter-set ids, all int32 in record order.
template <class M>
int32_t& field(typename M::Key& key, size_t i) {
    static_assert(sizeof(typename M::Key) % sizeof(int32_t) == 0, "int32 fields only");
    return reinterpret_cast<int32_t*>(&key)[i];
}
template <class M>
int32_t fieldOf(const typename M::Key& key, size_t i) {
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const char*>(&key) + i * sizeof(int32_t), sizeof value);
    return value;
}

// Key ids all 1 but for the fields given as {field, key id}; parameter-set ids 0.
template <class M>
typename M::Key key(std::initializer_list<std::pair<size_t, int32_t>> changes = {}) {
    typename M::Key k{};
    for (size_t i = 0; i < numKeys<M>(); ++i) field<M>(k, i) = 1;
    for (const auto& c : changes) field<M>(k, c.first) = c.second;
    return k;
}

// The module ids of key ids all 1 but for the fields given as {field, key id}.
template <class M>
std::vector<int32_t> modules(std::initializer_list<std::pair<size_t, int32_t>> changes = {}) {
    std::vector<int32_t> ids;
    for (size_t i = 0; i < numKeys<M>(); ++i) ids.push_back(moduleId(i, 1));
    for (const auto& c : changes) ids[c.first] = moduleId(c.first, c.second);
    return ids;
}

// The parameter-set ids that set n stands for: n for id field 0, n + 10 for id field 1.
template <class M>
std::vector<int32_t> ids(int32_t n) {
    std::vector<int32_t> out;
    for (size_t j = 0; j < M::idColumns().size(); ++j) out.push_back(n + static_cast<int32_t>(10 * j));
    return out;
}

template <class M>
cam3a_test::MapLayout layout() {
    cam3a_test::MapLayout l;
    for (const KeyTable& t : M::keyTables()) {
        l.keyTables.push_back(t.table);
        l.keyColumns.push_back(std::string(t.table) + "ID" + M::kSuffix);
    }
    l.suffix = M::kSuffix;
    l.paramMap = named<M>("_ParamMap");
    l.creator = named<M>("_ParamMapCreator");
    l.idColumns = M::idColumns();
    return l;
}

// A parameter-map row: the module ids, then the parameter-set ids.
using Row = cam3a_test::MapRow;

// A rule: {field, key ids whose module ids the field's set holds}, then the parameter-set ids.
struct Rule {
    int32_t id;
    std::vector<std::pair<size_t, std::vector<int32_t>>> sets;
    std::vector<int32_t> ids;
};

// The ids of set n with id field 0 replaced by `first`: a set that only that field's groups lack.
template <class M>
std::vector<int32_t> idsWithFirst(int32_t n, int32_t first) {
    std::vector<int32_t> out = ids<M>(n);
    out[0] = first;
    return out;
}

template <class M>
size_t groupsOfFirstId() {
    size_t count = 0;
    M::forEachGroup(typename M::Out{}, [&](const char*, auto, size_t idField, int32_t, const auto*) {
        count += idField == 0;
    });
    return count;
}

template <class M>
::testing::AssertionResult createMap(const std::string& path, const std::vector<Row>& mapRows,
                                     const std::vector<Rule>* rules = nullptr) {
    std::vector<cam3a_test::RuleRow> ruleRows;
    if (rules) {
        for (const Rule& rule : *rules) {
            cam3a_test::RuleRow r{rule.id, {}, rule.ids};
            for (const auto& s : rule.sets) {
                std::string text;
                for (const int32_t k : s.second) text += (text.empty() ? "" : " ") + std::to_string(moduleId(s.first, k));
                r.sets.push_back({static_cast<int>(s.first), text});
            }
            ruleRows.push_back(r);
        }
    }
    const auto created = cam3a_test::createMapDatabase(path, layout<M>(), mapRows, rules ? &ruleRows : nullptr);
    if (!created) return created;
    const auto tables = M::keyTables();
    for (size_t i = 0; i < tables.size(); ++i) {
        const std::string t = tables[i].table;
        const auto moved = cam3a_test::runSql(path, "UPDATE \"" + t + "\" SET \"" + t + "ID" + M::kSuffix + "\" = \"" + t +
                                                        "ID\" * 10 + " + std::to_string(1000 * i));
        if (!moved) return moved;
    }
    return ::testing::AssertionSuccess();
}

template <class M>
::testing::AssertionResult createParam(const std::string& path) {
    auto result = cam3a_test::createDatabase(path, {});
    if (!result) return result;
    M::forEachGroup(typename M::Out{}, [&](const char* table, auto bind, size_t idField, int32_t, const auto*) {
        std::vector<int32_t> stored;
        for (const int32_t n : kSets) stored.push_back(n + static_cast<int32_t>(10 * idField));
        if (result) result = cam3a_test::createGroupTable(path, table, cam3a_test::boundColumns(bind), stored);
    });
    return result;
}

// The first column that a group's glue binds: the one the tests edit.
template <class R>
std::string firstColumn(void (*bind)(R*, vaultrix::ColumnMap&)) {
    return cam3a_test::boundColumns(bind).front().first;
}

// Rewrites group g's first column of set `id` to `version`.
template <class M>
::testing::AssertionResult changeGroup(const std::string& path, size_t g, int32_t id, unsigned version) {
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "no group " << g;
    size_t at = 0;
    M::forEachGroup(typename M::Out{}, [&](const char* table, auto bind, size_t, int32_t, const auto*) {
        if (at++ != g) return;
        const auto columns = cam3a_test::boundColumns(bind);
        result = cam3a_test::changeSetBlob(path, table, columns.front().first, columns.front().second, id, version);
    });
    return result;
}

// Whether every group record handed out holds the set its id field selects (the first group at
// BLOB version `version`).
template <class M>
::testing::AssertionResult holds(const typename M::Out& out, const std::vector<int32_t>& setIds, unsigned version = 0) {
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    size_t g = 0;
    M::forEachGroup(out, [&](const char* table, auto bind, size_t idField, int32_t, const auto* record) {
        const int32_t id = setIds.at(idField);
        const auto want = cam3a_test::setRecord(bind, id, firstColumn(bind), g++ == 0 ? version : 0);
        if (!record || std::memcmp(record, want.get(), sizeof *record) != 0) {
            if (result) result = ::testing::AssertionFailure();
            result << table << " does not hold set " << id << "; ";
        }
    });
    return result;
}

template <class M>
bool noneHandedOut(const typename M::Out& out) {
    bool none = true;
    M::forEachGroup(out, [&](const char*, auto, size_t, int32_t, const auto* record) { none = none && !record; });
    return none;
}

template <class M>
std::vector<int32_t> currentIds(typename M::Handle* h) {
    std::vector<int32_t> out;
    const typename M::Key* current = M::getParamMapOrgPtr(h);
    for (size_t j = 0; j < M::idColumns().size(); ++j) out.push_back(current ? fieldOf<M>(*current, numKeys<M>() + j) : -99);
    return out;
}

// The row-cache limits and sizes of a tuple of table handles, in order.
template <class Tables>
std::vector<int32_t> cacheLimits(const Tables& tables) {
    std::vector<int32_t> out;
    std::apply([&](const auto&... t) { (out.push_back(t.cacheLimit), ...); }, tables);
    return out;
}
template <class Tables>
std::vector<size_t> cacheSizes(const Tables& tables) {
    std::vector<size_t> out;
    std::apply([&](const auto&... t) { (out.push_back(t.rowCache.size()), ...); }, tables);
    return out;
}

template <class M>
std::string checkLine(const std::string& operation, const std::string& condition) {
    return "[ERROR] " + std::string(named<M>("_db_")) + operation + "()->(InvalidParam): (" + condition + ") in " +
           sourceName<M>() + "(" + std::to_string(M::line(operation, condition)) + ")\n";
}

template <class M>
std::string sqlLine(const std::string& message) {
    return "[ERROR][DBAccessor] " + named<M>("_db_DBHandle") + ": " + message + "\n";
}

// ---- the fixture ----

// Without rules: all module ids of key 1 select set 1, field 0 key 2 selects set 2.
template <class M>
std::vector<Row> mapRows() {
    return {{modules<M>(), ids<M>(1)}, {modules<M>({{0, 2}}), ids<M>(2)}};
}

template <class M>
class DbHandleCore : public ::testing::Test {
protected:
    using H = typename M::Handle;
    using Key = typename M::Key;

    void TearDown() override {
        if (handle) {
            EXPECT_EQ(M::deallocateDBHandle(&handle), Success);
        }
    }

    void build(const std::vector<Row>& rows = mapRows<M>(),
               const std::vector<Rule>* rules = nullptr) {
        ASSERT_TRUE(createMap<M>(map, rows, rules));
        ASSERT_TRUE(createParam<M>(param));
    }

    int32_t allocate(uint64_t flags, H** into = nullptr) {
        const dbHandleConfig config{map.c_str(), param.c_str(), flags};
        return M::allocateDBHandleFromConfig(into ? into : &handle, &config);
    }

    // Loads a key and checks the set it selected and the records handed out.
    void expectLoad(const Key& k, int32_t set) {
        out = {};
        EXPECT_EQ(M::loadData(handle, &k, M::handOut(out)), Success);
        EXPECT_EQ(currentIds<M>(handle), ids<M>(set));
        EXPECT_TRUE(holds<M>(out, ids<M>(set)));
    }

    cam3a_test::ScratchDir dir;
    std::string map = dir.file("ParameterDB.db");
    std::string param = dir.file("ParameterDB_param.db");
    H* handle = nullptr;
    typename M::Out out{};
};

using Modules = ::testing::Types<AeModule, AwbModule, AfModule>;
class ModuleNames {
public:
    template <class M>
    static std::string GetName(int) {
        return std::string(M::kSuffix);
    }
};
TYPED_TEST_SUITE(DbHandleCore, Modules, ModuleNames);

// The flags decide which databases stay open and whether key tables and group records come
// from the allocation's preload: a key row and the first group's rows change on disk after
// allocation.
TYPED_TEST(DbHandleCore, FlagsDecideConnectionsAndPreloads) {
    using M = TypeParam;
    struct Case {
        uint64_t flags;
        Connection map;
        Connection param;
        bool holder;
        int32_t set;       // the set that key "field 0 = 2" selects; -1: the load is refused
        unsigned version;  // 0: the first group as it was at allocation
    } cases[] = {
        {0, Connection::Closed, Connection::Open, true, 2, 1},
        {dbLoad_Lazy, Connection::Open, Connection::Open, true, 1, 1},
        {dbLoad_NoMap | dbLoad_NoParam, Connection::None, Connection::None, false, -1, 0},
        {dbLoad_PreloadParam, Connection::Closed, Connection::Closed, true, 2, 0},
    };
    const std::string table0 = M::keyTables()[0].table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        cam3a_test::ScratchDir scratch;
        const std::string map = scratch.file("map.db");
        const std::string param = scratch.file("param.db");
        ASSERT_TRUE(createMap<M>(map, mapRows<M>()));
        ASSERT_TRUE(createParam<M>(param));
        const dbHandleConfig config{map.c_str(), param.c_str(), c.flags};
        typename M::Handle* h = nullptr;
        StdoutCapture capture;
        ASSERT_EQ(M::allocateDBHandleFromConfig(&h, &config), 0);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(connectionState(h->sqlHandleMap), c.map);
        EXPECT_EQ(connectionState(h->sqlHandleParam), c.param);
        EXPECT_EQ(h->groups != nullptr, c.holder);

        // Field 0's key 2 now maps to the module id of key 1, whose row selects set 1.
        ASSERT_TRUE(cam3a_test::runSql(map, "UPDATE \"" + table0 + "\" SET \"" + table0 + "ID" + M::kSuffix + "\" = " +
                                                std::to_string(moduleId(0, 1)) + " WHERE \"" + table0 + "ID\" = 2"));
        for (const int32_t set : {1, 2}) ASSERT_TRUE(changeGroup<M>(param, 0, set, 1));

        typename M::Out got{};
        const typename M::Key k = key<M>({{0, 2}});
        if (c.set < 0) {
            EXPECT_EQ(M::loadData(h, &k, M::handOut(got)), InvalidParam);
            EXPECT_EQ(capture.take(), checkLine<M>("loadData", "!handle || !paramMap || !allParamPtr || !handle->sqlHandleMap"));
        } else {
            EXPECT_EQ(M::loadData(h, &k, M::handOut(got)), Success);
            EXPECT_EQ(currentIds<M>(h), ids<M>(c.set));
            EXPECT_TRUE(holds<M>(got, ids<M>(c.set), c.version));
            EXPECT_EQ(capture.take(), "");
        }
        EXPECT_EQ(M::deallocateDBHandle(&h), Success);
        EXPECT_EQ(h, nullptr);
    }
}

// A missing file is refused before anything is made: the precondition line, then the path line;
// the map path is tested first. Files that a flag leaves out are not looked for.
TYPED_TEST(DbHandleCore, MissingFilesMakeNoHandle) {
    using M = TypeParam;
    this->build();
    const std::string absent = this->dir.file("absent.db");
    const std::string mapLines = checkLine<M>("allocateDBHandleFromConfig", "!share_exists(dbPathMap.c_str())");
    const std::string paramLines = checkLine<M>("allocateDBHandleFromConfig", "!share_exists(dbPathParam.c_str())");
    struct Case {
        std::string map;
        std::string param;
        uint64_t flags;
        int32_t result;
        std::string lines;
    } cases[] = {
        {absent, this->param, 0, InvalidParam, mapLines + "[ERROR][DB] dbPathMap " + absent + " not found\n"},
        {this->map, absent, 0, InvalidParam, paramLines + "[ERROR][DB] dbPathParam " + absent + " not found\n"},
        {"", this->param, dbLoad_Lazy, InvalidParam, mapLines + "[ERROR][DB] dbPathMap  not found\n"},
        {absent, absent, 0, InvalidParam, mapLines + "[ERROR][DB] dbPathMap " + absent + " not found\n"},
        {absent, this->param, dbLoad_NoMap, Success, ""},
        {this->map, absent, dbLoad_NoParam, Success, ""},
        {absent, absent, dbLoad_NoMap | dbLoad_NoParam, Success, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const dbHandleConfig config{c.map.c_str(), c.param.c_str(), c.flags};
        typename M::Handle* h = nullptr;
        StdoutCapture capture;
        EXPECT_EQ(M::allocateDBHandleFromConfig(&h, &config), c.result);
        EXPECT_EQ(capture.take(), c.lines);
        EXPECT_EQ(h != nullptr, c.result == Success);
        if (h) {
            EXPECT_EQ(h->sqlHandleMap != nullptr, (c.flags & dbLoad_NoMap) == 0);
            EXPECT_EQ(h->sqlHandleParam != nullptr, (c.flags & dbLoad_NoParam) == 0);
            M::deallocateDBHandle(&h);
        }
    }
}

// A file that exists but is no database: the handle is made all the same, the layer's code is
// returned and its message printed with the handle's type name; the preloads are skipped and the
// map database closed.
TYPED_TEST(DbHandleCore, FileThatIsNoDatabaseStillGivesAHandle) {
    using M = TypeParam;
    this->build();
    const std::string junk = this->dir.file("junk.db");
    ASSERT_TRUE(cam3a_test::writeFile(junk, std::string(4096, 'x')));
    struct Case {
        bool mapIsJunk;
        uint64_t flags;
    } cases[] = {{true, 0}, {false, dbLoad_Lazy}, {false, 0}, {false, dbLoad_PreloadParam}};
    for (const Case& c : cases) {
        const std::string& map = c.mapIsJunk ? junk : this->map;
        const std::string& param = c.mapIsJunk ? this->param : junk;
        const dbHandleConfig config{map.c_str(), param.c_str(), c.flags};
        typename M::Handle* h = nullptr;
        StdoutCapture capture;
        EXPECT_EQ(M::allocateDBHandleFromConfig(&h, &config), vaultrix::kErrSqliteBase + 26) << c.flags;
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(capture.take(), sqlLine<M>("cannot open \"" + junk + "\": file is not a database"));
        if (!c.mapIsJunk) {
            // The key tables were not preloaded; the map database is closed all the same unless lazy.
            EXPECT_EQ(connectionState(h->sqlHandleMap), c.flags & dbLoad_Lazy ? Connection::Open : Connection::Closed);
            EXPECT_TRUE(std::get<0>(h->keyTables).rowCache.empty());
        }
        EXPECT_EQ(fieldOf<M>(*M::getParamMapOrgPtr(h), 0), -1);
        M::deallocateDBHandle(&h);
    }
}

// Rules: the lowest matching rule id wins, compared as integers (9 before 10, although "10"
// sorts first as text), whatever their order in the table; of two rows with one rule id the
// later counts; empty sets match anything. The group records keep their addresses across loads.
TYPED_TEST(DbHandleCore, RulesChooseTheLowestMatchingRule) {
    using M = TypeParam;
    const std::vector<Rule> rules = {
        {10, {}, ids<M>(7)},
        {9, {{0, {3}}}, ids<M>(1)},  // replaced by the next row of id 9
        {9, {{0, {2, 3}}, {1, {1}}}, ids<M>(5)},
        {3, {{0, {2}}}, ids<M>(3)},
    };
    this->build(mapRows<M>(), &rules);
    ASSERT_EQ(this->allocate(dbLoad_Lazy), 0);
    ASSERT_EQ(this->handle->creatorRules.size(), 3u);
    EXPECT_EQ(this->handle->creatorRules.begin()->first, 3);
    EXPECT_EQ(this->handle->creatorRules.rbegin()->first, 10);
    struct Case {
        typename M::Key k;
        int32_t set;
    } cases[] = {
        {key<M>(), 7},                    // only the rule without sets
        {key<M>({{0, 2}}), 3},            // 3, 9 and 10 match
        {key<M>({{0, 3}}), 5},            // field 0 key 3 with field 1 key 1: 9 and 10
        {key<M>({{0, 3}, {1, 2}}), 7},    // field 1 key 2 is not in rule 9's set
        {key<M>({{0, 2}, {1, 2}}), 3},
    };
    const void* firstAddress = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        this->expectLoad(c.k, c.set);
        const void* address = nullptr;
        M::forEachGroup(this->out, [&](const char*, auto, size_t, int32_t, const auto* record) {
            if (!address) address = record;
        });
        if (!firstAddress) firstAddress = address;
        EXPECT_EQ(address, firstAddress);
        EXPECT_EQ(address, std::get<0>(*this->handle->groups).row);
    }
}

// Each key field's rule set is tested against that field's module id: a rule whose only set is
// on field i matches exactly the keys whose field i names one of its ids.
TYPED_TEST(DbHandleCore, EachRuleSetBelongsToItsKeyField) {
    using M = TypeParam;
    std::vector<Rule> rules = {{1000, {}, ids<M>(1)}};
    for (size_t i = 0; i < numKeys<M>(); ++i) rules.push_back({static_cast<int32_t>(i + 1), {{i, {3}}}, ids<M>(2)});
    this->build(mapRows<M>(), &rules);
    ASSERT_EQ(this->allocate(dbLoad_Lazy), 0);
    for (size_t i = 0; i < numKeys<M>(); ++i) {
        SCOPED_TRACE(M::keyTables()[i].table);
        this->expectLoad(key<M>({{i, 3}}), 2);
        EXPECT_EQ(this->handle->paramMapHandle.row ? fieldOf<M>(*this->handle->paramMapHandle.row, i) : 0, moduleId(i, 3));
        this->expectLoad(key<M>({{i, 2}}), 1);
    }
}

// Without rules the parameter-map row of the module ids decides, each key field through its own
// column. A key without a row keeps the ids the row held and logs why: no row in the open map
// database, or, with the map preloaded and closed, a key that the preload did not hold.
TYPED_TEST(DbHandleCore, ParamMapRowsDecideWithoutRules) {
    using M = TypeParam;
    // Field i's key 3 selects one of the stored sets 3, 5, 7.
    auto setOf = [](size_t i) { return static_cast<int32_t>(3 + 2 * (i % 3)); };
    auto rows = mapRows<M>();
    for (size_t i = 1; i < numKeys<M>(); ++i) rows.push_back({modules<M>({{i, 3}}), ids<M>(setOf(i))});
    struct Case {
        uint64_t flags;
        std::string missingLine;
    } cases[] = {{0, sqlLine<M>("database is not open")}, {dbLoad_Lazy, sqlLine<M>("no row matches the condition")}};
    this->build(rows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ASSERT_EQ(this->allocate(c.flags), 0);
        StdoutCapture capture;
        this->expectLoad(key<M>(), 1);
        this->expectLoad(key<M>({{0, 2}}), 2);
        for (size_t i = 1; i < numKeys<M>(); ++i) {
            SCOPED_TRACE(M::keyTables()[i].table);
            this->expectLoad(key<M>({{i, 3}}), setOf(i));
        }
        EXPECT_EQ(capture.take(), "");
        this->expectLoad(key<M>({{0, 2}}), 2);
        const int32_t held = 2;
        const typename M::Key k = key<M>({{1, 2}});  // field 1 key 2: no row
        this->out = {};
        EXPECT_EQ(M::loadData(this->handle, &k, M::handOut(this->out)), Success);
        EXPECT_EQ(currentIds<M>(this->handle), ids<M>(held));
        EXPECT_TRUE(holds<M>(this->out, ids<M>(held)));
        EXPECT_EQ(capture.take(), c.missingLine);

        // Only the choice itself returns the layer's code.
        typename M::Key moduleKey{};
        for (size_t i = 0; i < numKeys<M>(); ++i) field<M>(moduleKey, i) = modules<M>({{1, 4}})[i];  // a key not looked up before
        EXPECT_EQ(M::updateParamMap(this->handle, &moduleKey),
                  c.flags & dbLoad_Lazy ? vaultrix::kErrNoRow : vaultrix::kErrNotOpen);
        EXPECT_EQ(capture.take(), c.missingLine);
        M::deallocateDBHandle(&this->handle);
    }
}

// A missing parameter set reaches the SQL error line once per group that misses it, from the
// connection that missed it: not hidden behind, nor repeated after, another step's error.
TYPED_TEST(DbHandleCore, MissingParameterSetIsLoggedOnce) {
    using M = TypeParam;
    // Field 0 key 3 selects set 9 for the groups of the first id, which no table holds.
    this->build({{modules<M>(), ids<M>(1)}, {modules<M>({{0, 2}}), ids<M>(2)},
                 {modules<M>({{0, 3}}), idsWithFirst<M>(1, 9)}});
    ASSERT_EQ(this->allocate(dbLoad_Lazy), 0);
    StdoutCapture capture;
    this->expectLoad(key<M>(), 1);
    EXPECT_EQ(capture.take(), "");

    this->out = {};
    const typename M::Key noSet = key<M>({{0, 3}});
    EXPECT_EQ(M::loadData(this->handle, &noSet, M::handOut(this->out)), Success);
    std::string lines;
    for (size_t g = 0; g < groupsOfFirstId<M>(); ++g) lines += sqlLine<M>("no row matches the condition");
    EXPECT_EQ(capture.take(), lines);
    EXPECT_EQ(currentIds<M>(this->handle), idsWithFirst<M>(1, 9));
    EXPECT_TRUE(holds<M>(this->out, ids<M>(1)));  // kept, addresses written all the same

    // The parameter connection still holds that error: the key lookups do not repeat it.
    this->expectLoad(key<M>({{0, 2}}), 2);
    EXPECT_EQ(capture.take(), "");
}

// With rules the map connection is not asked again after the key lookups: a key id its table
// lacks and a missing set give one line each.
TYPED_TEST(DbHandleCore, KeyAndSetErrorsAreLoggedByTheirOwnConnection) {
    using M = TypeParam;
    const std::vector<Rule> rules = {{1, {}, idsWithFirst<M>(1, 9)}};
    this->build(mapRows<M>(), &rules);
    ASSERT_EQ(this->allocate(dbLoad_Lazy), 0);
    StdoutCapture capture;
    this->out = {};
    const typename M::Key k = key<M>({{numKeys<M>() - 1, 9}});  // no key 9 in the last key table
    EXPECT_EQ(M::loadData(this->handle, &k, M::handOut(this->out)), Success);
    std::string lines = sqlLine<M>("no row matches the condition");
    for (size_t g = 0; g < groupsOfFirstId<M>(); ++g) lines += sqlLine<M>("no row matches the condition");
    EXPECT_EQ(capture.take(), lines);
    EXPECT_FALSE(noneHandedOut<M>(this->out));
}

// The same key ids twice: the second call only records the previous key. Parameter-set ids in
// the given key do not count. After allocation and after a reset both keys are all -1.
TYPED_TEST(DbHandleCore, UnchangedKeyReturnsAtOnceAndResetForgetsIt) {
    using M = TypeParam;
    using Key = typename M::Key;
    this->build();
    ASSERT_EQ(this->allocate(dbLoad_Lazy), 0);
    Key minusOne;
    std::memset(&minusOne, 0xff, sizeof minusOne);
    EXPECT_EQ(std::memcmp(M::getParamMapOrgPtr(this->handle), &minusOne, sizeof minusOne), 0);
    EXPECT_EQ(std::memcmp(&this->handle->paramMapPrev, &minusOne, sizeof minusOne), 0);
    this->out = {};
    EXPECT_EQ(M::loadData(this->handle, &minusOne, M::handOut(this->out)), Success);  // all -1: unchanged
    EXPECT_TRUE(noneHandedOut<M>(this->out));

    this->expectLoad(key<M>(), 1);
    EXPECT_NE(M::changed(this->handle), 0);
    Key same = key<M>();
    for (size_t j = 0; j < M::idColumns().size(); ++j) field<M>(same, numKeys<M>() + j) = 5;
    for (const Key& k : {key<M>(), same}) {
        this->out = {};
        EXPECT_EQ(M::loadData(this->handle, &k, M::handOut(this->out)), Success);
        EXPECT_TRUE(noneHandedOut<M>(this->out));
        EXPECT_EQ(M::changed(this->handle), 0);
        EXPECT_EQ(std::memcmp(&this->handle->paramMapPrev, &this->handle->paramMapOrg, sizeof minusOne), 0);
    }

    EXPECT_EQ(M::reset(this->handle), Success);
    EXPECT_EQ(std::memcmp(M::getParamMapOrgPtr(this->handle), &minusOne, sizeof minusOne), 0);
    EXPECT_EQ(std::memcmp(&this->handle->paramMapPrev, &minusOne, sizeof minusOne), 0);
    this->expectLoad(key<M>(), 1);  // the full lookup again: the addresses are written
    EXPECT_EQ(fieldOf<M>(*M::getParamMapOrgPtr(this->handle), 0), 1);
}

// The debug channel's reload: dropping a cached set, then loading from the handle's own current
// key, reads that group's row as it now stands on disk; an index that names no group drops
// nothing. An explicit set loads as given.
TYPED_TEST(DbHandleCore, ReloadFromTheCurrentKeyRereadsDroppedSets) {
    using M = TypeParam;
    this->build();
    ASSERT_EQ(this->allocate(dbLoad_Lazy), 0);
    this->expectLoad(key<M>(), 1);
    ASSERT_TRUE(changeGroup<M>(this->param, 0, 1, 1));
    int32_t firstIndex = -1;
    M::forEachGroup(this->out, [&](const char*, auto, size_t, int32_t index, const auto*) {
        if (firstIndex < 0) firstIndex = index;
    });
    struct Step {
        int32_t submodule;  // -1: nothing dropped
        unsigned version;
    } steps[] = {{-1, 0}, {M::kNumOfSubmoduleIndex - 1, 0}, {firstIndex, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.submodule);
        if (s.submodule >= 0) {
            EXPECT_EQ(M::clearCacheParam(this->handle, s.submodule, 1), Success);
        }
        this->out = {};
        typename M::Key* current = M::getParamMapOrgPtr(this->handle);
        EXPECT_EQ(M::loadDataFromParamID(this->handle, current, M::handOut(this->out)), Success);
        EXPECT_TRUE(holds<M>(this->out, ids<M>(1), s.version));
        EXPECT_EQ(currentIds<M>(this->handle), ids<M>(1));
        EXPECT_EQ(fieldOf<M>(*current, 0), 1);
        EXPECT_EQ(M::changed(this->handle), 0);
    }

    typename M::Key assign{};
    for (size_t j = 0; j < M::idColumns().size(); ++j) field<M>(assign, numKeys<M>() + j) = ids<M>(5)[j];
    EXPECT_EQ(M::loadDataFromParamID(this->handle, &assign, M::handOut(this->out)), Success);
    EXPECT_TRUE(holds<M>(this->out, ids<M>(5)));
    EXPECT_EQ(std::memcmp(M::getParamMapOrgPtr(this->handle), &assign, sizeof assign), 0);
    EXPECT_EQ(std::memcmp(this->handle->paramMapHandle.row, &assign, sizeof assign), 0);
    EXPECT_NE(M::changed(this->handle), 0);
}

// Dropping a set works group by group: each group's submodule index drops that group's set only.
TYPED_TEST(DbHandleCore, ClearCacheParamDropsOneSetOfOneGroup) {
    using M = TypeParam;
    this->build();
    ASSERT_EQ(this->allocate(dbLoad_Lazy), 0);
    this->expectLoad(key<M>(), 1);
    size_t g = 0;
    M::forEachGroup(this->out, [&](const char* table, auto, size_t idField, int32_t index, const auto*) {
        SCOPED_TRACE(table);
        std::vector<size_t> want = cacheSizes(*this->handle->groups);
        --want.at(g++);
        EXPECT_EQ(M::clearCacheParam(this->handle, index, ids<M>(1)[idField]), Success);
        EXPECT_EQ(cacheSizes(*this->handle->groups), want);
    });
}

// Every operation refuses null arguments (and a handle without the connection it needs) with
// its precondition line, InvalidParam or null, and changes nothing. The queries answer a null
// handle without a line.
TYPED_TEST(DbHandleCore, PreconditionsRefuseAndChangeNothing) {
    using M = TypeParam;
    using H = typename M::Handle;
    this->build();
    ASSERT_EQ(this->allocate(dbLoad_Lazy), 0);
    H* bare = nullptr;  // no connections
    ASSERT_EQ(this->allocate(dbLoad_NoMap | dbLoad_NoParam, &bare), 0);
    this->expectLoad(key<M>(), 1);
    this->expectLoad(key<M>({{0, 2}}), 2);  // the previous key now differs from the current one

    H* none = nullptr;
    H* h = this->handle;
    const dbHandleConfig config{this->map.c_str(), this->param.c_str(), 0};
    typename M::Key k = key<M>();
    dbKeyInfo info{M::keyTables()[0].type, 1, 77};
    typename M::Out out{};
    const std::string kAllocate = "!handlePtr || *handlePtr || !dbHandleConfig";
    const std::string kMap = "!handle || !handle->sqlHandleMap";
    const std::string kLoad = "!handle || !paramMap || !allParamPtr || !handle->sqlHandleMap";
    const std::string kKeyInfo = "!handle || !dbKeyInfo || !handle->sqlHandleMap";
    const std::string kParamMap = "!handle || !paramMap || !handle->sqlHandleMap";
    const std::string kUpdate = "!handle || !allParamPtr || !handle->sqlHandleParam";
    const std::string kFromId = "!handle || !paramMap || !allParamPtr";
    const std::string kIndex = "!handle || submoduleIndex < 0 || submoduleIndex >= " + named<M>("_kNumOfSubmoduleIndex");
    const std::string kInfos = "infos.size() != " + named<M>("_kNumOfSubmoduleIndex");
    auto ptr = [](const void* p) { return p ? int64_t{1} : int64_t{0}; };
    auto* nullOut = static_cast<decltype(M::handOut(out))>(nullptr);
    struct Case {
        const char* operation;  // null: no line
        std::string condition;
        std::function<int64_t()> call;
        int64_t result;
    };
    std::vector<Case> cases = {
        {"allocateDBHandleFromConfig", kAllocate, [&] { return M::allocateDBHandleFromConfig(nullptr, &config); }, InvalidParam},
        {"allocateDBHandleFromConfig", kAllocate, [&] { return M::allocateDBHandleFromConfig(&h, &config); }, InvalidParam},
        {"allocateDBHandleFromConfig", kAllocate, [&] { return M::allocateDBHandleFromConfig(&none, nullptr); }, InvalidParam},
        {"deallocateDBHandle", "!handlePtr || !*handlePtr", [&] { return M::deallocateDBHandle(nullptr); }, InvalidParam},
        {"deallocateDBHandle", "!handlePtr || !*handlePtr", [&] { return M::deallocateDBHandle(&none); }, InvalidParam},
        {"reset", "!handle", [&] { return M::reset(nullptr); }, InvalidParam},
        {"loadAllDataKey", kMap, [&] { return M::loadAllDataKey(nullptr); }, InvalidParam},
        {"loadAllDataKey", kMap, [&] { return M::loadAllDataKey(bare); }, InvalidParam},
        {"loadAllDataMap", kMap, [&] { return M::loadAllDataMap(nullptr); }, InvalidParam},
        {"loadAllDataMap", kMap, [&] { return M::loadAllDataMap(bare); }, InvalidParam},
        {"loadAllDataParam", "!handle || !handle->sqlHandleParam", [&] { return M::loadAllDataParam(nullptr); }, InvalidParam},
        {"loadAllDataParam", "!handle || !handle->sqlHandleParam", [&] { return M::loadAllDataParam(bare); }, InvalidParam},
        {"loadData", kLoad, [&] { return M::loadData(nullptr, &k, M::handOut(out)); }, InvalidParam},
        {"loadData", kLoad, [&] { return M::loadData(h, nullptr, M::handOut(out)); }, InvalidParam},
        {"loadData", kLoad, [&] { return M::loadData(h, &k, nullOut); }, InvalidParam},
        {"loadData", kLoad, [&] { return M::loadData(bare, &k, M::handOut(out)); }, InvalidParam},
        {"updateDBKeyInfo", kKeyInfo, [&] { return M::updateDBKeyInfo(nullptr, &info); }, InvalidParam},
        {"updateDBKeyInfo", kKeyInfo, [&] { return M::updateDBKeyInfo(h, nullptr); }, InvalidParam},
        {"updateDBKeyInfo", kKeyInfo, [&] { return M::updateDBKeyInfo(bare, &info); }, InvalidParam},
        {"updateParamMap", kParamMap, [&] { return M::updateParamMap(nullptr, &k); }, InvalidParam},
        {"updateParamMap", kParamMap, [&] { return M::updateParamMap(h, nullptr); }, InvalidParam},
        {"updateParamMap", kParamMap, [&] { return M::updateParamMap(bare, &k); }, InvalidParam},
        {"updateData", kUpdate, [&] { return M::updateData(nullptr, M::handOut(out)); }, InvalidParam},
        {"updateData", kUpdate, [&] { return M::updateData(h, nullOut); }, InvalidParam},
        {"updateData", kUpdate, [&] { return M::updateData(bare, M::handOut(out)); }, InvalidParam},
        {"loadDataFromParamID", kFromId, [&] { return M::loadDataFromParamID(nullptr, &k, M::handOut(out)); }, InvalidParam},
        {"loadDataFromParamID", kFromId, [&] { return M::loadDataFromParamID(h, nullptr, M::handOut(out)); }, InvalidParam},
        {"loadDataFromParamID", kFromId, [&] { return M::loadDataFromParamID(h, &k, nullOut); }, InvalidParam},
        {"getParamMapOrgPtr", "!handle", [&] { return ptr(M::getParamMapOrgPtr(nullptr)); }, 0},
        {"clearCache", "!handle", [&] { return M::clearCache(nullptr); }, InvalidParam},
        {"clearCacheParamMapCreator", "!handle", [&] { return M::clearCacheParamMapCreator(nullptr); }, InvalidParam},
        {"clearCacheParam", "!handle", [&] { return M::clearCacheParam(nullptr, 0, 1); }, InvalidParam},
        {"setCacheSizeKey", "!handle", [&] { return M::setCacheSizeKey(nullptr, 1); }, InvalidParam},
        {"setCacheSizeMap", "!handle", [&] { return M::setCacheSizeMap(nullptr, 1); }, InvalidParam},
        {"setCacheSizeParam", "!handle", [&] { return M::setCacheSizeParam(nullptr, 1); }, InvalidParam},
        {"setCacheSizeParamMapCreator", "!handle", [&] { return M::setCacheSizeParamMapCreator(nullptr, 1); }, InvalidParam},
        {"getSubmoduleInfo", kIndex, [&] { return ptr(M::getSubmoduleInfo(nullptr, 0)); }, 0},
        {"getSubmoduleInfo", kIndex, [&] { return ptr(M::getSubmoduleInfo(h, M::kNumOfSubmoduleIndex)); }, 0},
        {"getSubmoduleInfo", kIndex, [&] { return ptr(M::getSubmoduleInfo(h, static_cast<decltype(M::kNumOfSubmoduleIndex)>(-1))); }, 0},
        {"getSubmoduleInfo", kInfos, [&] { return ptr(M::getSubmoduleInfo(h, 0)); }, 0},
        {"getSubmoduleInfo", kInfos, [&] { return ptr(M::getSubmoduleInfo(h, M::kNumOfSubmoduleIndex - 1)); }, 0},
        {nullptr, "", [&] { return ptr(M::getDateModified(nullptr)); }, 0},
        {nullptr, "", [&] { return int64_t{M::changed(nullptr)}; }, 0},
    };
    if constexpr (!std::is_same_v<M, AfModule>) {
        cases.push_back({"allocateDBHandleFromConfig", kAllocate, [&] { return M::allocateDBHandleDefault(nullptr); }, InvalidParam});
        cases.push_back({"allocateDBHandleFromConfig", kAllocate, [&] { return M::allocateDBHandleDefault(&h); }, InvalidParam});
    }
    if constexpr (!std::is_same_v<M, AwbModule>) {
        cases.push_back({"clearCacheParamAll", "!handle", [&] { return M::clearCacheParamAll(nullptr); }, InvalidParam});
    }

    const typename M::Key current = this->handle->paramMapOrg;
    const typename M::Key previous = this->handle->paramMapPrev;
    const typename M::Key row = *this->handle->paramMapHandle.row;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation ? c.operation : "query");
        StdoutCapture capture;
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(capture.take(), c.operation ? checkLine<M>(c.operation, c.condition) : "");
        EXPECT_EQ(h, this->handle);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(info.result, 77);
        EXPECT_TRUE(noneHandedOut<M>(out));
        EXPECT_EQ(std::memcmp(&this->handle->paramMapOrg, &current, sizeof current), 0);
        EXPECT_EQ(std::memcmp(&this->handle->paramMapPrev, &previous, sizeof previous), 0);
        EXPECT_EQ(std::memcmp(this->handle->paramMapHandle.row, &row, sizeof row), 0);
    }
    M::deallocateDBHandle(&bare);
}

// Each key type reaches its own key table and returns the module id of its module's column; the
// current key records the caller's key id in that type's field and nowhere else. Key types
// without a table of the module change nothing.
TYPED_TEST(DbHandleCore, KeyInfoUsesTheLoaderOfItsKeyType) {
    using M = TypeParam;
    this->build();
    ASSERT_EQ(this->allocate(dbLoad_Lazy), 0);
    const auto tables = M::keyTables();
    std::vector<bool> served(dbKeyType_Count, false);
    for (const KeyTable& t : tables) served[t.type] = true;
    for (int32_t type = -1; type <= dbKeyType_Count; ++type) {
        if (type >= 0 && type < dbKeyType_Count && served[static_cast<size_t>(type)]) continue;
        dbKeyInfo info{type, 2, 77};
        EXPECT_EQ(M::updateDBKeyInfo(this->handle, &info), Success);
        EXPECT_EQ(info.result, 77) << type;
    }
    typename M::Key minusOne;
    std::memset(&minusOne, 0xff, sizeof minusOne);
    EXPECT_EQ(std::memcmp(M::getParamMapOrgPtr(this->handle), &minusOne, sizeof minusOne), 0);

    for (size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].table);
        ASSERT_EQ(M::reset(this->handle), Success);
        dbKeyInfo info{tables[i].type, 3, 0};
        EXPECT_EQ(M::updateDBKeyInfo(this->handle, &info), Success);
        EXPECT_EQ(info.result, moduleId(i, 3));
        typename M::Key want = minusOne;
        field<M>(want, i) = 3;
        EXPECT_EQ(std::memcmp(M::getParamMapOrgPtr(this->handle), &want, sizeof want), 0);
    }
}

// Each mode sizes and clears only the caches it leaves to the handle.
TYPED_TEST(DbHandleCore, CacheOperationsFollowTheMode) {
    using M = TypeParam;
    using H = typename M::Handle;
    this->build();
    const int32_t storedSets = static_cast<int32_t>(kSets.size());
    struct Case {
        uint64_t flags;
        int32_t keyLimit;    // after setCacheSizeKey(5)
        int32_t groupLimit;  // after setCacheSizeParam(4)
        bool groupsKept;     // the cached set stays after clearCacheParam
    } cases[] = {
        {0, 3, 4, false},  // key tables preloaded: their limit is the row count
        {dbLoad_Lazy, 5, 4, false},
        {dbLoad_PreloadParam, 3, storedSets, true},  // group tables preloaded and closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        typename M::Handle* h = nullptr;
        ASSERT_EQ(this->allocate(c.flags, &h), 0);
        EXPECT_EQ(M::setCacheSizeKey(h, 5), Success);
        EXPECT_EQ(M::setCacheSizeMap(h, 5), Success);
        EXPECT_EQ(M::setCacheSizeParam(h, 4), Success);
        EXPECT_EQ(M::setCacheSizeParamMapCreator(h, 7), Success);
        EXPECT_EQ(h->creatorCacheLimit, 7);
        EXPECT_EQ(cacheLimits(h->keyTables), std::vector<int32_t>(numKeys<M>(), c.keyLimit));
        EXPECT_EQ(h->paramMapHandle.cacheLimit, c.keyLimit == 5 ? 5 : 2);
        EXPECT_EQ(cacheLimits(*h->groups), std::vector<int32_t>(H::kNumOfGroups, c.groupLimit));

        typename M::Out got{};
        const typename M::Key k = key<M>();
        ASSERT_EQ(M::loadData(h, &k, M::handOut(got)), Success);
        std::vector<size_t> want = cacheSizes(*h->groups);
        M::forEachGroup(got, [&](const char*, auto, size_t idField, int32_t index, const auto*) {
            EXPECT_EQ(M::clearCacheParam(h, index, ids<M>(1)[idField]), Success);
        });
        if (!c.groupsKept) {
            for (size_t& size : want) --size;
        }
        EXPECT_EQ(cacheSizes(*h->groups), want);

        // Clearing everything empties what the mode leaves to the handle.
        ASSERT_EQ(M::loadData(h, &k, M::handOut(got)), Success);
        const std::vector<size_t> keysBefore = cacheSizes(h->keyTables);
        const std::vector<size_t> groupsBefore = cacheSizes(*h->groups);
        EXPECT_EQ(M::clearCache(h), Success);
        EXPECT_EQ(cacheSizes(h->keyTables), c.flags & dbLoad_Lazy ? std::vector<size_t>(numKeys<M>(), 0) : keysBefore);
        EXPECT_EQ(cacheSizes(*h->groups), c.groupsKept ? groupsBefore : std::vector<size_t>(H::kNumOfGroups, 0));
        M::deallocateDBHandle(&h);
    }
}

// Clearing a lazy handle's caches makes the next lookup read the map database again.
TYPED_TEST(DbHandleCore, ClearCacheRereadsKeyTables) {
    using M = TypeParam;
    this->build();
    ASSERT_EQ(this->allocate(dbLoad_Lazy), 0);
    this->expectLoad(key<M>({{0, 2}}), 2);
    const std::string table0 = M::keyTables()[0].table;
    ASSERT_TRUE(cam3a_test::runSql(this->map, "UPDATE \"" + table0 + "\" SET \"" + table0 + "ID" + M::kSuffix + "\" = " +
                                                  std::to_string(moduleId(0, 1)) + " WHERE \"" + table0 + "ID\" = 2"));
    ASSERT_EQ(M::reset(this->handle), Success);
    this->expectLoad(key<M>({{0, 2}}), 2);  // key row and parameter map from the caches
    ASSERT_EQ(M::clearCache(this->handle), Success);
    ASSERT_EQ(M::reset(this->handle), Success);
    this->expectLoad(key<M>({{0, 2}}), 1);
}

// The rule-result cache takes a key while it holds fewer entries than its limit (0, the
// default, and negative limits take none). A cached key is answered from the cache from then on,
// even when the rules would now choose otherwise; other keys are searched every time.
TYPED_TEST(DbHandleCore, RuleResultCacheStopsAtItsLimit) {
    using M = TypeParam;
    using S = typename M::Handle::Schema;
    const std::vector<Rule> rules = {{1, {}, ids<M>(7)}};
    this->build(mapRows<M>(), &rules);
    struct Case {
        int32_t limit;
        std::vector<int32_t> setsAfterChange;  // per field 1 key 1, 2, 3
    } cases[] = {{0, {5, 5, 5}}, {-1, {5, 5, 5}}, {2, {7, 7, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        ASSERT_EQ(this->allocate(dbLoad_Lazy), 0);
        EXPECT_EQ(this->handle->creatorCacheLimit, 0);
        ASSERT_EQ(M::setCacheSizeParamMapCreator(this->handle, c.limit), Success);
        for (const int32_t k1 : {1, 2, 3}) this->expectLoad(key<M>({{1, k1}}), 7);
        EXPECT_EQ(this->handle->creatorCache.size(), c.limit > 0 ? size_t(c.limit) : 0u);

        for (auto& entry : this->handle->creatorRules) {  // the rules change their answer
            for (size_t j = 0; j < M::idColumns().size(); ++j) entry.second.*S::kRuleIdFields[j] = ids<M>(5)[j];
        }
        for (const int32_t k1 : {1, 2, 3}) {
            ASSERT_EQ(M::reset(this->handle), Success);
            this->expectLoad(key<M>({{1, k1}}), c.setsAfterChange[static_cast<size_t>(k1 - 1)]);
        }
        EXPECT_EQ(M::clearCacheParamMapCreator(this->handle), Success);
        EXPECT_TRUE(this->handle->creatorCache.empty());
        M::deallocateDBHandle(&this->handle);
    }
}

// The parameter database's date is asked once and kept, even when the file changes.
TYPED_TEST(DbHandleCore, DateModifiedIsAskedOnce) {
    using M = TypeParam;
    this->build();
    ASSERT_EQ(this->allocate(dbLoad_Lazy), 0);
    ASSERT_TRUE(cam3a_test::setModificationTime(this->param, 1000000000));
    const std::string first = M::getDateModified(this->handle);
    EXPECT_EQ(first.size(), 19u);
    ASSERT_TRUE(cam3a_test::setModificationTime(this->param, 1500000000));
    EXPECT_EQ(M::getDateModified(this->handle), first);

    typename M::Handle* noParam = nullptr;
    ASSERT_EQ(this->allocate(dbLoad_Lazy | dbLoad_NoParam, &noParam), 0);
    EXPECT_STREQ(M::getDateModified(noParam), "");
    M::deallocateDBHandle(&noParam);
}

// Without a parameter database a load resolves the key but hands out nothing; without a map
// database there is no group holder, and nothing that would use it touches it.
TYPED_TEST(DbHandleCore, MissingDatabasesLeaveTheirPartsAlone) {
    using M = TypeParam;
    this->build();
    ASSERT_EQ(this->allocate(dbLoad_Lazy | dbLoad_NoParam), 0);
    StdoutCapture capture;
    this->out = {};
    const typename M::Key k = key<M>({{0, 2}});
    EXPECT_EQ(M::loadData(this->handle, &k, M::handOut(this->out)), Success);
    EXPECT_EQ(currentIds<M>(this->handle), ids<M>(2));
    EXPECT_TRUE(noneHandedOut<M>(this->out));
    EXPECT_EQ(capture.take(), "");

    typename M::Handle* noMap = nullptr;
    ASSERT_EQ(this->allocate(dbLoad_NoMap, &noMap), 0);
    EXPECT_EQ(noMap->groups, nullptr);
    typename M::Key assign{};
    field<M>(assign, numKeys<M>()) = 1;
    EXPECT_EQ(M::loadDataFromParamID(noMap, &assign, M::handOut(this->out)), Success);
    EXPECT_EQ(capture.take(), checkLine<M>("updateData", "!handle || !allParamPtr || !handle->sqlHandleParam"));
    EXPECT_TRUE(noneHandedOut<M>(this->out));
    EXPECT_EQ(currentIds<M>(noMap)[0], 1);
    std::vector<int32_t> results = {M::loadAllDataParam(noMap), M::setCacheSizeParam(noMap, 1),
                                    M::clearCacheParam(noMap, 0, 1), M::clearCache(noMap)};
    if constexpr (!std::is_same_v<M, AwbModule>) results.push_back(M::clearCacheParamAll(noMap));
    for (const int32_t result : results) EXPECT_EQ(result, Success);
    EXPECT_EQ(capture.take(), "");
    M::deallocateDBHandle(&noMap);
}

// A record stored at a size other than its own (short, long, a megabyte of random bytes, empty)
// loads as always, its head filled, cut at its size or left as the set before left it, and the
// accessor names the table, the record and both sizes in one line each time it reads it: in a
// lazy load of the set and in the whole-table preload of the allocation alike.
TYPED_TEST(DbHandleCore, RecordsOfAnotherStoredSizeAreNamed) {
    using M = TypeParam;
    std::string table, column;
    size_t size = 0, offset = 0;
    M::forEachGroup(typename M::Out{}, [&](const char* t, auto bind, size_t, int32_t, const auto* record) {
        if (!table.empty()) return;
        table = t;
        std::tie(column, size) = cam3a_test::boundColumns(bind).front();
        // The sub-record's place: the first byte a full BLOB of 0xFF sets in a zeroed record.
        auto probe = std::make_unique<std::remove_const_t<std::remove_pointer_t<decltype(record)>>>();
        vaultrix::ColumnMap columns;
        bind(probe.get(), columns);
        columns.at(column).read(std::string(size, '\xff'));
        const auto* bytes = reinterpret_cast<const unsigned char*>(probe.get());
        while (bytes[offset] != 0xff) ++offset;
    });
    std::mt19937 random(150);
    std::string megabyte(1 << 20, '\0');
    for (char& c : megabyte) c = static_cast<char>(random());
    struct Case {
        const char* name;
        std::string blob;
    } cases[] = {{"short", std::string(3, '\x5a')},
                 {"long", cam3a_test::bytePattern(size + 20, 9)},
                 {"a megabyte", megabyte},
                 {"empty", ""}};
    for (const uint64_t flags : {uint64_t{dbLoad_Lazy}, uint64_t{0}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (flags ? ", lazy" : ", preloaded"));
            cam3a_test::ScratchDir scratch;
            const std::string map = scratch.file("map.db"), param = scratch.file("param.db");
            ASSERT_TRUE(createMap<M>(map, mapRows<M>()));
            ASSERT_TRUE(createParam<M>(param));
            ASSERT_TRUE(cam3a_test::runSql(param, "UPDATE \"" + table + "\" SET \"" + column + "\" = ?1 WHERE \"" +
                                                      table + "ID\" = 2",
                                           {cam3a_test::SqlValue::blob(c.blob)}));
            StdoutCapture capture;
            const dbHandleConfig config{map.c_str(), param.c_str(), flags};
            typename M::Handle* h = nullptr;
            ASSERT_EQ(M::allocateDBHandleFromConfig(&h, &config), 0);
            // Set 1 first, then set 2, whose record the damaged BLOB fills.
            for (const int32_t set : {1, 2}) {
                typename M::Out got{};
                const typename M::Key k = key<M>({{0, set}});
                ASSERT_EQ(M::loadData(h, &k, M::handOut(got)), Success);
                if (set == 1) {
                    EXPECT_TRUE(holds<M>(got, ids<M>(1)));
                    continue;
                }
                EXPECT_EQ(capture.take(), "[ERROR][DBAccessor] " + table + "." + column + ": stored size " +
                                              std::to_string(c.blob.size()) + " bytes, record size " +
                                              std::to_string(size) + " bytes\n");
                // Every byte is set 2's, but the damaged sub-record's: the BLOB's head up to its
                // size, then what set 1 left there.
                M::forEachGroup(got, [&](const char* t, auto bind, size_t, int32_t, const auto* record) {
                    if (table != t) return;
                    ASSERT_NE(record, nullptr);
                    const auto want = cam3a_test::setRecord(bind, 2);
                    std::string wantBytes(reinterpret_cast<const char*>(want.get()), sizeof *want);
                    std::string sub = cam3a_test::setBlob(column, size, 1);
                    sub.replace(0, std::min(c.blob.size(), size), c.blob, 0, size);
                    wantBytes.replace(offset, size, sub);
                    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record), sizeof *record), wantBytes);
                });
            }
            // Loaded again from memory: nothing is read, nothing said.
            typename M::Out again{};
            const typename M::Key k1 = key<M>({{0, 1}});
            ASSERT_EQ(M::loadData(h, &k1, M::handOut(again)), Success);
            EXPECT_EQ(capture.take(), "");
            EXPECT_EQ(M::deallocateDBHandle(&h), Success);
        }
    }
}

}  // namespace

}  // namespace db_HandleCore_test
