// Stands in for the Stats module until its own code comes, reporting it empty: no statistics parsed.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_stats.h"

void Stats_RunFrame(af_Stats_Data*, const af_Stats_FrameIn*, af_Stats_FrameOut* out) {
    if (!out) return;
    out->valid = 0;
    out->windows = 0;
}

int32_t Stats_InitHwConfigV2(af_Stats_Data*, const af_HwConfigRequest*, const af_HwConfig*, af_HwConfig*) { return 0; }

void Stats_InitHwConfig(af_Stats_Data*, const af_V1HwConfigIn*, af_V1HwConfigOut*) {}

int32_t Stats_GetDebugWord(const af_Stats_Data*) { return 0; }

void Stats_GetDebugWords(const af_Stats_Data*, int32_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = 0;
}

int64_t Stats_GetCurValue(const af_Stats_Data*, int32_t, int32_t) { return 0; }

int32_t Stats_GetConfigNumber(const af_Stats_Data*) { return 0; }
