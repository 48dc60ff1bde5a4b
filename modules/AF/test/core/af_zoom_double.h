// The zoom effect and zoom tracking as the AF core's tests see them: the zoom effect's frame
// interface (the CAF prepare frame, the contrast-search, hybrid and fine-search steps) and the
// prepare states' lens restarts, and the zoom-tracking step; each answers what the test set and
// records what the core handed it.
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
    std::vector<int32_t> lens_positions;              // the hybrid prepare states' restarts
    int32_t prepare_count = 0;                        // 0 first prepare frame, 2 the prepare window stands
    std::vector<af_ZoomEffect_CafPrepareIn> caf_prepares;  // what every CAF prepare frame handed over
    af_Rect prepare_window{};                         // what the prepare window answers
    std::vector<af_ZoomEffect_SearchIn> searches;     // what every contrast-search step handed over
    af_Rect search_window{};                          // the window a contrast-search step answers
    // Zoom tracking.
    std::vector<af_ZoomTrack_Record> track_runs;      // the records the zoom-tracking step got
    af_ZoomTrack_Record track_answer{};               // what it decides
};
ZoomDouble& zoom();

}  // namespace af_zoom_double
