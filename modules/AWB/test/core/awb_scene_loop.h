// The white-balance closed loop on the scene model: libtindle loaded as a host loads it, under
// the neutral tuning, fed frames rendered from a scene. One frame per estimate; not streaming,
// so each frame's output is the frame's target.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assists/sunsky/awb_sunsky_types.h"
#include "awb_aao_packer.h"
#include "awb_host.h"
#include "awb_neutral_tuning.h"
#include "awb_scene.h"
#include "awb_test_log.h"
#include "base/awb_nvram_scramble.h"
#include "db_fixture.h"
#include "log_capture.h"

namespace awb_scene_loop {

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
    // `tune` may change the init input (its NVRAM blocks) before init.
    void start(const std::function<void(awb_init_input_t*)>& tune = {}) {
        setenv("ZOV_INSTALL_SLASH", install_root_.empty() ? scratch_.path().c_str() : install_root_.c_str(), 1);
        if (in_program_) {
            // The entry points built into the test program, whose core context a test may read.
            lib_.create = &awb_algo_create;
            lib_.destroy = &awb_algo_destroy;
            lib_.init = &awb_algo_init;
            lib_.ctrl = &awb_algo_ctrl;
            lib_.main = &awb_algo_main;
        } else {
            ASSERT_NO_FATAL_FAILURE(lib_.load());
        }
        auto init_in = std::make_unique<awb_init_input_t>();
        awb_init_output_t init_out = {output_.get(), {&post_[0], &post_[1], &post_[2]}};
        awb_tuning::neutral_nvram().into(init_in.get());
        if (tune) tune(init_in.get());
        init_in->awb_mode = 1;
        init_in->stat_conf = awb_tuning::neutral_stat_conf(kGridX, kGridY);
        cam3a_test::StdoutCapture quiet;
        ASSERT_EQ(lib_.create(0), AWB_OK);
        ASSERT_EQ(lib_.set_ext_func(0, {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr}), AWB_OK);
        ASSERT_EQ(lib_.init(0, init_in.get(), &init_out), AWB_OK);
        ASSERT_EQ(lib_.ctrl(0, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    }
    ~SceneLoop() { lib_.destroy(0); }

    // Where the library looks for its tuning databases (by default an empty scratch folder).
    void install_root(const std::string& dir) { install_root_ = dir; }
    // Runs on the entry points built into the program instead of the loaded library (before start).
    void in_program() { in_program_ = true; }

    // Runs the scene for kFramesPerScene frames; the gains of the last, after checking that the
    // last kSettledFrames agree. `before_main` runs before each frame's main call with the frame's
    // magic number.
    Gains run(const Scene& scene, const std::function<void(int32_t)>& before_main = nullptr) {
        const std::vector<Gains> seen = frames(scene, kFramesPerScene, before_main);
        for (size_t k = seen.size() - kSettledFrames; k < seen.size(); ++k) {
            EXPECT_EQ(seen[k].r, seen.back().r) << "frame " << k;
            EXPECT_EQ(seen[k].g, seen.back().g) << "frame " << k;
            EXPECT_EQ(seen[k].b, seen.back().b) << "frame " << k;
        }
        return seen.back();
    }

    // The gains of `count` frames of the scene.
    std::vector<Gains> frames(const Scene& scene, int32_t count, const std::function<void(int32_t)>& before_main) {
        std::vector<awb_aao::Block> blocks;
        for (const auto& v : scene.render(sensor_)) {
            blocks.push_back({{v[0], v[1], v[2]}, {v[0] * 16, v[1] * 16, v[2] * 16}, {16, 16, 16}, 15, 0});
        }
        const std::vector<uint8_t> aao = awb_aao::pack_v7_0_single(blocks);
        std::vector<Gains> seen;
        for (int32_t k = 0; k < count; ++k, ++magic_) {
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
            if (before_main) before_main(magic_);
            EXPECT_EQ(lib_.main(0, &in, output_.get()), AWB_OK);
            seen.push_back({output_->pv_awb_gain.r, output_->pv_awb_gain.g, output_->pv_awb_gain.b});
        }
        return seen;
    }

    // The light-probability rows of the last estimate: P0, P1, P2, P, P3, Pfinal, Pface.
    std::array<std::array<int32_t, 8>, 7> light_prob() {
        std::array<std::array<int32_t, 8>, 7> rows = {};
        EXPECT_EQ(lib_.ctrl(0, AWB_ALGO_CTRL_GET_LIGHT_PROB, nullptr, 0, rows.data(), sizeof rows), AWB_OK);
        return rows;
    }

    const Sensor& sensor() const { return sensor_; }
    Tindle& lib() { return lib_; }
    // A control of the loaded library for sensor 0.
    int32_t ctrl(uint32_t command, void* in, uint32_t in_size, void* out, uint32_t out_size) {
        return lib_.ctrl(0, command, in, in_size, out, out_size);
    }

private:
    cam3a_test::ScratchDir scratch_;
    std::string install_root_;
    bool in_program_ = false;
    Tindle lib_;
    std::unique_ptr<awb_output_t> output_ = std::make_unique<awb_output_t>();
    awb_gain_t post_[3] = {};
    Sensor sensor_;
    int32_t magic_ = 1;
};

// How far a grey may stay from neutral: the gain change of one XY step at the light's point
// (the estimate's resolution) plus the rounding of two Q9 gains.
inline double tolerance(const Spectrum& light) {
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
inline double imbalance(const SceneLoop& loop, const Spectrum& light, const Spectrum& surface, const Gains& g) {
    const std::array<double, 3> v = loop.sensor().response(light, surface);
    const double c[3] = {v[0] * g.r, v[1] * g.g, v[2] * g.b};
    return *std::max_element(c, c + 3) / *std::min_element(c, c + 3) - 1.0;
}

// A grey world with small coloured patches.
inline Scene grey_world(const Spectrum& light) {
    Scene s;
    s.light = light;
    s.patches = {{2, 2, 2, 2, green_patch()},  {18, 3, 2, 2, blue_patch()}, {4, 13, 2, 2, skin_patch()},
                 {19, 14, 2, 2, foliage_patch()}, {11, 8, 2, 1, red_patch()}};
    return s;
}

// The sun/sky assist's tuning: the sky anywhere in the XY plane, confirmed over two frames,
// pulling the gain fully toward one tuned gain at any LV; no scene objects and daylight tables
// that leave the daylight probability as it is, so the sky target alone moves the gains.
// The host's scene information of frame `magic` with the sun/sky map `map` over the whole grid.
inline void send_sa_map(SceneLoop& loop, int32_t magic, const std::vector<uint8_t>& map) {
    awb_sa_info info;
    std::memset(&info, 0, sizeof(info));
    info.magic = magic;
    info.map = map.data();
    info.zoom_width = kGridX * 16;
    info.zoom_height = kGridY * 16;
    ASSERT_EQ(loop.ctrl(AWB_ALGO_CTRL_SET_SA_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
}

inline constexpr int32_t kSkyGainR = 700;
inline constexpr int32_t kSkyGainB = 600;
inline std::unique_ptr<sunast_nvram> sky_tuning() {
    auto n = std::make_unique<sunast_nvram>();
    std::memset(n.get(), 0, sizeof(*n));
    n->tag = SUNAST_TAG_BASIC;
    n->enable = 1;
    n->key = AWB_NVRAM_PLAIN_KEY;
    n->zoom = {{0, 1024, 2048}, {1024, 1024, 1024}};
    for (int32_t& v : n->strength_lv) v = 1024;
    n->stable_cv = {{0, 512, 1024}, {1024, 1024, 1024}};
    n->strength = {{0, 512, 1024}, {0, 512, 1024}};
    for (auto& t : n->cv_weight) t = {{0, 128, 255}, {1024, 1024, 1024}};
    n->object[0][0].type = 30;
    n->object[1][0].type = 30;
    for (auto& t : n->day_lv) {
        for (int32_t& v : t) v = 1024;
    }
    for (int32_t i = 0; i < 7; ++i) {
        n->gp[i].x = -900 + 200 * i;
        n->gp[i].gain_r = n->gp[i].gain_b = 512;
    }
    sunast_sky& sky = n->sky;
    sky.enable = 1;
    sky.frames = 2;
    sky.x_min = sky.y_min = -5000;
    sky.x_max = sky.y_max = 5000;
    sky.g_max.v = 4095;
    sky.lv_knot[1].v = 1000;
    sky.lv_value[0].v = sky.lv_value[1].v = 100;
    sky.share_knot[1].v = 1;
    for (int32_t k = 0; k < 4; ++k) sky.knot[k] = {{static_cast<int16_t>(33 * k), 0}, kSkyGainR, kSkyGainB};
    n->smooth_speed = 100;
    n->fade_speed = 50;
    n->min_step = 1;
    n->date = 20261214;
    return n;
}

}  // namespace awb_scene_loop
