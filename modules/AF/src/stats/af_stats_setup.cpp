// The statistics set-up of a frame: the geometry of the AFO buffer and every window rectangle,
// in blocks, and the clear of the frame's sums; and what the core's set-up step reads besides (the
// ISO range of the threshold tuning, the phase-detection window).
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_stats_afo.h"
#include "af_stats_config.h"
#include "af_stats_setup.h"

namespace {

constexpr int32_t kMaxShift = 11;
// BLK_GCNT from this count on keeps the shift of a 128-pixel block, not 12.
constexpr int32_t kGcntShiftCap = 4096;
constexpr int32_t kZecSide = 6;
constexpr int32_t kFaceMode = 3;

int32_t norm_shift(int32_t gcnt) {
    if (gcnt >= kGcntShiftCap) return 7;
    int32_t k = 0;
    while (k < kMaxShift && (gcnt >> (k + 1)) != 0) ++k;
    return k;
}

// Clipping to the bank: above the last block becomes the last block, else it stays.
uint16_t clip(const af_StatsGeometry& g, int64_t v) {
    return static_cast<uint16_t>(v > g.last_blk ? g.last_blk : v);
}

// A window's green pixels, 32 bits as the hardware's counts; a grown multi window's count may wrap
// (its extension comes from the host's percentages), and wraps in unsigned arithmetic.
uint32_t gcount(int64_t w, int64_t gcnt, int64_t h) {
    return static_cast<uint32_t>(static_cast<uint64_t>(w) * static_cast<uint64_t>(gcnt) * static_cast<uint64_t>(h));
}

// Rounds half up; far beyond any grid the value is held at +-2^40, where no window reaches.
int64_t round_half(double v) {
    constexpr double kFar = 1099511627776.0;
    const double r = v + 0.5;
    return static_cast<int64_t>(r > kFar ? kFar : (r < -kFar ? -kFar : r));
}

// The blocks of a grid of `blocks` over the region [region, region + extent) that a window
// [pos, pos + len) of the same frame touches: first block and count. A window of no length counts
// as one pixel; one beyond the region keeps to the region's nearest edge block.
void cover(int64_t pos, int64_t len, int64_t region, int64_t extent, int32_t blocks, int32_t* first, int32_t* count) {
    const double start = static_cast<double>(pos - region);
    const double end = start + static_cast<double>(len < 1 ? 1 : len);
    const double b0 = floor(start * blocks / static_cast<double>(extent));
    const double b1 = ceil(end * blocks / static_cast<double>(extent)) - 1;
    const double last = blocks - 1;
    const double lo = b0 < 0 ? 0 : (b0 > last ? last : b0);
    const double hi = b1 < lo ? lo : (b1 > last ? last : b1);
    *first = static_cast<int32_t>(lo);
    *count = static_cast<int32_t>(hi - lo) + 1;
}

// An offset from the reference held within +-2^31: beyond, the block index lands past the grid's
// ends either way (the reference is narrower), and the product with the block count stays in
// 64 bits.
int64_t held(int64_t d) {
    constexpr int64_t kFar = INT64_C(1) << 31;
    return d > kFar ? kFar : (d < -kFar ? -kFar : d);
}

// A block range of one face rectangle {x, y, w, h} in the reference {rx, ry, rw, rh}.
void face_range(int64_t x, int64_t w, int64_t rx, int64_t rw, int32_t blocks, int64_t* b0, int64_t* b1) {
    *b0 = af_ClampI32(af_SatI32((rw / 2 + held(x - rx) * blocks) / rw), 0, blocks - 1);
    int64_t e = (rw / 2 + held(x + w - 1 - rx) * blocks) / rw;
    if (e < *b0) e = *b0;
    if (e > blocks - 1) e = blocks - 1;
    *b1 = e;
}

void setup_multi(af_Stats_Data* s, bool normal) {
    const af_StatsSetup& in = s->setup;
    const af_StatsGeometry& g = s->geo;
    const int32_t bx = g.config.blk_num_x, by = g.config.blk_num_y;
    const bool grid = normal && in.multi_enable != 0;
    const int32_t nx = grid ? (in.multi_grid[0] < 1 ? 1 : in.multi_grid[0]) : 2;
    const int32_t ny = grid ? (in.multi_grid[1] < 1 ? 1 : in.multi_grid[1]) : 2;
    const int32_t mx = af_ClampI32(bx / nx, 1, bx), my = af_ClampI32(by / ny, 1, by);
    int32_t ex = 0, ey = 0;
    if (grid) {
        if (in.multi_pct[0] >= 1) ex = af_SatI32((static_cast<int64_t>(in.multi_pct[0]) - 100) * mx / 200);
        if (in.multi_pct[1] >= 1) ey = af_SatI32((static_cast<int64_t>(in.multi_pct[1]) - 100) * my / 200);
    }
    const int64_t cells = static_cast<int64_t>(nx) * ny;
    s->mul_win_num = static_cast<int32_t>(cells > kStatsMultiMax ? kStatsMultiMax : cells);
    for (int32_t j = 0; j < s->mul_win_num; ++j) {
        const int64_t c = j % nx, r = j / nx;
        int64_t x0 = c * mx, x1 = x0 + mx - 1, y0 = r * my, y1 = y0 + my - 1;
        if (x0 > g.last_blk) x0 = g.last_blk;
        if (x1 > g.last_blk) x1 = g.last_blk;
        // The G count stays that of the grown cell; the rectangle grows by twice the extension.
        s->multi[j].gcnt = gcount(mx + ex, g.blk_gcnt, my + ey);
        stats_Extend(&x0, &x1, ex, 0, bx);
        stats_Extend(&y0, &y1, ey, 0, by);
        // A grown window stays on the bank: below block 0 it would wrap, past the last block it
        // would read prefix records no block wrote.
        if (x0 < 0) x0 = 0;
        if (x0 > g.last_blk) x0 = g.last_blk;
        if (x1 > g.last_blk) x1 = g.last_blk;
        if (y0 < 0) y0 = 0;
        s->multi_rect[j] = {static_cast<uint16_t>(x0), static_cast<uint16_t>(x1), static_cast<uint16_t>(y0),
                            static_cast<uint16_t>(y1)};
    }
}

// The spot window, its centre sub-window and its ZEC extension windows.
void setup_spot(af_Stats_Data* s) {
    const af_StatsSetup& in = s->setup;
    const af_StatsGeometry& g = s->geo;
    const int32_t bx = g.config.blk_num_x, by = g.config.blk_num_y;
    const int64_t sx = in.spot_origin[0], sy = in.spot_origin[1];
    const int32_t w = af_ClampI32(in.spot_size[0], 1, bx), h = af_ClampI32(in.spot_size[1], 1, by);
    s->spot_rect = {clip(g, sx), clip(g, sx + w - 1), static_cast<uint16_t>(sy), static_cast<uint16_t>(sy + h - 1)};
    s->spot_num = 1;
    s->spot.gcnt = gcount(w, g.blk_gcnt, h);

    s->centre_enable = in.centre_enable;
    if (in.centre_enable) {
        const int64_t sw = in.spot_size[0], sh = in.spot_size[1];
        const int64_t gx = sw * in.centre_pct[0] / 100 - sw, gy = sh * in.centre_pct[1] / 100 - sh;
        int64_t left = 0, top = 0;
        const int64_t cw = stats_CentreSide(sx, sw, gx, bx, &left), ch = stats_CentreSide(sy, sh, gy, by, &top);
        s->centre_rect = {clip(g, left), clip(g, left + cw - 1), static_cast<uint16_t>(top),
                          static_cast<uint16_t>(top + ch - 1)};
        // An empty sub-window keeps a G count of 0, which the readers take as "sums nothing".
        s->centre.gcnt = gcount(cw, g.blk_gcnt, ch);
    }

    const int32_t nx = w < kZecSide ? w : kZecSide, ny = h < kZecSide ? h : kZecSide;
    s->zec_ext_tot_blk = nx * ny;
    const int32_t stx = w / nx, sty = h / ny;
    const int32_t zw = w < kZecSide ? 1 : (w / kZecSide + w % kZecSide > bx ? bx : w / kZecSide + w % kZecSide);
    const int32_t zh = h < kZecSide ? 1 : (h / kZecSide + h % kZecSide > by ? by : h / kZecSide + h % kZecSide);
    for (int32_t j = 0; j < s->zec_ext_tot_blk; ++j) {
        const int64_t x0 = sx + static_cast<int64_t>(stx) * (j % nx), y0 = sy + static_cast<int64_t>(sty) * (j / nx);
        s->zec_rect[j] = {clip(g, x0), clip(g, x0 + zw - 1), static_cast<uint16_t>(y0), static_cast<uint16_t>(y0 + zh - 1)};
    }
}

void setup_md(af_Stats_Data* s) {
    const af_StatsSetup& in = s->setup;
    const af_StatsGeometry& g = s->geo;
    const int32_t cols = in.md_grid[0], rows = in.md_grid[1];
    const int64_t cells = static_cast<int64_t>(cols) * rows;
    s->md_win_num_all = static_cast<int32_t>(cells < 0 ? 0 : (cells > kStatsMdCells ? kStatsMdCells : cells));
    const double dx = cols > 0 ? static_cast<double>(g.config.blk_num_x) / cols : g.config.blk_num_x;
    const double dy = rows > 0 ? static_cast<double>(g.config.blk_num_y) / rows : g.config.blk_num_y;
    const bool log = s->logstat > 0 && g_af_log.level > 0;
    if (log) af_log_print("[%s] [mdFvIdX](mdMapIdx)(FVStartIdx)(FVEndIdx):", "stats_SetupAfoProcess");
    s->md_win_num = 0;
    for (int32_t k = 0; k < s->md_win_num_all && cols > 0; ++k) {
        if (!(in.md_mask[k / 32] >> (k % 32) & 1u)) continue;
        const int32_t c = k % cols, r = k / cols;
        const int64_t y0 = round_half(dy * r), y1 = round_half(dy + static_cast<double>(y0) - 1);
        const int64_t x0 = round_half(dx * c), x1 = round_half(dx + static_cast<double>(x0) - 1);
        af_StatsRect& rect = s->md_rect[s->md_win_num];
        rect = {clip(g, x0), clip(g, x1), static_cast<uint16_t>(y0), static_cast<uint16_t>(y1)};
        if (log) af_log_print("[%d](%d,%d)(%d,%d)(%d,%d)", s->md_win_num, c, r, rect.x0, rect.y0, rect.x1, rect.y1);
        ++s->md_win_num;
    }
    if (log) {
        af_log_print("\n");
        af_log_print("[MDAF_Debug] num %d,%d,%d,%d map ", cols, rows, s->md_win_num, s->md_win_num_all);
        for (uint32_t word : in.md_mask) af_log_print("%X ", word);
        af_log_print("\n");
    }
}

void setup_face(af_Stats_Data* s) {
    const af_StatsSetup& in = s->setup;
    const af_StatsGeometry& g = s->geo;
    s->fdlm_win_num = 4;
    const int32_t* ref = in.face_ref;
    const bool log = s->logstat == 2;
    if (log) AF_LOG("[FDAF][FaceFV]");
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t* f = in.face_rect[i];
        if (ref[2] == 0 || ref[3] == 0) continue;
        int64_t bx0, bx1, by0, by1;
        face_range(f[0], f[2], ref[0], ref[2], g.config.blk_num_x, &bx0, &bx1);
        face_range(f[1], f[3], ref[1], ref[3], g.config.blk_num_y, &by0, &by1);
        s->fdlm_rect[i] = {clip(g, bx0), clip(g, bx1), static_cast<uint16_t>(by0), static_cast<uint16_t>(by1)};
        const af_StatsRect& r = s->fdlm_rect[i];
        if (log) {
            AF_LOG("[%d] %d %d %d %d / %d %d %d %d / %d %d %d %d ", i, f[0], f[1], f[2], f[3], ref[0], ref[1], ref[2],
                   ref[3], r.x0, r.y0, r.x1, r.y1);
        }
    }
    if (log) AF_LOG("\n");
}

void setup_full(af_Stats_Data* s, bool normal) {
    const af_StatsSetup& in = s->setup;
    const af_StatsGeometry& g = s->geo;
    const int32_t c = in.full_grid[0], r = in.full_grid[1];
    const bool grid = normal && in.multi_enable != 0;
    const int32_t cc = grid ? (c < 1 ? 1 : c) : 1, rr = grid ? (r < 1 ? 1 : r) : 1;
    const int32_t fx = af_ClampI32(g.config.blk_num_x / cc, 1, g.config.blk_num_x);
    const int32_t fy = af_ClampI32(g.config.blk_num_y / rr, 1, g.config.blk_num_y);
    // Two negative counts would multiply to a positive one: a grid needs both positive.
    const int64_t n = c > 0 && r > 0 ? static_cast<int64_t>(c) * r : 0;
    s->full_win_num = static_cast<int32_t>(n > kStatsFullMax ? kStatsFullMax : n);
    for (int32_t j = 0; j < s->full_win_num; ++j) {
        const int64_t x0 = static_cast<int64_t>(j % c) * fx, y0 = static_cast<int64_t>(j / c) * fy;
        s->full_rect[j] = {clip(g, x0), clip(g, x0 + fx - 1), static_cast<uint16_t>(y0), static_cast<uint16_t>(y0 + fy - 1)};
        s->full[j].gcnt = gcount(fx, g.blk_gcnt, fy);
    }
}

void clear_sums(af_Stats_Data* s) {
    const uint32_t spot_g = s->spot.gcnt, centre_g = s->centre.gcnt, pl_g[2] = {s->pl[0].gcnt, s->pl[1].gcnt};
    uint32_t multi_g[kStatsMultiMax], full_g[kStatsFullMax + 1];
    for (int32_t i = 0; i < kStatsMultiMax; ++i) multi_g[i] = s->multi[i].gcnt;
    for (int32_t i = 0; i <= kStatsFullMax; ++i) full_g[i] = s->full[i].gcnt;
    s->spot = af_StatsSums{};
    s->centre = af_StatsSums{};
    memset(s->multi, 0, sizeof s->multi);
    memset(s->full, 0, sizeof s->full);
    memset(s->pl, 0, sizeof s->pl);
    s->spot.gcnt = spot_g;
    s->centre.gcnt = centre_g;
    s->pl[0].gcnt = pl_g[0];
    s->pl[1].gcnt = pl_g[1];
    for (int32_t i = 0; i < kStatsMultiMax; ++i) s->multi[i].gcnt = multi_g[i];
    for (int32_t i = 0; i <= kStatsFullMax; ++i) s->full[i].gcnt = full_g[i];
    memset(s->spot_hist, 0, sizeof s->spot_hist);
    s->spot_sat_total = 0;
    memset(s->full_hist, 0, sizeof s->full_hist);
    memset(s->zec_fv, 0, sizeof s->zec_fv);
    memset(s->face_ext_fv, 0, sizeof s->face_ext_fv);
    memset(s->fdlm_fv, 0, sizeof s->fdlm_fv);
    memset(s->scene, 0, sizeof s->scene);
    memset(s->pl_hist, 0, sizeof s->pl_hist);
    memset(s->profile, 0, sizeof s->profile);
    memset(s->hist256, 0, sizeof s->hist256);
    memset(s->hist32, 0, sizeof s->hist32);
    s->hist_sat_total = 0;
}

}  // namespace

int32_t stats_SetupAfoProcess(af_Stats_Data* s, const af_AfoConfig* config) {
    if (!s || !config) return 1;
    af_StatsGeometry& g = s->geo;
    g.config = *config;
    AF_LOG("setupAFO: blkNumX %d blkNumY %d blkSzX %d blkSzY %d opt active %d hist_bin_active %d\n",
           config->blk_num_x, config->blk_num_y, config->blk_sz_x, config->blk_sz_y, s->opt_active,
           s->hist_bin_active);
    s->hist_bin_active = s->setup.hist_bin_active;
    s->limit_x = Stats_GetMaxBlkSzX(s);
    s->limit_y = Stats_GetMaxBlkSzY(s);
    s->coord_w = Stats_GetMaxWidth(s);
    s->coord_h = Stats_GetMaxHeight(s);

    g.blk_pixels = static_cast<uint16_t>(static_cast<int64_t>(config->blk_sz_x) * config->blk_sz_y);
    g.blk_gcnt = (g.blk_pixels / 2) & 0x7fff;
    g.shift = norm_shift(g.blk_gcnt);
    g.blk_bytes = stats_BlockBytes(s);
    g.bank_bytes = static_cast<uint16_t>(static_cast<int64_t>(config->blk_num_x) * config->afo_blk_sz_byte);
    g.bank_block_num = g.bank_bytes / g.blk_bytes;
    // A negative configured block size reads no block.
    if (g.bank_block_num < 0) g.bank_block_num = 0;
    if (g.bank_block_num > s->limit_x) {
        AF_LOG("[mf_my_doBankAFO] INVALID data: s->bank_block_num %d > %d\n", g.bank_block_num, s->limit_x);
        g.bank_block_num = s->limit_x;
    }
    g.first_blk = 0;
    g.last_blk = g.bank_block_num - 1;
    const int64_t tot = static_cast<int64_t>(config->blk_num_x) * config->blk_num_y;
    g.tot_num = af_SatI32(tot);
    // Negative counts or sizes are no more a grid than zero ones.
    if (g.blk_gcnt == 0 || tot == 0 || config->blk_num_x < 0 || config->blk_num_y < 0 || config->blk_sz_x < 0 ||
        config->blk_sz_y < 0) {
        AF_LOG("[div0] INVALID INPUT BLK_GCNT=%d, TOT_NUM=%d. Error return.\n", g.blk_gcnt, g.tot_num);
        return 1;
    }
    const af_StatsSetup& in = s->setup;
    s->mode = in.mode;
    const bool normal = stats_IsNormalMode(in.mode);

    setup_multi(s, normal);
    setup_spot(s);
    if (in.md_enable[0] || in.md_enable[1]) setup_md(s);
    else s->md_win_num = 0;

    s->scene_win_num = normal && in.scene_from_spot == 0 ? (s->mul_win_num < kStatsSceneMax ? s->mul_win_num : kStatsSceneMax) : 1;
    s->face_win_ext_num = in.zec_enable == 1 ? (s->zec_ext_tot_blk < kStatsZecMax ? s->zec_ext_tot_blk : kStatsZecMax) : 1;
    s->hist_index = af_ClampI32(in.hist_index, 0, s->mul_win_num);

    for (int32_t i = 0; i < 2; ++i) {
        const int32_t* req = s->pl_request[i];
        const int32_t w = af_ClampI32(req[0], 1, config->blk_num_x), h = af_ClampI32(req[1], 1, config->blk_num_y);
        const int64_t x = req[2], y = req[3];
        s->pl_rect[i] = {clip(g, x), clip(g, x + w - 1), static_cast<uint16_t>(y), static_cast<uint16_t>(y + h - 1)};
        s->pl[i].gcnt = gcount(w, g.blk_gcnt, h);
    }

    if (in.mode == kFaceMode) setup_face(s);
    else s->fdlm_win_num = 0;

    if (in.mode == kFaceMode && in.face_enable[0] && in.face_enable[1]) {
        s->ghist_rect = s->fdlm_rect[3];
    } else if (in.scene_from_spot == 1) {
        s->ghist_rect = s->spot_rect;
    } else {
        s->ghist_rect = {0, static_cast<uint16_t>(config->blk_num_x - 1), 0, static_cast<uint16_t>(config->blk_num_y - 1)};
    }
    setup_full(s, normal);
    stats_BuildRowLists(s);
    clear_sums(s);

    const int32_t qx = in.region[2] / config->blk_num_x, qy = in.region[3] / config->blk_num_y;
    const int32_t w = af_ClampI32(in.spot_size[0], 1, config->blk_num_x), h = af_ClampI32(in.spot_size[1], 1, config->blk_num_y);
    s->spot_px[0] = af_SatI32(in.region[0] + static_cast<int64_t>(qx) * in.spot_origin[0]);
    s->spot_px[1] = af_SatI32(in.region[1] + static_cast<int64_t>(qy) * in.spot_origin[1]);
    s->spot_px[2] = af_SatI32(static_cast<int64_t>(qx) * w);
    s->spot_px[3] = af_SatI32(static_cast<int64_t>(qy) * h);
    return 0;
}

void Stats_SetFrameNumber(af_Stats_Data* s, int32_t frame_number) {
    if (s) s->frame_number = frame_number;
}

void Stats_RunSetup(af_Stats_Data* s, const af_AfoConfig* config, const af_Stats_SetupInput* in,
                    af_Stats_SetupOut* out) {
    if (!out) return;
    // Without a buffer, a geometry or an input nothing is laid out, and the words stay as given.
    if (!s || !config || !in) {
        out->result = 1;
        return;
    }
    af_StatsSetup& st = s->setup;
    st.mode = in->stats_mode;
    st.multi_enable = in->grid_flag;
    st.multi_grid[0] = in->grid[0];
    st.multi_grid[1] = in->grid[1];
    st.multi_pct[0] = in->multi_pct[0];
    st.multi_pct[1] = in->multi_pct[1];
    for (int32_t i = 0; i < 4; ++i) st.region[i] = in->hw_roi[i];
    memcpy(st.face_rect, in->face_win, sizeof st.face_rect);
    memcpy(st.face_ref, in->face_stat_win, sizeof st.face_ref);
    // The histogram window is the PD sub-window the FV is read from: the point-light statistics
    // of that window (FV kind 5) read its histogram.
    st.hist_index = in->sub_win_index;
    st.face_enable[0] = in->face_valid;
    st.face_enable[1] = in->face_count > 0 ? 1 : 0;
    // The full windows share the hybrid's multi-window grid, the grid its PD windows and FV
    // sub-windows are numbered on, so that full window i is the FV of sub-window i.
    st.full_grid[0] = in->grid[0];
    st.full_grid[1] = in->grid[1];
    // The centre sub-window is the hybrid's second AP window: its size in percent of the spot
    // (already 70 % of the hybrid's), kept while the hybrid asks for it.
    st.centre_pct[0] = in->ap2_size[0];
    st.centre_pct[1] = in->ap2_size[1];
    st.centre_enable = in->ap2_flag != 0 ? 1 : 0;
    // The 256-bin histogram feeds only the scene module's anti-hunting check, which runs while
    // its tuning counts checks (the scene1 flag).
    st.hist_bin_active = in->scene1_flag != 0 ? 1 : 0;
    // The depth map's cells replace the spot or the first multi window when it took their
    // foreground.
    st.md_enable[0] = in->md_enable[0];
    st.md_enable[1] = in->md_enable[1];
    memcpy(st.md_mask, in->md_mask, sizeof st.md_mask);
    st.md_grid[0] = in->md_grid[0];
    st.md_grid[1] = in->md_grid[1];
    // The windows come in the frame's pixels; the grid covers the statistics region of that
    // frame. The spot is the first centre window; point-light window A the AF area, window B the
    // second centre window (the CAF window, the size continuous AF searches with). Each takes
    // every block its window touches. (The point-light tuning's hybrid window sizes the hybrid
    // fine search's sub-windows, not a statistics window.)
    const int64_t rx = in->hw_roi[0], ry = in->hw_roi[1], rw = in->hw_roi[2], rh = in->hw_roi[3];
    const int32_t bx = config->blk_num_x, by = config->blk_num_y;
    if (rw > 0 && rh > 0 && bx > 0 && by > 0) {
        cover(in->cen_win[0][0], in->cen_win[0][2], rx, rw, bx, &st.spot_origin[0], &st.spot_size[0]);
        cover(in->cen_win[0][1], in->cen_win[0][3], ry, rh, by, &st.spot_origin[1], &st.spot_size[1]);
        const af_Rect& a = in->af_area;
        cover(a.x, a.w, rx, rw, bx, &s->pl_request[0][2], &s->pl_request[0][0]);
        cover(a.y, a.h, ry, rh, by, &s->pl_request[0][3], &s->pl_request[0][1]);
        cover(in->cen_win[1][0], in->cen_win[1][2], rx, rw, bx, &s->pl_request[1][2], &s->pl_request[1][0]);
        cover(in->cen_win[1][1], in->cen_win[1][3], ry, rh, by, &s->pl_request[1][3], &s->pl_request[1][1]);
    } else {
        // Without a region the windows cannot be placed: each is the whole grid.
        st.spot_origin[0] = st.spot_origin[1] = 0;
        st.spot_size[0] = bx;
        st.spot_size[1] = by;
        for (int32_t* req : s->pl_request) {
            req[0] = bx;
            req[1] = by;
            req[2] = req[3] = 0;
        }
    }
    out->result = stats_SetupAfoProcess(s, config);
    out->pl_words[0] = static_cast<int32_t>(s->pl[0].gcnt);
    out->pl_words[1] = static_cast<int32_t>(s->pl[1].gcnt);
    Stats_GetPdWindow(s, &out->spot_window);
}

// The first and last ISO level of the statistics tuning, which the core holds the hardware's ISO
// to.
bool Stats_GetIsoRange(const af_Stats_Data* s, int32_t* first, int32_t* last) {
    *first = 0;
    *last = 0;
    const af_hwthres_View* t = s ? s->hw.hwthres : nullptr;
    if (!t || t->iso_num < 1) return false;
    const int32_t n = t->iso_num < 8 ? t->iso_num : 8;
    *first = t->iso[0];
    *last = t->iso[n - 1];
    return true;
}

// The statistics' phase-detection window for the depth map and the debug information.
// The module keeps no window of the PD library's: the spot in image pixels stands for it, as the
// window the PD search and the contrast search share (the AF area's window of the last set-up).
void Stats_GetPdWindow(const af_Stats_Data* s, af_Rect* out) {
    if (!out) return;
    *out = s ? af_Rect{s->spot_px[0], s->spot_px[1], s->spot_px[2], s->spot_px[3]} : af_Rect{};
}
