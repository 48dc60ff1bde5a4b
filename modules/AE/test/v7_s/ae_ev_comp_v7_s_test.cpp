// EV compensation of platform v7_s: where it differs from v7_0 (the histograms the restore
// rebuilds, the built-in record the configuration goes to, the log heads) and the thresholds of a
// compensation beyond the full-effect level.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_ev_comp_v7_s.h"
#include "ae_evc_stats.h"
#include "ae_instance_v7_0.h"
#include "ae_log_capture.h"
#include "ae_v7_0_test_util.h"

namespace ae_ev_comp_v7_s_test {

using ae_v7_0_test::g_props;
using ae_v7_0_test::Lines;
using ae_v7_0_test::lines_with;
using ae_v7_0_test::Stats;

namespace {

class AeEvCompV7s : public ::testing::Test {
protected:
    void SetUp() override {
        ae_v7_0_test::use_fake_properties();
        instance = ae_v7_0_test::new_instance(1);
        ASSERT_NE(instance, nullptr);
        instance->platform_id = AE_PLATFORM_V7_S;
        *group = ae_default_group_v7_s;
        instance->group_param = group.get();
        v7_0_state(instance)->common.evc.ev_base = 10;
    }
    ae_algo_data* instance = nullptr;
    std::unique_ptr<config::ae_group_Param> group = std::make_unique<config::ae_group_Param>();
};

}  // namespace

// Both histograms of a region come from the restored LE block: the first at Y / 4, the second at
// Y / 64; a block the restore saturates (LE held at 4095) lands in bins 1023 and 63, where v7_0
// would count its SE value. The block values themselves are restored as on v7_0.
TEST_F(AeEvCompV7s, RebuildsBothHistogramsFromTheLeBlock) {
    struct Case { int32_t ev_comp_stat; uint32_t le, se, want_le, want_first, want_second; } cases[] = {
        {1000, 2000, 125, 1000, 250, 15},
        {-1000, 3000, 187, 4095, 1023, 63},
    };
    capture_log(0);
    for (const Case& c : cases) {
        Stats stats(4, 4);
        stats.fill(c.le, c.se);
        stats.attach(instance);
        v7_0_state(instance)->common.evc.ev_comp_stat = c.ev_comp_stat;
        int32_t* win = v7_0_state(instance)->stat.meter_win;
        win[0] = 0, win[1] = 4, win[2] = 0, win[3] = 4;
        EXPECT_EQ(restore_ev_stat_v7_s(instance), 1);
        EXPECT_EQ(stats.le(0, 0), c.want_le) << c.le;
        for (uint32_t h : {AE_HIST_WIN_LE, AE_HIST_CEN_LE}) EXPECT_EQ(stats.bin(h, c.want_first), h == AE_HIST_WIN_LE ? 16u : 4u) << c.le;
        for (uint32_t h : {AE_HIST_WIN_SE, AE_HIST_CEN_SE}) EXPECT_EQ(stats.bin(h, c.want_second), h == AE_HIST_WIN_SE ? 16u : 4u) << c.le;
    }
}

// A compensation of 250 against the full-effect level 100 counts as full: in = 1 x ev_base,
// out = 2 x ev_base.
TEST_F(AeEvCompV7s, CompensationBeyondTheLevelCountsAsFull) {
    std::string& log = capture_log(AE_LOG_EV_COMP);
    v7_0_state(instance)->common.evc.ev_comp = 250;
    EXPECT_EQ(get_ev_cfg_v7_s(instance), 1);
    EXPECT_EQ(v7_0_state(instance)->common.evc.in_thd, 10);
    EXPECT_EQ(v7_0_state(instance)->common.evc.out_thd, 20);
    EXPECT_EQ(lines_with(log, "[get_ev_stable_thd]"), Lines{"[get_ev_stable_thd] ev:250, ev_base:10, in:1/10, out:2/20\n"});
}

// Switched off, an instance without records writes the default configuration (switched on) into
// the v7_s built-in record; the v7_0 one stays as it was.
TEST_F(AeEvCompV7s, SwitchedOffWritesTheDefaultsIntoItsOwnBuiltInRecord) {
    capture_log(0);
    instance->group_param = nullptr;
    ae_default_group_v7_s.flowft.evc.en = 0;
    ae_default_group_v7_s.flowft.evc.stable_out = 9;
    const auto before = std::make_unique<config::ae_group_Param>(ae_default_group_v7_0);
    get_ev_cfg_v7_s(instance);
    EXPECT_EQ(memcmp(&ae_default_evc_cfg_v7_0, &ae_default_group_v7_s.flowft.evc, sizeof(ae_evc_cfg)), 0);
    EXPECT_EQ(ae_default_group_v7_s.flowft.evc.en, 1);
    EXPECT_EQ(memcmp(before.get(), &ae_default_group_v7_0, sizeof(config::ae_group_Param)), 0);
}

// The EV-index conversions and the restore's skip lines carry the v7_s heads.
TEST_F(AeEvCompV7s, LinesCarryTheV7sHeads) {
    std::string& log = capture_log(AE_LOG_EV_COMP);
    ae_v7_0_evc_state& evc = v7_0_state(instance)->common.evc;
    evc.cur.ev_ext = 3000;
    evc.ev_comp = 700;
    rev_ev_comp_v7_s(instance);
    evc.cur.ev_idx = 3900;
    cal_ev_comp_v7_s(instance);
    EXPECT_EQ(evc.cur.ev_ext, 3200);
    group->flowft.evc.en = 0;
    restore_ev_stat_v7_s(instance);
    EXPECT_EQ(check_evc_restore_v7_s(instance), 0);
    EXPECT_EQ(log, "[rev_ev_comp_v7_s] ev_idx:3700/3700, ev_ext:3000/3000, ev_comp:700\n"
                   "[cal_ev_comp_v7_s] ev_idx:3900/3700, ev_ext:3200/3000, ev_comp:700\n"
                   "[restore_ev_stat_v7_s] skip ev comp, en=0\n");
}

}  // namespace ae_ev_comp_v7_s_test
