// Interim sun/sky assist until it is built: never enabled, no block has a sun/sky scene and both
// scene probabilities are 0.
#include <cstring>

#include "submodules/awb_assist_pending.h"
#include "submodules/awb_assist_services.h"

namespace {
constexpr int32_t kBadArgument = 5;
}

int32_t sa_constr(sunast_data* ctx, const sunast_config* config, int32_t size) {
    return awb_pending_constr(ctx, config, size, static_cast<int32_t>(sizeof(sunast_config)), kBadArgument);
}

int32_t sa_init(int32_t sensor, sunast_data* ctx) { return awb_pending_init(sensor, ctx); }

int32_t sa_uninit(int32_t, sunast_data*) { return 0; }

// Parameters are accepted and dropped, since no answer given here depends on tuning.
int32_t sa_set_param(sunast_data*, const void*, int32_t, int32_t) { return 0; }

int32_t sa_set_input(sunast_data*) { return 0; }

int32_t sa_notify(sunast_data*, int32_t) { return 0; }

// The context is tested before the type, so a null one gives 4 for every request. Types without a
// case return 0 and leave the output buffer as it was.
int32_t sa_ctrl(sunast_data* ctx, int32_t type, const void* in, int32_t in_size, void* out, int32_t out_size) {
    if (ctx == nullptr) return 4;
    switch (type) {
        case SA_CTRL_SET_PB_CONFIG:
            // Only the presence and the 16-byte size of the geometry are checked; none of it is
            // stored.
            return in != nullptr && in_size == static_cast<int32_t>(sizeof(sunast_pb_config)) ? 0 : kBadArgument;
        case SA_CTRL_SCENE_PROB:
            if (out == nullptr || out_size != 8) return kBadArgument;
            // The eight bytes are two int32 probabilities. They are zeroed in the caller's buffer
            // directly, without reading scene_prob from the context.
            std::memset(out, 0, 8);
            return 0;
        default:
            return 0;
    }
}

int32_t sa_set_enable(sunast_data*, const void*, int32_t) { return 0; }

int32_t sa_is_enabled(const sunast_data*) { return 0; }

int32_t sa_get_block_scene_type(const sunast_data*, int32_t, int32_t, int32_t) { return SUNAST_SCENE_NONE; }
