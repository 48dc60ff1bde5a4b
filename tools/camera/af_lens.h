// A focusing camera as a contrast search sees it from a host: a grey scene, a lens whose defocus
// blurs it, a focus value (FV) measured on each frame with a little noise, and a lens motor that
// is late and slow. Shared by the closed-loop tests; a stand-in for a camera, not part of any
// library.
//
// A frame of a run, as a host drives it:
//   const int32_t p = lens.position();            // where this frame was exposed
//   const double fv = measure(curve, noise, p);    // its FV
//   ... the search decides the next position c ...
//   lens.command(c);
//   lens.step();                                   // the next frame
//
// Everything random comes from integer generators seeded by the caller, so a run is the same on
// every target; only the curve's last bits may differ with the maths library.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "af_hw_items.h"

namespace cam3a_camera {
namespace af_lens {

// The lens DAC range.
constexpr int32_t kDacMin = 0;
constexpr int32_t kDacMax = 1023;
// The FV curve is computed every kGridStep DAC, from kDacMin to the first grid point at or past
// kDacMax, and interpolated in between.
constexpr int32_t kGridStep = 8;
constexpr int32_t kGridCount = (kDacMax - kDacMin + kGridStep - 1) / kGridStep + 1;

// An 8-bit grey image, row-major.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    uint8_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// The photograph fixture (see README.md beside this header): 128 x 128.
constexpr const char* kCameraPhotoFile = "af_scene_camera_128.pgm";

// Reads a binary PGM (P5) with 8-bit levels, 1..4096 pixels a side. False, with the reason in
// *why, for anything else, including a file whose pixels are cut short or run on.
inline bool load_pgm(const std::string& path, Image* out, std::string* why) {
    errno = 0;
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *why = "cannot open " + path + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    const std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t at = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // The next header number; comments run from '#' to the end of the line.
    auto number = [&](int64_t* v) {
        while (at < data.size() && (space(data[at]) || data[at] == '#')) {
            if (data[at] == '#') {
                while (at < data.size() && data[at] != '\n') ++at;
            } else {
                ++at;
            }
        }
        if (at >= data.size() || data[at] < '0' || data[at] > '9') return false;
        *v = 0;
        while (at < data.size() && data[at] >= '0' && data[at] <= '9') {
            *v = *v * 10 + (data[at++] - '0');
            if (*v > 65535) return false;
        }
        return true;
    };
    int64_t w = 0, h = 0, maxval = 0;
    if (data.compare(0, 2, "P5") != 0) {
        *why = path + " is not a binary PGM";
        return false;
    }
    at = 2;
    if (!number(&w) || !number(&h) || !number(&maxval) || at >= data.size() || !space(data[at])) {
        *why = path + ": bad PGM header";
        return false;
    }
    ++at;  // the one whitespace byte before the pixels
    if (w < 1 || h < 1 || w > 4096 || h > 4096 || maxval != 255) {
        *why = path + ": expected 8-bit levels and 1..4096 pixels a side";
        return false;
    }
    if (data.size() - at != static_cast<size_t>(w * h)) {
        *why = path + ": pixel data does not match " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    out->width = static_cast<int32_t>(w);
    out->height = static_cast<int32_t>(h);
    out->pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
    return true;
}

#ifdef CAM3A_CAMERA_DIR
// The photograph fixture from the source tree (empty image when it cannot be read).
inline Image camera_photo() {
    Image img;
    std::string why;
    if (!load_pgm(std::string(CAM3A_CAMERA_DIR) + "/" + kCameraPhotoFile, &img, &why)) img = Image{};
    return img;
}
#endif

// One step of splitmix64: a fast, well-mixed 64-bit generator whose output is the same on every
// target.
inline uint64_t next_random(uint64_t* state) {
    uint64_t z = (*state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// A uniform variate in [0, 1) from the top 53 bits: exact in double.
inline double next_uniform(uint64_t* state) { return static_cast<double>(next_random(state) >> 11) * 0x1.0p-53; }

// A uniform grey image: no contrast at any focus.
inline Image uniform_image(uint8_t level, int32_t width = 128, int32_t height = 128) {
    Image img;
    img.width = width;
    img.height = height;
    img.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), level);
    return img;
}

// A seeded texture with detail at every scale, as natural scenes have: value noise (a random
// level on a lattice, bilinearly interpolated) with lattice spacings of 2, 4, 8, 16 and 32 pixels
// at equal weight, stretched to the full 0..255 range.
inline Image texture_image(uint64_t seed, int32_t width = 128, int32_t height = 128) {
    constexpr int32_t kOctaves = 5;
    std::vector<double> sum(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0);
    for (int32_t o = 0; o < kOctaves; ++o) {
        const int32_t cell = 2 << o;
        const int32_t nx = width / cell + 2, ny = height / cell + 2;
        std::vector<double> lattice(static_cast<size_t>(nx) * static_cast<size_t>(ny));
        uint64_t state = seed * 0x100000001b3ull + static_cast<uint64_t>(o);
        for (double& v : lattice) v = next_uniform(&state);
        for (int32_t y = 0; y < height; ++y) {
            const int32_t j = y / cell;
            const double ty = static_cast<double>(y % cell) / cell;
            for (int32_t x = 0; x < width; ++x) {
                const int32_t i = x / cell;
                const double tx = static_cast<double>(x % cell) / cell;
                auto l = [&](int32_t a, int32_t b) { return lattice[static_cast<size_t>(b) * static_cast<size_t>(nx) + static_cast<size_t>(a)]; };
                const double top = l(i, j) + (l(i + 1, j) - l(i, j)) * tx;
                const double bottom = l(i, j + 1) + (l(i + 1, j + 1) - l(i, j + 1)) * tx;
                sum[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] += top + (bottom - top) * ty;
            }
        }
    }
    const auto [lo, hi] = std::minmax_element(sum.begin(), sum.end());
    const double low = *lo, span = *hi - *lo > 0.0 ? *hi - *lo : 1.0;
    Image img;
    img.width = width;
    img.height = height;
    img.pixels.resize(sum.size());
    for (size_t k = 0; k < sum.size(); ++k) img.pixels[k] = static_cast<uint8_t>(std::lround((sum[k] - low) / span * 255.0));
    return img;
}

// A scene in front of the lens and how the lens blurs it.
struct FocusScene {
    Image image;
    int32_t sharpest = 512;      // p*: the lens position that focuses the scene (DAC)
    double blur_min = 0.7;       // s0: the blur radius in focus (pixels; the optics' own blur)
    double blur_per_dac = 0.015;  // k: how fast the blur grows away from focus (pixels per DAC)
    int32_t window = 64;         // side of the centred square the FV is measured over (pixels)
    double fv_floor = 0.0;       // what sensor noise adds to every FV, whatever the focus
};

// The blur radius (Gaussian sigma, pixels) at lens position p: the in-focus blur and the defocus
// blur add in quadrature.
inline double blur_sigma(const FocusScene& scene, double p) {
    const double d = scene.blur_per_dac * (p - scene.sharpest);
    return std::sqrt(scene.blur_min * scene.blur_min + d * d);
}

// The FV of the image blurred by a Gaussian of the given sigma: the sum of absolute differences
// between horizontal neighbours inside the centred window. Only the window (and the margin its
// kernel reaches) is blurred; pixels beyond the image edge repeat the edge.
inline double window_fv(const Image& img, double sigma, int32_t window) {
    if (img.width < 2 || img.height < 1) return 0.0;
    const int32_t ww = std::clamp(window, 2, img.width), wh = std::clamp(window, 1, img.height);
    const int32_t x0 = (img.width - ww) / 2, y0 = (img.height - wh) / 2;
    const int32_t r = sigma < 0.05 ? 0 : static_cast<int32_t>(std::ceil(3.0 * sigma));
    std::vector<double> kernel(static_cast<size_t>(2 * r + 1), 1.0);
    if (r > 0) {
        double total = 0.0;
        for (int32_t i = -r; i <= r; ++i) {
            kernel[static_cast<size_t>(i + r)] = std::exp(-0.5 * i * i / (sigma * sigma));
            total += kernel[static_cast<size_t>(i + r)];
        }
        for (double& v : kernel) v /= total;
    }
    // Vertical pass over the window's rows and the columns its horizontal pass reaches, a kernel
    // tap at a time over whole rows. (Raw pointers: the tests build this at -O0.)
    const int32_t cols = ww + 2 * r;
    std::vector<int32_t> src_x(static_cast<size_t>(cols));
    for (int32_t c = 0; c < cols; ++c) src_x[static_cast<size_t>(c)] = std::clamp(x0 - r + c, 0, img.width - 1);
    std::vector<double> vert(static_cast<size_t>(wh) * static_cast<size_t>(cols), 0.0);
    const double* taps = kernel.data() + r;  // taps[-r..r]
    const int32_t* sx = src_x.data();
    for (int32_t y = 0; y < wh; ++y) {
        double* out = vert.data() + static_cast<size_t>(y) * static_cast<size_t>(cols);
        for (int32_t i = -r; i <= r; ++i) {
            const int32_t row = y0 + y + i < 0 ? 0 : y0 + y + i >= img.height ? img.height - 1 : y0 + y + i;
            const uint8_t* src = img.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(img.width);
            const double k = taps[i];
            for (int32_t c = 0; c < cols; ++c) out[c] += k * src[sx[c]];
        }
    }
    double fv = 0.0;
    for (int32_t y = 0; y < wh; ++y) {
        const double* row = vert.data() + static_cast<size_t>(y) * static_cast<size_t>(cols) + r;
        double last = 0.0;
        for (int32_t x = 0; x < ww; ++x) {
            double s = 0.0;
            for (int32_t i = -r; i <= r; ++i) s += taps[i] * row[x + i];
            if (x > 0) fv += std::fabs(s - last);
            last = s;
        }
    }
    return fv;
}

// The noise-free FV at the grid positions kDacMin + i x kGridStep.
struct FvCurve {
    std::array<double, kGridCount> fv{};
};

inline int32_t grid_dac(int32_t i) { return kDacMin + i * kGridStep; }

// Blurs the scene once per grid position: a few tens of milliseconds, after which every frame of
// a run costs an interpolation.
inline FvCurve fv_curve(const FocusScene& scene) {
    FvCurve curve;
    for (int32_t i = 0; i < kGridCount; ++i) {
        curve.fv[static_cast<size_t>(i)] = window_fv(scene.image, blur_sigma(scene, grid_dac(i)), scene.window) + scene.fv_floor;
    }
    return curve;
}

// The FV of a scene at each grid distance from its sharpest position: fv[j] at j x kGridStep
// away, fv_floor not included. The blur depends on the distance alone, so one table serves the
// scene at every sharpest position on the grid, and a test that needs one scene at several
// depths pays for one curve.
struct FvByDistance {
    std::array<double, kGridCount> fv{};
};

inline FvByDistance fv_by_distance(const FocusScene& scene) {
    FocusScene at_min = scene;
    at_min.sharpest = kDacMin;
    FvByDistance table;
    for (int32_t j = 0; j < kGridCount; ++j) {
        table.fv[static_cast<size_t>(j)] = window_fv(scene.image, blur_sigma(at_min, grid_dac(j)), scene.window);
    }
    return table;
}

// The curve fv_curve gives for the scene sharpest at `sharpest`, which must be a grid position,
// from the scene's table (fv_floor added).
inline FvCurve fv_curve_at(const FvByDistance& table, const FocusScene& scene, int32_t sharpest) {
    FvCurve curve;
    for (int32_t i = 0; i < kGridCount; ++i) {
        const int32_t j = std::abs(grid_dac(i) - sharpest) / kGridStep;
        curve.fv[static_cast<size_t>(i)] = table.fv[static_cast<size_t>(std::min(j, kGridCount - 1))] + scene.fv_floor;
    }
    return curve;
}

// The noise-free FV at a lens position (clamped to the DAC range), linear between grid points.
inline double fv_at(const FvCurve& curve, int32_t dac) {
    const int32_t p = std::clamp(dac, kDacMin, kDacMax) - kDacMin;
    const int32_t i = std::min(p / kGridStep, kGridCount - 2);
    const double t = static_cast<double>(p - i * kGridStep) / kGridStep;
    const double a = curve.fv[static_cast<size_t>(i)], b = curve.fv[static_cast<size_t>(i + 1)];
    return a + (b - a) * t;
}

// The FV's frame-to-frame noise: each measurement is scaled by 1 + amount x n, n nearly normal
// with mean 0 and deviation 1 (twelve uniform variates less six; bounded by +-6, so the factor
// stays positive for an amount below 1/6).
struct FvNoise {
    uint64_t state = 1;
    double amount = 0.01;

    explicit FvNoise(uint64_t seed = 1, double relative = 0.01) : state(seed), amount(relative) {}

    double factor() {
        double n = -6.0;
        for (int k = 0; k < 12; ++k) n += next_uniform(&state);
        return 1.0 + amount * n;
    }
};

// The FV a frame taken at lens position dac reports.
inline double measure(const FvCurve& curve, FvNoise& noise, int32_t dac) { return fv_at(curve, dac) * noise.factor(); }

// The lens motor. A command heads the lens for a position after `lag` frames (0: the next frame
// already moves towards it), and the lens then moves at most `max_speed` DAC per frame; a newer
// command takes over as soon as its own lag has passed. The lens reports where it is, not where
// it was told to go.
constexpr int32_t kMaxLag = 2;

struct Lens {
    int32_t lag = 1;           // frames a command waits before the lens acts on it, 0..kMaxLag
    int32_t max_speed = 1023;  // DAC per frame at most (at least 1)
    // DAC the lens settles short of each command, on the side it comes from (a motor whose
    // friction holds it just before its target); settled there it has reached the command.
    int32_t short_by = 0;

    // Puts the lens at rest at dac, with no command in flight.
    void place(int32_t dac) {
        pos_ = std::clamp(dac, kDacMin, kDacMax);
        pending_.fill(pos_);
    }
    // The position for the lens to head for; the range's ends stop it. The last command of a
    // frame counts.
    void command(int32_t dac) { pending_[0] = std::clamp(dac, kDacMin, kDacMax); }
    // One frame passes.
    void step() {
        const int32_t target = settle_point(pending_[static_cast<size_t>(std::clamp(lag, 0, kMaxLag))]);
        const int32_t v = std::max(max_speed, 1);
        pos_ += std::clamp(target - pos_, -v, v);
        for (size_t k = kMaxLag; k > 0; --k) pending_[k] = pending_[k - 1];
    }
    int32_t position() const { return pos_; }
    // True until the lens reaches the last command it was given: a camera host reports its lens
    // not ready (af_HandleInput's focus-not-ready word) on such a frame.
    bool on_its_way() const { return pos_ != settle_point(pending_[0]); }

  private:
    // Where the lens comes to rest for a command from where it stands.
    int32_t settle_point(int32_t command) const {
        const int32_t d = command - pos_;
        if (short_by <= 0 || d == 0) return command;
        if (std::abs(d) <= short_by) return pos_;
        return d > 0 ? command - short_by : command + short_by;
    }

    int32_t pos_ = kDacMin;
    std::array<int32_t, kMaxLag + 1> pending_{};  // commands of this and the last frames, newest first
};

// A run as a CSV file, one row per frame; tools/plot_af.sh draws it. Columns, in order:
//   frame          the frame number, from 0
//   command        the lens position commanded after the frame (the search's next position)
//   lens_position  the position the lens reported for the frame, where its FV was measured
//   fv             the FV of the frame
//   best           the best position the search reported after the frame
// A test writes one when the environment variable kSweepCsvEnv names a file.
constexpr const char* kSweepCsvHeader = "frame,command,lens_position,fv,best";
constexpr const char* kSweepCsvEnv = "CAM3A_AF_SWEEP_CSV";

struct SweepRow {
    int32_t frame;
    int32_t command;
    int32_t lens_position;
    double fv;
    int32_t best;
};

// False when the file cannot be written.
inline bool write_sweep_csv(const std::string& path, const std::vector<SweepRow>& rows) {
    FILE* f = fopen(path.c_str(), "w");
    if (!f) return false;
    fprintf(f, "%s\n", kSweepCsvHeader);
    for (const SweepRow& r : rows) fprintf(f, "%d,%d,%d,%.3f,%d\n", r.frame, r.command, r.lens_position, r.fv, r.best);
    return fclose(f) == 0;
}

// ---- The AFO statistics the ISP writes for a frame: per block of the image, one vertical and
// three horizontal difference filters of the defocused scene (the FVs), the green, red and blue
// sums of a Bayer pattern over the grey scene and the count of saturated pixels.

// How the statistics are cut and packed.
struct AfoLayout {
    int32_t blk_num_x = 16;     // blocks per row (per bank)
    int32_t blk_num_y = 12;     // block rows (banks)
    int32_t blk_sz_x = 8;       // block size in pixels; the image repeats its edge beyond its end
    int32_t blk_sz_y = 8;
    int32_t stride = 16;        // bank to bank in blocks of the format's size, at least blk_num_x
    bool v3 = false;            // 32-byte blocks of AFO version 3 (colour sums in units of 128, 64, 64)
    uint8_t sat_level = 250;    // from this level a pixel counts as saturated
};

// One block's statistics at full precision.
struct AfoValues {
    uint32_t v = 0, h0 = 0, h1 = 0, h2 = 0, x1 = 0, x2 = 0;
    uint32_t g = 0, r = 0, b = 0;
    uint16_t sat = 0;
};

// The image blurred by a Gaussian of the given sigma (edge repeated), row-major.
inline std::vector<double> blurred(const Image& img, double sigma) {
    const size_t w = static_cast<size_t>(img.width), h = static_cast<size_t>(img.height);
    std::vector<double> out(img.pixels.begin(), img.pixels.end());
    const int32_t r = sigma < 0.05 ? 0 : static_cast<int32_t>(std::ceil(3.0 * sigma));
    if (r == 0 || w == 0 || h == 0) return out;
    std::vector<double> k(static_cast<size_t>(2 * r + 1));
    double total = 0.0;
    for (int32_t i = -r; i <= r; ++i) total += k[static_cast<size_t>(i + r)] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double& v : k) v /= total;
    std::vector<double> tmp(out.size(), 0.0);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            for (int32_t i = -r; i <= r; ++i) {
                const int64_t xs = std::clamp<int64_t>(static_cast<int64_t>(x) + i, 0, static_cast<int64_t>(w) - 1);
                tmp[y * w + x] += k[static_cast<size_t>(i + r)] * out[y * w + static_cast<size_t>(xs)];
            }
    std::fill(out.begin(), out.end(), 0.0);
    for (size_t y = 0; y < h; ++y)
        for (int32_t i = -r; i <= r; ++i) {
            const int64_t ys = std::clamp<int64_t>(static_cast<int64_t>(y) + i, 0, static_cast<int64_t>(h) - 1);
            for (size_t x = 0; x < w; ++x) out[y * w + x] += k[static_cast<size_t>(i + r)] * tmp[static_cast<size_t>(ys) * w + x];
        }
    return out;
}

// Every block's statistics, row by row, of a plane of width x height pixels stored row by row
// (its edge repeats beyond its end).
inline std::vector<AfoValues> afo_values_of(const std::vector<double>& px, int64_t width, int64_t height,
                                            const AfoLayout& lay) {
    auto at = [&](int64_t x, int64_t y) {
        x = std::clamp<int64_t>(x, 0, width - 1);
        y = std::clamp<int64_t>(y, 0, height - 1);
        return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
    std::vector<AfoValues> out(static_cast<size_t>(lay.blk_num_x) * static_cast<size_t>(lay.blk_num_y));
    for (int32_t by = 0; by < lay.blk_num_y; ++by) {
        for (int32_t bx = 0; bx < lay.blk_num_x; ++bx) {
            double v = 0, h0 = 0, h1 = 0, h2 = 0, g = 0, r = 0, b = 0;
            uint32_t sat = 0;
            for (int32_t j = 0; j < lay.blk_sz_y; ++j) {
                for (int32_t i = 0; i < lay.blk_sz_x; ++i) {
                    const int64_t x = static_cast<int64_t>(bx) * lay.blk_sz_x + i, y = static_cast<int64_t>(by) * lay.blk_sz_y + j;
                    const double c = at(x, y);
                    v += std::fabs(at(x, y + 1) - c);
                    h0 += std::fabs(at(x + 1, y) - c);
                    h1 += std::fabs(at(x + 2, y) - c);
                    h2 += std::fabs(at(x + 1, y) - at(x - 1, y));
                    // Bayer: green on the chequerboard, red and blue on the other two quarters.
                    if ((i + j) % 2 == 0) g += c;
                    else if (j % 2 == 0) r += c;
                    else b += c;
                    if (c >= lay.sat_level) ++sat;
                }
            }
            AfoValues& o = out[static_cast<size_t>(by) * static_cast<size_t>(lay.blk_num_x) + static_cast<size_t>(bx)];
            o.v = static_cast<uint32_t>(std::lround(v));
            o.h0 = static_cast<uint32_t>(std::lround(h0));
            o.h1 = static_cast<uint32_t>(std::lround(h1));
            o.h2 = static_cast<uint32_t>(std::lround(h2));
            o.x1 = o.h0 / 2;
            o.x2 = o.v / 2;
            o.g = static_cast<uint32_t>(std::lround(g));
            o.r = static_cast<uint32_t>(std::lround(r));
            o.b = static_cast<uint32_t>(std::lround(b));
            o.sat = static_cast<uint16_t>(std::min<uint32_t>(sat, 65535));
        }
    }
    if (lay.v3) {
        // Version 3 carries the colour sums in units: what the reader multiplies back.
        for (AfoValues& o : out) {
            o.g = std::min<uint32_t>(o.g / 128, 65535) * 128;
            o.r = std::min<uint32_t>(o.r / 64, 65535) * 64;
            o.b = std::min<uint32_t>(o.b / 64, 65535) * 64;
        }
    }
    return out;
}

// Every block's statistics of the scene seen at lens position p, row by row.
inline std::vector<AfoValues> afo_values(const FocusScene& scene, double p, const AfoLayout& lay) {
    const Image& img = scene.image;
    return afo_values_of(blurred(img, blur_sigma(scene, p)), img.width, img.height, lay);
}

// The values packed as the host hands them over: bank b at b x stride blocks, `banks` banks
// (blk_num_y when negative); nothing after the last block of the last bank.
inline std::vector<uint8_t> pack_afo(const std::vector<AfoValues>& values, const AfoLayout& lay, int32_t banks = -1) {
    const size_t unit = lay.v3 ? sizeof(af_AfoBlockV3) : sizeof(af_AfoBlock);
    const int32_t n = banks < 0 ? lay.blk_num_y : banks;
    const size_t row = static_cast<size_t>(lay.stride) * unit;
    std::vector<uint8_t> buf(n > 0 ? row * static_cast<size_t>(n - 1) + unit * static_cast<size_t>(lay.blk_num_x) : 0, 0);
    for (int32_t by = 0; by < n; ++by) {
        for (int32_t bx = 0; bx < lay.blk_num_x; ++bx) {
            const AfoValues& o = values[static_cast<size_t>(by) * static_cast<size_t>(lay.blk_num_x) + static_cast<size_t>(bx)];
            uint8_t* dst = buf.data() + row * static_cast<size_t>(by) + unit * static_cast<size_t>(bx);
            if (lay.v3) {
                af_AfoBlockV3 k{};
                k.g_x128 = static_cast<uint16_t>(o.g / 128);
                k.r_x64 = static_cast<uint16_t>(o.r / 64);
                k.b_x64 = static_cast<uint16_t>(o.b / 64);
                k.sat = o.sat;
                k.v = o.v;
                k.h0 = o.h0;
                k.h1 = o.h1;
                k.h2 = o.h2;
                k.x1 = o.x1;
                k.x2 = o.x2;
                memcpy(dst, &k, sizeof k);
            } else {
                af_AfoBlock k{};
                k.v = o.v;
                k.h0 = o.h0;
                k.h1 = o.h1;
                k.h2 = o.h2;
                k.g = o.g;
                k.r = o.r;
                k.b = o.b;
                k.sat = o.sat;
                memcpy(dst, &k, sizeof k);
            }
        }
    }
    return buf;
}


// ---- The phase-detection result lists the host's PD library returns for a frame (the
// af_WinStatBuf of AF_SETUP_AFO_V2 items 2 and 3): each window of a grid of centre windows (kind
// 4) measures the defocus of the scene seen from where the lens was when the frame was exposed,
// so its target is the scene's sharpest position, give or take the window's noise.

// The scene as phase detection sees it.
struct PdScene {
    int32_t sharpest = 512;     // where the scene is in focus (DAC)
    int32_t confidence = 80;    // the windows' confidence in focus (list A: 0..100)
    double conf_per_dac = 0.0;  // confidence lost per DAC of defocus (phase detection blurs too)
    double noise_dac = 0.0;     // each window's target deviates by up to this much, uniformly
    int32_t source_id = 256;    // 256 list A; 512, 513 list B
    int32_t pd_per_dac_x1000 = 64;  // the phase difference per DAC of defocus, thousandths
    int32_t image_w = 4000, image_h = 3000;  // the windows tile the centre half of this image
};

// The list of a frame exposed at lens position p: cols x rows windows (at most 36), row by row.
// `state` drives the noise (unused without noise).
inline af_WinStatBuf pd_list(const PdScene& scene, int32_t p, int32_t cols, int32_t rows, uint64_t* state) {
    af_WinStatBuf l{};
    l.valid = 1;
    l.source_id = scene.source_id;
    const int32_t n = std::clamp(cols, 1, 6) * std::clamp(rows, 1, 6);
    const int32_t c = std::clamp(cols, 1, 6), r = std::clamp(rows, 1, 6);
    const int32_t w = scene.image_w / 2 / c, h = scene.image_h / 2 / r;
    const int32_t defocus = scene.sharpest - std::clamp(p, kDacMin, kDacMax);
    const double conf = scene.confidence - scene.conf_per_dac * std::abs(defocus);
    l.count = n;
    for (int32_t i = 0; i < n; ++i) {
        const double jitter = scene.noise_dac > 0.0 ? (2.0 * next_uniform(state) - 1.0) * scene.noise_dac : 0.0;
        const int32_t dac = std::clamp(static_cast<int32_t>(std::lround(scene.sharpest + jitter)), kDacMin, kDacMax);
        l.windows[i] = af_WinStatWindow{scene.image_w / 4 + (i % c) * w, scene.image_h / 4 + (i / c) * h, w, h, i};
        l.kind[i] = 4;
        l.target_dac[i] = static_cast<uint16_t>(dac);
        l.confidence[i] = static_cast<uint16_t>(std::clamp(static_cast<int32_t>(std::lround(conf)), 0, 100));
        l.pd_value[i] = static_cast<int32_t>(static_cast<int64_t>(dac - std::clamp(p, kDacMin, kDacMax)) * scene.pd_per_dac_x1000 / 1000);
    }
    return l;
}

// Adds the touch area's own window (kind 1) to a frame's list, measured like the list's first
// window, with that window's confidence unless `confidence` is 0 or more.
inline void add_touch_window(af_WinStatBuf& l, const af_WinStatWindow& area, int32_t confidence = -1) {
    const int32_t i = l.count++;
    l.kind[i] = 1;
    l.target_dac[i] = l.target_dac[0];
    l.confidence[i] = confidence >= 0 ? static_cast<uint16_t>(confidence) : l.confidence[0];
    l.pd_value[i] = l.pd_value[0];
    l.windows[i] = area;
    l.windows[i].tag = i;
}

}  // namespace af_lens
}  // namespace cam3a_camera
