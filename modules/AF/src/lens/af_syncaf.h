// The SyncAF module: multi-camera focus synchronisation.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_debug_list.h"
#include "af_init_items.h"
#include "af_sync_items.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_SyncAF_Tuning {
    const af_dual_View* dual;
};

// The working buffer (1,048 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_SyncAF_Data {
    uint8_t reserved_0[1048];
};
static_assert(sizeof(af_SyncAF_Data) == 1048, "af_SyncAF_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_SyncAF_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_SyncAF_FrameOut {
    int32_t phase;  // 0: not synchronising
    int32_t target_pos;  // the synchronised target, DAC
};

int32_t AF_Create_SyncAF(uint32_t device);
int32_t AF_Delete_SyncAF(uint32_t device);
af_SyncAF_Data* AF_GetBuf_SyncAF(uint32_t device);
int32_t AF_GetState_SyncAF(uint32_t device);

// One frame of the module.
void SyncAF_RunFrame(af_SyncAF_Data* data, const af_SyncAF_FrameIn* in, af_SyncAF_FrameOut* out);

// The commands of the multi-camera sync; each works on the core's copy of the host's record.
// AF_SET_SYNC_MANUAL_MODE: `af_mode` comes in as 12 and goes out as the AF mode to take (12: none).
void SyncAF_SetManualSyncMode(af_SyncAF_Data* data, uint32_t mode, int32_t* af_mode);
// AF_GET_SYNC_OUTPUT: this camera's sync state into the record, with the current focus DAC.
void SyncAF_GetSyncOutput(af_SyncAF_Data* data, af_SyncRecord* record, int32_t focus_pos);
// AF_GET_SYNC_IO: the position to follow, mapped from the peer's; `reference` is the core's word.
int32_t GetSyncIO(af_SyncAF_Data* data, af_SyncRecord* record, int32_t requested_pos, int32_t reference);
// AF_SET_SYNC_DATA, AF_SET_SYNC_INFO.
void SyncAF_SetSyncData(af_SyncAF_Data* data, af_SyncRecord* record);
void SyncAF_SetSyncInfo(af_SyncAF_Data* data, af_SyncRecord* record, int32_t af_mode);
// AF_SET_OTP_INFO: the host's OTP values; `size` is the host's size (0: not stated).
void updateAFOTPInfo(af_SyncAF_Data* data, const void* otp, int32_t size);
// AF_SYNC_AF: the mapped DAC to focus at, or -1.
int32_t syncAF(af_SyncAF_Data* data, int32_t flag, af_SyncRecord* record);
// The synchronisation values the host's debug information carries, in the order of their ids
// (293, 295, 297 .. 301, 306, 307, 309).
inline constexpr int32_t kAfSyncDebugCount = 10;
struct af_SyncAF_DebugValues {
    int32_t values[kAfSyncDebugCount];
};
// Fills `out` and returns 1 when the module holds synchronisation data (any of it non-zero),
// else 0.
int32_t SyncAF_GetDebugValues(const af_SyncAF_Data* data, af_SyncAF_DebugValues* out);

// The AF state the device is in, mirrored for the other cameras at every state change.
void SyncAF_SetAfState(af_SyncAF_Data* data, int32_t state);
// The manual OTP middle position from the dual-camera tuning (below 1: none).
int32_t SyncAF_GetManualOtpMid(const af_SyncAF_Data* data);
// The OTP middle position the calibration mapping uses.
void SyncAF_SetOtpMid(af_SyncAF_Data* data, int32_t otp_mid);
// The synchronisation role: 3 master, 1 slave, 2 stored only, 0 none.
int32_t SyncAF_GetSyncMode(const af_SyncAF_Data* data);
// The sync phase `i4SyncPhase`: non-zero while another synchronised camera runs AF.
int32_t SyncAF_GetSyncPhase(const af_SyncAF_Data* data);
// 1 while a focus run waits for a face update, with the frame the wait began at `frame`.
int32_t SyncAF_GetFdWait(const af_SyncAF_Data* data, int32_t* frame);
// Ends the face wait; the focus run starts from `lens_pos`.
void SyncAF_EndFdWait(af_SyncAF_Data* data, int32_t lens_pos);

// ---- What the AF core's per-frame steps read of the module and hand it.
struct af_SyncAF_FrameWords {
    int32_t sync_phase;        // i4SyncPhase: 0 master or none, 2 a slave waiting for its master
    int32_t sync_mode;         // i4SyncMode
    int32_t slave_countdown;   // frames the slave still holds its search
    int32_t first_launch;      // non-zero while the first launch waits for the peer
    int32_t launch_frame;      // the frame of that launch
    int32_t sync_on;           // synchronisation is on
};
void SyncAF_GetFrameWords(const af_SyncAF_Data* data, af_SyncAF_FrameWords* out);
void SyncAF_SetSlaveCountdown(af_SyncAF_Data* data, int32_t count);
void SyncAF_ClearFirstLaunch(af_SyncAF_Data* data);
// A master hands the peer its face status (af_HandleOutput's fd_status).
void SyncAF_SetMasterFdStatus(af_SyncAF_Data* data, int32_t fd_status);
// The new synchronised result, when there is one: taken (the flag cleared) into `dac` and the
// peer's face status. 1 when there was one, else 0.
int32_t SyncAF_TakeNewResult(af_SyncAF_Data* data, int32_t* dac, int32_t* peer_ref);
void SyncAF_SetFirstLaunch(af_SyncAF_Data* data, int32_t first_launch);
// The master's words for the slave: soft AE stable, focus area, lens range.
void SyncAF_SetMasterWords(af_SyncAF_Data* data, int32_t soft_ae_stable, const af_Rect* area, int32_t range_min,
                           int32_t range_max);
// The master's soft-AE-stable word as the slave sees it.
int32_t SyncAF_GetMasterSoftAeStable(const af_SyncAF_Data* data);
// The reference positions refreshed with the posture offset, and the current lens position.
void SyncAF_RefreshReferences(af_SyncAF_Data* data, int32_t posture_offset, int32_t lens_pos);

// ---- initialisation and tuning ----

// The dual-camera tuning words the module keeps (GetSync_Param).
inline constexpr int32_t kAfSyncParamWords = 7;
struct af_SyncAF_Param {
    int32_t words[kAfSyncParamWords];  // the dual block's first seven words
    int32_t version;                   // "SyncAF Param ver"
    int32_t manual_otp[4];             // infinity, macro, middle and one more word
};
// The manual OTP positions of the dual-camera tuning.
struct af_SyncAF_ManualOtp {
    int32_t inf;
    int32_t macro;
    int32_t mid;
};

// AF_INIT_V2: the sync state from the init record (OTP, carried focus area) and the largest DAC.
void SyncAF_Init(af_SyncAF_Data* data, const af_InitInput* in, int32_t max_dac);
// The dual-camera tuning (its working copies refreshed, zero words at their defaults).
void SyncAF_SetParam(af_SyncAF_Data* data, const af_SyncAF_Param* param);
void SyncAF_GetManualOtp(const af_SyncAF_Data* data, af_SyncAF_ManualOtp* out);
// The own OTP and the table boundary the sync maps positions with.
void SyncAF_SetOtp(af_SyncAF_Data* data, int32_t inf, int32_t macro, int32_t first, int32_t last);
void SyncAF_SetDebugHook(af_SyncAF_Data* data, af_DebugHook hook);
