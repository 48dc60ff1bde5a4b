// The AFO bank readers: one bank (a block row) into running totals, bank by bank from the host
// or a whole buffer at its stride.
#include <string.h>

#include "af_log.h"
#include "af_stats.h"
#include "af_stats_afo.h"

namespace {

constexpr int32_t kBlockBytes = 48;
constexpr int32_t kBlockBytesV3 = 32;
constexpr int32_t kAfoV3 = 3;
constexpr int32_t kFaceMode = 3;
// Rows past this cannot lie in any window (rectangles are 16-bit).
constexpr int64_t kRowMax = 65536;

// Running totals of records 1..blocks from `read`, then the blocks the set-up expects but the
// bank did not carry: they add nothing, so a window never takes a record no block of this bank
// wrote.
template <typename Read>
void fill_prefix(af_Stats_Data* s, int32_t blocks, Read read) {
    af_StatsPrefix* p = s->prefix;
    p[0] = af_StatsPrefix{};
    const bool fv = s->opt_active == 0;
    for (int32_t k = 0; k < blocks; ++k) {
        int64_t f[kFvCount];
        uint32_t c[kColCount];
        read(k, f, c);
        for (int32_t i = 0; i < kFvCount; ++i) p[k + 1].fv[i] = fv ? p[k].fv[i] + f[i] : 0;
        // Colour sums wrap as the hardware's 32-bit totals do.
        for (int32_t i = 0; i < kColCount; ++i) p[k + 1].col[i] = p[k].col[i] + c[i];
        s->blk_green[k] = c[kColG] >> s->geo.shift;
    }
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
    fill_prefix(s, blocks, [bank](int32_t k, int64_t f[kFvCount], uint32_t c[kColCount]) {
        af_AfoBlock b;
        memcpy(&b, bank + static_cast<size_t>(k) * kBlockBytes, sizeof b);
        f[kFvH0] = b.h0;
        f[kFvH1] = b.h1;
        f[kFvH2] = b.h2;
        f[kFvV] = b.v;
        f[kFvX1] = f[kFvX2] = 0;
        c[kColG] = b.g;
        c[kColR] = b.r;
        c[kColB] = b.b;
        c[kColSat] = b.sat;
    });
    mf_my_doBankAFO(s, bank_index);
    AF_LOGV("[doBankAFO] bankIdx %d bankSzB %d\n", bank_index, blocks * kBlockBytes);
}

void doBankAFO_v3(af_Stats_Data* s, const uint8_t* bank, int32_t bank_index, int32_t blocks) {
    const int32_t mode = s->geo.config.af_mode;
    if (mode != 0 && mode != 1) return;
    fill_prefix(s, blocks, [bank](int32_t k, int64_t f[kFvCount], uint32_t c[kColCount]) {
        af_AfoBlockV3 b;
        memcpy(&b, bank + static_cast<size_t>(k) * kBlockBytesV3, sizeof b);
        f[kFvH0] = b.h0;
        f[kFvH1] = b.h1;
        f[kFvH2] = b.h2;
        f[kFvV] = b.v;
        f[kFvX1] = b.x1;
        f[kFvX2] = b.x2;
        c[kColG] = static_cast<uint32_t>(b.g_x128) * 128u;
        c[kColR] = static_cast<uint32_t>(b.r_x64) * 64u;
        c[kColB] = static_cast<uint32_t>(b.b_x64) * 64u;
        c[kColSat] = b.sat;
    });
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
