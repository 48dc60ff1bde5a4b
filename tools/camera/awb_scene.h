// A scene as the white-balance library sees it from a host: illuminant spectra, smooth surface
// reflectances and three bell-shaped sensor sensitivities, integrated into block-averaged linear
// R, G, B at 12 bits on the statistic grid. Shared by the closed-loop tests; a stand-in for a
// camera, not part of any library. Every spectrum is computed, so the scene needs no data files.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace cam3a_camera {
namespace awb_scene {

// Wavelengths 380..780 nm in 5 nm steps.
constexpr int kBands = 81;
constexpr double kFirstNm = 380.0;
constexpr double kStepNm = 5.0;
using Spectrum = std::array<double, kBands>;

inline double band_nm(int i) { return kFirstNm + kStepNm * i; }

template <typename F>
Spectrum make_spectrum(F f) {
    Spectrum s{};
    for (int i = 0; i < kBands; ++i) s[static_cast<size_t>(i)] = f(band_nm(i));
    return s;
}

inline double bell(double nm, double centre, double width) {
    const double d = (nm - centre) / width;
    return std::exp(-0.5 * d * d);
}

inline double rise(double nm, double edge, double width) { return 1.0 / (1.0 + std::exp(-(nm - edge) / width)); }

// Illuminants. Only relative power matters: the exposure scales the scene afterwards.

// Planck's law, normalised to 1 at 560 nm.
inline Spectrum black_body(double kelvin) {
    auto planck = [kelvin](double nm) {
        const double m = nm * 1e-9;
        return 1.0 / (std::pow(m, 5.0) * (std::exp(1.4388e-2 / (m * kelvin)) - 1.0));
    };
    const double ref = planck(560.0);
    return make_spectrum([&](double nm) { return planck(nm) / ref; });
}
inline Spectrum daylight_6500k() { return black_body(6500.0); }
inline Spectrum tungsten() { return black_body(2856.0); }
// A 4,000 K continuum under three narrow emission lines (blue, green, red phosphors): its white
// lies off the black-body locus, towards green.
inline Spectrum fluorescent() {
    const Spectrum base = black_body(4000.0);
    Spectrum s{};
    for (int i = 0; i < kBands; ++i) {
        const double nm = band_nm(i);
        s[static_cast<size_t>(i)] = 0.35 * base[static_cast<size_t>(i)] + 1.2 * bell(nm, 436.0, 6.0) +
                                    2.4 * bell(nm, 546.0, 6.0) + 1.6 * bell(nm, 611.0, 8.0);
    }
    return s;
}

// Reflectances, 0..1.
inline Spectrum grey(double level) {
    return make_spectrum([level](double) { return level; });
}
inline Spectrum red_patch() {
    return make_spectrum([](double nm) { return 0.05 + 0.6 * rise(nm, 595.0, 12.0); });
}
inline Spectrum green_patch() {
    return make_spectrum([](double nm) { return 0.05 + 0.45 * bell(nm, 530.0, 35.0); });
}
inline Spectrum blue_patch() {
    return make_spectrum([](double nm) { return 0.05 + 0.5 * bell(nm, 450.0, 35.0); });
}
inline Spectrum skin_patch() {
    return make_spectrum([](double nm) { return 0.2 + 0.35 * rise(nm, 580.0, 20.0); });
}
inline Spectrum foliage_patch() {
    return make_spectrum(
        [](double nm) { return 0.04 + 0.1 * bell(nm, 550.0, 30.0) + 0.4 * rise(nm, 705.0, 10.0); });
}

// Sensor: bell-shaped R, G, B sensitivities around 600, 540 and 460 nm.
struct Sensor {
    std::array<Spectrum, 3> sens = {make_spectrum([](double nm) { return bell(nm, 600.0, 30.0); }),
                                    make_spectrum([](double nm) { return bell(nm, 540.0, 30.0); }),
                                    make_spectrum([](double nm) { return bell(nm, 460.0, 28.0); })};

    // Linear R, G, B of a surface under an illuminant (arbitrary units).
    std::array<double, 3> response(const Spectrum& light, const Spectrum& surface) const {
        std::array<double, 3> out{};
        for (size_t c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (size_t i = 0; i < kBands; ++i) sum += light[i] * surface[i] * sens[c][i];
            out[c] = sum;
        }
        return out;
    }
    // The gains (relative to G) that make a grey under the light neutral.
    std::array<double, 3> white_gains(const Spectrum& light) const {
        const std::array<double, 3> w = response(light, grey(1.0));
        return {w[1] / w[0], 1.0, w[1] / w[2]};
    }
};

// A rectangle of cells (5 x 5 blocks each) holding one surface.
struct Patch {
    int32_t cell_x, cell_y, cells_w, cells_h;
    Spectrum surface;
};

constexpr int32_t kGridX = 120;
constexpr int32_t kGridY = 90;
constexpr int32_t kCell = 5;

// Block-averaged linear R, G, B at 12 bits, row-major over kGridX x kGridY blocks: a grey world
// (cell greys between 0.2 and 0.6 in a fixed pattern) with the patches on top. The exposure puts
// a white surface's G at `white_g`; values saturate at 4095.
struct Scene {
    Spectrum light = daylight_6500k();
    std::vector<Patch> patches;
    double white_g = 3000.0;

    // The grey of a cell not covered by a patch.
    static double cell_grey(int32_t cx, int32_t cy) { return 0.2 + 0.05 * static_cast<double>((cx * 3 + cy * 5) % 9); }

    // Index of the patch covering cell (cx, cy), or -1.
    int32_t patch_at(int32_t cx, int32_t cy) const {
        for (size_t k = patches.size(); k-- > 0;) {
            const Patch& p = patches[k];
            if (cx >= p.cell_x && cx < p.cell_x + p.cells_w && cy >= p.cell_y && cy < p.cell_y + p.cells_h) {
                return static_cast<int32_t>(k);
            }
        }
        return -1;
    }

    std::vector<std::array<uint32_t, 3>> render(const Sensor& sensor) const {
        const double scale = white_g / sensor.response(light, grey(1.0))[1];
        auto quantise = [scale](double v) {
            return static_cast<uint32_t>(std::clamp(std::lround(v * scale), 0L, 4095L));
        };
        std::vector<std::array<uint32_t, 3>> blocks(static_cast<size_t>(kGridX * kGridY));
        for (int32_t y = 0; y < kGridY; ++y) {
            for (int32_t x = 0; x < kGridX; ++x) {
                const int32_t cx = x / kCell, cy = y / kCell;
                const int32_t k = patch_at(cx, cy);
                const std::array<double, 3> rgb = sensor.response(
                    light, k >= 0 ? patches[static_cast<size_t>(k)].surface : grey(cell_grey(cx, cy)));
                blocks[static_cast<size_t>(y * kGridX + x)] = {quantise(rgb[0]), quantise(rgb[1]), quantise(rgb[2])};
            }
        }
        return blocks;
    }
};

}  // namespace awb_scene
}  // namespace cam3a_camera
