// What the AI-map assist's sources share: its loggers, the decoded NVRAM words and 64-bit
// arithmetic helpers.
#ifndef AWB_AIMAP_INTERNAL_H
#define AWB_AIMAP_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "assists/aimap/aimap.h"

namespace aimap {

// Decoded NVRAM payload words.
enum : int32_t {
    kVersion = 0,
    kConfigFirst = 1,
    kVarLow = 29,
    kVarHigh = 30,
    kIlluLow = 31,
    kIlluHigh = 32,
    kDistLow = 35,
    kDistHigh = 36,
    kLightWeightB = 41,
    kLvTableB = 42,
    kLightWeightA = 194,
    kLvTableA = 195,
    kDistWeightD0 = 347,
    kDistWeightD1 = 348,
    kDistWeightAtD0 = 349,
    kBlend = 355,
    kInvalidEnable = 357,
    kLumLow = 358,
    kLumHigh = 359,
    kInvalidC0 = 360,
    kInvalidC1 = 361,
    kInvalidAtC0 = 362,
    kInvalidLvTable = 364,
    kLumBoxEnable = 383,
    kModeEnable = 391,
    kMode = 392,
    kBoostD0 = 393,
    kBoostD1 = 394,
    kWeightThreshold = 395,
    kBoostGain = 396,
    kExtraD0 = 397,
    kExtraD1 = 398,
    kExtraAtD0 = 399,
    kExtraAtD1 = 400,
    kExtraMismatch = 401,
    kWindowEnable = 402,
    kWindowXMin = 403,
    kWindowXMax = 404,
    kWindowYMax = 405,
    kWindowYMin = 406,
    kMarginLeft = 407,
    kMarginRight = 408,
    kMarginTop = 409,
    kMarginBottom = 410,
    kSceneWindows = 411,
    kSceneWindowWords = 18,
    kProbEnable = 483,
    kLightWeightC = 484,
    kLvTableC = 485,
    kBaseProbHigh = 637,
    kBaseCountLow = 638,
    kBaseCountHigh = 639,
    kSmoothEnable = 640,
    kSmoothSpeed = 641,
    kSmoothOffset = 642,
    kBasicInfo4 = 643,
    kDistWeightEnable = 644,
};

// Words of one scene window.
enum : int32_t {
    kWinEnable = 0,
    kWinScene = 1,
    kWinXMin = 2,
    kWinXMax = 3,
    kWinYMax = 4,
    kWinYMin = 5,
    kWinLv0 = 6,
    kWinLv1 = 7,
    kWinLvW0 = 8,
    kWinLvW1 = 9,
    kWinLv2 = 10,
    kWinLv3 = 11,
    kWinLvW3 = 13,
    kWinCount0 = 14,
    kWinCount1 = 15,
    kWinCountW0 = 16,
    kWinCountW1 = 17,
};

// LV tables have 19 entries, one per 10 LV.
constexpr int32_t kLvLast = 18;
constexpr int32_t kLvStep = 10;
constexpr int32_t kLvRow = 19;

// Per-light statistics of the block weight.
enum : int32_t { kStatConf, kStatLight, kStatDist, kStatWindow, kStatLum, kStatProduct, kStatFinal };

// Where the assist's section lies in the first debug block.
constexpr int32_t kDbgFirst = 5700;
constexpr int32_t kDbgLast = 5967;

// The means of one light's block-weight statistics in the debug section.
struct dbg_light_means {
    int32_t final_weight;  // kStatFinal
    int32_t conf;          // kStatConf
    int32_t light;         // kStatLight
    int32_t window;        // kStatWindow
    int32_t lum;           // kStatLum
};

// The assist's section of the first debug block (bytes 5,700..5,967), written whole: all but the
// two leading words stay 0 while the map is not active.
struct dbg_section {
    int32_t version;
    int32_t nv_header;
    awb_gain_triple nn_gain;  // the smoothed map gain as displayed
    int32_t nn_x, nn_y;
    int32_t nn_confidence;
    int32_t target_r, target_b;  // the target map gain as displayed
    int32_t target_confidence;
    int32_t box;
    int32_t eqv_weight;      // the weighted final weight per block, in hundredths
    int32_t adjusted_ratio;  // adjusted blocks per hundred blocks
    int32_t invalid_count;
    int32_t feature;
    dbg_light_means light[7];  // lights 1..7
    int32_t global[8];
    int32_t prob[8];
};
static_assert(sizeof(dbg_section) == kDbgLast + 1 - kDbgFirst, "the section ends at byte 5,967");
static_assert(kDbgFirst + offsetof(dbg_section, nn_gain) == 5708, "ma_dbg.nn_gain");
static_assert(kDbgFirst + offsetof(dbg_section, feature) == 5760, "ma_dbg.feature");
static_assert(kDbgFirst + offsetof(dbg_section, light) == 5764, "ma_dbg.light");
static_assert(kDbgFirst + offsetof(dbg_section, global) == 5904, "ma_dbg.global");
static_assert(kDbgFirst + offsetof(dbg_section, prob) == 5936, "ma_dbg.prob");

inline int32_t word(const moonast_data* ctx, int32_t k) { return ctx->payload[k]; }
inline const int32_t* scene_window(const moonast_data* ctx, int32_t k) {
    return ctx->payload + kSceneWindows + k * kSceneWindowWords;
}

inline int32_t saturate(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
inline int32_t div_round64(int64_t a, int64_t b) { return saturate(awb_div_round_long(a, b)); }

inline void add(moonast_acc* acc, int64_t v) {
    acc->sum += v;
    ++acc->count;
}
inline int32_t mean(const moonast_acc& acc) { return acc.count == 0 ? 0 : div_round64(acc.sum, acc.count); }

// The flag logger writes when the assist's log switch is on.
template <typename... A>
void flag_log(const moonast_data* ctx, const char* fmt, A... a) {
    if (ctx->config.log != nullptr) ctx->config.log(ctx->log_enable, fmt, a...);
}
template <typename... A>
void plain_log(const moonast_data* ctx, const char* fmt, A... a) {
    if (ctx->config.log2 != nullptr) ctx->config.log2(fmt, a...);
}

}  // namespace aimap

#endif  // AWB_AIMAP_INTERNAL_H
