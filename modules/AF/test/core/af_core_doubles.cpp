// The recording doubles of the AF core's tests.
#include "af_core_doubles.h"

#include "af_fdaf.h"
#include "af_hybrid.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_stats.h"
#include "af_table.h"

namespace af_core_doubles {

std::vector<int32_t> states_in(const af_Main_Data* main, int32_t frame_number) {
    std::vector<int32_t> out;
    const af_MainStateHistory& h = main->history;
    for (int32_t k = 1; k <= kAfStateHistoryCount; ++k) {
        const af_StateHistoryEntry& e = h.entries[(h.index + k) % kAfStateHistoryCount];
        if (e.frame == frame_number) out.push_back(e.state);
    }
    return out;
}

ModulesDouble& modules() {
    static ModulesDouble d;
    return d;
}

}  // namespace af_core_doubles

using af_core_doubles::modules;


uint64_t Stats_GetWinStat(const af_Stats_Data*, int32_t item, int32_t sub) {
    modules().stat_calls.push_back({item, sub});
    const auto it = modules().stat_items.find({item, sub});
    return it != modules().stat_items.end() ? it->second : static_cast<uint64_t>(modules().stat_value);
}
// The window information shares the window statistics' file: no histogram.
void Stats_GetWinInfo(const af_Stats_Data*, char, int32_t out[32]) {
    for (int32_t k = 0; k < 32; ++k) out[k] = 0;
}

int32_t PointLight_GetScntLimit(const af_PointLight_Data*) { return modules().pl_scnt_limit; }

int32_t PointLight_TrackConfidence(af_PointLight_Data*, const af_PointLight_TrackFrame* in) {
    modules().pl_track_frames.push_back(*in);
    return modules().pl_confidence;
}

void PointLight_SetMoveScene(af_PointLight_Data*, int32_t scene_iso, int32_t result) {
    modules().pl_move_scenes.push_back({scene_iso, result});
}

void Stats_SetFilter(af_Stats_Data*, int32_t filter) { modules().filters_set.push_back(filter); }

void Stats_UpdateHwConfig(af_Stats_Data*, int32_t iso, const af_Rect* area, int32_t, af_HwConfig*, int32_t*) {
    modules().hw_updates.push_back({iso, area->x, area->y, area->w, area->h});
}

void PointLight_ResetForRun(af_PointLight_Data*) { ++modules().pl_resets; }

int32_t PointLight_GetTableDivisor(const af_PointLight_Data*) { return modules().pl_divisor; }


int32_t PointLight_IsEnabled(const af_PointLight_Data*) { return modules().pl_enabled; }

int32_t PointLight_IsActive(const af_PointLight_Data*) { return modules().pl_active; }

void PointLight_ResetStat(af_PointLight_Data*, int32_t a, int32_t b) { modules().pl_reset_stats.push_back({a, b}); }

void PointLight_SetFocusRange(af_PointLight_Data*, int32_t min_pos, int32_t max_pos) {
    modules().pl_ranges.push_back({min_pos, max_pos});
}

void PointLight_MarkPrepare(af_PointLight_Data*, int32_t kind) { modules().pl_marks.push_back(kind); }

void PointLight_ClearResult(af_PointLight_Data*) { ++modules().pl_result_clears; }

void Stats_ClearOptActive(af_Stats_Data*) { ++modules().opt_active_clears; }

void Stats_RequestConfigUpdate(af_Stats_Data*) { ++modules().config_update_requests; }


