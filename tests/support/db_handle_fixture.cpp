/*
 * Builds SQLite databases from layouts that the caller describes, and reports whether a database
 * handle still answers queries. Table definitions are assembled as SQL text, while most rows go
 * through bound values. The map database must be created before a group table is added to the same
 * path, or the path must already hold another database. Stored BLOBs and later edits both draw
 * their bytes from one deterministic function, so a test can recompute what a row should hold.
 */
#include "db_handle_fixture.h"

#include "db_fixture.h"

namespace cam3a_test {

namespace {

// A seed per column, so that equal sets differ between columns too.
unsigned columnSeed(const std::string& column) {
    // Multiplying before each addition makes the order of letters count: "ab" gives 97 * 3 + 98 =
    // 389, "ba" gives 98 * 3 + 97 = 391. The cast keeps the result the same whether char is signed
    // or not.
    unsigned seed = 0;
    for (const char c : column) seed = seed * 3 + static_cast<unsigned char>(c);
    return seed;
}

// Only the table name is quoted here. Column declarations go in as given, so a caller whose column
// name is an SQL keyword must quote it first.
std::string createTableSql(const std::string& table, const std::vector<std::string>& columns) {
    std::string sql = "CREATE TABLE \"" + table + "\" (";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
    return sql + ")";
}

}  // namespace

::testing::AssertionResult createMapDatabase(const std::string& path, const MapLayout& layout,
                                             const std::vector<MapRow>& rows,
                                             const std::vector<RuleRow>* rules) {
    std::vector<std::string> statements;
    for (const std::string& table : layout.keyTables) {
        statements.push_back(createTableSql(table, {table + "ID INTEGER", table + "ID" + layout.suffix + " INTEGER"}));
        // The INSERT names no columns, so it relies on the declaration order above: key id first,
        // then module id.
        for (int k = 1; k <= 3; ++k) {
            statements.push_back("INSERT INTO \"" + table + "\" VALUES (" + std::to_string(k) + ", " +
                                 std::to_string(10 * k) + ")");
        }
    }
    std::vector<std::string> mapColumns = {layout.paramMap + "ID INTEGER"};
    for (const std::string& column : layout.keyColumns) mapColumns.push_back(column + " INTEGER");
    for (const std::string& column : layout.idColumns) mapColumns.push_back(column + " INTEGER");
    statements.push_back(createTableSql(layout.paramMap, mapColumns));
    // Key columns are TEXT here, unlike the map's INTEGER ones, because a rule holds a list such
    // as "20 30" in one field.
    if (rules) {
        std::vector<std::string> ruleColumns = {layout.creator + "ID INTEGER"};
        for (const std::string& column : layout.keyColumns) ruleColumns.push_back(column + " TEXT");
        for (const std::string& column : layout.idColumns) ruleColumns.push_back(column + " INTEGER");
        statements.push_back(createTableSql(layout.creator, ruleColumns));
    }
    const auto created = createDatabase(path, statements);
    if (!created) return created;

    const size_t nKeys = layout.keyColumns.size();
    const size_t nIds = layout.idColumns.size();
    std::vector<Row> mapRows;
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row = {{layout.paramMap + "ID", SqlValue::integer(static_cast<int64_t>(r + 1))}};
        // at() throws when a row has fewer values than the layout has columns; surplus values are
        // ignored.
        for (size_t k = 0; k < nKeys; ++k) row.push_back({layout.keyColumns[k], SqlValue::integer(rows[r].moduleIds.at(k))});
        for (size_t i = 0; i < nIds; ++i) row.push_back({layout.idColumns[i], SqlValue::integer(rows[r].ids.at(i))});
        mapRows.push_back(std::move(row));
    }
    auto inserted = insertRows(path, layout.paramMap, mapRows);
    if (!inserted || !rules) return inserted;

    std::vector<Row> ruleRows;
    for (const RuleRow& rule : *rules) {
        // Fields the rule does not mention stay empty strings and are stored as empty text, not
        // NULL. If a field index repeats, the last entry wins; one outside the key columns throws.
        std::vector<std::string> sets(nKeys);
        for (const auto& s : rule.sets) sets.at(static_cast<size_t>(s.first)) = s.second;
        Row row = {{layout.creator + "ID", SqlValue::integer(rule.id)}};
        for (size_t k = 0; k < nKeys; ++k) row.push_back({layout.keyColumns[k], SqlValue::text(sets[k])});
        for (size_t i = 0; i < nIds; ++i) row.push_back({layout.idColumns[i], SqlValue::integer(rule.ids.at(i))});
        ruleRows.push_back(std::move(row));
    }
    return insertRows(path, layout.creator, ruleRows);
}

std::string setBlob(const std::string& column, size_t size, int32_t id, unsigned version) {
    // Set 2 at version 1 adds 74 + 11 = 85 to the column's seed. Unsigned arithmetic lets large
    // sums wrap harmlessly.
    return bytePattern(size, static_cast<unsigned>(id) * 37u + version * 11u + columnSeed(column));
}

::testing::AssertionResult createGroupTable(const std::string& path, const std::string& table,
                                            const BlobColumns& columns, const std::vector<int32_t>& ids) {
    std::vector<std::string> declared = {table + "ID INTEGER", "Version INTEGER"};
    // Quoted for names such as "group"; the rows below pass the bare name.
    for (const auto& column : columns) declared.push_back("\"" + column.first + "\" BLOB");
    const auto created = runSql(path, createTableSql(table, declared));
    if (!created) return created;
    std::vector<Row> rows;
    for (const int32_t id : ids) {
        // This Version column is 1 in every row and is separate from setBlob's version, which is 0
        // here.
        Row row = {{table + "ID", SqlValue::integer(id)}, {"Version", SqlValue::integer(1)}};
        for (const auto& column : columns) {
            row.push_back({column.first, SqlValue::blob(setBlob(column.first, column.second, id))});
        }
        rows.push_back(std::move(row));
    }
    return insertRows(path, table, rows);
}

::testing::AssertionResult changeSetBlob(const std::string& path, const std::string& table,
                                         const std::string& column, size_t size, int32_t id,
                                         unsigned version) {
    // Names cannot be bound as parameters, so they are quoted into the text. The Version column
    // keeps its value.
    return runSql(path, "UPDATE \"" + table + "\" SET \"" + column + "\" = ?1 WHERE \"" + table + "ID\" = ?2",
                  {SqlValue::blob(setBlob(column, size, id, version)), SqlValue::integer(id)});
}

Connection connectionState(vaultrix::SQLHandle* sql) {
    if (!sql) return Connection::None;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
    // SELECT 1 needs no table, so the probe works on any database; every nonzero result counts as
    // closed.
    return vaultrix::sqlhandle::execute(sql, "SELECT 1", names, rows) == 0 ? Connection::Open : Connection::Closed;
}

}  // namespace cam3a_test
