// The gain commands, queries and debug items as a host reaches them: libtindle loaded with
// dlopen, the host's loggers capturing the lines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb_host.h"
#include "awb_test_log.h"
#include "awb_tuning.h"
#include "db_fixture.h"
#include "log_capture.h"

using awb_test::HostLog;
using cam3a_test::LoggerCapture;
using Lines = std::vector<std::string>;

namespace {

TEST(AwbGainQueryHost, CommandsAndDebugItemsThroughTheLibrary) {
    setenv("vendor.debug.awb.enable", "1", 1);
    cam3a_test::ScratchDir scratch;
    setenv("ZOV_INSTALL_SLASH", scratch.path().c_str(), 1);
    Tindle lib;
    ASSERT_NO_FATAL_FAILURE(lib.load());
    auto init_in = std::make_unique<awb_init_input_t>();
    awb_tuning::NvramBlock().gain(awb_tuning::kD65Gain, 1000, 512, 600).into(init_in.get());
    init_in->awb_mode = 1;
    auto output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
    {
        cam3a_test::StdoutCapture quiet;  // no tuning database: its lines are not the subject here
        ASSERT_EQ(lib.create(0), AWB_OK);
        ASSERT_EQ(lib.set_ext_func(0, {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr}), AWB_OK);
        ASSERT_EQ(lib.init(0, init_in.get(), &init_out), AWB_OK);
    }
    HostLog::lines().clear();
    LoggerCapture::clear();

    char version[21];
    std::memset(version, 'x', sizeof version);
    ASSERT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_GET_VERSION, nullptr, 0, version, sizeof version), AWB_OK);
    EXPECT_STREQ(version, "6.1.0");

    int32_t asd[7] = {};
    ASSERT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_GET_ASD_INFO, nullptr, 0, asd, sizeof asd), AWB_OK);
    EXPECT_EQ(asd[2], 250);
    EXPECT_EQ(asd[3], 150);

    // Weight 100 at the scene LV of a new core (80): the pure-flash gain with preference entry 8.
    auto cal = std::make_unique<awb_fwb_cal_t>();
    cal->pure_flash_weight = 100;
    cal->pure_flash_gain = {600, 512, 400};
    for (awb_gain_t& g : cal->preference) g = {512, 512, 512};
    cal->preference[8] = {1024, 512, 256};
    awb_gain_t flash = {};
    ASSERT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_CAL_FWB_GAIN, cal.get(), sizeof(*cal), &flash, sizeof flash), AWB_OK);
    EXPECT_EQ(flash.r, 1200);
    EXPECT_EQ(flash.g, 512);
    EXPECT_EQ(flash.b, 200);

    // An image whose source grid is empty: refused with its line on the error log.
    uint8_t pixel = 0xEE;
    awb_dbg_image_t image = {1, 0, &pixel, 1, 1, 1, 0};
    awb_dbg_image_list_t list = {1, 0, &image};
    EXPECT_EQ(lib.dbg_ctrl(0, AWB_ALGO_DBG_CTRL_GET_IMAGE, &list, sizeof list, nullptr, 0), AWB_E_BAD_ARGUMENT);
    EXPECT_EQ(pixel, 0xEE);
    EXPECT_EQ(LoggerCapture::lines(), Lines{"[0][AWB_ALGO_CTRL_GET_DBG_IMG] get image fail! err_code(0x80000305)\n"});
    awb_xryr_point_t xryr;
    EXPECT_EQ(lib.dbg_ctrl(0, AWB_ALGO_DBG_CTRL_GET_AVG_XRYR_POINT, nullptr, 0, &xryr, sizeof xryr), AWB_OK);
    EXPECT_EQ(HostLog::with("[0][awb_algo_dbg_ctrl]"),
              (Lines{"[0][awb_algo_dbg_ctrl] Ctrl(65537), in_sz(16), out_sz(0)\n",
                     "[0][awb_algo_dbg_ctrl] Ctrl(65539), in_sz(0), out_sz(144)\n"}));
    EXPECT_EQ(lib.destroy(0), AWB_OK);
}

}  // namespace
