// The Stats module's double for the core tests: the module's frame interface (the set-up, the
// frame's start and record, the frame's end) and the per-frame calls the core makes beside it
// (the filter and configuration requests, the optimisation flag, the histogram step, the weight).
// It answers what the test sets and records what the core handed over. Linked before the Stats
// library, it replaces the module's frame files whole.
#pragma once

#include <stdint.h>

#include <vector>

#include "af_stats.h"

namespace af_stats_double {

struct Stats {
    // What the module answers.
    af_Stats_FrameOut record{};  // every frame record, its filter the one in force below
    int32_t filter = 0;          // the filter type in force (Stats_SetFilter sets it)
    af_Stats_SetupOut setup{};   // the set-up's answer
    int32_t histogram[12] = {};  // the histogram step's results
    // What the core handed over.
    std::vector<af_Stats_FrameStart> starts;
    std::vector<af_Stats_FrameIn> frames;  // every Stats_RunFrame input
    std::vector<af_Stats_SetupInput> setups;
    std::vector<af_AfoConfig> configs;
    std::vector<af_Stats_FrameEndIn> ends;
    std::vector<int32_t> filters_set;
    std::vector<std::vector<int32_t>> hw_updates;  // {iso, x, y, w, h} of every rebuild
    std::vector<int32_t> opt_active;               // every value the flag was set to (1 set, 0 cleared)
    int32_t config_update_requests = 0;
    int32_t stat_gain = -1;
    int32_t fv_resets = 0, fv_clears = 0;
};
Stats& stats();

// The spot's focus value of every filter set, in the frame record.
void SetSpotFv(int64_t fv);

}  // namespace af_stats_double
