// libtindle loaded as a host loads it, under the neutral tuning, fed frames rendered from the scene
// model: the gains it puts out make the greys of the scene neutral under daylight, tungsten and
// fluorescent light, follow a black-body sweep in order, and ignore a coloured patch no light box
// takes. One frame per estimate; not streaming, so each frame's output is the frame's target.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "awb_aao_packer.h"
#include "awb_host.h"
#include "awb_neutral_tuning.h"
#include "awb_scene.h"
#include "awb_test_log.h"
#include "db_fixture.h"
#include "log_capture.h"

namespace {

using namespace cam3a_camera::awb_scene;
using awb_test::HostLog;
using cam3a_test::LoggerCapture;

// Frames run per scene; the last ones must agree (the estimate settles and does not swing).
constexpr int32_t kFramesPerScene = 6;
constexpr int32_t kSettledFrames = 3;

struct Gains {
    int32_t r, g, b;
};

// The library on the neutral tuning, one scene after another.
class SceneLoop {
public:
    void start() {
        setenv("ZOV_INSTALL_SLASH", scratch_.path().c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(lib_.load());
        auto init_in = std::make_unique<awb_init_input_t>();
        awb_init_output_t init_out = {output_.get(), {&post_[0], &post_[1], &post_[2]}};
        awb_tuning::neutral_nvram().into(init_in.get());
        init_in->awb_mode = 1;
        init_in->stat_conf = awb_tuning::neutral_stat_conf(kGridX, kGridY);
        cam3a_test::StdoutCapture quiet;
        ASSERT_EQ(lib_.create(0), AWB_OK);
        ASSERT_EQ(lib_.set_ext_func(0, {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr}), AWB_OK);
        ASSERT_EQ(lib_.init(0, init_in.get(), &init_out), AWB_OK);
        ASSERT_EQ(lib_.ctrl(0, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    }
    ~SceneLoop() { lib_.destroy(0); }

    // Runs the scene for kFramesPerScene frames; the gains of the last, after checking that the
    // last kSettledFrames agree.
    Gains run(const Scene& scene) {
        std::vector<awb_aao::Block> blocks;
        for (const auto& v : scene.render(sensor_)) {
            blocks.push_back({{v[0], v[1], v[2]}, {v[0] * 16, v[1] * 16, v[2] * 16}, {16, 16, 16}, 15, 0});
        }
        const std::vector<uint8_t> aao = awb_aao::pack_v7_0_single(blocks);
        std::vector<Gains> seen;
        for (int32_t k = 0; k < kFramesPerScene; ++k, ++magic_) {
            awb_stat_info_t info = {};
            info.magic = magic_;
            info.data = aao.data();
            info.row_bytes = kGridX * 32;
            info.hdr_ratio = 100;
            info.mode_bits = 8;
            EXPECT_EQ(lib_.ctrl(0, AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
            awb_input_t in = {};
            in.stat = aao.data();
            in.stat_line_size = kGridX * 32;
            in.dynamic_cycle_enable = 1;
            in.dynamic_cycle = 1;
            in.magic = magic_;
            in.lv = 100;
            EXPECT_EQ(lib_.main(0, &in, output_.get()), AWB_OK);
            seen.push_back({output_->pv_awb_gain.r, output_->pv_awb_gain.g, output_->pv_awb_gain.b});
        }
        for (size_t k = seen.size() - kSettledFrames; k < seen.size(); ++k) {
            EXPECT_EQ(seen[k].r, seen.back().r) << "frame " << k;
            EXPECT_EQ(seen[k].g, seen.back().g) << "frame " << k;
            EXPECT_EQ(seen[k].b, seen.back().b) << "frame " << k;
        }
        return seen.back();
    }

    const Sensor& sensor() const { return sensor_; }

private:
    cam3a_test::ScratchDir scratch_;
    Tindle lib_;
    std::unique_ptr<awb_output_t> output_ = std::make_unique<awb_output_t>();
    awb_gain_t post_[3] = {};
    Sensor sensor_;
    int32_t magic_ = 1;
};

// How far a grey may stay from neutral: the gain change of one XY step at the light's point
// (the estimate's resolution) plus the rounding of two Q9 gains.
double tolerance(const Spectrum& light) {
    const awb_xy_point p = awb_tuning::neutral_grey_xy(light);
    // The gains that neutralise a point are those of its mirror through the origin.
    awb_gain_triple g0;
    awb_xy_to_gain({-p.x, -p.y}, &g0, awb_tuning::kNeutralRotA, awb_tuning::kNeutralRotB);
    double step = 0.0;
    const awb_xy_point d[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const awb_xy_point& e : d) {
        awb_gain_triple g1;
        awb_xy_to_gain({-p.x + e.x, -p.y + e.y}, &g1, awb_tuning::kNeutralRotA, awb_tuning::kNeutralRotB);
        const double rr = (static_cast<double>(g1.r) / g1.g) / (static_cast<double>(g0.r) / g0.g);
        const double rb = (static_cast<double>(g1.b) / g1.g) / (static_cast<double>(g0.b) / g0.g);
        step = std::max({step, std::fabs(rr - 1.0), std::fabs(rb - 1.0)});
    }
    const double smallest = std::min({g0.r, g0.g, g0.b});
    return step + 2.0 * 0.5 / smallest;
}

// max(R gR, G gG, B gB) / min(...) - 1 of a surface under the scene's light.
double imbalance(const SceneLoop& loop, const Spectrum& light, const Spectrum& surface, const Gains& g) {
    const std::array<double, 3> v = loop.sensor().response(light, surface);
    const double c[3] = {v[0] * g.r, v[1] * g.g, v[2] * g.b};
    return *std::max_element(c, c + 3) / *std::min_element(c, c + 3) - 1.0;
}

// A grey world with small coloured patches.
Scene grey_world(const Spectrum& light) {
    Scene s;
    s.light = light;
    s.patches = {{2, 2, 2, 2, green_patch()},  {18, 3, 2, 2, blue_patch()}, {4, 13, 2, 2, skin_patch()},
                 {19, 14, 2, 2, foliage_patch()}, {11, 8, 2, 1, red_patch()}};
    return s;
}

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
