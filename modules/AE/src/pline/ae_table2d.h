// Two-dimensional tuning tables: rows by BV (row-major, `stride` values from one row to the next),
// one column per point of a second axis (a dynamic range, an over-exposure ratio ...). Two orders of
// interpolation are in use, and with integer rounding they give different values, so each table is
// read in the order its tuning was made for.
#pragma once

#include <stdint.h>

#define AE_TABLE2D_MAX_POINTS 16  // points an axis may have

struct ae_table2d {
    const int32_t* bv_axis;
    int32_t bv_points;   // rows in use; held to 0..AE_TABLE2D_MAX_POINTS
    const int32_t* x_axis;
    int32_t x_points;    // columns in use; held likewise
    const int32_t* values;
    uint32_t stride;     // values per row as stored
};

// Columns over BV first: each column interpolated over the BV axis at bv, then those results over
// the second axis at x (interpo_multi_seg_lin both times).
int32_t ae_table2d_cols_first(const ae_table2d* t, int32_t bv, int32_t x);

// BV rows over the second axis first: each row interpolated over the second axis at x, then those
// results over the BV axis at bv.
int32_t ae_table2d_rows_first(const ae_table2d* t, int32_t bv, int32_t x);

// A tuning count held to 0..max (a negative or oversized count never walks past the axis).
inline int32_t ae_points_in(int32_t n, int32_t max) { return n < 0 ? 0 : n > max ? max : n; }
