// The object and face judges: whether a tracked object or a face has moved or changed enough to
// refocus on it and has settled enough to do so, whether its AF should take the focus region from
// the centre, and their resets. Both run the same flow over their own input block, tuning and
// output words; a Subject names those, and the face's own rules (the one-shot rule, the wait while
// an object is followed, the AE-convergence and flash terms) are switched on by its `face` flag.
#include <string.h>

#include <algorithm>

#include "af_log.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

// Bits a stable mask may name.
constexpr uint32_t kStableBits = 0x4b1f;
constexpr uint32_t kAerBit = 1u << kScdBitAer;
// Words of the face block.
constexpr int32_t kFaceCount = 0;
constexpr int32_t kFaceRect = 1;
constexpr int32_t kFaceCv = 17;
constexpr int32_t kFaceRop = 18;
constexpr int32_t kFaceRip = 19;
constexpr int32_t kFaceValid = 31;
// Words of the object block.
constexpr int32_t kObjectValid = 0;
constexpr int32_t kObjectCount = 6;
constexpr int32_t kObjectPermission = 7;
// The gyro history of the one-shot rule: moving or not.
constexpr int32_t kGyroMoving = 5000;

// What one judge works on: its input block, history, state, output words and tuning.
struct Subject {
    bool face;
    const char* tag;       // "FDAF" or "OTAF", the log lines' prefix
    const char* short_id;  // "FD" or "OT": "[..][isFD]"
    const char* lower_id;  // "fd" or "ot": "fdDir", "ot roi"
    const char* trig_id;   // "FD" or "ot": "isFDtrig"
    const int32_t* block;  // the frame's input block
    int32_t words;         // the words the references keep of it
    int32_t count_word;    // > 0: the subject is present
    int32_t valid_word;    // 0: no information this frame
    int32_t roi_type;      // the ROI type of its own region
    int32_t trigger_slot;  // its entry of trigger_target
    scd_TrackJudge& t;
    scd_FaceEntry* face_hist;      // the face's history, else null
    scd_ObjectEntry* object_hist;  // the object's history, else null
    int32_t* change_ref;  // the block at the last trigger
    int32_t* last_seen;   // the block of the last frame it was present
    int32_t* stat_ref;    // the block the statistic-change test compares with
    int32_t& status;
    int32_t& out_stable;
    int32_t& out_change;
    int32_t& roi_update;
    int32_t& det_count;
    int32_t& no_det_count;
    int32_t& fs_stable;
    int32_t& priority;
    int32_t& trigger;
    int32_t& hybrid;
    int32_t& mtrig;
    int32_t& area_chg;
    int32_t& area_chg_pct;
    int32_t& area_stb_pct;
    // Its PD this frame.
    int32_t pd_target, pd_conf, pd_thr, fast_conf_in;
    bool pd_valid;  // the PD may be used (the face's own valid word as well as the hybrid bits)
    // Tuning.
    int32_t enable, fast_trig_conf_thr, off_input_num, brk_num, stb_num, hb_priority_num;
    int32_t fast_trig_num, fast_trig_vari_thr, hb_trig_num, hb_trig_vari_thr;
    int32_t target_diff_thr, priority_chk_num;
    uint32_t fs_stb_mask, trk_stb_mask, mov_stb_mask;
    int32_t deviation_range0;  // the deviation's range when the input's range is 0
};

Subject face_subject(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    const af_face_View& f = *d->face;
    af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    return Subject{true, "FDAF", "FD", "fd", "FD", in.face, 31, kFaceCount, kFaceValid, 3, 3, j.fd, j.fd_hist, nullptr,
                   o.faceChangeRef, o.faceLastSeen, j.fd.stat_ref, o.faceStatus, o.faceOutStable, o.faceOutChange,
                   o.faceRoiUpdate, o.faceDetCount, o.faceNoDetCount, o.faceFsStable, o.facePriority, j.face_trigger,
                   j.face_hybrid, j.face_mtrig, j.face_area_chg, j.face_area_chg_pct, j.face_area_stb_pct,
                   in.facePdTarget, in.facePdConf, in.facePdThr, in.faceFastConf,
                   in.facePdValid != 0 && in.hybridBits != 0, p.fd_enable, p.fd_fast_trig_conf_thr, f.off_input_num,
                   f.fd_af_brk_num, f.fd_af_stb_num, f.fd_hb_priority_num, p.fd_fast_trig_num,
                   p.fd_fast_trig_vari_thr, p.fd_hb_trig_num, p.fd_hb_trig_vari_thr, f.fd_target_diff_thr,
                   f.fd_priority_chk_num, static_cast<uint32_t>(f.fd_af_fs_stb), static_cast<uint32_t>(f.fd_af_trk_stb),
                   static_cast<uint32_t>(f.fd_af_mov_stb), 999};
}

Subject object_subject(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    return Subject{false, "OTAF", "OT", "ot", "ot", in.object, 8, kObjectCount, kObjectValid, 2, 2, j.ot, nullptr,
                   j.ot_hist, o.objectChangeRef, o.objectLastSeen, o.objectStatRef, o.objectStatus,
                   o.objectOutStable, o.objectOutChange, o.objectRoiUpdate, o.objectDetCount, o.objectNoDetCount,
                   o.objectFsStable, o.objectPriority, j.object_trigger, j.object_hybrid, j.object_mtrig,
                   j.object_area_chg, j.object_area_chg_pct, j.object_area_stb_pct, in.objectPdTarget,
                   in.objectPdConf, in.objectPdThr, in.objectFastConf, in.hybridBits != 0, p.ot_enable,
                   p.ot_fast_trig_conf_thr, p.ot_off_input_num, p.ot_af_brk_num, p.ot_af_stb_num,
                   p.ot_hb_priority_num, p.ot_fast_trig_num, p.ot_fast_trig_vari_thr, p.ot_hb_trig_num,
                   p.ot_hb_trig_vari_thr, p.ot_target_diff_thr, p.ot_priority_chk_num, p.ot_af_fs_stb,
                   p.ot_af_trk_stb, p.ot_af_mov_stb, 0};
}

const int32_t* history_block(const Subject& s, int32_t i) {
    return s.face ? s.face_hist[i].block : s.object_hist[i].block;
}

void clear_history(Subject& s) {
    if (s.face) memset(s.face_hist, 0, kScdTrackHistory * sizeof s.face_hist[0]);
    else memset(s.object_hist, 0, kScdTrackHistory * sizeof s.object_hist[0]);
    s.t.pd = scd_PdHistory{};
}

void push_history(const af_Scene_Data* d, Subject& s) {
    const af_SceneInput& in = d->input;
    if (s.face) {
        memmove(s.face_hist + 1, s.face_hist, (kScdTrackHistory - 1) * sizeof s.face_hist[0]);
        scd_FaceEntry& e = s.face_hist[0];
        memcpy(e.block, in.face, sizeof e.block);
        e.usable = in.capture < 1 || in.sensorZoom < 1 || in.tuningGate < 1 ? 1 : 0;
        e.gyro = d->output.gyroMag;
        e.acce = d->output.acceMag;
    } else {
        memmove(s.object_hist + 1, s.object_hist, (kScdTrackHistory - 1) * sizeof s.object_hist[0]);
        scd_ObjectEntry& e = s.object_hist[0];
        memcpy(e.block, in.object, sizeof e.block);
        e.block[kObjectPermission] = s.t.permission;
        e.filled = 1;
    }
    scd_pushPd(s.t.pd, s.pd_target, s.pd_conf, in.hybridTarget, in.hybridConf);
}

af_Rect rect_of(const int32_t* block) {
    return af_Rect{block[kFaceRect], block[kFaceRect + 1], block[kFaceRect + 2], block[kFaceRect + 3]};
}

// A face that holds its place while the camera rests is focused once: the counts the area judge
// needs shrink. Changes the counts in place.
void one_shot(af_Scene_Data* d, int32_t* chg_num, int32_t* stb_num) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    const scd_FaceEntry& e0 = j.fd_hist[0];
    if (e0.block[kFaceCount] < 1 || p.one_shot_enable == 0) return;
    const af_Rect r0 = rect_of(e0.block), r1 = rect_of(j.fd_hist[1].block), r2 = rect_of(j.fd_hist[2].block);
    const int32_t c = af_RectOverlapRatio(&r0, &r1), dd = af_RectOverlapRatio(&r0, &r2);
    const int32_t n = p.one_shot_num;
    const int32_t acce = scd_updateStableWindow(&j.one_shot_acce, n, n, p.one_shot_acce, e0.acce);
    const int32_t gyro_mapped = e0.gyro >= p.one_shot_gyro ? kGyroMoving : 0;
    const int32_t gyro = scd_updateStableWindow(&j.one_shot_gyro, n, n, p.one_shot_gyro, gyro_mapped);
    const bool overlaps = c > p.one_shot_overlap && dd > p.one_shot_overlap;
    const bool still = acce != 0 && gyro != 0;
    if (in.afState == 7 && overlaps && still && in.roiType != 3) *chg_num = *chg_num > 5 ? *chg_num / 2 : 2;
    if (in.afState == 10 && in.roiType == 3 && still && (overlaps || in.oneShotConfirm == 1))
        *stb_num = *stb_num > 7 ? *stb_num / 2 : 3;
    AF_LOG("[FDAF-sub][oneshot] overlap %d/%d env %d/%d , chg/stb %d/%d \n", c, dd, acce, gyro, *chg_num, *stb_num);
}

// The counts and thresholds of the area judges this frame. The face's come from the face tuning,
// its counts scaled to the frame time and shortened by the one-shot rule; the object's change
// count is the one its presence chose.
scd_AreaParams area_params(af_Scene_Data* d, const Subject& s) {
    const af_SceneParam& p = d->param;
    scd_AreaParams ap{};
    if (s.face) {
        const af_face_View& f = *d->face;
        ap.chg_num = scd_framesUpTo(d, f.fd_af_chg_num, 2);
        ap.stb_num = scd_framesUpTo(d, f.fd_af_stb_num, ap.chg_num);
        one_shot(d, &ap.chg_num, &ap.stb_num);
        ap.chg_range = scd_historyRange(scd_framesUpTo(d, f.fd_af_chg_range, 2));
        ap.chg_thr = f.fd_af_chg_thr;
        ap.chg_mode = f.fd_af_chg_mode;
        ap.stb_range = scd_historyRange(scd_framesUpTo(d, f.fd_af_stb_range, 2));
        ap.stb_thr = p.fd_af_stb_thr;
        ap.fs_stb_thr = p.fd_af_fs_stb_thr;
        ap.permission = 1;
        ap.lmcv_thr = f.lmcv_thr;
        ap.posture_thr = f.posture_thr;
        AF_LOG("[FDAF-sub][FaceAreaChg] Num %d ", ap.chg_num);
        AF_LOGV("cv thr %d pos thr %d ", f.lmcv_thr, f.posture_thr);
    } else {
        ap.chg_num = scd_framesUpTo(d, s.t.chg_param, 2);
        ap.chg_range = scd_historyRange(p.ot_af_chg_range);
        ap.chg_thr = p.ot_af_chg_thr;
        ap.chg_mode = p.ot_af_chg_mode;
        ap.stb_num = scd_framesUpTo(d, p.ot_af_stb_num, ap.chg_num);
        ap.stb_range = scd_historyRange(p.ot_af_stb_range);
        ap.stb_thr = p.ot_af_stb_thr;
        ap.fs_stb_thr = p.ot_af_fs_stb_thr;
        ap.permission = s.t.permission;
        AF_LOG("[OTAF-sub][ObjectAreaChg] ");
    }
    return ap;
}

void judge_area(af_Scene_Data* d, Subject& s) {
    scd_AreaEntry e[kScdTrackHistory];
    for (int32_t i = 0; i < kScdTrackHistory; ++i) {
        const int32_t* b = history_block(s, i);
        e[i] = s.face ? scd_AreaEntry{b[kFaceRect],  b[kFaceRect + 1], b[kFaceRect + 2], b[kFaceRect + 3],
                                      s.face_hist[i].usable, b[kFaceCount], b[kFaceCv], b[kFaceRop], b[kFaceRip]}
                      : scd_AreaEntry{b[1], b[2], b[3], b[4], s.object_hist[i].filled, 0, 0, 0, 0};
    }
    const scd_AreaParams ap = area_params(d, s);
    scd_AreaResult r{};
    scd_judgeArea(e, kScdTrackHistory, s.change_ref + 1, s.stat_ref + 1, ap, &r);
    if (s.face) AF_LOG("[FDAF-sub][FaceAreaStb] Num %d ", ap.stb_num);
    else AF_LOG("[OTAF-sub][ObjectAreaStb] ");
    s.area_chg = r.chg;
    s.area_chg_pct = r.chg_pct;
    s.area_stb_pct = r.stb_pct;
    scd_keepArea(s.t, ap, r);
}

int32_t deviation(const af_Scene_Data* d, const Subject& s, int32_t count, bool present) {
    const char* tag = s.face ? "[FDAF HB History] " : "[OTAF HB History] ";
    return scd_historyDeviation(s.t.pd, count, s.t.thr, d->input.range, s.deviation_range0, present, tag);
}

// The trigger of state 3 and of the manual trigger: the region becomes the reference and its PD
// target the target of the region's refocus.
void take_reference(af_Scene_Data* d, Subject& s, const int32_t* block, int32_t target) {
    memcpy(s.change_ref, block, s.words * sizeof s.change_ref[0]);
    d->judge.trigger_target[s.trigger_slot] = target;
    s.t.trk = 0;
    s.t.conf_chk = 0;
}

void no_information(af_Scene_Data* d, Subject& s) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    scd_TrackJudge& t = s.t;
    if (t.kcnt < INT32_MAX) ++t.kcnt;
    const int32_t limit = scd_framesUpTo(d, s.off_input_num, 1);
    if (t.kcnt < limit) {
        t.area_stb = t.last_area_stb;
        if (s.face && in.afState == 7) s.out_stable = 0;
    } else {
        t.kcnt = limit;
        t.area_stb = 1;
        s.out_stable = 1;
        // The face waits for the detectors the change mask names, the object for the scene.
        const uint32_t need = p.cd_chg & kScdMaskAll;
        const bool settled = s.face ? (d->stable_word & need) == need : d->stable_result == 1;
        if (settled) {
            if (s.status == 1) {
                // The subject has gone for good: focus once more on what is there now.
                s.trigger = 1;
                s.hybrid = in.hybridConf >= in.hybridThr && (!s.face || p.hb_scene_enable != 0) ? 1 : 0;
                clear_history(s);
                memset(s.change_ref, 0, s.words * sizeof s.change_ref[0]);
                memset(s.stat_ref, 0, s.words * sizeof s.stat_ref[0]);
                memset(t.saved, 0, sizeof t.saved);
                t.state = 0;
                if (s.face) s.area_chg_pct = s.area_stb_pct = 100;
                s.area_chg = 1;
            }
            s.status = 0;
            t.dcnt = t.ncnt = 0;
            if (!s.face) t.trk = t.conf_chk = 0;
        }
    }
    AF_LOG("[%s][NoInfo] chg %d, stb %d scene stb %d ", s.tag, s.area_chg, t.area_stb, d->stable_result);
    AF_LOG("dCnt %d nCnt %d kCnt %d ", t.dcnt, t.ncnt, t.kcnt);
    if (s.face)
        AF_LOG("face %d %d, size %d %d ", in.face[kFaceCount], in.face[kFaceValid], in.face[kFaceRect + 2],
               in.face[kFaceRect + 3]);
    else
        AF_LOG("ot %d , size %d %d ", in.object[0], in.object[3], in.object[4]);
}

void information(af_Scene_Data* d, Subject& s, int32_t fast_conf) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneOutput& o = d->output;
    scd_TrackJudge& t = s.t;
    const bool present = s.block[s.count_word] > 0;
    const bool pd_valid = s.pd_valid;
    // While an object is followed, or about to be, the face waits.
    const bool pending = s.face && (in.object[kObjectCount] > 0 || o.objectStatus == 1);
    t.kcnt = 0;
    if (present) {
        t.ncnt = 0;
        t.dcnt = std::min(t.dcnt + 1, 99);
        memcpy(s.last_seen, s.block, s.words * sizeof s.last_seen[0]);
        t.dac = s.pd_target;
        t.conf = s.pd_conf;
        t.thr = s.pd_thr;
    } else {
        t.dcnt = 0;
        t.ncnt = std::min(t.ncnt + 1, 15);
        t.dac = in.hybridTarget;
        t.conf = in.hybridConf;
        t.thr = in.hybridThr;
    }
    if (!s.face) {
        // A lost object needs its own change count; a present one brings its stable permission.
        t.chg_param = present ? p.ot_af_chg_num : p.ot_af_lost_chg_num;
        t.permission = present ? in.object[kObjectPermission] : 1;
    }
    push_history(d, s);
    judge_area(d, s);
    // The face's break count is off at 0 and below, the object's at 0 only.
    const bool brk_off = s.face ? s.brk_num < 1 : s.brk_num == 0;
    const int32_t brk_thr = brk_off ? 0 : scd_framesUpTo(d, s.brk_num, s.stb_num);
    const int32_t conf_thr = scd_framesUpTo(d, s.hb_priority_num, 0);
    if (fast_conf >= 1 && t.conf >= fast_conf && present && pd_valid)
        t.trk = t.trk < s.fast_trig_num ? t.trk + 1 : s.fast_trig_num;
    else
        t.trk = 0;
    uint32_t mask = s.fs_stb_mask;
    int32_t frames = 0, limit = 9999;
    if ((in.afState != 7 && in.roiType == s.roi_type && present) || !pd_valid || t.thr >= t.conf) {
    } else if (t.trk != 0) {
        mask = s.trk_stb_mask;
        frames = s.fast_trig_num;
        limit = s.fast_trig_vari_thr;
    } else {
        mask = s.mov_stb_mask;
        frames = s.hb_trig_num;
        limit = s.hb_trig_vari_thr;
    }
    const bool is_stb = (mask & d->stable_word & kStableBits) == mask ||
                        (s.face && p.one_shot_enable != 0 && in.oneShotConfirm != 0 && t.conf >= in.faceFastConf);
    t.hb_vari = deviation(d, s, frames, present);
    bool fast_trig = (t.trk != 0 && t.area_stb != 0) || (t.trk >= s.fast_trig_num && t.hb_vari < limit);
    int32_t move_stable = scd_moveStable(t, pd_valid && t.conf < t.thr, is_stb, conf_thr, limit, in.afState);
    if (pending) {
        fast_trig = false;
        move_stable = 0;
    }
    // The face does not count its region as settled while the AE is converging.
    const bool ae_conv = s.face && (mask & kAerBit) != 0 && (d->change_word & kAerBit) != 0;
    if (s.face) {
        AF_LOG("[FDAF][isFD] dCnt %d nCnt %d num %d ", t.dcnt, t.ncnt, in.face[kFaceCount]);
        AF_LOG("fd roi Chg/Stb %d/%d, statChg %d fsStb %d AeConv %d", s.area_chg, t.area_stb, t.stat_chg, t.fs_stb,
               ae_conv ? 1 : 0);
    } else {
        AF_LOG("[OTAF][isOT] dCnt %d nCnt %d ", t.dcnt, t.ncnt);
        AF_LOG("ot roi Chg/Stb %d/%d, statChg %d fsStb %d ", s.area_chg, t.area_stb, t.stat_chg, t.fs_stb);
    }
    AF_LOG("hbVari %d Dac %d Conf %d Thr (%d,%d) ", t.hb_vari, t.dac, t.conf, t.thr, fast_conf);
    AF_LOG("SceneStb %x, isStbScene %d MTrig %d ", d->stable_word, is_stb ? 1 : 0, s.mtrig);
    const int32_t from = t.state;
    const bool stay = s.area_chg == 0 && ((t.fs_stb != 0 && !ae_conv) || (s.face && in.flash != 0) ||
                                          (in.afState != 3 && in.afState != 11));
    if (scd_trackStates(t, stay, fast_trig || move_stable != 0, !pending, brk_thr)) {
        if (!present) {
            s.status = 0;
            memcpy(t.saved, s.block, s.words * sizeof t.saved[0]);
        } else {
            s.status = 1;
        }
        s.trigger = in.afMode == 1 ? 0 : (in.afLock == 1 ? s.mtrig : 1);
        memcpy(s.stat_ref, s.last_seen, s.words * sizeof s.stat_ref[0]);
        take_reference(d, s, s.block, t.dac);
        t.state = 1;
    }
    if (s.mtrig != 0 && in.afState == 7) {
        // A manual trigger takes the newest of the last entries that held the subject: the face
        // looks at three (none while it waits), the object at its tuning's count.
        const int32_t n = s.face ? (pending ? 0 : 3)
                                 : std::min(p.ot_manual_trig_num < 1 ? 1 : p.ot_manual_trig_num, kScdTrackHistory);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t* b = history_block(s, i);
            if (b[s.count_word] <= 0) continue;
            s.status = 1;
            take_reference(d, s, b, t.pd.target[i]);
            t.state = 1;
            s.trigger = 1;
            break;
        }
    }
    s.hybrid = s.trigger != 0 && t.conf >= t.thr && pd_valid ? 1 : 0;
    s.out_stable = move_stable;
    AF_LOG("Trk %d/%d Brk %d/%d ", t.trk, s.fast_trig_num, t.brk, brk_thr);
    AF_LOG("confChk %d/%d state %d -> %d, ", t.conf_chk, conf_thr, from, t.state);
    AF_LOG("ref %d %d %d %d ", s.change_ref[1], s.change_ref[2], s.change_ref[3], s.change_ref[4]);
    if (s.face)
        AF_LOG("cur %d %d %d %d, pending %d, cap %d, sensor zoom %d ", in.face[1], in.face[2], in.face[3], in.face[4],
               pending ? 1 : 0, in.capture, in.sensorZoom);
    else
        AF_LOG("cur %d %d %d %d ", in.object[1], in.object[2], in.object[3], in.object[4]);
}

void judge(af_Scene_Data* d, Subject s) {
    const af_SceneInput& in = d->input;
    af_SceneOutput& o = d->output;
    scd_TrackJudge& t = s.t;
    s.trigger = 0;
    s.hybrid = 0;
    s.priority = 0;
    s.area_chg = 0;
    t.stat_chg = 0;
    t.area_stb = 1;
    t.fs_stb = 1;
    // Manual focus and the fixed AF mode leave faces alone.
    if (s.face && (in.afMode == 6 || in.afMode == 1)) return;
    const int32_t fast_conf = s.fast_trig_conf_thr != 0 ? s.fast_trig_conf_thr : s.fast_conf_in;
    if (s.block[s.valid_word] == 0 || s.enable == 0) no_information(d, s);
    else information(d, s, fast_conf);
    const bool present = s.block[s.count_word] > 0;
    s.roi_update =
        present && ((t.area_stb != 0 && t.last_area_stb == 0) || (s.out_stable != 0 && t.stat_chg != 0)) ? 1 : 0;
    // The statistics follow the subject where it has settled.
    if (s.roi_update != 0) memcpy(s.stat_ref, s.last_seen, s.words * sizeof s.stat_ref[0]);
    t.last_area_stb = t.area_stb;
    s.out_change = in.afLock != 0 ? 0 : s.area_chg;
    s.det_count = t.dcnt;
    s.no_det_count = t.ncnt;
    s.fs_stable = t.fs_stb;
    if (s.face) {
        o.faceTrk = t.trk;
        o.faceBrk = t.brk;
        o.faceState = t.state;
    }
    AF_LOG("outChg/Stb %d/%d, AFLock %d ", s.out_change, s.out_stable, in.afLock);
    AF_LOG("status %d roiUpdate %d is%strig %d hb %d\n", s.status, s.roi_update, s.trig_id, s.trigger, s.hybrid);
    if (s.face)
        AF_LOG_CAT("[FDAF][CAT][AF]dFDCnt:%d non_dFDCnt:%d isFDvalid:%d \n", t.dcnt, t.ncnt, in.face[kFaceValid]);
}

int32_t judge_priority(af_Scene_Data* d, const Subject& s) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    if (in.afLock == 1 || in.apMode == 1 || s.area_chg == 0 || s.block[s.count_word] <= 0 ||
        (in.afMode != 2 && in.afMode != 3))
        return 0;
    if (!s.pd_valid) return 1;
    const scd_PriorityInput pi{s.pd_target, s.pd_conf, s.pd_thr, s.target_diff_thr, s.priority_chk_num, s.t.dcnt};
    scd_PriorityResult r = scd_priority(d, pi);
    // With the one-shot rule a face whose PD still spreads does not take the region.
    if (s.face && p.one_shot_enable != 0 && s.hb_trig_vari_thr < s.t.hb_vari) r.result = 0;
    AF_LOG("[%s][Pri] %sDir %d cenDir %d diffThr %d Cnt:%d(%d)check %d \n", s.tag, s.lower_id, r.dir, r.cen_dir,
           r.diff_thr, s.t.dcnt, s.priority_chk_num, r.result);
    return r.result;
}

void reset(af_Scene_Data* d, Subject s) {
    const af_SceneInput& in = d->input;
    af_SceneOutput& o = d->output;
    scd_TrackJudge& t = s.t;
    // The object region kept at the last trigger: whether it held an object decides whether object
    // AF keeps the region through the reset.
    const bool held = !s.face && s.change_ref[kObjectCount] > 0;
    t.trk = t.brk = 0;
    if (s.status == 1) memcpy(s.change_ref, s.block, s.words * sizeof s.change_ref[0]);
    else memset(s.change_ref, 0, s.words * sizeof s.change_ref[0]);
    clear_history(s);
    memset(s.stat_ref, 0, s.words * sizeof s.stat_ref[0]);
    memset(s.last_seen, 0, s.words * sizeof s.last_seen[0]);
    t.state = 0;
    t.dcnt = 0;
    if (!s.face) t.ncnt = 0;
    s.area_chg_pct = s.area_stb_pct = 0;
    if (t.kcnt < s.off_input_num) {
        if (s.face) s.status = in.face[kFaceCount] > 0 ? 1 : 0;
        else if (s.status == 1 && !held) s.status = 0;
    } else {
        t.kcnt = s.off_input_num;
        if (in.endTracking == 1) {
            s.status = 0;
            memset(s.change_ref, 0, s.words * sizeof s.change_ref[0]);
            memset(t.saved, 0, sizeof t.saved);
        }
    }
    s.roi_update = 0;
    s.out_change = 0;
    s.out_stable = 1;
    s.det_count = 0;
    if (s.face) o.faceState = 0;
    else s.no_det_count = 0;
    AF_LOG("[%s][is%s]: reset \n", s.tag, s.short_id);
}

}  // namespace

void scd_judgeObject(af_Scene_Data* d) { judge(d, object_subject(d)); }
void scd_judgeFace(af_Scene_Data* d) { judge(d, face_subject(d)); }
int32_t scd_judgeObjectPriority(af_Scene_Data* d) { return judge_priority(d, object_subject(d)); }
int32_t scd_judgeFacePriority(af_Scene_Data* d) { return judge_priority(d, face_subject(d)); }
void scd_resetObjectJudge(af_Scene_Data* d) { reset(d, object_subject(d)); }
void scd_resetFaceJudge(af_Scene_Data* d) { reset(d, face_subject(d)); }
