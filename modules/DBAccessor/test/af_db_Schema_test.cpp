// The auto-focus schema: the record layout the database's BLOBs and the host's NVRAM block share,
// the glue that moves BLOBs into it, the bindings of the map rows and the schema lists.
#include "af_db_Schema.h"
#include "af_param_Glue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db_fixture.h"

namespace af_db_Schema_test {

namespace {

// The layout as the databases and the NVRAM block have it, written out here rather than taken
// from the member list, so that a wrong entry there shows.
struct MemberPlace {
    const char* column;
    size_t offset;
    size_t size;
};
const MemberPlace kLayout[] = {
    {"calitable", 0, 184},   {"hbtable", 184, 140},     {"hwthres", 324, 452},
    {"common", 776, 256},    {"search", 1032, 256},     {"scene0", 1288, 256},
    {"easytuning", 1544, 256}, {"coefs", 1800, 256},    {"scene1", 2056, 256},
    {"pl", 2312, 512},       {"hb", 2824, 512},         {"pd", 3336, 256},
    {"ld", 3592, 256},       {"face", 3848, 256},       {"temperr", 4104, 256},
    {"ze", 4360, 256},       {"dual", 4616, 256},       {"scene2", 4872, 256},
    {"lasercali", 5128, 256}, {"revs", 5384, 256},      {"opticalzoom", 5640, 256},
};

// Binding twice (over a stale entry) leaves the 21 columns; a member-sized BLOB read into each
// column of a record filled with 0xEE changes exactly that member's bytes, and writing the
// column gives them back: each column is wired to its own place.
TEST(AfGlue, EveryColumnIsBoundToItsMembersBytes) {
    EXPECT_EQ(sizeof(config::af_group_Param), 5896u);
    auto first = std::make_unique<config::af_group_Param>();
    auto group = std::make_unique<config::af_group_Param>();
    vaultrix::ColumnMap map;
    map["stale"] = vaultrix::Pointer();
    af_param_mapPointers(first.get(), map);
    af_param_mapPointers(group.get(), map);
    ASSERT_EQ(map.size(), std::size(kLayout));

    unsigned char* bytes = reinterpret_cast<unsigned char*>(group.get());
    std::vector<unsigned char> want(sizeof *group);
    size_t end = 0;
    for (const MemberPlace& m : kLayout) {
        SCOPED_TRACE(m.column);
        EXPECT_EQ(m.offset, end);  // no gap
        end = m.offset + m.size;
        ASSERT_EQ(map.count(m.column), 1u);
        const std::string blob = cam3a_test::bytePattern(m.size, static_cast<unsigned>(m.offset));
        std::memset(bytes, 0xEE, sizeof *group);
        std::memset(want.data(), 0xEE, want.size());
        std::memcpy(want.data() + m.offset, blob.data(), m.size);
        map.at(m.column).read(blob);
        EXPECT_EQ(std::memcmp(bytes, want.data(), want.size()), 0);
        std::string written;
        map.at(m.column).write(written);
        EXPECT_EQ(written, blob);
    }
    EXPECT_EQ(end, sizeof *group);
    EXPECT_EQ(map.count("group"), 0u);
}

// Texts of 0, 100 and 1,000 bytes into "pl" (512 bytes, "hb" after it): an empty text changes
// nothing, a short one only the head, a long one is cut at the member's end; a write always
// gives the member's 512 bytes, zero bytes included.
TEST(AfGlue, TextLengthDecidesTheBytesWritten) {
    struct Case {
        size_t length;
        size_t changed;
    } cases[] = {{0, 0}, {100, 100}, {1000, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        auto group = std::make_unique<config::af_group_Param>();
        vaultrix::ColumnMap map;
        af_param_mapPointers(group.get(), map);
        unsigned char* bytes = reinterpret_cast<unsigned char*>(group.get());
        std::memset(bytes, 0xEE, sizeof *group);
        const std::string text = cam3a_test::bytePattern(c.length, 5);
        map.at("pl").read(text);

        std::vector<unsigned char> want(sizeof *group, 0xEE);
        std::memcpy(want.data() + offsetof(config::af_group_Param, pl), text.data(), c.changed);
        EXPECT_EQ(std::memcmp(bytes, want.data(), want.size()), 0);
        std::string written = "previous";
        map.at("pl").write(written);
        ASSERT_EQ(written.size(), 512u);
        EXPECT_EQ(written.compare(0, c.changed, text, 0, c.changed), 0);
    }
}

// The map rows bind what the lookups read: the parameter map only "af_ParamID" (its key columns
// are the condition), the rules their nine sets and "af_ParamID"; the key condition names the
// nine module columns with the record's ids.
TEST(AfSchema, MapRowsBindTheirColumns) {
    config::af_ParamMap row{};
    vaultrix::ColumnMap columns;
    db_bindColumns(row, columns);
    ASSERT_EQ(columns.size(), 1u);
    columns.at("af_ParamID").read("42");
    EXPECT_EQ(row.af_ParamID, 42);

    config::af_ParamMapCreator rule{};
    db_bindColumns(rule, columns);
    EXPECT_EQ(columns.size(), 10u);
    columns.at("db_YUVSizeIDAF").read("20 30");
    columns.at("af_ParamID").read("7");
    EXPECT_EQ(rule.db_YUVSizeIDAF, (std::set<int32_t>{20, 30}));
    EXPECT_EQ(rule.af_ParamID, 7);

    const config::af_ParamMap key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 77};
    vaultrix::Condition condition;
    db_conditionByKey(&key, &condition);
    EXPECT_EQ(condition, (vaultrix::Condition{
                             {"db_CustomIDAF", "1"}, {"db_ProjectIDAF", "2"}, {"db_SensorIDAF", "3"},
                             {"db_ActionIDAF", "4"}, {"db_SensorModeIDAF", "5"}, {"db_AppIDAF", "6"},
                             {"db_CameraModuleIDAF", "7"}, {"db_YUVSizeIDAF", "8"}, {"db_FPSIDAF", "9"}}));
}

// The schema lists: 46 declared columns of the full row, the nine key tables in key order.
TEST(AfSchema, SchemaLists) {
    EXPECT_EQ(af_db_allParamColumns.size(), 46u);
    for (const char* column : {"af_all_ParamID", "Version", "groupSize", "opticalzoomSize"}) {
        EXPECT_EQ(af_db_allParamColumns.at(column), "INTEGER") << column;
    }
    for (const char* column : {"group", "calitable", "lasercali", "opticalzoom"}) {
        EXPECT_EQ(af_db_allParamColumns.at(column), "BLOB") << column;
    }
    EXPECT_EQ(af_db_keyTableNames,
              (std::vector<std::string>{"db_Custom", "db_Project", "db_Sensor", "db_Action",
                                        "db_SensorMode", "db_App", "db_CameraModule", "db_YUVSize",
                                        "db_FPS"}));
}

}  // namespace

}  // namespace af_db_Schema_test
