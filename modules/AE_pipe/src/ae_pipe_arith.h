// Integer steps of the tone and capture computations. Their arithmetic is unsigned and wraps by
// definition; a division by zero gives 0, so a host record or tuning full of zeros yields zeros
// rather than a fault.
#pragma once

#include <stdint.h>

// n / d, 0 when d is 0.
template <typename T>
constexpr T pipe_div(T n, T d) {
    return d == 0 ? T(0) : n / d;
}

// The level at x on the segment from (xa, ya) to (xb, yb), rounded to the nearest integer (half
// up); x is clamped into xa..xb; a segment without width (xb <= xa) gives ya. The sum
// ya (xb - x) + yb (x - xa) is the segment's value times its width, never negative and below
// 2^64, so it is formed exactly whatever the levels.
constexpr uint32_t pipe_segment(uint32_t xa, uint32_t ya, uint32_t xb, uint32_t yb, uint32_t x) {
    if (xb <= xa) return ya;
    if (x < xa) x = xa;
    if (x > xb) x = xb;
    const uint64_t dx = xb - xa;
    const uint64_t sum = uint64_t{ya} * (xb - x) + uint64_t{yb} * (x - xa);
    return static_cast<uint32_t>((sum + dx / 2) / dx);
}
