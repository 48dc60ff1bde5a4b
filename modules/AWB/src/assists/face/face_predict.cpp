// The skin-colour light predictor: under which light was this skin lit, and where does that
// light's neutral point lie? The lights are weighted by how near the skin is to their skin
// references; the weighted neutral point moves by the part of the skin's deviation beyond the
// tolerance, and becomes a gain, a neutral RGB and a light.
#include <cstring>

#include "assists/face/face_internal.h"
#include "toolbox/awb_wrap.h"
#include "toolbox/awb_toolbox.h"

namespace {

// Starting distance for the search in fast_calc_distance_weight: only a light closer than this can
// become the nearest one.
constexpr int32_t kFar = 0xffff;
// A gain of 1.0: fast_finish_prediction divides by it, so a gain factor of 512 leaves the gain as
// it was.
constexpr int32_t kUnit = 512;

int32_t saturate(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v)); }

// Held to 0 or 1, so the loops either include light 0 or skip it, and no stored value can make
// them start outside the arrays.
int32_t first_light(const face_ast_data* ctx) { return awb_clamp(ctx->first_light, 0, 1); }

// Squared distance, kept in 32 bits (beyond 2^30 it is far whatever it is).
int32_t square_dist(face_point a, face_point b) {
    const int64_t dx = static_cast<int64_t>(a.x) - b.x, dy = static_cast<int64_t>(a.y) - b.y;
    return saturate(awb_wrap::ssq64(dx, dy));
}

// Light b's share of the segment from light a when the skin is projected onto it.
void segment_weight(face_point skin, face_point a, face_point b, int32_t ia, int32_t ib, int32_t weight[FACE_LIGHTS]) {
    const int64_t dx = static_cast<int64_t>(b.x) - a.x, dy = static_cast<int64_t>(b.y) - a.y;
    // Points anywhere in int32: every square and product saturates (exact wherever it fits).
    using awb_wrap::sadd64;
    using awb_wrap::smul64;
    const int64_t len2 = awb_wrap::ssq64(dx, dy);
    const int64_t c = sadd64(smul64(static_cast<int64_t>(skin.x) - a.x, dx), smul64(static_cast<int64_t>(skin.y) - a.y, dy));
    // (px, py) is the foot of the projection, measured from a. fast_calc_locus_weight only calls
    // with a.x < skin.x <= b.x, which keeps len2 above zero.
    const int64_t px = awb_div_round_long(smul64(c, dx), len2), py = awb_div_round_long(smul64(c, dy), len2);
    // With a = (0, 0), b = (100, 0) and skin = (25, 40), c is 2500, px is 25 and t is 25: light b
    // gets 25 and light a gets 75.
    const int32_t t = awb_clamp(
        saturate(awb_div_round_long(100LL * awb_sqrt_int(saturate(awb_wrap::ssq64(px, py))), awb_sqrt_int(saturate(len2)))),
        0, 100);
    weight[ib] = t;
    weight[ia] = 100 - t;
}

}  // namespace

// When first_light is 1, refs[0] is left unwritten, so it must not be read afterwards.
void fast_interp_skin_refs(const face_ast_data* ctx, int32_t level, face_point refs[FACE_LIGHTS]) {
    const int32_t* k = ctx->level_knot;
    for (int32_t i = first_light(ctx); i < FACE_LIGHTS; ++i) {
        const face_skin_light& l = ctx->param.ast.light[i];
        awb_pair out;
        // A level equal to k[1] goes to the second segment, which starts at the same ref[1] where
        // the first one ends, so the reference does not jump at the knot.
        if (level < k[1]) {
            awb_interp_pair_clamped(&out, level, k[0], k[1], {l.ref[0].x, l.ref[0].y}, {l.ref[1].x, l.ref[1].y});
        } else {
            awb_interp_pair_clamped(&out, level, k[1], k[2], {l.ref[1].x, l.ref[1].y}, {l.ref[2].x, l.ref[2].y});
        }
        refs[i] = {out.v0, out.v1};
    }
}

// Mixes an inverse-square share (near_weight) with an inverse-distance share (spread_weight) and
// turns the result into percent. Not every entry of weight is written, so the caller has to pass
// it zeroed. The nearest light and its distance stay in ctx even when the call fails.
int32_t fast_calc_distance_weight(face_ast_data* ctx, face_point skin, const face_point* refs, int32_t* weight) {
    if (ctx == nullptr || refs == nullptr || weight == nullptr) return FACE_E_NULL;
    const face_ast_tuning& ast = ctx->param.ast;
    int32_t s[FACE_LIGHTS] = {}, d[FACE_LIGHTS] = {};
    int32_t nearest = FACE_LIGHTS, dn = kFar;
    for (int32_t i = first_light(ctx); i < FACE_LIGHTS; ++i) {
        s[i] = square_dist(skin, refs[i]);
        d[i] = awb_sqrt_int(s[i]);
        if (d[i] < dn) {
            dn = d[i];
            nearest = i;
        }
    }
    ctx->nearest_dist = dn;
    ctx->nearest_light = nearest;
    if (nearest == FACE_LIGHTS) return FACE_E_NULL;
    const int32_t c1 = ast.near_weight, c2 = ast.spread_weight;
    // An exact hit takes all the weight and leaves before the divisions by s[i] and d[i]. Its size
    // need not be 100, since fast_predict_neutral divides by the sum of the weights.
    if (dn == 0) {
        weight[nearest] = saturate(static_cast<int64_t>(c1) + c2);
        return 0;
    }
    int32_t big = dn;
    for (int32_t limit : ast.dist_limit) big = limit > big ? limit : big;
    // Lights up to twice big keep their full weight and those from 2.5 times big get none: with
    // big = 40, a light at 90 keeps half. As big is at least dn, the nearest light stays in full
    // reach.
    const int32_t reach0 = saturate(2LL * big), reach1 = saturate(awb_div_round_long(5LL * big, 2));
    int64_t w[FACE_LIGHTS] = {}, sum = 0;
    for (int32_t i = first_light(ctx); i < FACE_LIGHTS; ++i) {
        // With c1 = 60, c2 = 40, big = 20 and lights at distances 10 and 20, the shares are 60 +
        // 80 = 140 and 15 + 40 = 55, which become weights 72 and 28.
        const int64_t near = awb_div_round_long(static_cast<int64_t>(c1) * s[nearest], s[i]) +
                             awb_div_round_long(static_cast<int64_t>(c2) * big, d[i]);
        w[i] = near * awb_interp_clamped(d[i], reach0, reach1, 100, 0) / 100;
        sum += w[i];
    }
    for (int32_t i = first_light(ctx); i < FACE_LIGHTS; ++i) weight[i] = saturate(awb_div_round_long(100 * w[i], sum));
    return 0;
}

// Gives weight to one or two lights of the chain and leaves the other entries untouched, so weight
// has to arrive zeroed.
int32_t fast_calc_locus_weight(face_point skin, const face_point* refs, int32_t* weight) {
    if (refs == nullptr || weight == nullptr) return FACE_E_NULL;
    // Tungsten, warm fluorescent, fluorescent, daylight, shade: the locus the skin is projected on.
    const int32_t chain[5] = {1, 2, 3, 5, 6};
    if (skin.x <= refs[chain[0]].x) {
        weight[chain[0]] = 100;
        return 0;
    }
    for (int32_t k = 1; k < 5; ++k) {
        // The earlier tests failed, so the skin lies right of the previous reference and not right
        // of this one; the two references therefore differ in x.
        if (skin.x <= refs[chain[k]].x) {
            segment_weight(skin, refs[chain[k - 1]], refs[chain[k]], chain[k - 1], chain[k], weight);
            return 0;
        }
    }
    weight[chain[4]] = 100;
    return 0;
}

// Left and down edges belong to the box, right and up edges do not, so a point on a shared edge
// falls in one box. Where boxes overlap the lowest index wins; FACE_LIGHTS means no box holds the
// point.
int32_t fast_get_light_area(const face_ast_data* ctx, face_point p) {
    for (int32_t i = 0; i < FACE_LIGHTS; ++i) {
        const face_light_area& a = ctx->param.pref.area[i];
        if (a.left <= p.x && p.x < a.right && a.down <= p.y && p.y < a.up) return i;
    }
    return FACE_LIGHTS;
}

int32_t fast_predict_neutral(face_ast_data* ctx, face_point skin, int32_t level, const face_point* refs,
                             const int32_t* weight, fast_predict_result* out) {
    const face_ast_tuning& ast = ctx->param.ast;
    int64_t tol = 0, ref[2] = {}, neu[2] = {}, gr = 0, gb = 0, sum = 0;
    for (int32_t i = first_light(ctx); i < FACE_LIGHTS; ++i) {
        const int64_t g = weight[i];
        if (g == 0) continue;
        const face_skin_light& l = ast.light[i];
        tol += g * l.tolerance;
        ref[0] += g * refs[i].x;
        ref[1] += g * refs[i].y;
        neu[0] += g * l.neutral.x;
        neu[1] += g * l.neutral.y;
        gr += g * l.gain_r;
        gb += g * l.gain_b;
        sum += g;
    }
    *out = fast_predict_result{};
    // Without any weight there is nothing to divide by; the caller gets unit gains and the code 2.
    if (sum == 0) {
        FACE_LOG2(ctx, "[FaceAstPredict][Error] FaceAst WeightSum is zero!! \n");
        fast_no_prediction(out);
        return 2;
    }
    const int32_t t = saturate(awb_div_round_long(tol, sum));
    out->tolerance = t;
    out->ref = {saturate(awb_div_round_long(ref[0], sum)), saturate(awb_div_round_long(ref[1], sum))};
    const face_point weighted = {saturate(awb_div_round_long(neu[0], sum)), saturate(awb_div_round_long(neu[1], sum))};
    out->gain_factor[0] = saturate(awb_div_round_long(gr, sum));
    out->gain_factor[1] = saturate(awb_div_round_long(gb, sum));
    // The order matters: the shift reads the tolerance and reference stored above, and the
    // finishing step reads the gain factors and the shifted neutral.
    fast_shift_neutral(skin, weighted, out);
    fast_finish_prediction(ctx, level, out);
    return 0;
}

void fast_no_prediction(fast_predict_result* p) {
    *p = fast_predict_result{};
    p->gain_factor[0] = p->gain_factor[1] = kUnit;
    p->gain[0] = p->gain[1] = p->gain[2] = kUnit;
    p->light = FACE_LIGHTS;
}

void fast_shift_neutral(face_point skin, face_point weighted, fast_predict_result* p) {
    p->skin_ref = {saturate(static_cast<int64_t>(skin.x) - p->ref.x), saturate(static_cast<int64_t>(skin.y) - p->ref.y)};
    p->skin_neutral = {saturate(static_cast<int64_t>(skin.x) - weighted.x), saturate(static_cast<int64_t>(skin.y) - weighted.y)};
    // The skin's deviation within the tolerance is the skin's own variety; beyond it, the light's.
    const int64_t t = p->tolerance;
    // A dead zone for each axis, leaving only the excess so that the shift grows from zero at its
    // edge: with a tolerance of 10, deviations of 30, -30 and 5 give 20, -20 and 0.
    auto shift = [t](int64_t e) -> int64_t {
        if (e >= 0 && e >= t) return e - t;
        if (e < 0 && -e >= t) return e + t;
        return 0;
    };
    p->neutral = {saturate(weighted.x + shift(p->skin_ref.x)), saturate(weighted.y + shift(p->skin_ref.y))};
    // Taken back from the saturated neutral, so it records the movement really applied.
    p->shift = {p->neutral.x - weighted.x, p->neutral.y - weighted.y};
}

void fast_finish_prediction(const face_ast_data* ctx, int32_t level, fast_predict_result* p) {
    const face_ast_tuning& ast = ctx->param.ast;
    p->light = fast_get_light_area(ctx, p->neutral);
    // The offset is removed only for the conversions below; the area lookup and the stored neutral
    // keep it.
    const awb_xy_point n = {saturate(static_cast<int64_t>(p->neutral.x) - ast.xy_offset.x),
                            saturate(static_cast<int64_t>(p->neutral.y) - ast.xy_offset.y)};
    awb_gain_triple g;
    awb_xy_to_gain(n, &g, ctx->xy_conv[0], ctx->xy_conv[1]);
    p->gain[0] = saturate(awb_div_round_long(static_cast<int64_t>(g.r) * p->gain_factor[0], kUnit));
    p->gain[1] = g.g;
    p->gain[2] = saturate(awb_div_round_long(static_cast<int64_t>(g.b) * p->gain_factor[1], kUnit));
    p->rgb[1] = level;
    // R and B come from the point and the level alone; the gain factors do not reach this RGB.
    awb_xy_to_rgb_ratio(n, &p->rgb[0], level, &p->rgb[2], ctx->xy_conv[0], ctx->xy_conv[1]);
}
