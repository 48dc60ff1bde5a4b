// libtindle loaded as a host loads it, under the neutral tuning, fed frames rendered from the scene
// model: the gains it puts out make the greys of the scene neutral under daylight, tungsten and
// fluorescent light, follow a black-body sweep in order, and ignore a coloured patch no light box
// takes. One frame per estimate; not streaming, so each frame's output is the frame's target.
#include "awb_scene_loop.h"

namespace {

using namespace awb_scene_loop;

TEST(AwbSceneLoop, GreysComeOutNeutral) {
    SceneLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start());
    const struct {
        const char* name;
        Spectrum light;
    } kLights[] = {{"daylight", daylight_6500k()}, {"tungsten", tungsten()}, {"fluorescent", fluorescent()}};
    for (const auto& c : kLights) {
        SCOPED_TRACE(c.name);
        const Gains g = loop.run(grey_world(c.light));
        const double tol = tolerance(c.light);
        for (int32_t level = 2; level <= 6; ++level) {
            EXPECT_LE(imbalance(loop, c.light, grey(0.1 * level), g), tol)
                << "grey " << level << " gains " << g.r << " " << g.g << " " << g.b;
        }
    }
}

TEST(AwbSceneLoop, GainsFollowABlackBodySweep) {
    SceneLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start());
    double last_r = 0.0, last_b = 1e9;
    for (double kelvin = 2800.0; kelvin <= 7500.0; kelvin += 300.0) {
        SCOPED_TRACE(kelvin);
        const Gains g = loop.run(grey_world(black_body(kelvin)));
        const Spectrum light = black_body(kelvin);
        EXPECT_LE(imbalance(loop, light, grey(0.4), g), tolerance(light)) << g.r << " " << g.g << " " << g.b;
        const double r = static_cast<double>(g.r) / g.g, b = static_cast<double>(g.b) / g.g;
        EXPECT_GE(r, last_r);
        EXPECT_LE(b, last_b);
        last_r = r;
        last_b = b;
    }
}

TEST(AwbSceneLoop, ColouredPatchNoBoxTakesLeavesTheGreyAnswer) {
    SceneLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start());
    const Spectrum light = daylight_6500k();
    // The premise: the patch lies in none of the light boxes.
    const std::array<double, 3> v = loop.sensor().response(light, red_patch());
    const double scale = Scene().white_g / loop.sensor().response(light, grey(1.0))[1];
    awb_xy_point p = {};
    awb_rgb_to_xy_raw(&p.x, &p.y, static_cast<int32_t>(std::lround(v[0] * scale)),
                      static_cast<int32_t>(std::lround(v[1] * scale)), static_cast<int32_t>(std::lround(v[2] * scale)),
                      awb_tuning::kNeutralRotA, awb_tuning::kNeutralRotB);
    const awb_box_set boxes = awb_tuning::neutral_boxes();
    const int32_t box = awb_classify_point_box(p.x, p.y, &boxes);
    ASSERT_TRUE(box < 0 || box >= AWB_LIGHT_COUNT) << "box " << box;
    const Gains plain = loop.run(grey_world(light));
    Scene with_red = grey_world(light);
    with_red.patches.push_back({6, 4, 12, 10, red_patch()});
    const Gains red = loop.run(with_red);
    const double tol = tolerance(light);
    EXPECT_LE(imbalance(loop, light, grey(0.4), red), tol) << red.r << " " << red.g << " " << red.b;
    EXPECT_NEAR(static_cast<double>(red.r) / red.g, static_cast<double>(plain.r) / plain.g, tol * plain.r / plain.g);
    EXPECT_NEAR(static_cast<double>(red.b) / red.g, static_cast<double>(plain.b) / plain.g, tol * plain.b / plain.g);
}

}  // namespace
