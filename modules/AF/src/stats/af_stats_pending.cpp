// Stands in for the Stats module's frame record and debug words until their own code comes: no
// statistics parsed, debug words 0. Nothing may rely on these values; the module's issue replaces
// this file.
#include "af_stats.h"

void Stats_RunFrame(af_Stats_Data*, const af_Stats_FrameIn*, af_Stats_FrameOut* out) {
    if (!out) return;
    out->valid = 0;
    out->windows = 0;
}

int32_t Stats_GetDebugWord(const af_Stats_Data*) { return 0; }

void Stats_GetDebugWords(const af_Stats_Data*, int32_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = 0;
}
