// White-balance tuning databases for the library's tests, built by the shared handle fixture
// (db_handle_fixture.h): the map database with the 11 key tables (key id k to white-balance id
// 10k, k = 1..3) and an "awb_ParamMap" row per module key given, and the parameter database with
// the six group tables, a row per set id, each BLOB a byte pattern seeded by the set id.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "db_handle_fixture.h"

namespace awb_db_test {

// The white-balance map-database tables as the shared handle fixture describes them.
const cam3a_test::MapLayout& mapLayout();

// One "awb_ParamMap" row: the 11 white-balance ids, the main and the lite parameter-set ids.
struct MapRow {
    std::vector<int32_t> moduleIds;
    int32_t param;
    int32_t lite;
};

::testing::AssertionResult createMap(const std::string& path, const std::vector<MapRow>& rows);
// The six group tables with a row for each id.
::testing::AssertionResult createParam(const std::string& path, const std::vector<int32_t>& ids);

// Both databases where the library looks by default: under `root` as its install root.
struct InstallRoot {
    cam3a_test::ScratchDir dir;
    std::string map() const { return dir.file("DataSet/Vaultrix/db/ParameterDB.db"); }
    std::string param() const { return dir.file("DataSet/Vaultrix/db/awb/ParameterDB_awb.db"); }
    // Creates the folders and both files (by default one map row of ids 10 selecting set 1, lite
    // set 1, and set 1 in every group table) and points ZOV_INSTALL_SLASH at the folder.
    ::testing::AssertionResult create();
    ::testing::AssertionResult create(const std::vector<MapRow>& rows, const std::vector<int32_t>& ids);
};

}  // namespace awb_db_test
