// The customer algorithm's statistics and hardware configuration: a raw AFO buffer unpacked into
// plain per-block records, and the first-generation configuration built from the customer's
// per-frame request. The window sums of the module's own flow are not touched.
#include <string.h>

#include "af_log.h"
#include "af_stats_afo.h"
#include "af_stats_config.h"
#include "af_stats_customer.h"
#include "af_stats_hw.h"

namespace {

// Unpacks a customer algorithm's raw AFO buffer into per-block records and keeps the
// first-generation hardware request in step with the module's own configuration state. Parsing
// stores the incoming geometry in the module, then walks the buffer bank by bank. On the
// configuration side, the init step fills the scaling, filter tables and threshold record that
// later rebuilds draw on, so it has to come before them. A rebuild goes through
// Stats_UpdateHwConfig on a temporary second-generation record, and the customer's own thresholds
// can then be laid over the result.
constexpr int32_t kAfoV3 = 3;
constexpr int32_t kBlockBytes = 48;
constexpr int32_t kBlockBytesV3 = 32;
constexpr int32_t kFilterFace = 3;
constexpr int32_t kMissingPointer = 7;

int32_t i32(uint32_t v) { return static_cast<int32_t>(v); }

// Both layouts put green before red and blue, but version 3 packs the colours as 16-bit values in
// bytes 0 to 7 ahead of the focus values, while the 48-byte layout has the focus values first and
// 32-bit colours from byte 16. Version 3 fills neither aux field, so both are set to 0 and no old
// content stays in a reused output.
void convert_block(const uint8_t* p, bool v3, af_CustomerAfoBlock* o) {
    if (v3) {
        o->h0 = i32(stats_U32At(p, 12));
        o->h1 = i32(stats_U32At(p, 16));
        o->h2 = i32(stats_U32At(p, 20));
        o->v = i32(stats_U32At(p, 8));
        o->r = stats_U16At(p, 2);
        o->g = stats_U16At(p, 0);
        o->b = stats_U16At(p, 4);
        o->aux_a = 0;
        o->sat = stats_U16At(p, 6);
        o->aux_b = 0;
        return;
    }
    o->h0 = i32(stats_U32At(p, 4));
    o->h1 = i32(stats_U32At(p, 8));
    o->h2 = i32(stats_U32At(p, 12));
    o->v = i32(stats_U32At(p, 0));
    o->r = i32(stats_U32At(p, 20));
    o->g = i32(stats_U32At(p, 16));
    o->b = i32(stats_U32At(p, 24));
    o->aux_a = stats_U16At(p, 28);
    o->sat = stats_U16At(p, 32);
    o->aux_b = stats_U16At(p, 30);
}

}  // namespace

void ParseCustomerAFO(af_Stats_Data* s, const af_CusStatsInput* in, af_CusStatsOutput* out, int64_t afo_size) {
    if (!s || !in || !out) return;
    // Without a size the buffer's end is unknown: nothing is read and nothing is written.
    if (afo_size <= 0) {
        AF_LOG("[ParseCustomerAFO] fail! no AFO buffer size (none set by the host, none configured): nothing read\n");
        return;
    }
    const af_AfoConfig& c = in->config;
    // The module takes over this geometry even when the buffer pointer turns out to be null
    // further down.
    s->geo.config = c;
    const bool v3 = s->afo_version == kAfoV3;
    const int32_t unit = v3 ? kBlockBytesV3 : kBlockBytes;
    // This size only serves to count the blocks in a bank; the reads below step by the layout's
    // own size. A configured 0 falls back to that size.
    const int32_t blk_bytes = c.afo_blk_sz_byte != 0 ? c.afo_blk_sz_byte : unit;
    // The product keeps its low 16 bits. For example, 128 blocks of 48 bytes give 6144, and
    // dividing by 48 again yields 128 blocks.
    const int32_t bank_bytes = static_cast<uint16_t>(static_cast<uint32_t>(c.blk_num_x) * static_cast<uint32_t>(blk_bytes));
    int32_t blocks = blk_bytes > 0 ? bank_bytes / blk_bytes : 0;
    const int32_t limit_x = Stats_GetMaxBlkSzX(s);
    if (blocks > limit_x) {
        AF_LOG("[mf_my_doBankAFO] INVALID data: s->bank_block_num %d > %d\n", blocks, limit_x);
        blocks = limit_x;
    }
    AF_LOG("ParseCustomerAFO: blkNumX %d blkNumY %d blkSzX %d blkSzY %d opt active %d, bank_size_byte %d, "
           "bank_block_size_byte %d\n",
           c.blk_num_x, c.blk_num_y, c.blk_sz_x, c.blk_sz_y, s->opt_active, bank_bytes, blk_bytes);
    out->blk_num_x = c.blk_num_x;
    out->blk_num_y = c.blk_num_y;
    s->geo.tot_num = static_cast<int32_t>(static_cast<int64_t>(c.blk_num_x) * c.blk_num_y);
    if (s->logstat > 0) {
        AF_LOG("[%s] afoBlkSzByte %d, bankSize %d, afoStride %d AFO ver %d \n", "ExtractCustomerFocusStat",
               c.afo_blk_sz_byte, bank_bytes, c.afo_stride, s->afo_version);
    }
    const uint8_t* base = static_cast<const uint8_t*>(in->afo.ptr);
    // The grid size and block total are already set by now, while the block records stay as the
    // caller passed them.
    if (!base || blocks <= 0 || c.blk_num_x <= 0) return;
    for (int64_t b = 0; b < c.blk_num_y; ++b) {
        const int64_t row = b * c.blk_num_x;
        // Rows only grow, so once one starts past the output's capacity no later one can fit.
        if (row >= AF_CUSTOMER_MAX_BLOCKS) break;
        // The stride counts blocks, not bytes: with a stride of 128 and 32-byte blocks, bank 2
        // starts at byte 8192. The 64-bit index keeps the product from overflowing 32 bits.
        const int64_t at = b * c.afo_stride * unit;
        // A bank before the buffer is never read; one past its end is skipped.
        if (at < 0 || at + static_cast<int64_t>(blocks) * unit > afo_size) {
            AF_LOG("[ParseCustomerAFO] bank %d at byte %lld beyond the buffer of %lld bytes: skipped\n",
                   static_cast<int32_t>(b), static_cast<long long>(at), static_cast<long long>(afo_size));
            continue;
        }
        for (int64_t k = 0; k < blocks && row + k < AF_CUSTOMER_MAX_BLOCKS; ++k) {
            convert_block(base + at + k * unit, v3, &out->blocks[row + k]);
        }
    }
}

// Replaces the threshold record pointer, so it has to run after Stats_InitHwConfig and before any
// configuration is built for the customer.
void Stats_InitCustomerHwConfig(af_Stats_Data* s, const af_V1HwConfigIn* in, const af_V1HwConfigOut* rec) {
    if (!s || !rec) return;
    (void)in;  // Stats_InitHwConfig has taken what the init input carries
    af_StatsHw& h = s->hw;
    // A copy of the built-in record: the calibration's apply modes write into the record in use.
    s->own_hwthres = kStatsBuiltinHwThres;
    h.hwthres = &s->own_hwthres;
    const af_V1HwRequest& q = rec->body.request;
    h.scale[0] = q.coord_w;
    h.scale[1] = q.coord_h;
    h.scale[2] = q.image_w;
    h.scale[3] = q.image_h;
    // The request's table order differs from the module's: entries 0, 1, 2 and 3 go to T0, T2, T4
    // and T1. T3 and T5 always come from the built-in tables.
    memcpy(h.tables[0], q.filter[0], sizeof h.tables[0]);
    memcpy(h.tables[2], q.filter[1], sizeof h.tables[2]);
    memcpy(h.tables[4], q.filter[2], sizeof h.tables[4]);
    memcpy(h.tables[1], q.filter[3], sizeof h.tables[1]);
    memcpy(h.tables[3], kStatsTableT3, sizeof kStatsTableT3);
    memcpy(h.tables[5], kStatsTableT5, sizeof kStatsTableT5);
}

void updateHwConfig_Customer(af_Stats_Data* s, int32_t iso, const int32_t region[5], int32_t sgg_slot,
                             af_V1HwConfigOut* rec, int32_t region_copy[5]) {
    if (!s || !region || !rec) return;
    af_V1HwRequest& q = rec->body.request;
    // The second-generation configuration holds the same fields: build it there, then place them.
    af_HwConfig r{};
    // The temporary record starts zeroed, so the two grid settings must be carried over for the
    // rebuild to see them. Its apply flag also starts at 0, which is what makes the check after
    // the call work.
    r.wide_grid = q.wide_grid;
    r.grid_mode = q.grid_mode;
    const af_Rect area = {region[0], region[1], region[2], region[3]};
    // No copy target is passed because the region here has four words; the five-word copy is made
    // at the end.
    Stats_UpdateHwConfig(s, iso, &area, sgg_slot, &r, nullptr);
    if (r.apply == 0) return;  // a zero-area region keeps the record
    q.blk_num_x = r.blk_num_x;
    q.blk_num_y = r.blk_num_y;
    q.blk_sz_x = r.blk_sz_x;
    q.blk_sz_y = r.blk_sz_y;
    memcpy(q.region, r.region, sizeof q.region);
    q.region_word = region[4];
    q.ctrl_332 = r.ctrl_332;
    q.ctrl_340 = r.ctrl_340;
    q.ctrl_336 = r.ctrl_336;
    memcpy(q.filter, r.filter, sizeof q.filter);
    q.th[0] = r.th_h0;
    q.th[1] = r.th_h1;
    q.th[2] = r.th_h2;
    q.th[3] = r.th_v;
    memcpy(q.sgg, r.sgg, sizeof q.sgg);
    q.apply = 1;
    if (s->hw.filter_type == kFilterFace && region_copy) {
        memcpy(region_copy, q.region, sizeof q.region);
        region_copy[4] = q.region_word;
    }
}

// Touches only the fields it names: thresholds 1 and 2 and the apply flag keep what an earlier
// rebuild left. A missing module returns 0 like success, and only a missing request or record
// returns 7.
int32_t updateCustomerHwConfig(af_Stats_Data* s, const af_CusHwConfig* c, af_V1HwConfigOut* rec) {
    if (!s) return 0;
    if (!c || !rec) {
        AF_LOG("hw input is null pointer");
        return kMissingPointer;
    }
    af_V1HwRequest& q = rec->body.request;
    q.coord_w = s->hw.scale[0];
    q.coord_h = s->hw.scale[1];
    q.th[0] = c->th_h0;
    q.th[3] = c->th_v;
    q.sat_threshold = c->sat_g;
    q.word_468 = c->sat_b;
    q.word_472 = c->sat_r;
    q.frame_number = c->config_frame;
    AF_LOG("[updateCustomerHwConfig] Config change %d , Num %d ", q.apply, c->config_frame);
    AF_LOG("[TH_H0]%d [TH_H1]%d [TH_V]%d, ", q.th[0], q.th[1], q.th[3]);
    AF_LOG("[G_SAT]%d [B_SAT]%d [R_SAT]%d \n", q.sat_threshold, q.word_468, q.word_472);
    return 0;
}

int32_t Stats_GetHwThreshold(af_Stats_Data* s, int32_t iso, int32_t kind) { return s ? getHW_TH(s, iso, kind) : 0; }
