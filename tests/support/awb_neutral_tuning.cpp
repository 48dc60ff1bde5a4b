#include "awb_neutral_tuning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace awb_tuning {

namespace {

using namespace cam3a_camera::awb_scene;

// Words of the tuning records, as byte offsets of the NVRAM block.
constexpr size_t kCalibrateRotA = 192 + 57 * 4;
constexpr size_t kCalibrateRotB = 192 + 58 * 4;
constexpr size_t kLinearAaoThresholdOn = 980;
constexpr size_t kLinearAaoThreshold = 984;
constexpr size_t kChipMinGain = 14040;
constexpr size_t kChipMaxGain = 14044;
constexpr size_t kProbTableWords = 8 * 23;
// The locus-distance tables of the three light classes (two sides of eleven knots each), in the
// preference-colour record; 256 is a probability of 100.
constexpr size_t kP2Tables = kPreferColor + 327 * 4;
constexpr size_t kP2TableWords = 3 * 22;
// The locus distance beyond which each light class's gain is pulled towards the locus: beyond
// anything the scenes reach.
constexpr size_t kLocusThreshold = kPreferColor;
constexpr int32_t kLocusOutOfReach = 1 << 20;

// How far a box reaches across the locus (XY units): the model's greys at every level land
// within a few units of their light's point.
constexpr int32_t kLocusMargin = 40;

}  // namespace

awb_xy_point neutral_grey_xy(const Spectrum& light) {
    const Sensor sensor;
    Scene scene;
    scene.light = light;
    const std::array<double, 3> rgb = sensor.response(light, grey(0.4));
    const double scale = scene.white_g / sensor.response(light, grey(1.0))[1];
    awb_xy_point p = {};
    awb_rgb_to_xy_raw(&p.x, &p.y, static_cast<int32_t>(std::lround(rgb[0] * scale)),
                      static_cast<int32_t>(std::lround(rgb[1] * scale)),
                      static_cast<int32_t>(std::lround(rgb[2] * scale)), kNeutralRotA, kNeutralRotB);
    return p;
}

awb_box_set neutral_boxes() {
    awb_box_set set = {};
    // Locus lights in rising X, with the points just beyond the first and the last.
    struct Knot {
        int32_t light;
        double kelvin;
    };
    static const Knot kLocus[] = {{AWB_LIGHT_T, 2856.0},  {AWB_LIGHT_WF, 3300.0},       {AWB_LIGHT_CWF, 4000.0},
                                  {AWB_LIGHT_DF, 5000.0}, {AWB_LIGHT_DAYLIGHT, 6500.0}, {AWB_LIGHT_SHADE, 7500.0}};
    constexpr size_t kKnots = sizeof(kLocus) / sizeof(kLocus[0]);
    awb_xy_point p[kKnots + 2];
    p[0] = neutral_grey_xy(black_body(2600.0));
    for (size_t i = 0; i < kKnots; ++i) p[i + 1] = neutral_grey_xy(black_body(kLocus[i].kelvin));
    p[kKnots + 1] = neutral_grey_xy(black_body(9000.0));
    for (size_t i = 1; i <= kKnots; ++i) {
        awb_xy_box& b = set.box[kLocus[i - 1].light];
        b.x_lower = i == 1 ? p[0].x : (p[i - 1].x + p[i].x) / 2;
        b.x_upper = i == kKnots ? p[i + 1].x : (p[i].x + p[i + 1].x) / 2;
        b.y_lower = std::min(p[i - 1].y, p[i].y) - kLocusMargin;
        b.y_upper = std::max(p[i].y, p[i + 1].y) + kLocusMargin;
    }
    const awb_xy_point f = neutral_grey_xy(fluorescent());
    set.box[AWB_LIGHT_F] = {f.x + kLocusMargin, f.x - kLocusMargin, f.y + kLocusMargin, f.y - kLocusMargin};
    return set;
}

NvramBlock neutral_nvram() {
    NvramBlock n;
    n.gain(kD65Gain, 512, 512, 512);
    n.word(kCalibrateRotA, kNeutralRotA).word(kCalibrateRotB, kNeutralRotB);
    const awb_box_set boxes = neutral_boxes();
    for (size_t i = 0; i < 8; ++i) {
        const awb_xy_box& b = boxes.box[i];
        n.word(kAwbArea + 16 * i, b.x_upper).word(kAwbArea + 16 * i + 4, b.x_lower);
        n.word(kAwbArea + 16 * i + 8, b.y_upper).word(kAwbArea + 16 * i + 12, b.y_lower);
    }
    // Every block classified by the boxes alone: no count threshold.
    n.word(kLinearAaoThresholdOn, 1).word(kLinearAaoThreshold, -1);
    n.word(kChipMinGain, 512).word(kChipMaxGain, 8191);
    for (size_t i = 0; i < kProbTableWords; ++i) n.word(kDayProb + 4 * i, 100).word(kP1 + 4 * i, 100);
    for (size_t i = 0; i < kP2TableWords; ++i) n.word(kP2Tables + 4 * i, 256);
    for (size_t c = 0; c < 3; ++c) n.word(kLocusThreshold + 4 * c, kLocusOutOfReach);
    return n;
}

awb_stat_conf_t neutral_stat_conf(int32_t win_x, int32_t win_y) {
    awb_stat_conf_t c = {};
    c.win_num[0] = win_x;
    c.win_num[1] = win_y;
    c.win_size[0] = c.win_size[1] = 16;
    c.pitch[0] = c.pitch[1] = 16;
    c.rotation[0] = kNeutralRotA;
    c.rotation[1] = kNeutralRotB;
    for (int32_t& g : c.pregain) g = 512;
    // The statistic's boxes: ten X upper bounds, ten X lower, ten Y lower, ten Y upper.
    int32_t words[40] = {};
    const awb_box_set boxes = neutral_boxes();
    for (size_t i = 0; i < 8; ++i) {
        words[i] = boxes.box[i].x_upper;
        words[10 + i] = boxes.box[i].x_lower;
        words[20 + i] = boxes.box[i].y_lower;
        words[30 + i] = boxes.box[i].y_upper;
    }
    static_assert(sizeof(words) == sizeof(c.light_ref), "the four blocks hold the forty bounds");
    std::memcpy(c.light_ref, words, sizeof(words));
    return c;
}

awb_input_t frame_input(const void* stat, int32_t row_bytes, int32_t magic, int32_t lv) {
    awb_input_t in = {};
    in.stat = stat;
    in.stat_line_size = row_bytes;
    in.exposure_us = 33333;
    in.max_fps_x1000 = 30000;
    in.lv = lv;
    in.magic = magic;
    in.dynamic_cycle_enable = 1;
    in.dynamic_cycle = 1;
    return in;
}

awb_stat_info_t frame_stat_info(const void* stat, int32_t row_bytes, int32_t magic) {
    awb_stat_info_t info = {};
    info.magic = magic;
    info.data = stat;
    info.row_bytes = row_bytes;
    info.hdr_ratio = 100;
    info.mode_bits = 8;
    return info;
}

}  // namespace awb_tuning
