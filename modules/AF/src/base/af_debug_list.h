// The tagged debug list: 32-bit values that the AF core and its modules append while they run
// and that the host reads as EXIF maker data. It lives here, below every module, so that a module
// handed a device's list appends to it without knowing the core that owns it.
#pragma once

#include <stdint.h>

// Entries a list holds. The count stops one short: once full, every further entry overwrites
// the last slot and is not counted.
inline constexpr int32_t kAfDebugEntryCount = 2048;
inline constexpr int32_t kAfDebugCountMax = kAfDebugEntryCount - 1;

// Tag = kAfDebugTagBase | id (id below 0x10000). A record of several values is one entry with
// the plain tag followed by entries carrying kAfDebugTagFollow as well.
inline constexpr uint32_t kAfDebugTagBase = 0x2000000;
inline constexpr uint32_t kAfDebugTagFollow = 0x800000;

struct af_DebugEntry {
    uint32_t tag;
    uint32_t value;  // a raw word; signed values in two's complement
};

struct af_DebugInfo {
    int32_t count;  // 0..kAfDebugCountMax
    af_DebugEntry entries[kAfDebugEntryCount];
};
static_assert(sizeof(af_DebugInfo) == 4 + 8 * kAfDebugEntryCount, "af_DebugInfo is a count and 2,048 pairs");

// The tag of an entry: the id's low 16 bits, with the follow bit when bit 0 of `flag` is set.
uint32_t af_debugTag(uint32_t id, uint32_t flag);

// Appends {af_debugTag(id, flag), value} at index count, then count = min(count + 1, 2,047).
// Nothing for a null list; a count outside 0..2,047 is taken as the nearest bound.
void af_debugAppend(af_DebugInfo* list, uint32_t id, uint32_t value, uint32_t flag);

// Appends a record: `values[0]` with the plain tag, the rest with the follow bit.
void af_debugAppendGroup(af_DebugInfo* list, uint32_t id, const uint32_t* values, int32_t count);

// The debug-entry hook the core hands a module at initialisation: appends {id, value, flag} to
// the device's list and returns 0 (-1 without the device's buffer).
typedef int32_t (*af_DebugHook)(uint32_t device, uint32_t id, uint32_t value, uint32_t flag);
