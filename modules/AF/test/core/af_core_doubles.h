// Recording doubles the AF core's tests link in place of the neutral bodies of modules not built
// yet: each records what the core handed it and answers what the test set.
#pragma once

#include <stdint.h>

#include <map>
#include <utility>
#include <vector>

#include "af_pointlight.h"

struct af_Main_Data;

namespace af_core_doubles {

// The states the history records as entered in frame `frame_number`, oldest first.
std::vector<int32_t> states_in(const af_Main_Data* main, int32_t frame_number);

// The modules the state machine queries: the answers they give, and what they were told.
struct ModulesDouble {
    std::vector<std::vector<int32_t>> stat_calls;  // {item, sub} of every statistics query
    int32_t stat_value = 0;
    std::map<std::pair<int32_t, int32_t>, uint64_t> stat_items;  // {item, sub}: answers other than stat_value
    int32_t pl_scnt_limit = 0;
    std::vector<int32_t> filters_set;
    std::vector<std::vector<int32_t>> hw_updates;  // {iso, x, y, w, h} of every rebuild
    int32_t pl_resets = 0;
    int32_t pl_divisor = 0;
    // Point light.
    int32_t pl_enabled = 0, pl_active = 0;
    std::vector<std::vector<int32_t>> pl_reset_stats;   // {a, b}
    std::vector<std::vector<int32_t>> pl_ranges;        // {min, max}
    std::vector<int32_t> pl_marks;                      // the prepare kinds marked
    int32_t pl_result_clears = 0;
    // The hybrid move's point-light feed: the frames handed over, the confidence answered, and
    // the {scene ISO, result} of every scene-word write.
    std::vector<af_PointLight_TrackFrame> pl_track_frames;
    int32_t pl_confidence = 0;
    std::vector<std::vector<int32_t>> pl_move_scenes;
    // Statistics.
    int32_t opt_active_clears = 0, config_update_requests = 0;
};
ModulesDouble& modules();

}  // namespace af_core_doubles
