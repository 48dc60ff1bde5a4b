// The per-platform AAO parsers: each ISP generation's block format, described as a table of
// fields (where, how many bits, which plane, which limit) and read by one walker into the HLS
// buffer, then the parse result and the configuration words the format implies.
#include <algorithm>
#include <cstring>
#include <utility>

#include "hw_adapt/awb_hls_buffer.h"
#include "tindle.h"

namespace {

enum class Clamp : uint8_t { None, Avg, Sum };
enum class Op : uint8_t {
    Set,        // plane = field
    SetHigh,    // plane = 16 * field (the high part of a split value)
    AddNibble,  // plane += field as a signed 4-bit value (the low part), not below 0
};
constexpr int8_t kNoPlane = -1;
constexpr uint8_t kLe = 0;
constexpr uint8_t kSe = 1;

// Entries of a block: a row of group g starts at base_fixed + base_per_x * X bytes into the row
// and holds X entries of stride bytes.
struct aao_group {
    int32_t base_fixed;
    int32_t base_per_x;
    int32_t stride;
};

struct aao_field {
    uint8_t group;
    uint8_t offset;  // bytes into the entry
    uint8_t load;    // little-endian word of 1, 2 or 4 bytes
    uint8_t shift;
    uint8_t bits;
    int8_t plane;
    int8_t plane2;  // a second plane that gets the same value, or kNoPlane
    uint8_t image;  // kLe or kSe
    Clamp clamp;
    Op op;
};

// Planes a format derives from the planes it read.
enum : uint32_t {
    kCopyAvgToSum = 1u << 0,        // planes 3..5 = planes 0..2
    kCountsOne = 1u << 1,           // planes 6..8 = 1, so that sum / count is the stored value
    kCoverageFromCounts = 1u << 2,  // plane 9 = max(0, W * H - (R + 2 G + B counts))
    kCoverageFromLevel = 1u << 3,   // plane 9 = level << (k + 1)
    kAvgFromSums = 1u << 4,         // planes 0..2 = rounded sum / count, 0 unless all counts are set
};

struct aao_format {
    const aao_field* fields;
    int32_t field_count;
    aao_group groups[2];
    bool pitched;            // rows start at r * pitch; otherwise rows follow each other
    int32_t aao_per_n_x2;    // required AAO size, twice the bytes per block (8.5 bytes for one format)
    int32_t max_entries_x4;  // 4 * X must not pass this, 0 for no limit (split-row formats)
    uint32_t derived;
    bool multi;
};

template <size_t N>
constexpr int32_t count_of(const aao_field (&)[N]) {
    return static_cast<int32_t>(N);
}

// v7_0 single exposure, 32 bytes; v6_s shares it.
constexpr aao_field kV70Single[] = {
    {0, 0, 4, 0, 18, 0, kNoPlane, kLe, Clamp::Avg, Op::Set},  {0, 0, 4, 22, 10, 6, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 4, 4, 0, 18, 1, kNoPlane, kLe, Clamp::Avg, Op::Set},  {0, 4, 4, 22, 10, 7, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 8, 4, 0, 18, 2, kNoPlane, kLe, Clamp::Avg, Op::Set},  {0, 8, 4, 22, 10, 8, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 12, 4, 0, 28, 3, kNoPlane, kLe, Clamp::Sum, Op::Set}, {0, 16, 4, 0, 28, 4, kNoPlane, kLe, Clamp::Sum, Op::Set},
    {0, 20, 4, 0, 28, 5, kNoPlane, kLe, Clamp::Sum, Op::Set}, {0, 20, 4, 28, 4, 10, kNoPlane, kLe, Clamp::None, Op::Set},
};
// v7_0 multi exposure, 32 bytes, 12-bit LE and SE values.
constexpr aao_field kV70Multi[] = {
    {0, 0, 4, 0, 12, 0, 3, kLe, Clamp::None, Op::Set},   {0, 0, 4, 16, 12, 9, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 4, 4, 0, 12, 1, 4, kLe, Clamp::None, Op::Set},   {0, 8, 4, 0, 12, 2, 5, kLe, Clamp::None, Op::Set},
    {0, 8, 4, 16, 4, 10, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 12, 4, 0, 12, 0, 3, kSe, Clamp::None, Op::Set},  {0, 12, 4, 16, 12, 9, kNoPlane, kSe, Clamp::None, Op::Set},
    {0, 16, 4, 0, 12, 1, 4, kSe, Clamp::None, Op::Set},  {0, 20, 4, 0, 12, 2, 5, kSe, Clamp::None, Op::Set},
    {0, 20, 4, 16, 4, 10, kNoPlane, kSe, Clamp::None, Op::Set},
};
// v7_s single exposure, 32 bytes.
constexpr aao_field kV7sSingle[] = {
    {0, 0, 4, 0, 22, 0, kNoPlane, kLe, Clamp::Avg, Op::Set},  {0, 0, 4, 22, 10, 6, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 4, 4, 0, 22, 1, kNoPlane, kLe, Clamp::Avg, Op::Set},  {0, 4, 4, 22, 10, 7, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 8, 4, 0, 22, 2, kNoPlane, kLe, Clamp::Avg, Op::Set},  {0, 8, 4, 22, 10, 8, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 12, 4, 0, 30, 3, kNoPlane, kLe, Clamp::Sum, Op::Set}, {0, 16, 4, 0, 30, 4, kNoPlane, kLe, Clamp::Sum, Op::Set},
    {0, 20, 4, 0, 30, 5, kNoPlane, kLe, Clamp::Sum, Op::Set}, {0, 24, 4, 28, 4, 10, kNoPlane, kLe, Clamp::None, Op::Set},
};
// v7_s multi exposure, 32 bytes: 16-bit LE values, 22-bit SE values.
constexpr aao_field kV7sMulti[] = {
    {0, 0, 2, 0, 16, 0, 3, kLe, Clamp::None, Op::Set},   {0, 2, 2, 0, 16, 9, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 4, 2, 0, 16, 1, 4, kLe, Clamp::None, Op::Set},   {0, 6, 2, 0, 16, 9, kNoPlane, kSe, Clamp::None, Op::Set},
    {0, 8, 2, 0, 16, 2, 5, kLe, Clamp::None, Op::Set},   {0, 10, 1, 0, 4, 10, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 11, 1, 0, 4, 10, kNoPlane, kSe, Clamp::None, Op::Set},
    {0, 12, 4, 0, 22, 0, 3, kSe, Clamp::None, Op::Set},  {0, 16, 4, 0, 22, 1, 4, kSe, Clamp::None, Op::Set},
    {0, 20, 4, 0, 22, 2, 5, kSe, Clamp::None, Op::Set},
};
// v6_0, 16 bytes: sums and one word of counts and code.
constexpr aao_field kV60[] = {
    {0, 0, 4, 0, 32, 3, kNoPlane, kLe, Clamp::None, Op::Set},  {0, 4, 4, 0, 32, 4, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 8, 4, 0, 32, 5, kNoPlane, kLe, Clamp::None, Op::Set},  {0, 12, 4, 0, 9, 6, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 12, 4, 9, 9, 7, kNoPlane, kLe, Clamp::None, Op::Set},  {0, 12, 4, 18, 9, 8, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 12, 4, 28, 4, 10, kNoPlane, kLe, Clamp::None, Op::Set},
};
// v5_0: a row of 8-byte average entries, then a row of 12-byte sum entries.
constexpr aao_field kV50[] = {
    {0, 0, 2, 0, 16, 0, kNoPlane, kLe, Clamp::None, Op::Set},  {0, 2, 2, 0, 16, 1, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 4, 2, 0, 16, 2, kNoPlane, kLe, Clamp::None, Op::Set},  {0, 6, 1, 0, 4, 10, kNoPlane, kLe, Clamp::None, Op::Set},
    {1, 0, 4, 0, 23, 3, kNoPlane, kLe, Clamp::None, Op::Set},  {1, 0, 4, 23, 9, 6, kNoPlane, kLe, Clamp::None, Op::Set},
    {1, 4, 4, 0, 23, 4, kNoPlane, kLe, Clamp::None, Op::Set},  {1, 4, 4, 23, 9, 7, kNoPlane, kLe, Clamp::None, Op::Set},
    {1, 8, 4, 0, 23, 5, kNoPlane, kLe, Clamp::None, Op::Set},  {1, 8, 4, 23, 9, 8, kNoPlane, kLe, Clamp::None, Op::Set},
};
// v4_6 packed (id 1), 8 bytes: 12-bit values in the top of 16 bits, code and coverage level.
constexpr aao_field kV46Packed[] = {
    {0, 0, 2, 4, 12, 0, 3, kLe, Clamp::None, Op::Set},  {0, 2, 2, 4, 12, 1, 4, kLe, Clamp::None, Op::Set},
    {0, 4, 2, 4, 12, 2, 5, kLe, Clamp::None, Op::Set},  {0, 6, 2, 8, 4, 10, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 6, 2, 12, 4, 9, kNoPlane, kLe, Clamp::None, Op::Set},
};
// v4_6 split rows (id 2): high parts, code and level in 4-byte entries, then from byte 780 the
// low nibbles in 2-byte entries. The high part is written first, the nibble added to it.
constexpr aao_field kV46Split[] = {
    {0, 0, 1, 0, 8, 0, kNoPlane, kLe, Clamp::None, Op::SetHigh}, {0, 1, 1, 0, 8, 1, kNoPlane, kLe, Clamp::None, Op::SetHigh},
    {0, 2, 1, 0, 8, 2, kNoPlane, kLe, Clamp::None, Op::SetHigh}, {0, 3, 1, 0, 4, 10, kNoPlane, kLe, Clamp::None, Op::Set},
    {0, 3, 1, 4, 4, 9, kNoPlane, kLe, Clamp::None, Op::Set},     {1, 0, 2, 0, 4, 0, kNoPlane, kLe, Clamp::None, Op::AddNibble},
    {1, 0, 2, 4, 4, 1, kNoPlane, kLe, Clamp::None, Op::AddNibble}, {1, 0, 2, 8, 4, 2, kNoPlane, kLe, Clamp::None, Op::AddNibble},
};
constexpr int32_t kV46SplitLowBase = 780;

constexpr aao_format kFmtV70Single = {kV70Single, count_of(kV70Single), {{0, 0, 32}, {0, 0, 0}}, false, 64, 0,
                                      kCoverageFromCounts, false};
constexpr aao_format kFmtV70Multi = {kV70Multi, count_of(kV70Multi), {{0, 0, 32}, {0, 0, 0}}, false, 64, 0,
                                     kCountsOne, true};
constexpr aao_format kFmtV7sSingle = {kV7sSingle, count_of(kV7sSingle), {{0, 0, 32}, {0, 0, 0}}, false, 64, 0,
                                      kCoverageFromCounts, false};
constexpr aao_format kFmtV7sMulti = {kV7sMulti, count_of(kV7sMulti), {{0, 0, 32}, {0, 0, 0}}, false, 64, 0,
                                     kCountsOne, true};
constexpr aao_format kFmtV60 = {kV60, count_of(kV60), {{0, 0, 16}, {0, 0, 0}}, true, 48, 0,
                                kCoverageFromCounts | kAvgFromSums, false};
constexpr aao_format kFmtV50 = {kV50, count_of(kV50), {{0, 0, 8}, {0, 8, 12}}, true, 46, 0, kCoverageFromCounts, false};
constexpr aao_format kFmtV46Packed = {kV46Packed, count_of(kV46Packed), {{0, 0, 8}, {0, 0, 0}}, false, 16, 0,
                                      kCountsOne | kCoverageFromLevel, false};
constexpr aao_format kFmtV46Split = {kV46Split, count_of(kV46Split), {{0, 0, 4}, {kV46SplitLowBase, 0, 2}}, true, 17,
                                     kV46SplitLowBase, kCopyAvgToSum | kCountsOne | kCoverageFromLevel, false};

// Bytes of one row of a format: the end of its last entry group.
int64_t row_bytes(const aao_format& f, int32_t x) {
    int64_t end = 0;
    for (const aao_group& g : f.groups) {
        if (g.stride == 0) continue;
        end = std::max(end, g.base_fixed + static_cast<int64_t>(g.base_per_x) * x + static_cast<int64_t>(g.stride) * x);
    }
    return end;
}

// A little-endian word of N bytes; the byte form lets the compiler use one load where it may.
template <int32_t N>
uint32_t load_le(const uint8_t* p) {
    static_assert(N == 1 || N == 2 || N == 4, "words of 1, 2 or 4 bytes");
    if constexpr (N == 1) {
        return p[0];
    } else if constexpr (N == 2) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    } else {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
}

struct limits {
    uint32_t avg;
    uint32_t sum;
};

// Blocks a walker reads before it writes them to the planes.
constexpr int32_t kChunk = kHlsRunBlocks;

// One image of the HLS buffer as the walker fills it: the values of a run of up to kChunk blocks
// of one row, plane by plane, written to the planes together once the run is complete: written a
// block at a time, the eleven planes (each at the same offset modulo 4 KiB) evicted one another
// from the cache.
struct hls_run {
    uint8_t* base;  // the buffer start for LE, one image further for SE
    uint32_t value[kHlsPlaneCount][kChunk];
    template <int32_t Plane>
    uint32_t get(int32_t k) const {
        return value[Plane][k];
    }
    // Values beyond a narrow plane's width saturate rather than wrap.
    template <int32_t Plane>
    void put(int32_t k, uint32_t v) {
        constexpr size_t width = kHlsPlaneWidth[Plane];
        if constexpr (width == 2) {
            v = std::min<uint32_t>(v, UINT16_MAX);
        } else if constexpr (width == 1) {
            v = std::min<uint32_t>(v, UINT8_MAX);
        }
        value[Plane][k] = v;
    }
    // The run's values of one plane into the buffer, from block `first` on.
    template <int32_t Plane>
    void write(int32_t first, int32_t count) const {
        constexpr size_t width = kHlsPlaneWidth[Plane];
        uint8_t* p = base + kHlsPlaneOffset[Plane] + width * static_cast<size_t>(first);
        if constexpr (width == 4) {
            std::memcpy(p, value[Plane], 4 * static_cast<size_t>(count));
        } else if constexpr (width == 2) {
            uint16_t narrow[kChunk];
            for (int32_t j = 0; j < count; ++j) narrow[j] = static_cast<uint16_t>(value[Plane][j]);
            std::memcpy(p, narrow, 2 * static_cast<size_t>(count));
        } else {
            uint8_t narrow[kChunk];
            for (int32_t j = 0; j < count; ++j) narrow[j] = static_cast<uint8_t>(value[Plane][j]);
            std::memcpy(p, narrow, static_cast<size_t>(count));
        }
    }
};

// The walker is instantiated per format, so that every field's place, width and plane are
// constants: the table stays the one description of a format, and the per-block work is the
// few loads, masks and stores it names (a table interpreted at run time cost most of a frame).
template <const aao_format& F, size_t K>
uint32_t load_field(const uint8_t* row, int32_t gx, int32_t c) {
    constexpr aao_field fd = F.fields[K];
    constexpr aao_group g = F.groups[fd.group];
    const uint8_t* entry = row + g.base_fixed + static_cast<int64_t>(g.base_per_x) * gx + static_cast<int64_t>(g.stride) * c;
    return load_le<fd.load>(entry + fd.offset);
}

template <const aao_format& F, size_t K>
void store_field(uint32_t word, limits lim, int32_t k, hls_run* images) {
    constexpr aao_field fd = F.fields[K];
    constexpr uint32_t mask = fd.bits >= 32 ? UINT32_MAX : (1u << fd.bits) - 1u;
    uint32_t v = (word >> fd.shift) & mask;
    if constexpr (fd.clamp == Clamp::Avg) v = std::min(v, lim.avg);
    if constexpr (fd.clamp == Clamp::Sum) v = std::min(v, lim.sum);
    hls_run& img = images[fd.image];
    if constexpr (fd.op == Op::SetHigh) {
        v *= 16;
    } else if constexpr (fd.op == Op::AddNibble) {
        // A low part above 7 counts downwards; a value cannot fall below 0.
        const int64_t nibble = v > 7 ? static_cast<int64_t>(v) - 16 : v;
        v = static_cast<uint32_t>(std::max<int64_t>(0, img.template get<fd.plane>(k) + nibble));
    }
    img.template put<fd.plane>(k, v);
    if constexpr (fd.plane2 != kNoPlane) img.template put<fd.plane2>(k, v);
}

// Every word of a block is loaded before the first store: the AAO is bytes, which the compiler
// must otherwise assume may overlap the run, reloading after every store. The fields are stored
// in the table's order: a later field of the same plane overwrites, a low nibble adds to the
// high part stored before it.
template <const aao_format& F, size_t... K>
void read_fields(const uint8_t* row, int32_t gx, int32_t c0, int32_t count, limits lim, hls_run* images,
                 std::index_sequence<K...>) {
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t words[] = {load_field<F, K>(row, gx, c0 + k)...};
        (store_field<F, K>(words[K], lim, k, images), ...);
    }
}

// The planes a format derives from those it read, for the blocks of a run of one image.
template <const aao_format& F>
void derive_planes(hls_run& img, int32_t count, int64_t pixels, int32_t coverage_shift) {
    if constexpr ((F.derived & kCopyAvgToSum) != 0) {
        for (int32_t k = 0; k < count; ++k) {
            img.put<kHlsSumPlane>(k, img.get<kHlsAvgPlane>(k));
            img.put<kHlsSumPlane + 1>(k, img.get<kHlsAvgPlane + 1>(k));
            img.put<kHlsSumPlane + 2>(k, img.get<kHlsAvgPlane + 2>(k));
        }
    }
    if constexpr ((F.derived & kCountsOne) != 0) {
        for (int32_t k = 0; k < count; ++k) {
            img.put<kHlsCountPlane>(k, 1);
            img.put<kHlsCountPlane + 1>(k, 1);
            img.put<kHlsCountPlane + 2>(k, 1);
        }
    }
    if constexpr ((F.derived & kCoverageFromCounts) != 0) {
        // The counts are 16-bit values at most, so their weighted sum stays below 2^18: with the
        // pixels held to [-1, 2^18 + 65,535] the difference clamps to the same 16-bit coverage.
        const int32_t held = static_cast<int32_t>(std::clamp<int64_t>(pixels, -1, (1 << 18) + UINT16_MAX));
        for (int32_t k = 0; k < count; ++k) {
            const int32_t counted = static_cast<int32_t>(img.get<6>(k) + 2 * img.get<7>(k) + img.get<8>(k));
            img.put<kHlsCoveragePlane>(k, static_cast<uint32_t>(std::max(0, held - counted)));
        }
    }
    if constexpr ((F.derived & kCoverageFromLevel) != 0) {
        const int32_t s = std::clamp(coverage_shift + 1, 0, 31);
        for (int32_t k = 0; k < count; ++k) {
            const uint64_t level = img.get<kHlsCoveragePlane>(k);
            img.put<kHlsCoveragePlane>(k, static_cast<uint32_t>(std::min<uint64_t>(UINT32_MAX, level << s)));
        }
    }
    if constexpr ((F.derived & kAvgFromSums) != 0) {
        for (int32_t k = 0; k < count; ++k) {
            const uint32_t n[3] = {img.get<6>(k), img.get<7>(k), img.get<8>(k)};
            const bool counted = n[0] != 0 && n[1] != 0 && n[2] != 0;
            const uint64_t sum[3] = {img.get<kHlsSumPlane>(k), img.get<kHlsSumPlane + 1>(k),
                                     img.get<kHlsSumPlane + 2>(k)};
            img.put<kHlsAvgPlane>(k, counted ? static_cast<uint32_t>((sum[0] + n[0] / 2) / n[0]) : 0);
            img.put<kHlsAvgPlane + 1>(k, counted ? static_cast<uint32_t>((sum[1] + n[1] / 2) / n[1]) : 0);
            img.put<kHlsAvgPlane + 2>(k, counted ? static_cast<uint32_t>((sum[2] + n[2] / 2) / n[2]) : 0);
        }
    }
}

// Whether field k (or, with k = field_count, the whole field list) of a format writes a plane of
// an image before it.
constexpr bool written_before(const aao_format& f, int32_t k, uint8_t image, int32_t plane) {
    for (int32_t n = 0; n < k; ++n) {
        const aao_field& fd = f.fields[n];
        if (fd.image == image && (fd.plane == plane || fd.plane2 == plane)) return true;
    }
    return false;
}
// A block's derived planes and low nibbles read only values stored for that same block: the
// walker keeps those beside the buffer instead of reading the buffer back.
constexpr bool reads_only_own_block(const aao_format& f) {
    for (int32_t k = 0; k < f.field_count; ++k) {
        const aao_field& fd = f.fields[k];
        if (fd.op == Op::AddNibble && !written_before(f, k, fd.image, fd.plane)) return false;
    }
    for (uint8_t image = 0; image < (f.multi ? 2 : 1); ++image) {
        auto has = [&](int32_t plane) { return written_before(f, f.field_count, image, plane); };
        const bool counts = (f.derived & kCountsOne) != 0 || (has(6) && has(7) && has(8));
        if ((f.derived & kCopyAvgToSum) != 0 && !(has(0) && has(1) && has(2))) return false;
        if ((f.derived & kCoverageFromCounts) != 0 && !counts) return false;
        if ((f.derived & kCoverageFromLevel) != 0 && !has(kHlsCoveragePlane)) return false;
        if ((f.derived & kAvgFromSums) != 0 && !(counts && has(3) && has(4) && has(5))) return false;
    }
    return true;
}

// The planes of an image that a format writes: those its fields name and those it derives.
constexpr uint32_t planes_written(const aao_format& f, uint8_t image) {
    uint32_t m = 0;
    for (int32_t k = 0; k < f.field_count; ++k) {
        const aao_field& fd = f.fields[k];
        if (fd.image != image) continue;
        m |= 1u << fd.plane;
        if (fd.plane2 != kNoPlane) m |= 1u << fd.plane2;
    }
    if (image == 0 || f.multi) {
        if ((f.derived & kCopyAvgToSum) != 0) m |= 7u << kHlsSumPlane;
        if ((f.derived & kCountsOne) != 0) m |= 7u << kHlsCountPlane;
        if ((f.derived & (kCoverageFromCounts | kCoverageFromLevel)) != 0) m |= 1u << kHlsCoveragePlane;
        if ((f.derived & kAvgFromSums) != 0) m |= 7u << kHlsAvgPlane;
    }
    return m;
}

// Writes the run of an image to the planes the format writes; the others keep what they held.
template <const aao_format& F, uint8_t Image, size_t... P>
void write_run(const hls_run& img, int32_t first, int32_t count, std::index_sequence<P...>) {
    constexpr uint32_t mask = planes_written(F, Image);
    ((((mask >> P) & 1u) != 0 ? img.template write<static_cast<int32_t>(P)>(first, count) : void()), ...);
}

// Reads every block of the AAO into the planes, or hands each run to the sink instead. The caller
// has checked that the AAO holds every row the grid and pitch name and that the grid fits the planes.
template <const aao_format& F>
void walk_blocks_of(const uint8_t* aao, int64_t row_step, const awb_grid& grid, int32_t block_w, int32_t block_h,
                    int32_t coverage_shift, limits lim, uint8_t* hls, awb_hls_run_sink* sink) {
    hls_run images[2] = {};
    images[0].base = hls;
    images[1].base = hls + kHlsImageSize;
    const int64_t pixels = static_cast<int64_t>(block_w) * block_h;
    static_assert(reads_only_own_block(F), "a derived plane reads a value of its own block");
    // A sink reads every plane from the run, so a run must hold all of them.
    static_assert(planes_written(F, 0) == (1u << kHlsPlaneCount) - 1 &&
                      (!F.multi || planes_written(F, 1) == (1u << kHlsPlaneCount) - 1),
                  "every image the format fills has all its planes written");
    constexpr auto fields = std::make_index_sequence<static_cast<size_t>(F.field_count)>();
    constexpr auto planes = std::make_index_sequence<static_cast<size_t>(kHlsPlaneCount)>();
    const int32_t gx = grid.x;
    const int32_t gy = grid.y;
    for (int32_t r = 0; r < gy; ++r) {
        const uint8_t* row = aao + r * row_step;
        for (int32_t c0 = 0; c0 < gx; c0 += kChunk) {
            const int32_t count = std::min(kChunk, gx - c0);
            read_fields<F>(row, gx, c0, count, lim, images, fields);
            derive_planes<F>(images[0], count, pixels, coverage_shift);
            if constexpr (F.multi) derive_planes<F>(images[1], count, pixels, coverage_shift);
            if (sink != nullptr) {
                sink->take(sink, {images[0].value, images[1].value, r * gx + c0, count});
                continue;
            }
            write_run<F, 0>(images[0], r * gx + c0, count, planes);
            if constexpr (F.multi) write_run<F, 1>(images[1], r * gx + c0, count, planes);
        }
    }
}

using walker = void (*)(const uint8_t*, int64_t, const awb_grid&, int32_t, int32_t, int32_t, limits, uint8_t*,
                        awb_hls_run_sink*);

// The formats above and their walkers, by the index a waiting walk keeps.
const aao_format* const kFormats[] = {&kFmtV70Single, &kFmtV70Multi, &kFmtV7sSingle, &kFmtV7sMulti,
                                      &kFmtV60,       &kFmtV50,      &kFmtV46Packed, &kFmtV46Split};
const walker kWalkers[] = {walk_blocks_of<kFmtV70Single>, walk_blocks_of<kFmtV70Multi>,
                           walk_blocks_of<kFmtV7sSingle>, walk_blocks_of<kFmtV7sMulti>,
                           walk_blocks_of<kFmtV60>,       walk_blocks_of<kFmtV50>,
                           walk_blocks_of<kFmtV46Packed>, walk_blocks_of<kFmtV46Split>};
constexpr int32_t kWalkerCount = static_cast<int32_t>(sizeof(kWalkers) / sizeof(kWalkers[0]));
static_assert(sizeof(kFormats) / sizeof(kFormats[0]) == sizeof(kWalkers) / sizeof(kWalkers[0]),
              "a walker per format");

// The walker index of a format, -1 for none.
int32_t walker_index(const aao_format& f) {
    for (int32_t k = 0; k < kWalkerCount; ++k) {
        if (kFormats[k] == &f) return k;
    }
    return -1;
}

enum class Precision : uint8_t {
    Fixed,  // the format's own depths whatever the HDR mode
    V7,     // 12-bit values without HDR, 18 with (v6_s, v7_0)
    V7s,    // 16-bit values without HDR, 22 with
};

struct depths {
    int32_t avg;
    int32_t sum;
};

struct parser_def {
    const char* name;
    int32_t id_first;
    int32_t id_last;
    const aao_format* single;
    const aao_format* single_last_id;  // the format of id_last where it differs, else null
    const aao_format* multi;
    Precision precision;
    depths fixed;      // Precision::Fixed; for multi exposure the LE depths
    depths multi_se;   // SE depths of a multi-exposure parse
    uint16_t header;   // bit depth and HDR flag, written as one uint16
    bool depths_on_bypass;
    int32_t config_w5;   // -1: not written
    bool config_w3;
    bool no_threshold;   // configuration words 1 and 2 set to 1 and -1: every block takes the sum path
    int32_t result_w8;   // the last cleared result word
    const char* bypass_line;
    const char* parse_line;
    const char* parse_line_last_id;
    const char* multi_parse_line;
    const char* request_error;
    const char* multi_request_error;
    const char* size_error;
    const char* multi_size_error;
};

// The header bit depth of a single-exposure statistic: the base without HDR, else by the ratio.
int32_t header_depth(int32_t base, int32_t hdr_mode, int32_t ratio) {
    if (hdr_mode == 0) return base;
    constexpr int32_t kRatioStep[] = {100, 200, 400, 800, 1600, 3200, 25600};
    for (int32_t i = 0; i < 7; ++i) {
        if (ratio <= kRatioStep[i]) return base + i;
    }
    return base;
}

void put_u8(uint8_t* hls, size_t at, int32_t v) { hls[at] = static_cast<uint8_t>(v); }
void put_u16(uint8_t* hls, size_t at, int32_t v) {
    const uint16_t n = static_cast<uint16_t>(v);
    std::memcpy(hls + at, &n, 2);
}

int32_t check_buffers(awb_hw_adapt_ctx* ctx) {
    int32_t result = 0;
    for (int32_t kind = 0; kind < 2; ++kind) {
        if ((ctx->hls_desc.flags & (1 << kind)) == 0) continue;
        if (ctx->aao_req.aao == nullptr || ctx->hls_desc.hls == nullptr) {
            hw_adapt_err(ctx, "[%d][hw_adapt] Err: nullptr (aao, hls) = (%x, %x)\n", ctx->sensor,
                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(ctx->aao_req.aao)),
                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(ctx->hls_desc.hls)));
            result = AWB_E_NO_CONTEXT;
        }
    }
    return result;
}

void finish(awb_hw_adapt_ctx* ctx, const parser_def& def, bool multi, const depths* le, const depths* se) {
    int32_t* w = &ctx->result.kind;
    if (le != nullptr) {
        w[kResultLeAvgDepth] = le->avg;
        w[kResultLeSumDepth] = le->sum;
        w[kResultSeAvgDepth] = se != nullptr ? se->avg : 0;
        w[kResultSeSumDepth] = se != nullptr ? se->sum : 0;
    }
    for (int32_t i = kResultCleared; i < kResultCleared + 4; ++i) w[i] = 0;
    w[kResultCleared + 3] = def.result_w8;
    if (def.no_threshold) {
        ctx->config.count_threshold_enable = 1;
        ctx->config.count_threshold = -1;
    }
    if (def.config_w3) ctx->config.hw_3ill = 1;
    if (def.config_w5 >= 0) ctx->config.apply_pregain = def.config_w5;
    ctx->result.kind = multi ? 2 : 1;
}

int32_t run_parser(awb_hw_adapt_ctx* ctx, const parser_def& def) {
    ctx->result.kind = 0;
    const awb_aao_request& req = ctx->aao_req;
    const bool multi = def.multi != nullptr && req.multi_exposure != 0;
    if (req.aao == nullptr) {
        hw_adapt_log(ctx, req.log_gate, "%s", def.bypass_line);
        const depths d = def.fixed;
        finish(ctx, def, multi, def.depths_on_bypass ? &d : nullptr, nullptr);
        return 0;
    }
    if (ctx->platform < def.id_first || ctx->platform > def.id_last) {
        hw_adapt_err(ctx, "[%s] Err: unsupported aao format!\n", def.name);
        return 0;
    }
    const int32_t checked = check_buffers(ctx);
    if (checked != 0) return checked;
    const int32_t flags = ctx->hls_desc.flags;
    if (multi ? (flags & 2) == 0 : (flags & 1) == 0) {
        hw_adapt_err(ctx, multi ? def.multi_request_error : def.request_error, flags);
        return 0;
    }

    const bool last_id = ctx->platform == def.id_last && def.single_last_id != nullptr;
    const aao_format& fmt = multi ? *def.multi : last_id ? *def.single_last_id : *def.single;
    const int32_t hls_need = multi ? kHlsMultiSize : kHlsSingleSize;
    const awb_stat_layout& lay = ctx->layout;
    const int32_t n = lay.word[kLayoutBlockCount];
    const int64_t aao_need = static_cast<int64_t>(n) * fmt.aao_per_n_x2 / 2;
    // The grid must fit the planes, and every row the walker reads must lie inside the AAO.
    awb_grid grid = {};
    bool fits = awb_layout_grid(lay, &grid) && req.size >= aao_need && ctx->hls_desc.size[1] >= hls_need;
    int64_t row_step = static_cast<int64_t>(grid.x) * fmt.groups[0].stride;
    if (fits && fmt.pitched) {
        row_step = req.row_pitch;
        fits = req.row_pitch >= 0 && (grid.y - 1) * row_step + row_bytes(fmt, grid.x) <= req.size &&
               (fmt.max_entries_x4 == 0 || 4 * static_cast<int64_t>(grid.x) <= fmt.max_entries_x4);
    }
    if (!fits) {
        hw_adapt_err(ctx, multi ? def.multi_size_error : def.size_error, req.size,
                     static_cast<int32_t>(std::clamp<int64_t>(aao_need, INT32_MIN, INT32_MAX)), ctx->hls_desc.size[1],
                     hls_need);
        return 0;
    }

    // Precision of the single-exposure values.
    const bool plain = req.hdr_mode == 0 || req.hdr_mode == 8 || req.hdr_ratio == 100;
    depths le = def.fixed;
    limits lim = {UINT32_MAX, UINT32_MAX};
    if (!multi && def.precision == Precision::V7) {
        le = plain ? depths{12, 22} : depths{18, 28};
        lim = plain ? limits{4095, 4194303} : limits{262143, 268435455};
    } else if (!multi && def.precision == Precision::V7s) {
        le = plain ? depths{16, 22} : depths{22, 30};
        lim = plain ? limits{65535, 4194303} : limits{4194303, 1073741823};
    }

    uint8_t* hls = static_cast<uint8_t*>(ctx->hls_desc.hls);
    put_u8(hls, kHlsHdrMode, req.hdr_mode);
    put_u16(hls, kHlsHdrRatio, req.hdr_ratio);
    put_u16(hls, kHlsBitDepth, def.header);
    put_u8(hls, kHlsBlocksX, grid.x);
    put_u8(hls, kHlsBlocksY, grid.y);
    put_u8(hls, kHlsExposureKind, multi ? 1 : 0);
    if (!multi && def.precision != Precision::Fixed) {
        const int32_t base = def.precision == Precision::V7s ? 16 : 12;
        put_u8(hls, kHlsBitDepth, header_depth(base, req.hdr_mode, req.hdr_ratio));
    }
    const char* line = multi ? def.multi_parse_line : last_id ? def.parse_line_last_id : def.parse_line;
    hw_adapt_log(ctx, req.log_gate, "%s", line);
    // Finished before the walk, which reads nothing of the context: a sink converts with the
    // configuration and result kind as the parse leaves them.
    ctx->hls_desc.size[0] = ctx->hls_desc.size[1] = hls_need;
    finish(ctx, def, multi, &le, multi ? &def.multi_se : nullptr);
    const int32_t w = walker_index(fmt);
    if (w < 0) return 0;
    awb_hls_pending pending = {1,
                               w,
                               multi ? 2 : 1,
                               0,
                               req.aao,
                               hls,
                               row_step,
                               {grid.x, grid.y, grid.n},
                               lay.word[kLayoutBlockW],
                               lay.word[kLayoutBlockH],
                               lay.word[kLayoutCoverageShift],
                               {lim.avg, lim.sum}};
    // A deferred parse keeps the bytes the walk reads, when its store holds them, and leaves the
    // walk waiting: the host may reuse its AAO once the call returns.
    const awb_aao_deferred_request* defer = ctx->defer;
    const int64_t extent = (grid.y - 1) * row_step + row_bytes(fmt, grid.x);
    if (defer != nullptr && ctx->pending != nullptr && defer->store != nullptr && extent <= defer->capacity) {
        std::memcpy(defer->store, req.aao, static_cast<size_t>(extent));
        pending.aao = defer->store;
        *ctx->pending = pending;
        return 0;
    }
    awb_hls_pending_walk(pending, ctx->run_sink);
    return 0;
}

// clang-format off
const parser_def kParserV46 = {
    "awb_stat_main_v4_6", 1, 2, &kFmtV46Packed, &kFmtV46Split, nullptr, Precision::Fixed, {12, 12}, {0, 0}, 12,
    true, -1, false, true, 0,
    "[awb_stat_main_v4_6] bypass v4.6 HW AAO -> HLS\n", "[awb_stat_main_v4_6] v4.6 packed AAO -> HLS\n",
    "[awb_stat_main_v4_6] v4.6 HW AAO -> HLS\n", nullptr,
    "[awb_stat_main_v4_6] Error, invalid parsing request %d\n", nullptr,
    "[awb_stat_main_v4_6] Error, invalid buffer size in: (%d, %d) out: (%d, %d)\n", nullptr};
const parser_def kParserV50 = {
    "awb_stat_main_v5_0", 3, 3, &kFmtV50, nullptr, nullptr, Precision::Fixed, {16, 23}, {0, 0}, 12,
    true, -1, false, false, 0,
    "[awb_stat_main_v5_0] bypass v5.0 HW AAO -> HLS\n", "[awb_stat_main_v5_0] v5.0 HW AAO -> HLS\n", nullptr, nullptr,
    "[awb_stat_main_v5_0] Error, invalid parsing request %d\n", nullptr,
    "[awb_stat_main_v5_0] Error, invalid buffer size in: (%d, %d) out: (%d, %d)\n", nullptr};
const parser_def kParserV60 = {
    "awb_stat_main_v6_0", 4, 4, &kFmtV60, nullptr, nullptr, Precision::Fixed, {16, 32}, {0, 0}, 12,
    true, -1, false, false, 0,
    "[awb_stat_main_v6_0] bypass v6.0 HW AAO -> HLS\n", "[awb_stat_main_v6_0] v6.0 HW AAO -> HLS\n", nullptr, nullptr,
    "[awb_stat_main_v6_0] Error, invalid parsing request %d\n", nullptr,
    "[awb_stat_main_v6_0] Error, invalid buffer size in: (%d, %d) out: (%d, %d)\n", nullptr};
const parser_def kParserV6s = {
    "awb_stat_main_v6_s", 5, 5, &kFmtV70Single, nullptr, nullptr, Precision::V7, {12, 22}, {0, 0}, 12,
    false, 0, false, false, 0,
    "[awb_stat_main_v6_s] bypass v6s HW AAO -> HLS\n", "[awb_stat_main_v6_s] v6s HW AAO -> HLS\n", nullptr, nullptr,
    "[awb_stat_main_v6_s] Error, invalid parsing request %d\n", nullptr,
    "[awb_stat_main_v6_s] Error, invalid buffer size in: (%d, %d) out: (%d, %d)\n", nullptr};
const parser_def kParserV70 = {
    "awb_stat_main_v7_0", 6, 6, &kFmtV70Single, nullptr, &kFmtV70Multi, Precision::V7, {12, 12}, {12, 12}, 12,
    false, 1, true, false, 0,
    "[awb_stat_main_v7_0] bypass v7.0 HW AAO -> HLS\n", "[awb_stat_main_v7_0] v7.0 HW AAO -> HLS\n", nullptr,
    "[awb_stat_main_v7_0] v7.0 multi_exp HW AAO -> HLS\n",
    "[awb_stat_main_v7_0] Error, invalid parsing request %d\n",
    "[awb_stat_main_v7_0] Error, invalid multi_exp parsing request %d\n",
    "[awb_stat_main_v7_0] Error, invalid buffer size in: (%d, %d) out: (%d, %d)\n",
    "[awb_stat_main_v7_0] Error, invalid multi_exp buffer size in: (%d, %d) out: (%d, %d)\n"};
// Bit depth 16 and HDR flag 4 as the one uint16 of the header.
constexpr uint16_t kV7sHeader = 16 | 4 << 8;
const parser_def kParserV7s = {
    "awb_stat_main_v7_s", 7, 7, &kFmtV7sSingle, nullptr, &kFmtV7sMulti, Precision::V7s, {16, 16}, {22, 22}, kV7sHeader,
    false, 1, true, false, 4,
    "[awb_stat_main_v7_s] bypass v7s HW AAO -> HLS\n", "[awb_stat_main_v7_s] v7s HW AAO -> HLS\n", nullptr,
    "[awb_stat_main_v7_s] v7s multi_exp HW AAO -> HLS\n",
    "[awb_stat_main_v7_s] Error, invalid parsing request %d\n",
    "[awb_stat_main_v7_s] Error, invalid multi_exp parsing request %d\n",
    "[awb_stat_main_v7_s] Error, invalid buffer size in: (%d, %d) out: (%d, %d)\n",
    "[awb_stat_main_v7_s] Error, invalid multi_exp buffer size in: (%d, %d) out: (%d, %d)\n"};
// clang-format on

void awb_stat_init_noop(awb_hw_adapt_ctx*) {}
void awb_hdr_wb_expand_none(awb_hw_adapt_ctx*, awb_hdr_wb_compact&, awb_hdr_wb_record&) {}
void awb_hdr_wb_remap_none(awb_hw_adapt_ctx*, const awb_hdr_wb_remap_input&, awb_hdr_wb_record&) {}
int32_t awb_stat_main_v4_6(awb_hw_adapt_ctx* ctx) { return run_parser(ctx, kParserV46); }
int32_t awb_stat_main_v5_0(awb_hw_adapt_ctx* ctx) { return run_parser(ctx, kParserV50); }
int32_t awb_stat_main_v6_0(awb_hw_adapt_ctx* ctx) { return run_parser(ctx, kParserV60); }
int32_t awb_stat_main_v6_s(awb_hw_adapt_ctx* ctx) { return run_parser(ctx, kParserV6s); }
int32_t awb_stat_main_v7_0(awb_hw_adapt_ctx* ctx) { return run_parser(ctx, kParserV70); }
int32_t awb_stat_main_v7_s(awb_hw_adapt_ctx* ctx) { return run_parser(ctx, kParserV7s); }

}  // namespace

bool awb_hls_pending_walk(const awb_hls_pending& p, awb_hls_run_sink* sink) {
    if (p.valid != 1 || p.walker < 0 || p.walker >= kWalkerCount || p.aao == nullptr || p.hls == nullptr) return false;
    const awb_grid grid = {p.grid[0], p.grid[1], p.grid[2]};
    kWalkers[p.walker](static_cast<const uint8_t*>(p.aao), p.row_step, grid, p.block_w, p.block_h, p.coverage_shift,
                       {p.limit[0], p.limit[1]}, static_cast<uint8_t*>(p.hls), sink);
    return true;
}

void awb_hdr_wb_expand_v7_0(awb_hw_adapt_ctx* ctx, awb_hdr_wb_compact& compact, awb_hdr_wb_record& out);
void awb_hdr_wb_expand_v7_s(awb_hw_adapt_ctx* ctx, awb_hdr_wb_compact& compact, awb_hdr_wb_record& out);
void awb_hdr_wb_remap_v7_0(awb_hw_adapt_ctx* ctx, const awb_hdr_wb_remap_input& in, awb_hdr_wb_record& out);
void awb_hdr_wb_remap_v7_s(awb_hw_adapt_ctx* ctx, const awb_hdr_wb_remap_input& in, awb_hdr_wb_record& out);

const awb_stat_parser* awb_stat_parser_for(int32_t platform) {
    static const awb_stat_parser kParsers[] = {
        {awb_stat_init_noop, awb_stat_main_v4_6, awb_hdr_wb_expand_none, awb_hdr_wb_remap_none},
        {awb_stat_init_noop, awb_stat_main_v4_6, awb_hdr_wb_expand_none, awb_hdr_wb_remap_none},
        {awb_stat_init_noop, awb_stat_main_v5_0, awb_hdr_wb_expand_none, awb_hdr_wb_remap_none},
        {awb_stat_init_noop, awb_stat_main_v6_0, awb_hdr_wb_expand_none, awb_hdr_wb_remap_none},
        {awb_stat_init_noop, awb_stat_main_v6_s, awb_hdr_wb_expand_none, awb_hdr_wb_remap_none},
        {awb_stat_init_noop, awb_stat_main_v7_0, awb_hdr_wb_expand_v7_0, awb_hdr_wb_remap_v7_0},
        {awb_stat_init_noop, awb_stat_main_v7_s, awb_hdr_wb_expand_v7_s, awb_hdr_wb_remap_v7_s},
    };
    return platform >= 1 && platform <= 7 ? &kParsers[platform - 1] : nullptr;
}
