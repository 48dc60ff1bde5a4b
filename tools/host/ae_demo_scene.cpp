#include "ae_demo_scene.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "picture_file.h"

namespace cam3a_demo {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Depth of the mains flicker: the light swings between 1 - d and 1 + d of its mean.
constexpr double kFlickerDepth = 0.5;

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

bool load_image(const std::string& path, Scene* scene, std::string* why) {
    Picture picture;
    if (!read_picture(path, &picture, why)) return false;
    const int w = picture.w, h = picture.h;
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
                    const unsigned char* px = picture.at(x, y);
                    for (int c = 0; c < 3; ++c) sum[c] += px[c];
                }
            }
            const double n = static_cast<double>((y1 - y0) * (x1 - x0)) * 128.0;
            std::array<double, 3>& color = scene->color[by * scene->w + bx];
            for (int c = 0; c < 3; ++c) color[c] = sum[c] / n;
            scene->reflectance[by * scene->w + bx] = (77.0 * color[0] + 150.0 * color[1] + 29.0 * color[2]) / 256.0;
        }
    }
    return true;
}

}  // namespace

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
    if (name == "image") {
        // An empty file name is a value forgotten, as an empty option value is.
        if (args.empty()) {
            *why = "--scene image: needs a picture file, not an empty text";
            return false;
        }
        return load_image(args, scene, why);
    }
    if (colon == std::string::npos && picture_name(text)) {
        return load_image(text, scene, why);
    }
    *why = "unknown scene '" + text + "'; scenes: step[:FACTOR[@FRAME]], ramp[:FACTOR[@FROM-TO]], flicker50, "
           "flicker60, backlit[:RATIO], image:FILE or a .png, .pgm or .ppm file";
    return false;
}

bool apply_picture(const std::string& file, Scene* scene, std::string* why) {
    if (scene->text.rfind("backlit", 0) == 0 || scene->text.rfind("image:", 0) == 0 || picture_name(scene->text)) {
        *why = "--picture combines with a step, ramp or flicker scene, not with '" + scene->text + "'";
        return false;
    }
    if (!load_image(file, scene, why)) return false;
    scene->text += " on " + file;
    return true;
}

}  // namespace cam3a_demo
