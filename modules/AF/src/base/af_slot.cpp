/*
 * Creates, deletes and looks up per-device buffers in a table the caller owns, with a kind record
 * supplying buffer size, hooks and log texts. Create moves a slot to state 1 and delete to -1,
 * after which create may run again. The lookups only read the table, and the log wording depends
 * on the kind's style.
 */
#include "af_slot.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "af_log.h"

namespace {

bool has_head(af_SlotStyle style) { return style == kAfSlotB || style == kAfSlotB1 || style == kAfSlotD; }
bool prints_id(af_SlotStyle style) { return style == kAfSlotA || style == kAfSlotB || style == kAfSlotC; }

// One create or delete line: the head (with the device) and the text, as the style prints them.
void emit(const af_SlotKind& kind, const char* head, uint32_t device, const char* format, ...) {
    if (g_af_log.level <= 0 || !format) return;
    va_list args;
    va_start(args, format);
    // A null head also takes this path, so the text is printed as a whole line.
    if (!has_head(kind.style) || !head) {
        af_log_vprint(format, args);
    } else if (kind.style == kAfSlotD) {
        char text[1024];
        const int n = snprintf(text, sizeof text, head, static_cast<int>(device));
        // With the head "dev %d." and device 3, n is 6, so the text starts at offset 6 with 1018
        // bytes left; longer text is cut.
        if (n >= 0 && static_cast<size_t>(n) < sizeof text) vsnprintf(text + n, sizeof text - n, format, args);
        af_log_print("%s", text);
    } else {
        af_log_print(head, static_cast<int>(device));
        af_log_vprint(format, args);
    }
    va_end(args);
}

}  // namespace

int32_t af_slot_create(const af_SlotKind& kind, af_SlotTable& table, uint32_t device) {
    const af_SlotTexts& t = *kind.texts;
    // The id is unsigned, so a caller's -1 arrives as 4294967295 and is rejected here too.
    if (device >= kAfDeviceCount) {
        emit(kind, t.create_head, device, t.create_bad_id, static_cast<int>(kAfDeviceCount));
        return -1;
    }
    af_ModuleSlot& slot = table[device];
    if (slot.state == 1) {
        emit(kind, t.create_head, device, t.create_again, 1);
        return 0;
    }
    slot.id = static_cast<int32_t>(device);
    if (kind.style == kAfSlotC) slot.state = 1;
    // A buffer already in the slot is kept, neither zeroed nor stamped again.
    if (!slot.buf) {
        void* buf = calloc(1, kind.size);
        if (!buf) {
            if (prints_id(kind.style)) {
                emit(kind, t.create_head, device, t.create_fail, slot.id, slot.state, buf);
            } else {
                emit(kind, t.create_head, device, t.create_fail, slot.state, buf);
            }
            // Left at 1, the state would make the next create return 0 without trying to allocate.
            if (kind.style == kAfSlotC) slot.state = -1;
            return -1;
        }
        if (kind.stamp) kind.stamp(buf, device);
        slot.buf = buf;
    }
    slot.state = 1;
    const int size = static_cast<int>(kind.size);
    if (prints_id(kind.style)) {
        emit(kind, t.create_head, device, t.create_ok, slot.id, slot.state, slot.buf, size);
    } else {
        emit(kind, t.create_head, device, t.create_ok, slot.state, slot.buf, size);
    }
    return 0;
}

int32_t af_slot_delete(const af_SlotKind& kind, af_SlotTable& table, uint32_t device) {
    const af_SlotTexts& t = *kind.texts;
    if (device >= kAfDeviceCount) {
        emit(kind, t.delete_head, device, t.delete_bad_id, static_cast<int>(kAfDeviceCount));
        return -1;
    }
    af_ModuleSlot& slot = table[device];
    const bool created = slot.state == 1;
    const bool has_buf = slot.buf != nullptr;
    if (created && (has_buf || kind.style == kAfSlotC)) {
        if (has_buf) {
            // Must run before the free, since the hook reads pointers stored inside the buffer.
            if (kind.release) kind.release(slot.buf);
            free(slot.buf);
            slot.buf = nullptr;
        }
        slot.id = -1;
        slot.state = -1;
        if (kind.style == kAfSlotA) {
            // Passes device because slot.id is already -1 by now.
            emit(kind, t.delete_head, device, t.delete_ok, static_cast<int>(device));
        } else if (kind.style != kAfSlotC || has_buf) {
            emit(kind, t.delete_head, device, t.delete_ok);
        }
        return 0;
    }
    // A repeated delete lands here, logs state -1 and still returns 0.
    emit(kind, t.delete_head, device, t.delete_missing, slot.state);
    return 0;
}

void* af_slot_buf(const af_SlotTable& table, uint32_t device) {
    if (device >= kAfDeviceCount || table[device].state != 1) return nullptr;
    return table[device].buf;
}

int32_t af_slot_state(const af_SlotTable& table, uint32_t device) {
    // A result of -1 can mean either a deleted slot or an id out of range.
    return device < kAfDeviceCount ? table[device].state : -1;
}
