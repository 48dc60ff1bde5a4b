// The light the demo host's colour camera sees the scene under: one of the lights a tuning
// engineer calibrates with, or a black body at a colour temperature, and optionally a step to a
// second light at a frame.
#pragma once

#include <string>
#include <vector>

#include "awb_color.h"

namespace cam3a_demo {

struct SceneLight {
    std::string name;                      // as given: "D65", "A", "4300"
    cam3a_camera::awb_scene::Spectrum spectrum{};
    int32_t lv = 0;                        // the LV a scene under this light typically has, 1/10 EV
    double kelvin = 0.0;                   // correlated colour temperature
    int32_t lv_min = 0, lv_max = 0;        // the LVs the calibration took this light at, 1/10 EV
    bool calibrated = true;                // a calibration light, or a black body between the
                                           // warmest and the coolest of them
};

struct LightPlan {
    std::string text;      // the --light value, for the header
    SceneLight first, second;
    int step_frame = 0;    // 0: no step; else the second light from this frame on (1-based)

    const SceneLight& at(int frame) const { return step_frame > 0 && frame >= step_frame ? second : first; }
};

// Parses LIGHT or LIGHT:LIGHT2[@FRAME] (the step at the middle frame by default), LIGHT one of
// A, TL84, CWF, LED, D50, D65, D75 or a colour temperature in kelvin (2000..12000, a black body).
// Returns false with a message in *why.
bool parse_light(const std::string& text, int frames, LightPlan* plan, std::string* why);

// What of a run lies outside the calibration, one line each: a light beyond the span of the
// calibration lights, and the frames whose LV lies outside the LVs the calibration took the light
// at. lv[f - 1] is the LV of frame f.
std::vector<std::string> outside_calibration(const LightPlan& plan, const std::vector<int32_t>& lv);

}  // namespace cam3a_demo
