// What the AF core's per-frame steps take of the module: the statistics-history requests, the
// words of the last monitor step, and the resets a synchronised result from another camera asks.
#include "af_log.h"
#include "af_scene.h"
#include "af_scene_parts.h"

int32_t Scene_UpdateRefFlag(af_Scene_Data* d, int32_t* fv_history_reset, int32_t* fv_history_clear) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        if (fv_history_reset) *fv_history_reset = 0;
        if (fv_history_clear) *fv_history_clear = 0;
        return 1;
    }
    d->output.fvHistoryReset = d->fv_history_reset;
    d->output.fvHistoryClear = d->fv_history_clear;
    d->fv_history_reset = 0;
    d->fv_history_clear = 0;
    if (fv_history_reset) *fv_history_reset = d->output.fvHistoryReset;
    if (fv_history_clear) *fv_history_clear = d->output.fvHistoryClear;
    return 0;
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
    for (int32_t k = 0; k < 4; ++k) out->object_win[k] = d->input.object[1 + k];
}

void scd_resetFaceRef(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    if (scd_paramMissing(d, "scd_resetFaceRef", __LINE__)) return;
    scd_resetFaceJudge(d);
}

void Scene_SetMTrig(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    d->judge.object_mtrig = 1;
    d->judge.face_mtrig = 1;
}
