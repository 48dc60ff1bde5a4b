#include "ae_db_fixture.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace ae_db_test {

namespace {

using cam3a_test::Row;
using cam3a_test::SqlValue;

struct SubRecord {
    const char* column;
    size_t offset;
    size_t size;
};

#define AE_SUB(record, member) {#member, offsetof(record, member), sizeof(record::member)}
const SubRecord kGroup[] = {
    AE_SUB(config::ae_group_Param, hw),     AE_SUB(config::ae_group_Param, hist),
    AE_SUB(config::ae_group_Param, flow),   AE_SUB(config::ae_group_Param, flowft),
    AE_SUB(config::ae_group_Param, meter),  AE_SUB(config::ae_group_Param, face),
    AE_SUB(config::ae_group_Param, smooth), AE_SUB(config::ae_group_Param, sync),
    AE_SUB(config::ae_group_Param, hdr),    AE_SUB(config::ae_group_Param, rsv),
    AE_SUB(config::ae_group_Param, mshot),
};
const SubRecord kPline[] = {
    AE_SUB(config::ae_grouppline_Param, pline),
    AE_SUB(config::ae_grouppline_Param, iris),
    AE_SUB(config::ae_grouppline_Param, prior),
};
#undef AE_SUB

// A seed per column, so that equal sets differ between columns too.
unsigned columnSeed(const char* column) {
    unsigned seed = 0;
    for (const char* c = column; *c; ++c) seed = seed * 3 + static_cast<unsigned char>(*c);
    return seed;
}

std::string createTableSql(const std::string& table, const std::vector<std::string>& columns) {
    std::string sql = "CREATE TABLE \"" + table + "\" (";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
    return sql + ")";
}

template <class R, size_t N>
bool holds(const R* record, const SubRecord (&layout)[N], int32_t id, unsigned version) {
    const char* bytes = reinterpret_cast<const char*>(record);
    for (size_t i = 0; i < N; ++i) {
        const std::string want = blob(layout[i].column, layout[i].size, id, i == 0 ? version : 0);
        if (std::memcmp(bytes + layout[i].offset, want.data(), want.size()) != 0) return false;
    }
    return true;
}

template <size_t N>
::testing::AssertionResult createGroupTable(const std::string& path, const std::string& table,
                                            const SubRecord (&layout)[N], const std::vector<int32_t>& ids) {
    std::vector<std::string> columns = {table + "ID INTEGER", "Version INTEGER"};
    for (const SubRecord& sub : layout) columns.push_back(std::string(sub.column) + " BLOB");
    const auto created = cam3a_test::runSql(path, createTableSql(table, columns));
    if (!created) return created;
    std::vector<Row> rows;
    for (const int32_t id : ids) {
        Row row = {{table + "ID", SqlValue::integer(id)}, {"Version", SqlValue::integer(1)}};
        for (const SubRecord& sub : layout) row.push_back({sub.column, SqlValue::blob(blob(sub.column, sub.size, id))});
        rows.push_back(std::move(row));
    }
    return cam3a_test::insertRows(path, table, rows);
}

}  // namespace

config::ae_ParamMap key(std::initializer_list<std::pair<int, int32_t>> changes) {
    config::ae_ParamMap k{};
    for (const auto field : ae_db_keyFields) k.*field = 1;
    for (const auto& c : changes) k.*ae_db_keyFields[c.first] = c.second;
    return k;
}

std::vector<int32_t> modules(std::initializer_list<std::pair<int, int32_t>> changes) {
    std::vector<int32_t> ids(ae_db_kNumOfKeys, 10);
    for (const auto& c : changes) ids[static_cast<size_t>(c.first)] = c.second;
    return ids;
}

::testing::AssertionResult createMap(const std::string& path, const std::vector<MapRow>& rows,
                                     const std::vector<Rule>* rules) {
    std::vector<std::string> statements;
    for (const std::string& table : ae_db_keyTableList) {
        statements.push_back(createTableSql(table, {table + "ID INTEGER", table + "IDAE INTEGER"}));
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
    const auto created = cam3a_test::createDatabase(path, {});
    if (!created) return created;
    const auto group = createGroupTable(path, "ae_group_Param", kGroup, groupIds);
    if (!group) return group;
    return createGroupTable(path, "ae_grouppline_Param", kPline, plineIds);
}

std::string blob(const char* column, size_t size, int32_t id, unsigned version) {
    return cam3a_test::bytePattern(size, static_cast<unsigned>(id) * 37u + version * 11u + columnSeed(column));
}

::testing::AssertionResult changeGroupBlob(const std::string& path, int32_t id, unsigned version) {
    return cam3a_test::runSql(path, "UPDATE ae_group_Param SET hw = ?1 WHERE ae_group_ParamID = ?2",
                              {SqlValue::blob(blob("hw", kGroup[0].size, id, version)), SqlValue::integer(id)});
}

::testing::AssertionResult changePlineBlob(const std::string& path, int32_t id, unsigned version) {
    return cam3a_test::runSql(path, "UPDATE ae_grouppline_Param SET pline = ?1 WHERE ae_grouppline_ParamID = ?2",
                              {SqlValue::blob(blob("pline", kPline[0].size, id, version)), SqlValue::integer(id)});
}

bool holdsGroup(const config::ae_group_Param* record, int32_t id, unsigned version) {
    return record && holds(record, kGroup, id, version);
}

bool holdsPline(const config::ae_grouppline_Param* record, int32_t id, unsigned version) {
    return record && holds(record, kPline, id, version);
}

Capture::Capture() {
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
    std::fflush(stdout);
    std::string text;
    if (!file_) return text;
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
        if (end > digits && text.compare(end, 2, ")\n") == 0) text.replace(digits, end - digits, "#");
    }
    return text;
}

}  // namespace ae_db_test
