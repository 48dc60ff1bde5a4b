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

// One statistics window of a full scan. A triple is three positions then three values; a
// history holds the last three points, oldest first.
struct af_FullScanPd {
    int32_t min_pos[3];     // the points around the smallest |PD| so far
    int32_t min_val[3];
    int32_t hist_pos[3];
    int32_t hist_val[3];
    int32_t zero_pos;       // where the PD crosses zero, DAC
};
struct af_FullScanWin {
    int32_t pd1;            // first PD value of the frame (made absolute by the scan)
    af_FullScanPd p1;
    int32_t pd2;            // second PD value, dual-PD sensors only
    af_FullScanPd p2;
    int32_t diff2;          // second PD's zero position minus the window's FV peak
    int32_t peak_pos[3];    // the points around the window's largest FV
    int64_t peak_fv[3];
    int32_t hist_pos[3];
    int64_t hist_fv[3];
    int32_t fv_peak;        // the window's FV peak position
    int32_t diff1;          // first PD's zero position minus the window's FV peak
};
static_assert(sizeof(af_FullScanWin) == 200, "af_FullScanWin size");

inline constexpr int32_t kAfFullScanWinMax = 16;
inline constexpr int32_t kAfFullScanCurveLen = 1050;

struct af_FullScanDump {
    int64_t pos;
    int64_t fv;
};

// The working buffer (37,144 bytes, allocated zeroed at af_Init). Lens positions are DAC codes.
struct af_MF_Data {
    int32_t m_i4PdVal, m_i4PdConf, m_i4HbWord;  // the frame's hybrid words, logged with each step
    int32_t m_i4State;       // 0 idle, 1 start, 2 settle, 3 seek or measure, 5 report or peak, 6 delay or finish
    int32_t m_i4MaxDac;
    int32_t m_i4SeekLevel;   // approach level left, 0..4
    int32_t m_i4TargetPos;   // manual target; during a full scan the position being scanned
    int32_t m_i4PreRunCnt;   // settle, finish and delay frames
    int32_t m_i4ScanStep;    // only the low 16 bits count
    int32_t m_i4PreRunTar;   // settle frames per scan position
    int64_t m_i8PeakFv[3];   // the points around the largest frame FV so far
    int32_t m_i4PeakPos[3];
    int64_t m_i8HistFv[3];   // the last three measurements, oldest first
    int32_t m_i4HistPos[3];
    int64_t m_i8FvCurve[kAfFullScanCurveLen];
    af_FullScanWin m_rWin[kAfFullScanWinMax];
    int32_t m_i4WinW, m_i4WinH;  // window grid; windows beyond the 16th are not scanned
    int32_t m_i4ScanCnt;
    int32_t m_i4DualPd;
    int64_t m_i8WinFv[kAfFullScanWinMax];
    int32_t m_i4LocalStart, m_i4LocalEnd;
    int32_t m_i4LocalWait;
    uint64_t m_i8LocalMaxFv;
    int32_t m_i4LocalMaxPos;
    int32_t m_i4LocalRange;
    int32_t m_i4LocalCenter;
    int64_t m_i8LastResult;
    af_FullScanDump m_rDump[kAfFullScanCurveLen];
    uint32_t m_u4DumpIdx;    // next dump entry, 0..1049
    int32_t m_i4DumpFlag;    // 1 requested, -1 after a dumped scan
    int32_t m_i4SeekStep[5]; // approach step per level, 0 for level 0
    uint32_t device;         // the device the debug hook appends for
    af_DebugHook debug_hook;
    // The scan's first sample, DAC: the one point of the scan that the cleared history precedes.
    // The host's range may move later; the peak rule keys on this, not on the range's start.
    int32_t scan_first;
    uint8_t reserved[8388];
};
static_assert(sizeof(af_MF_Data) == 37144, "af_MF_Data size");

int32_t AF_Create_MF(uint32_t device);
int32_t AF_Delete_MF(uint32_t device);
af_MF_Data* AF_GetBuf_MF(uint32_t device);
int32_t AF_GetState_MF(uint32_t device);

// AF_SET_MF_POS: the lens target of manual focus, DAC.
void MF_SetTargetPos(af_MF_Data* data, int32_t target);

// ---- The scan control the AF core's mode forcing sets, and the scans it runs.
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
// A scan does not start while the host reports the lens not ready.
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
    int32_t lens_not_ready;              // 1: the host reports the lens still on its way
};
struct af_MF_ScanResult {
    int32_t target;   // the position to drive; -1 when the run sends none (the frame's default stands)
    int32_t status;   // 1 found, 2 failed, else running
    int32_t state;    // the run's state after this frame (0 idle): the frame's later steps read it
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
// The debug-entry hook and the device it appends for; AF_DbgHook_MF forwards to it.
void MF_SetDebugHook(af_MF_Data* data, af_DebugHook hook, uint32_t device);
int32_t AF_DbgHook_MF(uint32_t device, int32_t id, int32_t value, uint32_t flag);
void MF_SetState(af_MF_Data* data, int32_t state);
int32_t MF_GetState(const af_MF_Data* data);
// The approach level (0..4) of the distance |a - b|.
int32_t MF_GetStepLevel(const af_MF_Data* data, int32_t a, int32_t b);

// One frame of manual focus (AF modes 0, 5, 6): the lens target for the mode, the current position
// and FV and the focus area; true with a target to drive (false: the lens keeps its target).
// While the host reports the lens not ready the run waits: no target, no state change.
// `out` takes the target and the state after the frame (its status stays 0).
struct af_MF_RunInput {
    int32_t mode;
    int32_t cur_pos;
    int64_t fv;
    af_Rect area;
    af_Rect crop;                    // the zoom crop
    int32_t th_h0, th_h1, th_v;      // the statistics' filter thresholds
    int32_t lens_not_ready;          // 1: the host reports the lens still on its way
};
bool runMF(af_MF_Data* data, const af_MF_RunInput* in, af_MF_ScanResult* out);
