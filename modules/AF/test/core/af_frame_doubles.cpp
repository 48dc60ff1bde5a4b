// The recording doubles of the per-frame steps' tests. Each group below replaces one neutral
// file of a module whole (the linker then takes none of that file).
#include "af_frame_doubles.h"

#include "af_fdaf.h"
#include "af_stats.h"

namespace af_frame_doubles {

Modules& modules() {
    static Modules m;
    return m;
}

}  // namespace af_frame_doubles

using af_frame_doubles::modules;

// stats/af_stats_winstat.cpp
uint64_t Stats_GetWinStat(const af_Stats_Data*, int32_t item, int32_t index) {
    modules().stat_calls.push_back({item, index});
    return static_cast<uint64_t>(item * 1000 + index);
}
// The window information shares the window statistics' file: no histogram.
void Stats_GetWinInfo(const af_Stats_Data*, char, int32_t out[32]) {
    for (int32_t k = 0; k < 32; ++k) out[k] = 0;
}
void Stats_SetFilter(af_Stats_Data*, int32_t) {}
void Stats_UpdateHwConfig(af_Stats_Data*, int32_t iso, const af_Rect* area, int32_t, af_HwConfig*, int32_t*) {
    modules().hw_updates.push_back({iso, area->x, area->y, area->w, area->h});
}
void Stats_ClearOptActive(af_Stats_Data*) { modules().opt_active.push_back(0); }
void Stats_RequestConfigUpdate(af_Stats_Data*) {}

// stats/af_stats_frame.cpp
void Stats_SetStatGain(af_Stats_Data*, int32_t gain) { modules().stat_gain = gain; }
void Stats_SetOptActive(af_Stats_Data*) { modules().opt_active.push_back(1); }
int32_t Stats_GetSceneWinNum(const af_Stats_Data*) { return modules().scene_win_num; }
int64_t Stats_GetValue(const af_Stats_Data*, int32_t type, int32_t set, int32_t index) {
    return type * 100000 + set * 1000 + index;
}
int32_t Stats_GetHistogram(af_Stats_Data*, int32_t out[12]) {
    for (int32_t i = 0; i < 12; ++i) out[i] = modules().histogram[i];
    return 0;
}
void Stats_ResetFVHistory(af_Stats_Data*) { ++modules().fv_resets; }
void Stats_ClearFVHistory(af_Stats_Data*) { ++modules().fv_clears; }
void Stats_ResetHistHistory(af_Stats_Data*) {}
void Stats_ClearHistHistory(af_Stats_Data*) {}
void Stats_GetSpotWindow(const af_Stats_Data*, af_Rect* out) { *out = modules().spot; }
int64_t Stats_GetFaceFv(const af_Stats_Data*, int32_t set) { return modules().face_fvs[set]; }

// stats/af_stats_frame.cpp: the frame record carries the scene windows' and face windows' values
// as the getters above answer them.
void Stats_RunFrame(af_Stats_Data*, const af_Stats_FrameIn*, af_Stats_FrameOut* out) {
    if (!out) return;
    *out = af_Stats_FrameOut{};
    af_Stats_FrameScene& sc = out->scene;
    sc.count = modules().scene_win_num;
    for (int32_t k = 0; k < kStatsSceneMax; ++k) {
        sc.fv[k] = Stats_GetValue(nullptr, 7, 1, k);
        sc.g[k] = static_cast<uint64_t>(45000 + k);
        sc.r[k] = static_cast<uint64_t>(46000 + k);
        sc.b[k] = static_cast<uint64_t>(47000 + k);
    }
    sc.sat_ratio = 8000;
    out->items.scene_sat = 7000;
    for (int32_t k = 0; k < 4; ++k) out->face_fv[k] = modules().face_fvs[k];
}
int32_t Stats_GetDebugWord(const af_Stats_Data* s) { return s ? s->frame_number : 0; }
void Stats_GetDebugWords(const af_Stats_Data*, int32_t out[4]) {
    for (int32_t i = 0; i < 4; ++i) out[i] = 0;
}


