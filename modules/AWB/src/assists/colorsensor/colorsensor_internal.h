// What the colour-sensor assist's two sources share: the tuning view,
// saturating conversions and the loggers. Used inside this folder only.
#ifndef AWB_COLORSENSOR_INTERNAL_H
#define AWB_COLORSENSOR_INTERNAL_H

#include <cstdint>

#include "assists/colorsensor/colorsensor.h"

// The revision a database record stands for (the NVRAM block brings its own).
constexpr int32_t CS_DB_REVISION = 21012700;

// The assist's working copy of its tuning, by name.
inline const awb_colorsensor_View& cs_tuning(const cs_ast_data* ctx) { return ctx->nvram.record; }

// A 64-bit value held into int32.
int32_t cs_sat(int64_t v);
// Rounded a * b / c in 64 bits, saturated; 0 for c = 0.
int32_t cs_mul_div(int64_t a, int64_t b, int64_t c);
// The ramp of a likelihood or special-scene factor: switch s below 1 interpolates low -> 0 to
// high -> 100; otherwise a trapezoid, 100 between low and high, falling to 0 over the margin.
int32_t cs_ramp(int32_t v, bool below_low, int32_t low, int32_t high, int32_t s, int32_t margin);
// The lux level k of the LV difference (11 below 1 lux).
int32_t cs_lux_level(float lux);
// The interpolation of v between the two bracketing IR levels of a sensor.
int32_t cs_interp_ir(const cs_ast_data* ctx, int32_t sensor, int32_t v, int32_t at_lo, int32_t at_hi);

// The leveled log (its first argument the gate: the assist's log enable, or 1) and the error
// log; a record not yet constructed has no loggers.
#define CS_LOG(ctx, gate, ...)                                               \
    do {                                                                     \
        if ((ctx)->config.log != nullptr) (ctx)->config.log((gate), __VA_ARGS__); \
    } while (0)
#define CS_LOG2(ctx, ...)                                               \
    do {                                                                \
        if ((ctx)->config.log2 != nullptr) (ctx)->config.log2(__VA_ARGS__); \
    } while (0)

#endif  // AWB_COLORSENSOR_INTERNAL_H
