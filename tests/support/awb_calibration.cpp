#include "awb_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "awb_db_DBHandle.h"
#include "base/awb_nvram_scramble.h"
#include "tuning/awb_tuning_records.h"
#include "awb_db_fixture.h"
#include "awb_neutral_tuning.h"

namespace awb_calibration {

namespace {

using namespace cam3a_camera::awb_color;
using awb_tuning::NvramBlock;

// Words and records of the NVRAM block (byte offsets) that the calibration writes.
constexpr size_t kCalibrate = 192;          // awb_calibrate_Param, 61 words
constexpr size_t kCalibrateRefGain = 35;    // five reference gains: words 35, 38, 41, 47, 50
constexpr size_t kCalibrateCwfGain = 44;
constexpr size_t kCalibrateRotA = 57;
constexpr size_t kCalibrateRotB = 58;
constexpr size_t kCct = 864;                // awb_cct_Param: the reference gains' colour temperatures
constexpr size_t kSpatPredictor = 3196;     // words 2 + 2j, 3 + 2j: light j's LV bounds
constexpr size_t kLv40Knots = 23;           // LV + 40 = 0, 10, ..., 220
constexpr int32_t kLvStep = 10;
constexpr size_t kNoiseReduce = 3348;       // awb_noisereduce_Param: the frame's, then each light's table
constexpr size_t kLvKnots19 = 19;           // LV = 0, 10, ..., 180

// The library light each calibration light stands for. A lies in the tungsten box and TL84, a
// tube whose white lies close to the black-body locus, in the warm-fluorescent box on the locus;
// the LED and the cool-white tube sit well below the locus (towards green) in the fluorescent and
// cool-white boxes; D50 and D65 are daylight and D75 (overcast, open shade) the shade box.
int32_t library_light_of(const std::string& name) {
    if (name == "A") return AWB_LIGHT_T;
    if (name == "TL84") return AWB_LIGHT_WF;
    if (name == "LED") return AWB_LIGHT_F;
    if (name == "CWF") return AWB_LIGHT_CWF;
    if (name == "D75") return AWB_LIGHT_SHADE;
    return AWB_LIGHT_DAYLIGHT;
}

// A grey card's statistic under a light: the block mean, as the engineer reads it off a capture.
Rgb grey_card_mean(const ColorSensor& sensor, const Light& light) {
    const Frame f = render(sensor, light.spectrum, grey_card(0.18), 1);
    Rgb sum = {0.0, 0.0, 0.0};
    for (const auto& b : f.blocks) {
        for (size_t c = 0; c < 3; ++c) sum[c] += b[c];
    }
    for (double& v : sum) v /= static_cast<double>(f.blocks.size());
    return sum;
}

awb_xy_point xy_of(const Rgb& v, int32_t rot_a, int32_t rot_b) {
    awb_xy_point p = {};
    awb_rgb_to_xy(&p.x, &p.y, static_cast<int32_t>(std::lround(v[0])), static_cast<int32_t>(std::lround(v[1])),
                  static_cast<int32_t>(std::lround(v[2])), rot_a, rot_b);
    return p;
}

awb_gain_triple gain_of(const Rgb& v) {
    return {static_cast<int32_t>(std::lround(512.0 * v[1] / v[0])), 512,
            static_cast<int32_t>(std::lround(512.0 * v[1] / v[2]))};
}

// The white least wrong for every one of `whites`: the smallest worst angular error, searched on
// a grid of R/G and B/G ratios spanning theirs (a few hundred thousand angles).
Rgb least_wrong(const std::vector<Rgb>& whites) {
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (const Rgb& w : whites) {
        const double v[2] = {std::log(w[0] / w[1]), std::log(w[2] / w[1])};
        for (int i = 0; i < 2; ++i) lo[i] = std::min(lo[i], v[i]), hi[i] = std::max(hi[i], v[i]);
    }
    constexpr int kSteps = 200;
    Rgb best = whites.front();
    double best_err = 1e9;
    for (int i = 0; i <= kSteps; ++i) {
        for (int k = 0; k <= kSteps; ++k) {
            const Rgb c = {std::exp(lo[0] + (hi[0] - lo[0]) * i / kSteps), 1.0, std::exp(lo[1] + (hi[1] - lo[1]) * k / kSteps)};
            double err = 0.0;
            for (const Rgb& w : whites) err = std::max(err, angle_deg(c, w));
            if (err < best_err) best_err = err, best = c;
        }
    }
    return best;
}

// A black body of the model, as a light the engineer would not carry but the locus passes through.
Light locus_light(double kelvin) { return {"locus", black_body(kelvin), 0, 0, 0}; }

Calibration run() {
    Calibration cal;
    const ColorSensor sensor;
    const std::vector<Light> lights = calibration_lights();

    // The rotation turns the black-body locus, from A to D75, onto the X axis, so that the light
    // boxes, which are upright rectangles, follow it: the colour temperature runs along X and the
    // green-magenta distance from the locus along Y.
    const awb_xy_point a = xy_of(grey_card_mean(sensor, lights.front()), 256, 0);
    const awb_xy_point d75 = xy_of(grey_card_mean(sensor, lights.back()), 256, 0);
    const double angle = std::atan2(static_cast<double>(d75.y - a.y), static_cast<double>(d75.x - a.x));
    cal.rot_a = static_cast<int32_t>(std::lround(256.0 * std::cos(angle)));
    cal.rot_b = static_cast<int32_t>(std::lround(256.0 * std::sin(angle)));

    for (const Light& l : lights) {
        LightPoint p;
        p.light = l;
        p.grey = grey_card_mean(sensor, l);
        p.xy = xy_of(p.grey, cal.rot_a, cal.rot_b);
        p.gain = gain_of(p.grey);
        p.library_light = library_light_of(l.name);
        cal.lights.push_back(p);
    }
    auto point = [&](const char* name) {
        for (const LightPoint& p : cal.lights) {
            if (std::string(p.light.name) == name) return p;
        }
        return cal.lights.front();
    };

    // Boxes. The locus lies along Y = locus_y after the rotation; the LED and the cool-white tube
    // lie below it. The locus boxes reach down half the way to the nearer of them, and up as far
    // (a grey under a magenta-tinted light is as plausible as under a green one); the boxes of the
    // two off-locus lights reach up to meet them and down as far below their lights.
    const int32_t locus_y = (point("A").xy.y + point("D75").xy.y) / 2;
    int32_t gap = 1 << 20;
    for (const char* name : {"CWF", "LED"}) gap = std::min(gap, std::abs(locus_y - point(name).xy.y));
    const int32_t locus_half = std::max(gap / 2, 1);
    // Along the locus the boxes meet halfway between their lights; the warm end reaches as far
    // beyond A as halfway to TL84, the cool end as far beyond D75 as D65 lies below it.
    const awb_xy_point pa = point("A").xy, p84 = point("TL84").xy, p50 = point("D50").xy, p65 = point("D65").xy,
                       p75 = point("D75").xy;
    struct Span {
        int32_t light;
        int32_t lo, hi;
    };
    const Span locus[] = {
        {AWB_LIGHT_T, pa.x - (p84.x - pa.x) / 2, (pa.x + p84.x) / 2},
        {AWB_LIGHT_WF, (pa.x + p84.x) / 2, (p84.x + p50.x) / 2},
        {AWB_LIGHT_DAYLIGHT, (p84.x + p50.x) / 2, (p65.x + p75.x) / 2},
        {AWB_LIGHT_SHADE, (p65.x + p75.x) / 2, p75.x + (p75.x - p65.x)},
    };
    for (const Span& s : locus) cal.boxes.box[s.light] = {s.hi, s.lo, locus_y + locus_half, locus_y - locus_half};
    // Across X the two off-locus boxes meet halfway between their lights and reach as far out.
    const LightPoint led = point("LED"), cwf_point = point("CWF");
    const int32_t half_x = std::max(std::abs(led.xy.x - cwf_point.xy.x) / 2, 1);
    for (const LightPoint& p : {led, cwf_point}) {
        const int32_t up = (locus_y - locus_half) - p.xy.y;
        cal.boxes.box[p.library_light] = {p.xy.x + half_x, p.xy.x - half_x, p.xy.y + up, p.xy.y - up};
    }

    // Start from the neutral tuning (every preference, probability table and assist neutral) and
    // put in what the camera's calibration gives.
    NvramBlock& n = cal.nvram;
    n = awb_tuning::neutral_nvram();
    n.word(kCalibrate + 4 * kCalibrateRotA, cal.rot_a).word(kCalibrate + 4 * kCalibrateRotB, cal.rot_b);
    for (size_t i = 0; i < 8; ++i) {
        const awb_xy_box& b = cal.boxes.box[i];
        n.word(awb_tuning::kAwbArea + 16 * i, b.x_upper).word(awb_tuning::kAwbArea + 16 * i + 4, b.x_lower);
        n.word(awb_tuning::kAwbArea + 16 * i + 8, b.y_upper).word(awb_tuning::kAwbArea + 16 * i + 12, b.y_lower);
    }

    // The colour-temperature points: the gains of the locus at A, 4,000 K, D50, D65 and D75 with
    // their temperatures (the reference gains the temperature of an estimate is read against).
    const double kelvins[5] = {2856.0, 4000.0, 5003.0, 6504.0, 7504.0};
    const size_t ref_words[5] = {kCalibrateRefGain, kCalibrateRefGain + 3, kCalibrateRefGain + 6,
                                 kCalibrateRefGain + 12, kCalibrateRefGain + 15};
    for (size_t k = 0; k < 5; ++k) {
        const awb_gain_triple g = gain_of(grey_card_mean(sensor, locus_light(kelvins[k])));
        n.gain(kCalibrate + 4 * ref_words[k], g.r, g.g, g.b);
        n.word(kCct + 4 * k, static_cast<int32_t>(std::lround(kelvins[k])));
        // The knot the temperature is read at: the reference gain's X in the rotated plane.
        int32_t x = 0, y = 0;
        awb_gain_to_xy(&x, &y, g.r, g.g, g.b, cal.rot_a, cal.rot_b);
        n.word(kCct + 4 * (5 + k), x);
    }
    const awb_gain_triple cwf = point("CWF").gain;
    n.gain(kCalibrate + 4 * kCalibrateCwfGain, cwf.r, cwf.g, cwf.b);

    // The LV-based default white points (the five reference gains of the spatial predictor), the
    // answer where a light's own blocks are not trusted and the fallback of a frame where no light
    // has evidence: at low LV (and in low light) the point least wrong for every indoor light (the
    // one whose worst angular error over them is smallest), at high LV the same for the daylights;
    // for the fluorescent pair (cool-white, daylight fluorescent) the least wrong point over the
    // tubes and the LED at low LV and the daylights' at high LV. The default moves from the indoor
    // point to the daylight one over the LV range where both kinds of light are met: from the
    // lowest LV a daylight is met at to the highest an indoor light is.
    std::vector<Rgb> indoor, daylight, tubes;
    int32_t overlap_lo = 1 << 20, overlap_hi = -(1 << 20);
    for (const LightPoint& p : cal.lights) {
        const bool day = p.library_light == AWB_LIGHT_DAYLIGHT || p.library_light == AWB_LIGHT_SHADE;
        (day ? daylight : indoor).push_back(p.grey);
        if (!day && p.library_light != AWB_LIGHT_T) tubes.push_back(p.grey);
        if (day) overlap_lo = std::min(overlap_lo, p.light.lv_min);
        if (!day) overlap_hi = std::max(overlap_hi, p.light.lv_max);
    }
    const awb_gain_triple spat[5] = {gain_of(least_wrong(indoor)), gain_of(least_wrong(daylight)),
                                     gain_of(least_wrong(indoor)), gain_of(least_wrong(tubes)),
                                     gain_of(least_wrong(daylight))};
    for (size_t k = 0; k < 5; ++k) n.gain(awb_tuning::kSpatGain + 12 * k, spat[k].r, spat[k].g, spat[k].b);
    // The same bounds for every light and for the frame's fallback (words 0 and 1).
    n.word(kSpatPredictor, overlap_lo).word(kSpatPredictor + 4, overlap_hi);
    for (size_t j = 0; j < 8; ++j) {
        n.word(kSpatPredictor + 4 * (2 + 2 * j), overlap_lo);
        n.word(kSpatPredictor + 4 * (3 + 2 * j), overlap_hi);
    }

    // Per light, by LV: the probability of the light (P1) and how far its own blocks are trusted
    // against its LV default white point (the trust table). Both are 100 over the LV range the
    // light's calibration lights are met at and fall linearly over 3 EV beyond it: P1 to 1 (never
    // 0, so that a scene whose only greys are of that light still gets an answer), the trust to 0
    // (a tungsten-coloured surface in daylight is brown, not a grey under a lamp: the answer
    // goes to the LV's default white point). Lights with no calibration light (strobe, daylight
    // fluorescent) have no box and probability 0.
    constexpr int32_t kFall = 10;
    for (int32_t j = 0; j < 8; ++j) {
        int32_t lo = 1 << 20, hi = -(1 << 20);
        for (const LightPoint& p : cal.lights) {
            if (p.library_light != j) continue;
            lo = std::min(lo, p.light.lv_min);
            hi = std::max(hi, p.light.lv_max);
        }
        for (size_t k = 0; k < kLv40Knots; ++k) {
            const size_t at = static_cast<size_t>(j) * kLv40Knots + k;
            if (lo > hi) {
                n.word(awb_tuning::kP1 + 4 * at, 0).word(awb_tuning::kDayProb + 4 * at, 0);
                continue;
            }
            const int32_t lv = static_cast<int32_t>(k) * kLvStep - 40;
            const int32_t out = std::min(kFall, lv < lo ? lo - lv : lv > hi ? lv - hi : 0);
            n.word(awb_tuning::kP1 + 4 * at, 100 - (99 * out + kFall / 2) / kFall);
            n.word(awb_tuning::kDayProb + 4 * at, 100 - (100 * out + kFall / 2) / kFall);
        }
    }

    // How many cells a light needs before its own colour is trusted (the noise-reduction table,
    // per light and LV, in percent of the cells): one row of the cell grid. A light seen in
    // fewer cells (a dark corner, a few blocks of a coloured surface that happen to fall in its
    // box) moves its answer toward the LV default white point in proportion.
    const int32_t cells_y = kGridY / cam3a_camera::awb_scene::kCell;
    const int32_t row_percent = (100 + cells_y / 2) / cells_y;
    for (size_t j = 1; j <= 8; ++j) {
        for (size_t k = 0; k < kLvKnots19; ++k) n.word(kNoiseReduce + 4 * (j * kLvKnots19 + k), row_percent);
    }

    // Smoothing. Settled means within half a degree of the target: the squared Q9 distance of the
    // R and B gains that half a degree around the D65 gain makes. The speed brings the largest
    // step between calibration lights (A to D75) within that distance in ten frames, leaving the
    // estimate's own frames of the fifteen a run may take.
    const awb_gain_triple g65 = point("D65").gain, ga = point("A").gain, g75 = point("D75").gain;
    const double half_degree = 0.5 * M_PI / 180.0;
    const double settle = half_degree * std::sqrt(static_cast<double>(g65.r) * g65.r + static_cast<double>(g65.b) * g65.b);
    cal.stable_threshold = static_cast<int32_t>(std::floor(settle * settle));
    const double step = std::hypot(static_cast<double>(ga.r - g75.r), static_cast<double>(ga.b - g75.b));
    constexpr double kSettleFrames = 10.0;
    cal.smooth_speed = static_cast<int32_t>(std::ceil(100.0 * (1.0 - std::pow(settle / step, 1.0 / kSettleFrames))));
    n.word(awb_tuning::kConvergency, cal.smooth_speed).word(awb_tuning::kConvergency + 4, cal.stable_threshold);
    // The minimum step lets the last unit of a channel close.
    n.word(awb_tuning::kConvergency + 8, 1);

    // The statistic configuration: the platform's 120 x 90 grid, the calibrated rotation and boxes.
    cal.stat_conf = awb_tuning::neutral_stat_conf(kGridX, kGridY);
    cal.stat_conf.rotation[0] = cal.rot_a;
    cal.stat_conf.rotation[1] = cal.rot_b;
    int32_t words[40] = {};
    for (size_t i = 0; i < 8; ++i) {
        words[i] = cal.boxes.box[i].x_upper;
        words[10 + i] = cal.boxes.box[i].x_lower;
        words[20 + i] = cal.boxes.box[i].y_lower;
        words[30 + i] = cal.boxes.box[i].y_upper;
    }
    std::memcpy(cal.stat_conf.light_ref, words, sizeof(words));
    return cal;
}

}  // namespace

const Calibration& calibration() {
    static const Calibration kCalibration = run();
    return kCalibration;
}

const LightPoint* light_point(const std::string& name) {
    for (const LightPoint& p : calibration().lights) {
        if (name == p.light.name) return &p;
    }
    return nullptr;
}

namespace {

// The revision the colour-sensor assist requires of an NVRAM block.
constexpr int32_t kCsRevision = 21012700;
// The AI-map block: header, enable and key words, then its tuning words.
constexpr size_t kMaEnable = 4;
constexpr size_t kMaKey = 8;
constexpr size_t kMaHeadBytes = 12;

void put32(uint8_t* at, int32_t v) { std::memcpy(at, &v, sizeof v); }

// The head of the colour-sensor record: off, the IR reading taken as it is.
std::vector<uint8_t> colorsensor_off() {
    awb_colorsensor_head head = {};
    head.enable = 0;
    head.cs_ir_scaling_factor = 1;
    std::vector<uint8_t> r(sizeof head);
    std::memcpy(r.data(), &head, sizeof head);
    return r;
}

std::vector<uint8_t> aimap_off() {
    std::vector<uint8_t> r(kMaHeadBytes, 0);
    put32(r.data() + kMaEnable, 0);
    put32(r.data() + kMaKey, static_cast<int32_t>(AWB_NVRAM_PLAIN_KEY));
    return r;
}

}  // namespace

void assists_off(awb_init_input_t* in) {
    auto cs = std::make_unique<awb_cs_nvram_block>();
    std::memset(cs.get(), 0, sizeof *cs);
    cs->revision = kCsRevision;
    const std::vector<uint8_t> head = colorsensor_off();
    std::memcpy(&cs->record, head.data(), head.size());
    static_assert(sizeof in->cs_nvram == sizeof *cs, "the host's block is the colour-sensor block");
    std::memcpy(in->cs_nvram, cs.get(), sizeof *cs);
    const std::vector<uint8_t> ma = aimap_off();
    std::memcpy(in->ma_nvram, ma.data(), ma.size());
}

void camera_init(awb_init_input_t* in) {
    std::memset(in, 0, sizeof *in);
    calibration().nvram.into(in);
    assists_off(in);
    in->stat_conf = calibration().stat_conf;
}

std::string write_databases(const std::string& root) {
    const std::string db = root + "/DataSet/Vaultrix/db";
    std::error_code error;
    std::filesystem::create_directories(db + "/awb", error);
    if (error) return "cannot create " + db + "/awb";
    std::filesystem::remove(db + "/ParameterDB.db", error);
    std::filesystem::remove(db + "/awb/ParameterDB_awb.db", error);
    if (auto made = awb_db_test::createMap(db + "/ParameterDB.db", {{std::vector<int32_t>(awb_db_kNumOfKeys, 10), 1, 1}});
        !made) {
        return made.message();
    }
    if (auto made = awb_db_test::createParam(db + "/awb/ParameterDB_awb.db", {1}); !made) return made.message();
    if (auto stored = awb_tuning::storeNormalGroup(db + "/awb/ParameterDB_awb.db", 1, calibration().nvram,
                                                   colorsensor_off());
        !stored) {
        return stored.message();
    }
    for (const char* group : {"grouphwstat", "groupaisa", "groupaima", "grouphdrwb", "grouplite"}) {
        const std::vector<uint8_t> bytes = std::string(group) == "groupaima" ? aimap_off() : std::vector<uint8_t>();
        if (auto stored = awb_tuning::storeGroup(db + "/awb/ParameterDB_awb.db", group, 1, bytes); !stored) {
            return stored.message();
        }
    }
    return "";
}

}  // namespace awb_calibration
