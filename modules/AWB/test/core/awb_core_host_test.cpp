// libtindle loaded as a host loads it: a PB grid wider than the
// estimation's 32 x 24 cells is refused at the frame input, once reported, and no frame reads
// past the per-cell tables; a manual colour temperature reaches the host's gains.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "awb_aao_packer.h"
#include "awb_host.h"
#include "awb_test_log.h"
#include "awb_tuning.h"
#include "db_fixture.h"
#include "log_capture.h"

namespace {

using awb_test::HostLog;
using cam3a_test::LoggerCapture;

// One sensor of libtindle loaded with dlopen and initialised from a tuning, an init mode and a
// statistic window of w x h blocks of 16 x 16 (rotation pair (256, 0)), with its logs captured.
struct Host {
    cam3a_test::ScratchDir scratch;
    Tindle lib;
    std::unique_ptr<awb_init_input_t> init_in = std::make_unique<awb_init_input_t>();
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
    int32_t win_x = 0;
    std::vector<uint8_t> aao;

    // filter: cells of filter x filter blocks; 0 leaves the PB grid to the front end.
    void start(const awb_tuning::NvramBlock& tuning, int32_t mode, int32_t w, int32_t h, uint8_t filter) {
        setenv("vendor.debug.awb.enable", "1", 1);
        setenv("ZOV_INSTALL_SLASH", scratch.path().c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(lib.load());
        tuning.into(init_in.get());
        init_in->awb_mode = mode;
        awb_stat_conf_t& conf = init_in->stat_conf;
        conf.win_num[0] = win_x = w;
        conf.win_num[1] = h;
        conf.win_size[0] = conf.win_size[1] = 16;
        conf.pitch[0] = conf.pitch[1] = 16;
        conf.rotation[0] = 256;
        cam3a_test::StdoutCapture quiet;
        ASSERT_EQ(lib.create(0), AWB_OK);
        ASSERT_EQ(lib.set_ext_func(0, {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr}), AWB_OK);
        if (filter != 0) {
            struct {
                int16_t pb_width, pb_height;
                uint8_t filter_width, filter_height;
            } pb = {0, 0, filter, filter};
            ASSERT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_SET_PB_CONFIG, &pb, sizeof pb, nullptr, 0), AWB_OK);
        }
        ASSERT_EQ(lib.init(0, init_in.get(), &init_out), AWB_OK);
        ASSERT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
        std::vector<awb_aao::Block> blocks(static_cast<size_t>(w) * h);
        for (auto& b : blocks) b = {{400, 400, 400}, {6400, 6400, 6400}, {16, 16, 16}, 5, 0};
        aao = awb_aao::pack_v7_0_single(blocks);
    }
    // One frame at LV 100, cycle 1, on the grey daylight statistic.
    int32_t frame(int32_t number) {
        awb_stat_info_t info = {};
        info.magic = number;
        info.data = aao.data();
        info.row_bytes = win_x * 32;
        info.hdr_ratio = 100;
        info.mode_bits = 8;
        EXPECT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
        awb_input_t in = {};
        in.streaming = 1;
        in.dynamic_cycle_enable = 1;
        in.dynamic_cycle = 1;
        in.magic = number;
        in.lv = 100;
        return lib.main(0, &in, output.get());
    }
    int32_t set_mode(int32_t mode) { return lib.ctrl(0, AWB_ALGO_CTRL_SET_MODE, &mode, 4, nullptr, 0); }
};

TEST(AwbCoreHost, OversizedPbGridIsRefused) {
    Host host;
    // Filters of one window each: the grid is the statistic's own 100 x 18.
    ASSERT_NO_FATAL_FAILURE(host.start(awb_tuning::NvramBlock(), 1, 100, 18, 1));
    LoggerCapture::clear();
    for (int32_t frame = 1; frame <= 2; ++frame) EXPECT_EQ(host.frame(frame), E_LIBTINDLE_STATISTIC_ERROR);
    EXPECT_EQ(LoggerCapture::linesWith("[0][set_awb_input] Err: PB grid"),
              std::vector<std::string>{"[0][set_awb_input] Err: PB grid 100 x 18 exceeds 32 x 24 cells\n"});
    EXPECT_EQ(LoggerCapture::linesWith("[0][set_awb_input] Err:   619:").size(), 2u);
    host.lib.destroy(0);
}

// Manual mode 10: the light area of 5,100 K is the knot's point +-50 in x and +-40 in y, and the
// frames that follow put out the knot's gain (620, 512, 700) up to the round trip through the
// plane, whatever the grey statistic; a preset mode then puts out its preset. (Init in a manual
// mode: only then does the preference white balance get its geometry and start.)
TEST(AwbCoreHost, ManualTemperatureReachesTheOutput) {
    awb_tuning::NvramBlock tuning;
    const int32_t knots[5] = {2300, 2850, 4000, 5100, 6500};
    const int32_t gains[5][3] = {{380, 512, 1150}, {450, 512, 1000}, {560, 512, 800}, {620, 512, 700}, {700, 512, 600}};
    const size_t at[5] = {332, 344, 356, 380, 392};
    for (int32_t i = 0; i < 5; ++i) {
        tuning.word(864 + 4 * i, knots[i]);
        tuning.gain(at[i], gains[i][0], gains[i][1], gains[i][2]);
    }
    tuning.gain(awb_tuning::kPwb, 2000, -2000, 2000).word(awb_tuning::kPwb + 12, -2000);
    tuning.gain(awb_tuning::kPwb + 144 + 12 * 2, 800, 512, 450);  // the preset of mode 4
    tuning.word(14360, 50).word(14364, 40);
    tuning.word(awb_tuning::kConvergency, 100);  // the smoothing reaches the target at once
    Host host;
    ASSERT_NO_FATAL_FAILURE(host.start(tuning, 10, 12, 9, 0));
    ASSERT_EQ(host.set_mode(10), AWB_OK);
    int32_t kelvin = 5100;
    int32_t area[4] = {};
    ASSERT_EQ(host.lib.ctrl(0, AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA, &kelvin, 4, area, 16), AWB_OK);
    EXPECT_EQ(area[0] - area[1], 100);
    EXPECT_EQ(area[2] - area[3], 80);

    for (int32_t frame = 1; frame <= 3; ++frame) ASSERT_EQ(host.frame(frame), AWB_OK);
    // The host's gain is relative to the D65 gain (600, 512, 700), its smallest channel at 512.
    const awb_gain_t& g = host.output->pv_awb_gain;
    EXPECT_NEAR(g.r, 529, 3);
    EXPECT_EQ(g.g, 512);
    EXPECT_NEAR(g.b, 512, 3);
    ASSERT_EQ(host.set_mode(4), AWB_OK);
    for (int32_t frame = 4; frame <= 6; ++frame) ASSERT_EQ(host.frame(frame), AWB_OK);
    // (800, 512, 450) per D65 is (683, 512, 329).
    EXPECT_EQ(g.r, 1063);
    EXPECT_EQ(g.g, 797);
    EXPECT_EQ(g.b, 512);
    host.lib.destroy(0);
}

}  // namespace
