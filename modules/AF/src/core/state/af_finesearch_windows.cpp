// The windows of the hybrid steps and of the fine search: the FV window kind and the PD sub-window
// of a step, the fine-search sub-window choice, the centre sub-windows and their widening, the
// dynamic sub-window test and the fine search's direction.
#include "af_finesearch_windows.h"
#include "af_device.h"

#include "af_hybrid.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_table.h"

namespace {

// Turns the grid, window type and mode held in the main data, together with the frame's
// statistics, into window choices for the hybrid steps and the fine search. Choosing a PD
// sub-window goes through lock and type tests first and falls to a scoring pass over the
// statistics when those leave the choice open. Building the centre sub-windows cuts an area into
// the same configured grid and widens the cells. Only that builder writes to the main data; the
// other functions answer through a return value or an out-parameter.
constexpr int32_t kRoiCentre = 4;
constexpr int32_t kWinTypeSingle = 1, kWinTypeGrid = 4, kWinTypeSubWin = 5;
constexpr int32_t kWinModeSecondAp = 512;

// w / n rounded half up, for n >= 1.
int32_t rounded_div(int64_t w, int64_t n) { return af_SatI32((2 * w + n) / (2 * n)); }

constexpr int32_t kFvKindCentre = 3, kFvKindSubWin = 5, kFvKindSecondAp = 6;
// Sizes the fixed score arrays of AF_SelectFsRoi, which cuts a larger grid down to this count.
constexpr int32_t kMaxSubWindows = 25;
static_assert(kMaxSubWindows <= kStatsMultiMax, "the frame record carries every sub-window");
constexpr int32_t kFsWinThrDefault = 12, kFsWinThrMax = 255;
constexpr int32_t kSatHwThrDefault = 210;

bool full_roi_grid(const af_Main_Data& main) { return main.flow.pd_grid_rows > 1; }

// The window threshold of the fine-search window choice: 1..255, 12 when not tuned.
int32_t fs_window_threshold(const af_Main_Data& main) {
    const int32_t t = main.tuning.pl ? main.tuning.pl->core_280 : 0;
    // Zero means untuned, so it has to be caught before the clamp, which would turn it into 1. A
    // tuned 300 becomes 255 and a tuned -5 becomes 1.
    return t == 0 ? kFsWinThrDefault : af_ClampI32(t, 1, kFsWinThrMax);
}

}  // namespace

void AF_ExtendWindow(af_Rect* window, int32_t dx, int32_t dy, const af_Rect* bounds) {
    if (!window || !bounds) return;
    af_Rect& w = *window;
    const int64_t right = int64_t{bounds->x} + bounds->w, bottom = int64_t{bounds->y} + bounds->h;
    if (dx > 0) {
        // With room on the left the window moves left by dx; without it x stays and the whole 2 *
        // dx goes to the right. Within 0..100 and dx = 5, a window at 0 of width 20 stays at 0 and
        // becomes 30 wide.
        if (int64_t{w.x} - dx >= bounds->x) {
            // When the centred window would pass the right bound, x moves by 2 * dx, so the right
            // edge stays where it was. Within 0..100, x = 80, w = 20, dx = 5 would end at 105, so
            // x becomes 70 and the window still ends at 100.
            const bool past = int64_t{w.x} - dx + w.w + 2 * int64_t{dx} > right;
            w.x = af_SatI32(int64_t{w.x} - (past ? 2 * int64_t{dx} : dx));
        }
        w.w = af_SatI32(int64_t{w.w} + 2 * int64_t{dx});
    }
    if (dy > 0) {
        if (int64_t{w.y} - dy >= bounds->y) {
            const bool past = int64_t{w.y} - dy + w.h + 2 * int64_t{dy} > bottom;
            w.y = af_SatI32(int64_t{w.y} - (past ? 2 * int64_t{dy} : dy));
        }
        w.h = af_SatI32(int64_t{w.h} + 2 * int64_t{dy});
    }
}

void UpdateCenFvSubWin(const af_Device& dev, const af_Rect* area) {
    af_Main_Data* main = dev.main;
    if (!main || !area) return;
    af_MainFineSearch& fs = main->search.fine;
    const int32_t cols = main->flow.hybrid_grid[0], rows = main->flow.hybrid_grid[1];
    fs.sub_count = 0;
    // A grid without columns or rows has no sub-window (and nothing to divide by).
    if (cols < 1 || rows < 1) return;
    const int32_t bw = rounded_div(area->w, cols), bh = rounded_div(area->h, rows);
    const int32_t ex = fs.ext_pct[0], ey = fs.ext_pct[1];
    // The percentage is the widened size relative to the cell, and 200 halves the surplus for the
    // two sides: bw = 100 at 150 % gives dx = 25 and a width of 150. Values from 1 to 99 give zero
    // or a negative amount, which AF_ExtendWindow ignores, so cells never shrink.
    const int32_t dx = ex >= 1 ? af_SatI32(int64_t{bw} * (ex - 100) / 200) : 0;
    const int32_t dy = ey >= 1 ? af_SatI32(int64_t{bh} * (ey - 100) / 200) : 0;
    AF_LOGV("\n[UpdateCenFvSubWin] FV result, subW FV(%d,%d) num %dx%d mulExt %dx%d (sn,x,y,w,h,type) ", bw, bh, cols,
            rows, ex, ey);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            // Sub-windows are numbered row by row. Leaving at the array's capacity keeps sub_count
            // equal to the number of entries stored.
            const int32_t k = r * cols + c;
            if (k >= kAfFsSubWindows) return;
            af_Rect w{af_SatI32(int64_t{area->x} + int64_t{c} * bw), af_SatI32(int64_t{area->y} + int64_t{r} * bh), bw, bh};
            AF_ExtendWindow(&w, dx, dy, area);
            fs.sub_wins[k] = w;
            fs.sub_count = k + 1;
            AF_LOGV("(%d,%d,%d,%d,%d)", k, w.x, w.y, w.w, w.h);
        }
    }
}

int32_t AF_CheckFsDynamicSubWin(const af_Device& dev, int32_t roi_sel, int32_t iso, int32_t threshold) {
    const af_Main_Data* main = dev.main;
    if (!main || roi_sel != kRoiCentre) return 0;
    const af_MainFlow& f = main->flow;
    const int32_t type = main->search.fine.win_type;
    if (f.hybrid_grid[0] == 1 && f.hybrid_grid[1] == 1 && f.window_lock == 0 && type == kWinTypeSubWin) return 0;
    if (type == kWinTypeGrid || (type == kWinTypeSubWin && f.zoom_words[0] != 0 && f.zoom_words[1] == 1) ||
        f.pd_win_mode == kWinModeSecondAp)
        return 0;
    const int32_t iso_thr = main->tuning.hb ? main->tuning.hb->sub_win_fs : 0;
    // A locked window, a single window or an untuned ISO limit answers 1 before ISO and the
    // saturation count are looked at.
    if (f.window_lock == 1 || type == kWinTypeSingle || iso_thr == 0) return 1;
    const uint64_t scnt = f.stats_record.items.scene_sat;
    // Both limits must be exceeded for a 1: with an ISO limit of 400 and a threshold of 50, ISO
    // 800 and a count of 60 pass, while ISO 400 or a count of 50 does not. A negative threshold
    // switches the count test off, and must be tested before the cast, which would make it huge.
    if (iso_thr >= iso || (threshold >= 0 && static_cast<uint64_t>(threshold) >= scnt)) return 0;
    AF_LOG("[HB][FS] CheckFsDynamicSubWin: Scnt:%d TH %d\n", af_SatI32(static_cast<int64_t>(scnt & INT64_MAX)), threshold);
    return 1;
}

int32_t AF_FsDirectionOf(int32_t p, int32_t w, int32_t last) {
    if (w < p) return -1;
    if (w > p) return 1;
    // On the target itself the search heads up the table, unless it is already at or past the last
    // position, where it turns back.
    return p < last ? 1 : -1;
}

int32_t AF_FsDirection(const af_Device& dev, int32_t position, int32_t weighted_target, int32_t* direction) {
    const int32_t last = dev.table && dev.main ? dev.main->flow.table_record.hb_boundary[1] : 0;
    if (direction) *direction = AF_FsDirectionOf(position, weighted_target, last);
    return 100;
}

int32_t AF_SelectFvWindowKind(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    if (!main || !full_roi_grid(*main) || !AF_HybridIsOn(dev)) return kFvKindCentre;
    // The window mode is tested before the window type, so the second AP window wins when both
    // apply.
    if (main->flow.pd_win_mode == kWinModeSecondAp) return kFvKindSecondAp;
    if (main->flow.pd_win_type == kWinTypeGrid) return kFvKindSubWin;
    return kFvKindCentre;
}

int32_t AF_SelectSubWindow(const af_Device& dev, int32_t window_type, int32_t current) {
    const af_Main_Data* main = dev.main;
    const af_Hybrid_Data* hybrid = dev.hybrid;
    if (!main) return current;
    if (main->flow.window_lock == 1) return 0;
    // Without the hybrid module the index in use stands in for its proposal.
    const int32_t proposal = hybrid ? hybrid->frame_out.sub_index : current;
    if (window_type == kWinTypeGrid) return proposal;
    int32_t index = current;
    const int32_t cols = main->flow.hybrid_grid[0], rows = main->flow.hybrid_grid[1];
    if (cols > 0 && rows > 0) {
        if (cols == 1 && rows == 1) return 0;
        AF_SelectFsRoi(dev, fs_window_threshold(*main), &index);
        return index;
    }
    // Reached only when the grid has no columns or no rows. AF_SelectFsRoi then has nothing to
    // score and yields 0, or leaves the current index if there is no statistics module.
    const af_pd_View* pd = main->tuning.pd;
    switch (window_type) {
        case 5: AF_SelectFsRoi(dev, fs_window_threshold(*main), &index); return index;
        case 2:
            if (pd && pd->merge_fv_roi == 1) {
                AF_SelectFsRoi(dev, fs_window_threshold(*main), &index);
                return index;
            }
            return proposal;
        case 1: return proposal;
        default: return current;
    }
}

int32_t AF_SelectFsRoi(const af_Device& dev, int32_t threshold, int32_t* index) {
    const af_Main_Data* main = dev.main;
    const af_Stats_Data* stats = dev.stats;
    if (!main || !stats || !index) return 100;
    const af_pl_View* pl = main->tuning.pl;
    const int64_t t = threshold;
    const int64_t sat = pl && pl->sat_hw_th != 0 ? pl->sat_hw_th : kSatHwThrDefault;
    const int64_t grid = static_cast<int64_t>(main->flow.hybrid_grid[0] < 0 ? 0 : main->flow.hybrid_grid[0]) *
                         (main->flow.hybrid_grid[1] < 0 ? 0 : main->flow.hybrid_grid[1]);
    const int32_t n = grid > kMaxSubWindows ? kMaxSubWindows : static_cast<int32_t>(grid);
    int64_t o[kMaxSubWindows] = {}, score[kMaxSubWindows] = {};
    int32_t order[kMaxSubWindows] = {};
    AF_LOG("[HB][fsROI] s:");
    for (int32_t i = 0; i < n; ++i) {
        // Statistics words are unsigned 64-bit sums: held to int64 so the saturation product and
        // the differences cannot wrap.
        const af_Stats_FrameMulti& w = main->flow.stats_record.items.multi[i];
        const int64_t a = static_cast<int64_t>(w.g & (INT64_MAX >> 10));
        const int64_t b = static_cast<int64_t>(w.sat & (INT64_MAX >> 10));
        const int64_t c = static_cast<int64_t>(w.gcnt & (INT64_MAX >> 10));
        // Mean over the unsaturated pixels, with the saturated ones taken out at the saturation
        // level. For a = 10000, b = 10, c = 99 and sat = 210 this is 7900 / 90 = 87; m is then 100
        // and the score 87 * 100 / 101 = 86.
        o[i] = c + 1 - b != 0 ? (a - b * sat) / (c + 1 - b) : 0;
        const int64_t m = a / (c + 1);
        score[i] = m + 1 != 0 ? o[i] * 100 / (m + 1) : 0;
        AF_LOG("[debug] %d %d %d %d ", af_SatI32(a), af_SatI32(b), af_SatI32(sat), af_SatI32(c));
        AF_LOG("[%d] %d %d %d ", i, af_SatI32(m), af_SatI32(o[i]), af_SatI32(score[i]));
        order[i] = i;
    }
    // Rank by score, highest first; equal scores keep their index order.
    for (int32_t i = 1; i < n; ++i) {
        const int32_t k = order[i];
        int32_t j = i;
        // The strict comparison is what keeps equal scores in index order.
        while (j > 0 && score[order[j - 1]] < score[k]) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = k;
    }
    int32_t sel = -1;
    int64_t sel_value = 0, sel_score = 0;
    for (int32_t r = 0; r < n; ++r) {
        const int32_t i = order[r];
        const int64_t value = main->flow.stats_record.fine.fv_multi[af_Stats_IndexSlot(i, kStatsMultiMax)].set[0];
        // Scores fall along the ranking, so once a window is taken only one of equal score and
        // larger focus value can replace it. Scores 86, 86, 70 with focus values 500, 900, 2000
        // select the second. Starting from zero also rules out negative scores and zero focus
        // values.
        if (o[i] > t && value > sel_value && score[i] >= sel_score) {
            sel = i;
            sel_value = value;
            sel_score = score[i];
        }
    }
    *index = sel >= 0 ? sel : n / 2;
    AF_LOG("sel %d \n", *index);
    return 100;
}
