// A scripted point-light double for the point-light walk: the scan values the walk reads are what
// the test sets (linked before the PointLight library, so it replaces the values' getter).
#pragma once

#include "af_pointlight.h"

namespace af_plf_double {
extern af_PointLight_WalkValues g_values;
}  // namespace af_plf_double
