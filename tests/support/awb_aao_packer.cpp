/*
 * Turns known per-block values into the byte layouts of several statistic formats. The packers
 * start from a zero-filled buffer, so unwritten fields read as zero, and place values through
 * little-endian writers that do no bounds checking. The 32-byte single-exposure formats share one
 * routine that differs only in field widths and code position, while the pitched formats share a
 * sizing helper and step through rows by pitch. Block counts and pitches are not checked, so
 * callers must pass consistent ones.
 */
#include "awb_aao_packer.h"

#include <algorithm>
#include <cstring>

namespace awb_aao {
namespace {

// Shifting a 32-bit value by 32 is undefined in C++, hence the separate case for full-width
// fields.
uint32_t bits(uint32_t v, int n) { return n >= 32 ? v : v & ((1u << n) - 1u); }

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Averages of avg_bits and 10-bit counts in words 0..2, sums of sum_bits in words 3..5, the code
// in the top nibble of word code_word.
void pack_32_into(const std::vector<Block>& blocks, int avg_bits, int sum_bits, int code_word,
                  std::vector<uint8_t>* into) {
    std::vector<uint8_t>& out = *into;
    // assign both resizes and clears, so a reused vector keeps no bits from the previous frame,
    // and its storage is reallocated only when the capacity is too small.
    out.assign(blocks.size() * 32, 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        for (int ch = 0; ch < 3; ++ch) {
            // The count always starts at bit 22, so an 18-bit average leaves bits 18 to 21 zero
            // and a 22-bit one fills the word exactly.
            put32(out, i * 32 + 4 * ch, bits(b.avg[ch], avg_bits) | bits(b.count[ch], 10) << 22);
            put32(out, i * 32 + 12 + 4 * ch, bits(b.sum[ch], sum_bits));
        }
        const size_t at = i * 32 + 4 * code_word;
        uint32_t w;
        std::memcpy(&w, &out[at], 4);
        // The word may already hold the third sum, so the code is ORed in above it; this needs
        // sum_bits of at most 28 when code_word is 3 to 5.
        put32(out, at, w | bits(b.code, 4) << 28);
    }
}

std::vector<uint8_t> pack_32(const std::vector<Block>& blocks, int avg_bits, int sum_bits, int code_word) {
    std::vector<uint8_t> out;
    pack_32_into(blocks, avg_bits, sum_bits, code_word, &out);
    return out;
}

}  // namespace

std::vector<uint8_t> pack_v7_0_single(const std::vector<Block>& blocks) { return pack_32(blocks, 18, 28, 5); }
void pack_v7_0_single(const std::vector<Block>& blocks, std::vector<uint8_t>* into) {
    pack_32_into(blocks, 18, 28, 5, into);
}
// A 30-bit sum leaves only two spare bits, too few for the code, so it goes in word 6, which is
// otherwise zero.
std::vector<uint8_t> pack_v7_s_single(const std::vector<Block>& blocks) { return pack_32(blocks, 22, 30, 6); }

std::vector<uint8_t> pack_v7_0_multi(const std::vector<MultiBlock>& blocks) {
    std::vector<uint8_t> out(blocks.size() * 32, 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const MultiBlock& b = blocks[i];
        const size_t at = i * 32;
        // Each exposure takes three words, with coverage in the upper half of its first and the
        // code at bit 16 of its third; the last 8 bytes of the block stay zero.
        put32(out, at + 0, bits(b.le_avg[0], 12) | bits(b.le_coverage, 12) << 16);
        put32(out, at + 4, bits(b.le_avg[1], 12));
        put32(out, at + 8, bits(b.le_avg[2], 12) | bits(b.le_code, 4) << 16);
        put32(out, at + 12, bits(b.se_avg[0], 12) | bits(b.se_coverage, 12) << 16);
        put32(out, at + 16, bits(b.se_avg[1], 12));
        put32(out, at + 20, bits(b.se_avg[2], 12) | bits(b.se_code, 4) << 16);
    }
    return out;
}

std::vector<uint8_t> pack_v7_s_multi(const std::vector<MultiBlock>& blocks) {
    std::vector<uint8_t> out(blocks.size() * 32, 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const MultiBlock& b = blocks[i];
        const size_t at = i * 32;
        // The 16-bit fields need no explicit mask because put16 keeps only the low two bytes.
        put16(out, at + 0, b.le_avg[0]);
        put16(out, at + 2, b.le_coverage);
        put16(out, at + 4, b.le_avg[1]);
        put16(out, at + 6, b.se_coverage);
        put16(out, at + 8, b.le_avg[2]);
        out[at + 10] = static_cast<uint8_t>(bits(b.le_code, 4));
        out[at + 11] = static_cast<uint8_t>(bits(b.se_code, 4));
        for (int ch = 0; ch < 3; ++ch) put32(out, at + 12 + 4 * ch, bits(b.se_avg[ch], 22));
    }
    return out;
}

std::vector<uint8_t> pack_v4_6_packed(const std::vector<Block>& blocks) {
    std::vector<uint8_t> out(blocks.size() * 8, 0);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        for (int ch = 0; ch < 3; ++ch) put16(out, i * 8 + 2 * ch, bits(b.avg[ch], 12) << 4);
        // Code 3 with level 5 gives 0x5300, stored as bytes 00 53.
        put16(out, i * 8 + 6, bits(b.code, 4) << 8 | bits(b.level, 4) << 12);
    }
    return out;
}

int32_t row_bytes_v6_0(int32_t x) { return 16 * x; }
int32_t row_bytes_v5_0(int32_t x) { return 20 * x; }
int32_t row_bytes_v4_6_split(int32_t x) { return 780 + 2 * x; }

namespace {

// The rows, padded to the size the parser requires of n blocks (twice the bytes per block given).
std::vector<uint8_t> pitched(int32_t y, int32_t pitch, int32_t row, size_t n, size_t per_block_x2) {
    // The last row needs only its own bytes, not a full pitch. The per-block size is doubled so
    // that 8.5 bytes can be passed as the integer 17: 10800 blocks need at least 91800 bytes. y
    // must be at least 1.
    return std::vector<uint8_t>(std::max(static_cast<size_t>((y - 1) * pitch + row), n * per_block_x2 / 2), 0);
}

}  // namespace

std::vector<uint8_t> pack_v6_0(const std::vector<Block>& blocks, int32_t x, int32_t y, int32_t pitch) {
    std::vector<uint8_t> out = pitched(y, pitch, row_bytes_v6_0(x), blocks.size(), 48);
    for (int32_t r = 0; r < y; ++r) {
        for (int32_t c = 0; c < x; ++c) {
            const Block& b = blocks[r * x + c];
            const size_t at = static_cast<size_t>(r) * pitch + 16 * c;
            for (int ch = 0; ch < 3; ++ch) put32(out, at + 4 * ch, b.sum[ch]);
            // The three counts fill bits 0 to 26 and bit 27 stays zero below the code.
            put32(out, at + 12,
                  bits(b.count[0], 9) | bits(b.count[1], 9) << 9 | bits(b.count[2], 9) << 18 | bits(b.code, 4) << 28);
        }
    }
    return out;
}

std::vector<uint8_t> pack_v5_0(const std::vector<Block>& blocks, int32_t x, int32_t y, int32_t pitch) {
    std::vector<uint8_t> out = pitched(y, pitch, row_bytes_v5_0(x), blocks.size(), 46);
    for (int32_t r = 0; r < y; ++r) {
        for (int32_t c = 0; c < x; ++c) {
            const Block& b = blocks[r * x + c];
            const size_t avg_at = static_cast<size_t>(r) * pitch + 8 * c;
            for (int ch = 0; ch < 3; ++ch) put16(out, avg_at + 2 * ch, b.avg[ch]);
            out[avg_at + 6] = static_cast<uint8_t>(bits(b.code, 4));
            // The sums start after all x average records of 8 bytes, so this offset depends on the
            // row's width, not on the pitch.
            const size_t sum_at = static_cast<size_t>(r) * pitch + 8 * x + 12 * c;
            for (int ch = 0; ch < 3; ++ch) put32(out, sum_at + 4 * ch, bits(b.sum[ch], 23) | bits(b.count[ch], 9) << 23);
        }
    }
    return out;
}

std::vector<uint8_t> pack_v4_6_split(const std::vector<Block>& blocks, int32_t x, int32_t y, int32_t pitch) {
    std::vector<uint8_t> out = pitched(y, pitch, row_bytes_v4_6_split(x), blocks.size(), 17);
    for (int32_t r = 0; r < y; ++r) {
        for (int32_t c = 0; c < x; ++c) {
            const Block& b = blocks[r * x + c];
            const size_t at = static_cast<size_t>(r) * pitch;
            uint32_t low = 0;
            for (int ch = 0; ch < 3; ++ch) {
                // Rounding to the nearest multiple of 16 keeps the remainder within -8 to 7. An
                // average of 24 gives high 2 and remainder -8, while 23 gives 1 and 7. From 4088
                // up, high would reach 256 and wrap to 0 in its byte.
                const uint32_t high = (b.avg[ch] + 8) / 16;
                out[at + 4 * c + ch] = static_cast<uint8_t>(high);
                // The unsigned subtraction may wrap, and masking then leaves the remainder's
                // two's-complement nibble: -8 is stored as 8.
                low |= bits(b.avg[ch] - 16 * high, 4) << (4 * ch);
            }
            out[at + 4 * c + 3] = static_cast<uint8_t>(bits(b.code, 4) | bits(b.level, 4) << 4);
            // The nibble words start at a fixed 780 bytes into the row, so x can be at most 195
            // before the 4-byte records run into them.
            put16(out, at + 780 + 2 * c, low);
        }
    }
    return out;
}

}  // namespace awb_aao
