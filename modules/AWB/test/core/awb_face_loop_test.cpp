// The face assist through the loaded library on the closed-loop scenes: a face on the skin patch
// under daylight, with a face tuning whose skin-colour predictor names daylight's grey and whose
// confidences give the face every light's probability once the face is steady. With greys the
// answer stays the grey answer; without them the gains follow the face's prediction; when the
// faces go, the face's share fades by the tuned step each frame. The face preference runs beside
// the assist: untuned it leaves the gains alone; tuned to a skin hue, it moves the face there.
#include <cstddef>
#include <cstring>
#include <string>

#include "assists/face/awb_face_types.h"
#include "awb_scene_loop.h"
#include "tuning/awb_tuning_records.h"

namespace {

using namespace awb_scene_loop;

// The face records' places in the NVRAM block.
constexpr size_t kFaceCmn = offsetof(awb_nvram_layout, face) + offsetof(awb_nvram_face_packed, cmn);
constexpr size_t kFacePref = offsetof(awb_nvram_layout, face) + offsetof(awb_nvram_face_packed, pref_head);
constexpr size_t kFaceAst = offsetof(awb_nvram_layout, face) + offsetof(awb_nvram_face_packed, ast);

// The face on cells 4..7 x 4..7 (blocks 20..39).
const Patch kFace = {4, 4, 4, 4, skin_patch()};
constexpr int32_t kReduce = 20;

void put(awb_init_input_t* in, size_t at, int32_t v) { std::memcpy(in->awb_nvram + at, &v, sizeof v); }

// The face's colour as the face statistic measures it: the mean of its blocks.
awb_xy_point face_xy(const Scene& scene, const Sensor& sensor) {
    const auto blocks = scene.render(sensor);
    int64_t s[3] = {};
    for (int32_t y = 20; y <= 39; ++y)
        for (int32_t x = 20; x <= 39; ++x)
            for (int32_t c = 0; c < 3; ++c) s[c] += blocks[y * kGridX + x][c];
    awb_xy_point p;
    awb_rgb_to_xy(&p.x, &p.y, static_cast<int32_t>(s[0] / 400), static_cast<int32_t>(s[1] / 400),
                  static_cast<int32_t>(s[2] / 400), awb_tuning::kNeutralRotA, awb_tuning::kNeutralRotB);
    return p;
}

// The face assist tuned for the model: every light's skin reference lies right of the face (so
// the predictor weighs the first light of its locus fully) with a tolerance that keeps the face's
// offset from it, and every light's neutral point is daylight's grey. Full confidence: size,
// colour ratio, skin shift and LV all give 100, one stable frame gives P3 100, and a face
// probability takes its own share of every light (the face's P3 is 100 - P).
void tune_face(awb_init_input_t* in, awb_xy_point skin) {
    const awb_xy_point grey = awb_tuning::neutral_grey_xy(daylight_6500k());
    // Face statistic with luminance weights (the weighted face G), full-face window.
    const int32_t cmn[24] = {0, 100, 1, 0, 2, 4, 300, 2, 250, 0, 0, 0, 0, 0, 100, 200, 100, 50, 0,
                             100,                               // preference speed 100
                             255 | (255 << 8) | (kReduce << 16),  // steps 255, reduce kReduce
                             0, 0, 100};
    for (size_t k = 0; k < 24; ++k) put(in, kFaceCmn + 4 * k, cmn[k]);
    // Every skin-map confidence weighs 128.
    const size_t curve_b = kFacePref + offsetof(face_pref_config, curve_b);
    put(in, curve_b + 4, 255);
    put(in, curve_b + 8, 128);
    put(in, curve_b + 12, 128);

    put(in, kFaceAst, 1);
    for (int32_t i = 0; i < FACE_LIGHTS; ++i) {
        const size_t l = kFaceAst + offsetof(face_ast_tuning, light) + sizeof(face_skin_light) * i;
        for (int32_t k = 0; k < 3; ++k) {
            put(in, l + 8 * k, skin.x + 200);
            put(in, l + 8 * k + 4, skin.y);
        }
        put(in, l + offsetof(face_skin_light, neutral), grey.x);
        put(in, l + offsetof(face_skin_light, neutral) + 4, grey.y);
        put(in, l + offsetof(face_skin_light, tolerance), 100000);
        put(in, l + offsetof(face_skin_light, gain_r), 512);
        put(in, l + offsetof(face_skin_light, gain_b), 512);
    }
    for (int32_t k = 0; k < 3 * 2 * 11; ++k) put(in, kFaceAst + offsetof(face_ast_tuning, shift_conf) + 4 * k, 256);
    // The stable tolerance: one delay frame.
    put(in, kFaceAst + offsetof(face_ast_tuning, percentage), 1);

    fast_tuning t = {};
    const int32_t stable[4] = {0, 1, 0, 100}, full[4] = {0, 1, 100, 100};
    std::memcpy(t.stable_curve, stable, sizeof stable);
    std::memcpy(t.size_curve, full, sizeof full);
    std::memcpy(t.ratio_curve, full, sizeof full);
    const int32_t strength[8] = {0, 100, 0, 100, 200, 100, 100, 100};
    std::memcpy(t.strength, strength, sizeof strength);
    t.scene_lv_limit = 1000;
    for (auto& row : t.p1)
        for (int16_t& v : row) v = 100;
    std::memcpy(in->awb_nvram + kFaceAst + offsetof(face_ast_tuning, assist_tuning), &t, sizeof t);
}

face_fd_info one_face() {
    face_fd_info fd = {};
    fd.count = 1;
    face_fd_face& f = fd.face[0];
    f.box[0] = -667;
    f.box[1] = -556;
    f.box[2] = -333;
    f.box[3] = -111;
    f.confidence = 100;
    return fd;
}

Scene with_face(Scene s) {
    s.patches.push_back(kFace);
    return s;
}

// Daylight with the face on a green wall: no block lies in a light box.
Scene no_greys() {
    Scene s;
    s.light = daylight_6500k();
    s.patches = {{0, 0, kGridX / kCell, kGridY / kCell, green_patch()}, kFace};
    return s;
}

// The face preference on, aiming every light's skin at `hue` (0: an untuned preference, which
// leaves the gain as it is). The face's ratios may move the whole way (restrict 1000) to the add
// pair, with full confidence.
void tune_pref(awb_init_input_t* in, int32_t hue) {
    put(in, kFacePref, 1);
    if (hue == 0) return;
    fpref_tuning t = {};
    for (int32_t i = 0; i < FACE_LIGHTS; ++i)
        for (int32_t k = 0; k < 3; ++k) t.hue[i][k] = hue;
    t.hue_tol = 500;
    for (int32_t& v : t.restrict_table) v = 1000;
    const int32_t p0[4] = {0, 1, 100, 100}, open[5] = {0, 100000, 0, 100, 100};
    std::memcpy(t.p0_curve, p0, sizeof p0);
    std::memcpy(t.p2, open, sizeof open);
    std::memcpy(t.p3, open, sizeof open);
    std::memcpy(t.p4, open, sizeof open);
    for (auto& row : t.p1)
        for (int16_t& v : row) v = 100;
    std::memcpy(in->awb_nvram + kFacePref + offsetof(face_pref_config, pref_tuning), &t, sizeof t);
}

// The face's hue under a gain (R, B relative to G).
int32_t face_hue(const Scene& scene, const Sensor& sensor, const Gains& g) {
    const std::array<double, 3> v = sensor.response(scene.light, skin_patch());
    int32_t h = 0, s = 0;
    awb_gain_to_hue_saturation(static_cast<int32_t>(1000.0 * v[0] * g.r / (v[1] * g.g)), 1000,
                               static_cast<int32_t>(1000.0 * v[2] * g.b / (v[1] * g.g)), &h, &s);
    return h;
}

struct FaceLoop : SceneLoop {
    void start(int32_t pref_hue = 0) {
        setenv("vendor.debug.awb.enable", "1", 1);
        const awb_xy_point skin = face_xy(with_face(grey_world(daylight_6500k())), Sensor());
        SceneLoop::start([skin, pref_hue](awb_init_input_t* in) {
            tune_face(in, skin);
            tune_pref(in, pref_hue);
        });
    }
    void faces(face_fd_info fd) { EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_FD_AREA, &fd, sizeof fd, nullptr, 0), AWB_OK); }
    // The face gain of the last face step: its line's predicted light and the gains.
    Gains face_gain(int32_t* light) const {
        const std::vector<std::string> lines = HostLog::with("[0][face_awb_apply_prefer_color] PredictLight(");
        EXPECT_FALSE(lines.empty());
        if (lines.empty()) return {0, 0, 0};
        int32_t pr = 0, pb = 0, ar = 0, ab = 0, fr = 0, fb = 0;
        EXPECT_EQ(std::sscanf(lines.back().c_str(),
                              "[0][face_awb_apply_prefer_color] PredictLight(%d) PredictorGain(%d, %d), "
                              "AlgoPreferGain(%d, %d), FaceGain(%d, %d)",
                              light, &pr, &pb, &ar, &ab, &fr, &fb),
                  7);
        return {fr, 512, fb};
    }
};

// Frames until the face is steady and the loop has settled.
constexpr int32_t kSettle = 12;

void expect_settled(const std::vector<Gains>& seen) {
    for (size_t k = seen.size() - kSettledFrames; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k].r, seen.back().r) << "frame " << k;
        EXPECT_EQ(seen[k].b, seen.back().b) << "frame " << k;
    }
}

TEST(AwbFaceLoop, WithGreysTheFaceKeepsTheGreyAnswer) {
    FaceLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start());
    loop.faces(one_face());
    const Spectrum light = daylight_6500k();
    const std::vector<Gains> seen = loop.frames(with_face(grey_world(light)), kSettle, nullptr);
    expect_settled(seen);
    // The face took the daylight's probability.
    const auto rows = loop.light_prob();
    EXPECT_GT(rows[6][AWB_LIGHT_DAYLIGHT], 0);
    const double tol = tolerance(light);
    for (double g : {0.2, 0.4, 0.6}) EXPECT_LT(imbalance(loop, light, grey(g), seen.back()), tol) << g;
}

TEST(AwbFaceLoop, WithoutGreysTheGainsFollowTheFace) {
    FaceLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start());
    // Without a face the green wall gives no light: the gains are the spatial predictor's.
    const Gains before = loop.frames(no_greys(), 3, nullptr).back();
    loop.faces(one_face());
    HostLog::lines().clear();
    const std::vector<Gains> seen = loop.frames(no_greys(), kSettle, nullptr);
    expect_settled(seen);
    int32_t light = -1;
    const Gains face = loop.face_gain(&light);
    // No light area is tuned: the prediction names no light and keeps its own gain.
    EXPECT_EQ(light, FACE_LIGHTS);
    EXPECT_NE(HostLog::with("FaceProb 100  ").size(), 0u);
    const Gains out = seen.back();
    // The output is the face gain up to its normalisation.
    EXPECT_NEAR(static_cast<double>(out.r) / out.g, static_cast<double>(face.r) / face.g, 0.01);
    EXPECT_NEAR(static_cast<double>(out.b) / out.g, static_cast<double>(face.b) / face.g, 0.01);
    EXPECT_TRUE(before.r != out.r || before.b != out.b);
    // And the face names daylight: the greys the scene no longer holds would be neutral.
    const Spectrum d65 = daylight_6500k();
    EXPECT_LT(imbalance(loop, d65, grey(0.4), out), tolerance(d65));
}

TEST(AwbFaceLoop, TheFaceShareFadesWhenTheFacesGo) {
    FaceLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start());
    loop.faces(one_face());
    const Scene scene = with_face(grey_world(daylight_6500k()));
    loop.frames(scene, kSettle, nullptr);
    const int32_t held = loop.light_prob()[6][AWB_LIGHT_DAYLIGHT];
    ASSERT_EQ(held, 100);
    loop.faces(face_fd_info{});
    std::vector<int32_t> share;
    for (int32_t k = 0; k < 100 / kReduce + 1; ++k) {
        loop.frames(scene, 1, nullptr);
        share.push_back(loop.light_prob()[6][AWB_LIGHT_DAYLIGHT]);
    }
    std::vector<int32_t> want;
    for (int32_t k = 1; k <= 100 / kReduce + 1; ++k) want.push_back(std::max(0, 100 - kReduce * k));
    EXPECT_EQ(share, want);
}

// The preference aims the skin 4 degrees off its hue under the grey answer: the output gains bend
// until the face shows the target hue, within the tuned tolerance and a step of the loop.
TEST(AwbFaceLoop, PreferenceMovesTheFaceToTheTargetHue) {
    const Scene scene = with_face(grey_world(daylight_6500k()));
    int32_t grey_hue = 0;
    {
        FaceLoop plain;
        ASSERT_NO_FATAL_FAILURE(plain.start());
        plain.faces(one_face());
        grey_hue = face_hue(scene, plain.sensor(), plain.frames(scene, kSettle, nullptr).back());
    }
    const int32_t target = grey_hue + 4000;
    FaceLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start(target));
    loop.faces(one_face());
    HostLog::lines().clear();
    const std::vector<Gains> seen = loop.frames(scene, kSettle, nullptr);
    expect_settled(seen);
    EXPECT_FALSE(HostLog::with("[FacePref][fpref_predict_proc] OriAWBGain").empty());
    const int32_t hue = face_hue(scene, loop.sensor(), seen.back());
    EXPECT_NEAR(hue, target, 500 + 300) << grey_hue;
}

}  // namespace
