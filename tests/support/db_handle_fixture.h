// Tuning databases for the tests of a module's database handle, built with plain SQL, the same
// way for every module: the module describes its map-database tables and its group records, and
// gets the two files.
//
// Map database: each key table maps key id k to module id 10k (k = 1..3); a parameter-map row per
// module key given; optionally the rule table. Parameter database: one table per group record,
// with a row per set id whose BLOBs are byte patterns seeded by the column, the set id and a
// version, so that a record tells which set (and which edit of it) it holds.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db_fixture.h"
#include "vaultrix/vaultrix.h"

namespace cam3a_test {

// The map-database tables of one module.
struct MapLayout {
    std::vector<std::string> keyTables;   // in key order; the module column is <table>ID<suffix>
    std::string suffix;                   // "AE", "AWB", "AF"
    std::vector<std::string> keyColumns;  // the parameter map's key columns, in key order
    std::string paramMap;                 // the parameter-map table ("ae_ParamMap")
    std::string creator;                  // the rule table ("ae_ParamMapCreator")
    std::vector<std::string> idColumns;   // the parameter-set id columns, in record order
};

// One parameter-map row: a module id per key column, then the parameter-set ids.
struct MapRow {
    std::vector<int32_t> moduleIds;
    std::vector<int32_t> ids;
};

// One rule: per key field its id set as the table holds it ({field index, "20 30"}; others ""),
// then the parameter-set ids. Rows go in as given, so equal rule ids may repeat.
struct RuleRow {
    int32_t id;
    std::vector<std::pair<int, std::string>> sets;
    std::vector<int32_t> ids;
};

// Creates the map database `path`: key tables, the parameter map with `rows` (row i has id i+1)
// and, when `rules` is given, the rule table with them.
::testing::AssertionResult createMapDatabase(const std::string& path, const MapLayout& layout,
                                             const std::vector<MapRow>& rows,
                                             const std::vector<RuleRow>* rules = nullptr);

// A group table's BLOB columns: name and size in bytes.
using BlobColumns = std::vector<std::pair<std::string, size_t>>;

// The BLOB that column `column` of set `id` holds; `version` changes it as an edit would.
std::string setBlob(const std::string& column, size_t size, int32_t id, unsigned version = 0);

// Adds table `table` (id column <table>ID, "Version", the BLOB columns) with a row per set id to
// the existing database `path`.
::testing::AssertionResult createGroupTable(const std::string& path, const std::string& table,
                                            const BlobColumns& columns, const std::vector<int32_t>& ids);

// Rewrites one BLOB of a stored set to `version` through a connection of its own.
::testing::AssertionResult changeSetBlob(const std::string& path, const std::string& table,
                                         const std::string& column, size_t size, int32_t id,
                                         unsigned version);

// The BLOB columns a group record's glue binds, with the sizes of the members they address.
template <class R>
BlobColumns boundColumns(void (*bind)(R*, vaultrix::ColumnMap&)) {
    auto record = std::make_unique<R>();
    vaultrix::ColumnMap bindings;
    bind(record.get(), bindings);
    BlobColumns columns;
    for (const auto& entry : bindings) {
        std::string text;
        entry.second.write(text);
        columns.emplace_back(entry.first, text.size());
    }
    return columns;
}

// Set `id` as the glue reads it from the stored BLOBs, column `changed` at BLOB version `version`.
template <class R>
std::unique_ptr<R> setRecord(void (*bind)(R*, vaultrix::ColumnMap&), int32_t id,
                             const std::string& changed = std::string(), unsigned version = 0) {
    auto record = std::make_unique<R>();
    vaultrix::ColumnMap bindings;
    bind(record.get(), bindings);
    for (const auto& entry : bindings) {
        std::string text;
        entry.second.write(text);
        entry.second.read(setBlob(entry.first, text.size(), id, entry.first == changed ? version : 0));
    }
    return record;
}

// Stores `record` as set `id` of group table `table` (which must hold that set): every BLOB column
// the glue binds takes the bytes of the member it addresses, as a tuning tool writes them.
template <class R>
::testing::AssertionResult storeSetRecord(const std::string& path, const std::string& table,
                                          void (*bind)(R*, vaultrix::ColumnMap&), int32_t id, const R& record) {
    auto copy = std::make_unique<R>(record);
    vaultrix::ColumnMap bindings;
    bind(copy.get(), bindings);
    for (const auto& entry : bindings) {
        std::string bytes;
        entry.second.write(bytes);
        const auto stored = runSql(path, "UPDATE \"" + table + "\" SET \"" + entry.first + "\" = ?1 WHERE \"" + table + "ID\" = ?2",
                                   {SqlValue::blob(bytes), SqlValue::integer(id)});
        if (!stored) return stored;
    }
    return ::testing::AssertionSuccess();
}

// What a handle's connection is: none, open, or closed (made, but its file no longer open).
enum class Connection { None, Open, Closed };
Connection connectionState(vaultrix::SQLHandle* sql);

}  // namespace cam3a_test
