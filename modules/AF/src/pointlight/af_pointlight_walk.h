// The core's point-light table walk and its per-step feed: what the walk decides on, the step's
// statistics handed over, and the result and flags the walk reads and sets.
#pragma once

#include <stdint.h>

#include "af_pointlight_data.h"
#include "af_pointlight_frame.h"

// The sample indices and PLFV ratios of the running scan the walk decides on (0: no value), the
// four ratio thresholds T1..T4, and whether the walk runs.
struct af_PointLight_WalkValues {
    int32_t wmin, wmax;  // weighted area minimum, maximum
    int32_t tmin, tmax;  // total area minimum, maximum
    int32_t gmax;        // GSum maximum
    int32_t pmax, pmin;  // spot PLFV maximum, minimum
    int32_t lr, lpr, rpr;  // left ratio, left and right peak ratios, per mille
    int32_t t[4];          // T1, T2 (ratio), T3, T4 (peak ratio)
    // Whether the walk runs at all: point-light AF enabled, a point-light scene, and the stop flag
    // (the tuning's infinity enable) that ends it on its first step.
    int32_t enabled, scene, stop;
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
    int32_t af_type;          // 1 touch AF, 4 continuous AF, 0 neither (PointLight_AfTypeOfRoi)
};
// The AF type of a step by the focus region it reads (RoiSel): a touch area is touch AF (1), the
// centre continuous AF (4); a tracked object and a face are neither, and take neither NonSat rule.
inline int32_t PointLight_AfTypeOfRoi(int32_t roi_sel) { return roi_sel == 1 || roi_sel == 4 ? roi_sel : 0; }
void PointLight_SetStepSample(af_PointLight_Data* data, const af_PointLight_StepSample* in);
// One step of a contrast search, fed to the point-light walk: the frame's window (PointLight_RunFrame,
// when `has_frame`: the core read the window's statistics), the step's sample of the window
// (taken whole, with its statistics), the frame number, whether the continuous-AF picture mode's
// ISO limit applies, the core's side of the entering test (`may_enter`: the ROI is neither an
// object nor a face and the walk is in its first pass), the AF area's centre and the image size
// the test's centre region is placed in, the lens position it logs, and the flash. Without a
// point-light result the module tests the scene for entering above its ISO limit; a flash (when
// its tuning says so) and a Scnt below the minimum clear the result.
struct af_PointLight_FeedIn {
    af_PointLight_FrameIn frame;
    int32_t has_frame;
    af_PointLight_StepSample sample;
    int32_t frame_number;
    int32_t video_mode;
    int32_t may_enter;
    int64_t cx, cy;
    int32_t image_w, image_h;
    int32_t display;
    int32_t flash;
};
// What the walk reads: the Scnt the module held before the sample (its reference), whether the
// entering test ran, the point-light scene after it and whether it was a confident one (no
// abnormal scene), and whether the sample's Scnt fell below the minimum, with that minimum.
struct af_PointLight_FeedOut {
    int32_t prev_scnt;
    int32_t checked;
    int32_t at_start;
    int32_t confident;
    int32_t low_scnt;
    int32_t scnt_min;
};
void PointLight_FeedStep(af_PointLight_Data* data, const af_PointLight_FeedIn* in, af_PointLight_FeedOut* out);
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
// The end of a contrast search the walk fed: while a point-light scene stands, or the core kept the
// walk's scene flag (`scene_flag`), the scan's best position within range_b..range_c is chosen
// (PointLight_SelectPos, the infinity position as its fallback); the answer says whether it was,
// the position and the curve that chose it, whether the scan fell back to infinity (no point light
// in focus) and the result word.
struct af_PointLight_ScanEndIn {
    int32_t scene_flag;
    int32_t inf_pos, range_b, range_c;
};
struct af_PointLight_ScanEnd {
    int32_t selected;
    int32_t best_pos, curve;
    int32_t fallback_inf;
    int32_t result;
};
void PointLight_EndScan(af_PointLight_Data* data, const af_PointLight_ScanEndIn* in, af_PointLight_ScanEnd* out);
int32_t PointLight_GetConfidence(const af_PointLight_Data* data);
// The fine search's direction, kept with the scan.
void PointLight_SetDirection(af_PointLight_Data* data, int32_t dir);
