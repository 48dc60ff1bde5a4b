// The scan values the core's point-light table walk decides on.
#include "af_pointlight.h"

// Copies the running scan's sample indices and ratios, with the tuned thresholds, into one flat
// record; enabled, scene and stop come back 0, so a caller must set them after this call.
void PointLight_GetWalkValues(const af_PointLight_Data* data, af_PointLight_WalkValues* out) {
    if (!out) return;
    *out = af_PointLight_WalkValues{};
    // The record is already zeroed, so null data reads as no value.
    if (!data) return;
    const af_PointLight_Scan& c = data->s.scan;
    const af_PointLight_Param& p = data->s.param;
    out->wmin = c.weight_area_min_index;
    out->wmax = c.weight_area_max_index;
    out->tmin = c.total_area_min_index;
    out->tmax = c.total_area_max_index;
    out->gmax = c.gsum_max_index;
    out->pmax = c.plfv_max_index;
    out->pmin = c.plfv_min_index;
    out->lr = c.left_plfvratio;
    out->lpr = c.left_plfvpeakratio;
    out->rpr = c.right_plfvpeakratio;
    // Two pairs share one array: peak threshold 0 lands in t[2].
    out->t[0] = p.plfv_ratio_th[0];
    out->t[1] = p.plfv_ratio_th[1];
    out->t[2] = p.plfv_peak_ratio_th[0];
    out->t[3] = p.plfv_peak_ratio_th[1];
}
