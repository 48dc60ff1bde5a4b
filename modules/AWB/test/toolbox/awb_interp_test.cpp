// Interpolation and table lookups: clamping at the ends, rounding between, degenerate knots.
#include <gtest/gtest.h>

#include "toolbox/awb_toolbox.h"

namespace {

// Rounded half away from zero between the knots, the end values beyond them, whichever way the
// knots are ordered; equal knots give y0 for any x.
TEST(AwbInterp, ClampedTwoPointRule) {
    struct Case { int32_t x, x0, x1, y0, y1, want; } cases[] = {
        {5, 0, 10, 0, 3, 2},     {-5, 0, 10, 0, 3, 0},   {15, 0, 10, 0, 3, 3},   {5, 10, 0, 0, 3, 2},
        {5, 0, 10, 3, 0, 1},     {7, 4, 4, 9, 20, 9},    {-100, 4, 4, 9, 20, 9}, {100, 4, 4, 9, 20, 9},
        {10, 0, 10, 7, 7, 7},    {0, 0, 10, -5, 5, -5},  {3, 0, 4, 0, -2, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(awb_interp_clamped(c.x, c.x0, c.x1, c.y0, c.y1), c.want)
            << c.x << " in " << c.x0 << ".." << c.x1 << " -> " << c.y0 << ".." << c.y1;
    }
    awb_gain_triple g = {};
    awb_interp_gain_clamped(&g, 99, 50, 50, {1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(g.r, 1);
    EXPECT_EQ(g.b, 3);
    awb_interp_gain_clamped(&g, 5, 0, 10, {512, 512, 512}, {1024, 512, 257});
    EXPECT_EQ(g.r, 768);
    EXPECT_EQ(g.g, 512);
    EXPECT_EQ(g.b, 384);
    awb_pair p = {};
    awb_interp_pair_clamped(&p, 5, 0, 10, {0, 100}, {10, 0});
    EXPECT_EQ(p.v0, 5);
    EXPECT_EQ(p.v1, 50);
}

// The evenly spaced tables that LV and distances index: the last entry from n * step on, the
// first at 0 and below, nothing for a zero step.
TEST(AwbInterp, UniformTableClampsAtItsEnds) {
    int32_t ys[21];
    for (int i = 0; i <= 20; ++i) ys[i] = 7 + 10 * i;
    struct Case { int32_t v, want; } cases[] = {
        {10000, 207}, {12000, 207}, {INT32_MAX, 207}, {9999, 207}, {9750, 202}, {0, 7}, {-100, 7}, {-600, 7}, {250, 12},
    };
    for (const Case& c : cases) EXPECT_EQ(awb_lookup_uniform_table(c.v, ys, 20, 500), c.want) << c.v;
    EXPECT_EQ(awb_lookup_uniform_table(250, ys, 20, 0), 0);
}

// Step 0 is refused and leaves the indexes; otherwise both indexes stay within 0..n.
TEST(AwbInterp, InterpIndexClampsAndRefusesStepZero) {
    struct Case { int32_t v, n, step, lo, hi; } cases[] = {
        {250, 20, 100, 2, 3}, {1999, 20, 100, 19, 20}, {2500, 20, 100, 20, 20}, {-150, 20, 100, 0, 0},
        {-50, 20, 100, 0, 1}, {0, 0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t lo = -9, hi = -9;
        EXPECT_EQ(awb_get_interp_index(c.v, &lo, &hi, c.n, c.step), 0);
        EXPECT_EQ(lo, c.lo) << c.v;
        EXPECT_EQ(hi, c.hi) << c.v;
    }
    int32_t lo = -9, hi = -9;
    EXPECT_EQ(awb_get_interp_index(250, &lo, &hi, 20, 0), -1);
    EXPECT_EQ(lo, -9);
    EXPECT_EQ(hi, -9);
}

// Knot tables: the interval of a value, and lookups that hold the end values beyond the ends.
TEST(AwbInterp, KnotTables) {
    const int32_t xs[4] = {0, 100, 200, 400};
    const int32_t ys[4] = {10, 20, 40, 0};
    struct Case { int32_t v, lo, hi, knot_value, table_value; } cases[] = {
        {-1, 0, 0, 10, 10}, {0, 0, 1, 10, 10}, {50, 0, 1, 15, 15}, {100, 1, 2, 20, 20},
        {300, 2, 3, 20, 20}, {399, 2, 3, 0, 0}, {400, 3, 3, 0, 0}, {9999, 3, 3, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t lo = -1, hi = -1;
        EXPECT_EQ(awb_find_interval(c.v, &lo, &hi, xs, 3), 0);
        EXPECT_EQ(lo, c.lo) << c.v;
        EXPECT_EQ(hi, c.hi) << c.v;
        EXPECT_EQ(awb_lookup_knot_table(c.v, xs, ys, 3), c.knot_value) << c.v;
        EXPECT_EQ(awb_lookup_table(c.v, xs, ys, 4), c.table_value) << c.v;
    }
    struct Knots { int32_t v, want; } knots[] = {{-5, 1}, {0, 1}, {5, 6}, {10, 11}, {15, 21}, {20, 31}, {25, 31}};
    for (const Knots& c : knots) EXPECT_EQ(awb_interp_knots(c.v, 0, 10, 20, 1, 11, 31), c.want) << c.v;
}

// A smoothing step moves by at most step towards the target and never past it while the gap is
// small against the span; otherwise it interpolates, and v = 0 always interpolates.
TEST(AwbInterp, SmoothStep) {
    struct Case { int32_t v, step, x0, x1, a, b, want; } cases[] = {
        {10, 5, 0, 100, 100, 120, 105},  // gap 20 < 50: one step up
        {10, 5, 0, 100, 120, 100, 115},  // one step down
        {10, 5, 0, 100, 100, 103, 103},  // within a step: the target
        {10, 5, 0, 100, 100, 200, 110},  // gap 100 >= 50: interpolation at v = 10
        {0, 5, 0, 100, 100, 120, 100},   // v = 0 interpolates (x clamped to x0)
    };
    for (const Case& c : cases) EXPECT_EQ(awb_smooth_step(c.v, c.step, c.x0, c.x1, c.a, c.b), c.want) << c.a << "->" << c.b;
    EXPECT_EQ(awb_interp_double(1.5, 1.0, 10.0, 2.0, 20.0), 15.0);
    EXPECT_EQ(awb_interp_double(1.5, 1.0, 10.0, 1.0, 20.0), 0.0);
}

}  // namespace
