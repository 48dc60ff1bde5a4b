// The log table against its rules, recomputed here independently of the generator.
#include <gtest/gtest.h>

#include <cmath>

#include "toolbox/awb_toolbox.h"

namespace awb_log_table_test {

namespace {

// Rounded half up, as the table's rules round.
int32_t round_half_up(long double v) { return static_cast<int32_t>(std::floor(v + 0.5L)); }

// The linear axis of sub-table A: 4..4096 in four segments of growing step.
int32_t axis(int32_t c) {
    if (c <= 127) return 4 * (c + 1);
    if (c <= 191) return 8 * c - 504;
    if (c <= 223) return 32 * c - 5088;
    return 64 * c - 12224;
}

const int32_t* const A = awb_log_table + AWB_LOG_TABLE_A;
const int32_t* const B = awb_log_table + AWB_LOG_TABLE_B;
const int32_t* const C = awb_log_table + AWB_LOG_TABLE_C;
const int32_t* const D = awb_log_table + AWB_LOG_TABLE_D;

// Every XY point, gain and locus position of the library is built from these entries.
TEST(AwbLogTable, SubTablesABCAreTheRoundedLogarithms) {
    for (int32_t c = 0; c < 256; ++c) {
        const int32_t want = round_half_up(256.0L * std::log2(static_cast<long double>(axis(c)) / 16.0L));
        ASSERT_EQ(A[c], want < 0 ? 0 : want) << "A " << c;
    }
    EXPECT_EQ(B[0], 0);
    for (int32_t j = 1; j < 256; ++j) {
        ASSERT_EQ(B[j], round_half_up(256.0L * std::log2(static_cast<long double>(j)))) << "B " << j;
    }
    for (int32_t k = 1; k < 2048; ++k) {
        ASSERT_EQ(C[k], round_half_up(16384.0L * std::log10(static_cast<long double>(k) / 512.0L))) << "C " << k;
    }
    EXPECT_EQ(C[0], C[1]);
}

// D is A interpolated on its axis and rounded half up, not a logarithm of its own: the inverse
// lookups through A must land back on it.
TEST(AwbLogTable, SubTableDInterpolatesA) {
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(D[i], 0) << i;
    int32_t c = 0;
    for (int32_t i = 4; i < 4096; ++i) {
        while (axis(c + 1) <= i) ++c;
        const int32_t step = axis(c + 1) - axis(c);
        const int32_t want = A[c] + ((A[c + 1] - A[c]) * (i - axis(c)) + step / 2) / step;
        ASSERT_EQ(D[i], want) << i;
    }
    struct Case { int32_t i; int32_t want; } anchors[] = {{16, 0}, {17, 21}, {512, 1280}, {4095, 2048}};
    for (const Case& a : anchors) EXPECT_EQ(D[a.i], a.want) << a.i;
    EXPECT_EQ(A[3], 0);
    EXPECT_EQ(A[255], 2048);
    EXPECT_EQ(B[255], 2047);
    EXPECT_EQ(C[0], -44389);
    EXPECT_EQ(C[512], 0);
    EXPECT_EQ(C[2047], 9861);
    EXPECT_EQ(awb_get_log2_table(), B);
}

}  // namespace

}  // namespace awb_log_table_test
