/*
 * Computes interpolation, peak positions, small matrix products, sorts and ratios from the
 * caller's arguments alone, so calls need no order and share nothing but the constant power table.
 * Integer paths widen to 64 bits first and narrow at the end through af_SatI32; floating-point
 * paths end in af_TruncI32. af_PolyFit is built from the matrix routines, which take row-major
 * arrays and dims the caller has to keep consistent.
 */
#include "af_numeric.h"

#include <math.h>

namespace {

// The overlap of [a, a + a_len) and [b, b + b_len) along one axis.
int64_t overlap(int64_t a, int64_t a_len, int64_t b, int64_t b_len) {
    // Whichever span starts first decides the branch. For [0, 10) and [4, 24) the first ends
    // inside the second, giving 10 - 4 = 6; a span lying wholly inside the other gives its own
    // length, and spans that merely touch give 0.
    const int64_t a_end = a + a_len, b_end = b + b_len;
    if (a <= b && a_end >= b) return a_end < b_end ? a_end - b : b_len;
    if (b <= a && b_end >= a) return b_end < a_end ? b_end - a : a_len;
    return 0;
}

// |v| as unsigned, for every int64 but INT64_MIN (the callers' differences of int32 words).
uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

// Converting a NaN or an out-of-range double to int32_t is undefined in C++, so these cases are
// settled before the cast.
int32_t af_TruncI32(double v) {
    if (isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

const int32_t kAfPow2Table[100] = {
    1000, 1007, 1014, 1021, 1028, 1035, 1042, 1050, 1057, 1064, 1072, 1079, 1087, 1094, 1102, 1110, 1117,
    1125, 1133, 1141, 1149, 1157, 1165, 1173, 1181, 1189, 1197, 1206, 1214, 1223, 1231, 1240, 1248, 1257,
    1266, 1275, 1283, 1292, 1301, 1310, 1320, 1329, 1338, 1347, 1357, 1366, 1376, 1385, 1395, 1404, 1414,
    1424, 1434, 1444, 1454, 1464, 1474, 1485, 1495, 1505, 1516, 1526, 1537, 1548, 1558, 1569, 1580, 1591,
    1602, 1613, 1625, 1636, 1647, 1659, 1670, 1682, 1693, 1705, 1717, 1729, 1741, 1753, 1765, 1778, 1790,
    1803, 1815, 1828, 1840, 1853, 1866, 1879, 1892, 1905, 1919, 1932, 1945, 1959, 1972, 1986,
};

// From (0, 10) to (3, 20), x = 1 gives h = 1 and (10 + 1) / 3 = 3, so 13. Falling from 10 to 0
// instead, h is -1 and -11 / 3 = -3, so 7: giving h the sign of dy makes both directions round
// alike.
int32_t af_Interpolate(int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    const int64_t d = static_cast<int64_t>(x1) - x0;
    if (d == 0) return y0;
    const int64_t dy = static_cast<int64_t>(y1) - y0;
    const int64_t dx = static_cast<int64_t>(x) - x0;
    int64_t h = d >> 1;
    if (dy < 0) h = -h;
    int64_t n;
    if (!__builtin_mul_overflow(dy, dx, &n) && !__builtin_add_overflow(n, h, &n)) return af_SatI32(y0 + n / d);
    // Differences of int32 words reach 2^32, their product 2^64: the numerator is formed as a
    // sign and an unsigned magnitude, which holds it exactly, and divided the same way.
    const uint64_t pm = magnitude(dy) * magnitude(dx), hm = magnitude(h);
    // Equal signs add the magnitudes; otherwise the smaller is taken from the larger, whose sign
    // wins. The sum cannot wrap: (2^32 - 1)^2 plus a half span of at most 2^31 stays below 2^64.
    const bool pneg = (dy < 0) != (dx < 0), hneg = h < 0;
    uint64_t nm;
    bool nneg;
    if (pneg == hneg) {
        nm = pm + hm;
        nneg = pneg;
    } else {
        nm = pm >= hm ? pm - hm : hm - pm;
        nneg = pm >= hm ? pneg : hneg;
    }
    // Truncated toward zero, as the 64-bit division; beyond 2^33 the result is limited anyway.
    const uint64_t q = nm / magnitude(d);
    const int64_t qs = q > (uint64_t{1} << 33) ? (int64_t{1} << 33) : static_cast<int64_t>(q);
    return af_SatI32(y0 + (nneg != (d < 0) ? -qs : qs));
}

// Once both ends are ruled out, the middle value is strictly the largest. For x = {0, 10, 20} and
// y = {50, 100, 80}, det is -2000, a = -0.35 and b = 8.5; the vertex lies at 12.14, and 12.64 is
// cut to 12.
int32_t af_ParabolaVertex(const int32_t x[3], const int64_t y[3]) {
    if (y[0] >= y[1]) return x[0];
    if (y[2] >= y[1]) return x[2];
    const double x0 = x[0], x1 = x[1], x2 = x[2];
    const double y0 = static_cast<double>(y[0]), y1 = static_cast<double>(y[1]), y2 = static_cast<double>(y[2]);
    // The Vandermonde determinant of the rows (x², x, 1), and A and B by Cramer's rule.
    const double det = x0 * x2 * x2 + x0 * x0 * x1 + x1 * x1 * x2 - x0 * x0 * x2 - x1 * x2 * x2 - x1 * x1 * x0;
    // Two equal x values make the determinant 0, and the divisions below would have no finite
    // result.
    if (det == 0) return x[1];
    const double a = (y0 * (x1 - x2) + y1 * (x2 - x0) + y2 * (x0 - x1)) / det;
    const double b = (y0 * (x2 * x2 - x1 * x1) + y1 * (x0 * x0 - x2 * x2) + y2 * (x1 * x1 - x0 * x0)) / det;
    if (a == 0) return x[1];
    return af_TruncI32(0.5 - b / (2 * a));
}

// Solves the normal equations: with rows (1, x, x²) in M, the coefficients are (MᵀM)⁻¹Mᵀy. Just c1
// and c2 are formed, because the vertex -c1 / (2 c2) does not depend on the constant term.
int32_t af_PolyFit(int32_t n, const int32_t* x, const int64_t* y) {
    if (n < 1) return 0;
    if (n > 3) n = 3;  // the sample matrix holds three rows
    double m[3 * 3] = {}, mt[3 * 3] = {}, normal[3 * 3] = {}, inverse[3 * 3] = {}, project[3 * 3] = {};
    for (int32_t i = 0; i < n; ++i) {
        const double xi = x[i];
        m[i * 3 + 0] = 1;
        m[i * 3 + 1] = xi;
        m[i * 3 + 2] = xi * xi;
    }
    const int32_t dim_m[2] = {n, 3}, dim_mt[2] = {3, n}, dim_n[2] = {3, 3}, dim_p[2] = {3, n};
    af_MatTranspose(dim_m, m, dim_mt, mt);
    af_MatMultiply(dim_mt, mt, dim_m, m, dim_n, normal);
    af_MatInverse(dim_n, normal, dim_n, inverse);
    af_MatMultiply(dim_n, inverse, dim_mt, mt, dim_p, project);
    double c1 = 0, c2 = 0;
    for (int32_t i = 0; i < n; ++i) {
        c1 += project[1 * n + i] * static_cast<double>(y[i]);
        c2 += project[2 * n + i] * static_cast<double>(y[i]);
    }
    if (c2 == 0) c2 = 1;
    return af_TruncI32(0.5 - c1 / (2 * c2));
}

// Works out of place: b must not overlap a, since elements of a are still read after parts of b
// are written.
int32_t af_MatTranspose(const int32_t dim_a[2], const double* a, const int32_t dim_b[2], double* b) {
    if (dim_b[0] != dim_a[1] || dim_b[1] != dim_a[0]) return 0;
    for (int32_t r = 0; r < dim_a[0]; ++r) {
        for (int32_t c = 0; c < dim_a[1]; ++c) b[c * dim_a[0] + r] = a[r * dim_a[1] + c];
    }
    return 1;
}

int32_t af_MatMultiply(const int32_t dim_a[2], const double* a, const int32_t dim_b[2], const double* b,
                       const int32_t dim_c[2], double* c) {
    if (dim_a[1] != dim_b[0] || dim_c[0] != dim_a[0] || dim_c[1] != dim_b[1]) return 0;
    for (int32_t r = 0; r < dim_a[0]; ++r) {
        for (int32_t k = 0; k < dim_b[1]; ++k) {
            double sum = 0;
            // fma rounds once per step. A separate multiply and add may differ in the last bits,
            // which can move the integer that af_PolyFit returns.
            for (int32_t i = 0; i < dim_a[1]; ++i) sum = fma(a[r * dim_a[1] + i], b[i * dim_b[1] + k], sum);
            c[r * dim_b[1] + k] = sum;
        }
    }
    return 1;
}

// Gauss-Jordan elimination on A with the identity beside it: the first pass clears below each
// pivot and scales the pivot to 1, the second clears above, and the right half then holds the
// result. That is the true inverse when no pivot met is 0; the substitute 1 merely avoids a
// division by 0.
int32_t af_MatInverse(const int32_t dim_a[2], const double* a, const int32_t[2], double* out) {
    const int32_t n = dim_a[0];
    if (n != dim_a[1] || n < 1 || n > 3) return 0;
    const int32_t w = 2 * n;
    double work[3 * 6] = {};  // [A | I]
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c) work[r * w + c] = a[r * n + c];
        work[r * w + n + r] = 1;
    }
    for (int32_t m = 0; m < n; ++m) {
        double p = work[m * w + m];
        if (p == 0) p = 1;
        for (int32_t r = m + 1; r < n; ++r) {
            // Taken before the inner loop, which overwrites this very element when c reaches m.
            const double f = work[r * w + m] / p;
            for (int32_t c = 0; c < w; ++c) work[r * w + c] -= f * work[m * w + c];
        }
        for (int32_t c = m; c < w; ++c) work[m * w + c] /= p;
    }
    for (int32_t m = n - 1; m > 0; --m) {
        for (int32_t r = 0; r < m; ++r) {
            const double f = work[r * w + m];
            for (int32_t c = 0; c < w; ++c) work[r * w + c] -= f * work[m * w + c];
        }
    }
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c) out[r * n + c] = work[r * w + n + c];
    }
    return 0;
}

// The bound i + 1 < count makes a count of 0, 1 or less do nothing.
void af_SortInt32(int32_t* values, int32_t count) {
    for (int32_t i = 0; i + 1 < count; ++i) {
        int32_t k = i;
        for (int32_t j = i + 1; j < count; ++j) {
            if (values[j] < values[k]) k = j;
        }
        const int32_t t = values[i];
        values[i] = values[k];
        values[k] = t;
    }
}

// last points at the final value, not one past it: n values from v are passed as v and v + n - 1.
// A null pointer or a single value returns at once.
void af_SortInt64(int64_t* first, int64_t* last) {
    if (!first || !last || last <= first) return;
    for (int64_t* i = first; i < last; ++i) {
        int64_t* k = i;
        for (int64_t* j = i + 1; j <= last; ++j) {
            if (*j < *k) k = j;
        }
        const int64_t t = *i;
        *i = *k;
        *k = t;
    }
}

// g serves just for the plausibility limit; the percentage is relative to the vector's own length.
// For (0, 300, -400) with g = 1000, s is 500 and (40000 + 250) / 500 gives +80. A negative g makes
// the limit negative, so the result is 0.
int32_t af_GetTiltPercent(int32_t x, int32_t y, int32_t z, int32_t g) {
    const int64_t limit = 50 * static_cast<int64_t>(g);
    if (g == 0 || af_AbsI64(x) > limit || af_AbsI64(y) > limit || af_AbsI64(z) > limit) return 0;
    // Each square is at most 2^62: their sum fits 64 bits unsigned, not signed.
    const uint64_t sum = static_cast<uint64_t>(af_AbsI64(x)) * static_cast<uint64_t>(af_AbsI64(x)) +
                         static_cast<uint64_t>(af_AbsI64(y)) * static_cast<uint64_t>(af_AbsI64(y)) +
                         static_cast<uint64_t>(af_AbsI64(z)) * static_cast<uint64_t>(af_AbsI64(z));
    const uint64_t s = static_cast<uint64_t>(sqrt(static_cast<double>(sum)));
    if (s == 0) return 0;
    const uint64_t p = (static_cast<uint64_t>(af_AbsI64(z)) * 100 + s / 2) / s;
    return z <= 0 ? static_cast<int32_t>(p) : -static_cast<int32_t>(p);
}

float af_Pow2Ratio(int32_t a, int32_t b) {
    if (b < 1) return 1.0f;
    const int64_t mag = af_AbsI64(a);
    int64_t q = mag / b, r = mag % b;
    if (q > 9) q = 9;
    if (r > 99) r = 99;
    const float v = static_cast<float>(kAfPow2Table[r]) * static_cast<float>(1 << q) / 1000.0f;
    return a > 0 ? v : 1.0f / v;
}

// Not symmetric, as the area is that of a. A 100 x 100 rectangle at (0, 0) and a 50 x 50 one at
// (75, 75) share 25 x 25: 6 percent of the first, 25 percent with the arguments exchanged.
int32_t af_RectOverlapRatio(const af_Rect* a, const af_Rect* b) {
    const int64_t area = static_cast<int64_t>(a->w) * a->h;
    if (area < 1) return 0;
    const int64_t w = overlap(a->x, a->w, b->x, b->w);
    const int64_t h = overlap(a->y, a->h, b->y, b->h);
    // Exact in 64 bits for any overlap of a real rectangle; only spans beyond int32 (hostile
    // rectangles) fall back to doubles.
    const int64_t kExact = INT64_MAX / 100;
    // The order of the tests matters: both sides are known to fit int32 before w * h is formed,
    // and the product is checked before it is multiplied by 100.
    if (af_AbsI64(w) <= INT32_MAX && af_AbsI64(h) <= INT32_MAX && af_AbsI64(w * h) <= kExact) return af_SatI32(w * h * 100 / area);
    return af_TruncI32(static_cast<double>(w) * static_cast<double>(h) * 100.0 / static_cast<double>(area));
}

// For a = 0xFFFFFFFF and b = 1, d is 0xFFFFFFFE and ~d is 1, giving -2, so a sorts first. The
// order is consistent for a sort while the values, read this way, lie less than 2^31 apart.
int32_t af_CompareU32(uint32_t a, uint32_t b) {
    const uint32_t d = a - b;  // wraps by definition
    // Two's-complement reading without an implementation-defined conversion.
    return d <= static_cast<uint32_t>(INT32_MAX) ? static_cast<int32_t>(d) : -static_cast<int32_t>(~d) - 1;
}
