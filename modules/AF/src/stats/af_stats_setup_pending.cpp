// Stands in for the statistics hardware's per-frame requests until the module's own code comes:
// an empty ISO list, no calibration, no PD window. Nothing may rely on these values; the module's
// issue replaces this file.
#include "af_stats.h"

bool Stats_GetIsoRange(const af_Stats_Data*, int32_t* first, int32_t* last) {
    *first = 0;
    *last = 0;
    return false;
}

void Stats_RunHwCalib(af_Stats_Data*, const int32_t[3], int32_t) {}

void Stats_GetPdWindow(const af_Stats_Data*, af_Rect* out) { *out = af_Rect{}; }
