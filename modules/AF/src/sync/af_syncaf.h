// The SyncAF module: multi-camera focus synchronisation.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the dual-camera tuning and the sync record it works on. It knows no other module's state: the
// core hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "af_debug_list.h"
#include "af_init_items.h"
#include "af_sync_items.h"

// Sync modes (`i4SyncMode`): the camera whose search leads, the one whose lens follows, a mode
// that is only stored, none.
inline constexpr int32_t kAfSyncMaster = 3;
inline constexpr int32_t kAfSyncSlave = 1;
inline constexpr int32_t kAfSyncStored = 2;
// What a mapping answers when it cannot map (missing or inconsistent calibration).
inline constexpr int32_t kAfSyncNoMapping = 65535;
// What command 19 keeps of the record it is given: record +16..+27, +32..+39, +52..+59, +220,
// +228 and +240, the values the debug information carries.
struct af_SyncAF_Snapshot {
    int32_t sync_mode;
    int32_t otp1_inf;
    int32_t otp1_macro;
    int32_t otp2_inf;
    int32_t otp2_macro;
    int32_t af_result;
    int32_t sync_dac;
    int32_t own_dac;
    int32_t af_state;
    int32_t ae;
};

// The working buffer (1,048 bytes, allocated zeroed at af_Init). Positions are lens DAC codes.
// The words marked core are written by the core's sync steps and read by no operation here.
struct af_SyncAF_Data {
    int32_t i4SyncState;        // 3 after SyncAF_Init, 5 once command 38 ran
    int32_t i4DualWords[7];     // core: the dual-camera tuning's first seven words
    int32_t i4DualVersion;      // core: "SyncAF Param ver"
    int32_t i4ManualOtpInf;     // manual OTP of the dual-camera tuning (used when the init record has none)
    int32_t i4ManualOtpMac;
    int32_t i4ManualOtpMid;
    int32_t i4ManualOtpExtra;
    int32_t i4AfState;          // mirror of the AF state
    int32_t i4MaxDac;           // largest DAC; 14 or less reads as 1023
    int32_t i4DualWork[6];      // core: dual-camera tuning words 1 to 6
    af_SyncOtpInfo rPeerInfo;   // the peer's calibration from command 17
    af_SyncOtpInfo rOwnInfo;    // this camera's calibration (command 22, the dual-camera tuning)
    af_SyncOtpInfo rPeerInfo38; // the sender's calibration from command 38
    af_SyncAF_Snapshot rSnapshot;
    int32_t i4SyncDac;          // the synchronised DAC the core moves to
    int32_t i4SyncNew;          // master: 1 while a new result waits for the core
    int32_t i4SyncFrame;        // frame number when it arrived (not below 0)
    int32_t i4FrameNo;          // the core's frame number
    int32_t i4FirstLaunch;      // core: waiting for the peer's face (the inverse of its face status)
    int32_t i4SyncMode;         // kAfSyncMaster, kAfSyncSlave, kAfSyncStored or 0
    int32_t i4PeerRef;          // the peer's face status (record +100)
    int32_t i4CoreRef;          // this camera's face status, handed over by a master's core
    int32_t i4RngMin;           // limits of a mapped DAC ("rnglimit")
    int32_t i4RngMax;
    int32_t rCarry[6];          // record +72..+95: a word, then the master's focus area x, y, w, h, type
    int32_t i4Ae;               // the master's soft-AE-stable word; 1 after init
    int32_t i4OtpInf;           // own OTP with the posture offset of the frame
    int32_t i4OtpMac;
    int32_t i4OtpMid;
    int32_t i4OtpInfBase;       // own OTP as initialisation set it
    int32_t i4OtpMacBase;
    int32_t i4OtpMidBase;
    int32_t i4PeerOtpInf;       // the peer's OTP from command 17 (record +32..+40)
    int32_t i4PeerOtpMac;
    int32_t i4PeerOtpMid;
    int32_t i4PeerOtpInf38;     // the sender's OTP from command 38 (record +20..+28)
    int32_t i4PeerOtpMac38;
    int32_t i4PeerOtpMid38;
    int32_t i4SlaveWait;        // slave: frames to hold the search for the master (60 or 0)
    int32_t i4TableMin;         // first and last AF table position with the posture offset
    int32_t i4TableMax;
    int32_t i4TableMinBase;     // as initialisation set them
    int32_t i4TableMaxBase;
    int32_t i4SyncPhase;        // 0 none or sender, 2 slave waiting, 3 receiver of a master, 4 mode 2
    int32_t i4LastAfResult;     // the position reported at record +52 (the lens, refreshed every frame)
    int32_t i4AfResult;         // where the last focus run started; reported while the master searches
    int32_t i4DacMax;           // limits of a mapping: the focus range a master's core gives
    int32_t i4DacMin;
    int32_t reserved_484;       // the hook starts at a multiple of 8
    union {                     // the debug-information recorder initialisation hands over
        af_DebugHook debug_hook;
        uint64_t debug_hook_word;  // keeps the layout whatever the pointer size
    };
    uint8_t reserved[552];
};
static_assert(sizeof(af_SyncAF_Data) == 1048, "af_SyncAF_Data size");
static_assert(offsetof(af_SyncAF_Data, debug_hook_word) == 488, "af_SyncAF_Data hook");

int32_t AF_Create_SyncAF(uint32_t device);
int32_t AF_Delete_SyncAF(uint32_t device);
af_SyncAF_Data* AF_GetBuf_SyncAF(uint32_t device);
int32_t AF_GetState_SyncAF(uint32_t device);

// AF_SETUP_AFO_V2: the core's frame number of the frame.
void SyncAF_SetFrameNumber(af_SyncAF_Data* data, int32_t frame_number);

// The commands of the multi-camera sync; each works on the core's copy of the host's record.
// The "AFSyncParam" tuning slot reaches them as values: `manual_mode` its manual sync mode (above
// 0 overrides the host's), `sync_off` its switch (1: sync off).
// AF_SET_SYNC_MANUAL_MODE: `af_mode` comes in as 12 and goes out as the AF mode to take (12: none).
void SyncAF_SetManualSyncMode(af_SyncAF_Data* data, uint32_t mode, int32_t manual_mode, int32_t* af_mode);
// AF_GET_SYNC_OUTPUT: this camera's calibration, mode and table range into the record, with the
// current focus DAC.
void SyncAF_GetSyncOutput(af_SyncAF_Data* data, af_SyncRecord* record, int32_t focus_pos);
// AF_GET_SYNC_IO, run by the camera whose position the other follows: `requested_pos` mapped into
// the other camera's DAC scale (also into record +56), or 65535 when it cannot be mapped;
// `reference` is the core's face status. With the sync off: the record's own DAC, untouched.
int32_t GetSyncIO(af_SyncAF_Data* data, af_SyncRecord* record, int32_t requested_pos, int32_t reference,
                  int32_t sync_off);
// AF_SET_SYNC_DATA: the other camera's mapped DAC and words taken.
void SyncAF_SetSyncData(af_SyncAF_Data* data, af_SyncRecord* record);
// AF_SET_SYNC_INFO with the AF mode: the record kept for the debug information, the phase set.
void SyncAF_SetSyncInfo(af_SyncAF_Data* data, af_SyncRecord* record, int32_t af_mode);
// The record kept alone (no phase change, no log).
void SyncAF_KeepSyncInfo(af_SyncAF_Data* data, const af_SyncRecord* record);
// AF_SET_OTP_INFO: the host's calibration, `size` bytes of it (at most 68; the rest zeroed).
void updateAFOTPInfo(af_SyncAF_Data* data, const void* otp, int32_t size);
// AF_SYNC_AF: `flag` 0 sends (fills the record, returns -1); otherwise receives: the sender's
// position mapped into this camera's scale, or -1 when it cannot be mapped.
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

// ---- The frame's words, and the single operations the frame's three calls below are made of.
struct af_SyncAF_FrameWords {
    int32_t sync_phase;        // i4SyncPhase: 0 master or none, 2 a slave waiting for its master
    int32_t sync_mode;         // i4SyncMode
    int32_t slave_countdown;   // frames the slave still holds its search
    int32_t first_launch;      // non-zero while the first launch waits for the peer
    int32_t launch_frame;      // the frame of that launch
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
// The master's words for the slave: soft AE stable, focus area and its type, the focus range
// (which also bounds every mapped position).
void SyncAF_SetMasterWords(af_SyncAF_Data* data, int32_t soft_ae_stable, const af_Rect* area, int32_t area_type,
                           int32_t range_min, int32_t range_max);
// The master's soft-AE-stable word as the slave sees it.
int32_t SyncAF_GetMasterSoftAeStable(const af_SyncAF_Data* data);
// The reference positions refreshed with the posture offset, and the current lens position.
void SyncAF_RefreshReferences(af_SyncAF_Data* data, int32_t posture_offset, int32_t lens_pos);

// ---- The frame: the sync input step takes the module's answer, then hands it the frame's words;
// the frame's end hands it what the outputs decided.
// The answer: a new synchronised result taken (its flag cleared, the first-launch wait set when
// the peer saw no face), then the words the frame's later steps read.
struct af_SyncAF_FrameOut {
    af_SyncAF_FrameWords words;
    int32_t master_soft_ae_stable;  // the master's soft-AE-stable word as the slave sees it
    int32_t new_result;             // 1 when a new synchronised result was taken
    int32_t new_dac;                // its DAC
    int32_t peer_ref;               // the peer's face status with it
};
void SyncAF_TakeFrame(af_SyncAF_Data* data, af_SyncAF_FrameOut* out);
// The frame's words once the core placed the result: the master's words (when `master_words`)
// and the references with the frame's posture offset and lens position.
struct af_SyncAF_FrameIn {
    int32_t master_words;    // 1: this camera leads with the sync on; the next five words go out
    int32_t soft_ae_stable;
    af_Rect area;
    int32_t area_type;
    int32_t range_min;
    int32_t range_max;
    int32_t posture_offset;
    int32_t lens_pos;
};
void SyncAF_RunFrame(af_SyncAF_Data* data, const af_SyncAF_FrameIn* in);
// What the frame's outputs decided for the module.
struct af_SyncAF_FrameEnd {
    int32_t slave_held;        // 1: the slave held its search one more frame (its countdown goes down one)
    int32_t launch_timed_out;  // 1: the first launch stopped waiting for the peer
    int32_t master;            // 1: this camera leads; `fd_status` goes to the peer
    int32_t fd_status;
};
void SyncAF_EndFrame(af_SyncAF_Data* data, const af_SyncAF_FrameEnd* in);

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
// Appends {id, value, flag bit 0} to the device's debug information through the hook
// initialisation handed over; -1 without the device's buffer or a hook.
int32_t AF_DbgHook_SyncAF(uint32_t device, int32_t id, int32_t value, uint32_t flag);
