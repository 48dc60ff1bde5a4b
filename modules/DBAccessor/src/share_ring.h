// Unrolling a ring buffer into a flat copy, oldest byte first.
#pragma once

#include <cstdint>

// Copies `length` bytes of the ring `source` into `destination`, beginning at position
// k = (length + start) % length (C remainder, so k < 0 when start < -length) and wrapping: for
// k > 0 bytes k..length-1 then 0..k-1; otherwise the source in its own order. Nothing for a null
// pointer or a length of 0 or less. The buffers must not overlap.
void share_ringCopy(const void* source, void* destination, int32_t length, int32_t start);
