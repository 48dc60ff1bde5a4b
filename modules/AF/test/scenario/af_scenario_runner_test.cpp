// The scenario runner's own camera: the night scene fools a plain contrast sum, a PD window
// without confidence carries no position, and the light level gives the stated shot noise.
#include <gtest/gtest.h>

#include <stdint.h>

#include <cmath>
#include <string>
#include <vector>

#include "af_scenario.h"

using namespace cam3a_camera::af_scenario;
namespace af_lens = cam3a_camera::af_lens;

namespace {

Layer layer_of(const Plane& p) {
    Layer l;
    l.sharp = p;
    return l;
}

}  // namespace

// Lamps clip into discs that grow with defocus: the plain contrast sum over the focus window
// peaks more than a depth of focus away from the true focus, where the scene itself is blurred.
TEST(AfScenarioRunner, NightContrastSumPeaksAwayFromFocus) {
    Image photo;
    std::string why;
    ASSERT_TRUE(af_lens::load_pgm(std::string(CAM3A_CAMERA_DIR) + "/" + kPhotoFiles[0], &photo, &why)) << why;
    Layer night = layer_of(night_plane(photo));
    night.reference = plane_of(photo, 0.1);
    std::vector<Layer*> layers = {&night};
    FrameScene fs;
    fs.background_sharpest = 512;
    int32_t peak = -1;
    double best = -1.0;
    for (int32_t dac = 256; dac <= 768; dac += 8) {
        const double c = contrast_sum(afo_of(render(layers, 0, fs, dac, nullptr)), kFocusArea);
        if (c > best) best = c, peak = dac;
    }
    EXPECT_GT(std::abs(peak - 512), depth_of_focus_dac()) << "peak at " << peak;
    const SharpnessTable t = sharpness_table(night, kFocusArea);
    EXPECT_LT(t.at(peak - 512), 92.0) << "peak at " << peak;
}

// The list answers exactly the windows asked, in their kinds; without confidence no window
// carries a target or a phase difference, with it each targets the depth of what it shows.
TEST(AfScenarioRunner, PdListWithoutConfidenceCarriesNoPosition) {
    af_PdBlockAnswer answer = {};
    answer.count = 2;
    answer.windows[0] = af_PdWindow{1, 1500, 1000, 1000, 1000, 0};
    answer.windows[1] = af_PdWindow{4, 100, 100, 400, 400, 0};
    FrameScene fs;
    fs.background_sharpest = 400;
    fs.patch = Patch{1, af_Rect{1400, 900, 1200, 1200}, 700};
    uint64_t rng = 3;
    const af_WinStatBuf none = pd_list_for(answer, fs, 0, 0.0, 300, &rng);
    ASSERT_EQ(none.count, 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(none.kind[i], answer.windows[i].type);
        EXPECT_EQ(none.windows[i].x, answer.windows[i].x);
        EXPECT_EQ(none.confidence[i], 0);
        EXPECT_EQ(none.target_dac[i], 0);
        EXPECT_EQ(none.pd_value[i], 0);
    }
    const af_WinStatBuf strong = pd_list_for(answer, fs, 90, 0.0, 300, &rng);
    EXPECT_EQ(strong.confidence[0], 90);
    EXPECT_EQ(strong.target_dac[0], 700);  // the near object covers the touch window
    EXPECT_EQ(strong.target_dac[1], 400);  // the background in the corner
    EXPECT_GT(strong.pd_value[0], 0);
}

// A grey pixel at level v at L lux carries shot noise of sqrt(v x 255 / (200 x L)) grey levels:
// 2.86 at 20 lux and 5.71 at 5 lux for mid grey 128.
TEST(AfScenarioRunner, NoiseAtALightLevelHasTheStatedDeviation) {
    Layer grey = layer_of(plane_of(af_lens::uniform_image(128)));
    std::vector<Layer*> layers = {&grey};
    for (double lux : {20.0, 5.0}) {
        FrameScene fs;
        fs.lux = lux;
        uint64_t rng = 7;
        double sum = 0.0, sq = 0.0;
        size_t n = 0;
        for (int32_t k = 0; k < 4; ++k) {
            for (double v : render(layers, 0, fs, 512, &rng).px) {
                sum += v;
                sq += v * v;
                ++n;
            }
        }
        const double mean = sum / n, sd = std::sqrt(sq / n - mean * mean);
        const double want = std::sqrt(128.0 * 255.0 / (kElectronsPerLux * lux));
        EXPECT_NEAR(shot_noise_sd(128.0, lux), want, 1e-12);
        EXPECT_NEAR(mean, 128.0, 0.1) << lux;
        EXPECT_NEAR(sd, want, 0.03 * want) << lux;
    }
}
