// libtindle loaded as a host loads it, under the neutral tuning, fed frames rendered from the scene
// model: the gains it puts out make the greys of the scene neutral under daylight, tungsten and
// fluorescent light, follow a black-body sweep in order, and ignore a coloured patch no light box
// takes, or one that a light box takes when an extra colour is tuned onto it. One frame per
// estimate; not streaming, so each frame's output is the frame's target.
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
    void start(const awb_tuning::NvramBlock& nvram = awb_tuning::neutral_nvram()) {
        setenv("ZOV_INSTALL_SLASH", scratch_.path().c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(lib_.load());
        auto init_in = std::make_unique<awb_init_input_t>();
        awb_init_output_t init_out = {output_.get(), {&post_[0], &post_[1], &post_[2]}};
        nvram.into(init_in.get());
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
    // The light-probability rows of the last estimate: P0, P1, P2, P, P3, Pfinal, Pface.
    std::array<std::array<int32_t, 8>, 7> light_prob() {
        std::array<std::array<int32_t, 8>, 7> rows = {};
        EXPECT_EQ(lib_.ctrl(0, AWB_ALGO_CTRL_GET_LIGHT_PROB, nullptr, 0, rows.data(), sizeof rows), AWB_OK);
        return rows;
    }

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

// The XY point of a surface's blocks under a light, as the library computes it from the scene.
awb_xy_point surface_xy(const SceneLoop& loop, const Spectrum& light, const Spectrum& surface) {
    const std::array<double, 3> v = loop.sensor().response(light, surface);
    const double scale = Scene().white_g / loop.sensor().response(light, grey(1.0))[1];
    awb_xy_point p = {};
    awb_rgb_to_xy_raw(&p.x, &p.y, static_cast<int32_t>(std::lround(v[0] * scale)),
                      static_cast<int32_t>(std::lround(v[1] * scale)), static_cast<int32_t>(std::lround(v[2] * scale)),
                      awb_tuning::kNeutralRotA, awb_tuning::kNeutralRotB);
    return p;
}

// An extra colour tuned onto a coloured patch that a light box other than daylight's takes (the
// first entry of the extra-colour record: on, damping P2 fully for that box's light, no gain
// target) takes that light's P2 to 0, which the ExtraColor line reports, and the answer returns
// to the grey world's.
TEST(AwbSceneLoop, ExtraColourOnAPatchLowersItsLightsP2) {
    const Spectrum light = daylight_6500k();
    const awb_box_set boxes = awb_tuning::neutral_boxes();
    int32_t box = -1;
    Gains plain = {}, pulled = {};
    int32_t p2_before = -1;
    awb_xy_point at = {};
    Scene patched = grey_world(light);
    const double tol = tolerance(light);
    {
        SceneLoop loop;
        ASSERT_NO_FATAL_FAILURE(loop.start());
        // A warm surface that looks under daylight as a grey looks under 3,300 K: the model's
        // coloured patches lie outside every light box, this one lands in the warm box by design.
        const Spectrum warm_light = black_body(3300.0);
        Spectrum warm{};
        double top = 0.0;
        for (size_t k = 0; k < warm.size(); ++k) top = std::max(top, warm_light[k] / light[k]);
        for (size_t k = 0; k < warm.size(); ++k) warm[k] = 0.5 * warm_light[k] / light[k] / top;
        at = surface_xy(loop, light, warm);
        box = awb_classify_point_box(at.x, at.y, &boxes);
        ASSERT_TRUE(box >= 0 && box < AWB_LIGHT_COUNT && box != AWB_LIGHT_DAYLIGHT) << "box " << box;
        patched.patches.push_back({6, 4, 12, 10, warm});
        plain = loop.run(grey_world(light));
        pulled = loop.run(patched);
        p2_before = loop.light_prob()[2][box];
        // The premise: without the entry the patch pulls the answer off the grey world's.
        EXPECT_GT(imbalance(loop, light, grey(0.4), pulled), tol)
            << "box " << box << " pulled " << pulled.r << " " << pulled.g << " " << pulled.b;
        EXPECT_GT(p2_before, 0);
    }

    constexpr size_t kEntry = 4136;  // the extra-colour record, 30 words per entry
    constexpr int32_t kMargin = 20;
    awb_tuning::NvramBlock nvram = awb_tuning::neutral_nvram();
    const int32_t words[30] = {
        1, 0, 1, 0, 1,                                            // on, no gain target, P2 damping, counter 1
        0, 0, 0, 0, 0, 0, 0, 0,                                   // per-light weights (set below)
        0, 0, 512, 512, 512,                                      // LV fade, gain strength and gain
        at.x + kMargin, at.x - kMargin, at.y + kMargin, at.y - kMargin, 0, 255,  // box and luminance
        0, 0, 0, 1,                                               // LV knots, total-count knots (cells)
        100, 100,                                                 // LV weight outside and inside
    };
    for (size_t k = 0; k < 30; ++k) nvram.word(kEntry + 4 * k, words[k]);
    nvram.word(kEntry + 4 * (5 + static_cast<size_t>(box)), 256);

    SceneLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start(nvram));
    HostLog::lines().clear();
    const Gains g = loop.run(patched);
    SCOPED_TRACE(testing::Message() << "box " << box << " plain " << plain.r << " " << plain.g << " " << plain.b
                                    << " damped " << g.r << " " << g.g << " " << g.b);
    EXPECT_EQ(loop.light_prob()[2][box], 0);
    EXPECT_FALSE(HostLog::with("[0] ExtraColor[16] Mode_P2 Weight 100  P2 0 ").empty());
    EXPECT_LE(imbalance(loop, light, grey(0.4), g), tol);
    EXPECT_NEAR(static_cast<double>(g.r) / g.g, static_cast<double>(plain.r) / plain.g, tol * plain.r / plain.g);
    EXPECT_NEAR(static_cast<double>(g.b) / g.g, static_cast<double>(plain.b) / plain.g, tol * plain.b / plain.g);
}

TEST(AwbSceneLoop, ColouredPatchNoBoxTakesLeavesTheGreyAnswer) {
    SceneLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start());
    const Spectrum light = daylight_6500k();
    // The premise: the patch lies in none of the light boxes.
    const awb_xy_point p = surface_xy(loop, light, red_patch());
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
