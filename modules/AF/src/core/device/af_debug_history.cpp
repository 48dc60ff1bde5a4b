/*
 * Keeps the frame record's fields in 32-element rings and gives each debug item the length and
 * ring start that packing reads. A table built at compile time ties every field to its monitor
 * item, its search item and its place in the working copy; the recorders, the snapshot and the
 * emptying all walk it. Search frames go straight into the items, while monitor frames gather in
 * the working copy until a snapshot. Emptying has to come after recording or a snapshot, since
 * both set the lengths anew.
 */
#include "af_debug_history.h"

#include <string.h>

namespace {

constexpr int32_t kRing = 32;

// A frame-record field and its two history items.
struct Field {
    int32_t offset;
    int32_t width;
    int32_t monitor;
    int32_t search;
    int32_t work;  // where its 32 elements lie in the monitor working copy
};
constexpr int32_t kFieldCount = 44;

struct FieldTable {
    Field fields[kFieldCount];
    int32_t count;
    int32_t work_size;
};

// The pairs run in field order from item 14, monitor first; the two fields at +68 and +69 came
// later and sit near the end of the table, search first.
constexpr FieldTable build_fields() {
    FieldTable t{};
    int32_t item = 14;
    struct Span { int32_t first; int32_t count; int32_t width; };
    const Span spans[] = {{0, 1, 4}, {4, 10, 2}, {24, 13, 1}, {40, 1, 4}, {44, 2, 2}, {48, 4, 1},
                          {52, 1, 2}, {54, 2, 1}, {56, 4, 2}, {64, 4, 1}};
    for (const Span& s : spans) {
        for (int32_t k = 0; k < s.count; ++k) {
            // In the span {4, 10, 2}, k = 2 gives offset 8 with items 20 and 21.
            t.fields[t.count++] = {s.first + k * s.width, s.width, item, item + 1, 0};
            item += 2;
        }
    }
    t.fields[t.count++] = {68, 1, 124, 123, 0};
    t.fields[t.count++] = {69, 1, 127, 126, 0};
    for (int32_t i = 0; i < t.count; ++i) {
        // A running sum places the rings: field 0 at byte 0, field 1 at 128 (after 32 x 4 bytes),
        // field 2 at 192.
        t.fields[i].work = t.work_size;
        t.work_size += kRing * t.fields[i].width;
    }
    return t;
}
constexpr FieldTable kTable = build_fields();
static_assert(kTable.count == kFieldCount, "every frame-record field has its pair");
static_assert(kTable.fields[kFieldCount - 3].search == 97, "the pairs in field order end at item 97");
static_assert(kTable.work_size == kAfDebugMonitorSize, "the working copy holds every field's ring");

const uint8_t* field_bytes(const af_DebugFrame* frame, const Field& f) {
    return reinterpret_cast<const uint8_t*>(frame) + f.offset;
}

// Sets a history item to `elements` elements of `width` bytes with the oldest at `oldest`.
void set_ring(af_DebugItem& item, int32_t width, int32_t elements, int32_t oldest) {
    item.length = elements * width;
    item.ring_start = oldest * width;
}

}  // namespace

void af_debugRecordSearchFrame(af_DebugItem* items, const af_DebugFrame* frame, af_DebugSearchFrames* search) {
    if (!items || !frame || !search) return;
    // A negative count would give a negative remainder and a write before the item's storage.
    const int32_t n = search->count < 0 ? 0 : search->count;
    for (int32_t i = 0; i < kTable.count; ++i) {
        const Field& f = kTable.fields[i];
        af_DebugItem& item = items[f.search];
        // An item without storage is passed over, but the frame still counts, so the other rings
        // stay in step.
        if (!item.data) continue;
        memcpy(item.data + (n % kRing) * f.width, field_bytes(frame, f), static_cast<size_t>(f.width));
        // With n = 40 the frame went to element 8, so 32 elements are held and the oldest is at 9.
        set_ring(item, f.width, n + 1 < kRing ? n + 1 : kRing, (n + 1) % kRing);
    }
    // Past a full ring only n mod 32 matters: keep the count between 32 and 63.
    search->count = n + 1 >= 2 * kRing ? n + 1 - kRing : n + 1;
}

void af_debugRecordMonitorFrame(af_DebugMonitor* monitor, const af_DebugFrame* frame) {
    if (!monitor || !frame) return;
    // The wrap waits for the frame after the 32nd, so the count can rest at 32 between calls;
    // resetting it here keeps the writes below inside each field's ring.
    if (monitor->count < 0 || monitor->count >= kRing) {
        monitor->count = 0;
        monitor->full = 1;
    }
    for (int32_t i = 0; i < kTable.count; ++i) {
        const Field& f = kTable.fields[i];
        memcpy(monitor->work + f.work + monitor->count * f.width, field_bytes(frame, f), static_cast<size_t>(f.width));
    }
    ++monitor->count;
}

void af_debugSnapshotMonitor(af_DebugItem* items, const af_DebugMonitor* monitor) {
    if (!items || !monitor) return;
    const int32_t n = monitor->count < 0 ? 0 : monitor->count > kRing ? kRing : monitor->count;
    // A count of 32 is a complete ring whose full mark is not set yet. After a wrap, n = 5 gives
    // 32 elements with the oldest at 5.
    const int32_t elements = monitor->full || n == kRing ? kRing : n;
    for (int32_t i = 0; i < kTable.count; ++i) {
        const Field& f = kTable.fields[i];
        af_DebugItem& item = items[f.monitor];
        if (!item.data) continue;
        // The whole ring is copied even when partly written; the length set next leaves out the
        // rest.
        memcpy(item.data, monitor->work + f.work, static_cast<size_t>(kRing * f.width));
        set_ring(item, f.width, elements, n % kRing);
    }
}

void af_debugEmptyHistories(af_DebugItem* items, af_DebugHistoryGroup group) {
    if (!items) return;
    static const int32_t kPd[] = {52, 54, 55};
    static const int32_t kHost[] = {4, 6, 18, 25, 26, 27, 28, 30, 31};
    static const int32_t kScene[] = {56, 58, 60, 62, 64, 65, 66, 67};
    struct Group { const int32_t* offsets; int32_t count; };
    const Group groups[] = {{kPd, 3}, {kHost, 9}, {kScene, 8}};
    if (group < kAfDebugHistPd || group > kAfDebugHistScene) return;
    const Group& g = groups[group];
    for (int32_t k = 0; k < g.count; ++k) {
        for (int32_t i = 0; i < kTable.count; ++i) {
            const Field& f = kTable.fields[i];
            if (f.offset != g.offsets[k]) continue;
            // Only the length and start are cleared. The bytes and the monitor working copy stay,
            // so the next record or snapshot makes the history present again.
            set_ring(items[f.monitor], f.width, 0, 0);
            set_ring(items[f.search], f.width, 0, 0);
        }
    }
}

void af_debugRecordStep(af_DebugItem* items, int32_t step, const af_DebugStep* values) {
    if (!items || !values) return;
    const int32_t s = step < 2 ? 1 : step;
    const int32_t element = (s - 1) % kRing;
    const int32_t elements = s < kRing ? s : kRing;
    struct Slot { int32_t item; const void* value; int32_t width; };
    const Slot slots[] = {{103, &values->stat, 2}, {108, &values->target, 2}, {109, &values->search_flag, 1},
                          {110, &values->confidence, 1}};
    for (const Slot& slot : slots) {
        af_DebugItem& item = items[slot.item];
        if (!item.data) continue;
        memcpy(item.data + element * slot.width, slot.value, static_cast<size_t>(slot.width));
        // Step 40 goes to element 7 and leaves the oldest at 8; giving the same step again
        // overwrites its element.
        set_ring(item, slot.width, elements, s % kRing);
    }
}
