/*
 * Carries out one command for one device. Commands that work on the raw pointer or on the whole
 * item list are served first; for the rest the items are bound, each case checks the pointers it
 * needs and calls the core, conversion or customer code, and bound copies go back at the end. The
 * IF buffer carries state between commands: the frame number, the sync record, the statistics
 * buffer and the laser list, which AF_SETUP_AFO_V2 leaves for AF_HANDLE_V2. A batch comes back in
 * through af_front_process, once for each item.
 */
#include "af_commands.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "af_adaptors.h"
#include "af_core.h"
#include "af_customer.h"
#include "af_dump.h"
#include "af_front.h"
#include "af_items.h"
#include "af_log.h"
#include "af_numeric.h"
#include "af_property.h"
#include "af_tuning_view.h"
#include "af_v1_items.h"
#include "af_customer_items.h"
#include "af_frame_items.h"
#include "af_hw_items.h"

namespace {

// The smallest window-statistics buffer the library makes.
constexpr int32_t kWinStatMin = 1888;
// The debug laser input's bit in the statistics set-up mode words.
constexpr int32_t kSetupLaserBit = 4;

// Gives the bytes that may be copied between a host buffer and a record: 0 for a null pointer or a
// size below 1, else the smaller of the two sizes, so that neither side is overrun.
size_t raw_bytes(const void* p, int32_t size, int32_t most) {
    if (!p || size <= 0) return 0;
    return static_cast<size_t>(size < most ? size : most);
}

// Host buffers need not be aligned: their words are read and written bytewise.
uint32_t read_u32(const void* p) {
    uint32_t v;
    memcpy(&v, p, sizeof v);
    return v;
}
// The offset counts bytes, which lets callers reach a field with offsetof without forming a
// pointer to a possibly unaligned record.
int32_t read_i32(const void* p, size_t offset = 0) {
    int32_t v;
    memcpy(&v, static_cast<const uint8_t*>(p) + offset, sizeof v);
    return v;
}
void write_i32(void* p, int32_t v, size_t offset = 0) { memcpy(static_cast<uint8_t*>(p) + offset, &v, sizeof v); }
// Reads, adds the bits and writes back, so the other bits the host has set in the word stay.
void set_bits(void* p, size_t offset, int32_t bits) { write_i32(p, read_i32(p, offset) | bits, offset); }

// The batch's items, each run as its own command with the same device. An item that is a batch
// itself is refused: a batch naming itself would recurse without end.
void run_batch(uint32_t device, af_ProcessParam* param, int32_t size) {
    // The list is bound from the raw pointer and size, since batches are served before the common
    // item binding.
    const af_ProcessParam batch = af_bind_param(param, size);
    for (int32_t i = 0; i < batch.number; ++i) {
        const af_ProcessItem& item = batch.items[i];
        if (item.id == AF_PROCESS_BATCH) {
            AF_LOG("[AF_PROCESS_BATCH] fail! item %d is a batch. skip. dev %d\n", static_cast<int>(i),
                   static_cast<int>(device));
            // Only the refused item is left out; the items after it still run, in list order.
            continue;
        }
        // The item's address and size become the parameter and size of the inner command, which
        // thus takes the same way in as a direct call.
        af_front_process(device, item.id, static_cast<af_ProcessParam*>(item.addr), item.size);
    }
}

void get_status(const af_Device& dev, void* p, int32_t size) {
    af_Status status = {};
    const size_t n = raw_bytes(p, size, sizeof status);
    // The host's bytes come in first, so that fields not filled below return unchanged. A shorter
    // host buffer gets just the leading part of the record, and without a usable buffer nothing is
    // copied either way.
    if (n) memcpy(&status, p, n);
    status.log_active = g_af_log.active ? 1 : 0;
    af_core_GetStatus(dev, &status.db_search_set, &status.hybrid_records);
    if (n) memcpy(p, &status, n);
}

void get_tuning_param(const af_Device& dev, const af_ProcessParam& list) {
    const char* name = af_command_spec(AF_GET_TUNING_PARAM).name;
    if (list.number < 1) {
        AF_LOG("AF_GET_TUNING_PARAM AF_Warning. Invalid param_in.number=%d\n", static_cast<int>(list.number));
        return;
    }
    for (int32_t i = 0; i < list.number; ++i) {
        // An item without a usable address is passed over and the remaining queries are still
        // answered.
        af_TuningQuery* query = static_cast<af_TuningQuery*>(afc_process_address(list, i, sizeof(af_TuningQuery), name));
        if (!query) continue;
        void* block = nullptr;
        int32_t words = 0;
        uint32_t type;
        memcpy(&type, &query->type, sizeof type);
        // A failed lookup is logged but still answered; block and words start as null and 0 so
        // that the host does not read values left from the query before.
        if (!af_core_GetTuningBlock(dev, type, &block, &words)) {
            AF_LOG("AF_GET_TUNING_PARAM AF_Warning. af_TuningParamEnum=%d data is NULL\n", static_cast<int>(type));
        }
        // The host receives the address of the tuning block, not a copy of its contents, with the
        // size counted in words.
        memcpy(&query->data, &block, sizeof block);
        memcpy(&query->size, &words, sizeof words);
    }
}

void alloc_win_stat_buffer(uint32_t device, af_IF_Data* iface, const af_ProcessParam& list) {
    // Item 0 brings the wanted size and item 1 takes the answer, so fewer than two items leave
    // nothing to do.
    if (list.number < 2) return;
    if (!iface->win_stat_buf) {
        // A wish for 1000 bytes makes 1888 and one for 4000 makes 4000. This counts on the first
        // call only: later calls get the kept buffer with its first size, even if they ask for
        // more.
        const int32_t want = list.items[0].size > kWinStatMin ? list.items[0].size : kWinStatMin;
        iface->win_stat_buf = calloc(1, static_cast<size_t>(want));
        if (!iface->win_stat_buf) {
            AF_LOG("[AF_ALLOC_WIN_STAT_BUFFER] fail! allocate %d bytes. dev %d\n", static_cast<int>(want),
                   static_cast<int>(device));
            return;
        }
        // Set only once the buffer exists, so the size and the pointer always belong together.
        iface->win_stat_size = want;
    }
    // Replaces the whole item in the caller's list; that is how the address and size reach the
    // host. The buffer stays the IF buffer's own.
    list.items[1] = {0, 0, iface->win_stat_buf, iface->win_stat_size, 0};
}

// The sync commands work on the IF buffer's record: the bound item goes in, the module's record
// comes back into it.
struct SyncCopy {
    // Works as a scope guard. Used as a temporary in a call's argument, it lives until the end of
    // that full statement, so the copy back happens after the core has returned and before the
    // next line runs.
    af_IF_Data* iface;
    void* item;
    explicit SyncCopy(af_IF_Data* i, void* bound) : iface(i), item(bound) { memcpy(&iface->sync, item, sizeof iface->sync); }
    // Runs whatever result the core gave, so the host's item always ends up equal to the IF
    // buffer's record.
    ~SyncCopy() { memcpy(item, &iface->sync, sizeof iface->sync); }
    af_SyncRecord* record() { return &iface->sync; }
};

// The debug laser input of the per-frame and set-up commands is on at 1, the laser enable of the
// init commands above 0.
bool laser_debug(const af_IF_Data* iface) { return iface->laser_input == 1; }

// A user build hands out no debug information when its tuning says so; the skip is logged in the
// first frames only.
bool debug_info_skipped(const af_Device& dev, const af_IF_Data* iface) {
    int32_t option = 0;
    if (!af_core_DebugInfoSkipped(dev, &option)) return false;
    // The frame number is the one stored by the last set-up or customer handle command; frames 1
    // to 19 are logged and 0 is not.
    if (iface->frame_number >= 1 && iface->frame_number <= 19) {
        AF_LOG("User load, skip get EXIF function %d\n", static_cast<int>(option));
    }
    return true;
}

// AF_SET_MODE without a mode.
constexpr uint32_t kAfNoMode = 12;
// Bytes of one window in the first-generation request's window list.
constexpr int32_t kPdWindowBytes = static_cast<int32_t>(sizeof(af_PdWindow));

// The count is widened before clamping, so a huge unsigned value ends at AF_PD_WINDOW_MAX instead
// of turning negative.
int32_t clamp_count(uint32_t count) { return static_cast<int32_t>(af_ClampI64(count, 0, AF_PD_WINDOW_MAX)); }

// AF_GET_PD_BLOCKS: the window list of item 0 (as many windows as its size holds), the count of
// item 1 and the record of item 3 in; the windows into item 4, their count into item 5, the
// depth-map flags and serial numbers into items 6 and 7 when given. Items 4 and 5 shorter than
// what is written into them are refused.
void get_pd_blocks_v1(const af_Device& dev, const af_ProcessParam& list, void** d) {
    const char* name = af_command_spec(AF_GET_PD_BLOCKS).name;
    // Item 2 is not used and may be absent; items 6 and 7 are optional and tested where they are
    // written.
    if (list.number < 6 || !d[0] || !d[1] || !d[3] || !d[4] || !d[5]) return;
    // Items 4 and 5 are host addresses that the answer is written into: each must state a size
    // that holds what is written (a size of 0 states none, and nothing is written past it).
    const int32_t size4 = list.items[4].size, size5 = list.items[5].size;
    // The whole window array is written whatever the count is, so the host's item must hold all of
    // it.
    const int32_t need4 = static_cast<int32_t>(sizeof(af_PdBlockAnswer::windows));
    if (size4 < need4) {
        AF_LOG("[afc_process][%s][%d] fail! size %d below %d. skip item\n", name, 4, static_cast<int>(size4),
               static_cast<int>(need4));
        return;
    }
    if (size5 < static_cast<int32_t>(sizeof(uint32_t))) {
        AF_LOG("[afc_process][%s][%d] fail! size %d below %d. skip item\n", name, 5, static_cast<int>(size5), 4);
        return;
    }
    // A size of 0 states none: the defined three windows.
    const int32_t size0 = list.items[0].size;
    // The division rounds down, so a partly given window is not read; a size smaller than one
    // window leaves none.
    const int32_t held = size0 > 0 ? size0 / kPdWindowBytes : AF_PD_REQUEST_WINDOWS;
    // Zeroed first, so that windows beyond those the host supplied are empty if the count of item
    // 1 is larger.
    af_PdWindow windows[AF_PD_WINDOW_MAX] = {};
    const int32_t n = held < AF_PD_WINDOW_MAX ? held : AF_PD_WINDOW_MAX;
    memcpy(windows, d[0], static_cast<size_t>(n) * sizeof windows[0]);
    uint8_t record[124];
    memcpy(record, d[3], sizeof record);
    af_PdBlockAnswer answer = {};
    // The answer is collected locally, so a failure leaves all host items untouched.
    if (getPdBlocks(dev, windows, n, clamp_count(read_u32(d[1])), record, &answer) != 0) return;
    memcpy(d[4], answer.windows, sizeof answer.windows);
    memcpy(d[5], &answer.count, sizeof answer.count);
    if (d[6]) memcpy(d[6], answer.md_flags, sizeof answer.md_flags);
    if (d[7]) memcpy(d[7], answer.serials, sizeof answer.serials);
}

}  // namespace

// Two switches follow each other. Cases that return in the first never bind items; those that
// break, such as AF_GET_DGB_INFO when it is not skipped, go on to the binding and the second
// switch.
void af_run_command(const af_Device& dev, af_IF_Data* iface, uint32_t command, af_ProcessParam* param, int32_t size,
                    const af_ProcessParam& list) {
    if (command >= AF_COMMAND_COUNT) return;  // nothing to do for numbers beyond the table
    const uint32_t device = dev.id;
    void* p = param;
    switch (command) {
        case AF_PROCESS_BATCH: run_batch(device, param, size); return;
        case AF_GET_STATUS: get_status(dev, p, size); return;
        case AF_SET_HYBRID_DATA1:
        case AF_SET_HYBRID_DATA2:
            // The two commands differ only in the record they fill, 0 or 1.
            if (p && size > 0) af_core_SetHybridRecord(dev, command == AF_SET_HYBRID_DATA1 ? 0 : 1, p, size);
            return;
        case AF_GET_AF_INFO: afc_getAfInfo(dev, p, size); return;
        case AF_GET_DGB_INFO:
            // Asked before the binding, so a skipped request leaves the host's items alone.
            if (debug_info_skipped(dev, iface)) return;
            break;
        case AF_TARGET_ASSIST_MOVE: AF_LOG("AF_TARGET_ASSIST_MOVE is not support."); return;
        case AF_GET_TUNING_PARAM: get_tuning_param(dev, list); return;
        case AF_ALLOC_WIN_STAT_BUFFER: alloc_win_stat_buffer(device, iface, list); return;
        case AF_SET_PARAM_MAP_KEY_ORG: af_core_SetParamMapKey(dev, p, size); return;
        default: break;
    }
    // Raw commands not served above (25 and 26) have no action.
    if (af_command_spec(command).items[0].use & AF_ITEM_RAW) return;

    af_BoundItems b;
    // An item that is absent or refused shows as a null pointer in d, which is why each case below
    // tests the ones it needs.
    af_bind_items(iface, command, list, &b);
    void** d = b.data;
    switch (command) {
        case AF_INIT: {
            // The preset has to be in place before the initialisation below; AF_INIT_V2 keeps the
            // same order.
            if (d[0] && af_dump_active(device)) af_core_SetParamPreset(dev, iface->dumpif);
            if (d[0] && iface->laser_input > 0) {
                // The offsets add up through nested records: the NVRAM data within the input, the
                // laser part within that, and the enable word within the laser part.
                write_i32(d[0], 1, offsetof(af_V1InitInput, nvram) + offsetof(af_NvramData, ld) + offsetof(af_ld_View, ld_enable));
            }
            afc_V1Adaptor adaptor = {};
            // The allocation stands first in the condition, so the adaptor buffers are made even
            // when the input or output is missing.
            if (afc_allocAdaptorBuffers(iface, &adaptor) && d[0] && d[1]) {
                afc_initV1(dev, static_cast<const af_V1InitInput*>(d[0]), static_cast<af_V1InitOutput*>(d[1]), &adaptor);
            }
            break;
        }
        case AF_INIT_HW_CONFIG:
        case AF_INIT_HW_CONFIG_V2:
            iface->systrace = af_GetProperty(device, AF_PROP_SYSTRACE, 0);
            if (command == AF_INIT_HW_CONFIG && d[0] && d[1]) {
                af_core_InitHwConfig(dev, static_cast<af_V1HwConfigIn*>(d[0]), static_cast<af_V1HwConfigOut*>(d[1]));
            } else if (command == AF_INIT_HW_CONFIG_V2 && d[0] && d[1] && d[2]) {
                af_core_InitHwConfigV2(dev, static_cast<af_HwConfigRequest*>(d[0]), static_cast<af_HwConfig*>(d[1]),
                                       static_cast<af_HwConfig*>(d[2]));
            }
            break;
        case AF_TRIGGER: Cmd_triggerAF(dev); break;
        case AF_CANCEL: Cmd_cancelAF(dev); break;
        case AF_LOCK: Cmd_lockAF(dev); break;
        case AF_UNLOCK: Cmd_unlockAF(dev); break;
        case AF_SET_MODE:
            // Having no item at all selects kAfNoMode, while an item that could not be bound
            // changes nothing.
            if (list.number < 1) {
                Cmd_setAFMode(dev, kAfNoMode);
            } else if (d[0]) {
                Cmd_setAFMode(dev, read_u32(d[0]));
            }
            break;
        case AF_SETUP_AFO:
            if (d[0]) {
                // The bit must be in the input before afc_setupAFO reads it.
                if (laser_debug(iface)) set_bits(d[0], offsetof(af_V1FrameInput, setup_flags), kSetupLaserBit);
                afc_setupAFO(dev, static_cast<const af_V1FrameInput*>(d[0]));
                // Kept for later commands; debug_info_skipped limits its logging by it.
                iface->frame_number = read_i32(d[0], offsetof(af_V1FrameInput, frame_number));
            }
            break;
        case AF_GET_PD_BLOCKS: get_pd_blocks_v1(dev, list, d); break;
        case AF_GET_PD_BLOCKS_V2:
            if (d[0] && d[1]) {
                const af_PdBlockRequest* req = static_cast<const af_PdBlockRequest*>(d[0]);
                af_PdBlockAnswer answer = {};
                // This request always carries its fixed number of windows, so only the count needs
                // clamping. The answer goes to the host whole, and only on success.
                if (getPdBlocks(dev, req->windows, AF_PD_REQUEST_WINDOWS, clamp_count(req->count), req->record,
                                &answer) == 0) {
                    memcpy(d[1], &answer, sizeof answer);
                }
            }
            break;
        case AF_DO_BANK_AFO:
            if (d[0] && d[1] && d[2]) af_core_DoBankAfo(dev, d[0], list.items[0].size, read_u32(d[1]), read_u32(d[2]));
            break;
        case AF_GET_DGB_INFO:
            if (list.number < 1) {
                AF_LOG("AF_Warning. cmd AFC_GET_DGB_INFO no input.\n");
            } else if (d[0]) {
                // The second buffer is optional; when it is missing its size is passed as 0, so
                // pointer and size agree.
                afc_getDebugInfo(dev, d[0], list.items[0].size, d[1], d[1] ? list.items[1].size : 0);
            }
            break;
        case AF_SET_MF_POS:
            if (d[0]) af_core_SetMfPos(dev, read_u32(d[0]));
            break;
        case AF_SET_SYNC_MANUAL_MODE:
            if (d[0]) af_core_SetSyncManualMode(dev, read_u32(d[0]));
            break;
        case AF_GET_SYNC_OUTPUT:
            if (d[0]) af_core_GetSyncOutput(dev, SyncCopy(iface, d[0]).record());
            break;
        case AF_GET_SYNC_IO:
            if (d[0]) {
                // The guard has copied the record back by the end of this statement, before the
                // result is written to item 1.
                const int32_t result = af_core_GetSyncIO(dev, SyncCopy(iface, d[0]).record());
                if (d[1]) write_i32(d[1], result);
            }
            break;
        case AF_SET_SYNC_DATA:
            if (d[0]) af_core_SetSyncData(dev, SyncCopy(iface, d[0]).record());
            break;
        case AF_SET_SYNC_INFO:
            if (d[0]) af_core_SetSyncInfo(dev, SyncCopy(iface, d[0]).record());
            break;
        case AF_SET_FOCUS_POS:
            if (d[0] && d[1]) {
                af_core_SetFocusPos(dev, SyncCopy(iface, d[0]).record(), read_i32(d[1]));
            }
            break;
        case AF_SYNC_AF:
            if (d[0] && d[1]) {
                af_core_SyncAF(dev, SyncCopy(iface, d[0]).record(), read_i32(d[1]));
            }
            break;
        case AF_SET_OTP_INFO:
            if (d[0]) af_core_SetOtpInfo(dev, d[0], list.items[0].size);
            break;
        case AF_DO_FULL_AFO:
            if (d[0]) af_core_DoFullAfo(dev, d[0], list.items[0].size);
            break;
        case AF_GET_HW_CONFIG:
            if (d[0]) {
                // The recorder gets the request before afc_GetCustHwConfig works on the same item.
                if (af_dump_active(device)) if_dump_keepCustHwConfig(static_cast<af_DumpRecorder*>(iface->dump), d[0]);
                af_CusAlgoBuffers* cus = af_cus_buffers(iface);
                if (cus) afc_GetCustHwConfig(dev, static_cast<af_CusHwConfig*>(d[0]), &cus->context);
            }
            break;
        case AF_CUSTOMER_INIT_HW_CONFIG:
            if (d[0] && d[1]) {
                cus_initCustomerHWConfig(dev, static_cast<const af_V1HwConfigIn*>(d[0]), static_cast<af_V1HwConfigOut*>(d[1]));
            }
            break;
        case AF_CUSTOMER_PARSE_HW_STATS:
            if (d[0] && d[1]) {
                // The AFO buffer's size: the remapped AF_DO_FULL_AFO's item size (one below 1 holds
                // nothing), else the size the host set for the device, else the size of the
                // statistics as configured before this parse takes the input's geometry; 0 when
                // none is known, and the parse then reads nothing.
                const af_CusAlgoBuffers* cus = af_cus_existing(iface);
                const int32_t set_size = af_front_afo_buffer_size(device);
                // The remapped command is recognised by address alone, so the binding has to hand
                // over parse_in itself and not a copy of it.
                const bool remapped = cus && d[0] == &cus->parse_in;
                // A remapped parse does not fall through to the other sizes: with parse_afo_size 0
                // and a set size of 4096 the result is 0.
                const int64_t afo_size = remapped       ? (cus->parse_afo_size > 0 ? cus->parse_afo_size : 0)
                                         : set_size > 0 ? set_size
                                                        : af_core_StatsBufferSize(dev);
                cus_parseCustomerHWStats(dev, static_cast<const af_CusStatsInput*>(d[0]), static_cast<af_CusStatsOutput*>(d[1]),
                                         afo_size);
            }
            break;
        case AF_CUSTOMER_TARANS_HW_CONFIG:
            if (d[0] && d[1]) {
                cus_transferCustomerHWConfig(dev, static_cast<const af_CusHwConfig*>(d[0]), static_cast<af_CusHwConfigOut*>(d[1]));
            }
            break;
        case AF_CUSTOMER_HANDLE:
            if (d[0] && d[1]) {
                af_CusAlgoBuffers* cus = af_cus_buffers(iface);
                if (cus) {
                    handleCusAF(dev, static_cast<const af_CusHandleInput*>(d[0]), static_cast<af_V1FrameOutput*>(d[1]),
                                &cus->context);
                }
            }
            // Stored even when the output or the customer buffers are missing and the handling was
            // skipped.
            if (d[0]) iface->frame_number = read_i32(d[0], offsetof(af_CusHandleInput, frame_number));
            break;
        case AF_INIT_V2:
            if (d[0] && af_dump_active(device)) af_core_SetParamPreset(dev, iface->dumpif);
            // The laser enable goes into the separate NVRAM item here, which may be absent; the
            // initialisation below does not require it and then gets a null pointer.
            if (d[0] && d[2] && iface->laser_input > 0) {
                write_i32(d[2], 1, offsetof(af_NvramData, ld) + offsetof(af_ld_View, ld_enable));
            }
            if (d[0] && d[1] && d[3]) {
                af_core_InitV2(dev, static_cast<af_InitInput*>(d[0]), static_cast<af_HwConfig*>(d[1]),
                               static_cast<af_NvramData*>(d[2]), static_cast<af_InitOutput*>(d[3]));
            }
            break;
        case AF_SET_NVRAM_DATA:
            if (d[0]) af_core_SetNvramData(dev, static_cast<af_NvramData*>(d[0]));
            break;
        case AF_SETUP_AFO_V2: {
            // With an AFO-buffer size and the library's own window-statistics buffer, that buffer
            // is item 3, bound like a host item of that size.
            const int32_t afo_size = af_front_afo_buffer_size(device);
            if (afo_size > 0 && iface->win_stat_buf) {
                af_ProcessItem own = {0, 0, iface->win_stat_buf, afo_size, 0};
                // The own buffer is the only entry of a list made for this one call, hence index
                // 0, while the slot and the stated size are those of item 3.
                const af_ProcessParam own_list = {1, 0, &own};
                d[3] = afc_process(iface, own_list, 0, af_win_stat_slot(), af_command_spec(command).items[3].size,
                                   af_command_spec(command).name);
                // d[3] no longer points at what was bound for the host's item, so the mark that
                // af_copy_back would go by is cleared with it.
                b.local[3] = false;
            }
            if (d[0]) {
                if (laser_debug(iface)) set_bits(d[0], offsetof(af_AfoSetupInfo, setup_mode), kSetupLaserBit);
                iface->frame_number = read_i32(d[0], offsetof(af_AfoSetupInfo, frame_number));
            }
            // Copies the laser values into the IF buffer, because AF_HANDLE_V2 needs them in a
            // later call, when this item may be gone. The valid mark stays set from then on, and
            // each further set-up with this item replaces the values.
            if (d[2]) {
                const af_WinStatBuf* a = static_cast<const af_WinStatBuf*>(d[2]);
                af_IF_LaserList& copy = iface->laser_list;
                copy.valid = 1;
                memcpy(&copy.count, &a->count, sizeof copy.count);
                memcpy(copy.target_dac, a->target_dac, sizeof copy.target_dac);
                memcpy(copy.confidence, a->confidence, sizeof copy.confidence);
            }
            // The records are handed over before the set-up call that follows; any of them may be
            // null.
            af_core_KeepSetupRecords(dev, static_cast<const af_WinStatBuf*>(d[2]),
                                     static_cast<const af_WinStatBuf*>(d[3]), static_cast<const af_AfoFrameRecord*>(d[4]));
            if (d[0]) {
                afc_setupAFOV2(dev, static_cast<const af_AfoSetupInfo*>(d[0]));
            }
            // The full statistics come last, after the set-up for the frame, and are taken even
            // when the set-up item is missing.
            if (d[1]) af_core_DoFullAfo(dev, d[1], list.items[1].size);
            break;
        }
        case AF_HANDLE: {
            // The debug laser values have to be in the input before afc_handleV1 converts it.
            if (d[0] && laser_debug(iface)) af_core_DebugLaserInputV1(static_cast<af_V1FrameInput*>(d[0]));
            afc_V1Adaptor adaptor = {};
            if (afc_allocAdaptorBuffers(iface, &adaptor) && d[0] && d[1]) {
                afc_handleV1(dev, static_cast<const af_V1HandleInput*>(d[0]), static_cast<af_V1FrameOutput*>(d[1]),
                             &adaptor);
            }
            break;
        }
        case AF_HANDLE_V2:
            // The map's size is taken from the item list and written into the input, replacing
            // what the host put there.
            if (d[0] && list.number >= 4) write_i32(d[0], list.items[3].size, offsetof(af_HandleInput, ai_map_size));
            if (d[0] && laser_debug(iface) && iface->laser_list.valid) {
                // This local list hides the item list inside the block; the item sizes are read
                // from the outer one again below.
                af_WinStatBuf list = {};
                list.count = iface->laser_list.count;
                memcpy(list.target_dac, iface->laser_list.target_dac, sizeof list.target_dac);
                memcpy(list.confidence, iface->laser_list.confidence, sizeof list.confidence);
                af_core_DebugLaserInput(static_cast<af_HandleInput*>(d[0]), &list);
            }
            // Only the input is required. The other items are passed on as bound, null when
            // absent, and the map's size is 0 without a map.
            if (d[0]) {
                afc_HandleItems items = {};
                items.in = static_cast<const af_HandleInput*>(d[0]);
                items.out = static_cast<af_HandleOutput*>(d[1]);
                items.hw = static_cast<af_HwConfig*>(d[2]);
                items.ai_map = d[3];
                items.ai_map_size = d[3] ? list.items[3].size : 0;
                items.values = static_cast<af_WinValueList*>(d[4]);
                items.aiseg = static_cast<const af_AisegInfo*>(d[5]);
                afc_handleV2(dev, &items);
            }
            break;
        default: break;
    }
    // Cases of the second switch must leave by break: a return there would lose the results still
    // held in bound copies.
    af_copy_back(b);
}
