// What the core tests read of the state history: the states entered in one frame.
#pragma once

#include <stdint.h>

#include <vector>

#include "af_main.h"

namespace af_state_entries {

// The states the history records as entered in frame `frame_number`, oldest first.
inline std::vector<int32_t> states_in(const af_Main_Data* main, int32_t frame_number) {
    std::vector<int32_t> out;
    const af_MainStateHistory& h = main->history;
    for (int32_t k = 1; k <= kAfStateHistoryCount; ++k) {
        const af_StateHistoryEntry& e = h.entries[(h.index + k) % kAfStateHistoryCount];
        if (e.frame == frame_number) out.push_back(e.state);
    }
    return out;
}

}  // namespace af_state_entries
