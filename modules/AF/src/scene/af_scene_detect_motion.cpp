// The motion detectors: the global motion vector of the image, the gyro and the accelerometer.
// Each compares the frame with the reference the last renewal took and keeps a window of its
// recent values to tell a camera at rest.
#include <math.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

// Integer length of a vector. Each square fits 64 bits; their sum is taken in floating point,
// as three squares of host words can pass the 64-bit range.
int32_t magnitude(int64_t x, int64_t y, int64_t z) {
    const double sum = static_cast<double>(x * x) + static_cast<double>(y * y) + static_cast<double>(z * z);
    return af_SatI32(static_cast<int64_t>(sqrt(sum)));
}

// Every stored sample becomes a level: 0 below the threshold, `high` at or above it, so that the
// window asks whether the motion stayed below the threshold, not how much it varied.
void to_levels(scd_StableWindow& w, int32_t thr, int32_t high) {
    // The newest stored sample is still raw, as scd_updateStableWindow wrote it, so this has to
    // run before each update. With thr = 5 and high = 10000, 3, 8, 0 becomes 0, 10000, 0; a
    // current value of 2 then matches the two zeros only. The window's mean averages levels, not
    // motion.
    for (int32_t& v : w.history) v = v < thr ? 0 : high;
}

bool monitor_or_hybrid(const af_SceneInput& in) { return in.afState == 7 || in.hybridBits != 0; }

}  // namespace

void scd_detectGMV(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneDetectors& det = d->det;
    const int64_t x = in.gmvX, y = in.gmvY, ax = af_AbsI64(x), ay = af_AbsI64(y);
    const double m = sqrt(static_cast<double>(x * x) + static_cast<double>(y * y));
    const double span = sqrt(2.0 * static_cast<double>(in.gmvMax) * static_cast<double>(in.gmvMax));
    const int64_t l = span >= 1.0 ? static_cast<int64_t>(span) : 1;
    // Motion as a percentage of the diagonal: with gmvMax = 100, l is 141, and gmvX = 25600 with
    // gmvY = 0 gives (25600 >> 8) * 100 / 141 = 70.
    int64_t g = (static_cast<int64_t>(m) >> 8) * 100 / l;
    g = g > 100 ? 100 : (g < 0 ? 0 : g);
    // With components of 300 and 100 and confidences of 80 and 40 the result is (24000 + 4000) /
    // 400 = 70. The floor of 1 keeps a motionless frame from dividing by zero.
    const int64_t den = ax + ay != 0 ? ax + ay : 1;
    // The confidences weighted by the components they belong to.
    const int64_t conf =
        af_SatAddI64(static_cast<int64_t>(in.gmvConfX) * (ax != 0 ? ax : 1),
                     static_cast<int64_t>(in.gmvConfY) * (ay != 0 ? ay : 1)) /
        den;
    const int32_t pct = static_cast<int32_t>(g), c = af_SatI32(conf);
    // Written before the switch-off test, so the output is filled even when the detector is off.
    d->output.gmvPercent = pct;
    d->output.gmvConfidence = c;
    if (p.gmv_chg_num == 0 || in.gmvMax == 0) {
        AF_LOG("SCD_D: GMV(cur,x,y) (%d / %d ,X: %d/%d ", pct, c, in.gmvX, in.gmvConfX);
        AF_LOG("Y: %d/%d ,MAX: %d) ", in.gmvY, in.gmvConfY, in.gmvMax);
        d->chg[kScdBitGmv] = 0;
        d->stb[kScdBitGmv] = 1;
        return;
    }
    int32_t change = 0;
    const int32_t invalid = det.gmv_ref == kScdInvalid || (in.afState != 7 && in.afState != 11) ? 1 : 0;
    // An unsure frame neither advances nor clears the change count; the count is dropped once more
    // than gmv_chg_num such frames come in a row. A sure frame restarts that timeout.
    if (c > p.gmv_chg_conf) {
        det.gmv_timeout = 0;
        if (invalid) {
            det.gmv_chg = scd_ChangeCounter{};
        } else {
            // Wraps at 100 as scd_frames does, but is not scaled by the frame time.
            const int32_t n = p.gmv_chg_num % 100 > 2 ? p.gmv_chg_num % 100 : 2;
            change = scd_updateChangeCounter(&det.gmv_chg, n, p.gmv_chg_thr, det.gmv_ref, pct);
        }
    } else if (++det.gmv_timeout > p.gmv_chg_num) {
        det.gmv_chg = scd_ChangeCounter{};
        det.gmv_timeout = 0;
    }
    int32_t stable;
    // Without enough confidence the window gets no sample, and the frame counts as stable unless
    // it raised a change.
    if (c > p.gmv_stb_conf) {
        to_levels(det.gmv_stb, p.gmv_stb_thr, 10000);
        // The upper limit matches the 49 earlier samples the window can compare; a longer one
        // could not turn stable.
        const int32_t n = scd_framesIn(d, p.gmv_stb_num, 3, 49);
        stable = scd_updateStableWindow(&det.gmv_stb, n, n, p.gmv_stb_thr, pct);
    } else {
        stable = change ? 0 : 1;
    }
    d->chg[kScdBitGmv] = change;
    d->stb[kScdBitGmv] = stable;
    AF_LOG("SCD_D: GMV(ref,cur,stb) (%d,%d,%d) TH[%d ", det.gmv_ref, pct, stable, p.gmv_chg_thr);
    AF_LOG("%d] Cnt[%d (%d)/%d ", p.gmv_stb_thr, det.gmv_chg.count, det.gmv_chg.need, det.gmv_stb.count);
    AF_LOG("(%d)] Conf %d Thr %d ", det.gmv_stb.need, c, p.gmv_chg_conf);
    AF_LOGV("CHG/STB %d/%d ", change, stable);
    AF_LOGV("NOR %d/%d ", static_cast<int32_t>(x >> 8), static_cast<int32_t>(y >> 8));
    AF_LOGV("RAW %d/%d %d/%d ", in.gmvX, in.gmvY, in.gmvConfX, in.gmvConfY);
    AF_LOG("Timeout %d invalid %d tgtChg %d ", det.gmv_timeout, invalid, change && in.afState == 11 ? 1 : 0);
}

void scd_detectGyro(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_scene0_View& s0 = *d->scene0;
    af_SceneDetectors& det = d->det;
    const int32_t e = magnitude(in.gyroX, in.gyroY, in.gyroZ);
    d->output.gyroMag = e;
    int32_t change = 0, stable = 1;
    if (s0.gyro_chg_num != 0 && in.gyroValid != 0) {
        // Without a reference there is no change, and the counter keeps its state.
        if (det.gyro_ref != kScdInvalid) {
            const int32_t n = scd_framesIn(d, s0.gyro_chg_num, 2, 1800);
            change = scd_updateChangeCounter(&det.gyro_chg, n, s0.gyro_chg_thr, det.gyro_ref, e);
        }
        // An active detector has to earn its stability: outside state 7 and without hybrid bits
        // the window takes no sample and the frame is unstable.
        stable = 0;
        if (monitor_or_hybrid(in)) {
            to_levels(det.gyro_stb, s0.gyro_stb_thr, 5000);
            const int32_t n = scd_framesIn(d, scd_stableCount(d, s0.gyro_stb_num, d->param.hb_stb_gyro), 1, 49);
            stable = scd_updateStableWindow(&det.gyro_stb, n, n, s0.gyro_stb_thr, e);
        }
    }
    d->chg[kScdBitGyro] = change;
    d->stb[kScdBitGyro] = stable;
    AF_LOG("SCD_D: GYRO(ref,cur,stb) (%d,%d,%d) TH[%d", det.gyro_ref, e, stable, s0.gyro_chg_thr);
    AF_LOG("/%d] Cnt[%d(%d)/%d", s0.gyro_stb_thr, det.gyro_chg.count, det.gyro_chg.need, det.gyro_stb.count);
    AF_LOG("(%d)] ", det.gyro_stb.need);
}

void scd_detectAcce(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_scene0_View& s0 = *d->scene0;
    af_SceneDetectors& det = d->det;
    // The length goes to the output and the log only; the axes are judged one by one below. A turn
    // from (1000, 0, 0) to (0, 1000, 0) keeps the length at 1000 yet moves two axes by 1000.
    const int32_t mag = magnitude(in.acceX, in.acceY, in.acceZ);
    d->output.acceMag = mag;
    AF_LOG("SCD_D: ACCE (ref,cur,stb) %d ", mag);
    const bool on = s0.acce_chg_num != 0 && in.acceValid != 0;
    const int32_t axis[3] = {in.acceX, in.acceY, in.acceZ};
    int32_t change = 0, stable = 1;
    for (int32_t k = 0; k < 3; ++k) {
        int32_t axis_stable = 1;
        if (on) {
            if (det.acce_ref[k] != kScdInvalid) {
                const int32_t n = scd_framesIn(d, s0.acce_chg_num, 2, 1800);
                // One axis is enough for a change, while stable needs all three. The |= still
                // makes the call after an earlier axis has changed, so the counters of the later
                // axes keep advancing.
                change |= scd_updateChangeCounter(&det.acce_chg[k], n, s0.acce_chg_thr, det.acce_ref[k], axis[k]);
            }
            axis_stable = 0;
            if (monitor_or_hybrid(in)) {
                const int32_t n = scd_framesIn(d, scd_stableCount(d, s0.acce_stb_num, d->param.hb_stb_acce), 1, 49);
                // The raw values go in without to_levels, so this asks how little an axis varies,
                // not whether it is near zero: an axis resting at 1000 is stable.
                axis_stable = scd_updateStableWindow(&det.acce_stb[k], n, n, s0.acce_stb_thr, axis[k]);
            }
        }
        stable &= axis_stable;
        AF_LOG("[%d] (%d,%d,%d)", k, det.acce_ref[k], axis[k], axis_stable);
        AF_LOG("[%d(%d)/%d(%d)] ", det.acce_chg[k].count, det.acce_chg[k].need, det.acce_stb[k].count,
               det.acce_stb[k].need);
    }
    AF_LOG("TH[%d/%d] \n", s0.acce_chg_thr, s0.acce_stb_thr);
    d->chg[kScdBitAcce] = change;
    d->stb[kScdBitAcce] = stable;
}
