// The locus functions: projection onto the reference line and the gain factors that pull a
// light's colour towards it, read from the preference-colour tables of its light class.
#include <gtest/gtest.h>

#include "toolbox/awb_toolbox.h"

namespace {

// A grey colour lies on the locus line at its origin, where no class adjusts anything.
TEST(AwbLocus, GreyProjectsToTheOrigin) {
    const awb_locus_line line = {3, 4, 9, 16, 12};
    const awb_locus_class_tuning tuning = {};
    const awb_locus_context ctx = {&line, 100};
    awb_locus_point point = {};
    EXPECT_EQ(awb_project_to_locus(&ctx, &point, 800, 800, 800), 0);
    EXPECT_EQ(point.dist, 0);
    EXPECT_EQ(point.side, 1);
    awb_adjust_gain_by_locus_distance(&ctx, 1, &tuning, &point);
    EXPECT_EQ(point.out_r, 512);
    EXPECT_EQ(point.out_b, 512);
}

// A class's tables filled with plain values; the point's side picks the allowed distances and
// the distance gains, the other side's tables hold 9999 so that a read of the wrong side shows.
TEST(AwbLocus, AdjustmentReadsTheTablesOfThePointsSide) {
    awb_locus_class_tuning t = {};
    t.threshold = 100;
    t.lv_low = 0;
    t.lv_high = 100;
    for (int i = 0; i <= 20; ++i) {
        t.scale[i] = 100;
        t.knots.knot[i] = 500 * i;
        t.knots.shift[i] = 0;
        t.gains.pos[i][0] = 600;
        t.gains.pos[i][1] = 400;
    }
    t.allowed.enable = 1;  // distance beyond the allowed adds to the excess
    const awb_locus_line line = {3, 4, 9, 16, 12};
    const awb_locus_context ctx = {&line, 100};

    struct Case { int32_t side, allowed, excess, out_r, out_b; } cases[] = {
        {1, 200, 1100, 820, 234},
        {0, 50, 1250, 117, 78},
    };
    const int32_t allowed[2] = {200, 50};                 // side 1, side 0
    const int32_t dist_gain[2][2] = {{700, 300}, {100, 100}};
    for (const Case& c : cases) {
        const int32_t at = c.side != 0 ? 0 : 1;
        for (int32_t s = 0; s < 2; ++s) {
            for (int i = 0; i <= 20; ++i) t.allowed.side[s][i] = s == at ? allowed[s] : 9999;
            for (int i = 0; i <= 10; ++i) {
                t.gains.dist[s][i][0] = s == at ? dist_gain[s][0] : 9999;
                t.gains.dist[s][i][1] = s == at ? dist_gain[s][1] : 9999;
            }
        }
        awb_locus_point point = {};
        point.pos = 1100;
        point.dist = 300;
        point.side = c.side;
        awb_adjust_gain_by_locus_distance(&ctx, 1, &t, &point);
        EXPECT_EQ(point.allowed, c.allowed) << c.side;
        EXPECT_EQ(point.excess, c.excess) << c.side;
        EXPECT_EQ(point.eff_excess, c.excess) << c.side;  // at the high brightness knot
        EXPECT_EQ(point.shift, 0) << c.side;
        EXPECT_EQ(point.along_r, 512) << c.side;
        EXPECT_EQ(point.pull_r, 512) << c.side;
        EXPECT_EQ(point.pos_gain_r, 600) << c.side;
        EXPECT_EQ(point.pos_gain_b, 400) << c.side;
        EXPECT_EQ(point.out_r, c.out_r) << c.side;
        EXPECT_EQ(point.out_b, c.out_b) << c.side;
    }

    // Classes above 2 are left alone.
    awb_locus_point untouched = {};
    untouched.pos = 1100;
    untouched.out_r = -1;
    awb_adjust_gain_by_locus_distance(&ctx, 3, &t, &untouched);
    EXPECT_EQ(untouched.out_r, -1);
}

}  // namespace
