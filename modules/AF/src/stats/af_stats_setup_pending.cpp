// Stands in for the statistics set-up and the per-frame requests until the module's own code
// comes: no windows laid out, an empty ISO list. Nothing may rely on these values; the module's
// issue replaces this file.
#include "af_stats.h"

int32_t stats_SetupAfoProcess(af_Stats_Data*, const af_AfoConfig*, const af_Stats_SetupInput*, int32_t pl_words[2]) {
    pl_words[0] = 0;
    pl_words[1] = 0;
    return 0;
}

void mf_my_checkAFO(af_Stats_Data*) {}

void Stats_SetFrameNumber(af_Stats_Data*, int32_t) {}

bool Stats_GetIsoRange(const af_Stats_Data*, int32_t* first, int32_t* last) {
    *first = 0;
    *last = 0;
    return false;
}

void Stats_RunHwCalib(af_Stats_Data*, const int32_t[3], int32_t) {}

void Stats_GetPdWindow(const af_Stats_Data*, af_Rect* out) { *out = af_Rect{}; }
