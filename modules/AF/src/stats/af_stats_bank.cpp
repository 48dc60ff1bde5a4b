// The AFO bank readers: one bank (a block row) into running totals, bank by bank from the host
// or a whole buffer at its stride.
#include <stddef.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "af_log.h"
#include "af_stats_afo.h"
#include "af_stats_setup.h"

namespace {

constexpr int32_t kBlockBytes = 48;
constexpr int32_t kBlockBytesV3 = 32;
constexpr int32_t kAfoV3 = 3;
constexpr int32_t kFaceMode = 3;
// Rows past this cannot lie in any window (rectangles are 16-bit).
constexpr int64_t kRowMax = 65536;

// The two block formats' fields, each read where it lies in the host's buffer (a field at a time:
// a whole-block copy becomes wide stores that the narrow reads then wait on).
struct Block48 {
    static constexpr size_t kBytes = kBlockBytes;
    static uint32_t h0(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlock, h0)); }
    static uint32_t h1(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlock, h1)); }
    static uint32_t h2(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlock, h2)); }
    static uint32_t v(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlock, v)); }
    static uint32_t x1(const uint8_t*) { return 0; }
    static uint32_t x2(const uint8_t*) { return 0; }
    static uint32_t g(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlock, g)); }
    static uint32_t r(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlock, r)); }
    static uint32_t bl(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlock, b)); }
    static uint32_t sat(const uint8_t* b) { return stats_U16At(b, offsetof(af_AfoBlock, sat)); }
#if defined(__SSE2__)
    // The four FVs as 32-bit lanes H0, H1, H2, V (the record's order); V comes first in the block.
    static __m128i fv4(const uint8_t* b) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + offsetof(af_AfoBlock, v)));
        return _mm_shuffle_epi32(x, _MM_SHUFFLE(0, 3, 2, 1));
    }
    static __m128i x12(const uint8_t*) { return _mm_setzero_si128(); }
    // G, R, B and the saturated count: the 16 bytes from G end with the two auxiliary counts,
    // whose place the saturated count takes.
    static __m128i col(const uint8_t* b) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + offsetof(af_AfoBlock, g)));
        return _mm_insert_epi16(_mm_insert_epi16(x, static_cast<int>(sat(b)), 6), 0, 7);
    }
#endif
};

// Version 3 carries the colour sums in units of 128 (green) and 64 (red, blue).
struct BlockV3 {
    static constexpr size_t kBytes = kBlockBytesV3;
    static uint32_t h0(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlockV3, h0)); }
    static uint32_t h1(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlockV3, h1)); }
    static uint32_t h2(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlockV3, h2)); }
    static uint32_t v(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlockV3, v)); }
    static uint32_t x1(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlockV3, x1)); }
    static uint32_t x2(const uint8_t* b) { return stats_U32At(b, offsetof(af_AfoBlockV3, x2)); }
    static uint32_t g(const uint8_t* b) { return stats_U16At(b, offsetof(af_AfoBlockV3, g_x128)) * 128u; }
    static uint32_t r(const uint8_t* b) { return stats_U16At(b, offsetof(af_AfoBlockV3, r_x64)) * 64u; }
    static uint32_t bl(const uint8_t* b) { return stats_U16At(b, offsetof(af_AfoBlockV3, b_x64)) * 64u; }
    static uint32_t sat(const uint8_t* b) { return stats_U16At(b, offsetof(af_AfoBlockV3, sat)); }
#if defined(__SSE2__)
    static __m128i fv4(const uint8_t* b) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + offsetof(af_AfoBlockV3, v)));
        return _mm_shuffle_epi32(x, _MM_SHUFFLE(0, 3, 2, 1));
    }
    // X1 and X2 in the two low lanes.
    static __m128i x12(const uint8_t* b) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + offsetof(af_AfoBlockV3, x1)));
    }
    // The four 16-bit colour words times 128, 64, 64 and 1, exact in 32 bits: the low and high
    // halves of the 16-bit products, interleaved.
    static __m128i col(const uint8_t* b) {
        const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + offsetof(af_AfoBlockV3, g_x128)));
        const __m128i k = _mm_set_epi16(0, 0, 0, 0, 1, 64, 64, 128);
        return _mm_unpacklo_epi16(_mm_mullo_epi16(c, k), _mm_mulhi_epu16(c, k));
    }
#endif
};

#if defined(__SSE2__)
// Running totals of records 1..blocks of the bank in registers, written out record by record:
// the FVs widened to 64 bits two lanes at a time, the colours 32-bit lanes that wrap as the
// hardware's totals do. Without the FV work (the optimisation flag) the FV totals stay 0.
template <typename Block, bool kFv>
void prefix_records(af_StatsPrefix* p, uint32_t* green, uint32_t shift, const uint8_t* bank, int32_t blocks) {
    const __m128i zero = _mm_setzero_si128();
    __m128i h01 = zero, h23 = zero, x12 = zero, col = zero;
    for (int32_t k = 0; k < blocks; ++k) {
        const uint8_t* q = bank + static_cast<size_t>(k) * Block::kBytes;
        __m128i* o = reinterpret_cast<__m128i*>(&p[k + 1]);
        if (kFv) {
            const __m128i f = Block::fv4(q);
            h01 = _mm_add_epi64(h01, _mm_unpacklo_epi32(f, zero));
            h23 = _mm_add_epi64(h23, _mm_unpackhi_epi32(f, zero));
            x12 = _mm_add_epi64(x12, _mm_unpacklo_epi32(Block::x12(q), zero));
        }
        const __m128i c = Block::col(q);
        col = _mm_add_epi32(col, c);
        _mm_storeu_si128(o, h01);
        _mm_storeu_si128(o + 1, h23);
        _mm_storeu_si128(o + 2, x12);
        _mm_storeu_si128(o + 3, col);
        green[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(c)) >> shift;
    }
}
static_assert(offsetof(af_StatsPrefix, fv) == 0 && kFvH0 == 0 && kFvV == 3 && kFvX1 == 4 &&
                  offsetof(af_StatsPrefix, col) == 48 && kColG == 0 && kColSat == 3 && sizeof(af_StatsPrefix) == 64,
              "a prefix record is four 16-byte lanes: H0 H1, H2 V, X1 X2, G R B saturated");
#else
// Running totals of records 1..blocks of the bank in locals, written out record by record. Without
// the FV work (the optimisation flag) the FV totals stay 0.
template <typename Block, bool kFv>
void prefix_records(af_StatsPrefix* p, uint32_t* green, uint32_t shift, const uint8_t* bank, int32_t blocks) {
    // Colour sums wrap as the hardware's 32-bit totals do.
    uint32_t g = 0, r = 0, b = 0, sat = 0;
    int64_t h0 = 0, h1 = 0, h2 = 0, v = 0, x1 = 0, x2 = 0;
    for (int32_t k = 0; k < blocks; ++k) {
        const uint8_t* q = bank + static_cast<size_t>(k) * Block::kBytes;
        if (kFv) {
            h0 += Block::h0(q);
            h1 += Block::h1(q);
            h2 += Block::h2(q);
            v += Block::v(q);
            x1 += Block::x1(q);
            x2 += Block::x2(q);
        }
        const uint32_t gk = Block::g(q);
        g += gk;
        r += Block::r(q);
        b += Block::bl(q);
        sat += Block::sat(q);
        af_StatsPrefix& o = p[k + 1];
        o.fv[kFvH0] = h0;
        o.fv[kFvH1] = h1;
        o.fv[kFvH2] = h2;
        o.fv[kFvV] = v;
        o.fv[kFvX1] = x1;
        o.fv[kFvX2] = x2;
        o.col[kColG] = g;
        o.col[kColR] = r;
        o.col[kColB] = b;
        o.col[kColSat] = sat;
        green[k] = gk >> shift;
    }
}
#endif

// Records 1..blocks of the bank, then the blocks the set-up expects but the bank did not carry:
// they add nothing, so a window never takes a record no block of this bank wrote.
template <typename Block>
void fill_prefix(af_Stats_Data* s, const uint8_t* bank, int32_t blocks) {
    af_StatsPrefix* p = s->prefix;
    const uint32_t shift = static_cast<uint32_t>(s->geo.shift);
    p[0] = af_StatsPrefix{};
    if (s->opt_active == 0) prefix_records<Block, true>(p, s->blk_green, shift, bank, blocks);
    else prefix_records<Block, false>(p, s->blk_green, shift, bank, blocks);
    for (int32_t k = blocks; k < s->geo.bank_block_num; ++k) {
        p[k + 1] = p[k];
        s->blk_green[k] = 0;
    }
}

int32_t stride_unit(const af_Stats_Data* s) { return s->afo_version == kAfoV3 ? kBlockBytesV3 : kBlockBytes; }

void read_bank(af_Stats_Data* s, const uint8_t* bank, int32_t bank_index, int32_t blocks) {
    if (s->afo_version == kAfoV3) doBankAFO_v3(s, bank, bank_index, blocks);
    else doBankAFO(s, bank, bank_index, blocks);
}

void frame_end_dump(const af_Stats_Data* s, const char* line) {
    if (s->logstat <= 0) return;
    AF_LOG(line, s->device, s->frame_number);
    if (s->frame_number % s->logstat == 0) stats_PrintDump(s);
}

void face_fv_summary(const af_Stats_Data* s) {
    const int64_t w = s->stat_gain;
    auto hi = [](int64_t v) { return static_cast<int32_t>(static_cast<uint64_t>(v) >> 32); };
    auto lo = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    const int64_t(*f)[2] = s->fdlm_fv;
    int64_t c[4];
    for (int32_t i = 0; i < 4; ++i) c[i] = f[i][0] + w * f[i][1];
    AF_LOG("[FDAF][FaceFV] %d H0:%d %d V0:%d %d H1:%d %d V1:%d %d H2:%d %d V2:%d %d H3:%d %d V3:%d %d fd:%d %d fdext:%d "
           "%d lm:%d %d lmext:%d %d\n",
           s->stat_gain, hi(f[0][0]), lo(f[0][0]), hi(f[0][1]), lo(f[0][1]), hi(f[1][0]), lo(f[1][0]), hi(f[1][1]),
           lo(f[1][1]), hi(f[2][0]), lo(f[2][0]), hi(f[2][1]), lo(f[2][1]), hi(f[3][0]), lo(f[3][0]), hi(f[3][1]),
           lo(f[3][1]), hi(c[0]), lo(c[0]), hi(c[1]), lo(c[1]), hi(c[2]), lo(c[2]), hi(c[3]), lo(c[3]));
}

}  // namespace

int32_t stats_BlockBytes(const af_Stats_Data* s) {
    if (s->geo.config.afo_blk_sz_byte != 0) return s->geo.config.afo_blk_sz_byte;
    return s->afo_version == kAfoV3 ? kBlockBytesV3 : kBlockBytes;
}

void doBankAFO(af_Stats_Data* s, const uint8_t* bank, int32_t bank_index, int32_t blocks) {
    const int32_t mode = s->geo.config.af_mode;
    if (mode == 0) AF_LOG("[AF][Err] af mode H is not suport on this version.\n");
    if (mode == 2) AF_LOG("[AF][Err] af mode L is not suport on this version.\n");
    // A refused bank adds nothing: the records of an earlier bank belong to other rows.
    if (mode != 1) return;
    fill_prefix<Block48>(s, bank, blocks);
    mf_my_doBankAFO(s, bank_index);
    AF_LOGV("[doBankAFO] bankIdx %d bankSzB %d\n", bank_index, blocks * kBlockBytes);
}

void doBankAFO_v3(af_Stats_Data* s, const uint8_t* bank, int32_t bank_index, int32_t blocks) {
    const int32_t mode = s->geo.config.af_mode;
    if (mode != 0 && mode != 1) return;
    fill_prefix<BlockV3>(s, bank, blocks);
    mf_my_doBankAFO(s, bank_index);
    AF_LOGV("[doBankAFO] bankIdx %d bankSzB %d\n", bank_index, blocks * kBlockBytesV3);
}

void Stats_HandleBankAFO(af_Stats_Data* s, const void* bank, int32_t size, uint32_t bank_index, uint32_t bank_bytes) {
    if (!s) return;
    const int32_t blk = stats_BlockBytes(s);
    int32_t blocks = blk > 0 ? static_cast<uint16_t>(bank_bytes) / blk : 0;
    if (blocks > s->limit_x) blocks = s->limit_x;
    if (blocks > s->geo.bank_block_num) blocks = s->geo.bank_block_num;
    s->geo.bank_index = static_cast<int32_t>(bank_index);
    if (s->afo_version == kAfoV3) {
        AF_LOG("[AF][Err] AF_DO_BANK_AFO is not support on this version, use AF_DO_FULL_AFO instead.");
        return;
    }
    if (!bank) return;
    // The reader steps 48 bytes a block: the bank must hold that many. An item of no stated size
    // covers no bank.
    if (static_cast<int64_t>(blocks) * kBlockBytes > size || size <= 0) {
        AF_LOG("[doBankAFO] bank %u of %d blocks needs %d bytes, item has %d: skipped\n", bank_index, blocks,
               blocks * kBlockBytes, size);
        return;
    }
    doBankAFO(s, static_cast<const uint8_t*>(bank), static_cast<int32_t>(bank_index), blocks);
    if (static_cast<int64_t>(bank_index) == static_cast<int64_t>(s->geo.config.blk_num_y) - 1) {
        frame_end_dump(s, "[AF_ALGO] level 1, (Dev_%d) F%d afc_setupAFO-doBankAFO end\n");
    }
}

void doFullAFO(af_Stats_Data* s, const void* buffer, int32_t size) {
    if (!s || !buffer) return;
    const af_AfoConfig& c = s->geo.config;
    // Without a stated size no bank is known to lie in the host's buffer.
    if (size <= 0) {
        AF_LOG("[doFullAFO] no buffer size (%d): nothing read\n", size);
        return;
    }
    if (s->logstat != 0) {
        AF_LOG("[doFullAFO] afoVer %d, afoBlkSzByte %d, bankSize %d, afoStride %d\n", s->afo_version,
               c.afo_blk_sz_byte, s->geo.bank_bytes, c.afo_stride);
    }
    const uint8_t* base = static_cast<const uint8_t*>(buffer);
    const int64_t unit = stride_unit(s);
    const int32_t blocks = s->geo.bank_block_num;
    const bool face_log = s->logstat == 2 && s->mode == kFaceMode;
    const int64_t banks = c.blk_num_y < kRowMax ? c.blk_num_y : kRowMax;
    for (int64_t b = 0; b < banks; ++b) {
        const int64_t at = b * c.afo_stride * unit;
        if (at < 0 || at + blocks * unit > size) {
            AF_LOG("[doFullAFO] bank %d at byte %lld beyond the buffer of %d bytes: skipped\n", static_cast<int32_t>(b),
                   static_cast<long long>(at), size);
            continue;
        }
        if (face_log) AF_LOG("[FDAF][FaceFV][%d]", static_cast<int32_t>(b));
        read_bank(s, base + at, static_cast<int32_t>(b), blocks);
        if (face_log) AF_LOG("\n");
    }
    frame_end_dump(s, "[AF_ALGO] level 1, (Dev_%d) F%d afc_setupAFO-doAllAFO end\n");
    if (face_log) face_fv_summary(s);
}
