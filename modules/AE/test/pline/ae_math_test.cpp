#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <string>

#include "ae_area.h"
#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_math.h"

// The rounding of the fixed-point interpolation is a contract: small y values keep 8 fraction bits
// (25/100 of 0..10 is 3, not 2), the half divisor is added before a truncating division even for a
// falling segment, and ends clamp.
TEST(InterpoMultiSegLin, AscendingPoints) {
    const int32_t xs[] = {0, 100};
    struct Case { int32_t y0, y1, x, want; } cases[] = {
        {0, 10, 25, 3}, {0, 1000, 25, 250}, {10, 0, 25, 8}, {0, 10, -5, 0}, {0, 10, 0, 0},
        {0, 10, 100, 10}, {0, 10, 500, 10}, {1000, 0, 25, 751}  /* -24950 / 100 truncates to -249 */, {-100, 100, 50, 0},
        {-100, 100, 1, -98},  // y0 + (1 * 200 + 50) / 100 = -100 + 2
        {31, 0, 50, 16}, {32, 0, 50, 17},  // 31 keeps the fraction bits, 32 does not
    };
    for (const auto& c : cases) {
        const int32_t ys[] = {c.y0, c.y1};
        EXPECT_EQ(interpo_multi_seg_lin(xs, ys, c.x, 2), c.want) << c.y0 << ".." << c.y1 << " at " << c.x;
    }
}

TEST(InterpoMultiSegLin, EmptyOneAndEqualPoints) {
    const int32_t xs[] = {0, 50, 50, 100};
    const int32_t ys[] = {10, 20, 30, 40};
    EXPECT_EQ(interpo_multi_seg_lin(xs, ys, 50, 0), 0);
    for (int32_t x : {-1000, 0, 70, 1000}) EXPECT_EQ(interpo_multi_seg_lin(xs, ys, x, 1), 10) << x;
    EXPECT_EQ(interpo_multi_seg_lin(xs, ys, 50, 4), 30);  // the last of the equal points
    EXPECT_EQ(interpo_multi_seg_lin(xs, ys, 75, 4), 35);
    EXPECT_EQ(interpo_multi_seg_lin(xs, ys, 25, 4), 15);
}

// A table that is not ascending is still searched for the first point above x: it never gives 0
// for that reason alone.
TEST(InterpoMultiSegLin, UnorderedPointsStillGiveTableValues) {
    const int32_t xs[] = {0, 80, 40, 100};
    const int32_t ys[] = {100, 200, 300, 400};
    EXPECT_EQ(interpo_multi_seg_lin(xs, ys, 40, 4), 150);  // between 0 and 80
    EXPECT_EQ(interpo_multi_seg_lin(xs, ys, 90, 4), 383);  // the pair found is (40, 100): x[j-1] <= x < x[j]
}

// Extreme points must not make the arithmetic undefined; results wrap as two's complement.
TEST(InterpoMultiSegLin, ExtremePointsStayDefined) {
    const int32_t xs[] = {INT32_MIN, INT32_MAX};
    const int32_t ys[] = {INT32_MIN, INT32_MAX};
    // dx and dy wrap to -1, t to INT32_MIN: INT32_MIN + (INT32_MAX / -1) wraps to 1.
    EXPECT_EQ(interpo_multi_seg_lin(xs, ys, 0, 2), 1);
}

TEST(InterpoOneSegLin, ReversedEqualAndInsideRanges) {
    struct Case { int32_t x0, x1, y0, y1, x, want; } cases[] = {
        {100, 0, 5, 7, 50, 0}, {100, 0, 5, 7, 200, 0}, {100, 0, 5, 7, -200, 0},
        {10, 10, 5, 7, 10, 7}, {10, 10, 5, 7, 9, 5}, {10, 10, 5, 7, 11, 7},
        {0, 100, 0, 10, 25, 3}, {0, 100, 10, 0, 25, 8}, {0, 100, 0, 1000, 25, 250},
        {0, 100, 1000, 2000, -1, 1000}, {0, 100, 1000, 2000, 101, 2000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(interpo_one_seg_lin(c.x0, c.x1, c.y0, c.y1, c.x), c.want)
            << c.x0 << "," << c.x1 << "," << c.y0 << "," << c.y1 << "," << c.x;
    }
}

// Geometric interpolation between two ratios: halfway between 1000 and 4000 is 2000 (log values
// 9,966 and 11,966 interpolated to 10,966).
TEST(InterpoOneSegLin2Log, InterpolatesInLogDomain) {
    struct Case { int32_t x0, x1, r0, r1, x; uint32_t want; } cases[] = {
        {0, 100, 1000, 4000, 50, 2000}, {0, 100, 1000, 4000, 0, 1000}, {0, 100, 1000, 4000, 100, 4000},
        {0, 100, 1000, 4000, -7, 1000}, {0, 100, 1000, 4000, 170, 4000}, {100, 0, 1000, 4000, 50, 0},
        {0, 100, 4000, 1000, 50, 2001},  // falling: -99950 / 100 truncates to -999 {0, 100, 1024, 4096, 50, 2048},
        {0, 100, 1, 1, 50, 1},          // both log values 0: the small-value path
        {0, 100, 1, 100000, 100, 100000},  // an end value is returned as given
        {0, 100, 1, 100000, 99, 89153},    // log2 of a value above the table is computed (16,610): 2^16.444
    };
    for (const auto& c : cases) {
        EXPECT_EQ(interpo_one_seg_lin2log(c.x0, c.x1, c.r0, c.r1, c.x, ae_log2_table), c.want)
            << c.r0 << ".." << c.r1 << " at " << c.x;
    }
}

TEST(InterpoOneSegLin2Log, NonPositiveRatioGivesZeroAndLogsUnderItsBit) {
    std::string& log = capture_log(0x1000);
    EXPECT_EQ(interpo_one_seg_lin2log(0, 100, 0, 4000, 50, ae_log2_table), 0u);
    EXPECT_EQ(log, "[interpo_one_seg_lin2log] Y1,Y2 <= 0 (0,4000)\n");
    capture_log(~0x1000u);
    EXPECT_EQ(interpo_one_seg_lin2log(0, 100, 1000, -1, 50, ae_log2_table), 0u);
    EXPECT_EQ(captured_log(), "");
}

TEST(IntSqrt, LargestRootNotAbove) {
    struct Case { int32_t a, want; } cases[] = {
        {-5, -1}, {INT32_MIN, -1}, {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {15, 3}, {16, 4}, {17, 4},
        {92682, 304}, {92416, 304}, {92415, 303}, {2147395600, 46340}, {INT32_MAX, 46340},
    };
    for (const auto& c : cases) EXPECT_EQ(int_sqrt(c.a), c.want) << c.a;
}

TEST(IntSqrt, EveryValueUpToAMillion) {
    for (int32_t a = 0; a <= 1000000; ++a) {
        const int32_t m = int_sqrt(a);
        ASSERT_TRUE(int64_t{m} * m <= a && int64_t{m + 1} * (m + 1) > a) << a;
    }
}

TEST(BinarySearchInt, FindsOrMisses) {
    const int32_t v[] = {-5, 0, 3, 9, 12};
    struct Case { int32_t lo, hi, key, want; } cases[] = {
        {0, 4, -5, 0}, {0, 4, 12, 4}, {0, 4, 9, 3}, {0, 4, 4, -1}, {0, 4, 100, -1}, {3, 2, 9, -1}, {0, 2, 9, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(binary_search_int(v, c.lo, c.hi, c.key), c.want) << c.key;
}

// The signed and unsigned members differ exactly where the sign bit is set.
TEST(ShellSort, OrdersByTheirComparison) {
    int32_t ia[] = {5, -1, 3, 0, 7, -1, 2};
    shell_sort_int_asc(7, ia);
    EXPECT_EQ(std::vector<int32_t>(ia, ia + 7), (std::vector<int32_t>{-1, -1, 0, 2, 3, 5, 7}));
    int32_t id[] = {5, -1, 3, 0, 7, -1, 2};
    shell_sort_int_desc(7, id);
    EXPECT_EQ(std::vector<int32_t>(id, id + 7), (std::vector<int32_t>{7, 5, 3, 2, 0, -1, -1}));
    uint32_t ua[] = {5, 0xFFFFFFFFu, 3, 0, 7};
    shell_sort_uint_asc(5, ua);
    EXPECT_EQ(std::vector<uint32_t>(ua, ua + 5), (std::vector<uint32_t>{0, 3, 5, 7, 0xFFFFFFFFu}));
    uint32_t ud[] = {5, 0xFFFFFFFFu, 3, 0, 7};
    shell_sort_uint_desc(5, ud);
    EXPECT_EQ(std::vector<uint32_t>(ud, ud + 5), (std::vector<uint32_t>{0xFFFFFFFFu, 7, 5, 3, 0}));
    int32_t one[] = {9, 1};
    shell_sort_int_asc(1, one);
    shell_sort_int_asc(0, one);
    shell_sort_int_asc(-3, one);
    EXPECT_EQ(one[0], 9);
    EXPECT_EQ(one[1], 1);
}

TEST(IdxRange, ClearAndScaleOnlyTheirRange) {
    int32_t v[] = {3, -3, 3, -3, 7};
    scale_idx_range(512, v, 0, 2);
    EXPECT_EQ(v[0], 2);   // (1536 + 512) / 1024
    EXPECT_EQ(v[1], -1);  // (-1536 + 512) / 1024, truncated
    EXPECT_EQ(v[2], 3);
    scale_idx_range(512, v, 3, 3);
    scale_idx_range(512, v, 4, 2);
    EXPECT_EQ(v[3], -3);
    clear_idx_range(v, 2, 4);
    EXPECT_EQ(std::vector<int32_t>(v, v + 5), (std::vector<int32_t>{2, -1, 0, 0, 7}));
    clear_idx_range(v, 4, 1);
    EXPECT_EQ(v[4], 7);
    int32_t big[] = {INT32_MAX};
    scale_idx_range(1024, big, 0, 1);  // the 32-bit product wraps by definition, no trap
    SUCCEED();
}

TEST(Gamma22, TableAndIndexing) {
    for (uint32_t i = 0; i < 4096; ++i) {
        uint32_t v = i;
        get_gamma22_value(&v, 4095);
        ASSERT_EQ(v, static_cast<uint32_t>(floor(4095.0 * pow(i / 4095.0, 1 / 2.2) + 0.5))) << i;
    }
    struct Case { uint32_t value, maximum, want; } cases[] = {
        {4095, 4095, 4095}, {0, 4095, 0}, {2048, 4095, 2989}, {2048, 0, 0}, {0xFFFFFFFFu, 4095, 4095},
        {65535, 65535, 4095}, {1024, 2047, 2989}, {5000, 4095, 4095},
    };
    for (const auto& c : cases) {
        uint32_t v = c.value;
        get_gamma22_value(&v, c.maximum);
        EXPECT_EQ(v, c.want) << c.value << "/" << c.maximum;
    }
}

TEST(AreaWindows, AaoAndIcsChecks) {
    std::string& log = capture_log(0);  // the failure lines ignore the mask
    EXPECT_EQ(check_aao_win(0, 3, 0, 3, 4, 4), 1);
    EXPECT_EQ(check_aao_win(0, 4, 0, 3, 4, 4), 0);
    EXPECT_EQ(check_aao_win(2, 2, 0, 3, 4, 4), 0);
    EXPECT_EQ(check_aao_win(-1, 2, 0, 3, 4, 4), 0);
    EXPECT_EQ(log,
              "error: check aao win failed, x:(0, 4), y:(0, 3)\n"
              "error: check aao win failed, x:(2, 2), y:(0, 3)\n"
              "error: check aao win failed, x:(-1, 2), y:(0, 3)\n");
    log.clear();
    EXPECT_EQ(check_ics_win(-1000, 1000, -1000, 1000), 1);
    EXPECT_EQ(check_ics_win(-1001, 0, 0, 10), 0);
    EXPECT_EQ(check_ics_win(0, 10, 10, 10), 0);
    EXPECT_EQ(log,
              "error: check ics win failed, x:(-1001, 0), y:(0, 10)\n"
              "error: check ics win failed, x:(0, 10), y:(10, 10)\n");
}

TEST(AreaTransforms, TgToIcs) {
    capture_log(0);
    const ae_size_pair tg = {1000, 500};
    ae_area_rect out = {};
    const ae_area_rect in = {100, 50, 0, 500};
    area_domain_tg_to_ics(&out, &in, &tg);
    EXPECT_EQ(out.x_start, -901);  // -800 lies above the end -900: the end minus one
    EXPECT_EQ(out.x_end, -900);
    EXPECT_EQ(out.y_start, -1000);
    EXPECT_EQ(out.y_end, 1000);
    const ae_area_rect far = {0, 5000, 0, 250};
    area_domain_tg_to_ics(&out, &far, &tg);
    EXPECT_EQ(out.x_end, 1000);
    EXPECT_EQ(out.y_end, 0);
}

TEST(AreaTransforms, ZeroTgSizeLogsAndKeepsOut) {
    std::string& log = capture_log(0);
    const ae_size_pair tg = {0, 500};
    const ae_size_pair grid = {120, 90};
    ae_area_rect out = {1, 2, 3, 4};
    const ae_area_rect in = {100, 200, 0, 500};
    area_domain_tg_to_ics(&out, &in, &tg);
    area_domain_tg_to_aao(&out, &in, &grid, &tg);
    EXPECT_EQ(out.x_start, 1);
    EXPECT_EQ(out.y_end, 4);
    EXPECT_EQ(log,
              "[area_domain_tg_to_aao] tg_size error: x/y:0/500\n"
              "[area_domain_tg_to_aao] tg_size error: x/y:0/500\n");
}

TEST(AreaTransforms, ToAaoGrid) {
    const ae_size_pair grid = {120, 90};
    const ae_size_pair tg = {4000, 3000};
    ae_area_rect out = {};
    const ae_area_rect ics = {-1000, 1000, -1000, 0};
    area_domain_ics_to_aao(&out, &ics, &grid);
    EXPECT_EQ(out.x_start, 0);
    EXPECT_EQ(out.x_end, 119);  // 2001 * 120 / 2000 = 120, capped at the last block
    EXPECT_EQ(out.y_start, 0);
    EXPECT_EQ(out.y_end, 45);   // 1001 * 90 / 2000
    const ae_area_rect px = {1000, 4000, 1500, 1499};
    area_domain_tg_to_aao(&out, &px, &grid, &tg);
    EXPECT_EQ(out.x_start, 30);
    EXPECT_EQ(out.x_end, 119);
    EXPECT_EQ(out.y_start, 43);  // 45 above the end 44: the end minus one
    EXPECT_EQ(out.y_end, 44);
}
