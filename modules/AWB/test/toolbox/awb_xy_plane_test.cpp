// The XY plane: log values, their inverse, the gain <-> XY round trip, the colour-temperature
// mapping and the log10 lookups of the locus functions.
#include <gtest/gtest.h>

#include <cstdlib>

#include "toolbox/awb_toolbox.h"

namespace awb_xy_plane_test {

namespace {

// The linear axis of sub-table A and the width of its interval that holds a level.
int32_t axis(int32_t c) {
    if (c <= 127) return 4 * (c + 1);
    if (c <= 191) return 8 * c - 504;
    if (c <= 223) return 32 * c - 5088;
    return 64 * c - 12224;
}
int32_t axis_width_at(int32_t level) {
    int32_t c = 0;
    while (c < 254 && axis(c + 1) <= level) ++c;
    return axis(c + 1) - axis(c);
}

// Rotation pairs as calibrations write them (Q8, a^2 + b^2 near 65536).
const int32_t kRotations[][2] = {{256, 0}, {181, 181}, {230, 112}, {255, 20}};

TEST(AwbXyPlane, LogToLinearEdges) {
    struct Case { int32_t w, want; } cases[] = {
        {0, 4}, {1280, 512}, {2047, 4085}, {2048, 4095}, {-1, 4}, {INT32_MIN, 4}, {2049, 4107}, {1536, 1024},
    };
    for (const Case& c : cases) EXPECT_EQ(awb_log_to_linear(c.w), c.want) << c.w;
    struct Lookup { int32_t v, want; } lookups[] = {{-7, 0}, {0, 0}, {16, 0}, {512, 1280}, {4095, 2048}, {99999, 2048}};
    for (const Lookup& c : lookups) EXPECT_EQ(awb_log_lookup(c.v), c.want) << c.v;
}

// A gain goes to XY through its channel level 262144 / gain and the log table, and back through
// sub-table A. The inverse resolves a level only to the interval of A's axis that holds it (4
// levels below 512, 8 to 1024, 32 to 2048, 64 above; it interpolates with the lower segment's
// step in the intervals that start a segment), so one quantisation step of a gain g at level L
// is g * width(L) / L. The neutral point is exactly the unit gain.
TEST(AwbXyPlane, GainRoundTripStaysWithinOneQuantisationStep) {
    for (const auto& rot : kRotations) {
        awb_gain_triple neutral = {};
        awb_xy_to_gain({0, 0}, &neutral, rot[0], rot[1]);
        EXPECT_EQ(neutral.r, 512);
        EXPECT_EQ(neutral.g, 512);
        EXPECT_EQ(neutral.b, 512);
        int32_t x = -1, y = -1;
        awb_gain_to_xy(&x, &y, 512, 512, 512, rot[0], rot[1]);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        for (int32_t r = 128; r <= 4096; r += 29) {
            for (int32_t b = 128; b <= 4096; b += 31) {
                awb_gain_to_xy(&x, &y, r, 512, b, rot[0], rot[1]);
                awb_gain_triple back = {};
                awb_xy_to_gain({x, y}, &back, rot[0], rot[1]);
                ASSERT_EQ(back.g, 512);
                for (const auto& [want, have] : {std::pair<int32_t, int32_t>{r, back.r}, {b, back.b}}) {
                    const int32_t level = awb_div_round(262144, want);
                    const int64_t step = static_cast<int64_t>(want) * axis_width_at(level) / level + 1;
                    ASSERT_LE(std::abs(have - want), step)
                        << "gain " << r << "," << b << " rotation " << rot[0] << "," << rot[1];
                }
            }
        }
    }
}

TEST(AwbXyPlane, NeutralColourIsTheOrigin) {
    int32_t x = -1, y = -1;
    awb_rgb_to_xy(&x, &y, 1000, 1000, 1000, 230, 112);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    awb_rgb_to_xy(&x, &y, 0, 0, 0, 230, 112);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    awb_rgb_to_xy_raw(&x, &y, 512, 512, 512, 230, 112);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    int32_t r_level = -1, b_level = -1;
    awb_xy_to_rgb_ratio({0, 0}, &r_level, 512, &b_level, 230, 112);
    EXPECT_EQ(r_level, 512);
    EXPECT_EQ(b_level, 512);
}

// The knots of a calibration: at each knot the point of its reference gain; beyond the fifth
// the sixth knot (9000 K) on the extrapolated gain 2 * G4 - G3, and nothing further out.
TEST(AwbXyPlane, InfoConvertFollowsTheReferenceGains) {
    const awb_gain_triple refs[5] = {{380, 512, 1100}, {450, 512, 960}, {560, 512, 800}, {700, 512, 680}, {820, 512, 600}};
    const int32_t cct[5] = {2300, 2850, 4000, 5100, 6500};
    const awb_gain_triple g5 = {2 * 820 - 700, 512, 2 * 600 - 680};
    auto xy_of = [](const awb_gain_triple& g) {
        awb_xy_point p;
        awb_gain_to_xy(&p.x, &p.y, g.r, g.g, g.b, 230, 112);
        return p;
    };
    struct Case { int32_t value; awb_gain_triple gain; } knots[] = {
        {2300, refs[0]}, {2850, refs[1]}, {4000, refs[2]}, {5100, refs[3]}, {6500, refs[4]}, {9000, g5},
        {1000, refs[0]}, {12000, g5},
    };
    for (const Case& c : knots) {
        awb_xy_point out = {};
        awb_info_convert(c.value, &out, refs, cct, 230, 112);
        const awb_xy_point want = xy_of(c.gain);
        EXPECT_EQ(out.x, want.x) << c.value;
        EXPECT_EQ(out.y, want.y) << c.value;
        awb_gain_triple back = {};
        awb_xy_to_gain(out, &back, 230, 112);
        EXPECT_NEAR(back.r, c.gain.r, c.gain.r / 50 + 1) << c.value;
        EXPECT_NEAR(back.b, c.gain.b, c.gain.b / 50 + 1) << c.value;
    }
    // Halfway between 6500 and 9000: halfway between the points of G4 and G5.
    awb_xy_point mid = {};
    awb_info_convert(7750, &mid, refs, cct, 230, 112);
    const awb_xy_point p4 = xy_of(refs[4]);
    const awb_xy_point p5 = xy_of(g5);
    EXPECT_EQ(mid.x, awb_interp_clamped(7750, 6500, 9000, p4.x, p5.x));
    EXPECT_EQ(mid.y, awb_interp_clamped(7750, 6500, 9000, p4.y, p5.y));
    EXPECT_NE(mid.x, p4.x);
    EXPECT_NE(mid.x, p5.x);
}

// The log10 sub-table is read clamped to 52..2047 and searched back to the nearest k.
TEST(AwbXyPlane, Log10LookupsAndTheirClampRange) {
    struct Case { int32_t k, want; } lookups[] = {
        {51, -16274}, {52, -16274}, {0, -16274}, {-5, -16274}, {512, 0}, {1024, 4932}, {2047, 9861}, {4000, 9861},
    };
    for (const Case& c : lookups) EXPECT_EQ(awb_log10_lookup(c.k), c.want) << c.k;
    struct Inverse { int32_t w, want; } inverses[] = {
        {0, 512}, {-44390, 1}, {-44389, 1}, {INT32_MIN, 1}, {9861, 2047}, {9862, 2047}, {INT32_MAX, 2047},
    };
    for (const Inverse& c : inverses) EXPECT_EQ(awb_log10_inverse(c.w), c.want) << c.w;
    for (int32_t k = 1; k < 2048; ++k) {
        ASSERT_EQ(awb_log10_inverse(awb_log_table[AWB_LOG_TABLE_C + k]), k) << k;
    }
    EXPECT_EQ(awb_exp2_q9(0), 512);
    EXPECT_EQ(awb_exp2_q9(512), 1024);
    EXPECT_EQ(awb_exp2_q9(-512), 256);
}

}  // namespace

}  // namespace awb_xy_plane_test
