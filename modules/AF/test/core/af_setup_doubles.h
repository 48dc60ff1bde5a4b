// Recording doubles of the statistics set-up's module calls: what the core handed the statistics
// module (the hybrid module's are in af_hybrid_double.h).
#pragma once

#include <stdint.h>

#include <vector>

#include "af_frame_items.h"
#include "af_hybrid.h"
#include "af_stats.h"

namespace af_setup_doubles {

struct Calls {
    std::vector<af_Stats_SetupInput> setups;  // every stats_SetupAfoProcess input
    std::vector<af_AfoConfig> configs;
};
Calls& calls();

}  // namespace af_setup_doubles
