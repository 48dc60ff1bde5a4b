// The statistic adaptor as a host reaches it: a packed statistic through SET_STAT_INFO lands in
// the platform's parser, and the HDR white-balance remap (control 76) follows the statistic
// platform the host chose at init.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb_aao_packer.h"
#include "awb_host.h"
#include "awb_test_log.h"
#include "awb_tuning.h"
#include "db_fixture.h"
#include "log_capture.h"

using awb_test::HostLog;
using cam3a_test::LoggerCapture;
using Lines = std::vector<std::string>;

namespace {

constexpr int32_t kWinX = 12;
constexpr int32_t kWinY = 9;

class AwbStatAdaptorHost : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("vendor.debug.awb.enable", "1", 1);
        setenv("ZOV_INSTALL_SLASH", scratch.path().c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(lib.load());
        awb_tuning::NvramBlock().into(init_in.get());
        awb_stat_conf_t& conf = init_in->stat_conf;
        conf.win_num[0] = kWinX;
        conf.win_num[1] = kWinY;
        conf.win_size[0] = conf.win_size[1] = 16;
        conf.pitch[0] = conf.pitch[1] = 16;
    }
    void start(int32_t platform) {
        init_in->stat_platform = platform;
        cam3a_test::StdoutCapture quiet;  // no tuning database: its lines are not the subject here
        ASSERT_EQ(lib.create(0), AWB_OK);
        ASSERT_EQ(lib.set_ext_func(0, {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr}), AWB_OK);
        ASSERT_EQ(lib.init(0, init_in.get(), &init_out), AWB_OK);
        ASSERT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    }
    void TearDown() override { lib.destroy(0); }

    cam3a_test::ScratchDir scratch;
    Tindle lib;
    std::unique_ptr<awb_init_input_t> init_in = std::make_unique<awb_init_input_t>();
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
};

// The default statistic platform parses the v6_s format; a statistic whose rows are too short
// for the configured windows is refused with the parser's size line.
TEST_F(AwbStatAdaptorHost, SetStatInfoParsesThePlatformsFormat) {
    ASSERT_NO_FATAL_FAILURE(start(0));
    std::vector<awb_aao::Block> blocks(kWinX * kWinY);
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i] = {{100 + static_cast<uint32_t>(i), 200, 300}, {1000, 2000, 3000}, {10, 10, 10}, 3, 0};
    }
    const std::vector<uint8_t> aao = awb_aao::pack_v7_0_single(blocks);
    struct Case {
        int32_t row_bytes;
        std::string host_line;  // "" for none
        std::string error_prefix;
    } cases[] = {
        {kWinX * 32, "[awb_stat_main_v6_s] v6s HW AAO -> HLS\n", ""},
        {100, "", "[awb_stat_main_v6_s] Error, invalid buffer size in: (900, 3456) out: ("},
    };
    for (const Case& c : cases) {
        awb_stat_info_t info = {};
        info.magic = 7;
        info.data = aao.data();
        info.row_bytes = c.row_bytes;
        info.hdr_ratio = 100;
        info.mode_bits = 8;
        HostLog::lines().clear();
        LoggerCapture::lines().clear();
        ASSERT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
        EXPECT_EQ(HostLog::with("[awb_stat_main"), c.host_line.empty() ? Lines{} : Lines{c.host_line});
        const Lines errors = LoggerCapture::lines();
        if (c.error_prefix.empty()) {
            EXPECT_EQ(errors, Lines{}) << c.row_bytes;
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind(c.error_prefix, 0), 0u) << errors[0];
        }
    }
}

// Control 76 remaps the range words and slopes on the v7 platforms and leaves the output alone
// on the others; the debug record it names is marked either way.
TEST_F(AwbStatAdaptorHost, RemapControlFollowsTheStatisticPlatform) {
    struct Case {
        int32_t platform;
        int32_t lo, hi;
    } cases[] = {{6, 2000, 6000}, {5, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        ASSERT_NO_FATAL_FAILURE(start(c.platform));
        int32_t debug_record[4] = {};
        int32_t in[104] = {};
        in[20] = 1000;
        in[21] = 3000;
        in[100] = 200;
        in[101] = 14;
        int32_t* record_ptr = debug_record;
        std::memcpy(&in[102], &record_ptr, sizeof record_ptr);
        int32_t out[100];
        std::fill(std::begin(out), std::end(out), -1);
        ASSERT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_AI_REMAP_HDRWB_OUTPUT, in, sizeof in, out, sizeof out), AWB_OK);
        EXPECT_EQ(out[20], c.lo);
        EXPECT_EQ(out[21], c.hi);
        EXPECT_EQ(debug_record[2], 101);
        lib.destroy(0);
    }
}

}  // namespace
