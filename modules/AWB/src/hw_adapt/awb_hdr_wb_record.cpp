// The v7 platforms' HDR white-balance records: the compact record the estimate keeps expanded
// into the host's 100-word record, and the host's record with ratio and bit depth remapped from
// statistic units into the short exposure's.
#include <algorithm>
#include <cstring>

#include "hw_adapt/awb_hls_buffer.h"

namespace {

constexpr int32_t kCompactWords = 19;
constexpr int32_t kRecordWords = 100;
constexpr int32_t kRemapWords = 104;  // the record, the HDR ratio, the bit depth and two more words
constexpr int32_t kRatioWord = 100;
constexpr int32_t kDepthWord = 101;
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

void expand(awb_hw_adapt_ctx* ctx, void* in, int32_t in_size, void* out, bool v7_s) {
    if (ctx == nullptr || in == nullptr || out == nullptr || in_size > kCompactWords * 4) return;
    int32_t c[kCompactWords] = {};
    std::memcpy(c, in, sizeof(c));
    // Words 8 and 9 are the range of the record; an unset range becomes 1 in the caller's record too.
    for (int32_t w = 8; w <= 9; ++w) {
        if (c[w] == 0) c[w] = 1;
    }
    std::memcpy(in, c, sizeof(c));
    int32_t o[kRecordWords];
    std::memcpy(o, out, sizeof(o));
    if (v7_s) {
        expand_v7_s(c, o);
    } else {
        expand_v7_0(c, o);
    }
    std::memcpy(out, o, sizeof(o));
}

void remap(awb_hw_adapt_ctx* ctx, const void* in, int32_t in_size, void* out, const remap_words& w) {
    if (ctx == nullptr || in == nullptr || out == nullptr || in_size > kRemapWords * 4) return;
    int32_t i[kRemapWords];
    std::memcpy(i, in, sizeof(i));
    const int64_t u = i[kRatioWord];
    const int32_t d = std::clamp(i[kDepthWord] - kStatDepth, 0, kMaxDepthShift);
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
    int32_t o[kRecordWords];
    std::memcpy(o, i, sizeof(o));
    o[w.lo] = saturate(lo);
    o[w.lo + 1] = saturate(hi);
    for (int32_t j = 0; j < 3; ++j) o[w.slope + j] = saturate(slope[j]);
    std::memcpy(out, o, sizeof(o));
}

constexpr int32_t kCtrlExpand = 9;
constexpr int32_t kCtrlRemap = 11;

}  // namespace

void awb_stat_ctrl_v7_0(int32_t type, awb_hw_adapt_ctx* ctx, void* in, int32_t in_size, void* out, int32_t) {
    if (type == kCtrlExpand) expand(ctx, in, in_size, out, false);
    if (type == kCtrlRemap) remap(ctx, in, in_size, out, {"awb_stat_ctrl_v7_0", 20, 27});
}

void awb_stat_ctrl_v7_s(int32_t type, awb_hw_adapt_ctx* ctx, void* in, int32_t in_size, void* out, int32_t) {
    if (type == kCtrlExpand) expand(ctx, in, in_size, out, true);
    if (type == kCtrlRemap) remap(ctx, in, in_size, out, {"awb_stat_ctrl_v7_s", 14, 19});
}
