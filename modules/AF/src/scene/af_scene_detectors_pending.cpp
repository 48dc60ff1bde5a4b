// Stands in for the scene-change detectors of phase detection and the laser until their own code
// comes: each reports no change and a stable scene. Nothing may rely on these values;
// the detectors' issue replaces this file.
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

void quiet(af_Scene_Data* d, int32_t bit) {
    d->chg[bit] = 0;
    d->stb[bit] = 1;
}

}  // namespace

void scd_detectPD(af_Scene_Data* d) {
    quiet(d, kScdBitPd);
    d->chg[kScdBitPdTarget] = 0;
    d->pd_target_fixed = 0;
}
void scd_detectLD(af_Scene_Data* d) { quiet(d, kScdBitLd); }
