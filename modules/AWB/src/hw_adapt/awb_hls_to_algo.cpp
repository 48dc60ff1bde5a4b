// HLS to the algorithm statistic, common to every platform: per block the average or the
// pre-gained sum, the HDR knee stretch (vgamma), the per-illuminant calibration and the software
// light-source classification, packed into 8-byte blocks.
#include <algorithm>
#include <cstring>

#include "hw_adapt/awb_block_levels.h"
#include "hw_adapt/awb_hls_buffer.h"
#include "toolbox/awb_toolbox.h"
#include "toolbox/awb_wrap.h"

namespace {

constexpr const char kFn[] = "do_pars_hls_to_algo";
constexpr const char kSingle[] = "hls_to_alg_single_cali";
constexpr const char kMulti[] = "hls_to_alg_multi_cali";

constexpr uint32_t kMax12 = 4095;
constexpr int64_t kQ24 = int64_t{1} << 24;
constexpr int64_t kMaxFactor = int64_t{1} << 48;

// One output block.
struct algo_block {
    uint16_t r;
    uint16_t g;
    uint16_t b;
    uint16_t info;  // light-source code in bits 0..3, coverage level in bits 4..7
};
static_assert(sizeof(algo_block) == 8, "the algorithm statistic has 8 bytes per block");

struct rgb {
    uint64_t v[3];
};

// Read-only view of one image of the HLS buffer.
struct image {
    const uint8_t* base;
    uint32_t u32(int32_t plane, int32_t i) const {
        uint32_t v;
        std::memcpy(&v, base + kHlsPlaneOffset[plane] + 4 * static_cast<size_t>(i), 4);
        return v;
    }
    uint32_t u16(int32_t plane, int32_t i) const {
        uint16_t v;
        std::memcpy(&v, base + kHlsPlaneOffset[plane] + 2 * static_cast<size_t>(i), 2);
        return v;
    }
    uint32_t code(int32_t i) const { return base[kHlsPlaneOffset[kHlsCodePlane] + i] & 0xFu; }
    uint32_t coverage(int32_t i) const { return u16(kHlsCoveragePlane, i); }
    rgb avg(int32_t i) const { return {{u32(0, i), u32(1, i), u32(2, i)}}; }
    // The coverage of blocks [i, i + n) as 32-bit words, in `tmp` (n at most kHlsRunBlocks).
    const uint32_t* coverage_run(int32_t i, int32_t n, uint32_t* tmp) const {
        for (int32_t k = 0; k < n; ++k) tmp[k] = coverage(i + k);
        return tmp;
    }
    // The levels of channel ch of blocks [i, i + n) from the sum and count planes.
    void levels(int32_t ch, int32_t i, int32_t n, uint32_t* out) const {
        awb_block_levels_u16(base + kHlsPlaneOffset[kHlsSumPlane + ch] + 4 * static_cast<size_t>(i),
                             base + kHlsPlaneOffset[kHlsCountPlane + ch] + 2 * static_cast<size_t>(i), n, out);
    }
};

// The same reads from a parser's run, whose values are the ones the planes would hold.
struct run_image {
    const uint32_t (*value)[kHlsRunBlocks];
    int32_t first;
    uint32_t u32(int32_t plane, int32_t i) const { return value[plane][i - first]; }
    uint32_t u16(int32_t plane, int32_t i) const { return value[plane][i - first]; }
    uint32_t code(int32_t i) const { return value[kHlsCodePlane][i - first] & 0xFu; }
    uint32_t coverage(int32_t i) const { return u16(kHlsCoveragePlane, i); }
    rgb avg(int32_t i) const { return {{u32(0, i), u32(1, i), u32(2, i)}}; }
    void levels(int32_t ch, int32_t i, int32_t n, uint32_t* out) const {
        awb_block_levels(&value[kHlsSumPlane + ch][i - first], &value[kHlsCountPlane + ch][i - first], n, out);
    }
    const uint32_t* coverage_run(int32_t i, int32_t, uint32_t*) const { return &value[kHlsCoveragePlane][i - first]; }
};

// What every block of one conversion shares.
struct conv {
    awb_box_set boxes;
    const awb_box_axes* axes;  // the boxes and rotation as tables, when valid
    int32_t rot_a;
    int32_t rot_b;
    int32_t level_shift;  // k + 1
    bool threshold_on;
    int64_t threshold;
    uint64_t rnd;
    int32_t shift;
    uint64_t mask;
    bool vgamma;
    int32_t tp;
    int32_t ct;
    int32_t limit;
    bool calibrate;
    int64_t factor[2][3];  // Q24, sets A and B
    uint32_t mask_a;
    uint32_t mask_b;
};

int32_t as_int(uint64_t v) { return static_cast<int32_t>(std::min<uint64_t>(v, INT32_MAX)); }

bool hardware_code(uint32_t s) { return s >= 12 && s <= 14; }

__attribute__((always_inline)) inline int32_t classify(const conv& c, const rgb& x) {
    if (c.axes->valid != 0) return awb_box_axes_classify_rgb(c.axes, as_int(x.v[0]), as_int(x.v[1]), as_int(x.v[2]));
    return awb_classify_rgb_box(as_int(x.v[0]), as_int(x.v[1]), as_int(x.v[2]), &c.boxes, c.rot_a, c.rot_b);
}

uint16_t out_channel(const conv& c, uint64_t v) {
    return static_cast<uint16_t>(std::min<uint64_t>(kMax12, (v + c.rnd) >> c.shift));
}

// Inlined into each of its callers: a call per block cost a tenth of the conversion.
__attribute__((always_inline)) inline void put(algo_block* out, int32_t i, const conv& c, const rgb& x, bool masked,
                                               uint32_t s, uint32_t n) {
    algo_block b;
    b.r = out_channel(c, masked ? x.v[0] & c.mask : x.v[0]);
    b.g = out_channel(c, masked ? x.v[1] & c.mask : x.v[1]);
    b.b = out_channel(c, masked ? x.v[2] & c.mask : x.v[2]);
    const uint32_t level = std::min<uint32_t>(15, n >> c.level_shift);
    b.info = static_cast<uint16_t>((s & 0xFu) | level << 4);
    std::memcpy(static_cast<uint8_t*>(static_cast<void*>(out)) + 8 * static_cast<size_t>(i), &b, sizeof(b));
}

// The largest statistic value at an HDR ratio (100 = 1x).
int32_t awb_hdr_bit_mask(int32_t ratio) {
    constexpr int32_t kRatio[] = {100, 200, 400, 800, 1600, 3200, 6400};
    constexpr int32_t kMask[] = {4095, 8191, 16383, 32767, 65535, 131071, 262143};
    for (int32_t i = 0; i < 7; ++i) {
        if (ratio <= kRatio[i]) return kMask[i];
    }
    return 4095;
}

// The knee stretch: a block brighter than the knee TP is lifted along the line from TP to
// (CT, 4095), all channels by the same factor; 1 when it was.
int32_t awb_vgamma(int32_t tp, int32_t ct, int32_t limit, rgb* x) {
    if (static_cast<uint32_t>(tp) - 1u >= static_cast<uint32_t>(ct)) return 0;
    const int64_t knee = std::min(tp, 4095);
    const uint64_t m = std::max({x->v[0], x->v[1], x->v[2]});
    // A knee below 0 (the host's tone point) would let a black block through to a division by 0.
    if (m == 0 || static_cast<int64_t>(m) <= knee || static_cast<int64_t>(m) > limit) return 0;
    const int32_t v = awb_interp_clamped(static_cast<int32_t>(m), static_cast<int32_t>(knee), ct,
                                         static_cast<int32_t>(knee), 4095);
    const uint64_t f = (static_cast<uint64_t>(static_cast<uint32_t>(v)) << 12) / m;
    for (uint64_t& ch : x->v) ch = (ch * f + 2048) >> 12;
    return 1;
}

uint64_t scale_q24(uint64_t v, int64_t factor) {
    return static_cast<uint64_t>(std::max<int64_t>(0, (static_cast<int64_t>(v) * factor + (kQ24 >> 1)) >> 24));
}

// Scales by set A when the code is in mask A, else by set B when in mask B; 1 when scaled.
bool calibrate(const conv& c, rgb* x, uint32_t s) {
    int32_t set = -1;
    if ((c.mask_a >> s) & 1u) {
        set = 0;
    } else if ((c.mask_b >> s) & 1u) {
        set = 1;
    }
    for (uint64_t& ch : x->v) ch = std::min<uint64_t>(ch, kMax12);
    if (set < 0) return false;
    for (int32_t ch = 0; ch < 3; ++ch) x->v[ch] = scale_q24(x->v[ch], c.factor[set][ch]);
    return true;
}

void awb_calib_block(const conv& c, rgb* x, uint32_t* s) {
    if (calibrate(c, x, *s) && *s != 14) *s = static_cast<uint32_t>(classify(c, *x));
}

bool threshold_passed(const conv& c, uint32_t n) { return c.threshold_on && c.threshold < n; }

// Sum / count per channel, 0 for a zero count. A sum is at most 2^32 - 1 (a plane word, or
// clamped there after the pre-gain), so the 32-bit division gives the same quotient as a 64-bit
// one at a fraction of its cost.
template <class Image>
rgb sum_over_count(const Image& im, int32_t i, const uint64_t sum[3]) {
    rgb x;
    for (int32_t ch = 0; ch < 3; ++ch) {
        const uint32_t n = im.u16(kHlsCountPlane + ch, i);
        x.v[ch] = n == 0 ? 0 : static_cast<uint32_t>(sum[ch]) / n;
    }
    return x;
}

// Every block as the hardware averaged and classified it: what the loop below does for a
// single-exposure statistic without a count threshold or knee, as one branch-free pass (without
// the high-bit mode a channel is its low 12 bits, which the compiler can vectorise).
template <bool HighBit, class Image>
void hardware_averages_of(const conv& c, const Image& im, algo_block* out, int32_t begin, int32_t end) {
    auto channel = [&](int32_t plane, int32_t i) {
        const uint32_t v = im.u32(plane, i);
        if constexpr (HighBit) {
            // 18 bits rounded down by 6: below 2^32 before the shift.
            return static_cast<uint16_t>(std::min<uint32_t>(kMax12, ((v & 262143u) + 32u) >> 6));
        } else {
            return static_cast<uint16_t>(v & kMax12);
        }
    };
    for (int32_t i = begin; i < end; ++i) {
        const uint32_t level = std::min<uint32_t>(15, im.coverage(i) >> c.level_shift);
        algo_block b;
        b.r = channel(kHlsAvgPlane, i);
        b.g = channel(kHlsAvgPlane + 1, i);
        b.b = channel(kHlsAvgPlane + 2, i);
        b.info = static_cast<uint16_t>(im.code(i) | level << 4);
        std::memcpy(static_cast<uint8_t*>(static_cast<void*>(out)) + 8 * static_cast<size_t>(i), &b, sizeof(b));
    }
}

template <class Image>
void hardware_averages(const conv& c, const Image& im, algo_block* out, int32_t begin, int32_t end) {
    if (c.shift != 0) {
        hardware_averages_of<true>(c, im, out, begin, end);
    } else {
        hardware_averages_of<false>(c, im, out, begin, end);
    }
}

// The conversion a frame takes, chosen once before its blocks.
enum class pass_kind : uint8_t {
    none,       // refused: nothing converted
    hardware,   // every block as the hardware averaged and classified it
    plain,      // single calibration, single exposure without knee or calibration
    full,       // single calibration, any other case
    multi_cali  // the multi-calibration conversion
};

// The cells a conversion gathers (see awb_cell_sums).
struct cell_gather {
    awb_cell_sums* sums;  // null: not gathered
    int32_t pw;
    int32_t ph;
    int32_t fw;
    int32_t fh;
    int32_t width;
};

// The kind of a block by its code: light classes 0..7, error blocks, the other codes.
constexpr uint8_t kCellKind[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, AWB_CELL_SUM_ERROR, 8};

// Adds the written blocks [first, first + n) to their cells, a row's part at a time; blocks
// outside the cells are left.
void add_cells(const cell_gather& g, const uint8_t* out, int32_t first, int32_t n) {
    const int32_t width = g.width;
    const int32_t fw = g.fw;
    const int32_t fh = g.fh;
    const int32_t rows = g.ph * fh;
    const int32_t cols = g.pw * fw;
    int32_t row = first / width;
    int32_t col = first % width;
    for (int32_t k = 0; k < n;) {
        const int32_t in_row = std::min(n - k, width - col);
        if (row < rows && col < cols) {
            const int32_t end = std::min(col + in_row, cols);
            awb_block_cells_add(out + 8 * static_cast<size_t>(first + k), end - col, g.sums->cell[row / fh][col / fw], fw,
                                fw - col % fw, kCellKind);
        }
        k += in_row;
        col = 0;
        ++row;
    }
}

// What every block of a conversion shares.
struct blocks_pass {
    pass_kind kind;
    conv c;
    algo_block* le;
    algo_block* se;
    bool multi;  // a multi-exposure statistic (single calibration)
    uint32_t hdr_flag;
    uint64_t inv;  // 100 / HDR ratio, Q24
    bool pregain_sums;
    const int32_t* pregain;
    uint64_t sum_mask;  // multi calibration with a knee
    const uint8_t* hls;
    int32_t blocks;
    int32_t grid_x;
    int32_t grid_y;
    cell_gather cells;  // on when this pass gathers the frame statistic's cells
};

// The blocks of a single-calibration conversion. Plain: a single exposure without knee or
// calibration, the usual case, whose per-block tests of those the compiler then leaves out.
template <bool Plain, class Image>
void convert_blocks(const blocks_pass& p, const Image& im, const Image& se_im, int32_t begin, int32_t end) {
    const conv& c = p.c;
    const bool multi = !Plain && p.multi;
    const bool vgamma = !Plain && c.vgamma;
    const bool calibrating = !Plain && c.calibrate;
    for (int32_t i = begin; i < end; ++i) {
        uint32_t s = im.code(i);
        const uint32_t n = im.coverage(i);
        if (multi) {
            rgb x = se_im.avg(i);
            if (p.hdr_flag != 0) {
                for (uint64_t& ch : x.v) ch = (ch * p.inv + (uint64_t{1} << 23)) >> 24;
            }
            put(p.se, i, c, x, true, se_im.code(i), se_im.coverage(i));
        } else if (threshold_passed(c, n)) {
            if (!vgamma && hardware_code(s)) {
                put(p.le, i, c, im.avg(i), false, s, n);
                continue;
            }
            // The pre-gained sums stay local: the HLS buffer may be the host's and be converted again.
            uint64_t sum[3];
            for (int32_t ch = 0; ch < 3; ++ch) {
                sum[ch] = im.u32(kHlsSumPlane + ch, i);
                if (p.pregain_sums) {
                    const int64_t g = (static_cast<int64_t>(sum[ch]) * p.pregain[ch] + 256) >> 9;
                    sum[ch] = static_cast<uint64_t>(std::clamp<int64_t>(g, 0, UINT32_MAX));
                }
            }
            rgb x = sum_over_count(im, i, sum);
            if (vgamma) awb_vgamma(c.tp, c.ct, c.limit, &x);
            s = static_cast<uint32_t>(classify(c, x));
            if (calibrating) calibrate(c, &x, s);
            put(p.le, i, c, x, false, s, n);
            continue;
        }
        rgb x = im.avg(i);
        if (vgamma && awb_vgamma(c.tp, c.ct, c.limit, &x) == 1) s = static_cast<uint32_t>(classify(c, x));
        put(p.le, i, c, x, true, s, n);
    }
}

// Blocks the plain conversion takes at a time: their levels first, several at a time, then each
// block classified and put.
constexpr int32_t kLevelRun = kHlsRunBlocks;

// The levels of blocks [i, i + n) (n at most kLevelRun), per channel; with pre-gains on the sums.
template <class Image>
void levels_of(const blocks_pass& p, const Image& im, int32_t i, int32_t n, uint32_t (*level)[kLevelRun]) {
    for (int32_t ch = 0; ch < 3; ++ch) {
        if (!p.pregain_sums) {
            im.levels(ch, i, n, level[ch]);
            continue;
        }
        uint32_t sum[kLevelRun];
        uint32_t count[kLevelRun];
        for (int32_t k = 0; k < n; ++k) {
            const int64_t g = (static_cast<int64_t>(im.u32(kHlsSumPlane + ch, i + k)) * p.pregain[ch] + 256) >> 9;
            sum[k] = static_cast<uint32_t>(std::clamp<int64_t>(g, 0, UINT32_MAX));
            count[k] = im.u16(kHlsCountPlane + ch, i + k);
        }
        awb_block_levels(sum, count, n, level[ch]);
    }
}

// The plain conversion without the high-bit mode, the usual case, in 32-bit values: a channel
// of a classified block is only ever used as min(sum / count, 4095) (the log table clamps its
// index there and the 12-bit output saturates there), so the quotient is kept as that level and
// the block's output channels are its levels. The other blocks are put as the loop above puts
// them. Boxes and rotation are local copies, which the output stores cannot alias.
template <bool Tables, class Image>
void convert_plain_levels(const blocks_pass& p, const Image& im, int32_t begin, int32_t end) {
    const conv& c = p.c;
    const awb_box_set boxes = c.boxes;
    const int32_t rot_a = c.rot_a;
    const int32_t rot_b = c.rot_b;
    const int32_t level_shift = c.level_shift;
    uint8_t* out = static_cast<uint8_t*>(static_cast<void*>(p.le));
    for (int32_t first = begin; first < end; first += kLevelRun) {
        const int32_t n = std::min(kLevelRun, end - first);
        uint32_t level[3][kLevelRun];
        levels_of(p, im, first, n, level);
        if constexpr (Tables) {
            // Every block's record as a classified block's, then the others put as the loop above
            // puts them.
            uint32_t classes[kLevelRun];
            awb_block_classes(c.axes, level[0], level[1], level[2], n, classes);
            uint32_t cover_words[kLevelRun];
            const uint32_t* cover = im.coverage_run(first, n, cover_words);
            awb_block_records(level[0], level[1], level[2], classes, cover, level_shift, n,
                              out + 8 * static_cast<size_t>(first));
            for (int32_t k = 0; k < n; ++k) {
                const int32_t i = first + k;
                const uint32_t s = im.code(i);
                if (!threshold_passed(c, cover[k]) || hardware_code(s)) {
                    put(p.le, i, c, im.avg(i), !threshold_passed(c, cover[k]), s, cover[k]);
                }
            }
            if (p.cells.sums != nullptr) add_cells(p.cells, out, first, n);
            continue;
        }
        for (int32_t k = 0; k < n; ++k) {
            const int32_t i = first + k;
            const uint32_t s = im.code(i);
            const uint32_t cover = im.coverage(i);
            if (!threshold_passed(c, cover) || hardware_code(s)) {
                put(p.le, i, c, im.avg(i), !threshold_passed(c, cover), s, cover);
                continue;
            }
            const int32_t r = static_cast<int32_t>(level[0][k]);
            const int32_t g = static_cast<int32_t>(level[1][k]);
            const int32_t bl = static_cast<int32_t>(level[2][k]);
            const int32_t cls = awb_classify_rgb_box(r, g, bl, &boxes, rot_a, rot_b);
            algo_block b;
            b.r = static_cast<uint16_t>(r);
            b.g = static_cast<uint16_t>(g);
            b.b = static_cast<uint16_t>(bl);
            b.info = static_cast<uint16_t>((static_cast<uint32_t>(cls) & 0xFu) |
                                           std::min<uint32_t>(15, cover >> level_shift) << 4);
            std::memcpy(out + 8 * static_cast<size_t>(i), &b, sizeof(b));
        }
        if (p.cells.sums != nullptr) add_cells(p.cells, out, first, n);
    }
}

// The parts of the conversion set-up both variants share.
conv setup(awb_hw_adapt_ctx* ctx) {
    const awb_stat_layout& lay = ctx->layout;
    const awb_stat_config& cfg = ctx->config;
    conv c = {};
    for (int32_t n = 0; n < 8; ++n) {
        // The layout keeps y lower before y upper; the boxes the other way round.
        c.boxes.box[n] = {lay.word[kLayoutXUpper + n], lay.word[kLayoutXLower + n], lay.word[kLayoutYUpper + n],
                          lay.word[kLayoutYLower + n]};
    }
    c.rot_b = lay.word[kLayoutRotB];
    c.rot_a = lay.word[kLayoutRotA];
    awb_box_axes_build(&ctx->box_axes, &c.boxes, c.rot_a, c.rot_b);
    c.axes = &ctx->box_axes;
    c.level_shift = std::clamp(lay.word[kLayoutCoverageShift], -1, 30) + 1;
    c.threshold_on = cfg.count_threshold_enable != 0;
    // Three configuration words: their product wraps in 64 bits, as the rules' products do.
    c.threshold = cfg.count_threshold < 0
                      ? -1
                      : awb_wrap::asr64(awb_wrap::wmul64(static_cast<int64_t>(cfg.count_threshold) *
                                                             lay.word[kLayoutBlockW],
                                                         lay.word[kLayoutBlockH]),
                                        8);
    c.mask_a = static_cast<uint32_t>(cfg.mask_a) >> 16;
    c.mask_b = static_cast<uint32_t>(cfg.mask_b) & 0xFFFFu;
    return c;
}

// The Q24 calibration factors: gain over pre-gain, rounded; a zero pre-gain would divide by zero
// and gives unity.
void calib_factors(const awb_hw_adapt_ctx* ctx, conv* c) {
    const awb_stat_config& cfg = ctx->config;
    const int32_t* gains[2] = {cfg.cal_gain_a, cfg.cal_gain_b};
    for (int32_t ch = 0; ch < 3; ++ch) {
        const int64_t pre = cfg.pregain[ch];
        if (pre == 0) {
            hw_adapt_err(ctx, "[%d][%s] Err: pre-gain %d is 0, calibration gain 1x\n", ctx->sensor, kFn, ch);
        }
        for (int32_t set = 0; set < 2; ++set) {
            // Bounded so that a 12-bit value times the factor stays in 64 bits (tuning is outside input).
            const int64_t f = pre == 0 ? kQ24 : (gains[set][ch] * kQ24 + pre / 2) / pre;
            c->factor[set][ch] = std::clamp(f, -kMaxFactor, kMaxFactor);
        }
    }
}

void high_bit(conv* c, bool on) {
    c->rnd = on ? 32 : 0;
    c->shift = on ? 6 : 0;
    c->mask = on ? 262143 : kMax12;
}

void vgamma_params(awb_hw_adapt_ctx* ctx, conv* c, int32_t ratio) {
    const int32_t ct0 = awb_hdr_bit_mask(ratio);
    c->ct = std::min(ct0, ctx->hls_req.vgamma_ct);
    c->limit = ct0 - ct0 / 32;
    c->tp = ctx->hls_req.vgamma_tp;
}

struct header {
    uint32_t hdr_flag;
    int32_t hdr_mode;
    int32_t ratio;
};

header read_header(const uint8_t* hls) {
    uint16_t ratio;
    std::memcpy(&ratio, hls + kHlsHdrRatio, 2);
    return {hls[kHlsHdrFlag], hls[kHlsHdrMode], ratio};
}

// The HLS buffer the request names must hold the images the result flags announce.
bool hls_present(awb_hw_adapt_ctx* ctx, const char* name, bool multi) {
    const awb_hls_request& req = ctx->hls_req;
    const int32_t need = multi ? kHlsMultiSize : kHlsSingleSize;
    if (req.hls != nullptr && req.size[1] >= need) return true;
    hw_adapt_err(ctx, "[%s] Error, invalid hls buffer %p size %d need %d\n", name, req.hls, req.size[1], need);
    return false;
}

bool grid_fits(awb_hw_adapt_ctx* ctx, const char* name, awb_grid* grid) {
    if (awb_layout_grid(ctx->layout, grid)) return true;
    hw_adapt_err(ctx, "[%s] Error, invalid block grid %d x %d of %d blocks\n", name, grid->x, grid->y, grid->n);
    return false;
}

// Checks and sets up a single-calibration conversion; kind none when refused.
blocks_pass prepare_single_cali(awb_hw_adapt_ctx* ctx) {
    blocks_pass p = {};
    p.kind = pass_kind::none;
    const awb_hls_request& req = ctx->hls_req;
    const awb_algo_stat_desc& desc = ctx->algo_desc;
    const awb_stat_config& cfg = ctx->config;
    if ((desc.flags & 8) == 0) {
        hw_adapt_err(ctx, "[%s] Error, invalid parsing request %d\n", kSingle, desc.flags);
        return p;
    }
    const int32_t rf = req.result_flags;
    if ((rf & 3) == 0) {
        hw_adapt_err(ctx, "[%s] Error, invalid hls result buffer %d\n", kSingle, rf);
        return p;
    }
    const bool multi = (rf & 1) == 0;
    algo_block* le = static_cast<algo_block*>(desc.le);
    algo_block* se = static_cast<algo_block*>(desc.se);
    if (le == nullptr || (multi && se == nullptr)) {
        hw_adapt_err(ctx, "[%s] Error, Null algo opt buffer! multiexp:%d, le(%p) se(%p)\n", kSingle, multi ? 1 : 0,
                     desc.le, desc.se);
        return p;
    }
    awb_grid grid = {};
    if (!hls_present(ctx, kSingle, multi) || !grid_fits(ctx, kSingle, &grid)) return p;
    const uint8_t* hls = static_cast<const uint8_t*>(req.hls);
    const header h = read_header(hls);
    conv c = setup(ctx);
    high_bit(&c, req.high_bit == 1 && !multi);
    const uint64_t inv = h.ratio == 0 ? 0 : (uint64_t{100} << 24) / static_cast<uint32_t>(h.ratio);
    if (h.hdr_flag != 0 && inv == 0) {
        hw_adapt_err(ctx, "[%s] Error, hdr ratio should not be 0! hdr_ratio(%d) hdr_inv_ratio(%d)\n", kSingle, h.ratio,
                     0);
    }
    c.vgamma = h.hdr_mode != 0 && !multi && (cfg.vgamma_enable == 1 || req.vgamma_debug_enable != 0);
    if (c.vgamma) {
        vgamma_params(ctx, &c, h.ratio);
        hw_adapt_log(ctx, req.log_gate, "[%s] hdr mode = %d, hdr ratio = %d, vgamma CT = %d, vgamma TP = %d\n", kSingle,
                     h.hdr_mode, h.ratio, c.ct, c.tp);
    }
    hw_adapt_log(ctx, req.log_gate, "[%s] multiexp:%d hdr_mode:%d vgamma_en:%d dbg_vgamma_en:%d\n", kSingle,
                 multi ? 1 : 0, h.hdr_mode, cfg.vgamma_enable, req.vgamma_debug_enable);
    c.calibrate = req.sw_3ill != 0 && (cfg.num_3ill == 2 || cfg.num_3ill == 3) && req.calibration == 1;
    if (c.calibrate) calib_factors(ctx, &c);
    const bool pregain_sums = (cfg.apply_pregain & 0xFF) != 0;

    if (!multi && !c.threshold_on && !c.vgamma) {
        p.kind = pass_kind::hardware;
    } else if (!multi && !c.vgamma && !c.calibrate) {
        p.kind = pass_kind::plain;
    } else {
        p.kind = pass_kind::full;
    }
    p.c = c;
    p.le = le;
    p.se = se;
    p.multi = multi;
    p.hdr_flag = h.hdr_flag;
    p.inv = inv;
    p.pregain_sums = pregain_sums;
    p.pregain = cfg.pregain;
    p.hls = hls;
    p.blocks = grid.x * grid.y;
    p.grid_x = grid.x;
    p.grid_y = grid.y;
    return p;
}

// Checks and sets up a multi-calibration conversion; kind none when refused.
blocks_pass prepare_multi_cali(awb_hw_adapt_ctx* ctx) {
    blocks_pass p = {};
    p.kind = pass_kind::none;
    const awb_hls_request& req = ctx->hls_req;
    const awb_algo_stat_desc& desc = ctx->algo_desc;
    const awb_stat_config& cfg = ctx->config;
    if ((desc.flags & 8) == 0) {
        hw_adapt_err(ctx, "[%s] Error, invalid parsing request %d\n", kMulti, desc.flags);
        return p;
    }
    if ((req.result_flags & 3) == 0) {
        hw_adapt_err(ctx, "[%s] Error, invalid hls result buffer %d\n", kMulti, req.result_flags);
        return p;
    }
    algo_block* le = static_cast<algo_block*>(desc.le);
    if (le == nullptr) {
        hw_adapt_err(ctx, "[%s] Error, Null algo opt buffer! le(%p)\n", kMulti, desc.le);
        return p;
    }
    awb_grid grid = {};
    if (!hls_present(ctx, kMulti, false) || !grid_fits(ctx, kMulti, &grid)) return p;
    const uint8_t* hls = static_cast<const uint8_t*>(req.hls);
    const header h = read_header(hls);
    conv c = setup(ctx);
    const bool hb = req.high_bit == 1;
    high_bit(&c, hb);
    const uint64_t sum_mask = hb ? 268435455 : 4194303;
    hw_adapt_log(ctx, req.log_gate, "[%s] hdr_mode:%d vgamma_en:%d dbg_vgamma_en:%d\n", kMulti, h.hdr_mode,
                 cfg.vgamma_enable, req.vgamma_debug_enable);
    c.vgamma = (h.hdr_mode != 0 && cfg.vgamma_enable == 1) || (cfg.vgamma_enable == 0 && req.vgamma_debug_enable != 0);
    if (c.vgamma) {
        vgamma_params(ctx, &c, h.ratio);
        hw_adapt_log(ctx, req.log_gate, "[%s] hdr ratio = %d, vgamma CT = %d, vgamma TP = %d\n", kMulti, h.ratio, c.ct,
                     c.tp);
    }
    calib_factors(ctx, &c);
    p.kind = pass_kind::multi_cali;
    p.c = c;
    p.le = le;
    p.sum_mask = sum_mask;
    p.hls = hls;
    p.blocks = grid.x * grid.y;
    p.grid_x = grid.x;
    p.grid_y = grid.y;
    return p;
}

template <class Image>
void convert_multi_cali(const blocks_pass& p, const Image& im, int32_t begin, int32_t end) {
    const conv& c = p.c;
    algo_block* le = p.le;
    const uint64_t sum_mask = p.sum_mask;
    for (int32_t i = begin; i < end; ++i) {
        uint32_t s = im.code(i);
        const uint32_t n = im.coverage(i);
        const bool passed = threshold_passed(c, n);
        rgb x;
        uint64_t sum[3];
        for (int32_t ch = 0; ch < 3; ++ch) sum[ch] = im.u32(kHlsSumPlane + ch, i);
        if (!c.vgamma) {
            if (passed && !hardware_code(s)) {
                x = sum_over_count(im, i, sum);
                s = static_cast<uint32_t>(classify(c, x));
            } else {
                x = im.avg(i);
                for (uint64_t& ch : x.v) ch &= c.mask;
            }
        } else if (passed) {
            for (uint64_t& ch : sum) ch &= sum_mask;
            x = sum_over_count(im, i, sum);
            awb_vgamma(c.tp, c.ct, c.limit, &x);
            s = static_cast<uint32_t>(classify(c, x));
        } else {
            x = im.avg(i);
            for (uint64_t& ch : x.v) ch &= c.mask;
            if (awb_vgamma(c.tp, c.ct, c.limit, &x) == 1 && !hardware_code(s)) s = static_cast<uint32_t>(classify(c, x));
        }
        awb_calib_block(c, &x, &s);
        put(le, i, c, x, false, s, n);
    }
}

// A few rows' first blocks, for reading a conversion in the log.
void closing_log(awb_hw_adapt_ctx* ctx) {
    const awb_hls_request& req = ctx->hls_req;
    const int32_t gate = req.log_gate;
    if (gate == 0) return;
    hw_adapt_log(ctx, gate, "[%s][sw_3ill:%d][hw_3ill:%d][num_3ill:%d][hls_result:%d] r_avg, g_avg, b_avg, lightsrc:\n",
                 kFn, req.sw_3ill, ctx->config.hw_3ill, ctx->config.num_3ill, req.result_flags & 2);
    const uint8_t* le = static_cast<const uint8_t*>(ctx->algo_desc.le);
    const uint8_t* se = static_cast<const uint8_t*>(ctx->algo_desc.se);
    if (le == nullptr) {
        hw_adapt_log(ctx, gate, "[%s] Error, NULL pointer le[%p]\n", kFn, ctx->algo_desc.le);
        return;
    }
    awb_grid grid = {};
    if (!awb_layout_grid(ctx->layout, &grid)) return;
    // At least one row a step, so that small grids end too.
    const int32_t step = std::max(1, grid.y / 3 - 1);
    const bool with_se = (req.result_flags & 1) == 0 && (req.result_flags & 2) != 0 && se != nullptr;
    for (int32_t row = 0; row < grid.y; row += step) {
        const int32_t i = row * grid.x;
        algo_block b;
        std::memcpy(&b, le + 8 * static_cast<size_t>(i), sizeof(b));
        if (!with_se) {
            hw_adapt_log(ctx, gate, "[%s] le[%d]:%d %d %d %d\n", kFn, i, b.r, b.g, b.b, b.info & 0xF);
            continue;
        }
        algo_block e;
        std::memcpy(&e, se + 8 * static_cast<size_t>(i), sizeof(e));
        hw_adapt_log(ctx, gate, "[%s] le[%d]:%d %d %d %d, se[%d]:%d %d %d %d\n", kFn, i, b.r, b.g, b.b, b.info & 0xF, i,
                     e.r, e.g, e.b, e.info & 0xF);
    }
}

// The plain pass in levels gathers the cells, when the context names where and they lie on the
// grid; any other conversion leaves them invalid.
void begin_cells(awb_hw_adapt_ctx* ctx, blocks_pass* p) {
    p->cells = {};
    awb_cell_sums* sums = ctx->cells.sums;
    if (sums == nullptr) return;
    sums->valid = 0;
    const int32_t* g = ctx->cells.grid;
    const bool levels = p->kind == pass_kind::plain && p->c.shift == 0;
    const bool fits = g[0] >= 1 && g[0] <= AWB_CELL_SUM_COLS && g[1] >= 1 && g[1] <= AWB_CELL_SUM_ROWS && g[2] >= 1 &&
                      g[3] >= 1 && static_cast<int64_t>(g[0]) * g[2] <= p->grid_x &&
                      static_cast<int64_t>(g[1]) * g[3] <= p->grid_y;
    if (!levels || !fits) return;
    std::memset(sums->cell, 0, sizeof(sums->cell[0]) * static_cast<size_t>(g[1]));
    sums->grid[0] = g[0];
    sums->grid[1] = g[1];
    sums->grid[2] = g[2];
    sums->grid[3] = g[3];
    sums->grid[4] = p->grid_x;
    sums->grid[5] = p->grid_y;
    sums->stat = p->le;
    p->cells = {sums, g[0], g[1], g[2], g[3], p->grid_x};
}

// Every block converted: the cells gathered are the statistic's.
void end_cells(const blocks_pass& p) {
    if (p.cells.sums != nullptr) p.cells.sums->valid = 1;
}

// Checks and sets up the conversion the request and configuration name.
blocks_pass prepare(awb_hw_adapt_ctx* ctx) {
    const awb_hls_request& req = ctx->hls_req;
    const awb_stat_config& cfg = ctx->config;
    if (ctx->algo_desc.le == nullptr) hw_adapt_err(ctx, "[%d][%s] null statistic buffer!!\n", ctx->sensor, kFn);
    const bool multi_cali =
        req.sw_3ill != 0 && cfg.hw_3ill == 0 && (cfg.num_3ill == 2 || cfg.num_3ill == 3) && req.calibration == 1;
    blocks_pass p = multi_cali ? prepare_multi_cali(ctx) : prepare_single_cali(ctx);
    begin_cells(ctx, &p);
    return p;
}

// Converts the blocks [begin, end) read through the images.
template <class Image>
void convert(const blocks_pass& p, const Image& im, const Image& se_im, int32_t begin, int32_t end) {
    switch (p.kind) {
        case pass_kind::hardware:
            hardware_averages(p.c, im, p.le, begin, end);
            break;
        case pass_kind::plain:
            if (p.c.shift == 0 && p.c.axes->valid != 0) {
                convert_plain_levels<true>(p, im, begin, end);
            } else if (p.c.shift == 0) {
                convert_plain_levels<false>(p, im, begin, end);
            } else {
                convert_blocks<true>(p, im, se_im, begin, end);
            }
            break;
        case pass_kind::full:
            convert_blocks<false>(p, im, se_im, begin, end);
            break;
        case pass_kind::multi_cali:
            convert_multi_cali(p, im, begin, end);
            break;
        case pass_kind::none:
            break;
    }
}

// The conversion fed run by run by the parser.
struct run_conversion {
    awb_hls_run_sink sink;  // first, so that the parser's sink pointer is this conversion's
    awb_hw_adapt_ctx* ctx;
    bool started;
    blocks_pass pass;
};

void take_run(awb_hls_run_sink* sink, const awb_hls_run_view& run) {
    run_conversion* rc = reinterpret_cast<run_conversion*>(sink);
    if (!rc->started) {
        // The parse has set the header, result kind and configuration before its first run.
        rc->started = true;
        bind_parsed_hls(rc->ctx);
        rc->pass = prepare(rc->ctx);
    }
    const blocks_pass& p = rc->pass;
    const int32_t begin = std::max(run.first, 0);
    const int32_t end = std::min(run.first + run.count, p.blocks);
    convert(p, run_image{run.le, run.first}, run_image{run.se, run.first}, begin, end);
}

// What every conversion ends with: the log of a few blocks and the request's result words.
void finish_conversion(awb_hw_adapt_ctx* ctx) {
    const awb_hls_request& req = ctx->hls_req;
    closing_log(ctx);
    int32_t* w = &ctx->result.kind;
    w[kResultHighBit] = req.high_bit;
    w[kResultVgamma] = req.vgamma_tp;
    w[kResultVgamma + 1] = req.reserved_44;
    w[kResultVgamma + 2] = req.vgamma_ct;
    w[kResultVgamma + 3] = req.reserved_52;
}

}  // namespace

void do_pars_hls_to_algo(awb_hw_adapt_ctx* ctx) {
    const blocks_pass p = prepare(ctx);
    if (p.kind != pass_kind::none) {
        convert(p, image{p.hls}, image{p.hls + kHlsImageSize}, 0, p.blocks);
        end_cells(p);
    }
    finish_conversion(ctx);
}

bool do_pars_pending_to_algo(awb_hw_adapt_ctx* ctx, const awb_hls_pending& pending) {
    // The runs hold the walk's blocks and exposures: the conversion must read those and no others
    // (a later parse or layout may have changed what it reads; the planes then answer for it).
    awb_grid grid = {};
    const int32_t rf = ctx->hls_req.result_flags;
    if (pending.valid != 1 || !awb_layout_grid(ctx->layout, &grid) || grid.x != pending.grid[0] ||
        grid.y != pending.grid[1] || (rf & 3) != pending.kind) {
        return false;
    }
    run_conversion rc = {};
    rc.sink.take = take_run;
    rc.ctx = ctx;
    rc.started = true;
    rc.pass = prepare(ctx);
    if (rc.pass.kind != pass_kind::none && awb_hls_pending_walk(pending, &rc.sink)) end_cells(rc.pass);
    finish_conversion(ctx);
    return true;
}

bool do_pars_aao_to_algo(awb_hw_adapt_ctx* ctx) {
    run_conversion rc = {};
    rc.sink.take = take_run;
    rc.ctx = ctx;
    ctx->run_sink = &rc.sink;
    do_pars_aao_to_hls(ctx);
    ctx->run_sink = nullptr;
    if (!rc.started) return false;
    // The walk reaches every block of its grid, which the conversion's is (both the layout's).
    end_cells(rc.pass);
    finish_conversion(ctx);
    return true;
}
