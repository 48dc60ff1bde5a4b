#include "ae_demo_scene.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#ifdef CAM3A_HOST_IMAGES
#include <stb/stb_image.h>
#endif

namespace cam3a_demo {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Depth of the mains flicker: the light swings between 1 - d and 1 + d of its mean.
constexpr double kFlickerDepth = 0.5;
#ifdef CAM3A_HOST_IMAGES
// Pixels of a picture the demo accepts (a 16k x 16k frame), so that a broken header cannot ask
// for gigabytes.
constexpr double kMaxImagePixels = 16384.0 * 16384.0;
#endif

bool ends_with(const std::string& s, const char* tail) {
    const size_t n = strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    }
    return true;
}

// Light factors the demo takes: 20 stops either way, beyond any sensor's exposure range, and
// small enough that the light level times exposure and gain stays a finite number.
constexpr double kMaxFactor = 1048576.0;

// A number 1/kMaxFactor..kMaxFactor that fills the whole text.
bool parse_factor(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(v >= 1.0 / kMaxFactor && v <= kMaxFactor)) return false;
    *out = v;
    return true;
}

std::string factor_range() {
    return "1/" + std::to_string(static_cast<long>(kMaxFactor)) + ".." + std::to_string(static_cast<long>(kMaxFactor));
}

// A frame number 1..frames that fills the whole text.
bool parse_frame(const std::string& text, int frames, int* out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const int v = atoi(text.c_str());
    if (v < 1 || v > frames) return false;
    *out = v;
    return true;
}

// "NAME", "NAME:FACTOR" or "NAME:FACTOR@WHEN": the factor and when-texts (empty when absent).
void split_args(const std::string& args, std::string* factor, std::string* when) {
    const size_t at = args.find('@');
    *factor = args.substr(0, at);
    *when = at == std::string::npos ? std::string() : args.substr(at + 1);
}

void flat(Scene* scene) {
    scene->reflectance.assign(static_cast<size_t>(scene->w) * scene->h, 1.0);
}

// A brighter middle third, so that centre-weighted and plain averages differ a little.
void grey_with_brighter_centre(Scene* scene) {
    flat(scene);
    for (uint32_t y = scene->h / 3; y < 2 * scene->h / 3; ++y) {
        for (uint32_t x = scene->w / 3; x < 2 * scene->w / 3; ++x) scene->reflectance[y * scene->w + x] = 1.25;
    }
}

#ifdef CAM3A_HOST_IMAGES
std::string too_large(const std::string& path, double w, double h) {
    char text[160];
    snprintf(text, sizeof text, ": %.0f x %.0f pixels is beyond the demo's limit of %.0f pixels (16384 x 16384)", w, h,
             kMaxImagePixels);
    return "cannot read image " + path + text;
}

// The size a PNG's header claims (its IHDR chunk comes first), read before the decoder sees it:
// the decoder refuses a size it cannot hold and then reports only that no format matched.
bool png_header_size(FILE* f, double* w, double* h) {
    unsigned char head[24];
    const bool read = fread(head, 1, sizeof head, f) == sizeof head;
    fseek(f, 0, SEEK_SET);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!read || memcmp(head, kSignature, sizeof kSignature) != 0 || memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto big_endian = [&](int at) {
        return static_cast<double>((static_cast<uint32_t>(head[at]) << 24) | (static_cast<uint32_t>(head[at + 1]) << 16) |
                                   (static_cast<uint32_t>(head[at + 2]) << 8) | head[at + 3]);
    };
    *w = big_endian(16);
    *h = big_endian(20);
    return true;
}
#endif

bool load_image(const std::string& path, Scene* scene, std::string* why) {
#ifdef CAM3A_HOST_IMAGES
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *why = "cannot read image " + path + ": " + strerror(errno);
        return false;
    }
    double claimed_w = 0.0, claimed_h = 0.0;
    if (png_header_size(f, &claimed_w, &claimed_h) && claimed_w * claimed_h > kMaxImagePixels) {
        *why = too_large(path, claimed_w, claimed_h);
        fclose(f);
        return false;
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_file(f, &w, &h, &channels)) {
        *why = "cannot read image " + path + ": " + stbi_failure_reason() + " (PNG or PGM expected)";
        fclose(f);
        return false;
    }
    if (w <= 0 || h <= 0 || static_cast<double>(w) * h > kMaxImagePixels) {
        *why = w <= 0 || h <= 0 ? "cannot read image " + path + ": it has no pixels" : too_large(path, w, h);
        fclose(f);
        return false;
    }
    // stb reads a PGM or PPM whose pixels are cut short as if the rest were black; refuse it.
    // (Its raster is the file's tail, after a header of at least 7 bytes.)
    const int first = fgetc(f);
    fseek(f, 0, SEEK_END);
    const double size = static_cast<double>(ftell(f));
    fseek(f, 0, SEEK_SET);
    const double raster = static_cast<double>(w) * h * channels * (stbi_is_16_bit_from_file(f) ? 2 : 1);
    if (first == 'P' && size < raster + 7) {
        *why = "cannot read image " + path + ": the file ends before its pixels do";
        fclose(f);
        return false;
    }
    unsigned char* pixels = stbi_load_from_file(f, &w, &h, &channels, 3);
    fclose(f);
    if (!pixels) {
        *why = "cannot read image " + path + ": " + stbi_failure_reason();
        return false;
    }
    // Each block takes the mean of the pixels it covers (at least the nearest pixel), per channel
    // and as grey (the luma weights stb's own grey conversion uses); grey 128 is reflectance 1.
    scene->reflectance.assign(static_cast<size_t>(scene->w) * scene->h, 0.0);
    scene->color.assign(scene->reflectance.size(), {0.0, 0.0, 0.0});
    for (uint32_t by = 0; by < scene->h; ++by) {
        const int y0 = static_cast<int>(static_cast<uint64_t>(by) * h / scene->h);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<uint64_t>(by + 1) * h / scene->h));
        for (uint32_t bx = 0; bx < scene->w; ++bx) {
            const int x0 = static_cast<int>(static_cast<uint64_t>(bx) * w / scene->w);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<uint64_t>(bx + 1) * w / scene->w));
            double sum[3] = {0.0, 0.0, 0.0};
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const unsigned char* px = pixels + (static_cast<size_t>(y) * w + x) * 3;
                    for (int c = 0; c < 3; ++c) sum[c] += px[c];
                }
            }
            const double n = static_cast<double>((y1 - y0) * (x1 - x0)) * 128.0;
            std::array<double, 3>& color = scene->color[by * scene->w + bx];
            for (int c = 0; c < 3; ++c) color[c] = sum[c] / n;
            scene->reflectance[by * scene->w + bx] = (77.0 * color[0] + 150.0 * color[1] + 29.0 * color[2]) / 256.0;
        }
    }
    stbi_image_free(pixels);
    return true;
#else
    (void)scene;
    *why = "cannot read image " + path + ": this build reads no images (libstb-dev was not found)";
    return false;
#endif
}

}  // namespace

bool reads_images() {
#ifdef CAM3A_HOST_IMAGES
    return true;
#else
    return false;
#endif
}

double Scene::level(int frame) const {
    double factor = 1.0;
    if (step_frame > 0 && frame >= step_frame) factor = step_factor;
    if (ramp_to > 0 && frame > ramp_from) {
        const double done = frame >= ramp_to ? 1.0 : static_cast<double>(frame - ramp_from) / (ramp_to - ramp_from);
        factor = std::pow(ramp_factor, done);
    }
    return light * factor;
}

bool event_window(const std::vector<SceneEvent>& events, size_t e, int frames, int* first, int* last) {
    *first = events[e].frame;
    if (*first > frames) return false;
    *last = e + 1 < events.size() ? std::min(events[e + 1].frame - 1, frames) : frames;
    return true;
}

std::vector<SceneEvent> Scene::events(int frames) const {
    std::vector<SceneEvent> list = {{1, "start"}};
    if (step_frame > 1 && step_frame <= frames && step_factor != 1.0) list.push_back({step_frame, "step"});
    if (ramp_to > 0 && ramp_from > 1 && ramp_from <= frames) list.push_back({ramp_from, "ramp"});
    return list;
}

double Scene::flicker_gain(double t_ns, double exp_ns) const {
    if (flicker_hz <= 0 || exp_ns <= 0.0) return 1.0;
    // Light 1 + d cos(wt) at twice the mains frequency; its mean over [t, t + exp].
    const double omega = 2.0 * kPi * 2.0 * flicker_hz / 1e9;
    return 1.0 + kFlickerDepth * (std::sin(omega * (t_ns + exp_ns)) - std::sin(omega * t_ns)) / (omega * exp_ns);
}

bool parse_scene(const std::string& text, int frames, uint32_t w, uint32_t h, Scene* scene, std::string* why) {
    *scene = Scene();
    scene->text = text;
    scene->w = w;
    scene->h = h;
    const size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    const std::string args = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    std::string factor, when;
    split_args(args, &factor, &when);
    if (name == "step") {
        scene->step_factor = 4.0;
        scene->step_frame = frames / 2 + 1;
        if ((!factor.empty() && !parse_factor(factor, &scene->step_factor)) ||
            (!when.empty() && !parse_frame(when, frames, &scene->step_frame))) {
            *why = "bad step scene '" + text + "': step:FACTOR@FRAME, FACTOR " + factor_range() + ", FRAME 1.." + std::to_string(frames);
            return false;
        }
        grey_with_brighter_centre(scene);
        return true;
    }
    if (name == "ramp") {
        scene->ramp_factor = 4.0;
        scene->ramp_from = frames / 4;
        scene->ramp_to = frames / 2;
        const size_t dash = when.find('-');
        const bool bad_when = !when.empty() && (dash == std::string::npos ||
                                                !parse_frame(when.substr(0, dash), frames, &scene->ramp_from) ||
                                                !parse_frame(when.substr(dash + 1), frames, &scene->ramp_to));
        if ((!factor.empty() && !parse_factor(factor, &scene->ramp_factor)) || bad_when ||
            scene->ramp_to <= scene->ramp_from || scene->ramp_from < 1) {
            *why = "bad ramp scene '" + text + "': ramp:FACTOR@FROM-TO, FACTOR " + factor_range() + ", 1 <= FROM < TO <= " +
                   std::to_string(frames);
            return false;
        }
        grey_with_brighter_centre(scene);
        return true;
    }
    if ((name == "flicker50" || name == "flicker60") && args.empty()) {
        scene->flicker_hz = name == "flicker50" ? 50 : 60;
        // Indoors under mains lighting: dim enough that the exposure can span whole periods.
        scene->light = 25.0;
        grey_with_brighter_centre(scene);
        return true;
    }
    if (name == "backlit") {
        double ratio = 8.0;
        if ((!factor.empty() && !parse_factor(factor, &ratio)) || !when.empty()) {
            *why = "bad backlit scene '" + text + "': backlit:RATIO, RATIO " + factor_range();
            return false;
        }
        // A dark subject (reflectance 1) in the middle third against a bright background; the
        // light is set so that the whole frame starts near the demo's other scenes.
        scene->reflectance.assign(static_cast<size_t>(w) * h, ratio);
        for (uint32_t y = h / 3; y < 2 * h / 3; ++y) {
            for (uint32_t x = w / 3; x < 2 * w / 3; ++x) scene->reflectance[y * w + x] = 1.0;
        }
        scene->light = 100.0 / ratio;
        return true;
    }
    if (name == "image") return load_image(args, scene, why);
    if (colon == std::string::npos && (ends_with(text, ".png") || ends_with(text, ".pgm"))) {
        return load_image(text, scene, why);
    }
    *why = "unknown scene '" + text + "'";
    return false;
}

bool apply_picture(const std::string& file, Scene* scene, std::string* why) {
    if (scene->text.rfind("backlit", 0) == 0 || scene->text.rfind("image:", 0) == 0 || ends_with(scene->text, ".png") ||
        ends_with(scene->text, ".pgm")) {
        *why = "--picture combines with a step, ramp or flicker scene, not with '" + scene->text + "'";
        return false;
    }
    if (!load_image(file, scene, why)) return false;
    scene->text += " on " + file;
    return true;
}

}  // namespace cam3a_demo
