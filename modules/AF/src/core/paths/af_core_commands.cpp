// The commands of af_Process that the core serves: it finds each device's buffers and hands the
// modules what the command brought.
#include <stddef.h>
#include "af_device.h"
#include <string.h>

#include "af_core.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_init.h"
#include "af_lens_writes.h"
#include "af_log.h"
#include "af_main.h"
#include "af_param_update.h"
#include "af_slot.h"
#include "af_mf.h"
#include "af_process_items.h"
#include "af_stats.h"
#include "af_syncaf.h"

namespace {

// The AF mode word before the sync module answers; unchanged, it leaves the AF mode as it is.
constexpr int32_t kNoModeChange = 12;
// The largest lens DAC when neither the focus table nor the init record has one.
constexpr int32_t kDefaultMaxDac = 1023;
constexpr int32_t kNoFocusTarget = 0xffff;

// Words of the calibration table AF_GET_TUNING_PARAM serves.
constexpr int32_t kWordsCalitable = 46;

}  // namespace

// Both outputs are zeroed first, so a missing main buffer, NVRAM group or hybrid module reads as 0
// and not as an error.
void af_core_GetStatus(const af_Device& dev, int32_t* db_search_set, int32_t* hybrid_records) {
    *db_search_set = 0;
    *hybrid_records = 0;
    const af_Main_Data* main = dev.main;
    if (main && main->db.group) {
        const uint8_t* group = reinterpret_cast<const uint8_t*>(main->db.group);
        // The search block is reached by its byte offset in af_NvramData and read through the view
        // type, so the view's layout has to match that block.
        const af_search_View* search = reinterpret_cast<const af_search_View*>(group + offsetof(af_NvramData, search));
        *db_search_set = search->IsAFSearchEnabled != 0 ? 1 : 0;
    }
    af_Hybrid_Data* hybrid = dev.hybrid;
    if (hybrid) *hybrid_records = Hybrid_ReadStatus(hybrid);
}

void af_core_SetHybridRecord(const af_Device& dev, int32_t index, const void* record, int32_t bytes) {
    af_Hybrid_Data* hybrid = dev.hybrid;
    if (hybrid) Hybrid_SetHostRecord(hybrid, index, record, bytes);
}

// Looks up a tuning block by type and returns a pointer into the live tuning with its length in
// words. The pointer is not a copy: a write through it changes what the modules read. On false
// both outputs are already cleared.
bool af_core_GetTuningBlock(const af_Device& dev, uint32_t type, void** block, int32_t* words) {
    *block = nullptr;
    *words = 0;
    const af_Main_Data* main = dev.main;
    if (!main) return false;
    const af_TuningPtrs& t = main->tuning;
    void* p = nullptr;
    // Default length, which a case overrides where its block differs: a request for the face block
    // returns kAfTuningWords256, one for the hybrid or PL block kAfTuningWords512, and one for the
    // calibration table 46.
    int32_t n = kAfTuningWords256;
    switch (type) {
        case AF_TUNING_COMMON: p = t.common; break;
        case AF_TUNING_DUAL: p = t.dual; break;
        case AF_TUNING_EASYTUNING: p = t.easytuning; break;
        case AF_TUNING_FACE: p = t.face; break;
        case AF_TUNING_HB: p = t.hb; n = kAfTuningWords512; break;
        case AF_TUNING_LD: p = t.ld; break;
        case AF_TUNING_PD: p = t.pd; break;
        case AF_TUNING_PL: p = t.pl; n = kAfTuningWords512; break;
        case AF_TUNING_TEMPERR: p = t.temperr; break;
        case AF_TUNING_ZE: p = t.ze; break;
        case AF_TUNING_CALITABLE: p = t.calitable; n = kWordsCalitable; break;
        default: return false;
    }
    // A known type whose block has not been set fails in the same way as an unknown type, so a
    // caller cannot tell the two apart from the result.
    if (!p) return false;
    *block = p;
    *words = n;
    return true;
}

void af_core_InitHwConfig(const af_Device& dev, const af_V1HwConfigIn* in, af_V1HwConfigOut* out) {
    af_Stats_Data* stats = dev.stats;
    if (stats) Stats_InitHwConfig(stats, in, out);
}

void af_core_InitHwConfigV2(const af_Device& dev, const af_HwConfigRequest* request, const af_HwConfig* in,
                            af_HwConfig* out) {
    af_Stats_Data* stats = dev.stats;
    if (stats) Stats_InitHwConfigV2(stats, request, in, out);
}

void af_core_DoBankAfo(const af_Device& dev, const void* bank, int32_t size, uint32_t bank_index, uint32_t bank_bytes) {
    af_Stats_Data* stats = dev.stats;
    if (stats) Stats_HandleBankAFO(stats, bank, size, bank_index, bank_bytes);
}

void af_core_DoFullAfo(const af_Device& dev, const void* buffer, int32_t size) {
    af_Stats_Data* stats = dev.stats;
    if (stats) doFullAFO(stats, buffer, size);
}

// Resets every slot at once, among them the sync parameters and the hw_set_sgg word, which the
// sync commands and the customer hardware configuration read on their next call.
void af_core_ClearTuningSlots(const af_Device& dev) {
    if (af_Main_Data* main = dev.main) main->slots = af_TuningSlots{};
}

// Passes the active log function to the search handles of all devices, not of one, since g_af_log
// is shared. Call it after the active function changes. Devices without a main buffer are skipped.
void af_core_RepointSearchLogs() {
    for (uint32_t d = 0; d < kAfDeviceCount; ++d) {
        af_Main_Data* main = AF_GetBuf_Main(d);
        // A handle without a log function stays silent.
        if (main && main->search.handle.log) af_search_setLogFunction(&main->search.handle, g_af_log.active);
    }
}

void af_core_InitV2(const af_Device& dev, const af_InitInput* in, const af_HwConfig* hw, const af_NvramData* nvram,
                    af_InitOutput* out) {
    afc_initV2(dev, in, hw, nvram, out);
}

void af_core_SetParamMapKey(const af_Device& dev, const void* key, int32_t size) { afc_setParamMapKey(dev, key, size); }

void af_core_SetNvramData(const af_Device& dev, const af_NvramData* block) { afc_updateParameter(dev, block); }

// The target reaches the MF module only in the manual or MF mode. In another mode it is dropped
// without a log and is not kept for a later mode change.
void af_core_SetMfPos(const af_Device& dev, uint32_t target) {
    const af_Main_Data* main = dev.main;
    af_MF_Data* mf = dev.mf;
    if (!main || !mf) return;
    if (main->mode.mode == kAfModeManual || main->mode.mode == kAfModeMF) {
        MF_SetTargetPos(mf, static_cast<int32_t>(target));
    }
}

// Lets the sync module choose the AF mode that goes with a manual sync mode. The local word starts
// at 12, so main's mode is written only if the module answers with something else.
void af_core_SetSyncManualMode(const af_Device& dev, uint32_t mode) {
    af_Main_Data* main = dev.main;
    af_SyncAF_Data* sync = dev.sync;
    if (!main || !sync) return;
    int32_t af_mode = kNoModeChange;
    SyncAF_SetManualSyncMode(sync, mode, main->slots.sync_param[0], &af_mode);
    if (af_mode != kNoModeChange) main->mode.mode = af_mode;
}

// Supplies the focus position of the last frame output. If the main buffer or the sync module is
// missing, the record is left as the caller passed it.
void af_core_GetSyncOutput(const af_Device& dev, af_SyncRecord* record) {
    const af_Main_Data* main = dev.main;
    af_SyncAF_Data* sync = dev.sync;
    if (main && sync) SyncAF_GetSyncOutput(sync, record, main->results.output.focus_pos);
}

int32_t af_core_GetSyncIO(const af_Device& dev, af_SyncRecord* record) {
    const af_Main_Data* main = dev.main;
    af_SyncAF_Data* sync = dev.sync;
    if (!main || !sync) return 0;
    // This path hands over the requested position, whereas af_core_GetSyncOutput hands over the
    // position last put out.
    return GetSyncIO(sync, record, main->focus.requested_pos, main->results.output.fd_status, main->slots.sync_param[1]);
}

void af_core_SetSyncData(const af_Device& dev, af_SyncRecord* record) {
    af_SyncAF_Data* sync = dev.sync;
    if (sync) SyncAF_SetSyncData(sync, record);
}

void af_core_SetSyncInfo(const af_Device& dev, af_SyncRecord* record) {
    const af_Main_Data* main = dev.main;
    af_SyncAF_Data* sync = dev.sync;
    if (main && sync) SyncAF_SetSyncInfo(sync, record, main->mode.mode);
}

// Sets up the focus range even when the target is then refused, so a call with 0xffff can still
// initialise range_max. The sync record parameter is not used.
void af_core_SetFocusPos(const af_Device& dev, af_SyncRecord*, int32_t target) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    // Only an unset upper limit is filled, before AF_SetFocusPos runs; a range already in place is
    // kept. With both range_max and max_dac at 0 the limit becomes 1023.
    if (main->focus.range_max == 0) {
        main->focus.range_max = main->tuning_words.max_dac != 0 ? main->tuning_words.max_dac : kDefaultMaxDac;
    }
    // 0xffff is the host's "no target".
    if (target >= 0 && target != kNoFocusTarget) AF_SetFocusPos(dev, target);
}

void af_core_SetOtpInfo(const af_Device& dev, const void* otp, int32_t size) {
    af_SyncAF_Data* sync = dev.sync;
    if (sync) updateAFOTPInfo(sync, otp, size);
}

void af_core_SyncAF(const af_Device& dev, af_SyncRecord* record, int32_t flag) {
    af_SyncAF_Data* sync = dev.sync;
    if (!sync) return;
    const int32_t position = syncAF(sync, flag, record);
    // A negative answer from the sync module means no move. Zero is a valid position and is
    // applied.
    if (position >= 0) AF_SetFocusPos(dev, position);
}

void af_core_DebugLaserInput(af_HandleInput* in, const af_WinStatBuf* list) { AF_DebugLaserInput(in, list); }

void af_core_DebugLaserInputV1(af_V1FrameInput* in) { AF_DebugLaserInputV1(in); }
