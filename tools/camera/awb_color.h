// A colour camera for the white-balance tests: a sensor (spectral sensitivities, black level,
// saturation, noise), the lights a tuning engineer calibrates with, and a photograph rendered
// through both into the AAO statistic of the default platform. The photograph's linear RGB is
// taken as a reflectance: each channel weights a smooth reflectance band (the three bands add up
// to a flat 1), so a grey pixel is a grey surface and every light's raw white point is the sensor's
// response to a flat reflectance. A stand-in for a camera, not part of any library.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "awb_scene.h"

namespace cam3a_camera {
namespace awb_color {

using awb_scene::bell;
using awb_scene::black_body;
using awb_scene::kBands;
using awb_scene::make_spectrum;
using awb_scene::rise;
using awb_scene::Spectrum;

using Rgb = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;  // [raw channel][reflectance band]

// The statistic grid of the default platform and the pixels each block averages.
constexpr int32_t kGridX = awb_scene::kGridX;
constexpr int32_t kGridY = awb_scene::kGridY;
constexpr int32_t kBlockPixels = 16 * 16;

// A calibration light: its spectrum, the LV a scene under it typically has (1/10 EV, the
// library's unit) and the range of LV it is met at (LV = log2(lux / 2.5)). The ranges are the
// light's own: a lamp indoors lights a room with 10 to 500 lux (LV 2 to 7.5), an office's tubes
// and LED panels 40 to 2,000 lux (LV 4 to 9.5), an overcast sky or open shade 500 to 20,000 lux
// (LV 8 to 13), sunlight up to 100,000 lux and more.
struct Light {
    const char* name;
    Spectrum spectrum;
    int32_t lv;
    int32_t lv_min, lv_max;
};

// CIE illuminant A: a 2,856 K black body.
inline Spectrum illuminant_a() { return black_body(2856.0); }
// TL84: a 4,000 K tri-phosphor tube, three narrow lines over a weak continuum.
inline Spectrum illuminant_tl84() {
    const Spectrum base = black_body(4000.0);
    return make_spectrum([&](double nm) {
        const size_t i = static_cast<size_t>(std::lround((nm - awb_scene::kFirstNm) / awb_scene::kStepNm));
        return 0.25 * base[i] + 1.8 * bell(nm, 436.0, 5.0) + 2.6 * bell(nm, 545.0, 5.0) + 2.0 * bell(nm, 611.0, 6.0);
    });
}
// CWF: a cool-white halophosphate tube, broad bands around 480 and 580 nm with the mercury lines.
inline Spectrum illuminant_cwf() {
    return make_spectrum([](double nm) {
        return 0.08 + 0.35 * bell(nm, 480.0, 35.0) + 1.0 * bell(nm, 585.0, 50.0) + 0.35 * bell(nm, 436.0, 4.0) + 0.6 * bell(nm, 546.0, 4.0) +
               0.25 * bell(nm, 405.0, 4.0);
    });
}
// Daylights, modelled as black bodies at their correlated colour temperatures.
inline Spectrum illuminant_d(double kelvin) { return black_body(kelvin); }
// A white LED: a blue pump under a broad yellow phosphor.
inline Spectrum illuminant_led() {
    return make_spectrum([](double nm) { return 0.9 * bell(nm, 452.0, 10.0) + 1.0 * bell(nm, 570.0, 55.0); });
}

// The seven calibration lights, warmest first.
inline std::vector<Light> calibration_lights() {
    return {
        {"A", illuminant_a(), 60, 20, 75},           {"TL84", illuminant_tl84(), 80, 40, 95},
        {"CWF", illuminant_cwf(), 80, 40, 95},      {"LED", illuminant_led(), 75, 40, 95},
        {"D50", illuminant_d(5003.0), 120, 90, 160}, {"D65", illuminant_d(6504.0), 130, 100, 170},
        {"D75", illuminant_d(7504.0), 110, 80, 150},
    };
}

// The sensor. Raw values are 12-bit with the black level added; the AAO statistic is taken after
// the ISP removes the black level, so a block reads 0..(saturation - black).
struct ColorSensor {
    // Spectral sensitivities: broad, overlapping bells, as a CMOS colour filter array has.
    std::array<Spectrum, 3> sens = {make_spectrum([](double nm) { return bell(nm, 600.0, 38.0); }),
                                    make_spectrum([](double nm) { return bell(nm, 535.0, 40.0); }),
                                    make_spectrum([](double nm) { return bell(nm, 458.0, 30.0); })};
    // The reflectance bands behind a photograph's R, G and B (they add up to 1 at every wavelength).
    std::array<Spectrum, 3> bands = {make_spectrum([](double nm) { return rise(nm, 585.0, 14.0); }),
                                     make_spectrum([](double nm) { return 1.0 - rise(nm, 585.0, 14.0) - (1.0 - rise(nm, 495.0, 14.0)); }),
                                     make_spectrum([](double nm) { return 1.0 - rise(nm, 495.0, 14.0); })};
    double black = 256.0;        // 64 at 10 bits
    double saturation = 4095.0;  // raw full scale
    double dn_per_electron = 0.25;
    double read_noise_dn = 2.0;

    double range() const { return saturation - black; }

    // The 3x3 spectral-response matrix under a light: raw channel c of reflectance band k.
    Matrix response(const Spectrum& light) const {
        Matrix m{};
        for (size_t c = 0; c < 3; ++c) {
            for (size_t k = 0; k < 3; ++k) {
                double sum = 0.0;
                for (size_t i = 0; i < static_cast<size_t>(kBands); ++i) sum += light[i] * bands[k][i] * sens[c][i];
                m[c][k] = sum;
            }
        }
        return m;
    }
    // The raw RGB white point of a light: the response to a flat reflectance of 1.
    Rgb white(const Spectrum& light) const {
        const Matrix m = response(light);
        return {m[0][0] + m[0][1] + m[0][2], m[1][0] + m[1][1] + m[1][2], m[2][0] + m[2][1] + m[2][2]};
    }
};

inline Rgb apply(const Matrix& m, const Rgb& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Angle in degrees between two RGB vectors: the accuracy measure of a white point.
inline double angle_deg(const Rgb& a, const Rgb& b) {
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double nb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (na == 0.0 || nb == 0.0) return 180.0;
    return std::acos(std::clamp(dot / (na * nb), -1.0, 1.0)) * 180.0 / M_PI;
}

// A photograph as linear RGB reflectances, one per statistic block, row-major.
struct Photo {
    std::string name;
    int32_t width = 0, height = 0;
    std::vector<Rgb> pixels;
};

// Reads an 8-bit binary PPM (P6) of sRGB values and undoes the sRGB transfer curve. An empty
// photograph when the file cannot be read or is not such a PPM, with why in *why when given.
inline Photo read_ppm(const std::string& path, const std::string& name, std::string* why = nullptr) {
    Photo p;
    p.name = name;
    const auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return p;
    };
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return fail(std::strerror(errno));
    int w = 0, h = 0, maxval = 0;
    if (std::fscanf(f, "P6 %d %d %d", &w, &h, &maxval) != 3 || maxval != 255 || w <= 0 || h <= 0 || w > 4096 ||
        h > 4096 || std::fgetc(f) == EOF) {
        const int error = std::ferror(f) ? errno : 0;
        std::fclose(f);
        return fail(error != 0 ? std::strerror(error) : "not an 8-bit binary PPM of at most 4096 x 4096 pixels");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    const int error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (got != bytes.size()) return fail(error != 0 ? std::strerror(error) : "the file ends before its pixels do");
    auto linear = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    p.width = w;
    p.height = h;
    for (size_t i = 0; i < bytes.size(); i += 3) p.pixels.push_back({linear(bytes[i]), linear(bytes[i + 1]), linear(bytes[i + 2])});
    return p;
}

// A uniform grey card of reflectance `level` filling the frame.
inline Photo grey_card(double level) {
    Photo p;
    p.name = "grey card";
    p.width = kGridX;
    p.height = kGridY;
    p.pixels.assign(static_cast<size_t>(kGridX * kGridY), Rgb{level, level, level});
    return p;
}

// A small deterministic generator (the same numbers on every host): a 64-bit LCG, and a normal
// deviate as the sum of four uniforms (unit variance; the block noise needs no far tails).
struct Noise {
    uint64_t state;
    explicit Noise(uint64_t seed) : state(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    double uniform() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
    double normal() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508075688772; }
};

// One frame's statistic: per block the black-subtracted R, G, B averages (12-bit range).
struct Frame {
    std::vector<std::array<uint32_t, 3>> blocks;
    double exposure = 0.0;  // raw DN per unit of the response
};

// The exposure an auto exposure would choose: the blocks' mean G at 18 % of the range, but lower
// where that would clip more than a highlight (the brightest 0.5 % of blocks may clip, no more).
inline double auto_exposure(const ColorSensor& s, const Matrix& m, const Photo& photo) {
    double mean_g = 0.0;
    std::vector<double> peaks;
    for (const Rgb& px : photo.pixels) {
        const Rgb v = apply(m, px);
        mean_g += v[1];
        peaks.push_back(std::max({v[0], v[1], v[2]}));
    }
    if (photo.pixels.empty() || mean_g <= 0.0) return 0.0;
    mean_g /= static_cast<double>(photo.pixels.size());
    const auto at = peaks.begin() + static_cast<std::ptrdiff_t>(0.995 * static_cast<double>(peaks.size() - 1));
    std::nth_element(peaks.begin(), at, peaks.end());
    const double p995 = *at;
    const double by_mean = 0.18 * s.range() / mean_g;
    const double by_peak = p995 > 0.0 ? 0.95 * s.range() / p995 : by_mean;
    return std::min(by_mean, by_peak);
}

// A photograph under a light through the sensor, before the noise: each block's raw signal
// (DN above black; the photograph resampled to the grid by nearest pixel) at the exposure.
struct Shot {
    std::vector<Rgb> signal;
    double exposure = 0.0;  // raw DN per unit of the response
};

// `exposure` 0 lets the auto exposure choose.
inline Shot shoot(const ColorSensor& s, const Spectrum& light, const Photo& photo, double exposure = 0.0) {
    Shot shot;
    const Matrix m = s.response(light);
    shot.exposure = exposure > 0.0 ? exposure : auto_exposure(s, m, photo);
    shot.signal.resize(static_cast<size_t>(kGridX * kGridY));
    for (int32_t y = 0; y < kGridY; ++y) {
        for (int32_t x = 0; x < kGridX; ++x) {
            const int32_t px = x * photo.width / kGridX, py = y * photo.height / kGridY;
            Rgb v = apply(m, photo.pixels[static_cast<size_t>(py * photo.width + px)]);
            for (double& c : v) c *= shot.exposure;
            shot.signal[static_cast<size_t>(y * kGridX + x)] = v;
        }
    }
    return shot;
}

// One frame of a shot into the statistic: each block's raw mean with the shot and read noise of
// kBlockPixels pixels averaged, the black level removed, clipped at the sensor's saturation.
// `seed` numbers the frame's noise.
// `f`'s storage is reused.
inline void expose(const ColorSensor& s, const Shot& shot, uint64_t seed, Frame* out) {
    Frame& f = *out;
    f.exposure = shot.exposure;
    Noise noise(seed);
    f.blocks.resize(shot.signal.size());
    for (size_t i = 0; i < shot.signal.size(); ++i) {
        for (size_t c = 0; c < 3; ++c) {
            const double signal = shot.signal[i][c];
            const double var = signal * s.dn_per_electron + s.read_noise_dn * s.read_noise_dn;
            const double raw = s.black + signal + noise.normal() * std::sqrt(var / kBlockPixels);
            const double clipped = std::min(raw, s.saturation) - s.black;
            f.blocks[i][c] = static_cast<uint32_t>(std::clamp(std::lround(clipped), 0L, 4095L));
        }
    }
}

// Both at once.
inline Frame render(const ColorSensor& s, const Spectrum& light, const Photo& photo, uint64_t seed,
                    double exposure = 0.0) {
    Frame f;
    expose(s, shoot(s, light, photo, exposure), seed, &f);
    return f;
}

}  // namespace awb_color
}  // namespace cam3a_camera
