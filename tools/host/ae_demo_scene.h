// The scenes the demo host shows the auto-exposure library: how bright the light is on each frame,
// how the brightness spreads over the AAO blocks, and whether the light flickers with the mains.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace cam3a_demo {

// A moment the summary judges the library's answer from: the first frame, a step, a ramp's start.
struct SceneEvent {
    int frame;          // 1-based
    std::string name;   // "start", "step", "ramp"
};

// The frames an event's summary covers among `frames` frames: from its frame to the frame before
// the next event's, or the last. False when the event lies beyond the frames.
bool event_window(const std::vector<SceneEvent>& events, size_t e, int frames, int* first, int* last);

// The first frame of the run that ends at `last` (and starts no earlier than `first`) of frames for
// which settled(frame) holds; -1 when `last` does not hold or the run is shorter than min_frames (a
// pass through the band, not convergence).
template <typename Settled>
int settled_from(int first, int last, int min_frames, Settled settled) {
    if (!settled(last)) return -1;
    int f = last;
    while (f > first && settled(f - 1)) --f;
    return last - f + 1 >= min_frames ? f : -1;
}

struct Scene {
    std::string text;           // the --scene value, for the header
    double light = 100.0;       // light level of frame 1: a block of reflectance 1 gives this x ms x gain
    // Step: the light times step_factor from step_frame on. Ramp: the light moves geometrically
    // to ramp_factor times from ramp_from to ramp_to.
    double step_factor = 1.0;
    int step_frame = 0;
    double ramp_factor = 1.0;
    int ramp_from = 0;
    int ramp_to = 0;
    int flicker_hz = 0;         // mains frequency of a flickering light, 0 steady
    // Reflectance of every AAO block, row by row (1.0 is the grey the light level refers to).
    uint32_t w = 0, h = 0;
    std::vector<double> reflectance;
    // A picture's colours per block (linear RGB, grey 128 is 1.0 in every channel); empty for the
    // drawn scenes, which have only a grey pattern.
    std::vector<std::array<double, 3>> color;

    // Light level of a frame (1-based), without flicker.
    double level(int frame) const;
    // The events within the first `frames` frames.
    std::vector<SceneEvent> events(int frames) const;
    // Average light over an exposure of exp_ns that starts t_ns into the flicker cycle, relative to
    // the steady level: 1 without flicker and for whole multiples of the half mains period.
    double flicker_gain(double t_ns, double exp_ns) const;
};

// Parses a --scene value into a scene of w x h blocks. Returns false with a message in *why.
// step[:FACTOR[@FRAME]]      the light times FACTOR at FRAME (default 4 at the middle frame)
// ramp[:FACTOR[@FROM-TO]]    the light moves to FACTOR times over FROM..TO
// flicker50, flicker60       a steady scene under light flickering with 50 or 60 Hz mains
// backlit[:RATIO]            a subject in the middle third, its background RATIO times brighter
// image:FILE, or FILE ending in .png, .pgm or .ppm: the picture's grey levels as reflectances
bool parse_scene(const std::string& text, int frames, uint32_t w, uint32_t h, Scene* scene, std::string* why);

// Lays a picture's grey levels (and colours) over a step, ramp or flicker scene, which keeps its
// light pattern. Returns false with a message in *why: "cannot read image ..." when the file is
// not a picture.
bool apply_picture(const std::string& file, Scene* scene, std::string* why);

}  // namespace cam3a_demo
