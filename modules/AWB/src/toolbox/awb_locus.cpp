// The reference locus line of the log-ratio plane: projecting a colour onto it and the gain
// factors that pull a light's colour towards it.
#include "toolbox/awb_toolbox.h"
#include "toolbox/awb_wrap.h"

using namespace awb_wrap;

namespace {

// The last index, not the count, as awb_find_interval and awb_get_interp_index expect; with the
// step of 500 the uniform tables cover 0 to 10000.
constexpr int32_t kTableLast = 20;  // 21-entry tables
constexpr int32_t kTableStep = 500;

int32_t div_or_zero(int32_t a, int32_t b) { return b == 0 ? 0 : wdiv(a, b); }

}  // namespace

int32_t awb_project_to_locus(const awb_locus_context* ctx, awb_locus_point* point, int32_t r, int32_t g, int32_t b) {
    const awb_locus_line& line = *ctx->line;
    const int32_t u = awb_log10_lookup(awb_ratio_q9(r, g));
    const int32_t v = awb_log10_lookup(awb_ratio_q9(b, g));
    // Foot of the perpendicular from (u, v) to the line through the origin with slope k0 / k1.
    // With k0 = k1 = 1 and (10, 20), fx is 30 / 2 = 15 and fy 15; the distance is then 7 and the
    // position 21, both rounded roots. The stored squares and product must match k0 and k1.
    const int32_t fx = div_or_zero(wadd(wmul(line.k1_sq, u), wmul(line.k0_k1, v)), wadd(line.k0_sq, line.k1_sq));
    const int32_t fy = div_or_zero(wmul(fx, line.k0), line.k1);
    point->u = u;
    point->v = v;
    point->fx = fx;
    point->fy = fy;
    // Side 1 means on or above the line at the same u.
    point->side = v >= div_or_zero(wmul(u, line.k0), line.k1) ? 1 : 0;
    point->dist = awb_sqrt_int(wadd(awb_square(wsub(fx, u)), awb_square(wsub(fy, v))));
    point->pos = awb_sqrt_int(wadd(awb_square(fx), awb_square(fy)));
    return point->pos;
}

void awb_adjust_gain_by_locus_distance(const awb_locus_context* ctx, int32_t light_class,
                                       const awb_locus_class_tuning* tuning, awb_locus_point* point) {
    // Other classes return with the point untouched, so out_r and out_b keep what they held
    // before. The rest reads u, v, fx, fy, side, dist and pos, so awb_project_to_locus must have
    // filled the point first.
    if (light_class < 0 || light_class > 2) return;
    const int32_t c = light_class;
    const awb_locus_class_tuning& t = *tuning;
    // Up to the threshold the gains are neutral and the other result fields are not updated.
    if (point->pos <= t.threshold) {
        point->out_r = point->out_b = 512;
        return;
    }
    // The tuning tables are ordered the other way round: index 0 serves points on or above the
    // line, index 1 those below.
    const int32_t side = point->side != 0 ? 0 : 1;
    const int32_t* knots = t.knots.knot;
    const int32_t (*pos_pairs)[2] = t.gains.pos;
    const int32_t (*dist_pairs)[2] = t.gains.dist[side];

    point->allowed = awb_lookup_uniform_table(point->pos, t.allowed.side[side], kTableLast, kTableStep);
    point->excess = wsub(point->pos, t.threshold);
    if (t.allowed.enable != 0 && point->dist > point->allowed) {
        // Distance beyond the allowed band adds to the excess along the line: pos 1200 over
        // threshold 1000 and dist 150 over allowed 100 give 200 + 50 = 250.
        point->excess = wadd(point->excess, wsub(point->dist, point->allowed));
    }
    point->scale = awb_lookup_uniform_table(point->excess, t.scale, kTableLast, kTableStep);
    // In dim scenes only the scaled share of the excess counts; in bright ones all of it.
    point->eff_excess = awb_interp_clamped(ctx->lv, t.lv_low, t.lv_high,
                                           awb_div_round(wmul(point->excess, point->scale), 100), point->excess);
    point->shift = awb_lookup_knot_table(point->eff_excess, knots, t.knots.shift, kTableLast);

    // The shift along the line, split onto the R and B axes.
    const awb_locus_line& line = *ctx->line;
    // Length of the line's direction vector, held to at least 1 because it divides the shift next.
    int32_t n = awb_sqrt_int(wadd(awb_square(line.k0), awb_square(line.k1)));
    if (n < 1) n = 1;
    int32_t a1 = wdiv(wmul(wabs(line.k1), point->shift), n);
    // Class 2 is shifted the opposite way along the line from classes 0 and 1.
    if (c == 2) a1 = wneg(a1);
    const int32_t a2 = div_or_zero(wmul(line.k0, a1), line.k1);
    point->along_r = awb_log10_inverse(a1);
    point->along_b = awb_log10_inverse(a2);

    if (t.blend_enable != 0) {
        // Fades the pull in with the shift: at shift 0 the allowed distance equals the actual one,
        // so nothing is pulled, and from blend_range on the tuned value holds. This must come
        // before the pull and before over, which both read the new value.
        point->allowed = awb_interp_clamped(point->shift, 0, t.blend_range, point->dist, point->allowed);
    }
    // The part of the offset from the line that exceeds the allowed distance: with dist 200,
    // allowed 50 and an offset of 80 it is 80 - 20 = 60. Once allowed reaches dist, it is 0.
    point->pull_r = awb_log10_inverse(awb_interp_clamped(point->allowed, 0, point->dist, wsub(point->u, point->fx), 0));
    point->pull_b = awb_log10_inverse(awb_interp_clamped(point->allowed, 0, point->dist, wsub(point->v, point->fy), 0));

    int32_t lo = 0;
    int32_t hi = 0;
    // One interval search serves both channels, as the R and B columns share the same knots.
    awb_find_interval(point->eff_excess, &lo, &hi, knots, kTableLast);
    point->pos_gain_r = awb_interp_clamped(point->eff_excess, knots[lo], knots[hi], pos_pairs[lo][0], pos_pairs[hi][0]);
    point->pos_gain_b = awb_interp_clamped(point->eff_excess, knots[lo], knots[hi], pos_pairs[lo][1], pos_pairs[hi][1]);

    const int32_t over = wsub(point->dist, point->allowed);
    // Eleven entries, 100 apart, cover 0 to 1000. A point inside the allowed band has a negative
    // over and takes entry 0.
    awb_get_interp_index(over, &lo, &hi, 10, 100);
    point->dist_gain_r = awb_interp_clamped(over, lo * 100, hi * 100, dist_pairs[lo][0], dist_pairs[hi][0]);
    point->dist_gain_b = awb_interp_clamped(over, lo * 100, hi * 100, dist_pairs[lo][1], dist_pairs[hi][1]);

    // Each Q9 product is divided by 512 before the next factor, which keeps the scale and holds
    // the products down; a factor of 512 changes nothing, and 1024 with 256 cancels to 512.
    auto chain = [](int32_t f1, int32_t f2, int32_t f3, int32_t f4) {
        return awb_div_round(wmul(awb_div_round(wmul(awb_div_round(wmul(f1, f2), 512), f3), 512), f4), 512);
    };
    point->out_r = chain(point->along_r, point->pull_r, point->pos_gain_r, point->dist_gain_r);
    point->out_b = chain(point->along_b, point->pull_b, point->pos_gain_b, point->dist_gain_b);
}
