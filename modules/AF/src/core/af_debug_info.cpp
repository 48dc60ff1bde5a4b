/*
 * Maintains the debug list and the debug items held in a device's Main buffer. The list can be
 * cleared and appended to, and the items are laid out over one shared area. Packing turns the
 * items into a byte stream, which goes either to the caller's buffer or back into the list as
 * words. Without a Main buffer nothing is written.
 */
#include "af_debug_info.h"

#include <string.h>

#include "af_core.h"
#include "af_log.h"
#include "af_main.h"

int32_t afc_clearDebugInfo(uint32_t device) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return -1;
    AF_LOG("Clear debug info.\n");
    memset(&main->debug.list, 0, sizeof main->debug.list);
    return 0;
}

int32_t afc_addDebugInfo(uint32_t device, uint32_t id, uint32_t value, uint32_t flag) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return -1;
    af_debugAppend(&main->debug.list, id, value, flag);
    return 0;
}

void afc_initDebugBlock(uint32_t device) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return;
    af_MainDebug& debug = main->debug;
    af_debugLayoutInit(debug.area, debug.items, kAfDebugItemCount);
    debug.items[kAfDbgFrame].length = debug.items[kAfDbgFrame].capacity;
}

int32_t afc_packDebugBlock(uint32_t device, uint8_t* buffer, int32_t length) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return 0;
    af_MainDebug& debug = main->debug;
    if (buffer) return af_debugPack(debug.items, kAfDebugItemCount, buffer, length, 0);

    const int32_t bytes = af_debugPack(debug.items, kAfDebugItemCount, debug.pack_buffer, kAfDebugPackBufferSize, 0);
    // Rounds up to whole words: a stream of 9 bytes gives 3 words, and the 3 bytes after it are
    // zeroed below.
    const int32_t words = (bytes + 3) / 4;
    // The last word's bytes past the stream are zeros, not an earlier stream's.
    memset(debug.pack_buffer + bytes, 0, static_cast<size_t>(words * 4 - bytes));
    // The words are the stream's bytes in order, four to a word, least significant first.
    constexpr int32_t kWordsPerGroup = 16;
    for (int32_t w = 0; w < words; ++w) {
        const uint8_t* p = debug.pack_buffer + 4 * w;
        const uint32_t value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        // The flag is 0 on words 0, 16, 32 and so on and 1 on the words between, so a 0 marks the
        // start of a run of up to 16.
        af_debugAppend(&debug.list, kAfDebugIdPackedBlock, value, w % kWordsPerGroup != 0 ? 1u : 0u);
    }
    return bytes;
}
