#include "awb_demo_light.h"

#include <errno.h>
#include <stdlib.h>
#include <strings.h>

#include <cmath>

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
constexpr double kMaxKelvin = 12000.0;

// Light names are matched whatever their case ("d65", "tl84"), and the light keeps its own.
bool named_light(const std::string& text, SceneLight* out) {
    for (const Light& l : calibration_lights()) {
        if (strcasecmp(text.c_str(), l.name) != 0) continue;
        const std::string name = l.name;
        out->name = name;
        out->spectrum = l.spectrum;
        out->lv = l.lv;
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

}  // namespace cam3a_demo
