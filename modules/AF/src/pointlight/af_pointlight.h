// The PointLight module: point-light auto focus: detection of point light sources and their focus search.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_debug_list.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_PointLight_Tuning {
    const af_pl_View* pl;
};

// The working buffer (4,216 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_PointLight_Data {
    uint8_t reserved_0[4216];
};
static_assert(sizeof(af_PointLight_Data) == 4216, "af_PointLight_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_PointLight_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_PointLight_FrameOut {
    int32_t enabled;
    int32_t detected;  // 1: a point-light scene
};

int32_t AF_Create_PointLight(uint32_t device);
int32_t AF_Delete_PointLight(uint32_t device);
af_PointLight_Data* AF_GetBuf_PointLight(uint32_t device);
int32_t AF_GetState_PointLight(uint32_t device);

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
// companions are cleared, the scene counter restarts (not qualified, count 1).
void PointLight_ResetForRun(af_PointLight_Data* data);
// The divisor that places the point-light search's bound on the published AF table.
int32_t PointLight_GetTableDivisor(const af_PointLight_Data* data);

// 1 while point-light AF is enabled, else 0.
int32_t PointLight_IsEnabled(const af_PointLight_Data* data);
// 1 while a point-light scene is being focused (a point-light result stands), else 0.
int32_t PointLight_IsActive(const af_PointLight_Data* data);
// Clears the scan statistics of a new run over [a, b] and keeps the focus range.
void PointLight_ResetStat(af_PointLight_Data* data, int32_t a, int32_t b);
void PointLight_SetFocusRange(af_PointLight_Data* data, int32_t min_pos, int32_t max_pos);
// Which kind of search is being prepared.
inline constexpr int32_t kAfPointLightPrepareContrast = 1;
inline constexpr int32_t kAfPointLightPrepareHybrid = 2;
void PointLight_MarkPrepare(af_PointLight_Data* data, int32_t kind);
// Clears the point-light result.
void PointLight_ClearResult(af_PointLight_Data* data);

// The frame's eight input bytes of the host, and the two statistics words of the frame's set-up.
void PointLight_SetFrameInput(af_PointLight_Data* data, const uint8_t bytes[8]);
void PointLight_SetStatWords(af_PointLight_Data* data, const int32_t words[2]);

// ---- initialisation and tuning ----

void PointLight_Init(af_PointLight_Data* data, const af_pl_View* pl);
void PointLight_SetParam(af_PointLight_Data* data, const af_pl_View* pl);
void PointLight_SetSceneCheckParam(af_PointLight_Data* data, const af_pl_View* pl);
// The saturation threshold the statistics hardware takes (SatHWTH).
int32_t PointLight_GetSatHwTh(const af_PointLight_Data* data);
void PointLight_SetMaxDac(af_PointLight_Data* data, int32_t max_dac);
void PointLight_SetDebugHook(af_PointLight_Data* data, af_DebugHook hook);
