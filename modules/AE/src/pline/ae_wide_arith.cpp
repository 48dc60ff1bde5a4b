/*
 * Computes the gain in double precision: ev 1000 gives 2048, -1000 gives 512.
 */
#include "ae_wide_arith.h"

#include <math.h>

#include "ae_fixed_point.h"

int32_t ae_exp2_x1024(int32_t ev) {
    return ae_trunc_i32(exp2(static_cast<double>(ev) / 1000.0) * 1024.0);
}
