// Column bindings: which bound columns a table has, and fields to texts and back.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "tuning_db.h"

namespace {

namespace sqlhandle = vaultrix::sqlhandle;
using ColumnInfo = vaultrix_test::TuningDbTest;

// An int field bound as its decimal text.
vaultrix::Pointer intBinding(int32_t* field) {
    return vaultrix::Pointer([field](const std::string& text) { *field = std::atoi(text.c_str()); },
                             [field](std::string& text) { text = std::to_string(*field); });
}

// A record bound as its raw bytes; a shorter text fills the front and leaves the rest.
template <size_t N>
vaultrix::Pointer bytesBinding(char (*field)[N]) {
    return vaultrix::Pointer(
        [field](const std::string& text) { std::memcpy(*field, text.data(), std::min(N, text.size())); },
        [field](std::string& text) { text.assign(*field, N); });
}

// Column information answers from the schema read at open: the table's columns with their
// declared types, and each condition or binding column the table lacks, once, in name order.
TEST_F(ColumnInfo, ListsTypesAndMissingColumns) {
    struct Case {
        const char* table;
        vaultrix::Condition condition;
        std::vector<std::string> bound;
        int32_t wantCode;
        vaultrix::ColumnInfo wantInfo;
        vaultrix::ColumnList wantMissing;
    } cases[] = {
        {"db_Sensor", {{"db_SensorID", "1"}}, {"db_SensorIDAE"}, 0,
         {{"db_SensorID", "INTEGER"}, {"db_SensorIDAE", "INTEGER"}}, {}},
        {"db_Sensor", {{"db_SensorID", "1"}, {"nope", "1"}}, {"zzz", "nope", "db_SensorIDAE", "AAA"}, 0,
         {{"db_SensorID", "INTEGER"}, {"db_SensorIDAE", "INTEGER"}}, {"AAA", "nope", "zzz"}},
        {"value_Kinds", {}, {"n", "b"}, 0,
         {{"id", "INTEGER"}, {"i", "INTEGER"}, {"r", "REAL"}, {"t", "TEXT"}, {"b", "BLOB"}, {"n", ""}}, {}},
        {"DB_SENSOR", {{"DB_SENSORID", "1"}}, {}, 0,
         {{"db_SensorID", "INTEGER"}, {"db_SensorIDAE", "INTEGER"}}, {}},
        {"nosuch_Table", {{"db_SensorID", "1"}}, {"db_SensorIDAE"}, vaultrix::kErrNoSuchTable, {},
         {"db_SensorID", "db_SensorIDAE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        vaultrix::ColumnMap bindings;
        for (const std::string& name : c.bound) bindings[name] = vaultrix::Pointer();
        vaultrix::ColumnInfo info{{"stale", "X"}};
        vaultrix::ColumnList missing{"stale"};
        EXPECT_EQ(vaultrix::updateColumnInfo(h, c.table, c.condition, bindings, info, missing), c.wantCode);
        EXPECT_EQ(sqlhandle::getErrCode(h), c.wantCode);
        EXPECT_EQ(info, c.wantInfo);
        EXPECT_EQ(missing, c.wantMissing);
    }
}

// A lookup as the accessors make it: columns the table lacks leave the condition and the
// bindings, and their fields keep their values; the others are read through their bindings.
TEST_F(ColumnInfo, LookupThroughBindingsKeepsMissingFields) {

    struct GroupRow {
        int32_t id;
        int32_t size;
        int32_t absent;
        char group[vaultrix_test::kGroupSize];
    };
    vaultrix::DataHandle<GroupRow> table;
    table.row->absent = 77;
    table.columnMap["groupSize"] = intBinding(&table.row->size);
    table.columnMap["notInTable"] = intBinding(&table.row->absent);
    table.columnMap["group"] = bytesBinding(&table.row->group);
    vaultrix::Condition condition{{"ae_group_ParamID", "1"}, {"alsoNotInTable", "5"}};

    ASSERT_EQ(vaultrix::updateColumnInfo(h, "ae_group_Param", condition, table.columnMap,
                                         table.columnInfo, table.missingColumns), 0);
    EXPECT_EQ(table.missingColumns, (vaultrix::ColumnList{"alsoNotInTable", "notInTable"}));
    vaultrix::eraseColumnsMissing(table.missingColumns, condition, table.columnMap);
    EXPECT_EQ(condition, (vaultrix::Condition{{"ae_group_ParamID", "1"}}));
    EXPECT_EQ(table.columnMap.count("notInTable"), 0u);
    EXPECT_EQ(table.columnMap.size(), 2u);

    vaultrix::TextMap texts;
    vaultrix::savePtrToMap(table.columnMap, texts, table.saveHook);
    ASSERT_EQ(sqlhandle::select(h, "ae_group_Param", condition, texts, table.columnInfo), 0);
    vaultrix::loadPtrFromMap(texts, table.columnMap, table.loadHook);
    EXPECT_EQ(table.row->size, 40984);
    EXPECT_EQ(table.row->absent, 77);
    const std::string want = cam3a_test::bytePattern(vaultrix_test::kGroupSize, vaultrix_test::kGroupSeed);
    EXPECT_EQ(0, std::memcmp(table.row->group, want.data(), want.size()));

    // No row: the texts the fields were saved to come back, so the record keeps its content.
    table.row->size = 5;
    texts.clear();
    vaultrix::savePtrToMap(table.columnMap, texts, table.saveHook);
    EXPECT_EQ(sqlhandle::select(h, "ae_group_Param", {{"ae_group_ParamID", "9"}}, texts,
                                table.columnInfo), vaultrix::kErrNoRow);
    vaultrix::loadPtrFromMap(texts, table.columnMap, table.loadHook);
    EXPECT_EQ(table.row->size, 5);
    EXPECT_EQ(0, std::memcmp(table.row->group, want.data(), want.size()));
}

// selectInto reads a row straight into its bindings: a BLOB into a record binding fills the
// front of the record (a longer value is cut at the record's size, an empty or NULL one changes
// nothing, the bytes past a shorter one keep theirs); a value that is no BLOB reaches a record
// as its text; other bindings read texts. No row, or a column the table lacks, writes nothing.
// The size notice hears of each value read whose size is not the record's, after the copy.
TEST_F(ColumnInfo, SelectIntoCopiesBlobsStraightIntoRecords) {
    struct Case {
        const char* id;
        int32_t code;
        std::string want;  // the 4-byte record after the lookup, starting from "____"
        int32_t wantId;
        std::string notices;  // what the size notice heard: "<stored>/<size>" per value
    } cases[] = {
        {"1", 0, std::string("a\0b_", 4), 1, std::string("3/4 a\0b_;", 9)},  // 3-byte BLOB: the last byte keeps its value
        {"2", 0, "____", 2, "0/4 ____;"},                      // empty BLOB
        {"3", 0, "____", 3, "0/4 ____;"},                      // NULL
        {"9", vaultrix::kErrNoRow, "____", 123, ""},           // no row: nothing written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        char record[4];
        std::memcpy(record, "____", 4);
        int32_t id = 123;
        std::string notices;
        vaultrix::ColumnMap columns;
        columns["b"] = vaultrix::Pointer::record(record, sizeof record, [&](size_t stored, size_t size) {
            notices += std::to_string(stored) + "/" + std::to_string(size) + " " + std::string(record, 4) + ";";
        });
        columns["id"] = intBinding(&id);
        EXPECT_EQ(sqlhandle::selectInto(h, "value_Kinds", {{"id", c.id}}, columns), c.code);
        EXPECT_EQ(sqlhandle::getErrCode(h), c.code);
        EXPECT_EQ(std::string(record, 4), c.want);
        EXPECT_EQ(id, c.wantId);
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(columns["b"].recordSize(), 4u);
        EXPECT_EQ(columns["id"].recordSize(), 0u);
    }
    // A value of the record's own size is not noticed, read from a text or from bytes.
    char exact[3];
    int heard = 0;
    const vaultrix::Pointer p = vaultrix::Pointer::record(exact, sizeof exact, [&](size_t, size_t) { ++heard; });
    p.read("xyz");
    p.readBytes("uvw", 3);
    EXPECT_EQ(std::string(exact, 3), "uvw");
    EXPECT_EQ(heard, 0);
    p.read("toolong");
    EXPECT_EQ(std::string(exact, 3), "too");
    EXPECT_EQ(heard, 1);

    // A longer BLOB is cut at the record's size; a text value reaches the record as its text.
    const std::string want = cam3a_test::bytePattern(vaultrix_test::kGroupSize, vaultrix_test::kGroupSeed);
    char small[16];
    char version[8];
    std::memset(version, '_', sizeof version);
    vaultrix::ColumnMap group;
    group["group"] = vaultrix::Pointer::record(small, sizeof small);
    group["Version"] = vaultrix::Pointer::record(version, sizeof version);
    ASSERT_EQ(sqlhandle::selectInto(h, "ae_group_Param", {{"ae_group_ParamID", "1"}}, group), 0);
    EXPECT_EQ(0, std::memcmp(small, want.data(), sizeof small));
    EXPECT_EQ(std::string(version, 8), "13513___");

    // A column the table lacks is refused before the query, like select.
    group["nope"] = vaultrix::Pointer::record(small, sizeof small);
    std::memset(small, 0, sizeof small);
    EXPECT_EQ(sqlhandle::selectInto(h, "ae_group_Param", {{"ae_group_ParamID", "1"}}, group),
              vaultrix::kErrNoSuchColumn);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(sqlhandle::selectInto(nullptr, "ae_group_Param", {}, group), vaultrix::kErrNotOpen);
}

// Saving renders every binding, then hands (column, text) to the hook, which may rewrite it;
// an empty binding keeps the text it finds.
TEST(PointerMap, SaveRunsHookAfterWriter) {
    int32_t a = 12;
    int32_t b = -4;
    const vaultrix::ColumnMap bindings{{"a", intBinding(&a)}, {"b", intBinding(&b)}, {"e", vaultrix::Pointer()}};
    struct Case {
        const char* label;
        vaultrix::TextHook hook;
        vaultrix::TextMap want;
    } cases[] = {
        {"no hook", nullptr, {{"a", "12"}, {"b", "-4"}, {"e", "kept"}, {"other", "x"}}},
        {"hook", [](const std::string& column, std::string& text) { text = column + ":" + text; },
         {{"a", "a:12"}, {"b", "b:-4"}, {"e", "e:kept"}, {"other", "x"}}},
    };
    for (const Case& c : cases) {
        vaultrix::TextMap texts{{"a", "old"}, {"e", "kept"}, {"other", "x"}};
        vaultrix::savePtrToMap(bindings, texts, c.hook);
        EXPECT_EQ(texts, c.want) << c.label;
    }
}

// Loading reads each binding whose column has a text; the hook sees a copy first, so the
// caller's texts stay as the query left them; columns without a binding are ignored.
TEST(PointerMap, LoadRunsHookOnCopyBeforeReader) {
    struct Case {
        const char* label;
        vaultrix::TextHook hook;
        int32_t wantA;
        int32_t wantB;
    } cases[] = {
        {"no hook", nullptr, 7, 99},
        {"hook", [](const std::string& column, std::string& text) { if (column == "a") text += "0"; }, 70, 99},
    };
    for (const Case& c : cases) {
        int32_t a = 1;
        int32_t b = 99;
        const vaultrix::ColumnMap bindings{{"a", intBinding(&a)}, {"b", intBinding(&b)}, {"e", vaultrix::Pointer()}};
        const vaultrix::TextMap texts{{"a", "7"}, {"e", "3"}, {"unbound", "5"}};
        vaultrix::loadPtrFromMap(texts, bindings, c.hook);
        EXPECT_EQ(a, c.wantA) << c.label;
        EXPECT_EQ(b, c.wantB) << c.label;
        EXPECT_EQ(texts, (vaultrix::TextMap{{"a", "7"}, {"e", "3"}, {"unbound", "5"}})) << c.label;
    }
}

// A converter or hook that throws does not carry its exception out of the layer.
TEST(PointerMap, ThrowingConvertersStayInside) {
    const vaultrix::Pointer throwing([](const std::string&) { throw std::runtime_error("read"); },
                                     [](std::string&) { throw std::runtime_error("write"); });
    const vaultrix::ColumnMap bindings{{"a", throwing}};
    vaultrix::TextMap texts{{"a", "1"}};
    EXPECT_NO_THROW(vaultrix::savePtrToMap(bindings, texts, nullptr));
    EXPECT_NO_THROW(vaultrix::loadPtrFromMap(texts, bindings, nullptr));
    const vaultrix::TextHook hook = [](const std::string&, std::string&) { throw std::runtime_error("hook"); };
    EXPECT_NO_THROW(vaultrix::savePtrToMap({{"b", vaultrix::Pointer()}}, texts, hook));
    EXPECT_NO_THROW(vaultrix::loadPtrFromMap(texts, bindings, hook));
}

// A new table handle: a zeroed row at a fixed address, no cache limit, nothing latched yet.
TEST(DataHandle, StartsZeroedWithoutLimit) {
    struct Row {
        int32_t id;
        char bytes[64];
    };
    vaultrix::DataHandle<Row> table;
    ASSERT_NE(table.row, nullptr);
    EXPECT_EQ(table.row->id, 0);
    EXPECT_EQ(std::string(table.row->bytes, 64), std::string(64, '\0'));
    EXPECT_EQ(table.cacheLimit, -1);
    EXPECT_FALSE(table.tableLatched);
    EXPECT_FALSE(table.tableUsable);
    EXPECT_TRUE(table.tablePresent);
    EXPECT_TRUE(table.rowCache.empty() && table.lastCondition.empty() && table.columnMap.empty());
    EXPECT_FALSE(table.saveHook || table.loadHook);
}

}  // namespace
