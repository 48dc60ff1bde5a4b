// Which module buffers a device gets, in which order they are made and deleted, and the
// device's database handle.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "af_aiseg.h"
#include "af_core.h"
#include "af_db_DBHandle.h"
#include "af_db_handles.h"
#include "af_fdaf.h"
#include "af_hybrid.h"
#include "af_ltc.h"
#include "af_main.h"
#include "af_mf.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"
#include "af_test_host.h"
#include "af_zoomeffect.h"
#include "af_zoomtrack.h"
#include "db_handle_fixture.h"

using cam3a_test::LoggerCapture;

namespace {

// The module tag of every create or delete line ("[AF_Create][Stats] ..." gives "Stats"), in order;
// the skip lines give "skip <bit name>".
std::vector<std::string> tags(const char* head) {
    std::vector<std::string> out;
    const std::string prefix = std::string(head) + "[";
    for (const std::string& line : LoggerCapture::lines()) {
        if (line.rfind(prefix, 0) == 0) {
            out.push_back(line.substr(prefix.size(), line.find(']', prefix.size()) - prefix.size()));
        } else if (line.rfind("[AF_Create] manual disable [", 0) == 0) {
            out.push_back("skip " + line.substr(28, line.find(']', 28) - 28));
        }
    }
    return out;
}

// Which buffers the device has, in create order.
std::vector<std::string> present(uint32_t d) {
    struct Module { const char* name; bool has; } modules[] = {
        {"Stats", AF_GetBuf_Stats(d) != nullptr}, {"Table", AF_GetBuf_Table(d) != nullptr},
        {"Hybrid", AF_GetBuf_Hybrid(d) != nullptr}, {"FDAF", AF_GetBuf_FDAF(d) != nullptr},
        {"MF", AF_GetBuf_MF(d) != nullptr}, {"LTC", AF_GetBuf_LTC(d) != nullptr},
        {"PointLight", AF_GetBuf_PointLight(d) != nullptr}, {"Scene", AF_GetBuf_Scene(d) != nullptr},
        {"SyncAF", AF_GetBuf_SyncAF(d) != nullptr}, {"ZoomEffect", AF_GetBuf_ZoomEffect(d) != nullptr},
        {"ZoomTrack", AF_GetBuf_ZoomTrack(d) != nullptr}, {"Main", AF_GetBuf_Main(d) != nullptr},
        {"AISEG", AF_GetBuf_AISEG(d) != nullptr},
    };
    std::vector<std::string> out;
    for (const Module& m : modules) {
        if (m.has) out.push_back(m.name);
    }
    return out;
}

}  // namespace

// The disable word skips Hybrid (bit 0), FDAF (bit 1), PointLight (bit 3) and ZoomTrack (bit 4),
// each with its line; bit 2 skips nothing. Deletion runs in its own order.
TEST(AfModules, CreatesInOrderSkippingDisabledModules) {
    const std::vector<std::string> all = {"Stats", "Table", "Hybrid", "FDAF", "MF", "LTC", "PointLight",
                                          "Scene", "SyncAF", "ZoomEffect", "ZoomTrack", "Main", "AISEG"};
    struct Case { uint32_t disable; std::vector<std::string> made; std::vector<std::string> lines; } cases[] = {
        {0, all, all},
        {AF_MODULE_HYBRID | AF_MODULE_FD | AF_MODULE_PL | AF_MODULE_ZOOM,
         {"Stats", "Table", "MF", "LTC", "Scene", "SyncAF", "ZoomEffect", "Main", "AISEG"},
         {"Stats", "Table", "skip AF_MODULE_HYBRID", "skip AF_MODULE_FD", "MF", "LTC", "skip AF_MODULE_PL", "Scene",
          "SyncAF", "ZoomEffect", "skip AF_MODULE_ZOOM", "Main", "AISEG"}},
        {1u << 2, all, all},
        {AF_MODULE_PL, {"Stats", "Table", "Hybrid", "FDAF", "MF", "LTC", "Scene", "SyncAF", "ZoomEffect", "ZoomTrack",
                        "Main", "AISEG"},
         {"Stats", "Table", "Hybrid", "FDAF", "MF", "LTC", "skip AF_MODULE_PL", "Scene", "SyncAF", "ZoomEffect",
          "ZoomTrack", "Main", "AISEG"}},
    };
    for (const auto& c : cases) {
        af_test::install(1);
        LoggerCapture::clear();
        af_core_CreateModules(7, c.disable);
        EXPECT_EQ(tags("[AF_Create]"), c.lines) << c.disable;
        EXPECT_EQ(present(7), c.made) << c.disable;
        EXPECT_TRUE(af_core_HasWorkingBuffers(af_Device(7)));
        LoggerCapture::clear();
        af_core_DeleteModules(7);
        af_core_DeleteLastModules(7);
        EXPECT_EQ(tags("[AF_Delete]"),
                  (std::vector<std::string>{"Stats", "Hybrid", "FDAF", "Table", "MF", "LTC", "PointLight", "Scene",
                                            "SyncAF", "Main", "ZoomTrack", "ZoomEffect", "AISEG"}))
            << c.disable;
        EXPECT_EQ(present(7), std::vector<std::string>{}) << c.disable;
        EXPECT_FALSE(af_core_HasWorkingBuffers(af_Device(7)));
    }
}

// The Main buffer carries its device id twice.
TEST(AfModules, MainKnowsItsDevice) {
    af_test::install(0);
    af_core_CreateModules(19, 0);
    ASSERT_NE(AF_GetBuf_Main(19), nullptr);
    EXPECT_EQ(AF_GetBuf_Main(19)->device, 19);
    EXPECT_EQ(AF_GetBuf_Main(19)->device_copy, 19);
    EXPECT_EQ(AF_GetBuf_Stats(19)->device, 19);
    EXPECT_EQ(AF_GetBuf_Hybrid(19)->device, 19);
}

// A device's handle is opened by its first attach and reset by the next: the same handle, its
// current row unset again; the Main buffer forgets it at detach. Ids of 20 and more get none.
TEST(AfModules, DatabaseHandleIsKeptPerDevice) {
    af_test::install(0);
    cam3a_test::ScratchDir dir;
    const std::string map = dir.file("ParameterDB.db"), param = dir.file("ParameterDB_af.db");
    const cam3a_test::MapLayout layout = {
        af_db_keyTableNames, af_db_kModuleSuffix,
        std::vector<std::string>(std::begin(af_db_keyColumns), std::end(af_db_keyColumns)),
        "af_ParamMap", "af_ParamMapCreator", {"af_ParamID"}};
    ASSERT_TRUE(cam3a_test::createMapDatabase(map, layout, {{std::vector<int32_t>(af_db_kNumOfKeys, 10), {1}}}));
    ASSERT_TRUE(cam3a_test::createDatabase(param, {}));
    ASSERT_TRUE(cam3a_test::createGroupTable(param, "af_group_Param", cam3a_test::boundColumns(af_param_mapPointers), {0, 1}));
    const af_CreateInfo info = {map.c_str(), param.c_str(), 0, 0};

    af_core_CreateModules(3, 0);
    EXPECT_EQ(af_core_AttachDatabase(af_Device(3), &info), 0);
    af_db_DBHandle* first = AF_GetBuf_Main(3)->db.handle;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AF_GetBuf_Main(3)->db.row, af_db_getParamMapOrgPtr(first));
    // Key ids 1 are module ids 10 in the fixture's key tables: the row of set 1.
    config::af_ParamMap key = {};
    for (const auto field : af_db_keyFields) key.*field = 1;
    config::af_group_Param* group = nullptr;
    ASSERT_EQ(af_db_loadData(first, &key, &group), 0);
    EXPECT_EQ(AF_GetBuf_Main(3)->db.row->af_ParamID, 1);
    af_core_DetachDatabase(af_Device(3));
    EXPECT_EQ(AF_GetBuf_Main(3)->db.handle, nullptr);
    af_core_DeleteModules(3);

    af_core_CreateModules(3, 0);
    // The paths of a later create are not used: the kept handle is reset.
    const af_CreateInfo other = {"missing-map.db", "missing-param.db", 0, 0};
    EXPECT_EQ(af_core_AttachDatabase(af_Device(3), &other), 0);
    EXPECT_EQ(AF_GetBuf_Main(3)->db.handle, first);
    EXPECT_EQ(AF_GetBuf_Main(3)->db.row->af_ParamID, -1);

    af_db_DBHandle* out = first;
    EXPECT_EQ(afc_getDBHandle(0, 20, &out, nullptr), 2);
    EXPECT_EQ(afc_getDBHandle(1, 3, &out, nullptr), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(af_core_AttachDatabase(af_Device(20), &info), 2);
}
