// What the front end sees of the AF core: the device's working buffers and its database.
#pragma once

#include <stdint.h>
#include "af_device.h"

#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_sync_items.h"
#include "af_customer_items.h"
#include "af_process_items.h"
#include "af_v1_items.h"

// Creates the device's module buffers in their order (Stats, Table, Hybrid, FDAF, MF, LTC,
// PointLight, Scene, SyncAF, ZoomEffect, ZoomTrack, Main, AISEG); a module whose AF_MODULE_* bit
// is set in `disable_modules` is skipped.
void af_core_CreateModules(uint32_t device, uint32_t disable_modules);

// Deletes the module buffers in their order up to ZoomEffect; then the front end deletes its IF
// buffer and af_core_DeleteLastModules the rest.
void af_core_DeleteModules(uint32_t device);
void af_core_DeleteLastModules(uint32_t device);

// True when the device has the Main and Stats buffers that every command needs.
bool af_core_HasWorkingBuffers(const af_Device& dev);

// Gets the device's database handle (resets the one the device had, or opens one from the
// paths of `info`, null for the defaults) and keeps it in the Main buffer. Returns the
// accessor's result, or 2 for a device id of 20 or more.
int32_t af_core_AttachDatabase(const af_Device& dev, const af_CreateInfo* info);

// Forgets the device's handle in its Main buffer; the handle stays for the next af_Init.
void af_core_DetachDatabase(const af_Device& dev);

// af_Init's step that empties the device's tuning slots. Nothing without a Main buffer.
void af_core_ClearTuningSlots(const af_Device& dev);

// AF_SET_EXTERNAL_FUNCTION_SET after initialisation: every device's search handle that logs
// follows the new active log function.
void af_core_RepointSearchLogs();

// ---- The commands the core serves for the command switch. Each does nothing for a device
// without the buffers it needs.

// AF_GET_STATUS's core flags: a database set is loaded whose search block's first word is set;
// both hybrid host records begin with a non-zero word (this marks them read).
void af_core_GetStatus(const af_Device& dev, int32_t* db_search_set, int32_t* hybrid_records);
// AF_SET_HYBRID_DATA1 (index 0) and 2 (index 1): at most 144 bytes into the hybrid record.
void af_core_SetHybridRecord(const af_Device& dev, int32_t index, const void* record, int32_t bytes);
// AF_GET_TUNING_PARAM: the tuning block of `type` in use and its length in 32-bit words; false
// (null, 0) for a type not served or a block not set.
bool af_core_GetTuningBlock(const af_Device& dev, uint32_t type, void** block, int32_t* words);

// The statistics commands (7, 39, 10, 24 and item 1 of 41); buffer sizes are the host's.
void af_core_InitHwConfig(const af_Device& dev, const af_V1HwConfigIn* in, af_V1HwConfigOut* out);
void af_core_InitHwConfigV2(const af_Device& dev, const af_HwConfigRequest* request, const af_HwConfig* in,
                            af_HwConfig* out);
void af_core_DoBankAfo(const af_Device& dev, const void* bank, int32_t size, uint32_t bank_index, uint32_t bank_bytes);
void af_core_DoFullAfo(const af_Device& dev, const void* buffer, int32_t size);

// AF_INIT_V2 with its items 0, 1 and 3 (item 2, the NVRAM block, may be null).
void af_core_InitV2(const af_Device& dev, const af_InitInput* in, const af_HwConfig* hw, const af_NvramData* nvram,
                    af_InitOutput* out);
// AF_SET_PARAM_MAP_KEY_ORG: the raw key of `size` bytes.
void af_core_SetParamMapKey(const af_Device& dev, const void* key, int32_t size);
// AF_SET_NVRAM_DATA: the host's tuning block re-applied.
void af_core_SetNvramData(const af_Device& dev, const af_NvramData* block);

// AF_SET_MF_POS: the manual-focus target, taken in AF modes 0 and 6 only.
void af_core_SetMfPos(const af_Device& dev, uint32_t target);

// The sync commands, on the record copy the front end keeps.
void af_core_SetSyncManualMode(const af_Device& dev, uint32_t mode);
void af_core_GetSyncOutput(const af_Device& dev, af_SyncRecord* record);
// Returns the mapped position for the host's result item.
int32_t af_core_GetSyncIO(const af_Device& dev, af_SyncRecord* record);
void af_core_SetSyncData(const af_Device& dev, af_SyncRecord* record);
void af_core_SetSyncInfo(const af_Device& dev, af_SyncRecord* record);
void af_core_SetFocusPos(const af_Device& dev, af_SyncRecord* record, int32_t target);
void af_core_SetOtpInfo(const af_Device& dev, const void* otp, int32_t size);
void af_core_SyncAF(const af_Device& dev, af_SyncRecord* record, int32_t flag);
// AF_GET_DGB_INFO: the device's debug list as it stands plus, for this copy only, ids 177 and 7,
// the synchronisation and group 315 records and the packed debug block (into `second` when
// given, else as id-274 words). The first min(size / 8, 2,048) entry slots of `out` get the
// entries (at most the count of them), the rest of those slots zeros; nothing for a size below 8
// or a null `out`. The list is left as it was. Nothing without a Main buffer.
void afc_getDebugInfo(const af_Device& dev, void* out, int32_t size, void* second, int32_t second_size);

// AF_GET_DGB_INFO's user-build skip: true when the device's build type is "user" and the common
// tuning block in use has a non-zero user-load option, which goes to `option`. False (option 0)
// without a Main buffer or a common block.
bool af_core_DebugInfoSkipped(const af_Device& dev, int32_t* option);

// AF_GET_AF_INFO: copies min(size, 40) bytes of the device's AF information summary to `out`;
// returns the bytes copied (0 for a null `out`, a size of 0 or less, or no Main buffer).
int32_t afc_getAfInfo(const af_Device& dev, void* out, int32_t size);

// Lays out the device's debug block in its Main buffer: every item in its place, all absent but
// the frame record. Nothing without a Main buffer.
void afc_initDebugBlock(const af_Device& dev);

// The debug laser input ("vendor.debug.af.laser_input" 1) of AF_HANDLE_V2, from the frame's
// first phase-detection list, and of AF_HANDLE, from the first-generation input's own windows.
void af_core_DebugLaserInput(af_HandleInput* in, const af_WinStatBuf* list);
void af_core_DebugLaserInputV1(af_V1FrameInput* in);

// ---- The host's focus commands and its frame.

// AF_TRIGGER, AF_CANCEL, AF_LOCK, AF_UNLOCK and AF_SET_MODE (mode 12 when the host gave none).
void Cmd_triggerAF(const af_Device& dev);
void Cmd_cancelAF(const af_Device& dev);
void Cmd_lockAF(const af_Device& dev);
void Cmd_unlockAF(const af_Device& dev);
void Cmd_setAFMode(const af_Device& dev, uint32_t mode);

// AF_SETUP_AFO_V2's window statistics (items 2 and 3) and 676-byte record (item 4), each null
// when not given: copied for the frame's AF_HANDLE_V2, so that no host buffer is read after the
// call that gave it.
void af_core_KeepSetupRecords(const af_Device& dev, const af_WinStatBuf* list_a, const af_WinStatBuf* list_b,
                              const af_AfoFrameRecord* record);

// The items of one AF_HANDLE_V2 as bound (null: not given); afc_handleV2 adds the set-up's
// records the device keeps.
struct afc_HandleItems {
    const af_HandleInput* in;
    af_HandleOutput* out;
    af_HwConfig* hw;
    const void* ai_map;
    int32_t ai_map_size;
    af_WinValueList* values;
    const af_AisegInfo* aiseg;
    const af_WinStatBuf* list_a;  // window statistics 1 and 2 of the frame's set-up
    const af_WinStatBuf* list_b;
    const af_AfoFrameRecord* md_values;  // its 676-byte record
};
// AF_HANDLE_V2: one frame of auto focus. Nothing without a Main buffer or the frame input.
int32_t afc_handleV2(const af_Device& dev, const afc_HandleItems* items);
// The frame itself, with exactly the records `items` names (afc_handleV2 and the first-generation
// adaptor fill in their window statistics). Returns 0.
int32_t handleAF(const af_Device& dev, const afc_HandleItems* items);

// AF_SETUP_AFO_V2 (item 0, with the records af_core_KeepSetupRecords kept) and AF_SETUP_AFO (the
// first-generation record). The statistics set-up's result.
int32_t afc_setupAFOV2(const af_Device& dev, const af_AfoSetupInfo* info);
int32_t afc_setupAFO(const af_Device& dev, const af_V1FrameInput* record);

// AF_GET_PD_BLOCKS_V2 and AF_GET_PD_BLOCKS: the PD windows of a request into `answer`. 0 done, 1
// rejected (hybrid AF off). At most `window_count` windows of `windows` are read.
int32_t getPdBlocks(const af_Device& dev, const af_PdWindow* windows, int32_t window_count, int32_t count,
                    const uint8_t record[124], af_PdBlockAnswer* answer);

// ---- The first-generation commands (AF_INIT, AF_HANDLE), served by converting their records into
// the second-generation ones. The adaptor buffers belong to the front end and live as long as its
// IF buffer.
struct afc_V1Adaptor {
    af_InitInput* init_in;
    af_InitOutput* init_out;
    af_HwConfig* init_hw;
    af_HandleInput* handle_in;
    af_WinStatBuf* win_stats[2];
    af_HandleOutput* handle_out;
    af_HwConfig* handle_hw;
    af_V1HwConfigOut* config;  // the first-generation statistics configuration
};
// AF_INIT: initialisation from the first-generation record (its tuning block used in place).
int32_t afc_initV1(const af_Device& dev, const af_V1InitInput* in, af_V1InitOutput* out, const afc_V1Adaptor* a);
// AF_HANDLE: one frame from the first-generation input, its results into `out`.
int32_t afc_handleV1(const af_Device& dev, const af_V1HandleInput* in, af_V1FrameOutput* out, const afc_V1Adaptor* a);
// The scene-change flag number of the first-generation output: the hybrid change word's seven low
// bits as decimal digits, times 10, plus 1 when the hybrid stable word holds every bit of 0xb1f.
int32_t afc_v1SceneFlags(int32_t hb_change_word, int32_t hb_stable_word);

// ---- The API dump recorder: every call of the entry points made a record line naming one data
// file per item, all of it written to the log only (no file is ever opened). Item ids are the
// recorder's labels: 7000 not recorded, 7001 a logged value (the item's address points to one
// i32), 0..56 a data item (above 56 recorded as 56, below 0 as 0).
inline constexpr uint32_t kAfDumpNotRecorded = 7000;
inline constexpr uint32_t kAfDumpValue = 7001;
// The pseudo-commands recorded in place of a command number.
inline constexpr uint32_t kAfDumpInit = 9901;
inline constexpr uint32_t kAfDumpFinalize = 9902;
inline constexpr uint32_t kAfDumpProperty = 9903;
inline constexpr uint32_t kAfDumpDevice = 9904;
struct af_DumpRecorder;
// A recorder for the device, or null (nothing made) when any of its buffers cannot be made.
af_DumpRecorder* if_dump_create(const af_Device& dev);
// Records one call: `count` items of `items` (null with a count of 0).
void if_dump_record(af_DumpRecorder* rec, uint32_t command, const char* name, int32_t count,
                    const af_ProcessItem* items, int32_t frame);
void if_dump_recordOne(af_DumpRecorder* rec, uint32_t command, const char* name, uint32_t label, const void* addr,
                       int32_t size, int32_t frame);
void if_dump_recordInOut(af_DumpRecorder* rec, uint32_t command, const char* name, uint32_t label0, const void* addr0,
                         int32_t size0, uint32_t label1, const void* addr1, int32_t size1, int32_t frame);
// A call recorded with one logged value.
void if_dump_recordValue(af_DumpRecorder* rec, uint32_t command, const char* name, int32_t value, int32_t frame);
// af_Finalize's record, then the recorder freed; a null recorder is logged.
void if_dump_uninit(af_DumpRecorder* rec, int32_t frame);
// Frees the recorder without a record.
void if_dump_destroy(af_DumpRecorder* rec);
// The customer hardware configuration as it came in (52 bytes), kept for its record.
void if_dump_keepCustHwConfig(af_DumpRecorder* rec, const void* record);
const void* if_dump_custHwConfig(const af_DumpRecorder* rec);
// The record line of the last call (for tests and tools).
const char* if_dump_line(const af_DumpRecorder* rec);

// The size of a whole AFO statistics buffer in the device's statistics configuration: (block
// columns for AFO version 3, else 128) x block rows x bytes per block; 0 without a Stats buffer.
int32_t af_core_StatsBufferSize(const af_Device& dev);
// The Main buffer's preset word (the dump's value while the dump is active).
void af_core_SetParamPreset(const af_Device& dev, int32_t preset);

// ---- The customer commands (32 to 35 and 37) and the built-in contrast scan behind
// AF_CUSTOMER_HANDLE.
inline constexpr int32_t kAfCusScanMax = 33;
// The scan's state for a device.
struct af_CusContext {
    int32_t iso;
    af_Rect area;
    int32_t area_word;
    int32_t frame_number;
    int32_t lock;             // 1 from a scan's start until the next hardware-configuration read
    int32_t scanning;
    int32_t points;           // scanned so far
    int32_t scan_num;         // points of the running scan, fixed at its start
    int32_t finish_frame;     // of the last finished scan
    int32_t finished;         // 1 once a scan has finished
    int32_t positions[kAfCusScanMax];
    int64_t fv[kAfCusScanMax];
};
// AF_GET_HW_CONFIG: the customer's hardware request from the scan's state.
void afc_GetCustHwConfig(const af_Device& dev, af_CusHwConfig* c, af_CusContext* x);
// AF_CUSTOMER_INIT_HW_CONFIG.
void cus_initCustomerHWConfig(const af_Device& dev, const af_V1HwConfigIn* in, af_V1HwConfigOut* out);
// AF_CUSTOMER_PARSE_HW_STATS: `afo_size` the AFO buffer's size; below 1 (unknown) nothing is read.
void cus_parseCustomerHWStats(const af_Device& dev, const af_CusStatsInput* in, af_CusStatsOutput* out, int64_t afo_size);
// AF_CUSTOMER_TARANS_HW_CONFIG: 0, or 7 without the request.
int32_t cus_transferCustomerHWConfig(const af_Device& dev, const af_CusHwConfig* c, af_CusHwConfigOut* o);
// AF_CUSTOMER_HANDLE: one frame of the built-in scan.
int32_t handleCusAF(const af_Device& dev, const af_CusHandleInput* in, af_V1FrameOutput* out, af_CusContext* x);
// The customer handle input a first-generation frame input gives (the customer statistics
// pointer is the caller's).
void cus_fillHandleInput(const af_V1HandleInput* v1, af_CusHandleInput* in);
