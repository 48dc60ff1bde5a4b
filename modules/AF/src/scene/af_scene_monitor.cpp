// The monitor step: once per frame before the state machine's handlers it runs the detectors and
// judges, aggregates their flags into the scene change and stable results, decides whether focus
// must be searched again (and how), and composes the output block.
#include <algorithm>

#include "af_log.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

// The two tests treat negatives differently: object[0] counts as present for any non-zero value,
// face[0] only above zero.
bool object_present(const af_SceneInput& in) { return in.object[0] != 0; }
bool face_present(const af_SceneInput& in) { return in.face[0] > 0; }

// The detectors' flags become the scene words; the masks of the frame pick which of them count.
void aggregate(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    uint32_t cw = 0, sw = 0;
    // The detector's index is its bit number in both words, so chg[3] alone gives 1 << 3 = 8. Any
    // non-zero flag sets the bit, not just 1.
    for (int32_t bit = 0; bit < kScdBits; ++bit) {
        if (d->chg[bit] != 0) cw |= 1u << bit;
        // The PD target's stable flag is kept out of the stable word, while its change flag still
        // enters the change word.
        if (d->stb[bit] != 0 && bit != kScdBitPdTarget) sw |= 1u << bit;
    }
    d->change_word = cw;
    d->stable_word = sw;
    d->hb_change_word = cw & kScdMaskHybrid;
    d->hb_stable_word = sw & kScdMaskHybrid;
    uint32_t chg_mask = p.cd_chg, stb_mask = p.cd_stb;
    // These conditions are tested first, so they outrank a zoom change in the same frame. The
    // change and stable masks are replaced together and stay a matching pair. The zoom pair needs
    // a flag of exactly 1, although the change word accepts any non-zero value.
    if (in.apMode == 1 || in.afLock != 0 || in.afMode == 1) {
        chg_mask = p.ap_chg;
        stb_mask = p.ap_stb;
    } else if (d->chg[kScdBitZoom] == 1) {
        chg_mask = p.zoom_chg;
        stb_mask = p.zoom_stb;
    }
    // Both results are used within the frame: status_update gates on them, reconvergence reads
    // change_result and compose publishes the two.
    d->change_result = scd_changeMatches(d, chg_mask);
    d->stable_result = scd_stableHolds(d, stb_mask);
    AF_LOG("SCD_D: chg/stb[%d/%d] ", d->change_result, d->stable_result);
    AF_LOG("APSel[%d/%d] GMV[%d/%d] ", d->chg[kScdBitApSel], d->stb[kScdBitApSel], d->chg[kScdBitGmv], d->stb[kScdBitGmv]);
    AF_LOG("AE[%d/%d] AER[%d/%d] ", d->chg[kScdBitAe], d->stb[kScdBitAe], d->chg[kScdBitAer], d->stb[kScdBitAer]);
    AF_LOG("PD[%d/%d] ", d->chg[kScdBitPd], d->stb[kScdBitPd]);
    AF_LOG("LD[%d/%d] GYRO[%d/%d] ", d->chg[kScdBitLd], d->stb[kScdBitLd], d->chg[kScdBitGyro], d->stb[kScdBitGyro]);
    AF_LOG("ACCE[%d/%d] HIST[%d/%d] ", d->chg[kScdBitAcce], d->stb[kScdBitAcce], d->chg[kScdBitHist], d->stb[kScdBitHist]);
    AF_LOG("GSum[%d/%d] FV[%d/%d] Zoom[%d/%d] ", d->chg[kScdBitGSum], d->stb[kScdBitGSum], d->chg[kScdBitFv],
           d->stb[kScdBitFv], d->chg[kScdBitZoom], d->stb[kScdBitZoom]);
    AF_LOG("Refocus[%d/%d] ", d->chg[kScdBitRefocus], d->stb[kScdBitRefocus]);
    AF_LOG("scene chg(%x) stb(%x) hb chg(%x) stb(%x) ", cw, sw, d->hb_change_word, d->hb_stable_word);
    AF_LOG("TargetChgPD %d FixPD %d waitStb %d, Param Chg0x%x, Stb 0x%x\n", d->chg[kScdBitPdTarget], d->pd_target_fixed,
           d->wait_stable, chg_mask, stb_mask);
}

// Runs every detector and raises the status result when a change is confirmed by a stable scene.
void status_update(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    // The status lasts one frame: it is cleared here and set again only past the early return
    // below.
    d->status = 0;
    // The latch is set but not cleared here, so a signal lasting a single frame is kept.
    if (in.enterCam != 0) d->enter_cam_latch = 1;
    const int32_t state = in.afState, last = d->last_state;
    // An edge test: last_state still holds the previous frame's state, because scd_monitorMain
    // updates it after this function. Going from 3 to 7 renews the in-focus reference, staying in
    // 7 does not.
    if ((state == 0 && last != 0) || (state == 7 && last != 7)) {
        AF_LOG("SCD_D: Status %d->%d\n", last, state);
        scd_renewInfocus(d);
    }
    // The detectors must all run before aggregate, which turns their flags into this frame's words
    // and results.
    scd_detectGMV(d);
    scd_detectGyro(d);
    scd_detectAcce(d);
    scd_detectPD(d);
    scd_detectLD(d);
    scd_detectFV(d);
    scd_detectGSum(d);
    scd_detectHist(d);
    scd_detectAE(d);
    scd_detectAER(d);
    scd_detectAPSel(d);
    scd_detectZoom(d);
    scd_detectRefocus(d);
    aggregate(d);
    // Laser and zoom are handled on their own flags, ahead of the return below, so their
    // references are renewed even if the masks chosen for the frame report no stable scene.
    if (d->chg[kScdBitLd] != 0 && d->stb[kScdBitLd] != 0) scd_renewLaser(d);
    if (d->chg[kScdBitZoom] != 0 && d->stb[kScdBitZoom] != 0) {
        d->det.zoom_ref = in.zoom[0];
        // decide reads this flag later in the same frame, where it keeps objects and faces from
        // replacing the scene's decision.
        d->zoom_tracking = 1;
    }
    // A stable scene is required, together with a change or a wait left from an earlier one.
    // Change 1, stable 1 gives status 1 and wait_stable 1. Next frame, change 0, stable 1 renews
    // the focusing reference once more and clears the wait with status 0. A third frame with the
    // same flags returns here.
    if (d->stable_result == 0 || (d->change_result == 0 && d->wait_stable == 0)) return;
    scd_renewFocusing(d);
    if (d->change_result != 0) {
        d->wait_stable = 1;
        d->status = 1;
    } else {
        d->wait_stable = 0;
    }
    AF_LOG("SCD_R: change & stable update ref waitStb %d\n", d->wait_stable);
}

// Refocus with a contrast search (monitor_change) or a hybrid move (monitor_hybrid): a tracked
// object or face takes the decision from the scene while it owns, or is about to own, the region.
void decide(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    // The scene's own status and hybrid trigger are the starting values; a branch that leaves
    // change and hybrid alone lets the scene decide.
    const int32_t status = d->status, hb = j.hb_trigger;
    int32_t change = status, hybrid = hb;
    o.facePriority = 0;
    o.objectPriority = 0;
    // The order of the branches is the order of precedence: zoom tracking, object, face, then the
    // plain scene. An object trigger therefore hides a face trigger raised in the same frame.
    if (in.roiType != 1) {
        if (d->zoom_tracking != 0) {
            AF_LOG("SCD_R: monitor, Zoom tracking AF %d/%d ", change, hybrid);
        } else if (j.object_trigger != 0) {
            change = j.object_trigger;
            hybrid = j.object_hybrid != 0 ? 1 : 0;
            AF_LOG("SCD_R: monitor, Object tracking AF %d/%d ", change, hybrid);
        } else if (o.objectStatus == 1) {
            // The object is followed but asked for nothing, so a scene request is dropped: status
            // 1 and hybrid 1 come out as 0 and 0.
            change = hybrid = 0;
            AF_LOG("SCD_R: monitor, Object tracking AF %d/%d ", change, hybrid);
        } else if (o.objectDetCount > 0 && in.object[6] > 0) {
            change = hybrid = 0;
            o.objectPriority = scd_judgeObjectPriority(d);
            AF_LOG("SCD_R: monitor, getOT %d and CAF %d/%d->0 IsObjectPriority %d ", o.objectDetCount, status, hb,
                   o.objectPriority);
        } else if (j.face_trigger != 0) {
            change = j.face_trigger;
            hybrid = j.face_hybrid != 0 ? 1 : 0;
            AF_LOG("SCD_R: monitor, FaceAF %d/%d ", change, hybrid);
        } else if (o.faceStatus == 1) {
            change = hybrid = 0;
            AF_LOG("SCD_R: monitor, FaceAF %d/%d ", change, hybrid);
        } else if (o.faceDetCount >= 1 && in.face[0] >= 1 && d->param.fd_enable >= 1) {
            change = hybrid = 0;
            o.facePriority = scd_judgeFacePriority(d);
            AF_LOG("SCD_R: monitor, getFD %d and CAF %d/%d->0 IsFacePriority %d ", o.faceDetCount, status, hb,
                   o.facePriority);
        } else {
            AF_LOG("SCD_R: monitor, CAF %d/%d ", change, hybrid);
        }
    } else if (in.afState == 7 && o.objectStatus == 1 && (in.scenario & 4) != 0) {
        change = j.object_trigger;
        // This branch is also reached without a trigger, so hybrid has to test it: object_trigger
        // 0 with object_hybrid 1 gives 0 and 0.
        hybrid = j.object_trigger != 0 && j.object_hybrid != 0 ? 1 : 0;
        AF_LOG("SCD_R: monitor, TAF -> OTAF %d/%d Scenario %d ", change, hybrid, in.scenario);
    } else if (in.afState == 7 && o.faceStatus == 1 && (in.scenario & 8) != 0) {
        change = j.face_trigger;
        hybrid = j.face_trigger != 0 && j.face_hybrid != 0 ? 1 : 0;
        AF_LOG("SCD_R: monitor, TAF -> FDAF %d/%d Scenario %d ", change, hybrid, in.scenario);
    } else {
        AF_LOG("SCD_R: monitor, TAF -> CAF %d/%d Scenario %d ", change, hybrid, in.scenario);
    }
    d->monitor_change = change;
    d->monitor_hybrid = hybrid;
}

// How likely a refocus is needed, 0..100: from the object or face area change where one is
// followed, else from the scene's motion and histogram changes and how settled it is.
int32_t reconvergence(const af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    if (in.afState != 7 || in.apMode != 0 || in.afMode == 1 || in.afLock != 0) return 0;
    const af_SceneDetectors& det = d->det;
    const af_SceneJudges& j = d->judge;
    const af_SceneParam& p = d->param;
    // Negative percentages count as 0, so the strongest of the three, m, cannot be negative.
    const int32_t gyro = std::max(det.gyro_chg.pct, 0), gmv = std::max(det.gmv_chg.pct, 0);
    const int32_t hist = std::max(det.hist_chg_pct, 0);
    const int32_t m = std::max(std::max(gyro, gmv), hist);
    const int32_t aer100 = d->stb[kScdBitAer] != 0 ? 100 : 0;
    int32_t r = 0;
    if (in.roiType == 2 || object_present(in)) {
        const int32_t w = p.crp_weight_object;
        // With weight 59, an area change flag of 1 and 40 percent give max(59, 23) = 59. The
        // stable part counts only once the flag is set: 50 percent adds 50 * 41 / 100 = 20, in all
        // 79.
        r = std::max(w * j.object_area_chg, j.object_area_chg_pct * w / 100);
        if (j.object_area_chg != 0) r += j.object_area_stb_pct * (100 - w) / 100;
    } else if (in.roiType == 3 || face_present(in)) {
        const int32_t w = p.crp_weight_face;
        r = std::max(w * j.face_area_chg, j.face_area_chg_pct * w / 100);
        if (j.face_area_chg != 0) r += j.face_area_stb_pct * (100 - w) / 100;
    } else {
        const int32_t w = p.crp_weight_scene;
        if (j.hb_scene == 0) {
            // A change result alone is worth the full weight. Without one the value scales with
            // the strongest change: weight 59 and m 50 give 29.
            r = std::max(d->change_result != 0 ? w : 0, w * m / 100);
        } else {
            r = std::max(w, w * m / 100);
            if (j.in_focus == 0) {
                const int32_t* sw = p.crp_stb_weight;
                // The floor of 1 keeps the division defined if the weights add up to 0. With
                // weights of 100 and percentages 80, 60, 40 and 100, settled is 28000 / 400 = 70,
                // which adds 70 * 41 / 100 = 28.
                const int32_t sum = std::max(sw[0] + sw[1] + sw[2] + sw[3], 1);
                const int32_t settled = (sw[0] * det.gyro_stb.pct + sw[1] * det.gmv_stb.pct + sw[2] * det.hist_stb_pct +
                                         sw[3] * aer100) / sum;
                r += settled * (100 - w) / 100;
            }
        }
    }
    AF_LOG("SCD_D: CRP out %d ", r);
    AF_LOG("phase1 %d,%d,%d,%d,%d,%d ", j.hb_scene, m, j.face_area_chg, j.face_area_chg_pct, j.object_area_chg,
           j.object_area_chg_pct);
    AF_LOGV("%d,%d,%d, ", gyro, gmv, hist);
    AF_LOG("phase2 %d,%d,%d,%d,%d \n", det.gyro_stb.pct, det.gmv_stb.pct, det.hist_stb_pct, aer100, j.face_area_stb_pct);
    return r;
}

// Must run after decide, whose monitor_change and monitor_hybrid it publishes. Fields it does not
// write, such as hbTriggerTarget, keep what the block already held.
void compose(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    // A slave waiting for its master: nothing changes until the master has focused.
    if (in.syncState == 2) {
        o.faceStatus = o.objectStatus = o.hbTrigger = o.retrigger = 0;
        o.facePriority = o.objectPriority = o.monitorChange = o.monitorHybrid = o.refocusRoi = 0;
        o.hbChangeWord = o.faceOutChange = o.objectOutChange = o.sceneChange = o.histFlatBoth = 0;
        o.hbStableWord = static_cast<int32_t>(kScdMaskHybrid);
        o.sceneStable = o.faceOutStable = o.objectOutStable = 1;
        o.crp = 100;
        // Leaving here skips the assignments below, so sceneChangeWord, statusBits and
        // refocusTarget, among others, are not updated for a waiting slave.
        return;
    }
    o.sceneStable = d->stable_result;
    o.sceneChange = d->change_result;
    o.sceneChangeWord = static_cast<int32_t>(d->change_word);
    o.sceneStableWord = static_cast<int32_t>(d->stable_word);
    o.hbChangeWord = static_cast<int32_t>(d->hb_change_word);
    o.hbStableWord = static_cast<int32_t>(d->hb_stable_word);
    o.hbTrigger = j.hb_trigger;
    o.monitorChange = d->monitor_change;
    o.monitorHybrid = d->monitor_hybrid;
    // The face has separate bits for trigger (4) and hybrid (8), while the object's two share 16:
    // a status plus an object hybrid gives 1 + 16 = 17.
    o.statusBits = (d->status != 0 ? 1 : 0) | (j.hb_trigger != 0 ? 2 : 0) | (j.face_trigger != 0 ? 4 : 0) |
                   (j.face_hybrid != 0 ? 8 : 0) | (j.object_trigger != 0 || j.object_hybrid != 0 ? 16 : 0);
    o.retrigger = scd_judgeRetrigger(d);
    o.crp = reconvergence(d);
    o.refocusRoi = 0;
    o.refocusTarget = 0;
    if (o.retrigger != 0) {
        // A target already done needs no region of its own. Region type 3 with face_done set and a
        // face present gives region 0 and trigger_target[0]; with face_done 0 and no other
        // condition met it gives region 3 and trigger_target[3].
        const bool done = (in.roiType == 2 && j.object_done != 0 && object_present(in)) ||
                          (in.roiType == 4 && j.change_done != 0) ||
                          (in.roiType == 3 && j.face_done != 0 && face_present(in)) || j.dss_search != 0;
        o.refocusRoi = done ? 0 : in.roiType;
        // The range test guards the index; a region type outside 0 to 4 leaves refocusTarget at 0.
        if (o.refocusRoi >= 0 && o.refocusRoi < 5) o.refocusTarget = j.trigger_target[o.refocusRoi];
    }
    o.zoomTracking = d->zoom_tracking;
    o.maskedChange = static_cast<int32_t>(d->change_word & d->param.anti_active);
    o.maskedStable = static_cast<int32_t>(d->stable_word & d->param.anti_stable);
}

}  // namespace

// Runs the whole step for one frame and returns 1 for a null module or when scd_paramMissing
// reports so, else 0. The optional out is reset first, so a failed call leaves default values in
// it rather than those of an earlier frame.
int32_t scd_monitorMain(af_Scene_Data* d, af_Scene_MonitorOut* out) {
    if (out) *out = af_Scene_MonitorOut{};
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return 1;
    }
    if (scd_paramMissing(d, "scd_monitorMain", __LINE__)) return 1;
    const af_SceneInput& in = d->input;
    scd_judgeAiScene(d);
    status_update(d);
    scd_judgeObject(d);
    scd_judgeFace(d);
    scd_judgeCustomStable(d);
    scd_judgeHbTrackS3(d);
    scd_judgeAntiHunting(d);
    scd_judgeDss(d);
    // The history moves on only after status_update has compared last_state with the new state;
    // any earlier and no state edge would be seen. prev_af_state must take the old value before
    // last_state is overwritten.
    d->judge.prev_af_state = d->last_state;
    d->last_status = d->status;
    d->last_state = in.afState;
    if (in.afLock == 1) AF_LOG("SCD_R: AF is locked ");
    decide(d);
    compose(d);
    // The block inside d is complete by now and out receives a copy of part of it, so a null out
    // costs the caller nothing but that copy.
    if (!out) return 0;
    const af_SceneOutput& o = d->output;
    out->hb_trigger = o.hbTrigger;
    out->hb_trigger_target[0] = o.hbTriggerTarget[0];
    out->hb_trigger_target[1] = o.hbTriggerTarget[1];
    out->face_priority = o.facePriority;
    out->object_priority = o.objectPriority;
    out->crp = o.crp;
    out->monitor_change = o.monitorChange;
    out->monitor_hybrid = o.monitorHybrid;
    out->retrigger = o.retrigger;
    out->zoom_tracking = o.zoomTracking;
    out->face_status = o.faceStatus;
    out->object_status = o.objectStatus;
    return 0;
}

// What the state machine's zoom-tracking and filter choices read of the module.
uint32_t Scene_GetStatusBits(const af_Scene_Data* d) { return d ? static_cast<uint32_t>(d->output.sceneStableWord) : 0; }

// The scene keeps no request for the low-light statistics filter of its own.
int32_t Scene_GetFilterFlag(const af_Scene_Data*) { return 0; }
