// The spot checks over frames: the distance check from a counter of 0, its threshold and limit
// once the spot wins, a weak or saturated frame, and the saturation check.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "af_hybrid_test_module.h"

namespace af_hybrid_spot_test {

namespace {

struct Module : HybridTestModule {
    Module() {
        hb.spot_pd = 5;
        data->param.pd_set.weak_in_use = 30;
        data->frame_in.inf = 100;
        data->frame_in.mac = 1100;
        data->choice.spot_thr = 5;
        data->choice.spot_sat_limit = 5;
        data->reception.spot.confidence = 60;
        data->reception.spot.dac = 600;  // 10 % of the span nearer than a centre at 500
    }
};

TEST(AfHybridSpot, DistanceCheckOverFrames) {
    struct Case {
        const char* name;
        int32_t spot_conf, sat_ratio, prev_mode;
        std::vector<int32_t> results;
        int32_t thr, limit;  // after the frames
    };
    const Case cases[] = {
        {"confident spot", 60, 2, 0, {104, 101, 101}, 3, 4},
        {"weak spot", 30, 2, 0, {102, 102}, 5, 5},
        {"saturated frame", 60, 5, 0, {102}, 5, 5},
        // Pending under the spot mode already counts as a win.
        {"pending in spot mode", 60, 2, 5, {104}, 3, 4},
    };
    for (const Case& c : cases) {
        Module m;
        m.data->reception.spot.confidence = static_cast<uint16_t>(c.spot_conf);
        m.data->frame_in.sat_ratio = c.sat_ratio;
        for (size_t f = 0; f < c.results.size(); ++f) {
            EXPECT_EQ(Hybrid_SpotDistanceCheck(m.data.get(), 500, c.prev_mode), c.results[f]) << c.name << " " << f;
        }
        EXPECT_EQ(m.data->choice.spot_thr, c.thr) << c.name;
        EXPECT_EQ(m.data->choice.spot_sat_limit, c.limit) << c.name;
    }
    // Once won, a spot 4 % nearer still passes the lowered threshold 3; at 2 % it loses a frame.
    Module m;
    m.data->frame_in.sat_ratio = 2;
    for (int i = 0; i < 2; ++i) Hybrid_SpotDistanceCheck(m.data.get(), 500, 0);
    m.data->reception.spot.dac = 540;
    EXPECT_EQ(Hybrid_SpotDistanceCheck(m.data.get(), 500, 0), 101);
    m.data->reception.spot.dac = 520;
    EXPECT_EQ(Hybrid_SpotDistanceCheck(m.data.get(), 500, 0), 104);
    // A table without span: no distance.
    m.data->frame_in.mac = m.data->frame_in.inf;
    EXPECT_EQ(Hybrid_SpotDistanceCheck(m.data.get(), 500, 0), 102);
}

TEST(AfHybridSpot, SaturationCheck) {
    Module m;
    m.data->reception.spot.saturation = 6;
    EXPECT_EQ(Hybrid_SpotSaturationCheck(m.data.get(), 0), 104);
    EXPECT_EQ(Hybrid_SpotSaturationCheck(m.data.get(), 0), 101);
    EXPECT_EQ(m.data->choice.spot_thr, 3);
    m.data->reception.spot.saturation = 0;
    EXPECT_EQ(Hybrid_SpotSaturationCheck(m.data.get(), 0), 104);
    EXPECT_EQ(Hybrid_SpotSaturationCheck(m.data.get(), 0), 102);
    EXPECT_EQ(m.data->choice.spot_thr, 5);
}

}  // namespace

}  // namespace af_hybrid_spot_test
