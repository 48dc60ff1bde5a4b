// The device's debug information inside its Main buffer: the tagged list the host reads and the
// block of debug items packed into it.
#pragma once

#include <stdint.h>
#include "af_device.h"

// The list's id for the packed block when it travels inside the list.
inline constexpr uint32_t kAfDebugIdPackedBlock = 274;

// Empties the device's list: count 0, every entry zero. Returns 0, or -1 without a Main buffer.
int32_t afc_clearDebugInfo(const af_Device& dev);

// Appends one entry to the device's list (see af_debugAppend). Returns 0, or -1 without a Main
// buffer.
int32_t afc_addDebugInfo(const af_Device& dev, uint32_t id, uint32_t value, uint32_t flag);
// The same for the modules' debug hook, which names the device by its id.
int32_t afc_addDebugInfoHook(uint32_t device, uint32_t id, uint32_t value, uint32_t flag);

// Packs the device's debug block. With a buffer: into it (plain ids, no terminator), returning
// the bytes written. Without one: into the Main buffer's own pack buffer, then onto the list as
// ceil(bytes / 4) little-endian words under id 274, every sixteenth word (from the first) with
// the plain tag, the others with the follow bit; returns the bytes packed. 0 without a Main
// buffer.
int32_t afc_packDebugBlock(const af_Device& dev, uint8_t* buffer, int32_t length);
