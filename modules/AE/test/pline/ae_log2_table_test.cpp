#include <gtest/gtest.h>

#include <cmath>

#include "ae_log2_table.h"

// Every EV difference of the library comes out of this table: one wrong entry shifts an exposure.
TEST(Log2Table, EveryEntryIsRoundedThousandthsOfLog2) {
    EXPECT_EQ(ae_log2_table[0], 0);
    for (int i = 1; i < AE_LOG2_TABLE_SIZE; ++i) {
        ASSERT_EQ(ae_log2_table[i], static_cast<int32_t>(std::lround(1000.0 * std::log2(i)))) << i;
    }
}

TEST(Log2Table, AnchorValues) {
    struct Case { int64_t i; int32_t want; } cases[] = {
        {0, 0}, {1, 0}, {2, 1000}, {3, 1585}, {752, 9555}, {1000, 9966}, {1024, 10000},
        {4095, 12000}, {65535, 16000},
    };
    for (const auto& c : cases) EXPECT_EQ(ae_log2_at(ae_log2_table, c.i), c.want) << c.i;
}

// Indexes outside the table never read memory beside it: negative ones read entry 0, larger ones
// are computed; a missing table pointer (an instance whose platform init has not run) reads the
// library's table.
TEST(Log2Table, AccessorKeepsIndexInsideTable) {
    struct Case { int64_t i; int32_t want; } cases[] = {
        {-1, 0}, {INT32_MIN, 0}, {65536, 16000}, {4294967295LL, 32000}, {INT64_MAX, 63000},
    };
    for (const auto& c : cases) EXPECT_EQ(ae_log2_at(ae_log2_table, c.i), c.want) << c.i;
    EXPECT_EQ(ae_log2_at(nullptr, 1024), 10000);
}
