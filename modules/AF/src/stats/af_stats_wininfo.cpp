// The 32-bin histograms of the statistics windows (a file of its own: test doubles of the window
// statistics leave the histograms real).
#include <string.h>

#include "af_stats.h"

void Stats_GetWinInfo(const af_Stats_Data* s, char code, int32_t out[32]) {
    if (!s || !out) return;
    const uint32_t* h = nullptr;
    switch (code) {
        case '#': h = s->hist32; break;
        case '$': h = s->spot_hist; break;
        case '%': h = s->pl_hist[0]; break;
        case '&': h = s->pl_hist[1]; break;
        case ':': h = s->full_hist[0]; break;
        case ';': h = s->full_hist[1]; break;
        default: return;
    }
    memcpy(out, h, 32 * sizeof(int32_t));
}
