// The detectors of what the host changes in the frame itself: the zoom factor, and the ISO,
// exposure and statistics configuration during a search (a refocus is due when they jump).
#include <math.h>
#include <string.h>

#include "af_log.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

bool searching(int32_t state) { return state == 3 || state == 8 || state == 11; }

// 100 x the whole stops between the smallest and the largest value: 0, 100, 200, ...; 0 when the
// smallest is not positive.
int32_t stops_x100(int32_t lo, int32_t hi) {
    if (lo <= 0) return 0;
    // The cast drops part stops: 100 to 190 gives 0 and 100 to 200 gives 100, so the caller's
    // limit of 30 is passed only by a full doubling.
    return 100 * static_cast<int32_t>(fabs(log2(static_cast<double>(hi) / static_cast<double>(lo))));
}

}  // namespace

void scd_detectZoom(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    af_SceneDetectors& det = d->det;
    d->zoom_tracking = 0;
    int32_t change = 0, stable = 1;
    // State 15 reports no change and stable, and leaves zoom_last alone, so the first frame after
    // it is compared with the factor seen before it.
    if (in.afState != 15) {
        change = in.zoom[0] != in.zoom[2] ? 1 : 0;
        stable = in.zoom[3] != -1 && in.zoom[4] != -1 && in.zoom[0] == det.zoom_last ? 1 : 0;
        det.zoom_last = in.zoom[0];
    }
    d->chg[kScdBitZoom] = change;
    d->stb[kScdBitZoom] = stable;
    AF_LOG("SCD_D: Zoom factor in:%d curr:%d ref:%d Chg %d, Stb %d ", in.zoom[2], in.zoom[0], det.zoom_ref, change, stable);
}

void scd_detectRefocus(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    af_SceneDetectors& det = d->det;
    int32_t (*h)[3] = det.refocus_hist;
    if (in.reConfig == 1) {
        // The history does not hold the current frame yet: a reconfiguration latches if one of the
        // eight frames before it was searching.
        for (int32_t k = 0; k < 8; ++k) {
            if (searching(h[k][0])) det.refocus_cfg_latch = 1;
        }
    }
    int32_t iso_lo = in.iso, iso_hi = in.iso, exp_lo = in.exposure, exp_hi = in.exposure;
    if (searching(in.afState)) {
        // Only the unbroken run of searching frames nearest to now widens the range; values from
        // before the search started stay out of it.
        for (int32_t k = 0; k < 8 && searching(h[k][0]); ++k) {
            iso_lo = h[k][1] < iso_lo ? h[k][1] : iso_lo;
            iso_hi = h[k][1] > iso_hi ? h[k][1] : iso_hi;
            exp_lo = h[k][2] < exp_lo ? h[k][2] : exp_lo;
            exp_hi = h[k][2] > exp_hi ? h[k][2] : exp_hi;
        }
    }
    const int32_t iso_diff = stops_x100(iso_lo, iso_hi), exp_diff = stops_x100(exp_lo, exp_hi);
    // The oldest of the eight rows drops out here; shifting before the loops above would lose it
    // from the comparison.
    memmove(h + 1, h, 7 * sizeof h[0]);
    h[0][0] = in.afState;
    h[0][1] = in.iso;
    h[0][2] = in.exposure;
    // Nothing in this function lowers either latch, so the change outlasts the jump, while stable
    // follows the present differences.
    if (iso_diff > 30 || exp_diff > 30) det.refocus_exp_latch = 1;
    const int32_t small = iso_diff < 30 && exp_diff < 30 ? 1 : 0;
    const int32_t change = det.refocus_cfg_latch != 0 || det.refocus_exp_latch != 0 ? 1 : 0;
    const int32_t stable = in.reConfig == 0 && small ? 1 : 0;
    d->chg[kScdBitRefocus] = change;
    d->stb[kScdBitRefocus] = stable;
    AF_LOG("SCD_D: ReFocus reConfig %d reChg %d reStb %d ", in.reConfig, det.refocus_cfg_latch, in.reConfig == 0 ? 1 : 0);
    AF_LOG("ISODiff %d(%d) ExpDiff %d(%d) expChg %d expStb %d ", iso_diff, 30, exp_diff, 30, det.refocus_exp_latch, small);
    AF_LOG("chg %d stb %d\n", change, stable);
}
