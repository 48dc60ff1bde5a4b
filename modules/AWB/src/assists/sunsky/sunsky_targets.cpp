// The sun/sky assist's colour targets: extra colours confirmed over frames, the sky, the
// reference-white colours and the GP point, each pulling the white-balance gain toward its own.
#include <cstdlib>
#include <cstring>

#include "assists/sunsky/sunsky.h"
#include "toolbox/awb_wrap.h"
#include "assists/sunsky/sunsky_log.h"

namespace {

using sunsky::flag_log;
using sunsky::knots;
using sunsky::plain_log;

// Status codes of the functions below, with 0 for success. On kInactive and kNullPointer the gain
// functions return before writing their output, so a caller must keep the gain it already has.
constexpr int32_t kInactive = 1;
constexpr int32_t kNullPointer = 4;
constexpr int32_t kNoBlocks = 5;
// Limits the cell type before it indexes cv_weight for the extra colours.
constexpr int32_t kMaxType = 21;

bool active(const sunast_data* ctx) { return sa_is_enabled(ctx) != 0; }
// The weight functions test this before active(), so state 4 takes the fade path whatever
// sa_is_enabled returns.
bool fading(const sunast_data* ctx) { return ctx->stat_state == 4; }

// The range test comes first because shifting a 32-bit mask by a negative count or by 32 and more
// is undefined. A mask of 0x6 accepts types 1 and 2.
bool type_in(uint32_t mask, int32_t t) { return t >= 0 && t < 32 && ((mask >> t) & 1u) != 0; }

int32_t saturate(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

// The LV ramp of the sky and the extra colours: V1 between the LV knots, V0 far outside.
int32_t lv_ramp(int32_t lv, int32_t l0, int32_t l1, int32_t v0, int32_t v1, int32_t margin) {
    // Without a margin there is a single slope from V0 at the first knot to V1 at the second, and
    // the weight stays at V1 above it.
    if (margin < 1) return awb_interp_clamped(lv, l0, l1, v0, v1);
    if (lv < l0) return awb_interp_clamped(lv, l0 - margin, l0, v0, v1);
    // Also serves the range between the knots, where the clamp holds V1. With knots 100 and 200,
    // margin 20, V0 0 and V1 80, an LV of 90 gives 40, 150 gives 80 and 210 gives 40 again.
    return awb_interp_clamped(lv, l1, l1 + margin, v1, v0);
}

// The fade-out step of a weight: a share of it by the fade speed, at least the minimum step.
int32_t fade(const sunast_data* ctx, int32_t w) {
    // The smoothing runs from the current weight toward a target of 0; a weight that is already
    // zero or negative becomes 0 at once.
    return w > 0 ? awb_smooth_step(ctx->nvram.fade_speed, ctx->min_step_pct, 0, 100, w, 0) : 0;
}

awb_gain_triple xy_gain(const sunast_data* ctx, awb_xy_point p) {
    awb_gain_triple g;
    awb_xy_to_gain(p, &g, ctx->stat.transform[0], ctx->stat.transform[1]);
    return g;
}

// The record's R and B moved by the colour's offset from its window centre, in proportion to
// the adaptation strength (x/64); no change for a zero channel at the centre.
awb_gain_triple adapted_gain(const sunast_data* ctx, const sunast_extra_color& e, const sunast_extra_state& st) {
    int64_t r = e.rgb[0];
    int64_t b = e.rgb[2];
    const int32_t s = e.adapt.v;
    if (s != 0) {
        // Tuned bounds and gains anywhere in int32: the window's centre is formed in 64 bits and the
        // products saturate (exact wherever they fit).
        using awb_wrap::smul64;
        const awb_gain_triple c0 =
            xy_gain(ctx, {static_cast<int32_t>((static_cast<int64_t>(e.x_min) + e.x_max) >> 1),
                          static_cast<int32_t>((static_cast<int64_t>(e.y_min) + e.y_max) >> 1)});
        const awb_gain_triple c1 = xy_gain(ctx, {st.mean_x, st.mean_y});
        // With strength 32, a centre gain of 800, a mean gain of 880 and a record of 1000, the
        // change is (80 * 1000 * 32 >> 6) / 800 = 50, half of the full 10 percent shift.
        if (c0.r != 0) r += (smul64(smul64(static_cast<int64_t>(c1.r) - c0.r, r), s) >> 6) / c0.r;
        if (c0.b != 0) b += (smul64(smul64(b, s), static_cast<int64_t>(c1.b) - c0.b) >> 6) / c0.b;
    }
    // Green is fixed at 512, so the record's own green value plays no part here; only the mode 3
    // target uses it.
    return {saturate(r), 512, saturate(b)};
}

// The sky's target over its position across the window: the segment of the position knots that
// holds it, the third below the first knot.
awb_gain_triple sky_gain(const sunast_sky& sky, int32_t mean_x) {
    const int32_t width = sky.x_max - sky.x_min;
    // Position in percent of the window width: a mean of 150 in a window from 100 to 300 gives 25.
    // An empty width gives 0 instead of a division by zero.
    const int32_t pos = width == 0 ? 0 : static_cast<int32_t>((static_cast<int64_t>(mean_x) - sky.x_min) * 100 / width);
    // The last segment is the default, so it also takes positions at or above the third knot. With
    // knots at 10, 40, 70 and 100, position 25 blends knots 0 and 1 halfway, while position 5
    // falls to this segment and is clamped to knot 2.
    int32_t s = 2;
    if (pos >= sky.knot[0].position.v && pos < sky.knot[1].position.v) {
        s = 0;
    } else if (pos >= sky.knot[1].position.v && pos < sky.knot[2].position.v) {
        s = 1;
    }
    const auto& a = sky.knot[s];
    const auto& c = sky.knot[s + 1];
    return {awb_interp_clamped(pos, a.position.v, c.position.v, a.r, c.r), 512,
            awb_interp_clamped(pos, a.position.v, c.position.v, a.b, c.b)};
}

awb_xy_point point_of(const int32_t p[2]) { return {p[0], p[1]}; }

awb_xy_point interp_point(int32_t x, int32_t x0, int32_t x1, awb_xy_point a, awb_xy_point b) {
    awb_pair out;
    awb_interp_pair_clamped(&out, x, x0, x1, {a.x, a.y}, {b.x, b.y});
    return {out.v0, out.v1};
}

// The argument is capped before it is narrowed to 32 bits, so larger values all give the root of
// INT32_MAX, about 46340, instead of wrapping.
int32_t sq_root(int64_t v) { return awb_sqrt_int(v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v)); }

}  // namespace

// Clears what is gathered within one frame and leaves the counters, base weights, last weights and
// last targets alone. Those carry the confirmation and the fade-out from frame to frame, so they
// must survive this call.
void sa_clear_target_sums(sunast_data* ctx) {
    sunast_targets& tg = ctx->targets;
    for (sunast_extra_state& e : tg.extra) {
        e.count = e.share = e.gain_weight = e.p2_weight = e.day_weight = 0;
        e.sum_x = e.sum_y = e.cv_sum = e.window_count = 0;
    }
    sunast_sky_state& sky = tg.sky;
    sky.count = sky.share = sky.cv_sum = sky.weight = sky.sum_x = sky.sum_y = sky.window_count = 0;
    for (sunast_ref_state& r : tg.ref) r.sum_r = r.sum_g = r.sum_b = r.count = 0;
}

// Unlike sa_clear_target_sums, this also drops the history: confirmation counters restart at 0,
// nothing is left to fade out, and the GP probability is smoothed from 0 again.
void sa_reset_targets(sunast_data* ctx) {
    std::memset(&ctx->targets, 0, sizeof(ctx->targets));
}

// Tests one block against the sky window and the eight extra colour windows independently, so one
// block can count for several. The cell's type and cv must already be in the grid. In each window,
// window_count takes any block that falls inside, while count and the sums take only those whose
// scene type also fits.
int32_t sa_check_block_window(sunast_data* ctx, int32_t column, int32_t row, awb_xy_point xy, int32_t g) {
    if (ctx == nullptr) return kNullPointer;
    if (!active(ctx)) return kInactive;
    // Blocks outside the grid are ignored and reported as success; the test has to precede the
    // grid access.
    if (column < 0 || column >= SUNAST_GRID_COLS || row < 0 || row >= SUNAST_GRID_ROWS) return 0;
    const sunast_grid_cell& cell = ctx->grid[row][column];
    const int32_t t = cell.type;
    const sunast_nvram& nv = ctx->nvram;
    sunast_targets& tg = ctx->targets;
    const sunast_sky& sky = nv.sky;
    // The bounds are inclusive at both ends, here and for the extra colours.
    if (sky.enable != 0 && xy.x >= sky.x_min && xy.x <= sky.x_max && xy.y >= sky.y_min && xy.y <= sky.y_max &&
        g >= sky.g_min.v && g <= sky.g_max.v) {
        tg.sky.window_count += 1;
        if (t == SUNAST_SCENE_SKY) {
            tg.sky.count += 1;
            tg.sky.cv_sum += knots(cell.cv, nv.cv_weight[SUNAST_SCENE_SKY]);
            tg.sky.sum_x += xy.x;
            tg.sky.sum_y += xy.y;
        }
    }
    for (int32_t k = 0; k < 8; ++k) {
        const sunast_extra_color& e = nv.extra_color[k];
        // With both type masks empty no block could confirm the colour, so its window count is
        // skipped as well.
        if (e.mode == 0 || (e.type_mask[0] | e.type_mask[1]) == 0) continue;
        if (xy.x < e.x_min || xy.x > e.x_max || xy.y < e.y_min || xy.y > e.y_max || g < e.g_min.v || g > e.g_max.v) {
            continue;
        }
        sunast_extra_state& st = tg.extra[k];
        st.window_count += 1;
        // A match in either mask is enough. Type 0 is not counted even if its mask bit is set, and
        // the upper limit is checked before the type indexes cv_weight.
        if (t >= 1 && t <= kMaxType && (type_in(e.type_mask[0], t) || type_in(e.type_mask[1], t))) {
            st.count += 1;
            st.cv_sum += knots(cell.cv, nv.cv_weight[t]);
            st.sum_x += xy.x;
            st.sum_y += xy.y;
        }
    }
    return 0;
}

// Turns the frame's sky counts into the weight that sa_apply_extra_color_target uses, so it runs
// after the block windows have been counted and before that function.
int32_t sa_calc_sky_weight(sunast_data* ctx, int32_t lv) {
    if (ctx == nullptr) return kNullPointer;
    const sunast_sky& sky = ctx->nvram.sky;
    sunast_sky_state& st = ctx->targets.sky;
    if (fading(ctx)) {
        if (sky.enable != 0 && st.last_weight != 0) {
            st.weight = fade(ctx, st.last_weight);
            st.last_weight = st.weight;  // so that the next frame fades further
        }
        return 0;
    }
    if (!active(ctx)) return kInactive;
    if (sky.enable == 0) return 0;
    // Without sky blocks the weight stays 0 and the means keep their last values, which sky_gain
    // still needs while the weight counts down.
    int32_t w = 0;
    if (st.count != 0) {
        // The share is in units of 1/1024 of the covered blocks: 50 sky blocks out of 800 give 64.
        st.share = awb_div_round(st.count * 1024, ctx->covered_blocks);
        st.mean_x = st.sum_x / st.count;
        st.mean_y = st.sum_y / st.count;
        const int32_t wlv =
            lv_ramp(lv, sky.lv_knot[0].v, sky.lv_knot[1].v, sky.lv_value[0].v, sky.lv_value[1].v, sky.lv_margin);
        // The LV weight is the ceiling, reached only when the share gets to its upper knot.
        w = awb_interp_clamped(st.share, sky.share_knot[0].v, sky.share_knot[1].v, 0, wlv);
    }
    const int32_t n = sky.frames;
    // One step up for a frame with sky, one step down for a frame without, held between 0 and the
    // tuned frame count; a negative count is taken as 0.
    st.counter = awb_clamp(st.counter + (w >= 1 ? 1 : -1), 0, n < 0 ? 0 : n);
    const int32_t orig = w;
    if (w >= 1) {
        st.base = w;
    } else {
        w = st.counter > 0 ? st.base : 0;  // fades over the N frames, as for the extra colours
    }
    // The counter scales the weight and the strength, in units of 1/1024, scales it again. With 4
    // frames, counter 2, weight 80 and strength 512, the result is 40 and then 20.
    st.weight = awb_round_shift(awb_wrap::wmul(ctx->strength, awb_interp_clamped(st.counter, 0, n, 0, w)), 10);
    st.last_weight = st.weight;
    flag_log(ctx, true, "[AWBSA][%d] Sky Count(%d, %d), XY(%d, %d), Weight(%d), OrigWei(%d), Strength(%d), ClrCount(%d)\n",
             ctx->frame, st.count, st.window_count, st.mean_x, st.mean_y, st.weight, orig, ctx->strength, st.counter);
    return 0;
}

// Sets the gain, P2 and day weights of each extra colour, both in normal running and in fade-out.
// It must run after the block windows are counted and before the P2, day and gain functions, which
// read these weights.
int32_t sa_fadeout_extra_color(sunast_data* ctx, int32_t lv) {
    if (ctx == nullptr) return kNullPointer;
    sunast_targets& tg = ctx->targets;
    if (fading(ctx)) {
        for (int32_t k = 0; k < 8; ++k) {
            sunast_extra_state& st = tg.extra[k];
            // The last weights are not updated here. The gain, P2 and day functions store them
            // back when they use a weight, and the next frame's fade starts from that stored
            // value.
            st.gain_weight = fade(ctx, st.last_gain_weight);
            st.p2_weight = fade(ctx, st.last_p2_weight);
            st.day_weight = fade(ctx, st.last_day_weight);
            flag_log(ctx, true, "[AWBSA][Fadeout] Extra(%d) TempoInfoModeWei(%d, %d, %d) \n", k, st.gain_weight,
                     st.p2_weight, st.day_weight);
        }
        return 0;
    }
    if (!active(ctx)) return kInactive;
    for (int32_t k = 0; k < 8; ++k) {
        const sunast_extra_color& e = ctx->nvram.extra_color[k];
        sunast_extra_state& st = tg.extra[k];
        if (e.mode == 0) continue;
        int32_t w = 0;
        // The frame counts as unconfirmed unless both the share and the LV, and for mode 2 also
        // the GP probability, leave a weight of at least 1.
        int32_t step = -1;
        if (st.count != 0) {
            st.share = awb_div_round(st.count * 1024, ctx->covered_blocks);
            st.mean_x = st.sum_x / st.count;
            st.mean_y = st.sum_y / st.count;
            st.mean_cv = st.cv_sum / st.count;
            const int32_t wlv =
                lv_ramp(lv, e.lv_knot[0].v, e.lv_knot[1].v, e.lv_value[0].v, e.lv_value[1].v, e.lv_margin);
            w = awb_interp_clamped(st.share, e.share_knot[0].v, e.share_knot[1].v, 0, wlv);
            // Mode 2 ties the colour to the GP probability. It reads whatever sa_calc_gp_prob left
            // last, so that function has to run first for this frame's value to count.
            if (w >= 1 && e.mode == 2) w = awb_interp_clamped(tg.gp.prob, e.gp_knot[0].v, e.gp_knot[1].v, 0, w);
            if (w >= 1) step = 1;
        }
        const int32_t n = e.frames < 0 ? 0 : e.frames;
        // With 4 frames, a colour needs four confirmed frames in a row from zero to reach its full
        // weight, and as many unconfirmed ones to lose it.
        st.counter = awb_clamp(st.counter + step, 0, n);
        // A colour that stops being confirmed loses its last weight over the N frames, as it
        // gained it, rather than all at once.
        if (step > 0) {
            st.base = w;
        } else {
            w = st.counter > 0 ? st.base : 0;
        }
        st.last_count = st.count;
        st.last_share = st.share;
        st.last_x = st.mean_x;
        st.last_y = st.mean_y;
        // The factor is in units of 1/256 and affects only the gain weight: a weight of 80 with
        // factor 128 gives 40, while P2 and day keep 80.
        const int32_t gain_w = awb_round_shift(awb_wrap::wmul(w, e.gain_factor.v), 8);
        st.gain_weight = awb_round_shift(awb_wrap::wmul(ctx->strength, awb_interp_clamped(st.counter, 0, n, 0, gain_w)), 10);
        st.p2_weight = awb_round_shift(awb_wrap::wmul(ctx->strength, awb_interp_clamped(st.counter, 0, n, 0, w)), 10);
        // Starts equal to the P2 weight but is kept apart, since in fade-out the two are stored
        // back by different functions.
        st.day_weight = st.p2_weight;
        // Remembered every running frame, so that a fade-out can start from the weights in force
        // when it begins.
        st.last_gain_weight = st.gain_weight;
        st.last_p2_weight = st.p2_weight;
        st.last_day_weight = st.day_weight;
        flag_log(ctx, true,
                 "[AWBSA][%d] Extra(%d), Weight(Gain,P2,DL)=(%d, %d, %d), OrigWei(%d, %d, %d), strength(%d), wei(%d), "
                 "count(%d, %d), LV(%d), conf(%d) \n",
                 ctx->frame, k, st.gain_weight, st.p2_weight, st.day_weight, gain_w, w, w, ctx->strength, w, st.count,
                 st.window_count, lv, st.counter);
    }
    return 0;
}

// Lowers the P2 of one light by each weighted extra colour in turn. Each colour works on the value
// the previous one left, so the reductions compound.
int32_t sa_calc_extra_color_p2(sunast_data* ctx, int32_t light, int32_t* p2) {
    if (ctx == nullptr) return kNullPointer;
    if (p2 == nullptr) {
        plain_log(ctx, "nullptr!! L(%d) \n", 1941);
        return kNullPointer;
    }
    // Both states go on, so that the colours keep their effect on P2 while they fade out.
    if (!active(ctx) && !fading(ctx)) return kInactive;
    // A light outside 0..7 leaves the P2 as it is and counts as success.
    if (light < 0 || light >= 8) return 0;
    for (int32_t k = 0; k < 8; ++k) {
        const sunast_extra_color& e = ctx->nvram.extra_color[k];
        sunast_extra_state& st = ctx->targets.extra[k];
        const int32_t f = e.light[light].p2.v;
        if (e.mode == 0 || st.p2_weight == 0 || f == 0) continue;
        // The reduction in percent, with the light's factor in units of 1/256. A weight of 40 and
        // factor 128 give 20, which takes a P2 of 90 down to 90 * 80 / 100 = 72.
        const int32_t r = awb_round_shift(awb_wrap::wmul(st.p2_weight, f), 8);
        const int32_t orig = *p2;
        *p2 = awb_clamp(awb_div_round(awb_wrap::wmul(orig, awb_wrap::wsub(100, r)), 100), 0, 100);
        // Hands the weight to the next fade step in sa_fadeout_extra_color.
        st.last_p2_weight = st.p2_weight;
        flag_log(ctx, true, "[AWBSA][%d] Extra(%d), Light(%d), P2_Wei(%d = %d x %d), P2(%d), OrigP2(%d), TmpP2Wei(%d)\n",
                 ctx->frame, k, light, r, st.p2_weight, f, *p2, orig, st.last_p2_weight);
    }
    return 0;
}

// Scales the daylight probability by the same compounding scheme as the P2, with the light's day
// factor and the separate day weight. Only the P2 is clamped to 0..100.
int32_t sa_calc_extra_color_day_prob(sunast_data* ctx, int32_t light, int32_t* day_prob) {
    if (ctx == nullptr || day_prob == nullptr) return kNullPointer;
    if (!active(ctx) && !fading(ctx)) return kInactive;
    if (light < 0 || light >= 8) return 0;
    for (int32_t k = 0; k < 8; ++k) {
        const sunast_extra_color& e = ctx->nvram.extra_color[k];
        sunast_extra_state& st = ctx->targets.extra[k];
        const int32_t f = e.light[light].day.v;
        if (e.mode == 0 || st.day_weight == 0 || f == 0) continue;
        const int32_t r = awb_round_shift(awb_wrap::wmul(st.day_weight, f), 8);
        *day_prob = awb_div_round(awb_wrap::wmul(*day_prob, awb_wrap::wsub(100, r)), 100);
        st.last_day_weight = st.day_weight;
        flag_log(ctx, true, "[AWBSA][%d] Extra(%d), Light(%d), DL_Wei(%d = %d x %d), DayProb(%d) \n", ctx->frame, k,
                 light, r, st.day_weight, f, *day_prob);
    }
    return 0;
}

// Passes the gain through the extra colours in index order and then through the sky. Each stage
// blends the previous output toward its own target, so the order affects the result and a later
// stage weakens the pull of an earlier one. The weights must be set beforehand by
// sa_fadeout_extra_color and sa_calc_sky_weight.
int32_t sa_apply_extra_color_target(sunast_data* ctx, awb_gain_triple in, const awb_gain_triple* reference,
                                    awb_gain_triple* out) {
    if (ctx == nullptr || reference == nullptr || out == nullptr) return kNullPointer;
    const bool fade_out = fading(ctx);
    if (!fade_out && !active(ctx)) return kInactive;
    const sunast_nvram& nv = ctx->nvram;
    sunast_targets& tg = ctx->targets;
    tg.gain_in = in;
    awb_gain_triple gain = in;
    for (int32_t k = 0; k < 8; ++k) {
        const sunast_extra_color& e = nv.extra_color[k];
        sunast_extra_state& st = tg.extra[k];
        const int32_t w = st.gain_weight;
        if (e.mode == 0 || w == 0) continue;
        st.input = gain;
        // In fade-out the target is the one kept from the last running frame; only the weight
        // changes, so the pull dies away toward a fixed colour.
        if (fade_out) {
            awb_interp_gain_clamped(&gain, w, 0, 100, gain, st.last_target);
            st.last_gain_weight = w;
            flag_log(ctx, true,
                     "[AWBSA][%d] Extra[%d] GainIn(%d, %d, %d), Target(%d, %d, %d), GainOut(%d, %d, %d), Weight(%d), "
                     "TmpWeight(%d) \n",
                     ctx->frame, k, st.input.r, st.input.g, st.input.b, st.last_target.r, st.last_target.g,
                     st.last_target.b, gain.r, gain.g, gain.b, w, st.last_gain_weight);
        } else {
            // Mode 3 makes the target relative: the record multiplies the gain that reaches this
            // stage. In the other modes the target is the adapted record divided by the reference,
            // independent of the incoming gain.
            if (e.mode == 3) {
                awb_gain_multiply(&st.target, gain, {e.rgb[0], e.rgb[1], e.rgb[2]});
            } else {
                awb_gain_divide(&st.target, adapted_gain(ctx, e, st), *reference);
            }
            // The weight is a percentage: with 25, a gain of 600 and a target of 800 give 650.
            awb_interp_gain_clamped(&gain, w, 0, 100, gain, st.target);
            st.last_target = st.target;
            st.last_gain_weight = w;
            flag_log(ctx, true,
                     "[AWBSA][%d] Extra[%d] GainIn(%d, %d, %d), Target(%d, %d, %d), GainOut(%d, %d, %d), Count(%d, %d), "
                     "Weight(%d) \n",
                     ctx->frame, k, st.input.r, st.input.g, st.input.b, st.target.r, st.target.g, st.target.b, gain.r,
                     gain.g, gain.b, st.count, st.window_count, w);
        }
        st.output = gain;
    }
    tg.gain_extra = gain;
    sunast_sky_state& sky = tg.sky;
    // The sky comes after all extra colours and starts from their result, which gain_extra keeps.
    if (nv.sky.enable != 0 && sky.weight != 0) {
        sky.input = gain;
        if (fade_out) {
            awb_interp_gain_clamped(&gain, sky.weight, 0, 100, gain, sky.last_target);
            flag_log(ctx, true,
                     "[AWBSA][%d] Sky GainIn(%d, %d, %d), Target(%d, %d, %d), GainOut(%d, %d, %d), Weight(%d) "
                     "(fadeout)\n",
                     ctx->frame, sky.input.r, sky.input.g, sky.input.b, sky.last_target.r, sky.last_target.g,
                     sky.last_target.b, gain.r, gain.g, gain.b, sky.weight);
        } else {
            // Only the mean x of the sky blocks selects the target; the mean y is just logged.
            awb_gain_divide(&sky.target, sky_gain(nv.sky, sky.mean_x), *reference);
            awb_interp_gain_clamped(&gain, sky.weight, 0, 100, gain, sky.target);
            sky.last_target = sky.target;
            sky.last_weight = sky.weight;
            flag_log(ctx, true,
                     "[AWBSA][%d] Sky GainIn(%d, %d, %d), GainTarget(%d, %d, %d), GainOut(%d, %d, %d), Weight(%d) \n",
                     ctx->frame, sky.input.r, sky.input.g, sky.input.b, sky.target.r, sky.target.g, sky.target.b,
                     gain.r, gain.g, gain.b, sky.weight);
        }
        sky.output = gain;
    }
    tg.gain_out = gain;
    *out = gain;
    return 0;
}

// Adds one block to the sums of each reference-white colour that accepts it; a block can feed
// several. The grid cell must already hold the block's type and count.
int32_t sa_accumulate_ref_white(sunast_data* ctx, const sunast_block_input* in) {
    if (ctx == nullptr || in == nullptr) return kNullPointer;
    if (in->column >= SUNAST_GRID_COLS || in->row >= SUNAST_GRID_ROWS) return 0;
    const sunast_grid_cell& cell = ctx->grid[in->row][in->column];
    for (int32_t k = 0; k < 8; ++k) {
        const sunast_ref_white& c = ctx->nvram.ref_white[k];
        if (c.mode == 0 || !type_in(c.type_mask, cell.type)) continue;
        const sunast_ref_window& w = ctx->ref_window[k];
        bool accept;
        // Without a window the block's light class decides through the mask. With one, the mask is
        // ignored and the block must lie within the inclusive rectangle, in a cell that reaches
        // the count threshold.
        if (w.enable == 0) {
            accept = in->light < 8 && ((c.class_mask >> in->light) & 1u) != 0;
        } else {
            accept = in->x >= w.left && in->x <= w.right && in->y >= w.lower && in->y <= w.upper &&
                     cell.count >= w.threshold;
        }
        if (!accept) continue;
        sunast_ref_state& st = ctx->targets.ref[k];
        // The sums stop at the int32 limits instead of wrapping, which would flip their sign.
        st.sum_r = saturate(static_cast<int64_t>(st.sum_r) + in->r);
        st.sum_g = saturate(static_cast<int64_t>(st.sum_g) + in->g);
        st.sum_b = saturate(static_cast<int64_t>(st.sum_b) + in->b);
        st.count += 1;
    }
    return 0;
}

// Works out share and weight for all eight entries whatever their mode, since the mode is tested
// where the weights are used. It must run each frame before sa_blend_extra_color_gain, which
// overwrites the weights.
int32_t sa_calc_extra_color_weight(sunast_data* ctx, uint32_t block_count) {
    if (ctx == nullptr) return kNullPointer;
    if (!active(ctx)) return kInactive;
    if (block_count == 0) return kNoBlocks;
    for (int32_t k = 0; k < 8; ++k) {
        const sunast_ref_white& c = ctx->nvram.ref_white[k];
        sunast_ref_state& st = ctx->targets.ref[k];
        // Half the divisor is added to round to the nearest 1/1024: 3 of 800 blocks give (400 +
        // 3072) / 800 = 4. The 64-bit product cannot overflow for any 32-bit count.
        const uint64_t share = (block_count / 2 + static_cast<uint64_t>(static_cast<uint32_t>(st.count)) * 1024) /
                               block_count;
        st.share = static_cast<int32_t>(share > INT32_MAX ? INT32_MAX : share);
        st.weight = awb_interp_knots(st.share, c.share_k[0], c.share_k[1], c.share_k[2],
                                     static_cast<int16_t>(c.share_y[0]), static_cast<int16_t>(c.share_y[1]),
                                     static_cast<int16_t>(c.share_y[2]));
    }
    return 0;
}

// Turns the accumulated sums into the gain that sa_blend_extra_color_gain pulls toward, after
// scaling each channel. A colour without blocks keeps its previous gain.
int32_t sa_calc_extra_color_gain(sunast_data* ctx, const int32_t scale[3]) {
    if (ctx == nullptr || scale == nullptr) return kNullPointer;
    if (!active(ctx)) return kInactive;
    for (sunast_ref_state& st : ctx->targets.ref) {
        if (st.count == 0) continue;
        const int32_t sums[3] = {st.sum_r, st.sum_g, st.sum_b};
        int32_t v[3];
        for (int32_t c = 0; c < 3; ++c) {
            // A scale of 512 is neutral. Below 2^20 the product is formed first and rounded, so
            // 600 * 1000 / 512 gives 1172. From there on the sum is shifted first, which drops its
            // lowest 9 bits.
            const int64_t p = sums[c] < 1048576 ? awb_div_round_long(static_cast<int64_t>(scale[c]) * sums[c], 512)
                                                : static_cast<int64_t>(scale[c]) * (sums[c] >> 9);
            v[c] = saturate(p);
        }
        // Red and blue are expressed against green, which stays at 512, so equal channel values
        // mean a neutral gain.
        st.gain = {awb_ratio_q9(v[1], v[0]), 512, awb_ratio_q9(v[1], v[2])};
    }
    return 0;
}

// Blends the gain toward each mode 1 colour in index order, each starting from the previous
// result. Needs the weights from sa_calc_extra_color_weight and the gains from
// sa_calc_extra_color_gain.
int32_t sa_blend_extra_color_gain(sunast_data* ctx, int32_t lv, const awb_gain_triple* in, awb_gain_triple* out) {
    if (ctx == nullptr || in == nullptr || out == nullptr) return kNullPointer;
    if (!active(ctx)) return kInactive;
    awb_gain_triple gain = *in;
    for (int32_t k = 0; k < 8; ++k) {
        const sunast_ref_white& c = ctx->nvram.ref_white[k];
        sunast_ref_state& st = ctx->targets.ref[k];
        if (c.mode != 1 || st.weight == 0) continue;
        // A weight of 1024 times a table value of 100 gives 102400, the full pull. Weight 512 with
        // table value 50 gives 25600, a quarter of the way, so 600 moves to 700 for a colour of
        // 1000.
        const int64_t wide = static_cast<int64_t>(st.weight) * awb_lookup_uniform_table(lv, c.lv_table, 22, 10);
        const int32_t w = saturate(wide);
        // The stored weight now includes the LV factor, so a second call without recomputing the
        // weights would apply the LV table twice.
        st.weight = awb_interp_clamped(w, 0, 102400, 0, 1024);
        if (w <= 0) continue;
        st.input = gain;
        awb_gain_triple colour = st.gain;
        const sunast_ref_window& win = ctx->ref_window[k];
        if (win.enable != 0) {
            // Rounded to the nearest unit, so that a window gain of 512 leaves the gain as it is.
            colour.r = saturate((static_cast<int64_t>(colour.r) * win.gain_r + 256) >> 9);
            colour.b = saturate((static_cast<int64_t>(colour.b) * win.gain_b + 256) >> 9);
        }
        gain = {awb_interp_clamped(w, 0, 102400, gain.r, colour.r), awb_interp_clamped(w, 0, 102400, gain.g, colour.g),
                awb_interp_clamped(w, 0, 102400, gain.b, colour.b)};
        st.output = gain;
    }
    *out = gain;
    return 0;
}

// Returns the LV-scaled weight of the entry whose mode equals the given type and whose mask holds
// the light class, or 0 if none matches. The result is a weight and not a status code, hence 0 on
// a null context.
int32_t sa_get_ref_white_lv_weight(sunast_data* ctx, int32_t type, int32_t lv, int32_t light_class) {
    if (ctx == nullptr) return 0;
    int32_t found = 0;
    int32_t weight = 0;
    for (int32_t k = 0; k < 8; ++k) {
        const sunast_ref_white& c = ctx->nvram.ref_white[k];
        if (c.mode != type || light_class < 0 || light_class >= 8 || ((c.class_mask >> light_class) & 1u) == 0) {
            continue;
        }
        // Logs once, at the second match, however many entries match; the last match decides the
        // result.
        if (++found == 2) {
            flag_log(ctx, true, "[AWBSA][%d] should not happen this case!! please check your NVRAM setting!!!!", ctx->frame);
        }
        const int64_t w = static_cast<int64_t>(ctx->targets.ref[k].weight) *
                          awb_lookup_uniform_table(lv, c.lv_table, 22, 10);
        // Rounded back from units of 1/1024: weight 512 with table value 50 gives (25600 + 512) >>
        // 10 = 25.
        weight = saturate((w + 512) >> 10);
    }
    return weight;
}

// Finds the nearest point on a tuned curve of seven records for the mean GP point, maps it to an
// LV-dependent target and derives a smoothed probability from that target's x. Mode 2 extra
// colours use the probability.
int32_t sa_calc_gp_prob(sunast_data* ctx) {
    if (ctx == nullptr) return kNullPointer;
    if (!active(ctx)) return kInactive;
    const sunast_nvram& nv = ctx->nvram;
    sunast_gp_state& gp = ctx->targets.gp;
    // Without GP blocks the previous probability and its smoothing history stay in force.
    if (nv.gp_enable != 1 || ctx->gp_count == 0) return 0;
    gp.m = {static_cast<int32_t>(awb_div_round_long(ctx->gp_sum_x, ctx->gp_weight)),
            static_cast<int32_t>(awb_div_round_long(ctx->gp_sum_y, ctx->gp_weight))};
    int64_t spread = 0;
    for (const auto& row : ctx->rec) {
        for (const sunast_block_record& b : row) {
            if (b.gp_flag != 0) spread += awb_approx_distance(gp.m.x, gp.m.y, b.x, b.y);
        }
    }
    // The average distance of the flagged blocks from the mean, by plain count and not by weight;
    // it is only stored and logged here.
    gp.spread = static_cast<int32_t>(awb_div_round_long(spread, ctx->gp_count));
    const int32_t lv0 = static_cast<int16_t>(nv.gp_lv[0]);
    const int32_t lv1 = static_cast<int16_t>(nv.gp_lv[1]);
    const int32_t lv2 = static_cast<int16_t>(nv.gp_lv[2]);
    for (int32_t i = 0; i < 7; ++i) {
        const sunast_gp_record& r = nv.gp[i];
        const int32_t lv = ctx->lv;
        // Each record has three target points for three LV knots: held at the outer ones beyond
        // the ends, interpolated between neighbours inside.
        if (lv <= lv0) {
            gp.target[i] = point_of(r.point[0]);
        } else if (lv <= lv1) {
            gp.target[i] = interp_point(lv, lv0, lv1, point_of(r.point[0]), point_of(r.point[1]));
        } else if (lv <= lv2) {
            gp.target[i] = interp_point(lv, lv1, lv2, point_of(r.point[1]), point_of(r.point[2]));
        } else {
            gp.target[i] = point_of(r.point[2]);
        }
    }
    const awb_xy_point m = gp.m;
    // Beyond either end of the curve in x the end record is used as it is, without projection.
    if (m.x <= nv.gp[0].x || m.x > nv.gp[6].x) {
        const int32_t i = m.x <= nv.gp[0].x ? 0 : 6;
        gp.n = {nv.gp[i].x, nv.gp[i].y};
        gp.p = gp.target[i];
        gp.tolerance = nv.gp[i].tolerance;
    } else {
        // The records are expected in ascending x. The search stops at 5 at the latest, so i + 1
        // stays a valid index. On exit the mean lies above k1.x and not above k2.x, hence dx is at
        // least 1 and dd cannot be zero.
        int32_t i = 0;
        while (i < 5 && m.x > nv.gp[i + 1].x) ++i;
        const sunast_gp_record& k1 = nv.gp[i];
        const sunast_gp_record& k2 = nv.gp[i + 1];
        const int64_t dx = static_cast<int64_t>(k2.x) - k1.x;
        const int64_t dy = static_cast<int64_t>(k2.y) - k1.y;
        // Tuned points and the point of the statistic anywhere in int32: every square and product
        // saturates (exact wherever it fits).
        using awb_wrap::sadd64;
        using awb_wrap::smul64;
        const int64_t dd = awb_wrap::ssq64(dx, dy);
        // Projects the mean onto the segment. For k1 (0, 0), k2 (100, 50) and mean (50, 50), t is
        // 7500 and dd 12500, so the foot is (60, 30) from k1.
        const int64_t t = sadd64(smul64(static_cast<int64_t>(m.x) - k1.x, dx), smul64(static_cast<int64_t>(m.y) - k1.y, dy));
        const int64_t fx = awb_div_round_long(smul64(t, dx), dd);
        const int64_t fy = awb_div_round_long(smul64(t, dy), dd);
        // The foot's distance from k1 in percent of the segment length, 60 in that example. The
        // clamp keeps both blend shares, r and 100 - r, from going negative.
        const int32_t r =
            awb_clamp(static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(sq_root(awb_wrap::ssq64(fx, fy))) * 100,
                                                              sq_root(dd))),
                      0, 100);
        gp.n = {saturate(sadd64(k1.x, fx)), saturate(sadd64(k1.y, fy))};
        const awb_xy_point p1 = gp.target[i];
        const awb_xy_point p2 = gp.target[i + 1];
        // Tuned targets and tolerances (r is 0..100): the blends wrap in 32 bits as the toolbox's do.
        using awb_wrap::wadd;
        using awb_wrap::wmul;
        // Target and tolerance are taken at the same fraction along their own segments as the foot
        // has on the curve.
        gp.p = {awb_div_round(wadd(wmul(p1.x, 100 - r), wmul(p2.x, r)), 100),
                awb_div_round(wadd(wmul(p1.y, 100 - r), wmul(p2.y, r)), 100)};
        gp.tolerance = awb_div_round(wadd(wmul(k1.tolerance, 100 - r), wmul(k2.tolerance, r)), 100);
    }
    // Only the part of the mean's distance from the curve beyond the tolerance moves the target.
    const int32_t d[2] = {m.x - gp.n.x, m.y - gp.n.y};
    int32_t adj[2] = {0, 0};
    for (int32_t c = 0; c < 2; ++c) {
        // Applied to x and y separately: with a tolerance of 10, an offset of 25 leaves 15, -25
        // leaves -15 and 8 leaves 0.
        if (std::abs(d[c]) >= gp.tolerance) adj[c] = d[c] - (d[c] > 0 ? gp.tolerance : d[c] < 0 ? -gp.tolerance : 0);
    }
    gp.adjust = {adj[0], adj[1]};
    gp.p.x += adj[0];
    gp.p.y += adj[1];
    gp.gain = xy_gain(ctx, gp.p);
    // Uses the x after the adjustment, so this must follow the two additions above.
    gp.p0 = knots(gp.p.x, nv.gp_prob);
    // Moves from the previous frame's probability toward the new one in steps, so that one odd
    // frame does not switch the mode 2 colours abruptly.
    gp.prob = awb_smooth_step(nv.smooth_speed, ctx->min_step_q10, 0, 100, gp.prev_prob, gp.p0);
    gp.prev_prob = gp.prob;
    flag_log(ctx, true, "[AWBSA][GP][%d] C(%d), M(%d, %d), N(%d, %d), V(%d), P(%d, %d -> %d)\n", ctx->frame,
             ctx->gp_count, m.x, m.y, gp.n.x, gp.n.y, gp.spread, gp.p.x, gp.p.y, gp.prob);
    return 0;
}

// Runs the window test for a whole frame. Both arrays are row-major and must hold rows * cols
// entries; positions beyond the assist's grid are ignored by the block test, whose status is not
// passed on.
void sa_check_grid_windows(sunast_data* ctx, const awb_xy_point* xy, const int32_t* g, int32_t rows, int32_t cols) {
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) sa_check_block_window(ctx, j, i, xy[i * cols + j], g[i * cols + j]);
    }
}
