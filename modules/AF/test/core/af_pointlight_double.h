// The PointLight module's double for the core tests: what the states and the point-light walk ask
// of the module and set in it (the scan values of the walk, the hybrid move's confidence, its
// scene decision and PLFV check, the run's starts, resets and marks, the hybrid fine search's
// start, permission and steps, the contrast search's feed and end). It answers what the test sets
// and records what the core handed over. Linked before the PointLight library, it replaces the
// module's state-facing file (af_pointlight_core) whole.
#pragma once

#include <stdint.h>

#include <vector>

#include "af_pointlight.h"

namespace af_pointlight_double {

struct PointLight {
    // What the module answers.
    int32_t scnt_limit = 0;
    int32_t divisor = 0;
    int32_t enabled = 0, active = 0;
    int32_t confidence = 0;               // the hybrid move's confidence
    int32_t plfv_check = 0;               // the move step's PLFV check
    af_PointLight_WalkValues walk{};      // the scan values of the point-light walk
    af_PointLight_FineStart fine_start{};  // the fine search's start words
    int32_t fine_plfv = 0;                 // the fine search's PLFV check, when asked
    // The fine-search step's answer; unless `searched`, its step is the table interval handed in.
    af_PointLight_FineStepOut fine_step{100, 0, 0, 0, 0, 0, 0};
    af_PointLight_FeedOut feed{};          // the contrast search's feed to the walk
    af_PointLight_ScanEnd scan_end{};      // the walk's search end
    // What the core handed over.
    std::vector<af_PointLight_TrackFrame> track_frames;
    std::vector<std::vector<int32_t>> move_scenes;  // {scene ISO, result}
    int32_t resets = 0;
    std::vector<std::vector<int32_t>> reset_stats;  // {a, b}
    std::vector<std::vector<int32_t>> ranges;       // {min, max} of each run started
    std::vector<int32_t> marks;                     // the prepare kinds marked
    int32_t result_clears = 0;
    std::vector<af_PointLight_RunRange> fine_starts;
    std::vector<af_PointLight_FinePermitIn> fine_permits;
    std::vector<af_PointLight_FineStepIn> fine_steps;
    std::vector<af_PointLight_FeedIn> feeds;
    std::vector<af_PointLight_ScanEndIn> scan_ends;
};
PointLight& pointlight();

}  // namespace af_pointlight_double
