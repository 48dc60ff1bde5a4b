// Small stateless arithmetic the AF modules share: rounded linear interpolation, the vertex of a
// three-point parabola, a least-squares quadratic peak with its small matrix routines, selection
// sorts, a tilt percentage from a gravity vector, a power-of-two ratio and the overlap of two
// rectangles. Callers depend on the exact integer rounding of each.
//
// Products and sums that can leave int32 are formed in 64 bits, so every result equals the plain
// int32 arithmetic wherever that does not overflow; results beyond int32 are limited to it.
#pragma once

#include <stdint.h>

#include "af_init_items.h"

// v limited to [lo, hi]: lo below lo, else hi above hi (so hi when hi < lo <= v).
inline int32_t af_ClampI32(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
// The same over 64 bits.
inline int64_t af_ClampI64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
// |v| (INT64_MIN has none).
inline int64_t af_AbsI64(int64_t v) { return v < 0 ? -v : v; }
// |a - b| over 64 bits, so that int32 operands never overflow.
inline int64_t af_AbsDiffI64(int64_t a, int64_t b) { return a > b ? a - b : b - a; }
// v limited to the range between two ends given in either order (a lens table's infinity and
// macro ends, say): the result always lies inside it.
inline int32_t af_ClampBetween(int64_t v, int32_t a, int32_t b) {
    const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
    return static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
}
// A wide result limited to int32: host and tuning words are not trusted to keep products in range.
inline int32_t af_SatI32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}
// a + b, limited to int64 where the sum leaves it.
inline int64_t af_SatAddI64(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return a < 0 ? INT64_MIN : INT64_MAX;
}
// a x b, limited to int64 where the product leaves it: a product of three host or tuning words
// can.
inline int64_t af_SatMulI64(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
}
// a / b with a divisor of 0 taken as 1 (so a itself); INT64_MIN / -1, which has no int64 quotient,
// gives INT64_MIN.
inline int64_t af_DivOr1(int64_t a, int64_t b) { return b == 0 || (a == INT64_MIN && b == -1) ? a : a / b; }
// A tuning word where 0 means "not tuned": the default then, else the word as it is (negative
// words included).
inline int32_t af_OrDefault(int32_t v, int32_t d) { return v == 0 ? d : v; }
// The high and low 32-bit halves of a 64-bit word, for log lines that print it as two words.
inline int32_t af_Hi32(uint64_t v) { return static_cast<int32_t>(v >> 32); }
inline int32_t af_Lo32(uint64_t v) { return static_cast<int32_t>(v & 0xFFFFFFFFu); }
// A lens's largest DAC code: a max-DAC word of 14 or less (none given) is the 10-bit 1,023.
inline int32_t af_LargestDac(int32_t max_dac) { return max_dac <= 14 ? 1023 : max_dac; }
// trunc(v) as int32: NaN is 0, values beyond int32 are limited to it.
int32_t af_TruncI32(double v);

// y0 + ((y1 - y0) x (x - x0) + h) / (x1 - x0), h being half the span with the sign of y1 - y0
// (so the division rounds half away from y0); y0 when x0 == x1. x outside [x0, x1] extrapolates.
int32_t af_Interpolate(int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1);

// The x of the top of the parabola through three points, rounded half up: x0 when y0 >= y1, x2
// when y2 >= y1 (the peak is not inside), x1 when the points are collinear or the x's coincide.
int32_t af_ParabolaVertex(const int32_t x[3], const int64_t y[3]);

// The x of the top of the least-squares quadratic through the first min(n, 3) points, rounded half
// up; 0 for n below 1. A flat fit (no x² term) divides by 1 instead of 0.
int32_t af_PolyFit(int32_t n, const int32_t* x, const int64_t* y);

// Matrices are row-major doubles; dims are {rows, columns}.
// B = Aᵀ; 1 when B's dims are A's exchanged, else 0 and B is untouched.
int32_t af_MatTranspose(const int32_t dim_a[2], const double* a, const int32_t dim_b[2], double* b);
// C = A B; 1 when the dims agree, else 0 and C is untouched.
int32_t af_MatMultiply(const int32_t dim_a[2], const double* a, const int32_t dim_b[2], const double* b,
                       const int32_t dim_c[2], double* c);
// out = A⁻¹ for a square A of order 1 to 3 (out is A's size), by elimination without row
// exchanges; a zero pivot counts as 1. Another A leaves out untouched. Returns 0 always.
int32_t af_MatInverse(const int32_t dim_a[2], const double* a, const int32_t dim_out[2], double* out);

// Ascending selection sorts in place: `count` values; the values from `first` to `last` inclusive.
void af_SortInt32(int32_t* values, int32_t count);
void af_SortInt64(int64_t* first, int64_t* last);

// How far the camera faces up or down, in percent of the gravity vector: +100 facing down (z
// negative), -100 facing up; 0 without gravity (g 0) or for a component beyond 50 g.
int32_t af_GetTiltPercent(int32_t x, int32_t y, int32_t z, int32_t g);

// 2^(a / b) from a table of hundredths of a stop: the whole part of |a| / b at most 9, the rest at
// most 99 hundredths; 1 for b below 1. With b = 100 this is 2^(a/100).
float af_Pow2Ratio(int32_t a, int32_t b);
// Entry i: round(1000 x 2^(i / 100)).
extern const int32_t kAfPow2Table[100];

// The part of a that b covers, in percent of a's area; 0 for an a without area.
int32_t af_RectOverlapRatio(const af_Rect* a, const af_Rect* b);

// The ascending comparison of two u32 values that the face module's sorts use: the difference
// a - b, wrapped to 32 bits and read signed, so that values stored from small negative numbers
// order below small positive ones.
int32_t af_CompareU32(uint32_t a, uint32_t b);
