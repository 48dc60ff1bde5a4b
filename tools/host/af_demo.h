// The auto-focus scenarios of the demo host (cam3a_host --af with a scenario option): one run of
// the scenario runner (tools/camera/af_scenario.h) on libcorvin, its frames printed with the
// measures a camera team judges focus by, and a summary.
#pragma once

#include <stdio.h>

#include <string>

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

// Runs the scenario on the library at lib_path over the photographs of camera_dir for `frames`
// frames after the trigger; sharpest is the scene's sharpest position. The summary says what
// happened and whether the scenario's goal was met. db_map and db_param name the focus databases
// af_Init is given (empty: none).
AfOutcome run_af_scenario(const AfScenarioOptions& o, const std::string& lib_path, const std::string& camera_dir,
                          const std::string& db_map, const std::string& db_param, int sharpest, int frames,
                          bool verbose, FILE* csv);

}  // namespace cam3a_demo
