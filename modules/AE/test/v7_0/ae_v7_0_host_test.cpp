// Platform v7_0 through libmerrow's exports, as a camera host drives it: the platform chosen, the
// init items over two calls with a tuning database, the reset, and the next instance of the id.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "ae_host_capture.h"
#include "ae_init_items.h"
#include "ae_v7_0_tuning_db.h"

namespace ae_v7_0_host_test {

using Lines = std::vector<std::string>;

namespace {

constexpr uint32_t kSensor = 0;

class AeV7Host : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae.log.enable",
                                 "vendor.debug.ae_alg.log.level", "vendor.autotesttool.enable"}) {
            unsetenv(name);
        }
        ASSERT_TRUE(db.build());
        ASSERT_NO_FATAL_FAILURE(lib.load());
        ASSERT_EQ(lib.install_logger(kSensor), 1);
    }

    // One ae_algo_init call with the given items.
    int init(uint32_t sensor, std::vector<ae_algo_item> items) {
        ae_algo_item_group group = {static_cast<uint32_t>(items.size()), items.data()};
        return lib.init(sensor, &group, sizeof group);
    }

    ae_v7_0_test::TuningFiles db;
    Merrow lib;
    ae_init_stat_info stat = {1, 120, 90};
    ae_init_exp_info exp = {};
    ae_scenario_key key = {};
};

}  // namespace

TEST_F(AeV7Host, InitOverTwoCallsLoadsTheTuningAndTheNextInstanceReusesIt) {
    key = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, db.files.map.c_str(), db.files.param.c_str(), 1, 1, 1, 1};
    const std::string nvram_lines[] = {
        "[AE_NVRAM][0] param:5, pline:7, key:sensor(0x1)/app(1)/action(1)/flash(1)/project(1)/feature(1/1/1)/"
        "custom(1)/mode(1)/fps(1)/module(1)/custom2(1)\n",
        "[AE_NVRAM][0] flow_ver:111,meter_ver:222,face_ver:333,smooth_ver:444,sync_ver:555,hdr_ver:666,rsv_ver:777,"
        "pline_ver:11,iris_ver:12,prior_ver:13,mshot_ver:888\n",
    };
    const std::string allocate_line = "[init_ae_db_param][0] allocate db by map path:" + db.files.map +
                                      ", param path:" + db.files.param + "\n";
    // Parameter lines and database-parameter lines.
    setenv("vendor.debug.ae.log.enable", "1", 1);
    setenv("vendor.debug.ae.log.level", "4097", 1);
    ASSERT_EQ(lib.select_platform(kSensor, AE_PLATFORM_V7_0), 1);

    host_lines().clear();
    EXPECT_EQ(init(kSensor, {{AE_INIT_ITEM_STAT, sizeof stat, &stat}, {AE_INIT_ITEM_EXP, sizeof exp, &exp}}), 1);
    EXPECT_EQ(init(kSensor, {{AE_INIT_ITEM_KEY, sizeof key, &key}}), 1);
    EXPECT_EQ(host_lines_without_props(),
              (Lines{"[ae_algo_init][0] waiting for device and param key, cnt:2, flag:3\n", allocate_line,
                     nvram_lines[0], nvram_lines[1], "[ae_algo_init][0] AE partial init, version:22142001, base:6101\n"}));

    host_lines().clear();
    lib.reset(kSensor);
    EXPECT_EQ(host_lines(), Lines{"[reset_ae_db_param][0] reset db handle\n"});

    // The next instance of the id finds the handle and looks its key up again.
    ASSERT_EQ(lib.select_platform(kSensor, AE_PLATFORM_V7_0), 1);
    host_lines().clear();
    EXPECT_EQ(init(kSensor, {{AE_INIT_ITEM_KEY, sizeof key, &key},
                             {AE_INIT_ITEM_STAT, sizeof stat, &stat},
                             {AE_INIT_ITEM_EXP, sizeof exp, &exp}}),
              1);
    EXPECT_EQ(host_lines_without_props(),
              (Lines{allocate_line, nvram_lines[0], nvram_lines[1],
                     "[ae_algo_init][0] AE full init, version:22142001, base:6101\n"}));
}

TEST_F(AeV7Host, SensorAboveNineRunsOnBuiltInTuning) {
    key = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, db.files.map.c_str(), db.files.param.c_str(), 1, 1, 1, 1};
    ASSERT_EQ(lib.select_platform(12, AE_PLATFORM_V7_0), 1);
    host_lines().clear();
    EXPECT_EQ(init(12, {{AE_INIT_ITEM_STAT, sizeof stat, &stat},
                        {AE_INIT_ITEM_EXP, sizeof exp, &exp},
                        {AE_INIT_ITEM_KEY, sizeof key, &key}}),
              1);
    EXPECT_EQ(host_lines_without_props(),
              ae_v7_0_test::built_in_init_lines(12));
}

}  // namespace ae_v7_0_host_test
