// Recording doubles the per-frame steps' tests link in place of the neutral bodies of the modules
// not built yet: each answers what the test set and records what the core handed it.
#pragma once

#include <stdint.h>

#include <vector>

#include "af_hybrid.h"
#include "af_table.h"

namespace af_frame_doubles {

struct Modules {
    // Stats.
    int32_t scene_win_num = 0;
    std::vector<std::vector<int32_t>> stat_calls;    // {item, index} of every window statistic
    std::vector<int32_t> opt_active;                 // every value the flag was set to
    int32_t stat_gain = -1;
    int32_t histogram[12] = {};
    int32_t fv_resets = 0, fv_clears = 0;
    std::vector<std::vector<int32_t>> hw_updates;     // {iso, x, y, w, h}
    af_Rect spot{};
    int64_t face_fvs[4] = {};
};
Modules& modules();

}  // namespace af_frame_doubles
