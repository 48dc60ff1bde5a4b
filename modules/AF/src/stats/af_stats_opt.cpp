// The end of the statistics optimisation: FV sums and histograms are accumulated again from the
// next bank on.
#include "af_stats.h"

void Stats_ClearOptActive(af_Stats_Data* s) {
    if (s) s->opt_active = 0;
}
