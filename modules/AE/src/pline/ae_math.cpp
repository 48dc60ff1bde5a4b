/*
 * Interpolates, sorts, searches and converts gains without keeping state between calls. The
 * interpolators settle points at or outside the ends themselves, then hand the strict inside of a
 * segment to one shared rule, which relies on that for a non-zero divisor. The sorts are thin
 * wrappers that pick signedness and direction for one routine.
 */
#include "ae_math.h"

#include <math.h>

#include "ae_fixed_point.h"
#include "ae_gamma22_lut.h"
#include "ae_log2_table.h"
#include "ae_log.h"

namespace {

int32_t two_point_rule(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x) {
    const int32_t dx = ae_sub32(x1, x0);
    const int32_t t = ae_sub32(x, x0);
    const int32_t dy = ae_sub32(y1, y0);
    const int32_t half = dx >> 1;
    // Small end values would lose too much to the truncating division, so 8 fraction bits are
    // carried through it. From (0, 2) to (4, 1) at x = 3 this gives 449 >> 8 = 1, where the plain
    // rule gives 2. The unsigned casts send negative values to the plain rule.
    if (static_cast<uint32_t>(y0) < 32 && static_cast<uint32_t>(y1) < 32) {
        const int32_t q = ae_div32(ae_add32(ae_mul32(ae_mul32(t, dy), 256), half), dx);
        return ae_add32(ae_add32(q, ae_mul32(y0, 256)), 128) >> 8;
    }
    return ae_add32(y0, ae_div32(ae_add32(ae_mul32(t, dy), half), dx));
}

// The sort family, written once over 32-bit words: signed members compare the words as int32,
// descending ones put the larger first. Equal values are never swapped.
void shell_sort_words(int32_t count, uint32_t* words, bool is_signed, bool descending) {
    if (count < 2) return;
    auto key = [is_signed](uint32_t w) -> int64_t {
        return is_signed ? int64_t{static_cast<int32_t>(w)} : int64_t{w};
    };
    // Ten elements use gaps 5, 2 and 1; the wide gaps move words far early, and the pass at gap 1
    // is the one that guarantees full order.
    for (int32_t gap = count / 2; gap > 0; gap /= 2) {
        for (int32_t start = 0; start < gap; ++start) {
            for (int32_t i = start + gap; i < count; i += gap) {
                for (int32_t j = i; j - gap >= 0; j -= gap) {
                    const int64_t cur = key(words[j]);
                    const int64_t prev = key(words[j - gap]);
                    if (descending ? !(cur > prev) : !(cur < prev)) break;
                    const uint32_t w = words[j];
                    words[j] = words[j - gap];
                    words[j - gap] = w;
                }
            }
        }
    }
}

}  // namespace

int32_t interpo_multi_seg_lin(const int32_t* x_points, const int32_t* y_values, int32_t x, uint32_t n) {
    if (n == 0) return 0;
    if (x <= x_points[0]) return y_values[0];
    if (x >= x_points[n - 1]) return y_values[n - 1];
    uint32_t j = 1;
    while (x_points[j] <= x) ++j;  // ends at n - 1 at the latest, since x < x_points[n - 1]
    if (x_points[j - 1] == x) return y_values[j - 1];
    return two_point_rule(x_points[j - 1], y_values[j - 1], x_points[j], y_values[j], x);
}

int32_t interpo_one_seg_lin(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t x) {
    if (x1 < x0) return 0;
    // Tested before x0, so a zero-width segment gives y1 at its own point and the rule never sees
    // equal ends.
    if (x >= x1) return y1;
    if (x <= x0) return y0;
    return two_point_rule(x0, y0, x1, y1, x);
}

uint32_t interpo_one_seg_lin2log(int32_t x0, int32_t x1, int32_t r0, int32_t r1, int32_t x,
                                 const int32_t* log2_table) {
    if (r0 < 1 || r1 < 1) {
        AE_LOG_IF(0x1000u, "[interpo_one_seg_lin2log] Y1,Y2 <= 0 (%d,%d)\n", r0, r1);
        return 0;
    }
    if (x1 < x0) return 0;
    if (x >= x1) return static_cast<uint32_t>(r1);
    if (x <= x0) return static_cast<uint32_t>(r0);
    // Halfway from 1024 to 4096 the table values 10000 and 12000 give 11000, hence 2^11 = 2048,
    // where a linear blend would give 2560.
    const int32_t l = two_point_rule(x0, ae_log2_at(log2_table, r0), x1, ae_log2_at(log2_table, r1), x);
    const float stops = static_cast<float>(l) / 1000.0f;
    return ae_trunc_u32(exp2(static_cast<double>(stops)));
}

int32_t int_sqrt(int32_t a) {
    if (a < 0) return -1;
    int64_t lo = 0;
    int64_t hi = a;
    while (lo <= hi) {
        const int64_t m = lo + (hi - lo) / 2;
        const int64_t sq = m * m;
        if (sq == a) return static_cast<int32_t>(m);
        if (sq > a) {
            hi = m - 1;
        } else {
            lo = m + 1;
            // Stops as soon as the next square is too large: for a = 10, m goes 5, 2, 3, and 16 >
            // 10 returns 3.
            if ((m + 1) * (m + 1) > a) return static_cast<int32_t>(m);
        }
    }
    return static_cast<int32_t>(hi);
}

int32_t binary_search_int(const int32_t* sorted, int32_t lo, int32_t hi, int32_t key) {
    while (lo <= hi) {
        const int32_t mid = static_cast<int32_t>((static_cast<int64_t>(lo) + hi) >> 1);
        // Among equal keys the first probe to hit wins, not the lowest index: three equal entries
        // searched over 0..2 return 1.
        if (sorted[mid] == key) return mid;
        if (sorted[mid] < key) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return -1;
}

// int32 and uint32 may alias each other, so the signed members sort their array in place as words.
void shell_sort_int_desc(int32_t count, int32_t* values) {
    shell_sort_words(count, reinterpret_cast<uint32_t*>(values), true, true);
}
void shell_sort_uint_desc(int32_t count, uint32_t* values) { shell_sort_words(count, values, false, true); }
void shell_sort_int_asc(int32_t count, int32_t* values) {
    shell_sort_words(count, reinterpret_cast<uint32_t*>(values), true, false);
}
void shell_sort_uint_asc(int32_t count, uint32_t* values) { shell_sort_words(count, values, false, false); }

void clear_idx_range(int32_t* values, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) values[i] = 0;
}

void scale_idx_range(int32_t ratio, int32_t* values, int32_t from, int32_t to) {
    // Truncation treats the signs differently: at ratio 512 a 3 becomes 2 but a -3 becomes -1.
    for (int32_t i = from; i < to; ++i) values[i] = ae_add32(ae_mul32(values[i], ratio), 512) / 1024;
}

void get_gamma22_value(uint32_t* value, uint32_t maximum) {
    // A negative value wraps to a huge unsigned number here, which is how it ends up at 4095.
    const uint64_t scaled = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(*value)) * 4095);
    const uint64_t index = maximum == 0 ? 0 : scaled / maximum;
    *value = index > 4094 ? 4095u : static_cast<uint32_t>(ae_gamma22_lut[index]);
}

int32_t exp2_gain_q10(int32_t num, int32_t den) {
    const double e = static_cast<double>(num) / (den < 1 ? 1 : den);
    // The offset adds about 0.49 after scaling, so floor nearly rounds to nearest: a quarter stop
    // is 1217.75 and gives 1218.
    const double g = floor((pow(2.0, e) + 0.00048) * 1024.0);
    return g >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(g);
}
