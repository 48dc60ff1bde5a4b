// The white-balance tuning a tuning engineer would make for the colour camera of awb_color.h:
// every value measured on the camera model under its calibration lights, none typed in. The
// build runs the calibration (awb_calibrate) and writes the tuning databases the loop tests and
// the demo read; the tests also call it to know what the light of a run truly was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "awb_color.h"
#include "awb_tuning.h"
#include "toolbox/awb_toolbox.h"
#include "tindle.h"

namespace awb_calibration {

// One calibration light as measured: a grey card's mean raw statistic, its point in the
// library's (rotated) XY plane, the gains that make it neutral, and the library light it
// stands for.
struct LightPoint {
    cam3a_camera::awb_color::Light light;
    cam3a_camera::awb_color::Rgb grey;  // block mean of a grey card, black removed
    awb_xy_point xy;
    awb_gain_triple gain;  // Q9, G = 512
    int32_t library_light;
};

struct Calibration {
    int32_t rot_a = 256, rot_b = 0;  // the XY plane's rotation pair (256 = 1.0)
    std::vector<LightPoint> lights;  // the seven calibration lights, warmest first
    awb_box_set boxes = {};
    awb_tuning::NvramBlock nvram;
    awb_stat_conf_t stat_conf = {};
    int32_t smooth_speed = 0;     // percent of the way to the target per frame
    int32_t stable_threshold = 0; // squared Q9 gain distance counted as settled
};

// Runs the calibration on the camera model (a few milliseconds).
const Calibration& calibration();

// The measured light of a calibration light by name, or nullptr.
const LightPoint* light_point(const std::string& name);

// The assists this camera has no input for (colour sensor, AI map) as a tuning carries them when
// they are switched off: records the library reads without complaint (the colour sensor's
// revision and an IR scaling of 1, the IR reading taken as it is; the AI map's words marked as
// stored plain) with their enable words 0. The same records are in the databases below.
void assists_off(awb_init_input_t* in);

// The camera's part of the init input: the NVRAM blocks (the calibrated block, the assists off)
// and the statistic configuration; the rest of the record zero.
void camera_init(awb_init_input_t* in);

// Writes the tuning databases under `root` as an install root (DataSet/Vaultrix/db/...): the map
// with one key row (every id 1) selecting parameter set 1, and set 1 holding the calibrated
// tuning. Returns an empty string or what failed.
std::string write_databases(const std::string& root);

}  // namespace awb_calibration
