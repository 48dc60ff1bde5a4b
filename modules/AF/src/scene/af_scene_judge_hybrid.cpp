// The hybrid trigger judges: custom stable (is the camera at rest by its own sensors), HBTrackS3
// (move by PD instead of a contrast search when the PD target can be trusted, or call the scene
// in focus), and the wait after a scene change that gives PD a few frames to settle it.
#include "af_log.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

// tablePct from the focus table's high to low value across the table, confPct from the
// confidence percentage's high to low value across the confidence band; the in-focus range is
// the larger of the PD's own limit and the lens step scaled by both.
int32_t in_focus_range(const af_Scene_Data* d, int32_t conf, int32_t thr) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    const int32_t lo_idx = in.tableStart < in.tableEnd ? in.tableStart : in.tableEnd;
    const int32_t hi_idx = in.tableStart < in.tableEnd ? in.tableEnd : in.tableStart;
    const int32_t idx = af_ClampI32(in.tableIndex, lo_idx, hi_idx);
    const int32_t table_pct = af_Interpolate(idx, in.tableStart, in.tableEnd, p.focus_tbl_high, p.focus_tbl_low);
    int32_t conf_pct = p.focus_conf_high;
    if (conf >= in.confUpper) conf_pct = p.focus_conf_low;
    else if (conf > thr) conf_pct = af_Interpolate(conf, thr, in.confUpper, p.focus_conf_high, p.focus_conf_low);
    // Percentages beyond 100 times the whole are no tuning: held there, the product stays in 64 bits.
    const int64_t tp = af_ClampI32(table_pct, 0, 10000), cp = af_ClampI32(conf_pct, 0, 10000);
    const int64_t scaled = static_cast<int64_t>(in.range) * tp * cp / 10000;
    return af_SatI32(scaled > in.pdInFocus ? scaled : in.pdInFocus);
}

// The wait after a scene change: the status is held back for up to L frames while PD may still
// settle the change, then decided once.
void wait_step(af_Scene_Data* d, int32_t conf, int32_t target, int32_t thr) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    int32_t& w = j.wait_count;
    int32_t& lim = j.wait_limit;
    if (in.afState != 7 || in.afMode == 1 || in.hybridBits == 0 || p.hb_scene_enable == 0) {
        w = lim = 0;
        return;
    }
    const int32_t prio = d->scene1->hb_priority_cnt;
    if (w == 0 && d->status == 1 && d->last_status == 0 && in.apMode == 0 && prio >= 1 && in.hybridAllowed == 1) {
        const int32_t n = scd_frames(d, prio);
        lim = n <= 1 ? 2 : (n < (j.cus_stb >= 1 ? 3 : 30) ? n : (j.cus_stb >= 1 ? 3 : 30));
        w = 1;
    }
    if (w > 0 && w <= lim) {
        d->status = 0;
        w = j.hb_trigger != 0 ? 0 : w + 1;
    } else if (w > lim && lim > 0) {
        bool again = false;
        if (j.hb_pd_conv != 0 || (p.hb_focus_in_conv != 0 && j.in_focus != 0)) {
            d->status = 0;
            scd_renewInfocus(d);
        } else if (conf >= thr && j.hb_low_vari != 0 && p.hb_low_conf_to_caf == 0 && p.hb_scene_enable != 0) {
            j.hb_trigger = 1;
            d->output.hbTriggerTarget[0] = target;
            d->output.hbTriggerTarget[1] = conf;
        } else if (d->output.skyFlag == 1 && d->scene2->low_conf_sky_act == 1) {
            d->status = 0;
            scd_renewInfocus(d);
        } else if (d->stable_result == 1) {
            d->status = 1;
        } else {
            d->status = 0;
            again = true;
        }
        if (!again) w = lim = 0;
    }
    d->output.hbWaitCount = w;
    AF_LOG("fullSkyAct %d(%d) ", d->output.skyFlag, d->scene2->low_conf_sky_act);
    AF_LOG("Conv %d StbCnt %d(%d) CusStb %d \n", j.hb_pd_conv, w, lim, j.cus_stb);
}

}  // namespace

void scd_judgeCustomStable(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    const af_SceneOutput& o = d->output;
    const int32_t k = scd_framesIn(d, p.cus_stb_num, 3, 49);
    int32_t parts = 0, stable = 1;
    int32_t gyro = -1, acce = -1, gmv = -1;
    if (in.gyroValid != 0 && p.cus_gyro_stb_thr != 0) {
        gyro = scd_updateChangeCounter(&j.cus_gyro, k, p.cus_gyro_stb_thr, d->det.gyro_ref, o.gyroMag) ? 0 : 1;
        ++parts;
        stable &= gyro;
    }
    if (in.acceValid != 0 && p.cus_acce_stb_thr != 0) {
        acce = scd_updateStableWindow(&j.cus_acce, k, k, p.cus_acce_stb_thr, o.acceMag);
        ++parts;
        stable &= acce;
    }
    if (in.gmvMax != 0 && p.cus_gmv_stb_thr != 0 && o.gmvConfidence > p.gmv_stb_conf) {
        gmv = scd_updateChangeCounter(&j.cus_gmv, k, p.cus_gmv_stb_thr, d->det.gmv_ref, o.gmvPercent) ? 0 : 1;
        ++parts;
        stable &= gmv;
    }
    j.cus_stb = parts == 0 ? -1 : stable;
    AF_LOG("SCD_D: CusStb (%d %d %d) ", gyro, acce, gmv);
    AF_LOG("StbNum %d EnterCam %d ", k, d->enter_cam_latch);
    AF_LOG("%d %d %d %d\n", j.cus_stb, p.cus_gyro_stb_thr, p.cus_acce_stb_thr, p.cus_gmv_stb_thr);
}

void scd_judgeHbTrackS3(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    const af_scene0_View& s0 = *d->scene0;
    const af_scene1_View& s1 = *d->scene1;
    af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    j.hb_trigger = 0;
    if (in.hybridBits == 0) {
        j.wait_count = j.wait_limit = 0;
        o.hbWaitCount = 0;
        return;
    }
    int32_t conf = 0, target = 0, thr = 0;
    scd_pdSet(d, &conf, &target, &thr);
    j.hb_pd_conf = conf;
    j.hb_pd_target = target;
    j.hb_pd_thr = thr;
    const int64_t diff = af_AbsI64(static_cast<int64_t>(in.lensPos) - target);
    uint32_t mask = p.hb_chg;
    int32_t a = 0, b = -1, v = 0;
    if (in.apMode == 1 || in.afLock != 0 || in.afMode == 1) {
        j.hb_pd_conv = 0;
        j.hb_input_err = 0;
        j.hb_low_vari = 1;
        j.in_focus = 0;
        mask = p.ap_chg;
        const af_Rect saved{d->monitor_roi[0], d->monitor_roi[1], d->monitor_roi[2], d->monitor_roi[3]};
        const af_Rect now{in.focusRoi[0], in.focusRoi[1], in.focusRoi[2], in.focusRoi[3]};
        if (in.afState == 7 && in.afMode == 1 && af_RectOverlapRatio(&saved, &now) > 99) a = 4;
    } else {
        // The variance limit: the tuned one, else half the parameter set's trigger variance. The
        // frame's variance is the hybrid's own target spread in DAC, so the limit is one of the
        // hybrid's, not the PD detector's sanity limit (a percentage of the lens range).
        v = s1.focus_vari != 0 ? s1.focus_vari : in.varianceCount / 2;
        j.hb_low_vari = v > 0 && in.variance >= 0 && in.variance <= v ? 1 : 0;
        j.hb_input_err = (in.inputError != 0 && p.hb_chk_err != 0) ||
                                 (s0.pd_abnormal_cnt != 0 && in.pdAbnormal >= s0.pd_abnormal_cnt) ||
                                 (o.aiRoiClass == 2 && d->scene2->ai_hybrid_check != 0)
                             ? 1
                             : 0;
        const int64_t off_high = static_cast<int64_t>(thr) + s1.focus_offset_high;
        j.hb_pd_conv = target > in.targetMin && target < in.targetMax && diff <= in.pdInFocus && conf >= off_high &&
                               j.hb_low_vari != 0
                           ? 1
                           : 0;
        j.hb_in_focus_range = in_focus_range(d, conf, thr);
        j.in_focus = j.hb_low_vari != 0 && diff < j.hb_in_focus_range && off_high <= conf &&
                             conf < static_cast<int64_t>(in.confUpper) + s1.focus_offset_low
                         ? 1
                         : 0;
        a = 2 * scd_framesIn(d, s1.infocus_judge_num, 1, 30);
        b = in.roiType == 1 ? -1 : in.pdInFocus;
    }
    j.hb_scene = scd_changeMatches(d, mask);
    if (j.hb_scene != 0 && thr <= conf) {
        const int32_t penalty = (v > 0 && v < in.variance) || (in.variance < 0 && b > 0) ? 1 : 0;
        const int32_t next = j.hb_judge_count + 2 - penalty;
        j.hb_judge_count = next < a ? next : a;
    } else {
        j.hb_judge_count = 0;
    }
    bool in_focus_case = false;
    bool try_trigger = true;
    if (j.in_focus != 0) {
        if (j.hb_scene == 0) {
            try_trigger = false;
        } else if (d->status == 0 && in.afState == 7) {
            j.hb_judge_count = 0;
            j.hb_trigger = 0;
            j.scn_in_focus = 1;
            in_focus_case = true;
        }
    }
    if (!in_focus_case) {
        if (try_trigger && j.hb_scene != 0 && diff > b && thr < conf && j.hb_judge_count >= a && j.hb_low_vari != 0 &&
            j.hb_input_err == 0 && p.hb_scene_enable != 0) {
            j.hb_trigger = 1;
            o.hbTriggerTarget[0] = target;
            o.hbTriggerTarget[1] = conf;
            if (in.roiType == 4) j.trigger_target[4] = in.hybridTarget;
            else if (in.roiType == 1) j.trigger_target[1] = in.pdTarget2;
        }
        j.scn_in_focus = 0;
        if (in.hybridAllowed == 0) {
            j.hb_trigger = 0;
            AF_LOG("HBTrackS3 flash light case, disable trigger flag by custom tuning(%d) or input flag, Flash frame %d \n",
                   in.customTuning, in.flash);
        }
    }
    j.hb_last_chg = static_cast<int32_t>(d->hb_change_word);
    o.scnInFocus = j.scn_in_focus;
    AF_LOG("HBTrackS3 m %d scene %d, trig %d, ", in.hybridBits, j.hb_scene, j.hb_trigger);
    AF_LOG("ScnInFocus %d chgBit %x chg(%x) stb(%x), ", j.scn_in_focus, mask, d->change_word, d->stable_word);
    AF_LOG("var %d(%d) inputErr %d ", in.variance, v, j.hb_input_err);
    AF_LOG("satPct %d lowVari %d ", in.satPct, j.hb_low_vari);
    AF_LOG("pd diff %d(%d) pd stb conv %d i4IsInfocus %d ", af_SatI32(diff), b, j.hb_pd_conv, j.in_focus);
    AF_LOG("[%d]TblSize %d JudgeStbCnt %d(%d) ", in.tableIndex, in.range, j.hb_judge_count, a);
    AF_LOG("In-focus %d conf %d(%d) ", j.hb_in_focus_range, conf, thr);
    wait_step(d, conf, target, thr);
    // The wait's decision may come in a frame in which hybrid moves are not allowed (a flash
    // frame): that frame takes no hybrid trigger either.
    if (in.hybridAllowed == 0 && !in_focus_case) j.hb_trigger = 0;
}
