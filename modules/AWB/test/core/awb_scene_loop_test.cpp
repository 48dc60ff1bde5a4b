// libtindle loaded as a host loads it, under the neutral tuning, fed frames rendered from the scene
// model: the gains it puts out make the greys of the scene neutral under daylight, tungsten and
// fluorescent light, follow a black-body sweep in order, and ignore a coloured patch no light box
// takes, or one that a light box takes when an extra colour is tuned onto it, and follow a sky the
// sun/sky assist's scene map labels. One frame per estimate; not streaming, so each frame's output
// is the frame's target; an AI colour map pulls them toward its gain by its confidence.
#include <cstring>

#include "assists/aimap/awb_aimap_types.h"
#include "assists/sunsky/awb_sunsky_types.h"
#include "assists/sunsky/sunsky.h"
#include "awb_scene_loop.h"
#include "base/awb_nvram_scramble.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "core/awb_platform_types.h"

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
    ASSERT_NO_FATAL_FAILURE(loop.start([&](awb_init_input_t* in) { nvram.into(in); }));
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

TEST(AwbSceneLoop, SkyLabelledInTheSceneMapPullsTheGainsToTheSkyTarget) {
    auto tuning = sky_tuning();
    SceneLoop loop;
    ASSERT_NO_FATAL_FAILURE(
        loop.start([&](awb_init_input_t* in) { std::memcpy(in->sa_nvram, tuning.get(), sizeof(in->sa_nvram)); }));
    const int32_t on = 1;
    ASSERT_EQ(loop.ctrl(AWB_ALGO_CTRL_SET_SA_ENABLE, const_cast<int32_t*>(&on), sizeof on, nullptr, 0), AWB_OK);
    // A daylight grey world under a band of sky six cells high.
    constexpr int32_t kSkyRows = 6;
    Scene scene = grey_world(daylight_6500k());
    scene.patches.push_back({0, 0, kGridX / kCell, kSkyRows, blue_patch()});

    // The assist on but no map: the closed-loop answer.
    const Gains plain = loop.run(scene);

    // The map labels the band sky, the rest type 0; confidence 200 everywhere.
    std::vector<uint8_t> map(static_cast<size_t>(2 * kGridX * kGridY), 200);
    for (int32_t y = 0; y < kGridY; ++y) {
        for (int32_t x = 0; x < kGridX; ++x) {
            map[static_cast<size_t>(y * kGridX + x)] = y < kSkyRows * kCell ? SUNAST_SCENE_SKY : 0;
        }
    }
    int32_t last_magic = 0;
    const Gains sky = loop.run(scene, [&](int32_t magic) {
        send_sa_map(loop, magic, map);
        last_magic = magic;
    });
    // At full weight the target is the sky's gain, so the output's R/G and B/G are the sky's
    // up to the rounding of the output's normalisation.
    const double tol = 1.0 / 512.0;
    EXPECT_NEAR(static_cast<double>(sky.r) / sky.g, static_cast<double>(kSkyGainR) / 512.0, 2 * tol)
        << sky.r << " " << sky.g << " " << sky.b;
    EXPECT_NEAR(static_cast<double>(sky.b) / sky.g, static_cast<double>(kSkyGainB) / 512.0, 2 * tol);
    EXPECT_GT(std::fabs(static_cast<double>(plain.r) / plain.g - static_cast<double>(kSkyGainR) / 512.0), 10 * tol)
        << "the closed-loop answer lies away from the sky's gain";

    // The assist's section of the first debug block.
    std::vector<uint8_t> block1(7960, 0), block2(6236, 0);
    awb_dbg_info_dst_t dst = {block1.data(), block2.data()};
    ASSERT_EQ(loop.ctrl(AWB_ALGO_CTRL_GET_DBG_INFO, nullptr, 0, &dst, sizeof dst), AWB_OK);
    auto word = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, &block1[at], sizeof v);
        return v;
    };
    EXPECT_EQ(word(5976), 0) << "support code: active";
    EXPECT_GT(word(5972), 0) << "frame number";
    EXPECT_LE(word(5972), last_magic);
    EXPECT_EQ(word(6004), 1024) << "strength";
    EXPECT_EQ(word(6096), 1 << 16 | 100) << "sky enable and weight";
    EXPECT_EQ(word(6108), kSkyGainR << 16 | kSkyGainB) << "sky target";
    EXPECT_EQ(word(6040), kSkyGainR) << "output R of the colour targets";
    EXPECT_EQ(word(6280), (kGridX * 16) << 16 | (kGridY * 16)) << "TG size";

    // Switched off, the assist fades the sky's pull out frame by frame: the gains walk back to
    // the closed-loop answer without passing it, and stay there.
    const int32_t off = 0;
    ASSERT_EQ(loop.ctrl(AWB_ALGO_CTRL_SET_SA_ENABLE, const_cast<int32_t*>(&off), sizeof off, nullptr, 0),
              AWB_OK);
    const std::vector<Gains> fade = loop.frames(scene, 14, nullptr);
    auto distance = [&](const Gains& g) {
        return std::fabs(static_cast<double>(g.r) / g.g - static_cast<double>(plain.r) / plain.g) +
               std::fabs(static_cast<double>(g.b) / g.g - static_cast<double>(plain.b) / plain.g);
    };
    double last = distance(sky);
    for (size_t k = 0; k < fade.size(); ++k) {
        const double d = distance(fade[k]);
        EXPECT_LE(d, last + 1e-9) << "frame " << k;
        EXPECT_GE((static_cast<double>(fade[k].r) / fade[k].g - static_cast<double>(plain.r) / plain.g) *
                      (static_cast<double>(sky.r) / sky.g - static_cast<double>(plain.r) / plain.g),
                  0.0)
            << "frame " << k << " passed the closed-loop answer";
        last = d;
    }
    EXPECT_LT(distance(fade[0]), distance(sky)) << "the fade starts at once";
    for (size_t k = fade.size() - kSettledFrames; k < fade.size(); ++k) {
        EXPECT_EQ(fade[k].r, plain.r) << "frame " << k;
        EXPECT_EQ(fade[k].g, plain.g) << "frame " << k;
        EXPECT_EQ(fade[k].b, plain.b) << "frame " << k;
    }
}

// Switched off while active, the sun/sky assist fades its strength out frame by frame and then
// resets its queues; the core keeps sending it the off record until then (it sent one, and the
// strength stayed where the first step left it, the queues never reset).
TEST(AwbSceneLoop, SunSkyFadesOutToItsReset) {
    auto tuning = sky_tuning();
    SceneLoop loop;
    loop.in_program();
    ASSERT_NO_FATAL_FAILURE(
        loop.start([&](awb_init_input_t* in) { std::memcpy(in->sa_nvram, tuning.get(), sizeof(in->sa_nvram)); }));
    const int32_t on = 1;
    ASSERT_EQ(loop.ctrl(AWB_ALGO_CTRL_SET_SA_ENABLE, const_cast<int32_t*>(&on), sizeof on, nullptr, 0), AWB_OK);
    Scene scene = grey_world(daylight_6500k());
    std::vector<uint8_t> map(static_cast<size_t>(2 * kGridX * kGridY), 200);
    for (size_t i = 0; i < map.size() / 2; ++i) map[i] = i < map.size() / 4 ? SUNAST_SCENE_SKY : 0;
    loop.run(scene, [&](int32_t magic) { send_sa_map(loop, magic, map); });
    const sunast_data& sa = awb_get_core_data(0)->sub.sunast;
    ASSERT_GT(sa.strength, 1) << "the premise: the assist took the map";
    ASSERT_NE(sa.stat_q.head, -1);

    const int32_t off = 0;
    ASSERT_EQ(loop.ctrl(AWB_ALGO_CTRL_SET_SA_ENABLE, const_cast<int32_t*>(&off), sizeof off, nullptr, 0), AWB_OK);
    int32_t last = sa.strength;
    int32_t frames_to_zero = -1;
    for (int32_t k = 0; k < 40 && frames_to_zero < 0; ++k) {
        loop.frames(scene, 1, nullptr);
        EXPECT_LE(sa.strength, last) << "frame " << k;
        if (last > 0) {
            EXPECT_LT(sa.strength, last) << "frame " << k << ": the fade goes on";
        }
        last = sa.strength;
        if (sa.strength == 0 && sa.stat_q.head == -1) frames_to_zero = k;
    }
    ASSERT_GE(frames_to_zero, 1) << "the strength decays over frames to 0 and the queues reset";
    EXPECT_EQ(sa.stat_q.head, -1);
    EXPECT_EQ(sa.stat_q.tail, -1);
    EXPECT_EQ(sa.prob_q.head, -1);
    EXPECT_EQ(sa.prob_q.tail, -1);
    EXPECT_EQ(sa_is_fading(&sa), 0);
}

// The AI-map assist's tuning: the map's gain at every cell (version 30), its confidence 100 minus
// the map's variance, every other weight 100, no windows, no probabilities, no smoothing.
struct MaNvram {
    uint32_t header = 7;
    uint32_t enable = 1;
    uint32_t key = AWB_NVRAM_PLAIN_KEY;
    int32_t w[1081] = {};
};
static_assert(sizeof(MaNvram) == 4336, "the AI-map NVRAM block is 4,336 bytes");
std::unique_ptr<MaNvram> map_tuning() {
    auto n = std::make_unique<MaNvram>();
    n->w[0] = 30;
    n->w[30] = 100;  // variance 0 -> 100, 100 -> 0
    n->w[31] = -1;   // any G
    n->w[35] = 100000;
    n->w[36] = 200000;
    n->w[41] = n->w[194] = n->w[484] = 100;
    for (int32_t k = 0; k < 8 * 19; ++k) n->w[42 + k] = n->w[195 + k] = n->w[485 + k] = 100;
    for (int32_t k = 1; k <= 28; ++k) n->w[k] = 100 + k;
    return n;
}

// The network's map of a grey under `light`, with the variance that gives `confidence`.
std::vector<int16_t> grey_map(const Sensor& sensor, const Spectrum& light, int32_t confidence) {
    const std::array<double, 3> v = sensor.response(light, grey(0.5));
    std::vector<int16_t> map(192 * 4);
    for (int32_t c = 0; c < 192; ++c) {
        for (int32_t k = 0; k < 3; ++k) map[3 * c + k] = static_cast<int16_t>(std::lround(2000.0 * v[k] / v[1]));
        map[576 + c] = static_cast<int16_t>(100 - confidence);
    }
    return map;
}

TEST(AwbSceneLoop, AiMapPullsTheGainsTowardItsGainByItsConfidence) {
    auto tuning = map_tuning();
    SceneLoop loop;
    ASSERT_NO_FATAL_FAILURE(
        loop.start([&](awb_init_input_t* in) { std::memcpy(in->ma_nvram, tuning.get(), sizeof(in->ma_nvram)); }));
    Tindle& lib = loop.lib();
    int32_t on = 1;
    ASSERT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_SET_MA_ENABLE, &on, sizeof on, nullptr, 0), AWB_OK);
    int32_t config[28] = {};
    EXPECT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_GET_MA_CONFIG, nullptr, 0, config, 100), AWB_E_BAD_ARGUMENT);
    ASSERT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_GET_MA_CONFIG, nullptr, 0, config, sizeof config), AWB_OK);
    EXPECT_EQ(config[0], 101);
    EXPECT_EQ(config[27], 128);

    Scene scene;
    scene.light = tungsten();
    const Gains plain = loop.run(scene);
    auto run_with = [&](const std::vector<int16_t>& map) {
        return loop.run(scene, [&](int32_t magic) {
            awb_ma_info info;
            std::memset(&info, 0, sizeof(info));
            info.lv = 100;
            info.map = map.data();
            info.magic = magic;
            ASSERT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_SET_MA_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
        });
    };
    const double tol = 2.0 * tolerance(scene.light);
    auto ratio = [](const Gains& g, bool red) { return static_cast<double>(red ? g.r : g.b) / g.g; };

    // A map that sees the scene's own light leaves the grey answer.
    const Gains same = run_with(grey_map(loop.sensor(), scene.light, 100));
    EXPECT_NEAR(ratio(same, true), ratio(plain, true), tol * ratio(plain, true));
    EXPECT_NEAR(ratio(same, false), ratio(plain, false), tol * ratio(plain, false));

    // A map that sees warmer fluorescent light pulls the greys' colour toward its own by its
    // confidence: the output gain is the blend's, in order of confidence.
    const Spectrum other = black_body(3300.0);
    const std::array<double, 3> m = loop.sensor().response(other, grey(0.5));
    EXPECT_GT(std::fabs(m[1] / m[0] - ratio(plain, true)), 5 * tol * ratio(plain, true))
        << "the map's light lies away from the scene's";
    double last_r = ratio(plain, true);
    for (int32_t confidence : {25, 50, 100}) {
        SCOPED_TRACE(confidence);
        const Gains g = run_with(grey_map(loop.sensor(), other, confidence));
        const double a = confidence / 100.0;
        for (bool red : {true, false}) {
            const double map_gain = red ? m[1] / m[0] : m[1] / m[2];
            const double expected = 1.0 / ((1.0 - a) / ratio(plain, red) + a / map_gain);
            EXPECT_NEAR(ratio(g, red), expected, tol * expected) << g.r << " " << g.g << " " << g.b;
        }
        EXPECT_GT(ratio(g, true), last_r);
        last_r = ratio(g, true);
    }

    // The debug section of the last estimate and the debug maps.
    std::vector<uint8_t> block1(7960, 0), block2(6236, 0);
    awb_dbg_info_dst_t dst = {block1.data(), block2.data()};
    ASSERT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_GET_DBG_INFO, nullptr, 0, &dst, sizeof dst), AWB_OK);
    auto word = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, &block1[at], sizeof v);
        return v;
    };
    EXPECT_EQ(word(5700), 30) << "version";
    EXPECT_EQ(word(5704), 7) << "header word";
    EXPECT_EQ(word(5728), 100) << "confidence";
    EXPECT_EQ(word(5740), 100) << "target confidence";
    EXPECT_EQ(word(5752), 100) << "every cell adjusted";
    const moonast_dbg_image* image = nullptr;
    ASSERT_EQ(lib.dbg_ctrl(0, AWB_ALGO_DBG_CTRL_GET_MA_DBG, nullptr, 0, &image, sizeof image), AWB_OK);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 32u);
    EXPECT_EQ(image->height, 24u);
    EXPECT_EQ(lib.dbg_ctrl(0, AWB_ALGO_DBG_CTRL_GET_MA_DBG, nullptr, 0, &image, 4), AWB_E_BAD_ARGUMENT);
}

}  // namespace
