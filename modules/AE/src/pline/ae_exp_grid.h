// The exposure grid of a sensor and the flicker period: exposures are exp_min plus whole exposure
// lines (exp_unit ns each), and under flicker whole half-cycles of the mains (the flicker period).
// Every alignment rule of the exposure table and its lookups is built from these pieces.
#pragma once

#include <stdint.h>

// A rounding of a real quotient to a whole number: ceil, floor or round (halves away from zero).
typedef double (*ae_round_fn)(double);

// The flicker period in ns, 1e9 / (2 x flicker Hz) by integer division (10,000,000 at 50 Hz,
// 8,333,333 at 60 Hz); 0 without flicker.
uint32_t ae_flicker_period_ns(uint32_t flicker_hz);

// base + unit x R((value - base) / unit), the quotient taken as a real; may lie below base (callers
// keep their results at least base). A unit of 0 from the host counts as 1 ns: no grid.
int64_t ae_exp_grid(double value, uint64_t base, uint32_t unit, ae_round_fn round_fn);

// The whole number of flicker periods for value / period = q: up when the fraction of q is above
// 0.95, down when it is below 0.05, else `middle` (the rule of the caller). A zero period gives q.
double ae_whole_periods(double value, uint32_t period, ae_round_fn middle);

// The exposure E on the grid above base with R and, when a flicker period is given and that
// exceeds one period, on whole periods of E (middle rule R) realigned with R; at least base.
uint64_t ae_round_exp_to_flicker(uint64_t exp_ns, uint32_t period, ae_round_fn round_fn, uint32_t exp_unit,
                                 uint64_t base);
