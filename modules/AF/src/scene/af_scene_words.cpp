// The scene words as other steps test them, and the words the frame steps and the debug
// information copy.
#include "af_scene.h"
#include "af_scene_parts.h"

// Tests the frame's scene words against masks and copies results into flat records for other
// steps. A change mask matches on one shared bit, while a stable mask needs all its bits, so an
// empty mask never matches a change but always holds as stable. The tests need a valid pointer;
// the copying functions zero the record first, so null scene data yields zeros. The scene data is
// only read.
int32_t scd_changeMatches(const af_Scene_Data* d, uint32_t mask) {
    // Only the value 1 counts as locked.
    const uint32_t lock = d->input.afLock == 1 ? kScdMaskAp : kScdMaskAll;
    return (d->change_word & mask & lock) != 0 ? 1 : 0;
}

// A mask naming bit 5 or a bit beyond the detectors never holds: no detector reports it.
int32_t scd_stableHolds(const af_Scene_Data* d, uint32_t mask) {
    // With stable word 0x7, mask 0x3 holds, but 0x9 does not, since bit 3 is missing.
    return (mask & d->stable_word & kScdMaskAll) == mask ? 1 : 0;
}

void Scene_GetDebugWords(const af_Scene_Data* d, af_Scene_DebugWords* out) {
    if (!out) return;
    *out = af_Scene_DebugWords{};
    if (!d) return;
    const af_SceneOutput& o = d->output;
    out->hist_diff = o.histDiff;
    out->hist_chg_cnt = o.histChgCnt;
    out->hist_stb_cnt = o.histStbCnt;
    out->status_bits = o.statusBits;
    out->hb_change_word = o.hbChangeWord;
    out->hb_stable_word = o.hbStableWord;
    // The acceleration axes come from the frame's input, not from the output block.
    out->acce[0] = d->input.acceX;
    out->acce[1] = d->input.acceY;
    out->acce[2] = d->input.acceZ;
    out->gmv_percent = o.gmvPercent;
    out->gmv_confidence = o.gmvConfidence;
    out->acce_mag = o.acceMag;
    out->gyro_mag = o.gyroMag;
    out->scene_stable = o.sceneStable;
    out->scene_change = o.sceneChange;
    out->crp = o.crp;
    // Any non-zero flag sets its bit: monitorChange and retrigger without monitorHybrid give 1 + 4
    // = 5.
    out->decision_bits = (o.monitorChange != 0 ? 1 : 0) | (o.monitorHybrid != 0 ? 2 : 0) | (o.retrigger != 0 ? 4 : 0);
    out->hb_wait_count = o.hbWaitCount;
    out->face_active = o.faceStatus;
    out->face_out_change = o.faceOutChange;
    out->face_out_stable = o.faceOutStable;
    out->face_trk = o.faceTrk;
    out->face_brk = o.faceBrk;
    out->face_state = o.faceState;
    out->face_priority = o.facePriority;
    out->object_priority = o.objectPriority;
    // Words 1..4 of the face and the object block are the rectangle.
    for (int32_t i = 0; i < 4; ++i) {
        out->face_ref[i] = o.faceChangeRef[1 + i];
        out->object_ref[i] = o.objectChangeRef[1 + i];
    }
}

void Scene_GetFrameWords(const af_Scene_Data* d, af_Scene_FrameWords* out) {
    if (!out) return;
    *out = af_Scene_FrameWords{};
    if (!d) return;
    const af_SceneOutput& o = d->output;
    out->face_status = o.faceStatus;
    out->hist_flat = o.histFlat;
    out->sky = o.skyFlag;
    out->roi_word = o.aiRoiClass;
    out->refocus_roi = o.refocusRoi;
    out->masked_change = o.maskedChange;
    out->masked_stable = o.maskedStable;
    out->refocus_target = o.refocusTarget;
    out->scene_change = o.sceneChange;
    out->scene_stable = o.sceneStable;
    out->face_roi_update = o.faceRoiUpdate;
    out->object_roi_update = o.objectRoiUpdate;
    // This is the object's rectangle in the current input, after word 0 is skipped, whereas the
    // debug record's object_ref shows the stored change reference.
    for (int32_t k = 0; k < 4; ++k) out->object_win[k] = d->input.object[1 + k];
}
