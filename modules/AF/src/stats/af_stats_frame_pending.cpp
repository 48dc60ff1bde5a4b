// Stands in for the Stats module's per-frame operations until its own code comes: no scene
// windows, no values, no histogram. Nothing may rely on these values; the module's issue replaces
// this file.
#include "af_stats.h"

void Stats_SetStatGain(af_Stats_Data*, int32_t) {}

void Stats_SetOptActive(af_Stats_Data*) {}

int32_t Stats_GetSceneWinNum(const af_Stats_Data*) { return 0; }

int64_t Stats_GetValue(const af_Stats_Data*, int32_t, int32_t, int32_t) { return 0; }

int32_t Stats_GetHistogram(af_Stats_Data*, int32_t out[12]) {
    for (int32_t i = 0; i < 12; ++i) out[i] = 0;
    return 0;
}

void Stats_ResetFVHistory(af_Stats_Data*) {}

void Stats_ClearFVHistory(af_Stats_Data*) {}

void Stats_GetSpotWindow(const af_Stats_Data*, af_Rect* out) {
    if (out) *out = af_Rect{};
}

int64_t Stats_GetFaceFv(const af_Stats_Data*, int32_t) { return 0; }
