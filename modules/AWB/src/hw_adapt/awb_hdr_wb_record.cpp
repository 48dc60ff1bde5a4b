// The v7 platforms' HDR white-balance records: the compact record the estimate keeps expanded
// into the host's 100-word record, and the host's record with ratio and bit depth remapped from
// statistic units into the short exposure's.
#include <algorithm>
#include <cstring>

#include "hw_adapt/awb_hls_buffer.h"

namespace {

constexpr int32_t kCompactWords = 19;
constexpr int32_t kRecordWords = 100;
constexpr int32_t kStatDepth = 12;
// A bit depth beyond 30 bits of statistic would leave no room in 64 bits for the * 100 below.
constexpr int32_t kMaxDepthShift = 18;

struct remap_words {
    const char* name;
    int32_t lo;     // the range words of the input, then of the output
    int32_t slope;  // first of the three slope words of the output
};

int32_t saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void expand_v7_0(int32_t* c, int32_t* o) {
    for (int32_t i = 0; i < 5; ++i) o[i] = c[i];
    for (int32_t i = 0; i < 3; ++i) {
        o[5 + i] = c[2 + i];
        for (int32_t k = 0; k < 4; ++k) o[8 + 3 * k + i] = c[5 + i];
        o[33 + i] = o[36 + i] = c[16 + i];
    }
    o[20] = c[8];
    o[21] = c[9];
    o[22] = o[23] = 4194302;
    for (int32_t i = 0; i < 9; ++i) o[24 + i] = c[10 + i];
}

void expand_v7_s(int32_t* c, int32_t* o) {
    for (int32_t i = 0; i < 5; ++i) o[i] = c[i];
    for (int32_t i = 0; i < 3; ++i) {
        o[5 + i] = c[2 + i];
        o[8 + i] = o[11 + i] = c[5 + i];
    }
    for (int32_t i = 0; i < 11; ++i) o[14 + i] = c[8 + i];
}

void expand(awb_hw_adapt_ctx* ctx, awb_hdr_wb_compact& compact, awb_hdr_wb_record& out, bool v7_s) {
    static_assert(sizeof(awb_hdr_wb_compact) == kCompactWords * 4, "the compact record's words");
    static_assert(sizeof(awb_hdr_wb_record) == kRecordWords * 4, "the record's words");
    if (ctx == nullptr) return;
    int32_t c[kCompactWords];
    std::memcpy(c, &compact, sizeof(c));
    // Words 8 and 9 are the range of the record; an unset range becomes 1 in the caller's record too.
    for (int32_t w = 8; w <= 9; ++w) {
        if (c[w] == 0) c[w] = 1;
    }
    std::memcpy(&compact, c, sizeof(c));
    if (v7_s) {
        expand_v7_s(c, out.word);
    } else {
        expand_v7_0(c, out.word);
    }
}

void remap(awb_hw_adapt_ctx* ctx, const awb_hdr_wb_remap_input& in, awb_hdr_wb_record& out, const remap_words& w) {
    if (ctx == nullptr) return;
    const int32_t* i = in.record.word;
    const int64_t u = in.hdr_ratio;
    // The host's depth is any int32: the shift is formed in 64 bits before its clamp.
    const int32_t d = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(in.bit_depth) - kStatDepth, 0, kMaxDepthShift));
    if (u < 101 || u > (int64_t{100} << d)) {
        hw_adapt_err(ctx, "[%s] e_hw_adaptor_ctrl_ai_remap_hdr_wb_output: incorrect hdr ratio %d!\n", w.name,
                     static_cast<int32_t>(u));
    }
    const int64_t scale = int64_t{1} << d;
    const int64_t lo = u == 0 ? 0 : i[w.lo] * scale * 100 / u;
    const int64_t hi = u == 0 ? 0 : i[w.lo + 1] * scale * 100 / u;
    int64_t slope[3] = {};
    if (hi != lo) {
        const int64_t q = 4194304 / (hi - lo);
        for (int32_t j = 0; j < 3; ++j) {
            const int64_t diff = static_cast<int64_t>(i[8 + j]) - i[2 + j];
            const int64_t mag = (q * (diff < 0 ? -diff : diff)) >> 10;
            slope[j] = diff < 0 ? -mag : mag;
        }
    }
    awb_hdr_wb_record o = in.record;
    o.word[w.lo] = saturate(lo);
    o.word[w.lo + 1] = saturate(hi);
    for (int32_t j = 0; j < 3; ++j) o.word[w.slope + j] = saturate(slope[j]);
    out = o;
}

}  // namespace

void awb_hdr_wb_expand_v7_0(awb_hw_adapt_ctx* ctx, awb_hdr_wb_compact& compact, awb_hdr_wb_record& out) {
    expand(ctx, compact, out, false);
}

void awb_hdr_wb_expand_v7_s(awb_hw_adapt_ctx* ctx, awb_hdr_wb_compact& compact, awb_hdr_wb_record& out) {
    expand(ctx, compact, out, true);
}

void awb_hdr_wb_remap_v7_0(awb_hw_adapt_ctx* ctx, const awb_hdr_wb_remap_input& in, awb_hdr_wb_record& out) {
    remap(ctx, in, out, {"awb_stat_ctrl_v7_0", 20, 27});
}

void awb_hdr_wb_remap_v7_s(awb_hw_adapt_ctx* ctx, const awb_hdr_wb_remap_input& in, awb_hdr_wb_record& out) {
    remap(ctx, in, out, {"awb_stat_ctrl_v7_s", 14, 19});
}
