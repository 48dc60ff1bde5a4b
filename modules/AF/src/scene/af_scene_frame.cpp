// The frame interface: the start of a frame, the scene-change step and the reference renewals a
// state run asks, each answering the record the frame's later steps read.
#include "af_log.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

void answer(const af_Scene_Data* d, af_Scene_FrameOut* out) {
    if (!out) return;
    *out = af_Scene_FrameOut{};
    if (!d) return;
    Scene_GetFrameWords(d, &out->words);
    Scene_GetDebugWords(d, &out->debug);
    out->status_bits = Scene_GetStatusBits(d);
    out->param_enable = Scene_GetParamEnable(d);
    out->filter_flag = Scene_GetFilterFlag(d);
}

}  // namespace

int32_t Scene_StartFrame(af_Scene_Data* d, af_Scene_FvRequests* requests, af_Scene_FrameOut* out) {
    if (requests) *requests = af_Scene_FvRequests{};
    answer(d, out);
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return 1;
    }
    d->output.fvHistoryReset = d->fv_history_reset;
    d->output.fvHistoryClear = d->fv_history_clear;
    d->fv_history_reset = 0;
    d->fv_history_clear = 0;
    if (requests) *requests = {d->output.fvHistoryReset, d->output.fvHistoryClear};
    return 0;
}

int32_t Scene_RunFrame(af_Scene_Data* d, af_Scene_MonitorOut* monitor, af_Scene_FrameOut* out) {
    const int32_t result = scd_monitorMain(d, monitor);
    answer(d, out);
    return result;
}

void Scene_RenewRefs(af_Scene_Data* d, const af_Scene_RefIn* in, af_Scene_RefOut* out) {
    const af_Scene_RefIn none{};
    const af_Scene_RefIn& r = in ? *in : none;
    if (r.reset_scene) scd_resetSceneRef(d);
    if (r.reset_face) scd_resetFaceRef(d);
    if (r.set_mtrig) Scene_SetMTrig(d);
    if (r.focusing) scd_updateFocusingSceneRef(d);
    if (r.anti_hunting) scd_updateAntiHuntingRef(d);
    if (r.save_monitor) Scene_SaveMonitorRef(d);
    if (r.clear_mtrig) Scene_ClearMTrig(d);
    if (r.save_af_mode) Scene_SaveLastAfMode(d);
    if (!out) return;
    // Only the renewals that raise a histogram request hand one out: a request of another
    // operation waits for whoever raised it.
    out->hist_request = r.reset_scene || r.anti_hunting ? Scene_TakeHistRequest(d) : kScdHistNone;
    answer(d, &out->frame);
}
