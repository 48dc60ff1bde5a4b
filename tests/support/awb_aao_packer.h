// AAO statistics as each ISP generation writes them, packed from per-block values, so that a
// test can hand the white-balance library a statistic whose every block it knows. Values are
// masked to their field widths; the caller chooses values that fit.
#pragma once

#include <cstdint>
#include <vector>

namespace awb_aao {

// One block of a single-exposure statistic, in the format's own units.
struct Block {
    uint32_t avg[3];    // R, G, B averages
    uint32_t sum[3];    // R, G, B sums
    uint32_t count[3];  // R, G, B pixel counts
    uint32_t code;      // light-source code, 4 bits
    uint32_t level;     // coverage level (v4_6 formats), 4 bits
};

// One block of a multi-exposure statistic.
struct MultiBlock {
    uint32_t le_avg[3];
    uint32_t le_coverage;
    uint32_t le_code;
    uint32_t se_avg[3];
    uint32_t se_coverage;
    uint32_t se_code;
};

// Row-major formats of 32 bytes per block. v6_s writes the v7_0 single-exposure format.
std::vector<uint8_t> pack_v7_0_single(const std::vector<Block>& blocks);
// The same into `into`, whose storage a loop of frames reuses.
void pack_v7_0_single(const std::vector<Block>& blocks, std::vector<uint8_t>* into);
std::vector<uint8_t> pack_v7_0_multi(const std::vector<MultiBlock>& blocks);
std::vector<uint8_t> pack_v7_s_single(const std::vector<Block>& blocks);
std::vector<uint8_t> pack_v7_s_multi(const std::vector<MultiBlock>& blocks);
// v4_6 packed (platform id 1), 8 bytes per block: 12-bit averages.
std::vector<uint8_t> pack_v4_6_packed(const std::vector<Block>& blocks);

// Pitched formats: x blocks a row, y rows, each row starting pitch bytes after the last
// (pitch at least the row's bytes). The buffer holds (y - 1) * pitch + row bytes, and at least the
// size the parser requires of the blocks' count N (24 N, 23 N, 8.5 N), zero-padded.
// v6_0: sums, 9-bit counts and the code.
std::vector<uint8_t> pack_v6_0(const std::vector<Block>& blocks, int32_t x, int32_t y, int32_t pitch);
// v5_0: averages and code, then 23-bit sums with 9-bit counts.
std::vector<uint8_t> pack_v5_0(const std::vector<Block>& blocks, int32_t x, int32_t y, int32_t pitch);
// v4_6 split rows (platform id 2): each 12-bit average (at most 4087) as a high byte and a
// signed low nibble, high = (v + 8) / 16.
std::vector<uint8_t> pack_v4_6_split(const std::vector<Block>& blocks, int32_t x, int32_t y, int32_t pitch);
// Bytes of one row of the pitched formats.
int32_t row_bytes_v6_0(int32_t x);
int32_t row_bytes_v5_0(int32_t x);
int32_t row_bytes_v4_6_split(int32_t x);

}  // namespace awb_aao
