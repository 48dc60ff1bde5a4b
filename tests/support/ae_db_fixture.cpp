/*
 * Builds the map and parameter databases of the auto-exposure tests by turning this fixture's rows
 * and rules into those of the shared fixture, and checks records against them. Map rows and rules
 * carry set ids, and createParam has to make sets with the same ids for a lookup to end in a
 * record. The change and store calls rewrite sets already stored, so they follow createParam. The
 * holds checks rebuild the expected bytes from set id and version, without reading the database.
 */
#include "ae_db_fixture.h"

#include <cstring>

namespace ae_db_test {

namespace {

// The parameter columns stand in the order group, pline, and createMap fills its id pairs in that
// order; the two must change together.
const cam3a_test::MapLayout& layout() {
    static const cam3a_test::MapLayout kLayout = {
        ae_db_keyTableList,
        ae_db_kModuleSuffix,
        std::vector<std::string>(std::begin(ae_db_keyColumns), std::end(ae_db_keyColumns)),
        "ae_ParamMap",
        "ae_ParamMapCreator",
        {"ae_group_ParamID", "ae_grouppline_ParamID"},
    };
    return kLayout;
}

}  // namespace

config::ae_ParamMap key(std::initializer_list<std::pair<int, int32_t>> changes) {
    config::ae_ParamMap k{};
    for (const auto field : ae_db_keyFields) k.*field = 1;
    // Runs after the fill with 1, so key({{2, 3}}) leaves 3 in field 2 and 1 in the other key
    // fields. The index is not checked.
    for (const auto& c : changes) k.*ae_db_keyFields[c.first] = c.second;
    return k;
}

// Takes module ids where key() takes key ids: key({{2, 2}}) selects the row of modules({{2, 20}}).
std::vector<int32_t> modules(std::initializer_list<std::pair<int, int32_t>> changes) {
    std::vector<int32_t> ids(ae_db_kNumOfKeys, 10);
    for (const auto& c : changes) ids[static_cast<size_t>(c.first)] = c.second;
    return ids;
}

::testing::AssertionResult createMap(const std::string& path, const std::vector<MapRow>& rows,
                                     const std::vector<Rule>* rules) {
    std::vector<cam3a_test::MapRow> mapRows;
    for (const MapRow& row : rows) mapRows.push_back({row.moduleIds, {row.group, row.pline}});
    std::vector<cam3a_test::RuleRow> ruleRows;
    if (rules) {
        for (const Rule& rule : *rules) ruleRows.push_back({rule.id, rule.sets, {rule.group, rule.pline}});
    }
    // Null stays null here, while an empty rule list is still passed on as a list.
    return cam3a_test::createMapDatabase(path, layout(), mapRows, rules ? &ruleRows : nullptr);
}

::testing::AssertionResult createParam(const std::string& path, const std::vector<int32_t>& groupIds,
                                       const std::vector<int32_t>& plineIds) {
    const auto created = cam3a_test::createDatabase(path, {});
    if (!created) return created;
    const auto group = cam3a_test::createGroupTable(path, "ae_group_Param",
                                                    cam3a_test::boundColumns(ae_param_mapGroup), groupIds);
    if (!group) return group;
    return cam3a_test::createGroupTable(path, "ae_grouppline_Param",
                                        cam3a_test::boundColumns(ae_param_mapGroupPline), plineIds);
}

::testing::AssertionResult changeGroupBlob(const std::string& path, int32_t id, unsigned version) {
    return cam3a_test::changeSetBlob(path, "ae_group_Param", "hw", sizeof(ae_hw_Param), id, version);
}

::testing::AssertionResult changePlineBlob(const std::string& path, int32_t id, unsigned version) {
    return cam3a_test::changeSetBlob(path, "ae_grouppline_Param", "pline", sizeof(ae_pline_Param), id, version);
}

::testing::AssertionResult storeGroup(const std::string& path, int32_t id, const config::ae_group_Param& record) {
    return cam3a_test::storeSetRecord(path, "ae_group_Param", ae_param_mapGroup, id, record);
}

::testing::AssertionResult storePline(const std::string& path, int32_t id, const config::ae_grouppline_Param& record) {
    return cam3a_test::storeSetRecord(path, "ae_grouppline_Param", ae_param_mapGroupPline, id, record);
}

bool holdsGroup(const config::ae_group_Param* record, int32_t id, unsigned version) {
    // Null gives false before memcmp runs. The comparison spans the whole record, so a difference
    // in any sub-record counts.
    return record && std::memcmp(record, cam3a_test::setRecord(ae_param_mapGroup, id, "hw", version).get(),
                                 sizeof *record) == 0;
}

bool holdsPline(const config::ae_grouppline_Param* record, int32_t id, unsigned version) {
    return record && std::memcmp(record, cam3a_test::setRecord(ae_param_mapGroupPline, id, "pline", version).get(),
                                 sizeof *record) == 0;
}

}  // namespace ae_db_test
