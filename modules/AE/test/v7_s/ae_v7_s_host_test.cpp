// Platform v7_s through libmerrow's exports, as a camera host starts it: loaded with dlopen, the
// platform chosen with ae_algo_ext, the capturing logger, the init items over two calls.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "ae_host_capture.h"
#include "ae_init_items.h"

namespace ae_v7_s_host_test {

using Lines = std::vector<std::string>;

namespace {

// An id without a parameter-database handle: the init runs on the built-in tuning.
constexpr uint32_t kSensor = 12;

Lines lines_starting(const std::string& head) {
    Lines out;
    for (const std::string& line : host_lines()) {
        if (line.rfind(head, 0) == 0) out.push_back(line);
    }
    return out;
}

}  // namespace

// Items 0 and 1 wait for the key; the key completes a full init on the v7_s built-in tuning, whose
// versions the "[AE_NVRAM]" line gives under the default log mask; a later init with the init
// word 0 is a partial one. Main and controls are not served yet.
TEST(V7sHost, InitThroughTheExports) {
    for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae.log.enable", "vendor.debug.ae.log.level",
                             "vendor.debug.ae_alg.log.level", "vendor.autotesttool.enable"}) {
        unsetenv(name);
    }
    Merrow lib;
    ASSERT_NO_FATAL_FAILURE(lib.load());
    ASSERT_EQ(lib.install_logger(kSensor), 1);
    uint32_t platform = AE_PLATFORM_V7_S;
    ae_algo_item select = {0, sizeof platform, &platform};
    ASSERT_EQ(lib.ext(AE_EXT_CTRL_SET_PLATFORM, kSensor, &select, sizeof select, nullptr, 0), 1);
    host_lines().clear();

    ae_init_stat_info stat = {1, 120, 90};
    ae_init_exp_info exp = {};
    exp.ev_ext = 3000;
    ae_scenario_key key = {};
    ae_algo_item first[] = {{AE_INIT_ITEM_STAT, sizeof stat, &stat}, {AE_INIT_ITEM_EXP, sizeof exp, &exp}};
    ae_algo_item_group group = {2, first};
    EXPECT_EQ(lib.init(kSensor, &group, sizeof group), 1);
    EXPECT_EQ(lines_starting("[ae_algo_init][12] waiting"),
              Lines{"[ae_algo_init][12] waiting for device and param key, cnt:2, flag:3\n"});
    EXPECT_TRUE(lines_starting("[AE_NVRAM]").empty());
    EXPECT_TRUE(lines_starting("[load_db_param]").empty());

    host_lines().clear();
    ae_algo_item second[] = {{AE_INIT_ITEM_KEY, sizeof key, &key}};
    group = {1, second};
    EXPECT_EQ(lib.init(kSensor, &group, sizeof group), 1);
    EXPECT_EQ(lines_starting("[init_ae_db_param]"), Lines{"[init_ae_db_param] idx error:12\n"});
    EXPECT_EQ(lines_starting("[load_db_param]"), Lines{"[load_db_param] warning, load default parameter\n"});
    EXPECT_EQ(lines_starting("[AE_NVRAM]"),
              Lines{"[AE_NVRAM][12] flow_ver:21354001,meter_ver:21415001,face_ver:21354001,smooth_ver:9385001,"
                    "sync_ver:21362001,hdr_ver:21422001,rsv_ver:21355001,pline_ver:0,iris_ver:0,prior_ver:0,"
                    "mshot_ver:0\n"});
    // Item 0 of the first call set the init word; the completing call brought none.
    EXPECT_EQ(lines_starting("[ae_algo_init][12] AE"),
              Lines{"[ae_algo_init][12] AE partial init, version:22142001, base:6101\n"});

    host_lines().clear();
    stat.init = 1;
    ae_algo_item all[] = {{AE_INIT_ITEM_STAT, sizeof stat, &stat}, {AE_INIT_ITEM_EXP, sizeof exp, &exp},
                          {AE_INIT_ITEM_KEY, sizeof key, &key}};
    group = {3, all};
    EXPECT_EQ(lib.init(kSensor, &group, sizeof group), 1);
    EXPECT_EQ(lines_starting("[ae_algo_init][12] AE"),
              Lines{"[ae_algo_init][12] AE full init, version:22142001, base:6101\n"});

    host_lines().clear();
    stat.init = 0;
    EXPECT_EQ(lib.init(kSensor, &group, sizeof group), 1);
    EXPECT_EQ(lines_starting("[ae_algo_init][12] AE"),
              Lines{"[ae_algo_init][12] AE partial init, version:22142001, base:6101\n"});

    lib.reset(kSensor);
}

}  // namespace ae_v7_s_host_test
