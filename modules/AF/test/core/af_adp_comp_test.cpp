// The lens-timing compensation, the step alarm, the back-jump index and the [AppAF][M] index.
#include <gtest/gtest.h>

#include "af_adp_comp.h"
#include "af_state_search.h"

// The equivalent position by exposure durations {B, M, A} and moving time T: the worked case
// (a whole move inside the exposure), the exposure seeing the start or the end of a move, and
// the input errors with their codes and fallbacks.
TEST(AfAdpComp, EquivalentPosition) {
    struct Case { int32_t p, c, b, m, a, t; bool held; int32_t want, code; } cases[] = {
        {100, 200, 2, 4, 2, 4, false, 133, 0},    // (200x2 + 100x2 + 4x150) / 9
        {100, 200, 0, 0, 0, 4, false, 200, 2},    // no durations at all
        {100, 200, 0, 0, 5, 4, false, 200, 0},    // the whole exposure after the move
        {150, 150, 3, 4, 2, 4, false, 150, 0},    // no move
        {100, 200, 3, 4, 2, 4, true, 200, 0},     // lens held by the motor limits
        {100, 200, 0, 5, 2, 4, false, 200, 3},    // moving longer than the move takes
        {100, 200, 2, 2, 2, 4, false, 0, 4},      // a part move with time on both sides
        // Start seen: X = interp(2, 4, 0, 200, 100) = 150; (100x4 + (2 + 2x250) >> 1) / 7.
        {100, 200, 4, 2, 0, 4, false, (400 + 251) / 7, 0},
        // End seen: X = interp(2, 4, 0, 100, 200) = 150; (200x4 + (2 + 2x350) >> 1) / 7.
        {100, 200, 0, 2, 4, 4, false, (800 + 351) / 7, 0},
        // DAC x microseconds beyond 32 bits.
        {1000, 1023, 0, 3000000, 3000000, 3000000, false, (1023LL * 3000000 + 3000000LL * 1012) / 6000001, 0},
        // A host's extreme words: the weighted sums leave 64 bits, the position stays between the
        // samples.
        {INT32_MAX - 1, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, false, INT32_MAX - 1, 0},
        {INT32_MAX, INT32_MAX - 1, INT32_MAX, INT32_MAX - 1, 0, INT32_MAX, false, INT32_MAX - 1, 0},
        {INT32_MAX - 1, INT32_MAX, 0, INT32_MAX - 1, INT32_MAX, INT32_MAX, false, INT32_MAX - 1, 0},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX - 1, 0, INT32_MAX, false, -1073741824, 0},
        {INT32_MIN, INT32_MAX, 0, INT32_MAX - 1, INT32_MAX, INT32_MAX, false, 1073741823, 0},
        // A negative duration (a negative moving time or exposure offset): an input error, not a
        // division by B + M + A + 1 = 0 or a position outside the move.
        {100, 200, 2, -3, 0, -3, false, 200, 2},
        {100, 200, 0, 2, -3, 4, false, 200, 2},
        {100, 200, 5, -1, 0, 4, false, 200, 2},
    };
    for (const auto& k : cases) {
        int32_t code = -1;
        EXPECT_EQ(AdpComp(af_Device(0), k.p, k.c, af_AdpSpans{k.b, k.m, k.a}, k.t, k.held, &code), k.want) << k.b << k.m << k.a;
        EXPECT_EQ(code, k.code) << k.b << " " << k.m << " " << k.a;
    }
}

// Which share of the window's exposure saw the lens move. Line time 1,000 ns (pixel_in_line
// 1,000 at 1 GHz), window 100 lines from line 0: the window's last line ends 100 us after
// ts_ml_start = 1,000, at 1,100; W = 100 us. A host's line time and window that put the last line
// beyond 64 bits, before the clock's start or beyond its end are input errors; a move's end 2^63
// us and more before the window, with a negative moving time, leaves the whole window after it.
TEST(AfAdpComp, InputCheck) {
    constexpr uint32_t kGHz = 1000000000u;
    struct Case {
        const char* name;
        int32_t pil;
        uint32_t clk;
        uint64_t start;
        int32_t win_y, win_h;
        uint64_t done;
        int32_t move, ofs;
        bool held;
        int32_t rc;
        af_AdpSpans want;
    } cases[] = {
        {"no line length", 0, kGHz, 1000, 0, 100, 1000, 50, 0, false, 3, {0, 0, 0}},
        {"no clock", 1000, 0, 1000, 0, 100, 1000, 50, 0, false, 3, {0, 0, 0}},
        {"move ends after the window", 1000, kGHz, 1000, 0, 100, 1101, 50, 0, false, 3, {0, 0, 0}},
        {"lens held", 1000, kGHz, 1000, 0, 100, 1000, 50, 7, true, 3, {0, 100, 107}},
        {"move inside", 1000, kGHz, 1000, 0, 100, 1060, 50, 0, false, 0, {60, 40, 0}},  // D 40 < T: moving 40
        {"move then still", 1000, kGHz, 1000, 0, 100, 1030, 50, 0, false, 0, {30, 50, 20}},  // over 20
        {"still all along", 1000, kGHz, 1000, 0, 100, 900, 50, 0, false, 0, {0, 0, 100}},    // after 150 >= H
        {"offset widens the window", 1000, kGHz, 1000, 0, 100, 1030, 50, 30, false, 0, {60, 50, 20}},
        // 134,558,720 pixels a line at 1 Hz: a line of 1.3e17 ns, times 1,700 rows (the exports
        // fuzzer's reproducer: fuzz/regressions/af_exports/lens_timing_window_overflow.bin).
        {"line time x rows beyond 64 bits", 134558720, 1, 1000, 1600, 100, 0, 50, 0, false, 3, {0, 0, 0}},
        {"window span beyond 64 bits", 134558720, 1, 1000, -2000000, 2000000, 0, 50, 0, false, 3, {0, 0, 0}},
        {"last line before the clock's start", 1000, kGHz, 1000, -2000, 100, 0, 50, 0, false, 3, {0, 0, 0}},
        {"last line beyond the clock's end", 1000, kGHz, UINT64_MAX - 10, 0, 100, 0, 50, 0, false, 3, {0, 0, 0}},
        {"move's end 2^64 - 300 us before", 1000, kGHz, UINT64_MAX - 200, 0, 100, 0, -5, 0, false, 0, {0, 0, 100}},
        // The durations as the rules give them; AdpComp takes the negative one as an input error.
        {"negative moving time", 1000, kGHz, 1000, 0, 100, 1060, -5, 0, false, 0, {60, -5, 45}},
    };
    for (const auto& k : cases) {
        af_AdpTiming t{};
        t.win_y = k.win_y;
        t.win_h = k.win_h;
        t.ts_ml_start = k.start;
        t.ts_af_done = k.done;
        t.pixel_in_line = k.pil;
        t.pixel_clk = k.clk;
        t.lens_move_us = k.move;
        t.exposure_offset = k.ofs;
        t.lens_held = k.held;
        af_AdpSpans s{9, 9, 9};
        EXPECT_EQ(AdpComp_InputCheck(af_Device(0), t, &s), k.rc) << k.name;
        EXPECT_EQ(s.before, k.want.before) << k.name;
        EXPECT_EQ(s.moving, k.want.moving) << k.name;
        EXPECT_EQ(s.after, k.want.after) << k.name;
    }
}

// pixel_in_line x 1e9 needs 64 bits: 5,000 pixels at 500 MHz is a 10 us line, not a wrapped one.
TEST(AfAdpComp, LongLinesDoNotWrap) {
    af_AdpTiming t{};
    t.win_y = 0;
    t.win_h = 10;
    t.ts_ml_start = 0;
    t.ts_af_done = 0;
    t.pixel_in_line = 5000;
    t.pixel_clk = 500000000u;
    t.lens_move_us = 1000;
    af_AdpSpans s{};
    EXPECT_EQ(AdpComp_InputCheck(af_Device(0), t, &s), 0);
    EXPECT_EQ(s.moving, 100);  // the whole 100 us window lies inside the 1 ms move
}

// 10 DAC commanded: an equivalent step of 16 raises the alarm (15 < 16), 15 does not.
TEST(AfAdpComp, StepAlarm) {
    EXPECT_TRUE(AF_AdpAlarm(10, 16));
    EXPECT_FALSE(AF_AdpAlarm(10, 15));
    EXPECT_FALSE(AF_AdpAlarm(0, 0));
}

// Thresholds 10, 20, 40, 80: the number of them a distance exceeds.
TEST(AfBackJump, IndexByDistance) {
    const int32_t t[4] = {10, 20, 40, 80};
    struct Case { int32_t d, want; } cases[] = {{0, 0}, {10, 0}, {11, 1}, {20, 1}, {21, 2}, {50, 3}, {80, 3}, {81, 4}, {5000, 4}};
    for (const auto& k : cases) EXPECT_EQ(AF_BackJumpIndexOf(t, k.d), k.want) << k.d;
}

// [AppAF][M]: the first step above every earlier one, not the highest.
TEST(AfSearchStep, BestIndexIsTheFirstRise) {
    const int64_t rise[5] = {5, 4, 6, 9, 8};
    EXPECT_EQ(AF_BestStepIndex(rise, 4), 2);
    const int64_t fall[4] = {9, 8, 7, 9};
    EXPECT_EQ(AF_BestStepIndex(fall, 3), 0);
}
