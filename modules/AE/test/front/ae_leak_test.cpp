// Thousands of instance lives through the entry points, over ten sensor ids and a tuning database:
// platform selection, init with a scenario key, frames, reset. Nothing may leak (LeakSanitizer
// checks in the sanitizer build), and the process-wide database handles stay one per id: each
// later instance of an id reuses its handle instead of opening another.
#include <gtest/gtest.h>

#include <vector>

#include "ae_algo_data.h"
#include "ae_db_param_v7_0.h"
#include "ae_init_items.h"
#include "ae_log_capture.h"
#include "ae_v7_0_tuning_db.h"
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

constexpr uint32_t kSensors = 10;
constexpr int kCycles = 300;  // per sensor id

int empty_prop(const char*, char* value) {
    value[0] = '\0';
    return 0;
}

int select_platform(uint32_t sensor) {
    uint32_t platform = AE_PLATFORM_V7_0;
    ae_algo_item item = {0, sizeof platform, &platform};
    return ae_algo_ctrl(AE_ALGO_CTRL_SET_PLATFORM, sensor, &item, sizeof item, nullptr, 0);
}

}  // namespace

TEST(AeLeak, InstanceCyclesLeakNothingAndKeepOneHandlePerId) {
    ae_v7_0_test::TuningFiles db;
    ASSERT_TRUE(db.build());
    // Error and warning lines only: thousands of cycles log a great deal.
    capture_log(0);
    g_ext_func_common.get_prop = empty_prop;

    ae_init_stat_info stat = {1, 120, 90};
    ae_init_exp_info exp = {};
    ae_scenario_key key = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, db.files.map.c_str(), db.files.param.c_str(), 1, 1, 1, 1};
    std::vector<ae_algo_item> init_items = {
        {AE_INIT_ITEM_STAT, sizeof stat, &stat}, {AE_INIT_ITEM_EXP, sizeof exp, &exp}, {AE_INIT_ITEM_KEY, sizeof key, &key}};
    const ae_algo_item_group init_group = {static_cast<uint32_t>(init_items.size()), init_items.data()};

    // One frame's items: the camera ids and an empty statistics descriptor in, the exposure out.
    uint32_t cameras[2] = {0, 0};
    uint8_t stats[64] = {};
    struct {
        uint32_t size;
        const void* data;
    } descriptor = {sizeof stats, stats};
    ae_exp_setting_info result = {};
    std::vector<ae_algo_item> main_in = {{0, sizeof cameras, cameras}, {1, sizeof descriptor, &descriptor}};
    std::vector<ae_algo_item> main_out = {{2, sizeof result, &result}};
    const ae_algo_item_group in = {static_cast<uint32_t>(main_in.size()), main_in.data()};
    const ae_algo_item_group out = {static_cast<uint32_t>(main_out.size()), main_out.data()};

    ae_db_DBHandle* first[kSensors] = {};
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        for (uint32_t sensor = 0; sensor < kSensors; ++sensor) {
            ASSERT_EQ(select_platform(sensor), 1);
            ASSERT_EQ(ae_algo_init(sensor, &init_group, sizeof init_group), 1);
            cameras[0] = cameras[1] = sensor;
            for (int frame = 0; frame < 3; ++frame) ae_algo_main(sensor, &in, sizeof in, &out, sizeof out);
            if (cycle == 0) first[sensor] = ae_db_handle_table[sensor];
            ASSERT_NE(ae_db_handle_table[sensor], nullptr) << sensor;
            ASSERT_EQ(ae_db_handle_table[sensor], first[sensor]) << "sensor " << sensor << " opened another handle";
            ae_algo_reset(sensor);
        }
    }
    for (uint32_t slot = 0; slot < AE_ALGO_SLOT_COUNT; ++slot) {
        EXPECT_EQ(ae_algo_data_table.keys[slot], -1) << slot;
        EXPECT_EQ(ae_algo_data_table.data[slot], nullptr) << slot;
    }
#ifdef CAM3A_LEAK_CHECK
    // The handles stay reachable from their table; anything else still allocated is a leak.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
