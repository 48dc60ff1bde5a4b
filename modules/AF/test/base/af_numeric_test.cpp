// The numeric utilities: their exact rounding, the edges their callers meet, and inputs whose
// int32 products would overflow, which the 64-bit forms answer exactly.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <vector>

#include "af_numeric.h"

// Rounded interpolation: half away from y0 on either slope, extrapolation outside the span,
// y0 for an empty span; spans and products beyond int32 exact.
TEST(AfNumeric, InterpolateRoundsAndExtrapolates) {
    struct Case { int32_t x, x0, x1, y0, y1, want; } cases[] = {
        {15, 10, 20, 100, 201, 151},
        {15, 10, 20, 201, 100, 150},
        {10, 10, 20, 100, 201, 100},
        {20, 10, 20, 100, 201, 201},
        {30, 10, 20, 100, 200, 300},
        {0, 10, 20, 100, 200, 1},
        {12345, 7, 7, -4, 99, -4},
        {-5, 7, 7, 3, 3, 3},
        {15, 20, 10, 100, 201, 151},
        {100000, 0, 200000, 0, 100000, 50000},
        {0, -2000000000, 2000000000, 0, 1000, 500},
        {2000000000, 0, 2000000000, -2000000000, 2000000000, 2000000000},
        {2000000000, 0, 1, 0, 2000000000, INT32_MAX},
        // Differences of 2^32 - 1 on both axes: their product leaves 64 bits, the result stays exact.
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MAX - 1, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN + 1},
        {INT32_MAX, INT32_MIN, INT32_MIN + 1, INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MAX, INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MIN, INT32_MIN},
        {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(af_Interpolate(c.x, c.x0, c.x1, c.y0, c.y1), c.want) << c.x << " " << c.x0 << " " << c.x1;
    }
}

// The parabola's top rounded half up; a peak at an end point gives that end; a degenerate fit x1;
// a top beyond int32 (points given out of order) is limited to it.
TEST(AfNumeric, ParabolaVertexFindsTheTop) {
    struct Case { int32_t x[3]; int64_t y[3]; int32_t want; } cases[] = {
        {{100, 150, 220}, {50, 80, 60}, 166},
        {{100, 150, 220}, {80, 80, 60}, 100},
        {{100, 150, 220}, {50, 80, 80}, 220},
        {{100, 100, 100}, {50, 80, 60}, 100},
        {{0, 10, 20}, {0, 10, 0}, 10},
        {{0, 10, 20}, {0, 10, 5}, 12},
        {{0, 2000000000, 1000000000}, {0, 2000000, 1000001}, INT32_MAX},
        {{0, 2000000000, 1000000000}, {0, 2000000, 999999}, INT32_MIN},
        {{0, 1, 2}, {INT64_MIN, INT64_MAX, INT64_MIN}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(af_ParabolaVertex(c.x, c.y), c.want) << c.x[0] << " " << c.y[0];
}

// The least-squares quadratic through at most three points; no points give 0.
TEST(AfNumeric, PolyFitFindsTheTop) {
    struct Case { int32_t n; std::vector<int32_t> x; std::vector<int64_t> y; int32_t want; } cases[] = {
        {3, {0, 1, 2}, {0, 1, 0}, 1},
        {3, {100, 150, 220}, {50, 80, 60}, 166},
        {4, {0, 10, 20, 30}, {0, 10, 0, 1000000}, 10},
        {0, {0, 1, 2}, {0, 1, 0}, 0},
        {-3, {0, 1, 2}, {0, 1, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(af_PolyFit(c.n, c.x.data(), c.y.data()), c.want) << c.n << " " << c.x[1];
}

// The matrix routines write only when the dimensions agree; the inverse runs without row
// exchanges, so a zero pivot counts as 1 rather than being swapped away.
TEST(AfNumeric, MatricesCheckTheirDimensions) {
    const int32_t d23[2] = {2, 3}, d32[2] = {3, 2}, d22[2] = {2, 2}, d33[2] = {3, 3};
    const double a[6] = {1, 2, 3, 4, 5, 6};
    double t[6] = {}, wrong[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(af_MatTranspose(d23, a, d32, t), 1);
    EXPECT_EQ(std::vector<double>(t, t + 6), (std::vector<double>{1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(af_MatTranspose(d23, a, d23, wrong), 0);
    double p[4] = {};
    EXPECT_EQ(af_MatMultiply(d23, a, d32, t, d22, p), 1);
    EXPECT_EQ(std::vector<double>(p, p + 4), (std::vector<double>{14, 32, 32, 77}));
    EXPECT_EQ(af_MatMultiply(d23, a, d23, a, d22, wrong), 0);
    EXPECT_EQ(af_MatMultiply(d23, a, d32, t, d33, wrong), 0);
    EXPECT_EQ(std::vector<double>(wrong, wrong + 6), std::vector<double>(6, 9));

    struct Case { int32_t n; std::vector<double> a, want; } cases[] = {
        {1, {4}, {0.25}},
        {2, {4, 7, 2, 6}, {0.6, -0.7, -0.2, 0.4}},
        {3, {2, 0, 0, 0, 4, 0, 0, 0, 8}, {0.5, 0, 0, 0, 0.25, 0, 0, 0, 0.125}},
        {3, {1, 2, 3, 0, 1, 4, 5, 6, 0}, {-24, 18, 5, 20, -15, -4, -5, 4, 1}},
        {2, {0, 1, 1, 0}, {0, 1, 1, -1}},
    };
    for (const auto& c : cases) {
        const int32_t dim[2] = {c.n, c.n};
        std::vector<double> out(c.a.size(), -1);
        EXPECT_EQ(af_MatInverse(dim, c.a.data(), dim, out.data()), 0);
        for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.want[i], 1e-9) << c.n << " " << i;
    }
    const int32_t d44[2] = {4, 4}, d00[2] = {0, 0};
    double untouched[6] = {7, 7, 7, 7, 7, 7};
    af_MatInverse(d23, a, d23, untouched);
    af_MatInverse(d44, a, d44, untouched);
    af_MatInverse(d00, a, d00, untouched);
    EXPECT_EQ(std::vector<double>(untouched, untouched + 6), std::vector<double>(6, 7));
}

// Ascending sorts; the int64 one takes its last element's address and does nothing for an empty
// or reversed range.
TEST(AfNumeric, SortsAscending) {
    std::vector<int32_t> v = {5, -1, 5, INT32_MIN, 3, INT32_MAX, 0};
    af_SortInt32(v.data(), static_cast<int32_t>(v.size()));
    EXPECT_EQ(v, (std::vector<int32_t>{INT32_MIN, -1, 0, 3, 5, 5, INT32_MAX}));
    std::vector<int32_t> one = {9, 1};
    af_SortInt32(one.data(), 1);
    af_SortInt32(one.data(), 0);
    af_SortInt32(one.data(), -4);
    EXPECT_EQ(one, (std::vector<int32_t>{9, 1}));

    struct Case { std::vector<int64_t> in; int last; std::vector<int64_t> want; } cases[] = {
        {{9, 1, 5}, 1, {1, 9, 5}},
        {{9, 1, 5}, 0, {9, 1, 5}},
        {{9, 1, 5}, 2, {1, 5, 9}},
        {{INT64_MAX, INT64_MIN, 0}, 2, {INT64_MIN, 0, INT64_MAX}},
    };
    for (const auto& c : cases) {
        std::vector<int64_t> v64 = c.in;
        af_SortInt64(v64.data(), v64.data() + c.last);
        EXPECT_EQ(v64, c.want) << c.last;
    }
    std::vector<int64_t> reversed = {3, 2, 1};
    af_SortInt64(reversed.data() + 2, reversed.data());
    EXPECT_EQ(reversed, (std::vector<int64_t>{3, 2, 1}));
}

// Facing down is +100, up -100, level 0; no gravity or a component beyond 50 g gives 0; squares
// beyond int32 are summed exactly.
TEST(AfNumeric, TiltPercentFollowsGravity) {
    struct Case { int32_t x, y, z, g, want; } cases[] = {
        {0, 0, -1000, 1000, 100},
        {0, 0, 1000, 1000, -100},
        {1000, 0, 0, 1000, 0},
        {600, 0, -800, 1000, 80},
        {0, 600, 800, 1000, -80},
        {0, 0, -1000, 0, 0},
        {0, 0, 0, 1000, 0},
        {50001, 0, -1000, 1000, 0},
        {50000, 0, -50000, 1000, 71},
        {0, 0, -100000, 10000, 100},
        {30000, 40000, -50000, 10000, 71},
        {INT32_MIN, 0, -5, 1000, 0},
        // Three components of 2^31 under a large g: the squares' sum needs all 64 bits.
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX, 58},
    };
    for (const auto& c : cases) EXPECT_EQ(af_GetTiltPercent(c.x, c.y, c.z, c.g), c.want) << c.x << " " << c.z << " " << c.g;
}

// The table is round(1000 x 2^(i/100)) entry by entry.
TEST(AfNumeric, Pow2TableIsTwoToTheHundredths) {
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(kAfPow2Table[i], static_cast<int32_t>(lround(1000.0 * pow(2.0, i / 100.0)))) << i;
    }
}

// 2^(a/100): the whole stops limited to 9, the hundredths to 99, 1 / v for a at or below 0, 1
// for a divisor below 1.
TEST(AfNumeric, Pow2RatioFromTheTable) {
    struct Case { int32_t a, b; float want; } cases[] = {
        {150, 100, 2.0f * 1414 / 1000},
        {-100, 100, 0.5f},
        {5000, 100, 512.0f},
        {0, 100, 1.0f},
        {1, 100, 1007 / 1000.0f},
        {-150, 100, 1000.0f / (2.0f * 1414)},
        {999, 100, 512.0f * 1986 / 1000},
        {15, 10, 2.0f * 1035 / 1000},
        {150, 200, 1.0f * 1986 / 1000},
        {150, 0, 1.0f},
        {150, -5, 1.0f},
        {INT32_MIN, 100, 1.0f / (512.0f * 1395 / 1000)},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(af_Pow2Ratio(c.a, c.b), c.want) << c.a << " " << c.b;
}

// The overlap in percent of a's area, whichever side b lies on; an a without area gives 0; areas
// beyond int32 are exact.
TEST(AfNumeric, RectOverlapInPercentOfA) {
    struct Case { af_Rect a, b; int32_t want; } cases[] = {
        {{0, 0, 100, 100}, {50, 50, 100, 100}, 25},
        {{50, 50, 100, 100}, {0, 0, 100, 100}, 25},
        {{0, 0, 100, 100}, {0, 0, 100, 100}, 100},
        {{0, 0, 100, 100}, {25, 25, 50, 50}, 25},
        {{25, 25, 50, 50}, {0, 0, 100, 100}, 100},
        {{0, 0, 100, 100}, {200, 0, 100, 100}, 0},
        {{0, 0, 100, 100}, {100, 0, 100, 100}, 0},
        {{0, 0, 0, 100}, {0, 0, 100, 100}, 0},
        {{0, 0, 100, -1}, {0, 0, 100, 100}, 0},
        {{0, 0, 100000, 100000}, {50000, 50000, 100000, 100000}, 25},
        {{0, 0, 2000000000, 2000000000}, {1000000000, 0, 2000000000, 2000000000}, 50},
    };
    for (const auto& c : cases) EXPECT_EQ(af_RectOverlapRatio(&c.a, &c.b), c.want) << c.a.x << " " << c.b.x << " " << c.a.w;
}

// The u32 comparison is the wrapped difference read signed: values stored from small negative
// numbers order below small positive ones, as the face module's median of signed angles needs.
TEST(AfNumeric, CompareU32) {
    struct Case { uint32_t a, b; int32_t want; } cases[] = {
        {5, 3, 2}, {3, 5, -2}, {7, 7, 0},
        {static_cast<uint32_t>(-3), 5, -8}, {5, static_cast<uint32_t>(-3), 8},
        {0x80000000u, 0, INT32_MIN}, {0x7FFFFFFFu, 0, INT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(af_CompareU32(c.a, c.b), c.want) << c.a << " " << c.b;
}

// A saturating 64-bit product: exact inside int64, the end of int64 with the product's sign beyond
// it (a PD change threshold multiplies a range by two tuning percentages).
TEST(AfNumeric, SaturatingProductKeepsItsSign) {
    struct Case {
        int64_t a, b, want;
    } cases[] = {
        {3, -4, -12},
        {INT64_MAX, 1, INT64_MAX},
        {-3538295471086116, 1901212, INT64_MIN},
        {-3538295471086116, -1901212, INT64_MAX},
        {int64_t{INT32_MAX} * INT32_MAX, 4, INT64_MAX},
        {INT64_MIN, -1, INT64_MAX},
        {0, INT64_MIN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(af_SatMulI64(c.a, c.b), c.want) << c.a << " x " << c.b;
}
