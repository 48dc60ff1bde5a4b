// Operations on Q9 gain triples.
#include <cmath>
#include <cstdint>

#include "toolbox/awb_toolbox.h"
#include "toolbox/awb_wrap.h"

using namespace awb_wrap;

namespace {

constexpr awb_gain_triple kUnitGain = {512, 512, 512};

// p * c / 512 rounded half away from zero, the product wrapping in 32 bits.
int32_t q9_product(int32_t a, int32_t c) {
    const int32_t p = wmul(a, c);
    return wdiv(wadd(p, p < 0 ? -256 : 256), 512);
}

// Clamped into the range of 1 and m.
int32_t clamp_to_one_and(int32_t v, int32_t m) { return awb_clamp(v, 1, m); }

// Gains are inverse to channel levels: 2097152 is 512 * 4096, so a gain of 1024 becomes the level
// 2048, half of G. The three rows then give new R, G and B levels, and dividing G by the other two
// turns them back into gains. The Q10 and Q12 scales cancel in that ratio.
void transform(int32_t gr, int32_t gb, awb_gain_triple* out, const int32_t* m) {
    // The two ratios back to channel levels (Q12 with G at 4096); the matrix is Q10.
    const int32_t c = gr == 0 ? 512 : awb_div_round(2097152, gr);
    // A zero gain has no inverse and gets the level 512, the same as a gain of 4096.
    const int32_t d = gb == 0 ? 512 : awb_div_round(2097152, gb);
    const int32_t p = wadd(wadd(wmul(m[0], c), wmul(m[1], 4096)), wmul(m[2], d));
    const int32_t q = wadd(wadd(wmul(m[3], c), wmul(m[4], 4096)), wmul(m[5], d));
    const int32_t r = wadd(wadd(wmul(m[6], c), wmul(m[7], 4096)), wmul(m[8], d));
    *out = {awb_ratio_q9(q, p), 512, awb_ratio_q9(q, r)};
}

}  // namespace

// The gains bring R and B up or down to G: with r = 500 and g = 1000 the R gain is 1024, or 2x. A
// zero channel gets 512 from awb_ratio_q9.
void awb_rgb_to_gain(int32_t r, int32_t g, int32_t b, awb_gain_triple* out) {
    *out = {awb_ratio_q9(g, r), 512, awb_ratio_q9(g, b)};
}

void awb_gain_multiply(awb_gain_triple* out, awb_gain_triple a, awb_gain_triple c) {
    *out = {q9_product(a.r, c.r), q9_product(a.g, c.g), q9_product(a.b, c.b)};
}

void awb_gain_divide(awb_gain_triple* out, awb_gain_triple a, awb_gain_triple d) {
    const awb_gain_triple q = {awb_div_round(wmul(a.r, 512), d.r), awb_div_round(wmul(a.g, 512), d.g),
                               awb_div_round(wmul(a.b, 512), d.b)};
    // With equal G in both operands the quotient is already normalised, and returning now avoids a
    // second rounding. Otherwise, a G quotient of 1024 would turn an R quotient of 1024 into 512.
    if (q.g == 512) {
        *out = q;
        return;
    }
    // Renormalised to G = 512 (a zero G leaves nothing to scale by).
    *out = {awb_div_round(wmul(q.r, 512), q.g), 512, awb_div_round(wmul(q.b, 512), q.g)};
}

void awb_clamp_to_range(awb_gain_triple* g, int32_t m) {
    *g = {clamp_to_one_and(g->r, m), clamp_to_one_and(g->g, m), clamp_to_one_and(g->b, m)};
}

// Scales all channels by one factor so that the smallest lands on target: {256, 512, 1024} with
// target 512 becomes {512, 1024, 2048}. The smallest channel is the divisor, so it must not be 0.
void awb_gain_normalize_to_min(awb_gain_triple* g, int32_t target, int32_t limit) {
    int32_t smallest = g->r < g->g ? g->r : g->g;
    if (g->b < smallest) smallest = g->b;
    *g = {awb_div_round(wmul(g->r, target), smallest), awb_div_round(wmul(g->g, target), smallest),
          awb_div_round(wmul(g->b, target), smallest)};
    // The limit is applied per channel after scaling, so a channel that reaches it changes the
    // ratios: with a limit of 1500, 2048 is cut to 1500 and the others stay.
    awb_clamp_to_range(g, limit);
}

int32_t awb_gain_from_float(awb_gain_triple* out, double r, double g, double b) {
    // A zero in any channel would be a divisor below, so the output is set to 1x and -1 tells the
    // caller that the gain was not computed.
    if (r == 0.0 || g == 0.0 || b == 0.0) {
        *out = kUnitGain;
        return -1;
    }
    // Gains are taken against the largest channel, which gets 512, so positive inputs never give
    // less than 1x. Levels 2, 1, 4 give 1024, 2048, 512.
    const double top = r > g ? (r > b ? r : b) : (g > b ? g : b);
    // Held to the int32 range so that no conversion is undefined.
    auto gain = [top](double ch) {
        const double v = std::floor(top / ch * 512.0 + 0.5);
        return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v);
    };
    *out = {gain(r), gain(g), gain(b)};
    return 0;
}

// Word 0 of nonbayer is not part of a matrix; the nine coefficients of the first one are words 1
// to 9 and those of the second words 10 to 18.
void awb_transform_gain_first_matrix(int32_t gr, int32_t gb, awb_gain_triple* out, const int32_t* nonbayer) {
    transform(gr, gb, out, nonbayer + 1);
}

void awb_transform_gain_second_matrix(int32_t gr, int32_t gb, awb_gain_triple* out, const int32_t* nonbayer) {
    transform(gr, gb, out, nonbayer + 10);
}

void awb_gain_to_hue_saturation(int32_t r_in, int32_t g_in, int32_t b_in, int32_t* hue, int32_t* saturation) {
    // The colour with G brought to 1000.
    int32_t r = r_in;
    int32_t b = b_in;
    // A zero G cannot be scaled to 1000. R and B at 0 leave pure green, which comes out below as
    // hue 120000 and saturation 100000.
    if (g_in == 0) {
        r = b = 0;
    } else if (g_in != 1000) {
        r = awb_div_round(wmul(r_in, 1000), g_in);
        b = awb_div_round(wmul(b_in, 1000), g_in);
    }
    // The sextant of the hue circle decides the formula; every divisor below is positive in its case.
    int32_t h;
    // Hue is in thousandths of a degree, 60000 per sextant. The order of the tests matters, since
    // later cases rely on what earlier ones excluded to keep their divisors above zero.
    if (r >= 1000 && b <= 1000) {
        // R and B can be equal here only when both are 1000, which is grey; it gets hue 0 instead
        // of a division by zero.
        h = r == b ? 0 : wdiv(wmul(wadd(wmul(1000, wsub(1000, b)), wdiv(wsub(r, b), 2)), 60), wsub(r, b));
    } else if (r < 1000 && b <= r) {
        // For r = 500 and b = 0 the fraction is 500, and (2000 - 500) * 60 gives 90000, halfway
        // between yellow and green.
        h = wmul(wsub(2000, wdiv(wadd(wmul(wsub(r, b), 1000), wdiv(wsub(1000, b), 2)), wsub(1000, b))), 60);
    } else if (b <= 1000 && b > r) {
        h = wadd(120000, wmul(60, wdiv(wadd(wmul(wsub(b, r), 1000), wdiv(wsub(1000, r), 2)), wsub(1000, r))));
    } else if (b >= 1001 && r <= 999) {
        h = wmul(wsub(4000, wdiv(wadd(wmul(wsub(1000, r), 1000), wdiv(wsub(b, r), 2)), wsub(b, r))), 60);
    } else if (r >= 1000 && b > r) {
        h = wadd(240000, wmul(60, wdiv(wadd(wsub(wmul(r, 1000), 1000000), wdiv(wsub(b, 1000), 2)), wsub(b, 1000))));
    } else {
        h = wmul(wsub(6000, wdiv(wadd(wsub(wmul(b, 1000), 1000000), wdiv(wsub(r, 1000), 2)), wsub(r, 1000))), 60);
    }
    *hue = h;
    // G takes part as the constant 1000 in both extremes. With r = 2000 and b = 500 the saturation
    // is 1500 * 100000 / 2000 = 75000, in thousandths of a percent.
    int32_t top = r > b ? r : b;
    if (top < 1000) top = 1000;
    int32_t bottom = r < b ? r : b;
    if (bottom > 1000) bottom = 1000;
    *saturation = awb_clamp(awb_div_round(wmul(wsub(top, bottom), 100000), top), 0, 100000);
}
