// The PointLight module's per-frame interface: the frame's records and its frame call, the words
// the frame's steps read, the hybrid move's feed, the debug values and what the states ask and set.
#pragma once

#include <stdint.h>

#include "af_pointlight_data.h"

// One frame's input, whole: the frame number, the lens position the frame was exposed at, and the
// window the core reads the point light in: its corners and block counts (blocks across, down and
// in all), its green-pixel count and its green sum.
struct af_PointLight_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
    int32_t xs, ys, xe, ye;
    int32_t xnum, ynum, total;
    int32_t gpixel;
    int64_t gsum;
};

// What the module decided for the frame.
struct af_PointLight_FrameOut {
    int32_t enabled;
    int32_t detected;  // 1: a point-light scene
};

// One frame of the module.
void PointLight_RunFrame(af_PointLight_Data* data, const af_PointLight_FrameIn* in, af_PointLight_FrameOut* out);

// 1 while the max enable (bit 11 of the module's control word) is set, else 0.
int32_t PointLight_GetMaxFlag(const af_PointLight_Data* data);

// The module's values the AF information record and the search record carry; what each value
// measures is the module's to say.
struct af_PointLight_DebugValues {
    int32_t active;       // point light in use
    int32_t step;         // the step value
    int32_t nonsat_mean;  // the non-saturated mean
    int32_t value16;
    int64_t value64;
    int32_t search[3];    // the search record's three values
    // The last frame input's window: saturated count, green sum and green-pixel count, and the
    // scan's current weighted area.
    int32_t scnt;
    int32_t gpixel;
    int64_t gsum;
    int64_t warea;
};
void PointLight_GetDebugValues(const af_PointLight_Data* data, af_PointLight_DebugValues* out);

// The module's values the step record puts into the AF information record.
struct af_PointLight_StepDebug {
    int32_t values16[8];
    int32_t value32;
    int64_t value64;
    int32_t tail16[4];
    int32_t tail8[4];
};
void PointLight_GetStepDebug(const af_PointLight_Data* data, af_PointLight_StepDebug* out);

// The Scnt above which a scene counts as point light (its statistics filter is the plain one).
int32_t PointLight_GetScntLimit(const af_PointLight_Data* data);
// A focus run starts: the contrast-search mark and its neighbour flag, the result and its
// companions are cleared (the core restarts its point-light scene counter beside it). Answers the
// divisor that places the point-light search's bound on the AF table the run publishes
// (PointLight_GetTableDivisor; 0 without the module).
int32_t PointLight_ResetForRun(af_PointLight_Data* data);
// The divisor that places the point-light search's bound on the published AF table.
int32_t PointLight_GetTableDivisor(const af_PointLight_Data* data);

// 1 while point-light AF is enabled, else 0.
int32_t PointLight_IsEnabled(const af_PointLight_Data* data);
// 1 while a point-light scene is being focused (a point-light result stands), else 0.
int32_t PointLight_IsActive(const af_PointLight_Data* data);
// Clears the scan statistics of a new run over [a, b] (the focus range is left as it was).
void PointLight_ResetStat(af_PointLight_Data* data, int32_t a, int32_t b);
// The INIT state of a focus run hands over the run's focus range: while point-light AF is enabled
// the scan statistics start afresh over it (PointLight_ResetStat) and the module keeps the range,
// over which pl_stats restarts the scan when its weighted-area ratio jumps;
// disabled, nothing changes. Answers whether it was enabled.
struct af_PointLight_RunRange {
    int32_t min_pos, max_pos;
};
int32_t PointLight_StartRun(af_PointLight_Data* data, const af_PointLight_RunRange* in);
// Which kind of search is being prepared.
inline constexpr int32_t kAfPointLightPrepareContrast = 1;
inline constexpr int32_t kAfPointLightPrepareHybrid = 2;
// A Prepare state of a focus run: while point-light AF is enabled, the scan statistics start
// afresh over the run's focus range when `reset` asks it (PointLight_ResetStat), the kind of search
// is marked, and a point-light result that stands is cleared (PointLight_ClearResult). Answers 1
// when such a result stood: its statistics configuration gives way to the plain one again.
struct af_PointLight_PrepareIn {
    int32_t kind;   // kAfPointLightPrepareContrast or kAfPointLightPrepareHybrid
    int32_t reset;
    af_PointLight_RunRange range;
};
int32_t PointLight_Prepare(af_PointLight_Data* data, const af_PointLight_PrepareIn* in);
// Clears the point-light result.
void PointLight_ClearResult(af_PointLight_Data* data);

// The frame's eight input bytes of the host, and the two statistics words of the frame's set-up.
void PointLight_SetFrameInput(af_PointLight_Data* data, const uint8_t bytes[8]);
// What the frame's later steps read of the module's tuning, answered as the frame's input bytes
// come in (PointLight_SetFrameInput): the Scnt above which a scene counts as point light
// (PointLight_GetScntLimit), the hybrid move's LV limit and its continuous and touch confidence
// limits, the tuning's three scene-check words (centre, AP window, check enable) the core's
// scene test falls back on, and what that scene test compares with during the hybrid move: the
// confidence above which a frame counts, and the ISO limits of the continuous-AF picture mode and
// of the other modes.
struct af_PointLight_FrameWords {
    int32_t scnt_limit;
    int32_t track_lv, conf_caf, conf_taf;
    int32_t scene_check[3];
    int32_t scene_conf_th;
    int32_t scene_video_iso, scene_cap_iso;
};
void PointLight_TakeFrameInput(af_PointLight_Data* data, const uint8_t bytes[8], af_PointLight_FrameWords* out);
void PointLight_SetStatWords(af_PointLight_Data* data, const int32_t words[2]);

// One frame of the hybrid move, as the core measured it in the FV window of the step: the window's
// green sum, G count, saturated count and saturated per mille, its histogram, the saturated
// count of the frame before (the reference) and the core's largest and smallest non-zero
// saturated counts of the run with the lens positions where they occurred. Stores them, computes
// the point-light confidence (PointLight_CalcConfidence) and returns it (0..100).
struct af_PointLight_TrackFrame {
    int32_t iso, lv, lens_pos;
    int64_t gsum;
    int32_t gpixel, scnt, scnt_ref, sat_pct;
    int32_t hist[32];
    int32_t scnt_max, scnt_max_pos, scnt_min, scnt_min_pos;
};
int32_t PointLight_TrackConfidence(af_PointLight_Data* data, const af_PointLight_TrackFrame* in);
// The end of a hybrid move step: the core's scene test on the step's confidence comes back, the
// ISO limit it used (pl_scene_iso) and its result (the state word: 3 a point light during the
// move, 0 none; negative keeps it), and the module answers the step's PLFV check (the LV and Scnt
// check, then the spread of the run's Scnt), which lets the hybrid take its custom threshold.
// It is the step's second call because the check's log lines follow the core's scene and sky
// tests, which follow the confidence's.
struct af_PointLight_MoveScene {
    int32_t scene_iso;
    int32_t result;
};
int32_t PointLight_EndMoveStep(af_PointLight_Data* data, const af_PointLight_MoveScene* in);
