// The locus functions: projection onto the reference line and the gain factors that pull a
// light's colour towards it, read from the preference-colour tables of its light class.
#include <gtest/gtest.h>

#include <vector>

#include "toolbox/awb_toolbox.h"

namespace {

// A grey colour lies on the locus line at its origin, where no class adjusts anything.
TEST(AwbLocus, GreyProjectsToTheOrigin) {
    const awb_locus_line line = {3, 4, 9, 16, 12};
    const std::vector<int32_t> pref(651, 0);
    const int32_t refinement[26] = {};
    const awb_locus_context ctx = {&line, 100, pref.data(), refinement};
    awb_locus_point point = {};
    EXPECT_EQ(awb_project_to_locus(&ctx, &point, 800, 800, 800), 0);
    EXPECT_EQ(point.dist, 0);
    EXPECT_EQ(point.side, 1);
    awb_adjust_gain_by_locus_distance(&ctx, 1, &point);
    EXPECT_EQ(point.out_r, 512);
    EXPECT_EQ(point.out_b, 512);
}

// Light class 1's tables filled with plain values and every other word with 9999, so that a
// table read at the wrong place shows; the point's side picks the allowed distances and the
// distance gains.
TEST(AwbLocus, AdjustmentReadsTheTablesOfItsClassAndSide) {
    std::vector<int32_t> pref(651, 9999);
    pref[1] = 100;                                           // position threshold
    pref[5] = 0;                                             // brightness low
    pref[6] = 100;                                           // brightness high
    for (int i = 0; i <= 20; ++i) {
        pref[30 + i] = 100;                                  // scale, percent
        pref[114 + i] = 500 * i;                             // knots
        pref[135 + i] = 0;                                   // shifts
        pref[242 + i] = 200;                                 // allowed distance, side 1
        pref[263 + i] = 50;                                  // allowed distance, side 0
        pref[479 + 2 * i] = 600;                             // gains on the knots
        pref[480 + 2 * i] = 400;
    }
    pref[241] = 1;                                           // distance beyond the allowed adds to the excess
    for (int i = 0; i <= 10; ++i) {
        pref[521 + 2 * i] = 700;                             // distance gains, side 1
        pref[522 + 2 * i] = 300;
        pref[543 + 2 * i] = 100;                             // distance gains, side 0
        pref[544 + 2 * i] = 100;
    }
    const awb_locus_line line = {3, 4, 9, 16, 12};
    const int32_t refinement[26] = {};
    const awb_locus_context ctx = {&line, 100, pref.data(), refinement};

    struct Case { int32_t side, allowed, excess, out_r, out_b; } cases[] = {
        {1, 200, 1100, 820, 234},
        {0, 50, 1250, 117, 78},
    };
    for (const Case& c : cases) {
        awb_locus_point point = {};
        point.pos = 1100;
        point.dist = 300;
        point.side = c.side;
        awb_adjust_gain_by_locus_distance(&ctx, 1, &point);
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
    awb_adjust_gain_by_locus_distance(&ctx, 3, &untouched);
    EXPECT_EQ(untouched.out_r, -1);
}

}  // namespace
