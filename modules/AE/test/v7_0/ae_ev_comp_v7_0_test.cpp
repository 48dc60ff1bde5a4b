// EV compensation of platform v7_0: the restore of statistics taken under a compensation, the
// configuration from tuning and properties with the convergence thresholds, and the two forms of
// the EV indexes.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_default_tuning_v7_0.h"
#include "ae_evc_stats.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log_capture.h"
#include "ae_stat_layout.h"
#include "ae_v7_0_test_util.h"

namespace ae_ev_comp_v7_0_test {

using ae_v7_0_test::count_at;
using ae_v7_0_test::g_props;
using ae_v7_0_test::hist_at;
using ae_v7_0_test::Stats;
using ae_v7_0_test::Lines;
using ae_v7_0_test::lines_of;
using ae_v7_0_test::lines_with;

namespace {


// The metering window: x start, x end, y start, y end, in blocks.
void set_window(ae_algo_data* instance, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    int32_t* win = v7_0_state(instance)->stat.meter_win;
    win[0] = x0;
    win[1] = x1;
    win[2] = y0;
    win[3] = y1;
}

class AeEvCompV7 : public ::testing::Test {
protected:
    void SetUp() override {
        ae_v7_0_test::use_fake_properties();
        instance = ae_v7_0_test::new_instance(1);
        ASSERT_NE(instance, nullptr);
        // A tuning record of the instance's own, with the built-in EV-compensation configuration.
        *group = ae_default_group_v7_0;
        instance->group_param = group.get();
        v7_0_state(instance)->common.evc.ev_base = 10;
    }
    ae_algo_data* instance = nullptr;
    std::unique_ptr<config::ae_group_Param> group = std::make_unique<config::ae_group_Param>();
};

}  // namespace

// The restore examples: a compensation of +1000 darkens by half (row B at w = 512), -1000
// brightens twice within the 12-bit range, a saturated LE is taken from its SE, the brightest band
// restores less (ratio 90, or 84 between the rows at +1500), and nothing falls below 1.
TEST_F(AeEvCompV7, RestoresBlocksByTheRowOfTheRestoreFactor) {
    struct Case {
        int32_t ev_comp_stat;
        uint32_t le, se;
        uint32_t want_le, want_se;
    } cases[] = {
        {1000, 2000, 125, 1000, 62},   {1000, 4095, 400, 3550, 221}, {-1000, 3000, 187, 4095, 375},
        {1500, 4095, 300, 2015, 125},  {1000, 0, 0, 1, 0},           {1000, 400, 25, 200, 12},
    };
    capture_log(0);
    for (const Case& c : cases) {
        Stats stats(4, 3);
        stats.fill(c.le, c.se);
        stats.attach(instance);
        v7_0_state(instance)->common.evc.ev_comp_stat = c.ev_comp_stat;
        set_window(instance, 0, 3, 0, 2);
        EXPECT_EQ(restore_ev_stat_v7_0(instance), 1);
        for (uint32_t r = 0; r < 3; ++r) {
            for (uint32_t col = 0; col < 4; ++col) {
                EXPECT_EQ(stats.le(r, col), c.want_le) << c.ev_comp_stat << " " << c.le << " " << r << "/" << col;
                EXPECT_EQ(stats.se(r, col), c.want_se) << c.ev_comp_stat << " " << c.le << " " << r << "/" << col;
            }
        }
    }
}

// Between the rows every node and ratio is interpolated at the restore factor.
TEST_F(AeEvCompV7, InterpolatesTheTableBetweenItsRows) {
    std::string& log = capture_log(AE_LOG_EV_COMP);
    Stats stats(2, 2);
    stats.attach(instance);
    v7_0_state(instance)->common.evc.ev_comp_stat = 1500;
    restore_ev_stat_v7_0(instance);
    EXPECT_EQ(lines_with(log, "[get_ev_lut]"),
              Lines{"[get_ev_lut] ev:362, node:400/800/3200/4095, ratio:100/100/100/100/84\n"});
}

// Without a compensation, or with the handling off, the statistics stay as they are.
TEST_F(AeEvCompV7, LeavesStatisticsWithoutCompensationOrHandling) {
    std::string& log = capture_log(AE_LOG_EV_COMP);
    Stats stats(2, 2);
    stats.fill(2000, 125);
    stats.attach(instance);
    EXPECT_EQ(check_evc_restore_v7_0(instance), 0);
    restore_ev_stat_v7_0(instance);
    EXPECT_EQ(lines_of(log), Lines{"[restore_ev_stat_v7_0] skip restore ev stat, ev=0\n"});
    EXPECT_EQ(stats.le(1, 1), 2000u);

    v7_0_state(instance)->common.evc.ev_comp_stat = 1000;
    EXPECT_EQ(check_evc_restore_v7_0(instance), 1);
    group->flowft.evc.en = 0;
    EXPECT_EQ(check_evc_restore_v7_0(instance), 0);
    log.clear();
    restore_ev_stat_v7_0(instance);
    EXPECT_EQ(lines_of(log), Lines{"[restore_ev_stat_v7_0] skip ev comp, en=0\n"});
    EXPECT_EQ(stats.le(1, 1), 2000u);
}

// Window averages come from the statistics as taken; the histograms are rebuilt from the restored
// blocks, the window without its far row and column, the centre as the middle half of the grid.
TEST_F(AeEvCompV7, AveragesTheWindowAndRebuildsTheHistograms) {
    capture_log(0);
    Stats stats(8, 4);
    stats.fill(2000, 125);
    stats.set_block(1, 2, 3000, 187);
    stats.put(stats.aaho, hist_at(AE_HIST_WIN_LE) + 4u * 7u, 99);  // a stale bin must go
    stats.attach(instance);
    ae_v7_0_evc_state& evc = v7_0_state(instance)->common.evc;
    evc.ev_comp_stat = 1000;
    set_window(instance, 2, 5, 1, 2);
    restore_ev_stat_v7_0(instance);

    EXPECT_EQ(evc.win_le_avg, (3000 + 7 * 2000 + 4) / 8);
    EXPECT_EQ(evc.win_se_avg, (187 * 16 + 7 * 125 * 16 + 4) / 8);
    EXPECT_EQ(evc.frame_le_avg, (3000 + 31 * 2000 + 16) / 32);
    EXPECT_EQ(evc.frame_sat_se_avg, 0);
    // Window: row 1, columns 2..4. Centre: rows 1..2, columns 2..5.
    const int32_t want_totals[4] = {3, 8, 3, 8};
    const size_t total_words[4] = {count_at(AE_HIST_WIN_LE), count_at(AE_HIST_CEN_LE), count_at(AE_HIST_WIN_SE),
                                   count_at(AE_HIST_CEN_SE)};
    for (int h = 0; h < 4; ++h) {
        EXPECT_EQ(evc.hist_total[h], want_totals[h]) << h;
        EXPECT_EQ(stats.word(stats.aaho, total_words[h]), static_cast<uint32_t>(want_totals[h])) << h;
    }
    EXPECT_EQ(stats.bin(AE_HIST_WIN_LE, 7), 0u);
    EXPECT_EQ(stats.bin(AE_HIST_WIN_LE, 1000 / 4), 2u);  // restored 2000 -> 1000
    EXPECT_EQ(stats.bin(AE_HIST_WIN_LE, 1500 / 4), 1u);  // restored 3000 -> 1500
    EXPECT_EQ(stats.bin(AE_HIST_CEN_SE, 62 / 4), 7u);
}

// A window that holds no block averages to 0; saturated blocks feed the SE average.
TEST_F(AeEvCompV7, EmptyWindowAndSaturatedBlocks) {
    capture_log(0);
    Stats stats(4, 4);
    stats.fill(4095, 400);
    stats.attach(instance);
    ae_v7_0_evc_state& evc = v7_0_state(instance)->common.evc;
    evc.ev_comp_stat = -1000;
    set_window(instance, 3, 1, 0, 3);
    restore_ev_stat_v7_0(instance);
    EXPECT_EQ(evc.win_le_avg, 0);
    EXPECT_EQ(evc.win_se_avg, 0);
    EXPECT_EQ(evc.frame_sat_se_avg, 400);
    EXPECT_EQ(evc.hist_total[0], 0);
}

// The grid size comes from the statistics: a size beyond the 128 x 128 planes, a window beyond
// the grid and an extreme compensation stay inside the buffers.
TEST_F(AeEvCompV7, StaysInsideTheStatisticsWhateverTheyClaim) {
    capture_log(0);
    Stats stats(255, 255);
    stats.attach(instance);
    v7_0_state(instance)->common.evc.ev_comp_stat = INT32_MIN;
    set_window(instance, -5, 400, -5, 400);
    EXPECT_EQ(restore_ev_stat_v7_0(instance), 1);
    EXPECT_EQ(v7_0_state(instance)->common.evc.hist_total[0], 128 * 128);
    EXPECT_EQ(v7_0_state(instance)->common.evc.hist_total[1], (96 - 32) * (96 - 32));
}

// With the handling switched off the default configuration is written back, switched on; the
// next frame reads the properties with those values as defaults.
TEST_F(AeEvCompV7, SwitchedOffConfigurationIsReplacedByTheDefault) {
    std::string& log = capture_log(AE_LOG_EV_COMP);
    group->flowft.evc.lut[0].ev = 300;
    group->flowft.evc.stable_in = 4;
    g_props["vendor.debug.ae.ev.enable"] = "0";
    EXPECT_EQ(get_ev_cfg(instance), 1);
    EXPECT_EQ(memcmp(&group->flowft.evc, &ae_default_evc_cfg_v7_0, sizeof(ae_evc_cfg)), 0);
    EXPECT_EQ(lines_of(log), (Lines{"[get_ev_cfg] evc disable, run default para\n",
                                    "[get_ev_cfg] en:1, stable:(100/1/2), trans:200\n",
                                    "[get_ev_cfg] lut[0]:256/400/800/3200/4095/100/100/100/100/80\n",
                                    "[get_ev_cfg] lut[10]:512/400/800/3200/4095/100/100/100/100/90\n",
                                    "[get_ev_stable_thd] skip restore ev stat, ev=0\n"}));

    g_props.erase("vendor.debug.ae.ev.enable");
    g_props["vendor.debug.ae.ev.lut_19"] = "95";
    g_props["vendor.debug.ae.ev.lut_0"] = "200";
    g_props["vendor.debug.ae.ev.trans.thd"] = "150";
    get_ev_cfg(instance);
    EXPECT_EQ(group->flowft.evc.en, 1);
    EXPECT_EQ(group->flowft.evc.lut[1].ratio[4], 95);
    EXPECT_EQ(group->flowft.evc.lut[0].ev, 200);
    EXPECT_EQ(group->flowft.evc.lut[0].node[0], 400);
    EXPECT_EQ(group->flowft.evc.trans_thd, 150);
}

// The built-in record is the one an instance without records runs on, and it is writable.
TEST_F(AeEvCompV7, ConfigurationOfAnInstanceWithoutRecordsGoesToTheBuiltInRecord) {
    capture_log(0);
    instance->group_param = nullptr;
    g_props["vendor.debug.ae.ev.stable.out"] = "3";
    get_ev_cfg(instance);
    EXPECT_EQ(ae_default_group_v7_0.flowft.evc.stable_out, 3);
}

// The convergence thresholds while a compensation is asked for: the multipliers scaled by the
// compensation's share of stable.thd, rounded, in units of ev_base, never rounded away entirely;
// a zero stable.thd applies the full multipliers.
TEST_F(AeEvCompV7, ThresholdsFollowTheCompensation) {
    struct Case {
        int32_t ev_comp;
        const char* stable_thd;  // property, null: the tuning's 100
        int32_t want_in, want_out;
    } cases[] = {
        {50, nullptr, 10, 10}, {20, nullptr, 10, 10}, {100, nullptr, 10, 20}, {300, nullptr, 10, 20},
        {-300, nullptr, 30, 60}, {0, nullptr, 0, 0},  {70, "0", 10, 20},
    };
    std::string& log = capture_log(AE_LOG_EV_COMP);
    for (const Case& c : cases) {
        *group = ae_default_group_v7_0;
        if (c.stable_thd) g_props["vendor.debug.ae.ev.stable.thd"] = c.stable_thd;
        else g_props.erase("vendor.debug.ae.ev.stable.thd");
        v7_0_state(instance)->common.evc.ev_comp = c.ev_comp;
        log.clear();
        get_ev_cfg(instance);
        EXPECT_EQ(v7_0_state(instance)->common.evc.in_thd, c.want_in) << c.ev_comp;
        EXPECT_EQ(v7_0_state(instance)->common.evc.out_thd, c.want_out) << c.ev_comp;
    }
    g_props.erase("vendor.debug.ae.ev.stable.thd");
    *group = ae_default_group_v7_0;
    v7_0_state(instance)->common.evc.ev_comp = 50;
    log.clear();
    get_ev_cfg(instance);
    EXPECT_EQ(lines_with(log, "[get_ev_stable_thd]"),
              Lines{"[get_ev_stable_thd] ev:50, ev_base:10, in:1/10, out:2/10\n"});
}

// The two forms of the EV indexes: setting ev_ext gives all three pairs the same index with the
// compensation; converting back with an unchanged compensation gives ev_ext back.
TEST_F(AeEvCompV7, ConvertsBetweenTheTwoFormsOfTheEvIndexes) {
    std::string& log = capture_log(AE_LOG_EV_COMP);
    ae_v7_0_evc_state& evc = v7_0_state(instance)->common.evc;
    evc.cur.ev_ext = 3000;
    evc.ev_comp = 700;
    rev_ev_comp_v7_0(instance);
    EXPECT_EQ(evc.cur.ev_idx, 3700);
    EXPECT_EQ(evc.real.ev_idx, 3700);
    EXPECT_EQ(evc.normal.ev_idx, 3700);
    EXPECT_EQ(evc.real.ev_ext, 3000);
    cal_ev_comp_v7_0(instance);
    EXPECT_EQ(evc.cur.ev_ext, 3000);
    EXPECT_EQ(evc.normal.ev_ext, 3000);
    evc.ev_comp = 200;
    evc.real.ev_idx = 4000;
    cal_ev_comp_v7_0(instance);
    EXPECT_EQ(evc.cur.ev_ext, 3500);
    EXPECT_EQ(evc.real.ev_ext, 3800);
    EXPECT_EQ(lines_of(log), (Lines{"[rev_ev_comp_v7_0] ev_idx:3700/3700, ev_ext:3000/3000, ev_comp:700\n",
                                    "[cal_ev_comp_v7_0] ev_idx:3700/3700, ev_ext:3000/3000, ev_comp:700\n",
                                    "[cal_ev_comp_v7_0] ev_idx:3700/4000, ev_ext:3500/3800, ev_comp:200\n"}));
}

// The compensation gain applies only above 1x.
TEST_F(AeEvCompV7, CompensationGainAppliesAboveOneTimes) {
    capture_log(0);
    uint32_t isp = 4096;
    v7_0_state(instance)->common.evc.gain = 1024;
    get_ev_comp_gain_v7_0(instance, &isp);
    EXPECT_EQ(isp, 4096u);
    v7_0_state(instance)->common.evc.gain = 1536;
    get_ev_comp_gain_v7_0(instance, &isp);
    EXPECT_EQ(isp, 6144u);
}

}  // namespace ae_ev_comp_v7_0_test
