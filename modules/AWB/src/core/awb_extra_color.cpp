// Extra colours in the block pass: which entries are active at the frame's LV, which cells match
// their boxes, the frame's weight of each entry smoothed over estimates, and the reduction a
// matched cell takes in the second cell pass.
#include <cstring>

#include "core/awb_aimap_hooks.h"
#include "core/awb_core_frame.h"
#include "core/awb_submodule_calls.h"
#include "toolbox/awb_wrap.h"

using awb_wrap::wadd;
using awb_wrap::wmul;
using awb_wrap::wsub;

namespace {

int32_t lv_weight(const awb_extra_color& e, int32_t lv) {
    const int32_t f = e.lv_fade;
    if (f < 1) return awb_interp_clamped(lv, e.lv_knot[0], e.lv_knot[1], e.lv_outside, e.lv_inside);
    // Knots and fade are tuning words: their sums wrap in 32 bits, as the rules' do.
    if (lv < e.lv_knot[0]) return awb_interp_clamped(lv, wsub(e.lv_knot[0], f), e.lv_knot[0], e.lv_outside, e.lv_inside);
    return awb_interp_clamped(lv, e.lv_knot[1], wadd(e.lv_knot[1], f), e.lv_inside, e.lv_outside);
}

// A box with a scene mask matches only a cell whose sun/sky scene type (-1 while the assist is
// off) is in the mask.
bool box_matches(const awb_ec_box& b, int32_t x, int32_t y, int32_t mean_g, int32_t sa_scene) {
    if (b.enable == 0) return false;
    if (x < b.x_lower || x > b.x_upper || y < b.y_lower || y > b.y_upper) return false;
    if (mean_g < b.lum_lower || mean_g > b.lum_upper) return false;
    if (b.scene_mask == 0) return true;
    return sa_scene >= 0 && sa_scene < 32 && (b.scene_mask & (1 << sa_scene)) != 0;
}

int32_t abs32(int32_t v) { return awb_wrap::wabs(v); }

// Tuning words held to a range whose products stay inside 64 bits.
int32_t bounded(int32_t v) { return awb_clamp(v, -(1 << 20), 1 << 20); }

// round(a x b / c), 0 for c = 0, held in 32 bits; the product may not fit 64 bits.
int32_t scaled_share(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return 0;
    const long double q = static_cast<long double>(a) * static_cast<long double>(b) / static_cast<long double>(c);
    if (q >= 2147483647.0L) return INT32_MAX;
    if (q <= -2147483648.0L) return INT32_MIN;
    return static_cast<int32_t>(q < 0 ? q - 0.5L : q + 0.5L);
}

// Neutral matches near their box centres keep the factor at 100.
int32_t centroid_factor(const awb_extra_color& e, awb_extra_color_stat& st) {
    int32_t c = 100;
    for (int32_t k = 0; k < 3; ++k) {
        const awb_ec_box& b = e.neutral[k];
        if (b.enable == 0 || st.box_count[k] < 1) continue;
        st.box_x[k] /= st.box_count[k];
        st.box_y[k] /= st.box_count[k];
        const int32_t dx = abs32(wsub(st.box_x[k], b.centre.x));
        const int32_t dy = abs32(wsub(st.box_y[k], b.centre.y));
        const int32_t sx = abs32(wsub(b.x_upper, b.centre.x));
        const int32_t sy = abs32(wsub(b.y_upper, b.centre.y));
        const bool by_x = static_cast<int64_t>(sx) * dy < static_cast<int64_t>(sy) * dx;
        const int32_t d = by_x ? dx : dy;
        const int32_t s = by_x ? sx : sy;
        const int32_t f = awb_interp_clamped(d, awb_div_round(wmul(s, b.near_pct), 100),
                                             awb_div_round(wmul(s, b.far_pct), 100), 100, 0);
        c = awb_div_round(wmul(c, f), 100);
    }
    return c;
}

// The distance mapping of an entry: u1 up to d1, then linear through (d2, u2) to (d3, u3), u3
// beyond.
int32_t distance_map(const awb_extra_color& e, int32_t d) {
    const int32_t* k = e.dist_knot;
    const int32_t* u = e.dist_value;
    if (d <= k[0]) return u[0];
    if (d <= k[1]) return awb_interp_clamped(d, k[0], k[1], u[0], u[1]);
    if (d <= k[2]) return awb_interp_clamped(d, k[1], k[2], u[1], u[2]);
    return u[2];
}

// The curve through (0, 0), (30, 20), (70, 60) and (100, 100).
int32_t face_size_curve(int32_t x) {
    if (x <= 30) return awb_interp_clamped(x, 0, 30, 0, 20);
    if (x <= 70) return awb_interp_clamped(x, 30, 70, 20, 60);
    return awb_interp_clamped(x, 70, 100, 60, 100);
}

// A large face makes the assists' answer count more (or less, by the tuning).
int32_t face_size_adjust(const awb_core_data* core, const awb_extra_color& e, int32_t h_prime, int32_t size_ratio) {
    const awb_extra_color_table& t = core->sub.core.extra;
    if (t.face_size_value[1] == 100) return h_prime;
    const int32_t d = awb_interp_clamped(size_ratio, t.face_size_knot[0], t.face_size_knot[1], t.face_size_value[0],
                                         t.face_size_value[1]);
    // Tuned values may be anything: the factor is kept in 64 bits and saturated.
    auto held = [](int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); };
    auto factor = [d, held](int32_t b) { return held(100 + (static_cast<int64_t>(d) - 100) * b / 100); };
    if (h_prime < 100) {
        const int32_t f = factor(face_size_curve(100 - h_prime));
        // A factor of 0 leaves nothing to scale up.
        return f == 0 ? 0 : held(static_cast<int64_t>(h_prime) * 100 / f);
    }
    const int32_t f = factor(face_size_curve(awb_interp_clamped(h_prime, 100, e.dist_value[0], 0, 100)));
    return held(static_cast<int64_t>(h_prime) * f / 100);
}

// Where the assists that see the scene put the colour, and how sure they are: the face
// assist while it holds a face, the AI map and the colour sensor while they run. A large face then
// adjusts the answer (face_size_adjust).
void assist_sources(const awb_core_data* core, const awb_extra_color& e, int32_t* h_prime, int32_t* a) {
    struct source {
        awb_xy_point p;
        int32_t v, q, w;
    } src[3];
    int32_t n = 0;
    const awb_xy_point centre = e.count_box.centre;
    int32_t size_ratio = 0;
    const bool face = e.face_word != 0 && awb_face_entry_source(core, e.face_conf, &src[n].p, &src[n].q, &size_ratio);
    if (face) src[n++].w = bounded(e.face_word);
    int32_t ma_conf = 0;
    if (e.ma_word != 0 && awb_ma_entry_source(core, &src[n].p, &ma_conf)) {
        src[n].q = awb_interp_clamped(ma_conf, e.ma_conf[0], e.ma_conf[1], 0, 100);
        src[n++].w = bounded(e.ma_word);
    }
    if (e.cs_word != 0 && awb_cs_entry_source(core, e.cs_conf, &src[n].p, &src[n].q)) src[n++].w = bounded(e.cs_word);
    *h_prime = 0;
    *a = 0;
    if (n == 0) return;
    int64_t sx = 0, sy = 0, t = 0, wsum = 0;
    int32_t total_q = 0;
    for (int32_t k = 0; k < n; ++k) {
        source& s = src[k];
        s.v = bounded(distance_map(e, awb_approx_distance(s.p.x, s.p.y, centre.x, centre.y)));
        sx += s.p.x;
        sy += s.p.y;
        t += static_cast<int64_t>(s.w) * s.v * s.q;
        wsum += s.w;
        total_q += s.q;
    }
    const awb_xy_point mean = {static_cast<int32_t>(awb_div_round_long(sx, n)), static_cast<int32_t>(awb_div_round_long(sy, n))};
    int64_t ax = 0, ay = 0, spread_sum = 0;
    for (int32_t k = 0; k < n; ++k) {
        const source& s = src[k];
        const int64_t wvq = static_cast<int64_t>(s.w) * s.v * s.q;
        ax += scaled_share(wvq, s.p.x, t);
        ay += scaled_share(wvq, s.p.y, t);
        spread_sum += static_cast<int64_t>(s.w) * awb_approx_distance(s.p.x, s.p.y, mean.x, mean.y);
    }
    const int32_t spread = static_cast<int32_t>(awb_div_round_long(spread_sum, wsum));
    *a = n > 1 && total_q != 0
             ? awb_interp_clamped(spread, e.spread_knot[0], e.spread_knot[1], e.spread_value[0], e.spread_value[1])
             : total_q;
    auto held = [](int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); };
    const awb_xy_point assist = {held(ax), held(ay)};
    const awb_ec_box& b = e.count_box;
    const bool outside = assist.x > b.x_upper || assist.x < b.x_lower || assist.y > b.y_upper || assist.y < b.y_lower;
    *h_prime = outside ? distance_map(e, awb_approx_distance(assist.x, assist.y, centre.x, centre.y)) : e.dist_value[0];
    if (face) *h_prime = face_size_adjust(core, e, *h_prime, size_ratio);
}

// The weight of an entry with a count box.
int32_t count_box_weight(const awb_core_data* core, const awb_extra_color& e, awb_extra_color_stat& st, int32_t cells) {
    st.count_ratio = awb_div_round(st.count * 1024, cells);
    const bool mode_word = e.ratio_mode == 1 || e.ratio_mode == 2;
    const int32_t m = mode_word ? e.ratio_mode : (e.ratio_value[0] < 100 ? 1 : 2);
    const int32_t l0 = mode_word ? (e.ratio_at0 > 0 ? e.ratio_at0 : 0) : 100;
    const int32_t ratio = st.count_ratio;
    const int32_t r = ratio <= e.ratio_knot[0]
                          ? awb_interp_clamped(ratio, 0, e.ratio_knot[0], l0, e.ratio_value[0])
                          : awb_interp_clamped(ratio, e.ratio_knot[0], e.ratio_knot[1], e.ratio_value[0], e.ratio_value[1]);
    st.r = r;
    if (e.face_word == 0 && e.ma_word == 0 && e.cs_word == 0) {
        return awb_clamp(awb_div_round(wmul(r, st.h), 100), 0, 100);
    }
    int32_t h_prime = 0;
    int32_t a = 0;
    assist_sources(core, e, &h_prime, &a);
    const int32_t z = e.ratio_mode != 0 ? e.no_conf_value : 100;
    const int32_t t = awb_interp_clamped(a, 0, 100, z, h_prime);
    // Tuned ratios and weights: sums and products wrap in 32 bits, as the other rules do.
    const int32_t r_prime = m == 1 ? (wadd(r, t) > 0 ? wadd(r, t) : 0) : awb_div_round(wmul(r, t), 100);
    return awb_clamp(awb_div_round(wmul(r_prime, st.h), 100), 0, 100);
}

// The share of neutral matches limits the weight.
int32_t neutral_limits(const awb_extra_color& e, awb_extra_color_stat& st, int32_t weight, int32_t cells) {
    int32_t boxes = 0;
    int32_t sum = 0;
    bool below_min = false;
    for (int32_t k = 0; k < 3; ++k) {
        if (e.neutral[k].enable == 0) continue;
        st.box_ratio[k] = awb_div_round(st.box_count[k] * 1024, cells);
        ++boxes;
        sum += st.box_count[k];
        if (e.min_ratio_on != 0 && st.box_ratio[k] < e.min_ratio) below_min = true;
    }
    st.mean_ratio = boxes == 0 ? 0 : awb_div_round(awb_div_round(sum, boxes) * 1024, cells);
    st.total_ratio = boxes == 0 ? 0 : awb_div_round(sum * 1024, cells);
    int32_t g = weight;
    if (e.mean_limit_on != 0) g = awb_interp_clamped(st.mean_ratio, e.mean_limit_knot[0], e.mean_limit_knot[1], 0, weight);
    if (e.total_limit_on != 0) {
        const int32_t t = awb_interp_clamped(st.total_ratio, e.total_limit_knot[0], e.total_limit_knot[1], 0, weight);
        if (t < g) g = t;
    }
    if (below_min) g = 0;
    return g;
}

}  // namespace

void awb_extra_active_list(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    const awb_extra_color_table& t = cs.extra;
    cs.extra_list_count = 0;
    for (int32_t k = 0; k < t.active_count && k < AWB_EXTRA_COLORS; ++k) {
        const int32_t e = t.active[k];
        if (e < 0 || e >= AWB_EXTRA_COLORS) continue;
        const int32_t w = lv_weight(t.entry[e], core->scene_lv[0]);
        cs.extra_stat[e].lv_weight = w;
        if (w >= 1) cs.extra_list[cs.extra_list_count++] = e;
    }
}

void awb_extra_match_cell(awb_core_data* core, int32_t row, int32_t col, int32_t x, int32_t y, int32_t mean_g,
                          int32_t sa_scene) {
    awb_core_state& cs = core->sub.core;
    const awb_extra_color_table& t = cs.extra;
    for (int32_t k = 0; k < cs.extra_list_count; ++k) {
        const int32_t n = cs.extra_list[k];
        const awb_extra_color& e = t.entry[n];
        awb_extra_color_stat& st = cs.extra_stat[n];
        if (box_matches(e.count_box, x, y, mean_g, sa_scene)) {
            ++st.count;
            st.x_sum += x;
            st.y_sum += y;
        }
        bool neutral = false;
        for (int32_t b = 0; b < 3; ++b) {
            if (!box_matches(e.neutral[b], x, y, mean_g, sa_scene)) continue;
            ++st.box_count[b];
            st.box_x[b] += x;
            st.box_y[b] += y;
            cs.extra_code[row][col][n] = static_cast<int16_t>(256 + b);
            neutral = true;
        }
        if (e.reduction_scale == 0) continue;
        int32_t w = 0;
        if (e.count_box.enable != 0) {
            const int32_t d = awb_approx_distance(x, y, e.count_box.centre.x, e.count_box.centre.y);
            w = d <= t.dist_limit[0] ? 0 : d <= t.dist_limit[1] ? t.reduction[0] : d <= t.dist_limit[2] ? t.reduction[1] : t.reduction[2];
        } else if (neutral) {
            w = 32;
        }
        cs.extra_reduce[row][col][n] = static_cast<int16_t>(w);
    }
}

void awb_extra_entry_weights(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    const int32_t cells = cs.light.cells;
    const awb_extra_color_table& t = cs.extra;
    for (int32_t k = 0; k < cs.extra_list_count; ++k) {
        const int32_t n = cs.extra_list[k];
        const awb_extra_color& e = t.entry[n];
        awb_extra_color_stat& st = cs.extra_stat[n];
        int32_t g = 0;
        if (st.lv_weight != 0) {
            st.centroid = centroid_factor(e, st);
            st.h = awb_interp_clamped(st.centroid, 0, 100, e.lv_outside, st.lv_weight);
            st.weight = e.count_box.enable == 0 ? st.h : count_box_weight(core, e, st, cells);
            g = neutral_limits(e, st, st.weight, cells);
            g = awb_cs_entry_factor(core, n, g, e.cs_triple);
        }
        st.g = g;
        awb_extra_color_history& hist = cs.extra_history[n];
        const int32_t* hw = t.history_weight;
        // Tuning words: the products and their sum wrap in 32 bits, as the toolbox's rules do.
        st.q = awb_div_round(wadd(wadd(wmul(hw[0], hist.g2), wmul(hw[1], hist.g1)), wmul(hw[2], g)), t.history_div);
        hist.g2 = hist.g1;
        hist.g1 = g;
        hist.counter = awb_clamp(hist.counter + (st.q >= 1 ? 1 : -1), 0, e.counter_max > 0 ? e.counter_max : 0);
        const int32_t max = e.counter_max;
        st.out_a = awb_interp_clamped(hist.counter, 0, max, 0, awb_div_round(wmul(st.q, e.out_scale), 256));
        st.out_b = awb_interp_clamped(hist.counter, 0, max, 0, st.q);
        st.out_c = st.out_b;
        st.out_d = awb_interp_clamped(hist.counter, 0, max, 0, awb_div_round(wmul(st.q, e.reduction_scale), 256));
    }
}

int32_t awb_extra_cell_reduction(const awb_core_data* core, int32_t row, int32_t col, int32_t g, int32_t n) {
    const awb_core_state& cs = core->sub.core;
    int32_t best = 0;
    // Only the estimate's listed entries can reduce a cell: any other entry's out D is the zero of
    // the step's clearing of the entry statistics, whatever its cells kept of an earlier estimate.
    for (int32_t k = 0; k < cs.extra_list_count; ++k) {
        const int32_t l = cs.extra_list[k];
        const awb_extra_color& e = cs.extra.entry[l];
        int32_t v = awb_div_round(wmul(cs.extra_reduce[row][col][l],
                                       awb_interp_clamped(cs.extra_stat[l].out_d, 0, e.lv_inside, 0, 100)),
                                  100);
        const int32_t code = cs.extra_code[row][col][l];
        if (code >= 256 && code <= 258 && e.count_box.enable == 0) {
            const awb_ec_box& b = e.neutral[code - 256];
            const int64_t lo = static_cast<int64_t>(n) * b.fade_lower;
            const int64_t hi = static_cast<int64_t>(n) * b.fade_upper;
            const int64_t fw = static_cast<int64_t>(n) * b.fade_width;
            const int64_t gv = g;
            int64_t f = 100;
            if (gv < lo - fw || gv > hi + fw) {
                f = 0;
            } else if (gv < lo) {
                f = fw == 0 ? 100 : 100 - (lo - gv) * 100 / fw;
            } else if (gv > hi) {
                f = fw == 0 ? 100 : 100 - (gv - hi) * 100 / fw;
            }
            v = static_cast<int32_t>(v * f / 100);
        }
        if (v > best) best = v;
    }
    return best;
}
