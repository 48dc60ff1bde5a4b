// Recording doubles of the statistics set-up's and the PD requests' module calls: what the core
// handed the statistics module and the hybrid module's PD window calls, and the hybrid's answers.
#pragma once

#include <stdint.h>

#include <vector>

#include "af_frame_items.h"
#include "af_hybrid.h"
#include "af_stats.h"

namespace af_setup_doubles {

struct Calls {
    af_Hybrid_SetupWords setup_words{};
    std::vector<af_PdWindow> ap, ot, centre;  // the window of every PD call
    std::vector<int32_t> centre_roi_asked;
    // Each centre call appends these windows to the answer.
    std::vector<af_PdWindow> centre_answer;
};
Calls& calls();

}  // namespace af_setup_doubles
