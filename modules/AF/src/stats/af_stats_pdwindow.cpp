// The statistics' phase-detection window for the depth map and the debug information.
#include "af_stats.h"

// The module keeps no window of the PD library's: the spot in image pixels stands for it, as the
// window the PD search and the contrast search share (the AF area's window of the last set-up).
void Stats_GetPdWindow(const af_Stats_Data* s, af_Rect* out) {
    if (!out) return;
    *out = s ? af_Rect{s->spot_px[0], s->spot_px[1], s->spot_px[2], s->spot_px[3]} : af_Rect{};
}
