// A tuning database pair on which the auto-exposure loop runs end to end: every scenario key
// selects one group set (a 12-bit target of 512, convergence thresholds and the library's built-in
// smoothing) and one exposure table (1/10,000 s to 1/17 s, then gain up to 168x). Used by the frame
// tests, the demo host and the frame benchmark.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ae_demo_tuning.h"
#include "ae_param_Records.h"

namespace ae_loop_tuning {

constexpr int kTarget = cam3a_camera::ae_demo_tuning::kTarget;  // the group set's base target, 12-bit

// Writes the map database and the parameter database at the two paths (which must not exist).
// A test may change the group set before it is stored (tweak). Returns false with a reason in
// *why when SQLite refuses.
bool build(const std::string& map_path, const std::string& param_path, std::string* why,
           const std::function<void(config::ae_group_Param&)>& tweak = {});

// The same group set as the tuning record a host of the default platform (v6_s) hands over
// directly, with the main target switched on.
std::unique_ptr<config::ae_group_Param> v6_s_record();

// Face metering with the face ROI as its window (full shape and crop, robust after 100 frames,
// locked for at most 10), and the main target by BV mixed in by weight: the tuning of the loops
// whose reports and bytes follow a face.
void face_metering(config::ae_group_Param& g);

// Touch metering on: the touched window exposed at the base target (touch probability 1, the
// touch CWR free between 1/4 and 4 times the base target), held while the window's luminance
// stays within 50..200 % of where it settled; the tuning of the demo host's touch control.
void touch_metering(config::ae_group_Param& g);

}  // namespace ae_loop_tuning
