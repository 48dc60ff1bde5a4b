// The logarithmic XY colour plane: log values through the constant table and their inverses.
#include "toolbox/awb_toolbox.h"
#include "toolbox/awb_wrap.h"

using namespace awb_wrap;

namespace {

const int32_t* const kA = awb_log_table + AWB_LOG_TABLE_A;
const int32_t* const kC = awb_log_table + AWB_LOG_TABLE_C;

// L(v): the log value of a linear value 0..4095 (clamped).
int32_t log_value(int32_t v) { return awb_log_lookup(v); }

void xy_of_logs(int32_t* x, int32_t* y, int32_t lr, int32_t lg, int32_t lb, int32_t rot_a, int32_t rot_b) {
    awb_xy_of_logs(x, y, lr, lg, lb, rot_a, rot_b);
}

// The level of one channel in gain_to_xy: how far G's gain is above the channel's, Q9.
int32_t gain_level(int32_t gain_g, int32_t gain) { return awb_clamp(awb_div_round(wmul(gain_g, 512), gain), 0, 4095); }

// Searches sub-table C over 1..2047 for the entry nearest to w (a tie gives the lower).
int32_t search_log10(int32_t w) {
    int32_t lo = 1;
    int32_t hi = 2047;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) >> 1;
        if (kC[mid] == w) return mid;
        if (kC[mid] < w) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const int64_t below = static_cast<int64_t>(w) - kC[lo];
    const int64_t above = static_cast<int64_t>(kC[hi]) - w;
    return above < below ? hi : lo;
}

}  // namespace

const int32_t* awb_get_log2_table() { return awb_log_table + AWB_LOG_TABLE_B; }

int32_t awb_log_to_linear(int32_t w) {
    if (w == 0) return 4;
    if (w == 2048) return 4095;
    int32_t lo = 0;
    int32_t hi = 255;
    int32_t c = -1;
    do {
        const int32_t mid = (lo + hi) >> 1;
        if (kA[mid] == w) {
            c = mid;
            break;
        }
        if (kA[mid] < w) {
            lo = mid;
        } else {
            hi = mid;
        }
    } while (hi - lo > 1);
    if (c < 0) c = lo;
    // The segment of the axis that entry c starts.
    int32_t base;
    int32_t step;
    if (c <= 127) {
        base = 4 * (c + 1);
        step = 4;
    } else if (c <= 191) {
        base = 8 * c - 504;
        step = 8;
    } else if (c <= 223) {
        base = 32 * c - 5088;
        step = 32;
    } else {
        base = 64 * c - 12224;
        step = 64;
    }
    if (kA[c + 1] == kA[c]) return base;
    return wadd(base, awb_div_round(wmul(wsub(w, kA[c]), step), kA[c + 1] - kA[c]));
}

void awb_rgb_to_xy(int32_t* x, int32_t* y, int32_t r, int32_t g, int32_t b, int32_t rot_a, int32_t rot_b) {
    int32_t m = r > g ? r : g;
    if (b > m) m = b;
    // Scaled so that the largest channel lands near 2047, the middle of the log table's range.
    const uint32_t k = m == 0 ? 0u : 0xFFFFFFFFu / static_cast<uint32_t>(m);
    auto level = [k](int32_t ch) {
        const int64_t v = asr64(static_cast<int64_t>(k) * ch, 21);
        return static_cast<int32_t>(v < 0 ? 0 : v > 4095 ? 4095 : v);
    };
    xy_of_logs(x, y, log_value(level(r)), log_value(level(g)), log_value(level(b)), rot_a, rot_b);
}

void awb_gain_to_xy(int32_t* x, int32_t* y, int32_t gain_r, int32_t gain_g, int32_t gain_b, int32_t rot_a,
                    int32_t rot_b) {
    const int32_t lr = log_value(gain_level(gain_g, gain_r));
    const int32_t lb = log_value(gain_level(gain_g, gain_b));
    // G is the reference level 512, whose log value is 1280.
    xy_of_logs(x, y, lr, AWB_LOG_REFERENCE, lb, rot_a, rot_b);
}

void awb_xy_to_rgb_ratio(awb_xy_point p, int32_t* r_level, int32_t scale, int32_t* b_level, int32_t rot_a,
                         int32_t rot_b) {
    const int32_t u = wdiv(wsub(wmul(rot_a, p.x), wmul(rot_b, p.y)), 256);
    const int32_t w = wdiv(wadd(wmul(rot_b, p.x), wmul(rot_a, p.y)), 256);
    const int64_t lin_r = awb_log_to_linear(wadd(asr(wsub(w, u), 1), AWB_LOG_REFERENCE));
    const int64_t lin_b = awb_log_to_linear(wadd(asr(wadd(u, w), 1), AWB_LOG_REFERENCE));
    *r_level = static_cast<int32_t>(asr64(scale * lin_r + 256, 9));
    *b_level = static_cast<int32_t>(asr64(scale * lin_b + 256, 9));
}

void awb_xy_to_gain(awb_xy_point p, awb_gain_triple* out, int32_t rot_a, int32_t rot_b) {
    // The inverse rotation, with the pair normalised so that a^2 + b^2 need not be 65536.
    const int32_t n = wadd(wmul(rot_a, rot_a), wmul(rot_b, rot_b));
    const int32_t ca = n == 0 ? 0 : wdiv(wmul(rot_a, 65536), n);
    const int32_t cb = n == 0 ? 0 : wdiv(wmul(rot_b, 65536), n);
    const int32_t u = wdiv(wsub(wmul(ca, p.x), wmul(cb, p.y)), 256);
    const int32_t w = wdiv(wadd(wmul(cb, p.x), wmul(ca, p.y)), 256);
    const int32_t r = awb_log_to_linear(wadd(asr(wsub(w, u), 1), AWB_LOG_REFERENCE));
    const int32_t s = awb_log_to_linear(wadd(asr(wadd(u, w), 1), AWB_LOG_REFERENCE));
    *out = {awb_div_round(262144, r), 512, awb_div_round(262144, s)};
}

void awb_info_convert(int32_t value, awb_xy_point* out, const awb_gain_triple gains[5], const int32_t kelvin[5],
                      int32_t rot_a, int32_t rot_b) {
    // Five reference gains and a sixth extrapolated from the last two.
    awb_gain_triple g[6];
    for (int i = 0; i < 5; ++i) g[i] = gains[i];
    g[5] = {wsub(wmul(2, g[4].r), g[3].r), wsub(wmul(2, g[4].g), g[3].g), wsub(wmul(2, g[4].b), g[3].b)};
    const int32_t knots[6] = {kelvin[0], kelvin[1], kelvin[2], kelvin[3], kelvin[4], 9000};
    int32_t hi = 5;
    for (int32_t i = 0; i < 5; ++i) {
        if (knots[i] > value) {
            hi = i;
            break;
        }
    }
    const int32_t lo = value < knots[0] ? 0 : hi - 1;
    awb_xy_point at_lo;
    awb_xy_point at_hi;
    awb_gain_to_xy(&at_lo.x, &at_lo.y, g[lo].r, g[lo].g, g[lo].b, rot_a, rot_b);
    awb_gain_to_xy(&at_hi.x, &at_hi.y, g[hi].r, g[hi].g, g[hi].b, rot_a, rot_b);
    out->x = awb_interp_clamped(value, knots[lo], knots[hi], at_lo.x, at_hi.x);
    out->y = awb_interp_clamped(value, knots[lo], knots[hi], at_lo.y, at_hi.y);
}

int32_t awb_log10_lookup(int32_t k) { return kC[awb_clamp(k, 52, 2047)]; }

int32_t awb_log10_inverse(int32_t w) {
    if (w < kC[1]) return 1;
    if (w > kC[2047]) return 2047;
    return search_log10(w);
}

int32_t awb_exp2_q9(int32_t a) { return awb_log10_inverse(wdiv(wmul(a, 4932), 512)); }
