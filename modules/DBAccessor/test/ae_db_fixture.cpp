/*
 * Builds the SQLite databases the auto-exposure tests read and works out the records a load must
 * give. Both sides get their bytes from blob(), which depends only on column, size, id and
 * version: createGroupTable stores them, and setRecord passes them through the same glue to make
 * the record that holdsGroup and holdsPline compare with. createMap and createParam each create a
 * file, which the change functions then edit. Capture is separate: it diverts standard output to a
 * temporary file while it lives, so that tests can check printed lines.
 */
#include "ae_db_fixture.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ae_db_test {

namespace {

using cam3a_test::Row;
using cam3a_test::SqlValue;

// The BLOB columns of a group record as its glue binds them: name and sub-record size.
template <class R>
std::vector<std::pair<std::string, size_t>> columnsOf(void (*bind)(R*, vaultrix::ColumnMap&)) {
    // The bindings refer to this record, so it has to live as long as they are used.
    auto record = std::make_unique<R>();
    vaultrix::ColumnMap bindings;
    bind(record.get(), bindings);
    std::vector<std::pair<std::string, size_t>> columns;
    for (const auto& entry : bindings) {
        std::string text;
        // Writing a binding renders its whole sub-record, so the text's length is the column's
        // size and no size table is needed here.
        entry.second.write(text);
        columns.emplace_back(entry.first, text.size());
    }
    return columns;
}

// Set `id` as the glue reads it from the stored BLOBs; `changed` holds BLOB version `version`.
template <class R>
std::unique_ptr<R> setRecord(void (*bind)(R*, vaultrix::ColumnMap&), int32_t id, const char* changed,
                             unsigned version) {
    auto record = std::make_unique<R>();
    vaultrix::ColumnMap bindings;
    bind(record.get(), bindings);
    for (const auto& entry : bindings) {
        std::string text;
        entry.second.write(text);
        // One column at most takes `version`, as the change functions rewrite a single column; the
        // others stay at version 0.
        const bool edited = entry.first == changed;
        entry.second.read(blob(entry.first.c_str(), text.size(), id, edited ? version : 0));
    }
    return record;
}

// A seed per column, so that equal sets differ between columns too.
unsigned columnSeed(const char* column) {
    unsigned seed = 0;
    // Multiplying by 3 makes the order of the letters count: "hw" gives 104 * 3 + 119 = 431. The
    // cast keeps the result the same whether char is signed or not.
    for (const char* c = column; *c; ++c) seed = seed * 3 + static_cast<unsigned char>(*c);
    return seed;
}

std::string createTableSql(const std::string& table, const std::vector<std::string>& columns) {
    std::string sql = "CREATE TABLE \"" + table + "\" (";
    // Columns go in as given, type included, so a caller quotes a name itself: "t" with "a" and
    // "b" ends in (a, b).
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
    return sql + ")";
}

template <class R>
::testing::AssertionResult createGroupTable(const std::string& path, const std::string& table,
                                            void (*bind)(R*, vaultrix::ColumnMap&),
                                            const std::vector<int32_t>& ids) {
    const auto layout = columnsOf(bind);
    std::vector<std::string> columns = {table + "ID INTEGER", "Version INTEGER"};
    for (const auto& column : layout) columns.push_back("\"" + column.first + "\" BLOB");
    const auto created = cam3a_test::runSql(path, createTableSql(table, columns));
    if (!created) return created;
    std::vector<Row> rows;
    for (const int32_t id : ids) {
        Row row = {{table + "ID", SqlValue::integer(id)}, {"Version", SqlValue::integer(1)}};
        for (const auto& column : layout) {
            // Stored at the full sub-record size, the length setRecord uses too; another length
            // here would break the comparison.
            row.push_back({column.first, SqlValue::blob(blob(column.first.c_str(), column.second, id))});
        }
        rows.push_back(std::move(row));
    }
    return cam3a_test::insertRows(path, table, rows);
}

}  // namespace

config::ae_ParamMap key(std::initializer_list<std::pair<int, int32_t>> changes) {
    config::ae_ParamMap k{};
    // Every key id is 1 unless changed, while the two parameter-set ids keep the 0 of the
    // initialisation. Each change is a position in ae_db_keyFields, which is not range-checked,
    // and a value.
    for (const auto field : ae_db_keyFields) k.*field = 1;
    for (const auto& c : changes) k.*ae_db_keyFields[c.first] = c.second;
    return k;
}

std::vector<int32_t> modules(std::initializer_list<std::pair<int, int32_t>> changes) {
    // 10 is the module id that createMap gives key id 1, so modules() is the map row that key()
    // selects.
    std::vector<int32_t> ids(ae_db_kNumOfKeys, 10);
    for (const auto& c : changes) ids[static_cast<size_t>(c.first)] = c.second;
    return ids;
}

::testing::AssertionResult createMap(const std::string& path, const std::vector<MapRow>& rows,
                                     const std::vector<Rule>* rules) {
    std::vector<std::string> statements;
    for (const std::string& table : ae_db_keyTableList) {
        statements.push_back(createTableSql(table, {table + "ID INTEGER", table + "IDAE INTEGER"}));
        // Key id k has module id 10 * k in each key table: key({{0, 2}}) therefore looks for
        // module 20 in the first column and 10 in the others.
        for (int k = 1; k <= 3; ++k) {
            statements.push_back("INSERT INTO \"" + table + "\" VALUES (" + std::to_string(k) + ", " +
                                 std::to_string(10 * k) + ")");
        }
    }
    std::vector<std::string> mapColumns = {"ae_ParamMapID INTEGER"};
    for (const char* column : ae_db_keyColumns) mapColumns.push_back(std::string(column) + " INTEGER");
    mapColumns.push_back("ae_group_ParamID INTEGER");
    mapColumns.push_back("ae_grouppline_ParamID INTEGER");
    statements.push_back(createTableSql("ae_ParamMap", mapColumns));
    // A null `rules` leaves the rule table out of the file, while an empty list creates it without
    // rows. Its key columns are TEXT because each holds a set of ids, such as "3 7 12", and not
    // one number.
    if (rules) {
        std::vector<std::string> ruleColumns = {"ae_ParamMapCreatorID INTEGER"};
        for (const char* column : ae_db_keyColumns) ruleColumns.push_back(std::string(column) + " TEXT");
        ruleColumns.push_back("ae_group_ParamID INTEGER");
        ruleColumns.push_back("ae_grouppline_ParamID INTEGER");
        statements.push_back(createTableSql("ae_ParamMapCreator", ruleColumns));
    }
    const auto created = cam3a_test::createDatabase(path, statements);
    if (!created) return created;

    std::vector<Row> mapRows;
    for (size_t r = 0; r < rows.size(); ++r) {
        Row row = {{"ae_ParamMapID", SqlValue::integer(static_cast<int64_t>(r + 1))}};
        for (size_t k = 0; k < ae_db_kNumOfKeys; ++k) {
            // at() throws when a row has fewer module ids than there are keys, so a short row
            // stops the test instead of storing stray values.
            row.push_back({ae_db_keyColumns[k], SqlValue::integer(rows[r].moduleIds.at(k))});
        }
        row.push_back({"ae_group_ParamID", SqlValue::integer(rows[r].group)});
        row.push_back({"ae_grouppline_ParamID", SqlValue::integer(rows[r].pline)});
        mapRows.push_back(std::move(row));
    }
    auto inserted = cam3a_test::insertRows(path, "ae_ParamMap", mapRows);
    if (!inserted || !rules) return inserted;

    std::vector<Row> ruleRows;
    for (const Rule& rule : *rules) {
        // Keys the rule does not name keep an empty text, so each key column still gets a value.
        std::vector<std::string> sets(ae_db_kNumOfKeys);
        for (const auto& s : rule.sets) sets[static_cast<size_t>(s.first)] = s.second;
        Row row = {{"ae_ParamMapCreatorID", SqlValue::integer(rule.id)}};
        for (size_t k = 0; k < ae_db_kNumOfKeys; ++k) row.push_back({ae_db_keyColumns[k], SqlValue::text(sets[k])});
        row.push_back({"ae_group_ParamID", SqlValue::integer(rule.group)});
        row.push_back({"ae_grouppline_ParamID", SqlValue::integer(rule.pline)});
        ruleRows.push_back(std::move(row));
    }
    return cam3a_test::insertRows(path, "ae_ParamMapCreator", ruleRows);
}

::testing::AssertionResult createParam(const std::string& path, const std::vector<int32_t>& groupIds,
                                       const std::vector<int32_t>& plineIds) {
    // The file starts without tables; the two group tables are added one by one, and the first
    // failure is returned to the caller.
    const auto created = cam3a_test::createDatabase(path, {});
    if (!created) return created;
    const auto group = createGroupTable(path, "ae_group_Param", ae_param_mapGroup, groupIds);
    if (!group) return group;
    return createGroupTable(path, "ae_grouppline_Param", ae_param_mapGroupPline, plineIds);
}

std::string blob(const char* column, size_t size, int32_t id, unsigned version) {
    return cam3a_test::bytePattern(size, static_cast<unsigned>(id) * 37u + version * 11u + columnSeed(column));
}

::testing::AssertionResult changeGroupBlob(const std::string& path, int32_t id, unsigned version) {
    // Column, size, id and version must match what setRecord uses for "hw": after a change to
    // version 3, a fresh load satisfies holdsGroup with version 3 and no longer with 0.
    return cam3a_test::runSql(path, "UPDATE ae_group_Param SET hw = ?1 WHERE ae_group_ParamID = ?2",
                              {SqlValue::blob(blob("hw", sizeof(ae_hw_Param), id, version)), SqlValue::integer(id)});
}

::testing::AssertionResult changePlineBlob(const std::string& path, int32_t id, unsigned version) {
    return cam3a_test::runSql(path, "UPDATE ae_grouppline_Param SET pline = ?1 WHERE ae_grouppline_ParamID = ?2",
                              {SqlValue::blob(blob("pline", sizeof(ae_pline_Param), id, version)), SqlValue::integer(id)});
}

bool holdsGroup(const config::ae_group_Param* record, int32_t id, unsigned version) {
    // A null record gives false before memcmp runs. The temporary expected record lives until the
    // whole expression ends, so its pointer stays valid during the comparison, which covers every
    // byte.
    return record && std::memcmp(record, setRecord(ae_param_mapGroup, id, "hw", version).get(),
                                 sizeof *record) == 0;
}

bool holdsPline(const config::ae_grouppline_Param* record, int32_t id, unsigned version) {
    return record && std::memcmp(record, setRecord(ae_param_mapGroupPline, id, "pline", version).get(),
                                 sizeof *record) == 0;
}

Capture::Capture() {
    // Text still buffered belongs to the real output, so it is flushed before the descriptor is
    // switched. If no temporary file could be made, standard output stays as it is and take()
    // returns nothing.
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = dup(STDOUT_FILENO);
    if (file_) dup2(fileno(file_), STDOUT_FILENO);
}

Capture::~Capture() {
    // What nobody took (a test failure's message among it) goes on to the real output.
    const std::string rest = take();
    if (saved_ >= 0) {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    if (file_) std::fclose(file_);
    std::fputs(rest.c_str(), stdout);
}

std::string Capture::take() {
    // Pending output has to reach the file before it is read, which is also why the destructor
    // calls take() before it restores the descriptor.
    std::fflush(stdout);
    std::string text;
    if (!file_) return text;
    // The descriptor behind stdout shares its file position with file_, so this seek moves the
    // write position too. Reading on to the end puts it back, and later output is appended, not
    // written over earlier text.
    std::fseek(file_, offset_, SEEK_SET);
    char piece[512];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, file_)) > 0) text.append(piece, n);
    offset_ = std::ftell(file_);
    static const std::string kPath = "ae_db_DBHandle(";
    for (size_t at = text.find(kPath); at != std::string::npos; at = text.find(kPath, at + 1)) {
        const size_t digits = at + kPath.size();
        size_t end = digits;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        // Replaces the number so that texts compare equal whatever it was: "ae_db_DBHandle(12)" at
        // a line's end becomes "ae_db_DBHandle(#)". Without digits, or with anything but ")" and a
        // line feed after them, the text stays.
        if (end > digits && text.compare(end, 2, ")\n") == 0) text.replace(digits, end - digits, "#");
    }
    return text;
}

}  // namespace ae_db_test
