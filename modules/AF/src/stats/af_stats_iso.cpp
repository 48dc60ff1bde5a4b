// The first and last ISO level of the statistics tuning, which the core holds the hardware's ISO
// to.
#include "af_stats.h"

bool Stats_GetIsoRange(const af_Stats_Data* s, int32_t* first, int32_t* last) {
    *first = 0;
    *last = 0;
    const af_hwthres_View* t = s ? s->hw.hwthres : nullptr;
    if (!t || t->iso_num < 1) return false;
    const int32_t n = t->iso_num < 8 ? t->iso_num : 8;
    *first = t->iso[0];
    *last = t->iso[n - 1];
    return true;
}
