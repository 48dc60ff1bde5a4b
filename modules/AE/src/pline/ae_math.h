// Stateless fixed-point helpers that every exposure step shares: table lookup with piecewise-
// linear interpolation, two-point interpolation (linear and linear in log2), sorts, integer square
// root, binary search, clearing and scaling index ranges, and the gamma-2.2 lookup. Callers rely
// on the exact rounding, clamping and edge results, so each is stated where it is declared.
#pragma once

#include <stdint.h>

// The value of a table at x. x points (signed, meant ascending) and y values are n parallel
// entries. n = 0 gives 0; x at or beyond an end point gives that end's value; otherwise the pair
// (x[j-1], x[j]) around x, j the first index from 1 with x[j] > x: y[j-1] when x[j-1] = x (the
// last of several equal points), else the two-point rule between them. A table whose points are
// not ascending is searched by the same rules and never yields 0 on that account.
int32_t interpo_multi_seg_lin(const int32_t* x_points, const int32_t* y_values, int32_t x, uint32_t n);

// The value at x on the segment (x0, y0)-(x1, y1): 0 when x1 < x0; y1 when x >= x1; y0 when
// x <= x0; else the two-point rule.
//
// Two-point rule, in 32-bit two's-complement arithmetic, dx = x1 - x0, t = x - x0, dy = y1 - y0:
// when y0 and y1 both lie in 0..31 read as unsigned, 8 extra fraction bits are kept:
// ((t*dy*256 + dx/2) / dx + y0*256 + 128) >> 8; otherwise y0 + (t*dy + dx/2) / dx. The half
// divisor is added before the truncating division whatever the sign, and >> is arithmetic.
int32_t interpo_one_seg_lin(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t x);

// The value at x between two linear values r0 and r1 (thousandths, 1..65,535), interpolated
// geometrically: the two-point rule on their log2 values from the table (thousandths of a stop),
// then 2^(L / 1000) truncated. r0 or r1 below 1 gives 0 (logged under log-mask bit 0x1000);
// x1 < x0 gives 0; x at or beyond an end gives that end's value.
uint32_t interpo_one_seg_lin2log(int32_t x0, int32_t x1, int32_t r0, int32_t r1, int32_t x,
                                 const int32_t* log2_table);

// floor((2^(num / den) + 0.00048) x 1024) in double precision: an exposure difference of num / den
// stops as a gain, 1024 = 1x. den below 1 counts as 1; the result is held to 0..INT32_MAX.
int32_t exp2_gain_q10(int32_t num, int32_t den);

// The largest m with m*m <= a for a in 0..INT32_MAX; -1 for a negative a.
int32_t int_sqrt(int32_t a);

// An index in lo..hi (inclusive) of an ascending array holding key, or -1.
int32_t binary_search_int(const int32_t* sorted, int32_t lo, int32_t hi, int32_t key);

// In-place shell sorts (gaps count/2, count/4, .., 1; equal values are never swapped); a count
// below 2 leaves the array alone.
void shell_sort_int_desc(int32_t count, int32_t* values);
void shell_sort_uint_desc(int32_t count, uint32_t* values);
void shell_sort_int_asc(int32_t count, int32_t* values);
void shell_sort_uint_asc(int32_t count, uint32_t* values);

// Elements from..to-1 become 0; nothing when from >= to.
void clear_idx_range(int32_t* values, int32_t from, int32_t to);

// Elements from..to-1 become (v * ratio + 512) / 1024 (ratio 1024 = x1; 32-bit product, truncating
// division); nothing when from >= to.
void scale_idx_range(int32_t ratio, int32_t* values, int32_t from, int32_t to);

// The value (read as signed, with its full-scale maximum, e.g. 4095 for 12-bit luminance) becomes
// its gamma-2.2 value on 0..4095: index = value * 4095 / maximum (unsigned 64-bit; maximum 0 gives
// index 0), an index above 4094 gives 4095 (so does a negative value).
void get_gamma22_value(uint32_t* value, uint32_t maximum);
