/*
 * Aligns exposure times to the sensor's line grid and to whole flicker periods.
 * ae_round_exp_to_flicker joins the pieces: it grids the exposure, and if that exceeds one period,
 * it counts whole periods and grids their length again. The caller's rounding function is used at
 * each stage.
 */
#include "ae_exp_grid.h"

#include <math.h>

uint32_t ae_flicker_period_ns(uint32_t flicker_hz) {
    // 64-bit so that an absurd frequency cannot wrap the doubled value to a zero divisor.
    return flicker_hz == 0 ? 0 : static_cast<uint32_t>(1000000000ull / (2ull * flicker_hz));
}

int64_t ae_exp_grid(double value, uint64_t base, uint32_t unit, ae_round_fn round_fn) {
    const uint32_t u = unit == 0 ? 1 : unit;
    const double lines = round_fn((value - static_cast<double>(base)) / u);
    const double v = static_cast<double>(base) + static_cast<double>(u) * lines;
    // The real-valued v only screens out NaN and values an int64_t cannot hold; the result is
    // recomputed in integers, since a double loses single nanoseconds above 2^53.
    if (!(v == v)) return static_cast<int64_t>(base);
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(base) + static_cast<int64_t>(u) * static_cast<int64_t>(lines);
}

double ae_whole_periods(double value, uint32_t period, ae_round_fn middle) {
    if (period == 0) return value;
    const double q = value / period;
    const double f = fmod(value, period) / period;  // exact remainder, as (E mod P) / P
    // Near a whole count the caller's rule is bypassed: 2.97 periods give 3 even with floor, and
    // 2.03 give 2 even with ceil.
    if (f > 0.95) return ceil(q);
    if (f < 0.05) return floor(q);
    return middle(q);
}

uint64_t ae_round_exp_to_flicker(uint64_t exp_ns, uint32_t period, ae_round_fn round_fn, uint32_t exp_unit,
                                 uint64_t base) {
    if (exp_ns < base) return base;
    const double e = static_cast<double>(exp_ns);
    int64_t x = ae_exp_grid(e, base, exp_unit, round_fn);
    if (period != 0 && x > static_cast<int64_t>(period)) {
        // Whole periods seldom fall on the grid, hence the second alignment. With floor, base
        // 100,000, unit 9,500 and period 10,000,000, an exposure of 25,000,000 becomes two
        // periods, then 19,993,000.
        x = ae_exp_grid(ae_whole_periods(e, period, round_fn) * period, base, exp_unit, round_fn);
    }
    return x > static_cast<int64_t>(base) ? static_cast<uint64_t>(x) : base;
}
