// The end-of-frame step: the scene windows, the face extension windows and the green profile's
// means, once every bank of the frame is in.
#include "af_log.h"
#include "af_stats_setup.h"

namespace {

constexpr int32_t kFaceMode = 3;

// A quarter of a G count, the scene values' unit; 1 for counts below 4.
uint32_t quarter(uint32_t gcnt) { return gcnt > 3 ? gcnt / 4 : 1; }

// Division comes before doubling, so R and B come out even: with q = 100, an R sum of 5,050 gives
// 50, then 100, not 101. The saturated count is passed on undivided.
af_StatsScene scene_of(const af_StatsSums& w, uint32_t q) {
    return {static_cast<uint32_t>(w.fv[kFvH1] / q), w.col[kColG] / q, 2 * (w.col[kColR] / q), 2 * (w.col[kColB] / q),
            w.col[kColSat]};
}

}  // namespace

// Run this once per frame's sums: the profile is divided in place, so a second run would divide
// the means again.
void mf_my_checkAFO(af_Stats_Data* s) {
    if (!s) return;
    if (s->scene_win_num > kStatsSceneMax) {
        AF_LOG("[mf_my_checkAFO] INVALID data: s->scene_win_num %d > %d\n", s->scene_win_num, kStatsSceneMax);
        s->scene_win_num = kStatsSceneMax;
    }
    if (!stats_IsNormalMode(s->mode) || s->setup.scene_from_spot) {
        const uint32_t q = quarter(s->spot.gcnt);
        for (int32_t i = 0; i < s->scene_win_num; ++i) s->scene[i] = scene_of(s->spot, q);
    } else {
        // The first window's count sets the unit for all windows, so their values keep their
        // proportions to each other.
        const uint32_t q = quarter(s->multi[0].gcnt);
        for (int32_t i = 0; i < s->scene_win_num; ++i) s->scene[i] = scene_of(s->multi[i], q);
    }
    // When zec_ext_tot_blk is below the face window count, nothing is copied and face_ext_fv keeps
    // its earlier values.
    if (s->mode == kFaceMode && s->zec_ext_tot_blk >= s->face_win_ext_num) {
        if (s->face_win_ext_num > kStatsZecMax) {
            AF_LOG("[mf_my_checkAFO] INVALID data: s->face_win_ext_num %d > %d\n", s->face_win_ext_num, kStatsZecMax);
            s->face_win_ext_num = kStatsZecMax;
        }
        for (int32_t k = 0; k < s->face_win_ext_num; ++k) {
            s->face_ext_fv[k][0] = s->zec_fv[k][0];
            s->face_ext_fv[k][1] = s->zec_fv[k][1];
        }
    }
    const af_StatsRect& r = s->ghist_rect;
    int32_t cols = r.x1 - r.x0 + 1, rows = r.y1 - r.y0 + 1;
    if (cols > s->limit_x) {
        AF_LOG("[mf_my_checkAFO] INVALID data: ghistXnum %d > %d\n", cols, s->limit_x);
        cols = s->limit_x;
    }
    if (rows > s->limit_y) {
        AF_LOG("[mf_my_checkAFO] INVALID data: ghistYnum %d > %d\n", rows, s->limit_y);
        rows = s->limit_y;
    }
    if (cols < 0) cols = 0;
    if (rows < 0) rows = 0;
    // With 8 columns and 6 rows, entries 0 to 7 are divided by 6 and entries 8 to 13 by 8. An
    // empty side gives zeros instead of a division by zero.
    for (int32_t i = 0; i < cols; ++i) s->profile[i] = rows ? s->profile[i] / rows : 0;
    for (int32_t i = cols; i < cols + rows; ++i) s->profile[i] = cols ? s->profile[i] / cols : 0;
}
