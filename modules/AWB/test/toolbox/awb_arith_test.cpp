// Rounding, clamping and the integer primitives that every other helper builds on.
#include <gtest/gtest.h>

#include <climits>

#include "toolbox/awb_toolbox.h"

namespace {

// Half away from zero in every sign combination; a zero divisor is absorbed, and the one
// quotient beyond 32 bits wraps instead of trapping.
TEST(AwbArith, DivRoundRoundsHalfAwayFromZero) {
    struct Case { int32_t a, b, want; } cases[] = {
        {5, 2, 3}, {-5, 2, -3}, {5, -2, -3}, {-5, -2, 3}, {7, 0, 0}, {4, 3, 1}, {-4, 3, -1},
        {7, 4, 2}, {-7, 4, -2}, {0, -9, 0}, {INT32_MIN, -1, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(awb_div_round(c.a, c.b), c.want) << c.a << " / " << c.b;
    struct Case64 { int64_t a, b, want; } long_cases[] = {
        {5, 2, 3}, {-5, 2, -3}, {5, -2, -3}, {7, 0, 0}, {5000000000LL, 2, 2500000000LL}, {-9000000001LL, 2, -4500000001LL},
    };
    for (const Case64& c : long_cases) EXPECT_EQ(awb_div_round_long(c.a, c.b), c.want) << c.a << " / " << c.b;
}

// Below 2,097,152 the numerator is scaled by 512; from there on the divisor loses its low nine
// bits instead, and a divisor below 512 (unsigned, so negatives are large) leaves nothing to
// divide by. Products beyond 32 bits wrap by definition.
TEST(AwbArith, RatioQ9SwitchesToTheShiftedDivisor) {
    struct Case { int32_t a, b, want; } cases[] = {
        {1024, 512, 1024}, {123, 0, 512}, {3000000, 300, 0}, {3000000, 1024, 1500000},
        {2097151, 512, 2097151}, {2097152, 512, 2097152}, {2097152, 511, 0}, {2097152, 1023, 2097152},
        {2097152, -512, -2097152}, {-5000000, 1000, 1734967},
    };
    for (const Case& c : cases) EXPECT_EQ(awb_ratio_q9(c.a, c.b), c.want) << c.a << " / " << c.b;
}

// Divides first where the product would leave 32 bits (a above 1,048,575 or b from 1024 on).
// c / 2 is an arithmetic shift: -3 >> 1 is -2.
TEST(AwbArith, MulDivDividesFirstForLargeOperands) {
    struct Case { int32_t a, b, c, want; } cases[] = {
        {1000, 600, 512, 1172},          // multiply first
        {1048575, 1023, 512, 2095102},   // the largest a that multiplies first
        {1048576, 1023, 512, 2095104},   // ((a + 256) / 512) * b
        {1000, 1023, 512, 1998},
        {1000, 1024, 512, 2048},         // b at 1024 divides first
        {2000000, 600, 512, 2343600},
        {7, 3, 0, 0},
        {7, 3, 5, 4},
        {10, 10, -4, -24},
        {10, 10, -3, -32},
    };
    for (const Case& c : cases) EXPECT_EQ(awb_mul_div(c.a, c.b, c.c), c.want) << c.a << " " << c.b << " " << c.c;
}

TEST(AwbArith, ClampTakesItsBoundsInEitherOrder) {
    struct Case { int32_t v, p, q, want; } cases[] = {
        {5, 0, 10, 5}, {5, 10, 0, 5}, {-1, 10, 0, 0}, {11, 0, 10, 10}, {11, 10, 0, 10}, {3, 3, 3, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(awb_clamp(c.v, c.p, c.q), c.want) << c.v;
}

// The nearest root: exact ties cannot occur (lo^2 + (lo + 1)^2 is odd), so the cases sit on
// either side of the midpoint; the search is bounded by 32768.
TEST(AwbArith, SqrtIntRoundsToTheNearestRoot) {
    struct Case { int32_t v, want; } cases[] = {
        {0, 0}, {-4, 0}, {INT32_MIN, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {12, 3}, {13, 4},
        {1073676289, 32767}, {1073741823, 32768}, {1073741824, 32768}, {1073741825, 32768}, {INT32_MAX, 32768},
    };
    for (const Case& c : cases) EXPECT_EQ(awb_sqrt_int(c.v), c.want) << c.v;
}

TEST(AwbArith, RoundShiftAndFractionalSqrt) {
    struct Case { int32_t a, n, want; } shifts[] = {{5, 1, 3}, {-5, 1, -2}, {-6, 2, -1}, {1023, 10, 1}, {511, 10, 0}};
    for (const Case& c : shifts) EXPECT_EQ(awb_round_shift(c.a, c.n), c.want) << c.a << " " << c.n;
    struct Frac { uint32_t a; int32_t f; uint32_t want; } roots[] = {
        {16, 0, 4}, {17, 0, 4}, {2, 16, 362}, {0xFFFFFFFFu, 0, 65535}, {0xFFFFFFFFu, 32, 0xFFFFFFFFu},
    };
    for (const Frac& c : roots) EXPECT_EQ(awb_sqrt_frac(c.a, c.f), c.want) << c.a << " " << c.f;
}

// The octagonal distance of the per-block loops: its two weightings and coincident points.
TEST(AwbArith, ApproxDistance) {
    struct Case { int32_t x1, y1, x2, y2, want; } cases[] = {
        {0, 0, 100, 0, 98}, {0, 0, 100, 100, 138}, {7, -3, 7, -3, 0}, {100, 0, 0, 0, 98}, {0, 0, -100, -100, 138},
    };
    for (const Case& c : cases) EXPECT_EQ(awb_approx_distance(c.x1, c.y1, c.x2, c.y2), c.want);
}

TEST(AwbArith, LinesAndPoints) {
    awb_xy_point out = {-7, -7};
    EXPECT_EQ(awb_line_intersection({0, 0}, {10, 10}, {0, 10}, {10, 0}, &out), 1);
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.y, 5);
    out = {-7, -7};
    EXPECT_EQ(awb_line_intersection({0, 0}, {10, 10}, {0, 1}, {10, 11}, &out), 0);
    EXPECT_EQ(out.x, -7);  // parallel lines leave the output alone
    const awb_xy_point m = awb_mirror_point({3, 4}, {0, 0}, {10, 0});
    EXPECT_EQ(m.x, 3);
    EXPECT_EQ(m.y, -4);
    const awb_xy_point through = awb_mirror_point({3, 4}, {1, 1}, {1, 1});
    EXPECT_EQ(through.x, -1);
    EXPECT_EQ(through.y, -2);
    // Inside, on the first and last edge inside, on the second and third outside.
    const awb_xy_point c0 = {0, 0}, c1 = {10, 0}, c2 = {10, 10}, c3 = {0, 10};
    struct Case { int32_t x, y, want; } quad[] = {
        {5, 5, 1}, {5, 0, 1}, {0, 5, 1}, {10, 5, 0}, {5, 10, 0}, {11, 5, 0},
    };
    for (const Case& c : quad) EXPECT_EQ(awb_point_in_quad(c.x, c.y, c0, c1, c2, c3), c.want) << c.x << "," << c.y;
}

}  // namespace
