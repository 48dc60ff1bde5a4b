// Two cameras synchronised through libmerrow's exports, each on the camera stand-in with a sensor
// that takes an exposure two frames after the frame it was decided for. The master's scene is half
// as bright as the slave's. Every frame both AE instances run, then the sync; the master's sensor
// takes its own AE result, the slave's sensor the sync's exposure. The slave must come to the
// master's EV plus the statistics offset, and stay there.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_camera.h"
#include "ae_ctrl_items.h"
#include "ae_db_fixture.h"
#include "ae_loop_tuning.h"
#include "ae_report_types.h"
#include "ae_sync_host.h"

namespace {

constexpr uint32_t kMaster = 0;
constexpr uint32_t kSlave = 1;
constexpr int32_t kMaxEvd = 3000;

int32_t parse_after(const std::string& line, const char* key) {
    const size_t at = line.find(key);
    EXPECT_NE(at, std::string::npos) << line;
    return at == std::string::npos ? 0 : atoi(line.c_str() + at + strlen(key));
}

class SyncLoop : public ::testing::Test {
protected:
    // Tuning shared by both cameras (one scenario key); tweak may change it.
    void start(int32_t sync_mode, const std::function<void(config::ae_group_Param&)>& tweak = {},
               uint32_t ae_platform = AE_PLATFORM_V7_0, uint32_t sync_platform = AESYNC_PLATFORM_V7_0) {
        std::string why;
        ASSERT_TRUE(ae_loop_tuning::build(db.map, db.param, &why, [&](config::ae_group_Param& g) {
            g.sync.max_evd = kMaxEvd;
            if (tweak) tweak(g);
        })) << why;
        // Parameter and sync lines (0x401).
        ASSERT_NO_FATAL_FAILURE(lib.load("1025", kMaster));
        cam[0].sensor_model.scene = 100.0;
        cam[1].sensor_model.scene = 200.0;
        for (uint32_t i = 0; i < 2; ++i) {
            cam3a_camera::Host& h = cam[i];
            h.ae = {lib.ae.init, lib.ae.main, lib.ae.ctrl};
            h.sensor = h.master = i;
            ASSERT_EQ(lib.ae.select_platform(i, ae_platform), 1);
            // The v7_s control-point meter reads the frame's histograms.
            h.sensor_model.histograms = ae_platform == AE_PLATFORM_V7_S;
            ASSERT_EQ(h.init(db.map.c_str(), db.param.c_str()), 1);
        }
        ASSERT_EQ(lib.platform(sync_platform), 1);
        ASSERT_EQ(lib.init(nullptr, 0), 1);
        int32_t key[13];
        for (int32_t& k : key) k = 1;
        std::vector<aesync_item> change;
        for (uint32_t i = 0; i < 2; ++i) {
            change.push_back({i, AESYNC_ONCHANGE_DEVICE, sizeof cam[i].device.ptrs, 0, cam[i].device.ptrs});
            change.push_back({i, AESYNC_ONCHANGE_KEY, sizeof key, 0, key});
        }
        ASSERT_EQ(lib.control(AESYNC_CTRL_ONCHANGE, change), 1);
        vsync_cam[0] = {0, 1, 0, 0, static_cast<uint32_t>(sync_mode)};
        vsync_cam[1] = vsync_cam[0];
        host_lines().clear();
    }

    // One frame of both cameras and the sync. Returns the sync's result.
    int frame() {
        std::vector<aesync_item> vs = {{kMaster, AESYNC_VSYNC_APP, sizeof app, 0, &app},
                                       {kMaster, AESYNC_VSYNC_CAM, sizeof vsync_cam[0], 0, &vsync_cam[0]},
                                       {kSlave, AESYNC_VSYNC_CAM, sizeof vsync_cam[1], 0, &vsync_cam[1]}};
        EXPECT_EQ(lib.control(AESYNC_CTRL_VSYNC, vs), 1);
        for (cam3a_camera::Host& h : cam) {
            h.begin_frame();
            EXPECT_EQ(h.finish_frame(), 1);
        }
        aesync_master_info mi = {kMaster, 2};
        ev_in[0] = {static_cast<uint32_t>(cam[0].result.entry[4].exp.ev), 0};
        ev_in[1] = {static_cast<uint32_t>(cam[1].result.entry[4].exp.ev), 0};
        memset(out, 0, sizeof out);
        memset(out_ev, 0, sizeof out_ev);
        const int done = lib.frame({{kMaster, AESYNC_MAIN_IN_MASTER, sizeof mi, 0, &mi},
                                    {kMaster, AESYNC_MAIN_IN_EXP, sizeof cam[0].result, 0, &cam[0].result},
                                    {kSlave, AESYNC_MAIN_IN_EXP, sizeof cam[1].result, 0, &cam[1].result},
                                    {kMaster, AESYNC_MAIN_IN_EV, sizeof ev_in[0], 0, &ev_in[0]},
                                    {kSlave, AESYNC_MAIN_IN_EV, sizeof ev_in[1], 0, &ev_in[1]}},
                                   {{kMaster, AESYNC_MAIN_OUT_EXP, sizeof out[0], 0, &out[0]},
                                    {kSlave, AESYNC_MAIN_OUT_EXP, sizeof out[1], 0, &out[1]},
                                    {kMaster, AESYNC_MAIN_OUT_EV, sizeof out_ev[0], 0, &out_ev[0]},
                                    {kSlave, AESYNC_MAIN_OUT_EV, sizeof out_ev[1], 0, &out_ev[1]}});
        // The slave's sensor takes the synchronised exposure in place of its own AE result.
        if (!cam[1].pending.empty()) cam[1].pending.back() = out[1];
        return done;
    }

    // The slave's total offset of the last frame, from its offset line.
    int32_t last_total() {
        const std::vector<std::string> lines = host_lines_with("[aesync_evofst][1]total_evofst:");
        EXPECT_FALSE(lines.empty());
        return lines.empty() ? 0 : parse_after(lines.back(), "total_evofst:");
    }

    std::unique_ptr<ae_exif_block> exif(uint32_t sensor) {
        auto block = std::make_unique<ae_exif_block>();
        memset(block.get(), 0, sizeof *block);
        ae_algo_item item = {1, sizeof *block, block.get()};
        ae_algo_item_group group = {1, &item};
        EXPECT_EQ(lib.ae.ctrl(AE_ALGO_CTRL_GET_EXIF_DATA, sensor, nullptr, 0, &group, sizeof group), 1);
        return block;
    }

    ae_db_test::Files db;
    SyncLib lib;
    cam3a_camera::Host cam[2];
    aesync_vsync_app app = {0, 1000};
    aesync_vsync_cam vsync_cam[2] = {};
    aesync_ev_pair ev_in[2] = {};
    ae_exp_setting_info out[2] = {};
    aesync_ev_pair out_ev[2] = {};
};

}  // namespace

TEST_F(SyncLoop, SlaveFollowsTheMasterAtTheStatisticsOffset) {
    ASSERT_NO_FATAL_FAILURE(start(0));
    // The master settles first; then the slave's scene steps up by half.
    for (int f = 0; f < 15; ++f) ASSERT_EQ(frame(), 1);
    cam[1].sensor_model.scene = 300.0;
    std::vector<int32_t> totals;
    std::vector<uint32_t> slave_y;
    for (int f = 0; f < 40; ++f) {
        host_lines().clear();
        ASSERT_EQ(frame(), 1);
        const int32_t total = last_total();
        totals.push_back(total);
        slave_y.push_back(cam[1].sensor_model.luminance());
        EXPECT_LE(total, kMaxEvd);
        EXPECT_GE(total, -kMaxEvd);
        // The master's output is its input; the slave sits at the master's EV plus its offset.
        EXPECT_EQ(memcmp(&out[0], &cam[0].result, sizeof out[0]), 0) << f;
        const int32_t target = cam[0].result.entry[4].exp.ev + total;
        EXPECT_EQ(static_cast<int32_t>(out_ev[1].ev_idx), target) << f;
        EXPECT_EQ(out[1].entry[4].exp.valid, 1) << f;
        EXPECT_NEAR(out[1].entry[4].exp.ev, target, 60) << f;
    }
    EXPECT_FALSE(host_lines_with("[aesync_cal_aao_evofst][1]total_evofst:").empty());
    const std::vector<std::string> summary = host_lines_with("[AE_SYNC][0]ver:6101,");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_NE(summary[0].find(",slave:1,"), std::string::npos);
    // Three times as bright a scene: log2(3) stops, settled and not moving.
    for (int f = 20; f < 40; ++f) {
        EXPECT_NEAR(totals[f], 1585, 40) << f;
        EXPECT_EQ(totals[f], totals.back()) << f;
        EXPECT_EQ(slave_y[f], slave_y.back()) << f;
    }
    // The slave's sensor sees what the master's sees.
    const double master_y = cam[0].sensor_model.luminance();
    EXPECT_NEAR(static_cast<double>(slave_y.back()), master_y, master_y * 0.05);

    // The master's EXIF block holds the record, the slave's none of it.
    auto m = exif(kMaster);
    auto s = exif(kSlave);
    EXPECT_EQ(m->info.entry[1152].value, kMaster);  // the camera that holds the record
    EXPECT_EQ(m->info.entry[1152].tag, AE_EXIF_TAG_BASE + 1152);
    EXPECT_EQ(m->info.entry[1154].value, 2u);  // cameras
    EXPECT_EQ(m->info.entry[1227].value, kMaster);
    EXPECT_EQ(m->info.entry[1227].tag, AE_EXIF_TAG_BASE + 1227);
    EXPECT_EQ(m->info.entry[1227 + 98].value, kSlave);
    EXPECT_EQ(static_cast<int32_t>(m->info.entry[1227 + 98 + 73 + 5].value), totals.back());
    // The slave's exposure entry 4: EV, then the time in microseconds.
    EXPECT_EQ(static_cast<int32_t>(m->info.entry[1227 + 98 + 3 + 7 * 4].value), out[1].entry[4].exp.ev);
    EXPECT_EQ(m->info.entry[1227 + 98 + 3 + 7 * 4 + 1].value, static_cast<uint32_t>(out[1].entry[4].exp.exp / 1000));
    EXPECT_EQ(m->info.entry[1227 + 196].tag, 0u);  // no third camera
    for (uint32_t n = 1152; n <= 1520; ++n) EXPECT_EQ(s->info.entry[n].tag, 0u) << n;
}

// A manual offset by property moves the slave by exactly that; the master stays at its input.
TEST_F(SyncLoop, ManualOffsetMovesEverySlave) {
    ASSERT_NO_FATAL_FAILURE(start(0));
    setenv("vendor.debug.ae.sync.manual", "1", 1);
    setenv("vendor.debug.ae.sync.evofst", "-700", 1);
    for (int f = 0; f < 5; ++f) {
        ASSERT_EQ(frame(), 1);
        EXPECT_EQ(static_cast<int32_t>(out_ev[1].ev_idx), cam[0].result.entry[4].exp.ev - 700) << f;
        EXPECT_EQ(memcmp(&out[0], &cam[0].result, sizeof out[0]), 0) << f;
    }
}

// Sync mode 3 keeps the offset of the slave's last frame in another mode.
TEST_F(SyncLoop, SyncModeThreeKeepsTheLastTotal) {
    ASSERT_NO_FATAL_FAILURE(start(0));
    for (int f = 0; f < 30; ++f) ASSERT_EQ(frame(), 1);
    const int32_t kept = last_total();
    vsync_cam[1].sync_mode = 3;
    cam[1].sensor_model.scene = 400.0;  // would change the statistics offset
    for (int f = 0; f < 10; ++f) {
        host_lines().clear();
        ASSERT_EQ(frame(), 1);
        EXPECT_EQ(last_total(), kept) << f;
    }
}

// Calibration offsets (sync mode 2): a zero calibration brightness gives no offset.
TEST_F(SyncLoop, ZeroCalibrationGivesNoOffset) {
    ASSERT_NO_FATAL_FAILURE(start(2, [](config::ae_group_Param& g) {
        g.sync.otp_en = 1;
        g.hw.otp_y = 0;
        g.hw.otp_exp = 10000;
        g.hw.otp_gain = 1024;
    }));
    ASSERT_EQ(frame(), 1);
    EXPECT_EQ(last_total(), 0);
    EXPECT_TRUE(has_line("[aesync_module_evofst][1]ev_ofst:0,diff:0.000000,ev_m:10240000,ev_s:10240000,"
                         "otp_m:0/10000/1024,otp_s:0/10000/1024\n"));
}

// The overlapping view gives the offset when both sides' rectangles cover blocks; a rectangle that
// covers none makes the view invalid and the whole-frame statistics give it. The scenes are flat
// apart from a brighter centre, so both offsets are the scenes' one stop. The view's statistics
// count for one frame only.
TEST_F(SyncLoop, OverlappingViewOrWholeFrameOffset) {
    ASSERT_NO_FATAL_FAILURE(start(0));
    for (int f = 0; f < 10; ++f) ASSERT_EQ(frame(), 1);
    struct Case {
        int32_t master_x1;  // equal to x0 = 0: no width
        const char* used;
        const char* unused;
        const char* valid;
    } cases[] = {
        {3999, "[aesync_cal_fov_evofst][1]total_evofst:", "[aesync_cal_aao_evofst][1]total_evofst:",
         "[aesync_check_fov][1]is_valid:1,"},
        {0, "[aesync_cal_aao_evofst][1]total_evofst:", "[aesync_cal_fov_evofst][1]total_evofst:",
         "[aesync_check_fov][1]is_valid:0,"},
    };
    for (const Case& c : cases) {
        aesync_fov_info fov;
        memset(&fov, 0, sizeof fov);
        fov.master = {static_cast<int32_t>(kMaster), 0, c.master_x1, 0, 2999, 4000, 3000, 0};
        fov.slave = {static_cast<int32_t>(kSlave), 0, 3999, 0, 2999, 4000, 3000, 0};
        aesync_fov_stat st;
        memset(&st, 0, sizeof st);
        st.master = {kMaster, 1, 0, {}, cam[0].stat_exp.exp, AE_STAT_BUFFER_SIZE, 0, cam[0].sensor_model.stat.data()};
        st.slave = {kSlave, 1, 0, {}, cam[1].stat_exp.exp, AE_STAT_BUFFER_SIZE, 0, cam[1].sensor_model.stat.data()};
        ASSERT_EQ(lib.control(AESYNC_CTRL_ONCHANGE, {{kSlave, AESYNC_ONCHANGE_FOV, sizeof fov, 0, &fov},
                                                    {kSlave, AESYNC_ONCHANGE_STAT, sizeof st, 0, &st}}),
                  1);
        host_lines().clear();
        ASSERT_EQ(frame(), 1);
        const std::vector<std::string> check = host_lines_with("[aesync_check_fov][1]is_valid:");
        ASSERT_EQ(check.size(), 1u) << c.used;
        EXPECT_EQ(check[0].rfind(c.valid, 0), 0u) << check[0];
        EXPECT_FALSE(host_lines_with(c.used).empty()) << c.used;
        EXPECT_TRUE(host_lines_with(c.unused).empty()) << c.used;
        EXPECT_NEAR(last_total(), 1000, 40) << c.used;
        EXPECT_TRUE(has_line("[aesync_pf_reset_data][1]is_valid:0/0\n"));
        // Without a new statistics item the next frame has no view.
        host_lines().clear();
        ASSERT_EQ(frame(), 1);
        EXPECT_EQ(host_lines_with("[aesync_check_fov][1]is_valid:0,").size(), 1u);
    }
}

// Two v7_s cameras: the synchronisation configures them through their own extension (exposure
// table parameters for the scenario key) and keeps the slave at the master's EV plus the offset of
// its twice as bright scene.
TEST_F(SyncLoop, TwoV7sCamerasThroughTheirExtension) {
    ASSERT_NO_FATAL_FAILURE(start(0, {}, AE_PLATFORM_V7_S, AESYNC_PLATFORM_V7_S));
    for (int f = 0; f < 30; ++f) ASSERT_EQ(frame(), 1);
    host_lines().clear();
    ASSERT_EQ(frame(), 1);
    const int32_t total = last_total();
    EXPECT_NEAR(total, 1000, 60);
    const int32_t target = cam[0].result.entry[4].exp.ev + total;
    EXPECT_EQ(static_cast<int32_t>(out_ev[1].ev_idx), target);
    EXPECT_EQ(out[1].entry[4].exp.valid, 1);
}
