// Fixed-point products whose intermediate does not fit 32 bits: a luminance times a gain x1024, a
// weight sum times a percentage, 2^(EV / 1000) for EV differences of many stops. The product is
// taken in 64 bits and the result saturated to the 32-bit range the caller stores, so an extreme
// input gives the largest value instead of a wrapped, often negative, one.
#pragma once

#include <stdint.h>

// v held to the int32 range.
inline int32_t ae_sat_i32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// n + 1 held at INT32_MAX: a frame counter a host's debug image may restore at the top stays there
// instead of wrapping to a negative count; every count below the top goes up by one.
inline int32_t ae_count_up(int32_t n) { return n < INT32_MAX ? n + 1 : INT32_MAX; }

// 64-bit sums and products of host words held at the int64 ends instead of overflowing (areas of
// boxes whose edges lie at the int32 ends, squares of such moves).
inline int64_t ae_sat_add_i64(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b < 0 ? INT64_MIN : INT64_MAX;
    return r;
}
inline int64_t ae_sat_mul_i64(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return r;
}
inline uint64_t ae_sat_mul_u64(uint64_t a, uint64_t b) {
    uint64_t r;
    return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}

// a x b / d for d > 0 (0 for d = 0): exact while a x b fits 64 bits; past that (products of a
// host's exposures and gains) formed in floating point and held at the u64 top instead of wrapping.
inline uint64_t ae_mul_div_u64(uint64_t a, uint64_t b, uint64_t d) {
    if (d == 0) return 0;
    uint64_t p;
    if (!__builtin_mul_overflow(a, b, &p)) return p / d;
    const double q = static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(d);
    return q >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(q);
}

// a x b / d, truncating toward zero; 0 for d = 0. (|a x b| < 2^62, so the 64-bit product is exact.)
inline int32_t ae_mul_div_i32(int32_t a, int32_t b, int32_t d) {
    if (d == 0) return 0;
    return ae_sat_i32(static_cast<int64_t>(a) * b / d);
}

// (a x b + 2^(shift - 1)) >> shift: a product with a fixed-point factor whose 1x is 2^shift,
// rounded to nearest (the shift is arithmetic: negative halves round toward +infinity). shift is
// 1..31.
inline int32_t ae_mul_shift_i32(int32_t a, int32_t b, uint32_t shift) {
    const int64_t p = static_cast<int64_t>(a) * b + (static_cast<int64_t>(1) << (shift - 1));
    return ae_sat_i32(p >> shift);
}

// (n x 1024 + d / 2) / d: the gain x1024 that takes d to n, rounded; d below 1 counts as 1 (a
// luminance divisor is never 0).
inline int32_t ae_gain_x1024(int32_t n, int32_t d) {
    if (d < 1) d = 1;
    return ae_sat_i32((static_cast<int64_t>(n) * 1024 + d / 2) / d);
}

// trunc(2^(ev / 1000) x 1024): the gain x1024 of an EV step in thousandths of a stop, at most
// INT32_MAX (about 21 stops up); 0 from about 10 stops down.
int32_t ae_exp2_x1024(int32_t ev);
