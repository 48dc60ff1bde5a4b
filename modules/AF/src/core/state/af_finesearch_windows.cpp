// The fine search's windows: the centre sub-windows and their widening, the dynamic sub-window
// test and the direction.
#include "af_state_finesearch.h"
#include "af_device.h"

#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_stats.h"
#include "af_table.h"

namespace {

constexpr int32_t kRoiCentre = 4;
constexpr int32_t kWinTypeSingle = 1, kWinTypeGrid = 4, kWinTypeSubWin = 5;
constexpr int32_t kWinModeSecondAp = 512;

// w / n rounded half up, for n >= 1.
int32_t rounded_div(int64_t w, int64_t n) { return af_SatI32((2 * w + n) / (2 * n)); }

}  // namespace

void AF_ExtendWindow(af_Rect* window, int32_t dx, int32_t dy, const af_Rect* bounds) {
    if (!window || !bounds) return;
    af_Rect& w = *window;
    const int64_t right = int64_t{bounds->x} + bounds->w, bottom = int64_t{bounds->y} + bounds->h;
    if (dx > 0) {
        if (int64_t{w.x} - dx >= bounds->x) {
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
    const int32_t dx = ex >= 1 ? af_SatI32(int64_t{bw} * (ex - 100) / 200) : 0;
    const int32_t dy = ey >= 1 ? af_SatI32(int64_t{bh} * (ey - 100) / 200) : 0;
    AF_LOGV("\n[UpdateCenFvSubWin] FV result, subW FV(%d,%d) num %dx%d mulExt %dx%d (sn,x,y,w,h,type) ", bw, bh, cols,
            rows, ex, ey);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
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
    if (f.window_lock == 1 || type == kWinTypeSingle || iso_thr == 0) return 1;
    const uint64_t scnt = f.stats_record.items.scene_sat;
    if (iso_thr >= iso || (threshold >= 0 && static_cast<uint64_t>(threshold) >= scnt)) return 0;
    AF_LOG("[HB][FS] CheckFsDynamicSubWin: Scnt:%d TH %d\n", af_SatI32(static_cast<int64_t>(scnt & INT64_MAX)), threshold);
    return 1;
}

int32_t AF_FsDirectionOf(int32_t p, int32_t w, int32_t last) {
    if (w < p) return -1;
    if (w > p) return 1;
    return p < last ? 1 : -1;
}

int32_t AF_FsDirection(const af_Device& dev, int32_t position, int32_t weighted_target, int32_t* direction) {
    const int32_t last = dev.table && dev.main ? dev.main->flow.table_record.hb_boundary[1] : 0;
    if (direction) *direction = AF_FsDirectionOf(position, weighted_target, last);
    return 100;
}
