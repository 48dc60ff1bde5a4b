#include "share_ring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

// The ring starts at (length + start) mod length; a start below -length gives a negative
// remainder and the plain order; starts near the int32 limits must not overflow.
TEST(RingCopy, UnrollsFromTheRingStart) {
    const uint8_t ring[5] = {0, 1, 2, 3, 4};
    struct Case { int32_t start; std::vector<uint8_t> want; } cases[] = {
        {2, {2, 3, 4, 0, 1}},       {0, {0, 1, 2, 3, 4}},        {5, {0, 1, 2, 3, 4}},
        {-2, {3, 4, 0, 1, 2}},      {-5, {0, 1, 2, 3, 4}},       {-7, {0, 1, 2, 3, 4}},
        {7, {2, 3, 4, 0, 1}},       {INT32_MAX, {2, 3, 4, 0, 1}}, {INT32_MIN, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(5, 0xEE);
        share_ringCopy(ring, out.data(), 5, c.start);
        EXPECT_EQ(out, c.want) << c.start;
    }
}

TEST(RingCopy, NothingForNullOrEmpty) {
    const uint8_t ring[3] = {1, 2, 3};
    uint8_t out[3] = {9, 9, 9};
    share_ringCopy(nullptr, out, 3, 1);
    share_ringCopy(ring, nullptr, 3, 1);
    share_ringCopy(ring, out, 0, 1);
    share_ringCopy(ring, out, -3, 1);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[2], 9);
}
