// The per-platform parsers: each format's AAO, packed from known blocks, must land in the HLS
// planes as the format's rules say; bad requests and buffers must leave the planes alone.
#include <functional>
#include <random>
#include <string>

#include "awb_aao_packer.h"
#include "awb_hw_adapt_fixture.h"

using namespace awb_hw_test;
using awb_aao::Block;
using awb_aao::MultiBlock;
using Lines = std::vector<std::string>;

namespace {

// What one image's planes should hold for a block.
struct Expect {
    // The average, sum and count sit in three groups of three planes: plane ch, 3 + ch and 6 + ch
    // for channel ch. Coverage and code have one plane each, at kHlsCoveragePlane and
    // kHlsCodePlane.
    uint32_t avg[3];
    uint32_t sum[3];
    uint32_t count[3];
    uint32_t coverage;
    uint32_t code;
};

// The fields are blocks across, blocks down, N, block width, block height and k. N has to be x * y
// or more, here 12 * 9 = 108, or the parser refuses the request. A block covers 16 * 16 = 256
// pixels, which is what coverage_of starts from.
constexpr Grid kGrid = {12, 9, 108, 16, 16, 2};

// Compares one image block by block in the order of want, so want must be in row order from block
// 0. A failed ASSERT returns from this helper only: the rest of this image is skipped, but the
// calling test runs on and may report more.
void expect_image(const std::vector<uint8_t>& hls, int32_t image, const std::vector<Expect>& want, const char* what) {
    for (size_t i = 0; i < want.size(); ++i) {
        const Expect& e = want[i];
        const int32_t b = static_cast<int32_t>(i);
        for (int ch = 0; ch < 3; ++ch) {
            ASSERT_EQ(plane(hls, image, 0 + ch, b), e.avg[ch]) << what << " avg " << ch << " block " << i;
            ASSERT_EQ(plane(hls, image, 3 + ch, b), e.sum[ch]) << what << " sum " << ch << " block " << i;
            ASSERT_EQ(plane(hls, image, 6 + ch, b), e.count[ch]) << what << " count " << ch << " block " << i;
        }
        ASSERT_EQ(plane(hls, image, kHlsCoveragePlane, b), e.coverage) << what << " coverage block " << i;
        ASSERT_EQ(plane(hls, image, kHlsCodePlane, b), e.code) << what << " code block " << i;
    }
}

// Coverage is the part of the block that was not counted, with channel 1 weighing double. Counts
// of 10, 0 and 10 leave 256 - 20 = 236; counts of 80 each give 256 - 320 = -64, which becomes 0.
// The difference is held in a signed type so that it can go below zero before the clamp. It uses
// kGrid's block size, so it fits no other grid.
uint32_t coverage_of(const Block& b) {
    const int64_t left = int64_t{kGrid.block_w} * kGrid.block_h - (b.count[0] + 2 * b.count[1] + b.count[2]);
    return static_cast<uint32_t>(left < 0 ? 0 : left);
}

// The maxima are inclusive, and 0 keeps a field at zero. UINT32_MAX must not be passed: max + 1
// would wrap to 0 and the remainder would divide by zero, which is why the v6_0 row stops at
// UINT32_MAX - 1. The order of the draws decides the data, so a reordered or added draw changes
// the blocks that follow.
std::vector<Block> random_blocks(std::mt19937& rng, uint32_t avg_max, uint32_t sum_max, uint32_t count_max) {
    std::vector<Block> blocks(kGrid.x * kGrid.y);
    for (Block& b : blocks) {
        for (int ch = 0; ch < 3; ++ch) {
            b.avg[ch] = rng() % (avg_max + 1);
            b.sum[ch] = rng() % (sum_max + 1);
            b.count[ch] = rng() % (count_max + 1);
        }
        // Code and level are drawn as four-bit values, 0 to 15.
        b.code = rng() % 16;
        b.level = rng() % 16;
    }
    return blocks;
}

// The exposures have separate maxima because v7_s gives its SE values more bits than its LE
// values. Coverage is drawn directly, up to 4095, since multi-exposure blocks carry it instead of
// having it worked out from counts.
std::vector<MultiBlock> random_multi(std::mt19937& rng, uint32_t le_max, uint32_t se_max) {
    std::vector<MultiBlock> blocks(kGrid.x * kGrid.y);
    for (MultiBlock& b : blocks) {
        for (int ch = 0; ch < 3; ++ch) {
            b.le_avg[ch] = rng() % (le_max + 1);
            b.se_avg[ch] = rng() % (se_max + 1);
        }
        b.le_coverage = rng() % 4096;
        b.se_coverage = rng() % 4096;
        b.le_code = rng() % 16;
        b.se_code = rng() % 16;
    }
    return blocks;
}

// Averages and sums saturate at the limits instead of wrapping, while counts pass through
// unchanged. A limit of UINT32_MAX switches the clamp off, as the v5_0 row does. Coverage isn't
// read from the block but derived from its counts.
Expect v7_expect(const Block& b, uint32_t avg_limit, uint32_t sum_limit) {
    Expect e = {};
    for (int ch = 0; ch < 3; ++ch) {
        e.avg[ch] = std::min(b.avg[ch], avg_limit);
        e.sum[ch] = std::min(b.sum[ch], sum_limit);
        e.count[ch] = b.count[ch];
    }
    e.coverage = coverage_of(b);
    e.code = b.code;
    return e;
}

// The v4_6 formats: one value in the average and sum planes, counts 1, coverage level << (k + 1).
Expect v4_6_expect(const Block& b) {
    Expect e = {};
    for (int ch = 0; ch < 3; ++ch) {
        // With the sum equal to the average and a count of 1, sum / count still gives the average.
        e.avg[ch] = e.sum[ch] = b.avg[ch];
        e.count[ch] = 1;
    }
    // With kGrid.k = 2 the shift is 3, so level 5 becomes 40 and the top level 15 becomes 120.
    e.coverage = b.level << (kGrid.k + 1);
    e.code = b.code;
    return e;
}

// A plane entry of a buffer filled with 0xA5 bytes.
uint32_t plane_fill(int32_t p) {
    // The planes differ in entry width, so the untouched value is the fill byte repeated 4, 2 or 1
    // times. It holds only for buffers created with 0xA5.
    return kHlsPlaneWidth[p] == 4 ? 0xA5A5A5A5u : kHlsPlaneWidth[p] == 2 ? 0xA5A5u : 0xA5u;
}

struct Packed {
    std::vector<uint8_t> aao;
    // Distance in bytes from one row to the next; 0 for the formats packed without a row pitch.
    // The parser must be given the same pitch as the packer used.
    int32_t pitch;
};

struct SingleFormat {
    const char* name;
    int32_t platform;
    // Inclusive maxima for random_blocks. Where they lie above the limits in expect, the clamp is
    // exercised: v7_0 draws averages up to 262143 against a limit of 4095, so about 63 of 64 get
    // clamped.
    uint32_t avg_max, sum_max, count_max;
    std::function<Packed(const std::vector<Block>&)> pack;
    std::function<Expect(const Block&)> expect;
    // Bit depths the parse result must report for the LE average and sum. They match the clamps
    // where there are any: 12 bits for 4095, 22 bits for 4194303.
    int32_t avg_depth, sum_depth;
};

// Every single-exposure format: random blocks through the packer and the parser, no HDR.
TEST(StatParser, SingleExposureFormatsRoundTrip) {
    constexpr int32_t kPad = 24;  // pitched rows a little apart, so that a pitch mistake shows
    // v7_0 and v6_s share a packer and limits and differ only in the platform id, which picks the
    // parser. The v4_6 split row stops at 4087 rather than 4095 because its low nibble is signed:
    // 16 * 255 + 7 is the largest value it can hold.
    const SingleFormat formats[] = {
        {"v7_0", 6, 262143, (1u << 28) - 1, 80,
         [](const std::vector<Block>& b) { return Packed{awb_aao::pack_v7_0_single(b), 0}; },
         [](const Block& b) { return v7_expect(b, 4095, 4194303); }, 12, 22},
        {"v6_s", 5, 262143, (1u << 28) - 1, 80,
         [](const std::vector<Block>& b) { return Packed{awb_aao::pack_v7_0_single(b), 0}; },
         [](const Block& b) { return v7_expect(b, 4095, 4194303); }, 12, 22},
        {"v7_s", 7, (1u << 22) - 1, (1u << 30) - 1, 80,
         [](const std::vector<Block>& b) { return Packed{awb_aao::pack_v7_s_single(b), 0}; },
         [](const Block& b) { return v7_expect(b, 65535, 4194303); }, 16, 22},
        {"v6_0", 4, 0, UINT32_MAX - 1, 100,
         [](const std::vector<Block>& b) {
             // The packer and the parser get this one padded pitch. A parser that took the bare
             // row length instead would drift 24 bytes further off with each row.
             const int32_t pitch = awb_aao::row_bytes_v6_0(kGrid.x) + kPad;
             return Packed{awb_aao::pack_v6_0(b, kGrid.x, kGrid.y, pitch), pitch};
         },
         [](const Block& b) {
             // v6_0 blocks bring no averages, so the limit of 0 just clears them until they are
             // worked out below from the sums and counts.
             Expect e = v7_expect(b, 0, UINT32_MAX);
             // Counts are taken modulo 512. The counts drawn for this row end at 100, so the mask
             // changes none of them.
             for (int ch = 0; ch < 3; ++ch) e.count[ch] = b.count[ch] & 511;
             // One channel without counts blanks the averages of all three, not just its own.
             const bool counted = e.count[0] && e.count[1] && e.count[2];
             for (int ch = 0; ch < 3; ++ch) {
                 // Rounds to nearest by adding half the count: a sum of 7 over 2 gives (7 + 1) / 2
                 // = 4. The addition is done in 64 bits because a sum close to UINT32_MAX plus
                 // half a count would wrap in 32.
                 e.avg[ch] = counted ? static_cast<uint32_t>((uint64_t{b.sum[ch]} + e.count[ch] / 2) / e.count[ch]) : 0;
             }
             return e;
         },
         16, 32},
        {"v5_0", 3, 65535, (1u << 23) - 1, 100,
         [](const std::vector<Block>& b) {
             const int32_t pitch = awb_aao::row_bytes_v5_0(kGrid.x) + kPad;
             return Packed{awb_aao::pack_v5_0(b, kGrid.x, kGrid.y, pitch), pitch};
         },
         [](const Block& b) { return v7_expect(b, UINT32_MAX, UINT32_MAX); }, 16, 23},
        {"v4_6 packed", 1, 4095, 0, 0,
         [](const std::vector<Block>& b) { return Packed{awb_aao::pack_v4_6_packed(b), 0}; }, v4_6_expect, 12, 12},
        {"v4_6 split", 2, 4087, 0, 0,
         [](const std::vector<Block>& b) {
             const int32_t pitch = awb_aao::row_bytes_v4_6_split(kGrid.x) + kPad;
             return Packed{awb_aao::pack_v4_6_split(b, kGrid.x, kGrid.y, pitch), pitch};
         },
         v4_6_expect, 12, 12},
    };
    // The fixed seed gives the same blocks in each run. The formats draw from one generator in
    // turn, so a row inserted into the table changes the data of the rows after it, and a failing
    // block index is only comparable while the table stays the same.
    std::mt19937 rng(61);
    for (const SingleFormat& f : formats) {
        SCOPED_TRACE(f.name);
        Adaptor a(f.platform);
        a.grid(kGrid);
        const std::vector<Block> blocks = random_blocks(rng, f.avg_max, f.sum_max, f.count_max);
        const Packed p = f.pack(blocks);
        // The buffer starts as 0xA5 rather than zero so that a plane entry the parser skips can't
        // pass for a parsed 0.
        std::vector<uint8_t> hls(kHlsSingleSize, 0xA5);
        ASSERT_EQ(a.parse(p.aao.data(), static_cast<int32_t>(p.aao.size()), p.pitch, &hls), 0);
        std::vector<Expect> want;
        for (const Block& b : blocks) want.push_back(f.expect(b));
        expect_image(hls, 0, want, f.name);
        EXPECT_EQ(hls[kHlsBlocksX], kGrid.x);
        EXPECT_EQ(hls[kHlsBlocksY], kGrid.y);
        EXPECT_EQ(hls[kHlsExposureKind], 0);
        const awb_parse_result r = a.result();
        // The kind is what proves that a parse took place: 1 for single exposure, 2 for multi, 0
        // for a refused request. A return value of 0 doesn't, since hw_adapt_aao_to_hls also
        // returns 0 when the parser refuses.
        EXPECT_EQ(r.kind, 1);
        // The kResult constants are one higher than the index into word[], hence the - 1 here and
        // in the other tests.
        EXPECT_EQ(r.word[kResultLeAvgDepth - 1], f.avg_depth);
        EXPECT_EQ(r.word[kResultLeSumDepth - 1], f.sum_depth);
    }
}

// Multi exposure (v7_0 and v7_s): LE and SE images, each value in its average and sum planes,
// counts 1; the SE image one image further on, without a header.
TEST(StatParser, MultiExposureFormatsRoundTrip) {
    struct Case {
        const char* name;
        int32_t platform;
        // These maxima just fit the depths below, 65535 in 16 bits and (1 << 22) - 1 in 22, so no
        // value is clamped and the expected planes are the drawn values themselves.
        uint32_t le_max, se_max;
        std::vector<uint8_t> (*pack)(const std::vector<MultiBlock>&);
        // The first four result words: two depths for the LE image, then two for the SE image.
        int32_t depths[4];
        // Depth in the low byte, flag in the high byte. The shift binds tighter than the or, so 16
        // | 4 << 8 is 16 + 1024 = 1040.
        uint16_t header;  // bit depth and HDR flag
    } cases[] = {
        {"v7_0", 6, 4095, 4095, awb_aao::pack_v7_0_multi, {12, 12, 12, 12}, 12},
        {"v7_s", 7, 65535, (1u << 22) - 1, awb_aao::pack_v7_s_multi, {16, 16, 22, 22}, 16 | 4 << 8},
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Adaptor a(c.platform);
        a.grid(kGrid);
        const std::vector<MultiBlock> blocks = random_multi(rng, c.le_max, c.se_max);
        const std::vector<uint8_t> aao = c.pack(blocks);
        std::vector<uint8_t> hls(kHlsMultiSize, 0xA5);
        // The last three arguments are the multi-exposure switch, the HDR ratio in hundredths (400
        // is 4x) and the HDR mode.
        ASSERT_EQ(a.parse(aao.data(), static_cast<int32_t>(aao.size()), 0, &hls, 1, 400, 1), 0);
        std::vector<Expect> le, se;
        for (const MultiBlock& b : blocks) {
            le.push_back({{b.le_avg[0], b.le_avg[1], b.le_avg[2]}, {b.le_avg[0], b.le_avg[1], b.le_avg[2]}, {1, 1, 1},
                          b.le_coverage, b.le_code});
            se.push_back({{b.se_avg[0], b.se_avg[1], b.se_avg[2]}, {b.se_avg[0], b.se_avg[1], b.se_avg[2]}, {1, 1, 1},
                          b.se_coverage, b.se_code});
        }
        expect_image(hls, 0, le, "LE");
        expect_image(hls, 1, se, "SE");
        uint16_t header;
        // Reads the depth byte and the one after it together. The copy avoids an unaligned access,
        // and the expected values assume a little-endian host, where the depth byte is the low
        // one.
        std::memcpy(&header, &hls[kHlsBitDepth], 2);
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(hls[kHlsExposureKind], 1);
        const awb_parse_result r = a.result();
        EXPECT_EQ(r.kind, 2);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.word[i], c.depths[i]) << i;
        EXPECT_EQ(r.word[kResultMultiExposure - 1], 1);
        EXPECT_EQ(r.word[kResultHdrRatio - 1], 400);
    }
}

// The HDR rule of the single-exposure v7 formats: without HDR the averages are clamped to the
// plain depth; with HDR they keep their bits and the header says how many.
TEST(StatParser, HdrPrecisionAndHeaderDepth) {
    // The ratio is in hundredths and each doubling adds one bit to the header: 400 gives 12 + 2 =
    // 14, 800 gives 15, 3200 gives 17, and 100 adds nothing and keeps the clamp. Two rows show
    // that clamp and header are decided separately: mode 8 clamps to 4095 though the header says
    // 15, and ratio 30000 leaves 5000 whole with the header at 12.
    struct Case {
        int32_t platform;
        uint32_t r_avg;
        int32_t mode, ratio;
        uint32_t want;
        int32_t header_depth;
    } cases[] = {
        {6, 262143, 0, 400, 4095, 12},   {6, 262143, 1, 400, 262143, 14}, {6, 5000, 1, 100, 4095, 12},
        {6, 5000, 8, 800, 4095, 15},     {6, 5000, 1, 30000, 5000, 12},   {7, 100000, 0, 400, 65535, 16},
        {7, 100000, 1, 400, 100000, 18}, {5, 262143, 1, 3200, 262143, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platform << " " << c.mode << " " << c.ratio);
        Adaptor a(c.platform);
        a.grid({1, 1, 1, 4, 4, 0});
        Block b = {};
        b.avg[0] = c.r_avg;
        // Platforms 5 and 6 read the same block format; only platform 7 needs the v7_s packer.
        const std::vector<uint8_t> aao =
            c.platform == 7 ? awb_aao::pack_v7_s_single({b}) : awb_aao::pack_v7_0_single({b});
        // Zero-filled is enough here: none of the wanted averages is 0, so a parse that wrote
        // nothing would still fail.
        std::vector<uint8_t> hls(kHlsSingleSize);
        a.parse(aao.data(), static_cast<int32_t>(aao.size()), 0, &hls, 0, c.ratio, c.mode);
        EXPECT_EQ(plane(hls, 0, 0, 0), c.want);
        EXPECT_EQ(hls[kHlsBitDepth], c.header_depth);
        // The mode goes into the header as given, 8 included, even where the average was clamped.
        EXPECT_EQ(hls[kHlsHdrMode], c.mode);
    }
}

// v4_6 split rows: a channel is 16 * high + the low nibble taken as signed; nothing below 0.
TEST(StatParser, V46SplitNibbleIsSigned) {
    // Nibbles 8 to F stand for -8 to -1. So 0x10 with F is 256 - 1 = 255, with 7 it is 263 and
    // with 8 it is 248. 0x00 with F would be -1 and is held at 0, not wrapped to a huge unsigned
    // value.
    struct Case {
        uint8_t high;
        uint8_t nibble;
        uint32_t want;
    } cases[] = {{0x10, 0xF, 255}, {0x10, 0x7, 263}, {0x10, 0x8, 248}, {0xFF, 0x7, 4087}, {0x00, 0xF, 0}};
    for (const Case& c : cases) {
        Adaptor a(2);
        a.grid({1, 1, 1, 4, 4, 0});
        std::vector<uint8_t> aao(awb_aao::row_bytes_v4_6_split(1), 0);
        aao[0] = c.high;
        // The low parts lie apart from the high parts: block 0 has its first nibble at byte 780
        // even when the row holds a single block. The row is written by hand because the test is
        // about the raw encoding, which the packer would hide.
        aao[780] = c.nibble;
        std::vector<uint8_t> hls(kHlsSingleSize);
        a.parse(aao.data(), static_cast<int32_t>(aao.size()), static_cast<int32_t>(aao.size()), &hls);
        // The casts make the bytes print as numbers; a uint8_t would be streamed as a character.
        EXPECT_EQ(plane(hls, 0, 0, 0), c.want) << int(c.high) << " " << int(c.nibble);
        EXPECT_EQ(plane(hls, 0, 3, 0), c.want);
    }
}

// v6_0: a zero count in any channel gives no averages, but the sums and counts stay.
TEST(StatParser, V60ZeroCountGivesNoAverages) {
    Adaptor a(4);
    a.grid({1, 1, 1, 16, 16, 0});
    // Only channel 1 has no counts. Channels 0 and 2 would average 1000 / 10 = 100 and 3000 / 10 =
    // 300 on their own, so zeros there show that the rule covers the whole block.
    Block b = {{0, 0, 0}, {1000, 2000, 3000}, {10, 0, 10}, 3, 0};
    const std::vector<uint8_t> aao = awb_aao::pack_v6_0({b}, 1, 1, 16);
    // With the 0xA5 fill the zero averages below must have been written by the parser, not left
    // over from an empty buffer.
    std::vector<uint8_t> hls(kHlsSingleSize, 0xA5);
    a.parse(aao.data(), static_cast<int32_t>(aao.size()), 16, &hls);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(plane(hls, 0, ch, 0), 0u);
        EXPECT_EQ(plane(hls, 0, 3 + ch, 0), b.sum[ch]);
        EXPECT_EQ(plane(hls, 0, 6 + ch, 0), b.count[ch]);
    }
    // 16 * 16 = 256 pixels less 10 + 2 * 0 + 10 counted.
    EXPECT_EQ(plane(hls, 0, kHlsCoveragePlane, 0), 256u - 20u);
}

// Requests and buffers the parser refuses: logged, nothing written, the result "not parsed".
// The grid and pitch cases make sure no row is read outside the AAO or written past the planes.
TEST(StatParser, RefusedRequestsLeaveThePlanesAlone) {
    const std::vector<uint8_t> one_block(32, 0x5A);
    struct Case {
        const char* what;
        int32_t platform;
        Grid grid;
        // The size the request claims, which may exceed the bytes really allocated.
        int32_t aao_size;
        int32_t pitch;
        int32_t multi;
        int32_t hls_size;
        // The kinds of parse the HLS descriptor allows: 1 for single exposure, 2 for multi. It
        // must agree with the multi field, and two of the cases set them against each other.
        int32_t desc_flags;
        // The pairs are (given, needed) bytes. A v7_0 block takes 32 bytes, so four need 128 and
        // 127 is refused. Some lines show a sufficient size, such as (96, 96) or (1048576, 128):
        // there the pitch, the grid or N is the reason for the refusal, not the size.
        std::string line;
    } cases[] = {
        {"multi into a single-size HLS", 6, {2, 2, 4, 4, 4, 0}, 128, 0, 1, kHlsSingleSize, 2,
         "[awb_stat_main_v7_0] Error, invalid multi_exp buffer size in: (128, 128) out: (540680, 1212424)\n"},
        {"multi without the multi flag", 7, {2, 2, 4, 4, 4, 0}, 128, 0, 1, kHlsMultiSize, 1,
         "[awb_stat_main_v7_s] Error, invalid multi_exp parsing request 1\n"},
        {"single without the single flag", 5, {2, 2, 4, 4, 4, 0}, 128, 0, 0, kHlsSingleSize, 2,
         "[awb_stat_main_v6_s] Error, invalid parsing request 2\n"},
        {"AAO shorter than N blocks", 6, {2, 2, 4, 4, 4, 0}, 127, 0, 0, kHlsSingleSize, 1,
         "[awb_stat_main_v7_0] Error, invalid buffer size in: (127, 128) out: (540680, 540680)\n"},
        {"grid larger than N", 6, {3, 2, 4, 4, 4, 0}, 1 << 20, 0, 0, kHlsSingleSize, 1,
         "[awb_stat_main_v7_0] Error, invalid buffer size in: (1048576, 128) out: (540680, 540680)\n"},
        {"N beyond the planes", 5, {1, 1, 16385, 4, 4, 0}, 1 << 20, 0, 0, kHlsSingleSize, 1,
         "[awb_stat_main_v6_s] Error, invalid buffer size in: (1048576, 524320) out: (540680, 540680)\n"},
        {"pitched rows past the AAO", 4, {2, 2, 4, 4, 4, 0}, 96, 70, 0, kHlsSingleSize, 1,
         "[awb_stat_main_v6_0] Error, invalid buffer size in: (96, 96) out: (540680, 540680)\n"},
        {"negative pitch", 3, {1, 2, 2, 4, 4, 0}, 46, -20, 0, kHlsSingleSize, 1,
         "[awb_stat_main_v5_0] Error, invalid buffer size in: (46, 46) out: (540680, 540680)\n"},
        {"split row wider than its high parts", 2, {196, 1, 196, 4, 4, 0}, 1 << 20, 1200, 0, kHlsSingleSize, 1,
         "[awb_stat_main_v4_6] Error, invalid buffer size in: (1048576, 1666) out: (540680, 540680)\n"},
        {"platform not the parser's", 6, {2, 2, 4, 4, 4, 0}, 128, 0, 0, kHlsSingleSize, 1,
         "[awb_stat_main_v7_0] Err: unsupported aao format!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Adaptor a(c.platform);
        a.grid(c.grid);
        // The case is picked by its text, so a reworded title must be changed here too; otherwise
        // the platform stays 6 and the request is no longer refused. The id is swapped after init
        // so that the bound parser and the id disagree.
        if (std::string(c.what) == "platform not the parser's") a.ctx->platform = 7;  // bound to v7_0 at init
        std::vector<uint8_t> aao(static_cast<size_t>(c.aao_size > 4096 ? 4096 : c.aao_size), 0x5A);
        std::vector<uint8_t> hls(static_cast<size_t>(c.hls_size), 0xA5);
        LoggerCapture::lines().clear();
        awb_aao_request req = {1, c.multi, aao.data(), c.pitch, c.aao_size, 100, 0};
        // The request and descriptor are filled in by hand so that flags, sizes and pitch can
        // contradict each other.
        awb_hls_desc desc = {c.desc_flags, hls.data(), {c.hls_size, c.hls_size}};
        // The AAO sizes beyond the real buffer are only claimed; every case is refused before reading.
        EXPECT_EQ(hw_adapt_aao_to_hls(a.ctx.get(), req, desc), 0);
        EXPECT_EQ(LoggerCapture::lines(), Lines{c.line});
        EXPECT_EQ(a.result().kind, 0);
        // The check spans the whole buffer, so the header bytes must be untouched as well as the
        // planes.
        EXPECT_TRUE(std::all_of(hls.begin(), hls.end(), [](uint8_t v) { return v == 0xA5; }));
    }
}

// A null AAO means the caller filled the HLS itself: the parse result and the configuration
// words are set as after a parse, the planes are not touched.
TEST(StatParser, NullAaoBypassesTheParse) {
    struct Case {
        int32_t platform;
        int32_t multi;
        int32_t kind;
        const char* line;
    } cases[] = {
        {6, 0, 1, "[awb_stat_main_v7_0] bypass v7.0 HW AAO -> HLS\n"},
        {6, 1, 2, "[awb_stat_main_v7_0] bypass v7.0 HW AAO -> HLS\n"},
        {3, 0, 1, "[awb_stat_main_v5_0] bypass v5.0 HW AAO -> HLS\n"},
    };
    for (const Case& c : cases) {
        Adaptor a(c.platform);
        a.grid({2, 2, 4, 4, 4, 0});
        std::vector<uint8_t> hls(kHlsMultiSize, 0xA5);
        HostLog::lines().clear();
        a.parse(nullptr, 0, 0, &hls, c.multi);
        // The comparison takes the whole host log, so the bypass must write exactly this one line,
        // at level 1.
        EXPECT_EQ(HostLog::lines(), (std::vector<awb_test::LevelLine>{{1, c.line}}));
        EXPECT_EQ(a.result().kind, c.kind);
        EXPECT_TRUE(std::all_of(hls.begin(), hls.end(), [](uint8_t v) { return v == 0xA5; }));
        const bool v7 = c.platform == 6;
        // The two configuration words depend on the format: the v7_0 bypass sets both to 1, the
        // v5_0 one leaves them at 0.
        EXPECT_EQ(a.ctx->config.hw_3ill, v7 ? 1 : 0);
        EXPECT_EQ(a.ctx->config.apply_pregain, v7 ? 1 : 0);
        if (!v7) {
            // The same sum depth a real v5_0 parse reports in the round-trip table, so later
            // stages can scale the caller's planes as usual.
            EXPECT_EQ(a.result().word[kResultLeSumDepth - 1], 23);
        }
    }
}

// A missing HLS buffer is the one parser error with a result (0x80000306; the adaptor reads the
// parse result instead).
TEST(StatParser, MissingHlsBufferIsLogged) {
    Adaptor a(6);
    a.grid({2, 2, 4, 4, 4, 0});
    std::vector<uint8_t> aao(128);
    awb_aao_request req = {1, 0, aao.data(), 0, 128, 100, 0};
    // The flag and the sizes are valid, so the null pointer is the only ground for refusal.
    awb_hls_desc desc = {1, nullptr, {kHlsSingleSize, kHlsSingleSize}};
    LoggerCapture::lines().clear();
    hw_adapt_aao_to_hls(a.ctx.get(), req, desc);
    // The expected line is built at run time because it holds the address of the AAO buffer, which
    // differs from run to run.
    const std::string line = "[0][hw_adapt] Err: nullptr (aao, hls) = (" +
                             [&] {
                                 char t[32];
                                 // Only the low 32 bits of the address are logged, in hex without
                                 // a prefix: 0x7f0012345678 appears as 12345678. Without the same
                                 // truncation here the test would fail on 64-bit hosts.
                                 snprintf(t, sizeof t, "%x",
                                          static_cast<unsigned>(reinterpret_cast<uintptr_t>(aao.data())));
                                 return std::string(t);
                             }() +
                             ", 0)\n";
    EXPECT_EQ(LoggerCapture::lines(), Lines{line});
    EXPECT_EQ(a.result().kind, 0);
}

// The parser follows the platform id each context was initialised with: 1 and 2 bind v4_6,
// an unknown id keeps the context's earlier binding, and two sensors on different platforms
// each parse their own format.
TEST(StatParser, BindingFollowsEachContextsPlatform) {
    // Both contexts are initialised before either parses. A binding shared between them would
    // leave v70 with the v4_6 parser set up last, and its 1000 would not come out.
    Adaptor v70(6, 0);
    Adaptor v46(2, 1);
    v70.grid({1, 1, 1, 4, 4, 0});
    v46.grid({1, 1, 1, 4, 4, 0});
    Block b = {};
    b.avg[0] = 1000;
    const std::vector<uint8_t> v70_aao = awb_aao::pack_v7_0_single({b});
    b.avg[0] = 2000;
    const std::vector<uint8_t> v46_aao = awb_aao::pack_v4_6_split({b}, 1, 1, awb_aao::row_bytes_v4_6_split(1));
    std::vector<uint8_t> hls(kHlsSingleSize);
    v70.parse(v70_aao.data(), 32, 0, &hls);
    EXPECT_EQ(plane(hls, 0, 0, 0), 1000u);
    v46.parse(v46_aao.data(), static_cast<int32_t>(v46_aao.size()), 782, &hls);
    EXPECT_EQ(plane(hls, 0, 0, 0), 2000u);

    // 0 and 8 lie just outside the known platform ids 1 to 7.
    for (int32_t unknown : {0, 8}) {
        LoggerCapture::lines().clear();
        v70.ctx->platform = unknown;
        // Init reports success even for an unknown platform; the logged line is the only sign of
        // it.
        EXPECT_EQ(hw_adapt_init(v70.ctx.get()), 0);
        EXPECT_EQ(LoggerCapture::linesWith("[do_plf_init]"),
                  Lines{"[do_plf_init][0] Error, unsupport platform:" + std::to_string(unknown) + "\n"});
        v70.grid({1, 1, 1, 4, 4, 0});
        v70.ctx->platform = 6;  // the bound v7_0 parser checks the id it serves
        v70.parse(v70_aao.data(), 32, 0, &hls);
        EXPECT_EQ(plane(hls, 0, 0, 0), 1000u) << unknown;
    }

    // A context never bound logs every parse.
    Adaptor none(9, 3);
    none.grid({1, 1, 1, 4, 4, 0});
    // Clears what init logged for platform 9, so that the check below sees only the line from the
    // parse.
    LoggerCapture::lines().clear();
    none.parse(v70_aao.data(), 32, 0, &hls);
    EXPECT_EQ(LoggerCapture::lines(), Lines{"[do_pars_aao_to_hls][3] Error, unsupport platform:9\n"});
}

// A grid wider than the blocks the walker gathers before writing them: rows of 150 blocks, in
// three unequal runs, single and multi exposure and a pitched two-group format. Every block lands
// in its place and the plane entries beyond the grid keep what the buffer held.
TEST(StatParser, WideRowsLandBlockByBlock) {
    const Grid wide = {150, 3, 450, 8, 8, 1};
    const int32_t n = wide.x * wide.y;
    std::mt19937 rng(97);
    // Checks the first four entries past the grid in each plane of an image. A last run written at
    // full length instead of its remainder would show up here. It relies on the 0xA5 fill, so the
    // buffers below must keep it.
    auto untouched_beyond = [&](const std::vector<uint8_t>& hls, int32_t image) {
        for (int32_t p = 0; p < kHlsPlaneCount; ++p) {
            for (int32_t i = n; i < wide.n + 4; ++i) ASSERT_EQ(plane(hls, image, p, i), plane_fill(p)) << p << " " << i;
        }
    };
    {
        SCOPED_TRACE("v6_s single");
        Adaptor a(5);
        a.grid(wide);
        std::vector<Block> blocks(n);
        for (Block& b : blocks) {
            for (int ch = 0; ch < 3; ++ch) {
                // Ranges twice as wide as the limits put about half the averages above 4095 and
                // half the sums above 4194303, so clamped and unclamped blocks mix within one run.
                b.avg[ch] = rng() % 8192;
                b.sum[ch] = rng() % (1u << 23);
                b.count[ch] = rng() % 40;
            }
            b.code = rng() % 16;
        }
        const std::vector<uint8_t> aao = awb_aao::pack_v7_0_single(blocks);
        std::vector<uint8_t> hls(kHlsSingleSize, 0xA5);
        ASSERT_EQ(a.parse(aao.data(), static_cast<int32_t>(aao.size()), 0, &hls), 0);
        for (int32_t i = 0; i < n; ++i) {
            const Block& b = blocks[static_cast<size_t>(i)];
            for (int ch = 0; ch < 3; ++ch) {
                // These ASSERTs are in the test body itself, so a first mismatch ends the whole
                // test and the formats further down are not run.
                ASSERT_EQ(plane(hls, 0, ch, i), std::min(b.avg[ch], 4095u)) << i;
                ASSERT_EQ(plane(hls, 0, 3 + ch, i), std::min(b.sum[ch], 4194303u)) << i;
                ASSERT_EQ(plane(hls, 0, 6 + ch, i), b.count[ch]) << i;
            }
            const int32_t counted = static_cast<int32_t>(b.count[0] + 2 * b.count[1] + b.count[2]);
            // Worked out here because coverage_of is tied to kGrid. A block has 8 * 8 = 64 pixels,
            // while counts up to 39 can add up to 4 * 39 = 156, so blocks both above and below the
            // clamp occur.
            const int32_t left = wide.block_w * wide.block_h - counted;
            ASSERT_EQ(plane(hls, 0, kHlsCoveragePlane, i), static_cast<uint32_t>(std::max(0, left))) << i;
            ASSERT_EQ(plane(hls, 0, kHlsCodePlane, i), b.code) << i;
        }
        untouched_beyond(hls, 0);
    }
    {
        SCOPED_TRACE("v7_0 multi");
        Adaptor a(6);
        a.grid(wide);
        std::vector<MultiBlock> blocks(n);
        for (MultiBlock& b : blocks) {
            for (int ch = 0; ch < 3; ++ch) {
                // Both exposures stay within the 12 bits of v7_0, so the planes must hold the
                // drawn values unclamped.
                b.le_avg[ch] = rng() % 4096;
                b.se_avg[ch] = rng() % 4096;
            }
            b.le_coverage = rng() % 4096;
            b.se_coverage = rng() % 4096;
            b.le_code = rng() % 16;
            b.se_code = rng() % 16;
        }
        const std::vector<uint8_t> aao = awb_aao::pack_v7_0_multi(blocks);
        std::vector<uint8_t> hls(kHlsMultiSize, 0xA5);
        ASSERT_EQ(a.parse(aao.data(), static_cast<int32_t>(aao.size()), 0, &hls, 1, 400, 1), 0);
        for (int32_t i = 0; i < n; ++i) {
            const MultiBlock& b = blocks[static_cast<size_t>(i)];
            for (int ch = 0; ch < 3; ++ch) {
                ASSERT_EQ(plane(hls, 0, ch, i), b.le_avg[ch]) << i;
                ASSERT_EQ(plane(hls, 0, 3 + ch, i), b.le_avg[ch]) << i;
                ASSERT_EQ(plane(hls, 1, ch, i), b.se_avg[ch]) << i;
                ASSERT_EQ(plane(hls, 1, 3 + ch, i), b.se_avg[ch]) << i;
                ASSERT_EQ(plane(hls, 1, 6 + ch, i), 1u) << i;
            }
            ASSERT_EQ(plane(hls, 0, kHlsCoveragePlane, i), b.le_coverage) << i;
            ASSERT_EQ(plane(hls, 1, kHlsCoveragePlane, i), b.se_coverage) << i;
            ASSERT_EQ(plane(hls, 0, kHlsCodePlane, i), b.le_code) << i;
            ASSERT_EQ(plane(hls, 1, kHlsCodePlane, i), b.se_code) << i;
        }
        untouched_beyond(hls, 0);
        // The SE image needs its own check, as its planes lie one image further on and an overrun
        // there would not show in the LE planes.
        untouched_beyond(hls, 1);
    }
    {
        SCOPED_TRACE("v4_6 split");
        Adaptor a(2);
        a.grid(wide);
        std::vector<Block> blocks(n);
        for (Block& b : blocks) {
            // Stops at 4087, the largest value the signed nibble can encode; a larger one could
            // not survive the round trip.
            for (int ch = 0; ch < 3; ++ch) b.avg[ch] = rng() % 4088;
            b.code = rng() % 16;
            b.level = rng() % 16;
        }
        const int32_t pitch = awb_aao::row_bytes_v4_6_split(wide.x) + 12;
        const std::vector<uint8_t> aao = awb_aao::pack_v4_6_split(blocks, wide.x, wide.y, pitch);
        std::vector<uint8_t> hls(kHlsSingleSize, 0xA5);
        ASSERT_EQ(a.parse(aao.data(), static_cast<int32_t>(aao.size()), pitch, &hls), 0);
        for (int32_t i = 0; i < n; ++i) {
            const Block& b = blocks[static_cast<size_t>(i)];
            for (int ch = 0; ch < 3; ++ch) {
                ASSERT_EQ(plane(hls, 0, ch, i), b.avg[ch]) << i;
                ASSERT_EQ(plane(hls, 0, 3 + ch, i), b.avg[ch]) << i;
                ASSERT_EQ(plane(hls, 0, 6 + ch, i), 1u) << i;
            }
            // With k = 1 the level is shifted by 2, so 15 becomes 60. The k differs from kGrid's,
            // which shows that the shift follows the layout and isn't fixed.
            ASSERT_EQ(plane(hls, 0, kHlsCoveragePlane, i), b.level << (wide.k + 1)) << i;
            ASSERT_EQ(plane(hls, 0, kHlsCodePlane, i), b.code) << i;
        }
        untouched_beyond(hls, 0);
    }
}

}  // namespace
