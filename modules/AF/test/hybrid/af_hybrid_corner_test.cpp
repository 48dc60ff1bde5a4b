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

}  // namespace
