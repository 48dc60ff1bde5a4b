// The double of af_pointlight_double.h.
#include "af_pointlight_double.h"

namespace af_pointlight_double {

// The function-local static is built on the first call and lives until the program ends, so
// records and answers carry over from one test to the next unless a test assigns a fresh
// PointLight.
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
// The walk runs while the module is enabled (`enabled`); the rest is the walk record as set.
void PointLight_GetWalkValues(const af_PointLight_Data*, af_PointLight_WalkValues* out) {
    if (!out) return;
    *out = pointlight().walk;
    // This has to follow the copy: it overwrites whatever `walk.enabled` the test set, so
    // `enabled` alone decides.
    out->enabled = pointlight().enabled;
}
int32_t PointLight_TrackConfidence(af_PointLight_Data*, const af_PointLight_TrackFrame* in) {
    pointlight().track_frames.push_back(*in);
    return pointlight().confidence;
}
int32_t PointLight_EndMoveStep(af_PointLight_Data*, const af_PointLight_MoveScene* in) {
    pointlight().move_scenes.push_back({in->scene_iso, in->result});
    return pointlight().plfv_check;
}
int32_t PointLight_ResetForRun(af_PointLight_Data*) {
    ++pointlight().resets;
    return pointlight().divisor;
}
void PointLight_ResetStat(af_PointLight_Data*, int32_t a, int32_t b) { pointlight().reset_stats.push_back({a, b}); }
int32_t PointLight_StartRun(af_PointLight_Data*, const af_PointLight_RunRange* in) {
    pointlight().ranges.push_back({in->min_pos, in->max_pos});
    // The range is recorded even when the answer is 0, unlike in PointLight_Prepare, which records
    // nothing while disabled.
    return pointlight().enabled;
}
int32_t PointLight_Prepare(af_PointLight_Data*, const af_PointLight_PrepareIn* in) {
    af_pointlight_double::PointLight& p = pointlight();
    if (!p.enabled) return 0;
    // A reset asked here lands in the same list as PointLight_ResetStat, so a test reading
    // `reset_stats` sees both without telling them apart.
    if (in->reset) p.reset_stats.push_back({in->range.min_pos, in->range.max_pos});
    p.marks.push_back(in->kind);
    // The mark is already stored at this point: with `enabled` 1, `active` 0 and kind 2, `marks`
    // gains a 2, `result_clears` stays as it was and the answer is 0.
    if (!p.active) return 0;
    ++p.result_clears;
    return 1;
}
void PointLight_ClearResult(af_PointLight_Data*) { ++pointlight().result_clears; }
void PointLight_StartFineSearch(af_PointLight_Data*, const af_PointLight_RunRange* range, af_PointLight_FineStart* out) {
    pointlight().fine_starts.push_back(*range);
    *out = pointlight().fine_start;
}
int32_t PointLight_PermitFineSearch(af_PointLight_Data*, const af_PointLight_FinePermitIn* in) {
    pointlight().fine_permits.push_back(*in);
    // The request is recorded either way, but a nonzero `fine_plfv` reaches the core only if
    // `check_plfv` is set.
    return in->check_plfv ? pointlight().fine_plfv : 0;
}
void PointLight_FineStep(af_PointLight_Data*, const af_PointLight_FineStepIn* in, af_PointLight_FineStepOut* out) {
    pointlight().fine_steps.push_back(*in);
    *out = pointlight().fine_step;
    // With `searched` 0 and a `table_step` of 12 the core gets 12, whatever step the test put in
    // `fine_step`.
    if (!out->searched) out->step = in->table_step;
}
void PointLight_FeedStep(af_PointLight_Data*, const af_PointLight_FeedIn* in, af_PointLight_FeedOut* out) {
    pointlight().feeds.push_back(*in);
    *out = pointlight().feed;
}
void PointLight_EndScan(af_PointLight_Data*, const af_PointLight_ScanEndIn* in, af_PointLight_ScanEnd* out) {
    pointlight().scan_ends.push_back(*in);
    *out = pointlight().scan_end;
}
