// One bank row's part of every window: two prefix records per window, whatever its width; the
// grid kinds' windows looked up in the per-row lists the set-up built.
#include "af_log.h"
#include "af_stats_afo.h"
#include "af_stats_setup.h"

namespace {

constexpr int32_t kFaceMode = 3;
constexpr int32_t kCentreMode = 1;
// A row's range with no window: the low end above any index.
constexpr uint32_t kNoLo5 = 31, kNoLo6 = 63;

// The indices of one kind's windows a row tests, both ends inclusive.
struct Span {
    int32_t lo, hi;
};

// The listed range of `count` windows when the lists hold this row and were built for that many,
// else all of them.
Span span_of(bool listed, uint32_t lo, uint32_t hi, int32_t count) {
    if (!listed) return {0, count - 1};
    const int32_t h = static_cast<int32_t>(hi);
    return {static_cast<int32_t>(lo), h < count - 1 ? h : count - 1};
}

// Rows y0..y1 (those listed) of the runs of consecutive windows with the same rows: a grid's row
// of windows is marked once.
template <typename Set>
void mark_runs(af_StatsRowIndex* x, const af_StatsRect* r, int32_t n, Set set) {
    for (int32_t j = 0; j < n;) {
        int32_t last = j;
        while (last + 1 < n && r[last + 1].y0 == r[j].y0 && r[last + 1].y1 == r[j].y1) ++last;
        const int32_t y1 = r[j].y1 < x->rows ? r[j].y1 : x->rows - 1;
        for (int32_t e = r[j].y0; e <= y1; ++e) set(&x->row[e], static_cast<uint32_t>(j), static_cast<uint32_t>(last));
        j = last + 1;
    }
}

struct Row {
    af_Stats_Data* s;
    int32_t e;       // the bank row
    int32_t blocks;  // prefix records 0..blocks are this bank's

    // The window lies on this row and within the blocks this bank carried.
    bool covers(const af_StatsRect& r) const {
        return r.y0 <= e && e <= r.y1 && r.x0 <= r.x1 && r.x1 < blocks;
    }
    int64_t fv(const af_StatsRect& r, int32_t i) const { return s->prefix[r.x1 + 1].fv[i] - s->prefix[r.x0].fv[i]; }
    uint32_t col(const af_StatsRect& r, int32_t i) const { return s->prefix[r.x1 + 1].col[i] - s->prefix[r.x0].col[i]; }
    void add_fv(af_StatsSums* w, const af_StatsRect& r) const {
        for (int32_t i = 0; i < kFvCount; ++i) w->fv[i] += fv(r, i);
    }
    void add_fv4(af_StatsSums* w, const af_StatsRect& r) const {
        for (int32_t i = kFvH0; i <= kFvV; ++i) w->fv[i] += fv(r, i);
    }
    void add_col(af_StatsSums* w, const af_StatsRect& r) const {
        for (int32_t i = 0; i < kColCount; ++i) w->col[i] += col(r, i);
    }
    void add_hist(uint32_t hist[32], const af_StatsRect& r) const {
        for (int32_t k = r.x0; k <= r.x1; ++k) {
            const uint32_t v = s->blk_green[k];
            ++hist[(v > 255 ? 255 : v) / 8];
        }
    }
    // The selected MD cells on this row, each as a rectangle.
    template <typename F>
    void each_md(F f) const {
        for (int32_t k = 0; k < s->md_win_num; ++k) {
            if (covers(s->md_rect[k])) f(s->md_rect[k]);
        }
    }
};

void ghist_row(const Row& row) {
    af_Stats_Data* s = row.s;
    const af_StatsRect& r = s->ghist_rect;
    if (!(r.y0 <= row.e && row.e <= r.y1) || r.x1 < r.x0) return;
    const int32_t cols = r.x1 - r.x0 + 1;
    int32_t used = cols;
    if (used > s->limit_x) {
        AF_LOG("[mf_my_doBankAFO] INVALID data: ghistXnum %d > %d\n", cols, s->limit_x);
        used = s->limit_x;
    }
    // The per-block greens end with the bank.
    if (used > kStatsBankMax - r.x0) used = kStatsBankMax - r.x0;
    if (used <= 0) return;
    int32_t slot = cols + (row.e - r.y0);
    if (slot >= s->limit_x + s->limit_y) {
        AF_LOG("[mf_my_doBankAFO] INVALID data: ghistSyidx %d > %d\n", slot, s->limit_x + s->limit_y - 1);
        slot = s->limit_x + s->limit_y - 1;
    }
    const uint32_t* green = s->blk_green + r.x0;
    int32_t* column = s->profile;
    // The profile's sums wrap as the colour sums do: a buffer's greens may add past 32 bits.
    uint32_t row_sum = 0;
    for (int32_t j = 0; j < used; ++j) {
        column[j] = static_cast<int32_t>(static_cast<uint32_t>(column[j]) + green[j]);
        row_sum += green[j];
    }
    // The row's slot lies past the columns (slot >= cols >= used): it takes the row's sum at once.
    s->profile[slot] = static_cast<int32_t>(static_cast<uint32_t>(s->profile[slot]) + row_sum);
    if (s->hist_bin_active) {
        for (int32_t j = 0; j < used; ++j) ++s->hist256[green[j] & 0xff];
    }
}

}  // namespace

void stats_BuildRowLists(af_Stats_Data* s) {
    af_StatsRowIndex* x = &s->rows;
    // The grid's rows: a bank of another row (the host names it) tests every window.
    const int32_t rows = s->geo.config.blk_num_y < kStatsRowLists ? s->geo.config.blk_num_y : kStatsRowLists;
    x->rows = static_cast<uint8_t>(rows > 0 ? rows : 0);
    const af_StatsRowWindows none = {kNoLo5, 0, kNoLo5, 0, kNoLo6, 0};
    for (int32_t e = 0; e < x->rows; ++e) x->row[e] = none;
    // The counts are within their tables here; the readers' own limits apply at the read.
    const int32_t multi = s->mul_win_num < kStatsMultiMax ? s->mul_win_num : kStatsMultiMax;
    const int32_t full = s->full_win_num < kStatsFullMax ? s->full_win_num : kStatsFullMax;
    const int32_t zec = s->zec_ext_tot_blk < kStatsZecMax ? s->zec_ext_tot_blk : kStatsZecMax;
    mark_runs(x, s->multi_rect, multi, [](af_StatsRowWindows* w, uint32_t first, uint32_t last) {
        if (w->multi_lo > w->multi_hi) w->multi_lo = first;
        w->multi_hi = last;
    });
    mark_runs(x, s->full_rect, full, [](af_StatsRowWindows* w, uint32_t first, uint32_t last) {
        if (w->full_lo > w->full_hi) w->full_lo = first;
        w->full_hi = last;
    });
    mark_runs(x, s->zec_rect, zec, [](af_StatsRowWindows* w, uint32_t first, uint32_t last) {
        if (w->zec_lo > w->zec_hi) w->zec_lo = first;
        w->zec_hi = last;
    });
    x->multi_num = static_cast<uint8_t>(s->mul_win_num);
    x->full_num = static_cast<uint8_t>(s->full_win_num);
    x->zec_num = static_cast<uint8_t>(s->zec_ext_tot_blk);
}

void mf_my_doBankAFO(af_Stats_Data* s, int32_t e) {
    const Row row = {s, e, s->geo.bank_block_num};
    const af_StatsSetup& in = s->setup;
    const bool fv = s->opt_active == 0;
    const af_StatsRowIndex& x = s->rows;
    const bool on_table = static_cast<uint32_t>(e) < x.rows;
    const af_StatsRowWindows lists = on_table ? x.row[e] : af_StatsRowWindows{};

    if (!in.md_enable[0]) {
        if (row.covers(s->spot_rect)) {
            row.add_fv(&s->spot, s->spot_rect);
            row.add_col(&s->spot, s->spot_rect);
        }
    } else {
        row.each_md([&](const af_StatsRect& r) {
            row.add_fv(&s->spot, r);
            row.add_col(&s->spot, r);
        });
    }
    // The centre sub-window is summed in the spot mode and, where the core laid it out for the
    // hybrid's second AP window, in the normal mode: a phase-detection host's touch fine search
    // reads it. An empty one (G count 0) sums nothing.
    const bool centre_mode = s->mode == kCentreMode || stats_IsNormalMode(s->mode);
    if (centre_mode && s->centre_enable && s->centre.gcnt != 0 && row.covers(s->centre_rect)) {
        row.add_fv4(&s->centre, s->centre_rect);
    }
    if (s->mul_win_num > kStatsMultiMax) {
        AF_LOG("[mf_my_doBankAFO] INVALID data: s->mul_win_num %d > %d\n", s->mul_win_num, kStatsMultiMax);
        s->mul_win_num = kStatsMultiMax;
    }
    const Span multi = span_of(on_table && x.multi_num == s->mul_win_num, lists.multi_lo, lists.multi_hi, s->mul_win_num);
    const Span full = span_of(on_table && x.full_num == s->full_win_num, lists.full_lo, lists.full_hi, s->full_win_num);
    if (fv) {
        if (in.md_enable[1]) {
            row.each_md([&](const af_StatsRect& r) { row.add_fv(&s->multi[0], r); });
        } else {
            for (int32_t j = multi.lo; j <= multi.hi; ++j) {
                if (row.covers(s->multi_rect[j])) row.add_fv(&s->multi[j], s->multi_rect[j]);
            }
        }
        for (int32_t j = full.lo; j <= full.hi; ++j) {
            if (row.covers(s->full_rect[j])) row.add_fv4(&s->full[j], s->full_rect[j]);
        }
    }
    for (int32_t j = multi.lo; j <= multi.hi; ++j) {
        if (row.covers(s->multi_rect[j])) row.add_col(&s->multi[j], s->multi_rect[j]);
    }
    // Full-window colour sums reach window 23 at most.
    for (int32_t j = full.lo; j <= full.hi && j <= 23; ++j) {
        if (row.covers(s->full_rect[j])) row.add_col(&s->full[j], s->full_rect[j]);
    }
    if (s->zec_ext_tot_blk > kStatsZecMax) {
        AF_LOG("[mf_my_doBankAFO] INVALID data: s->zec_ext_tot_blk %d > %d\n", s->zec_ext_tot_blk, kStatsZecMax);
        s->zec_ext_tot_blk = kStatsZecMax;
    }
    if (fv) {
        const Span zec = span_of(on_table && x.zec_num == s->zec_ext_tot_blk, lists.zec_lo, lists.zec_hi, s->zec_ext_tot_blk);
        for (int32_t j = zec.lo; j <= zec.hi; ++j) {
            const af_StatsRect& r = s->zec_rect[j];
            if (!row.covers(r)) continue;
            s->zec_fv[j][0] += row.fv(r, kFvH1);
            s->zec_fv[j][1] += row.fv(r, kFvV);
        }
    }
    ghist_row(row);
    if (fv) {
        if (row.covers(s->spot_rect)) {
            s->spot_sat_total += row.col(s->spot_rect, kColSat);
            row.add_hist(s->spot_hist, s->spot_rect);
        }
        // The histogram index may equal the window count: that position has no window.
        if (s->hist_index < s->mul_win_num && row.covers(s->multi_rect[s->hist_index])) {
            s->hist_sat_total += row.col(s->multi_rect[s->hist_index], kColSat);
            row.add_hist(s->hist32, s->multi_rect[s->hist_index]);
        }
    }
    for (int32_t i = 0; i < 2; ++i) {
        af_StatsSums* pl = &s->pl[i];
        const af_StatsRect& r = s->pl_rect[i];
        auto add = [&](const af_StatsRect& w) {
            pl->col[kColG] += row.col(w, kColG);
            pl->col[kColSat] += row.col(w, kColSat);
        };
        if (!in.md_enable[0]) {
            if (row.covers(r)) add(r);
        } else {
            row.each_md(add);
        }
        if (fv && row.covers(r)) row.add_hist(s->pl_hist[i], r);
    }
    // The full window of the histogram index, and in the slot at the full-window count (which has
    // no rectangle of its own) all the full windows together: the window the sums over all full
    // windows are read with.
    if (fv && s->full_win_num > 1) {
        const int32_t n = s->full_win_num < kStatsFullMax ? s->full_win_num : kStatsFullMax;
        if (s->hist_index < n && row.covers(s->full_rect[s->hist_index])) row.add_hist(s->full_hist[0], s->full_rect[s->hist_index]);
        for (int32_t j = 0; j < n; ++j)
            if (row.covers(s->full_rect[j])) row.add_hist(s->full_hist[1], s->full_rect[j]);
    }
    if (s->mode == kFaceMode) {
        if (s->fdlm_win_num > kStatsFdlmMax) {
            AF_LOG("[mf_my_doBankAFO] INVALID data: s->fdlm_win_num %d > %d\n", s->fdlm_win_num, kStatsFdlmMax);
            s->fdlm_win_num = kStatsFdlmMax;
        }
        for (int32_t j = 0; j < s->fdlm_win_num; ++j) {
            const af_StatsRect& r = s->fdlm_rect[j];
            if (!row.covers(r)) continue;
            const int64_t h1 = row.fv(r, kFvH1), v = row.fv(r, kFvV);
            s->fdlm_fv[j][0] += h1;
            s->fdlm_fv[j][1] += v;
            if (s->logstat == 2) {
                AF_LOG("[%d]{%d<<%d}{%d<<%d}", j, static_cast<int32_t>(static_cast<uint64_t>(v) >> 32),
                       static_cast<int32_t>(static_cast<uint32_t>(v)), static_cast<int32_t>(static_cast<uint64_t>(h1) >> 32),
                       static_cast<int32_t>(static_cast<uint32_t>(h1)));
            }
        }
    }
}
