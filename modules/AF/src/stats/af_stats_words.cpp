// The words the per-frame steps set in the module: the vertical-FV weight and the optimisation
// flag.
#include "af_stats.h"

void Stats_SetStatGain(af_Stats_Data* s, int32_t gain) {
    if (s) s->stat_gain = gain;
}

void Stats_SetOptActive(af_Stats_Data* s) {
    if (s) s->opt_active = 1;
}
