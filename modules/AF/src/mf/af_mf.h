// The MF module: manual focus and full scan.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_debug_list.h"
#include "af_init_items.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_MF_Tuning {
    const af_common_View* common;
};

// The working buffer (37,144 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_MF_Data {
    uint8_t reserved_0[37144];
};
static_assert(sizeof(af_MF_Data) == 37144, "af_MF_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_MF_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_MF_FrameOut {
    int32_t active;  // 1: a manual move or a scan runs
    int32_t target_pos;  // lens target, DAC
};

int32_t AF_Create_MF(uint32_t device);
int32_t AF_Delete_MF(uint32_t device);
af_MF_Data* AF_GetBuf_MF(uint32_t device);
int32_t AF_GetState_MF(uint32_t device);

// One frame of the module.
void MF_RunFrame(af_MF_Data* data, const af_MF_FrameIn* in, af_MF_FrameOut* out);

// AF_SET_MF_POS: the lens target of manual focus, DAC.
void MF_SetTargetPos(af_MF_Data* data, int32_t target);

// ---- The scan control the AF core's mode forcing sets, and the scans it runs.
inline constexpr int32_t kAfFullScanWinMax = 16;
struct af_MF_ScanControl {
    int32_t state;         // m_i4State: 0 idle, 1 starting, then running
    int32_t scan_step;     // m_i4ScanStep
    int32_t dump_flag;     // m_i4DumpFlag
    int32_t pre_run_tar;   // m_i4PreRunTar: settle frames per position
    int32_t win_w;         // m_i4WinW, m_i4WinH: the window grid
    int32_t win_h;
    int32_t local_center;  // m_i4LocalCenter
    int32_t local_range;   // m_i4LocalRange
    int64_t last_result;   // m_i8LastResult
};
void MF_GetScanControl(const af_MF_Data* data, af_MF_ScanControl* out);
void MF_SetScanControl(af_MF_Data* data, const af_MF_ScanControl* in);
// The lens group's approach steps (levels 1..4) and its fourth word again.
void MF_SetLensGroup(af_MF_Data* data, const int32_t steps[4], int32_t word36);

// One frame of a full scan: the frame's PD words and window FVs go in, the target and status out.
struct af_MF_FullScanInput {
    int32_t mode;                        // AF mode 7 or 8
    int32_t pd_val, pd_conf, hb_word;    // m_i4PdVal, m_i4PdConf, m_i4HbWord
    int32_t dual_pd;                     // m_i4DualPd
    int32_t windows;                     // windows filled below, 0..16
    int32_t win_pd[kAfFullScanWinMax][2];
    int64_t win_fv[kAfFullScanWinMax];   // m_i8WinFv
    int64_t frame_fv;
    int32_t scan[3];                     // current position, scan end, scan start
    int32_t inf_pos, macro_pos;
};
struct af_MF_ScanResult {
    int32_t target;   // the position to drive
    int32_t status;   // 1 found, 2 failed, else running
};
void runAFFullScan(af_MF_Data* data, const af_MF_FullScanInput* in, af_MF_ScanResult* out);

// One frame of the local full scan: the sync phase, the frame FV, the temperature, the frame time
// and the lens position go in, the target out.
struct af_MF_LocalScanInput {
    int32_t sync_phase;
    int64_t fv;
    int32_t temperature;
    int32_t frame_time;
    int32_t lens_pos;
};
void runAFLocalFullScan(af_MF_Data* data, const af_MF_LocalScanInput* in, af_MF_ScanResult* out);

// ---- initialisation ----

// The manual-focus state at the initial lens position.
void MF_InitState(af_MF_Data* data, int32_t initial_pos);
void MF_SetMaxDac(af_MF_Data* data, int32_t max_dac);
void MF_SetDebugHook(af_MF_Data* data, af_DebugHook hook);

// One frame of manual focus (AF modes 0, 5, 6): the lens target for the mode, the current position
// and FV and the focus area; true with a target to drive.
struct af_MF_RunInput {
    int32_t mode;
    int32_t cur_pos;
    int64_t fv;
    af_Rect area;
};
bool runMF(af_MF_Data* data, const af_MF_RunInput* in, int32_t* target);
