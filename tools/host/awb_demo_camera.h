// The demo host's white-balance run: the scene in colour under the chosen light(s), rendered by
// the colour camera of tools/camera/awb_color.h into the AAO statistic of the default platform,
// handed to libtindle frame after frame as a streaming host hands it.
#pragma once

#include <stdio.h>

#include <string>

#include "ae_demo_scene.h"
#include "awb_demo_light.h"
#include "frame_controls.h"
#include "tindle.h"

namespace cam3a_demo {

struct AwbRunConfig {
    std::string library;       // path of libtindle.so
    int frames = 0;
    const Scene* scene = nullptr;
    LightPlan light;
    std::string install_root;  // holds DataSet/Vaultrix/db: the map and white-balance databases
    std::string tuning_label;  // for the header
    std::string photo_folder;  // where the photograph of the drawn scenes' colours lies
    bool verbose = false;      // the accessor's own lines too
    FILE* csv = nullptr;
    awb_ext_func log = {};     // the host's callbacks
    std::vector<FrameControl> controls;  // the white-balance controls, each sent before its frame
};

// True when `root` holds the white-balance tuning databases as an install root.
bool holds_awb_tuning(const std::string& root);

// The colour of every block of the scene (linear RGB reflectance): a picture's own colours, or the
// photograph in `photo_folder` times the scene's grey pattern. Empty when the photograph cannot be
// read, with why in *why when given.
std::vector<cam3a_camera::awb_color::Rgb> scene_colors(const Scene& scene, const std::string& photo_folder,
                                                       std::string* why = nullptr);

// Runs the frames; returns 0 when the library took every call. Its refusals go to stderr.
int run_awb(const AwbRunConfig& config);

}  // namespace cam3a_demo
