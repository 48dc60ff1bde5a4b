// Controls a camera engineer sends at a frame of a demo run (--at FRAME:CONTROL[=VALUE]): each
// reaches the library through its own command, as a host sends it, and the summary counts it as
// an event.
#pragma once

#include <errno.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ae_demo_scene.h"

namespace cam3a_demo {

// The focus run's sensor frame, in whose pixels a focus area lies (the frame input's sensor size).
constexpr int kFocusFrameWidth = 4000;
constexpr int kFocusFrameHeight = 3000;

// The controls and the run each belongs to.
enum class ControlRun { kExposure, kWhiteBalance, kFocus };
struct ControlKind {
    const char* name;
    ControlRun run;
    int values;  // whole numbers after '=', separated by commas (0: no value)
    int lo, hi;  // the range of each
    const char* help;
};
inline const std::vector<ControlKind>& control_kinds() {
    static const std::vector<ControlKind> kinds = {
        {"ev", ControlRun::kExposure, 1, -100000, 100000, "EV compensation in thousandths of a stop (VSYNC item 1)"},
        {"ae-lock", ControlRun::kExposure, 0, 0, 0, "AE lock (the lock word of VSYNC item 1)"},
        {"ae-unlock", ControlRun::kExposure, 0, 0, 0, "AE unlock"},
        {"ae-touch", ControlRun::kExposure, 4, -1000, 1000,
         "touch metering window x low, x high, y low, y high on the -1000..1000 frame (VSYNC item 5)"},
        {"awb-lock", ControlRun::kWhiteBalance, 0, 0, 0, "AWB_ALGO_CTRL_SET_SPEED_CTRL with speed 0"},
        {"awb-unlock", ControlRun::kWhiteBalance, 0, 0, 0, "AWB_ALGO_CTRL_SET_SPEED_CTRL off"},
        {"mwb", ControlRun::kWhiteBalance, 1, 2000, 10000,
         "manual white balance at a colour temperature, K (AWB_ALGO_CTRL_SET_MODE 10, GET_MWB_LIGHT_AREA)"},
        {"trigger", ControlRun::kFocus, 0, 0, 0, "AF_TRIGGER"},
        {"cancel", ControlRun::kFocus, 0, 0, 0, "AF_CANCEL"},
        {"af-lock", ControlRun::kFocus, 0, 0, 0, "AF_LOCK"},
        {"af-unlock", ControlRun::kFocus, 0, 0, 0, "AF_UNLOCK"},
        {"mode", ControlRun::kFocus, 1, 0, 11, "AF_SET_MODE with an AF mode, by number or name (af_modes)"},
        {"af-touch", ControlRun::kFocus, 4, 0, kFocusFrameWidth,
         "touch focus area x, y, width, height in the 4000 x 3000 sensor's pixels (AF_HANDLE_V2 item 0)"},
    };
    return kinds;
}

// The AF modes AF_SET_MODE takes, each by its number or a name: the library stores any other
// number as well, and then runs nothing in its frames.
struct AfMode {
    int mode;
    const char* name;
    const char* runs;     // what a frame runs in it
    // What a trigger starts in it, as the focus run's summary names it; "" where a trigger starts
    // nothing of its own, and then what does start a search there ("" where nothing does).
    const char* started;
    const char* searches_on;
    bool focuses;  // what runs in it looks for the sharpest position (else it goes where it is told)
};
inline const std::vector<AfMode>& af_modes() {
    static const std::vector<AfMode> modes = {
        {0, "manual", "manual focus to the manual-focus target", "manual focus move", "", false},
        {1, "single", "single AF: a trigger starts one search", "search", "", true},
        {2, "caf-video", "continuous AF", "", "a scene change, which a still scene does not make", true},
        {3, "caf-picture", "continuous AF", "", "a scene change, which a still scene does not make", true},
        {4, "auto", "auto focus without the trigger flag", "", "a scene change, which a still scene does not make", true},
        {5, "manual-infinity", "manual focus to the focus table's infinity position", "manual focus move", "", false},
        {6, "mf", "manual focus", "manual focus move", "", false},
        {7, "full-scan-7", "full scan", "full scan", "", true},
        {8, "full-scan", "full scan", "full scan", "", true},
        {9, "caf-alias", "continuous AF, stored as mode 2", "", "a scene change, which a still scene does not make", true},
        {10, "calibration", "temperature calibration", "temperature calibration", "", false},
        {11, "local-full-scan", "local full scan", "", "", true},
    };
    return modes;
}
// The mode of that number (single AF for a number that is none).
inline const AfMode& af_mode(int number) {
    for (const AfMode& m : af_modes()) {
        if (m.mode == number) return m;
    }
    return af_modes()[1];
}

// "0..11 or its name: manual (0), single (1), ...": what mode= takes.
inline std::string af_mode_choices() {
    std::string text = std::to_string(af_modes().front().mode) + ".." + std::to_string(af_modes().back().mode) +
                       " or its name:";
    for (const AfMode& m : af_modes()) text += std::string(m.mode ? ", " : " ") + m.name + " (" + std::to_string(m.mode) + ")";
    return text;
}

struct FrameControl {
    int frame = 0;
    std::string name;
    int value = 0;            // the first value
    std::vector<int> values;  // all of them
    ControlRun run = ControlRun::kExposure;
    std::string text;  // as given
};

// What a control's values must also satisfy beyond each value's range; empty when they do.
inline std::string check_control_values(const FrameControl& c) {
    const std::vector<int>& v = c.values;
    if (c.name == "ae-touch") {
        const bool none = std::all_of(v.begin(), v.end(), [](int x) { return x == -1000; });
        if (!none && (v[0] >= v[1] || v[2] >= v[3])) {
            return "the window needs x low < x high and y low < y high (all four -1000: no touch)";
        }
    } else if (c.name == "af-touch") {
        if (v[2] < 1 || v[3] < 1 || v[0] + v[2] > kFocusFrameWidth || v[1] + v[3] > kFocusFrameHeight) {
            return "the area must have a size and lie within the " + std::to_string(kFocusFrameWidth) + " x " +
                   std::to_string(kFocusFrameHeight) + " frame";
        }
    }
    return "";
}

// Parses FRAME:CONTROL[=VALUE[,VALUE..]]; false with a message in *why.
inline bool parse_control(const std::string& text, int frames, FrameControl* c, std::string* why) {
    const size_t colon = text.find(':');
    char* end = nullptr;
    errno = 0;
    const long frame = colon == std::string::npos ? 0 : strtol(text.c_str(), &end, 10);
    if (colon == std::string::npos || end != text.c_str() + colon || errno != 0 || frame < 1 || frame > frames) {
        *why = "--at takes FRAME:CONTROL[=VALUE] with FRAME 1.." + std::to_string(frames) + ", not '" + text + "'";
        return false;
    }
    const std::string rest = text.substr(colon + 1);
    const size_t eq = rest.find('=');
    c->frame = static_cast<int>(frame);
    c->name = rest.substr(0, eq);
    c->text = text;
    for (const ControlKind& k : control_kinds()) {
        if (c->name != k.name) continue;
        c->run = k.run;
        if ((k.values > 0) != (eq != std::string::npos)) {
            *why = "--at " + text + ": " + c->name + (k.values > 0 ? " takes a value" : " takes no value");
            return false;
        }
        if (k.values == 0) return true;
        if (c->name == "mode") {
            // An AF mode by name or number; the library would store any other number.
            const std::string v = rest.substr(eq + 1);
            for (const AfMode& m : af_modes()) {
                if (v == m.name || v == std::to_string(m.mode)) {
                    c->values = {m.mode};
                    c->value = m.mode;
                    return true;
                }
            }
            *why = "--at " + text + ": the AF mode must be " + af_mode_choices();
            return false;
        }
        const std::string what = k.values == 1 ? "the value must be a whole number " : "the values must be " +
                                                                                          std::to_string(k.values) +
                                                                                          " whole numbers, each ";
        const std::string bad = "--at " + text + ": " + what + std::to_string(k.lo) + ".." + std::to_string(k.hi);
        c->values.clear();
        size_t at = eq + 1;
        for (int i = 0; i < k.values; ++i) {
            const size_t comma = rest.find(',', at);
            const bool last = i + 1 == k.values;
            // The last value runs to the end; the others end at a comma.
            if (last != (comma == std::string::npos)) {
                *why = bad;
                return false;
            }
            const std::string v = rest.substr(at, last ? std::string::npos : comma - at);
            errno = 0;
            const long value = v.empty() ? 0 : strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || errno != 0 || value < k.lo || value > k.hi) {
                *why = bad;
                return false;
            }
            c->values.push_back(static_cast<int>(value));
            at = comma + 1;
        }
        c->value = c->values[0];
        const std::string wrong = check_control_values(*c);
        if (!wrong.empty()) {
            *why = "--at " + text + ": " + wrong;
            return false;
        }
        return true;
    }
    *why = "--at " + text + ": no control '" + c->name + "'; controls:";
    for (const ControlKind& k : control_kinds()) *why += std::string(" ") + k.name;
    return false;
}

// A run's events and its controls, in frame order (one event per frame: the control's; the first
// frame stays the start).
inline std::vector<SceneEvent> with_controls(std::vector<SceneEvent> events, const std::vector<FrameControl>& controls) {
    for (const FrameControl& c : controls) {
        std::vector<SceneEvent> kept;
        for (const SceneEvent& e : events) {
            if (e.frame != c.frame || e.frame == 1) kept.push_back(e);
        }
        if (c.frame > 1) kept.push_back({c.frame, c.name});
        events = kept;
    }
    std::stable_sort(events.begin(), events.end(), [](const SceneEvent& a, const SceneEvent& b) { return a.frame < b.frame; });
    return events;
}

}  // namespace cam3a_demo
