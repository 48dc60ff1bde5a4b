// Inside the Stats module: the statistics hardware configuration's shared pieces (the grid fit of
// both record generations, the ISO lookup, the SGG presets and the built-in threshold record),
// for the module's files and the calibration; the core reaches them only through af_stats.h.
#pragma once

#include <stdint.h>

#include "af_stats_data.h"

// Threshold kinds of af_hwthres_View::th.
enum { kStatsThPlH1, kStatsThPlV, kStatsThLcH2, kStatsThFdH1, kStatsThPrvH0, kStatsThPrvV };

constexpr int32_t kStatsSggPresetCount = 24;
// SGG1..SGG7 of presets 1..24 (row n - 1 is preset n).
extern const uint8_t kStatsSggPresets[kStatsSggPresetCount][7];
// T3 (replaces table 4 for the point-light filter) and T5 (replaces table 2 for the face filter).
extern const int32_t kStatsTableT3[12];
extern const int32_t kStatsTableT5[12];
// The threshold record used instead of the tuning when a customer algorithm configures the
// hardware.
extern const af_hwthres_View kStatsBuiltinHwThres;

// A record's grid and options as both generations carry them; stats_FitGrid makes them
// consistent (block counts 16..32 x 16..128, sizes within the limits and the image, grid mode
// 2..3, options by the image width) and gives the first block's position in image pixels.
struct af_StatsGrid {
    int32_t image_w, image_h;
    int32_t coord_w, coord_h;
    int32_t region[4];
    int32_t blk_num_x, blk_num_y, blk_sz_x, blk_sz_y;
    int32_t grid_mode, option_a, option_b;
    int32_t effective_w;    // out
    int32_t start_x, start_y;  // out
};
void stats_FitGrid(const af_Stats_Data* s, af_StatsGrid* g);

// The threshold of `kind` at `iso`, interpolated between the tuning's ISO levels (extrapolated
// outside them); 0 with fewer than two levels or while the calibration holds thresholds off.
int32_t getHW_TH(af_Stats_Data* s, int32_t iso, int32_t kind);
// SGG1..SGG7 for `iso` (held to the tuning's levels) or, for a slot value of 1 or more, preset
// min(slot, 24); `out` stays as it was with fewer than two levels.
void setMGMR(af_Stats_Data* s, int32_t iso, int32_t sgg_slot, int32_t out[7]);
// The calibration holds every threshold at 0.
bool stats_ThresholdsOff(const af_Stats_Data* s);
