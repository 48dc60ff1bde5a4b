// Recording doubles the AF core's tests link in place of the neutral bodies of modules not built
// yet: each records what the core handed it and answers what the test set.
#pragma once

#include <stdint.h>

#include <vector>

struct af_Main_Data;

namespace af_core_doubles {

// The states the history records as entered in frame `frame_number`, oldest first.
std::vector<int32_t> states_in(const af_Main_Data* main, int32_t frame_number);

// The modules the state machine queries: the answers they give, and what they were told.
struct ModulesDouble {
    // The statistics configuration calls.
    std::vector<int32_t> filters_set;
    std::vector<std::vector<int32_t>> hw_updates;  // {iso, x, y, w, h} of every rebuild
    int32_t opt_active_clears = 0, config_update_requests = 0;
};
ModulesDouble& modules();

}  // namespace af_core_doubles
