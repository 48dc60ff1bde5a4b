// The sync entry points as a host meets them: the Platform control, init before any platform,
// group and item refusals, the ten camera slots, main calls without a master or without
// exposures, and the statistics sides of the overlapping-view item. The sync state is
// process-wide: every case runs in a process of its own.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "ae_stat_layout.h"
#include "ae_sync_host.h"

namespace {

constexpr const char* kInfoAndSync = "1029";  // 0x405: information and sync lines

class SyncEntry : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(lib.load(kInfoAndSync)); }

    void start_v7() {
        ASSERT_EQ(lib.platform(AESYNC_PLATFORM_V7_0), 1);
        ASSERT_EQ(lib.init(nullptr, 0), 1);
        host_lines().clear();
    }

    SyncLib lib;
};

}  // namespace

// A refused Platform control changes nothing; an unknown platform is stored but installs no row,
// so every later call reports the platform as unsupported.
TEST_F(SyncEntry, PlatformControlRefusalsKeepTheTable) {
    uint32_t p = 1;
    aesync_item item = {0, 0, sizeof p, 0, &p};
    aesync_item no_data = {0, 0, sizeof p, 0, nullptr};
    EXPECT_EQ(lib.ctrl(AESYNC_CTRL_PLATFORM, &item, 16, nullptr, 0), 0);
    EXPECT_EQ(lib.ctrl(AESYNC_CTRL_PLATFORM, nullptr, sizeof item, nullptr, 0), 0);
    EXPECT_EQ(lib.ctrl(AESYNC_CTRL_PLATFORM, &no_data, sizeof no_data, nullptr, 0), 0);
    EXPECT_EQ(lib.platform(3), 1);
    const std::vector<std::string> want = {
        "[ae_sync_ctrl] error, in struct mismatch, size:16/24\n",
        "[ae_sync_ctrl][Platform] error, invalid input\n",
        "[ae_sync_ctrl][Platform] error, invalid input\n",
        "[do_sync_platform_init][sync] Error, unsupport platform:3\n",
        "[ae_sync_ctrl][Platform] platform:3\n",
    };
    EXPECT_EQ(host_lines(), want);
    host_lines().clear();
    aesync_item_group g = {0, 0, nullptr};
    EXPECT_EQ(lib.main(&g, sizeof g, &g, sizeof g), 0);
    EXPECT_EQ(lib.ctrl(AESYNC_CTRL_VSYNC, &g, sizeof g, nullptr, 0), 0);
    EXPECT_EQ(lib.reset(), 0);
    const std::vector<std::string> after = {
        "[do_sync_main] Error, unsupport platform:3\n",
        "[do_sync_ctrl] Error, unsupport platform:3\n",
        "[do_sync_reset] Error, unsupport platform:3\n",
    };
    EXPECT_EQ(host_lines(), after);
}

// Groups must be 16 bytes; the per-frame and on-change controls need their in group; unknown
// control ids are refused. All of these return 0.
TEST_F(SyncEntry, BadGroupsAndControlIdsAreRefused) {
    ASSERT_EQ(lib.platform(AESYNC_PLATFORM_V7_0), 1);
    EXPECT_TRUE(has_line("[ae_sync_ctrl][Platform] platform:1\n"));
    ASSERT_EQ(lib.init(nullptr, 0), 1);
    EXPECT_TRUE(has_line("[ae_sync_init]in:0x0,in_size:0,platform:1\n"));
    aesync_item_group g = {0, 0, nullptr};
    struct Case {
        uint32_t id;
        bool in, out;
        uint32_t in_size, out_size;
        const char* line;  // the start of the line
    } cases[] = {
        {AESYNC_CTRL_VSYNC, true, false, 8, 0, "[ae_sync_ctrl] error, invalid parameters, ptr:"},
        {AESYNC_CTRL_VSYNC, false, false, 16, 16, "[ae_sync_ctrl] error, invalid parameters, ptr:"},
        {AESYNC_CTRL_ONCHANGE, false, true, 0, 16, "[ae_sync_ctrl][OnChange] error, invalid para, para:0\n"},
        {AESYNC_CTRL_VSYNC, false, true, 0, 16, "[ae_sync_ctrl][Vsync] error, invalid para, para:0\n"},
        {4, true, false, 16, 0, "[ae_sync_ctrl] error, invalid id, id:4\n"},
    };
    for (const Case& c : cases) {
        host_lines().clear();
        EXPECT_EQ(lib.ctrl(c.id, c.in ? &g : nullptr, c.in_size, c.out ? &g : nullptr, c.out_size), 0) << c.line;
        ASSERT_EQ(host_lines().size(), 1u) << c.line;
        EXPECT_EQ(host_lines()[0].rfind(c.line, 0), 0u) << host_lines()[0];
    }
    host_lines().clear();
    EXPECT_EQ(lib.main(&g, 8, &g, 16), 0);
    EXPECT_EQ(lib.main(&g, 16, nullptr, 16), 0);
    EXPECT_EQ(host_lines_with("[ae_sync_ctrl] error, invalid parameters, ptr:").size(), 2u);
    EXPECT_EQ(lib.reset(), 1);
    EXPECT_TRUE(has_line("[ae_sync_reset]\n"));
}

// Unknown and oversized items are logged and skipped; the call goes on with the next item.
TEST_F(SyncEntry, UnknownAndOversizedItemsAreSkipped) {
    ASSERT_NO_FATAL_FAILURE(start_v7());
    uint8_t data[3000] = {};
    struct Case {
        uint32_t call;  // control id, or 99 for the main in group, 98 for the main out group
        aesync_item item;
        const char* line;
    } cases[] = {
        {AESYNC_CTRL_ONCHANGE, {1, 9, 4, 0, data}, "[ae_sync_ctrl][OnChange][1] error, invalid header, header:9\n"},
        {AESYNC_CTRL_ONCHANGE, {1, 4, 53, 0, data}, "[ae_sync_ctrl] error, item mismatch, type:4, size:53/52\n"},
        {AESYNC_CTRL_ONCHANGE, {1, 7, 2753, 0, data}, "[ae_sync_ctrl] error, item mismatch, type:7, size:2753/2752\n"},
        {AESYNC_CTRL_VSYNC, {1, 2, 4, 0, data}, "[ae_sync_ctrl][Vsync][1] error, invalid header, header:2\n"},
        {AESYNC_CTRL_VSYNC, {1, 1, 21, 0, data}, "[ae_sync_ctrl] error, item mismatch, type:1, size:21/20\n"},
        {99, {1, 2, 8, 0, data}, "[ae_sync_main][in][1] error, invalid header, header:2\n"},
        {99, {1, 1, 1337, 0, data}, "[ae_sync_ctrl] error, item mismatch, type:1, size:1337/1336\n"},
        {99, {1, 0, 9, 0, data}, "[ae_sync_ctrl] error, item mismatch, type:0, size:9/8\n"},
        {98, {1, 3, 8, 0, data}, "[ae_sync_main][out][1] error, invalid header, header:3\n"},
        {98, {5, 4, 8, 0, data}, "[ae_sync_main][Out] error, not found data, cam_id:5\n"},
        {98, {5, 2, 1336, 0, data}, "[ae_sync_main][out] error, not found data, cam_id:5\n"},
    };
    uint32_t type_data = 7;
    for (const Case& c : cases) {
        host_lines().clear();
        // A good item after the refused one is still served.
        aesync_item good = {1, AESYNC_ONCHANGE_CAM_TYPE, sizeof type_data, 0, &type_data};
        int result;
        if (c.call == 99) {
            result = lib.frame({c.item}, {});
        } else if (c.call == 98) {
            result = lib.frame({}, {c.item});
        } else {
            result = lib.control(c.call, {c.item, good});
        }
        EXPECT_EQ(result, 1) << c.line;
        EXPECT_TRUE(has_line(c.line)) << c.line;
        if (c.call == AESYNC_CTRL_ONCHANGE) {
            EXPECT_TRUE(has_line("[ae_sync_ctrl][Onchange][1]cam_type:7\n")) << c.line;
        }
    }
}

// Ten cameras get slots; an eleventh is refused until init frees them all.
TEST_F(SyncEntry, EleventhCameraIsRefused) {
    ASSERT_NO_FATAL_FAILURE(start_v7());
    uint32_t type = 1;
    std::vector<aesync_item> items;
    for (uint32_t id = 0; id < 11; ++id) items.push_back({100 + id, AESYNC_ONCHANGE_CAM_TYPE, sizeof type, 0, &type});
    EXPECT_EQ(lib.control(AESYNC_CTRL_ONCHANGE, items), 1);
    EXPECT_EQ(host_lines_with("[ae_sync_ctrl][Onchange][").size(), 10u);
    EXPECT_TRUE(has_line("[ae_sync_ctrl][Onchange] error, not found data, cam_id:110\n"));
    host_lines().clear();
    ASSERT_EQ(lib.init(nullptr, 0), 1);
    EXPECT_EQ(lib.control(AESYNC_CTRL_ONCHANGE, {items[10]}), 1);
    EXPECT_TRUE(has_line("[ae_sync_ctrl][Onchange][110]cam_type:1\n"));
}

// Without an exposure item the frame skips synchronisation; without a master item the last
// master holds. A master's output is its input.
TEST_F(SyncEntry, MainKeepsTheLastMasterAndSkipsWithoutExposures) {
    ASSERT_NO_FATAL_FAILURE(start_v7());
    aesync_master_info master = {3, 1};
    EXPECT_EQ(lib.frame({{3, AESYNC_MAIN_IN_MASTER, sizeof master, 0, &master}}, {}), 1);
    EXPECT_TRUE(has_line("[ae_sync_main][in]cam_num:1,master_cam:3,is_master_change:1\n"));
    EXPECT_TRUE(has_line("[aesync_master]master_cam:3,not found\n"));
    EXPECT_TRUE(has_line("[aesync_process] skip ae sync\n"));

    host_lines().clear();
    ae_exp_setting_info in;
    memset(&in, 0, sizeof in);
    in.exp_cnt = 1;
    in.entry[4].exp = {1, 5000, 10000000, 0, 2048, 4096, 200, 200, 100};
    in.ratio.count = 1;
    in.ratio.full_rto = 1000;
    aesync_ev_pair ev = {120, 7};
    ae_exp_setting_info out;
    memset(&out, 0xA5, sizeof out);
    aesync_ev_pair out_ev = {0, 0};
    EXPECT_EQ(lib.frame({{3, AESYNC_MAIN_IN_EXP, sizeof in, 0, &in}, {3, AESYNC_MAIN_IN_EV, sizeof ev, 0, &ev}},
                        {{3, AESYNC_MAIN_OUT_EXP, sizeof out, 0, &out}, {3, AESYNC_MAIN_OUT_EV, sizeof out_ev, 0, &out_ev}}),
              1);
    EXPECT_TRUE(has_line("[aesync_master]master_index:0,master_cam:3\n"));
    EXPECT_EQ(memcmp(&out, &in, sizeof in), 0);
    EXPECT_EQ(out_ev.ev_idx, 120u);
    EXPECT_EQ(out_ev.ev_comp, 7u);
}

// A statistics side is used only when its buffer holds the grid's luminance planes and no more
// than a statistics buffer; a pointer that the item cuts reads as absent.
TEST_F(SyncEntry, StatisticsSidesAreCheckedAgainstTheirGrid) {
    ASSERT_NO_FATAL_FAILURE(start_v7());
    std::vector<uint8_t> stat(AE_STAT_BUFFER_SIZE);
    stat[AE_STAT_AAO_OFFSET + AE_AAO_GRID_W] = 120;
    stat[AE_STAT_AAO_OFFSET + AE_AAO_GRID_H] = 90;
    std::vector<uint8_t> no_grid(AE_STAT_BUFFER_SIZE);
    const uint32_t need = AE_STAT_AAO_OFFSET + AE_AAO_PLANE_L + 4 * 120 * 90;
    struct Case {
        const uint8_t* stat;
        uint32_t size;
        uint32_t item_size;
        const char* line;
    } cases[] = {
        {stat.data(), AE_STAT_BUFFER_SIZE, 2752, "[aesync_is_stat_ready]stat_w:120,stat_h:90\n"},
        {stat.data(), need, 2752, "[aesync_is_stat_ready]stat_w:120,stat_h:90\n"},
        {stat.data(), AE_STAT_BUFFER_SIZE + 1, 2752, "[aesync_is_stat_ready] error, invalid stat size:1500169/1500168\n"},
        {stat.data(), need - 1, 2752, "[aesync_is_stat_ready] error, invalid stat size:1190095/1190096\n"},
        {stat.data(), 9, 2752, "[aesync_is_stat_ready] error, invalid stat size:9/0\n"},
        {no_grid.data(), AE_STAT_BUFFER_SIZE, 2752, "[aesync_is_stat_ready] error, invalid stat size:1500168/0\n"},
        {nullptr, AE_STAT_BUFFER_SIZE, 2752, "[aesync_is_stat_ready] error, invalid null stat\n"},
        {stat.data(), AE_STAT_BUFFER_SIZE, 2751, "[aesync_is_stat_ready] error, invalid null stat\n"},
    };
    for (const Case& c : cases) {
        aesync_fov_stat st;
        memset(&st, 0, sizeof st);
        st.master.valid = 1;
        st.master.stat = stat.data();
        st.master.stat_size = AE_STAT_BUFFER_SIZE;
        st.slave.valid = 1;
        st.slave.stat = c.stat;
        st.slave.stat_size = c.size;
        host_lines().clear();
        EXPECT_EQ(lib.control(AESYNC_CTRL_ONCHANGE, {{1, AESYNC_ONCHANGE_STAT, c.item_size, 0, &st}}), 1);
        // The master side first, then the slave side.
        const std::vector<std::string> lines = host_lines_with("[aesync_is_stat_ready]");
        ASSERT_EQ(lines.size(), 2u) << c.line;
        EXPECT_EQ(lines[0], "[aesync_is_stat_ready]stat_w:120,stat_h:90\n");
        EXPECT_EQ(lines[1], c.line);
        // A refused side is marked invalid.
        const bool valid = std::string(c.line).find("error") == std::string::npos;
        const std::vector<std::string> on = host_lines_with("[ae_sync_ctrl][OnChange][1]sensor_idx:");
        ASSERT_EQ(on.size(), 1u);
        EXPECT_NE(on[0].find(valid ? ",is_valid:1/1," : ",is_valid:1/0,"), std::string::npos) << on[0];
    }
}

// A camera's AE instance that the host resets is not read afterwards: the sync finds the camera
// without an instance and prepares one again through the AE entry points, on change and per frame.
// (fuzz/regressions/ae_sync/reset_instance_under_sync.bin found the slot still pointing at the
// freed block.)
TEST_F(SyncEntry, InstanceResetByTheHostIsNotReadAgain) {
    ASSERT_NO_FATAL_FAILURE(start_v7());
    ae_device_info device = {{0, 0}, 200, 1024, 16384, 100, 100, 64, 10000, 0, 10, 500, 0, 0};
    uint32_t gains[2] = {1, 1024};
    aesync_device_ptrs ptrs = {&device, reinterpret_cast<const ae_gain_table*>(gains)};
    ae_para_info para;
    memset(&para, 0, sizeof para);
    const aesync_item device_item = {1, AESYNC_ONCHANGE_DEVICE, sizeof ptrs, 0, &ptrs};
    const aesync_item para_item = {1, AESYNC_ONCHANGE_PARA, sizeof para, 0, &para};
    ASSERT_EQ(lib.ae.select_platform(1, AE_PLATFORM_V7_0), 1);
    ASSERT_EQ(lib.control(AESYNC_CTRL_ONCHANGE, {device_item, para_item}), 1);
    EXPECT_EQ(host_lines_with("[aesync_init_pline][1]").size(), 1u);

    // The sync keeps the instance it found while it lives.
    host_lines().clear();
    ASSERT_EQ(lib.control(AESYNC_CTRL_ONCHANGE, {para_item}), 1);
    EXPECT_EQ(host_lines_with("[aesync_init_pline][1]").size(), 0u);

    lib.ae.reset(1);
    host_lines().clear();
    ASSERT_EQ(lib.control(AESYNC_CTRL_ONCHANGE, {para_item}), 1);
    EXPECT_EQ(host_lines_with("[aesync_init_pline][1]").size(), 1u);

    lib.ae.reset(1);
    host_lines().clear();
    ae_exp_setting_info in;
    memset(&in, 0, sizeof in);
    aesync_master_info master = {1, 1};
    ASSERT_EQ(lib.frame({{1, AESYNC_MAIN_IN_MASTER, sizeof master, 0, &master}, {1, AESYNC_MAIN_IN_EXP, sizeof in, 0, &in}},
                        {}),
              1);
    EXPECT_EQ(host_lines_with("[aesync_init_pline][1]").size(), 1u);
}
