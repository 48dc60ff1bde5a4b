// 32-bit arithmetic as the exposure code's fixed-point formulas are defined: two's complement
// results that wrap by definition (through unsigned arithmetic), and a truncating division that
// gives the production processor's answers for the two cases C++ leaves undefined (a zero divisor
// gives 0, INT32_MIN / -1 gives INT32_MIN). Callers are expected to stay in range; these keep the
// result defined and unchanged when they do not.
#pragma once

#include <stdint.h>

inline int32_t ae_wrap32(uint32_t v) { return static_cast<int32_t>(v); }  // modular since C++20, GCC always
inline int32_t ae_add32(int32_t a, int32_t b) { return ae_wrap32(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t ae_sub32(int32_t a, int32_t b) { return ae_wrap32(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t ae_mul32(int32_t a, int32_t b) { return ae_wrap32(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t ae_div32(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return ae_sub32(0, a);
    return a / b;
}

// A real value converted to an integer by truncation toward zero, saturated at the type's ends
// (NaN gives 0): the conversion itself is undefined outside the range.
inline int32_t ae_trunc_i32(double v) {
    if (!(v == v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}
inline uint32_t ae_trunc_u32(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(v);
}
inline uint64_t ae_trunc_u64(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<uint64_t>(v);
}
