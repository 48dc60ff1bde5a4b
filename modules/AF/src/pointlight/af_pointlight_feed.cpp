// The core's per-frame and per-step feed of the module: the host's eight input bytes and the
// statistics words of the frame's set-up, the point-light scan's samples, and the result words it
// reads and clears.
#include <string.h>

#include "af_pointlight_frame.h"
#include "af_pointlight_walk.h"
#include "af_pointlight_parts.h"

// Refreshes the frame input and stores the same measurements as one scan sample. gsum and gpixel
// are not touched, so they keep the values of the last call that set them.
void PointLight_SetStepSample(af_PointLight_Data* data, const af_PointLight_StepSample* in) {
    if (!data || !in) return;
    af_PointLight_Input& s = data->s.in;
    s.sample_index = in->index;
    s.iso = in->iso;
    s.lv = in->lv;
    s.af_type = in->af_type;
    s.cur_pos = in->pos;
    s.scnt = in->scnt;
    s.spot_plfv = in->spot_plfv;
    s.xs = in->xs;
    s.ys = in->ys;
    s.xe = in->xe;
    s.ye = in->ye;
    for (int32_t k = 0; k < 32; ++k) s.hist[k] = in->hist[k];
    // An index outside 0..29 still updates the input words above but writes no sample, which keeps
    // the arrays within bounds. The slot's other fields, such as eq_pos and plfv, stay as they
    // were.
    if (in->index >= 0 && in->index < kAfPlSamples) {
        af_PointLight_Samples& sm = data->s.samples;
        sm.pos[in->index] = in->pos;
        sm.fv[in->index] = af_PlCap(in->fv);
        sm.scnt[in->index] = in->scnt;
    }
}

int32_t PointLight_GetResult(const af_PointLight_Data* data) { return data ? data->s.state : 0; }
// Stores the value unchecked; PointLight_IsPlScene takes 2 and 3 as a point-light scene.
void PointLight_SetResult(af_PointLight_Data* data, int32_t result) {
    if (data) data->s.state = result;
}
// The flag is raised by PointLight_CheckEnter and stays up until it is cleared.
int32_t PointLight_GetAbnormal(const af_PointLight_Data* data) { return data ? data->s.abnormal_scene : 0; }
void PointLight_ClearAbnormal(af_PointLight_Data* data) {
    if (data) data->s.abnormal_scene = 0;
}
int32_t PointLight_GetConfidence(const af_PointLight_Data* data) { return data ? data->s.confidence : 0; }
void PointLight_SetDirection(af_PointLight_Data* data, int32_t dir) {
    if (data) data->s.dir = dir;
}

// The PointLight module's per-frame words from the host and the statistics set-up.
void PointLight_SetFrameInput(af_PointLight_Data* data, const uint8_t bytes[8]) {
    if (!data || !bytes) return;
    // The caller must supply 8 readable bytes, since the array size in the signature is not
    // enforced. Copying bytewise puts no alignment demand on the source.
    memcpy(&data->s.in.host_word, bytes, sizeof(data->s.in.host_word));
}

// The answer is zeroed first, so it is defined even without a module. The state goes to 0 whether
// or not clear_result is set. A raised abnormal flag is reported once: a second call finds it
// cleared and answers 0.
void PointLight_EndSearch(af_PointLight_Data* data, int32_t clear_result, af_PointLight_SearchEnd* out) {
    if (out) *out = af_PointLight_SearchEnd{};
    if (!data) return;
    if (clear_result) PointLight_ClearResult(data);
    PointLight_SetResult(data, 0);
    if (PointLight_GetAbnormal(data) != 1) return;
    PointLight_ClearAbnormal(data);
    if (out) out->abnormal_cleared = 1;
}

void PointLight_TakeFrameInput(af_PointLight_Data* data, const uint8_t bytes[8], af_PointLight_FrameWords* out) {
    // Runs before the check of out, so the host bytes are stored even when the caller wants no
    // answer.
    PointLight_SetFrameInput(data, bytes);
    if (!out) return;
    *out = af_PointLight_FrameWords{};
    if (!data) return;
    const af_PointLight_Param& p = data->s.param;
    out->scnt_limit = PointLight_GetScntLimit(data);
    out->track_lv = p.track_lv;
    out->conf_caf = p.conf_caf;
    out->conf_taf = p.conf_taf;
    out->scene_check[0] = p.scene_cen_check;
    out->scene_check[1] = p.scene_ap_check;
    // The third word is scene_check_enable, not the similarly named scene_checkparam_enable.
    out->scene_check[2] = p.scene_check_enable;
    out->scene_conf_th = p.scene_conf_th;
    out->scene_video_iso = p.scene_video_iso;
    out->scene_cap_iso = p.scene_cap_iso;
}

void PointLight_SetStatWords(af_PointLight_Data* data, const int32_t words[2]) {
    if (!data || !words) return;
    data->s.stat_words[0] = words[0];
    data->s.stat_words[1] = words[1];
}
