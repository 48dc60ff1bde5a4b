// Face preference on its own record: the gain ratios that move a face onto the target hue, their
// restriction, the no-solution hold, the scene target, the smoothing switch and the fading once the
// faces have gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assists/face/face.h"
#include "assists/face/awb_face_types.h"
#include "assists/face/face_internal.h"
#include "awb_face_record.h"
#include "awb_test_log.h"
#include "toolbox/awb_toolbox.h"

namespace awb_face_pref_test {

namespace {

using awb_test::HostLog;

int quiet_log(const char*, ...) { return 0; }

using awb_face_record::FacePtr;

FacePtr make_face() { return awb_face_record::make_face(quiet_log, {{0, 0}, 32, 24}); }

int32_t hue(int32_t rg, int32_t bg) {
    int32_t h = 0, s = 0;
    awb_gain_to_hue_saturation(rg, 1000, bg, &h, &s);
    return h;
}
int32_t sat(int32_t rg, int32_t bg) {
    int32_t h = 0, s = 0;
    awb_gain_to_hue_saturation(rg, 1000, bg, &h, &s);
    return s;
}

// The add-saturation pair moves the face's hue onto the target window (its nearer edge, or where
// it is when already inside) and raises its saturation; faces at or below R/G 1050 or at or above
// B/G 950 are first brought to those bounds.
TEST(FacePref, GainRatioReachesTheHueWindow) {
    struct Case {
        int32_t x, y, target;
        int32_t logged_x, logged_y, s;  // the face as the quadratic takes it, and its hue ratio
    };
    const Case cases[] = {
        {1600, 600, 24000, 1600, 600, 1000},   // hue 24,030 inside 22,000..26,000
        {1200, 600, 20000, 1200, 600, 550},    // hue 40,030 above: 22,000 / 40,030
        {2400, 600, 20000, 2400, 600, 1347},   // hue 13,363 below: 18,000 / 13,363
        {2000, 300, 10000, 2000, 300, 485},
        {900, 1200, 20000, 1050, 950, 0},      // brought to the bounds; ratio not checked
    };
    for (const Case& c : cases) {
        auto ctx = make_face();
        fpref_tuning t = {};
        t.hue_tol = 2000;
        ctx->fps.target_hue = c.target;
        ctx->fps.cur_hue = hue(c.x, c.y);
        HostLog::lines().clear();
        ASSERT_TRUE(fpref_get_gain_ratio(ctx.get(), t, c.x, c.y)) << c.x << "," << c.y;
        const std::vector<std::string> line = HostLog::with("[FacePrefAWB][fpref_get_gain_ratio] x:");
        ASSERT_EQ(line.size(), 1u);
        char head[96];
        snprintf(head, sizeof head, "[FacePrefAWB][fpref_get_gain_ratio] x:%d y:%d HRatio:", c.logged_x, c.logged_y);
        EXPECT_EQ(line[0].rfind(head, 0), 0u) << line[0];
        if (c.s != 0) {
            EXPECT_NE(line[0].find(std::string(head) + std::to_string(c.s) + " "), std::string::npos) << line[0];
        }
        if (c.logged_x != c.x) continue;
        const fpref_state& s = ctx->fps;
        const int32_t rg = c.x * s.add[0] / 1000, bg = c.y * s.add[1] / 1000;
        const int32_t want = std::min(std::max(ctx->fps.cur_hue, c.target - 2000), c.target + 2000);
        EXPECT_NEAR(hue(rg, bg), want, 300) << c.x << "," << c.y;
        EXPECT_GT(sat(rg, bg), sat(c.x, c.y)) << c.x << "," << c.y;
    }
}

// Ordinary face ratios make A x C x 4000 far larger than 32 bits: the answer stays the quadratic's.
TEST(FacePref, GainRatioProductsNeedSixtyFourBits) {
    auto ctx = make_face();
    fpref_tuning t = {};
    t.hue_tol = 1000;
    ctx->fps.target_hue = 30000;
    ctx->fps.cur_hue = hue(5000, 100);
    ASSERT_TRUE(fpref_get_gain_ratio(ctx.get(), t, 5000, 100));
    EXPECT_GT(static_cast<int64_t>(ctx->fps.q_a) * ctx->fps.q_c * 4000, static_cast<int64_t>(INT32_MAX));
    const int32_t rg = 5000 * ctx->fps.add[0] / 1000, bg = 100 * ctx->fps.add[1] / 1000;
    EXPECT_NEAR(hue(rg, bg), 29000, 300);
    // Ratios and gains no face has (a hostile tuning's unit gain) saturate instead of wrapping.
    const int32_t huge[3] = {INT32_MAX, 1, INT32_MAX}, rgb[3] = {4095, 1, 4095};
    int32_t ratio[2];
    fpref_get_face_ratio(rgb, huge, ratio, huge);
    EXPECT_EQ(ratio[0], INT32_MAX);
    // The quadratic on such ratios: the sanitizer build reports any product that leaves 64 bits.
    ctx->fps.cur_hue = 1;
    for (const int32_t x : {INT32_MAX, 1051}) {
        for (const int32_t y : {-INT32_MAX, 0}) fpref_get_gain_ratio(ctx.get(), t, x, y);
    }
}

// Without a real root the last good pair holds for four frames, then relaxes by an eighth a frame.
TEST(FacePref, NoSolutionHoldsThenRelaxes) {
    auto ctx = make_face();
    ctx->fps.last[0] = 1200;
    ctx->fps.last[1] = 800;
    const int32_t want[7][2] = {{1200, 800}, {1200, 800}, {1200, 800}, {1200, 800},
                                {1175, 825}, {1153, 847}, {1134, 866}};
    for (int32_t k = 0; k < 7; ++k) {
        fpref_no_solution(ctx.get());
        EXPECT_EQ(ctx->fps.ratio[0], want[k][0]) << k;
        EXPECT_EQ(ctx->fps.ratio[1], want[k][1]) << k;
    }
    EXPECT_EQ(ctx->fps.no_solution, 5);
    // Near the end a step of an eighth rounds to nothing: it moves by one; a lost pair starts at 1000.
    ctx->fps.last[0] = 1004;
    ctx->fps.last[1] = 0;
    fpref_no_solution(ctx.get());
    EXPECT_EQ(ctx->fps.ratio[0], 1003);
    EXPECT_EQ(ctx->fps.ratio[1], 1000);
}

TEST(FacePref, RestrictRatioKeepsTheDirection) {
    struct Case {
        int32_t rg, bg, r, out_rg, out_bg;
    };
    const Case cases[] = {
        {1100, 950, 100, 1100, 950},   // inside the box
        {1400, 900, 100, 1100, 975},   // R/G leads
        {900, 1600, 200, 967, 1200},   // B/G leads
        {1300, 700, 100, 1100, 900},   // a tie: R/G leads, B/G follows on its own side
        {500, 1000, 250, 750, 1000},
        {1003, 1001, 2, 1002, 1001},   // 2 x 1 / 3 rounds to 1
    };
    for (const Case& c : cases) {
        int32_t pair[2] = {c.rg, c.bg};
        fpref_restrict_ratio(pair, c.r);
        EXPECT_EQ(pair[0], c.out_rg) << c.rg << "," << c.bg;
        EXPECT_EQ(pair[1], c.out_bg) << c.rg << "," << c.bg;
    }
}

// A face frame through the preference prediction: the record's face colour, its tuning and the frame input.
struct PrefFrame {
    FacePtr ctx = make_face();
    fpref_tuning t = {};
    int32_t gain[3] = {800, 512, 700};
    int32_t p[8] = {0, 0, 0, 0, 0, 100, 0, 0};

    PrefFrame() {
        t.hue_tol = 2000;
        t.sat_tol = 2000;
        t.p0_curve[0] = 0;
        t.p0_curve[1] = 1;
        t.p0_curve[2] = t.p0_curve[3] = 100;
        for (auto& row : t.p1)
            for (int16_t& v : row) v = 100;
        const int32_t open[5] = {0, 100000, 0, 100, 100};
        std::memcpy(t.p2, open, sizeof open);
        std::memcpy(t.p3, open, sizeof open);
        std::memcpy(t.p4, open, sizeof open);
        for (int32_t k = 0; k < 23; ++k) t.restrict_table[k] = 1000;
        for (int32_t i = 0; i < FACE_LIGHTS; ++i) {
            for (int32_t k = 0; k < 3; ++k) {
                t.hue[i][k] = 20000 + 1000 * i;
                t.sat[i][k] = 40000 + 1000 * i;
            }
        }
        t.scene_lv_limit = 50;
        t.gain_change_limit = 100000;
        ctx->speed = 100;
        ctx->step = 255;
        ctx->reduce = 20;
        input(1, 0, 100);
        face(true);
    }
    void input(int32_t smooth, int32_t strobe, int32_t lv) {
        const face_input words = {{smooth, strobe, 1, lv, lv + 40, 0, 0, 0, 0}};
        ASSERT_EQ(face_set_input(ctx.get(), words), 0);
    }
    void face(bool present) {
        face_frame_result& r = ctx->result;
        const int32_t rgb[3] = {1600, 1000, 600};
        for (int32_t c = 0; c < 3; ++c) {
            r.avg_rgb[c] = present ? rgb[c] : 0;
            r.avg_wei_rgb[c] = present ? rgb[c] * 16 : 0;
        }
        r.rg = present ? 1600 : 0;
        r.bg = present ? 600 : 0;
        r.max_size = present ? 400000 : 0;
        r.golden = present ? 0 : -1;
        ctx->stat[0].eff_color_ratio = 1000;
        ctx->pref_active = present ? 1 : 0;
    }
    std::array<int32_t, 3> run() {
        std::memcpy(ctx->param.pref.pref_tuning, &t, sizeof t);
        face_pref_input in = {{gain[0], gain[1], gain[2]}, {512, 512, 512}, 50, {}};
        std::memcpy(in.p, p, sizeof p);
        int32_t out[3] = {};
        EXPECT_EQ(face_pref_predict(ctx.get(), in, out), 0);
        return {out[0], out[1], out[2]};
    }
};

// Every layout value 0: the target is the probability-weighted mean of the lights' targets; a
// strobe frame draws it toward the strobe's own target by the strobe's probability.
TEST(FacePref, SceneTargetByProbabilitiesAndStrobe) {
    {
        PrefFrame f;
        f.p[3] = 50;
        f.p[5] = 50;
        f.run();
        EXPECT_EQ(f.ctx->fps.ref_hue, 24000);
        EXPECT_EQ(f.ctx->fps.ref_sat, 44000);
        // The debug words carry the frame: held share, active flag, the scene target, the
        // confidence and the gains.
        std::vector<int32_t> words(FACE_DBG_BLOCK_BYTES / 4, -7);
        const awb_dbg_blocks req = {words.data(), FACE_DBG_BLOCK_BYTES, nullptr, 0};
        ASSERT_EQ(face_write_debug(f.ctx.get(), req), 0);
        const fpref_state& s = f.ctx->fps;
        EXPECT_EQ((std::vector<int32_t>{words[799], words[800], words[807], words[808], words[831], words[836],
                                        words[838], words[1043], words[1044]}),
                  (std::vector<int32_t>{100, 1, 24000, 44000, s.p, s.target_gain[0], s.target_gain[2], s.p, 100}));
    }
    {
        PrefFrame f;
        f.input(1, 1, 100);
        f.ctx->first_light = 0;
        f.p[0] = 50;
        f.p[5] = 50;
        f.run();
        // The mean takes the strobe in: 22,500; then halfway toward the strobe's 20,000.
        EXPECT_EQ(f.ctx->fps.ref_hue, 22500);
        EXPECT_EQ(f.ctx->fps.target_hue, 21250);
    }
}

// With the smooth-enable flag 0 the output is the frame's target gain, and a frame without faces
// leaves the gain and the held correction alone.
TEST(FacePref, WithoutSmoothingTheOutputIsTheTarget) {
    PrefFrame f;
    f.input(0, 0, 100);
    f.run();
    const std::array<int32_t, 3> out = f.run();
    const int32_t* target = f.ctx->fps.target_gain;
    EXPECT_EQ(out, (std::array<int32_t, 3>{target[0], target[1], target[2]}));
    EXPECT_NE(out, (std::array<int32_t, 3>{f.gain[0], f.gain[1], f.gain[2]}));
    f.face(false);
    HostLog::lines().clear();
    EXPECT_EQ(f.run(), (std::array<int32_t, 3>{f.gain[0], f.gain[1], f.gain[2]}));
    EXPECT_EQ(f.ctx->fps.tempo_prob, 100);
    EXPECT_TRUE(HostLog::with("[FacePref][fpref_face_gone_proc]").empty());
}

// Faces gone: the held correction fades by the reduce step a frame toward the input gain, then
// clears; a jump of LV beyond the scene-change limit clears it at once.
TEST(FacePref, FacesGoneFadeAndSceneChange) {
    PrefFrame f;
    const std::array<int32_t, 3> held = f.run();
    ASSERT_EQ(f.ctx->fps.tempo_prob, 100);
    f.face(false);
    int32_t prev_r = held[0];
    for (int32_t k = 1; k <= 4; ++k) {
        const std::array<int32_t, 3> out = f.run();
        EXPECT_EQ(f.ctx->fps.tempo_prob, 100 - 20 * k) << k;
        // Each frame nearer the input gain.
        EXPECT_LE(std::abs(out[0] - f.gain[0]), std::abs(prev_r - f.gain[0])) << k;
        prev_r = out[0];
    }
    EXPECT_EQ(f.run(), (std::array<int32_t, 3>{f.gain[0], f.gain[1], f.gain[2]}));
    EXPECT_EQ(f.ctx->fps.tempo_prob, 0);

    PrefFrame g;
    g.run();
    g.face(false);
    g.input(1, 0, 160);
    HostLog::lines().clear();
    EXPECT_EQ(g.run(), (std::array<int32_t, 3>{g.gain[0], g.gain[1], g.gain[2]}));
    EXPECT_EQ(g.ctx->fps.tempo_prob, 0);
    EXPECT_EQ(HostLog::with("[FacePref][fpref_face_gone_proc] Face Pref AWB Scene Change!\n[FacePref] LV Prev:100 "
                            "Curr:160 Thr:50\n")
                  .size(),
              1u);

    // Input gains at the int32 ends: their jump from the held gain squares past 64 bits, a scene
    // change all the same.
    PrefFrame h;
    h.run();
    h.face(false);
    h.gain[0] = INT32_MIN;
    h.gain[2] = INT32_MAX;
    HostLog::lines().clear();
    EXPECT_EQ(h.run(), (std::array<int32_t, 3>{INT32_MIN, h.gain[1], INT32_MAX}));
    EXPECT_EQ(h.ctx->fps.tempo_prob, 0);
    EXPECT_EQ(HostLog::with("[FacePref][fpref_face_gone_proc] Face Pref AWB Scene Change!").size(), 1u);
}

// A face with no colour goes the face-gone way; the preference enable is the frame's.
TEST(FacePref, ZeroFaceGreenAndTheEnableControl) {
    PrefFrame f;
    f.run();
    f.ctx->result.avg_rgb[1] = 0;
    HostLog::lines().clear();
    f.run();
    EXPECT_EQ(f.ctx->fps.tempo_prob, 80);
    EXPECT_EQ(HostLog::with("[FacePref][fpref_predict_proc] Face Area G is 0, entering face gone process\n").size(), 1u);
    for (int32_t on : {1, 0}) {
        const face_enables enables = {on, 0, 0};
        ASSERT_EQ(face_set_enable(f.ctx.get(), enables), 0);
        int32_t word = -1;
        ASSERT_EQ(face_get_pref_enable(f.ctx.get(), word), 0);
        EXPECT_EQ(word, on);
    }
}

}  // namespace

}  // namespace awb_face_pref_test
