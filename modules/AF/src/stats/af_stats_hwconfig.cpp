// The statistics hardware configuration: initialisation from the first configuration and the
// tuning, the record made consistent before it leaves (both generations), the ISO lookup of the
// thresholds and SGG values, the conversions between the two generations' records, and what the
// rest of the module and the hybrid state read of the configuration in use.
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_stats_config.h"
#include "af_stats_hw.h"

namespace {

constexpr int32_t kMaxIsoLevels = 8;
constexpr int32_t kMinGrid = 16;
constexpr int32_t kMaxGridX = 32;
constexpr int32_t kMaxGridY = 128;
// Cap on effective_w only; the block grid is limited separately, through Stats_GetMaxWidth.
constexpr int32_t kMaxEffectiveWidth = 5504;

// A zero divisor gives 0 instead of trapping, so a record whose coordinate space has no size
// yields an empty region at the origin, which stats_FitGrid then turns into a minimal grid.
int64_t div0(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

}  // namespace

const int32_t kStatsTableT3[12] = {20, 33, 7, -50, -87, -42, 42, 87, 50, -7, -33, -20};
const int32_t kStatsTableT5[12] = {7, 20, 27, 27, 21, 11, 2, -4, -7, -6, -4, -2};

// The SGG presets 1..24.
const uint8_t kStatsSggPresets[kStatsSggPresetCount][7] = {
    {2, 4, 8, 16, 32, 64, 128},      {2, 4, 8, 17, 33, 66, 131},      {2, 4, 9, 18, 35, 69, 134},
    {2, 5, 9, 18, 36, 71, 137},      {2, 5, 10, 19, 38, 74, 140},     {3, 5, 11, 21, 41, 78, 144},
    {3, 6, 12, 23, 44, 82, 148},     {3, 6, 12, 24, 46, 85, 151},     {4, 7, 14, 26, 50, 90, 155},
    {4, 7, 15, 28, 52, 92, 157},     {4, 8, 15, 29, 54, 95, 159},     {4, 9, 17, 31, 56, 97, 161},
    {5, 9, 18, 33, 58, 100, 163},    {6, 11, 20, 36, 63, 104, 166},   {6, 11, 21, 38, 65, 106, 167},
    {6, 12, 23, 40, 67, 108, 169},   {8, 14, 25, 43, 71, 112, 171},   {9, 16, 28, 47, 74, 115, 173},
    {10, 18, 31, 49, 77, 117, 175},  {12, 20, 33, 52, 80, 119, 176},  {14, 23, 36, 55, 83, 122, 177},
    {17, 26, 40, 59, 86, 124, 179},  {20, 29, 43, 61, 88, 126, 180},  {23, 32, 45, 64, 91, 128, 181},
};

// Columns are the eight ISO levels. The first seven rows are SGG1..SGG7, the next six the
// thresholds in the order of the kStatsTh kinds, so a new kind needs its row at the same position.
const af_hwthres_View kStatsBuiltinHwThres = {
    8,
    {100, 400, 800, 1600, 3200, 6400, 9600, 16000},
    {{21, 20, 19, 18, 12, 10, 7, 7},
     {30, 29, 29, 28, 21, 17, 14, 14},
     {44, 43, 42, 41, 34, 30, 25, 25},
     {63, 62, 61, 60, 53, 49, 43, 42},
     {89, 89, 88, 87, 80, 76, 70, 70},
     {127, 127, 126, 125, 120, 117, 111, 111},
     {180, 180, 180, 179, 176, 174, 171, 171}},
    {{2, 2, 2, 2, 3, 6, 8, 8},
     {2, 3, 3, 3, 4, 6, 7, 7},
     {2, 2, 3, 4, 6, 8, 11, 10},
     {1, 2, 2, 2, 3, 5, 6, 6},
     {2, 2, 2, 3, 4, 7, 9, 9},
     {2, 2, 2, 3, 3, 5, 5, 4}},
};

// Keeps the pointer to the tuning, not a copy: the record must outlive its use here and stay
// writable, since iso_levels may correct its count. Without `hw` the four tables taken from it
// keep their earlier contents. Returns 0 only when there is no state.
int32_t Stats_Init(af_Stats_Data* s, const af_InitInput* in, const af_HwConfig* hw, af_hwthres_View* hwthres) {
    if (!s) return 0;
    (void)in;  // the init record names no region scaling: regions are taken as they come
    af_StatsHw& h = s->hw;
    // Stats_UpdateHwConfig scales a region only when all four entries are at least 1, so zeros
    // switch the scaling off.
    for (int32_t& v : h.scale) v = 0;
    h.hwthres = hwthres;
    if (hw) {
        // The table slots are not in the record's filter order: slots 0, 1, 2 and 4 take filters
        // 0, 3, 1 and 2. Stats_UpdateHwConfig undoes the same mapping, so the two must change
        // together.
        memcpy(h.tables[0], hw->filter[0], sizeof h.tables[0]);
        memcpy(h.tables[1], hw->filter[3], sizeof h.tables[1]);
        memcpy(h.tables[2], hw->filter[1], sizeof h.tables[2]);
        memcpy(h.tables[4], hw->filter[2], sizeof h.tables[4]);
    }
    // Slots 3 and 5 hold the alternates that Stats_UpdateHwConfig picks instead of slot 1 for the
    // point-light filter and slot 2 for the face filter.
    memcpy(h.tables[3], kStatsTableT3, sizeof kStatsTableT3);
    memcpy(h.tables[5], kStatsTableT5, sizeof kStatsTableT5);
    s->calib.run_state = 0;
    return 1;
}

// Swaps the tuning pointer alone; values already written to a record stay until the next update.
// With null, getHW_TH gives 0 and setMGMR leaves its output as it was.
void Stats_SetParam(af_Stats_Data* s, af_hwthres_View* hwthres) {
    if (s) s->hw.hwthres = hwthres;
}

int32_t Stats_GetFilterType(const af_Stats_Data* s) { return s ? s->hw.filter_type : 0; }

// ---- The grid and the options, shared by both generations.

void stats_FitGrid(const af_Stats_Data* s, af_StatsGrid* g) {
    const int32_t limit_x = Stats_GetMaxBlkSzX(s), limit_y = Stats_GetMaxBlkSzY(s);
    // The sums run in 64 bits because an image size times a region size can exceed 32.
    const int64_t w = g->image_w, h = g->image_h;
    // Moves the region from coordinate space to image pixels and finds its centre. With an image
    // 4000 wide, a space 2000 wide and a region at x 900 of width 200, rw is 400 and cx is 1800 +
    // 200 = 2000.
    const int64_t rw = div0(w * g->region[2], g->coord_w), rh = div0(h * g->region[3], g->coord_h);
    const int64_t cx = div0(w * g->region[0], g->coord_w) + rw / 2;
    const int64_t cy = div0(h * g->region[1], g->coord_h) + rh / 2;
    int64_t nx = g->blk_num_x, ny = g->blk_num_y, sx = g->blk_sz_x, sy = g->blk_sz_y;
    // Only a count that had to be raised gets its block size from the region: 400 pixels over 16
    // blocks give 25. Otherwise the record's own size goes on to the limits below.
    if (nx < kMinGrid) {
        nx = kMinGrid;
        sx = rw / kMinGrid;
    }
    if (ny < kMinGrid) {
        ny = kMinGrid;
        sy = rh / kMinGrid;
    }
    const int64_t max_w = Stats_GetMaxWidth(s);
    if (sx * nx > max_w) sx = max_w / nx;
    if (nx > kMaxGridX) nx = kMaxGridX;
    if (ny > kMaxGridY) ny = kMaxGridY;
    // The lower bound matters because the divisions above round down and can reach 0, as for an
    // empty region.
    sx = sx < 1 ? 1 : (sx > limit_x ? limit_x : sx);
    sy = sy < 1 ? 1 : (sy > limit_y ? limit_y : sy);
    // Centres the grid on the region and clears the lowest bit, so the start is even: centre 2001
    // with 16 blocks of 25 gives 1801, then 1800. A start left of or above the image moves to 0.
    int64_t x0 = (cx - nx * sx / 2) & ~int64_t{1}, y0 = (cy - ny * sy / 2) & ~int64_t{1};
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    // A grid that passes the right edge keeps its start and count and gets smaller blocks. In an
    // image 4000 wide, 16 blocks of 25 from 3800 would end at 4200, so the size becomes 200 / 16 =
    // 12 and the grid ends at 3992.
    if (x0 + nx * sx > w) {
        sx = (w - x0) / nx;
        sx = sx < 1 ? 1 : (sx > limit_x ? limit_x : sx);
    }
    if (y0 + ny * sy > h) {
        sy = (h - y0) / ny;
        sy = sy < 1 ? 1 : (sy > limit_y ? limit_y : sy);
    }
    g->blk_num_x = static_cast<int32_t>(nx);
    g->blk_num_y = static_cast<int32_t>(ny);
    g->blk_sz_x = static_cast<int32_t>(sx);
    g->blk_sz_y = static_cast<int32_t>(sy);
    g->start_x = af_SatI32(x0);
    g->start_y = af_SatI32(y0);
    g->grid_mode = af_ClampI32(g->grid_mode, 2, 3);
    // The two options exclude each other when option_a is 1. The width rules below can only switch
    // options off further: both up to 47, option_b alone from 48 to 55.
    if (g->option_a == 1) g->option_b = 0;
    g->effective_w = af_ClampI32(g->image_w, 1, kMaxEffectiveWidth);
    if (g->effective_w <= 47) {
        g->option_a = 0;
        g->option_b = 0;
    } else if (g->effective_w <= 55) {
        g->option_b = 0;
    }
}

// Fits a copy of the grid fields and writes the result back over the request. A record with apply
// at 0 is left untouched, so callers set apply first. The computed start position is not stored in
// this generation's record.
void Stats_OutputHwConfig(af_Stats_Data* s, af_HwConfig* r) {
    if (!s || !r || r->apply == 0) return;
    af_StatsGrid g = {r->image_w, r->image_h, r->coord_w, r->coord_h, {r->region[0], r->region[1], r->region[2], r->region[3]},
                      r->blk_num_x, r->blk_num_y, r->blk_sz_x, r->blk_sz_y, r->grid_mode, r->option_a, r->option_b, 0, 0, 0};
    stats_FitGrid(s, &g);
    r->blk_num_x = g.blk_num_x;
    r->blk_num_y = g.blk_num_y;
    r->blk_sz_x = g.blk_sz_x;
    r->blk_sz_y = g.blk_sz_y;
    r->grid_mode = g.grid_mode;
    r->option_a = g.option_a;
    r->option_b = g.option_b;
    r->effective_w = g.effective_w;
}

// Builds the hardware part from the request: grid and options come fitted from stats_FitGrid, the
// other words are carried over as they are. The request keeps the grid that was asked for, so the
// two parts may differ afterwards. Nothing is written while apply is 0.
void Stats_ApplyHwConfig(af_Stats_Data* s, af_V1HwConfigOut* rec) {
    if (!s || !rec) return;
    af_V1HwRequest& q = rec->body.request;
    af_V1HwPart& p = rec->body.hw;
    if (q.apply == 0) return;
    af_StatsGrid g = {q.image_w, q.image_h, q.coord_w, q.coord_h, {q.region[0], q.region[1], q.region[2], q.region[3]},
                      q.blk_num_x, q.blk_num_y, q.blk_sz_x, q.blk_sz_y, q.grid_mode, q.option_a, q.option_b, 0, 0, 0};
    stats_FitGrid(s, &g);
    p.option_a = g.option_a;
    p.wide_grid = q.wide_grid;
    p.grid_mode = g.grid_mode;
    p.word_80 = q.word_80;
    p.option_b = g.option_b;
    memcpy(p.words_88, q.words_88, sizeof q.words_88);
    // Set after the block copy, so that the copy cannot overwrite element 11.
    p.words_88[11] = q.ctrl_332;
    p.word_136 = q.word_136;
    p.effective_w = g.effective_w;
    p.start_x = g.start_x;
    p.start_y = g.start_y;
    p.const_16[0] = 16;
    p.const_16[1] = 16;
    p.blk_num_x = g.blk_num_x;
    p.blk_num_y = g.blk_num_y;
    p.blk_sz_x = g.blk_sz_x;
    p.blk_sz_y = g.blk_sz_y;
    memcpy(p.filter, q.filter, sizeof q.filter);
    memcpy(p.words_348, q.words_348, sizeof q.words_348);
    memcpy(p.th, q.th, sizeof q.th);
    p.word_460 = q.word_460;
    p.sat_threshold = q.sat_threshold;
    p.word_468 = q.word_468;
    p.word_472 = q.word_472;
    p.word_476 = q.word_476;
    p.word_488 = q.word_488;
    memcpy(p.words_500, q.words_500, sizeof q.words_500);
    p.word_480 = q.word_480;
    p.word_492 = q.word_492;
    memcpy(p.words_564, q.words_564, sizeof q.words_564);
    p.word_484 = q.word_484;
    p.word_496 = q.word_496;
    memcpy(p.words_628, q.words_628, sizeof q.words_628);
    memcpy(p.sgg, q.sgg, sizeof q.sgg);
    memcpy(p.words_796, q.words_796, sizeof q.words_796);
    // These four are gathered inside the request itself, not in the hardware part, and ctrl_340
    // comes before ctrl_336.
    q.carry_52[0] = q.word_52;
    q.carry_52[1] = q.ctrl_340;
    q.carry_52[2] = q.ctrl_336;
    q.carry_52[3] = q.word_64;
}

// Takes region, image size and control words from the request, but grid, options, thresholds, SGG
// and filters from the hardware part. Stats_ApplyHwConfig must therefore have filled that part
// first, as Stats_InitHwConfig does in its last step.
void Stats_ConvertV1InitConfig(const af_V1HwConfigOut* rec, af_HwConfig* r) {
    if (!rec || !r) return;
    const af_V1HwRequest& q = rec->body.request;
    const af_V1HwPart& p = rec->body.hw;
    r->coord_w = q.coord_w;
    r->coord_h = q.coord_h;
    r->image_w = q.image_w;
    r->image_h = q.image_h;
    memcpy(r->region, q.region, sizeof r->region);
    r->format_code = q.format_code;
    r->block_bytes = q.block_bytes;
    r->apply = q.apply;
    r->ctrl_340 = q.ctrl_340;
    r->ctrl_336 = q.ctrl_336;
    r->ctrl_332 = q.ctrl_332;
    r->frame_number = q.frame_number;
    r->option_a = p.option_a;
    r->option_b = p.option_b;
    r->grid_mode = p.grid_mode;
    r->wide_grid = p.wide_grid;
    r->effective_w = p.effective_w;
    r->blk_num_x = p.blk_num_x;
    r->blk_num_y = p.blk_num_y;
    r->blk_sz_x = p.blk_sz_x;
    r->blk_sz_y = p.blk_sz_y;
    r->th_h0 = p.th[0];
    r->th_h1 = p.th[1];
    r->th_h2 = p.th[2];
    r->th_v = p.th[3];
    r->sat_threshold = p.sat_threshold;
    memcpy(r->sgg, p.sgg, sizeof r->sgg);
    memcpy(r->filter, p.filter, sizeof r->filter);
}

// Fills the request only; the hardware part follows when Stats_ApplyHwConfig runs on the record.
// Effective width is not passed on because the fit computes it again. Request words without a
// counterpart in `r`, such as word_80, keep what `rec` already held.
void Stats_ConvertV1AfoConfig(const af_HwConfig* r, af_V1HwConfigOut* rec) {
    if (!rec || !r) return;
    af_V1HwRequest& q = rec->body.request;
    q.coord_w = r->coord_w;
    q.coord_h = r->coord_h;
    q.image_w = r->image_w;
    q.image_h = r->image_h;
    memcpy(q.region, r->region, sizeof q.region);
    q.frame_number = r->frame_number;
    q.format_code = r->format_code;
    q.block_bytes = r->block_bytes;
    q.apply = r->apply;
    q.ctrl_340 = r->ctrl_340;
    q.ctrl_336 = r->ctrl_336;
    q.option_a = r->option_a;
    q.wide_grid = r->wide_grid;
    q.grid_mode = r->grid_mode;
    q.option_b = r->option_b;
    q.ctrl_332 = r->ctrl_332;
    q.blk_sz_x = r->blk_sz_x;
    q.blk_sz_y = r->blk_sz_y;
    q.blk_num_x = r->blk_num_x;
    q.blk_num_y = r->blk_num_y;
    memcpy(q.filter, r->filter, sizeof q.filter);
    // The order h0, h1, h2, v is the one Stats_ConvertV1InitConfig reads back.
    q.th[0] = r->th_h0;
    q.th[1] = r->th_h1;
    q.th[2] = r->th_h2;
    q.th[3] = r->th_v;
    q.sat_threshold = r->sat_threshold;
    memcpy(q.sgg, r->sgg, sizeof q.sgg);
}

// ---- The ISO lookup.

namespace {

// The level count in use (a count above 8 is written back as 8), and the segment of the ISO.
int32_t iso_levels(af_hwthres_View* t) {
    // The correction goes into the tuning record itself, so later readers of it see 8 as well.
    if (t->iso_num > kMaxIsoLevels) t->iso_num = kMaxIsoLevels;
    return t->iso_num;
}

// Index i of the level pair i, i + 1 to interpolate between; needs n of at least 2, which both
// callers check. With the built-in levels, ISO 1000 gives 2 (800 to 1600), ISO 50 matches no pair
// and stays at 0, and ISO 20000 gives 6, the last pair.
int32_t iso_segment(const af_hwthres_View* t, int32_t n, int32_t iso) {
    int32_t i = 0;
    if (iso >= t->iso[n - 1]) {
        i = n - 2;
    } else {
        for (int32_t k = 0; k <= n - 2; ++k) {
            if (t->iso[k] <= iso && iso < t->iso[k + 1]) i = k;
        }
    }
    return af_ClampI32(i, 0, n - 2);
}

}  // namespace

// The ISO is not held to the levels here, unlike in setMGMR. With the built-in record and
// kStatsThLcH2, ISO 2400 lies halfway between 1600 (4) and 3200 (6) and gives 5.
int32_t getHW_TH(af_Stats_Data* s, int32_t iso, int32_t kind) {
    if (!s || !s->hw.hwthres) return 0;
    af_hwthres_View* t = s->hw.hwthres;
    const int32_t n = iso_levels(t);
    if (n < 2 || stats_ThresholdsOff(s)) return 0;
    const int32_t i = iso_segment(t, n, iso);
    // An unknown kind reads the kStatsThPrvH0 row instead of indexing past the table.
    const int32_t* table = t->th[kind >= 0 && kind < 6 ? kind : kStatsThPrvH0];
    const int32_t v = af_Interpolate(iso, t->iso[i], t->iso[i + 1], table[i], table[i + 1]);
    AF_LOGV("[getHW_TH] X %d (%d) %d, ", t->iso[i], iso, t->iso[i + 1]);
    AF_LOGV("Y %d (%d) %d\n", table[i], v, table[i + 1]);
    return v;
}

void setMGMR(af_Stats_Data* s, int32_t iso, int32_t sgg_slot, int32_t out[7]) {
    if (!s || !s->hw.hwthres || !out) return;
    af_hwthres_View* t = s->hw.hwthres;
    const int32_t n = iso_levels(t);
    if (n < 2) return;
    // Holding the ISO to the outer levels rules out extrapolation: with the built-in record, ISO
    // 22400 counts as 16000 and SGG1 is 7.
    const int32_t x = af_ClampI32(iso, t->iso[0], t->iso[n - 1]);
    const int32_t i = iso_segment(t, n, x);
    // Remembered only once the tuning has proved usable; after an early return the previous slot
    // stands. A preset also needs two tuned levels, although it does not use their values.
    s->hw.sgg_slot = sgg_slot;
    if (sgg_slot < 1) {
        for (int32_t k = 0; k < 7; ++k) out[k] = af_Interpolate(x, t->iso[i], t->iso[i + 1], t->sgg[k][i], t->sgg[k][i + 1]);
    } else {
        // Slot 1 reads row 0, and slot 30 is held to 24 and reads row 23.
        const uint8_t* p = kStatsSggPresets[(sgg_slot < kStatsSggPresetCount ? sgg_slot : kStatsSggPresetCount) - 1];
        for (int32_t k = 0; k < 7; ++k) out[k] = p[k];
        AF_LOG("[setMGMR]%d, %d, %d, %d, %d, %d, %d \n", out[0], out[1], out[2], out[3], out[4], out[5], out[6]);
    }
    AF_LOGV("[getGMR][x] %d, [iso] %d, %d, ", x, t->iso[i], t->iso[i + 1]);
    AF_LOGV("[gmr] %d, %d [gmr1] %d\n", t->sgg[0][i], t->sgg[0][i + 1], out[0]);
}

// The hardware configuration in use as the hybrid state checks it: the ISO band of the threshold
// tuning, the ISO the configuration was built for and its number (the configuration is rebuilt
// when the frame's ISO leaves the band it was built in, then awaited by its number).
int32_t Stats_GetIsoBand(const af_Stats_Data* s, int32_t iso) {
    const af_hwthres_View* t = s ? s->hw.hwthres : nullptr;
    if (!t) return -1;
    // The band is only defined over the eight limits; a shorter tuned list leaves the rest 0,
    // which no ISO falls between.
    for (int32_t k = 0; k + 1 < kStatsIsoLimits; ++k) {
        // A limit belongs to the band above it: with the built-in levels, 799 is in band 1 and 800
        // in band 2. Unlike iso_segment, an ISO outside the levels is not pulled into the nearest
        // band but gives -1, the same as no tuning.
        if (t->iso[k] <= iso && iso < t->iso[k + 1]) return k;
    }
    return -1;
}

// Stats_UpdateHwConfig records this ISO only when it builds a configuration; an empty region
// leaves it alone.
int32_t Stats_GetHwIso(const af_Stats_Data* s) { return s ? s->hw.last_iso : 0; }

// The number is the frame number at the last update, and it is renewed even when an empty region
// kept the old settings.
int32_t Stats_GetHwConfigNumber(const af_Stats_Data* s) { return s ? s->hw.config_number : 0; }

// What the statistics hardware configuration reads of the threshold calibration.
bool stats_ThresholdsOff(const af_Stats_Data* s) { return s && s->calib.thresholds_off == 1; }

// Both bands are looked up in the present tuning, so they stay comparable after Stats_SetParam
// changes it. Without a state the bands are -1 and the other two values 0.
void Stats_GetHwState(const af_Stats_Data* s, int32_t iso, af_Stats_HwState* out) {
    if (!out) return;
    out->hw_iso = Stats_GetHwIso(s);
    out->hw_iso_band = Stats_GetIsoBand(s, out->hw_iso);
    out->iso_band = Stats_GetIsoBand(s, iso);
    out->config_number = Stats_GetHwConfigNumber(s);
}
