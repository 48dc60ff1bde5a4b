// What the interim assist providers share: keeping the configuration a sub-module is built with
// and the sensor it is initialised for.
#ifndef AWB_ASSIST_PENDING_H
#define AWB_ASSIST_PENDING_H

#include <cstdint>

// Stores the configuration; bad_argument for a null argument or a size above limit.
template <typename Context, typename Config>
int32_t awb_pending_constr(Context* ctx, const Config* config, int32_t size, int32_t limit, int32_t bad_argument) {
    if (ctx == nullptr || config == nullptr || size > limit) return bad_argument;
    ctx->config = *config;
    return 0;
}

template <typename Context>
int32_t awb_pending_init(int32_t sensor, Context* ctx) {
    if (ctx != nullptr) ctx->sensor = sensor;
    return 0;
}

#endif  // AWB_ASSIST_PENDING_H
