// The HLS buffer: the per-block image a parser writes and the conversion reads, and the few
// limits both sides share. Offsets are bytes from the start of the buffer.
#ifndef AWB_HLS_BUFFER_H
#define AWB_HLS_BUFFER_H

#include <cstddef>
#include <cstdint>

#include "hw_adapt/awb_hw_adapt_types.h"

// Header (8 bytes): blocks per row, rows, bit depth, HDR flag, exposure kind, HDR mode, ratio.
constexpr size_t kHlsBlocksX = 0;
constexpr size_t kHlsBlocksY = 1;
constexpr size_t kHlsBitDepth = 2;  // with the HDR flag after it, written as one uint16
constexpr size_t kHlsHdrFlag = 3;
constexpr size_t kHlsExposureKind = 4;
constexpr size_t kHlsHdrMode = 5;
constexpr size_t kHlsHdrRatio = 6;  // uint16, 100 = 1x
constexpr size_t kHlsHeaderSize = 8;

// Every plane holds one entry per block, row-major.
constexpr int32_t kHlsPlaneEntries = 16384;
constexpr int32_t kHlsPlaneCount = 11;
// Planes 0..2 averages, 3..5 sums (uint32); 6..8 counts, 9 coverage count (uint16); 10 code (uint8).
constexpr size_t kHlsPlaneOffset[kHlsPlaneCount] = {8,      65544,  131080, 196616, 262152, 327688,
                                                    393224, 425992, 458760, 491528, 524296};
constexpr size_t kHlsPlaneWidth[kHlsPlaneCount] = {4, 4, 4, 4, 4, 4, 2, 2, 2, 2, 1};
constexpr int32_t kHlsAvgPlane = 0;
constexpr int32_t kHlsSumPlane = 3;
constexpr int32_t kHlsCountPlane = 6;
constexpr int32_t kHlsCoveragePlane = 9;
constexpr int32_t kHlsCodePlane = 10;

constexpr bool hls_planes_follow_each_other() {
    for (int32_t p = 0; p + 1 < kHlsPlaneCount; ++p) {
        if (kHlsPlaneOffset[p] + kHlsPlaneWidth[p] * kHlsPlaneEntries != kHlsPlaneOffset[p + 1]) return false;
    }
    return kHlsPlaneOffset[0] == kHlsHeaderSize;
}
static_assert(hls_planes_follow_each_other(), "the planes follow the header and each other without gaps");

// One exposure's image; the SE image of a multi-exposure buffer starts one image further on and
// has no header of its own (its plane k lies at LE plane k + kHlsImageSize).
constexpr int32_t kHlsImageSize = 540672;
constexpr int32_t kHlsSingleSize = 540680;
constexpr int32_t kHlsMultiSize = 1212424;
static_assert(kHlsPlaneOffset[kHlsCodePlane] + kHlsPlaneEntries == static_cast<size_t>(kHlsSingleSize),
              "a single-exposure buffer ends after plane 10");
static_assert(kHlsImageSize + kHlsSingleSize <= kHlsMultiSize, "the SE image fits a multi-exposure buffer");
static_assert(kHlsImageSize + kHlsPlaneOffset[kHlsCodePlane] == 1064968, "SE plane 10");

// Result codes of the adaptor's own operations (not the library's).
constexpr int32_t kHwAdaptNoContext = 2;
constexpr int32_t kHwAdaptBadArgument = 3;

// Layout words the adaptor reads.
constexpr int32_t kLayoutRotB = 1;
constexpr int32_t kLayoutRotA = 2;
constexpr int32_t kLayoutXUpper = 3;
constexpr int32_t kLayoutXLower = 13;
constexpr int32_t kLayoutYLower = 23;
constexpr int32_t kLayoutYUpper = 33;
constexpr int32_t kLayoutCoverageShift = 43;
constexpr int32_t kLayoutBlockCount = 44;
constexpr int32_t kLayoutBlocksX = 45;
constexpr int32_t kLayoutBlocksY = 46;
constexpr int32_t kLayoutBlockW = 47;
constexpr int32_t kLayoutBlockH = 48;

// Parse-result words.
constexpr int32_t kResultLeAvgDepth = 1;
constexpr int32_t kResultLeSumDepth = 2;
constexpr int32_t kResultSeAvgDepth = 3;
constexpr int32_t kResultSeSumDepth = 4;
constexpr int32_t kResultCleared = 5;  // 5..8
constexpr int32_t kResultMultiExposure = 11;
constexpr int32_t kResultHighBit = 12;
constexpr int32_t kResultConfig = 13;  // 17 words
constexpr int32_t kResultLayout = 30;  // 54 words
constexpr int32_t kResultHdrRatio = 84;
constexpr int32_t kResultHdrMode = 85;
constexpr int32_t kResultVgamma = 86;  // TP, reserved, CT limit, reserved
static_assert(kResultVgamma + 4 == 90 && kResultLayout + 54 == kResultHdrRatio, "the parse result is 90 words");

// The layout's block grid, checked against the planes: X * Y <= N <= 16,384 (X, Y >= 1).
struct awb_grid {
    int32_t x;
    int32_t y;
    int32_t n;
};
bool awb_layout_grid(const awb_stat_layout& layout, awb_grid* grid);

// Logs through the context's callbacks; a callback the host did not give is skipped.
void hw_adapt_log(const awb_hw_adapt_ctx* ctx, int32_t gate, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void hw_adapt_err(const awb_hw_adapt_ctx* ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The parser operations of one statistic platform.
struct awb_stat_parser {
    void (*init)(awb_hw_adapt_ctx* ctx);
    int32_t (*main)(awb_hw_adapt_ctx* ctx);
    // The HDR white-balance records of the platform (nothing on the others).
    void (*hdr_wb_expand)(awb_hw_adapt_ctx* ctx, awb_hdr_wb_compact& compact, awb_hdr_wb_record& out);
    void (*hdr_wb_remap)(awb_hw_adapt_ctx* ctx, const awb_hdr_wb_remap_input& in, awb_hdr_wb_record& out);
};
// The parser of a statistic platform id (1..7), or null.
const awb_stat_parser* awb_stat_parser_for(int32_t platform);

// HLS to the algorithm statistic, from the context's HLS request and descriptors.
void do_pars_hls_to_algo(awb_hw_adapt_ctx* ctx);

// Blocks of one row a parser gathers before it hands them on.
constexpr int32_t kHlsRunBlocks = 64;

// A run of blocks of one row as the parser read them: every plane's values as the planes would
// hold them (narrow planes saturated to their width), LE and SE.
struct awb_hls_run_view {
    const uint32_t (*le)[kHlsRunBlocks];
    const uint32_t (*se)[kHlsRunBlocks];
    int32_t first;  // the run's first block
    int32_t count;
};

// Where a parser hands its runs instead of writing them to the planes; null: to the planes.
struct awb_hls_run_sink {
    void (*take)(awb_hls_run_sink* sink, const awb_hls_run_view& run);
};

// Parses the AAO into the HLS buffer.
void do_pars_aao_to_hls(awb_hw_adapt_ctx* ctx);
// The waiting walk of a deferred parse, into its HLS planes or (sink) as runs. False when the
// record names no walk.
bool awb_hls_pending_walk(const awb_hls_pending& pending, awb_hls_run_sink* sink);
// Converts the blocks of a waiting walk from its runs, as do_pars_hls_to_algo converts the planes
// the walk would write. False when nothing was converted (the grid the conversion reads is not
// the walk's); the caller then walks into the planes and converts from them.
bool do_pars_pending_to_algo(awb_hw_adapt_ctx* ctx, const awb_hls_pending& pending);
// Points the HLS request and algorithm descriptor at the buffer the last parse filled.
void bind_parsed_hls(awb_hw_adapt_ctx* ctx);
// Parses with the conversion in the same pass, the planes left as they were: the parser hands
// every run of blocks straight to the conversion. False when the parse reached no block (nothing
// converted); the caller then converts from the buffer as usual.
bool do_pars_aao_to_algo(awb_hw_adapt_ctx* ctx);

#endif  // AWB_HLS_BUFFER_H
