#include "ae_log2_table.h"

#include <math.h>

#include "ae_const_math.h"

namespace {

struct Log2Values {
    int32_t v[AE_LOG2_TABLE_SIZE];
};

// Composite numbers take log2 of their smallest prime factor plus log2 of the cofactor, so only
// the primes need the series; that keeps the compile-time evaluation to about a second.
struct Log2Work {
    double log2[AE_LOG2_TABLE_SIZE];
    uint16_t smallest_factor[AE_LOG2_TABLE_SIZE];  // 0 for primes
};

constexpr Log2Values build_log2_values() {
    Log2Work w{};
    for (uint32_t p = 2; p < 256; ++p) {
        if (w.smallest_factor[p] != 0) continue;
        for (uint32_t q = p * p; q < AE_LOG2_TABLE_SIZE; q += p) {
            if (w.smallest_factor[q] == 0) w.smallest_factor[q] = static_cast<uint16_t>(p);
        }
    }
    Log2Values t{};  // entries 0 and 1 stay 0
    for (uint32_t i = 2; i < AE_LOG2_TABLE_SIZE; ++i) {
        const uint32_t f = w.smallest_factor[i];
        w.log2[i] = f == 0 ? ae_const_math::log2_u32(i) : w.log2[f] + w.log2[i / f];
        t.v[i] = static_cast<int32_t>(1000.0 * w.log2[i] + 0.5);
    }
    return t;
}

constexpr Log2Values kLog2Values = build_log2_values();

}  // namespace

const int32_t (&ae_log2_table)[AE_LOG2_TABLE_SIZE] = kLog2Values.v;

int32_t ae_log2_at(const int32_t* table, int64_t i) {
    if (table == nullptr) table = ae_log2_table;
    if (i < 0) i = 0;
    // Beyond the table the value a longer table would hold: round(1000 x log2 i), halves away from
    // zero (at most 63,000, so it fits).
    if (i >= AE_LOG2_TABLE_SIZE) return static_cast<int32_t>(floor(1000.0 * log2(static_cast<double>(i)) + 0.5));
    return table[i];
}

int32_t ae_log2_of(int64_t v) { return ae_log2_at(ae_log2_table, v); }

const int32_t* ae_get_log2_table(void) { return ae_log2_table; }
