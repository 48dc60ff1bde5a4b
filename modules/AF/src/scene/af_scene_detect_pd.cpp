// The phase-detection detector: the PD target off the lens position by a threshold that follows
// the table position and the confidence, the PD target settling, the target moving or staying
// during hybrid tracking, and a defocus after a touch search; only while the PD results are sane.
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

// y from y0 at x0 to y1 at x1, held to the ends outside that span.
int32_t along(int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    // The two ends may come in either order, so the clamp is given the smaller one first.
    if (x0 <= x1) x = af_ClampI32(x, x0, x1);
    else x = af_ClampI32(x, x1, x0);
    return af_Interpolate(x, x0, x1, y0, y1);
}

// The spread of the newest confident targets and whether one of them was abnormal.
void sanity(const af_Scene_Data* d, int32_t* spread, bool* abnormal) {
    // Entries at or below pd_chg_conf count for neither the spread nor the abnormal mark, and with
    // variance_num at 0 the loop never runs and the spread is 0.
    const af_SceneDetectors& det = d->det;
    const af_scene0_View& s0 = *d->scene0;
    const int32_t n = af_ClampI32(s0.variance_num, 0, 16);
    int32_t lo = det.pd_hist[1][0], hi = det.pd_hist[1][0];
    *abnormal = false;
    for (int32_t k = 0; k < n && k < det.pd_hist_count; ++k) {
        const int32_t* e = det.pd_hist[k];
        if (e[1] <= d->param.pd_chg_conf) continue;
        lo = e[0] < lo ? e[0] : lo;
        hi = e[0] > hi ? e[0] : hi;
        // A pd_abnormal_cnt of 0 or less switches the abnormal check off.
        if (s0.pd_abnormal_cnt > 0 && e[2] >= s0.pd_abnormal_cnt) *abnormal = true;
    }
    *spread = af_SatI32(static_cast<int64_t>(hi) - lo);
}

}  // namespace

void scd_detectPD(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_scene0_View& s0 = *d->scene0;
    const af_SceneParam& p = d->param;
    af_SceneDetectors& det = d->det;
    // Both target words are cleared before any return, so neither can carry over from an earlier
    // frame.
    d->chg[kScdBitPdTarget] = 0;
    d->pd_target_fixed = 0;
    // With PD change detection off, hybrid bit 2 clear or a face in charge, the detector reports
    // no change and a stable scene so that it holds nothing up.
    if (p.pd_chg_num == 0 || (in.hybridBits & 2) == 0 || d->output.faceStatus == 1) {
        d->chg[kScdBitPd] = 0;
        d->stb[kScdBitPd] = 1;
        return;
    }
    int32_t lf = 0, ln = 0;
    scd_rangeLimits(d, &lf, &ln);
    const int32_t target = in.pdTargetPos, conf = in.pdConfidence;
    const int32_t edge = scd_atRangeEdge(d, target);
    // The history moves only on a fresh PD result, newest at index 0. A frame without one would
    // otherwise enter the same target twice and make the spread look smaller.
    if (in.pdUpdate == 1) {
        memmove(det.pd_hist + 1, det.pd_hist, 15 * sizeof det.pd_hist[0]);
        det.pd_hist[0][0] = target;
        det.pd_hist[0][1] = conf;
        det.pd_hist[0][2] = in.pdAbnormal;
        det.pd_hist[0][3] = in.lensPos;
        if (det.pd_hist_count < 16) ++det.pd_hist_count;
    }
    int32_t spread = 0;
    bool abnormal = false;
    sanity(d, &spread, &abnormal);
    const bool input_error = (in.inputError != 0 && s0.chk_err != 0) ||
                             (d->output.aiRoiClass == 2 && d->scene2->ai_screen_pd_check != 0);
    // infPos may lie on either side of macroPos, so the size of the span is used, and a span of 0
    // becomes 1 to keep the division below defined.
    const int64_t span = static_cast<int64_t>(in.infPos) - in.macroPos;
    const int64_t span_abs = span == 0 ? 1 : (span < 0 ? -span : span);
    // The spread as a percentage of the lens span: a spread of 30 over a span of 600 gives 5.
    const int32_t variance = af_SatI32(static_cast<int64_t>(spread) * 100 / span_abs);
    const bool sane = !abnormal && !input_error && (s0.variance_thr == 0 || variance < s0.variance_thr);
    AF_LOG("SCD_D: PD Tgt %d Cur %d vari %d(%d) ", target, in.lensPos, variance, s0.variance_thr);
    AF_LOG("chkNum(%d) abnor %d(%d) isInputErr %d(%d) ", s0.variance_num, abnormal ? 1 : 0, s0.pd_abnormal_cnt,
           input_error ? 1 : 0, s0.chk_err);
    AF_LOG("otp range(%d,%d) Update %d ", lf, ln, in.pdUpdate);
    AF_LOG("RefPos %d TgtDiff %d ", det.pd_ref_pos, af_SatI32(static_cast<int64_t>(target) - det.pd_last_target));
    // Leaving here keeps the change and stable bits of the last judged frame, and no counter below
    // advances; only the two target words stay at the 0 set above.
    if (det.pd_ref_pos == kScdInvalid || in.pdUpdate != 1 || p.hb_scene_enable == 0) return;

    const int64_t range = in.range;
    // The PD change: a threshold of range x position factor x confidence weight (percent each).
    int32_t change = 0;
    if (p.pd_chg_conf >= 1 && conf > p.pd_chg_conf) {
        const int32_t f = along(in.tableIndex, in.tableStart, in.tableEnd, p.pd_chg_thr_high, p.pd_chg_thr_low);
        const int32_t w = along(conf, p.pd_chg_conf, in.confUpper, p.conf_weight_chg_lo, p.conf_weight_chg_hi);
        // Two percentages multiply, hence the division by 10000: range 1000, factor 20 and weight
        // 50 give 1000000 and a threshold of 100. A product up to 9999 would divide to a threshold
        // of 0, so the counter restarts instead.
        const int64_t product = af_SatMulI64(range * f, w);
        if (product <= 9999) {
            det.pd_chg = scd_ChangeCounter{};
        } else {
            // The last two digits of pd_chg_num count, with a floor of 2: 103 needs 3 and 101
            // needs 2. A forced stable scene needs just 1.
            const int32_t need = in.forcedStable == 1 ? 1 : (p.pd_chg_num % 100 > 2 ? p.pd_chg_num % 100 : 2);
            change = scd_updateChangeCounter(&det.pd_chg, need, af_SatI32(product / 10000), in.lensPos, target);
        }
    } else {
        // Confidence at or below the limit restarts the count, so updates from before a weak one
        // do not add to later ones.
        det.pd_chg = scd_ChangeCounter{};
    }
    AF_LOG("chgThr(%d) isChg(%d) ", det.pd_chg.thr, change);
    int32_t stable = 0;
    if (conf > p.pd_stb_conf) {
        const int32_t n = scd_framesIn(d, p.pd_stb_num, 3, 49);
        stable = scd_updateStableWindow(&det.pd_stb, n, n, af_SatI32(range), target);
    } else {
        det.pd_stb = scd_StableWindow{};
    }
    AF_LOG("stbThr(%d) isStb(%d) conf %d ", in.range, stable, conf);
    // A last target outside the lens range is no base for comparison, so both target judges below
    // need it inside, ends included.
    const bool last_inside = det.pd_last_target >= lf && det.pd_last_target <= ln;
    int32_t tgt_change = 0;
    if (s0.tgt_conf > 0 && s0.tgt_chg_num > 0 && conf > s0.tgt_conf && last_inside &&
        (in.afState == 10 || in.afState == 11)) {
        // This judge compares the new target with the last target, where the PD change above
        // compares it with the lens position. With one percentage, range 1000 and factor 15 give a
        // threshold of 150.
        const int32_t f = along(in.tableIndex, in.tableStart, in.tableEnd, p.tgt_chg_thr_high, p.tgt_chg_thr_low);
        const int64_t product = range * f;
        if (product < 10000) {
            det.pd_tgt_chg = scd_ChangeCounter{};
        } else {
            const int32_t need = scd_framesIn(d, s0.tgt_chg_num, 2, 1800);
            tgt_change = scd_updateChangeCounter(&det.pd_tgt_chg, need, af_SatI32(product / 100), det.pd_last_target, target);
        }
    }
    AF_LOG("LastTgt %d chgThr %d TgtChg(%d) ", det.pd_last_target, det.pd_tgt_chg.thr, tgt_change);
    int32_t fixed = 0;
    // The last target's confidence must pass as well as the new one's, since two targets are
    // compared.
    if (s0.tgt_conf > 0 && s0.tgt_fix_num > 0 && conf > s0.tgt_conf && s0.tgt_conf < det.pd_last_conf && last_inside) {
        const int32_t f = along(in.tableIndex, in.tableStart, in.tableEnd, p.tgt_fix_thr_high, p.tgt_fix_thr_low);
        const int64_t product = range * f;
        if (product <= 9999) {
            fixed = 1;
        } else {
            const int32_t need = scd_framesIn(d, s0.tgt_fix_num, 3, 49);
            scd_updateChangeCounter(&det.pd_tgt_fix, need, af_SatI32(product / 100), det.pd_last_target, target);
            // The change counter is read in reverse here: the target is fixed while fewer than
            // need changes have been counted.
            fixed = det.pd_tgt_fix.count < need ? 1 : 0;
        }
    }
    int32_t defocus = 0;
    if (conf < s0.defocus_thr && s0.defocus_thr > 0 && s0.defocus_thr <= 98 && s0.defocus_num > 0 &&
        (in.afMode == 2 || in.afMode == 3) && d->last_af_mode == 1 && in.roiType == 1) {
        // Counts updates in a row with weak PD in AF mode 2 or 3 after a last mode of 1; the count
        // stops at INT32_MAX rather than overflow.
        if (det.pd_defocus_count < INT32_MAX) ++det.pd_defocus_count;
        // At least 3 updates are needed, whatever the last two digits of defocus_num say.
        const int32_t need = s0.defocus_num % 100 > 3 ? s0.defocus_num % 100 : 3;
        defocus = det.pd_defocus_count >= need ? 1 : 0;
    } else {
        det.pd_defocus_count = 0;
    }
    AF_LOG("fixThr %d TgtFix(%d) last mode %d defocus thr %d defocus(%d)\n", det.pd_tgt_fix.thr, fixed, d->last_af_mode,
           s0.defocus_thr, defocus);
    // Defocus raises the change by itself, even at the range edge or with results that are not
    // sane. The ordinary change needs sane results, a target that is not fixed and a lens target
    // off the edge.
    d->chg[kScdBitPd] = defocus || (sane && !fixed && !edge && change) ? 1 : 0;
    // A forced stable scene replaces the window's verdict but still gives way to the range edge.
    d->stb[kScdBitPd] = (stable || in.forcedStable == 1) && !edge ? 1 : 0;
    d->chg[kScdBitPdTarget] = !edge && sane && tgt_change ? 1 : 0;
    // Unlike the two change bits, the fixed word does not ask for sane results.
    d->pd_target_fixed = !edge && fixed ? 1 : 0;
}
