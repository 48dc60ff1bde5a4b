#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assists/aimap/aimap_internal.h"
#include "assists/aimap/aimap.h"
#include "awb_test_log.h"
#include "base/awb_nvram_scramble.h"

namespace {

std::string& g_log = awb_test::TextLog::text();
constexpr auto log_flag = &awb_test::TextLog::flag;
constexpr auto log_plain = &awb_test::TextLog::plain;

// The NVRAM block: header word, enable, time key, then the payload words.
struct Nvram {
    uint32_t header = 7;
    uint32_t enable = 1;
    uint32_t key = AWB_NVRAM_PLAIN_KEY;
    int32_t w[MOONAST_PAYLOAD_WORDS] = {};
};
static_assert(sizeof(Nvram) == 4336, "the AI-map NVRAM block is 4,336 bytes");

// Every weight 100: full confidence for any G, variance 0 and distance below 1,000.
Nvram neutral_nvram(int32_t version) {
    Nvram n;
    n.w[aimap::kVersion] = version;
    n.w[aimap::kVarLow] = 0;
    n.w[aimap::kVarHigh] = 100;
    n.w[aimap::kIlluLow] = -1;
    n.w[aimap::kIlluHigh] = 0;
    n.w[aimap::kDistLow] = 1000;
    n.w[aimap::kDistHigh] = 2000;
    n.w[aimap::kLightWeightB] = n.w[aimap::kLightWeightA] = n.w[aimap::kLightWeightC] = 100;
    for (int32_t k = 0; k < 8 * 19; ++k) {
        n.w[aimap::kLvTableB + k] = n.w[aimap::kLvTableA + k] = n.w[aimap::kLvTableC + k] = 100;
    }
    return n;
}

// One box (box 5) holds the whole plane.
moonast_tuning plane_tuning() {
    moonast_tuning t;
    std::memset(&t, 0, sizeof(t));
    t.norm_min = 512;
    t.norm_bound = 4096;
    t.debug_gain = {512, 512, 512};
    t.rot[0] = 256;
    t.boxes.box[5] = {5000, -5000, 5000, -5000};
    return t;
}

std::unique_ptr<moonast_map> uniform_map(int16_t r, int16_t g, int16_t b, int16_t v) {
    auto m = std::make_unique<moonast_map>();
    for (int32_t c = 0; c < MOONAST_MAP_CELLS; ++c) {
        m->rgb[c][0] = r;
        m->rgb[c][1] = g;
        m->rgb[c][2] = b;
        m->var[c] = v;
    }
    return m;
}

struct Assist {
    std::unique_ptr<moonast_data> ma{new moonast_data()};
    explicit Assist(const Nvram& nvram, moonast_tuning tuning = plane_tuning()) {
        g_log.clear();
        moonast_config c = {};
        c.log = log_flag;
        c.log2 = log_plain;
        moonast_constr(ma.get(), &c);
        moonast_init(ma.get());
        ma->log_enable = 1;
        auto block = std::make_unique<awb_aimanvram_Param>();
        std::memcpy(block.get(), &nvram, sizeof *block);
        moonast_set_nvram(ma.get(), tuning, *block);
        moonast_set_enable(ma.get(), 1);
    }
    void grid(int32_t w, int32_t h) {
        const moonast_pb_config pb = {w, h, 0, 1, 1};
        moonast_set_pb_config(ma.get(), &pb);
    }
    void frame(const moonast_map* map, int32_t mode = 1, int32_t lv = 100) {
        const moonast_info info = {lv, map, 0};
        moonast_set_input(ma.get(), &info, mode);
    }
};

// The map intake: support codes, target gains, the resize to the PB grid, the blend, smoothing
// and the confidence maps.
TEST(AwbAimap, MapIntake) {
    // Null map: the previous frame's result stays.
    for (int32_t enable : {1, 0}) {
        Assist a(neutral_nvram(30));
        auto m = uniform_map(1000, 2000, 1500, 0);
        a.frame(m.get());
        ASSERT_EQ(a.ma->support_code, 0);
        const moonast_gain_info before = a.ma->nn_info;
        moonast_set_enable(a.ma.get(), enable);
        a.frame(nullptr);
        EXPECT_EQ(a.ma->support_code, enable == 1 ? 4 : 1);
        EXPECT_EQ(std::memcmp(&a.ma->nn_info, &before, sizeof(before)), 0);
        EXPECT_EQ(a.ma->nn_info.gain.r, 1024);
        EXPECT_EQ(moonast_is_enabled(a.ma.get()), 0);
    }
    {
        // R sum 0: unit gains.
        Assist a(neutral_nvram(30));
        auto m = uniform_map(0, 2000, 1500, 0);
        a.frame(m.get());
        EXPECT_EQ(a.ma->nn_info_target.gain.r, 512);
        EXPECT_EQ(a.ma->nn_info_target.gain.b, 512);
        EXPECT_NE(g_log.find("rgain = -1, bgain = -1"), std::string::npos);
    }
    {
        // 32 x 24: each cell a 2 x 2 block; 24 x 18: the centre of each 3 x 3 block the mean of
        // its four source cells; grids beyond the map's reach stay inside the maps.
        auto m = uniform_map(100, 200, 300, 0);
        for (int32_t c = 0; c < MOONAST_MAP_CELLS; ++c) m->rgb[c][1] = static_cast<int16_t>(10 * c);
        Assist a(neutral_nvram(30));
        a.frame(m.get());
        EXPECT_EQ(a.ma->resized[2 * 3 + 1][2 * 5][1], 10 * (3 * 16 + 5));
        EXPECT_EQ(a.ma->resized[2 * 3][2 * 5 + 1][1], 10 * (3 * 16 + 5));
        a.grid(24, 18);
        a.frame(m.get());
        const int32_t p = 10 * (2 * 16 + 2), q = p + 10, r = p + 160, s = r + 10;
        EXPECT_EQ(a.ma->resized[4][4][1], (p + q + r + s) / 4);
        EXPECT_EQ(a.ma->resized[3][4][1], (p + q) / 2);
        for (const auto& g : {std::pair<int32_t, int32_t>{30, 24}, {32, 18}}) {
            Assist b(neutral_nvram(30));
            b.grid(g.first, g.second);
            b.frame(m.get());
            EXPECT_EQ(b.ma->support_code, 0);
            EXPECT_EQ(b.ma->resized[17][23][1], 10 * (11 * 16 + 15)) << g.first;
        }
        // A grid larger than the maps is refused and the previous one kept.
        a.grid(40, 30);
        EXPECT_EQ(a.ma->pb_width, 24);
        EXPECT_EQ(a.ma->pb_height, 18);
    }
    {
        // Blend 100: every cell the mean; blend 0 leaves the cells.
        auto m = uniform_map(100, 200, 300, 0);
        m->rgb[0][0] = 1000;
        for (int32_t blend : {0, 100}) {
            Nvram n = neutral_nvram(30);
            n.w[aimap::kBlend] = blend;
            Assist a(n);
            a.frame(m.get());
            EXPECT_EQ(a.ma->resized[0][0][0], blend == 0 ? 1000 : a.ma->resized[23][31][0]) << blend;
        }
    }
    {
        // Versions: 20 leaves confidence map 2 unwritten and takes each cell's own confidence;
        // 30 gives every cell the frame's confidence.
        auto m = uniform_map(1000, 2000, 1500, 0);
        for (int32_t c = 0; c < 96; ++c) m->var[c] = 60;
        for (int32_t version : {20, 30}) {
            Assist a(neutral_nvram(version));
            a.frame(m.get());
            if (version == 20) {
                EXPECT_EQ(a.ma->conf1[0][0], 40);
                EXPECT_EQ(a.ma->conf1[23][0], 100);
                EXPECT_EQ(a.ma->conf2[23][0], 0);
            } else {
                EXPECT_EQ(a.ma->conf1[0][0], 70);
                EXPECT_EQ(a.ma->conf1[23][31], 70);
                EXPECT_EQ(a.ma->conf2[0][0], 70);
            }
        }
    }
    {
        // Smoothing: never the first frame; then the gain moves by speed x confidence.
        Nvram n = neutral_nvram(30);
        n.w[aimap::kSmoothEnable] = 1;
        n.w[aimap::kSmoothSpeed] = 50;
        Assist a(n);
        auto first = uniform_map(1000, 2000, 1000, 0);
        auto second = uniform_map(2000, 2000, 2000, 0);
        a.frame(first.get());
        EXPECT_EQ(a.ma->nn_info.gain.r, 1024);
        a.frame(second.get());
        EXPECT_EQ(a.ma->nn_info_target.gain.r, 512);
        EXPECT_EQ(a.ma->nn_info.gain.r, 768);
        a.frame(second.get(), 0);
        EXPECT_EQ(a.ma->nn_info.gain.r, 512) << "mode 0 never smooths";
    }
    {
        // Time key 0: refused, reported on the next frame.
        Nvram n = neutral_nvram(30);
        n.key = 0;
        Assist a(n);
        EXPECT_NE(g_log.find("Error decode moonast nvram"), std::string::npos);
        auto m = uniform_map(1000, 2000, 1500, 0);
        a.frame(m.get());
        EXPECT_EQ(a.ma->support_code, 3);
    }
}

// A block scrambled by the front end's scrambler reads back as the plain words.
TEST(AwbAimap, ScrambledNvramRoundTrip) {
    Nvram plain = neutral_nvram(30);
    for (int32_t k = 1; k <= 28; ++k) plain.w[k] = 1000 + 37 * k;
    Nvram stored = plain;
    stored.key = 0;
    ASSERT_EQ(awb_nvram_scramble(&stored.key, reinterpret_cast<const uint32_t*>(plain.w), MOONAST_PAYLOAD_WORDS,
                                 reinterpret_cast<uint32_t*>(stored.w)),
              0);
    ASSERT_NE(stored.key, AWB_NVRAM_PLAIN_KEY);
    ASSERT_NE(std::memcmp(stored.w, plain.w, sizeof(plain.w)), 0);
    Assist a(stored);
    EXPECT_EQ(std::memcmp(a.ma->payload, plain.w, sizeof(plain.w)), 0);
    moonast_nvram_config config;
    moonast_get_config(a.ma.get(), config);
    EXPECT_EQ(std::memcmp(config.word, plain.w + 1, sizeof(config)), 0);
}

// Block weights, probabilities, scene windows and invalid blocks.
TEST(AwbAimap, BlockWeights) {
    auto m = uniform_map(1000, 2000, 1500, 0);
    {
        // Confidence 0 passes the block through and keeps the cell at 0; full confidence with
        // every weight 100 gives the predicted colour exactly, V 25.
        Assist a(neutral_nvram(30));
        a.frame(m.get());
        moonast_reset_frame_sum(a.ma.get());
        const moonast_block in = {300, 400, 500, 9, 1, 10, 20};
        moonast_block out;
        int32_t extra = -1;
        a.ma->conf1[2][3] = 0;
        moonast_get_block_weight(a.ma.get(), 3, 2, &in, -1, &out, &extra);
        EXPECT_EQ(std::memcmp(&out, &in, sizeof(in)), 0);
        EXPECT_EQ(extra, 0);
        EXPECT_EQ(a.ma->conf1[2][3], 0);
        moonast_get_block_weight(a.ma.get(), 4, 2, &in, -1, &out, &extra);
        EXPECT_EQ(out.r, 400 * 512 / 1024);
        EXPECT_EQ(out.g, 400);
        EXPECT_EQ(out.b, 400 * 512 / 683 + 1);
        EXPECT_EQ(out.v, 25);
        EXPECT_EQ(out.light, 5);
        EXPECT_EQ(a.ma->debug.adjusted_count, 1);
        EXPECT_EQ(a.ma->debug.light[5][6].sum, 10000);
        // A block beyond the maps passes through.
        moonast_get_block_weight(a.ma.get(), 32, 0, &in, -1, &out, &extra);
        EXPECT_EQ(out.r, in.r);
    }
    {
        // Mode 4: a block of the map's light class gets no reduction, another class the mismatch reduction.
        Nvram n = neutral_nvram(30);
        n.w[aimap::kModeEnable] = 1;
        n.w[aimap::kMode] = 4;
        n.w[aimap::kWeightThreshold] = 1;
        n.w[aimap::kExtraMismatch] = 17;
        Assist a(n);
        a.frame(m.get());
        for (int32_t light : {5, 2}) {
            const moonast_block in = {300, 400, 500, 9, light, 10, 20};
            moonast_block out;
            int32_t extra = -1;
            moonast_get_block_weight(a.ma.get(), 0, 0, &in, -1, &out, &extra);
            EXPECT_EQ(extra, light == 5 ? 0 : 17);
        }
    }
    {
        // Scene windows: type -1 counts every block inside; type 3 only blocks of scene type 3
        // (or unknown); the feature gain follows the last enabled window.
        Nvram n = neutral_nvram(30);
        int32_t* a_win = n.w + 411;
        int32_t* b_win = n.w + 411 + 18;
        const int32_t common[18] = {1, -1, -100, 100, 100, -100, 0, 10, 100, 100, 200, 210, 0, 100, 0, 1, 100, 100};
        std::memcpy(a_win, common, sizeof(common));
        std::memcpy(b_win, common, sizeof(common));
        b_win[1] = 3;
        b_win[16] = b_win[17] = 50;
        Assist a(n);
        a.frame(m.get());
        const moonast_block inside = {300, 400, 500, 9, 5, 10, 20};
        const moonast_block outside = {300, 400, 500, 9, 5, 500, 20};
        moonast_block out;
        int32_t extra;
        for (int32_t scene : {3, 7, -1}) moonast_get_block_weight(a.ma.get(), 0, 0, &inside, scene, &out, &extra);
        moonast_get_block_weight(a.ma.get(), 0, 0, &outside, -1, &out, &extra);
        EXPECT_EQ(a.ma->window_counter[0], 3);
        EXPECT_EQ(a.ma->window_counter[1], 2);
        awb_gain_triple g = {600, 512, 400};
        moonast_get_feature_gain(a.ma.get(), &g);
        EXPECT_EQ(g.r, (600 + 1024 + 1) / 2) << "the second window's blend at 50";
        EXPECT_EQ(g.b, (400 + 683 + 1) / 2);
    }
    {
        // Probabilities: version 20 all 100; 21 with confidence map 2 empty all the base value.
        for (int32_t version : {20, 21}) {
            Nvram n = neutral_nvram(version);
            n.w[aimap::kProbEnable] = 1;
            n.w[aimap::kBaseProbHigh] = 40;
            // No weight at all lies beyond the high count knot: the base is the high base probability.
            n.w[aimap::kBaseCountLow] = -2;
            n.w[aimap::kBaseCountHigh] = -1;
            n.w[aimap::kLightWeightC] = 0;
            for (int32_t k = 0; k < 8 * 19; ++k) n.w[aimap::kLvTableC + k] = 0;
            Assist a(n);
            a.frame(m.get());
            int32_t prob[8];
            moonast_calc_light_prob(a.ma.get(), prob);
            for (int32_t p : prob) EXPECT_EQ(p, version == 20 ? 100 : 40) << version;
        }
    }
    {
        // Invalid blocks: type 14 counts whatever its luminance.
        Nvram n = neutral_nvram(30);
        n.w[aimap::kInvalidEnable] = 1;
        n.w[aimap::kLumLow] = 10;
        n.w[aimap::kLumHigh] = 4000;
        n.w[aimap::kInvalidC0] = 0;
        n.w[aimap::kInvalidC1] = 2;
        n.w[aimap::kInvalidAtC0] = 100;
        Assist a(n);
        a.frame(m.get());
        const moonast_stat_block stat[3] = {{500, 500, 500, 14}, {500, 500, 500, 3}, {0, 0, 0, 3}};
        moonast_count_invalid_blocks(a.ma.get(), stat, 3, 1, 3);
        EXPECT_EQ(a.ma->invalid_count, 2);
        EXPECT_EQ(a.ma->invalid_weight, 0) << "LV table 0 at the high count";
    }
}

}  // namespace
