/*
 * Collects a device's debug information in its Main buffer and hands it to the host. Entries
 * gather in a tagged list through the append calls, while larger records sit in debug items that
 * are packed into one byte stream. A host request adds the values that are only read on demand,
 * packs the items either into the host's second buffer or onto the list, copies the list out and
 * then puts the list back as it was. The item layout must be initialised before anything is
 * packed. The AF information summary is a separate record with its own plain copy-out.
 */
#include "af_debug_info.h"
#include "af_device.h"

#include <string.h>

#include "af_core.h"
#include "af_debug_recorders.h"
#include "af_log.h"
#include "af_main.h"
#include "af_stats.h"
#include "af_syncaf.h"

int32_t afc_clearDebugInfo(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return -1;
    AF_LOG("Clear debug info.\n");
    // Only the tagged list is zeroed; the debug items, the histories and the summary keep their
    // contents.
    memset(&main->debug.list, 0, sizeof main->debug.list);
    return 0;
}

namespace {
// Shared by both public append calls, which differ only in how they find the Main buffer; the null
// check here covers a device id for which no buffer is found.
int32_t append_debug_info(af_Main_Data* main, uint32_t id, uint32_t value, uint32_t flag) {
    if (!main) return -1;
    af_debugAppend(&main->debug.list, id, value, flag);
    return 0;
}
}  // namespace

int32_t afc_addDebugInfo(const af_Device& dev, uint32_t id, uint32_t value, uint32_t flag) {
    return append_debug_info(dev.main, id, value, flag);
}

int32_t afc_addDebugInfoHook(uint32_t device, uint32_t id, uint32_t value, uint32_t flag) {
    return append_debug_info(AF_GetBuf_Main(device), id, value, flag);
}

void afc_initDebugBlock(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainDebug& debug = main->debug;
    af_debugLayoutInit(debug.area, debug.items, kAfDebugItemCount);
    // Gives the frame item its whole capacity as length from the start, before
    // afc_recordDebugFrame has stored a first record.
    debug.items[kAfDbgFrame].length = debug.items[kAfDbgFrame].capacity;
}

int32_t afc_packDebugBlock(const af_Device& dev, uint8_t* buffer, int32_t length) {
    af_Main_Data* main = dev.main;
    if (!main) return 0;
    af_MainDebug& debug = main->debug;
    // With a caller's buffer the list is left untouched, so the block travels either in that
    // buffer or in the list, not in both.
    if (buffer) return af_debugPack(debug.items, kAfDebugItemCount, buffer, length, 0);

    const int32_t bytes = af_debugPack(debug.items, kAfDebugItemCount, debug.pack_buffer, kAfDebugPackBufferSize, 0);
    // Rounds up to whole words: 70 bytes give 18 words, and the 2 bytes after the stream are
    // cleared below.
    const int32_t words = (bytes + 3) / 4;
    // The last word's bytes past the stream are zeros, not an earlier stream's.
    memset(debug.pack_buffer + bytes, 0, static_cast<size_t>(words * 4 - bytes));
    // The words are the stream's bytes in order, four to a word, least significant first.
    constexpr int32_t kWordsPerGroup = 16;
    for (int32_t w = 0; w < words; ++w) {
        const uint8_t* p = debug.pack_buffer + 4 * w;
        // Built by shifts so that the value does not depend on the machine's byte order: bytes 1,
        // 2, 3, 4 become 0x04030201.
        const uint32_t value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        // With 18 words, words 0 and 16 get flag 0 and the other sixteen get flag 1.
        af_debugAppend(&debug.list, kAfDebugIdPackedBlock, value, w % kWordsPerGroup != 0 ? 1u : 0u);
    }
    return bytes;
}

namespace {

// Ids of the synchronisation values, in the module's order.
constexpr uint32_t kSyncIds[kAfSyncDebugCount] = {293, 295, 297, 298, 299, 300, 301, 306, 307, 309};

void append_sync_record(const af_Device& dev, af_DebugInfo* list) {
    const af_SyncAF_Data* sync = dev.sync;
    if (!sync) {
        AF_LOG("[SyncAF] vData_syncData_NULL error!!, dev=%d", static_cast<int>(dev.id));
        return;
    }
    af_SyncAF_DebugValues values = {};
    // A failed read adds no entries at all, so the ten ids appear together or not at all.
    if (!SyncAF_GetDebugValues(sync, &values)) return;
    for (int32_t i = 0; i < kAfSyncDebugCount; ++i) af_debugAppend(list, kSyncIds[i], static_cast<uint32_t>(values.values[i]), 0);
}

}  // namespace

void afc_getDebugInfo(const af_Device& dev, void* out, int32_t size, void* second, int32_t second_size) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainDebug& debug = main->debug;
    af_DebugInfo* list = &debug.list;
    // Everything appended from here on belongs to this request only; the copy is restored at the
    // end, so repeated requests do not pile up the same entries. An early return added below would
    // have to restore it too.
    debug.saved = debug.list;

    if (debug.id177_gate > 0) af_debugAppend(list, 177, static_cast<uint32_t>(debug.id177_value), 0);
    const af_Stats_Data* stats = dev.stats;
    // Id 7 is appended even without the statistics module, with value 0.
    af_debugAppend(list, 7, static_cast<uint32_t>(stats ? Stats_GetDebugWord(stats) : 0), 0);
    append_sync_record(dev, list);
    if (debug.id315_enable) {
        uint32_t words[9];
        for (int32_t i = 0; i < 9; ++i) words[i] = static_cast<uint32_t>(debug.id315_words[i]);
        af_debugAppendGroup(list, 315, words, 9);
    }
    // The monitor histories are copied into their items when the host asks for them.
    afc_snapshotMonitorFrames(dev);
    // A null second buffer makes the packer put the block onto the list, so this must come before
    // the list is copied to out.
    afc_packDebugBlock(dev, static_cast<uint8_t*>(second), second ? second_size : 0);

    // A size below 8 holds no slot (and a negative one nothing at all).
    if (out && size >= static_cast<int32_t>(sizeof(af_DebugEntry))) {
        // Only whole entries are written: a size of 20 gives 2 slots, and with one entry in the
        // list 8 bytes are copied, 8 are zeroed and the last 4 stay as the caller left them.
        int32_t slots = size / static_cast<int32_t>(sizeof(af_DebugEntry));
        if (slots > kAfDebugEntryCount) slots = kAfDebugEntryCount;
        const int32_t copied = list->count < slots ? list->count : slots;
        const size_t filled = sizeof(af_DebugEntry) * static_cast<size_t>(copied);
        memcpy(out, list->entries, filled);
        memset(static_cast<uint8_t*>(out) + filled, 0, sizeof(af_DebugEntry) * static_cast<size_t>(slots) - filled);
    }
    debug.list = debug.saved;
}

// True only for a user build whose loaded option is non-zero. The option is reported through the
// pointer in other builds too, and is 0 when the Main buffer or the common tuning is absent.
bool af_core_DebugInfoSkipped(const af_Device& dev, int32_t* option) {
    *option = 0;
    const af_Main_Data* main = dev.main;
    if (!main || !main->tuning.common) return false;
    *option = main->tuning.common->user_load_opt;
    return main->locks.build_type == kAfBuildUser && *option != 0;
}

int32_t afc_getAfInfo(const af_Device& dev, void* out, int32_t size) {
    const af_Main_Data* main = dev.main;
    if (!main || !out || size <= 0) return 0;
    // A smaller buffer receives the first bytes of the summary; a larger one is not filled past
    // the summary's end, and the return value tells how much was written.
    const int32_t bytes = size < static_cast<int32_t>(sizeof main->debug.summary) ? size : static_cast<int32_t>(sizeof main->debug.summary);
    memcpy(out, &main->debug.summary, static_cast<size_t>(bytes));
    return bytes;
}
