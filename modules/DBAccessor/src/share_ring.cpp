/*
 * Rotates a ring buffer into linear order with at most two block copies.
 */
#include "share_ring.h"

#include <cstring>

void share_ringCopy(const void* source, void* destination, int32_t length, int32_t start) {
    if (!source || !destination || length <= 0) return;
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    // 64-bit: length + start cannot overflow for any pair of 32-bit inputs.
    const int64_t k = (static_cast<int64_t>(length) + start) % length;
    // With length 8 and start 3, k is 3 and head 5: bytes 3 to 7 go first, then 0 to 2.
    if (k > 0) {
        const size_t head = static_cast<size_t>(length - k);
        std::memcpy(to, from + k, head);
        std::memcpy(to + head, from, static_cast<size_t>(k));
    } else {
        std::memcpy(to, from, static_cast<size_t>(length));
    }
}
