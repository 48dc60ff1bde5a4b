// The laser detector: the laser's lens position off its reference, or its confidence flipping
// between confident and not, while the lens is not at an end of its range (the limits the PD
// detector shares).
#include "af_log.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_scene_parts.h"

void scd_detectLD(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_scene0_View& s0 = *d->scene0;
    af_SceneDetectors& det = d->det;
    if (s0.ld_chg_num == 0 || (in.hybridBits & 4) == 0 || det.ld_ref == kScdInvalid) {
        d->chg[kScdBitLd] = 0;
        d->stb[kScdBitLd] = 1;
        return;
    }
    const int32_t edge = scd_atRangeEdge(d, in.laserPos);
    const int32_t n = scd_framesIn(d, s0.ld_chg_num, 2, 1800);
    int32_t pos_change = 0;
    if (in.laserConf > s0.ld_conf) {
        pos_change = scd_updateChangeCounter(&det.ld_chg, n, s0.ld_chg_thr, det.ld_ref, in.laserPos);
    } else {
        det.ld_chg = scd_ChangeCounter{};
    }
    // The confidence as a state: confident (80) or not (20); a confident reading beyond the
    // laser's reach says nothing.
    int32_t conf_change = 0;
    if (in.laserConf == 80 && in.laserDist > 0 && in.laserDist > s0.ld_dist) {
        det.ld_conf_chg = scd_ChangeCounter{};
    } else {
        const int32_t state = in.laserConf == 80 ? 80 : 20;
        const int32_t target = af_ClampI32(af_SatI32(2 * static_cast<int64_t>(scd_frames(d, s0.ld_chg_num))), 2, 1800);
        const int32_t flag = scd_updateChangeCounter(&det.ld_conf_chg, target, 30, det.ld_conf_ref, state);
        conf_change = flag && det.ld_conf_ref != kScdInvalid ? 1 : 0;
    }
    const int32_t w = scd_framesIn(d, s0.ld_stb_num, 3, 49);
    const int32_t stable = scd_updateStableWindow(&det.ld_stb, w, w, s0.ld_stb_thr, in.laserPos);
    const int32_t change = !edge && (conf_change || pos_change) ? 1 : 0;
    d->chg[kScdBitLd] = change;
    d->stb[kScdBitLd] = stable;
    AF_LOG("SCD_D: LD %d %d %d %d ", det.ld_ref, in.laserPos, in.lensPos, edge);
    AF_LOG("%d %d conf %d LDconf %d ", pos_change, conf_change, in.laserConf, det.ld_conf_ref);
    AF_LOG("%d %d %d \n", change, stable, in.laserDist);
}
