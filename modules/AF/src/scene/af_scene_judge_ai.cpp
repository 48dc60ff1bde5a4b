// AI scene identification: whether the focus region and the full view are sky or a screen, from
// the AI segmentation's per-class probabilities and areas smoothed over the last five frames, and
// the sky flag that lets a low-confidence PD near infinity count as in focus.
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

constexpr int32_t kClassSky = 16;
constexpr int32_t kClassScreen = 2;
constexpr int32_t kClassOverride = 23;  // the segmentation's own verdict: nothing to judge

// Newer frames weigh more: 100, 80, 60, 40, 20 over 300.
int32_t weighted(const int32_t* v) {
    const int64_t s = 100LL * v[0] + 80LL * v[1] + 60LL * v[2] + 40LL * v[3] + 20LL * v[4];
    return af_SatI32(s / 300);
}

void push(scd_AiHistory& h, const af_SceneAiEntry& e) {
    memmove(h.prob + 1, h.prob, 7 * sizeof h.prob[0]);
    memmove(h.area + 1, h.area, 7 * sizeof h.area[0]);
    h.prob[0] = e.probability;
    h.area[0] = e.area;
    h.avg_prob = weighted(h.prob);
    h.avg_area = weighted(h.area);
}

bool passes(const scd_AiHistory& h, int32_t prob, int32_t area) {
    return prob > 0 && area > 0 && h.avg_prob > prob && h.avg_area > area;
}

}  // namespace

void scd_judgeAiScene(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_SceneParam& p = d->param;
    af_SceneJudges& j = d->judge;
    af_SceneOutput& o = d->output;
    if (in.aiRoi[0].words[1] == kClassOverride || in.aiFull[0].words[1] == kClassOverride) {
        o.aiRoiClass = kClassOverride;
        o.aiFullClass = kClassOverride;
        return;
    }
    if (in.aiFull[0].words[0] == 0) return;
    push(j.ai_roi[0], in.aiRoi[kClassSky]);
    push(j.ai_full[0], in.aiFull[kClassSky]);
    push(j.ai_roi[1], in.aiRoi[kClassScreen]);
    push(j.ai_full[1], in.aiFull[kClassScreen]);
    if (passes(j.ai_full[0], p.ai_sky_scene_prob, p.ai_sky_scene_area)) o.aiFullClass = kClassSky;
    else if (passes(j.ai_full[1], p.ai_screen_scene_conf, p.ai_screen_scene_area)) o.aiFullClass = kClassScreen;
    else o.aiFullClass = 0;
    if (passes(j.ai_roi[0], p.ai_sky_roi_prob, p.ai_sky_roi_area)) o.aiRoiClass = kClassSky;
    else if (passes(j.ai_roi[1], p.ai_screen_roi_conf, p.ai_screen_roi_area)) o.aiRoiClass = kClassScreen;
    else o.aiRoiClass = 0;
    const int32_t inf_dac_thr = d->scene2->inf_dac_thr;
    const int64_t span = static_cast<int64_t>(in.macroPos) - in.infPos;
    // A percentage far beyond any lens keeps the product inside 64 bits.
    const int64_t pct = af_ClampI32(inf_dac_thr, -100000, 100000);
    const int64_t raw = static_cast<int64_t>(in.basePos) + pct * (span < 0 ? -span : span) / 100;
    const int32_t dac_limit = scd_clampOtp(d, raw < 0 ? -raw : raw);
    o.skyFlag = static_cast<int64_t>(in.hybridConf) < static_cast<int64_t>(in.hybridThr) + p.ai_sky_margin &&
                        o.aiRoiClass == kClassSky && o.aiFullClass == kClassSky && in.lensPos < dac_limit &&
                        inf_dac_thr > 0 && in.roiType == 4
                    ? 1
                    : 0;
    AF_LOG("SCD_D: [AI IDEN], ROI Prob Sky/Screen %d/%d, Area Sky/Screen %d/%d ", j.ai_roi[0].avg_prob,
           j.ai_roi[1].avg_prob, j.ai_roi[0].avg_area, j.ai_roi[1].avg_area);
    AF_LOG("Fullview Prob Sky/Screen %d/%d, Area Sky/Screen %d/%d ", j.ai_full[0].avg_prob, j.ai_full[1].avg_prob,
           j.ai_full[0].avg_area, j.ai_full[1].avg_area);
    AF_LOG("skyAct %d ,dacLimit %d,Thr %d \n", o.skyFlag, dac_limit, inf_dac_thr);
}
