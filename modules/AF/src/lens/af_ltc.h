// The LTC module: lens temperature compensation.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_debug_list.h"
#include "af_init_items.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_LTC_Tuning {
    const af_temperr_View* temperr;
};

// The working buffer (23,216 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_LTC_Data {
    uint8_t reserved_0[23216];
};
static_assert(sizeof(af_LTC_Data) == 23216, "af_LTC_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_LTC_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_LTC_FrameOut {
    int32_t enabled;
    int32_t offset_dac;  // position offset for the lens temperature, DAC
};

int32_t AF_Create_LTC(uint32_t device);
int32_t AF_Delete_LTC(uint32_t device);
af_LTC_Data* AF_GetBuf_LTC(uint32_t device);
int32_t AF_GetState_LTC(uint32_t device);

// One frame of the module.
void LTC_RunFrame(af_LTC_Data* data, const af_LTC_FrameIn* in, af_LTC_FrameOut* out);

// The lens temperature compensation: the offset in DAC the focus table adds (`i4TempError`) and
// 1 while the compensation is enabled.
void LTC_GetTempError(const af_LTC_Data* data, int32_t* temp_error, int32_t* enabled);
// The common tuning's temperature error, the start value of the compensation.
void LTC_SetTempError(af_LTC_Data* data, int32_t temp_error);

// ---- the temperature-calibration run (AF mode 10) ----

// One second of the calibration run: the sums of the mean lens positions and of the
// temperatures sampled in it, and the number of samples. The run hands over the averages.
struct af_LTC_CaliEntry {
    int32_t pos;
    int32_t value;
    int32_t count;
};
static_assert(sizeof(af_LTC_CaliEntry) == 12, "af_LTC_CaliEntry is 12 bytes");
inline constexpr int32_t kAfLtcCaliSeconds = 1800;

// The start of the warm-up period, seconds on the frame timestamps' base (i4StartTime).
int64_t LTC_GetStartTime(const af_LTC_Data* data);
// Evaluates a finished calibration run's table of kAfLtcCaliSeconds averaged entries.
void AFTempCali_Result(af_LTC_Data* data, const af_LTC_CaliEntry* table, int32_t count);

// ---- initialisation and tuning ----

// The tuning-slot values the module reads.
struct af_LTC_SlotValues {
    int32_t set_dist_info;  // AFLtcSetDistInfo: target distance, cm
    int32_t tuning[2];      // AFLtcTuning: reference temperature, constant offset (used above 0)
};
inline constexpr af_LTC_SlotValues kAfLtcSlotStart = {0, {0, 0}};

// AF_INIT_V2: lens limits of the init record, the tuning; 0, or 1 when a table has no data.
int32_t LTC_Init(af_LTC_Data* data, const af_InitInput* in, const af_temperr_View* temperr);
int32_t LTC_SetParam(af_LTC_Data* data, const af_temperr_View* temperr);
// The warm-up curve from the time stamp of the init record, seconds.
void LTC_InitCurve(af_LTC_Data* data, int64_t seconds);
void LTC_SetMaxDac(af_LTC_Data* data, int32_t max_dac);
void LTC_SetDebugHook(af_LTC_Data* data, af_DebugHook hook);
