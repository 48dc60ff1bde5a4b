// The auto-exposure schema: names the database is read by, and the record glue that moves BLOBs
// into the group records.
#include "ae_db_Schema.h"
#include "ae_param_Glue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SubRecord {
    const char* column;
    size_t offset;
    size_t size;
};

// Where each BLOB column must land inside its group record (the database's layout).
const SubRecord kGroup[] = {
    {"hw", 0, 280},          {"hist", 280, 280},       {"flow", 560, 632},
    {"flowft", 1192, 3488},  {"meter", 4680, 15384},   {"face", 20064, 40984},
    {"smooth", 61048, 4120}, {"sync", 65168, 4120},    {"hdr", 69288, 4120},
    {"rsv", 73408, 4120},    {"mshot", 77528, 1304},
};
const SubRecord kPline[] = {{"pline", 0, 492}, {"iris", 492, 248}, {"prior", 740, 128}};

// Bytes 1..255 cycling, with a zero byte every 7th position.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 7 == 3 ? 0 : 1 + i % 251);
    return s;
}

// Reads BLOBs of several lengths into every column of a group record filled with 0xEE and
// checks that exactly the head of that column's sub-record changed.
template <class G, size_t N>
void checkGlue(void (*mapGroup)(G*, vaultrix::ColumnMap&), const SubRecord (&layout)[N]) {
    auto group = std::make_unique<G>();
    vaultrix::ColumnMap map;
    mapGroup(group.get(), map);
    ASSERT_EQ(map.size(), N);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(group.get());
    for (const SubRecord& sub : layout) {
        ASSERT_EQ(map.count(sub.column), 1u) << sub.column;
        for (const size_t len : {size_t{0}, size_t{1}, sub.size / 2, sub.size, sub.size + 20}) {
            std::memset(bytes, 0xEE, sizeof(G));
            const std::string blob = pattern(len);
            map.at(sub.column).read(blob);
            const size_t written = len < sub.size ? len : sub.size;
            for (size_t i = 0; i < sizeof(G); ++i) {
                const bool inside = i >= sub.offset && i < sub.offset + written;
                const unsigned char want =
                    inside ? static_cast<unsigned char>(blob[i - sub.offset]) : 0xEE;
                if (bytes[i] != want) {
                    ADD_FAILURE() << sub.column << " with a " << len << "-byte BLOB: byte " << i;
                    break;
                }
            }
        }
        // The write side renders exactly the sub-record.
        std::memset(bytes, 0, sizeof(G));
        std::memcpy(bytes + sub.offset, pattern(sub.size).data(), sub.size);
        std::string text = "previous";
        map.at(sub.column).write(text);
        EXPECT_EQ(text, pattern(sub.size)) << sub.column;
    }
    // Binding again (to another record) leaves the same names, bound to the new record.
    auto other = std::make_unique<G>();
    mapGroup(other.get(), map);
    EXPECT_EQ(map.size(), N);
    std::memset(bytes, 0, sizeof(G));
    map.at(layout[0].column).read("x");
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(other.get())[0], 'x');
}

TEST(AeGlue, GroupColumnsFillTheirSubRecordOnly) { checkGlue(ae_param_mapGroup, kGroup); }

TEST(AeGlue, PlineColumnsFillTheirSubRecordOnly) { checkGlue(ae_param_mapGroupPline, kPline); }

// Key-table rows are read from the module's column once the suffix is set; the suffix-less
// column of the first binding must be gone, or another module's numbering would leak in.
TEST(KeyRow, BindsTheModuleColumnAfterTheSuffixIsSet) {
    config::db_Sensor row{};
    vaultrix::ColumnMap map;
    db_bindColumns(row, map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, "db_SensorID");
    row.moduleSuffix = ae_db_kModuleSuffix;
    db_bindColumns(row, map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, "db_SensorIDAE");
    map.begin()->second.read("17");
    EXPECT_EQ(row.moduleId, 17);

    config::db_YUVSize yuv{};
    yuv.moduleSuffix = "AF";
    db_bindColumns(yuv, map);
    EXPECT_EQ(map.begin()->first, "db_YUVSizeIDAF");
}

// Table names come from the row types; the key-table list and key columns must agree with them.
TEST(AeSchema, KeyTablesAndColumnsFollowTheNamingRule) {
    const std::vector<std::string> want = {
        "db_Sensor",        "db_App",    "db_Action",     "db_Flash",
        "db_Project",       "db_Feature", "db_SensorFeature", "db_CustomFeature",
        "db_Custom",        "db_SensorMode", "db_FPS",    "db_CameraModule",
        "db_CustomFeature2",
    };
    EXPECT_EQ(ae_db_keyTableList, want);
    for (int32_t i = 0; i < ae_db_kNumOfKeys; ++i) {
        EXPECT_EQ(ae_db_keyColumns[i], want[i] + "IDAE");
    }
    EXPECT_EQ(db_tableName<config::ae_ParamMap>(), "ae_ParamMap");
    EXPECT_EQ(db_tableName<config::ae_ParamMapCreator>(), "ae_ParamMapCreator");
    EXPECT_EQ(db_tableName<config::ae_group_Param>(), "ae_group_Param");
    EXPECT_EQ(db_tableName<config::ae_grouppline_Param>(), "ae_grouppline_Param");
    EXPECT_EQ(db_tableName<config::db_YUVSize>(), "db_YUVSize");
}

// Ids are conditions on the id column in plain decimal, zero and negative ids included.
TEST(AeSchema, IdConditionUsesTheIdColumn) {
    vaultrix::Condition c{{"stale", "1"}};
    db_conditionById<config::ae_group_Param>(-5, &c);
    EXPECT_EQ(c, (vaultrix::Condition{{"ae_group_ParamID", "-5"}}));
    db_conditionById<config::db_Sensor>(0, &c);
    EXPECT_EQ(c, (vaultrix::Condition{{"db_SensorID", "0"}}));
}

// The parameter map selects itself by its 13 module ids; every other row type has no key.
TEST(AeSchema, OnlyTheParameterMapHasAKeyCondition) {
    config::ae_ParamMap key{};
    for (int32_t i = 0; i < ae_db_kNumOfKeys; ++i) key.*ae_db_keyFields[i] = i - 1;
    key.ae_group_ParamID = 99;
    vaultrix::Condition c;
    db_conditionByKey(&key, &c);
    ASSERT_EQ(c.size(), 13u);
    for (int32_t i = 0; i < ae_db_kNumOfKeys; ++i) {
        EXPECT_EQ(c.at(ae_db_keyColumns[i]), std::to_string(i - 1));
    }

    config::ae_grouppline_Param* noRecord = nullptr;
    db_conditionByKey(noRecord, &c);  // never reads the record
    EXPECT_TRUE(c.empty());
    config::db_Sensor sensor{};
    c = {{"x", "1"}};
    db_conditionByKey(&sensor, &c);
    EXPECT_TRUE(c.empty());
}

// A parameter-map row read through its bindings changes only the two parameter-set ids.
TEST(AeSchema, ParameterMapBindsOnlyTheParameterSetIds) {
    config::ae_ParamMap row{};
    row.db_SensorIDAE = 5;
    vaultrix::ColumnMap map;
    db_bindColumns(row, map);
    ASSERT_EQ(map.size(), 2u);
    map.at("ae_group_ParamID").read("7");
    map.at("ae_grouppline_ParamID").read("8");
    EXPECT_EQ(row.ae_group_ParamID, 7);
    EXPECT_EQ(row.ae_grouppline_ParamID, 8);
    EXPECT_EQ(row.db_SensorIDAE, 5);
}

// A rule binds a set per key column and the two ids.
TEST(AeSchema, RuleBindsSetsAndIds) {
    config::ae_ParamMapCreator rule{};
    vaultrix::ColumnMap map;
    db_bindColumns(rule, map);
    ASSERT_EQ(map.size(), 15u);
    map.at("db_ActionIDAE").read("3 7 7  12");
    map.at("db_CustomFeature2IDAE").read("4");
    map.at("ae_grouppline_ParamID").read("21");
    EXPECT_EQ(rule.db_ActionIDAE, (std::set<int32_t>{3, 7, 12}));
    EXPECT_EQ(rule.db_CustomFeature2IDAE, (std::set<int32_t>{4}));
    EXPECT_TRUE(rule.db_SensorIDAE.empty());
    EXPECT_EQ(rule.ae_grouppline_ParamID, 21);
}

TEST(AeSchema, FullParameterRowDeclaresEverySubmodule) {
    EXPECT_EQ(ae_all_Param.size(), 34u);
    EXPECT_EQ(ae_all_Param.at("ae_all_ParamID"), "INTEGER");
    EXPECT_EQ(ae_all_Param.at("Version"), "INTEGER");
    for (const char* name : ae_db_submoduleNames) {
        EXPECT_EQ(ae_all_Param.at(name), "BLOB") << name;
        EXPECT_EQ(ae_all_Param.at(std::string(name) + "Size"), "INTEGER") << name;
    }
    EXPECT_STREQ(ae_db_submoduleNames[ae_kIndex_grouppline], "grouppline");
    EXPECT_STREQ(ae_db_submoduleNames[ae_kIndex_mshot], "mshot");
}

}  // namespace
