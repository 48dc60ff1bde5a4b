// The white-balance schema: the names the databases are read by, the bindings of the map rows
// and the record glue that moves BLOBs into the group records.
#include "awb_db_Schema.h"
#include "awb_param_Glue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace awb_db_Schema_test {

namespace {

// Bytes 1..251 cycling, with a zero byte every 7th position: BLOBs hold zero bytes.
std::string pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 7 == 3 ? 0 : 1 + (i + seed) % 251);
    return s;
}

struct MemberPlace {
    const char* column;
    size_t offset;
    size_t size;
};

#define MEMBER_PLACE(G, name, size, offset) {#name, offset, size},
const MemberPlace kNormal[] = {AWB_GROUPNORMAL_MEMBERS(MEMBER_PLACE, groupnormal)};
const MemberPlace kHwstat[] = {AWB_GROUPHWSTAT_MEMBERS(MEMBER_PLACE, grouphwstat)};
const MemberPlace kAisa[] = {AWB_GROUPAISA_MEMBERS(MEMBER_PLACE, groupaisa)};
const MemberPlace kAima[] = {AWB_GROUPAIMA_MEMBERS(MEMBER_PLACE, groupaima)};
const MemberPlace kHdrwb[] = {AWB_GROUPHDRWB_MEMBERS(MEMBER_PLACE, grouphdrwb)};
const MemberPlace kLite[] = {AWB_GROUPLITE_MEMBERS(MEMBER_PLACE, grouplite)};
#undef MEMBER_PLACE

// Registers a group twice and reads a member-sized BLOB into every column of a record filled
// with 0xEE: exactly that member's bytes change, so each column is wired to its own member.
template <class G, size_t N>
void checkRegistration(void (*mapGroup)(G*, vaultrix::ColumnMap&), const MemberPlace (&places)[N],
                       size_t wantCount, size_t wantSize) {
    SCOPED_TRACE(db_tableName<G>());
    ASSERT_EQ(N, wantCount);
    EXPECT_EQ(sizeof(G), wantSize);
    EXPECT_EQ(places[N - 1].offset + places[N - 1].size, wantSize);
    auto group = std::make_unique<G>();
    vaultrix::ColumnMap map;
    map["stale"] = vaultrix::Pointer();
    mapGroup(group.get(), map);
    mapGroup(group.get(), map);
    ASSERT_EQ(map.size(), wantCount);

    unsigned char* bytes = reinterpret_cast<unsigned char*>(group.get());
    std::vector<unsigned char> want(sizeof(G));
    for (const MemberPlace& m : places) {
        ASSERT_EQ(map.count(m.column), 1u) << m.column;
        const std::string blob = pattern(m.size, static_cast<unsigned>(m.offset));
        std::memset(bytes, 0xEE, sizeof(G));
        std::memset(want.data(), 0xEE, sizeof(G));
        std::memcpy(want.data() + m.offset, blob.data(), m.size);
        map.at(m.column).read(blob);
        EXPECT_EQ(std::memcmp(bytes, want.data(), sizeof(G)), 0) << m.column;
    }
}

TEST(AwbGlue, EachGroupBindsEveryMemberToItsOwnBytes) {
    checkRegistration(awb_param_mapGroupNormal, kNormal, 43, 57740);
    checkRegistration(awb_param_mapGroupHwstat, kHwstat, 1, 88);
    checkRegistration(awb_param_mapGroupAisa, kAisa, 1, 8008);
    checkRegistration(awb_param_mapGroupAima, kAima, 1, 4336);
    checkRegistration(awb_param_mapGroupHdrwb, kHdrwb, 10, 5008);
    checkRegistration(awb_param_mapGroupLite, kLite, 3, 1916);
}

// A BLOB shorter than its member fills only its head, a longer one is cut at the member's size,
// an empty one changes nothing; the neighbour ("tuningunitgain", bytes 72..83) never changes.
TEST(AwbGlue, BlobLengthDecidesTheBytesWritten) {
    struct Case { size_t length; size_t changed; } cases[] = {
        {72, 72}, {10, 10}, {100, 72}, {0, 0}, {1, 1},
    };
    auto group = std::make_unique<config::awb_groupnormal_Param>();
    vaultrix::ColumnMap map;
    awb_param_mapGroupNormal(group.get(), map);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(group.get());
    for (const Case& c : cases) {
        std::memset(bytes, 0x5A, sizeof(*group));
        const std::string blob = pattern(c.length, 3);
        map.at("otpgain").read(blob);
        for (size_t i = 0; i < 96; ++i) {
            const unsigned char want =
                i < c.changed ? static_cast<unsigned char>(blob[i]) : 0x5A;
            ASSERT_EQ(bytes[i], want) << c.length << "-byte text, byte " << i;
        }
    }
}

// The write side renders exactly the member's bytes, zero bytes included, whatever the text held.
TEST(AwbGlue, WritingAMemberGivesExactlyItsBytes) {
    auto group = std::make_unique<config::awb_groupnormal_Param>();
    vaultrix::ColumnMap map;
    awb_param_mapGroupNormal(group.get(), map);
    const std::string image = pattern(24316, 9);
    std::memcpy(&group->colorsensor, image.data(), image.size());
    std::string text = "held before";
    map.at("colorsensor").write(text);
    EXPECT_EQ(text, image);

    map.at("mwb").write(text);
    EXPECT_EQ(text, std::string(8, '\0'));
}

// Before the allocation sets the suffix a key table is read from its bare id column; afterwards
// only from the white-balance column, whose text then lands in moduleId.
TEST(AwbSchema, KeyTableColumnFollowsTheSuffix) {
    std::apply(
        [](auto... rows) {
            (
                [](auto row) {
                    using T = decltype(row);
                    vaultrix::DataHandle<T> table;
                    db_bindColumns(*table.row, table.columnMap);
                    const std::string bare = db_tableName<T>() + "ID";
                    ASSERT_EQ(table.columnMap.size(), 1u);
                    EXPECT_EQ(table.columnMap.count(bare), 1u) << bare;

                    table.row->moduleSuffix = awb_db_kModuleSuffix;
                    db_bindColumns(*table.row, table.columnMap);
                    ASSERT_EQ(table.columnMap.size(), 1u);
                    ASSERT_EQ(table.columnMap.count(bare + "AWB"), 1u) << bare;
                    table.columnMap.at(bare + "AWB").read("17");
                    EXPECT_EQ(table.row->moduleId, 17);
                }(rows),
                ...);
        },
        awb_db_KeyTables{});
}

// A map row binds only the two parameter-set ids: reading a whole row changes no key field.
TEST(AwbSchema, ParamMapRowBindsOnlyTheParameterSetIds) {
    config::awb_ParamMap row;
    std::memset(&row, 0xFF, sizeof(row));
    vaultrix::ColumnMap map;
    db_bindColumns(row, map);
    ASSERT_EQ(map.size(), 2u);
    vaultrix::loadPtrFromMap({{"awb_ParamID", "12"}, {"awb_grouplite_ParamID", "-3"},
                              {"db_SensorIDAWB", "5"}, {"db_CustomIDAWB", "6"}},
                             map, nullptr);
    EXPECT_EQ(row.awb_ParamID, 12);
    EXPECT_EQ(row.awb_grouplite_ParamID, -3);
    for (const auto field : awb_db_keyFields) EXPECT_EQ(row.*field, -1);
}

// A rule's key columns are lists of ids as tuning tools write them: repeated values count once,
// runs of blanks, tabs and line feeds separate, an empty text is the empty list (any key).
TEST(AwbSchema, RuleColumnsReadIdListsAsSets) {
    struct Case { const char* text; std::set<int32_t> want; } cases[] = {
        {"3 7 7  12", {3, 7, 12}},
        {"", {}},
        {"  \t9\n\n9  -1 ", {-1, 9}},
        {"4,5 x", {0, 4}},
    };
    config::awb_ParamMapCreator rule{};
    vaultrix::ColumnMap map;
    db_bindColumns(rule, map);
    EXPECT_EQ(map.size(), 13u);
    for (const char* column : awb_db_keyColumns) EXPECT_EQ(map.count(column), 1u) << column;
    for (const Case& c : cases) {
        rule.db_ActionIDAWB = {99};
        map.at("db_ActionIDAWB").read(c.text);
        EXPECT_EQ(rule.db_ActionIDAWB, c.want) << '"' << c.text << '"';
    }
    rule.db_ActionIDAWB = {12, 3, 7};
    std::string text;
    map.at("db_ActionIDAWB").write(text);
    EXPECT_EQ(text, "3 7 12");
}

// The parameter-set ids of a rule read as decimal ints: leading number counts, letters give 0,
// an empty text keeps the value.
TEST(AwbSchema, RuleParameterIdsReadAsDecimalInts) {
    struct Case { const char* text; int32_t want; } cases[] = {
        {" 42x", 42}, {"abc", 0}, {"", 77}, {"-8", -8},
    };
    config::awb_ParamMapCreator rule{};
    vaultrix::ColumnMap map;
    db_bindColumns(rule, map);
    for (const Case& c : cases) {
        rule.awb_grouplite_ParamID = 77;
        map.at("awb_grouplite_ParamID").read(c.text);
        EXPECT_EQ(rule.awb_grouplite_ParamID, c.want) << '"' << c.text << '"';
    }
}

// A parameter-map lookup by key names all eleven white-balance columns, negative ids included.
TEST(AwbSchema, ParamMapKeyConditionHoldsElevenColumns) {
    config::awb_ParamMap row{};
    row.db_CustomIDAWB = -1;
    row.db_CustomFeature2IDAWB = 23;
    vaultrix::Condition condition{{"stale", "1"}};
    db_conditionByKey(&row, &condition);
    ASSERT_EQ(condition.size(), 11u);
    EXPECT_EQ(condition.at("db_CustomIDAWB"), "-1");
    EXPECT_EQ(condition.at("db_CustomFeature2IDAWB"), "23");
    EXPECT_EQ(condition.at("db_SensorIDAWB"), "0");
}

// A group record has no key columns: it is always looked up by its id column.
TEST(AwbSchema, GroupRecordsSelectByIdOnly) {
    config::awb_grouplite_Param* none = nullptr;
    vaultrix::Condition condition{{"stale", "1"}};
    db_conditionByKey(none, &condition);
    EXPECT_TRUE(condition.empty());
    db_lookupCondition(none, 0, &condition);
    EXPECT_EQ(condition, (vaultrix::Condition{{"awb_grouplite_ParamID", "0"}}));
}

TEST(AwbSchema, KeyTableListIsInKeyOrder) {
    const std::vector<std::string> want = {
        "db_Custom",          "db_Project",        "db_Sensor",      "db_Action",
        "db_SensorMode",      "db_App",            "db_CameraModule", "db_SensorFeature",
        "db_CustomFeature",   "db_Feature",        "db_CustomFeature2",
    };
    EXPECT_EQ(awb_db_keyTableList, want);
    for (int32_t i = 0; i < awb_db_kNumOfKeys; ++i) {
        EXPECT_EQ(std::string("db_") + db_keyTypeName(awb_db_keyTypes[i]), want[i]);
        EXPECT_EQ(std::string(awb_db_keyColumns[i]), want[i] + "IDAWB");
    }
}

// Submodule numbering: groups and members, with the four late members after the later groups;
// every member of every group has a number, and the numbers are the member's column name.
TEST(AwbSchema, SubmoduleNamesNumberGroupsAndMembers) {
    EXPECT_STREQ(awb_db_submodule_names[64], "hdrconfidence2");
    EXPECT_STREQ(awb_db_submodule_names[60], "grouplite");
    EXPECT_STREQ(awb_db_submodule_names[awb_kIndex_groupnormal], "groupnormal");
    EXPECT_STREQ(awb_db_submodule_names[awb_kIndex_grouphwstat], "grouphwstat");
    EXPECT_STREQ(awb_db_submodule_names[awb_kIndex_groupaisa], "groupaisa");
    EXPECT_STREQ(awb_db_submodule_names[awb_kIndex_groupaima], "groupaima");
    EXPECT_STREQ(awb_db_submodule_names[awb_kIndex_grouphdrwb], "grouphdrwb");
    EXPECT_STREQ(awb_db_submodule_names[57], "weightcontrol");
    std::set<std::string> names(std::begin(awb_db_submodule_names), std::end(awb_db_submodule_names));
    EXPECT_EQ(names.size(), 65u);
    struct Group { const MemberPlace* places; size_t count; } groups[] = {
        {kNormal, std::size(kNormal)}, {kHwstat, std::size(kHwstat)}, {kAisa, std::size(kAisa)},
        {kAima, std::size(kAima)},     {kHdrwb, std::size(kHdrwb)},   {kLite, std::size(kLite)},
    };
    size_t members = 0;
    for (const Group& g : groups) {
        for (size_t i = 0; i < g.count; ++i) {
            EXPECT_EQ(names.count(g.places[i].column), 1u) << g.places[i].column;
            ++members;
        }
    }
    EXPECT_EQ(members, 59u);
}

TEST(AwbSchema, ColumnTypesDeclareEverySubmodule) {
    EXPECT_EQ(awb_db_columnTypes.size(), 132u);
    EXPECT_EQ(awb_db_columnTypes.at("awb_all_ParamID"), "INTEGER");
    EXPECT_EQ(awb_db_columnTypes.at("Version"), "INTEGER");
    EXPECT_EQ(awb_db_columnTypes.at("groupnormal"), "BLOB");
    EXPECT_EQ(awb_db_columnTypes.at("groupnormalSize"), "INTEGER");
    EXPECT_EQ(awb_db_columnTypes.at("hdrconfidence2"), "BLOB");
    EXPECT_EQ(awb_db_columnTypes.at("hdrconfidence2Size"), "INTEGER");
}

}  // namespace

}  // namespace awb_db_Schema_test
