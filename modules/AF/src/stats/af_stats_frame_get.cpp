// What the per-frame steps read of the frame's statistics: a focus value of a set with the
// module's weight, the scene-window count, the face windows' values and the spot window in image
// pixels.
#include "af_stats.h"

int64_t Stats_GetValue(const af_Stats_Data* s, int32_t type, int32_t set, int32_t index) {
    return Stats_GetValueOfSet(s, type, set, index);
}

int64_t Stats_GetFaceFv(const af_Stats_Data* s, int32_t set) { return Stats_GetCombinedValue(s, set); }

int32_t Stats_GetSceneWinNum(const af_Stats_Data* s) { return s ? s->scene_win_num : 0; }

void Stats_GetSpotWindow(const af_Stats_Data* s, af_Rect* out) {
    if (!out) return;
    *out = s ? af_Rect{s->spot_px[0], s->spot_px[1], s->spot_px[2], s->spot_px[3]} : af_Rect{};
}
