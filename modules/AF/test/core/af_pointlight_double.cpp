// The double of af_pointlight_double.h.
#include "af_pointlight_double.h"

namespace af_pointlight_double {

PointLight& pointlight() {
    static PointLight p;
    return p;
}

}  // namespace af_pointlight_double

using af_pointlight_double::pointlight;

int32_t PointLight_GetScntLimit(const af_PointLight_Data*) { return pointlight().scnt_limit; }
int32_t PointLight_GetTableDivisor(const af_PointLight_Data*) { return pointlight().divisor; }
int32_t PointLight_IsEnabled(const af_PointLight_Data*) { return pointlight().enabled; }
int32_t PointLight_IsActive(const af_PointLight_Data*) { return pointlight().active; }
void PointLight_GetWalkValues(const af_PointLight_Data*, af_PointLight_WalkValues* out) {
    if (out) *out = pointlight().walk;
}
int32_t PointLight_TrackConfidence(af_PointLight_Data*, const af_PointLight_TrackFrame* in) {
    pointlight().track_frames.push_back(*in);
    return pointlight().confidence;
}
void PointLight_SetMoveScene(af_PointLight_Data*, int32_t scene_iso, int32_t result) {
    pointlight().move_scenes.push_back({scene_iso, result});
}
void PointLight_ResetForRun(af_PointLight_Data*) { ++pointlight().resets; }
void PointLight_ResetStat(af_PointLight_Data*, int32_t a, int32_t b) { pointlight().reset_stats.push_back({a, b}); }
void PointLight_SetFocusRange(af_PointLight_Data*, int32_t min_pos, int32_t max_pos) {
    pointlight().ranges.push_back({min_pos, max_pos});
}
void PointLight_MarkPrepare(af_PointLight_Data*, int32_t kind) { pointlight().marks.push_back(kind); }
void PointLight_ClearResult(af_PointLight_Data*) { ++pointlight().result_clears; }
