// The core's point-light table walk and its per-step feed: what the walk decides on, the step's
// statistics handed over, and the result and flags the walk reads and sets.
#pragma once

#include <stdint.h>

#include "af_pointlight_data.h"

// The sample indices and PLFV ratios of the running scan the walk decides on (0: no value), and
// the four ratio thresholds T1..T4.
struct af_PointLight_WalkValues {
    int32_t wmin, wmax;  // weighted area minimum, maximum
    int32_t tmin, tmax;  // total area minimum, maximum
    int32_t gmax;        // GSum maximum
    int32_t pmax, pmin;  // spot PLFV maximum, minimum
    int32_t lr, lpr, rpr;  // left ratio, left and right peak ratios, per mille
    int32_t t[4];          // T1, T2 (ratio), T3, T4 (peak ratio)
};
void PointLight_GetWalkValues(const af_PointLight_Data* data, af_PointLight_WalkValues* out);

// One search step's statistics of the focus-value window, as the core hands them over.
struct af_PointLight_StepSample {
    int32_t index;            // the step index (sample index of the scan)
    int32_t iso, lv, angle;
    int32_t pos;              // the lens position of the step
    int32_t scnt;
    int64_t fv, spot_plfv;
    int32_t xs, ys, xe, ye;   // the window's corners
    int32_t hist[32];         // the window information
};
void PointLight_SetStepSample(af_PointLight_Data* data, const af_PointLight_StepSample* in);
// The point-light result (the state word: 2 and 3 a point-light scene, 3 set by the fine search).
inline constexpr int32_t kAfPlResultFineSearch = 3;
int32_t PointLight_GetResult(const af_PointLight_Data* data);
void PointLight_SetResult(af_PointLight_Data* data, int32_t result);
// The abnormal-scene flag of the entering decision, and its clear.
int32_t PointLight_GetAbnormal(const af_PointLight_Data* data);
void PointLight_ClearAbnormal(af_PointLight_Data* data);
// A search's end: the point-light result cleared with its companions (PointLight_ClearResult,
// when `clear_result`), the result word 0, and the abnormal-scene flag cleared; `abnormal_cleared`
// says whether the flag was set.
struct af_PointLight_SearchEnd {
    int32_t abnormal_cleared;
};
void PointLight_EndSearch(af_PointLight_Data* data, int32_t clear_result, af_PointLight_SearchEnd* out);
int32_t PointLight_GetConfidence(const af_PointLight_Data* data);
// The fine search's direction, kept with the scan.
void PointLight_SetDirection(af_PointLight_Data* data, int32_t dir);
