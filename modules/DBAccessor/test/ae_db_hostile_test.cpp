// Hostile tuning files: databases that are damaged or edited by hand reach the auto-exposure
// accessor as the v7 platforms open it (lazy) and as the defaults do (key tables preloaded). Each
// gives the accessor's error line or records that keep what they held, never a crash, and no
// file is ever written: bytes, modification time and the folder's contents stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ae_db_DBHandle.h"
#include "ae_db_fixture.h"
#include "db_fixture.h"

namespace {

using ae_db_test::Capture;
using cam3a_test::SqlValue;

const char kErrorHead[] = "[ERROR][DBAccessor] ae_db_DBHandle: ";

// What one allocation and load of the key (all ids 1: set 1 of both groups) gave.
struct Outcome {
    int32_t allocated = -1;
    int32_t loaded = -1;
    bool group = false;  // the group record holds set 1
    bool pline = false;  // the pline record holds set 1
    std::string lines;
};

class AeDbHostile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ae_db_test::createMap(files.map, {{ae_db_test::modules(), 1, 1}}));
        ASSERT_TRUE(ae_db_test::createParam(files.param, {1}, {1}));
    }

    // Allocates with the given flags, loads the key and releases the handle; the records are
    // copied out while the handle lives.
    Outcome load(uint64_t flags) {
        Outcome o;
        Capture out;
        const dbHandleConfig config{files.map.c_str(), files.param.c_str(), flags};
        ae_db_DBHandle* handle = nullptr;
        o.allocated = ae_db_allocateDBHandleFromConfig(&handle, &config);
        if (handle) {
            const config::ae_ParamMap k = ae_db_test::key();
            ae_db_AllParamPtr records = {nullptr, nullptr};
            o.loaded = ae_db_loadData(handle, &k, &records);
            group = std::make_unique<config::ae_group_Param>();
            pline = std::make_unique<config::ae_grouppline_Param>();
            if (records.group) std::memcpy(group.get(), records.group, sizeof *group);
            if (records.grouppline) std::memcpy(pline.get(), records.grouppline, sizeof *pline);
            o.group = ae_db_test::holdsGroup(records.group, 1);
            o.pline = ae_db_test::holdsPline(records.grouppline, 1);
            ae_db_deallocateDBHandle(&handle);
        }
        o.lines = out.take();
        return o;
    }

    // Both modes; the files must be left as they were.
    std::vector<Outcome> loadBothModes() {
        const cam3a_test::FileSnapshot map = cam3a_test::snapshotFile(files.map, files.dir.path());
        const cam3a_test::FileSnapshot param = cam3a_test::snapshotFile(files.param, files.dir.path());
        std::vector<Outcome> outcomes = {load(dbLoad_Lazy), load(0)};
        cam3a_test::expectUnchanged(files.map, files.dir.path(), map);
        cam3a_test::expectUnchanged(files.param, files.dir.path(), param);
        return outcomes;
    }

    ae_db_test::Files files;
    std::unique_ptr<config::ae_group_Param> group;
    std::unique_ptr<config::ae_grouppline_Param> pline;
};

bool hasErrorLine(const Outcome& o) { return o.lines.find(kErrorHead) != std::string::npos; }

// The accessor's lines naming records stored at another size, in the order printed.
std::vector<std::string> sizeLines(const Outcome& o) {
    std::vector<std::string> found;
    for (size_t at = 0, end; at < o.lines.size(); at = end + 1) {
        end = o.lines.find('\n', at);
        if (end == std::string::npos) end = o.lines.size();
        const std::string line = o.lines.substr(at, end - at);
        if (line.find(": stored size ") != std::string::npos) found.push_back(line);
    }
    return found;
}

std::string sizeLine(const char* table, const char* column, size_t stored, size_t size) {
    return std::string("[ERROR][DBAccessor] ") + table + "." + column + ": stored size " + std::to_string(stored) +
           " bytes, record size " + std::to_string(size) + " bytes";
}

// A file cut short, from nothing to one byte less than whole: an open or a query fails with the
// layer's message, or an intact part still serves; the records never take bytes from nowhere.
TEST_F(AeDbHostile, TruncatedFiles) {
    const std::string wholeMap = cam3a_test::readFile(files.map);
    const std::string wholeParam = cam3a_test::readFile(files.param);
    for (const bool cutParam : {true, false}) {
        const std::string& whole = cutParam ? wholeParam : wholeMap;
        const std::string& path = cutParam ? files.param : files.map;
        for (const size_t length : {size_t{0}, size_t{50}, size_t{100}, whole.size() / 3, whole.size() / 2,
                                    whole.size() - 4096, whole.size() - 1}) {
            SCOPED_TRACE((cutParam ? "param cut to " : "map cut to ") + std::to_string(length));
            ASSERT_TRUE(cam3a_test::writeFile(path, whole.substr(0, length)));
            for (const Outcome& o : loadBothModes()) {
                EXPECT_TRUE(hasErrorLine(o)) << o.lines;
                // What the cut left out is never loaded as set 1.
                if (cutParam) {
                    EXPECT_FALSE(o.group && o.pline);
                }
            }
        }
        ASSERT_TRUE(cam3a_test::writeFile(path, whole));
    }
}

// Single bits flipped across both files: SQLite keeps no checksums, so a flip in a BLOB changes
// tuning silently; everything else gives an error line or a load as before. Never a crash.
TEST_F(AeDbHostile, BitFlips) {
    for (const std::string* path : {&files.map, &files.param}) {
        const std::string whole = cam3a_test::readFile(*path);
        ASSERT_FALSE(whole.empty());
        // Every page header and cell area is hit: 97 is prime to the page size.
        for (size_t at = 0, n = 0; at < whole.size(); at += whole.size() / 97 + 1, ++n) {
            std::string flipped = whole;
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << (n % 8)));
            ASSERT_TRUE(cam3a_test::writeFile(*path, flipped));
            for (const Outcome& o : loadBothModes()) {
                EXPECT_TRUE(o.allocated == 0 || hasErrorLine(o)) << *path << " bit flip at " << at << "\n" << o.lines;
            }
        }
        ASSERT_TRUE(cam3a_test::writeFile(*path, whole));
    }
}

// A BLOB longer than its record is cut at the record's size, a shorter one fills the record's
// head, an empty one leaves it as it was; the neighbouring records keep their bytes. Each is
// named once in the accessor's size line, and no other error is printed.
TEST_F(AeDbHostile, BlobsOfTheWrongSize) {
    const std::string longHw(300, '\x5A'), shortMshot(100, '\x6B');
    ASSERT_TRUE(cam3a_test::runSql(files.param,
                                   "UPDATE ae_group_Param SET hw = ?1, mshot = ?2, face = ?3 WHERE ae_group_ParamID = 1",
                                   {SqlValue::blob(longHw), SqlValue::blob(shortMshot), SqlValue::blob("")}));
    const auto set1 = cam3a_test::setRecord(ae_param_mapGroup, 1);
    for (const Outcome& o : loadBothModes()) {
        EXPECT_EQ(o.loaded, Success);
        EXPECT_FALSE(hasErrorLine(o)) << o.lines;
        std::vector<std::string> lines = sizeLines(o);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, (std::vector<std::string>{sizeLine("ae_group_Param", "face", 0, 40984),
                                                   sizeLine("ae_group_Param", "hw", 300, 280),
                                                   sizeLine("ae_group_Param", "mshot", 100, 1304)}));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&group->hw), sizeof group->hw), longHw.substr(0, 280));
        EXPECT_EQ(std::memcmp(&group->hist, &set1->hist, sizeof group->hist), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&group->mshot), 100), shortMshot);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&group->mshot) + 100, sizeof group->mshot - 100),
                  std::string(sizeof group->mshot - 100, '\0'));
        // A fresh handle's record: the empty face BLOB leaves its zeros.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&group->face), sizeof group->face),
                  std::string(sizeof group->face, '\0'));
        EXPECT_TRUE(o.pline);
    }
}

// Text where an integer is expected: module ids, parameter-set ids and rule sets are read by the
// text converters (leading digits, else 0), so the key still finds its sets.
TEST_F(AeDbHostile, TextWhereAnIntegerIsExpected) {
    ASSERT_TRUE(cam3a_test::runSql(files.map, "UPDATE db_Sensor SET db_SensorIDAE = '10 apples' WHERE db_SensorID = 1"));
    ASSERT_TRUE(cam3a_test::runSql(files.map, "UPDATE db_App SET db_AppIDAE = '  10' WHERE db_AppID = 1"));
    ASSERT_TRUE(cam3a_test::runSql(files.map, "UPDATE ae_ParamMap SET ae_group_ParamID = '1st', ae_grouppline_ParamID = '+1'"));
    for (const Outcome& o : loadBothModes()) {
        EXPECT_EQ(o.loaded, Success);
        EXPECT_TRUE(o.group) << o.lines;
        EXPECT_TRUE(o.pline) << o.lines;
    }
    // A rule whose id, set and ids are words: the id reads as 0, the set 'x 10' as {0, 10}, which
    // holds sensor module 10, and the ids as 1.
    ASSERT_TRUE(cam3a_test::runSql(files.map, "CREATE TABLE ae_ParamMapCreator (ae_ParamMapCreatorID TEXT,"
                                              " db_SensorIDAE TEXT, ae_group_ParamID TEXT, ae_grouppline_ParamID TEXT)"));
    ASSERT_TRUE(cam3a_test::runSql(files.map, "INSERT INTO ae_ParamMapCreator VALUES ('first', 'x 10', '1 one', '+1')"));
    ASSERT_TRUE(cam3a_test::runSql(files.map, "UPDATE ae_ParamMap SET ae_group_ParamID = 'none', ae_grouppline_ParamID = ''"));
    for (const Outcome& o : loadBothModes()) {
        EXPECT_EQ(o.loaded, Success);
        EXPECT_TRUE(o.group) << o.lines;
        EXPECT_TRUE(o.pline) << o.lines;
    }
}

// Table and column names that carry SQL text are never run as SQL: the load reads what it reads
// by its own names, the hostile tables stay where they are and nothing is written.
TEST_F(AeDbHostile, NamesCarryingSqlText) {
    for (const std::string* path : {&files.map, &files.param}) {
        ASSERT_TRUE(cam3a_test::runSql(*path, std::string("CREATE TABLE \"") + "x\"\"; DROP TABLE ae_group_Param; --" +
                                                   "\" (a INTEGER)"));
    }
    ASSERT_TRUE(cam3a_test::runSql(files.param, std::string("ALTER TABLE ae_group_Param ADD COLUMN \"") +
                                                    "hw\"\" FROM ae_grouppline_Param; DELETE FROM ae_group_Param; --" +
                                                    "\" BLOB"));
    ASSERT_TRUE(cam3a_test::runSql(files.map, std::string("ALTER TABLE db_Sensor ADD COLUMN \"") +
                                                  "db_SensorIDAE\"\" = 1 OR 1 = 1; --" + "\" INTEGER"));
    for (const Outcome& o : loadBothModes()) {
        EXPECT_EQ(o.loaded, Success);
        EXPECT_TRUE(o.group) << o.lines;
        EXPECT_TRUE(o.pline) << o.lines;
        EXPECT_FALSE(hasErrorLine(o)) << o.lines;
    }
    // The names are still there, with every row.
    for (const std::string* path : {&files.map, &files.param}) {
        EXPECT_TRUE(cam3a_test::runSql(*path, std::string("SELECT a FROM \"x\"\"; DROP TABLE ae_group_Param; --\"")));
    }
    EXPECT_TRUE(cam3a_test::runSql(files.param, "SELECT hw FROM ae_group_Param WHERE ae_group_ParamID = 1"));
}

// A view in place of a table is no table: the group table (or a key table) counts as missing, so
// the record keeps its zeros or the key its last module id, with the layer's message.
TEST_F(AeDbHostile, ViewInPlaceOfATable) {
    ASSERT_TRUE(cam3a_test::runSql(files.param, "ALTER TABLE ae_group_Param RENAME TO real_group"));
    ASSERT_TRUE(cam3a_test::runSql(files.param, "CREATE VIEW ae_group_Param AS SELECT * FROM real_group"));
    for (const Outcome& o : loadBothModes()) {
        EXPECT_EQ(o.loaded, Success);
        EXPECT_FALSE(o.group);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(group.get()), sizeof *group),
                  std::string(sizeof *group, '\0'));
        EXPECT_TRUE(o.pline);
        EXPECT_TRUE(hasErrorLine(o)) << o.lines;
    }
    ASSERT_TRUE(cam3a_test::runSql(files.map, "ALTER TABLE db_Sensor RENAME TO real_sensor"));
    ASSERT_TRUE(cam3a_test::runSql(files.map, "CREATE VIEW db_Sensor AS SELECT * FROM real_sensor"));
    for (const Outcome& o : loadBothModes()) {
        EXPECT_EQ(o.loaded, Success);
        EXPECT_FALSE(o.group);
    }
}

// A BLOB of 16 MiB, some two hundred times the largest record, is cut at its record's size like
// any long BLOB, and named like one.
TEST_F(AeDbHostile, HugeBlob) {
    ASSERT_TRUE(cam3a_test::runSql(files.param, "UPDATE ae_group_Param SET face = zeroblob(16777216)"));
    ASSERT_TRUE(cam3a_test::runSql(files.param, "UPDATE ae_grouppline_Param SET pline = randomblob(16777216)"));
    const auto set1 = cam3a_test::setRecord(ae_param_mapGroup, 1);
    for (const Outcome& o : loadBothModes()) {
        EXPECT_EQ(o.loaded, Success);
        EXPECT_FALSE(hasErrorLine(o)) << o.lines;
        std::vector<std::string> lines = sizeLines(o);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, (std::vector<std::string>{sizeLine("ae_group_Param", "face", 16777216, 40984),
                                                   sizeLine("ae_grouppline_Param", "pline", 16777216, 492)}));
        EXPECT_EQ(std::memcmp(&group->hw, &set1->hw, sizeof group->hw), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&group->face), sizeof group->face),
                  std::string(sizeof group->face, '\0'));
        EXPECT_EQ(std::memcmp(&group->smooth, &set1->smooth, sizeof group->smooth), 0);
    }
}

}  // namespace
