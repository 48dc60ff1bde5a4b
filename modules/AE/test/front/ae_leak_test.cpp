// Thousands of instance lives through the entry points, over ten sensor ids and a tuning database:
// platform selection, init with a scenario key, frames, reset. Nothing may leak (LeakSanitizer
// checks in the sanitizer build), and the process-wide database handles stay one per id: each
// later instance of an id reuses its handle instead of opening another. And sync sessions over
// three cameras, each camera's instance made and reset by the host or by the sync itself; and the
// lives of the other platforms: v7_s with frames, v6_s from its fixed init record, and instances
// that change platform midway.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ae_algo_data.h"
#include "ae_db_param_v7_0.h"
#include "ae_init_items.h"
#include "ae_log_capture.h"
#include "ae_v7_0_tuning_db.h"
#include "ae_ctrl_items.h"
#include "ae_ext_items.h"
#include "ae_param_Records.h"
#include "ae_state_v6_s.h"
#include "ae_v6_s_records.h"
#include "merrow.h"

#if defined(__SANITIZE_ADDRESS__)
#define CAM3A_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAM3A_LEAK_CHECK 1
#endif
#endif
#ifdef CAM3A_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Every instance slot is free again, and nothing is still allocated but what stays reachable
// (the database handles from their table).
void expect_no_instance_and_no_leak() {
    for (uint32_t slot = 0; slot < AE_ALGO_SLOT_COUNT; ++slot) {
        EXPECT_EQ(ae_algo_data_table.keys[slot], -1) << slot;
        EXPECT_EQ(ae_algo_data_table.data[slot], nullptr) << slot;
    }
#ifdef CAM3A_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

constexpr uint32_t kSensors = 10;
// Lives per sensor id. A block lost once in a life is reported as surely as one lost in every
// life, and the handle check needs only a few re-inits per id; each life clears a 4 MB instance,
// which costs the sanitizer build far more than the life's frames.
constexpr int kCycles = 20;

int empty_prop(const char*, char* value) {
    value[0] = '\0';
    return 0;
}

int select_platform(uint32_t sensor, uint32_t platform = AE_PLATFORM_V7_0) {
    ae_algo_item item = {0, sizeof platform, &platform};
    return ae_algo_ctrl(AE_ALGO_CTRL_SET_PLATFORM, sensor, &item, sizeof item, nullptr, 0);
}

// A host of v7 instances over the test tuning: the init items with its scenario key, and a frame
// with the camera ids and an empty statistics descriptor in, the exposure out. Error and warning
// lines only: thousands of lives log a great deal.
struct V7Host {
    ae_v7_0_test::TuningFiles db;
    ae_init_stat_info stat = {1, 120, 90};
    ae_init_exp_info exp = {};
    ae_scenario_key key = {};
    ae_algo_item init_items[3] = {};
    uint8_t stats[64] = {};
    struct {
        uint32_t size;
        const void* data;
    } descriptor = {sizeof stats, stats};

    bool start() {
        if (!db.build()) return false;
        capture_log(0);
        g_ext_func_common.get_prop = empty_prop;
        key = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, db.files.map.c_str(), db.files.param.c_str(), 1, 1, 1, 1};
        init_items[0] = {AE_INIT_ITEM_STAT, sizeof stat, &stat};
        init_items[1] = {AE_INIT_ITEM_EXP, sizeof exp, &exp};
        init_items[2] = {AE_INIT_ITEM_KEY, sizeof key, &key};
        return true;
    }
    int init(uint32_t sensor) {
        const ae_algo_item_group group = {3, init_items};
        return ae_algo_init(sensor, &group, sizeof group);
    }
    // One frame of the sensor, metered for camera `camera` under master `master`.
    void frame(uint32_t sensor, uint32_t camera, uint32_t master, ae_exp_setting_info* result) {
        uint32_t cameras[2] = {camera, master};
        ae_algo_item main_in[2] = {{0, sizeof cameras, cameras}, {1, sizeof descriptor, &descriptor}};
        ae_algo_item main_out[1] = {{2, sizeof *result, result}};
        const ae_algo_item_group in = {2, main_in};
        const ae_algo_item_group out = {1, main_out};
        ae_algo_main(sensor, &in, sizeof in, &out, sizeof out);
    }
};

}  // namespace

TEST(AeLeak, InstanceCyclesLeakNothingAndKeepOneHandlePerId) {
    V7Host host;
    ASSERT_TRUE(host.start());
    ae_exp_setting_info result = {};

    ae_db_DBHandle* first[kSensors] = {};
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        for (uint32_t sensor = 0; sensor < kSensors; ++sensor) {
            ASSERT_EQ(select_platform(sensor), 1);
            ASSERT_EQ(host.init(sensor), 1);
            for (int frame = 0; frame < 3; ++frame) host.frame(sensor, sensor, sensor, &result);
            if (cycle == 0) first[sensor] = ae_db_handle_table[sensor];
            ASSERT_NE(ae_db_handle_table[sensor], nullptr) << sensor;
            ASSERT_EQ(ae_db_handle_table[sensor], first[sensor]) << "sensor " << sensor << " opened another handle";
            ae_algo_reset(sensor);
        }
    }
    expect_no_instance_and_no_leak();
}

namespace {

int sync_platform(uint32_t platform) {
    aesync_item item = {0, 0, sizeof platform, 0, &platform};
    return ae_sync_ctrl(AESYNC_CTRL_PLATFORM, &item, sizeof item, nullptr, 0);
}

int sync_control(uint32_t id, std::vector<aesync_item> items) {
    aesync_item_group g = {static_cast<uint32_t>(items.size()), 0, items.data()};
    return ae_sync_ctrl(id, &g, sizeof g, nullptr, 0);
}

}  // namespace

// A session: the sync's platform and init, three cameras told by ONCHANGE (type, device, key,
// exposure-table anchors: the sync makes an instance for a camera without one), the host's
// instances of two of them, frames, one camera's instance reset by the host between frames, then
// the sync reset and every camera reset. Sessions alternate the two v7 sync platforms and which
// cameras meter AAO statistics.
TEST(AeLeak, SyncSessionsLeakNothing) {
    V7Host host;
    ASSERT_TRUE(host.start());
    ae_device_info device = {{0, 0}, 200, 1024, 16384, 100, 100, 64, 10000, 0, 10, 500, 0, 0};
    uint32_t gains[17] = {16};
    for (uint32_t k = 1; k <= 16; ++k) gains[k] = 1024 * k;
    aesync_device_ptrs ptrs = {&device, reinterpret_cast<const ae_gain_table*>(gains)};
    ae_runtime_device_item runtime_device = {&device, reinterpret_cast<const ae_gain_table*>(gains)};
    int32_t key_ids[13];
    for (int32_t& k : key_ids) k = 1;
    ae_para_info para = {};

    constexpr uint32_t kCams = 3;
    constexpr int kSessions = 16;
    for (int session = 0; session < kSessions; ++session) {
        ASSERT_EQ(sync_platform(session % 2 ? AESYNC_PLATFORM_V7_S : AESYNC_PLATFORM_V7_0), 1);
        ASSERT_EQ(ae_sync_init(nullptr, 0), 1);
        uint32_t cam_type[kCams];
        for (uint32_t c = 0; c < kCams; ++c) {
            cam_type[c] = c + 1;
            ASSERT_EQ(sync_control(AESYNC_CTRL_ONCHANGE, {{c, AESYNC_ONCHANGE_CAM_TYPE, 4, 0, &cam_type[c]},
                                                          {c, AESYNC_ONCHANGE_DEVICE, sizeof ptrs, 0, &ptrs},
                                                          {c, AESYNC_ONCHANGE_KEY, sizeof key_ids, 0, key_ids},
                                                          {c, AESYNC_ONCHANGE_PARA, sizeof para, 0, &para}}),
                      1);
        }
        // The host runs instances for cameras 0 and 1; camera 2's is the one the sync made.
        for (uint32_t c = 0; c < 2; ++c) {
            ASSERT_EQ(select_platform(c), 1);
            ASSERT_EQ(host.init(c), 1);
            ae_algo_item rt = {AE_RUNTIME_ITEM_DEVICE, sizeof runtime_device, &runtime_device};
            ae_algo_item_group rt_group = {1, &rt};
            ae_algo_ctrl(AE_ALGO_CTRL_SET_RUN_TIME_INFO, c, &rt_group, sizeof rt_group, nullptr, 0);
        }
        ae_exp_setting_info results[kCams] = {};
        for (int frame = 0; frame < 3; ++frame) {
            if (frame == 2) ae_algo_reset(1);  // the host ends camera 1's instance under the sync
            aesync_vsync_cam vc[kCams];
            std::vector<aesync_item> vsync;
            for (uint32_t c = 0; c < kCams; ++c) {
                vc[c] = {0, (c + static_cast<uint32_t>(session)) % 2, c == 2 ? 1u : 0u, 0, static_cast<uint32_t>(session % 4)};
                vsync.push_back({c, AESYNC_VSYNC_CAM, sizeof vc[c], 0, &vc[c]});
            }
            ASSERT_EQ(sync_control(AESYNC_CTRL_VSYNC, vsync), 1);
            for (uint32_t c = 0; c < 2 && frame < 2; ++c) host.frame(c, c, 0, &results[c]);
            aesync_master_info master = {0, kCams};
            ae_exp_setting_info synced[kCams] = {};
            std::vector<aesync_item> in = {{0, AESYNC_MAIN_IN_MASTER, sizeof master, 0, &master}};
            std::vector<aesync_item> out;
            for (uint32_t c = 0; c < kCams; ++c) {
                in.push_back({c, AESYNC_MAIN_IN_EXP, sizeof results[c], 0, &results[c]});
                out.push_back({c, AESYNC_MAIN_OUT_EXP, sizeof synced[c], 0, &synced[c]});
            }
            aesync_item_group gi = {static_cast<uint32_t>(in.size()), 0, in.data()};
            aesync_item_group go = {static_cast<uint32_t>(out.size()), 0, out.data()};
            ASSERT_EQ(ae_sync_main(&gi, sizeof gi, &go, sizeof go), 1);
        }
        ASSERT_EQ(ae_sync_reset(), 1);
        for (uint32_t c = 0; c < kCams; ++c) ae_algo_reset(c);
    }
    expect_no_instance_and_no_leak();
}

// Lives on v7_s (init, frames, the pipe-information query), on v6_s (full and partial init from
// the fixed record), and lives that change platform midway: v7_0 after frames to v6_s, v6_s after
// its init to v7_s. Each platform a selection replaces lets go of what it holds; nothing leaks
// and the slots end empty.
TEST(AeLeak, OtherPlatformLivesLeakNothing) {
    V7Host host;
    ASSERT_TRUE(host.start());
    ae_exp_setting_info result = {};
    ae_pipe_info pipe = {};
    std::vector<ae_algo_item> pipe_out = {{7, sizeof pipe, &pipe}};
    ae_algo_item_group pipe_group = {1, pipe_out.data()};
    const ae_algo_item_group no_items = {0, nullptr};
    auto frames = [&](uint32_t sensor) {
        for (int frame = 0; frame < 2; ++frame) host.frame(sensor, sensor, sensor, &result);
    };

    // The default platform's record: tables, a gain list and a tuning record the host keeps.
    ae_ev_setting_v6_s table[4] = {};
    uint32_t gains[17] = {16};
    for (uint32_t k = 1; k <= 16; ++k) gains[k] = 1024 * k;
    auto nvram = std::make_unique<config::ae_group_Param>();
    ae_init_record_v6_s record = {};
    record.init_mode = AE_V6_S_INIT_FULL;
    record.idx_max = 3;
    record.idx_f_max = 3;
    record.preview_table = reinterpret_cast<uintptr_t>(table);
    record.finer_table = reinterpret_cast<uintptr_t>(table);
    record.third_table = reinterpret_cast<uintptr_t>(gains);
    record.nvram = reinterpret_cast<uintptr_t>(nvram.get());
    ae_init_record_v6_s partial = record;
    partial.init_mode = 0;
    auto init_v6_s = [](uint32_t sensor, const ae_init_record_v6_s& r) {
        return ae_algo_init(sensor, reinterpret_cast<const ae_algo_item_group*>(&r), sizeof r);
    };

    constexpr uint32_t kIds = 3;
    constexpr int kCycles = 5;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        for (uint32_t sensor = 0; sensor < kIds; ++sensor) {
            ASSERT_EQ(select_platform(sensor, AE_PLATFORM_V7_S), 1);
            ASSERT_EQ(host.init(sensor), 1);
            frames(sensor);
            ae_algo_ext(AE_EXT_CTRL_GET_PIPE_INFO, sensor, &no_items, sizeof no_items, &pipe_group, sizeof pipe_group);
            ae_algo_reset(sensor);

            ASSERT_EQ(init_v6_s(sensor, record), 1);
            ASSERT_EQ(init_v6_s(sensor, partial), 1);
            ae_algo_reset(sensor);

            ASSERT_EQ(select_platform(sensor), 1);
            ASSERT_EQ(host.init(sensor), 1);
            frames(sensor);
            ASSERT_EQ(select_platform(sensor, AE_PLATFORM_V6_S), 1);
            ASSERT_EQ(init_v6_s(sensor, record), 1);
            ASSERT_EQ(select_platform(sensor, AE_PLATFORM_V7_S), 1);
            ASSERT_EQ(host.init(sensor), 1);
            frames(sensor);
            ae_algo_reset(sensor);
        }
    }
    expect_no_instance_and_no_leak();
}

namespace {

bool g_freeze = false;

// The instance offset of the frame-rate floor, a word real-time tuning may write.
constexpr uint32_t kFpsMinAt = offsetof(ae_algo_data, platform_state) + offsetof(ae_v6_s_state, algo) +
                               offsetof(ae_v6_s_algo, flow) + offsetof(ae_v6_s_flow_state, fps_min);

// The host's properties: every log line, and the freeze switch as the test sets it.
int freeze_prop(const char* name, char* value) {
    const char* v = "";
    if (strcmp(name, "vendor.debug.ae.log.enable") == 0) v = "1";
    if (strcmp(name, "vendor.debug.ae.log.level") == 0) v = "-1";
    if (g_freeze && strcmp(name, "vendor.debug.ae.freeze") == 0) v = "1";
    strcpy(value, v);
    return static_cast<int>(strlen(v));
}

}  // namespace

// Lives of the default platform with frames: init from the fixed record, ONCHANGE, VSYNC with a
// real-time tuning write and its restore, frames on whole statistics buffers, the freeze switch on
// so that a VSYNC takes the backup, which the last lives hold across their reset (the earlier ones
// switch freeze off first). Each path ran (log lines), nothing leaks and the slots end empty.
TEST(AeLeak, DefaultPlatformFrameAndFreezeLivesLeakNothing) {
    const std::string& log = capture_log(0xFFFFFFFFu);
    g_ext_func_common.get_prop = freeze_prop;
    std::vector<ae_ev_setting_v6_s> table(101, ae_ev_setting_v6_s{10000, 2048, 4096, 0});
    uint32_t gains[17] = {16};
    for (uint32_t k = 1; k <= 16; ++k) gains[k] = 1024 * k;
    auto nvram = std::make_unique<config::ae_group_Param>();
    ae_init_record_v6_s record = {};
    record.init_mode = AE_V6_S_INIT_FULL;
    record.idx = 50;
    record.idx_max = record.idx_f_max = 100;
    record.finer_base = 100;
    record.exp_unit = 10000;
    record.preview_table = record.finer_table = reinterpret_cast<uintptr_t>(table.data());
    record.third_table = reinterpret_cast<uintptr_t>(gains);
    record.nvram = reinterpret_cast<uintptr_t>(nvram.get());
    ae_onchange_v6_s onchange = {120, -40, 100, 0, 100, 0, 101, 100, 0, 0, 10000, 1, {}, 0, 0, 0};
    onchange.preview_table = onchange.finer_table = record.preview_table;
    onchange.nvram = record.nvram;

    std::vector<uint8_t> raw(AE_V6_S_RAW_STAT_SIZE, 0x40), block(AE_V6_S_BLOCK_STAT_SIZE, 0x20),
        calc(AE_V6_S_CALC_STAT_SIZE, 0);
    const uint32_t grid[2] = {AE_V6_S_RAW_MAX_COLS, AE_V6_S_RAW_MAX_ROWS};
    memcpy(raw.data() + AE_V6_S_RAW_COLS, grid, sizeof grid);
    const int32_t window[4] = {0, 119, 0, 89};
    memcpy(calc.data() + AE_V6_S_CALC_WIN, window, sizeof window);
    std::vector<uint32_t> ltm_hist(4 * 16, 10), ltm_thd(4, 512);
    ae_ltm_stat_v6_s ltm = {2, 2, 16, 1023, reinterpret_cast<uintptr_t>(ltm_thd.data()), {}, reinterpret_cast<uintptr_t>(ltm_hist.data())};
    ae_main_out_v6_s out = {};

    constexpr uint32_t kIds = 3;
    constexpr int kLives = 2;
    for (int life = 0; life < kLives; ++life) {
        for (uint32_t sensor = 0; sensor < kIds; ++sensor) {
            g_freeze = false;
            ASSERT_EQ(ae_algo_init(sensor, reinterpret_cast<const ae_algo_item_group*>(&record), sizeof record), 1);
            ASSERT_EQ(ae_algo_ctrl(AE_V6_S_CTRL_ONCHANGE, sensor, &onchange, sizeof onchange, nullptr, 0), 1);
            // The main reads the property and the next VSYNC acts on it: frame 3's VSYNC takes the
            // backup, frames 4 and 5 and the last VSYNC restore it, except in the earlier lives,
            // whose frame 5 switches freeze off so that the last VSYNC lets the backup go.
            const bool last = life + 1 == kLives;
            for (int32_t frame = 1; frame <= 6; ++frame) {
                ae_vsync_v6_s vs = {};
                vs.req_num = frame;
                vs.ae_state = 1;
                vs.fps_max = 300;
                vs.rtt_on = frame == 2 ? 1 : 0;
                vs.rtt_count = 1;
                vs.rtt[0] = {AE_V6_S_RTT_SET | 4u << 8 | kFpsMinAt << 16, 100};
                ASSERT_EQ(ae_algo_ctrl(AE_V6_S_CTRL_VSYNC, sensor, &vs, sizeof vs, nullptr, 0), 1);
                if (frame == 6) break;
                g_freeze = frame >= 2 && (frame < 5 || last);
                const uint32_t key = static_cast<uint32_t>(frame);
                memcpy(calc.data() + AE_V6_S_CALC_KEY, &key, sizeof key);
                const ae_main_in_v6_s in = {0, sensor, reinterpret_cast<uintptr_t>(raw.data()),
                                            reinterpret_cast<uintptr_t>(block.data()), reinterpret_cast<uintptr_t>(calc.data()),
                                            0, reinterpret_cast<uintptr_t>(&ltm)};
                ae_algo_main(sensor, reinterpret_cast<const ae_algo_item_group*>(&in), sizeof in,
                             reinterpret_cast<const ae_algo_item_group*>(&out), sizeof out);
            }
            ae_algo_reset(sensor);
        }
    }
    g_freeze = false;
    // The paths ran: every life took a backup and tuned a word; the last lives' backups went at reset.
    auto count = [&](const char* text) {
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("create backup instance"), size_t{kIds * kLives});
    EXPECT_EQ(count("[check_rtt_ctrl][SET]"), size_t{kIds * kLives});
    EXPECT_EQ(count("release backup instance"), size_t{kIds * kLives});
    EXPECT_EQ(count("skip algo"), 0u);
    expect_no_instance_and_no_leak();
}
