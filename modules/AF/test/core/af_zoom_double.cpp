// The zoom double of the AF core's tests (linked before the zoom library, so it replaces the zoom
// effect's frame file and the zoom-tracking step whole).
#include "af_zoom_double.h"

namespace af_zoom_double {

// One instance serves the whole test program, so the answers and recorded calls carry over between
// tests until a test resets them.
ZoomDouble& zoom() {
    static ZoomDouble d;
    return d;
}

}  // namespace af_zoom_double

using af_zoom_double::zoom;

// zoom/af_zoomeffect_core.cpp
int32_t ZoomEffect_IsEnabled(const af_ZoomEffect_Data*, int32_t roi_sel) {
    return roi_sel == zoom().enabled_roi ? 1 : 0;
}
void ZoomEffect_SetLensPos(af_ZoomEffect_Data*, int32_t lens_pos) { zoom().lens_positions.push_back(lens_pos); }
void ZoomEffect_SetPrepareCount(af_ZoomEffect_Data*, int32_t count) { zoom().prepare_count = count; }
void ZoomEffect_RunCafPrepare(af_ZoomEffect_Data*, const af_ZoomEffect_CafPrepareIn* in, af_ZoomEffect_CafPrepareOut* out) {
    zoom().caf_prepares.push_back(*in);
    *out = {};
    out->enabled = in->roi_sel == zoom().enabled_roi ? 1 : 0;
    if (out->enabled) {
        out->window = zoom().prepare_window;
        // Read before the increment below: a count of 0 marks the first frame, the next frame sees
        // 1.
        out->first_frame = zoom().prepare_count == 0 ? 1 : 0;
    }
    // Counts disabled frames too, so two prepares from 0 reach the 2 that ZoomEffect_RunSearch
    // checks.
    ++zoom().prepare_count;
}
void ZoomEffect_RunSearch(af_ZoomEffect_Data*, const af_ZoomEffect_SearchIn* in, af_ZoomEffect_SearchOut* out) {
    zoom().searches.push_back(*in);
    *out = {};
    // Exactly 2 leaves the answer zeroed; any other count, 3 included, answers search_window.
    if (zoom().prepare_count != 2) {
        out->has_window = 1;
        out->enabled = in->roi_sel == zoom().enabled_roi ? 1 : 0;
        out->window = zoom().search_window;
    }
    // Cleared last, so only the first search after two prepares goes without a window.
    zoom().prepare_count = 0;
}
void ZoomEffect_RunStep(af_ZoomEffect_Data*, const af_ZoomEffect_FrameIn* in, af_ZoomEffect_FrameOut* out) {
    zoom().steps.push_back(*in);
    // Only these two fields are written; the window is filled even when enabled is 0.
    out->enabled = in->roi_sel == zoom().enabled_roi ? 1 : 0;
    out->window = zoom().step_window;
}

// zoom/af_zoomtrack_core.cpp
void ZoomTrack_Run(af_ZoomTrack_Data*, af_ZoomTrack_Record* record) {
    // Copied before the answer overwrites the record, so tests see what the core passed in.
    zoom().track_runs.push_back(*record);
    const af_ZoomTrack_Record& a = zoom().track_answer;
    record->mov_state = a.mov_state;
    record->expected_zoom = a.expected_zoom;
    record->expected_focus = a.expected_focus;
    record->zoom_speed = a.zoom_speed;
    record->focus_speed = a.focus_speed;
}
