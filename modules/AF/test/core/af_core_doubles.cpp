// The recording doubles of the AF core's tests.
#include "af_core_doubles.h"

#include "af_main.h"
#include "af_stats.h"

namespace af_core_doubles {

std::vector<int32_t> states_in(const af_Main_Data* main, int32_t frame_number) {
    std::vector<int32_t> out;
    const af_MainStateHistory& h = main->history;
    for (int32_t k = 1; k <= kAfStateHistoryCount; ++k) {
        // Starting one past h.index and ending on h.index itself visits each slot once, wrapping
        // at the end; this is oldest first as long as h.index marks the newest entry.
        const af_StateHistoryEntry& e = h.entries[(h.index + k) % kAfStateHistoryCount];
        if (e.frame == frame_number) out.push_back(e.state);
    }
    return out;
}

ModulesDouble& modules() {
    // One instance serves the whole test program, so records carry over between tests until a test
    // clears them.
    static ModulesDouble d;
    return d;
}

}  // namespace af_core_doubles

using af_core_doubles::modules;

void Stats_SetFilter(af_Stats_Data*, int32_t filter) { modules().filters_set.push_back(filter); }

void Stats_UpdateHwConfig(af_Stats_Data*, int32_t iso, const af_Rect* area, int32_t, af_HwConfig*, int32_t*) {
    // Reads area without a null check, and leaves the hardware config and region copy outputs
    // untouched.
    modules().hw_updates.push_back({iso, area->x, area->y, area->w, area->h});
}

void Stats_SetFilterAndUpdate(af_Stats_Data* data, int32_t filter, int32_t iso, const af_Rect* area, int32_t sgg,
                              af_HwConfig* out, int32_t* region_copy) {
    // Going through the two doubles leaves one entry in each list, just as separate calls would.
    Stats_SetFilter(data, filter);
    Stats_UpdateHwConfig(data, iso, area, sgg, out, region_copy);
}

void Stats_ClearOptActive(af_Stats_Data*) { ++modules().opt_active_clears; }

void Stats_RequestConfigUpdate(af_Stats_Data*) { ++modules().config_update_requests; }
