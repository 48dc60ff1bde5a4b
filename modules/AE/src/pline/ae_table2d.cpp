/*
 * Reads a two-dimensional table as two passes of one-dimensional interpolation, with a stack array
 * carrying one intermediate result per column or row into the second pass.
 */
#include "ae_table2d.h"

#include "ae_math.h"

namespace {

// Both counts index fixed stack arrays, so they are clamped before any loop runs.
uint32_t points(int32_t n) { return static_cast<uint32_t>(ae_points_in(n, AE_TABLE2D_MAX_POINTS)); }

}  // namespace

int32_t ae_table2d_cols_first(const ae_table2d* t, int32_t bv, int32_t x) {
    const uint32_t nb = points(t->bv_points);
    const uint32_t nc = points(t->x_points);
    int32_t column[AE_TABLE2D_MAX_POINTS];
    int32_t at_bv[AE_TABLE2D_MAX_POINTS];
    for (uint32_t c = 0; c < nc; ++c) {
        // A column's values lie stride apart, so they are gathered into a contiguous array first;
        // rows need no copy.
        for (uint32_t r = 0; r < nb; ++r) column[r] = t->values[r * t->stride + c];
        at_bv[c] = interpo_multi_seg_lin(t->bv_axis, column, bv, nb);
    }
    return interpo_multi_seg_lin(t->x_axis, at_bv, x, nc);
}

int32_t ae_table2d_rows_first(const ae_table2d* t, int32_t bv, int32_t x) {
    const uint32_t nb = points(t->bv_points);
    const uint32_t nc = points(t->x_points);
    int32_t at_x[AE_TABLE2D_MAX_POINTS];
    for (uint32_t r = 0; r < nb; ++r) at_x[r] = interpo_multi_seg_lin(t->x_axis, t->values + r * t->stride, x, nc);
    return interpo_multi_seg_lin(t->bv_axis, at_x, bv, nb);
}
