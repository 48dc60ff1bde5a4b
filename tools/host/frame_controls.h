// Controls a camera engineer sends at a frame of a demo run (--at FRAME:CONTROL[=VALUE]): each
// reaches the library through its own command, as a host sends it, and the summary counts it as
// an event.
#pragma once

#include <errno.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace cam3a_demo {

// The controls and the run each belongs to.
enum class ControlRun { kExposure, kFocus };
struct ControlKind {
    const char* name;
    ControlRun run;
    bool valued;
    const char* help;
};
inline const std::vector<ControlKind>& control_kinds() {
    static const std::vector<ControlKind> kinds = {
        {"ev", ControlRun::kExposure, true, "EV compensation in thousandths of a stop (VSYNC item 1)"},
        {"ae-lock", ControlRun::kExposure, false, "AE lock (the lock word of VSYNC item 1)"},
        {"ae-unlock", ControlRun::kExposure, false, "AE unlock"},
        {"trigger", ControlRun::kFocus, false, "AF_TRIGGER"},
        {"cancel", ControlRun::kFocus, false, "AF_CANCEL"},
        {"af-lock", ControlRun::kFocus, false, "AF_LOCK"},
        {"af-unlock", ControlRun::kFocus, false, "AF_UNLOCK"},
        {"mode", ControlRun::kFocus, true, "AF_SET_MODE with the mode number"},
    };
    return kinds;
}

struct FrameControl {
    int frame = 0;
    std::string name;
    int value = 0;
    ControlRun run = ControlRun::kExposure;
    std::string text;  // as given
};

// Parses FRAME:CONTROL[=VALUE]; false with a message in *why.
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
        if (k.valued != (eq != std::string::npos)) {
            *why = "--at " + text + ": " + c->name + (k.valued ? " takes a value" : " takes no value");
            return false;
        }
        if (k.valued) {
            const std::string v = rest.substr(eq + 1);
            errno = 0;
            const long value = strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || errno != 0 || value < -100000 || value > 100000) {
                *why = "--at " + text + ": the value must be a whole number";
                return false;
            }
            c->value = static_cast<int>(value);
        }
        return true;
    }
    *why = "--at " + text + ": no control '" + c->name + "'; controls:";
    for (const ControlKind& k : control_kinds()) *why += std::string(" ") + k.name;
    return false;
}

}  // namespace cam3a_demo
