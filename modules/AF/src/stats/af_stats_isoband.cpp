// The hardware configuration in use as the hybrid state checks it: the ISO band of the threshold
// tuning, the ISO the configuration was built for and its number (the configuration is rebuilt
// when the frame's ISO leaves the band it was built in, then awaited by its number).
#include "af_stats.h"

int32_t Stats_GetIsoBand(const af_Stats_Data* s, int32_t iso) {
    const af_hwthres_View* t = s ? s->hw.hwthres : nullptr;
    if (!t) return -1;
    // The band is only defined over the eight limits; a shorter tuned list leaves the rest 0,
    // which no ISO falls between.
    for (int32_t k = 0; k + 1 < kStatsIsoLimits; ++k) {
        if (t->iso[k] <= iso && iso < t->iso[k + 1]) return k;
    }
    return -1;
}

int32_t Stats_GetHwIso(const af_Stats_Data* s) { return s ? s->hw.last_iso : 0; }

int32_t Stats_GetHwConfigNumber(const af_Stats_Data* s) { return s ? s->hw.config_number : 0; }
