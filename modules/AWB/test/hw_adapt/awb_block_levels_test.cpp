// The sum path's vector forms against the one-block rules. Levels: random sums and counts over
// the whole 32-bit range, the edges of the rule (zero counts, quotients at and around 4095, exact
// multiples and one short of them, the largest sums and counts), runs of every length up to a
// few vectors and unaligned planes. Classes: random levels and the extremes of the log table,
// rotations of both signs up to the box tables' reach, box edges on some blocks' points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "hw_adapt/awb_block_levels.h"

namespace {

uint32_t g_seed = 77;
uint32_t next() {
    g_seed = g_seed * 1664525u + 1013904223u;
    return g_seed ^ (g_seed >> 13);
}

struct Channel {
    std::vector<uint32_t> sum, count;
};

// Sums and counts with every edge of the rule among random ones; counts of 16 bits unless wide.
Channel channel(size_t n, bool wide) {
    Channel c;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t kind = next() % 10;
        uint32_t count = kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 ? 65535 : 1 + next() % 65535;
        if (wide && kind == 3) count = next() | 0x80000000u;
        uint32_t sum = next();
        const uint64_t edge[] = {4095ull * count, 4095ull * count - 1, 4096ull * count, 4096ull * count - 1,
                                 static_cast<uint64_t>(next() % 4096) * count, UINT32_MAX, 0};
        if (kind >= 4) sum = static_cast<uint32_t>(std::min<uint64_t>(edge[next() % 7], UINT32_MAX));
        c.sum.push_back(sum);
        c.count.push_back(count);
    }
    return c;
}

TEST(BlockLevels, VectorFormsGiveTheRule) {
    for (int32_t round = 0; round < 40; ++round) {
        const int32_t n = round < 20 ? round : static_cast<int32_t>(next() % 200);
        const Channel c = channel(static_cast<size_t>(n), round % 2 == 1);
        std::vector<uint32_t> want(n + 1, 0xDEAD), got(n + 1, 0xDEAD);
        awb_block_levels_scalar(c.sum.data(), c.count.data(), n, want.data());
        for (int32_t i = 0; i < n; ++i) ASSERT_EQ(want[i], awb_block_level(c.sum[i], c.count[i]));
        awb_block_levels(c.sum.data(), c.count.data(), n, got.data());
        ASSERT_EQ(got, want) << "run of " << n;
        if (round % 2 == 1) continue;
        // The planes' form: 32-bit sums and 16-bit counts at odd byte addresses.
        std::vector<uint8_t> sums(4 * n + 3), counts(2 * n + 3);
        for (int32_t i = 0; i < n; ++i) {
            const uint16_t count = static_cast<uint16_t>(c.count[i]);
            std::memcpy(&sums[1 + 4 * i], &c.sum[i], 4);
            std::memcpy(&counts[3 + 2 * i], &count, 2);
        }
        std::fill(got.begin(), got.end(), 0xDEAD);
        awb_block_levels_u16(&sums[1], &counts[3], n, got.data());
        ASSERT_EQ(got, want) << "planes, run of " << n;
    }
}

TEST(BlockLevels, ClassesGiveTheBoxRule) {
    const int32_t rotations[][2] = {{256, 0}, {200, -60}, {-181, 181}, {0, -256}, {511, 0}, {0, -511}, {-340, -170}};
    for (const auto& rot : rotations) {
        const int32_t n = 1 + static_cast<int32_t>(next() % 300);
        std::vector<uint32_t> level[3];
        for (int32_t k = 0; k < n; ++k) {
            for (auto& l : level) {
                const uint32_t kind = next() % 6;
                l.push_back(kind == 0 ? 0 : kind == 1 ? 4095 : kind == 2 ? 1 + next() % 8 : next() % 4096);
            }
        }
        awb_box_set boxes = {};
        for (int32_t b = 0; b < 8; ++b) {
            int32_t x = static_cast<int32_t>(next() % 2000) - 1000;
            int32_t y = static_cast<int32_t>(next() % 2000) - 1000;
            if (b % 2 == 0) {
                const size_t k = next() % static_cast<size_t>(n);
                awb_rgb_to_xy_raw(&x, &y, static_cast<int32_t>(level[0][k]), static_cast<int32_t>(level[1][k]),
                                  static_cast<int32_t>(level[2][k]), rot[0], rot[1]);
                if (b % 4 == 2) x -= 200;
            }
            boxes.box[b] = {x + 200 + static_cast<int32_t>(next() % 600), x, y + 200 + static_cast<int32_t>(next() % 600),
                            y};
        }
        auto axes = std::make_unique<awb_box_axes>();
        awb_box_axes_build(axes.get(), &boxes, rot[0], rot[1]);
        ASSERT_EQ(axes->valid, 1) << rot[0] << " " << rot[1];
        std::vector<uint32_t> cls(n + 1, 0xDEAD);
        awb_block_classes(axes.get(), level[0].data(), level[1].data(), level[2].data(), n, cls.data());
        int32_t boxed = 0;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t want = awb_classify_rgb_box(static_cast<int32_t>(level[0][k]), static_cast<int32_t>(level[1][k]),
                                                      static_cast<int32_t>(level[2][k]), &boxes, rot[0], rot[1]);
            ASSERT_EQ(cls[k], static_cast<uint32_t>(want)) << "block " << k << " rotation " << rot[0] << " " << rot[1];
            if (want != 15) ++boxed;
        }
        EXPECT_EQ(cls[n], 0xDEADu);
        EXPECT_GT(boxed, 0);
    }
}

// The records of classified blocks: the levels as the channels, the class and the coverage level
// (coverage shifted down, at most 15) in the info word, for every shift and the largest values.
TEST(BlockLevels, RecordsHoldLevelsClassAndCoverage) {
    for (int32_t shift = 0; shift < 32; ++shift) {
        const int32_t n = 1 + static_cast<int32_t>(next() % 70);
        std::vector<uint32_t> r, g, b, cls, cover;
        for (int32_t k = 0; k < n; ++k) {
            r.push_back(k == 0 ? 4095 : next() % 4096);
            g.push_back(next() % 4096);
            b.push_back(k == 1 ? 0 : next() % 4096);
            cls.push_back(next() % 16);
            cover.push_back(k == 0 ? 65535 : next() % 65536);
        }
        std::vector<uint8_t> out(8 * n + 8, 0xEE);
        awb_block_records(r.data(), g.data(), b.data(), cls.data(), cover.data(), shift, n, out.data());
        for (int32_t k = 0; k < n; ++k) {
            uint16_t v[4];
            std::memcpy(v, &out[8 * k], sizeof(v));
            const uint32_t level = std::min<uint32_t>(15, cover[k] >> shift);
            ASSERT_TRUE(v[0] == r[k] && v[1] == g[k] && v[2] == b[k] && v[3] == (cls[k] | level << 4))
                << "shift " << shift << " block " << k;
        }
        EXPECT_EQ(out[8 * n], 0xEE);
    }
}

}  // namespace
