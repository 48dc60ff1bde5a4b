// A sensor 0 instance created and initialised through the entry points built into the program,
// with a valid NVRAM tuning, a 12 x 9 statistic window (so a 12 x 9 PB grid, unless a test sets
// its own window and filter), the v6_s statistic
// (the default platform), its working buffers allocated, and the host logs captured.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "awb_aao_packer.h"
#include "awb_test_log.h"
#include "awb_tuning.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "db_fixture.h"
#include "log_capture.h"
#include "tindle.h"

namespace awb_core_test {

using awb_test::HostLog;
using cam3a_test::LoggerCapture;

constexpr int32_t kWinX = 12;
constexpr int32_t kWinY = 9;
constexpr int32_t kRowBytes = kWinX * 32;

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.awb.log.type", "vendor.autotesttool.enable",
                                 "vendor.debug.awb_CalIllumDbg.enable", "vendor.debug.awb_CalIllum.disable"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.awb.enable", "1", 1);
        setenv("ZOV_INSTALL_SLASH", scratch.path().c_str(), 1);
        tuning.into(init_in.get());
        init_in->awb_mode = init_mode;
        awb_stat_conf_t& conf = init_in->stat_conf;
        conf.win_num[0] = win[0];
        conf.win_num[1] = win[1];
        conf.win_size[0] = conf.win_size[1] = 16;
        conf.pitch[0] = conf.pitch[1] = 16;
        conf.rotation[0] = 256;
        cam3a_test::StdoutCapture quiet;  // no tuning database: its lines are not the subject here
        ASSERT_EQ(awb_algo_create(0), AWB_OK);
        awb_ext_func funcs = {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr};
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, sizeof funcs, nullptr, 0), AWB_OK);
        if (filter != 0) {
            struct {
                int16_t pb_width, pb_height;
                uint8_t filter_width, filter_height;
            } pb = {0, 0, filter, filter};
            ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_PB_CONFIG, &pb, sizeof pb, nullptr, 0), AWB_OK);
        }
        ASSERT_EQ(awb_algo_init(0, init_in.get(), &init_out), AWB_OK);
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
        core = awb_get_core_data(0);
        ASSERT_NE(core, nullptr);
        HostLog::lines().clear();
        LoggerCapture::clear();
    }
    void TearDown() override { awb_algo_destroy(0); }

    // A statistic whose every block has the given averages and light-source code.
    static std::vector<uint8_t> aao(uint32_t r, uint32_t g, uint32_t b, uint32_t code = 5) {
        std::vector<awb_aao::Block> blocks(kWinX * kWinY);
        for (auto& blk : blocks) blk = {{r, g, b}, {r * 16, g * 16, b * 16}, {16, 16, 16}, code, 0};
        return awb_aao::pack_v7_0_single(blocks);
    }
    // Hands the statistic over as SET_STAT_INFO does: it fills an internal buffer.
    void send_stat(const std::vector<uint8_t>& stat, int32_t magic, int32_t sensor = 0) {
        awb_stat_info_t info = {};
        info.magic = magic;
        info.data = stat.data();
        info.row_bytes = kRowBytes;
        info.hdr_ratio = 100;
        info.mode_bits = 8;
        ASSERT_EQ(awb_algo_ctrl(sensor, AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
    }
    // One frame with the host's requested cycle.
    int32_t frame(int32_t cycle, int32_t number, int32_t sensor = 0) {
        input.streaming = 1;
        input.dynamic_cycle_enable = 1;
        input.dynamic_cycle = cycle;
        input.magic = number;
        input.stat_num_main = 1000 + number;
        input.lv = 100;
        return awb_algo_main(sensor, &input, output.get());
    }

    awb_tuning::NvramBlock tuning;  // what SetUp initialises with
    int32_t init_mode = 1;          // the white-balance mode of the init record
    int32_t win[2] = {kWinX, kWinY};
    uint8_t filter = 0;  // cells of filter x filter blocks; 0 leaves the grid to the front end
    cam3a_test::ScratchDir scratch;
    std::unique_ptr<awb_init_input_t> init_in = std::make_unique<awb_init_input_t>();
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
    awb_input_t input = {};
    awb_core_data* core = nullptr;
};

}  // namespace awb_core_test
