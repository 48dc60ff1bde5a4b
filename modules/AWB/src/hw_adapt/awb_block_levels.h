// The sum path's per-block arithmetic over runs of blocks: the channel levels of classified
// blocks, min(sum / count, 4095) per channel (0 for a zero count; that level is all the
// classification and the 12-bit output use of a quotient), and their classes through the box
// tables. Several blocks at a time where the machine has the vector operations (SSE2 on x86-64,
// NEON on arm64), else one at a time; every form gives the same numbers.
#ifndef AWB_BLOCK_LEVELS_H
#define AWB_BLOCK_LEVELS_H

#include <cstdint>

#include "hw_adapt/awb_hw_adapt_types.h"
#include "toolbox/awb_toolbox.h"

// The level of one channel of one block: the reference rule.
inline uint32_t awb_block_level(uint32_t sum, uint32_t count) {
    if (count == 0) return 0;
    const uint32_t q = sum / count;
    return q < 4095u ? q : 4095u;
}

// Levels of n blocks of one channel: sums and counts as 32-bit words.
void awb_block_levels(const uint32_t* sum, const uint32_t* count, int32_t n, uint32_t* level);
// The same with 16-bit counts (the count planes of the HLS buffer). Sums and counts are read
// from unaligned little-endian bytes.
void awb_block_levels_u16(const uint8_t* sum, const uint8_t* count, int32_t n, uint32_t* level);
// One block at a time, as the rule above: the reference for the vector forms.
void awb_block_levels_scalar(const uint32_t* sum, const uint32_t* count, int32_t n, uint32_t* level);

// The classes of n blocks from their channel levels (each at most 4095) through valid box tables:
// cls[k] = awb_box_axes_classify_rgb(axes, r[k], g[k], b[k]).
void awb_block_classes(const awb_box_axes* axes, const uint32_t* r, const uint32_t* g, const uint32_t* b, int32_t n,
                       uint32_t* cls);

// The 8-byte records (R, G, B, info, each uint16) of n classified blocks: their levels (at most
// 4095) as the channels, info = cls | min(15, cover >> shift) << 4 (cls at most 15, cover at most
// 65,535, shift 0..31).
void awb_block_records(const uint32_t* r, const uint32_t* g, const uint32_t* b, const uint32_t* cls,
                       const uint32_t* cover, int32_t shift, int32_t n, uint8_t* out);

// Adds n written 8-byte blocks of one row (R, G, B, info) to their cells: (R, G, B, 1) to the
// sums of the block's kind (kind[info & 15]) in `cell`, which moves on by a cell of
// AWB_CELL_SUM_KINDS sums after `left` blocks and then every fw blocks.
void awb_block_cells_add(const uint8_t* blocks, int32_t n, awb_cell_sum* cell, int32_t fw, int32_t left,
                         const uint8_t kind[16]);

#endif  // AWB_BLOCK_LEVELS_H
