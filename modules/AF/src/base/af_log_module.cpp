/*
 * Collects formatted text per device and hands it to af_log_print in pieces, cut after a newline
 * where one is found. af_Log_Printf appends and starts printing once more than 1,000 characters
 * wait; the remainder stays in the buffer until a later call or af_Log_Flush, so a caller has to
 * flush after its last line. The buffers belong to g_slots and come from AF_Create_Log; for a
 * device without one the text functions do nothing.
 */
#include "af_log_module.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "af_log.h"
#include "af_slot.h"

namespace {

const af_SlotTexts kTexts = {
    "[AF_Create][Log] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail state %d data %p\n",
    "OK! state %d data %p size %d\n",
    "[AF_Delete][Log] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "NOT created or already release. %d.\n",
};
const af_SlotKind kKind = {kAfSlotD, sizeof(af_Log_Data), &kTexts, nullptr, nullptr};
af_SlotTable g_slots;

// The device's buffer when it takes text.
af_Log_Data* open_buffer(uint32_t device) {
    af_Log_Data* log = AF_GetBuf_Log(device);
    return log && !log->disabled ? log : nullptr;
}

constexpr uint64_t kCapacity = 2047;  // characters; the last byte is the terminator
constexpr uint64_t kPiece = 1000;     // characters printed at a time

}  // namespace

int32_t AF_Create_Log(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_Log(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
af_Log_Data* AF_GetBuf_Log(uint32_t device) { return static_cast<af_Log_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_Log(uint32_t device) { return af_slot_state(g_slots, device); }

void af_Log_Printf(uint32_t device, const char* format, ...) {
    af_Log_Data* log = open_buffer(device);
    if (!log || !format) return;
    // The subtraction below is unsigned: a length above 2,047 would wrap room to a huge value and
    // let vsnprintf write past the text.
    if (log->length > kCapacity) log->length = kCapacity;
    const uint64_t room = kCapacity - log->length;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(log->text + log->length, room, format, args);
    va_end(args);
    // An empty result, or a formatting error when negative: the length stays as it was.
    if (n <= 0) return;
    const uint64_t wanted = log->length + static_cast<uint64_t>(n);
    if (wanted >= sizeof log->text) {
        af_log_print("too many log, may lost information %zu > %d", static_cast<size_t>(wanted),
                     static_cast<int>(kCapacity));
        ++log->flushes;
    }
    // The length counts the characters stored: what vsnprintf had no room for is lost, and the
    // terminator it wrote is no character of the text.
    const uint64_t stored = room == 0 ? 0 : (static_cast<uint64_t>(n) < room ? static_cast<uint64_t>(n) : room - 1);
    log->length += stored;
    while (log->length > kPiece) {
        uint64_t piece = kPiece;
        // With 1,500 characters waiting and the last newline in reach at index 899, piece becomes
        // 900 and the other 600 move to the front. Without a newline the cut falls after 1,000
        // characters, so the loop still advances.
        for (uint64_t i = kPiece; i >= 1; --i) {
            if (log->text[i] == '\n') {
                piece = i + 1;
                break;
            }
        }
        af_log_print("%.*s", static_cast<int>(piece), log->text);
        ++log->flushes;
        memmove(log->text, log->text + piece, log->length - piece);
        log->length -= piece;
    }
    // memmove took just the counted characters, so the terminator has to be written anew.
    log->text[log->length] = '\0';
}

void af_Log_Flush(uint32_t device) {
    af_Log_Data* log = open_buffer(device);
    if (!log || log->length == 0) return;
    log->text[log->length < kCapacity ? log->length : kCapacity] = '\0';
    af_log_print("%s", log->text);
    log->length = 0;
    ++log->flushes;
}

int32_t af_Log_GetCount(uint32_t device) {
    const af_Log_Data* log = AF_GetBuf_Log(device);
    return log ? log->flushes : 0;
}

void af_Log_ResetCount(uint32_t device) {
    if (af_Log_Data* log = AF_GetBuf_Log(device)) log->flushes = 0;
}

// Changes the flag alone: text already collected stays and can be printed once the buffer is
// enabled again.
void af_Log_SetDisabled(uint32_t device, int32_t disabled) {
    if (af_Log_Data* log = AF_GetBuf_Log(device)) log->disabled = disabled;
}
