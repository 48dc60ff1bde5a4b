// Stands in for the Stats module's frame bodies in the search's closed loop (linked before the
// Stats library, so it replaces the members that hold these functions whole).
#include "af_stats.h"
#include "af_stats_fv_double.h"

namespace af_stats_fv_double {
int64_t g_fv = 0;
int32_t g_config = 0;
af_Stats_FrameWindow g_window = {};
}  // namespace af_stats_fv_double

using af_stats_fv_double::g_config;
using af_stats_fv_double::g_fv;

void Stats_RunFrame(af_Stats_Data*, const af_Stats_FrameIn*, af_Stats_FrameOut* out) {
    if (!out) return;
    *out = af_Stats_FrameOut{};
    out->window = af_stats_fv_double::g_window;
    // The spot's FV of every set, as the getters below give it.
    out->fv = g_fv;
    for (int64_t& v : out->fine.fv_spot.set) v = g_fv;
}
int32_t Stats_InitHwConfigV2(af_Stats_Data*, const af_HwConfigRequest*, const af_HwConfig*, af_HwConfig*) { return 0; }
void Stats_InitHwConfig(af_Stats_Data*, const af_V1HwConfigIn*, af_V1HwConfigOut*) {}
int32_t Stats_GetDebugWord(const af_Stats_Data*) { return 0; }
void Stats_GetDebugWords(const af_Stats_Data*, int32_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = 0;
}
int64_t Stats_GetCurValue(const af_Stats_Data*, int32_t type, int32_t index) {
    return type == 1 && index == 0 ? g_fv : 0;
}
int32_t Stats_GetConfigNumber(const af_Stats_Data*) { return g_config; }

void Stats_SetStatGain(af_Stats_Data*, int32_t) {}
void Stats_SetOptActive(af_Stats_Data*) {}
int32_t Stats_GetSceneWinNum(const af_Stats_Data*) { return 0; }
int64_t Stats_GetValue(const af_Stats_Data*, int32_t type, int32_t, int32_t index) {
    return type == 1 && index == 0 ? g_fv : 0;
}
int32_t Stats_GetHistogram(af_Stats_Data*, int32_t out[12]) {
    for (int32_t i = 0; i < 12; ++i) out[i] = 0;
    return 0;
}
void Stats_ResetFVHistory(af_Stats_Data*) {}
void Stats_ClearFVHistory(af_Stats_Data*) {}
void Stats_ResetHistHistory(af_Stats_Data*) {}
void Stats_ClearHistHistory(af_Stats_Data*) {}
void Stats_GetSpotWindow(const af_Stats_Data*, af_Rect* out) {
    if (out) *out = af_Rect{};
}
int64_t Stats_GetFaceFv(const af_Stats_Data*, int32_t) { return 0; }
uint64_t Stats_GetWinStat(const af_Stats_Data*, int32_t, int32_t) { return 0; }
void Stats_GetWinInfo(const af_Stats_Data*, char, int32_t out[32]) {
    for (int32_t k = 0; k < 32; ++k) out[k] = 0;
}
