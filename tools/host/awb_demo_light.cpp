#include "awb_demo_light.h"

#include <errno.h>
#include <stdlib.h>
#include <strings.h>

#include <cmath>
#include <cstdio>

namespace cam3a_demo {

namespace {

using cam3a_camera::awb_color::calibration_lights;
using cam3a_camera::awb_color::Light;

// The colour temperatures of the calibration lights (the daylights are black bodies at theirs;
// the tubes and the LED are given the temperature they are sold as).
struct NamedKelvin {
    const char* name;
    double kelvin;
};
constexpr NamedKelvin kKelvin[] = {{"A", 2856.0},   {"TL84", 4000.0}, {"CWF", 4150.0}, {"LED", 5000.0},
                                   {"D50", 5003.0}, {"D65", 6504.0},  {"D75", 7504.0}};
// Black bodies the host renders: below 2,000 K is candle light, above 12,000 K a clear blue sky,
// both far outside what the calibration lights span.
constexpr double kMinKelvin = 2000.0;
// The warmest calibration light is A, the coolest D75: between them the calibration spans.
constexpr size_t kCoolest = sizeof kKelvin / sizeof kKelvin[0] - 1;
constexpr double kMaxKelvin = 12000.0;

// Light names are matched whatever their case ("d65", "tl84"), and the light keeps its own.
bool named_light(const std::string& text, SceneLight* out) {
    for (const Light& l : calibration_lights()) {
        if (strcasecmp(text.c_str(), l.name) != 0) continue;
        const std::string name = l.name;
        out->name = name;
        out->spectrum = l.spectrum;
        out->lv = l.lv;
        out->lv_min = l.lv_min;
        out->lv_max = l.lv_max;
        out->calibrated = true;
        for (const NamedKelvin& k : kKelvin) {
            if (name == k.name) out->kelvin = k.kelvin;
        }
        return true;
    }
    return false;
}

// A black body takes the typical LV of the calibration light nearest it in mired (a lamp's LV
// for warm light, daylight's for cool light).
bool kelvin_light(const std::string& text, SceneLight* out) {
    if (text.empty() || text.size() > 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const double kelvin = atof(text.c_str());
    if (kelvin < kMinKelvin || kelvin > kMaxKelvin) return false;
    double best = 1e9;
    for (const NamedKelvin& k : kKelvin) {
        const double d = std::fabs(1e6 / k.kelvin - 1e6 / kelvin);
        if (d < best && named_light(k.name, out)) best = d;
    }
    out->name = text;
    out->kelvin = kelvin;
    out->calibrated = kelvin >= kKelvin[0].kelvin && kelvin <= kKelvin[kCoolest].kelvin;
    out->spectrum = cam3a_camera::awb_color::illuminant_d(kelvin);
    return true;
}

bool one_light(const std::string& text, SceneLight* out) { return named_light(text, out) || kelvin_light(text, out); }

}  // namespace

bool parse_light(const std::string& text, int frames, LightPlan* plan, std::string* why) {
    *plan = LightPlan();
    plan->text = text;
    const size_t colon = text.find(':');
    const size_t at = text.find('@');
    const std::string first = text.substr(0, std::min(colon, at));
    const std::string second = colon == std::string::npos ? std::string() : text.substr(colon + 1, at - colon - 1);
    const std::string when = at == std::string::npos ? std::string() : text.substr(at + 1);
    bool ok = one_light(first, &plan->first);
    if (ok && colon != std::string::npos) {
        ok = at > colon && one_light(second, &plan->second);
        plan->step_frame = frames / 2 + 1;
        if (ok && !when.empty()) {
            char* end = nullptr;
            errno = 0;
            const long v = strtol(when.c_str(), &end, 10);
            ok = errno == 0 && *end == '\0' && v >= 1 && v <= frames;
            plan->step_frame = static_cast<int>(v);
        }
    } else if (ok) {
        ok = at == std::string::npos;
    }
    if (!ok) {
        *why = "bad light '" + text + "': LIGHT or LIGHT:LIGHT2@FRAME, LIGHT one of A TL84 CWF LED D50 D65 D75 or " +
               "a colour temperature " + std::to_string(static_cast<int>(kMinKelvin)) + ".." +
               std::to_string(static_cast<int>(kMaxKelvin)) + " (K), FRAME 1.." + std::to_string(frames);
        return false;
    }
    return true;
}

std::vector<std::string> outside_calibration(const LightPlan& plan, const std::vector<int32_t>& lv) {
    std::vector<std::string> lines;
    char line[200];
    for (const SceneLight* light : {&plan.first, &plan.second}) {
        if (light->name.empty() || light->calibrated) continue;
        snprintf(line, sizeof line, "outside the calibration: light %s (%.0f K; the calibration spans %s %.0f K .. %s %.0f K)",
                 light->name.c_str(), light->kelvin, kKelvin[0].name, kKelvin[0].kelvin, kKelvin[kCoolest].name,
                 kKelvin[kCoolest].kelvin);
        lines.push_back(line);
    }
    // The frames under each light whose LV lies outside the light's calibrated LVs.
    for (int which = 0; which < 2; ++which) {
        const SceneLight& light = which == 0 ? plan.first : plan.second;
        if (light.name.empty()) continue;
        int first = 0, count = 0;
        for (size_t i = 0; i < lv.size(); ++i) {
            const int frame = static_cast<int>(i) + 1;
            if (&plan.at(frame) != &light || (lv[i] >= light.lv_min && lv[i] <= light.lv_max)) continue;
            if (count++ == 0) first = frame;
        }
        if (count == 0) continue;
        snprintf(line, sizeof line, "outside the calibration: LV of %d frame%s under %s from frame %d (%s is calibrated at LV %.1f..%.1f)",
                 count, count == 1 ? "" : "s", light.name.c_str(), first, light.name.c_str(), light.lv_min / 10.0,
                 light.lv_max / 10.0);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace cam3a_demo
