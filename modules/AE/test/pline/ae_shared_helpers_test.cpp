#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <string>

#include "ae_hist_ring.h"
#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_platform_policy.h"
#include "ae_table2d.h"
#include "ae_wide_arith.h"

// A de-flicker result or a luminance sum can pass 65,535: the value must keep growing as log2
// does (a clamped table made every such value 16,000), rounded as a longer table would be.
TEST(Log2At, ComputesValuesAboveTheTable) {
    struct Case { int64_t i; int32_t want; } cases[] = {
        {65534, 16000}, {65535, 16000}, {65536, 16000}, {92682, 16500}, {92683, 16500}, {131072, 17000},
        {1048576, 20000}, {4294967295LL, 32000}, {INT64_MAX, 63000}, {-5, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ae_log2_at(ae_log2_table, c.i), c.want) << c.i;
    for (int64_t i = 65536; i < 65536 * 64; i += 9973) {
        ASSERT_EQ(ae_log2_at(nullptr, i), static_cast<int32_t>(llround(1000.0 * log2(static_cast<double>(i))))) << i;
    }
}

// 2^(ev/1000) x 1024 for EV steps of many stops: an exact power of two stays exact, a step past
// 21 stops saturates instead of wrapping negative, and a deep negative step truncates to 0.
TEST(WideArith, Exp2X1024) {
    struct Case { int32_t ev; int32_t want; } cases[] = {
        {0, 1024}, {1000, 2048}, {-1000, 512}, {500, 1448}, {9000, 524288}, {20999, 2145995641},
        {21000, INT32_MAX}, {40000, INT32_MAX}, {-10000, 1}, {-11000, 0}, {INT32_MIN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ae_exp2_x1024(c.ev), c.want) << c.ev;
}

// Products of a 12-bit luminance with a gain x1024 of 10 stops and more do not fit 32 bits.
TEST(WideArith, ProductsSaturateToThe32BitResult) {
    EXPECT_EQ(ae_mul_shift_i32(4095, 1048576, 10), 4193280);  // 4095 x 1024: the product needs 33 bits
    EXPECT_EQ(ae_mul_shift_i32(1000, 1536, 10), 1500);
    EXPECT_EQ(ae_mul_shift_i32(3, 512, 10), 2);    // 1.5 rounds up
    EXPECT_EQ(ae_mul_shift_i32(-3, 512, 10), -1);  // -1.5 rounds toward +infinity
    EXPECT_EQ(ae_mul_shift_i32(INT32_MAX, INT32_MAX, 10), INT32_MAX);
    EXPECT_EQ(ae_mul_shift_i32(INT32_MIN, INT32_MAX, 10), INT32_MIN);
    EXPECT_EQ(ae_mul_div_i32(4095, 990000, 1000), 4054050);
    EXPECT_EQ(ae_mul_div_i32(-7, 3, 2), -10);  // truncates toward zero
    EXPECT_EQ(ae_mul_div_i32(INT32_MAX, INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(ae_mul_div_i32(5, 5, 0), 0);
    EXPECT_EQ(ae_gain_x1024(2000, 1000), 2048);
    EXPECT_EQ(ae_gain_x1024(4095, 0), 4193280);  // a zero luminance divides by 1
    EXPECT_EQ(ae_gain_x1024(INT32_MAX, 1), INT32_MAX);
}

// The window rule of every face history ring: windows 0 and 1 write slot 0, 2..10 the frame
// counter mod the window, above 10 the rings are cleared (with the caller's line) and nothing is
// written; readers take 1..10 slots.
TEST(HistRing, WindowRule) {
    struct Case { int32_t window; uint32_t counter; int32_t slot; } cases[] = {
        {-3, 7, 0}, {0, 7, 0}, {1, 7, 0}, {2, 7, 1}, {3, 7, 1}, {10, 7, 7}, {10, 23, 3}, {11, 7, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ae_hist_ring_slot(c.window, c.counter), c.slot) << c.window;
    EXPECT_EQ(ae_hist_ring_span(0), 1);
    EXPECT_EQ(ae_hist_ring_span(7), 7);
    EXPECT_EQ(ae_hist_ring_span(11), 10);

    std::string& log = capture_log(0x80);
    ae_hist_ring xy[2] = {};
    const int32_t v[2] = {5, -6};
    EXPECT_EQ(ae_hist_ring_push(xy, 2, 4, 6, v, 0x80, "over\n"), 2);
    EXPECT_EQ(xy[0].slot[2], 5);
    EXPECT_EQ(xy[1].slot[2], -6);
    EXPECT_EQ(log, "");
    EXPECT_EQ(ae_hist_ring_push(xy, 2, 11, 6, v, 0x80, "[check_gyro] Gyro Frame Parameter Detection support <10 frame\n"), -1);
    EXPECT_EQ(xy[0].slot[2], 0);
    EXPECT_EQ(xy[1].slot[2], 0);
    EXPECT_EQ(log, "[check_gyro] Gyro Frame Parameter Detection support <10 frame\n");
    log.clear();
    ae_hist_ring_push(xy, 2, 11, 6, v, 0x20, "hidden\n");
    EXPECT_EQ(log, "");
}

// The two orders of a BV table lookup give different values once the interpolation rounds: a
// table tuned for one order must be read in that order.
TEST(Table2d, TheTwoOrdersDifferUnderRounding) {
    const int32_t bv_axis[] = {0, 3};
    const int32_t x_axis[] = {0, 3};
    const int32_t values[] = {8, 36, 54, 51};
    const ae_table2d t = {bv_axis, 2, x_axis, 2, values, 2};
    EXPECT_EQ(ae_table2d_cols_first(&t, 1, 2), 35);
    EXPECT_EQ(ae_table2d_rows_first(&t, 1, 2), 36);
    // On the points both give the table's entries; outside the axes both clamp.
    EXPECT_EQ(ae_table2d_cols_first(&t, 3, 0), 54);
    EXPECT_EQ(ae_table2d_rows_first(&t, 3, 0), 54);
    EXPECT_EQ(ae_table2d_cols_first(&t, -100, 100), 36);
    EXPECT_EQ(ae_table2d_rows_first(&t, -100, 100), 36);
}

// Rows stored wider than the points in use (a 6 x 6 block holding 2 x 3), and counts from the
// tuning that are negative or larger than any axis read no value outside the table.
TEST(Table2d, StrideAndCounts) {
    const int32_t bv_axis[] = {0, 1000};
    const int32_t x_axis[] = {0, 100, 200};
    int32_t values[6 * 6] = {};
    const int32_t row0[] = {10, 20, 30};
    const int32_t row1[] = {110, 120, 130};
    for (int c = 0; c < 3; ++c) {
        values[c] = row0[c];
        values[6 + c] = row1[c];
    }
    ae_table2d t = {bv_axis, 2, x_axis, 3, values, 6};
    EXPECT_EQ(ae_table2d_rows_first(&t, 500, 150), 75);
    EXPECT_EQ(ae_table2d_cols_first(&t, 500, 150), 75);
    t.bv_points = -1;
    EXPECT_EQ(ae_table2d_rows_first(&t, 500, 150), 0);
    EXPECT_EQ(ae_points_in(99, 8), 8);
    EXPECT_EQ(ae_points_in(-2, 8), 0);
}

TEST(PlatformPolicy, TwinsDifferInNameAndFaceCap) {
    EXPECT_STREQ(ae_policy_v7_0.name, "v7_0");
    EXPECT_EQ(ae_policy_v7_0.max_faces, 16u);
    EXPECT_EQ(ae_policy_v7_s.max_faces, 16u);
    EXPECT_EQ(ae_policy_v6_s.max_faces, 9u);
}
