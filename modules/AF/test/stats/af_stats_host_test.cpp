// The statistics through libcorvin's exports as a camera host drives them: the statistics dump
// after AF_SETUP_AFO_V2 hands over a rendered AFO buffer, and the statistics hardware
// configuration commands of both generations.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "../front/af_host.h"
#include "af_hw_items.h"
#include "af_lens.h"
#include "af_v1_items.h"

using af_host::lines_containing;
using af_host::props;
namespace lens = cam3a_camera::af_lens;

// Every block the same: the "[s][spot]" line's FVs and green are one block's values times the
// spot's block count (its G count / BLK_GCNT), whatever window the set-up chose.
TEST(StatsHost, SpotDumpOfIdenticalBlocks) {
    props()["vendor.debug.af.log.enable"] = "1";
    props()["vendor.debug.af.logstat"] = "1";
    af_host::Corvin lib;
    lib.load();
    lib.init_with(0, nullptr, 0);
    lib.init_v2(0);

    lens::AfoLayout lay;
    lay.blk_num_x = 16;
    lay.blk_num_y = 12;
    lay.stride = 18;
    lens::AfoValues one;
    one.v = 700;
    one.h0 = 1100;
    one.h1 = 1300;
    one.h2 = 1700;
    one.g = 64000;
    one.r = 31000;
    one.b = 29000;
    one.sat = 3;
    const std::vector<lens::AfoValues> values(16 * 12, one);
    std::vector<uint8_t> afo = lens::pack_afo(values, lay);

    af_AfoSetupInfo setup = {};
    setup.frame_number = 1;
    setup.config.blk_num_x = 16;
    setup.config.blk_num_y = 12;
    setup.config.afo_stride = 18;
    setup.config.blk_sz_x = 16;
    setup.config.blk_sz_y = 8;  // BLK_GCNT 64
    setup.config.af_mode = 1;
    setup.config.afo_blk_sz_byte = 48;
    setup.config.config_number = 1;
    af_ProcessItem items[2] = {{0, 0, &setup, sizeof setup, 0},
                               {1, 0, afo.data(), static_cast<int32_t>(afo.size()), 0}};
    af_ProcessParam param = {2, 0, items};
    cam3a_test::LoggerCapture::clear();
    lib.process(0, AF_SETUP_AFO_V2, &param, sizeof param);
    lib.finalize(0, nullptr, 0, nullptr, nullptr);

    const auto spot = lines_containing("[s][spot]");
    ASSERT_EQ(spot.size(), 1u);
    int count = 0, gcnt = 0, g = 0, z1, z2, sat = -1, z3, z4;
    long h0, h1, h2, v;
    ASSERT_EQ(sscanf(spot[0].c_str(), "[s][spot] %d %d %ld %ld %ld %ld %d %d %d %d %d %d", &count, &gcnt, &h0, &h1, &h2,
                     &v, &g, &z1, &z2, &sat, &z3, &z4),
              12)
        << spot[0];
    const int blocks = gcnt / 64;
    ASSERT_GT(blocks, 0) << spot[0];
    EXPECT_EQ(count, 1);
    EXPECT_EQ(h0, 1100L * blocks);
    EXPECT_EQ(h1, 1300L * blocks);
    EXPECT_EQ(h2, 1700L * blocks);
    EXPECT_EQ(v, 700L * blocks);
    EXPECT_EQ(g, 64000 * blocks);
    EXPECT_EQ(sat, 3 * blocks);
    EXPECT_EQ(lines_containing("[s][mul] ").size(), 1u);
    EXPECT_EQ(lines_containing("[s][ghist]").size(), 1u);
}

namespace {

// The host's configuration for both commands: the builders' record with a grid of 10 x 20 blocks
// (the library raises the columns to 16), grid mode 5 and both options set.
af_HwConfig host_config() {
    af_HwConfig r = af_tuning::hwConfig();
    r.blk_num_x = 10;
    r.blk_num_y = 20;
    r.grid_mode = 5;
    r.option_a = 1;
    r.option_b = 1;
    r.sat_threshold = 210;
    return r;
}

struct FormatCase {
    int32_t version, mode, opt0, opt1, wide;
    int32_t code, bytes;
};
// Format code and block bytes by AFO version, statistics mode and the two option words.
const FormatCase kFormats[] = {
    {3, 0, 0, 0, 0, 0, 32}, {3, 1, 1, 1, 1, 1, 32}, {2, 0, 1, 1, 0, 0, 48}, {2, 0, 1, 0, 0, 1, 48},
    {2, 1, 1, 0, 0, 2, 40}, {2, 1, 1, 1, 0, 1, 48}, {2, 5, 1, 0, 0, 1, 48},
};

}  // namespace

// AF_INIT_HW_CONFIG_V2 (39): the host's record comes back with the apply flag, the format code
// and block bytes of the table, the control words 1, 7, 3 and a consistent grid; the input item
// is left as the host gave it.
TEST(StatsHost, InitHwConfigV2Table) {
    af_host::Corvin lib;
    lib.load();
    lib.init_with(0, nullptr, 0);
    for (const FormatCase& c : kFormats) {
        af_HwConfigRequest q = {};
        q.afo_version = c.version;
        q.stats_mode = c.mode;
        q.option[0] = c.opt0;
        q.option[1] = c.opt1;
        q.wide_mode = c.wide;
        af_HwConfig in = host_config(), out = {};
        const af_HwConfig before = in;
        af_ProcessItem items[3] = {{0, 0, &q, sizeof q, 0}, {1, 0, &in, sizeof in, 0}, {2, 0, &out, sizeof out, 0}};
        af_ProcessParam param = {3, 0, items};
        lib.process(0, AF_INIT_HW_CONFIG_V2, &param, sizeof param);
        const std::string what = std::to_string(c.version) + "/" + std::to_string(c.mode) + "/" + std::to_string(c.opt0) +
                                 std::to_string(c.opt1);
        EXPECT_EQ(out.apply, 1) << what;
        EXPECT_EQ(out.format_code, c.code) << what;
        EXPECT_EQ(out.block_bytes, c.bytes) << what;
        EXPECT_EQ(out.ctrl_332, 1) << what;
        EXPECT_EQ(out.ctrl_336, 7) << what;
        EXPECT_EQ(out.ctrl_340, 3) << what;
        EXPECT_EQ(out.blk_num_x, 16) << what;
        EXPECT_EQ(out.blk_sz_x, 31) << what;  // 500 pixels of region / 16
        EXPECT_EQ(out.grid_mode, 3) << what;
        EXPECT_EQ(out.option_b, 0) << what;
        EXPECT_EQ(out.effective_w, 2000) << what;
        EXPECT_EQ(out.sat_threshold, 210) << what;
        EXPECT_EQ(0, memcmp(&in, &before, sizeof in)) << what;
    }
    lib.finalize(0, nullptr, 0, nullptr, nullptr);
}

// AF_INIT_HW_CONFIG (7): the same rules on the first-generation records, the hardware part filled
// and the word at 1688 set.
TEST(StatsHost, InitHwConfigV1Table) {
    af_host::Corvin lib;
    lib.load();
    lib.init_with(0, nullptr, 0);
    for (const FormatCase& c : kFormats) {
        af_V1HwConfigIn in = {};
        in.stats_mode = c.mode;
        in.option[0] = c.opt0;
        in.option[1] = c.opt1;
        in.afo_version = c.version;
        in.wide_mode = c.wide;
        in.record.request = af_tuning::v1Request(host_config());
        af_V1HwConfigOut out = {};
        af_ProcessItem items[2] = {{0, 0, &in, sizeof in, 0}, {1, 0, &out, sizeof out, 0}};
        af_ProcessParam param = {2, 0, items};
        lib.process(0, AF_INIT_HW_CONFIG, &param, sizeof param);
        const std::string what = std::to_string(c.version) + "/" + std::to_string(c.mode);
        const af_V1HwRequest& r = out.body.request;
        EXPECT_EQ(r.apply, 1) << what;
        EXPECT_EQ(r.format_code, c.code) << what;
        EXPECT_EQ(r.block_bytes, c.bytes) << what;
        EXPECT_EQ(r.ctrl_332, 1) << what;
        EXPECT_EQ(r.ctrl_336, 7) << what;
        EXPECT_EQ(r.ctrl_340, 3) << what;
        EXPECT_EQ(out.initialised, 1) << what;
        EXPECT_EQ(out.body.hw.blk_num_x, 16) << what;
        EXPECT_EQ(out.body.hw.blk_sz_x, 31) << what;
        EXPECT_EQ(out.body.hw.grid_mode, 3) << what;
        EXPECT_EQ(out.body.hw.option_a, 1) << what;
        EXPECT_EQ(out.body.hw.option_b, 0) << what;
        EXPECT_EQ(out.body.hw.effective_w, 2000) << what;
        EXPECT_EQ(out.body.hw.start_x, 752) << what;  // 1,000 - 16 x 31 / 2
        EXPECT_EQ(out.body.hw.const_16[1], 16) << what;
        EXPECT_EQ(out.body.hw.sat_threshold, 210) << what;
        EXPECT_EQ(r.carry_52[1], 3) << what;
    }
    lib.finalize(0, nullptr, 0, nullptr, nullptr);
}
