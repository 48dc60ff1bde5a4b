#include "af_debug_pack.h"

#include <string.h>

#include "share_ring.h"

namespace {

// Capacities in bytes, by index; the items lie in this order in the data area.
struct Run {
    int32_t first;
    int32_t last;
    int32_t capacity;
};
constexpr Run kRuns[] = {
    {0, 0, 40},       // parameter-map row
    {1, 1, 24},       // search config
    {2, 3, 128},      // search positions, dacEq: int16 x 64
    {4, 4, 256},      // search FVs: float32 x 64
    {5, 5, 20},       // search info
    {6, 6, 64},       // search input flags: int8 x 64
    {7, 7, 20},       // search id text
    {8, 8, 64},       // search parameters
    {9, 9, 20},       // search time tag and sequence
    {10, 10, 80},     // AF information record
    {11, 11, 16},     // reserved
    {12, 12, 32},     // cleared by the search record
    {13, 13, 72},     // frame record
    {14, 15, 128},    // histories of the int32 at +0
    {16, 35, 64},     // histories of the ten int16 at +4 .. +22
    {36, 61, 32},     // histories of the thirteen int8 at +24 .. +36
    {62, 63, 128},    // histories of the int32 at +40
    {64, 67, 64},     // histories of the int16 at +44, +46
    {68, 75, 32},     // histories of the int8 at +48 .. +51
    {76, 77, 64},     // histories of the int16 at +52
    {78, 81, 32},     // histories of the int8 at +54, +55
    {82, 89, 64},     // histories of the int16 at +56 .. +62
    {90, 97, 32},     // histories of the int8 at +64 .. +67
    {98, 98, 36},     // hybrid list 1, int8 per entry
    {99, 100, 72},    // hybrid list 2, list 1: int16 per entry
    {101, 102, 36},   // hybrid list 2, list 1: int8 per entry
    {103, 103, 64},   // step history int16 x 32
    {104, 104, 32},   // reserved
    {105, 107, 64},   // reserved
    {108, 108, 64},   // step history int16 x 32
    {109, 110, 32},   // step history int8 x 32
    {111, 111, 64},   // reserved
    {112, 112, 32},   // reserved
    {113, 115, 64},   // reserved
    {116, 116, 128},  // reserved
    {117, 117, 12},   // face-window kinds
    {118, 121, 24},   // face-window values, int16 x 12
    {122, 122, 60},   // face summary
    {123, 124, 32},   // histories of the int8 at +68 (search, monitor)
    {125, 125, 8},    // database modification date
    {126, 127, 32},   // histories of the int8 at +69 (search, monitor)
    {128, 128, 72},   // reserved
};

constexpr bool runs_cover_layout() {
    int32_t next = 0;
    int32_t bytes = 0;
    for (const Run& r : kRuns) {
        if (r.first != next || r.last < r.first) return false;
        bytes += (r.last - r.first + 1) * r.capacity;
        next = r.last + 1;
    }
    return next == kAfDebugItemCount && bytes == kAfDebugDataSize;
}
static_assert(runs_cover_layout(), "the capacities cover 129 items and the whole data area");

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}
uint32_t get16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t get32(const uint8_t* p) { return get16(p) | get16(p + 2) << 16; }

// The 16-bit id of item `index` as it stands in a stream.
uint32_t stream_id(uint32_t index, uint32_t flags) {
    return ((flags & kAfDebugNegateIds) ? 0u - index : index) & 0xffffu;
}

constexpr int32_t kShortHeader = 4;
constexpr int32_t kLongHeader = 8;
constexpr uint32_t kLongMark = 0xffff;
constexpr int32_t kShortMax = 0x7fff;
constexpr int32_t kTerminator = 8;

}  // namespace

void af_debugLayoutInit(uint8_t* area, af_DebugItem* items, int32_t count) {
    if (!area || !items || count != kAfDebugItemCount) return;
    int32_t offset = 0;
    for (const Run& r : kRuns) {
        for (int32_t i = r.first; i <= r.last; ++i) {
            items[i] = {area + offset, r.capacity, 0, 0};
            offset += r.capacity;
        }
    }
}

int32_t af_debugPack(const af_DebugItem* items, int32_t count, uint8_t* buffer, int32_t length, uint32_t flags) {
    if (!items || !buffer || count <= 0 || length <= 0) return 0;
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        const af_DebugItem& item = items[i];
        // An item never gives more than its storage holds, whatever its length says.
        const int32_t bytes = item.length < item.capacity ? item.length : item.capacity;
        if (!item.data || bytes <= 0) continue;
        if (kLongHeader + bytes > length - at) break;
        put16(buffer + at, stream_id(static_cast<uint32_t>(i), flags));
        if (bytes <= kShortMax) {
            put16(buffer + at + 2, static_cast<uint32_t>(bytes));
            at += kShortHeader;
        } else {
            put16(buffer + at + 2, kLongMark);
            put32(buffer + at + 4, static_cast<uint32_t>(bytes));
            at += kLongHeader;
        }
        share_ringCopy(item.data, buffer + at, bytes, item.ring_start);
        at += bytes;
    }
    if ((flags & kAfDebugTerminator) && length - at >= kTerminator) {
        memset(buffer + at, 0, kTerminator);
        at += kTerminator;
    }
    return at;
}

int32_t af_debugUnpack(af_DebugItem* items, int32_t count, const uint8_t* stream, int32_t length, uint32_t flags) {
    if (!items || !stream || count <= 0 || length <= 0) return 0;
    af_debugClearLengths(items, count);
    int32_t at = 0;
    // A short record may be the stream's last bytes, so a record is read as soon as its own
    // header fits.
    while (length - at >= kShortHeader) {
        const uint32_t raw_id = get16(stream + at);
        int64_t bytes = get16(stream + at + 2);
        int32_t header = kShortHeader;
        if (bytes == kLongMark) {
            if (length - at < kLongHeader) break;
            bytes = static_cast<int32_t>(get32(stream + at + 4));
            header = kLongHeader;
        }
        if (bytes <= 0 || at + header + bytes > length) break;
        const uint32_t index = stream_id(raw_id, flags);
        if (index < static_cast<uint32_t>(count)) {
            af_DebugItem& item = items[index];
            if (item.data && item.capacity > 0) {
                const int32_t take = bytes < item.capacity ? static_cast<int32_t>(bytes) : item.capacity;
                memcpy(item.data, stream + at + header, static_cast<size_t>(take));
                item.length = take;
                item.ring_start = 0;
            }
        }
        at += header + static_cast<int32_t>(bytes);
    }
    if ((flags & kAfDebugTerminator) && length - at >= kTerminator) {
        static const uint8_t kZeros[kTerminator] = {};
        if (memcmp(stream + at, kZeros, kTerminator) == 0) at += kTerminator;
    }
    return at;
}

void af_debugClearLengths(af_DebugItem* items, int32_t count) {
    if (!items) return;
    for (int32_t i = 0; i < count; ++i) {
        items[i].length = 0;
        items[i].ring_start = 0;
    }
}
