/*
 * Builds the sample tuning database that the tests open and query. Plain SQL first makes the
 * tables and the simple rows; bound values then add the rows with BLOBs, zero bytes and extreme
 * numbers. The tests expect these exact rows: db_Sensor goes in as 2, 1, -3 but must be read as
 * -3, 1, 2, and the descending index on ae_Dup offers "b" before "a" for k = 1, though "a" has the
 * lower rowid.
 */
#include "tuning_db.h"

namespace vaultrix_test {

using cam3a_test::SqlValue;

::testing::AssertionResult makeTuningDb(const std::string& path) {
    ::testing::AssertionResult made = cam3a_test::createDatabase(path, {
        "CREATE TABLE db_Sensor (db_SensorID INTEGER PRIMARY KEY, db_SensorIDAE INTEGER)",
        "CREATE TABLE ae_group_Param (ae_group_ParamID INTEGER PRIMARY KEY, Version TEXT,"
        " \"group\" BLOB, groupSize INTEGER)",
        "CREATE TABLE value_Kinds (id INTEGER PRIMARY KEY, i INTEGER, r REAL, t TEXT, b BLOB, n)",
        "CREATE TABLE ae_Dup (k INTEGER, v TEXT)",
        "CREATE INDEX ae_Dup_kv ON ae_Dup (k, v DESC)",
        "CREATE TABLE \"we\"\"ird\" (\"co\"\"l\" INTEGER, x TEXT)",
        "CREATE TABLE info_TableInfo (tableName TEXT, idOffset INTEGER)",
        "CREATE TABLE empty_Table (id INTEGER PRIMARY KEY, v TEXT)",
        "CREATE TABLE no_Rowid (k INTEGER PRIMARY KEY, v TEXT) WITHOUT ROWID",
        "INSERT INTO db_Sensor VALUES (2, 20), (1, 10), (-3, 30)",
        "INSERT INTO ae_Dup VALUES (1, 'a'), (1, 'b'), (2, 'c')",
        "INSERT INTO \"we\"\"ird\" VALUES (7, 'seven')",
        "INSERT INTO info_TableInfo VALUES ('db_Sensor', 100), ('db_App', 200)",
        "INSERT INTO no_Rowid VALUES (1, 'one')",
    });
    // The inserts need the tables made above, so the first failure is returned with its own
    // message.
    if (!made) return made;
    made = cam3a_test::insertRows(path, "ae_group_Param", {{
        {"ae_group_ParamID", SqlValue::integer(1)},
        {"Version", SqlValue::text("13513")},
        {"group", SqlValue::blob(cam3a_test::bytePattern(kGroupSize, kGroupSeed))},
        {"groupSize", SqlValue::integer(static_cast<int64_t>(kGroupSize))},
    }});
    if (!made) return made;
    // Column n has no declared type, so SQLite stores "0012" as text; an INTEGER column would turn
    // it into 12. 2.5 and -0.125 are exact in binary, so their texts are too.
    return cam3a_test::insertRows(path, "value_Kinds", {
        {{"id", SqlValue::integer(1)}, {"i", SqlValue::integer(42)}, {"r", SqlValue::real(2.5)},
         {"t", SqlValue::text("plain")}, {"b", SqlValue::blob(std::string("a\0b", 3))},
         {"n", SqlValue::null()}},
        {{"id", SqlValue::integer(2)}, {"i", SqlValue::integer(INT64_MIN)}, {"r", SqlValue::null()},
         {"t", SqlValue::text(std::string("x\0y", 3))}, {"b", SqlValue::blob("")},
         {"n", SqlValue::integer(7)}},
        {{"id", SqlValue::integer(3)}, {"i", SqlValue::integer(INT64_MAX)}, {"r", SqlValue::real(-0.125)},
         {"t", SqlValue::text("")}, {"b", SqlValue::null()}, {"n", SqlValue::text("0012")}},
    });
}

}  // namespace vaultrix_test
