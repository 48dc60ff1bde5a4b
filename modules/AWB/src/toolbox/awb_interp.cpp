// Clamped interpolation, table lookups and temporal smoothing steps.
#include "toolbox/awb_toolbox.h"
#include "toolbox/awb_wrap.h"

using namespace awb_wrap;

// Equal ends return y0 before the division, so a zero-width interval is allowed; the lookups below
// rely on this outside their tables. For x = 25 in 0..100 and values 10..50 the result is 10 +
// 1000 / 100 = 20.
int32_t awb_interp_clamped(int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    const int32_t xc = awb_clamp(x, x0, x1);
    if (x1 == x0 || y1 == y0 || xc == x0) return y0;
    if (xc == x1) return y1;
    return wadd(y0, awb_div_round(wmul(wsub(xc, x0), wsub(y1, y0)), wsub(x1, x0)));
}

void awb_interp_pair_clamped(awb_pair* out, int32_t x, int32_t x0, int32_t x1, awb_pair p0, awb_pair p1) {
    out->v0 = awb_interp_clamped(x, x0, x1, p0.v0, p1.v0);
    out->v1 = awb_interp_clamped(x, x0, x1, p0.v1, p1.v1);
}

void awb_interp_gain_clamped(awb_gain_triple* out, int32_t x, int32_t x0, int32_t x1, awb_gain_triple g0,
                             awb_gain_triple g1) {
    out->r = awb_interp_clamped(x, x0, x1, g0.r, g1.r);
    out->g = awb_interp_clamped(x, x0, x1, g0.g, g1.g);
    out->b = awb_interp_clamped(x, x0, x1, g0.b, g1.b);
}

int32_t awb_interp_knots(int32_t v, int32_t x0, int32_t x1, int32_t x2, int32_t y0, int32_t y1, int32_t y2) {
    if (v <= x0) return y0;
    if (v <= x1) return awb_interp_clamped(v, x0, x1, y0, y1);
    if (v > x2) return y2;
    return awb_interp_clamped(v, x1, x2, y1, y2);
}

// Here n counts the entries, and xs must ascend. Values outside the table take the first or last
// entry.
int32_t awb_lookup_table(int32_t x, const int32_t* xs, const int32_t* ys, int32_t n) {
    if (n < 1) return 0;
    if (x < xs[0]) return ys[0];
    if (x >= xs[n - 1]) return ys[n - 1];
    int32_t i = 1;
    while (xs[i] <= x) ++i;  // ends before n - 1: xs[n - 1] > x
    return awb_interp_clamped(x, xs[i - 1], xs[i], ys[i - 1], ys[i]);
}

// Unlike in awb_lookup_table, n is the last index, so xs holds n + 1 entries. Outside the table lo
// and hi name the same entry, which makes a following interpolation flat.
int32_t awb_find_interval(int32_t v, int32_t* lo, int32_t* hi, const int32_t* xs, int32_t n) {
    if (n < 0) n = 0;
    if (v < xs[0]) {
        *lo = *hi = 0;
    } else if (v >= xs[n]) {
        *lo = *hi = n;
    } else {
        int32_t h = 1;
        while (h < n && xs[h] <= v) ++h;
        *hi = awb_clamp(h, 0, n);
        *lo = awb_clamp(h - 1, 0, n);
    }
    return 0;
}

int32_t awb_lookup_knot_table(int32_t v, const int32_t* xs, const int32_t* ys, int32_t n) {
    int32_t lo = 0;
    int32_t hi = 0;
    awb_find_interval(v, &lo, &hi, xs, n);
    return awb_interp_clamped(v, xs[lo], xs[hi], ys[lo], ys[hi]);
}

// For v = 1250, step 500 and n = 20 the indices are 2 and 3; for 12000 both are held at 20. A zero
// step returns -1 and leaves lo and hi unwritten.
int32_t awb_get_interp_index(int32_t v, int32_t* lo, int32_t* hi, int32_t n, int32_t step) {
    if (step == 0) return -1;
    const int32_t i = wdiv(v, step);
    *lo = awb_clamp(i, 0, n);
    *hi = awb_clamp(wadd(i, 1), 0, n);
    return 0;
}

int32_t awb_lookup_uniform_table(int32_t v, const int32_t* ys, int32_t n, int32_t step) {
    int32_t lo = 0;
    int32_t hi = 0;
    if (awb_get_interp_index(v, &lo, &hi, n, step) != 0) return 0;
    // The knots are not stored but are multiples of step, so ys needs n + 1 entries for 0 to n *
    // step.
    return awb_interp_clamped(v, wmul(lo, step), wmul(hi, step), ys[lo], ys[hi]);
}

int32_t awb_smooth_step(int32_t v, int32_t step, int32_t x0, int32_t x1, int32_t a, int32_t b) {
    // True when interpolation would move a by less than step. With a = 100, b = 110, v = 10 in
    // 0..100 and step 2, the difference 10 is below 20, so the result is 102 rather than the
    // interpolated 101.
    if (v != 0 && wabs(wsub(a, b)) < awb_div_round(wmul(wsub(x1, x0), step), v)) {
        // Within one step of the goal the value lands on it, so it cannot overshoot and swing
        // around b.
        if (wabs(wsub(b, a)) <= step) return b;
        return b > a ? wadd(a, step) : wsub(a, step);
    }
    return awb_interp_clamped(v, x0, x1, a, b);
}

double awb_interp_double(double x, double x0, double y0, double x1, double y1) {
    // Equal abscissas give 0.0, not y0 as in the integer version, and x is not clamped, so values
    // beyond the ends are extrapolated.
    if (x1 == x0) return 0.0;
    return y0 + (y1 - y0) / (x1 - x0) * (x - x0);
}

// The speed is a percentage of the way to the target: 0 or less keeps prev, 100 or more reaches
// target.
awb_gain_triple awb_gain_approach(awb_gain_triple prev, awb_gain_triple target, int32_t speed, bool min_step) {
    awb_gain_triple out;
    awb_interp_gain_clamped(&out, speed, 0, 100, prev, target);
    if (min_step) {
        int32_t* o[3] = {&out.r, &out.g, &out.b};
        const int32_t p[3] = {prev.r, prev.g, prev.b};
        const int32_t t[3] = {target.r, target.g, target.b};
        for (int i = 0; i < 3; ++i) {
            // Rounding can stall a slow approach: from 512 to 515 at speed 10 the move of 0.3
            // rounds to 0. The forced unit step makes such a channel still arrive, and it applies
            // at speed 0 too.
            if (*o[i] == p[i] && t[i] != p[i]) *o[i] += t[i] > p[i] ? 1 : -1;
        }
    }
    return out;
}
