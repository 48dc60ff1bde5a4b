// 32-bit arithmetic as the toolbox's rules define it, without undefined behaviour: sums and
// products wrap (taken unsigned), division truncates and wraps for INT32_MIN / -1, and a right
// shift of a negative value rounds toward minus infinity on every compiler.
#ifndef AWB_WRAP_H
#define AWB_WRAP_H

#include <cstdint>

namespace awb_wrap {

inline int32_t wadd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t wsub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t wmul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t wneg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
inline int32_t wabs(int32_t a) { return a < 0 ? wneg(a) : a; }
// Truncating division; b must not be 0.
inline int32_t wdiv(int32_t a, int32_t b) { return b == -1 ? wneg(a) : a / b; }
// Arithmetic right shift, 0 <= n <= 31: ~a is non-negative for a negative a.
inline int32_t asr(int32_t a, int32_t n) { return a >= 0 ? a >> n : ~(~a >> n); }

inline int64_t wadd64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
inline int64_t wmul64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }
inline int64_t wneg64(int64_t a) { return static_cast<int64_t>(0u - static_cast<uint64_t>(a)); }
inline int64_t wdiv64(int64_t a, int64_t b) { return b == -1 ? wneg64(a) : a / b; }
inline int64_t asr64(int64_t a, int32_t n) { return a >= 0 ? a >> n : ~(~a >> n); }

// Saturating 64-bit steps for squares and products of int32 differences (which reach 2^32, so a
// square alone reaches 2^64): exact whenever the true value fits, else the int64 end of its sign.
inline int64_t smul64(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
}
inline int64_t sadd64(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return a < 0 ? INT64_MIN : INT64_MAX;
}
// dx^2 + dy^2, saturating.
inline int64_t ssq64(int64_t dx, int64_t dy) { return sadd64(smul64(dx, dx), smul64(dy, dy)); }

}  // namespace awb_wrap

#endif  // AWB_WRAP_H
