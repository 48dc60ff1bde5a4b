// Window helpers and limits: the multi-window extension and the centre sub-window rule on any
// rectangle (in these rectangle forms no caller uses them), and the limits of the statistics
// geometry.
#include "af_stats_afo.h"
#include "af_stats_config.h"
#include "af_stats_getters.h"

namespace {

constexpr int32_t kAfoV3 = 3;
constexpr int32_t kWide = 1;

// Both conditions must hold before the wider limits below apply; s is dereferenced unchecked, so
// callers test it first.
bool wide(const af_Stats_Data* s) { return s->afo_version == kAfoV3 && s->wide_mode == kWide; }

// Works in 64 bits because the low end can drop below 0 when the growth moves to that side; it is
// then held at 0 before narrowing.
void extend(uint16_t* lo, uint16_t* hi, int32_t e, int32_t start, int32_t size) {
    int64_t a = *lo, b = *hi;
    stats_Extend(&a, &b, e, start, size);
    *lo = static_cast<uint16_t>(a < 0 ? 0 : a);
    *hi = static_cast<uint16_t>(b);
}

void scale(uint16_t* o, uint16_t* size, int32_t pct, int32_t max) {
    int64_t start = 0;
    const int64_t len = stats_CentreSide(*o, *size, static_cast<int64_t>(*size) * pct / 100 - *size, max, &start);
    *o = static_cast<uint16_t>(start);
    *size = static_cast<uint16_t>(len);
}

}  // namespace

// Growth is 2 * e in every branch: near one edge it all goes to the other side. With start 0, size
// 32 and e 2, window 1..4 becomes 1..8. Neither end is clamped here, so setup_multi clips
// afterwards.
void stats_Extend(int64_t* lo, int64_t* hi, int32_t e, int64_t start, int64_t size) {
    if (e <= 0) return;
    if (*lo < start + e) {
        *hi += 2 * e;
    } else if (*hi + e > start + size) {
        *lo -= 2 * e;
    } else {
        *lo -= e;
        *hi += e;
    }
}

// A negative grow trims both sides, and the shift rounds down: o 10, size 10, grow -5 gives start
// 13, end 17, length 4. A positive grow leaves the window as it was.
int64_t stats_CentreSide(int64_t o, int64_t size, int64_t grow, int64_t limit, int64_t* start) {
    *start = grow < 2 ? (o + size < o - (grow >> 1) ? o + size : o - (grow >> 1)) : o;
    int64_t end = o + size + (grow >> 1);
    if (end > o + size) end = o + size;
    if (end < o) end = o;
    const int64_t len = end - *start;
    // The limit cuts from the far end; start stays.
    return len < 0 ? 0 : (len > limit ? limit : len);
}

// rect holds low and high ends per axis (x0, x1, y0, y1), while bound is x, y, width, height.
void Stats_ExtendRect(uint16_t rect[4], int32_t ext_x, int32_t ext_y, const int32_t bound[4]) {
    if (!rect || !bound) return;
    extend(&rect[0], &rect[1], ext_x, bound[0], bound[2]);
    extend(&rect[2], &rect[3], ext_y, bound[1], bound[3]);
}

// Unlike Stats_ExtendRect, rect here is x, y, width, height.
void Stats_ScaleRect(int32_t pct_x, int32_t pct_y, uint16_t rect[4], int32_t max_w, int32_t max_h) {
    if (!rect) return;
    scale(&rect[0], &rect[2], pct_x, max_w);
    scale(&rect[1], &rect[3], pct_y, max_h);
}

// stats_SetupAfoProcess also caps the blocks per bank at this value.
int32_t Stats_GetMaxBlkSzX(const af_Stats_Data* s) { return s && wide(s) ? 256 : 128; }
int32_t Stats_GetMaxBlkSzY(const af_Stats_Data*) { return kStatsLimitY; }
int32_t Stats_GetMaxWidth(const af_Stats_Data* s) { return s && wide(s) ? 8192 : 4096; }
int32_t Stats_GetMaxHeight(const af_Stats_Data*) { return 4096; }
// The statistics image: as large as the hardware's largest window.
int32_t Stats_GetImageWidth(const af_Stats_Data* s) { return Stats_GetMaxWidth(s); }
int32_t Stats_GetImageHeight(const af_Stats_Data* s) { return Stats_GetMaxHeight(s); }
int32_t Stats_GetMaxBlkNumX(const af_Stats_Data*) { return 32; }
