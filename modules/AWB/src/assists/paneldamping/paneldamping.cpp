// Panel damping: a display panel (or another flickering light) in the scene makes the frame's
// luminance jump up and fall back within a few frames while the frame's own red gain jumps. The
// step watches a ten-frame luminance window for that pattern, raises a panel probability P1 when
// it sees it and lets it decay otherwise, and from it damps how far the gain may follow the frame,
// how fast it converges and how much saturation is kept.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "assists/paneldamping/paneldamping.h"

namespace {

// Init, uninit, notify, get_enable and step answer a null context with 4; the constructor and the
// three setters answer it with 5, the same code as for a bad record.
constexpr int32_t kNoContext = 4;
constexpr int32_t kBadArgument = 5;
// These index the constant array, which starts at c4, so index i holds c(4 + i): 1 is c5 and 5 is
// c9.
constexpr int32_t kFullSpeed = 1;  // c5, of the configuration's c4..c12
constexpr int32_t kLvUnit = 2;     // c6
constexpr int32_t kLvLow = 4;      // c8
constexpr int32_t kLvHigh = 5;     // c9

// Parameter words.
enum : int32_t {
    T_ENABLE = 0,
    T_P0_LOW = 1,  // P0 is 0 at T1 percent of b and 100 at T2
    T_P0_HIGH = 2,
    T_REWEIGHT_LOW = 3,
    T_REWEIGHT_HIGH = 4,
    T_REP0_LOW = 5,
    T_REP0_HIGH = 6,
    T_LV_LIMIT = 7,
    T_TRIGGER_DIFF = 8,
    T_TRIGGER_RGAIN = 9,
    T_RAMP_DIFF = 10,
    T_XY_LOW = 11,
    T_XY_HIGH = 12,
    T_STRENGTH_LOW = 13,
    T_STRENGTH_HIGH = 14,
    T_SPEED_LOW = 15,
    T_SPEED_HIGH = 16,
    T_SAT_LOW = 17,
    T_SAT_HIGH = 18,
    T_SAT_P_LOW = 19,
    T_SAT_P_HIGH = 20,
    T_CAL_X = 28,
    T_CAL_Y = 29,
    T_DEFAULT_SPEED = 33,
};
// The working copy takes the parameter record word for word.
static_assert(offsetof(awb_pdamp_param, p0_low) == T_P0_LOW * 4, "pdamp P0 word");
static_assert(offsetof(awb_pdamp_param, lv_limit) == T_LV_LIMIT * 4, "pdamp LV limit word");
static_assert(offsetof(awb_pdamp_param, xy_high) == T_XY_HIGH * 4, "pdamp XY word");
static_assert(offsetof(awb_pdamp_param, sat_p_high) == T_SAT_P_HIGH * 4, "pdamp saturation word");
static_assert(offsetof(awb_pdamp_param, cal_y) == T_CAL_Y * 4, "pdamp calibration word");
static_assert(offsetof(awb_pdamp_param, default_speed) == T_DEFAULT_SPEED * 4, "pdamp speed word");

int32_t saturate(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

int32_t interp(int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    return awb_interp_clamped(x, x0, x1, y0, y1);
}

// Copies up to `limit` bytes of a host or tuning record; false for a null record or a size
// outside 0..limit.
bool take(void* dst, const void* src, int32_t size, int32_t limit) {
    // A size of 0 succeeds and copies nothing. A short record overwrites just its leading bytes,
    // and the rest of dst keeps its earlier values.
    if (src == nullptr || size < 0 || size > limit) return false;
    std::memcpy(dst, src, static_cast<size_t>(size));
    return true;
}

// Works in place and in order, because some bounds are words clamped just before. The constants
// must already be stored, since the LV limit's range comes from them.
void clamp_params(awb_pdamp_ctx* ctx) {
    int32_t* t = ctx->param;
    const int32_t* c = ctx->constant;
    auto clamp = [t](int32_t i, int32_t lo, int32_t hi) { t[i] = awb_clamp(t[i], lo, hi); };
    auto at_least = [t](int32_t i, int32_t lo) { t[i] = t[i] < lo ? lo : t[i]; };
    clamp(T_P0_LOW, 0, 100);
    // The upper bound is the clamped T1, so T2 never exceeds it and P0 grows as bp falls. With T1
    // = 60, a T2 of 80 becomes 60.
    clamp(T_P0_HIGH, 0, t[T_P0_LOW]);
    clamp(T_REWEIGHT_LOW, 0, 100);
    clamp(T_REWEIGHT_HIGH, 0, 100);
    clamp(T_REP0_LOW, 0, 100);
    clamp(T_REP0_HIGH, t[T_REP0_LOW], 100);
    clamp(T_LV_LIMIT, saturate(static_cast<int64_t>(c[kLvUnit]) * c[kLvLow]),
          saturate(static_cast<int64_t>(c[kLvUnit]) * c[kLvHigh]));
    clamp(T_TRIGGER_DIFF, 0, 255);
    at_least(T_TRIGGER_RGAIN, 0);
    clamp(T_RAMP_DIFF, 0, 255);
    clamp(T_SAT_LOW, 0, 100);
    clamp(T_SAT_HIGH, 0, 100);
    clamp(T_SAT_P_LOW, 0, 100);
    clamp(T_SAT_P_HIGH, t[T_SAT_P_LOW], 100);
    at_least(T_XY_LOW, 0);
    at_least(T_XY_HIGH, t[T_XY_LOW]);
    clamp(T_STRENGTH_LOW, 0, 100);
    clamp(T_STRENGTH_HIGH, 0, 100);
    clamp(T_SPEED_LOW, 0, 100);
    clamp(T_SPEED_HIGH, 0, 100);
}

void clear_state(awb_pdamp_ctx* ctx) {
    // Clears by position in the struct, from frame_gain through sat_ratio. A field placed between
    // them is cleared too; the callbacks, constants, input, parameters, enable word and speed lie
    // outside and survive.
    const size_t from = offsetof(awb_pdamp_ctx, frame_gain);
    const size_t to = offsetof(awb_pdamp_ctx, sat_ratio) + sizeof(ctx->sat_ratio);
    std::memset(reinterpret_cast<uint8_t*>(ctx) + from, 0, to - from);
}

template <typename... Args>
void log_step(const awb_pdamp_ctx* ctx, const char* format, Args... args) {
    if (ctx->log != nullptr) ctx->log(ctx->input.log_flag, format, args...);
}

// Luminance of the frame's mean colour.
int32_t luminance(const awb_pdamp_step_in& in) {
    // The weights are thousandths that add up to 1000, and each term is rounded before the
    // division by the pixel count. Sums of 1000, 2000 and 500 over 10 pixels give 299 + 1174 + 57
    // = 1530, so 153.
    const int64_t sum = awb_div_round_long(static_cast<int64_t>(in.sum[0]) * 299, 1000) +
                        awb_div_round_long(static_cast<int64_t>(in.sum[1]) * 587, 1000) +
                        awb_div_round_long(static_cast<int64_t>(in.sum[2]) * 114, 1000);
    return saturate(awb_div_round_long(sum, in.pixels));
}

void decay(awb_pdamp_ctx* ctx) { ctx->p1 = ctx->p1 >= 2 ? ctx->p1 - 1 : 0; }

// The window starts again from the newest frame.
void restart_window(awb_pdamp_ctx* ctx, int32_t newest) {
    // The next step stores its luminance at index 2. The zeroed slots never count as a minimum,
    // because the search stops at count.
    ctx->y[1] = newest;
    for (int32_t i = 2; i <= AWB_PDAMP_WINDOW; ++i) ctx->y[i] = 0;
    ctx->count = 1;
}

void ramp(awb_pdamp_ctx* ctx, int32_t excess, int32_t newest) {
    // The excess over the threshold is added as points of probability, capped at 100: P1 = 30 with
    // an excess of 85 gives 100. Restarting the window keeps the same swing from being counted
    // again on the next frame.
    const int32_t p1 = ctx->p1 + awb_clamp(excess, 0, 100);
    ctx->p1 = p1 > 100 ? 100 : p1;
    restart_window(ctx, newest);
}

// A rise with a red-gain jump arms the trigger; a fall after it (the peak before the trough)
// raises P1, and while P1 is up every further large swing raises it again.
void update_p1(awb_pdamp_ctx* ctx, int32_t newest) {
    const int32_t* t = ctx->param;
    // One value shows no swing, and at or above the LV limit none is looked for. P1 still fades
    // here, while y_diff keeps its last value and the window keeps filling.
    if (ctx->count < 2 || ctx->input.lv >= t[T_LV_LIMIT]) {
        decay(ctx);
        return;
    }
    int32_t max_v = 0;
    int32_t max_at = 0;
    int32_t min_v = ctx->y[1];
    int32_t min_at = 1;
    for (int32_t i = 1; i <= ctx->count; ++i) {
        // Strict comparisons keep the earliest of equal values, which decides the order tests
        // below. For 50, 90, 90, 40 the peak is at 2, the trough at 4 and the difference is 50.
        if (ctx->y[i] > max_v) {
            max_v = ctx->y[i];
            max_at = i;
        }
        if (ctx->y[i] < min_v) {
            min_v = ctx->y[i];
            min_at = i;
        }
    }
    ctx->y_diff = saturate(static_cast<int64_t>(max_v) - min_v);
    const int32_t diff = ctx->y_diff;
    if (ctx->p1 == 0 && ctx->trigger == 1) {
        // Arming left the window at one entry, so the fall has to show while count is 2 to 9, that
        // is within the next eight frames. The tenth entry disarms the trigger without testing for
        // a fall.
        if (ctx->count == AWB_PDAMP_WINDOW) {
            ctx->trigger = 0;
        } else if (diff > t[T_TRIGGER_DIFF] && max_at < min_at) {
            ramp(ctx, diff - t[T_TRIGGER_DIFF], newest);
        }
    } else if (ctx->p1 == 0) {
        // The change is signed, so a drop in red gain does not arm. With a threshold of 30, the
        // window 40, 42, 90 passes the luminance part: trough at 1, peak at 3, difference 50. The
        // restart makes the newest frame the start of the search for the fall.
        if (diff > t[T_TRIGGER_DIFF] && min_at < max_at && ctx->rgain_change > t[T_TRIGGER_RGAIN]) {
            ctx->trigger = 1;
            restart_window(ctx, newest);
        }
    } else if (diff > t[T_RAMP_DIFF]) {
        ramp(ctx, diff - t[T_RAMP_DIFF], newest);
    } else {
        decay(ctx);
    }
}

int32_t damping_step(awb_pdamp_ctx* ctx, const awb_pdamp_step_in& in, awb_pdamp_step_out* out) {
    const int32_t* t = ctx->param;
    // Returns before the window, P1 or the trigger is touched, so they resume as they were once
    // enabled again. The output gain is not written; the caller has to go by the return value.
    if (ctx->enable == 0) {
        out->sat_ratio = 100;
        out->speed = t[T_DEFAULT_SPEED];
        out->xy_distance = 0;
        out->panel_prob = 0;
        log_step(ctx, "[pdamp]Feature disable - LV:%d ConvergeSpeed:%d SatRatio:%d\n", ctx->input.lv,
                 t[T_DEFAULT_SPEED], 100);
        return PDAMP_NOT_APPLIED;
    }

    int32_t* y = ctx->y;
    // A full window drops its oldest value: Y[2..10] move to Y[1..9], and the increment below puts
    // the newest at Y[10]. The ranges overlap, hence memmove.
    if (ctx->count >= AWB_PDAMP_WINDOW) {
        std::memmove(&y[1], &y[2], sizeof(int32_t) * (AWB_PDAMP_WINDOW - 1));
        ctx->count = AWB_PDAMP_WINDOW - 1;
    }
    ctx->count = ctx->count < 0 ? 1 : ctx->count + 1;
    ctx->bright_ref = in.bright_ref;
    ctx->bright_p0 = in.bright_p0;
    ctx->bright_reweight = in.bright_reweight;
    const int32_t newest = luminance(in);
    y[ctx->count] = newest;

    awb_gain_triple raw;
    awb_rgb_to_gain(in.sum[0], in.sum[1], in.sum[2], &raw);
    awb_gain_divide(&ctx->frame_gain, raw, in.wb_gain);
    // Both names are references into the context, so the red-gain change must be computed before
    // prev_frame_gain is overwritten below.
    const awb_gain_triple& f = ctx->frame_gain;
    const awb_gain_triple& prev = ctx->prev_frame_gain;
    // A zero component, as after init, means there is no usable earlier gain. The change is then
    // 0, which cannot exceed T9, so such a frame cannot arm the trigger.
    const bool all_set = f.r != 0 && f.g != 0 && f.b != 0 && prev.r != 0 && prev.g != 0 && prev.b != 0;
    // The change is in percent of the unit gain 512, not of the previous gain: going from 512 to
    // 640 gives 25.
    ctx->rgain_change =
        all_set ? saturate(awb_div_round_long((static_cast<int64_t>(f.r) - prev.r) * 100, 512)) : 0;
    ctx->prev_frame_gain = f;
    // The distance is the sum of the two axis differences, widened first so the subtraction cannot
    // overflow. Point (30, -20) against (10, 5) gives 20 + 25 = 45.
    ctx->xy_distance = saturate(std::llabs(static_cast<int64_t>(in.xy.x) - t[T_CAL_X]) +
                                std::llabs(static_cast<int64_t>(in.xy.y) - t[T_CAL_Y]));
    log_step(ctx, "[pdamp]  Y:%d %d %d %d %d %d %d %d %d %d\n", y[1], y[2], y[3], y[4], y[5], y[6], y[7], y[8], y[9],
             y[10]);

    const int32_t b = in.bright_ref;
    // With b = 200, T1 = 50 and T2 = 20 the knots are 100 and 40, so a bp of 70 gives 50.
    ctx->p0 = interp(in.bright_p0, saturate(awb_div_round_long(static_cast<int64_t>(b) * t[T_P0_LOW], 100)),
                     saturate(awb_div_round_long(static_cast<int64_t>(b) * t[T_P0_HIGH], 100)), 0, 100);
    const int32_t s = ctx->input.scale;
    // Fades the P0 just found towards 0 as br moves from the first knot to the second. With T3 =
    // 20, T4 = 60 and s = 50 the knots are 10 and 30, and a br of 20 turns 50 into 25.
    ctx->p0 = interp(in.bright_reweight, saturate(awb_div_round_long(static_cast<int64_t>(t[T_REWEIGHT_LOW]) * s, 100)),
                     saturate(awb_div_round_long(static_cast<int64_t>(t[T_REWEIGHT_HIGH]) * s, 100)), ctx->p0, 0);

    // Needs this frame's luminance already in the window and its red-gain change already set.
    update_p1(ctx, newest);

    // A high P1 outweighs the brightness evidence: up to T5 the weight is P0 itself, and from T6
    // it is 100. P1 = 40 with a weight of 50 gives P = 20.
    ctx->rep0 = interp(ctx->p1, t[T_REP0_LOW], t[T_REP0_HIGH], ctx->p0, 100);
    ctx->p = awb_clamp(awb_div_round(ctx->p1 * ctx->rep0, 100), 0, 100);
    // Also disarms on frames where update_p1 went straight to decay and never looked at the
    // trigger.
    if (ctx->p == 0 && ctx->count == AWB_PDAMP_WINDOW) ctx->trigger = 0;

    const int32_t xy = ctx->xy_distance;
    const int32_t p = ctx->p;
    int32_t strength = interp(xy, t[T_XY_LOW], t[T_XY_HIGH], t[T_STRENGTH_LOW], t[T_STRENGTH_HIGH]);
    // P limits the strength: the rounded ratio to T13 times P replaces it when smaller. With a
    // strength of 80 and T13 = 20 the ratio is 4, so P = 10 gives 40 and P from 20 up leaves 80.
    // The speed below follows the same rule with T15.
    const int32_t scaled_strength = awb_div_round(strength, t[T_STRENGTH_LOW]) * p;
    if (scaled_strength < strength) strength = scaled_strength;
    int32_t speed = interp(xy, t[T_XY_LOW], t[T_XY_HIGH], t[T_SPEED_LOW], t[T_SPEED_HIGH]);
    const int32_t scaled_speed = awb_div_round(speed, t[T_SPEED_LOW]) * p;
    if (scaled_speed < speed) speed = scaled_speed;

    // Strength 0 returns the damped gain passed in, and 100 returns the frame's own gain.
    awb_interp_gain_clamped(&out->gain, strength, 0, 100, in.damped_gain, ctx->frame_gain);
    ctx->speed = interp(speed, 0, 100, t[T_DEFAULT_SPEED], ctx->constant[kFullSpeed]);
    // Four zero words switch the saturation control off; otherwise r would be 0 and the saturation
    // could be taken away entirely.
    if (t[T_SAT_LOW] == 0 && t[T_SAT_HIGH] == 0 && t[T_SAT_P_LOW] == 0 && t[T_SAT_P_HIGH] == 0) {
        ctx->sat_ratio = 100;
    } else {
        const int32_t r = interp(xy, t[T_XY_LOW], t[T_XY_HIGH], t[T_SAT_LOW], t[T_SAT_HIGH]);
        // Full saturation is kept up to T19, and r, which depends on the XY distance, is reached
        // at T20. With r = 60, T19 = 20 and T20 = 80, P = 50 gives 80.
        ctx->sat_ratio = interp(p, t[T_SAT_P_LOW], t[T_SAT_P_HIGH], 100, r);
    }
    out->sat_ratio = ctx->sat_ratio;
    out->speed = ctx->speed;
    out->xy_distance = xy;
    out->panel_prob = p;
    log_step(ctx,
             "[pdamp] LV:%d  FrmWBGain:%d %d %d  PanelFrmCnt:%d  Y Diff:%d Rgain:%d XY:%d  Trigger:%d\n[pdamp] Panel "
             "P0:%d ReP0:%d P1:%d P:%d  Str Gain:%d Speed:%d  ConvergeSpeed:%d  SatRatio:%d\n",
             ctx->input.lv, f.r, f.g, f.b, ctx->count, ctx->y_diff, ctx->rgain_change, xy, ctx->trigger, ctx->p0,
             ctx->rep0, ctx->p1, p, strength, speed, ctx->speed, ctx->sat_ratio);
    return 0;
}

}  // namespace

// A record shorter than the callbacks and constants holds none that could be used.
int32_t pdamp_constr(awb_pdamp_ctx* ctx, const awb_pdamp_config& config) {
    // Has to run before pdamp_init, which takes the sensor index from here, and before
    // pdamp_set_param, which needs the constants. It does not clear the state.
    if (ctx == nullptr) return kBadArgument;
    ctx->log = config.log;
    ctx->err_log = config.err_log;
    std::memcpy(ctx->constant, config.constant, sizeof(ctx->constant));
    ctx->config_sensor = config.sensor;
    return 0;
}

int32_t pdamp_init(awb_pdamp_ctx* ctx) {
    if (ctx == nullptr) return kNoContext;
    ctx->sensor = ctx->config_sensor;
    clear_state(ctx);
    return 0;
}

int32_t pdamp_uninit(awb_pdamp_ctx* ctx) {
    if (ctx == nullptr) return kNoContext;
    // The callbacks, constants and config_sensor stay, so pdamp_init can follow without another
    // construction.
    ctx->sensor = -1;
    clear_state(ctx);
    return 0;
}

int32_t pdamp_set_param(awb_pdamp_ctx* ctx, const awb_pdamp_param* param, int32_t size) {
    if (ctx == nullptr || !take(ctx->param, param, size, static_cast<int32_t>(sizeof(ctx->param)))) {
        return kBadArgument;
    }
    // Word 0 replaces whatever pdamp_set_enable stored before, even when a short record did not
    // carry it.
    ctx->enable = ctx->param[T_ENABLE];
    clamp_params(ctx);
    return 0;
}

int32_t pdamp_set_input(awb_pdamp_ctx* ctx, const awb_pdamp_input* input, int32_t size) {
    // The input stays in force until the next call and is not cleared by init; the step reads lv,
    // scale and the log flag from it.
    if (ctx == nullptr || !take(&ctx->input, input, size, static_cast<int32_t>(sizeof(ctx->input)))) {
        return kBadArgument;
    }
    return 0;
}

int32_t pdamp_set_enable(awb_pdamp_ctx* ctx, const int32_t* enable, int32_t size) {
    // Starting from zero defines the bytes a short record leaves out; a size of 0 therefore
    // disables the step.
    int32_t word = 0;
    if (ctx == nullptr || !take(&word, enable, size, static_cast<int32_t>(sizeof(word)))) return kBadArgument;
    ctx->enable = word;
    return 0;
}

int32_t pdamp_notify(awb_pdamp_ctx* ctx, int32_t event) {
    if (ctx == nullptr) return kNoContext;
    // Event 0 alone is reported; other events are accepted silently, and the result is 0 either
    // way.
    if (event == 0 && ctx->err_log != nullptr) ctx->err_log("[%d][Panel] Unknown event(%d) \n", ctx->sensor, event);
    return 0;
}

int32_t pdamp_get_enable(const awb_pdamp_ctx* ctx, int32_t& enable) {
    if (ctx == nullptr) return kNoContext;
    enable = ctx->enable;
    return 0;
}

int32_t pdamp_step(awb_pdamp_ctx* ctx, const awb_pdamp_step_in& in, awb_pdamp_step_out& out) {
    if (ctx == nullptr) return kNoContext;
    // While enabled, each call counts as a new frame. Repeating one with the same input would
    // store its luminance twice and bring the red-gain change to 0.
    return damping_step(ctx, in, &out);
}
