// The auto-focus scenarios of the demo host (cam3a_host --af with a scenario option): one run of
// the scenario runner (tools/camera/af_scenario.h) on libcorvin, its frames printed with the
// measures a camera team judges focus by, and a summary.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

#include "af_lens.h"

namespace cam3a_demo {

struct AfScenarioOptions {
    bool any = false;          // a scenario option was given
    std::string mode = "single";  // single, touch, continuous
    int pd_conf = -1;          // PD lists with this confidence (-1: no PD)
    int step_frame = -1;       // the sharpest position jumps at this frame ...
    int step_to = -1;          // ... to this position
    bool night = false;
    int lux = 400;
    bool face = false;
    std::string photo = "camera";
    int lag = 1;
    int start = 300;
};

// Takes argv[*i] when it is a scenario option (advancing *i past its value). Returns 1 when it
// took it, 0 when the option is not one of them, -1 with a message in *why for a bad value.
int parse_af_option(int argc, char** argv, int* i, AfScenarioOptions* o, std::string* why);
// What the options must satisfy together, once --frames is known; false with a message in *why.
bool check_af_scenario(const AfScenarioOptions& o, int frames, std::string* why);
// The options' lines of the help text.
void print_af_scenario_help();
// How a focus run ended: every frame ran and its goal was met or missed (exit 1, the CSV
// written); it could not run (exit 1, the CSV left as it was); or a scene position given lies
// outside the lens travel the library searches (a wrong option, exit 2).
enum class AfOutcome { kMet, kMissed, kFailed, kBadOption };

// The plain focus run's goal, as the scenarios judge single AF: what the trigger started done by
// the library with the lens at this sharpness or more.
constexpr double kPlainRunSharpness = 98.0;

// A control of the plain focus run that can stop what the trigger started (a cancel, an AF lock or
// unlock, an AF mode control), sent after the trigger and before what it started ended.
struct AfControl {
    int frame = 0;
    std::string name;  // cancel, af-lock, af-unlock, mode
    std::string text;  // as given ("mode=single")
    int mode_to = -1;  // the mode a mode control set
};

// How the plain focus run (--af without a scenario option) went, as its host followed it frame by
// frame; the summary tells it in words. Frames count from 1; -1 where a thing did not happen.
struct AfRunEnd {
    int mode = 1;                    // the AF mode when it got under way, or of the trigger (af_modes)
    int trigger_frame = 0;           // the last trigger's frame (0: the run's own, before frame 1)
    int start_frame = -1;            // the first frame the library reported what it started under way
    int end_frame = -1;              // the first frame after that reporting nothing under way
    bool done = false;               // output word 124 on that frame: the library's success
    std::vector<AfControl> controls;  // in the order sent
    int frames = 0;                  // frames run
    int lens = 0;                    // where the lens is at the end
    int command = 0;                 // output word 0 at the end: where the library last sent it
    int sharpest = 0;                // the scene's sharpest position
    double sharpness = 0.0;          // at the lens's end position, per cent (lens_sharpness)
    int hyperfocal = 0;              // output word 8 at the end
    int reversals = 0;               // turns of the lens
};

// Prints the plain run's summary and goal lines. What ended the run is read from the library's
// output words alone: a control ended it only when output word 120 fell to 0 in the control's
// frame or the next; a run that went on is judged by its end, in the mode it ended in. kMet when
// the goal was met, a control ended the run (or stopped it before it got under way), or what ran
// goes where it is told (manual focus, temperature calibration) and got there; else kMissed: a
// run that did not end within the frames is no success in any mode.
AfOutcome print_af_run_summary(const AfRunEnd& e);

// The lens's sharpness at position pos, as the plain run judges it: the in-focus blur against the
// blur at that defocus, in per cent (100 at the sharpest position, 98 within 9 DAC of it, 70 at
// the depth of focus, 47 DAC). It holds for any picture, where the scenarios' contrast measure
// tells focus only on a scene with fine detail (on the photographs it gives 98.3 to 99.2 % at
// 8 DAC, where this gives 98.6 %): a smooth gradient keeps its contrast far out of focus, and
// isolated edges keep their contrast sum at any blur.
double lens_sharpness(const cam3a_camera::af_lens::FocusScene& scene, int pos);

// Runs the scenario on the library at lib_path over the photographs of camera_dir for `frames`
// frames after the trigger; sharpest is the scene's sharpest position. The summary says what
// happened and whether the scenario's goal was met. db_map and db_param name the focus databases
// af_Init is given (empty: none).
AfOutcome run_af_scenario(const AfScenarioOptions& o, const std::string& lib_path, const std::string& camera_dir,
                          const std::string& db_map, const std::string& db_param, int sharpest, int frames,
                          bool verbose, FILE* csv);

}  // namespace cam3a_demo
