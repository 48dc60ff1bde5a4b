// The LTC module: lens temperature compensation.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "af_debug_list.h"
#include "af_init_items.h"
#include "af_tuning_view.h"

inline constexpr int32_t kAfLtcPoints = 33;       // points of a look-up table and of the time axis
inline constexpr int32_t kAfLtcCaliSeconds = 1800;  // one calibration sample per second

// One sample of the calibration run: {position, temperature, third value}.
struct af_LTC_Sample {
    int32_t pos;
    int32_t temp;
    int32_t third;
};

// The module's words, in their order.
struct af_LTC_Fields {
    af_temperr_View tuning;        // bytes 0..31 and 104..255 of the device's record (32..103 not copied)
    int32_t max_dac;               // 14 or less is read as 1023 and stored back
    int32_t cur_temp;              // the frame's lens temperature ("Cur_temp")
    int32_t temp_error;            // the compensation offset, DAC ("TempError")
    int32_t offset_temp_in;        // a reference temperature from the core, used within 11..39
    int32_t frame_len;             // frame time, ms
    int32_t lut30[kAfLtcPoints];   // offset per degree x 10000 at the time points; point 0 is 0
    int32_t lut15[kAfLtcPoints];
    int32_t lut_time[kAfLtcPoints];  // seconds
    int32_t slope;                 // DAC per degree x 10000 of the start temperature
    int32_t offset_temp;           // reference temperature, 5..70
    int32_t offset_tuning;         // constant offset
    int32_t init_state;            // 5 once the warm-up bookkeeping is set up
    int32_t last_init_time;        // seconds; -130 before the first initialisation
    int32_t warm_start;            // the current warm-up period's start
    int32_t gap_acc;               // switch-off time accumulated within the period
    int32_t gap_rest;              // remainder of the last switch-off interval
    int32_t start_temp;            // start temperature of the period and of the previous one
    int32_t last_start_temp;
    int32_t warm_flag;             // 1 a new period (start temperature still to be taken), 2 taken
    int32_t start_time;            // warm-up start the elapsed time counts from
    int32_t cali_ref_pos;          // position at the start of the calibration run
    af_LTC_Sample samples[kAfLtcCaliSeconds];
    int32_t cali_time;             // "vendor.debug.af.LTC.CaliTime"
    int32_t log_mode;              // "vendor.debug.af.LTC.Log"; 11109 enables the table dumps
    int32_t enable;                // effective enable, mode, bias and tuned bias
    int32_t mode;
    int32_t bias;
    int32_t tuned_bias;
    int32_t reset_prop;            // "vendor.debug.af.LTC.Reset", ".OFF", ".Mode", ".Bias"
    int32_t off_prop;
    int32_t mode_prop;
    int32_t bias_prop;
    int32_t offset_t_hist[kAfLtcPoints];  // recent reference temperatures of the calibration aid
    int32_t lens_max;
    int32_t lens_min;
    int32_t seconds;               // the frame's time stamp, s (the core's, every frame)
    int32_t useconds;
    uint32_t device;               // the device the debug hook reports for
    af_DebugHook debug_hook;       // afc_addDebugInfo, set by initAF
};
// The working buffer (23,216 bytes, allocated zeroed at af_Init).
inline constexpr size_t kAfLtcDataSize = 23216;
struct af_LTC_Data : af_LTC_Fields {
    uint8_t reserved_tail[kAfLtcDataSize - sizeof(af_LTC_Fields)];
};
static_assert(sizeof(af_LTC_Data) == kAfLtcDataSize, "af_LTC_Data size");

int32_t AF_Create_LTC(uint32_t device);
int32_t AF_Delete_LTC(uint32_t device);
af_LTC_Data* AF_GetBuf_LTC(uint32_t device);
int32_t AF_GetState_LTC(uint32_t device);

// The lens temperature compensation: the offset in DAC the focus table adds (`i4TempError`) and
// 1 while the compensation is enabled.
void LTC_GetTempError(const af_LTC_Data* data, int32_t* temp_error, int32_t* enabled);
// The common tuning's temperature error, the start value of the compensation.
void LTC_SetTempError(af_LTC_Data* data, int32_t temp_error);
// The frame's time (ms; 33 for 30 fps, 66 for 15 fps) and time stamp, and its lens temperature.
void LTC_SetFrame(af_LTC_Data* data, int32_t frame_len, int32_t seconds, int32_t useconds);
void LTC_SetTemperature(af_LTC_Data* data, int32_t temperature);

// The tuning-slot values the module reads.
struct af_LTC_SlotValues {
    int32_t set_dist_info;  // AFLtcSetDistInfo: target distance, cm
    int32_t tuning[2];      // AFLtcTuning: reference temperature, constant offset (used above 0)
};
inline constexpr af_LTC_SlotValues kAfLtcSlotStart = {0, {0, 0}};

// What the frame's temperature step reads besides the module's own words.
struct af_LTC_ShowIn {
    int32_t frame_count;
    int32_t history_index;   // where the calibration aid stores its reference temperature (mod 33)
    int32_t focus_pos;       // the requested focus position
    int32_t inf_pos;         // the focus table's infinity and macro positions
    int32_t macro_pos;
    int32_t show_flags;      // AFShowInfoMode: bit 1 prints the temperature
    af_LTC_SlotValues slots;
};
// Every frame: the start temperature of a new warm-up period, and the compensation by mode.
void AFShowItem_Temperature(af_LTC_Data* data, const af_LTC_ShowIn* in);

// ---- the frame interface ----

// The frame handed to the temperature step: its time, time stamp and lens temperature, and what
// the warm-up bookkeeping reads besides.
struct af_LTC_FrameIn {
    int32_t frame_len;    // ms
    int32_t seconds;      // the frame's time stamp; 0, 0 for a frame without one
    int32_t useconds;
    int32_t temperature;  // the lens temperature
    af_LTC_ShowIn show;
};
// What the frame's later steps and the state that runs read: the temperature error, fixed for the
// rest of the frame once the step has run.
struct af_LTC_FrameOut {
    int32_t temp_error;  // DAC
    int32_t enabled;     // 1 while the compensation is enabled
};
static_assert(sizeof(af_LTC_FrameOut) == 8, "af_LTC_FrameOut size");
void LTC_RunFrame(af_LTC_Data* data, const af_LTC_FrameIn* in, af_LTC_FrameOut* out);

// ---- the temperature-calibration run (AF mode 10) ----

// One second of the calibration run as the run hands it over: the mean lens position, the mean
// value sampled (the temperature) and the number of samples.
struct af_LTC_CaliEntry {
    int32_t pos;
    int32_t value;
    int32_t count;
};
static_assert(sizeof(af_LTC_CaliEntry) == 12, "af_LTC_CaliEntry is 12 bytes");

// The start of the warm-up period, seconds on the frame timestamps' base (i4StartTime).
int64_t LTC_GetStartTime(const af_LTC_Data* data);
// The run's settings: its duration property (seconds) and the log switch.
void LTC_GetCaliSettings(const af_LTC_Data* data, int32_t* duration, int32_t* log_mode);
// The position the calibration run's fine scan starts from.
void LTC_SetCaliRefPos(af_LTC_Data* data, int32_t pos);
// Evaluates a finished calibration run's `count` averaged entries (bias, curve, slope, the
// 33-point table) and reports them through the debug hook (tags 211, 287 x 18, 285); 0, or 1 when
// the time axis is invalid.
int32_t AFTempCali_Result(af_LTC_Data* data, const af_LTC_CaliEntry* table, int32_t count);
// Forwards an entry to the module's debug hook.
int32_t AF_DbgHook_LTC(const af_LTC_Data* data, uint32_t id, uint32_t value, uint32_t flag);

// 32 unsigned 18-bit values packed from bit 0 of 18 little-endian words, and back.
void LTC_UnpackTable(const uint32_t packed[18], int32_t values[32]);
void LTC_PackTable(const int32_t values[32], uint32_t packed[18]);

// ---- initialisation and tuning ----

// AF_INIT_V2: lens limits of the init record, the tuning; 0, or 1 when a table has no data.
int32_t LTC_Init(af_LTC_Data* data, const af_InitInput* in, const af_temperr_View* temperr);
int32_t LTC_SetParam(af_LTC_Data* data, const af_temperr_View* temperr);
// The warm-up curve from the time stamp of the init record, seconds.
void LTC_InitCurve(af_LTC_Data* data, int64_t seconds);
void LTC_SetMaxDac(af_LTC_Data* data, int32_t max_dac);
// The debug-entry hook and the device it reports for.
void LTC_SetDebugHook(af_LTC_Data* data, af_DebugHook hook, uint32_t device);
