// The statistics through libcorvin's exports as a camera host drives them: the statistics dump
// after AF_SETUP_AFO_V2 hands over a rendered AFO buffer.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "../front/af_host.h"
#include "af_hw_items.h"
#include "af_lens.h"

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
