// The object judge: whether a tracked object has moved or changed enough to refocus on it and has
// settled enough to do so, whether object AF should take the focus region from the centre, and
// its reset.
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

// Makes one pass per call over the object block. scd_judgeObject clears the last results, then
// runs no_information when word 0 is 0 or the judge is disabled, else information. The latter
// records the frame in the history, has the area judged over it, and feeds the outcome, with PD
// confidence and scene stability, into the state step that can raise a trigger. Counters,
// histories and state stay in d->judge and the reference blocks in d->output, so they carry over
// between calls. scd_judgeObjectPriority reads the area change and detection count left there, so
// it must run after scd_judgeObject for the same frame.
int32_t min2(int32_t a, int32_t b) { return a < b ? a : b; }

// Bits a stable mask may name.
constexpr uint32_t kStableBits = 0x4b1f;

// Blocks and PD values are paired by index, so both histories have to be emptied together.
void clear_history(af_SceneJudges& j) {
    memset(j.ot_hist, 0, sizeof j.ot_hist);
    j.ot.pd = scd_PdHistory{};
}

// Entry 0 is the newest and the oldest one drops off the end. The permission must already be set
// for this frame, because it is stored in the entry.
void push_history(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    af_SceneJudges& j = d->judge;
    memmove(j.ot_hist + 1, j.ot_hist, (kScdTrackHistory - 1) * sizeof j.ot_hist[0]);
    scd_ObjectEntry& e = j.ot_hist[0];
    memcpy(e.block, in.object, sizeof e.block);
    // Overrides the input's own word 7: for an absent object, information has set the permission
    // to 1.
    e.block[7] = j.ot.permission;
    e.filled = 1;
    scd_pushPd(j.ot.pd, in.objectPdTarget, in.objectPdConf, in.hybridTarget, in.hybridConf);
}

// Needs this frame already pushed, and chg_param and permission already chosen for it.
void judge_area(af_Scene_Data* d) {
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    scd_AreaEntry e[kScdTrackHistory];
    for (int32_t i = 0; i < kScdTrackHistory; ++i) {
        const int32_t* b = j.ot_hist[i].block;
        e[i] = scd_AreaEntry{b[1], b[2], b[3], b[4], j.ot_hist[i].filled, 0, 0, 0, 0};
    }
    scd_AreaParams ap{};
    ap.chg_num = scd_framesUpTo(d, j.ot.chg_param, 2);
    ap.chg_range = scd_historyRange(p.ot_af_chg_range);
    ap.chg_thr = p.ot_af_chg_thr;
    ap.chg_mode = p.ot_af_chg_mode;
    // The change count goes in as an argument here, so it has to be worked out first.
    ap.stb_num = scd_framesUpTo(d, p.ot_af_stb_num, ap.chg_num);
    ap.stb_range = scd_historyRange(p.ot_af_stb_range);
    ap.stb_thr = p.ot_af_stb_thr;
    ap.fs_stb_thr = p.ot_af_fs_stb_thr;
    ap.permission = j.ot.permission;
    AF_LOG("[OTAF-sub][ObjectAreaChg] ");
    scd_AreaResult r{};
    // The + 1 skips word 0, so that the references line up with words 1 to 4 copied into the
    // entries.
    scd_judgeArea(e, kScdTrackHistory, d->output.objectChangeRef + 1, d->output.objectStatRef + 1, ap, &r);
    AF_LOG("[OTAF-sub][ObjectAreaStb] ");
    j.object_area_chg = r.chg;
    j.object_area_chg_pct = r.chg_pct;
    j.object_area_stb_pct = r.stb_pct;
    scd_keepArea(j.ot, ap, r);
}

int32_t deviation(const af_Scene_Data* d, int32_t count, bool present) {
    const scd_TrackJudge& t = d->judge.ot;
    return scd_historyDeviation(t.pd, count, t.thr, d->input.range, 0, present, "[OTAF HB History] ");
}

// The trigger of state 3 and of the manual trigger: the region becomes the reference and its PD
// target the target of object refocus.
void take_reference(af_Scene_Data* d, const int32_t block[8], int32_t target) {
    af_SceneJudges& j = d->judge;
    memcpy(d->output.objectChangeRef, block, sizeof d->output.objectChangeRef);
    j.trigger_target[2] = target;
    // Both counts start again, so evidence gathered before this trigger does not count towards the
    // next one.
    j.ot.trk = 0;
    j.ot.conf_chk = 0;
}

// A short gap holds the last verdict and a long one ends the tracking. With a limit of 5, the
// first four frames without information hold and the fifth goes on to the else branch.
void no_information(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    scd_TrackJudge& t = j.ot;
    if (t.kcnt < INT32_MAX) ++t.kcnt;
    const int32_t limit = scd_framesUpTo(d, p.ot_off_input_num, 1);
    if (t.kcnt < limit) {
        // Repeating the last value also keeps scd_judgeObject from seeing a change from unsettled
        // to settled during the gap.
        t.area_stb = t.last_area_stb;
    } else {
        // Pinned at the limit, so later empty frames keep coming here until information sets the
        // count back to 0.
        t.kcnt = limit;
        t.area_stb = 1;
        o.objectOutStable = 1;
        // While the scene is unstable the status stays as it is, so the final refocus is postponed
        // rather than lost.
        if (d->stable_result == 1) {
            if (o.objectStatus == 1) {
                // The object has gone for good: focus once more on what is there now.
                j.object_trigger = 1;
                j.object_hybrid = in.hybridConf >= in.hybridThr ? 1 : 0;
                memset(o.objectChangeRef, 0, sizeof o.objectChangeRef);
                memset(o.objectStatRef, 0, sizeof o.objectStatRef);
                memset(t.saved, 0, sizeof t.saved);
                clear_history(j);
                t.state = 0;
                j.object_area_chg = 1;
            }
            // Clearing the status makes the refocus above happen once per loss: the next empty
            // frame no longer finds it at 1.
            o.objectStatus = 0;
            t.dcnt = t.ncnt = 0;
            t.trk = t.conf_chk = 0;
        }
    }
    AF_LOG("[OTAF][NoInfo] chg %d, stb %d scene stb %d ", j.object_area_chg, t.area_stb, d->stable_result);
    AF_LOG("dCnt %d nCnt %d kCnt %d ", t.dcnt, t.ncnt, t.kcnt);
    AF_LOG("ot %d , size %d %d ", in.object[0], in.object[3], in.object[4]);
}

void information(af_Scene_Data* d, int32_t fast_conf) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    scd_TrackJudge& t = j.ot;
    const bool present = in.object[6] > 0;
    const bool hb = in.hybridBits != 0;
    t.kcnt = 0;
    // The source of target, confidence and threshold switches with presence: the object's own PD
    // when it is there, the hybrid PD when it is not.
    if (!present) {
        t.dcnt = 0;
        t.ncnt = min2(t.ncnt + 1, 15);
        t.dac = in.hybridTarget;
        t.conf = in.hybridConf;
        t.thr = in.hybridThr;
        t.chg_param = p.ot_af_lost_chg_num;
        t.permission = 1;
    } else {
        t.ncnt = 0;
        t.dcnt = min2(t.dcnt + 1, 99);
        // Copied only while the object is present, so after a loss it still holds the last real
        // region.
        memcpy(o.objectLastSeen, in.object, sizeof o.objectLastSeen);
        t.dac = in.objectPdTarget;
        t.conf = in.objectPdConf;
        t.thr = in.objectPdThr;
        t.chg_param = p.ot_af_chg_num;
        t.permission = in.object[7];
    }
    push_history(d);
    judge_area(d);
    const int32_t brk_thr = p.ot_af_brk_num == 0 ? 0 : scd_framesUpTo(d, p.ot_af_brk_num, p.ot_af_stb_num);
    const int32_t conf_thr = scd_framesUpTo(d, p.ot_hb_priority_num, 0);
    // Counts consecutive frames of high PD confidence, and one miss returns it to 0. With
    // ot_fast_trig_num at 3, good frames give 1, 2, 3, 3.
    if (fast_conf >= 1 && t.conf >= fast_conf && present && hb)
        t.trk = t.trk < p.ot_fast_trig_num ? t.trk + 1 : p.ot_fast_trig_num;
    else
        t.trk = 0;
    uint32_t mask = p.ot_af_fs_stb;
    int32_t frames = 0, limit = 9999;
    // Here the PD is not used for a trigger, and the default mask, frame count and limit stand.
    // Equal values land here too: confidence 40 against threshold 40 is not enough, though it does
    // not count as low confidence for scd_moveStable below.
    if ((in.afState != 7 && in.roiType == 2 && present) || t.conf <= t.thr || !hb) {
    } else if (t.trk != 0) {
        mask = p.ot_af_trk_stb;
        frames = p.ot_fast_trig_num;
        limit = p.ot_fast_trig_vari_thr;
    } else {
        mask = p.ot_af_mov_stb;
        frames = p.ot_hb_trig_num;
        limit = p.ot_hb_trig_vari_thr;
    }
    // Every bit of the mask must be set in the stable word: mask 0x3 with word 0x1 fails, and mask
    // 0 passes. A mask bit outside kStableBits can never be met.
    const bool is_stb = (mask & d->stable_word & kStableBits) == mask;
    t.hb_vari = deviation(d, frames, present);
    // Either confident frames have begun and the area is settled, or the count is full and the PD
    // deviation is below the limit, in which case the area need not be settled.
    const bool fast_trig = (t.trk != 0 && t.area_stb != 0) || (t.trk >= p.ot_fast_trig_num && t.hb_vari < limit);
    const int32_t move_stable = scd_moveStable(t, t.conf < t.thr && hb, is_stb, conf_thr, limit, in.afState);
    AF_LOG("[OTAF][isOT] dCnt %d nCnt %d ", t.dcnt, t.ncnt);
    AF_LOG("ot roi Chg/Stb %d/%d, statChg %d fsStb %d ", j.object_area_chg, t.area_stb, t.stat_chg, t.fs_stb);
    AF_LOG("hbVari %d Dac %d Conf %d Thr (%d,%d) ", t.hb_vari, t.dac, t.conf, t.thr, fast_conf);
    AF_LOG("SceneStb %x, isStbScene %d MTrig %d ", d->stable_word, is_stb ? 1 : 0, j.object_mtrig);
    const int32_t from = t.state;
    // An unchanged area is enough to stay, except in AF states 3 and 11, where fs_stb must also be
    // 1.
    const bool stay = j.object_area_chg == 0 && (t.fs_stb == 1 || (in.afState != 3 && in.afState != 11));
    if (scd_trackStates(t, stay, fast_trig || move_stable != 0, true, brk_thr)) {
        if (!present) {
            o.objectStatus = 0;
            // Keeps the block of the frame in which the loss was accepted.
            memcpy(t.saved, in.object, sizeof in.object);
        } else {
            o.objectStatus = 1;
        }
        // Mode 1 suppresses the trigger, and a lock lets through only a manual one. The references
        // and the state below advance even when this gives 0.
        j.object_trigger = in.afMode == 1 ? 0 : (in.afLock == 1 ? j.object_mtrig : 1);
        // Taken from the last seen block because in.object may hold no object here. When one is
        // present the two are equal.
        memcpy(o.objectStatRef, o.objectLastSeen, sizeof o.objectStatRef);
        take_reference(d, in.object, t.dac);
        t.state = 1;
    }
    // Runs after the state step, so a manual trigger can override a status or trigger of 0 set
    // there.
    if (j.object_mtrig != 0 && in.afState == 7) {
        // Clamped to between 1 and the history length, so a tuning of 0 still looks at the newest
        // entry.
        const int32_t n = min2(p.ot_manual_trig_num < 1 ? 1 : p.ot_manual_trig_num, kScdTrackHistory);
        for (int32_t i = 0; i < n; ++i) {
            const scd_ObjectEntry& e = j.ot_hist[i];
            if (e.block[6] <= 0) continue;
            o.objectStatus = 1;
            // The target comes from the same index as the block, so region and PD belong to the
            // same frame.
            take_reference(d, e.block, j.ot.pd.target[i]);
            t.state = 1;
            j.object_trigger = 1;
            break;
        }
    }
    // Has to follow both trigger paths, since either may have set the trigger.
    j.object_hybrid = j.object_trigger != 0 && t.conf >= t.thr && hb ? 1 : 0;
    o.objectOutStable = move_stable;
    AF_LOG("Trk %d/%d Brk %d/%d ", t.trk, p.ot_fast_trig_num, t.brk, brk_thr);
    AF_LOG("confChk %d/%d state %d -> %d, ", t.conf_chk, conf_thr, from, t.state);
    AF_LOG("ref %d %d %d %d ", o.objectChangeRef[1], o.objectChangeRef[2], o.objectChangeRef[3], o.objectChangeRef[4]);
    AF_LOG("cur %d %d %d %d ", in.object[1], in.object[2], in.object[3], in.object[4]);
}

}  // namespace

void scd_judgeObject(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    scd_TrackJudge& t = j.ot;
    // These are results of a single frame and must not leak into the next. objectOutStable is not
    // among them, so it keeps its value through a short gap.
    j.object_trigger = 0;
    j.object_hybrid = 0;
    o.objectPriority = 0;
    j.object_area_chg = 0;
    t.stat_chg = 0;
    t.area_stb = 1;
    t.fs_stb = 1;
    // A nonzero tuning value replaces the threshold that comes with the input.
    const int32_t fast_conf = p.ot_fast_trig_conf_thr != 0 ? p.ot_fast_trig_conf_thr : in.objectFastConf;
    if (in.object[0] == 0 || p.ot_enable == 0) no_information(d);
    else information(d, fast_conf);
    const bool present = in.object[6] > 0;
    // Fires when the area goes from unsettled to settled, or when output stability coincides with
    // a statistic change. An area that merely stays settled does not fire by itself.
    o.objectRoiUpdate = present && ((t.area_stb != 0 && t.last_area_stb == 0) || (o.objectOutStable != 0 && t.stat_chg != 0))
                            ? 1
                            : 0;
    // The statistics follow the object where it has settled.
    if (o.objectRoiUpdate != 0) memcpy(o.objectStatRef, o.objectLastSeen, sizeof o.objectStatRef);
    // Must come after the test above, which needs the previous frame's value.
    t.last_area_stb = t.area_stb;
    // A lock hides the change only in the output; object_area_chg keeps it for the priority
    // decision.
    o.objectOutChange = in.afLock != 0 ? 0 : j.object_area_chg;
    o.objectDetCount = t.dcnt;
    o.objectNoDetCount = t.ncnt;
    o.objectFsStable = t.fs_stb;
    AF_LOG("outChg/Stb %d/%d, AFLock %d ", o.objectOutChange, o.objectOutStable, in.afLock);
    AF_LOG("status %d roiUpdate %d isottrig %d hb %d\n", o.objectStatus, o.objectRoiUpdate, j.object_trigger,
           j.object_hybrid);
}

int32_t scd_judgeObjectPriority(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    const af_SceneJudges& j = d->judge;
    if (in.afLock == 1 || in.apMode == 1 || j.object_area_chg == 0 || in.object[6] <= 0 ||
        (in.afMode != 2 && in.afMode != 3))
        return 0;
    // Without hybrid bits there is no PD comparison to make, so a changed, present object takes
    // the region directly.
    if (in.hybridBits == 0) return 1;
    const scd_PriorityInput pi{in.objectPdTarget, in.objectPdConf, in.objectPdThr, p.ot_target_diff_thr,
                               p.ot_priority_chk_num, j.ot.dcnt};
    const scd_PriorityResult r = scd_priority(d, pi);
    AF_LOG("[OTAF][Pri] otDir %d cenDir %d diffThr %d Cnt:%d(%d)check %d \n", r.dir, r.cen_dir, r.diff_thr, j.ot.dcnt,
           p.ot_priority_chk_num, r.result);
    return r.result;
}

void scd_resetObjectJudge(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    scd_TrackJudge& t = j.ot;
    // The region kept at the last trigger: whether it held an object decides whether object AF
    // keeps the region through the reset.
    const bool held = o.objectChangeRef[6] > 0;
    t.trk = t.brk = 0;
    if (o.objectStatus == 1) memcpy(o.objectChangeRef, in.object, sizeof o.objectChangeRef);
    else memset(o.objectChangeRef, 0, sizeof o.objectChangeRef);
    clear_history(j);
    memset(o.objectStatRef, 0, sizeof o.objectStatRef);
    memset(o.objectLastSeen, 0, sizeof o.objectLastSeen);
    t.state = 0;
    t.dcnt = t.ncnt = 0;
    j.object_area_chg_pct = j.object_area_stb_pct = 0;
    // The gap was still short, so a followed object keeps its status, provided the old reference
    // held one.
    if (t.kcnt < p.ot_off_input_num) {
        if (o.objectStatus == 1 && !held) o.objectStatus = 0;
    } else {
        t.kcnt = p.ot_off_input_num;
        // After a long gap the status is dropped only if tracking has ended; otherwise the status
        // and the new reference survive the reset.
        if (in.endTracking == 1) {
            o.objectStatus = 0;
            memset(o.objectChangeRef, 0, sizeof o.objectChangeRef);
            memset(t.saved, 0, sizeof t.saved);
        }
    }
    o.objectRoiUpdate = 0;
    o.objectOutChange = 0;
    // Reports stable after a reset, the same value a long gap gives.
    o.objectOutStable = 1;
    o.objectDetCount = 0;
    o.objectNoDetCount = 0;
    AF_LOG("[OTAF][isOT]: reset \n");
}
