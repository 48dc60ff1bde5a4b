// Interim colour-sensor assist until it is built: no reading is ever used, the status stays
// "disabled" (1) from init on.
#include "submodules/awb_assist_pending.h"
#include "submodules/awb_assist_services.h"

namespace {
constexpr int32_t kBadArgument = 5;
}

int32_t cs_constr(cs_ast_data* ctx, const cs_ast_config* config, int32_t size) {
    return awb_pending_constr(ctx, config, size, static_cast<int32_t>(sizeof(cs_ast_config)), kBadArgument);
}

int32_t cs_init(int32_t sensor, cs_ast_data* ctx) {
    if (ctx == nullptr) return 0;
    ctx->sensor = sensor;
    ctx->enabled = 0;
    ctx->prev_enabled = 0;
    ctx->status = CS_STATUS_DISABLED;
    return 0;
}

int32_t cs_set_param(cs_ast_data*, const void*, int32_t, const cs_light_geometry*, int32_t) { return 0; }

int32_t cs_set_enable(cs_ast_data*, const void*, int32_t) { return 0; }

int32_t cs_notify(cs_ast_data*, int32_t) { return 0; }

int32_t cs_ctrl(cs_ast_data*, int32_t, const void*, int32_t, void*, int32_t) { return 0; }
