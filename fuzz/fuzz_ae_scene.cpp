// Statistics buffers rendered from a scene (fuzz_ae_scene.h).
#include "fuzz_ae_scene.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ae_stat_layout.h"
#include "ae_v6_s_records.h"

namespace fuzz_ae {
namespace {

constexpr uint32_t kYMax = 4095;
constexpr uint32_t kHostile = 0xFFFF;  // a block value no 12-bit statistic holds
constexpr uint32_t kMapUnit = 256;     // positions on the 8 x 8 map, in 256ths of a cell
constexpr uint32_t kMapSide = 8;

// Each step can be undone (xor-shifts and odd multipliers), so two different words never mix to
// the same one. Zero stays zero. Products wrap in 32 bits on purpose.
uint32_t mix(uint32_t a) {
    a ^= a >> 16;
    a *= 0x7FEB352Du;
    a ^= a >> 15;
    a *= 0x846CA68Bu;
    a ^= a >> 16;
    return a;
}

// Depends on nothing but its arguments, so a block gets the same answer in each buffer and on each
// recomputation. The salt separates the uses: 1 for brightness noise, 2 for hostile blocks, 3 to 5
// for histogram counts, 6 for the blocks a metering map keeps.
uint32_t noise(const Scene& s, uint32_t col, uint32_t row, uint32_t salt) {
    return mix(s.seed * 0x9E3779B9u ^ mix(col * 0x85EBCA6Bu ^ row * 0xC2B2AE35u ^ salt));
}

// Stretches a byte over the full 12 bits: adding level / 16 lets 255 reach 4080 + 15 = 4095, while
// 128 gives 2056.
uint32_t level_value(uint32_t level) { return level * 16 + level / 16; }  // 255: 4095

// Takes a position in 0..2047 on each axis; anything larger is held at the last one, so the cell
// index stays below 8. The low two bits of the shape choose flat cells, a smooth blend, four
// quadrants or one level everywhere.
uint32_t map_level(const Scene& s, uint32_t x, uint32_t y) {
    const uint32_t last = kMapSide * kMapUnit - 1;
    x = std::min(x, last);
    y = std::min(y, last);
    switch (s.shape & 3) {
        case 0: return level_value(s.levels[(y / kMapUnit) * kMapSide + x / kMapUnit]);
        // Cell centres lie at 128, 384 and so on, so half a cell is subtracted first; positions
        // outside the outermost centres take the edge value. For x = 300, cx is 172, i is 0 and fx
        // is 172, which weights a by 84 and b by 172 out of 256.
        case 1: {
            // Between the centres of the four nearest cells.
            const uint32_t cx = x < kMapUnit / 2 ? 0 : std::min(x - kMapUnit / 2, (kMapSide - 1) * kMapUnit);
            const uint32_t cy = y < kMapUnit / 2 ? 0 : std::min(y - kMapUnit / 2, (kMapSide - 1) * kMapUnit);
            // The cap at 6 keeps i + 1 and j + 1 on the map. At the far edge cx is 1792, so i is 6
            // and fx is 256, which puts the whole weight on the right-hand cell.
            const uint32_t i = std::min(cx / kMapUnit, kMapSide - 2), j = std::min(cy / kMapUnit, kMapSide - 2);
            const uint32_t fx = cx - i * kMapUnit, fy = cy - j * kMapUnit;
            const uint32_t a = level_value(s.levels[j * kMapSide + i]), b = level_value(s.levels[j * kMapSide + i + 1]);
            const uint32_t c = level_value(s.levels[(j + 1) * kMapSide + i]);
            const uint32_t d = level_value(s.levels[(j + 1) * kMapSide + i + 1]);
            const uint32_t top = (a * (kMapUnit - fx) + b * fx) / kMapUnit;
            const uint32_t bottom = (c * (kMapUnit - fx) + d * fx) / kMapUnit;
            return (top * (kMapUnit - fy) + bottom * fy) / kMapUnit;
        }
        // Reads the first four levels alone, as top left, top right, bottom left and bottom right.
        case 2: return level_value(s.levels[(y >= last / 2 ? 2 : 0) + (x >= last / 2 ? 1 : 0)]);
        default: return level_value(s.levels[0]);
    }
}

// The light reaching block (col, row), before either exposure clips it: up to 16 times
// saturation in the highlights the scene adds.
int64_t radiance(const Scene& s, uint32_t col, uint32_t row, uint32_t cols, uint32_t rows) {
    // The centre of the block, scaled to the map's 2048 positions: of 64 columns, column 0 lands
    // on 16 and column 63 on 2032. cols and rows must not be zero, and the 64-bit product keeps
    // large grids from overflowing.
    const uint32_t x = static_cast<uint32_t>((2ull * col + 1) * kMapSide * kMapUnit / (2ull * cols));
    const uint32_t y = static_cast<uint32_t>((2ull * row + 1) * kMapSide * kMapUnit / (2ull * rows));
    int64_t v = map_level(s, x, y);
    const uint32_t n = noise(s, col, row, 1);
    // Small noise of -32..32, strong noise of -512..512, or noise in place of the map. The
    // remainder is widened to signed before the subtraction, since an unsigned one would wrap; a
    // negative sum is floored at the end.
    switch ((s.shape >> 2) & 3) {
        case 1: v += static_cast<int64_t>(n % 65) - 32; break;
        case 2: v += static_cast<int64_t>(n % 1025) - 512; break;
        case 3: v = n % (kYMax + 1); break;
        default: break;
    }
    // 65520, so a short exposure still reaches 4095 at a ratio of 16 and falls to 1023 at 64.
    const int64_t bright = 16 * static_cast<int64_t>(kYMax);
    switch ((s.shape >> 4) & 3) {
        // Levels 1 to 3 double as the disc's cell and size while still being map levels. The
        // radius is 128, 256 or 384 positions, that is half a cell, one cell or one and a half.
        case 1: {
            // A disc around a cell of the map.
            const int64_t cx = (s.levels[1] % kMapSide) * kMapUnit + kMapUnit / 2;
            const int64_t cy = (s.levels[2] % kMapSide) * kMapUnit + kMapUnit / 2;
            const int64_t r = (1 + s.levels[3] % 3) * kMapUnit / 2;
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) v = bright;
            break;
        }
        // The top third becomes a highlight: rows 0..29 of 90. The next case blackens the bottom
        // third, rows 60..89.
        case 2:
            if (3ull * row < rows) v = bright;
            break;
        case 3:
            if (3ull * row >= 2ull * rows) v = 0;
            break;
        default: break;
    }
    // The floor matters to clip(), which tests the upper limit alone: a negative value would turn
    // into a huge unsigned one there.
    return v < 0 ? 0 : v;
}

// About one block in 16 when bit 6 of the shape is set. The choice rests on the block's indices
// and not on the grid's size, so the same (col, row) is hostile on any grid.
bool hostile_block(const Scene& s, uint32_t col, uint32_t row) {
    return (s.shape & 0x40) != 0 && noise(s, col, row, 2) % 16 == 0;
}

uint32_t clip(int64_t v) { return v > kYMax ? kYMax : static_cast<uint32_t>(v); }

// The nibble is a gain in eighths: 0 gives 1/8, 7 leaves the value as it is, 15 doubles it and may
// clip. The hostile marker passes through unscaled so that later steps still recognise it.
uint32_t colour_of(uint32_t y, uint32_t gain_nibble) {
    return y == kHostile ? y : clip(static_cast<int64_t>(y) * (gain_nibble + 1) / 8);
}

// A word that does not fit whole is dropped, which is how the renderers cope with a buffer shorter
// than the layout. memcpy is used because the offset need not be aligned.
void put32(uint8_t* buf, size_t n, size_t at, uint32_t v) {
    if (at + 4 <= n) memcpy(buf + at, &v, 4);
}
// Saturates instead of cutting off high bits, so a large value cannot turn into a small plausible
// one.
void put16(uint8_t* buf, size_t n, size_t at, uint32_t v) {
    const uint16_t h = static_cast<uint16_t>(v > 0xFFFF ? 0xFFFF : v);
    if (at + 2 <= n) memcpy(buf + at, &h, 2);
}
// Adds to what is already there, so the caller has to clear the region first.
void add32(uint8_t* buf, size_t n, size_t at, uint32_t v) {
    if (at + 4 > n) return;
    uint32_t old;
    memcpy(&old, buf + at, 4);
    old += v;  // counts from the planes stay far below 2^32
    memcpy(buf + at, &old, 4);
}

// Kinds 0 to 7 fall to the default, so half of the nibble's values give the full grid. 12 gives an
// empty grid, and 13 and 14 declare more than the maximum; callers must clamp before they size or
// index anything with the result.
uint32_t grid_choice(uint32_t kind, uint32_t max) {
    switch (kind) {
        case 8: return max / 2;
        case 9: return max / 4;
        case 10: return std::min(8u, max);
        case 11: return 1;
        case 12: return 0;
        case 13: return max + 1;
        case 14: return 0xFFFFFFFFu;
        case 15: return std::min(15u, max);
        default: return max;
    }
}

// How many pixels one block stands for in a histogram: 1, 16, 256 or 4096.
uint32_t block_weight(const Scene& s) { return 1u << (4 * ((s.hist >> 4) & 3)); }

// A histogram of `bins` bins at `at`: the counts the caller added from the planes, or in its
// place a spike, counts that overflow any sum, or noise.
void hostile_counts(const Scene& s, uint8_t* buf, size_t n, size_t at, uint32_t bins, uint32_t salt) {
    // Runs after the counting, because it overwrites bins. Mode 1 replaces one bin and keeps the
    // others, mode 2 sets the top bit of each bin so that any two overflow 32 bits, and mode 3
    // shifts noise down by 0..23 bits. bins must not be zero, as mode 1 divides by it.
    switch (s.hist & 3) {
        case 1: put32(buf, n, at + 4ull * (noise(s, salt, 0, 3) % bins), 0xFFFFFFFFu); break;
        case 2:
            for (uint32_t b = 0; b < bins; ++b) put32(buf, n, at + 4ull * b, 0x80000000u | noise(s, b, salt, 4));
            break;
        case 3:
            for (uint32_t b = 0; b < bins; ++b) put32(buf, n, at + 4ull * b, noise(s, b, salt, 5) >> (b % 24));
            break;
        default: break;
    }
}

// Reports the true count, zero, all ones or half the count, so a total can disagree with its
// histogram. The 64-bit count is capped rather than wrapped.
uint32_t total_of(const Scene& s, uint64_t counted) {
    switch ((s.hist >> 2) & 3) {
        case 1: return 0;
        case 2: return 0xFFFFFFFFu;
        case 3: return static_cast<uint32_t>(std::min<uint64_t>(counted / 2, 0xFFFFFFFFu));
        default: return static_cast<uint32_t>(std::min<uint64_t>(counted, 0xFFFFFFFFu));
    }
}

// The values of a cols x rows grid, row by row: long exposure, short exposure, red, blue.
struct Planes {
    // All four planes are packed with cols values a row, so block (x, y) is at y * cols + x. A
    // hostile block is marked in all four at once.
    uint32_t cols, rows;
    std::vector<uint32_t> le, se, r, b;
    Planes(const Scene& s, uint32_t c, uint32_t rw) : cols(c), rows(rw) {
        const size_t count = static_cast<size_t>(c) * rw;
        le.resize(count);
        se.resize(count);
        r.resize(count);
        b.resize(count);
        const int64_t ratio = 1 + s.ratio % 64;
        for (uint32_t y = 0; y < rw; ++y) {
            for (uint32_t x = 0; x < c; ++x) {
                const size_t i = static_cast<size_t>(y) * c + x;
                const int64_t light = radiance(s, x, y, c, rw);
                const bool bad = hostile_block(s, x, y);
                le[i] = bad ? kHostile : clip(light);
                // The light is divided before it is clipped, so the short exposure keeps detail
                // the long one has lost: a highlight of 65520 at ratio 32 gives 4095 in le and
                // 2047 in se.
                se[i] = bad ? kHostile : clip(light / ratio);
                r[i] = colour_of(le[i], s.colour & 15);
                b[i] = colour_of(le[i], s.colour >> 4);
            }
        }
    }
    uint32_t g(size_t i) const { return le[i]; }
    // Green counts twice. Testing le alone is enough for the marker, since red and blue carry it
    // exactly where le does.
    uint32_t mix(size_t i) const {
        return le[i] == kHostile ? kHostile : (r[i] + 2 * le[i] + b[i]) / 4;
    }
    // Both ends are inclusive: 90 rows give 31..66, and 30 rows give 10..22.
    uint32_t centre_first() const { return static_cast<uint32_t>(rows * 31ull / 90); }
    uint32_t centre_last() const { return static_cast<uint32_t>(rows * 66ull / 90); }
    bool centre(uint32_t row) const { return row >= centre_first() && row <= centre_last(); }
};

// The twelve histograms in their order (R, G, B, mix, Y, centre Y of the long exposure, then of
// the short), 1,024 bins of value / 4 each, at at(k); counted[k] receives the pixels counted.
template <typename At>
void render_hists(const Scene& s, const Planes& p, uint8_t* buf, size_t n, At at, uint64_t counted[12]) {
    const uint32_t w = block_weight(s);
    const uint64_t ratio = 1 + s.ratio % 64;
    for (uint32_t k = 0; k < 12; ++k) counted[k] = 0;
    for (uint32_t y = 0; y < p.rows; ++y) {
        for (uint32_t x = 0; x < p.cols; ++x) {
            const size_t i = static_cast<size_t>(y) * p.cols + x;
            // Short-exposure colours are divided from the clipped long-exposure ones, unlike the
            // se plane, so in a highlight they come out darker than se. The marker is tested
            // first, because dividing it would make it look like an ordinary value.
            const uint32_t se_r = p.r[i] == kHostile ? kHostile : static_cast<uint32_t>(p.r[i] / ratio);
            const uint32_t se_b = p.b[i] == kHostile ? kHostile : static_cast<uint32_t>(p.b[i] / ratio);
            const uint32_t se_mix = p.mix(i) == kHostile ? kHostile : static_cast<uint32_t>(p.mix(i) / ratio);
            const uint32_t v[12] = {p.r[i], p.g(i), p.b[i], p.mix(i), p.le[i], p.le[i],
                                    se_r,   p.se[i], se_b,  se_mix,   p.se[i], p.se[i]};
            for (uint32_t k = 0; k < 12; ++k) {
                // Histograms 5 and 11 are the centre ones and take whole rows, without a limit on
                // columns.
                if ((k == 5 || k == 11) && !p.centre(y)) continue;
                // 4095 / 4 is bin 1023; a hostile 65535 would be bin 16383 and is held to the last
                // one.
                add32(buf, n, at(k) + 4ull * std::min(v[k] / 4, AE_HIST_BINS - 1), w);
                counted[k] += w;
            }
        }
    }
    // Comes after all counting so that nothing is added to the overwritten bins. counted keeps the
    // true numbers.
    for (uint32_t k = 0; k < 12; ++k) hostile_counts(s, buf, n, at(k), AE_HIST_BINS, k);
}

// Each exposure's six histograms are contiguous from a base of its own.
uint32_t v6s_hist_at(uint32_t k) {
    return k < 6 ? AE_V6_S_RAW_HIST_R + k * 4u * AE_V6_S_HIST_BINS : AE_V6_S_RAW_HIST_SE + (k - 6) * 4u * AE_V6_S_HIST_BINS;
}

// The grid a v6_s raw buffer of the scene declares, and the one the library reads of it.
void v6s_grid(const Scene& s, uint32_t* declared_cols, uint32_t* declared_rows, uint32_t* cols, uint32_t* rows) {
    *declared_cols = scene_cols(s, AE_V6_S_RAW_MAX_COLS);
    *declared_rows = scene_rows(s, AE_V6_S_RAW_MAX_ROWS);
    *cols = std::min(*declared_cols, AE_V6_S_RAW_MAX_COLS);
    *rows = std::min(*declared_rows, AE_V6_S_RAW_MAX_ROWS);
}

// Means of parts x parts cells over a plane of the full grid.
void cell_means(const std::vector<uint32_t>& plane, uint32_t cols, uint32_t rows, uint32_t parts, uint32_t* out) {
    // out needs room for parts * parts values. Sums are 64-bit, and hostile values take part in
    // them, so a mean can exceed 4095.
    std::vector<uint64_t> sum(static_cast<size_t>(parts) * parts, 0), count(sum.size(), 0);
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < cols; ++x) {
            // y < rows keeps the quotient below parts: 90 rows in 15 parts give six rows to a
            // cell.
            const size_t cell = static_cast<size_t>(y * parts / rows) * parts + x * parts / cols;
            sum[cell] += plane[static_cast<size_t>(y) * cols + x];
            ++count[cell];
        }
    }
    // A grid with fewer rows or columns than parts leaves some cells without a block; those read
    // 0.
    for (size_t c = 0; c < sum.size(); ++c) out[c] = count[c] ? static_cast<uint32_t>(sum[c] / count[c]) : 0;
}

// The centre here is the centre rows crossed with the middle third of the columns (3..5 of 9),
// narrower than the centre histograms. A single column has no middle third, so its centre mean is
// 0.
uint32_t mean_of(const std::vector<uint32_t>& plane, const Planes& p, bool centre_only) {
    uint64_t sum = 0, count = 0;
    for (uint32_t y = 0; y < p.rows; ++y) {
        if (centre_only && !p.centre(y)) continue;
        for (uint32_t x = 0; x < p.cols; ++x) {
            if (centre_only && (3ull * x < p.cols || 3ull * x >= 2ull * p.cols)) continue;
            sum += plane[static_cast<size_t>(y) * p.cols + x];
            ++count;
        }
    }
    return count ? static_cast<uint32_t>(sum / count) : 0;
}

}  // namespace

// The order of the reads is part of the input's encoding. Levels beyond head are not read and stay
// zero, which makes them black; the descriptor bytes follow whatever head is.
Scene read_scene(FuzzInput& in, size_t head) {
    Scene s;
    memset(&s, 0, sizeof s);
    in.bytes(s.levels, std::min(head, kSceneLevels));
    uint8_t d[kSceneBytes];
    in.bytes(d, sizeof d);
    s.shape = d[0];
    s.ratio = d[1];
    s.grid = d[2];
    s.hist = d[3];
    s.calc = d[4];
    s.seed = static_cast<uint16_t>(d[5] | d[6] << 8);
    s.colour = d[7];
    return s;
}

// Keeps the frame's picture, histogram mode and block weight, and takes from own just the choice
// of totals (bits 2 and 3 of hist) and calc. With frame 0x31 and own 0x0A, hist becomes 0x39.
Scene follow_scene(const Scene& own, const Scene& frame) {
    Scene s = frame;
    s.hist = static_cast<uint8_t>((frame.hist & ~0x0Cu) | (own.hist & 0x0Cu));
    s.calc = own.calc;
    return s;
}

// Gives the value Planes holds for the same block and grid, without building the planes. cols and
// rows must not be zero.
uint32_t scene_le(const Scene& s, uint32_t col, uint32_t row, uint32_t cols, uint32_t rows) {
    return hostile_block(s, col, row) ? kHostile : clip(radiance(s, col, row, cols, rows));
}

uint32_t scene_se(const Scene& s, uint32_t col, uint32_t row, uint32_t cols, uint32_t rows) {
    return hostile_block(s, col, row) ? kHostile : clip(radiance(s, col, row, cols, rows) / (1 + s.ratio % 64));
}

// The low nibble chooses the columns and the high one the rows, independently of each other.
uint32_t scene_cols(const Scene& s, uint32_t max_cols) { return grid_choice(s.grid & 15, max_cols); }
uint32_t scene_rows(const Scene& s, uint32_t max_rows) { return grid_choice(s.grid >> 4, max_rows); }

void render_v6s_raw(const Scene& s, uint8_t* raw, size_t n) {
    // Clearing first is needed by the histograms, which are added up in place, and leaves zeros
    // outside the declared grid.
    memset(raw, 0, n);
    uint32_t declared_cols, declared_rows, cols, rows;
    v6s_grid(s, &declared_cols, &declared_rows, &cols, &rows);
    put32(raw, n, AE_V6_S_RAW_COLS, declared_cols);
    put32(raw, n, AE_V6_S_RAW_ROWS, declared_rows);
    // The planes keep their row stride of the largest grid whatever grid is declared.
    const Planes p(s, cols, rows);
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < cols; ++x) {
            const size_t i = static_cast<size_t>(y) * cols + x;
            // Two bytes a value, with the row stride of the widest grid, whereas p is packed by
            // the clamped cols; hence the two separate indices.
            const size_t at = 2 * (static_cast<size_t>(y) * AE_V6_S_RAW_MAX_COLS + x);
            put16(raw, n, AE_V6_S_RAW_PLANE_R + at, p.r[i]);
            put16(raw, n, AE_V6_S_RAW_PLANE_G + at, p.g(i));
            put16(raw, n, AE_V6_S_RAW_PLANE_B + at, p.b[i]);
            put16(raw, n, AE_V6_S_RAW_PLANE_Y + at, p.le[i]);
            put16(raw, n, AE_V6_S_RAW_PLANE_SE_Y + at, p.se[i]);
        }
    }
    uint64_t counted[12];
    // The counts are not used here: render_v6s_calc works the totals out again from the grid and
    // the block weight.
    render_hists(s, p, raw, n, v6s_hist_at, counted);
}

void render_v6s_block(const Scene& s, uint8_t* block, size_t n) {
    memset(block, 0, n);
    // Uses the full grid whatever the scene's grid byte says.
    const Planes p(s, AE_V6_S_RAW_MAX_COLS, AE_V6_S_RAW_MAX_ROWS);
    // 15 x 15 cells, enough for the 5 x 5 tables too.
    uint32_t cells[225];
    const struct {
        const std::vector<uint32_t>* plane;
        uint32_t parts;
        size_t at;
    } tables[] = {
        {&p.le, 5, AE_V6_S_BLOCK_5X5},         {&p.se, 5, AE_V6_S_BLOCK_5X5_SE},    {&p.le, 15, AE_V6_S_BLOCK_15X15},
        {&p.se, 15, AE_V6_S_BLOCK_15X15_SE},   {&p.r, 15, AE_V6_S_BLOCK_15X15_3},   {&p.le, 15, AE_V6_S_BLOCK_15X15_4},
        {&p.b, 15, AE_V6_S_BLOCK_15X15_5},
    };
    for (const auto& t : tables) {
        cell_means(*t.plane, p.cols, p.rows, t.parts, cells);
        for (uint32_t c = 0; c < t.parts * t.parts; ++c) put32(block, n, t.at + 4u * c, cells[c]);
    }
    // Over-exposed blocks: their mean and count.
    uint64_t oe_sum = 0;
    uint32_t oe_count = 0;
    for (const uint32_t v : p.le) {
        // The threshold is 4095 - 204 = 3891. Hostile blocks pass it as well and can lift the mean
        // above 4095.
        if (v >= kYMax - kYMax / 20) {
            oe_sum += v;
            ++oe_count;
        }
    }
    put32(block, n, AE_V6_S_BLOCK_OE_Y, oe_count ? static_cast<uint32_t>(oe_sum / oe_count) : 0);
    put32(block, n, AE_V6_S_BLOCK_OE_CNT, oe_count);
    // The sorted tables, or (hostile) the same tables in descending order.
    for (const auto& t : {std::make_pair(&p.le, AE_V6_S_BLOCK_SORTED), std::make_pair(&p.se, AE_V6_S_BLOCK_SORTED_SE)}) {
        cell_means(*t.first, p.cols, p.rows, 15, cells);
        if (s.shape & 0x40) {
            std::sort(cells, cells + 225, [](uint32_t a, uint32_t b) { return a > b; });
        } else {
            std::sort(cells, cells + 225);
        }
        for (uint32_t c = 0; c < 225; ++c) put32(block, n, t.second + 4u * c, cells[c]);
    }
}

int32_t scene_next_key(const Scene& s, int32_t last) {
    // Unsigned arithmetic lets the key step past either end of its range without signed overflow.
    const uint32_t l = static_cast<uint32_t>(last);
    // Kinds 0 to 2 advance by one; the others repeat, skip, step back, jump to the maximum or put
    // the seed in both halves.
    switch (s.calc & 7) {
        case 3: return last;
        case 4: return static_cast<int32_t>(l + 3);
        case 5: return static_cast<int32_t>(l - 1);
        case 6: return INT32_MAX;
        case 7: return static_cast<int32_t>(static_cast<uint32_t>(s.seed) << 16 | s.seed);
        default: return static_cast<int32_t>(l + 1);
    }
}

void render_v6s_calc(const Scene& s, uint8_t* calc, size_t n, int32_t key) {
    memset(calc, 0, n);
    put32(calc, n, AE_V6_S_CALC_KEY, static_cast<uint32_t>(key));
    uint32_t declared_cols, declared_rows, cols, rows;
    v6s_grid(s, &declared_cols, &declared_rows, &cols, &rows);
    // First and last column, then first and last row, inclusive; an empty grid gives a last index
    // of -1.
    int32_t win[4] = {0, static_cast<int32_t>(cols) - 1, 0, static_cast<int32_t>(rows) - 1};
    switch ((s.calc >> 3) & 3) {
        case 2: std::swap(win[0], win[1]), std::swap(win[2], win[3]); break;
        case 3: win[0] = INT32_MIN, win[1] = INT32_MAX, win[2] = INT32_MAX, win[3] = INT32_MIN; break;
        default: break;
    }
    for (int k = 0; k < 4; ++k) {
        put32(calc, n, AE_V6_S_CALC_WIN + 4u * k, static_cast<uint32_t>(win[k]));
        put32(calc, n, AE_V6_S_CALC_WIN_EXTRA + 4u * k, static_cast<uint32_t>(win[k]));
    }
    const Planes p(s, cols, rows);
    const uint32_t avg = mean_of(p.le, p, false), centre = mean_of(p.le, p, true);
    const uint32_t se_avg = mean_of(p.se, p, false), se_centre = mean_of(p.se, p, true);
    // The centre weighs three times the average: 1000 and 2000 give 1750. The linear word divides
    // before scaling by 16, so it is a multiple of 16; hostile blocks can take it past 65535,
    // which the limited word below caps.
    const uint32_t cwv = (avg + 3 * centre) / 4, linear_cwv = (se_avg + 3 * se_centre) / 4 * 16;
    const uint32_t words[][2] = {
        {AE_V6_S_CALC_CWV, cwv},
        {AE_V6_S_CALC_LINEAR_CWV, linear_cwv},
        {AE_V6_S_CALC_AVG_Y, avg},
        {AE_V6_S_CALC_LINEAR_AVG_Y, se_avg * 16},
        {AE_V6_S_CALC_CENTER, centre},
        {AE_V6_S_CALC_LINEAR_CWV_LIM, std::min(linear_cwv, 65535u)},
    };
    for (const auto& w : words) {
        // One choice covers all six words, and bit 6 (zeros) wins over bit 5 (all ones).
        put32(calc, n, w[0], (s.calc & 0x40) ? 0 : (s.calc & 0x20) ? 0xFFFFFFFFu : w[1]);
    }
    // The histograms' totals: the raw buffer's counts on the same grid, or what the scene says.
    const uint64_t blocks = static_cast<uint64_t>(cols) * rows * block_weight(s);
    // Without the test, an empty grid would count one centre row, as both ends are 0. 30 rows give
    // 22 - 10 + 1 = 13.
    const uint64_t centre_rows = rows ? p.centre_last() - p.centre_first() + 1 : 0;
    const uint64_t centre_blocks = std::min<uint64_t>(centre_rows, rows) * cols * block_weight(s);
    for (uint32_t k = 0; k < 12; ++k) {
        put32(calc, n, AE_V6_S_CALC_HIST_TOTALS + 4u * k, total_of(s, k % 6 == 5 ? centre_blocks : blocks));
    }
}

void render_ltm_hist(const Scene& s, uint32_t* hist, size_t n, uint32_t cols, uint32_t rows, uint32_t bins) {
    // n is in bytes although hist points to words.
    memset(hist, 0, n);
    if (bins == 0 || cols == 0 || rows == 0) return;
    constexpr uint32_t kSamples = 8;  // a side of the scene's samples in one block
    const uint32_t w = block_weight(s);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(hist);
    for (uint32_t by = 0; by < rows; ++by) {
        for (uint32_t bx = 0; bx < cols; ++bx) {
            const size_t at = 4ull * (static_cast<size_t>(by) * cols + bx) * bins;
            for (uint32_t j = 0; j < kSamples; ++j) {
                for (uint32_t i = 0; i < kSamples; ++i) {
                    // Samples the scene on a grid eight times finer each way, so one block's
                    // histogram spreads over several bins.
                    const uint32_t v = scene_le(s, bx * kSamples + i, by * kSamples + j, cols * kSamples, rows * kSamples);
                    // Scales 0..4095 onto the bins: with 256 bins, 2048 falls in bin 127 and 4095
                    // in 255. The outer limit catches hostile values.
                    add32(bytes, n, at + 4ull * std::min(v * (bins - 1) / kYMax, bins - 1), w);
                }
            }
            hostile_counts(s, bytes, n, at, bins, by * cols + bx);
        }
    }
}

void render_ltm_thd(const Scene& s, uint32_t* thd, size_t n, uint32_t blocks, uint32_t range) {
    memset(thd, 0, n);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(thd);
    for (uint32_t b = 0; b < blocks; ++b) {
        // Thresholds are fractions of range: level 51 of 255 with a range of 1000 gives 200.
        // Levels repeat every kSceneLevels blocks, and the 64-bit product keeps a large range from
        // overflowing.
        const uint32_t v = hostile_block(s, b, 0) ? 0xFFFFFFFFu
                                                   : static_cast<uint32_t>(static_cast<uint64_t>(range) *
                                                                           s.levels[b % kSceneLevels] / 255);
        put32(bytes, n, 4ull * b, v);
    }
}

void render_mhdr_sensor(const Scene& s, uint8_t* buf, size_t n) {
    // The two histograms adjoin, since 96 + 256 = 352. Just these words are cleared, so the rest
    // of the buffer keeps the caller's bytes.
    constexpr size_t kLeAt = 4 * 96, kSeAt = 4 * 352;
    constexpr uint32_t kBins = 256, kCols = 64, kRows = 48;
    for (size_t at : {kLeAt, kSeAt}) {
        if (at < n) memset(buf + at, 0, std::min<size_t>(4 * kBins, n - at));
    }
    const uint32_t w = block_weight(s);
    for (uint32_t y = 0; y < kRows; ++y) {
        for (uint32_t x = 0; x < kCols; ++x) {
            add32(buf, n, kLeAt + 4u * std::min(scene_le(s, x, y, kCols, kRows) / 16, kBins - 1), w);
            add32(buf, n, kSeAt + 4u * std::min(scene_se(s, x, y, kCols, kRows) / 16, kBins - 1), w);
        }
    }
    hostile_counts(s, buf, n, kLeAt, kBins, 0);
    hostile_counts(s, buf, n, kSeAt, kBins, 1);
}

void render_v7_stat(const Scene& s, uint8_t* stat, size_t n) {
    // The grid bytes are read from the buffer itself, so it must reach past the height byte.
    if (n <= AE_STAT_AAO_OFFSET + AE_AAO_GRID_H) return;
    // The grid as the buffer declares it (its bytes are the fill's or the fuzzer's), held to the
    // planes' room with its own stride.
    const uint8_t* aao = stat + AE_STAT_AAO_OFFSET;
    const uint32_t stride = aao[AE_AAO_GRID_W];
    uint32_t cols = std::min(stride, AE_AAO_GRID_MAX), rows = std::min<uint32_t>(aao[AE_AAO_GRID_H], AE_AAO_GRID_MAX);
    // Limits rows so that stride * rows stays within a plane. A zero stride skips the division and
    // leaves no columns to render.
    if (stride > 0) rows = std::min(rows, AE_AAO_BLOCK_MAX / stride);
    const Planes p(s, cols, rows);
    // These planes hold 32-bit words, so the 16-bit marker is widened to all ones.
    auto wide = [](uint32_t v) { return v == kHostile ? 0xFFFFFFFFu : v; };
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < cols; ++x) {
            const size_t i = static_cast<size_t>(y) * cols + x;
            const size_t at = AE_STAT_AAO_OFFSET + 4ull * (static_cast<size_t>(y) * stride + x);
            put32(stat, n, at + AE_AAO_PLANE_R, wide(p.r[i]));
            put32(stat, n, at + AE_AAO_PLANE_G, wide(p.g(i)));
            put32(stat, n, at + AE_AAO_PLANE_B, wide(p.b[i]));
            put32(stat, n, at + AE_AAO_PLANE_Y, wide(p.le[i]));
            put32(stat, n, at + AE_AAO_PLANE_L, p.se[i] == kHostile ? 0xFFFFFFFFu : std::min(p.se[i] * 16, 65535u));
        }
    }
    // Histograms and their pixel counts.
    const size_t hist = AE_STAT_HIST_OFFSET;
    if (hist < n) memset(stat + hist, 0, std::min<size_t>(AE_STAT_HIST_SIZE, n - hist));
    uint64_t counted[12];
    render_hists(s, p, stat, n, [](uint32_t k) { return AE_STAT_HIST_OFFSET + k * 4u * AE_HIST_BINS; }, counted);
    // Takes the numbers render_hists counted, before any hostile overwriting.
    for (uint32_t k = 0; k < AE_HIST_COUNT; ++k) put32(stat, n, hist + AE_HIST_COUNTS + 4u * k, total_of(s, counted[k]));
    // The metering map: the grid, on or off, the blocks it keeps, the digital gain.
    const size_t map = AE_STAT_MAP_OFFSET;
    put32(stat, n, map + AE_MAP_W, cols);
    put32(stat, n, map + AE_MAP_H, rows);
    if (map + AE_MAP_ENABLE < n) stat[map + AE_MAP_ENABLE] = (s.calc >> 3) & 1;
    for (size_t i = 0; i < p.le.size(); ++i) {
        // Keeps about three blocks in four. The index is packed by cols, not by the AAO stride,
        // and the ROI loop below repeats this same noise call to agree with the map.
        if (map + AE_MAP_BLOCKS + i < n) stat[map + AE_MAP_BLOCKS + i] = noise(s, static_cast<uint32_t>(i), 0, 6) % 4 != 0;
    }
    put32(stat, n, map + AE_MAP_DGN, 4096u * (1 + ((s.colour >> 4) & 3)));
    // ROI histograms over the kept blocks, the LTM statistic.
    const size_t ext0 = AE_STAT_EXT0_OFFSET;
    for (size_t at : {ext0 + AE_ROI_HIST_Y, ext0 + AE_ROI_HIST_MIX, ext0 + AE_ROI_HIST_SE_Y}) {
        if (at < n) memset(stat + at, 0, std::min<size_t>(4 * AE_HIST_BINS, n - at));
    }
    const size_t ltm_bins = ext0 + AE_LTM_STAT_BINS;
    if (ltm_bins < n) memset(stat + ltm_bins, 0, std::min<size_t>(4 * AE_LTM_STAT_BIN_COUNT, n - ltm_bins));
    // Uses the top two bits of the ratio byte, which the exposure ratio ignores: 0, 512, 1024 or
    // 2048.
    put32(stat, n, ext0 + AE_LTM_STAT_RATIO, (s.ratio >> 6) == 0 ? 0u : 256u << (s.ratio >> 6));
    const uint32_t w = block_weight(s);
    for (size_t i = 0; i < p.le.size(); ++i) {
        add32(stat, n, ltm_bins + 4u * std::min(p.le[i] / 16, AE_LTM_STAT_BIN_COUNT - 1), w);
        // The LTM statistic above counts all blocks, so it has to come before this skip; the ROI
        // histograms count the kept ones alone.
        if (noise(s, static_cast<uint32_t>(i), 0, 6) % 4 == 0) continue;
        add32(stat, n, ext0 + AE_ROI_HIST_Y + 4u * std::min(p.le[i] / 4, AE_HIST_BINS - 1), w);
        add32(stat, n, ext0 + AE_ROI_HIST_MIX + 4u * std::min(p.mix(i) / 4, AE_HIST_BINS - 1), w);
        add32(stat, n, ext0 + AE_ROI_HIST_SE_Y + 4u * std::min(p.se[i] / 4, AE_HIST_BINS - 1), w);
    }
    // The raw statistics: rows and columns as the scene declares them, the planes within their room.
    const size_t raw = AE_STAT_EXT1_OFFSET;
    constexpr uint32_t kRawCols = 40, kRawRows = 30;  // 1,200 values, the planes' room
    const uint32_t raw_cols = scene_cols(s, kRawCols), raw_rows = scene_rows(s, kRawRows);
    put32(stat, n, raw + AE_RAW_ROWS, raw_rows);
    put32(stat, n, raw + AE_RAW_COLS, raw_cols);
    const uint32_t used_cols = std::min(raw_cols, kRawCols), used_rows = std::min(raw_rows, kRawRows);
    for (uint32_t y = 0; y < used_rows; ++y) {
        for (uint32_t x = 0; x < used_cols; ++x) {
            // Rows are packed by the columns in use, with no fixed stride: a declared width of 41
            // is rendered as 40.
            const size_t i = static_cast<size_t>(y) * used_cols + x;
            const uint32_t le = scene_le(s, x, y, used_cols, used_rows);
            put32(stat, n, raw + AE_RAW_PLANE_R + 4 * i, wide(colour_of(le, s.colour & 15)));
            put32(stat, n, raw + AE_RAW_PLANE_G + 4 * i, wide(le));
            put32(stat, n, raw + AE_RAW_PLANE_B + 4 * i, wide(colour_of(le, s.colour >> 4)));
        }
    }
}

}  // namespace fuzz_ae
