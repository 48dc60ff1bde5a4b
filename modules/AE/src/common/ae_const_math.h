// log2 and exp2 that the compiler evaluates, for tables that are built into the library as
// constant data (loading the library runs no table-building code). Accurate to about 1e-12,
// which is far closer than any entry of those tables comes to a rounding tie; their tests compare
// every entry with the C library.
#pragma once

#include <stdint.h>

namespace ae_const_math {

constexpr double kLn2 = 0.6931471805599453094;

// log2 i for i >= 1: i = 2^k x m with m in [1/sqrt2, sqrt2], and ln m = 2 atanh z with
// z = (m - 1) / (m + 1), |z| <= 0.172, so 12 terms of the series suffice.
constexpr double log2_u32(uint32_t i) {
    int k = 0;
    while ((i >> (k + 1)) != 0) ++k;
    double m = static_cast<double>(i) / static_cast<double>(static_cast<uint64_t>(1) << k);
    if (m > 1.4142135623730951) {
        m /= 2.0;
        ++k;
    }
    const double z = (m - 1.0) / (m + 1.0);
    const double z2 = z * z;
    double term = z;
    double sum = 0.0;
    for (int n = 1; n < 24; n += 2) {
        sum += term / n;
        term *= z2;
    }
    return k + 2.0 * sum / kLn2;
}

// 2^y for y in about -60..60: 2^floor(y) times e^(f ln2) with f in [0, 1) from its series.
constexpr double exp2(double y) {
    int k = static_cast<int>(y);
    if (k > y) --k;
    const double z = (y - k) * kLn2;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n < 24; ++n) {
        term = term * z / n;
        sum += term;
    }
    for (; k > 0; --k) sum *= 2.0;
    for (; k < 0; ++k) sum /= 2.0;
    return sum;
}

}  // namespace ae_const_math
