// The colour-sensor assist through the loaded library on the closed-loop scenes: a reading that
// names the scene's light leaves the grey answer, one that names another light pulls the gains
// toward it, and both sensors' readings reach the debug block.
#include <cstring>

#include "awb_scene_loop.h"
#include "tuning/awb_tuning_records.h"

namespace {

using namespace awb_scene_loop;

// The colour-sensor block of the NVRAM (the revision, then the record up to its IR descriptor)
// trusting the sensor: every confidence table 100, IR rows by a scaling factor of 1,
// the daylight probability of the neutral tuning (100), half of each light's final probability
// going to the sensor's gain, the statistic-gain ratio and P5 ratio 0. Its neutral points are
// the model's greys at five colour temperatures; the sixth row, the reference of the gains, is
// the unit gain's point.
struct CsBlock {
    std::unique_ptr<awb_cs_nvram_block> block = std::make_unique<awb_cs_nvram_block>();
    CsBlock() {
        block->revision = 21012700;
        awb_colorsensor_head& r = block->record;
        r.enable = 1;
        r.cs_ir_scaling_factor = 1;
        r.main_strength_knots[0] = 0;
        r.main_strength_knots[1] = 100;
        const int32_t dist[6] = {20, 60, 120, 0, 50, 100};
        std::copy(dist, dist + 3, r.main_distance.distance);
        std::copy(dist + 3, dist + 6, r.main_distance.reduction);
        for (int32_t k = 0; k < 30; ++k) r.p0_cct_knots[k] = r.p1_cct_knots[k] = 1000 + 400 * k;
        std::fill(&r.p0_table[0][0], &r.p0_table[0][0] + 300, 100);
        std::fill(&r.p1_table[0][0], &r.p1_table[0][0] + 780, 100);
        std::fill(&r.daylight_ratio[0][0][0], &r.daylight_ratio[0][0][0] + 1840, 100);
        std::fill(std::begin(r.post_light_ratio), std::end(r.post_light_ratio), 50);
        for (awb_cs_p2_row& row : r.p2_table) {
            for (int32_t k = 0; k < 9; ++k) {
                row.lux_knots[k] = 1000 * k;
                row.values[k] = 100;
            }
        }
        const double kelvin[5] = {2856.0, 3300.0, 4000.0, 5000.0, 6500.0};
        for (int32_t k = 0; k < 7; ++k) {
            const awb_xy_point p = k < 5 ? awb_tuning::neutral_grey_xy(black_body(kelvin[k])) : awb_xy_point{0, 0};
            const int32_t t = k < 5 ? static_cast<int32_t>(kelvin[k]) : 9000 + 1000 * k;
            r.cct_to_neutral[k] = {{t, t}, p.x, p.y};
        }
    }
    void into(awb_init_input_t* in) const {
        static_assert(sizeof(in->cs_nvram) == sizeof(awb_cs_nvram_block), "the host's colour-sensor block");
        std::memcpy(in->cs_nvram, block.get(), sizeof(in->cs_nvram));
    }
};

// A loop whose library takes the colour sensor's readings.
struct CsLoop : SceneLoop {
    void start() {
        SceneLoop::start([](awb_init_input_t* in) { CsBlock().into(in); });
        uint8_t on = 1;
        EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_CS_ENABLE, &on, 1, nullptr, 0), AWB_OK);
    }
    void read(float cct, int32_t direction = 0) {
        awb_cs_info_t info = {};
        info.lv = 100;
        info.cct = cct;
        info.r = info.g = info.b = 200;
        info.c = info.w = 600;
        info.x = 0.31f;
        info.y = 0.32f;
        info.lux = 400;
        info.direction = direction;
        EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_CS_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
    }
    std::vector<uint8_t> debug_block() {
        std::vector<uint8_t> b1(7960), b2(6236);
        awb_dbg_info_dst_t dst = {b1.data(), b2.data()};
        EXPECT_EQ(ctrl(AWB_ALGO_CTRL_GET_DBG_INFO, nullptr, 0, &dst, sizeof dst), AWB_OK);
        return b1;
    }
};

int32_t word_at(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

TEST(AwbCsLoop, MatchingReadingLeavesTheGreyAnswer) {
    const struct {
        const char* name;
        Spectrum light;
        float cct;
        int32_t light_index;
    } kLights[] = {{"daylight", daylight_6500k(), 6500.0f, AWB_LIGHT_DAYLIGHT}, {"tungsten", tungsten(), 2856.0f, AWB_LIGHT_T}};
    for (const auto& c : kLights) {
        SCOPED_TRACE(c.name);
        CsLoop loop;
        ASSERT_NO_FATAL_FAILURE(loop.start());
        loop.read(c.cct);
        const Gains g = loop.run(grey_world(c.light));
        const double tol = tolerance(c.light);
        for (int32_t level = 2; level <= 6; ++level) {
            EXPECT_LE(imbalance(loop, c.light, grey(0.1 * level), g), tol)
                << "grey " << level << " gains " << g.r << " " << g.g << " " << g.b;
        }
        // The sensor took part: its confidence, and its share of the light's probability.
        const std::vector<uint8_t> dbg = loop.debug_block();
        EXPECT_EQ(word_at(dbg, 7616), 100);
        EXPECT_GT(dbg[7596 + c.light_index], 0);
    }
}

TEST(AwbCsLoop, ReadingOfAnotherLightPullsTheGains) {
    const Spectrum light = daylight_6500k();
    Gains plain;
    {
        SceneLoop loop;
        ASSERT_NO_FATAL_FAILURE(loop.start());
        plain = loop.run(grey_world(light));
    }
    CsLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start());
    loop.read(2856.0f);
    const Gains pulled = loop.run(grey_world(light));
    // The tungsten greys' neutral gains, where the sensor pulls to.
    const awb_xy_point t = awb_tuning::neutral_grey_xy(tungsten());
    awb_gain_triple want;
    awb_xy_to_gain(t, &want, awb_tuning::kNeutralRotA, awb_tuning::kNeutralRotB);
    auto rg = [](const Gains& g) { return static_cast<double>(g.r) / g.g; };
    auto bg = [](const Gains& g) { return static_cast<double>(g.b) / g.g; };
    const double want_rg = static_cast<double>(want.r) / want.g, want_bg = static_cast<double>(want.b) / want.g;
    EXPECT_LT(std::fabs(rg(pulled) - want_rg), std::fabs(rg(plain) - want_rg)) << pulled.r << " " << pulled.b;
    EXPECT_LT(std::fabs(bg(pulled) - want_bg), std::fabs(bg(plain) - want_bg)) << pulled.r << " " << pulled.b;
}

TEST(AwbCsLoop, BothSensorsReachTheDebugBlock) {
    CsLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start());
    loop.read(6500.0f);
    loop.read(4321.0f, 1);
    loop.run(grey_world(daylight_6500k()));
    const std::vector<uint8_t> dbg = loop.debug_block();
    EXPECT_EQ(word_at(dbg, 7396), 1);     // enabled, no inverse sensor in the tuning
    EXPECT_EQ(word_at(dbg, 7428), 6500);  // the main sensor's colour temperature
    EXPECT_EQ(word_at(dbg, 7648), 4321);  // the inverse sensor's
    EXPECT_EQ(word_at(dbg, 7640), 0);     // its IR
    EXPECT_EQ(word_at(dbg, 7604), 100);   // P0
    const awb_xy_point d65 = awb_tuning::neutral_grey_xy(daylight_6500k());
    EXPECT_EQ(word_at(dbg, 7580), d65.x);  // the neutral point of 6,500 K
    EXPECT_EQ(word_at(dbg, 7584), d65.y);
}

}  // namespace
