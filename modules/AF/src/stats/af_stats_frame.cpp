// The frame's record for the core: the window its step reads and the point-light windows, with
// their block counts, green-pixel counts, green sums and saturated counts, the spot's FV and the
// hybrid move's per-window items; and the statistics words of the debug information.
#include "af_numeric.h"
#include "af_stats.h"

namespace {

// A window's 32-bin histogram as the window information gives it: the full window of the
// histogram index for full window i, the slot at the count for all of them.
void hist(int32_t out[32], const uint32_t in[32]) {
    for (int32_t k = 0; k < 32; ++k) out[k] = static_cast<int32_t>(in[k]);
}

int32_t span(int32_t lo, int32_t hi) { return hi >= lo ? hi - lo + 1 : 0; }

void put(af_Stats_FrameWindow* w, const af_StatsRect& r, const af_StatsSums& sums) {
    w->x0 = r.x0;
    w->y0 = r.y0;
    w->x1 = r.x1;
    w->y1 = r.y1;
    w->xnum = span(w->x0, w->x1);
    w->ynum = span(w->y0, w->y1);
    w->total = af_SatI32(static_cast<int64_t>(w->xnum) * w->ynum);
    w->gcnt = sums.gcnt;
    w->gsum = sums.col[kColG];
    w->scnt = af_SatI32(sums.col[kColSat]);
}

// All full windows as one: from the first window's corner to the last one's, their sums added.
void put_full_all(const af_Stats_Data* s, af_Stats_FrameWindow* w) {
    const int32_t n = af_ClampI32(s->full_win_num, 0, kStatsFullMax);
    *w = af_Stats_FrameWindow{};
    if (n == 0) return;
    const af_StatsRect& a = s->full_rect[0];
    const af_StatsRect& b = s->full_rect[n - 1];
    w->x0 = a.x0;
    w->y0 = a.y0;
    w->x1 = b.x1;
    w->y1 = b.y1;
    int64_t gsum = 0, scnt = 0, gcnt = 0, total = 0;
    for (int32_t i = 0; i < n; ++i) {
        const af_StatsRect& r = s->full_rect[i];
        gsum += s->full[i].col[kColG];
        scnt += s->full[i].col[kColSat];
        gcnt += s->full[i].gcnt;
        total += static_cast<int64_t>(span(r.x0, r.x1)) * span(r.y0, r.y1);
    }
    w->xnum = span(w->x0, w->x1);
    w->ynum = span(w->y0, w->y1);
    w->total = af_SatI32(total);
    w->gcnt = static_cast<uint32_t>(gcnt > UINT32_MAX ? UINT32_MAX : gcnt);
    w->gsum = gsum;
    w->scnt = af_SatI32(scnt);
}

// The hybrid move's items, as the window getter gives them (its test doubles stand in for them).
void put_items(const af_Stats_Data* s, af_Stats_FrameItems* it) {
    it->scene_sat = Stats_GetWinStat(s, 7, 0);
    it->spot_sat = Stats_GetWinStat(s, 9, 0);
    it->spot_sat_ratio = Stats_GetWinStat(s, 12, 0);
    for (int32_t i = 0; i < kStatsMultiMax; ++i)
        it->multi[i] = {Stats_GetWinStat(s, 4, i), Stats_GetWinStat(s, 13, i), Stats_GetWinStat(s, 14, i),
                        Stats_GetWinStat(s, 15, i)};
}

}  // namespace

void Stats_RunFrame(af_Stats_Data* s, const af_Stats_FrameIn* in, af_Stats_FrameOut* out) {
    if (!out) return;
    *out = af_Stats_FrameOut{};
    if (!s || !in) return;
    out->fv = Stats_GetCurValue(s, 1, 0);
    put_items(s, &out->items);
    out->valid = s->geo.tot_num > 0 && s->geo.blk_gcnt > 0 ? 1 : 0;
    if (!out->valid) return;
    out->windows = s->spot_num + (s->centre_enable ? 1 : 0) + af_ClampI32(s->mul_win_num, 0, kStatsMultiMax) +
                   af_ClampI32(s->full_win_num, 0, kStatsFullMax) + 2;
    // The point-light FV as the window items give it.
    constexpr int32_t kPlfvItem[2] = {17, 18};
    for (int32_t i = 0; i < 2; ++i) {
        put(&out->pl[i], s->pl_rect[i], s->pl[i]);
        out->pl[i].plfv = static_cast<int64_t>(Stats_GetWinStat(s, kPlfvItem[i], 0));
        hist(out->pl[i].hist, s->pl_hist[i]);
    }
    af_Stats_FrameWindow& w = out->window;
    switch (in->window) {
        case kStatsFrameFull: {
            const int32_t f = stats_FullIndex(s, in->index) % (kStatsFullMax + 1);
            put(&w, s->full_rect[f], s->full[f]);
            w.plfv = static_cast<int64_t>(Stats_GetWinStat(s, 48, in->index));
            hist(w.hist, s->full_hist[0]);
            break;
        }
        case kStatsFrameFullAll:
            put_full_all(s, &w);
            w.plfv = static_cast<int64_t>(Stats_GetWinStat(s, 49, 0));
            hist(w.hist, s->full_hist[1]);
            break;
        case kStatsFramePlA:
        case kStatsFramePlB: w = out->pl[in->window - kStatsFramePlA]; break;
        default:
            put(&w, s->spot_rect, s->spot);
            w.plfv = static_cast<int64_t>(Stats_GetWinStat(s, 16, 0));
            hist(w.hist, s->spot_hist);
            break;
    }
}

// The statistics word beside the saturated-count extremes and under debug id 7: the frame the
// statistics in use were set up for, so a logged or recorded extreme names the frame it came from.
int32_t Stats_GetDebugWord(const af_Stats_Data* s) { return s ? s->frame_number : 0; }

// The four statistics words of the search's statistics record: the windows the search read, in
// blocks, each packed as four bytes x0, y0, x1, y1 (x0 lowest; a block index fits a byte, limit X
// being 256): point-light window A, point-light window B, the spot, the centre sub-window.
void Stats_GetDebugWords(const af_Stats_Data* s, int32_t out[4]) {
    for (int32_t i = 0; i < 4; ++i) out[i] = 0;
    if (!s) return;
    const af_StatsRect* r[4] = {&s->pl_rect[0], &s->pl_rect[1], &s->spot_rect, &s->centre_rect};
    for (int32_t i = 0; i < 4; ++i) {
        const uint32_t w = (r[i]->x0 & 0xFFu) | (r[i]->y0 & 0xFFu) << 8 | (r[i]->x1 & 0xFFu) << 16 |
                           static_cast<uint32_t>(r[i]->y1 & 0xFFu) << 24;
        out[i] = static_cast<int32_t>(w);
    }
}
