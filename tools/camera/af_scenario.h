// A camera's day in front of libcorvin: the library loaded with dlopen and driven one frame per
// call as a host drives it, over photographs seen through a lens that blurs them away from their
// sharpest position, with a late and slow lens motor, shot noise by light level, phase-detection
// lists rendered for the windows the library asks for, a face, lamps at night, exposure steps and
// objects that pass. Every run records its frames and yields the measures a camera team judges
// focus by. Shared by the scenario tests and the demo host's AF run; a stand-in for a camera, not
// part of any library.
//
// The camera, in the units the library sees:
// - The sensor frame is 4000 x 3000; the AFO statistics are 16 x 12 blocks of 8 x 8 pixels of the
//   128 x 96 centre of a 128 x 128 photograph (31.25 sensor pixels a photograph pixel).
// - The scene is linear light: a photograph's grey levels (0..255) times an exposure gain; lamps
//   are far brighter than white. The lens blurs each depth layer by the Gaussian of af_lens.h
//   (blur_sigma: in-focus blur 0.7 pixels, 0.015 pixels more per DAC of defocus); the sensor clips
//   at 255 after the blur, as a real one does.
// - Light level: at L lux a pixel at full scale (255) collects kElectronsPerLux x L electrons, so a
//   pixel at grey v carries shot noise of standard deviation sqrt(v x 255 / (kElectronsPerLux x L))
//   grey levels; L = 0 renders no noise.
// - Sharpness at a lens position: the noise-free contrast (horizontal neighbour differences, the
//   statistics' H0 filter) of the scene's reference texture (without lamps and unclipped) over the
//   focus window, against the same at the sharpest position, in per cent.
#pragma once

#include <dlfcn.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "af_afo_camera.h"
#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_lens.h"
#include "corvin.h"
#include "ext_func_common.h"

namespace cam3a_camera {
namespace af_scenario {

using af_lens::Image;

// The photographs (tools/camera/README.md), each a texture of its own.
constexpr const char* kPhotoFiles[] = {"af_scene_camera_128.pgm", "af_scene_brick_128.pgm", "af_scene_grass_128.pgm",
                                       "af_scene_gravel_128.pgm"};
constexpr int32_t kPhotoCount = 4;
inline const char* photo_name(int32_t i) {
    static const char* const names[] = {"camera", "brick", "grass", "gravel"};
    return i >= 0 && i < kPhotoCount ? names[i] : "?";
}

constexpr int32_t kSensorW = 4000, kSensorH = 3000;
constexpr int32_t kImageSide = 128;
constexpr int32_t kBlocksX = 16, kBlocksY = 12, kBlockPx = 8;
constexpr int32_t kCropY = (kImageSide - kBlocksY * kBlockPx) / 2;  // the statistics' first photograph row
constexpr double kSensorPerPixel = static_cast<double>(kSensorW) / (kBlocksX * kBlockPx);
constexpr double kElectronsPerLux = 200.0;
// The focus window: the centre 4 x 4 blocks (32 x 32 pixels of the statistics).
constexpr af_Rect kFocusArea = {1500, 1000, 1000, 1000};
// The depth of focus of the lens model, each side of the sharpest position: where the defocus
// blur equals the in-focus blur (the total blur grows by a factor of sqrt 2), blur_min /
// blur_per_dac DAC.
inline double depth_of_focus_dac() {
    const af_lens::FocusScene s;
    return s.blur_min / s.blur_per_dac;
}

// ---- Planes of linear light and their blur.

struct Plane {
    int32_t w = 0, h = 0;
    std::vector<double> v;
    double at(int32_t x, int32_t y) const {
        return v[static_cast<size_t>(std::clamp(y, 0, h - 1)) * static_cast<size_t>(w) + static_cast<size_t>(std::clamp(x, 0, w - 1))];
    }
};

Plane plane_of(const Image& img, double scale = 1.0);

// The plane blurred by a Gaussian of the given sigma, the edge repeated (separable).
Plane blur(const Plane& in, double sigma);

// A dark night scene: the photograph at a tenth of its level, with small lamps far brighter
// than white (a 2 x 2 pixel spot of `lamp` times full scale at each of `count` places in and
// around the focus window). Rendered through the lens, each defocused lamp clips into a disc
// that grows with defocus, so a plain contrast sum rises away from focus. At 300 times full
// scale (some 3000 times the scene's brightest surface, still dimmer than a street lamp against
// a night street) a lamp stays clipped over the whole lens range, as real lamps do; a lamp at
// 40 times fell below clipping when blurred by the far end of the range.
Plane night_plane(const Image& photo, int32_t count = 6, double lamp = 300.0);

// A depth layer: a plane in front of the lens, blurred once per grid distance from its
// sharpest position (af_lens kGridStep DAC) and interpolated in between.
struct Layer {
    Plane sharp;
    Plane reference;  // what sharpness is judged on: the texture without lamps (empty: sharp)
    af_lens::FocusScene optics;
    std::map<int32_t, Plane> by_grid;

    const Plane& at_grid(int32_t j) {
        auto it = by_grid.find(j);
        if (it == by_grid.end()) {
            af_lens::FocusScene s = optics;
            s.sharpest = 0;
            it = by_grid.emplace(j, blur(sharp, af_lens::blur_sigma(s, j * af_lens::kGridStep))).first;
        }
        return it->second;
    }
};

// ---- The light model.

// The shot noise (grey levels, one standard deviation) of a pixel at grey v at `lux`.
double shot_noise_sd(double v, double lux);

// A standard normal variate (Box-Muller) from the seeded generator.
double next_normal(uint64_t* state);

// ---- A frame of the scene.

// Where a layer shows: a rectangle of the sensor frame (sensor pixels); the background fills
// the rest.
struct Patch {
    int32_t layer = -1;  // -1: none
    af_Rect rect{};
    int32_t sharpest = 0;
};

struct FrameScene {
    int32_t background_sharpest = 512;
    Patch patch;           // a near object or a face in front of the background
    double gain = 1.0;     // exposure: linear light times this
    double lux = 0.0;      // 0: no noise
};

// The frame's pixels of the statistics (128 x 96), clipped at 255.
struct Frame {
    std::vector<double> px;  // kBlocksX x kBlockPx wide, kBlocksY x kBlockPx high
};

// The layer's blurred value at pixel (x, y) (photograph coordinates) at lens position dac.
double layer_value(Layer& layer, int32_t sharpest, int32_t dac, int32_t x, int32_t y);

bool in_rect(const af_Rect& r, int32_t sx, int32_t sy);

// Renders the frame exposed at lens position dac: each pixel from the layer that shows there.
Frame render(const std::vector<Layer*>& layers, int32_t background, const FrameScene& fs, int32_t dac, uint64_t* noise);

// The AFO blocks of a frame (as af_lens::afo_values computes them from a photograph).
std::vector<af_lens::AfoValues> afo_of(const Frame& f);

// The blocks a sensor rectangle covers (at least one).
void blocks_of(const af_Rect& r, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);

// The plain contrast sum of a frame over a sensor rectangle: the H0 filter's sum.
double contrast_sum(const std::vector<af_lens::AfoValues>& blocks, const af_Rect& r);

// How far from the sharpest position the sharpness table reaches (DAC); beyond it the table's
// last value holds.
constexpr int32_t kSharpnessReach = 512;

// The sharpness of a layer over a sensor rectangle by distance from its sharpest position: the
// reference texture's noise-free contrast, per grid distance.
struct SharpnessTable {
    std::vector<double> fv;  // per grid distance j
    double at(int32_t distance) const {
        if (fv.empty() || fv[0] <= 0.0) return 0.0;
        const int32_t d = std::min(std::abs(distance), static_cast<int32_t>(fv.size() - 1) * af_lens::kGridStep);
        const int32_t j = std::min(d / af_lens::kGridStep, static_cast<int32_t>(fv.size()) - 2);
        const double t = std::min(1.0, static_cast<double>(d - j * af_lens::kGridStep) / af_lens::kGridStep);
        return 100.0 * (fv[static_cast<size_t>(j)] + (fv[static_cast<size_t>(j) + 1] - fv[static_cast<size_t>(j)]) * t) / fv[0];
    }
    // The distance (DAC) within which the sharpness stays at or above `percent`.
    int32_t within(double percent) const {
        int32_t d = 0;
        while (d < af_lens::kDacMax && at(d + 1) >= percent) ++d;
        return d;
    }
};

SharpnessTable sharpness_table(Layer& layer, const af_Rect& r);

// ---- The library, loaded as a host loads it.

// What the runner reads from the library's log: the AF state it enters and whether a search
// fell back to its fail position. Lines go on to `forward` when set (a host printing them).
struct LogWatch {
    int32_t state = 0;
    int32_t fail_positions = 0;
    int32_t pd_change = 0;  // the frame's scene-change line shows the PD detector's change
    int (*forward)(const char* line) = nullptr;
};
inline LogWatch& log_watch() {
    static LogWatch w;
    return w;
}
int watch_log(const char* format, ...);
// The AF log on: the state lines are read from it.
int watch_prop(const char* name, char* value);

struct Library {
    void* handle = nullptr;
    decltype(&af_Init) init = nullptr;
    decltype(&af_Process) process = nullptr;
    decltype(&af_Finalize) finalize = nullptr;
    // The map and AF parameter databases af_Init is given; empty, the library looks in its
    // default place (and its accessor says on standard output what it did not find there).
    std::string db_map, db_param;

    // False with the reason when the library or an entry point is missing. The library stays
    // loaded for the process (a host never unloads it).
    bool load(const std::string& path, std::string* why) {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            *why = dlerror();
            return false;
        }
        init = reinterpret_cast<decltype(init)>(dlsym(handle, "af_Init"));
        process = reinterpret_cast<decltype(process)>(dlsym(handle, "af_Process"));
        finalize = reinterpret_cast<decltype(finalize)>(dlsym(handle, "af_Finalize"));
        if (!init || !process || !finalize) {
            *why = path + " lacks an auto-focus entry point";
            return false;
        }
        ext_func_common functions = {watch_log, watch_prop, nullptr, nullptr};
        process(0, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions), sizeof functions);
        return true;
    }
};

// ---- The scenarios.

enum class Mode { Single, Touch, Continuous, FullScan };
enum class Family { Single = 1, TouchPd, CafStill, DepthStep, Passing, LowLight, Night, Face, Exposure, Flat, CafWeakPd, Ends, FullScan };
constexpr int32_t kFamilyCount = 13;
inline const char* family_name(Family f) {
    switch (f) {
        case Family::Single: return "single AF";
        case Family::TouchPd: return "touch AF";
        case Family::CafStill: return "CAF still";
        case Family::DepthStep: return "CAF depth step";
        case Family::Passing: return "CAF passing object";
        case Family::LowLight: return "low light";
        case Family::Night: return "night lamps";
        case Family::Face: return "moving face";
        case Family::Exposure: return "exposure step";
        case Family::Flat: return "flat grey";
        case Family::CafWeakPd: return "CAF weak PD";
        case Family::Ends: return "ends of the travel";
        case Family::FullScan: return "full scan";
    }
    return "?";
}

// One run's set-up.
struct Setup {
    Family family = Family::Single;
    Mode mode = Mode::Single;
    int32_t photo = 0;        // kPhotoFiles index
    int32_t sharpest = 520;   // the scene's sharpest position
    int32_t start = 300;      // where the lens rests at the start
    int32_t lag = 1;          // af_lens::Lens lag
    int32_t speed = 60;       // DAC per frame at most
    bool pd = false;          // phase-detection lists
    int32_t pd_conf = 0;      // their confidence (0: no position)
    int32_t pd_conf_ap2 = -1;  // the second AP windows' (kind 7) confidence (-1: pd_conf)
    double pd_noise = 0.0;    // each window's target off by up to this much (DAC)
    int32_t step_to = -1;     // the sharpest position jumps here ...
    int32_t step_frame = -1;  // ... at this frame after the trigger
    int32_t pass_frame = -1;  // a near object covers the focus window from this frame ...
    int32_t pass_frames = 10;  // ... for this many frames
    int32_t pass_sharpest = 850;
    double lux = 400.0;       // light level
    bool night = false;       // the night scene with lamps
    bool face = false;        // a face moving across the frame
    int32_t face_sharpest = 600;
    int32_t exposure_frame = -1;  // one stop brighter from this frame after the trigger
    bool flat = false;        // a uniform grey scene
    int32_t frames = 60;      // frames after the trigger
    int32_t spread = 0;       // a hybrid move spread over this many frames (0: in one step)
    int32_t fv_chg_drop = 0;  // the FV change test's drop percentage (0: the scenario tuning's)
    int32_t stable_wait = 3;  // frames a PD move waits for its target to settle before it ends
    bool stats_late = false;  // the host's first frame comes before the ISP's first statistics
    // The focus range the host sends in the init record and every frame, and the full-scan step of
    // every frame: as af_lens::know_the_lens sends them (the actuator's travel, the camera team's
    // step).
    int32_t lens_min = af_lens::kDacMin;
    int32_t lens_max = af_lens::kDacMax;
    int32_t scan_step = af_lens::kFullScanStep;
    uint64_t seed = 1;
    void (*tune)(af_NvramData* block) = nullptr;  // tuning added after the scenario's (null: none)
};

// A frame's record.
struct FrameRecord {
    int32_t frame;       // from the trigger (0: the first frame after it)
    int32_t lens;        // where the frame was exposed
    int32_t command;     // output word 0
    int32_t best;        // output +4: the best position of the last search
    int64_t fv;          // the library's FV of the frame
    int32_t state;       // the AF state (log)
    int32_t search;      // output is_af_search: the search type
    int32_t done;        // output is_search_done
    int32_t roi;         // output roi_sel: 0 none yet, 1 touch, 2 tracked object, 3 face, 4 centre
    int32_t faces;       // output face_count
    int32_t truth;       // the sharpest position of what the focus window should show
    double sharpness;    // at the lens position, of what the focus window should show
    int32_t pd_change = 0;  // the scene-change detection saw the PD detector's change (log)
};

// The measures of a run.
struct Measures {
    int32_t frames_to_end = -1;  // from the trigger or the scene change to the last move
    double sharpness = 0.0;      // at the final lens position, per cent
    int32_t reversals = 0;       // of the lens, after the trigger
    int32_t researches = 0;      // searches started on a still scene
    int32_t travel = 0;          // lens travel on a still scene, DAC
    bool success = false;        // a search ended (output is_search_done) without falling back to its fail position (log "[FAIL_POS]")
    int32_t final_pos = 0;
    int32_t hyperfocal = 0;
    int32_t lens_frames = 0;     // frames the lens needs to travel from start to the target at its speed, plus its lag
    int32_t away_after = 0;      // frames the lens stayed off the scene after an object left
    double face_ok = 0.0;        // per cent of frames after the first convergence with the face sharp
};

struct ScenarioRun {
    Setup setup;
    std::vector<FrameRecord> frames;
    Measures m;
};

// The tuning a camera team would give this lens: the focus table and search of af_afo_camera.h,
// the contrast scene-change detector of continuous AF on (the window's FV falling or rising by
// 30 % for 3 frames is a change; within 10 % for 3 frames is stable: a defocused window's FV of
// a few tens moves by more than 5 % with the noise), and for phase detection the hybrid of the
// through-export hybrid tests (PD on, confidence thresholds 30 and 80, a hybrid table every 100
// DAC) with the PD scene-change detector on, PD's in-focus limit at 10 DAC and a scene change
// waiting up to 3 frames for PD to settle it; a PD target between the weak and strong thresholds
// moves the lens half the way a frame and, once the scene detectors other than PD read stable, a
// PD fine search confirms it. Face AF (with judges that count a face appearing or changing size)
// and point-light AF on where the run has them.
void scenario_tuning(const Setup& s, af_NvramData* block);

// The face's rectangle at frame n: 600 x 600 sensor pixels crossing the frame from left to right
// at the height of the focus window's centre, 40 sensor pixels a frame.
af_Rect face_rect(int32_t n);

// The scene's photographs, loaded once per process from `folder`.
struct Photos {
    std::vector<Image> images;
    bool load(const std::string& folder, std::string* why) {
        images.resize(kPhotoCount);
        for (int32_t i = 0; i < kPhotoCount; ++i) {
            if (!af_lens::load_pgm(folder + "/" + kPhotoFiles[i], &images[static_cast<size_t>(i)], why)) return false;
        }
        return true;
    }
};

// The layers a run needs: 0 the background (photograph, night scene or flat grey), 1 the near
// object or face (another photograph). Cached per process, as blurring is most of a frame's cost.
struct LayerCache {
    std::map<std::string, Layer> layers;
    std::map<std::string, SharpnessTable> tables;
    // The layer's sharpness over the focus window.
    const SharpnessTable& sharpness(const std::string& key) {
        auto it = tables.find(key);
        if (it == tables.end()) it = tables.emplace(key, sharpness_table(layers.at(key), kFocusArea)).first;
        return it->second;
    }
    Layer& get(const std::string& key, const std::function<Plane()>& make, const std::function<Plane()>& ref) {
        auto it = layers.find(key);
        if (it == layers.end()) {
            Layer l;
            l.sharp = make();
            if (ref) l.reference = ref();
            it = layers.emplace(key, std::move(l)).first;
        }
        return it->second;
    }
};

constexpr uint32_t kDevice = 0;

// Runs one scenario on a loaded library. The library's device 0 is initialised and finalised
// here; `on_frame` (when set) sees each frame's record as it is made.
// The PD result list (list A) a host's PD library returns for the windows of `answer` (the
// library's last AF_GET_PD_BLOCKS_V2): each window's kind as asked, its target the depth of what
// shows at its centre give or take `noise_dac`, its confidence as given. A window of confidence
// 0 carries no position (target and phase difference 0).
af_WinStatBuf pd_list_for(const af_PdBlockAnswer& answer, const FrameScene& fs, int32_t confidence, double noise_dac,
                          int32_t lens_pos, uint64_t* rng);

ScenarioRun run_scenario(Library& lib, const Photos& photos, LayerCache& cache, const Setup& s,
               const std::function<void(const FrameRecord&)>& on_frame = nullptr);

// The lens travel the library searches with the scenario's tuning (output words 6 and 7 of a
// first frame; the device is finalised again): the range a scene's sharpest positions must lie
// in for a search to reach them. False when the library reports no travel.
bool lens_travel(Library& lib, const Setup& s, int32_t* lo, int32_t* hi);

// ---- Measures.

// Frames from `from` to the last frame on which the lens moved (the end of the move), the lens
// settled by then; -1 when it never settles before the end of the run.
int32_t frames_to_end(const std::vector<FrameRecord>& f, int32_t from, int32_t to);

int32_t reversals(const std::vector<FrameRecord>& f, int32_t from, int32_t to);

int32_t travel(const std::vector<FrameRecord>& f, int32_t from, int32_t to);

// Searches started in [from, to): frames whose search type turns non-zero.
int32_t searches_started(const std::vector<FrameRecord>& f, int32_t from, int32_t to);

// Frames of a still scene the continuous-AF measures cover, from the first convergence.
constexpr int32_t kStillFrames = 300;

// Fills run.m from the frames by the run's family.
void measure(ScenarioRun& r);

}  // namespace af_scenario
}  // namespace cam3a_camera
