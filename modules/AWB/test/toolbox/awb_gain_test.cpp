// Gain-triple operations: rounding of the Q9 products and quotients, renormalisation, clamps.
#include <gtest/gtest.h>

#include "toolbox/awb_toolbox.h"

namespace {

void expect_triple(const awb_gain_triple& have, const awb_gain_triple& want, const char* what) {
    EXPECT_EQ(have.r, want.r) << what;
    EXPECT_EQ(have.g, want.g) << what;
    EXPECT_EQ(have.b, want.b) << what;
}

// The quotient is renormalised to G = 512 whenever its G is not 512; zero divisors and a zero G
// are absorbed.
TEST(AwbGain, DivideRenormalisesToUnitGreen) {
    struct Case { awb_gain_triple a, d, want; const char* what; } cases[] = {
        {{512, 512, 512}, {1024, 512, 256}, {256, 512, 1024}, "plain quotient"},
        {{512, 1024, 512}, {512, 512, 512}, {256, 512, 256}, "G of 2x renormalised"},
        {{500, 512, 700}, {512, 300, 512}, {293, 512, 410}, "rounded twice"},
        {{512, 512, 512}, {0, 512, 512}, {0, 512, 512}, "zero R divisor"},
        {{512, 512, 512}, {512, 0, 512}, {0, 512, 0}, "zero G"},
    };
    for (const Case& c : cases) {
        awb_gain_triple out = {};
        awb_gain_divide(&out, c.a, c.d);
        expect_triple(out, c.want, c.what);
    }
}

TEST(AwbGain, MultiplyRoundsTheQ9Product) {
    awb_gain_triple out = {};
    awb_gain_multiply(&out, {768, 512, 300}, {683, 512, -301});
    // 768 * 683 / 512 = 1024.5 -> 1025; 300 * -301 / 512 = -176.37 -> -176.
    expect_triple(out, {1025, 512, -176}, "product");
}

// Smallest channel brought to the target, then every channel held within 1..limit.
TEST(AwbGain, NormalizeToMinAndClamp) {
    awb_gain_triple g = {600, 512, 1024};
    awb_gain_normalize_to_min(&g, 512, 4095);
    expect_triple(g, {600, 512, 1024}, "already at the target");
    g = {1000, 500, 3000};
    awb_gain_normalize_to_min(&g, 512, 2048);
    expect_triple(g, {1024, 512, 2048}, "scaled and clamped");
    g = {0, 500, 3000};
    awb_gain_normalize_to_min(&g, 512, 2048);
    expect_triple(g, {1, 1, 1}, "zero smallest channel");
    g = {-5, 7, 9000};
    awb_clamp_to_range(&g, 0);
    expect_triple(g, {0, 1, 1}, "limit below 1");
}

TEST(AwbGain, GainsFromChannelsAndMatrices) {
    awb_gain_triple out = {};
    awb_rgb_to_gain(256, 512, 1024, &out);
    expect_triple(out, {1024, 512, 256}, "channels to gains");
    awb_rgb_to_gain(0, 512, 0, &out);
    expect_triple(out, {512, 512, 512}, "zero channels");
    // Identity matrices (Q10): the ratios come back as they went in; a zero ratio counts as the
    // level 512 (an eighth of G's 4096), so its gain is 8x.
    int32_t nonbayer[19] = {1, 1024, 0, 0, 0, 1024, 0, 0, 0, 1024, 1024, 0, 0, 0, 1024, 0, 0, 0, 1024};
    awb_transform_gain_first_matrix(1024, 256, &out, nonbayer);
    expect_triple(out, {1024, 512, 256}, "first matrix");
    awb_transform_gain_second_matrix(0, 0, &out, nonbayer);
    expect_triple(out, {4096, 512, 4096}, "second matrix, zero ratios");
    EXPECT_EQ(awb_gain_from_float(&out, 2.0, 1.0, 0.0), -1);
    expect_triple(out, {512, 512, 512}, "zero float channel");
    EXPECT_EQ(awb_gain_from_float(&out, 2.0, 1.0, 4.0), 0);
    expect_triple(out, {1024, 2048, 512}, "float gains");
}

// Hue in thousandths of a degree, saturation in 1/100000, for colours relative to G.
TEST(AwbGain, HueAndSaturation) {
    struct Case { int32_t r, g, b, hue, saturation; } cases[] = {
        {1000, 1000, 1000, 0, 0},          // grey
        {0, 0, 0, 120000, 100000},         // G = 0
        {2000, 1000, 1000, 30, 50000},     // red
        {500, 1000, 500, 120000, 50000},   // green
        {1000, 2000, 2000, 180000, 50000}, // G of 2x: r = b = 500, cyan side
    };
    for (const Case& c : cases) {
        int32_t hue = -1, saturation = -1;
        awb_gain_to_hue_saturation(c.r, c.g, c.b, &hue, &saturation);
        EXPECT_EQ(hue, c.hue) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(saturation, c.saturation) << c.r << " " << c.g << " " << c.b;
    }
}

}  // namespace
