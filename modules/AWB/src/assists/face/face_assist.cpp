// The face assist: the skin colour of the faces as a white-balance hint. Each frame the face XY is
// smoothed, the skin-colour predictor turns it into a neutral point and a gain, an eight-frame
// history decides whether that answer is steady, and five probabilities give a confidence per
// light. Without a face the last answer is held while its confidences fade.
#include <cstdlib>
#include <cstring>

#include "assists/face/face_internal.h"
#include "toolbox/awb_wrap.h"
#include "toolbox/awb_toolbox.h"

namespace {

// Factor of one: target predictions set both gain factors to this, so their gain carries no
// correction of its own.
constexpr int32_t kUnit = 512;
// Start value for the nearest-target search and preset of each light's P3 distance, so a light
// that face_assist_calc_p3 has not measured reads as far away.
constexpr int32_t kFar = 0xffff;
constexpr int32_t kHistory = 8;
// Status bits. A delay frame that also leaves the history's tolerance carries kDelay and kUnstable
// together, so test those two with a mask; kStable is set only when no other bit is.
constexpr int32_t kStable = 1, kDelay = 2, kUnstable = 4;

int32_t saturate(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v)); }
int32_t div_round(int64_t a, int64_t b) { return saturate(awb_div_round_long(a, b)); }

// Copies the raw tuning bytes into a typed record, so no pointer of another type is laid over the
// parameter area. assist_tuning must therefore hold at least sizeof(fast_tuning) bytes in exactly
// that layout.
fast_tuning tuning(const face_ast_data* ctx) {
    fast_tuning t;
    std::memcpy(&t, ctx->param.ast.assist_tuning, sizeof t);
    return t;
}

// c holds the two x knots first and then the two y values.
int32_t curve(int32_t x, const int32_t c[4]) { return awb_interp_clamped(x, c[0], c[1], c[2], c[3]); }

int32_t lv_of(const face_ast_data* ctx) { return ctx->input.word[3]; }
bool smooth_on(const face_ast_data* ctx) { return ctx->input.word[0] != 0; }
// A strobe frame without smoothing is taken as it comes.
bool unsmoothed_strobe(const face_ast_data* ctx) { return !smooth_on(ctx) && ctx->input.word[1] == 1; }
// The lowest light that gets a P1. With 1, light 0 keeps the cleared P1 of the new frame, and so
// its probability is 0 as well.
int32_t first_light(const face_ast_data* ctx) { return awb_clamp(ctx->first_light, 0, 1); }

// Table 0 belongs to the non-neutral case and table i + 1 to light i. The 19 values stand 10 LV
// apart, so 18 steps cover LV 0 to 180.
int32_t p1_of(const fast_tuning& t, int32_t table, int32_t lv) {
    int32_t ys[19];
    for (int32_t k = 0; k < 19; ++k) ys[k] = t.p1[table][k];
    return awb_lookup_uniform_table(lv, ys, 18, 10);
}

// P3 grows with the count of steady frames. A curve of {2, 10, 0, 100} gives 50 at count 6 and 100
// at count 10; the count is clamped to c[1] first, so a count held above the curve still reads as
// its top.
int32_t stable_p3(const fast_tuning& t, int32_t count) {
    const int32_t* c = t.stable_curve;
    return awb_interp_clamped(awb_clamp(count, 0, c[1]), c[0], c[1], c[2], c[3]);
}

void log_p3(face_ast_data* ctx, const fast_tuning& t, int32_t count, int32_t p3) {
    FACE_LOG(ctx, "[FaceAst-P3] stable_cnt(%d->%d), P3(%d)\n", count, awb_clamp(count, 0, t.stable_curve[1]), p3);
}

// The skin-colour prediction of the smoothed face XY; 0, or 2 after logging why it failed.
int32_t default_prediction(face_ast_data* ctx, face_point skin, fast_predict_result* out) {
    const face_cmn_config& cmn = ctx->param.cmn;
    const face_frame_result& res = ctx->result;
    // The skin references depend on brightness. The level is either LV times 16 or the weighted
    // face G, and the references must be tuned on the same scale as the flag selects.
    const int32_t level = cmn.lv_ref_flag == 1 ? saturate(static_cast<int64_t>(lv_of(ctx)) * 16) : res.avg_wei_rgb[1];
    face_point refs[FACE_LIGHTS] = {};
    int32_t weight[FACE_LIGHTS] = {};
    fast_interp_skin_refs(ctx, level, refs);
    const int32_t rc = cmn.dist_weight_flag == 1 ? fast_calc_distance_weight(ctx, skin, refs, weight)
                                                 : fast_calc_locus_weight(skin, refs, weight);
    if (rc != 0) {
        FACE_LOG(ctx, "[FaceAst-Target-Dft] Get weight error!\n");
        return 2;
    }
    if (fast_predict_neutral(ctx, skin, res.avg_rgb[1], refs, weight, out) != 0) {
        FACE_LOG(ctx, "[FaceAst-Target-Dft] Get predict data error!\n");
        return 2;
    }
    const fast_state& st = ctx->fst;
    FACE_LOG(ctx,
             "[FaceAst-Target-Dft] OrigWeiFaceG(%d), PrevWeiFaceXY(%d, %d), OrigWeiFaceXY(%d, %d), SmoothWeiFaceXY(%d, "
             "%d), FaceTarget(%d, %d) TOL(%d), RefWei(%d, %d, %d, %d, %d, %d, %d), FinalNeutralXY(%d, %d), "
             "FacePredictGain(%d, %d, %d), NeutralRGB(%d, %d, %d)PredictorLight(%d), FaceShift(%d, %d)\n",
             res.avg_wei_rgb[1], st.tempo_face.x, st.tempo_face.y, res.xy[0], res.xy[1], skin.x, skin.y, out->ref.x,
             out->ref.y, out->tolerance, weight[1], weight[2], weight[3], weight[4], weight[5], weight[6], weight[7],
             out->neutral.x, out->neutral.y, out->gain[0], out->gain[1], out->gain[2], out->rgb[0], out->rgb[1],
             out->rgb[2], out->light, out->shift.x, out->shift.y);
    return 0;
}

// Compares the frame against the history; the status bits it adds.
int32_t history_check(face_ast_data* ctx, face_point face, face_point neutral) {
    fast_state& st = ctx->fst;
    // Until the ring has wrapped, hist_index is the number of entries held. The sums below run
    // over all eight slots, which is right only while unused slots add nothing, so a reset has to
    // clear them.
    const int32_t count = st.hist_full != 0 ? kHistory : st.hist_index;
    int64_t sum[8] = {};
    for (const fast_history_entry& e : st.hist) {
        const int32_t v[8] = {e.face.x, e.face.y, e.neutral.x, e.neutral.y, e.gain[0], e.gain[1], e.gain[2], e.tolerance};
        for (int32_t k = 0; k < 8; ++k) sum[k] += v[k];
    }
    // The means stay in the state because fast_predict_frame records them in place of the frame's
    // own values when the face is unsteady. They exclude the current frame, which is queued later.
    st.avg_face = {div_round(sum[0], count), div_round(sum[1], count)};
    st.avg_neutral = {div_round(sum[2], count), div_round(sum[3], count)};
    for (int32_t c = 0; c < 3; ++c) st.avg_gain[c] = div_round(sum[4 + c], count);
    const int32_t avg_tol = div_round(sum[7], count);
    const int32_t amp = ctx->scale;
    // The scale is in 1/128: a mean tolerance of 60 with scale 192 gives 90, and a mean of 100
    // gives 150, which the clamp brings down to 120.
    st.tol_m = awb_clamp(saturate((static_cast<int64_t>(avg_tol) * amp) >> 7), 40, 120);
    // Each axis is tested by itself, and a difference equal to the tolerance still counts as
    // steady.
    auto off = [&](int32_t a, int32_t b) { return std::llabs(static_cast<int64_t>(a) - b) > st.tol_m; };
    if (!off(face.x, st.avg_face.x) && !off(face.y, st.avg_face.y) && !off(neutral.x, st.avg_neutral.x) &&
        !off(neutral.y, st.avg_neutral.y)) {
        return 0;
    }
    // Counts unsteady frames until a steady one clears it; fast_predict_frame compares it with the
    // delay limit to decide whether the new colour may enter the history.
    ++st.unstable_cnt;
    FACE_LOG(ctx,
             "[%d][FastStableChk] FaceXY or NeutralXY unstable, OriTOL,%d, AMP,%d, TOL,%dFaceXY,%d,%d, Avg,%d,%d, "
             "NeutralXY,%d,%d, Avg,%d,%d \n",
             ctx->sensor, avg_tol, amp, st.tol_m, face.x, face.y, st.avg_face.x, st.avg_face.y, neutral.x, neutral.y,
             st.avg_neutral.x, st.avg_neutral.y);
    return kUnstable;
}

// Writes the frame over the oldest slot once the ring is full. It needs the final prediction and
// the face gain, so both must be worked out before the call.
void enqueue(face_ast_data* ctx, face_point face, const fast_frame& f) {
    fast_state& st = ctx->fst;
    fast_history_entry& e = st.hist[st.hist_index % kHistory];
    e = {0, lv_of(ctx), face, f.pred.neutral, {f.face_gain[0], f.face_gain[1], f.face_gain[2]}, f.pred.tolerance};
    // hist_index starts at 0 and then runs from 1 to 8. The eighth entry leaves it at 8, which
    // already counts as eight entries; the ninth goes to slot 0, sets hist_full and brings the
    // index back to 1.
    if (st.hist_index == kHistory) st.hist_full = 1;
    st.hist_index = st.hist_index % kHistory + 1;
    st.hist_count = st.hist_count + 1 > kHistory ? kHistory : st.hist_count + 1;
    FACE_LOG(ctx, "[FaceAst-Enq] TmpBufNum(%d), LV(%d), XY(%d, %d), TOL(%d)\n", st.hist_count, e.lv, face.x, face.y,
             e.tolerance);
}

// The skin-shift confidence of the frame's light group.
int32_t shift_weight(const face_ast_data* ctx, const fast_predict_result& p) {
    int32_t g = p.light;
    if (g == FACE_LIGHTS) {
        const face_light_area* area = ctx->param.pref.area;
        g = p.neutral.x < area[1].right ? 1 : (p.neutral.x < area[3].right ? 3 : 5);
    }
    // Lights 1 and 2 share the first group, 3 and 4 the second, and the rest fall into the third,
    // light 0 included.
    const int32_t group = g == 1 || g == 2 ? 0 : (g == 3 || g == 4 ? 1 : 2);
    // Upward and downward shifts have their own tables; a shift of exactly 0 uses the second.
    // Entries stand 25 apart, so a shift of -60 reads the second table between entries 2 and 3.
    const int32_t* table = ctx->param.ast.shift_conf[group][p.shift.y > 0 ? 0 : 1];
    return awb_lookup_uniform_table(saturate(std::llabs(static_cast<int64_t>(p.shift.y))), table, 10, 25);
}


using list_face = fast_list_face;

// The neutral point a target gives at the frame's LV and level.
face_point target_neutral(const face_ast_data* ctx, const fast_target& t) {
    const int32_t lv = lv_of(ctx);
    const int32_t n = awb_clamp(t.lv_count, 0, 8);
    // Picks the two LV knots around the frame. Below the first knot, or with fewer than two knots,
    // both are 0; from the last knot on, both are n - 1. With knots 0, 50, 100 and LV 70 they are
    // 1 and 2. The knots must ascend.
    int32_t j = 0, k = 0;
    if (n >= 2 && lv >= t.lv_knot[0]) {
        j = k = n - 1;
        for (int32_t i = 0; i + 1 < n; ++i) {
            if (lv < t.lv_knot[i + 1]) {
                j = i;
                k = i + 1;
                break;
            }
        }
    }
    // The neutral point at one LV knot. Level types 1 and 2 blend the low and high points by the
    // matching word of assist_in, which fast_predict_frame must have stored for this frame; other
    // types take the low point as it is.
    auto at = [&](int32_t i) {
        face_point p = t.low_neutral[i];
        if (t.level_type == 1 || t.level_type == 2) {
            const int32_t level = ctx->assist_in[t.level_type - 1];
            awb_pair out;
            awb_interp_pair_clamped(&out, level, t.level_knot[0], t.level_knot[1], {t.low_neutral[i].x, t.low_neutral[i].y},
                                    {t.high_neutral[i].x, t.high_neutral[i].y});
            p = {out.v0, out.v1};
        }
        return p;
    };
    const face_point a = at(j), b = at(k);
    awb_pair out;
    // Level is resolved at both knots first and LV last. When j equals k both ends are the same
    // point.
    awb_interp_pair_clamped(&out, lv, t.lv_knot[j], t.lv_knot[k], {a.x, a.y}, {b.x, b.y});
    return {out.v0, out.v1};
}

// The targets' prediction for one face; false when its weights sum to 0.
bool predict_face(face_ast_data* ctx, const fast_tuning& tt, list_face& f, const face_point* neutral) {
    const face_ast_tuning& ast = ctx->param.ast;
    const int32_t count = awb_clamp(ctx->target_count, 0, FACE_TARGETS);
    // Squared and plain distances are divisors further down, so a floor of 0 becomes 1 to keep a
    // face lying exactly on a target from dividing by zero.
    const int64_t floor = tt.dist_floor != 0 ? tt.dist_floor : 1;
    face_point skin[FACE_TARGETS];
    int64_t sq[FACE_TARGETS], d[FACE_TARGETS];
    int64_t m = kFar, sm = 0;
    int32_t nearest = -1;
    for (int32_t i = 0; i < count; ++i) {
        const fast_target& t = ctx->target[i];
        skin[i] = t.skin_ref;
        // With race points on, the target's skin point moves towards that race's point as the race
        // confidence rises. The range test guards the four-entry tables and leaves out faces whose
        // race is -1.
        if (ctx->race.points_flag == 1 && f.race >= 0 && f.race < 4) {
            awb_pair out;
            awb_interp_pair_clamped(&out, f.race_conf, ctx->race.conf_knot[0][f.race], ctx->race.conf_knot[1][f.race],
                                    {t.skin_ref.x, t.skin_ref.y}, {t.race_point[f.race].x, t.race_point[f.race].y});
            skin[i] = {out.v0, out.v1};
        }
        const int64_t dx = static_cast<int64_t>(f.xy.x) - skin[i].x, dy = static_cast<int64_t>(f.xy.y) - skin[i].y;
        sq[i] = awb_wrap::ssq64(dx, dy);  // points anywhere in int32: the square saturates
        if (sq[i] < floor * floor) {
            sq[i] = floor * floor;
            d[i] = floor;
        } else {
            d[i] = awb_sqrt_int(saturate(sq[i]));
        }
        // The first target wins a tie. Its squared distance is kept as well, because the near term
        // below is relative to it.
        if (d[i] < m) {
            m = d[i];
            sm = sq[i];
            nearest = i;
        }
    }
    int64_t w[FACE_TARGETS] = {}, sum = 0;
    if (nearest >= 0) {
        // The spread term is scaled by the largest of the nearest distance and the tuned limits,
        // so it never uses less than the nearest distance.
        int64_t big = m;
        for (int32_t limit : ast.dist_limit) big = limit > big ? limit : big;
        // Full weight up to twice the nearest distance, none from two and a half times on. With
        // the nearest at 40, a target at 90 lies halfway between 80 and 100 and keeps half its
        // weight.
        const int32_t fade0 = saturate(2 * m), fade1 = saturate(awb_div_round_long(5 * m, 2));
        for (int32_t i = 0; i < count; ++i) {
            // Squares that saturate and tuned weights of any size: the weights saturate too (exact
            // wherever they fit).
            const int64_t near = awb_wrap::sadd64(awb_div_round_long(awb_wrap::smul64(ast.near_weight, sm), sq[i]),
                                                  awb_div_round_long(awb_wrap::smul64(ast.spread_weight, big), d[i]));
            // For near weight 100, spread weight 10, nearest 40 and big 120, a target at 80 gets
            // 100 * 1600 / 6400 + 10 * 120 / 80 = 40, and the nearest one gets 100 + 30 = 130.
            w[i] = awb_wrap::smul64(near, awb_interp_clamped(saturate(d[i]), fade0, fade1, 100, 0)) / 100;
            sum = awb_wrap::sadd64(sum, w[i]);
        }
    }
    int64_t wsum = 0, tol = 0, ref[2] = {}, neu[2] = {};
    for (int32_t i = 0; i < count; ++i) {
        // Weights become rounded percentages, which need not add up to 100: three equal targets
        // get 33 each. The averages therefore divide by wsum, the sum of the rounded values, and
        // not by 100.
        f.ref_weight[i] = saturate(awb_div_round_long(awb_wrap::smul64(100, w[i]), sum));
        const int64_t g = f.ref_weight[i];
        if (g <= 0) continue;
        wsum += g;
        tol += g * ctx->target[i].tolerance;
        ref[0] += g * skin[i].x;
        ref[1] += g * skin[i].y;
        neu[0] += g * neutral[i].x;
        neu[1] += g * neutral[i].y;
        // These two arrays are shared by all faces of the frame: a later face that gives the
        // target weight overwrites the entry of an earlier one.
        ctx->assist_value[i] = f.ref_weight[i];
        ctx->assist_point[i] = skin[i];
    }
    fast_predict_result& p = f.pred;
    // fast_no_prediction marks the result, and the caller takes the face's weight away so that it
    // cannot enter the merge.
    if (wsum == 0) {
        FACE_LOG(ctx, "[FaceAstPredict][Error] FaceAst WeightSum is zero!! \n");
        fast_no_prediction(&p);
        return false;
    }
    // The record is cleared before it is filled, as it may hold values from before. Reference,
    // tolerance, shifted neutral and gain factors must be in place when fast_finish_prediction
    // completes it with the face's G.
    p = fast_predict_result{};
    p.tolerance = div_round(tol, wsum);
    p.ref = {div_round(ref[0], wsum), div_round(ref[1], wsum)};
    fast_shift_neutral(f.xy, {div_round(neu[0], wsum), div_round(neu[1], wsum)}, &p);
    p.gain_factor[0] = p.gain_factor[1] = kUnit;
    fast_finish_prediction(ctx, f.g, &p);
    return true;
}

}  // namespace

// Merges the faces' predictions: faces far from their consensus leave it, the others weigh by
// how near they stay. 0, or 2 when nothing is left to merge.
int32_t fast_combine_target_list(face_ast_data* ctx, const fast_list_face* faces, int32_t count, fast_predict_result* out) {
    if (count <= 0) return 2;
    const fast_tuning t = tuning(ctx);
    // The near limit is 20..255 and the far one not below it.
    const int32_t near = awb_clamp(t.near_limit, 20, 255), far = t.far_limit > near ? t.far_limit : near;
    // A working copy: dropping a face only zeroes its entry here, and the caller's list stays as
    // it was for the log.
    int64_t weight[FACE_MAX];
    // The weighted mean of the neutral points. It reports false before dividing when no weight is
    // left.
    auto mean = [&](face_point* p) {
        int64_t sx = 0, sy = 0, ws = 0;
        for (int32_t k = 0; k < count; ++k) {
            sx += weight[k] * faces[k].pred.neutral.x;
            sy += weight[k] * faces[k].pred.neutral.y;
            ws += weight[k];
        }
        if (ws == 0) return false;
        *p = {div_round(sx, ws), div_round(sy, ws)};
        return true;
    };
    for (int32_t k = 0; k < count; ++k) weight[k] = faces[k].weight;
    face_point centre;
    if (!mean(&centre)) return 2;
    // One pass against the first mean removes outliers, and the mean is then taken again without
    // them. Points at x 0, 0 and 300 with equal weights give 100; with a far limit of 150 the
    // third leaves and the centre moves to 0. Two equal faces 400 apart are both 200 from their
    // mean, so both leave and the merge fails.
    for (int32_t k = 0; k < count; ++k) {
        const face_point& n = faces[k].pred.neutral;
        if (awb_approx_distance(n.x, n.y, centre.x, centre.y) >= far) weight[k] = 0;
    }
    if (!mean(&centre)) return 2;
    int64_t ws = 0, ref[2] = {}, neu[2] = {}, g = 0, tol = 0;
    for (int32_t k = 0; k < count; ++k) {
        if (weight[k] == 0) continue;
        const face_point& n = faces[k].pred.neutral;
        const int32_t h = awb_approx_distance(n.x, n.y, centre.x, centre.y);
        // With limits 50 and 150, a face 100 from the centre counts half. The two comparisons come
        // first, so the interpolation only runs when near is below far, even if the tuning makes
        // the limits equal.
        const int32_t c = h < near ? 100 : (h >= far ? 0 : awb_interp_clamped(h, near, far, 100, 0));
        const int64_t w = weight[k] * c;
        ws += w;
        ref[0] += w * faces[k].pred.ref.x;
        ref[1] += w * faces[k].pred.ref.y;
        neu[0] += w * n.x;
        neu[1] += w * n.y;
        g += w * faces[k].g;
        tol += w * faces[k].pred.tolerance;
    }
    if (ws == 0) return 2;
    *out = fast_predict_result{};
    out->ref = {div_round(ref[0], ws), div_round(ref[1], ws)};
    out->neutral = {div_round(neu[0], ws), div_round(neu[1], ws)};
    out->tolerance = div_round(tol, ws);
    out->gain_factor[0] = out->gain_factor[1] = kUnit;
    // Brightness is averaged with the same weights as the colour, so a face that left the
    // consensus does not influence the G used here either.
    fast_finish_prediction(ctx, div_round(g, ws), out);
    FACE_LOG(ctx, "[FaceAst-Target-List] FinalNeutXY(%d, %d)\n", out->neutral.x, out->neutral.y);
    if (ctx->config.log_enable == 1) {
        for (int32_t k = 0; k < count; ++k) {
            const list_face& f = faces[k];
            const int32_t* r = f.ref_weight;
            FACE_LOG(ctx,
                     "[FaceAst-Target-List] MgrFaceIdx(%d), Race(%d), RaceCV(%d), FaceWei(%d), FaceXY(%d, %d), "
                     "PredNeuXY(%d, %d), RefWei0(%d), RefWei1(%d), RefWei2(%d), RefWei3(%d), RefWei4(%d), RefWei5(%d), "
                     "RefWei6(%d), RefWe7(%d), RefWei8(%d), RefWei9(%d), RefWei10(%d), RefWei11(%d), RefWei12(%d), "
                     "RefWei13(%d), RefWei14(%d), RefWe15(%d)\n",
                     f.index, f.race, f.race_conf, f.weight, f.xy.x, f.xy.y, f.pred.neutral.x, f.pred.neutral.y, r[0],
                     r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14], r[15]);
        }
    }
    return 0;
}

namespace {

// The target list's prediction for the frame's faces into out: 0, 1 when there is no managed face
// (the default prediction stands), or 2 after logging the failure.
int32_t target_list(face_ast_data* ctx, face_point skin, fast_predict_result* out) {
    const fast_tuning t = tuning(ctx);
    const face_frame_result& res = ctx->result;
    list_face faces[FACE_MAX];
    int32_t count = 0;
    // Without race points the frame is treated as one face: the smoothed skin point with full
    // weight. Index and race of -1 keep predict_face from applying a race point.
    if (ctx->race.points_flag != 1) {
        faces[0] = {-1, -1, 0, 100, res.avg_rgb[1], skin, {}, {}};
        count = 1;
    } else {
        for (int32_t j = 0; j < FACE_MAX; ++j) {
            const face_managed& m = ctx->managed[j];
            // A negative face index marks an unused slot; the list is packed, so its positions
            // differ from those in managed.
            if (m.face < 0) continue;
            faces[count] = {m.face, m.race, m.race_conf, m.weight, m.rgb[1], {m.xy[0], m.xy[1]}, {}, {}};
            ++count;
        }
        if (count == 0) return 1;
    }
    face_point neutral[FACE_TARGETS] = {};
    // A target's neutral point depends on the frame's LV and levels but not on the face, so it is
    // computed once and shared by all faces.
    for (int32_t i = 0; i < awb_clamp(ctx->target_count, 0, FACE_TARGETS); ++i) neutral[i] = target_neutral(ctx, ctx->target[i]);
    // predict_face writes only targets that receive weight, so the others would otherwise show the
    // previous frame's values.
    std::memset(ctx->assist_value, 0, sizeof ctx->assist_value);
    std::memset(ctx->assist_point, 0, sizeof ctx->assist_point);
    bool any = false;
    for (int32_t k = 0; k < count; ++k) {
        if (predict_face(ctx, t, faces[k], neutral)) {
            any = true;
        } else {
            // Its prediction is unusable, and a zero weight takes it out of both means in the
            // merge.
            faces[k].weight = 0;
        }
    }
    if (!any) {
        FACE_LOG(ctx, "[FaceAst-Target-List] Get predict data error!\n");
        return 2;
    }
    if (fast_combine_target_list(ctx, faces, count, out) != 0) {
        FACE_LOG(ctx, "[FaceAst-Target-List] Get weighted predict data error!\n");
        return 2;
    }
    return 0;
}
}  // namespace

void fast_reset_buf_queue(face_ast_data* ctx) {
    // The enable goes with the frame area: the assist rests until the next frame's enables.
    ctx->assist_enable = 0;
    ctx->fast = fast_frame{};
    ctx->fst = fast_state{};
    // FACE_LIGHTS, one past the last light, stands for no light.
    ctx->predicted_light = FACE_LIGHTS;
    FACE_LOG(ctx, "[%s] -\n", "fast_reset_buf_queue");
    // Has to follow the clearing of the state, which would wipe it. The next fast_gone then
    // compares against the LV of the reset and not against a cleared value.
    ctx->fst.prev_lv = lv_of(ctx);
}

// rec holds two probability knots, three distance knots and three reductions in percent. With rec
// {20, 80, 50, 100, 200, 20, 40, 80} and p 50, c is 50 and the reductions are 10, 20, 40. Distance
// 150 then gives P3 70, midway between 80 and 60, and strength 60, the value at the outer knot of
// the segment. Distance 75 gives P3 85 and strength 80.
void fast_calc_p3_strength(int32_t p, int32_t distance, int32_t* strength, int32_t* p3, const int32_t rec[8]) {
    const int32_t c = awb_interp_clamped(p, rec[0], rec[1], 0, 100);
    int32_t r[3];
    for (int32_t k = 0; k < 3; ++k) r[k] = awb_clamp(saturate(static_cast<int64_t>(c) * rec[5 + k] / 100), 0, 100);
    if (distance > rec[3]) {
        *strength = 100 - r[2];
        *p3 = awb_interp_clamped(distance, rec[3], rec[4], 100 - r[1], 100 - r[2]);
    } else {
        *strength = 100 - r[1];
        *p3 = awb_interp_clamped(distance, rec[2], rec[3], 100 - r[0], 100 - r[1]);
    }
}

// Holds the last answer when the frame has no face or its prediction failed. Each call lowers the
// confidences, until nothing is left and the state is reset.
void fast_gone(face_ast_data* ctx) {
    const fast_tuning t = tuning(ctx);
    fast_state& st = ctx->fst;
    const int32_t lv = lv_of(ctx);
    const int32_t limit = t.scene_lv_limit > 0 ? t.scene_lv_limit : 0;
    // prev_lv is renewed on every held frame, so this measures the jump between successive frames,
    // not the drift since the face was lost. After a jump the held colour belongs to another scene
    // and is dropped at once.
    if (std::llabs(static_cast<int64_t>(lv) - st.prev_lv) > limit) {
        FACE_LOG(ctx, "[FastGone] Face Scene Change! LV Prev:%d Curr:%d Thr:%d\n", st.prev_lv, lv, limit);
        fast_reset_buf_queue(ctx);
        return;
    }
    // A gain of 0 means there is no answer to hold. This can happen when the face goes right after
    // a delay frame, which sets R and B of the face gain to 0.
    if (st.rec_gain[0] == 0 || st.rec_gain[1] == 0 || st.rec_gain[2] == 0) {
        static const char* const kZero[3] = {"[FastGone] rPrevTarget RGain is 0.\n", "[FastGone] rPrevTarget GGain is 0.\n",
                                             "[FastGone] rPrevTarget BGain is 0.\n"};
        for (int32_t c = 0; c < 3; ++c) {
            if (st.prev_gain[c] == 0) FACE_LOG(ctx, "%s", kZero[c]);
        }
        fast_reset_buf_queue(ctx);
        return;
    }
    st.portrait_cnt = 0;
    st.portrait_delay = 0;
    // Steadiness is lost one step per frame, not all at once, so a face that returns soon starts
    // from what is left.
    st.stable_cnt = st.stable_cnt > 0 ? st.stable_cnt - 1 : 0;
    st.p3 = stable_p3(t, st.stable_cnt);
    log_p3(ctx, t, st.stable_cnt, st.p3);
    const int32_t reduce = ctx->reduce2;
    const bool fade = t.portrait_enable == 0 || t.portrait_enable == 1;
    int64_t sum = 0;
    for (int32_t i = 1; i < FACE_LIGHTS; ++i) {
        int32_t& p = st.p[i];
        // With a reduction of 5, a probability of 12 goes to 7, then 2, then 0. Light 0 is outside
        // this loop and its probability does not keep the answer alive.
        if (p <= reduce) {
            p = 0;
        } else if (fade) {
            p -= reduce;
        }
        FACE_LOG(ctx, "[FastGone] Light(%d), confProb(%d)\n", i, p);
        sum += p;
    }
    if (sum == 0) {
        FACE_LOG(ctx, "[FastGone] Portrait - portrait_frm_cnt(%d), isDelay(%d), SumProb(%d), reset(%d)\n",
                 st.portrait_cnt, st.portrait_delay, 0, 1);
        fast_reset_buf_queue(ctx);
        return;
    }
    fast_frame& f = ctx->fast;
    // The frame record is filled again from the state because fast_predict_frame may have cleared
    // it before its prediction failed.
    f.p0 = st.p0;
    std::memcpy(f.p1, st.p1, sizeof f.p1);
    f.p2 = st.p2;
    f.p3 = st.p3;
    f.p4 = st.p4;
    std::memcpy(f.p, st.p, sizeof f.p);
    f.p1_nonneutral = st.p1_nonneutral;
    f.p_nonneutral = st.p_nonneutral;
    f.pred.light = st.prev_light;
    ctx->predicted_light = st.prev_light;
    std::memcpy(f.pred.gain, st.prev_gain, sizeof f.pred.gain);
    std::memcpy(f.face_gain, st.rec_gain, sizeof f.face_gain);
    // This is the recorded neutral, which is the history mean if the last face frame was unsteady.
    f.pred.neutral = st.tempo_neutral;
    FACE_LOG(ctx, "[Fast-Restore] calcNeutralXY(%d, %d) \n", f.pred.neutral.x, f.pred.neutral.y);
    FACE_LOG(ctx, "[FastGone] Portrait - portrait_frm_cnt(%d), isDelay(%d), SumProb(%d), reset(%d)\n", st.portrait_cnt,
             st.portrait_delay, saturate(sum), 0);
    st.prev_lv = lv;
}

int32_t fast_predict_frame(face_ast_data* ctx, const int32_t (&levels)[2]) {
    // Must come before any prediction: target_neutral reads these words.
    std::memcpy(ctx->assist_in, levels, sizeof ctx->assist_in);
    const face_frame_result& res = ctx->result;
    if (res.face_detect != 1) {
        fast_gone(ctx);
        return 0;
    }
    const fast_tuning t = tuning(ctx);
    fast_frame& f = ctx->fast;
    fast_state& st = ctx->fst;
    const int32_t lv = lv_of(ctx);
    // The face gain's G carries over a delay frame.
    const int32_t kept_g = f.face_gain[1];
    f = fast_frame{};
    f.face_gain[1] = kept_g;
    // No light until a prediction supplies one.
    f.pred.light = FACE_LIGHTS;
    for (int32_t& d : f.p3_dist) d = kFar;

    face_point skin = {res.xy[0], res.xy[1]};
    // A zero coordinate means there is no earlier face point, so the first face after a reset is
    // taken unsmoothed.
    if (!unsmoothed_strobe(ctx) && st.tempo_face.x != 0 && st.tempo_face.y != 0) {
        const int64_t v = t.smooth_weight > 0 ? t.smooth_weight : 0;
        // The old point weighs v times the new one: with v 3, old 100 and new 140 the result is
        // (140 + 300) / 4 = 110. The result is stored back, so the smoothing is recursive.
        skin = {div_round(skin.x + v * st.tempo_face.x, v + 1), div_round(skin.y + v * st.tempo_face.y, v + 1)};
    }
    const int32_t size_ratio = awb_div_round(res.max_size, 40);
    FACE_LOG(ctx, "[FaceAst-Size] size_ratio(%d)\n", size_ratio);
    // Without a G value the statistic says nothing about the face; the last answer is held and the
    // caller gets 2.
    if (res.avg_wei_rgb[1] == 0) {
        FACE_LOG(ctx, "[FaceAst-Target] Statistic error! (%d)\n", 0);
        fast_gone(ctx);
        return 2;
    }
    if (default_prediction(ctx, skin, &f.pred) != 0) {
        fast_gone(ctx);
        return 2;
    }
    // The default prediction runs first even when targets are enabled, because it stays in force
    // when target_list finds no managed face and returns 1.
    if (ctx->param.ast.target_enable == 1) {
        fast_predict_result merged;
        const int32_t rc = target_list(ctx, skin, &merged);
        if (rc == 2) {
            fast_gone(ctx);
            return 2;
        }
        if (rc == 0) f.pred = merged;
    }
    const fast_predict_result& p = f.pred;
    FACE_LOG(ctx,
             "[FaceAst-Target-Final] FinalNeutXY(%d, %d), PredGain(%d, %d, %d), NeutRGB(%d, %d, %d), PredLight(%d), "
             "FaceShift(%d, %d)\n",
             p.neutral.x, p.neutral.y, p.gain[0], p.gain[1], p.gain[2], p.rgb[0], p.rgb[1], p.rgb[2], p.light, p.shift.x,
             p.shift.y);

    // Stability against the history.
    const int32_t delay_limit = ctx->param.ast.percentage;
    const int32_t thr = ctx->percentage;
    const int32_t filled = st.hist_full != 0 ? kHistory : st.hist_index;
    int32_t s = 0;
    bool checked = false;
    // First frame of a face after a reset. prev_detect becomes 1 at the end of this function and
    // fast_gone leaves it alone, so a face that returns while its answer is still held does not go
    // through the delay again.
    if (st.prev_detect == 0 && st.delay_cnt <= delay_limit) {
        ++st.delay_cnt;
        s = kDelay;
    } else if (st.hist_count < 4 || filled == 0) {
        // Fewer than four entries are too few to compare with, so the frame counts as unsteady
        // without a check.
        s = kUnstable;
        ++st.unstable_cnt;
        checked = true;
    }
    // An unsmoothed strobe frame is not compared with the history; unless one of the branches
    // above set a bit, it passes as stable.
    if (!checked && !unsmoothed_strobe(ctx)) s |= history_check(ctx, skin, p.neutral);
    const int32_t prev_detect = st.prev_detect;
    if (s == 0) {
        ++st.stable_cnt;
        st.delay_cnt = 0;
        st.unstable_cnt = 0;
        s = kStable;
    } else if (st.stable_cnt > 0) {
        --st.stable_cnt;
    }
    // The count may rise above the curve's top by thr, which acts as a reserve. With a top of 10
    // and thr 5 it stops at 15, so five unsteady frames leave P3 at its top value and the sixth
    // begins to lower it.
    st.stable_cnt = awb_clamp(st.stable_cnt, 0, saturate(static_cast<int64_t>(thr) + t.stable_curve[1]));
    f.stable_status = s;
    FACE_LOG(ctx,
             "[%d][FastStableChk] FaceDetect(%d -> %d), DelayFrmCnt(%d), StableTol(%d), THR(%d),FaceColorUnstableCnt(%d), "
             "StableConfHiThr(%d), StableCount(%d), StableSts(%d),history_size(%d), temp_buf_idx(%d)\n",
             ctx->sensor, prev_detect, res.face_detect, st.delay_cnt, delay_limit, thr, st.unstable_cnt,
             t.stable_curve[1], st.stable_cnt, s, st.hist_count, st.hist_index);

    // P0: face size; it falls at about half the speed it rises.
    const int32_t speed = ctx->speed2, step = ctx->step2;
    f.p0_target = awb_clamp(curve(size_ratio, t.size_curve), 0, 100);
    // Speed 20 falls at 11. At speed 0 half would be 1 and faster than the rise, so the comparison
    // below keeps 0.
    const int32_t half = speed / 2 + 1;
    const int32_t p0_speed = f.p0_target < st.p0 && speed >= half ? half : speed;
    f.p0 = awb_smooth_step(p0_speed, step, 0, 100, st.p0, f.p0_target);
    FACE_LOG(ctx, "[FaceAst-P0] Target(%d), Tempo(%d), Curr(%d), speed(%d, %d)\n", f.p0_target, st.p0, f.p0, speed,
             p0_speed);
    // P1: light level, per light.
    for (int32_t i = first_light(ctx); i < FACE_LIGHTS; ++i) {
        // The index is one higher than the light because table 0 is the non-neutral one.
        f.p1[i] = p1_of(t, i + 1, lv);
        FACE_LOG(ctx, "[FaceAst-P1] Light(%d), LV(%d), P1(%d)\n", i, lv, f.p1[i]);
    }
    f.p1_nonneutral = p1_of(t, 0, lv);
    // P2: how far the skin sits from its reference.
    f.shift_weight = shift_weight(ctx, p);
    // The shift weight has 256 as full scale: 192 becomes 75 percent.
    f.p2 = f.shift_weight * 100 / 256;
    FACE_LOG(ctx, "[FaceAst-P2] ShiftY(%d), shift_weight(%d), P2(%d)\n", p.shift.y, f.shift_weight, f.p2);
    // P3: steadiness.
    f.p3 = stable_p3(t, st.stable_cnt);
    log_p3(ctx, t, st.stable_cnt, f.p3);
    // P4: how much of the face is skin.
    f.p4_target = curve(res.avg_extra[0], t.ratio_curve);
    f.p4 = awb_smooth_step(speed, step, 0, 100, st.p4, f.p4_target);
    FACE_LOG(ctx, "[FaceAst-P4] Target(%d), Tempo(%d), Curr(%d), speed(%d)\n", f.p4_target, st.p4, f.p4, speed);

    // The four percentages are multiplied in 64 bits and leave a value out of 10000. P0 50, P2 80,
    // P3 100 and P4 100 give 4000, and a light with P1 50 then gets 4000 * 50 / 10000 = 20. Any
    // factor at 0 silences every light.
    const int64_t conf = static_cast<int64_t>(f.p2) * f.p0 * f.p3 * f.p4 / 10000;
    for (int32_t i = 0; i < FACE_LIGHTS; ++i) f.p[i] = saturate(conf * f.p1[i] / 10000);
    f.p_nonneutral = saturate(conf * f.p1_nonneutral / 10000);
    FACE_LOG(ctx, "[FaceAst-Conf] P0(%d), P2(%d), P3(%d), P4(%d)\n", f.p0, f.p2, f.p3, f.p4);
    FACE_LOG(ctx,
             "[FaceAst-Conf]      STB  T  WF  F  CWF  D   S   DF  NonNeu\n[FaceAst-Conf] P1 - %d, %d, %d, %d, %d, %d, %d, "
             "%d    %d\n[FaceAst-Conf] P  - %d, %d, %d, %d, %d, %d, %d, %d    %d\n",
             f.p1[0], f.p1[1], f.p1[2], f.p1[3], f.p1[4], f.p1[5], f.p1[6], f.p1[7], f.p1_nonneutral, f.p[0], f.p[1],
             f.p[2], f.p[3], f.p[4], f.p[5], f.p[6], f.p[7], f.p_nonneutral);

    // The face gain follows the prediction at a limited speed.
    if ((s & kDelay) != 0) {
        // R and B of 0 mark the gain as not usable yet; fast_gone resets instead of holding such a
        // gain.
        f.face_gain[0] = f.face_gain[2] = 0;
    } else if (!unsmoothed_strobe(ctx)) {
        for (int32_t c = 0; c < 3; ++c) {
            // The step starts from the previous frame's raw prediction, not from the previous face
            // gain. Speed and step are kept at 1 or more.
            f.face_gain[c] = awb_smooth_step(awb_clamp(speed, 1, 100), step > 1 ? step : 1, 0, 100, st.prev_gain[c],
                                             p.gain[c]);
        }
    } else {
        std::memcpy(f.face_gain, p.gain, sizeof f.face_gain);
    }
    FACE_LOG(ctx, "[%d][FaceAst-FaceGain] Prev(%d, %d, %d), Curr(%d, %d, %d), FaceGain(%d, %d, %d) \n", ctx->sensor,
             st.prev_gain[0], st.prev_gain[1], st.prev_gain[2], p.gain[0], p.gain[1], p.gain[2], f.face_gain[0],
             f.face_gain[1], f.face_gain[2]);

    // An unsteady face enters the history only once it has stayed unsteady for a while.
    const bool unsteady = (s & kUnstable) != 0 && (s & kDelay) == 0;
    // Delay frames are always stored. With a limit of 3, the first three unsteady frames stay out
    // and the fourth goes in, so a brief colour change does not move the means but a lasting one
    // does.
    const bool enq = !unsteady || st.unstable_cnt > delay_limit;
    FACE_LOG(ctx, "[FaceAst-EnqChk] stable_status,%d, ret,%d\n", s, enq ? 1 : 0);
    // Comes after history_check, so that a frame is not compared with a mean that already includes
    // it.
    if (enq) enqueue(ctx, skin, f);

    // From here the state takes over the frame's values; they are what fast_gone restores and
    // fades when the face disappears.
    st.p0 = f.p0;
    std::memcpy(st.p1, f.p1, sizeof st.p1);
    st.p2 = f.p2;
    st.p3 = f.p3;
    st.p4 = f.p4;
    std::memcpy(st.p, f.p, sizeof st.p);
    st.p1_nonneutral = f.p1_nonneutral;
    st.p_nonneutral = f.p_nonneutral;
    st.prev_detect = res.face_detect;
    st.prev_light = p.light;
    ctx->predicted_light = p.light;
    std::memcpy(st.prev_gain, p.gain, sizeof st.prev_gain);

    // What is held for the frames to come.
    std::memcpy(f.rec_gain, f.face_gain, sizeof f.rec_gain);
    f.tempo_face = skin;
    f.tempo_neutral = p.neutral;
    if (s == kStable) {
        FACE_LOG(ctx, "[Fast-Rec] Case-1: Stable or EnqBufferNotEnough \n");
    } else if ((s & kUnstable) != 0 && st.hist_count > 4) {
        FACE_LOG(ctx, "[Fast-Rec] Case-2: Face color unstable \n");
        // While the colour is unsteady the history's means are recorded instead of the frame's
        // values. More than four entries imply that history_check ran in this frame, so the means
        // are current.
        std::memcpy(f.rec_gain, st.avg_gain, sizeof f.rec_gain);
        f.tempo_face = st.avg_face;
        f.tempo_neutral = st.avg_neutral;
    } else if ((s & kUnstable) != 0) {
        FACE_LOG(ctx, "[Fast-Rec] Case-1: Stable or EnqBufferNotEnough \n");
    } else {
        // A delay frame without the unsteady bit ends here and keeps the frame's own values set
        // above.
        FACE_LOG(ctx, "[Fast-Rec] Unknown case: stable_status(0x%X) \n", static_cast<unsigned>(s));
    }
    std::memcpy(st.rec_gain, f.rec_gain, sizeof st.rec_gain);
    st.tempo_neutral = f.tempo_neutral;
    st.ref = p.ref;
    st.shift = p.shift;
    st.gain_factor[0] = p.gain_factor[0];
    st.gain_factor[1] = p.gain_factor[1];
    // Smoothing continues from this frame's point, even when f.tempo_face has been replaced by the
    // mean.
    st.tempo_face = skin;
    FACE_LOG(ctx, "[Fast-Rec][TempoInfo] FaceXY(%d, %d), NeutralXY(%d, %d), FaceGain(%d, %d, %d) \n", f.tempo_face.x,
             f.tempo_face.y, f.tempo_neutral.x, f.tempo_neutral.y, f.rec_gain[0], f.rec_gain[1], f.rec_gain[2]);
    st.prev_lv = lv;
    return 0;
}

void face_assist_calc_p3(face_ast_data* ctx, const face_p3_input& in, int32_t (&out)[2]) {
    const int32_t light = in.light;
    // FACE_LIGHTS itself is valid and means the non-neutral case. Any other value outside the
    // range leaves the caller's preset untouched.
    if (light < 0 || light > FACE_LIGHTS) return;
    // With the assist off a light gets no face probability and a neutral P3 of 100; in the
    // non-neutral case P3 keeps the caller's preset.
    if (ctx->assist_enable == 0) {
        if (light < FACE_LIGHTS) out[1] = 100;
        out[0] = 0;
        return;
    }
    fast_frame& f = ctx->fast;
    const fast_tuning t = tuning(ctx);
    const face_point n = f.pred.neutral;
    // The predicted neutral is moved by the calibration offset before it is compared with the
    // light's point.
    const int64_t dx = static_cast<int64_t>(in.light_xy.x) - (static_cast<int64_t>(n.x) - in.calibration_xy.x);
    const int64_t dy = static_cast<int64_t>(in.light_xy.y) - (static_cast<int64_t>(n.y) - in.calibration_xy.y);
    // Distances this far are far whatever they are: the square root reads 31 bits.
    const int64_t dy2 = awb_wrap::smul64(dy, dy);
    // The y part is weighted in 1/128. Differences of 30 and 40 give 900 + 1600 and distance 50 at
    // ratio 128, and 900 + 3200 at ratio 256. Capping the squared y at 31 bits keeps its product
    // with the ratio within 64 bits.
    const int64_t d2 = awb_wrap::sadd64(awb_wrap::smul64(dx, dx),
                                        (static_cast<int64_t>(ctx->gain_ratio) * (dy2 > INT32_MAX ? INT32_MAX : dy2)) >> 7);
    const int32_t distance = awb_sqrt_int(saturate(d2));
    const int32_t p = light < FACE_LIGHTS ? f.p[light] : f.p_nonneutral;
    int32_t strength = 0, p3 = 100;
    fast_calc_p3_strength(p, distance, &strength, &p3, t.strength);
    out[1] = p3;
    // The face's share is what P3 gives up, scaled by the light's own probability: P3 70 and in.p
    // 80 give 30 * 80 / 100 = 24.
    out[0] = awb_clamp(saturate(static_cast<int64_t>(100 - p3) * in.p / 100), 0, 100);
    if (light < FACE_LIGHTS) {
        f.p3_dist[light] = distance;
        f.strength[light] = strength;
    } else {
        f.nonneutral_dist = distance;
        f.nonneutral_strength = strength;
        f.nonneutral_p3 = p3;
    }
    FACE_LOG(ctx, "[FaceAst-CalcP3] Light(%d), P3(%d), LightXY(%d, %d), NeutralXY(%d, %d), distance(%d), Strength(%d) \n",
             light, p3, in.light_xy.x, in.light_xy.y, n.x, n.y, distance, strength);
}

void fast_get_result(face_ast_data* ctx, face_assist_result& out) {
    const fast_frame& f = ctx->fast;
    const fast_state& st = ctx->fst;
    // prev_detect stays 1 while fast_gone holds the answer and is cleared by the reset, so a held
    // answer is still reported as detected.
    const int32_t detect = ctx->result.face_detect == 1 || st.prev_detect == 1 ? 1 : 0;
    // P1 is left out, so this confidence does not depend on the light. Four percentages divided by
    // 1000000 give a percentage again: 50, 80, 100 and 100 make 40.
    const int32_t conf = saturate(static_cast<int64_t>(f.p0) * f.p2 * f.p3 * f.p4 / 1000000);
    const int32_t p03 = saturate(static_cast<int64_t>(f.p0) * f.p3 / 100);
    out = face_assist_result{};
    out.detect = static_cast<uint8_t>(detect);
    out.light = f.pred.light;
    // The recorded gain is reported, which may be the history mean, while rgb and neutral come
    // from the prediction.
    std::memcpy(out.gain, f.rec_gain, sizeof out.gain);
    std::memcpy(out.rgb, f.pred.rgb, sizeof out.rgb);
    out.neutral = f.pred.neutral;
    out.confidence = conf;
    out.p0_p3 = p03;
    out.p2 = f.p2;
    out.p3 = f.p3;
    out.p4 = f.p4;
    FACE_LOG(ctx,
             "[%d][%s] FaceAstResult-isDetect:%d, TempoIsDetect:%d, P0:%d P2:%d P3:%d P4:%d, Confidence:%d, Output(P0:%d "
             "P2:%d P3:%d P4:%d), NeuXY:%d, %d",
             ctx->sensor, "fast_get_result", ctx->result.face_detect, st.prev_detect, f.p0, f.p2, f.p3, f.p4, conf, p03,
             f.p2, f.p3, f.p4, f.pred.neutral.x, f.pred.neutral.y);
}
