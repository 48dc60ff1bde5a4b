// The detectors that follow auto exposure and the host's AP selection.
#include "af_log.h"
#include "af_scene.h"
#include "af_scene_parts.h"

void scd_detectAE(af_Scene_Data* d) {
    const int32_t stable = d->input.aeStable == 1 ? 1 : 0;
    d->chg[kScdBitAe] = 1 - stable;
    d->stb[kScdBitAe] = stable;
}

void scd_detectAER(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    af_SceneDetectors& det = d->det;
    if (det.aer_latch == 0 && in.aeUnlock != 0) det.aer_latch = in.aeUnlock;
    d->chg[kScdBitAer] = det.aer_latch == 1 ? 1 : 0;
    d->stb[kScdBitAer] = in.aeStable == 1 && in.aeReconverge == 0 ? 1 : 0;
    AF_LOG("SCD_D: AER chg %d stb %d Lock %d ", d->chg[kScdBitAer], d->stb[kScdBitAer], in.aeLock);
    AF_LOG("reconverge %d ,unlock %d ", in.aeReconverge, in.aeUnlock);
}

// The host asked for a focus run: the request holds until the focusing references are renewed,
// and the scene counts as settled once AE has been ready for a few frames, or after a timeout
// (shorter on entering the camera and with flash).
void scd_detectAPSel(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneDetectors& det = d->det;
    if (det.apsel_latch == 0 && in.apSel != 0) det.apsel_latch = in.apSel;
    if (det.apsel_latch == 1 && in.apSel == 0) {
        ++det.apsel_timeout;
        if (!((in.hybridBits & 2) != 0 && in.pdUpdate == 0)) ++det.apsel_ready;
    }
    const int32_t limit_p = d->enter_cam_latch != 0 ? p.enter_cam_timeout : (in.flash != 0 ? p.flash_timeout : p.apsel_timeout);
    const int32_t limit = scd_framesUpTo(d, limit_p, 1);
    const int32_t timed_out = det.apsel_timeout > limit ? 1 : 0;
    d->chg[kScdBitApSel] = det.apsel_latch == 1 ? 1 : 0;
    d->stb[kScdBitApSel] = (det.apsel_ready > p.ready_limit && in.apReady == 1) || timed_out ? 1 : 0;
    AF_LOG("SCD_D: APChg %d APSel %d enterCam %d ", d->chg[kScdBitApSel], in.apSel, d->enter_cam_latch);
    AF_LOG("Flash %d ,ReadyCnt %d, Timeout cnt %d(%d) Timeout %d ", in.flash, det.apsel_ready, det.apsel_timeout, limit,
           timed_out);
}
