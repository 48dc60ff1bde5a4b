// updateHwConfig: the block grid, thresholds, filter tables and SGG values of the statistics
// hardware for a focus region and an ISO, the filter type they follow, and what the core's state
// machine asks of the next configurations (the plain filter after a point-light run, the end of
// the statistics optimisation).
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_stats_config.h"
#include "af_stats_hw.h"

namespace {

constexpr int32_t kFilterPointLight = 0;
constexpr int32_t kFilterPreview = 1;
constexpr int32_t kFilterFace = 3;
constexpr int32_t kLargeGrid = 32;
constexpr int32_t kBlockRows = 128;

}  // namespace

void Stats_SetFilter(af_Stats_Data* s, int32_t filter) {
    if (s) s->hw.filter_type = filter;
}

void Stats_SetFilterAndUpdate(af_Stats_Data* s, int32_t filter, int32_t iso, const af_Rect* area, int32_t sgg_slot,
                              af_HwConfig* r, int32_t region_copy[4]) {
    Stats_SetFilter(s, filter);
    Stats_UpdateHwConfig(s, iso, area, sgg_slot, r, region_copy);
}

void Stats_UpdateHwConfig(af_Stats_Data* s, int32_t iso, const af_Rect* area, int32_t sgg_slot, af_HwConfig* r,
                          int32_t region_copy[4]) {
    if (!s || !area || !r) return;
    af_StatsHw& h = s->hw;
    const int32_t x = area->x, y = area->y, w = area->w, hgt = area->h;
    if (static_cast<int64_t>(w) * hgt == 0) {
        h.config_number = s->frame_number;
        AF_LOG("[AFHW] ROI need check (%d %d %d %d), Keep latest setting ;", x, y, w, hgt);
        AF_LOG(" Set HW for search CFG num is: %d \n", h.config_number);
        return;
    }
    int64_t ws = w, hs = hgt;
    if (h.scale[0] >= 1 && h.scale[1] >= 1 && h.scale[2] >= 1 && h.scale[3] >= 1) {
        ws = static_cast<int64_t>(w) * h.scale[2] / h.scale[0];
        hs = static_cast<int64_t>(hgt) * h.scale[3] / h.scale[1];
    }
    const int32_t m = r->wide_grid == 1 && r->grid_mode == 3 ? kLargeGrid : 16;
    r->blk_num_x = ws / m > kBlockRows ? kLargeGrid : m;
    r->blk_sz_x = af_SatI32(ws / r->blk_num_x);
    r->blk_sz_x = af_ClampI32(r->blk_sz_x, 1, Stats_GetMaxBlkSzX(s));
    r->blk_num_y = hs / m > kBlockRows ? kLargeGrid : m;
    r->blk_sz_y = af_SatI32(hs / r->blk_num_y);
    r->blk_sz_y = af_ClampI32(r->blk_sz_y, 1, kBlockRows);
    r->region[0] = x;
    r->region[1] = y;
    r->region[2] = w;
    r->region[3] = hgt;
    r->ctrl_340 = 3;
    r->ctrl_332 = 1;
    r->ctrl_336 = 7;
    const int32_t f = h.filter_type;
    memcpy(r->filter[0], h.tables[0], sizeof r->filter[0]);
    memcpy(r->filter[2], h.tables[4], sizeof r->filter[2]);
    memcpy(r->filter[1], h.tables[f == kFilterFace ? 5 : 2], sizeof r->filter[1]);
    memcpy(r->filter[3], h.tables[f == kFilterPointLight ? 3 : 1], sizeof r->filter[3]);
    r->th_h0 = getHW_TH(s, iso, kStatsThPrvH0);
    r->th_h1 = getHW_TH(s, iso, f == kFilterFace ? kStatsThFdH1 : kStatsThPlH1);
    r->th_h2 = getHW_TH(s, iso, kStatsThLcH2);
    r->th_v = getHW_TH(s, iso, f == kFilterPointLight ? kStatsThPlV : kStatsThPrvV);
    setMGMR(s, iso, sgg_slot, r->sgg);
    r->apply = 1;
    if (f == kFilterFace && region_copy) memcpy(region_copy, r->region, sizeof r->region);
    h.last_iso = iso;
    AF_LOG("[updateHwConfig] roi %d %d %d %d, ", x, y, w, hgt);
    AF_LOG("[BLK} num %dx%d for size %dx%d, ", r->blk_sz_x, r->blk_sz_y, r->blk_num_x, r->blk_num_y);
    AF_LOG("[ISO]%d [TH_H0]%d [TH_H1]%d [TH_V]%d, ", iso, r->th_h0, r->th_h1, r->th_v);
    AF_LOG("[FLT]%d [GMR]%d %d %d ", f, r->sgg[0], r->sgg[1], r->sgg[2]);
    AF_LOG("%d %d %d %d\n", r->sgg[3], r->sgg[4], r->sgg[5], r->sgg[6]);
    h.config_number = s->frame_number;
    AF_LOG("[AFHW] Set HW for search CFG num is: %d \n", h.config_number);
}

// The point-light module's request when a point-light run ends: the statistics go back to their
// plain configuration.
// The point-light filter (its tables and thresholds tuned for lamps) was chosen for the run that
// ends; the next configuration takes the preview filter, the plain one, whatever the run left. A
// face or low-contrast filter is the host's or the scene's choice and stays.
void Stats_RequestConfigUpdate(af_Stats_Data* s) {
    if (s && s->hw.filter_type == kFilterPointLight) s->hw.filter_type = kFilterPreview;
}

// The end of the statistics optimisation: FV sums and histograms are accumulated again from the
// next bank on.
void Stats_ClearOptActive(af_Stats_Data* s) {
    if (s) s->opt_active = 0;
}
