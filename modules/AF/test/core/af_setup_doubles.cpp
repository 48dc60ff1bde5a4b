// The recording doubles of af_setup_doubles.h. Each group replaces one neutral file of a module
// whole (the linker then takes none of that file).
#include "af_setup_doubles.h"

namespace af_setup_doubles {

// The one record is built on the first call and lives until the process ends. Nothing here empties
// it, so recorded windows pile up across tests until a test assigns a fresh Calls.
Calls& calls() {
    static Calls c;
    return c;
}

}  // namespace af_setup_doubles

using af_setup_doubles::calls;

namespace {

// Adds after the windows already counted in the answer, so count must be valid on entry; once
// AF_PD_WINDOW_MAX are held, further windows are dropped silently.
void append(af_PdBlockAnswer* out, const af_PdWindow& w) {
    if (out->count < AF_PD_WINDOW_MAX) out->windows[out->count++] = w;
}

}  // namespace

// hybrid/af_hybrid_setup.cpp
void Hybrid_ResetOnTrigger(af_Hybrid_Data*) {}
void Hybrid_SetDafIOMode(af_Hybrid_Data*, int32_t, int32_t, int32_t) {}
void Hybrid_GetSetupWords(const af_Hybrid_Data*, af_Hybrid_SetupWords* out) { *out = calls().setup_words; }
void getPdBlocks_HybridAP(af_Hybrid_Data*, const uint8_t[124], int32_t, int32_t, const af_PdWindow* window,
                          af_PdBlockAnswer* out) {
    calls().ap.push_back(*window);
    append(out, *window);
}
void getPdBlocks_HybridOT(af_Hybrid_Data*, const af_PdWindow* window, af_PdBlockAnswer* out) {
    calls().ot.push_back(*window);
    append(out, *window);
}
// Unlike the AP and OT doubles, which echo the window asked for, this answers with the prepared
// centre_answer; when that is empty, the answer stays as the caller passed it.
void getPdBlocks_Hybrid(af_Hybrid_Data*, int32_t roi_asked, int32_t, int32_t, const af_PdWindow* window,
                        af_PdBlockAnswer* out) {
    calls().centre.push_back(*window);
    // Pushed together with the window, so the same index in both lists is the same call.
    calls().centre_roi_asked.push_back(roi_asked);
    for (const af_PdWindow& w : calls().centre_answer) append(out, w);
}
void Hybrid_CheckLensMove(const af_Hybrid_Data*, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t, int32_t) {}
