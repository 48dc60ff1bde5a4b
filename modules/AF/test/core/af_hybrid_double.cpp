// The hybrid module's double (af_hybrid_double.h). It replaces these files of the module whole (the
// linker then takes none of them): af_hybrid_core.cpp, af_hybrid_records.cpp, af_hybrid_setup.cpp,
// af_hybrid_pdblocks.cpp, af_hybrid_track.cpp and af_hybrid_track_reset.cpp.
#include "af_hybrid_double.h"

#include "af_device.h"
#include "af_main.h"

namespace af_hybrid_double {

// The one instance is built on the first call and shared by all devices and tests of the process.
// Nothing here empties its vectors, so recorded calls add up until a test clears them.
Hybrid& hybrid() {
    static Hybrid h;
    return h;
}

// The module's answer is shared by all devices, but only the given device's record changes.
// Without a Main buffer just the answer is set.
void set_enabled(uint32_t device, int32_t on) {
    hybrid().enabled = on;
    if (af_Main_Data* main = af_Device(device).main) main->flow.hybrid_record.enabled = on;
}

}  // namespace af_hybrid_double

using af_hybrid_double::hybrid;

namespace {

// A kind outside 1 to 4 gives 0 and never indexes the array.
int32_t wait_of(int32_t roi_kind) { return roi_kind >= 1 && roi_kind <= 4 ? hybrid().wait_counts[roi_kind] : 0; }

void append(af_PdBlockAnswer* out, const af_PdWindow& w) {
    // A full answer drops further windows silently. Appending starts at the count the caller
    // passed in.
    if (out->count < AF_PD_WINDOW_MAX) out->windows[out->count++] = w;
}

}  // namespace

// hybrid/af_hybrid_core.cpp
int32_t Hybrid_CheckTypeLimit(const af_Hybrid_Data*, int32_t roi_kind, int32_t limit) {
    // The comparison is strict: a count of 5 passes limit 4 but not limit 5. The range test keeps
    // an unknown kind at 0 even for a negative limit.
    return roi_kind >= 1 && roi_kind <= 4 && wait_of(roi_kind) > limit ? 1 : 0;
}
int32_t Hybrid_IsTypeLimitZero(const af_Hybrid_Data*, int32_t roi_kind) {
    // wait_of also gives 0 for an unknown kind, so without the range test that kind would count as
    // zero.
    return roi_kind >= 1 && roi_kind <= 4 && wait_of(roi_kind) == 0 ? 1 : 0;
}

// hybrid/af_hybrid_records.cpp
void Hybrid_GetRecord(const af_Hybrid_Data*, af_Hybrid_Record* out) {
    *out = af_Hybrid_Record{};
    out->enabled = hybrid().enabled;
}
void Hybrid_RunSetup(af_Hybrid_Data*, const af_Hybrid_SetupIn* in, af_Hybrid_SetupWords* out) {
    hybrid().setup_inputs.push_back(*in);
    *out = hybrid().setup_words;
}
void Hybrid_RunSceneWords(af_Hybrid_Data*, const af_Hybrid_SceneIn* in, af_Hybrid_SceneOut* out) {
    hybrid().scene_inputs.push_back(*in);
    *out = hybrid().scene_answer;
}
void Hybrid_GetPrepareWords(const af_Hybrid_Data*, int32_t roi_kind, af_Hybrid_PrepareWords* out) {
    const af_hybrid_double::Hybrid& h = hybrid();
    *out = af_Hybrid_PrepareWords{};
    out->conf_threshold = h.conf_threshold;
    out->wait_max = h.wait_max;
    out->has_source = roi_kind >= 1 && roi_kind <= 4 ? 1 : 0;
    out->wait_count = wait_of(roi_kind);
    out->wait_cen = h.wait_counts[4];
    out->wait_ap = h.wait_counts[1];
    out->wait_fd = h.wait_counts[3];
}

// hybrid/af_hybrid_setup.cpp
void Hybrid_ResetOnTrigger(af_Hybrid_Data*) {}
void Hybrid_SetDafIOMode(af_Hybrid_Data*, int32_t, int32_t, int32_t) {}
void Hybrid_GetSetupWords(const af_Hybrid_Data*, af_Hybrid_SetupWords* out) { *out = hybrid().setup_words; }
void Hybrid_CheckLensMove(const af_Hybrid_Data*, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t, int32_t) {}

// hybrid/af_hybrid_pdblocks.cpp
void getPdBlocks_HybridAP(af_Hybrid_Data*, const uint8_t[124], int32_t, int32_t, const af_PdWindow* window,
                          af_PdBlockAnswer* out) {
    // Recorded before the append, so a request shows up even when the answer is full.
    hybrid().ap.push_back(*window);
    append(out, *window);
}
void getPdBlocks_HybridOT(af_Hybrid_Data*, const af_PdWindow* window, af_PdBlockAnswer* out) {
    hybrid().ot.push_back(*window);
    append(out, *window);
}
void getPdBlocks_Hybrid(af_Hybrid_Data*, int32_t roi_asked, int32_t, int32_t, const af_PdWindow* window,
                        af_PdBlockAnswer* out) {
    hybrid().centre.push_back(*window);
    hybrid().centre_roi_asked.push_back(roi_asked);
    // Unlike AP and OT, the window asked for is not echoed; an empty centre_answer appends
    // nothing.
    for (const af_PdWindow& w : hybrid().centre_answer) append(out, w);
}

// hybrid/af_hybrid_track.cpp
int32_t Hybrid_RunTracking(af_Hybrid_Data* data) {
    hybrid().track_inputs.push_back(data->track_in);
    data->track_out = hybrid().track_answer;
    // Must follow the copy, which overwrites the whole output; a threshold set in track_answer is
    // therefore replaced.
    data->track_out.conf_threshold = hybrid().conf_threshold;
    return 0;
}

// hybrid/af_hybrid_track_reset.cpp
void Hybrid_GetActiveThresholds(const af_Hybrid_Data*, int32_t* confidence_threshold, int32_t* wait_max) {
    *confidence_threshold = hybrid().conf_threshold;
    *wait_max = hybrid().wait_max;
}
void Hybrid_ResetTracking(af_Hybrid_Data*, int32_t frame_number, int32_t compensation) {
    // The braces make a two-element vector: frame 7 with compensation 2 is stored as {7, 2}.
    hybrid().tracking_resets.push_back({frame_number, compensation});
}
