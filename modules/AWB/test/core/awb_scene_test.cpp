// The scene model the closed-loop tests balance: its greys follow the black-body locus (R gain
// falling and B gain rising from daylight to tungsten, monotonic over the sweep), the fluorescent
// white lies off that locus towards green, and the grid keeps every grey cell whole.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "awb_scene.h"

namespace {

using namespace cam3a_camera::awb_scene;

TEST(AwbScene, BlackBodyWhiteGainsAreMonotonic) {
    const Sensor sensor;
    std::array<double, 3> last = sensor.white_gains(black_body(2800.0));
    for (double k = 3000.0; k <= 7500.0; k += 100.0) {
        const std::array<double, 3> g = sensor.white_gains(black_body(k));
        EXPECT_GT(g[0], last[0]) << k;
        EXPECT_LT(g[2], last[2]) << k;
        last = g;
    }
    const std::array<double, 3> t = sensor.white_gains(tungsten());
    EXPECT_GT(t[2], 1.5 * t[0]) << "tungsten needs far more blue than red gain";
}

// Off the locus: no black body between 2,800 and 7,500 K comes within a few per cent of the
// fluorescent white's G share.
TEST(AwbScene, FluorescentLiesOffTheLocus) {
    const Sensor sensor;
    auto chroma = [&](const Spectrum& light) {
        const std::array<double, 3> w = sensor.response(light, grey(1.0));
        const double sum = w[0] + w[1] + w[2];
        return std::array<double, 2>{w[0] / sum, w[1] / sum};
    };
    const std::array<double, 2> f = chroma(fluorescent());
    double nearest = 1.0;
    for (double k = 2800.0; k <= 7500.0; k += 50.0) {
        const std::array<double, 2> b = chroma(black_body(k));
        nearest = std::min(nearest, std::hypot(f[0] - b[0], f[1] - b[1]));
    }
    EXPECT_GT(nearest, 0.02);
}

// Greys render neutral after the white gains, up to 12-bit rounding; patches cover whole cells.
TEST(AwbScene, GreysBalanceUnderTheirWhiteGains) {
    const Sensor sensor;
    for (const Spectrum& light : std::vector<Spectrum>{daylight_6500k(), tungsten(), fluorescent()}) {
        Scene scene;
        scene.light = light;
        scene.patches = {{2, 2, 3, 3, red_patch()}, {10, 4, 2, 2, blue_patch()}};
        const std::vector<std::array<uint32_t, 3>> blocks = scene.render(sensor);
        ASSERT_EQ(blocks.size(), static_cast<size_t>(kGridX * kGridY));
        const std::array<double, 3> g = sensor.white_gains(light);
        const std::array<uint32_t, 3>& grey_block = blocks[0];  // cell (0, 0)
        for (size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(grey_block[c] * g[c], grey_block[1], 2.0 * std::max(g[0], g[2])) << c;
        }
        const std::array<uint32_t, 3>& red = blocks[static_cast<size_t>(2 * kCell * kGridX + 2 * kCell)];
        EXPECT_GT(red[0] * g[0], 2.0 * red[1]) << "the red patch stays red after balancing";
        EXPECT_EQ(blocks[static_cast<size_t>(2 * kCell * kGridX + 2 * kCell)],
                  blocks[static_cast<size_t>((5 * kCell - 1) * kGridX + 5 * kCell - 1)]);
    }
}

}  // namespace
