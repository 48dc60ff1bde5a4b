// The PointLight module's frame step (the window the core reads the point light in) and its
// values for the debug information.
#include "af_pointlight_decide.h"
#include "af_pointlight_frame.h"
#include "af_pointlight_parts.h"

void PointLight_RunFrame(af_PointLight_Data* data, const af_PointLight_FrameIn* in, af_PointLight_FrameOut* out) {
    if (out) *out = af_PointLight_FrameOut{};
    if (!data || !in) return;
    af_PointLight_Input& s = data->s.in;
    s.frame = in->frame_number;
    s.cur_pos = in->lens_pos;
    s.xs = in->xs;
    s.ys = in->ys;
    s.xe = in->xe;
    s.ye = in->ye;
    s.xnum = in->xnum;
    s.ynum = in->ynum;
    s.total = in->total;
    s.gpixel = in->gpixel;
    s.gsum = af_PlCap(in->gsum);
    if (!out) return;
    out->enabled = PointLight_IsEnabled(data);
    out->detected = PointLight_IsPlScene(data);
}

// The records name these values only by size: the choice is the module's state a tuning engineer
// reads a point-light run by. Step value: the scan's sample index; the non-saturated mean in the
// byte's range; the 16-bit value the confidence and the 64-bit value the weighted-area ratio of
// the last sample. Search values (ids 202..204): the state word, the confidence (the core adds the
// mean's thousands) and the peak index.
void PointLight_GetDebugValues(const af_PointLight_Data* data, af_PointLight_DebugValues* out) {
    if (!out) return;
    *out = af_PointLight_DebugValues{};
    if (!data) return;
    const af_PointLight_State& s = data->s;
    out->active = PointLight_IsPlScene(data);
    out->step = s.in.sample_index;
    const int64_t mean = af_PlNonSatMean(s);
    out->nonsat_mean = static_cast<int32_t>(mean < 0 ? 0 : (mean > 255 ? 255 : mean));
    out->value16 = s.confidence;
    out->value64 = s.scan.warea_ratio;
    out->search[0] = s.state;
    out->search[1] = s.confidence;
    out->search[2] = s.peak_index;
    out->scnt = s.in.scnt;
    out->gpixel = s.in.gpixel;
    out->gsum = s.in.gsum;
    out->warea = s.scan.cur_warea;
}

// The step record's values, the same choice: the sample index, its Scnt and the sample indices of
// the scan's extremes (weighted area, total area, spot PLFV); the current weighted area; the
// sample's spot PLFV; the three PLFV ratios and the GSum maximum's index; the direction, the
// peak-found, fit-rejected and fallback-to-infinity flags.
void PointLight_GetStepDebug(const af_PointLight_Data* data, af_PointLight_StepDebug* out) {
    if (!out) return;
    *out = af_PointLight_StepDebug{};
    if (!data) return;
    const af_PointLight_State& s = data->s;
    const af_PointLight_Scan& c = s.scan;
    const int32_t v16[8] = {s.in.sample_index,        s.in.scnt,          c.weight_area_min_index, c.weight_area_max_index,
                            c.total_area_min_index,   c.total_area_max_index, c.plfv_max_index,  c.plfv_min_index};
    for (int32_t i = 0; i < 8; ++i) out->values16[i] = static_cast<int32_t>(af_ClampI64(v16[i], INT16_MIN, INT16_MAX));
    out->value32 = af_SatI32(c.cur_warea);
    out->value64 = s.in.spot_plfv;
    const int32_t t16[4] = {c.left_plfvratio, c.left_plfvpeakratio, c.right_plfvpeakratio, c.gsum_max_index};
    for (int32_t i = 0; i < 4; ++i) out->tail16[i] = static_cast<int32_t>(af_ClampI64(t16[i], INT16_MIN, INT16_MAX));
    const int32_t t8[4] = {s.dir, s.peak_found, s.fit_rejected, s.fallback_inf};
    for (int32_t i = 0; i < 4; ++i) out->tail8[i] = t8[i] < -128 ? -128 : (t8[i] > 127 ? 127 : t8[i]);
}
