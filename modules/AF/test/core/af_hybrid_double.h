// The hybrid module's double for the AF core's tests: it answers the module's frame records from
// what the test set and records what the core handed it. Every core test program that stands in
// for the hybrid module links this one file pair.
#pragma once

#include <stdint.h>

#include <vector>

#include "af_frame_items.h"
#include "af_hybrid.h"

namespace af_hybrid_double {

struct Hybrid {
    int32_t enabled = 0;                  // PD or laser enabled, as a load would leave it
    int32_t wait_counts[5] = {};          // per ROI kind 1 AP, 2 OT, 3 FD, 4 centre
    int32_t conf_threshold = 0, wait_max = 0;
    af_Hybrid_SetupWords setup_words{};   // what the set-up call answers
    std::vector<af_Hybrid_SetupIn> setup_inputs;
    af_Hybrid_SceneOut scene_answer{};    // what the scene input's call answers
    std::vector<af_Hybrid_SceneIn> scene_inputs;
    std::vector<std::vector<int32_t>> tracking_resets;  // {frame, compensation}
    // The tracking step: the inputs it was given and the output it answers (its threshold the
    // one set above).
    std::vector<af_HybridTrackInput> track_inputs;
    af_HybridTrackOutput track_answer{};
    // The PD window requests: the window of every call, and the windows each centre call appends.
    std::vector<af_PdWindow> ap, ot, centre;
    std::vector<int32_t> centre_roi_asked;
    std::vector<af_PdWindow> centre_answer;
};
Hybrid& hybrid();

// Hybrid AF on or off for `device` as a load of the tuning leaves it: the module's answer and the
// record the core keeps of it.
void set_enabled(uint32_t device, int32_t on);

}  // namespace af_hybrid_double
