// The zoom effect and zoom tracking as the AF core's tests see them: the search steps' frame
// interface and the prepare and search states' calls of the zoom effect, and the zoom-tracking
// step; each answers what the test set and records what the core handed it.
#pragma once

#include <stdint.h>

#include <vector>

#include "af_zoomeffect.h"
#include "af_zoomtrack.h"

namespace af_zoom_double {

struct ZoomDouble {
    // Zoom effect.
    int32_t enabled_roi = -1;                         // the ROI selection the compensation applies to
    std::vector<af_ZoomEffect_FrameIn> steps;         // what every search step handed over
    af_Rect step_window{};                            // the window a search step answers
    std::vector<int32_t> lens_positions;
    std::vector<int32_t> step_sizes;
    int32_t prepare_count = 0;
    std::vector<af_ZoomEffect_PrepareIn> prepare_inputs;
    af_Rect prepare_window{};                         // what the prepare window answers
    // Zoom tracking.
    af_ZoomPosConverter converter = nullptr;          // installed by the core
    void* converter_context = nullptr;
    std::vector<af_ZoomTrack_Record> track_runs;      // the records the zoom-tracking step got
    af_ZoomTrack_Record track_answer{};               // what it decides
};
ZoomDouble& zoom();

}  // namespace af_zoom_double
