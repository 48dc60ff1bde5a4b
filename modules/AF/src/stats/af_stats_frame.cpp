// The module's frame steps as the core calls them: the frame's start, its record and its end
// (the hardware configuration leaving). The frame's record for the core, filled from the module's sums: the window its step reads and the
// point-light windows, with their block counts, green-pixel counts, green sums and saturated counts,
// the spot's FV, the hybrid move's per-window items and what the fine search reads; and the
// statistics words of the debug information; what the per-frame steps read of the frame besides
// (a focus value of a set, the scene-window count, the face windows' values, the spot window)
// and the words they set in the module (the vertical-FV weight, the optimisation flag).
#include "af_numeric.h"
#include "af_stats_config.h"
#include "af_stats_frame.h"
#include "af_stats_getters.h"
#include "af_stats_items.h"
#include "af_stats_setup.h"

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

// The hybrid move's items, as the window getter gives them.
void put_items(const af_Stats_Data* s, af_Stats_FrameItems* it) {
    it->scene_sat = stats_SceneSum(s, &af_StatsScene::sat);
    it->spot_sat = s->spot.col[kColSat];
    it->spot_sat_ratio = stats_PerMille(s->spot.col[kColSat], s->spot.gcnt);
    it->scene_g = stats_SceneSum(s, &af_StatsScene::g);
    for (int32_t i = 0; i < kStatsMultiMax + 1; ++i) {
        const af_StatsSums& m = s->multi[stats_MultiIndex(s, i < kStatsMultiMax ? i : -1) % kStatsMultiMax];
        it->multi[i] = {m.col[kColG], m.col[kColSat], stats_PerMille(m.col[kColSat], m.gcnt), m.gcnt};
    }
}

void corners(af_Stats_FineItems* it, const af_StatsRect& r) {
    it->x0 = r.x0;
    it->y0 = r.y0;
    it->x1 = r.x1;
    it->y1 = r.y1;
}

// A window kind's focus value of every filter set (the last slot: any other set).
af_Stats_FrameFv fv_of(const af_Stats_Data* s, int32_t type, int32_t index) {
    af_Stats_FrameFv fv{};
    for (int32_t k = 0; k < kStatsFvSets; ++k) fv.set[k] = stats_Value(s, type, k < kStatsFvSets - 1 ? k : -1, s->stat_gain, index);
    return fv;
}

// A window's focus value of every filter set, as the getter gives it for the multi, full and
// centre windows: sets 0, 1, 2 are H1, H0, H2 each with the weighted V; set 3 and any other none.
af_Stats_FrameFv fv_of_window(const af_StatsSums& win, int32_t w) {
    af_Stats_FrameFv fv{};
    fv.set[0] = stats_Combine(win.fv[kFvH1], w, win.fv[kFvV]);
    fv.set[1] = stats_Combine(win.fv[kFvH0], w, win.fv[kFvV]);
    fv.set[2] = stats_Combine(win.fv[kFvH2], w, win.fv[kFvV]);
    return fv;
}

// What the fine search reads, item by item as the window getter and the window information give it.
void put_fine(const af_Stats_Data* s, af_Stats_FrameFine* f) {
    const uint64_t spot_ratio = stats_PerMille(s->spot.col[kColSat], s->spot.gcnt);
    f->spot.items = {s->spot.col[kColG], s->spot.col[kColSat], spot_ratio,
                     s->spot.gcnt, 0, 0, 0, 0};
    corners(&f->spot.items, s->spot_rect);
    hist(f->spot.hist, s->spot_hist);
    f->pl_a.items = {s->pl[0].col[kColG], s->pl[0].col[kColSat], spot_ratio,
                     s->pl[0].gcnt, 0, 0, 0, 0};
    corners(&f->pl_a.items, s->pl_rect[0]);
    hist(f->pl_a.hist, s->pl_hist[0]);
    const int32_t n = af_ClampI32(s->full_win_num, 0, kStatsFullMax);
    af_Stats_FineItems& all = f->full_all.items;
    all = af_Stats_FineItems{};
    for (int32_t i = 0; i < n; ++i) {
        all.g += s->full[i].col[kColG];
        all.sat += s->full[i].col[kColSat];
        all.sat_measure += stats_PerMille(s->full[i].col[kColSat], s->full[i].gcnt);
    }
    all.plfv = stats_FullGcntSum(s);
    all.x0 = s->full_rect[0].x0;
    all.y0 = s->full_rect[0].y0;
    all.x1 = n > 0 ? s->full_rect[n - 1].x1 : 0;
    all.y1 = n > 0 ? s->full_rect[n - 1].y1 : 0;
    hist(f->full_all.hist, s->full_hist[1]);
    for (int32_t k = 0; k < kStatsFullMax + 2; ++k) {
        const int32_t i = k < kStatsFullMax + 1 ? k : -1;
        const int32_t fi = stats_FullIndex(s, i) % (kStatsFullMax + 1);
        const af_StatsSums& w = s->full[fi];
        f->full[k] = {w.col[kColG], w.col[kColSat], uint64_t{w.col[kColSat]} * 1000 / (w.gcnt == 0 ? 1 : w.gcnt),
                      w.gcnt, 0, 0, 0, 0};
        corners(&f->full[k], s->full_rect[fi]);
        f->fv_full[k] = fv_of_window(w, s->stat_gain);
    }
    hist(f->full_hist, s->full_hist[0]);
    f->fv_spot = fv_of(s, 1, 0);
    f->fv_centre = fv_of_window(s->centre, s->stat_gain);
    f->fv_full_all = fv_of(s, 6, 0);
    for (int32_t k = 0; k < kStatsMultiMax + 1; ++k)
        f->fv_multi[k] = fv_of_window(s->multi[stats_MultiIndex(s, k < kStatsMultiMax ? k : -1) % kStatsMultiMax], s->stat_gain);
}

// The scene windows' words, as the getters give them for each index.
void put_scene(const af_Stats_Data* s, af_Stats_FrameScene* sc) {
    sc->count = s->scene_win_num;
    for (int32_t k = 0; k < kStatsSceneMax; ++k) {
        const af_StatsScene& w = s->scene[stats_SceneIndex(s, k) % kStatsSceneMax];
        sc->fv[k] = w.fv;
        sc->g[k] = w.g;
        sc->r[k] = w.r;
        sc->b[k] = w.b;
    }
    sc->sat_ratio = stats_SceneSatRatio(s);
}

}  // namespace

void Stats_RunFrame(af_Stats_Data* s, const af_Stats_FrameIn* in, af_Stats_FrameOut* out) {
    if (!out) return;
    *out = af_Stats_FrameOut{};
    if (!s || !in) return;
    out->filter = s->hw.filter_type;
    put_fine(s, &out->fine);
    out->fv = af_Stats_FvOfSet(out->fine.fv_spot, out->filter);
    put_scene(s, &out->scene);
    for (int32_t k = 0; k < 4; ++k) out->face_fv[k] = stats_Combine(s->fdlm_fv[k][0], s->stat_gain, s->fdlm_fv[k][1]);
    put_items(s, &out->items);
    out->debug_word = s->frame_number;
    out->config_number = Stats_GetConfigNumber(s);
    out->iso_range_valid = Stats_GetIsoRange(s, &out->iso_range[0], &out->iso_range[1]) ? 1 : 0;
    Stats_GetPdWindow(s, &out->spot_window);
    out->image_size[0] = Stats_GetImageWidth(s);
    out->image_size[1] = Stats_GetImageHeight(s);
    Stats_GetDebugWords(s, out->debug_words);
    out->valid = s->geo.tot_num > 0 && s->geo.blk_gcnt > 0 ? 1 : 0;
    if (!out->valid) return;
    out->windows = s->spot_num + (s->centre_enable ? 1 : 0) + af_ClampI32(s->mul_win_num, 0, kStatsMultiMax) +
                   af_ClampI32(s->full_win_num, 0, kStatsFullMax) + 2;
    for (int32_t i = 0; i < 2; ++i) {
        put(&out->pl[i], s->pl_rect[i], s->pl[i]);
        out->pl[i].plfv = s->pl[i].gcnt;
        hist(out->pl[i].hist, s->pl_hist[i]);
    }
    af_Stats_FrameWindow& w = out->window;
    switch (in->window) {
        case kStatsFrameFull: {
            const int32_t f = stats_FullIndex(s, in->index) % (kStatsFullMax + 1);
            put(&w, s->full_rect[f], s->full[f]);
            w.plfv = s->full[f].gcnt;
            hist(w.hist, s->full_hist[0]);
            break;
        }
        case kStatsFrameFullAll:
            put_full_all(s, &w);
            w.plfv = static_cast<int64_t>(stats_FullGcntSum(s));
            hist(w.hist, s->full_hist[1]);
            break;
        case kStatsFramePlA:
        case kStatsFramePlB: w = out->pl[in->window - kStatsFramePlA]; break;
        default:
            put(&w, s->spot_rect, s->spot);
            w.plfv = s->spot.gcnt;
            hist(w.hist, s->spot_hist);
            break;
    }
}

void Stats_StartFrame(af_Stats_Data* s, const af_Stats_FrameStart* in, af_Stats_FrameOut* out) {
    if (s && in) {
        mf_my_checkAFO(s);
        Stats_SetFrameNumber(s, in->stats_frame);
    }
    Stats_RunFrame(s, in ? &in->frame : nullptr, out);
}

void Stats_EndFrame(af_Stats_Data* s, const af_Stats_FrameEndIn* in, af_HwConfig* hw, af_Stats_FrameEndOut* out) {
    if (!out) return;
    *out = af_Stats_FrameEndOut{};
    if (!s || !in || !hw) return;
    const int32_t* scan = in->slots.hw_cali_param;
    if (scan[0] != 0 || scan[1] != 0 || scan[2] != 0) Stats_RunHwCalib(s, &in->slots, hw, in->iso, &in->area, nullptr);
    Stats_OutputHwConfig(s, hw);
    out->filter = Stats_GetFilterType(s);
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

// What the per-frame steps read of the frame's statistics: a focus value of a set with the
// module's weight, the scene-window count, the face windows' values and the spot window in image
// pixels.
int64_t Stats_GetValue(const af_Stats_Data* s, int32_t type, int32_t set, int32_t index) {
    return Stats_GetValueOfSet(s, type, set, index);
}

int64_t Stats_GetFaceFv(const af_Stats_Data* s, int32_t set) { return Stats_GetCombinedValue(s, set); }

int32_t Stats_GetSceneWinNum(const af_Stats_Data* s) { return s ? s->scene_win_num : 0; }

void Stats_GetSpotWindow(const af_Stats_Data* s, af_Rect* out) {
    if (!out) return;
    *out = s ? af_Rect{s->spot_px[0], s->spot_px[1], s->spot_px[2], s->spot_px[3]} : af_Rect{};
}

// The words the per-frame steps set in the module: the vertical-FV weight and the optimisation
// flag.
void Stats_SetStatGain(af_Stats_Data* s, int32_t gain) {
    if (s) s->stat_gain = gain;
}

void Stats_SetOptActive(af_Stats_Data* s) {
    if (s) s->opt_active = 1;
}
