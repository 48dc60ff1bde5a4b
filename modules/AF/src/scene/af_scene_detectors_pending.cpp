// Stands in for the phase-detection scene-change detector until its own code comes: no change and
// a stable scene, no target change or fixed target. Nothing may rely on these values; the
// detectors' issue replaces this file.
#include "af_scene.h"
#include "af_scene_parts.h"

void scd_detectPD(af_Scene_Data* d) {
    d->chg[kScdBitPd] = 0;
    d->stb[kScdBitPd] = 1;
    d->chg[kScdBitPdTarget] = 0;
    d->pd_target_fixed = 0;
}
