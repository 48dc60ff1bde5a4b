// Auto-exposure tuning databases for the handle and platform tests, built by the shared handle fixture
// (db_handle_fixture.h).
//
// Map database: the 13 key tables, each mapping key id k to module id 10k (k = 1..3); an
// "ae_ParamMap" row per module key given; optionally "ae_ParamMapCreator" rules.
// Parameter database: "ae_group_Param" and "ae_grouppline_Param" rows per set id, each BLOB a
// byte pattern seeded by the set id and the column, so a record tells which set it holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ae_db_DBHandle.h"
#include "db_fixture.h"
#include "db_handle_fixture.h"
#include "log_capture.h"

namespace ae_db_test {

// A key record whose 13 key ids are 1 (module ids 10), but for the fields given as
// {field index, key id}; parameter-set ids 0.
config::ae_ParamMap key(std::initializer_list<std::pair<int, int32_t>> changes = {});

// 13 module ids, all 10 but for the fields given as {field index, module id}.
std::vector<int32_t> modules(std::initializer_list<std::pair<int, int32_t>> changes = {});

// One "ae_ParamMap" row: the 13 module ids and the two parameter-set ids.
struct MapRow {
    std::vector<int32_t> moduleIds;
    int32_t group;
    int32_t pline;
};

// One rule: per key field its id set as the table holds it ("" = any), and the two ids.
struct Rule {
    int32_t id;
    std::vector<std::pair<int, std::string>> sets;  // {field index, "20 30"}; others ""
    int32_t group;
    int32_t pline;
};

::testing::AssertionResult createMap(const std::string& path, const std::vector<MapRow>& rows,
                                     const std::vector<Rule>* rules = nullptr);
::testing::AssertionResult createParam(const std::string& path, const std::vector<int32_t>& groupIds,
                                       const std::vector<int32_t>& plineIds);

// Rewrites one BLOB of a stored set through a second connection.
::testing::AssertionResult changeGroupBlob(const std::string& path, int32_t id, unsigned version);
::testing::AssertionResult changePlineBlob(const std::string& path, int32_t id, unsigned version);

// Stores a record as the stored set `id`, every sub-record's BLOB replaced.
::testing::AssertionResult storeGroup(const std::string& path, int32_t id, const config::ae_group_Param& record);
::testing::AssertionResult storePline(const std::string& path, int32_t id, const config::ae_grouppline_Param& record);

// Whether a record holds exactly set `id` (as stored, or after changeGroupBlob with `version`).
bool holdsGroup(const config::ae_group_Param* record, int32_t id, unsigned version = 0);
bool holdsPline(const config::ae_grouppline_Param* record, int32_t id, unsigned version = 0);

// The two files in a scratch folder of the test's own.
struct Files {
    cam3a_test::ScratchDir dir;
    std::string map = dir.file("ParameterDB.db");
    std::string param = dir.file("ParameterDB_ae.db");
};

// Standard output captured (the accessor prints through the log sink).
using Capture = cam3a_test::StdoutCapture;

}  // namespace ae_db_test
