// Interim preference white balance until it is built: the target gain of a manual mode is the
// default gain, 1x until a manual mode sets one.
#include "submodules/awb_assist_pending.h"
#include "submodules/awb_assist_services.h"

namespace {
constexpr awb_gain_triple kUnitGain = {512, 512, 512};
}

// The size check admits up to 376 bytes although the configuration is 16: only its 16 are kept.
int32_t pwb_constr(awb_pwb_ctx* ctx, const awb_pwb_config* config, int32_t size) {
    return awb_pending_constr(ctx, config, size, 376, 4);
}

int32_t pwb_init(int32_t sensor, awb_pwb_ctx* ctx) {
    if (ctx == nullptr) return 0;
    ctx->sensor = sensor;
    ctx->default_gain = kUnitGain;
    ctx->target_gain = kUnitGain;
    ctx->temperature_gain = kUnitGain;
    return 0;
}

int32_t pwb_uninit(int32_t, awb_pwb_ctx*) { return 0; }

int32_t pwb_set_param(awb_pwb_ctx* ctx, const int32_t* param, int32_t size) {
    if (ctx != nullptr && param != nullptr && size == 8) {
        ctx->param[0] = param[0];
        ctx->param[1] = param[1];
    }
    return 0;
}

int32_t pwb_set_input(awb_pwb_ctx*, const void*, int32_t) { return 0; }

int32_t pwb_notify(awb_pwb_ctx*, int32_t) { return 0; }

int32_t pwb_ctrl(awb_pwb_ctx* ctx, int32_t type, const void* in, int32_t in_size, void*, int32_t) {
    if (ctx == nullptr) return 1;
    switch (type) {
        case PWB_CTRL_SET_STAT_REF:
            if (in == nullptr || in_size != static_cast<int32_t>(sizeof(awb_pwb_stat_ref))) return 3;
            ctx->stat_ref = *static_cast<const awb_pwb_stat_ref*>(in);
            return 0;
        case PWB_CTRL_MANUAL_GAIN:
            ctx->target_gain = ctx->default_gain;
            return 0;
        default:
            return 0;
    }
}
