// Stands in for the Stats module's per-frame getters until their own code comes: no scene
// windows, no values. Nothing may rely on these values; the module's issue replaces
// this file.
#include "af_stats.h"

int32_t Stats_GetSceneWinNum(const af_Stats_Data*) { return 0; }

int64_t Stats_GetValue(const af_Stats_Data*, int32_t, int32_t, int32_t) { return 0; }

void Stats_GetSpotWindow(const af_Stats_Data*, af_Rect* out) {
    if (out) *out = af_Rect{};
}

int64_t Stats_GetFaceFv(const af_Stats_Data*, int32_t) { return 0; }
