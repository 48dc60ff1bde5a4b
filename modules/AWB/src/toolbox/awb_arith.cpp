// Rounded division, clamps, square roots and the other integer primitives of the toolbox.
#include "toolbox/awb_toolbox.h"
#include "toolbox/awb_wrap.h"

using namespace awb_wrap;

// Rounds half away from zero: half the divisor, given the sign of the quotient, is added before
// the truncating division. So 7 / 2 becomes 8 / 2 = 4 and -7 / 2 becomes -8 / 2 = -4.
int64_t awb_div_round_long(int64_t a, int64_t b) {
    if (b == 0) return 0;
    int64_t h = b / 2;
    if ((a ^ b) < 0) h = -h;
    return wdiv64(wadd64(a, h), b);
}

int32_t awb_ratio_q9(int32_t a, int32_t b) {
    // A zero divisor gives the neutral ratio, 512 being 1x in Q9.
    if (b == 0) return 512;
    // a * 512 would leave 32 bits: divide by b / 512 instead, which loses b's low bits.
    if (a < 2097152) return awb_div_round(wmul(a, 512), b);
    // A divisor of 1 to 511 would shift down to 0. The unsigned comparison lets negative divisors
    // through, as their shifted value is never 0.
    if (static_cast<uint32_t>(b) < 512u) return 0;
    return awb_div_round(a, asr(b, 9));
}

int32_t awb_mul_div(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return 0;
    const int32_t half = asr(c, 1);
    // Dividing first keeps large operands from overflowing but rounds early: 3 * 1024 / 2 gives 2
    // * 1024 = 2048 here, not 1536.
    if (a > 1048575 || b >= 1024) return wmul(wdiv(wadd(a, half), c), b);
    return wdiv(wadd(wmul(a, b), half), c);
}

int32_t awb_square(int32_t v) { return wmul(v, v); }

int32_t awb_sqrt_int(int32_t v) {
    if (v <= 0) return 0;
    // 32768 squared is 1073741824, so larger inputs saturate at the upper end of the search.
    if (v > 1073741824) return 32768;
    int32_t lo = 1;
    int32_t hi = 32768;
    // The root stays between lo and hi throughout, until the two are neighbours.
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) >> 1;
        const int64_t sq = static_cast<int64_t>(mid) * mid;
        if (sq == v) return mid;
        if (sq < v) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const int64_t below = v - static_cast<int64_t>(lo) * lo;
    const int64_t above = static_cast<int64_t>(hi) * hi - v;
    // The nearer neighbour wins: 7 lies 3 above 2 squared and 2 below 3 squared, so the result is
    // 3.
    return above < below ? hi : lo;
}

int32_t awb_round_shift(int32_t a, int32_t n) {
    if (n < 1) return a;
    // The cap keeps the shift by n - 1 and the final shift within the width of 32 bits.
    if (n > 31) n = 31;
    return asr(wadd(a, static_cast<int32_t>(1u << (n - 1))), n);
}

// The root is rounded down and carries f / 2 fraction bits, limited to 0..16. For a = 2 and f = 8
// the radicand becomes 512 and the result 22, which is 22 / 16 = 1.375.
uint32_t awb_sqrt_frac(uint32_t a, int32_t f) {
    int32_t half = f / 2;
    if (half < 0) half = 0;
    if (half > 16) half = 16;
    // Digit by digit: two bits of the radicand per step, one bit of the root.
    const uint64_t x = static_cast<uint64_t>(a) << (2 * half);
    uint64_t rem = 0;
    uint64_t root = 0;
    for (int32_t step = 16 + half - 1; step >= 0; --step) {
        rem = (rem << 2) | ((x >> (2 * step)) & 3u);
        root <<= 1;
        const uint64_t trial = (root << 1) | 1u;
        if (rem >= trial) {
            rem -= trial;
            root |= 1u;
        }
    }
    return static_cast<uint32_t>(root);
}

void awb_noop(int32_t, int32_t, int32_t) {}
