// The depth map's double for the core tests: it records the object-tracking configurations the
// core hands over at initialisation and reload. The frame step runs the real module.
#pragma once

#include <vector>

#include "af_depthmap.h"

namespace af_depthmap_double {

struct DepthMap {
    std::vector<const af_md_Context*> ot_contexts;  // the contexts the configurations went to
    std::vector<af_md_OtConfig> ot_configs;
};
DepthMap& depthmap();

}  // namespace af_depthmap_double
