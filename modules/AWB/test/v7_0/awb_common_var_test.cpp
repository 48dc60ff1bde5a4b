// What update_common_var derives, through the core context the program sees: the statistic
// filter and PB grid, the conversion selector, the CDet settings, the calibration gains; and that
// it runs once per change.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb_test_log.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "db_fixture.h"
#include "log_capture.h"
#include "tindle.h"
#include "v7_0/awb_common_var.h"

using awb_test::HostLog;
using cam3a_test::LoggerCapture;
using Lines = std::vector<std::string>;

namespace {


class AwbCommonVar : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("vendor.debug.awb.enable", "1", 1);
        setenv("ZOV_INSTALL_SLASH", scratch.path().c_str(), 1);
        ASSERT_EQ(awb_algo_create(0), AWB_OK);
        awb_ext_func funcs = {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr};
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, sizeof funcs, nullptr, 0), AWB_OK);
        core = awb_get_core_data(0);
        HostLog::lines().clear();
        LoggerCapture::clear();
    }

    // One refresh after a change of the statistic window and the stored filter size.
    void refresh(int32_t w, int32_t h, uint8_t filter_w, uint8_t filter_h) {
        core->stat.conf.win_num[0] = w;
        core->stat.conf.win_num[1] = h;
        core->sensor_setup.pb.filter_width = filter_w;
        core->sensor_setup.pb.filter_height = filter_h;
        core->sensor_setup.changed = 1;
        HostLog::lines().clear();
        LoggerCapture::clear();
        ASSERT_EQ(update_common_var(0), 0);
    }

    cam3a_test::ScratchDir scratch;
    awb_core_data* core = nullptr;
};

// A filter size is kept while it divides the window count; otherwise the known grids get theirs
// and any other grid 1. GET_STAT_BLK_CONF reports what was chosen.
TEST_F(AwbCommonVar, FilterAndPbGridFollowTheStatisticWindow) {
    struct Case {
        int32_t w, h;
        uint8_t stored_w, stored_h;
        uint8_t want_w, want_h;
        int16_t pb_w, pb_h;
    } cases[] = {
        {120, 90, 0, 0, 5, 5, 24, 18},   // chosen by window count
        {128, 96, 4, 4, 4, 4, 32, 24},   // stored divisors kept
        {64, 48, 0, 0, 2, 2, 32, 24},
        {100, 90, 3, 7, 1, 5, 100, 18},  // 3 does not divide 100, 7 not 90
        {128, 96, 3, 5, 4, 4, 32, 24},
        {0, 0, 0, 0, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        refresh(c.w, c.h, c.stored_w, c.stored_h);
        const awb_pb_config& pb = core->sensor_setup.pb;
        EXPECT_EQ(pb.filter_width, c.want_w) << c.w << "x" << c.h;
        EXPECT_EQ(pb.filter_height, c.want_h) << c.w << "x" << c.h;
        EXPECT_EQ(pb.pb_width, c.pb_w) << c.w << "x" << c.h;
        EXPECT_EQ(pb.pb_height, c.pb_h) << c.w << "x" << c.h;
        EXPECT_EQ(core->common.pb_count, c.pb_w * c.pb_h);
        EXPECT_EQ(core->stat.win_count, c.w * c.h);
        char line[128];
        snprintf(line, sizeof line, "[0][update_common_var] StatWin(%d, %d), filterSize(%d, %d), PBNum(%d, %d)\n", c.w,
                 c.h, c.want_w, c.want_h, c.pb_w, c.pb_h);
        EXPECT_EQ(HostLog::with("[0][update_common_var] StatWin"), Lines{line});

        int32_t blk[5];
        std::memset(blk, 0x77, sizeof blk);
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_GET_STAT_BLK_CONF, nullptr, 0, blk, sizeof blk), AWB_OK);
        EXPECT_EQ(blk[0], c.w);
        EXPECT_EQ(blk[1], c.h);
        EXPECT_EQ(blk[2], c.pb_w);
        EXPECT_EQ(blk[3], c.pb_h);
        const uint8_t* tail = reinterpret_cast<const uint8_t*>(&blk[4]);
        EXPECT_EQ(tail[0], c.want_w);
        EXPECT_EQ(tail[1], c.want_h);
        EXPECT_EQ(tail[2], 0x77);  // left as the host had them
        EXPECT_EQ(tail[3], 0x77);
    }
}

// The conversion selector is 0 or 1; anything above is logged and becomes 0.
TEST_F(AwbCommonVar, ConversionSelectorAboveOneBecomesZero) {
    struct Case {
        int32_t selector;
        int32_t want;
        bool logged;
    } cases[] = {{1, 1, false}, {0, 0, false}, {2, 0, true}, {7, 0, true}};
    for (const Case& c : cases) {
        core->sensor_setup.info[1] = c.selector;
        core->sensor_setup.info[0] = 0x1FF;
        core->sensor_setup.info[6] = 9;
        refresh(40, 30, 0, 0);
        EXPECT_EQ(core->common.rc_cnv, c.want) << c.selector;
        EXPECT_EQ(core->common.flag_byte, 0xFF);
        EXPECT_EQ(core->common.mode_word, 9);
        EXPECT_EQ(HostLog::with("[0][awb_refresh_sensor_info]"),
                  c.logged ? Lines{"[0][awb_refresh_sensor_info] RcCnv assign to 0"} : Lines{})
            << c.selector;
    }
}

// CDet: the period is held to 1..30 and gives the step; a threshold of 0 disables CDet with an
// error line; the third threshold is clamped into t1..t1 + 2 t2 either way.
TEST_F(AwbCommonVar, CdetSettings) {
    struct Case {
        uint8_t enable, period, t1, t2, t3;
        uint8_t want_enable;
        int32_t want_period, want_step;
        uint8_t want_t3;
        Lines want_err;
    } cases[] = {
        {1, 4, 10, 5, 3, 1, 4, 8, 10, {}},
        {1, 40, 10, 5, 30, 1, 30, 1, 20, {}},
        {1, 0, 10, 5, 15, 1, 1, 30, 15, {}},
        {1, 7, 0, 5, 200, 0, 7, 4, 10, {"[0][update_common_var] CDet Parameter error, force disable CDet - thr(0, 5, 200)\n"}},
        {1, 7, 9, 0, 200, 0, 7, 4, 9, {"[0][update_common_var] CDet Parameter error, force disable CDet - thr(9, 0, 200)\n"}},
        {0, 7, 0, 0, 200, 0, 0, 0, 200, {}},  // disabled: nothing is looked at
    };
    for (const Case& c : cases) {
        awb_misc_View misc = awb_view_of<awb_misc_View>(core->sub.tuning.misc);
        misc.cdet_enable = c.enable;
        misc.cdet_period = c.period;
        misc.cdet_threshold[0] = c.t1;
        misc.cdet_threshold[1] = c.t2;
        misc.cdet_threshold[2] = c.t3;
        awb_view_store(&core->sub.tuning.misc, misc);
        core->common.cdet_period = 0;
        core->common.cdet_step = 0;
        refresh(40, 30, 0, 0);
        misc = awb_view_of<awb_misc_View>(core->sub.tuning.misc);
        EXPECT_EQ(misc.cdet_enable, c.want_enable) << int(c.period);
        EXPECT_EQ(core->common.cdet_period, c.want_period) << int(c.period);
        EXPECT_EQ(core->common.cdet_step, c.want_step) << int(c.period);
        EXPECT_EQ(misc.cdet_threshold[2], c.want_t3) << int(c.period);
        EXPECT_EQ(LoggerCapture::lines(), c.want_err) << int(c.period);
    }
}

// StatCal is the NVRAM D65 gain and OutputCal the first post gain times it; the ASD gains are the
// D65 and CWF gains of the tuning.
TEST_F(AwbCommonVar, CalibrationGains) {
    awb_nvram_layout& nvram = core->sub.tuning.nvram;
    awb_view_store(&nvram.d65gain, awb_d65gain_View{{600, 512, 700}});
    awb_calibrate_View calibrate = awb_view_of<awb_calibrate_View>(nvram.calibrate);
    calibrate.knot_gain[3] = {800, 512, 400};  // CWF
    awb_view_store(&nvram.calibrate, calibrate);
    core->post_gain[0] = {1024, 512, 256};
    refresh(40, 30, 0, 0);
    EXPECT_EQ(HostLog::with("[0][update_common_var] Gain"),
              Lines{"[0][update_common_var] Gain D65 600 512 700  StatCal 600 512 700  OutputCal 1200 512 350\n"});
    EXPECT_EQ(HostLog::with("[0] ASDAWBGain"), Lines{"[0] ASDAWBGain_D65 600 512 700  ASDAWBGain_CWF 800 512 400\n"});
    EXPECT_EQ(core->unit_gain.r, 600);
    EXPECT_EQ(core->common.output_cal.b, 350);
}

// The refresh runs once per change: a second call without a new change does nothing.
TEST_F(AwbCommonVar, SecondCallChangesNothing) {
    refresh(120, 90, 0, 0);
    EXPECT_EQ(core->sensor_setup.changed, 0);
    core->stat.conf.win_num[0] = 64;
    HostLog::lines().clear();
    ASSERT_EQ(update_common_var(0), 0);
    EXPECT_TRUE(HostLog::lines().empty());
    EXPECT_EQ(core->sensor_setup.pb.pb_width, 24);
    EXPECT_EQ(core->sensor_setup.pb.filter_width, 5);
    // A sensor-information command marks a change again.
    int32_t info[7] = {};
    ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_SENSOR_INFO, info, sizeof info, nullptr, 0), AWB_OK);
    ASSERT_EQ(update_common_var(0), 0);
    EXPECT_EQ(core->sensor_setup.pb.pb_width, 32);
}

}  // namespace
