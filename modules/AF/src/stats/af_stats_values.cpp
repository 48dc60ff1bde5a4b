// The focus-value getters: one horizontal filter and the weighted vertical filter of a window
// kind with any weight or the module's, the scene windows' FVs and the face windows' combined
// values.
#include "af_stats_getters.h"
#include "af_stats_items.h"

namespace {

// Set 0 = H1, set 1 = H0, set 2 = H2; -1 for any other set.
int32_t filter_of_set(int32_t set) {
    switch (set) {
        case 0: return kFvH1;
        case 1: return kFvH0;
        case 2: return kFvH2;
        default: return -1;
    }
}

int64_t of_set(const af_StatsSums& win, int32_t set, int32_t w) {
    // An unknown set gives 0 here; without the test, -1 would index fv.
    const int32_t f = filter_of_set(set);
    return f < 0 ? 0 : stats_Combine(win.fv[f], w, win.fv[kFvV]);
}

}  // namespace

// An index outside the windows selects the middle one: with 9 windows, -1 or 9 gives 4. The count
// may exceed the table, so callers still reduce the result modulo its size.
int32_t stats_MultiIndex(const af_Stats_Data* s, int32_t i) { return i < 0 || i >= s->mul_win_num ? s->mul_win_num / 2 : i; }
// An index outside the windows selects the slot at the count, one past the last window: with 5
// windows, 7 gives 5. A negative count gives 0.
int32_t stats_FullIndex(const af_Stats_Data* s, int32_t i) {
    return i < 0 || i >= s->full_win_num ? (s->full_win_num < 0 ? 0 : s->full_win_num) : i;
}
int32_t stats_SceneIndex(const af_Stats_Data* s, int32_t i) {
    return i < 0 || i >= s->scene_win_num ? s->mul_win_num / 2 : i;
}

int64_t Stats_GetValue(const af_Stats_Data* s, int32_t type, int32_t set, int32_t w, int32_t index) {
    return s ? stats_Value(s, type, set, w, index) : 0;
}

// Reads s unchecked: callers must rule out null first, as Stats_GetValue does.
int64_t stats_Value(const af_Stats_Data* s, int32_t type, int32_t set, int32_t w, int32_t index) {
    switch (type) {
        case 0: {
            int64_t sum = 0;
            const int32_t n = s->scene_win_num < kStatsSceneMax ? s->scene_win_num : kStatsSceneMax;
            for (int32_t i = 0; i < n; ++i) sum += s->scene[i].fv;
            return sum;
        }
        case 2: return stats_Combine(s->spot.fv[kFvX1], w, s->spot.fv[kFvX2]);
        case 3: return of_set(s->multi[stats_MultiIndex(s, index) % kStatsMultiMax], set, w);
        // Unlike type 3, a bad index gives 0 and not the middle window.
        case 4:
            // Any index outside the table reads no window.
            if (index < 0 || index >= kStatsMultiMax) return 0;
            return stats_Combine(s->multi[index].fv[kFvX1], w, s->multi[index].fv[kFvX2]);
        // The modulus is one above the window limit, keeping the slot at a full count reachable.
        case 5: return of_set(s->full[stats_FullIndex(s, index) % (kStatsFullMax + 1)], set, w);
        case 6: {
            // Sets other than 0 and 2 fall back to H0 here, where of_set would give 0.
            const int32_t f = set == 0 ? kFvH1 : (set == 2 ? kFvH2 : kFvH0);
            const int32_t n = s->full_win_num < kStatsFullMax ? s->full_win_num : kStatsFullMax;
            int64_t sum = 0;
            // The running sum is part of the first operand, so each step combines the total so far
            // with the next window, not that window alone.
            for (int32_t i = 0; i < n; ++i) sum = stats_Combine(sum + s->full[i].fv[f], w, s->full[i].fv[kFvV]);
            return sum;
        }
        case 7: return s->scene[stats_SceneIndex(s, index) % kStatsSceneMax].fv;
        case 8: return of_set(s->centre, set, w);
        // Set 3 pairs H1 with V, as set 0 does; of_set would give 0 for it.
        default: return set == 3 ? stats_Combine(s->spot.fv[kFvH1], w, s->spot.fv[kFvV]) : of_set(s->spot, set, w);
    }
}

int64_t Stats_GetValueOfSet(const af_Stats_Data* s, int32_t type, int32_t set, int32_t index) {
    // Null is tested here too, since stat_gain is read before the call.
    return s ? Stats_GetValue(s, type, set, s->stat_gain, index) : 0;
}

int64_t Stats_GetCombinedValue(const af_Stats_Data* s, int32_t win) {
    // The bound is the table's size, not the current face-window count.
    if (!s || win < 0 || win >= kStatsFdlmMax) return 0;
    return stats_Combine(s->fdlm_fv[win][0], s->stat_gain, s->fdlm_fv[win][1]);
}
