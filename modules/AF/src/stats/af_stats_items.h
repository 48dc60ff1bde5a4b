// The window items' arithmetic that the getters and the frame record share, so that both give a
// window the same value.
#pragma once

#include <stdint.h>

#include "af_numeric.h"
#include "af_stats_data.h"

// v per mille of the window's green pixels; 0 for a window without any.
inline uint64_t stats_PerMille(uint64_t v, uint64_t gcnt) { return gcnt == 0 ? 0 : v * 1000 / gcnt; }

// h + w x v with the wrap-around of 64-bit words: a tuning weight may make it overflow.
inline int64_t stats_Combine(int64_t h, int32_t w, int64_t v) {
    return static_cast<int64_t>(static_cast<uint64_t>(h) +
                                static_cast<uint64_t>(static_cast<int64_t>(w)) * static_cast<uint64_t>(v));
}

// The G counts of the full windows (the first min(count, 25)), added.
inline uint64_t stats_FullGcntSum(const af_Stats_Data* s) {
    uint64_t sum = 0;
    for (int32_t i = 0; i < af_ClampI32(s->full_win_num, 0, kStatsFullMax); ++i) sum += s->full[i].gcnt;
    return sum;
}

// Corner `which` of a window: 0 x0, 1 y0, 2 x1, 3 y1.
inline uint64_t stats_RectWord(const af_StatsRect& r, int32_t which) {
    switch (which) {
        case 0: return r.x0;
        case 1: return r.y0;
        case 2: return r.x1;
        default: return r.y1;
    }
}

// One word of the scene windows, summed over them.
inline uint64_t stats_SceneSum(const af_Stats_Data* s, uint32_t af_StatsScene::*word) {
    uint64_t sum = 0;
    for (int32_t i = 0; i < af_ClampI32(s->scene_win_num, 0, kStatsSceneMax); ++i) sum += s->scene[i].*word;
    return sum;
}

// The scene windows' saturated count per mille of the green pixels of as many multi windows.
inline uint64_t stats_SceneSatRatio(const af_Stats_Data* s) {
    uint64_t sat = 0, g = 0;
    for (int32_t i = 0; i < af_ClampI32(s->scene_win_num, 0, kStatsSceneMax); ++i) {
        sat += s->scene[i].sat;
        g += s->multi[i].gcnt;
    }
    return stats_PerMille(sat, g);
}

// The focus value of window kind `type` from filter set `set` with weight `w` (Stats_GetValue's
// value, for a buffer that is there).
int64_t stats_Value(const af_Stats_Data* s, int32_t type, int32_t set, int32_t w, int32_t index);
