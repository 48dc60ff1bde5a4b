// The Stats module: AFO statistics: the per-window sums of a frame and the statistics hardware configuration.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_tuning_view.h"
#include "af_v1_items.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_Stats_Tuning {
    const af_hwthres_View* hwthres;
};

// The working buffer (39,952 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_Stats_Data {
    int32_t device;
    uint8_t reserved_4[39948];
};
static_assert(sizeof(af_Stats_Data) == 39952, "af_Stats_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_Stats_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_Stats_FrameOut {
    int32_t valid;  // 1: the frame's statistics were parsed
    int32_t windows;  // windows with sums
};

int32_t AF_Create_Stats(uint32_t device);
int32_t AF_Delete_Stats(uint32_t device);
af_Stats_Data* AF_GetBuf_Stats(uint32_t device);

// One frame of the module.
void Stats_RunFrame(af_Stats_Data* data, const af_Stats_FrameIn* in, af_Stats_FrameOut* out);

// AF_INIT_HW_CONFIG_V2: the statistics hardware configuration for the request and the host's
// configuration `in`, written to `out`. Returns 0.
int32_t Stats_InitHwConfigV2(af_Stats_Data* data, const af_HwConfigRequest* request, const af_HwConfig* in,
                             af_HwConfig* out);
// AF_INIT_HW_CONFIG: the same for the first-generation records.
void Stats_InitHwConfig(af_Stats_Data* data, const af_V1HwConfigIn* in, af_V1HwConfigOut* out);
// AF_DO_BANK_AFO: one bank of AFO statistics; `size` is the host's buffer size (0: not stated),
// below what the bank needs the bank is refused.
void Stats_HandleBankAFO(af_Stats_Data* data, const void* bank, int32_t size, uint32_t bank_index,
                         uint32_t bank_bytes);
// A whole AFO statistics buffer (AF_DO_FULL_AFO, item 1 of AF_SETUP_AFO_V2); `size` as above,
// against the length the configured grid needs.
void doFullAFO(af_Stats_Data* data, const void* buffer, int32_t size);
// The statistics word the host's debug information carries under id 7.
int32_t Stats_GetDebugWord(const af_Stats_Data* data);

// The four statistics words the statistics record carries under ids 116 .. 119.
void Stats_GetDebugWords(const af_Stats_Data* data, int32_t out[4]);

// The focus value of `type` (1 the spot window, 3 a sub-window, 5 a phase-detection sub-window,
// ...) at window `index`, with the filter in force.
int64_t Stats_GetCurValue(const af_Stats_Data* data, int32_t type, int32_t index);
// Window statistic `item` (0..57) of window `index`, unsigned.
uint64_t Stats_GetWinStat(const af_Stats_Data* data, int32_t item, int32_t index);
// The configure number of the statistics in use.
int32_t Stats_GetConfigNumber(const af_Stats_Data* data);
// The statistics filter type (0..3) the next configurations use.
void Stats_SetFilter(af_Stats_Data* data, int32_t filter);
// Rebuilds the statistics hardware configuration for the ISO and the AF area into `out`.
void Stats_UpdateHwConfig(af_Stats_Data* data, int32_t iso, const af_Rect* area, af_HwConfig* out);
// Clears the "opt active" flag: the statistics optimisation for a settled scene stops.
void Stats_ClearOptActive(af_Stats_Data* data);
// Asks for the statistics configuration to be rebuilt at the next set-up.
void Stats_RequestConfigUpdate(af_Stats_Data* data);

// ---- What the AF core's per-frame steps read of the module and ask of it.

// The vertical-FV weight (the common tuning's statistics gain).
void Stats_SetStatGain(af_Stats_Data* data, int32_t gain);
// Sets the "opt active" flag (Stats_ClearOptActive clears it): the statistics optimisation for a
// settled scene.
void Stats_SetOptActive(af_Stats_Data* data);
// The number of scene windows the set-up laid out.
int32_t Stats_GetSceneWinNum(const af_Stats_Data* data);
// The focus value of `type` from statistics set `set` at window `index`.
int64_t Stats_GetValue(const af_Stats_Data* data, int32_t type, int32_t set, int32_t index);
// The twelve G-histogram similarity results of the frame into `out`; 3 when they could not be
// computed (the previous results stay), else 0.
int32_t Stats_GetHistogram(af_Stats_Data* data, int32_t out[12]);
// The green-profile histories: taken from the current profile, or cleared.
void Stats_ResetFVHistory(af_Stats_Data* data);
void Stats_ClearFVHistory(af_Stats_Data* data);
// The spot window in image coordinates.
void Stats_GetSpotWindow(const af_Stats_Data* data, af_Rect* out);
// The face FV of statistics set `set` (0 face, 1 face extension, 2 landmark, 3 landmark extension).
int64_t Stats_GetFaceFv(const af_Stats_Data* data, int32_t set);

// ---- The statistics set-up and the per-frame flow's requests.

// What the AF core's statistics set-up hands the module for a frame's windows; the module lays
// its windows out from it.
struct af_Stats_SetupInput {
    int32_t face_valid;          // the face module's statistics windows are valid
    int32_t face_count;
    int32_t face_win[4][5];      // face, face extension, landmark, landmark extension: x, y, w, h, spare
    int32_t face_stat_win[5];    // the face statistics' reference window
    int32_t source_mode;         // the hybrid source mode (the set-up flags)
    int32_t roi_sel;             // 1 touch, 2 tracked object, 3 face, 4 centre
    int32_t face_flag;           // RoiSel 3
    int32_t grid[2];             // the hybrid's multi-window grid: columns, rows
    int32_t roi_ext;             // the ROI extension (the zoom-ROI check)
    int32_t sub_win_index;       // the PD sub-window the FV is read from
    int32_t grid_flag;           // the hybrid is on
    af_Rect af_area;
    int32_t af_area_type;
    int32_t hw_roi[4];           // the statistics region: x, y, width, height
    int32_t cen_win[2][4];       // the two centre windows: x, y, width, height
    int32_t ap2_size[2];         // the hybrid's second AP window, already scaled to 70 %
    int32_t ap2_flag;
    int32_t ozoom_flag;          // optical zoom is on
    int32_t scene1_flag;
    int32_t md_window[5];        // the depth map's window: x, y, w, h, type
};
// Lays out the frame's windows from the geometry and the set-up input, clears the sums. 0, or
// 1 when the geometry has no blocks. `pl_words` gets the two statistics words the point-light
// module takes.
int32_t stats_SetupAfoProcess(af_Stats_Data* data, const af_AfoConfig* config, const af_Stats_SetupInput* in,
                              int32_t pl_words[2]);
// The end-of-frame step before the sums are read.
void mf_my_checkAFO(af_Stats_Data* data);
// The frame number the module's logs and dumps use.
void Stats_SetFrameNumber(af_Stats_Data* data, int32_t frame_number);
// The first and last entry of the module's ISO list; false when the list is empty.
bool Stats_GetIsoRange(const af_Stats_Data* data, int32_t* first, int32_t* last);
// The hardware threshold calibration (with the AFHwCaliParam slot's scan mode, interval, range).
void Stats_RunHwCalib(af_Stats_Data* data, const int32_t cali_param[3], int32_t iso);
// The phase-detection window of the statistics set-up, in image pixels.
void Stats_GetPdWindow(const af_Stats_Data* data, af_Rect* out);

// ---- initialisation and tuning ----

// The tuning-slot values the module reads, handed in with the calls that read them.
struct af_Stats_SlotValues {
    int32_t hw_cali_param[3];  // scan mode, interval, range
    int32_t hw_cali_trigger;
    int32_t hw_set_filter;
    int32_t hw_set_min_thr;
    int32_t hw_set_sgg;
};
// The start values initialisation gives those slots.
inline constexpr af_Stats_SlotValues kAfStatsSlotStart = {{0, 4, 60}, 0, -1, 3000, 0};

// AF_INIT_V2: keeps the init record's scaling sizes, the tuning and the initial configuration's
// filter tables; clears the calibration state. Returns 1.
int32_t Stats_Init(af_Stats_Data* data, const af_InitInput* in, const af_HwConfig* hw, const af_hwthres_View* hwthres);
// A reloaded tuning record.
void Stats_SetParam(af_Stats_Data* data, const af_hwthres_View* hwthres);
// Frames between statistics dumps ("vendor.debug.af.logstat"); 0: none.
void Stats_SetDumpInterval(af_Stats_Data* data, int32_t frames);
// Makes the record consistent before it goes to the host.
void Stats_OutputHwConfig(af_Stats_Data* data, af_HwConfig* hw);
// The statistics filter type in force (0 point light, 1 preview, 2 low contrast, 3 face).
int32_t Stats_GetFilterType(const af_Stats_Data* data);
