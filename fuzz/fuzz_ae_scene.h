// Whole statistics buffers from a few bytes of the input. A scene is a coarse 8 x 8 map of levels
// and eight bytes describing how to spread it: the map's shape (blocks, smooth gradients,
// quadrants, flat), noise, a saturated spot or sky or a black band, the short exposure's ratio
// below the long, the grid the buffer declares, how histograms count (from the planes, with a
// spike, counts that overflow any sum, noise), how their totals agree with them, the frame key's
// step and the metering window. Rendered into the layouts the libraries read, it gives block
// planes, histograms, block tables and sensor buffers realistic shapes and hostile ones (values
// beyond 12 bits, grids beyond their tables, totals that disagree with the bins, tables said to
// be sorted that are not), each buffer whole, while the input stays a few bytes a buffer.
//
// Encoding: the top bit of a choice byte the buffer already reads asks for a scene (a choice
// read as `below(n)` for n at most 128 keeps its meaning); the levels are the bytes a plain fill would have read at that place (kSceneLevels at
// most, zeros after a shorter head), then kSceneBytes of description.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"

namespace fuzz_ae {

constexpr uint8_t kSceneBit = 0x80;
constexpr size_t kSceneLevels = 64;
constexpr size_t kSceneBytes = 8;

struct Scene {
    uint8_t levels[kSceneLevels];  // 8 x 8, row by row; level 255 is about saturation
    uint8_t shape;   // bits 0-1 map: nearest, bilinear, quadrants, flat; bits 2-3 noise: none, small,
                     // large, any value; bits 4-5: none, saturated spot, saturated sky, black band;
                     // bit 6 hostile values beyond 12 bits in some blocks; bit 7 a scene of its own
                     // (a buffer of a frame whose first buffer has a scene follows that one otherwise)
    uint8_t ratio;   // the short exposure is 1 + ratio % 64 times darker
    uint8_t grid;    // columns (low nibble) and rows (high nibble) the buffer declares
    uint8_t hist;    // bits 0-1 counts: from the planes, a spike, overflowing, noise; bits 2-3
                     // totals: the counts', zero, all ones, half; bits 4-5: pixels a block 1 << 4k
    uint8_t calc;    // bits 0-2 frame key step; bits 3-4 window: whole, whole, inverted, the int32
                     // ends; bit 5 calculated words all ones; bit 6 calculated words zero
    uint16_t seed;   // noise
    uint8_t colour;  // red (low nibble) and blue (high nibble) gains over green, 8 = 1x
};

// Reads the levels (the first `head` of them from the input, at most kSceneLevels) and the
// description.
Scene read_scene(FuzzInput& in, size_t head);

// A scene that follows `frame` in content and keeps its own totals, key step and window.
Scene follow_scene(const Scene& own, const Scene& frame);

// Long-exposure luminance (12 bits, more where the scene is hostile) of block (col, row) of a
// cols x rows grid, and the short exposure's.
uint32_t scene_le(const Scene& s, uint32_t col, uint32_t row, uint32_t cols, uint32_t rows);
uint32_t scene_se(const Scene& s, uint32_t col, uint32_t row, uint32_t cols, uint32_t rows);

// The grid the scene declares for a buffer whose grid is at most max_cols x max_rows: mostly the
// whole table, sometimes smaller, empty, one beyond, or all ones.
uint32_t scene_cols(const Scene& s, uint32_t max_cols);
uint32_t scene_rows(const Scene& s, uint32_t max_rows);

// ---- The default platform's buffers (n: the buffer's size; nothing is written past it) ----------

// Raw statistics: grid words, the R, G, B, luminance and short-exposure planes, twelve histograms.
void render_v6s_raw(const Scene& s, uint8_t* raw, size_t n);
// Block statistics: 5 x 5 and 15 x 15 means of both exposures, the colour tables, the
// over-exposure words and the sorted tables.
void render_v6s_block(const Scene& s, uint8_t* block, size_t n);
// Calculated statistics: the frame key `key`, the window, the averages and the histogram totals.
void render_v6s_calc(const Scene& s, uint8_t* calc, size_t n, int32_t key);
// The frame key after `last` by the scene's step (mostly the next; sometimes the same, older, a
// gap, or far ahead).
int32_t scene_next_key(const Scene& s, int32_t last);
// LTM statistics: cols x rows blocks of `bins` counts over 0..range, and one threshold a block.
void render_ltm_hist(const Scene& s, uint32_t* hist, size_t n, uint32_t cols, uint32_t rows, uint32_t bins);
void render_ltm_thd(const Scene& s, uint32_t* thd, size_t n, uint32_t blocks, uint32_t range);
// The sensor's mHDR buffer: 256-bin long- and short-exposure histograms at words 96 and 352.
void render_mhdr_sensor(const Scene& s, uint8_t* buf, size_t n);

// ---- The v7 statistics buffer -------------------------------------------------------------------

// The AAO planes on the grid its bytes 0 and 1 hold (held to the table), the histograms and their
// counts, the metering map, the ROI histograms and LTM bins, the raw statistics.
void render_v7_stat(const Scene& s, uint8_t* stat, size_t n);

}  // namespace fuzz_ae
