// A plane of per-block words as a platform's statistics hold it, for the cores that read block
// luminances (touch and face metering): the platform hands the plane, the core reads it.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// `bytes` bytes from `data` (null: no plane), one word of `width` bytes (2 or 4, host order,
// unaligned) a block, `stride` blocks a row. cols x rows is the grid on it; a side given as 0 is
// bounded by the plane's bytes alone (the block index x + y x stride then runs on in 32 bits).
struct ae_block_plane {
    const uint8_t* data;
    size_t bytes;
    uint32_t width;
    int32_t stride;
    int32_t cols, rows;
};

// Whether block (x, y) is read from the plane: inside the grid and its word inside the bytes.
inline bool ae_block_in(const ae_block_plane& p, int32_t x, int32_t y) {
    if (p.data == nullptr || (p.width != 2 && p.width != 4)) return false;
    if (p.cols > 0 && (x < 0 || x >= p.cols)) return false;
    if (p.rows > 0 && (y < 0 || y >= p.rows)) return false;
    const uint32_t i = static_cast<uint32_t>(x) + static_cast<uint32_t>(y) * static_cast<uint32_t>(p.stride);
    return uint64_t{i} * p.width + p.width <= p.bytes;
}

// The word of block (x, y); 0 for a block the plane does not hold.
inline uint32_t ae_block_at(const ae_block_plane& p, int32_t x, int32_t y) {
    if (!ae_block_in(p, x, y)) return 0;
    const uint8_t* at =
        p.data + size_t{static_cast<uint32_t>(x) + static_cast<uint32_t>(y) * static_cast<uint32_t>(p.stride)} * p.width;
    if (p.width == 2) {
        uint16_t v;
        memcpy(&v, at, sizeof v);
        return v;
    }
    uint32_t v;
    memcpy(&v, at, sizeof v);
    return v;
}
