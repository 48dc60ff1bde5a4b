// Face preference: bends the frame's gain so that skin looks as tuned. The face colour becomes a
// hue and a saturation; the scene (colour temperature, light level, strobe, gender) chooses a
// target; two gain ratios that move the face onto the target hue, one adding and one reducing
// saturation, are found from a quadratic, restricted, mixed by an over-saturation probability and
// blended into the gain by a confidence. Without faces the last correction fades.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "assists/face/face_internal.h"
#include "toolbox/awb_toolbox.h"

namespace {

// A gain of 1.0, also used in place of a zero green gain or an unset table entry.
constexpr int32_t kUnit = 512;
// Upper end of the LV scale. The 19-entry tables with a step of 10 span the same 0 to 180.
constexpr int32_t kLvMax = 180;
// The last good pair is held for the first four failing frames in a row; from the fifth on it
// fades.
constexpr int32_t kNoSolutionLimit = 5;

int32_t saturate(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v)); }
int32_t div_round(int64_t a, int64_t b) { return saturate(awb_div_round_long(a, b)); }
// INT64_MIN has no positive counterpart, so it maps to INT64_MAX instead of overflowing on
// negation.
int64_t abs64(int64_t v) { return v < 0 ? (v == INT64_MIN ? INT64_MAX : -v) : v; }
// Products and sums of face ratios, gains and hue ratios from hostile input may leave 64 bits:
// they saturate (ordinary values are far inside).
int64_t mul(int64_t a, int64_t b) {
    int64_t r;
    // A product that overflows has no zero operand, so the two signs alone tell which limit to
    // return.
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return r;
}
int64_t add(int64_t a, int64_t b) {
    int64_t r;
    // A sum overflows only when both operands have the same sign, so the sign of a gives the
    // direction.
    if (__builtin_add_overflow(a, b, &r)) return a < 0 ? INT64_MIN : INT64_MAX;
    return r;
}
int64_t sub(int64_t a, int64_t b) {
    int64_t r;
    // A difference overflows only when the signs differ, and the true result then has the sign of
    // a.
    if (__builtin_sub_overflow(a, b, &r)) return a < 0 ? INT64_MIN : INT64_MAX;
    return r;
}

fpref_tuning tuning(const face_ast_data* ctx) {
    fpref_tuning t;
    // Copies the raw tuning bytes into a typed struct, so pref_tuning must hold at least sizeof t
    // bytes laid out as fpref_tuning.
    std::memcpy(&t, ctx->param.pref.pref_tuning, sizeof t);
    return t;
}

// The four numbers are the two x knots followed by the two y values.
int32_t curve(int32_t x, const int32_t c[4]) { return awb_interp_clamped(x, c[0], c[1], c[2], c[3]); }
// Outputs are held to 0 to 100, since oversat_step uses them as the share of a mix and 100 minus
// that share must not go negative.
int32_t curve_pct(int32_t x, const int32_t c[4]) {
    return awb_interp_clamped(x, c[0], c[1], awb_clamp(c[2], 0, 100), awb_clamp(c[3], 0, 100));
}

int32_t lv_of(const face_ast_data* ctx) { return ctx->input.word[3]; }
bool smooth_on(const face_ast_data* ctx) { return ctx->input.word[0] != 0; }
bool strobe_fired(const face_ast_data* ctx) { return ctx->input.word[1] == 1; }
int32_t first_light(const face_ast_data* ctx) { return awb_clamp(ctx->first_light, 0, 1); }

// One step toward `to`, or none when already there.
int32_t step_toward(int32_t from, int32_t to) { return from < to ? from + 1 : (from > to ? from - 1 : from); }
// Smoothed values move by exactly one per frame from a non-zero previous value.
int32_t creep(const face_ast_data* ctx, int32_t prev, int32_t now) {
    // Zero stands for no history. A value of 40 heading for 70 goes to 41 and needs 30 frames,
    // while one that has crept down to 0 jumps straight to its next target.
    return smooth_on(ctx) && prev != 0 ? step_toward(prev, now) : now;
}

int32_t hue_of(int32_t rg, int32_t bg) {
    int32_t h = 0, s = 0;
    awb_gain_to_hue_saturation(rg, 1000, bg, &h, &s);
    return h;
}
int32_t sat_of(int32_t rg, int32_t bg) {
    int32_t h = 0, s = 0;
    awb_gain_to_hue_saturation(rg, 1000, bg, &h, &s);
    return s;
}

// The scene's layout values, clamped: each X knot not above the one before, Y_D not above Y_U.
struct layout {
    int32_t lv_low, lv_high, hm_xr, hm_xl, ml_xr, ml_xl, y_u, y_d;
    // No layout is tuned: combine then ignores the knots and takes the weighted mean.
    bool zero;
};
layout scene_layout(const fpref_tuning& t) {
    layout l;
    // Judged on the raw tuning, before clamping, so a negative LV limit that clamps to 0 still
    // counts as a tuned layout.
    l.zero = t.lv_low == 0 && t.lv_high == 0 && t.hm_xr == 0 && t.hm_xl == 0 && t.ml_xr == 0 && t.ml_xl == 0 &&
             t.y_u == 0 && t.y_d == 0;
    l.lv_low = awb_clamp(t.lv_low, 0, kLvMax);
    l.lv_high = awb_clamp(t.lv_high, 0, kLvMax);
    l.hm_xr = t.hm_xr;
    // Each knot is capped by the one already capped before it, so these lines have to stay in this
    // order. With hm_xr = 100 and hm_xl = 120, hm_xl becomes 100 and ml_xr can then be 100 at
    // most.
    l.hm_xl = t.hm_xl < l.hm_xr ? t.hm_xl : l.hm_xr;
    l.ml_xr = t.ml_xr < l.hm_xl ? t.ml_xr : l.hm_xl;
    l.ml_xl = t.ml_xl < l.ml_xr ? t.ml_xl : l.ml_xr;
    l.y_u = t.y_u;
    l.y_d = t.y_d < t.y_u ? t.y_d : t.y_u;
    return l;
}

// Per-light values combined for the scene: the probability-weighted mean when no layout is
// tuned, else by the face's place between the colour-temperature knots and by LV.
int32_t combine(const face_ast_data* ctx, const layout& l, const int32_t v[FACE_LIGHTS], const int32_t p[FACE_LIGHTS]) {
    // This branch uses the light probabilities and the other one does not: there only the position
    // of result.xy and the LV count, and light 0 takes no part.
    if (l.zero) {
        int64_t sum = 0, weight = 0;
        for (int32_t i = first_light(ctx); i < FACE_LIGHTS; ++i) {
            sum += static_cast<int64_t>(v[i]) * p[i];
            weight += p[i];
        }
        return div_round(sum, weight);
    }
    const int32_t x = ctx->result.xy[0], y = ctx->result.xy[1];
    // Each band mixes two lights by y, the first belonging to y_u and the second to y_d. Light 6
    // is kept out because the LV step at the end brings it in.
    const int32_t low = awb_interp_clamped(y, l.y_u, l.y_d, v[1], v[2]);
    const int32_t mid = awb_interp_clamped(y, l.y_u, l.y_d, v[3], v[4]);
    const int32_t high = awb_interp_clamped(y, l.y_u, l.y_d, v[5], v[7]);
    // Between ml_xr and hm_xl the middle band holds alone. Right of that it blends into the high
    // band up to hm_xr, left of it into the low band down to ml_xl.
    int32_t by_ct = mid;
    if (x > l.hm_xl) {
        by_ct = awb_interp_clamped(x, l.hm_xr, l.hm_xl, high, mid);
    } else if (x < l.ml_xr) {
        by_ct = awb_interp_clamped(x, l.ml_xr, l.ml_xl, mid, low);
    }
    // At lv_high and above, light 6 decides alone whatever the colour temperature; at lv_low and
    // below it has no say.
    return awb_interp_clamped(lv_of(ctx), l.lv_low, l.lv_high, by_ct, v[6]);
}

// Inner value between the bounds, falling to the outer value over the ramp on either side.
int32_t trapezoid(int32_t v, const int32_t tr[5], int32_t scale) {
    // tr holds lower bound, upper bound, ramp width, outer value and inner value; scale applies to
    // the first three. With {100, 200, 50, 0, 100} and scale 1, inputs of 75, 150 and 225 give 50,
    // 100 and 50.
    const int64_t lower = static_cast<int64_t>(tr[0] < 0 ? 0 : tr[0]) * scale;
    const int64_t upper = static_cast<int64_t>(tr[1] < 0 ? 0 : tr[1]) * scale;
    const int64_t ramp = static_cast<int64_t>(tr[2] < 0 ? 0 : tr[2]) * scale;
    const int32_t outer = awb_clamp(tr[3], 0, 100), inner = awb_clamp(tr[4], 0, 100);
    if (v < lower) {
        const int64_t start = lower - ramp > 0 ? lower - ramp : 0;
        return awb_interp_clamped(v, saturate(start), saturate(lower), outer, inner);
    }
    if (v > upper) return awb_interp_clamped(v, saturate(upper), saturate(upper + ramp), inner, outer);
    return inner;
}

// The restrict or the over-saturation value outside the convergence LV window returns to
// `base` over the window's tolerance.
int32_t lv_window(const face_ast_data* ctx, const fpref_tuning& t, int32_t base, int32_t value) {
    const int32_t lv = lv_of(ctx);
    const int32_t lo = awb_clamp(t.conv_lv[0], 0, kLvMax), hi = awb_clamp(t.conv_lv[1], 0, kLvMax);
    const int32_t tol = t.conv_lv[2];
    // With lo = 50 and a tolerance of 10, an LV of 45 lies halfway between base (at 40) and value
    // (at 50).
    if (lv < lo) return awb_interp_clamped(lv, awb_clamp(saturate(static_cast<int64_t>(lo) - tol), 0, kLvMax), lo, base, value);
    if (lv > hi) return awb_interp_clamped(lv, awb_clamp(saturate(static_cast<int64_t>(hi) + tol), 0, kLvMax), hi, base, value);
    return value;
}

// The saturation band over which a pale face gets its own treatment: at hi and above nothing
// changes, at lo and below the under-saturation values hold fully.
struct under_bounds {
    int32_t hi, lo;
};
under_bounds under_saturation(const fpref_tuning& t, bool sat_target, int32_t target_sat) {
    // With a saturation target the band must end below the target's tolerance, or a face already
    // on target would be treated as pale. A target of 20000 with a tolerance of 1000 caps hi at
    // 19000.
    const int32_t top = sat_target && target_sat > 0 ? awb_clamp(target_sat - t.sat_tol, 0, 100000) : 100000;
    under_bounds b;
    b.hi = awb_clamp(t.under_hi, 0, top);
    b.lo = awb_clamp(t.under_lo, 0, b.hi);
    return b;
}

// 1000 is a ratio of 1.0, so a unit pair means no correction.
void unit_pair(int32_t pair[2]) { pair[0] = pair[1] = 1000; }
bool is_unit(const int32_t pair[2]) { return pair[0] == 1000 && pair[1] == 1000; }

// The IIR of the face ratios and the target: a zero previous value takes the current one; a
// result equal to the previous value still moves by one.
int32_t iir(int32_t prev, int32_t now, int32_t k) {
    if (prev == 0) return now;
    // With no usable smoothing constant the value moves by one a frame instead of jumping, and the
    // division by k + 1 below never sees zero.
    if (k <= 0) return step_toward(prev, now);
    // One part new to k parts old: 1000 heading for 1090 with k = 8 gives 1010. Heading for 1003
    // it would round back to 1000 and stall, hence the single step to 1001.
    const int32_t v = div_round(static_cast<int64_t>(now) + static_cast<int64_t>(k) * prev, static_cast<int64_t>(k) + 1);
    return v == prev ? step_toward(prev, now) : v;
}

void set3(int32_t out[3], const int32_t in[3]) { std::memcpy(out, in, 3 * sizeof(int32_t)); }
// A zero channel marks a gain as unset or unusable.
bool any_zero(const int32_t g[3]) { return g[0] == 0 || g[1] == 0 || g[2] == 0; }

}  // namespace

// Gives R/G and B/G, times 1000, as the face looks after the gain and the unit gain. A raw R/G of
// 800 under gains R = 768 and G = 512 becomes 1200. rgb[1] is a divisor and must not be zero;
// fpref_predict_proc turns such frames away first.
void fpref_get_face_ratio(const int32_t rgb[3], const int32_t gain[3], int32_t out[2], const int32_t unit[3]) {
    const int32_t gg = gain[1] != 0 ? gain[1] : kUnit;
    const int32_t ug = unit[1] != 0 ? unit[1] : kUnit;
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t c = k == 0 ? 0 : 2;
        int64_t v = awb_div_round_long(static_cast<int64_t>(rgb[c]) * 1000, rgb[1]);
        v = awb_div_round_long(mul(v, gain[c]), gg);
        v = awb_div_round_long(mul(v, unit[c]), ug);
        out[k] = saturate(v);
    }
}

void fpref_smooth_gain(const int32_t from[3], const int32_t to[3], int32_t out[3], int32_t speed, int32_t step) {
    for (int32_t c = 0; c < 3; ++c) {
        // Speed is held to 1 to 100 and the step to at least 1, whatever the context holds; each
        // channel moves by itself.
        out[c] = awb_smooth_step(awb_clamp(speed, 1, 100), step > 1 ? step : 1, 0, 100, from[c], to[c]);
    }
}

void fpref_restrict_ratio(int32_t pair[2], int32_t r) {
    const int64_t dx = abs64(static_cast<int64_t>(pair[0]) - 1000), dy = abs64(static_cast<int64_t>(pair[1]) - 1000);
    // A pair already inside the box stays as it is. Past this test, with r not negative, the
    // larger deviation is above zero and can be divided by.
    if (dx <= r && dy <= r) return;
    // The larger deviation (RG on a tie) lands on the box; the other keeps the direction.
    const bool rg_leads = dx >= dy;
    const int64_t big = rg_leads ? dx : dy, small = rg_leads ? dy : dx;
    // Adding big / 2 rounds to nearest. For the pair (1300, 900) and r = 100, RG leads and lands
    // on 1100, while BG keeps a third of that deviation and lands on 967.
    const int64_t scaled = (static_cast<int64_t>(r) * small + big / 2) / big;
    int32_t& lead = rg_leads ? pair[0] : pair[1];
    int32_t& other = rg_leads ? pair[1] : pair[0];
    lead = lead >= 1000 ? 1000 + r : 1000 - r;
    other = saturate(other >= 1000 ? 1000 + scaled : 1000 - scaled);
}

// The fallback when the quadratic has no real root. It works only on the last good pair and leaves
// the result in s.ratio, which fpref_predict_proc applies as it would a solved one.
void fpref_no_solution(face_ast_data* ctx) {
    fpref_state& s = ctx->fps;
    // Capped at the limit so that a long run of failures cannot overflow the counter; oversat_step
    // sets it back to zero on success.
    s.no_solution = s.no_solution + 1 > kNoSolutionLimit ? kNoSolutionLimit : s.no_solution + 1;
    if (!(s.no_solution < kNoSolutionLimit && s.last[0] != 0 && s.last[1] != 0)) {
        // Back toward no correction by an eighth a frame.
        for (int32_t& v : s.last) {
            // A zero means no good pair was ever stored, so this entry starts from no correction.
            if (v == 0) {
                v = 1000;
                continue;
            }
            const int32_t moved = div_round(7LL * v + 1000, 8);
            // 1400 moves to 1350, but 1003 would round back to 1003, so the last few units are
            // taken one at a time.
            v = moved == v ? step_toward(v, 1000) : moved;
        }
    }
    s.ratio[0] = s.last[0];
    s.ratio[1] = s.last[1];
    FACE_LOG(ctx, "[FacePref][%s] Cannot find solution for Gain Ratio! NoSolutionFrmCnt:%d\n", "fpref_get_gain_ratio",
             s.no_solution);
}

// The quadratic that moves the face (x = R/G, y = B/G, x1000) onto the target hue while adding
// or reducing saturation. False when it has no real root (the ratio pair is then set from the
// last good pair).
bool fpref_get_gain_ratio(face_ast_data* ctx, const fpref_tuning& t, int32_t x, int32_t y) {
    fpref_state& s = ctx->fps;
    static const char kFn[] = "fpref_get_gain_ratio";
    // sx and sy hold what is taken out of x and y to bring them into the range the quadratic
    // needs; they are multiplied back into the pairs at the end.
    int64_t sx = 1000, sy = 1000;
    // After these two blocks x is at least 1050 and y at most 950, so b0 below is at least 100 and
    // its square can be a divisor. A face at x = 1000 is treated as 1050 with sx = 1050.
    if (x <= 1050) {
        if (x == 0) {
            FACE_LOG(ctx, "[FacePrefAWB][%s] Face Area RG is 0!!\n", kFn);
            x = 1;
        }
        sx = 1050000 / x;
        x = 1050;
    }
    if (y >= 950) {
        sy = 950000 / y;
        y = 950;
    }
    // cur_hue belongs to the face as passed in, so it can be reused only when neither ratio was
    // moved. The floor of 1 protects the divisions by h.
    int32_t h = sx == 1000 && sy == 1000 ? s.cur_hue : hue_of(x, y);
    if (h < 1) h = 1;
    const int32_t lo = awb_clamp(saturate(static_cast<int64_t>(s.target_hue) - t.hue_tol), 1000, 60000);
    const int32_t hi = awb_clamp(saturate(static_cast<int64_t>(s.target_hue) + t.hue_tol), lo, 60000);
    // The factor, times 1000, from the face's hue to the nearer edge of the target band, or 1000
    // inside it. With the lower edge at 19000 and a hue of 15200 it is 1250.
    int64_t sr = 1000;
    if (h <= lo) {
        sr = awb_div_round_long(static_cast<int64_t>(lo) * 1000, h);
    } else if (h >= hi) {
        sr = awb_div_round_long(static_cast<int64_t>(hi) * 1000, h);
    }
    const int64_t a0 = awb_div_round_long(mul(mul(x, static_cast<int64_t>(y) - 1000), sr), 1000000);
    const int64_t b0 = static_cast<int64_t>(x) - y;
    const int64_t c = awb_div_round_long(mul(add(mul(sr - x, 1000), mul(1000 - sr, y)), y), 1000000);
    // Three limits for the free factor tt, which scales a0 and b0. At h1 the discriminant reaches
    // zero; at h2 a root is exactly n = 1; at h3 a root gives tt * n = 1, where BG would stay
    // unchanged.
    const int64_t h1 = awb_div_round_long(mul(mul(a0, c), 4000), mul(b0, b0));
    const int64_t h2 = add(a0, b0) == 0 ? 1000 : awb_div_round_long(mul(-1000, c), add(a0, b0));
    const int64_t h3 = add(b0, c) == 0 ? 1000 : awb_div_round_long(mul(-1000, a0), add(b0, c));
    int64_t m = h1 > h2 ? h1 : h2;
    if (h3 > m) m = h3;
    // Picks a factor beyond the largest of the three limits, leaving a margin for rounding: 800
    // becomes 900, halfway to 1000, and 1200 becomes 1320, ten percent more.
    const int64_t tt = m < 1000 ? awb_div_round_long(add(m, 1000), 2) : awb_div_round_long(mul(m, 1100), 1000);
    const int64_t a = awb_div_round_long(mul(a0, tt), 1000), b = awb_div_round_long(mul(b0, tt), 1000);
    const int64_t d = sub(mul(b, b), mul(4, mul(a, c)));
    s.q_a = saturate(a);
    s.q_b = saturate(b);
    s.q_c = saturate(c);
    s.h1 = saturate(h1);
    s.h2 = saturate(h2);
    s.h3 = saturate(h3);
    FACE_LOG(ctx,
             "[FacePrefAWB][%s] x:%d y:%d HRatio:%d Ori_a:%d Ori_b:%d a:%d b:%d c:%d h1:%d h2:%d h3:%d Temp:%d\n", kFn,
             x, y, saturate(sr), saturate(a0), saturate(b0), s.q_a, s.q_b, s.q_c, s.h1, s.h2, s.h3, saturate(d));
    // Returning here leaves s.add, s.reduce and s.last from earlier frames, so the caller must
    // skip the steps that work on the pairs.
    if (d < 0) {
        fpref_no_solution(ctx);
        return false;
    }
    const int64_t r = awb_sqrt_int(saturate(d));
    // Both roots are scaled by 1000, so n = 1000 leaves RG unchanged apart from sx.
    const int64_t n1 = awb_div_round_long(sub(1000 * r, mul(1000, b)), mul(2, a));
    const int64_t n2 = awb_div_round_long(sub(mul(-1000, b), 1000 * r), mul(2, a));
    s.n1 = saturate(n1);
    s.n2 = saturate(n2);
    // Read before s.hctrl is overwritten below, as the smoothing starts from it.
    const int32_t prev_h = s.hctrl;
    int64_t th = tt;
    if (smooth_on(ctx) && prev_h != 0) {
        // One eighth new to seven eighths old: 1000 heading for 1080 gives 1010. The division
        // truncates, so a result equal to the previous value is pushed on by one. The roots still
        // come from the unsmoothed tt.
        th = add(tt, 7LL * prev_h) / 8;
        if (th == prev_h) th = step_toward(prev_h, saturate(tt));
    }
    s.hctrl = saturate(th);
    // Sorted by size because the sign of a decides which formula gives the larger root; the larger
    // one adds saturation and the smaller one reduces it.
    const int64_t na = n1 > n2 ? n1 : n2, nr = n1 < n2 ? n1 : n2;
    auto bg_of = [&](int64_t n) {
        // BG falls as RG rises: with th = 1250 and n = 1600, den is 2000 and BG is 500 before sy.
        // The floor of 1 keeps a zero or negative den out of the division.
        const int64_t den = awb_div_round_long(mul(th, n), 1000);
        return saturate(awb_div_round_long(sy * awb_div_round_long(1000000, den > 1 ? den : 1), 1000));
    };
    s.add[0] = saturate(awb_div_round_long(mul(sx, na), 1000));
    s.add[1] = bg_of(na);
    // Neither root is below 1, so nothing can reduce saturation; the unit pair tells oversat_step
    // so.
    if (nr >= 1000) {
        unit_pair(s.reduce);
        FACE_LOG(ctx, "[FacePref][%s] Cannot find n smaller than 1!\n", kFn);
    } else {
        s.reduce[0] = saturate(awb_div_round_long(mul(sx, nr), 1000));
        s.reduce[1] = bg_of(nr);
    }
    FACE_LOG(ctx,
             "[FacePref][%s] TempRootValue:%d n1:%d n2:%d HCtrl:%d CHCtrl:%d\n[FacePref] OriAddSatGainRatio RG:%d BG:%d "
             "OriReduceSatGainRatio RG:%d BG:%d\n",
             kFn, saturate(r), s.n1, s.n2, saturate(tt), s.hctrl, s.add[0], s.add[1], s.reduce[0], s.reduce[1]);
    return true;
}

namespace {

// Forgets the faces and the whole correction history. With the history at zero, the next corrected
// frame takes its values directly instead of smoothing from old ones. Of the state only the
// previous LV is carried over.
void fpref_reset(face_ast_data* ctx) {
    ctx->fd = face_fd_info{};
    std::memset(ctx->win, 0, sizeof(ctx->win));
    std::memset(ctx->stat_win, 0, sizeof(ctx->stat_win));
    std::memset(ctx->face_size, 0, sizeof(ctx->face_size));
    ctx->total_size = 0;
    ctx->face_count = 0;
    const int32_t lv = ctx->fps.prev_lv;
    ctx->fps = fpref_state{};
    ctx->fps.prev_lv = lv;
}

// The restrict of the frame, after the convergence, under-saturation and LV-window steps.
void restrict_step(face_ast_data* ctx, const fpref_tuning& t, bool sat_target, const under_bounds& ub) {
    // Works on the pairs just solved by fpref_get_gain_ratio and has to run before oversat_step,
    // which mixes the pairs as limited here.
    fpref_state& s = ctx->fps;
    int32_t tab[23];
    std::memcpy(tab, t.restrict_table, sizeof tab);
    // 23 entries at a step of 10, shifted by 40, cover LV -40 to 180; LV 0 reads entry 4.
    s.new_restrict = awb_lookup_uniform_table(saturate(static_cast<int64_t>(lv_of(ctx)) + 40), tab, 22, 10);
    int32_t r = awb_clamp(s.new_restrict, 0, 1000);
    // The table value before convergence, which lv_window returns to outside the convergence LV
    // range.
    const int32_t base = r;
    if (t.converge_enable == 1) {
        // Errors count only beyond their tolerance; zero or less means on target.
        const int64_t eh = abs64(static_cast<int64_t>(s.target_hue) - s.cur_hue) - t.hue_tol;
        const int64_t es = abs64(static_cast<int64_t>(s.target_sat) - s.cur_sat) - t.sat_tol;
        // The errors at which the restrict is used in full. With r = 200 and hue_scale = 100, dn
        // is 2000, and a hue error of 500 lets through a restrict of 50. The correction thus
        // shrinks as the face nears its target.
        const int64_t dn = static_cast<int64_t>(r) * t.hue_scale / 10, dp = static_cast<int64_t>(r) * t.sat_scale / 10;
        const int32_t by_hue = saturate(awb_div_round_long(r * (eh < dn ? eh : dn), dn));
        const int32_t by_sat = saturate(awb_div_round_long(r * (es < dp ? es : dp), dp));
        if (!sat_target || s.target_sat == 0) {
            r = eh > 0 ? by_hue : 0;
        } else if (eh <= 0 && es <= 0) {
            // On target in both respects: a restrict of 0 turns both pairs into unit pairs once
            // cur_restrict gets there.
            r = 0;
        } else if (es <= 0) {
            r = by_hue;
        } else if (eh <= 0) {
            r = by_sat;
        } else {
            // Compares the two errors relative to their full-scale values. With eh = 500 of dn =
            // 2000 and es = 900 of dp = 1800, 1800 is not below 900, so saturation, the worse of
            // the two, sets the restrict.
            r = awb_div_round_long(es * 1000, eh) >= awb_div_round_long(dp * 1000, dn) ? by_sat : by_hue;
        }
    }
    // From ub.hi down to ub.lo the restrict slides to the one tuned for under-saturated faces.
    r = awb_interp_clamped(s.cur_sat, ub.hi, ub.lo, r, awb_clamp(t.under_restrict, 0, 1000));
    s.restrict_v = lv_window(ctx, t, base, r);
    s.cur_restrict = creep(ctx, s.cur_restrict, s.restrict_v);
    fpref_restrict_ratio(s.add, s.cur_restrict);
    fpref_restrict_ratio(s.reduce, s.cur_restrict);
}

// How much of the Reduce pair the final ratio takes; the final pair becomes the last good one.
void oversat_step(face_ast_data* ctx, const fpref_tuning& t, const int32_t gain[3], const int32_t unit[3],
                  const int32_t p[FACE_LIGHTS], bool gender, const under_bounds& ub) {
    fpref_state& s = ctx->fps;
    const bool add_unit = is_unit(s.add), red_unit = is_unit(s.reduce);
    if (add_unit && red_unit) {
        // keep_sat is the percentage of the Reduce pair in the mix. A unit pair corrects nothing,
        // so the other pair gets the whole share, and with two unit pairs the split makes no
        // difference.
        s.keep_sat = 50;
    } else if (add_unit) {
        s.keep_sat = 0;
    } else if (red_unit) {
        s.keep_sat = 100;
    } else {
        // Finds the mix in which the RG and BG ratios are equal. For Add (1200, 900) and Reduce
        // (900, 1000), num is 300 and den is 400, giving 75; both ratios then come to 975.
        const int64_t num = static_cast<int64_t>(s.add[0]) - s.add[1];
        const int64_t den = num + s.reduce[1] - s.reduce[0];
        s.keep_sat = awb_clamp(saturate(num * 100 / (den > 1 ? den : 1)), 0, 100);
    }
    int32_t lv_c[4], hi_c[4], mid_c[4], low_c[4];
    std::memcpy(lv_c, t.oversat_lv, sizeof lv_c);
    std::memcpy(hi_c, t.oversat_hi, sizeof hi_c);
    std::memcpy(mid_c, t.oversat_mid, sizeof mid_c);
    std::memcpy(low_c, t.oversat_low, sizeof low_c);
    if (s.target_sat > 0) {
        // The saturation the face would have if the given pair were applied to the frame's gain.
        auto sat_under = [&](const int32_t pair[2]) {
            const int32_t g[3] = {div_round(static_cast<int64_t>(pair[0]) * gain[0], 1000), kUnit,
                                  div_round(static_cast<int64_t>(pair[1]) * gain[2], 1000)};
            int32_t ratio[2];
            fpref_get_face_ratio(ctx->result.avg_rgb, g, ratio, unit);
            return sat_of(ratio[0], ratio[1]);
        };
        const int32_t reduced = sat_under(s.reduce), added = sat_under(s.add);
        const int64_t up = static_cast<int64_t>(s.target_sat) + t.sat_tol, down = static_cast<int64_t>(s.target_sat) - t.sat_tol;
        // Too saturated: the share rises from keep_sat toward 100 as the excess nears the change
        // the Reduce pair can bring. With keep_sat = 40, an excess of 3000 and a possible change
        // of 6000 it is 70. The next branch mirrors this toward 0 for a pale face.
        if (s.cur_sat > up) {
            s.sat = awb_interp_clamped(saturate(s.cur_sat - up), 0, saturate(abs64(static_cast<int64_t>(s.cur_sat) - reduced)),
                                       s.keep_sat, 100);
        } else if (s.cur_sat < down) {
            s.sat = awb_interp_clamped(saturate(down - s.cur_sat), 0, saturate(abs64(static_cast<int64_t>(added) - s.cur_sat)),
                                       s.keep_sat, 0);
        } else {
            s.sat = s.keep_sat;
        }
        // Replaces the value each curve has at its first knot, so the curves start from the share
        // the target asks for.
        lv_c[2] = hi_c[2] = mid_c[2] = low_c[2] = s.sat;
    } else {
        s.sat = 0;
    }
    // Four separate votes: by LV, and by the summed probability of lights 5 to 7, 3 and 4, and 1
    // and 2. The strongest one wins below.
    s.ov_lv = curve_pct(lv_of(ctx), lv_c);
    s.ov_hi = curve_pct(saturate(static_cast<int64_t>(p[5]) + p[6] + p[7]), hi_c);
    s.ov_mid = curve_pct(saturate(static_cast<int64_t>(p[3]) + p[4]), mid_c);
    s.ov_low = curve_pct(saturate(static_cast<int64_t>(p[1]) + p[2]), low_c);
    int32_t f = s.sat;
    for (int32_t v : {s.ov_lv, s.ov_hi, s.ov_mid, s.ov_low}) f = v > f ? v : f;
    // 1000 leaves the share as it is; 1200 raises 50 to 60.
    if (gender && s.oversat_ratio != 0) f = awb_clamp(div_round(static_cast<int64_t>(f) * s.oversat_ratio, 1000), 0, 100);
    s.ov_gender = f;
    // At ub.lo and below the share is 0, so a pale face is not robbed of more saturation.
    s.ov_final = lv_window(ctx, t, f, awb_interp_clamped(s.cur_sat, ub.hi, ub.lo, f, 0));
    s.ov_cur = creep(ctx, s.ov_cur, s.ov_final);
    for (int32_t k = 0; k < 2; ++k) {
        // A share of 100 takes the Reduce pair alone and 0 the Add pair alone. The result is also
        // kept in s.last, from which fpref_no_solution works when a later frame cannot be solved.
        s.ratio[k] = div_round(static_cast<int64_t>(s.ov_cur) * s.reduce[k] + static_cast<int64_t>(100 - s.ov_cur) * s.add[k], 100);
        s.last[k] = s.ratio[k];
    }
    s.no_solution = 0;
}

int32_t lv_table_gain(const fpref_tuning& t, int32_t lv, int32_t c) {
    int32_t ys[19];
    // An entry of zero or less counts as untuned and becomes a gain of 1.0, so it cannot black out
    // a channel.
    for (int32_t k = 0; k < 19; ++k) ys[k] = t.lv_gain[k][c] > 0 ? t.lv_gain[k][c] : kUnit;
    return awb_lookup_uniform_table(lv, ys, 18, 10);
}

// The spatial gain of the frame's LV: the two tuned gains, normalised, G = 512.
void spatial_gain(const face_ast_data* ctx, const fpref_tuning& t, int32_t out[3]) {
    int32_t g[2][3];
    for (int32_t k = 0; k < 2; ++k) {
        for (int32_t c = 0; c < 3; ++c) g[k][c] = div_round(static_cast<int64_t>(t.spat_gain[k][c]) * kUnit, t.spat_norm[k][c]);
        // Divides R and B by G so that G becomes exactly 512: R = 768 with G = 1024 turns into
        // 384. Both gains then share one G and only R and B need interpolating.
        if (g[k][1] != kUnit) {
            g[k][0] = div_round(static_cast<int64_t>(g[k][0]) * kUnit, g[k][1]);
            g[k][2] = div_round(static_cast<int64_t>(g[k][2]) * kUnit, g[k][1]);
            g[k][1] = kUnit;
        }
    }
    const int32_t lv = lv_of(ctx);
    out[0] = awb_interp_clamped(lv, t.spat_lv[0], t.spat_lv[1], g[0][0], g[1][0]);
    out[1] = kUnit;
    out[2] = awb_interp_clamped(lv, t.spat_lv[0], t.spat_lv[1], g[0][2], g[1][2]);
}

// x is a percentage: 0 gives a and 100 gives b.
void interp_gain(int32_t out[3], int32_t x, const int32_t a[3], const int32_t b[3]) {
    awb_gain_triple r;
    awb_interp_gain_clamped(&r, x, 0, 100, {a[0], a[1], a[2]}, {b[0], b[1], b[2]});
    out[0] = r.r;
    out[1] = r.g;
    out[2] = r.b;
}

}  // namespace

// Runs on frames without a usable face and hands the gain back to the plain AWB gain step by step.
// tempo_prob is the weight the old correction still has; fpref_predict_proc sets it to 100 and it
// falls by ctx->reduce here.
void fpref_face_gone_proc(face_ast_data* ctx, const int32_t gain[3], int32_t out[3]) {
    static const char kFn[] = "fpref_face_gone_proc";
    const fpref_tuning t = tuning(ctx);
    fpref_state& s = ctx->fps;
    // Paths that reset or find a bad gain return this plain gain unchanged.
    set3(out, gain);
    const int32_t lv = lv_of(ctx);
    if (s.tempo_prob == 0) {
        fpref_reset(ctx);
    } else {
        // Differences of int32 gains reach 2^32, whose square would pass 64 bits: a difference
        // held to 2^30 squares past any int32 limit all the same.
        auto held = [](int64_t d) { return d > (int64_t{1} << 30) ? int64_t{1} << 30 : d < -(int64_t{1} << 30) ? -(int64_t{1} << 30) : d; };
        const int64_t dr = held(static_cast<int64_t>(s.prev_gain[0]) - gain[0]);
        const int64_t db = held(static_cast<int64_t>(s.prev_gain[2]) - gain[2]);
        const int64_t gain_limit = t.gain_change_limit > 0 ? t.gain_change_limit : 0;
        const int32_t lv_limit = t.scene_lv_limit > 0 ? t.scene_lv_limit : 0;
        // The left side is a squared distance over R and B, so the limit is squared too: changes
        // of 30 and 40 give 2500. prev_gain and prev_lv are not updated here, so drift adds up
        // from the last corrected frame. A changed scene drops the correction at once.
        if (dr * dr + db * db > gain_limit || abs64(static_cast<int64_t>(lv) - s.prev_lv) > lv_limit) {
            FACE_LOG(ctx,
                     "[FacePref][%s] Face Pref AWB Scene Change!\n[FacePref] LV Prev:%d Curr:%d Thr:%d\n[FacePref] Gain "
                     "Prev R:%d B:%d Curr R:%d B:%d Thr:%d\n",
                     kFn, s.prev_lv, lv, lv_limit, s.prev_gain[0], s.prev_gain[2], gain[0], gain[2],
                     saturate(gain_limit));
            fpref_reset(ctx);
        } else {
            // At 100 the fade has not begun yet, so the last output is frozen as the gain to fade
            // from.
            if (s.tempo_prob == 100) set3(s.last_pref, s.tempo);
            const int32_t reduce = ctx->reduce;
            if (s.tempo_prob > reduce) {
                // With other values of portrait_enable the weight stays where it is and the
                // correction does not fade.
                if (t.portrait_enable == 0 || t.portrait_enable == 1) s.tempo_prob -= reduce;
                if (any_zero(s.last_pref)) {
                    s.tempo_prob = 0;
                    FACE_LOG(ctx, "[FacePref][%s] PrevFacePrefGain Abnormal, one channel of gain is 0\n", kFn);
                } else {
                    int32_t target[3];
                    for (int32_t c = 0; c < 3; ++c) {
                        // With a weight of 75, a plain gain of 1000 and a frozen gain of 1200, the
                        // target is 1150; the 50 rounds to nearest.
                        target[c] = saturate((static_cast<int64_t>(100 - s.tempo_prob) * gain[c] +
                                              static_cast<int64_t>(s.tempo_prob) * s.last_pref[c] + 50) /
                                             100);
                    }
                    // Starts from the last output rather than from the frozen gain, so the output
                    // has no jump even when the plain gain moves during the fade.
                    fpref_smooth_gain(s.tempo, target, out, ctx->speed, ctx->step);
                    set3(s.tempo, out);
                }
            } else {
                fpref_reset(ctx);
            }
        }
    }
    FACE_LOG(ctx,
             "[FacePref][%s] Portrait En:%d Value:%d Exist:%d Prob:%d FrmDelay:%d FrmCnt:%d isDelay:%d\n[FacePref] "
             "TempoProb:%d OriAWBGain R:%d G:%d B:%d FacePrefTargetGain R:%d G:%d B:%d FinalAWBGain R:%d G:%d B:%d\n",
             kFn, t.portrait_enable, 0, 0, 0, 0, 0, 0, ctx->fps.tempo_prob, gain[0], gain[1], gain[2],
             ctx->fps.last_pref[0], ctx->fps.last_pref[1], ctx->fps.last_pref[2], out[0], out[1], out[2]);
}

// Order matters throughout: target and face are smoothed first, then the ratios are solved and
// mixed, then the confidence blends the preferred gain in, and the history for the next frame is
// written last.
void fpref_predict_proc(face_ast_data* ctx, const face_pref_input& in, int32_t (&out)[3]) {
    static const char kFn[] = "fpref_predict_proc";
    const int32_t* gain = in.gain;
    const int32_t* unit = in.unit;
    set3(out, gain);
    fpref_state& s = ctx->fps;
    const face_frame_result& res = ctx->result;
    // Without an active preference the correction fades if smoothing is on; otherwise the plain
    // gain set above stands.
    if (ctx->pref_active != 1) {
        if (smooth_on(ctx)) fpref_face_gone_proc(ctx, gain, out);
        return;
    }
    const fpref_tuning t = tuning(ctx);
    const layout l = scene_layout(t);
    // The face ratios divide by this G, so a zero is handled as if there were no face.
    if (res.avg_rgb[1] == 0) {
        if (smooth_on(ctx)) fpref_face_gone_proc(ctx, gain, out);
        FACE_LOG(ctx, "[FacePref][%s] Face Area G is 0, entering face gone process\n", kFn);
        return;
    }
    const int32_t lv = lv_of(ctx);
    // The index is checked before use; without a golden face the ratio is 0, and so is the size
    // ratio.
    const int32_t golden_ratio = res.golden >= 0 && res.golden < FACE_MAX ? ctx->stat[res.golden].eff_color_ratio : 0;
    const int32_t size_ratio = div_round(static_cast<int64_t>(res.max_size / 40) * golden_ratio, 1000);
    int32_t face[2];
    fpref_get_face_ratio(res.avg_rgb, gain, face, unit);
    int32_t p[FACE_LIGHTS] = {};
    // Light 0 stays at zero probability when first_light is 1, so the strobe blends below then
    // have no effect.
    for (int32_t i = first_light(ctx); i < FACE_LIGHTS; ++i) p[i] = in.p[i];

    // Gender.
    const bool gender = t.gender_enable == 1;
    if (gender) {
        const bool female = ctx->female_exist != 0;
        // Rises by 2 and falls by 1 a frame: 50 frames with a female face bring it from 0 to 100,
        // and 100 frames without one bring it back. Without smoothing it switches at once.
        s.female_prob = !smooth_on(ctx) ? (female ? 100 : 0) : awb_clamp(s.female_prob + (female ? 2 : -1), 0, 100);
        s.hue_ofs = awb_interp_clamped(s.female_prob, 0, 100, 0, t.female_hue);
        s.sat_ofs = awb_interp_clamped(s.female_prob, 0, 100, 0, t.female_sat);
        s.oversat_ratio = awb_interp_clamped(s.female_prob, 0, 100, 1000, t.female_oversat);
    }
    // The target of each light at the face's weighted G, then of the scene.
    const int32_t wg = res.avg_wei_rgb[1];
    // The knots are tuned at a sixteenth of the scale of the weighted G; the P4 bounds below are
    // scaled by 16 likewise.
    const int32_t g0 = saturate(static_cast<int64_t>(t.g_knot[0]) * 16), g1 = saturate(static_cast<int64_t>(t.g_knot[1]) * 16),
                  g2 = saturate(static_cast<int64_t>(t.g_knot[2]) * 16);
    int32_t hue_i[FACE_LIGHTS], sat_i[FACE_LIGHTS];
    // All lights are filled, even light 0 when it is skipped elsewhere, because combine and the
    // strobe blend read entries by fixed index.
    for (int32_t i = 0; i < FACE_LIGHTS; ++i) {
        hue_i[i] = wg < g1 ? awb_interp_clamped(wg, g0, g1, t.hue[i][0], t.hue[i][1])
                           : awb_interp_clamped(wg, g1, g2, t.hue[i][1], t.hue[i][2]);
        sat_i[i] = wg < g1 ? awb_interp_clamped(wg, g0, g1, t.sat[i][0], t.sat[i][1])
                           : awb_interp_clamped(wg, g1, g2, t.sat[i][1], t.sat[i][2]);
    }
    s.ref_hue = combine(ctx, l, hue_i, p);
    s.ref_sat = combine(ctx, l, sat_i, p);
    int32_t hue = s.ref_hue, sat = s.ref_sat;
    // A zero hue or saturation for light 0 means no strobe target; otherwise the target moves
    // toward it by light 0's probability.
    if (strobe_fired(ctx) && hue_i[0] != 0 && sat_i[0] != 0) {
        hue = awb_interp_clamped(p[0], 0, 100, hue, hue_i[0]);
        sat = awb_interp_clamped(p[0], 0, 100, sat, sat_i[0]);
    }
    const bool sat_target = t.sat_target_enable == 1;
    // Zero is the marker for no saturation target that the later steps test for.
    if (!sat_target) sat = 0;
    if (gender) {
        hue = awb_clamp(saturate(static_cast<int64_t>(hue) + s.hue_ofs), 1000, 60000);
        sat = awb_clamp(saturate(static_cast<int64_t>(sat) + s.sat_ofs), 1000, 100000);
    }
    // Smoothing of the target and the face.
    if (smooth_on(ctx)) {
        FACE_LOG(ctx, "[FacePref][%s] TempoOriFace RG:%d BG:%d; FaceTempoTarget Hue:%d Sat:%d\n", kFn, s.prev_rg,
                 s.prev_bg, s.prev_hue, s.prev_sat);
        // The smoothed value is both used now and kept as the start for the next frame.
        s.target_hue = s.prev_hue = iir(s.prev_hue, hue, t.smooth_k);
        s.target_sat = s.prev_sat = iir(s.prev_sat, sat, t.smooth_k);
        s.face_rg = s.prev_rg = iir(s.prev_rg, face[0], t.smooth_k);
        s.face_bg = s.prev_bg = iir(s.prev_bg, face[1], t.smooth_k);
    } else {
        // History is written without smoothing too, so switching it on later starts from this
        // frame's values.
        s.target_hue = s.prev_hue = hue;
        s.target_sat = s.prev_sat = sat;
        s.face_rg = s.prev_rg = face[0];
        s.face_bg = s.prev_bg = face[1];
    }
    // Taken from the smoothed face, and needed before the ratios are solved, since the solver and
    // both steps after it read cur_hue or cur_sat.
    awb_gain_to_hue_saturation(s.face_rg, 1000, s.face_bg, &s.cur_hue, &s.cur_sat);

    // The gain ratios.
    const under_bounds ub = under_saturation(t, sat_target, s.target_sat);
    // On failure s.ratio already holds the held or fading pair, so the code below needs no second
    // path.
    if (fpref_get_gain_ratio(ctx, t, s.face_rg, s.face_bg)) {
        restrict_step(ctx, t, sat_target, ub);
        oversat_step(ctx, t, gain, unit, p, gender, ub);
    }
    // The preferred gain and its confidence.
    const int32_t pref_raw[3] = {div_round(static_cast<int64_t>(s.ratio[0]) * gain[0], 1000), gain[1],
                                 div_round(static_cast<int64_t>(s.ratio[1]) * gain[2], 1000)};
    const int32_t lvg[3] = {lv_table_gain(t, lv, 0), lv_table_gain(t, lv, 1), lv_table_gain(t, lv, 2)};
    awb_gain_triple pg;
    awb_gain_multiply(&pg, {pref_raw[0], pref_raw[1], pref_raw[2]}, {lvg[0], lvg[1], lvg[2]});
    s.pref_gain[0] = pg.r;
    s.pref_gain[1] = pg.g;
    s.pref_gain[2] = pg.b;
    // A zero channel makes the preferred gain unusable; falling back to the plain gain makes the
    // confidence blend change nothing.
    if (any_zero(s.pref_gain)) {
        set3(s.pref_gain, gain);
        FACE_LOG(ctx, "[FacePref][%s] One channel of Face Pref Gain is 0\n", kFn);
    }
    // Confidence from the size of the face, creeping from frame to frame so that a face growing or
    // shrinking does not switch the correction abruptly.
    s.p0 = awb_clamp(curve(size_ratio, t.p0_curve), 0, 100);
    s.cur_p0 = creep(ctx, s.cur_p0, s.p0);
    int32_t p1_i[FACE_LIGHTS];
    for (int32_t i = 0; i < FACE_LIGHTS; ++i) {
        int32_t ys[19];
        for (int32_t k = 0; k < 19; ++k) ys[k] = t.p1[i][k];
        p1_i[i] = awb_lookup_uniform_table(lv, ys, 18, 10);
    }
    int32_t p1 = combine(ctx, l, p1_i, p);
    // With the strobe fired, light 0's own confidence takes over in proportion to its probability.
    if (strobe_fired(ctx)) p1 = awb_interp_clamped(p[0], 0, 100, p1, p1_i[0]);
    s.p1 = awb_clamp(p1, 0, 100);
    s.p2 = trapezoid(res.rg, t.p2, 1);
    s.p3 = trapezoid(res.bg, t.p3, 1);
    s.p4 = trapezoid(wg, t.p4, 16);
    // Multiplies five percentages, dividing twice to stay in percent: two factors of 50 and three
    // of 100 give 25. A single zero switches the correction off.
    s.p = saturate(static_cast<int64_t>(s.p1) * s.cur_p0 * s.p2 / 10000 * s.p3 * s.p4 / 10000);
    interp_gain(s.target_gain, s.p, gain, s.pref_gain);

    // The spatial pull where the face fills much of a frame with few neutral blocks.
    const int64_t blocks = static_cast<int64_t>(ctx->blocks_x) * ctx->blocks_y;
    const int64_t child = ctx->avoid_area_enable != 0 ? 0 : res.child_blocks;
    // Blocks covered by child faces are taken off unless the avoid area is on. With 1000 blocks, a
    // ratio of 20 and 50 child blocks, 150 remain, which is 15 percent.
    const int64_t neutral = static_cast<int64_t>(in.neutral_ratio) * blocks / 100 - child;
    // An empty grid gives 0 instead of a division by zero, and more child blocks than neutral ones
    // count as none.
    s.nb_ratio = blocks > 0 ? saturate((neutral > 0 ? neutral : 0) * 100 / blocks) : 0;
    s.sp_p0 = curve(size_ratio, t.spat_size);
    s.sp_p1 = curve(s.nb_ratio, t.spat_ratio);
    // Both conditions must hold: a zero from either the face size or the neutral share cancels the
    // pull.
    s.sp_prob = awb_clamp(saturate(static_cast<int64_t>(s.sp_p0) * s.sp_p1 / 100), 0, 100);
    spatial_gain(ctx, t, s.spat_gain);
    const int32_t before_spatial[3] = {s.target_gain[0], s.target_gain[1], s.target_gain[2]};
    if (s.sp_prob > 0) interp_gain(s.target_gain, s.sp_prob, before_spatial, s.spat_gain);

    // Output, smoothed from the last one.
    if (smooth_on(ctx) && !any_zero(s.tempo)) {
        fpref_smooth_gain(s.tempo, s.target_gain, out, ctx->speed, ctx->step);
    } else {
        set3(out, s.target_gain);
    }
    // Shows in the log how the face would look under the previous output, so it has to be computed
    // before tempo is overwritten below.
    const int32_t prev_hue = hue_of(div_round(static_cast<int64_t>(face[0]) * s.tempo[0], gain[0] != 0 ? gain[0] : kUnit),
                                    div_round(static_cast<int64_t>(face[1]) * s.tempo[2], gain[2] != 0 ? gain[2] : kUnit));
    const int32_t prev_sat = sat_of(div_round(static_cast<int64_t>(face[0]) * s.tempo[0], gain[0] != 0 ? gain[0] : kUnit),
                                    div_round(static_cast<int64_t>(face[1]) * s.tempo[2], gain[2] != 0 ? gain[2] : kUnit));
    set3(s.tempo, out);
    int32_t final_face[2];
    fpref_get_face_ratio(res.avg_rgb, out, final_face, unit);
    FACE_LOG(ctx,
             "[FacePref][%s] FaceSizeRatio:%d Scene LVLow:%d Hi:%d HM X_R:%d X_L:%d ML X_R:%d X_L:%d Y_U:%d Y_D:%d\n"
             "[FacePref] Gender En:%d FemaleExist:%d Prob:%d TargetOFS Hue:%d Sat:%d OversatRatio:%d FinalTargetOFS "
             "Hue:%d Sat:%d\n[FacePref] OriFace RG:%d BG:%d; CurrFace RG:%d BG:%d SatTargetEn:%d RefTarget Hue:%d "
             "Sat:%d FinalTarget Hue:%d Sat:%d\n[FacePref] OversatProb KeepSat:%d Sat:%d LV:%d HiCT:%d MidCT:%d "
             "LowCT:%d GenderFinalRatio:%d Final:%d CuroversatProb:%d\n[FacePref] TargetConvergeEn:%d UnderSatHi:%d "
             "Low:%d NewRestrict:%d LVLow:%d LVHi:%d LVTole:%d Restrict:%d CurrRestrict:%d\n[FacePref] "
             "AddSatGainRatio RG:%d BG:%d ReduceSatGainRatio RG:%d BG:%d GainRatio RG:%d BG:%d\n[FacePref] PrefGain "
             "R:%d G:%d B:%d FacePrefGain R:%d G:%d B:%d Face P0:%d Curp0:%d P1:%d P2:%d P3:%d P4:%d P:%d\n[FacePref] "
             "Spatial NeutralPBNum:%d P0:%d P1:%d Prob:%d PrevTargetGain R:%d G:%d B:%d\n",
             kFn, size_ratio, l.lv_low, l.lv_high, l.hm_xr, l.hm_xl, l.ml_xr, l.ml_xl, l.y_u, l.y_d, t.gender_enable,
             ctx->female_exist, s.female_prob, t.female_hue, t.female_sat, s.oversat_ratio, s.hue_ofs, s.sat_ofs,
             face[0], face[1], s.face_rg, s.face_bg, t.sat_target_enable, s.ref_hue, s.ref_sat, s.target_hue,
             s.target_sat, s.keep_sat, s.sat, s.ov_lv, s.ov_hi, s.ov_mid, s.ov_low, s.ov_gender, s.ov_final, s.ov_cur,
             t.converge_enable, ub.hi, ub.lo, s.new_restrict, t.conv_lv[0], t.conv_lv[1], t.conv_lv[2], s.restrict_v,
             s.cur_restrict, s.add[0], s.add[1], s.reduce[0], s.reduce[1], s.ratio[0], s.ratio[1], pref_raw[0],
             pref_raw[1], pref_raw[2], s.pref_gain[0], s.pref_gain[1], s.pref_gain[2], s.p0, s.cur_p0, s.p1, s.p2,
             s.p3, s.p4, s.p, s.nb_ratio, s.sp_p0, s.sp_p1, s.sp_prob, before_spatial[0], before_spatial[1],
             before_spatial[2]);
    FACE_LOG(ctx,
             "[FacePref][%s] OriAWBGain R:%d G:%d B:%d FacePrefTargetGain R:%d G:%d B:%d FinalAWBGain R:%d G:%d B:%d\n"
             "[FacePref] FinalFace RG:%d BG:%d CurrHue:%d Sat:%d TargetHue:%d Sat:%d TOLHue:%d Sat:%d FinalHue:%d "
             "Sat:%d PrevGainHue:%d Sat:%d\n",
             kFn, gain[0], gain[1], gain[2], s.target_gain[0], s.target_gain[1], s.target_gain[2], out[0], out[1],
             out[2], final_face[0], final_face[1], s.cur_hue, s.cur_sat, s.target_hue, s.target_sat, t.hue_tol,
             t.sat_tol, hue_of(final_face[0], final_face[1]), sat_of(final_face[0], final_face[1]), prev_hue, prev_sat);
    // The incoming gain is kept, not the corrected one, because fpref_face_gone_proc compares it
    // with later incoming gains to detect a scene change.
    set3(s.prev_gain, gain);
    s.prev_lv = lv;
    // Arms the fade: the first frame without a face then freezes tempo as the gain to fade from.
    s.tempo_prob = 100;
}
