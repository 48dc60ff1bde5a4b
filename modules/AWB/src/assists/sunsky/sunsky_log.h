// Helpers the sun/sky assist's sources share: its two loggers and the tuning's three-knot curves.
#ifndef AWB_SUNSKY_LOG_H
#define AWB_SUNSKY_LOG_H

#include "assists/sunsky/sunsky.h"

namespace sunsky {

// The flag logger writes when its first argument is non-zero; the assist's log switch gates it.
template <typename... A>
void flag_log(const sunast_data* ctx, bool on, const char* fmt, A... a) {
    if (ctx->config.log != nullptr) ctx->config.log(on && ctx->log_enable != 0 ? 1 : 0, fmt, a...);
}
template <typename... A>
void plain_log(const sunast_data* ctx, const char* fmt, A... a) {
    if (ctx->config.log2 != nullptr) ctx->config.log2(fmt, a...);
}
inline void plain_log(const sunast_data* ctx, const char* text) {
    if (ctx->config.log2 != nullptr) ctx->config.log2("%s", text);
}

// Only the low 16 bits of a curve's values count.
inline int32_t knots(int32_t v, const sunast_knots& t) {
    return awb_interp_knots(v, t.k[0], t.k[1], t.k[2], static_cast<int16_t>(t.y[0]), static_cast<int16_t>(t.y[1]),
                            static_cast<int16_t>(t.y[2]));
}

}  // namespace sunsky

#endif  // AWB_SUNSKY_LOG_H
