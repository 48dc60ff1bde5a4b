// The corner take-over check over frames: weak centre, confident centre with and without the sky
// track, the depth map in use, and the target limit.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "af_hybrid.h"
#include "af_test_host.h"

namespace {

TEST(AfHybridCorner, CornerPdCheckOverFrames) {
    struct Case {
        const char* name;
        int32_t cen_conf, conf_a, conf_b, depth_map, tar_limit;
        std::vector<int32_t> results;
        int32_t index;  // the chosen index after the frames (-1: untouched)
    };
    const Case cases[] = {
        {"weak centre", 20, 0, 0, 0, 0, {104, 101, 101}, 2},
        {"depth map in use", 20, 0, 0, 1, 0, {104, 104, 104}, -1},
        {"confident centre", 60, 0, 80, 0, 0, {102, 102}, -1},
        {"sky track", 60, 20, 50, 0, 0, {104, 101}, 2},
        {"sky track needs list A weak", 60, 40, 50, 0, 0, {102}, -1},
        // Target limit 50 % of the span: the corner at 600 is beyond it, the one at 300 (conf 45)
        // is taken.
        {"target limit", 20, 0, 0, 0, 50, {104, 101}, 1},
    };
    for (const Case& c : cases) {
        af_test::install(1);
        std::unique_ptr<af_Hybrid_Data> data(new af_Hybrid_Data());
        af_hb_View hb = {};
        hb.tar_limit_pct = c.tar_limit;
        af_HybridParam& p = data->param;
        p.hb = &hb;
        p.centre_conf_thr = 50;
        p.corner_conf_thr = 40;
        p.pd_set.caf_strong = 70;
        p.pd_set.caf_weak = 30;
        af_HybridFrameInput& in = data->frame_in;
        in.inf = 0;
        in.mac = 1000;
        in.range_upper = 800;
        in.depth_map_flag = c.depth_map;
        af_PdReception& rx = data->reception;
        rx.cen_conf_l[0] = c.conf_a;
        rx.cen_conf_l[1] = c.conf_b;
        const int32_t dacs[4] = {100, 300, 600, 900}, confs[4] = {10, 45, 80, 99};
        rx.corner_count = 4;
        for (int32_t i = 0; i < 4; ++i) {
            rx.corner[i].dac = static_cast<uint16_t>(dacs[i]);
            rx.corner[i].confidence = static_cast<uint16_t>(confs[i]);
        }
        int32_t chosen = -1;
        for (size_t f = 0; f < c.results.size(); ++f) {
            EXPECT_EQ(Hybrid_CornerPdCheck(data.get(), c.cen_conf, &chosen), c.results[f]) << c.name << " frame " << f;
        }
        EXPECT_EQ(chosen, c.index) << c.name;
    }
}

// FullPD over frames on the eight windows around the centre: the confident corner at 400 is
// window 5 (place 6 of the 3 x 3 layout).
TEST(AfHybridCorner, FullPdCheckOverFrames) {
    struct Case {
        const char* name;
        int32_t prev_mode, cen_conf, cen_src, depth_thr, area_thr, far_corner_conf;
        std::vector<int32_t> results;
        int32_t centre_thr_after;  // after the first frame
    };
    const Case cases[] = {
        // The first two frames' history holds empty entries: variation 999, no gain.
        {"weak centre", 0, 20, 256, 0, 0, 10, {102, 102, 104, 101, 101}, 50},
        {"confident centre", 0, 52, 256, 0, 0, 10, {102, 102, 102, 102}, 50},
        {"list B centre below CAF strong", 0, 60, 512, 0, 0, 10, {102, 102, 104, 101}, 50},
        // The corner in use: the centre at 52 stays below the raised threshold 55.
        {"corner in use", 4, 52, 256, 0, 0, 10, {104, 101}, 55},
        // A confident corner at 700 lies beyond 10 % of the span: a third of the corners apart in
        // depth, at the area threshold 30.
        {"split in depth", 0, 20, 256, 10, 30, 50, {102, 102, 102, 102}, 50},
        {"split below the area threshold", 0, 20, 256, 10, 40, 50, {102, 102, 104, 101}, 50},
    };
    for (const Case& c : cases) {
        af_test::install(1);
        std::unique_ptr<af_Hybrid_Data> data(new af_Hybrid_Data());
        af_hb_View hb = {};
        hb.depth_thr = c.depth_thr;
        hb.area_thr = c.area_thr;
        af_HybridParam& p = data->param;
        p.hb = &hb;
        p.centre_conf_thr = 50;
        p.corner_conf_thr = 40;
        p.pd_set.caf_strong = 70;
        af_HybridFrameInput& in = data->frame_in;
        in.inf = 0;
        in.mac = 1000;
        in.range_upper = 1000;
        af_PdReception& rx = data->reception;
        rx.src_cen = c.cen_src;
        rx.corner_count = 8;
        for (int32_t i = 0; i < 8; ++i) {
            rx.corner[i].dac = 200;
            rx.corner[i].confidence = 10;
        }
        rx.corner[5].dac = 400;
        rx.corner[5].confidence = 80;
        rx.corner[2].dac = 700;
        rx.corner[2].confidence = static_cast<uint16_t>(c.far_corner_conf);
        rx.corner[6].dac = 410;
        rx.corner[6].confidence = 45;
        int32_t chosen = -1;
        for (size_t f = 0; f < c.results.size(); ++f) {
            EXPECT_EQ(Hybrid_FullPdCheck(data.get(), c.cen_conf, 500, c.prev_mode, &chosen), c.results[f])
                << c.name << " frame " << f;
            if (f == 0) {
                EXPECT_EQ(p.centre_conf_thr, c.centre_thr_after) << c.name;
            }
        }
        EXPECT_EQ(chosen, 6) << c.name;
        EXPECT_EQ(data->choice.full_history[0][2], 400);
        EXPECT_EQ(data->choice.full_history[1][3], 80);
    }
}

}  // namespace
