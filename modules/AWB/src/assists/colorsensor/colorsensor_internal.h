// What the colour-sensor assist's two sources share: the tuning offsets, the tuning reader,
// saturating conversions and the loggers. Used inside this folder only.
#ifndef AWB_COLORSENSOR_INTERNAL_H
#define AWB_COLORSENSOR_INTERNAL_H

#include <cstdint>

#include "assists/colorsensor/colorsensor.h"

namespace cs_tuning {
// Byte offsets in the colour-sensor record.
constexpr int32_t kEnable = 0;
constexpr int32_t kMainStrength = 4;       // two knots
constexpr int32_t kMainDistance = 12;      // t0..t5
constexpr int32_t kP0Knots = 36;           // 30 colour temperatures
constexpr int32_t kP0Table = 156;          // 10 IR_scaled rows x 30
constexpr int32_t kP1Knots = 1356;         // 30 colour temperatures
constexpr int32_t kP1Table = 1476;         // 26 Duv rows x 30
constexpr int32_t kP2Table = 4596;         // 19 LV rows x {9 lux knots, 9 values}
constexpr int32_t kDaylightTable = 5964;   // 10 rows x 8 lights x 23
constexpr int32_t kStaGainTable = 13324;   // 10 rows x 8 lights x 23
constexpr int32_t kP5Table = 20684;        // 10 rows x 23
constexpr int32_t kNeutralTable = 21604;   // 7 rows {cct main, cct inverse, Xr, Yr}
constexpr int32_t kPostLightTable = 21716; // 11 values
constexpr int32_t kIrScaling = 21760;
constexpr int32_t kLikelihood = 21764;     // per entry {margin, low, high} x {cct, IR, lux}
constexpr int32_t kIrDescriptor = 22340;   // L, M, H of the main sensor
constexpr int32_t kP2LvDiff = 22352;       // 9 values
constexpr int32_t kCctDuvTable = 22388;    // 100 values
constexpr int32_t kSpecialScene = 22788;   // 16 entries x 12
constexpr int32_t kDoubleEnable = 23556;
constexpr int32_t kDoubleP0 = 23560;       // maximum, two knots
constexpr int32_t kInvStrength = 23572;    // two knots
constexpr int32_t kInvDistance = 23580;    // t0..t5
constexpr int32_t kInvDescriptor = 23604;  // L, M, H of the inverse sensor
constexpr int32_t kInvCctDuvTable = 23616; // 100 values
constexpr int32_t kDoubleP1a = 24016;      // maximum, two knots
constexpr int32_t kListDistance = 24036;   // t0..t5
constexpr int32_t kDoubleP1b = 24060;
constexpr int32_t kListMode = 24072;
constexpr int32_t kDoubleP2 = 24076;
constexpr int32_t kDoubleP3 = 24088;
constexpr int32_t kDoubleP4 = 24100;
constexpr int32_t kDoubleP5 = 24112;
constexpr int32_t kQueueThresholds = 24124;  // cct, IR confidence, LV, r value
constexpr int32_t kP6Knots = 24140;        // 10 colour temperatures
constexpr int32_t kP6Table = 24180;        // 3 IR-level rows x 10
constexpr int32_t kP1LutMode = 24300;
constexpr int32_t kDlpLutMode = 24304;
constexpr int32_t kStaGainLutMode = 24308;
constexpr int32_t kP5LutMode = 24312;
// Sizes of what the tuning arrives in.
constexpr int32_t kDbRecordBytes = 24316;
constexpr int32_t kNvramBlockBytes = 22344;
constexpr int32_t kRevision = 21012700;
}  // namespace cs_tuning

// The tuning word at a byte offset of the record (after the revision word).
inline int32_t cs_word(const cs_ast_data* ctx, int32_t offset) { return ctx->nvram[1 + offset / 4]; }
inline const int32_t* cs_words(const cs_ast_data* ctx, int32_t offset) { return ctx->nvram + 1 + offset / 4; }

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
