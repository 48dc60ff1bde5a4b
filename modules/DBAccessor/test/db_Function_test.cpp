#include "db_Function.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "db_Types.h"
#include "share_log.h"
#include "share_test_util.h"

namespace {
// A scratch database built with plain SQL, opened through the parameter-database layer.
class ScratchDb {
public:
    ScratchDb(const std::string& name, const char* sql) : path_(scratchPath(name)) {
        std::remove(path_.c_str());
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        vaultrix::sqlhandle::allocate(&handle_, path_);
    }
    ~ScratchDb() {
        vaultrix::sqlhandle::deallocate(&handle_);
        std::remove(path_.c_str());
    }
    vaultrix::SQLHandle* handle() const { return handle_; }

private:
    std::string path_;
    vaultrix::SQLHandle* handle_ = nullptr;
};

struct KeyRecord {  // the shape of a parameter-map record: key ids, then parameter-set ids
    int32_t fields[15];
};
}  // namespace

TEST(DbFunction, RevisionAndVersion) {
    EXPECT_STREQ(db_getRevisionString(), "$Rev: 13513 $");
    const int32_t library = std::atoi(vaultrix::getVersion().c_str());
    EXPECT_EQ(db_getVersion(), std::max({13513, library, 13392}));
}

// Widening: each record is followed by zero bytes; a length that is not a whole number of
// records is refused with the error line on standard output and the bytes unchanged.
TEST(DbFunction, AdjustBinarySizeWidensWholeRecords) {
    struct Case { std::string binary; int32_t sizeSrc, sizeDst; int32_t result; std::string want; bool line; } cases[] = {
        {"ABCDEFGHIJKL", 4, 8, Success, std::string("ABCD\0\0\0\0EFGH\0\0\0\0IJKL\0\0\0\0", 24), false},
        {"ABCDEFGHIJ", 4, 8, LogicError, "ABCDEFGHIJ", true},
        {"ABCDEFGH", 4, 4, Success, "ABCDEFGH", false},
        {"ABCDEFGH", 8, 4, Success, "ABCDEFGH", false},
        {"ABCDEFGH", 0, 4, Success, "ABCDEFGH", false},
        {"", 4, 8, Success, "", false},
    };
    for (auto& c : cases) {
        StdoutCapture out;
        EXPECT_EQ(db_adjustBinarySize(c.binary, c.sizeSrc, c.sizeDst), c.result) << c.want;
        const std::string text = out.finish();
        EXPECT_EQ(c.binary, c.want);
        if (c.line) {
            EXPECT_EQ(text.rfind("[ERROR] db_adjustBinarySize()->(LogicError): ((share::size(binary)%sizeSrc)) in "
                                 "modules/DBAccessor/src/db_Function(", 0), 0u) << text;
        } else {
            EXPECT_EQ(text, "");
        }
    }
}

// A widened size that the string cannot hold is a logic error, not a wrapped (too small)
// allocation; reachable only where sizes are 32 bits.
TEST(DbFunction, AdjustBinarySizeRefusesAnOverflowingSize) {
    if (sizeof(size_t) > 4) GTEST_SKIP() << "needs a 32-bit size_t";
    std::string binary(70000, 'x');
    StdoutCapture out;
    EXPECT_EQ(db_adjustBinarySize(binary, 1, 70000), LogicError);
    EXPECT_EQ(binary.size(), 70000u);
}

// Records count from 1; an index outside 1..count gives the first record.
TEST(DbFunction, LoadDataFromBinaryPicksOneRecord) {
    const std::string binary = "AAAABBBBCCCC";
    struct Case { int32_t sizeSrc, sizeDst, index; ptrdiff_t offset; } cases[] = {
        {4, 4, 1, 0}, {4, 4, 2, 4}, {4, 4, 3, 8}, {4, 4, 4, 0}, {4, 4, 0, 0}, {4, 4, -1, 0},
        {2, 4, 3, 8},  // the larger of the two sizes is the record size
        {4, 6, 2, 6},  // 12 bytes are two 6-byte records
    };
    for (const auto& c : cases) {
        const char* record = static_cast<const char*>(db_loadDataFromBinary(binary, c.sizeSrc, c.sizeDst, c.index));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record - binary.data(), c.offset) << c.sizeSrc << " " << c.sizeDst << " " << c.index;
    }
}

TEST(DbFunction, LoadDataFromBinaryRefusals) {
    StdoutCapture out;
    EXPECT_EQ(db_loadDataFromBinary("", 4, 4, 1), nullptr);
    EXPECT_EQ(out.finish(), "");
    StdoutCapture zero;
    EXPECT_EQ(db_loadDataFromBinary("AAAA", 4, 0, 1), nullptr);
    EXPECT_EQ(zero.finish().rfind("[ERROR] db_loadDataFromBinary()->(LogicError): (sizeDst <= 0) in ", 0), 0u);
    StdoutCapture partial;
    EXPECT_EQ(db_loadDataFromBinary("AAAAB", 4, 4, 1), nullptr);
    EXPECT_EQ(partial.finish().rfind("[ERROR] db_loadDataFromBinary()->(LogicError): ((share::size(binary) % size)) in ", 0),
              0u);
}

// The rule-result cache splits a parameter-map record into its key ids and its parameter-set
// ids and writes them back.
TEST(DbFunction, KeyRecordSplitAndJoin) {
    KeyRecord record{};
    for (int i = 0; i < 15; ++i) record.fields[i] = 100 + i;
    std::vector<int32_t> keys{9}, values{9};
    db_paramMapCacheAdd(&record, 13, 2, keys, values);
    ASSERT_EQ(keys.size(), 13u);
    EXPECT_EQ(keys[0], 100);
    EXPECT_EQ(keys[12], 112);
    EXPECT_EQ(values, (std::vector<int32_t>{113, 114}));

    KeyRecord copy{};
    db_paramMapCacheCopy(&copy, 13, 2, keys, values);
    EXPECT_EQ(std::memcmp(&copy, &record, sizeof record), 0);
}

// Counts below 1 leave the vectors empty; counts reaching past the record or vectors shorter
// than their counts would read or write outside memory and change nothing.
TEST(DbFunction, KeyRecordRefusesCountsOutsideTheRecord) {
    KeyRecord record{};
    std::vector<int32_t> keys{1}, values{1};
    struct Case { int32_t a, b; } refused[] = {{0, 2}, {13, 0}, {-1, 2}, {14, 2}, {15, 1}, {INT32_MAX, INT32_MAX}};
    for (const auto& c : refused) {
        db_splitKeyRecord(&record, c.a, c.b, keys, values);
        EXPECT_TRUE(keys.empty() && values.empty()) << c.a << " " << c.b;
    }
    db_splitKeyRecord(static_cast<const KeyRecord*>(nullptr), 13, 2, keys, values);
    EXPECT_TRUE(keys.empty() && values.empty());

    const KeyRecord before = record;
    db_joinKeyRecord(&record, 13, 2, std::vector<int32_t>(12, 7), std::vector<int32_t>(2, 7));
    db_joinKeyRecord(&record, 13, 2, std::vector<int32_t>(13, 7), std::vector<int32_t>(1, 7));
    db_joinKeyRecord(&record, 13, 3, std::vector<int32_t>(13, 7), std::vector<int32_t>(3, 7));
    db_joinKeyRecord(&record, 13, 2, {}, std::vector<int32_t>(2, 7));
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
}

// "info_TableInfo" maps table names to id offsets; a later row of the same name wins, a text
// that is not a number reads 0, and an unlisted name gets 0.
TEST(DbFunction, IdOffsetsFromTableInfo) {
    ScratchDb db("offsets.db",
                 "CREATE TABLE info_TableInfo(tableName TEXT, idOffset INTEGER);"
                 "INSERT INTO info_TableInfo VALUES('db_Sensor', 100), ('db_App', 'x7'), ('db_Sensor', 200),"
                 " ('db_Flash', -5);");
    EXPECT_EQ(db_getIdOffsets(db.handle(), {"db_Sensor", "db_App", "db_Missing", "db_Flash"}),
              (std::vector<int32_t>{200, 0, 0, -5}));
    EXPECT_TRUE(db_getIdOffsets(db.handle(), {}).empty());
    EXPECT_TRUE(db_getIdOffsets(nullptr, {"db_Sensor"}).empty());
}

TEST(DbFunction, IdOffsetsWithoutTableInfoAreZero) {
    ScratchDb db("no_offsets.db", "CREATE TABLE db_Sensor(db_SensorID INTEGER);");
    EXPECT_EQ(db_getIdOffsets(db.handle(), {"db_Sensor", "db_App"}), (std::vector<int32_t>{0, 0}));
}

// Each key takes one existing row id per table, 0 for a table without rows.
TEST(DbFunction, RandomKeysDrawExistingIds) {
    ScratchDb db("random.db",
                 "CREATE TABLE db_Sensor(v INTEGER); CREATE TABLE db_App(v INTEGER);"
                 "INSERT INTO db_Sensor(rowid, v) VALUES(3, 0), (8, 0), (21, 0);");
    const auto keys = db_getRandomKey(db.handle(), {"db_Sensor", "db_App"}, 50);
    ASSERT_EQ(keys.size(), 50u);
    std::set<int32_t> drawn;
    for (const auto& key : keys) {
        ASSERT_EQ(key.size(), 2u);
        EXPECT_TRUE(key[0] == 3 || key[0] == 8 || key[0] == 21) << key[0];
        EXPECT_EQ(key[1], 0);
        drawn.insert(key[0]);
    }
    EXPECT_GT(drawn.size(), 1u);  // 50 draws of 3 ids: all equal only with odds of 3^-49
    EXPECT_TRUE(db_getRandomKey(db.handle(), {"db_Sensor"}, 0).empty());
    EXPECT_TRUE(db_getRandomKey(nullptr, {"db_Sensor"}, 3).empty());
}

TEST(DbFunction, ReadVersionLogsTheRowsVersion) {
    ScratchDb db("version.db",
                 "CREATE TABLE info_Version(id INTEGER, Version TEXT);"
                 "INSERT INTO info_Version VALUES(1, 'v2.7'), (2, '');");
    struct Case { const char* id; const char* prefix; const char* want; } cases[] = {
        {"1", "[AE]", "[AE] VersionLib 13513 VersionBin v2.7\n"},
        {"2", "[AE]", "[AE] VersionLib 13513 VersionBin Unknown\n"},
        {"9", "", "[ERROR][DBAccessor] VersionLib 13513 VersionBin Unknown\n"},
    };
    for (const auto& c : cases) {
        std::string prefix = c.prefix;
        StdoutCapture out;
        db_readVersion(db.handle(), "info_Version", {{"id", c.id}}, {{"id", "INTEGER"}, {"Version", "TEXT"}}, prefix);
        EXPECT_EQ(out.finish(), c.want);
        if (!*c.prefix) {
            EXPECT_EQ(prefix, "[ERROR][DBAccessor]");
        }
    }
}
