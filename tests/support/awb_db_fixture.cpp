/*
 * Builds the map and parameter databases through the shared cam3a_test helpers and places both
 * under a scratch install root. InstallRoot::create makes the folders, then the map file, then the
 * parameter file, and sets the environment variable last, so a failed step returns its own message
 * and leaves the variable as it was.
 */
#include "awb_db_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <iterator>

#include "awb_db_DBHandle.h"

namespace awb_db_test {

const cam3a_test::MapLayout& mapLayout() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const cam3a_test::MapLayout kLayout = {
        awb_db_keyTableList,
        awb_db_kModuleSuffix,
        std::vector<std::string>(std::begin(awb_db_keyColumns), std::end(awb_db_keyColumns)),
        "awb_ParamMap",
        "awb_ParamMapCreator",
        {awb_db_kParamIdColumn, awb_db_kLiteParamIdColumn},
    };
    return kLayout;
}

::testing::AssertionResult createMap(const std::string& path, const std::vector<MapRow>& rows) {
    std::vector<cam3a_test::MapRow> mapRows;
    // The two set ids must keep the order of the layout's last list: main first, lite second.
    for (const MapRow& row : rows) mapRows.push_back({row.moduleIds, {row.param, row.lite}});
    return cam3a_test::createMapDatabase(path, mapLayout(), mapRows);
}

::testing::AssertionResult createParam(const std::string& path, const std::vector<int32_t>& ids) {
    // createDatabase refuses a path that exists, so a repeated call on one path fails here, before
    // the group tables.
    const auto created = cam3a_test::createDatabase(path, {});
    if (!created) return created;
    const auto tables = {
        std::make_pair("awb_groupnormal_Param", cam3a_test::boundColumns(awb_param_mapGroupNormal)),
        std::make_pair("awb_grouphwstat_Param", cam3a_test::boundColumns(awb_param_mapGroupHwstat)),
        std::make_pair("awb_groupaisa_Param", cam3a_test::boundColumns(awb_param_mapGroupAisa)),
        std::make_pair("awb_groupaima_Param", cam3a_test::boundColumns(awb_param_mapGroupAima)),
        std::make_pair("awb_grouphdrwb_Param", cam3a_test::boundColumns(awb_param_mapGroupHdrwb)),
        std::make_pair("awb_grouplite_Param", cam3a_test::boundColumns(awb_param_mapGroupLite)),
    };
    for (const auto& table : tables) {
        const auto made = cam3a_test::createGroupTable(path, table.first, table.second, ids);
        if (!made) return made;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InstallRoot::create() {
    return create({{std::vector<int32_t>(awb_db_kNumOfKeys, 10), 1, 1}}, {1});
}

::testing::AssertionResult InstallRoot::create(const std::vector<MapRow>& rows, const std::vector<int32_t>& ids) {
    std::error_code error;
    // Makes the parents too, so this one call also provides the "db" folder that holds the map
    // file.
    std::filesystem::create_directories(dir.file("DataSet/Vaultrix/db/awb"), error);
    if (error) return ::testing::AssertionFailure() << "cannot create the database folders";
    const auto map_made = createMap(map(), rows);
    if (!map_made) return map_made;
    const auto param_made = createParam(param(), ids);
    if (!param_made) return param_made;
    // The variable belongs to the whole process and is overwritten, so the root created last is
    // the one in force.
    setenv("ZOV_INSTALL_SLASH", dir.path().c_str(), 1);
    return ::testing::AssertionSuccess();
}

}  // namespace awb_db_test
