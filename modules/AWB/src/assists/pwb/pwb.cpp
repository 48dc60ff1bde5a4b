// The preference white balance: the target gain of a manual mode from the frame's neutral and
// reference lights, falling back on the mode's default gain when few blocks of either are found.
#include <cstring>

#include "assists/pwb/pwb.h"

namespace {

constexpr int32_t kBadConfig = 4;
constexpr int32_t kNoContext = 1;
constexpr awb_gain_triple kUnitGain = {512, 512, 512};

// The manual process sets the indexes to 0 and 1; anything else reads light 0.
int32_t light_index(int32_t i) { return i == 1 ? 1 : 0; }

void pwb_target(awb_pwb_ctx* ctx) {
    const int32_t n = light_index(ctx->neutral_index);
    const int32_t r = light_index(ctx->reference_index);
    // With no threshold at all the neutral gain would be taken from no block: one block is the least.
    const int32_t g = ctx->block_threshold < 1 ? 1 : ctx->block_threshold;
    ctx->neutral_count = ctx->pb[n];
    ctx->reference_count = ctx->pb[r];
    const int64_t total = static_cast<int64_t>(ctx->neutral_count) + ctx->reference_count;
    ctx->total = static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : total);

    if (ctx->neutral_count > 0) awb_rgb_to_gain(ctx->sum_r[n], ctx->sum_g[n], ctx->sum_b[n], &ctx->neutral_gain);
    if (ctx->neutral_count < g && ctx->reference_count > 0) {
        const int32_t red = awb_div_round(ctx->sum_r[r], ctx->wpb[r]);
        const int32_t green = awb_div_round(ctx->sum_g[r], ctx->wpb[r]);
        const int32_t blue = awb_div_round(ctx->sum_b[r], ctx->wpb[r]);
        awb_rgb_to_xy(&ctx->reference_xy.x, &ctx->reference_xy.y, red, green, blue, ctx->rotation[0], ctx->rotation[1]);
        // The reference colour is held inside the neutral light's box.
        ctx->clamped_xy.x = awb_clamp(ctx->reference_xy.x, ctx->x_bound_b[n], ctx->x_bound_a[n]);
        ctx->clamped_xy.y = awb_clamp(ctx->reference_xy.y, ctx->y_bound_a[n], ctx->y_bound_b[n]);
        awb_xy_to_gain(ctx->clamped_xy, &ctx->reference_gain, ctx->rotation[0], ctx->rotation[1]);
    }

    awb_gain_triple& target = ctx->target_gain;
    if (ctx->neutral_count >= g) {
        target = ctx->neutral_gain;
    } else if (ctx->total >= g) {
        awb_interp_gain_clamped(&target, ctx->neutral_count, 0, g, ctx->reference_gain, ctx->neutral_gain);
    } else if (ctx->total < 1) {
        target = ctx->default_gain;
    } else {
        awb_gain_triple t;
        awb_interp_gain_clamped(&t, ctx->neutral_count, 0, ctx->total, ctx->reference_gain, ctx->neutral_gain);
        awb_interp_gain_clamped(&target, ctx->total, 0, g, ctx->default_gain, t);
    }
    ctx->target_copy = target;
    if (ctx->log == nullptr) return;
    const awb_gain_triple& d = ctx->default_gain;
    const awb_gain_triple& ng = ctx->neutral_gain;
    const awb_gain_triple& rg = ctx->reference_gain;
    ctx->log(ctx->log_id,
             "[PWB] Neu %d  Ref %d  PB %d  NonNeutralBlkThr  %d  Def  %d %d %d  Neu %d %d %d  Ref %d %d %d  Target %d %d %d",
             ctx->neutral_count, ctx->reference_count, ctx->total, ctx->block_threshold, d.r, d.g, d.b, ng.r, ng.g, ng.b,
             rg.r, rg.g, rg.b, target.r, target.g, target.b);
}

void set_stat_ref(awb_pwb_ctx* ctx, const awb_pwb_stat_ref& ref) {
    ctx->rotation[0] = ref.rotation[0];
    ctx->rotation[1] = ref.rotation[1];
    for (int32_t i = 0; i < AWB_PWB_LIGHTS; ++i) {
        ctx->x_bound_a[i] = ref.bound[i];
        ctx->x_bound_b[i] = ref.bound[2 + i];
        ctx->y_bound_a[i] = ref.bound[4 + i];
        ctx->y_bound_b[i] = ref.bound[6 + i];
    }
}

}  // namespace

int32_t pwb_constr(awb_pwb_ctx* ctx, const awb_pwb_config& config) {
    if (ctx == nullptr) return kBadConfig;
    ctx->log = config.log;
    ctx->err_log = config.err_log;
    ctx->config_sensor = config.sensor;
    return 0;
}

// Everything but the callbacks starts again; the temperature gain is the unit gain until the next
// light-area request, as it is after create.
int32_t pwb_init(awb_pwb_ctx* ctx) {
    if (ctx == nullptr) return kNoContext;
    const awb_log_flag_func log = ctx->log;
    const awb_log_func err_log = ctx->err_log;
    const int32_t sensor = ctx->config_sensor;
    std::memset(ctx, 0, sizeof(*ctx));
    ctx->log = log;
    ctx->err_log = err_log;
    ctx->config_sensor = sensor;
    ctx->sensor = sensor;
    ctx->temperature_gain = kUnitGain;
    return 0;
}

int32_t pwb_uninit(awb_pwb_ctx*) { return 0; }

int32_t pwb_set_param(awb_pwb_ctx* ctx, const int32_t (&param)[2]) {
    if (ctx == nullptr) return 0;
    ctx->param[0] = param[0];
    ctx->param[1] = param[1];
    return 0;
}

int32_t pwb_set_input(awb_pwb_ctx*) { return 0; }

int32_t pwb_notify(awb_pwb_ctx* ctx, int32_t event) {
    if (ctx == nullptr) return kNoContext;
    if (event == 0 && ctx->err_log != nullptr) ctx->err_log("[%d][PWB] Unknown event(%d) \n", ctx->sensor, event);
    return 0;
}

int32_t pwb_stub() { return 4; }

int32_t pwb_set_stat_ref(awb_pwb_ctx* ctx, const awb_pwb_stat_ref& ref) {
    if (ctx == nullptr) return kNoContext;
    set_stat_ref(ctx, ref);
    return 0;
}

int32_t pwb_manual_gain(awb_pwb_ctx* ctx) {
    if (ctx == nullptr) return kNoContext;
    pwb_target(ctx);
    return 0;
}
