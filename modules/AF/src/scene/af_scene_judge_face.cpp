// The face judge: whether a face has moved or changed enough to refocus on it and has settled
// enough to do so, whether face AF should take the focus region from the centre, and its reset.
// It mirrors the object judge and yields while an object is followed.
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_property.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

// Used for counters that must stop at a ceiling.
int32_t min2(int32_t a, int32_t b) { return a < b ? a : b; }

constexpr uint32_t kStableBits = 0x4b1f;
constexpr uint32_t kAerBit = 1u << kScdBitAer;
// Words of the face block.
constexpr int32_t kFaceCount = 0;
// The rectangle is four words, x, y, width and height, laid out alike in the input, the history
// and the references, so adding this offset to any of them yields a rectangle for scd_judgeArea.
constexpr int32_t kFaceRect = 1;
constexpr int32_t kFaceCv = 17;
constexpr int32_t kFaceRop = 18;
constexpr int32_t kFaceRip = 19;
// While this word is 0 the frame counts as having no face information at all, which differs from
// valid information with a face count of 0.
constexpr int32_t kFaceValid = 31;
// The gyro history of the one-shot rule: moving or not.
constexpr int32_t kGyroMoving = 5000;

// The rectangles and the PD history go together because they share their index. The cleared
// entries are unusable, so the area judge then finds no counted change and a stable face until its
// ranges fill again.
void clear_history(af_SceneJudges& j) {
    memset(j.fd_hist, 0, sizeof j.fd_hist);
    j.fd.pd = scd_PdHistory{};
}

void push_history(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    af_SceneJudges& j = d->judge;
    memmove(j.fd_hist + 1, j.fd_hist, (kScdTrackHistory - 1) * sizeof j.fd_hist[0]);
    scd_FaceEntry& e = j.fd_hist[0];
    memcpy(e.block, in.face, sizeof e.block);
    // An entry is unusable only when capture, sensor zoom and tuning gate are all at least 1. The
    // area judge treats it like an unfilled one, which stops a change built on such frames.
    e.usable = in.capture < 1 || in.sensorZoom < 1 || in.tuningGate < 1 ? 1 : 0;
    e.gyro = d->output.gyroMag;
    e.acce = d->output.acceMag;
    scd_pushPd(j.fd.pd, in.facePdTarget, in.facePdConf, in.hybridTarget, in.hybridConf);
}

af_Rect rect_of(const int32_t* block) {
    return af_Rect{block[kFaceRect], block[kFaceRect + 1], block[kFaceRect + 2], block[kFaceRect + 3]};
}

// A face that holds its place while the camera rests is focused once: the counts the area judge
// needs shrink. Changes the counts in place.
void one_shot(af_Scene_Data* d, int32_t* chg_num, int32_t* stb_num) {
    // Works on the history push_history has just extended. With no face or the rule off, both
    // counts and both windows are left as they are.
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    const scd_FaceEntry& e0 = j.fd_hist[0];
    if (e0.block[kFaceCount] < 1 || p.one_shot_enable == 0) return;
    const af_Rect r0 = rect_of(e0.block), r1 = rect_of(j.fd_hist[1].block), r2 = rect_of(j.fd_hist[2].block);
    // The newest face is compared with the one before it and the one before that, and both
    // overlaps must pass.
    const int32_t c = af_RectOverlapRatio(&r0, &r1), dd = af_RectOverlapRatio(&r0, &r2);
    const int32_t n = p.one_shot_num;
    const int32_t acce = scd_updateStableWindow(&j.one_shot_acce, n, n, p.one_shot_acce, e0.acce);
    // The gyro is reduced to moving or not before it enters the window, so small jitter below the
    // limit all reads as 0.
    const int32_t gyro_mapped = e0.gyro >= p.one_shot_gyro ? kGyroMoving : 0;
    const int32_t gyro = scd_updateStableWindow(&j.one_shot_gyro, n, n, p.one_shot_gyro, gyro_mapped);
    const bool overlaps = c > p.one_shot_overlap && dd > p.one_shot_overlap;
    const bool still = acce != 0 && gyro != 0;
    // On the way to a face, the change count shrinks: 8 becomes 4, and 5 or less becomes 2.
    if (in.afState == 7 && overlaps && still && in.roiType != 3) *chg_num = *chg_num > 5 ? *chg_num / 2 : 2;
    // With the region already on the face, the stable count shrinks instead: 10 becomes 5, and 7
    // or less becomes 3.
    if (in.afState == 10 && in.roiType == 3 && still && (overlaps || in.oneShotConfirm == 1))
        *stb_num = *stb_num > 7 ? *stb_num / 2 : 3;
    AF_LOG("[FDAF-sub][oneshot] overlap %d/%d env %d/%d , chg/stb %d/%d \n", c, dd, acce, gyro, *chg_num, *stb_num);
}

void judge_area(af_Scene_Data* d) {
    const af_face_View& f = *d->face;
    af_SceneJudges& j = d->judge;
    scd_AreaEntry e[kScdTrackHistory];
    for (int32_t i = 0; i < kScdTrackHistory; ++i) {
        const int32_t* b = j.fd_hist[i].block;
        // The usable mark becomes the filled mark, which is how an unusable frame reaches
        // scd_judgeArea.
        e[i] = scd_AreaEntry{b[kFaceRect],  b[kFaceRect + 1], b[kFaceRect + 2], b[kFaceRect + 3], j.fd_hist[i].usable,
                             b[kFaceCount], b[kFaceCv],       b[kFaceRop],      b[kFaceRip]};
    }
    scd_AreaParams ap{};
    ap.chg_num = scd_framesUpTo(d, f.fd_af_chg_num, 2);
    ap.stb_num = scd_framesUpTo(d, f.fd_af_stb_num, ap.chg_num);
    // This runs after both counts are set, so a shortened change count does not feed into the
    // stable count derived from it.
    one_shot(d, &ap.chg_num, &ap.stb_num);
    ap.chg_range = scd_historyRange(scd_framesUpTo(d, f.fd_af_chg_range, 2));
    ap.chg_thr = f.fd_af_chg_thr;
    ap.chg_mode = f.fd_af_chg_mode;
    ap.stb_range = scd_historyRange(scd_framesUpTo(d, f.fd_af_stb_range, 2));
    ap.stb_thr = d->param.fd_af_stb_thr;
    ap.fs_stb_thr = d->param.fd_af_fs_stb_thr;
    ap.permission = 1;
    ap.lmcv_thr = f.lmcv_thr;
    ap.posture_thr = f.posture_thr;
    AF_LOG("[FDAF-sub][FaceAreaChg] Num %d ", ap.chg_num);
    AF_LOGV("cv thr %d pos thr %d ", f.lmcv_thr, f.posture_thr);
    scd_AreaResult r{};
    scd_judgeArea(e, kScdTrackHistory, d->output.faceChangeRef + kFaceRect, j.fd.stat_ref + kFaceRect, ap, &r);
    AF_LOG("[FDAF-sub][FaceAreaStb] Num %d ", ap.stb_num);
    // scd_keepArea does not store these three, so they are copied to the judges here.
    j.face_area_chg = r.chg;
    j.face_area_chg_pct = r.chg_pct;
    j.face_area_stb_pct = r.stb_pct;
    scd_keepArea(j.fd, ap, r);
}

int32_t deviation(const af_Scene_Data* d, int32_t count, bool present) {
    // The limit is t.thr, which information() sets for either the face or the centre, so that
    // choice has to come first.
    const scd_TrackJudge& t = d->judge.fd;
    return scd_historyDeviation(t.pd, count, t.thr, d->input.range, 999, present, "[FDAF HB History] ");
}

// The given block becomes the rectangle later changes are measured from. The fast run and the
// confidence count restart, so frames before this focus do not help the next one.
void take_reference(af_Scene_Data* d, const int32_t block[31], int32_t target) {
    af_SceneJudges& j = d->judge;
    memcpy(d->output.faceChangeRef, block, sizeof d->output.faceChangeRef);
    j.trigger_target[3] = target;
    j.fd.trk = 0;
    j.fd.conf_chk = 0;
}

void no_information(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    scd_TrackJudge& t = j.fd;
    // Counts frames in a row without face information; information() sets it back to 0.
    if (t.kcnt < INT32_MAX) ++t.kcnt;
    const int32_t limit = scd_framesUpTo(d, d->face->off_input_num, 1);
    if (t.kcnt < limit) {
        // A short gap keeps the last stable verdict, so a face lost for a few frames does not look
        // like a change.
        t.area_stb = t.last_area_stb;
        if (in.afState == 7) o.faceOutStable = 0;
    } else {
        t.kcnt = limit;
        t.area_stb = 1;
        o.faceOutStable = 1;
        const uint32_t need = p.cd_chg & kScdMaskAll;
        // Every scene bit named in cd_chg must be stable before the face is given up. Until then
        // the status stays, and as the count is held at the limit, this is tried again each such
        // frame.
        if ((d->stable_word & need) == need) {
            if (o.faceStatus == 1) {
                // The face has gone for good: focus once more on what is there now.
                j.face_trigger = 1;
                j.face_hybrid = in.hybridConf >= in.hybridThr && p.hb_scene_enable != 0 ? 1 : 0;
                clear_history(j);
                memset(o.faceChangeRef, 0, sizeof o.faceChangeRef);
                memset(t.stat_ref, 0, sizeof t.stat_ref);
                memset(t.saved, 0, sizeof t.saved);
                // State 0 makes scd_trackStates start over when a face returns.
                t.state = 0;
                j.face_area_chg_pct = j.face_area_stb_pct = 100;
                j.face_area_chg = 1;
            }
            o.faceStatus = 0;
            t.dcnt = t.ncnt = 0;
        }
    }
    AF_LOG("[FDAF][NoInfo] chg %d, stb %d scene stb %d ", j.face_area_chg, t.area_stb, d->stable_result);
    AF_LOG("dCnt %d nCnt %d kCnt %d ", t.dcnt, t.ncnt, t.kcnt);
    AF_LOG("face %d %d, size %d %d ", in.face[kFaceCount], in.face[kFaceValid], in.face[kFaceRect + 2],
           in.face[kFaceRect + 3]);
}

void information(af_Scene_Data* d, int32_t fast_conf) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    const af_face_View& f = *d->face;
    af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    scd_TrackJudge& t = j.fd;
    const bool present = in.face[kFaceCount] > 0;
    const bool pd_valid = in.facePdValid != 0 && in.hybridBits != 0;
    // While an object is followed, or about to be, the face waits.
    const bool pending = in.object[6] > 0 || o.objectStatus == 1;
    t.kcnt = 0;
    if (present) {
        t.ncnt = 0;
        // The counters stop at 99 frames with a face and 15 without, so they cannot overflow in a
        // long session.
        t.dcnt = min2(t.dcnt + 1, 99);
        memcpy(o.faceLastSeen, in.face, sizeof o.faceLastSeen);
        t.dac = in.facePdTarget;
        t.conf = in.facePdConf;
        t.thr = in.facePdThr;
    } else {
        t.dcnt = 0;
        t.ncnt = min2(t.ncnt + 1, 15);
        // With no face left, the centre's hybrid PD takes over, so losing a face is judged on what
        // the centre now shows.
        t.dac = in.hybridTarget;
        t.conf = in.hybridConf;
        t.thr = in.hybridThr;
    }
    // The new entry has to be in place before the area judge and the deviation below, which both
    // take index 0 as this frame.
    push_history(d);
    judge_area(d);
    // A break number below 1 gives 0, which scd_trackStates takes as no break by count.
    const int32_t brk_thr = f.fd_af_brk_num < 1 ? 0 : scd_framesUpTo(d, f.fd_af_brk_num, f.fd_af_stb_num);
    const int32_t conf_thr = scd_framesUpTo(d, f.fd_hb_priority_num, 0);
    // Counts frames in a row with a confident face PD, up to fd_fast_trig_num; one miss sets it to
    // 0. A fast_conf of 0 switches the fast trigger off.
    if (fast_conf >= 1 && t.conf >= fast_conf && present && pd_valid)
        t.trk = t.trk < p.fd_fast_trig_num ? t.trk + 1 : p.fd_fast_trig_num;
    else
        t.trk = 0;
    uint32_t mask = static_cast<uint32_t>(f.fd_af_fs_stb);
    // These defaults stay when the face already holds the region outside AF state 7, or PD is
    // invalid or not confident. With frames 0 the deviation uses a single entry and is 0 or 999,
    // so it stays below the limit.
    int32_t frames = 0, limit = 9999;
    if ((in.afState != 7 && in.roiType == 3 && present) || !pd_valid || t.thr >= t.conf) {
    } else if (t.trk != 0) {
        mask = static_cast<uint32_t>(f.fd_af_trk_stb);
        frames = p.fd_fast_trig_num;
        limit = p.fd_fast_trig_vari_thr;
    } else {
        mask = static_cast<uint32_t>(f.fd_af_mov_stb);
        frames = p.fd_hb_trig_num;
        limit = p.fd_hb_trig_vari_thr;
    }
    // A wanted bit outside kStableBits can never be met, while an empty mask is always met. A
    // one-shot confirmation with enough confidence takes the place of the mask.
    const bool is_stb = (mask & d->stable_word & kStableBits) == mask ||
                        (p.one_shot_enable != 0 && in.oneShotConfirm != 0 && t.conf >= in.faceFastConf);
    t.hb_vari = deviation(d, frames, present);
    // A fast trigger needs either a run in progress on a stable face, or a complete run whose
    // targets spread less than the limit.
    bool fast_trig = (t.trk != 0 && t.area_stb != 0) || (t.trk >= p.fd_fast_trig_num && t.hb_vari < limit);
    // Resting frames are counted only while PD is valid but below its threshold; otherwise the PD
    // spread is looked at.
    int32_t move_stable = scd_moveStable(t, pd_valid && t.conf < t.thr, is_stb, conf_thr, limit, in.afState);
    if (pending) {
        fast_trig = false;
        move_stable = 0;
    }
    // AE counts here only if the chosen mask asks for it and its bit has changed.
    const bool ae_conv = (mask & kAerBit) != 0 && (d->change_word & kAerBit) != 0;
    AF_LOG("[FDAF][isFD] dCnt %d nCnt %d num %d ", t.dcnt, t.ncnt, in.face[kFaceCount]);
    AF_LOG("fd roi Chg/Stb %d/%d, statChg %d fsStb %d AeConv %d", j.face_area_chg, t.area_stb, t.stat_chg, t.fs_stb,
           ae_conv ? 1 : 0);
    AF_LOG("hbVari %d Dac %d Conf %d Thr (%d,%d) ", t.hb_vari, t.dac, t.conf, t.thr, fast_conf);
    AF_LOG("SceneStb %x, isStbScene %d MTrig %d ", d->stable_word, is_stb ? 1 : 0, j.face_mtrig);
    const int32_t from = t.state;
    // An area change always ends the rest. Without one, only AF states 3 and 11 can end it, when
    // the face is not fully stable or AE is changing, and no flash is on.
    const bool stay = j.face_area_chg == 0 && ((t.fs_stb != 0 && !ae_conv) || in.flash != 0 ||
                                               (in.afState != 3 && in.afState != 11));
    if (scd_trackStates(t, stay, fast_trig || move_stable != 0, !pending, brk_thr)) {
        if (!present) {
            o.faceStatus = 0;
            memcpy(t.saved, in.face, sizeof t.saved);
        } else {
            o.faceStatus = 1;
        }
        // Under AF lock only a manual trigger goes through.
        j.face_trigger = in.afMode == 1 ? 0 : (in.afLock == 1 ? j.face_mtrig : 1);
        memcpy(t.stat_ref, o.faceLastSeen, sizeof t.stat_ref);
        // The triggering frame becomes the new reference; without it the same move would be judged
        // a change again on later frames.
        take_reference(d, in.face, t.dac);
        t.state = 1;
    }
    if (j.face_mtrig != 0 && in.afState == 7) {
        // A manual trigger in AF state 7 looks back over the newest three entries and takes the
        // first with a face, so a face missed in this very frame is still found. While pending the
        // count is 0 and nothing is taken.
        const int32_t n = min2(3, pending ? 0 : kScdTrackHistory);
        for (int32_t i = 0; i < n; ++i) {
            const scd_FaceEntry& e = j.fd_hist[i];
            if (e.block[kFaceCount] <= 0) continue;
            o.faceStatus = 1;
            // The PD target comes from the same index because push_history moves both histories in
            // one call.
            take_reference(d, e.block, j.fd.pd.target[i]);
            t.state = 1;
            j.face_trigger = 1;
            break;
        }
    }
    // Set after the manual trigger, which may raise face_trigger too. Hybrid focus needs valid PD
    // at or above its threshold.
    j.face_hybrid = j.face_trigger != 0 && t.conf >= t.thr && pd_valid ? 1 : 0;
    o.faceOutStable = move_stable;
    AF_LOG("Trk %d/%d Brk %d/%d ", t.trk, p.fd_fast_trig_num, t.brk, brk_thr);
    AF_LOG("confChk %d/%d state %d -> %d, ", t.conf_chk, conf_thr, from, t.state);
    AF_LOG("ref %d %d %d %d ", o.faceChangeRef[1], o.faceChangeRef[2], o.faceChangeRef[3], o.faceChangeRef[4]);
    AF_LOG("cur %d %d %d %d, pending %d, cap %d, sensor zoom %d ", in.face[1], in.face[2], in.face[3], in.face[4],
           pending ? 1 : 0, in.capture, in.sensorZoom);
}

}  // namespace

void scd_judgeFace(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    scd_TrackJudge& t = j.fd;
    j.face_trigger = 0;
    j.face_hybrid = 0;
    o.facePriority = 0;
    j.face_area_chg = 0;
    t.stat_chg = 0;
    // A face that is not judged must not hold focus back, so the defaults are stable and
    // unchanged.
    t.area_stb = 1;
    t.fs_stb = 1;
    // Manual focus and the fixed AF mode leave faces alone.
    if (in.afMode == 6 || in.afMode == 1) return;
    // The tuned limit wins; 0 means the one that comes with the frame is used.
    const int32_t fast_conf = p.fd_fast_trig_conf_thr != 0 ? p.fd_fast_trig_conf_thr : in.faceFastConf;
    if (in.face[kFaceValid] == 0 || p.fd_enable == 0) no_information(d);
    else information(d, fast_conf);
    const bool present = in.face[kFaceCount] > 0;
    // The region is renewed when the area has just become stable, or when a stable face has
    // drifted from stat_ref.
    o.faceRoiUpdate =
        present && ((t.area_stb != 0 && t.last_area_stb == 0) || (o.faceOutStable != 0 && t.stat_chg != 0)) ? 1 : 0;
    if (o.faceRoiUpdate != 0) memcpy(t.stat_ref, o.faceLastSeen, sizeof t.stat_ref);
    // Saved last, because no_information() and the region update above still need the previous
    // frame's value.
    t.last_area_stb = t.area_stb;
    // The lock hides the change from the output only; face_area_chg itself is kept.
    o.faceOutChange = in.afLock != 0 ? 0 : j.face_area_chg;
    o.faceDetCount = t.dcnt;
    o.faceNoDetCount = t.ncnt;
    o.faceFsStable = t.fs_stb;
    o.faceTrk = t.trk;
    o.faceBrk = t.brk;
    o.faceState = t.state;
    AF_LOG("outChg/Stb %d/%d, AFLock %d ", o.faceOutChange, o.faceOutStable, in.afLock);
    AF_LOG("status %d roiUpdate %d isFDtrig %d hb %d\n", o.faceStatus, o.faceRoiUpdate, j.face_trigger, j.face_hybrid);
    AF_LOG_CAT("[FDAF][CAT][AF]dFDCnt:%d non_dFDCnt:%d isFDvalid:%d \n", t.dcnt, t.ncnt, in.face[kFaceValid]);
}

// Runs after scd_judgeFace in the same frame, as it reads the area change, detection count and PD
// spread left there.
int32_t scd_judgeFacePriority(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    const af_face_View& f = *d->face;
    const af_SceneJudges& j = d->judge;
    if (in.afLock == 1 || in.apMode == 1 || j.face_area_chg == 0 || in.face[kFaceCount] <= 0 ||
        (in.afMode != 2 && in.afMode != 3))
        return 0;
    // Without valid PD there are no directions to compare, so the changed face gets the region.
    if (in.hybridBits == 0 || in.facePdValid == 0) return 1;
    const scd_PriorityInput pi{in.facePdTarget, in.facePdConf, in.facePdThr, f.fd_target_diff_thr,
                               f.fd_priority_chk_num, j.fd.dcnt};
    scd_PriorityResult r = scd_priority(d, pi);
    // With the one-shot rule on, a PD spread above the hybrid limit takes the priority back.
    if (p.one_shot_enable != 0 && p.fd_hb_trig_vari_thr < j.fd.hb_vari) r.result = 0;
    AF_LOG("[FDAF][Pri] fdDir %d cenDir %d diffThr %d Cnt:%d(%d)check %d \n", r.dir, r.cen_dir, r.diff_thr, j.fd.dcnt,
           f.fd_priority_chk_num, r.result);
    return r.result;
}

void scd_resetFaceJudge(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    scd_TrackJudge& t = j.fd;
    const int32_t off_input = d->face->off_input_num;
    t.trk = t.brk = 0;
    // The old status decides this, so it must be read before the status is rewritten below. A
    // followed face keeps the current block as its reference.
    if (o.faceStatus == 1) memcpy(o.faceChangeRef, in.face, sizeof o.faceChangeRef);
    else memset(o.faceChangeRef, 0, sizeof o.faceChangeRef);
    clear_history(j);
    memset(t.stat_ref, 0, sizeof t.stat_ref);
    memset(o.faceLastSeen, 0, sizeof o.faceLastSeen);
    t.state = 0;
    t.dcnt = 0;
    j.face_area_chg_pct = j.face_area_stb_pct = 0;
    // Within the allowed gap the status follows the current face count; after it, the status is
    // dropped only when tracking has ended.
    if (t.kcnt < off_input) {
        o.faceStatus = in.face[kFaceCount] > 0 ? 1 : 0;
    } else {
        t.kcnt = off_input;
        if (in.endTracking == 1) {
            o.faceStatus = 0;
            memset(o.faceChangeRef, 0, sizeof o.faceChangeRef);
            memset(t.saved, 0, sizeof t.saved);
        }
    }
    o.faceRoiUpdate = 0;
    o.faceOutChange = 0;
    o.faceOutStable = 1;
    o.faceDetCount = 0;
    o.faceState = 0;
    AF_LOG("[FDAF][isFD]: reset \n");
}
