// Window statistics: colour sums, saturation counts and per mille, green-pixel counts and window
// corners of every window kind, their sums, and the windows' 32-bin histograms.
#include <string.h>

#include "af_stats_getters.h"
#include "af_stats_items.h"

namespace {

int32_t full_count(const af_Stats_Data* s) { return af_ClampI32(s->full_win_num, 0, kStatsFullMax); }

}  // namespace

uint64_t Stats_GetWinStat(const af_Stats_Data* s, int32_t item, int32_t index) {
    if (!s) return 0;
    const int32_t mi = stats_MultiIndex(s, index) % kStatsMultiMax;
    const int32_t fi = stats_FullIndex(s, index) % (kStatsFullMax + 1);
    const af_StatsSums& m = s->multi[mi];
    const af_StatsSums& f = s->full[fi];
    const af_StatsSums& spot = s->spot;
    if (item >= 19 && item <= 34) {
        // Corners: x0, y0, x1, y1 in groups of four, each of multi i, spot, PL A, PL B.
        const int32_t k = (item - 19) % 4;
        const af_StatsRect& r = k == 0 ? s->multi_rect[mi] : (k == 1 ? s->spot_rect : s->pl_rect[k - 2]);
        return stats_RectWord(r, (item - 19) / 4);
    }
    switch (item) {
        case 0: return stats_SceneSum(s, &af_StatsScene::g);
        case 1: return spot.col[kColG];
        case 2: case 3: return s->pl[item - 2].col[kColG];
        case 4: return m.col[kColG];
        case 5: return stats_SceneSum(s, &af_StatsScene::b);
        case 6: return stats_SceneSum(s, &af_StatsScene::r);
        case 7: return stats_SceneSum(s, &af_StatsScene::sat);
        case 8: return stats_SceneSatRatio(s);
        case 9: return spot.col[kColSat];
        case 10: case 11: return s->pl[item - 10].col[kColSat];
        case 12: return stats_PerMille(spot.col[kColSat], spot.gcnt);
        case 13: return m.col[kColSat];
        case 14: return stats_PerMille(m.col[kColSat], m.gcnt);
        case 15: return m.gcnt;
        // The G counts of the spot and of PL A and B (and below, 48 and 49, of full window i and of
        // all full windows): the point-light searches read them as their point-light FV.
        case 16: return spot.gcnt;
        case 17: case 18: return s->pl[item - 17].gcnt;
        case 39: return f.col[kColG];
        case 40: return f.col[kColSat];
        case 41: return uint64_t{f.col[kColSat]} * 1000 / (f.gcnt == 0 ? 1 : f.gcnt);
        case 42: case 43: case 44: {
            uint64_t sum = 0;
            for (int32_t i = 0; i < full_count(s); ++i) {
                const af_StatsSums& w = s->full[i];
                sum += item == 42 ? w.col[kColG]
                       : item == 43 ? w.col[kColSat]
                                    : stats_PerMille(w.col[kColSat], w.gcnt);
            }
            return sum;
        }
        case 45: case 46: case 47: {
            const af_StatsScene& w = s->scene[stats_SceneIndex(s, index) % kStatsSceneMax];
            return item == 45 ? w.g : (item == 46 ? w.r : w.b);
        }
        case 48: return f.gcnt;
        case 49: return stats_FullGcntSum(s);
        case 50: case 52: case 54: case 56: return stats_RectWord(s->full_rect[fi], (item - 50) / 2);
        case 51: case 53: return stats_RectWord(s->full_rect[0], (item - 51) / 2);
        case 55: case 57: {
            const int32_t n = full_count(s);
            return n > 0 ? stats_RectWord(s->full_rect[n - 1], item == 55 ? 2 : 3) : 0;
        }
        default: return 0;
    }
}

// The 32-bin histograms of the statistics windows (a file of its own: test doubles of the window
// statistics leave the histograms real).
void Stats_GetWinInfo(const af_Stats_Data* s, char code, int32_t out[32]) {
    if (!s || !out) return;
    const uint32_t* h = nullptr;
    switch (code) {
        case '#': h = s->hist32; break;
        case '$': h = s->spot_hist; break;
        case '%': h = s->pl_hist[0]; break;
        case '&': h = s->pl_hist[1]; break;
        case ':': h = s->full_hist[0]; break;
        case ';': h = s->full_hist[1]; break;
        default: return;
    }
    memcpy(out, h, 32 * sizeof(int32_t));
}
