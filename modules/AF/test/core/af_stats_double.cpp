// The double of af_stats_double.h. It replaces the Stats module's frame files whole: the frame
// steps and what the steps read and set (af_stats_frame), the set-up (af_stats_setup), the
// configuration requests (af_stats_hwupdate), the histogram step (af_stats_history) and the
// current value (af_stats_cur).
#include "af_stats_double.h"

namespace af_stats_double {

// The static is built on the first call and then shared by the whole test process, so recorded
// lists and counters carry over from test to test until something clears them.
Stats& stats() {
    static Stats s;
    return s;
}

// Writes the plain value and the entry of every filter set alike, so the result read back does not
// depend on which filter is in force.
void SetSpotFv(int64_t fv) {
    stats().record.fv = fv;
    for (int64_t& v : stats().record.fine.fv_spot.set) v = fv;
}

}  // namespace af_stats_double

using af_stats_double::stats;

namespace {

void answer(af_Stats_FrameOut* out) {
    *out = stats().record;
    // Must follow the whole-record copy, which would otherwise overwrite it: after Stats_SetFilter
    // with 2, the answer carries 2 even if the stored record still says 0.
    out->filter = stats().filter;
}

}  // namespace

// The frame steps.
void Stats_StartFrame(af_Stats_Data*, const af_Stats_FrameStart* in, af_Stats_FrameOut* out) {
    // Kept as a copy, so a test can inspect the input after the call; a null input records nothing
    // but the answer is still given.
    if (in) stats().starts.push_back(*in);
    if (out) answer(out);
}
void Stats_RunFrame(af_Stats_Data*, const af_Stats_FrameIn* in, af_Stats_FrameOut* out) {
    if (in) stats().frames.push_back(*in);
    if (out) answer(out);
}
void Stats_EndFrame(af_Stats_Data*, const af_Stats_FrameEndIn* in, af_HwConfig*, af_Stats_FrameEndOut* out) {
    if (in) stats().ends.push_back(*in);
    // Only the filter is written; the other fields keep what the caller had in them.
    if (out) out->filter = stats().filter;
}
void Stats_RunSetup(af_Stats_Data*, const af_AfoConfig* config, const af_Stats_SetupInput* in,
                    af_Stats_SetupOut* out) {
    // Input and configuration are recorded independently, so a call with one of them null leaves
    // the two lists out of step by index.
    if (in) stats().setups.push_back(*in);
    if (config) stats().configs.push_back(*config);
    if (out) *out = stats().setup;
}

// What the steps read of the frame and set in the module.
int32_t Stats_GetDebugWord(const af_Stats_Data*) { return stats().record.debug_word; }
void Stats_GetDebugWords(const af_Stats_Data*, int32_t out[4]) {
    for (int32_t i = 0; i < 4; ++i) out[i] = stats().record.debug_words[i];
}
int64_t Stats_GetValue(const af_Stats_Data*, int32_t, int32_t, int32_t) { return 0; }
// The mask keeps the index within 0..3: set 5 reads entry 1.
int64_t Stats_GetFaceFv(const af_Stats_Data*, int32_t set) { return stats().record.face_fv[set & 3]; }
int32_t Stats_GetSceneWinNum(const af_Stats_Data*) { return stats().record.scene.count; }
void Stats_GetSpotWindow(const af_Stats_Data*, af_Rect* out) { *out = stats().record.spot_window; }
void Stats_SetStatGain(af_Stats_Data*, int32_t gain) { stats().stat_gain = gain; }
void Stats_SetOptActive(af_Stats_Data*) { stats().opt_active.push_back(1); }
// Goes through the filter in force, so with differing values per set the answer changes after
// Stats_SetFilter.
int64_t Stats_GetCurValue(const af_Stats_Data*, int32_t type, int32_t index) {
    return type == 1 && index == 0 ? af_Stats_FvOfSet(stats().record.fine.fv_spot, stats().filter) : 0;
}
int32_t Stats_GetConfigNumber(const af_Stats_Data*) { return stats().record.config_number; }

// The set-up's parts the core does not call.
int32_t stats_SetupAfoProcess(af_Stats_Data*, const af_AfoConfig*) { return 0; }
void Stats_SetFrameNumber(af_Stats_Data*, int32_t) {}
bool Stats_GetIsoRange(const af_Stats_Data*, int32_t* first, int32_t* last) {
    *first = stats().record.iso_range[0];
    *last = stats().record.iso_range[1];
    // Both bounds are written even when the answer is false.
    return stats().record.iso_range_valid != 0;
}
void Stats_GetPdWindow(const af_Stats_Data*, af_Rect* out) { *out = stats().record.spot_window; }

// The configuration requests.
void Stats_SetFilter(af_Stats_Data*, int32_t filter) {
    // Repeated requests for the same filter are logged too, so a test can count calls.
    stats().filters_set.push_back(filter);
    stats().filter = filter;
}
void Stats_UpdateHwConfig(af_Stats_Data*, int32_t iso, const af_Rect* area, int32_t, af_HwConfig*, int32_t*) {
    stats().hw_updates.push_back({iso, area->x, area->y, area->w, area->h});
}
// Runs through the two doubles above, so one call leaves an entry in both filters_set and
// hw_updates.
void Stats_SetFilterAndUpdate(af_Stats_Data* data, int32_t filter, int32_t iso, const af_Rect* area, int32_t sgg,
                              af_HwConfig* out, int32_t* region_copy) {
    Stats_SetFilter(data, filter);
    Stats_UpdateHwConfig(data, iso, area, sgg, out, region_copy);
}
void Stats_ClearOptActive(af_Stats_Data*) { stats().opt_active.push_back(0); }
void Stats_RequestConfigUpdate(af_Stats_Data*) { ++stats().config_update_requests; }

// The histogram step.
int32_t calHistogramData(af_Stats_Data*) { return 0; }
int32_t Stats_GetHistogram(af_Stats_Data*, int32_t out[12]) {
    for (int32_t i = 0; i < 12; ++i) out[i] = stats().histogram[i];
    return 0;
}
void Stats_ResetFVHistory(af_Stats_Data*) { ++stats().fv_resets; }
void Stats_ClearFVHistory(af_Stats_Data*) { ++stats().fv_clears; }
int32_t Stats_RunHistogramStep(af_Stats_Data* data, const af_Stats_HistoryRequests* requests, int32_t out[12]) {
    // The two requests are independent: with both set, each counter rises by one, and the
    // histogram returned stays the one the test set.
    if (requests->reset != 0) Stats_ResetFVHistory(data);
    if (requests->clear != 0) Stats_ClearFVHistory(data);
    return Stats_GetHistogram(data, out);
}
void Stats_ResetHistHistory(af_Stats_Data*) {}
void Stats_ClearHistHistory(af_Stats_Data*) {}
