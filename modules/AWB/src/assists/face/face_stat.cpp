// The face statistic: the statistic blocks inside one face turned into one face colour, with side
// results that say how far to trust it. Mode 0 averages, mode 1 drops blocks far in colour from the
// face centre, modes 2 and 3 weight blocks by inverse luminance, measure the spread of the face
// centre and of the facial features (forehead, between the eyes, nose, cheeks) and keep only blocks
// near a reference colour; mode 3 adds a luminance weight.
#include <cstdlib>
#include <cstring>

#include "assists/face/face_internal.h"
#include "toolbox/awb_wrap.h"
#include "toolbox/awb_toolbox.h"

namespace {

// Face coordinates run from -1000 to 1000 on both axes, a span of 2000, whatever the size of the
// block grid.
constexpr int32_t kDomain = 1000;
constexpr int32_t kRegions = 5;
// The enum below indexes this table and face_ctx::feature alike, so the two orders must stay the
// same.
constexpr const char* kRegionName[kRegions] = {"FH", "CE", "VN", "LC", "RC"};
enum { kFH, kCE, kVN, kLC, kRC };

int32_t saturate(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v)); }
// Divides in 64 bits and saturates, so long sums can be averaged straight into 32-bit fields.
int32_t div_round(int64_t a, int64_t b) { return saturate(awb_div_round_long(a, b)); }

struct rect {
    int32_t x0, y0, w, h;  // first column and row, columns and rows
};

// Limits in the order R, G, B, both ends inclusive. luma_bound fills them once per face.
struct bounds {
    int32_t lo[3], hi[3];
};

// One region's statistic.
struct roi_stat {
    // The region as it was placed, not clipped. accum clips a copy, so the same rectangle can be
    // summed again later.
    rect r;
    int64_t sum[3];
    // Luminance-weighted sums in the reduced scale of block_weight, while weight below is the
    // unreduced weight total.
    int64_t wei[3];
    int32_t valid;
    int64_t weight;
    face_point skin_xy, neutral_xy;
    int32_t rg, bg;
    // shift_y_notol is the one that sets the region's confidence in get_feature_candidate: its
    // sign picks the table and its size the entry.
    int32_t shift_y, shift_y_notol, face_neutral_y;
    int32_t conf;
};

// The frame's statistic as one face reads it: the grid clipped to the rows and columns given.
struct grid {
    const awb_face_block* blocks;
    // The distance between rows in the array, which may exceed cols, the number of columns that
    // may be read.
    int32_t per_row;
    int32_t cols, rows;
    int32_t mode;
    const uint8_t* lum;
    // Does no range check; callers clip their rectangle or window to cols and rows first.
    const awb_face_block& at(int32_t x, int32_t y) const {
        return blocks[static_cast<size_t>(y) * static_cast<size_t>(per_row) + static_cast<size_t>(x)];
    }
};

// The inverse-luminance weight of a block and its weighted channel values.
int32_t block_weight(const grid& g, const awb_face_block& b, int32_t wei[3]) {
    // A sum of 3072 gives 64 and a weight of 256 / 64 = 4. The clamp holds the weight to 1..64, so
    // very dark blocks cannot take over.
    const int32_t w = awb_div_round(256, awb_clamp(awb_div_round(b.r + b.g + b.b, 48), 4, 255));
    const int32_t v[3] = {b.r, b.g, b.b};
    if (g.mode == 3) {
        // The mask keeps the index within the 256 table entries.
        const int32_t t = g.lum[(b.g >> 4) & 0xFF];
        // Reduced by 512 here but by 16 in the other modes, while the returned weight is not
        // reduced. With weight 4 and table value 128, a channel of 1000 gives 1000 and the weight
        // returned is 512.
        for (int32_t q = 0; q < 3; ++q) wei[q] = (v[q] * w * t + 256) >> 9;
        return w * t;
    }
    // A channel of 1000 with weight 4 gives 250. Multiplying the sum by 16 before dividing by the
    // weight total brings back 1000.
    for (int32_t q = 0; q < 3; ++q) wei[q] = (v[q] * w + 8) >> 4;
    return w;
}

bool inside(const bounds& bd, const awb_face_block& b) {
    const int32_t v[3] = {b.r, b.g, b.b};
    for (int32_t q = 0; q < 3; ++q) {
        if (v[q] < bd.lo[q] || v[q] > bd.hi[q]) return false;
    }
    return true;
}

// A region cut to the grid: false when nothing of it is left.
bool clip(const grid& g, rect* r) {
    // The inclusive ends are formed in 64 bits, since origin plus size could pass the 32-bit
    // range. With 10 columns, an origin of -2 and width 5 end at column 2 and become origin 0,
    // width 3.
    int64_t x0 = r->x0, y0 = r->y0, x1 = static_cast<int64_t>(r->x0) + r->w - 1, y1 = static_cast<int64_t>(r->y0) + r->h - 1;
    x0 = x0 < 0 ? 0 : x0;
    y0 = y0 < 0 ? 0 : y0;
    x1 = x1 >= g.cols ? g.cols - 1 : x1;
    y1 = y1 >= g.rows ? g.rows - 1 : y1;
    if (x1 < x0 || y1 < y0) {
        r->w = r->h = 0;
        return false;
    }
    *r = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0 + 1),
          static_cast<int32_t>(y1 - y0 + 1)};
    return true;
}

// A reference colour as R/G and B/G in thousandths; blocks at a distance of limit or more are
// rejected.
struct near_ref {
    int32_t rg, bg, limit;
};

int32_t block_distance(const near_ref& ref, const awb_face_block& b) {
    // Divides by green, so callers must reject blocks with G = 0 first.
    return awb_approx_distance(ref.rg, ref.bg, awb_div_round(b.r * 1000, b.g), awb_div_round(b.b * 1000, b.g));
}

// Sums one region's blocks with G and inside the bounds (and, with a reference, near it).
int32_t accum(const grid& g, roi_stat* roi, const bounds* bd, const near_ref* ref) {
    // The result is a bit set of missing arguments: 1 blocks, 2 region, 4 bounds. A region wholly
    // outside the grid is no error and returns 0 with empty sums.
    int32_t missing = 0;
    if (g.blocks == nullptr) missing |= 1;
    if (roi == nullptr) return missing | 2;
    if (bd == nullptr) missing |= 4;
    // Cleared before the error return, so a caller that carries on after an error sees an empty
    // region and not old sums.
    std::memset(roi->sum, 0, sizeof(roi->sum));
    std::memset(roi->wei, 0, sizeof(roi->wei));
    roi->valid = 0;
    roi->weight = 0;
    if (missing != 0) return missing;
    rect r = roi->r;
    if (!clip(g, &r)) return 0;
    for (int32_t y = r.y0; y < r.y0 + r.h; ++y) {
        for (int32_t x = r.x0; x < r.x0 + r.w; ++x) {
            const awb_face_block& b = g.at(x, y);
            // The green test has to come before the distance, which divides by it.
            if (b.g == 0 || !inside(*bd, b)) continue;
            if (ref != nullptr && block_distance(*ref, b) >= ref->limit) continue;
            int32_t wei[3];
            roi->weight += block_weight(g, b, wei);
            const int32_t v[3] = {b.r, b.g, b.b};
            for (int32_t q = 0; q < 3; ++q) {
                roi->sum[q] += v[q];
                roi->wei[q] += wei[q];
            }
            ++roi->valid;
        }
    }
    return 0;
}

void ratios(const int64_t wei[3], int32_t* rg, int32_t* bg) {
    *rg = div_round(wei[0] * 1000, wei[1]);
    *bg = div_round(wei[2] * 1000, wei[1]);
}

// Block counters: a rejected block is one fewer the face statistic kept.
void reject(face_ast_data* ctx, const awb_face_block& b) {
    // Neither counter goes below 0. flag_blocks falls only for blocks whose 0x8 bit is clear.
    face_frame_result& r = ctx->result;
    if (r.child_blocks > 0) --r.child_blocks;
    if ((b.flag & 0x8) == 0 && r.flag_blocks > 0) --r.flag_blocks;
}

// A face-domain value bounded to the domain (the detector may report anything).
int32_t dom(int32_t v) { return awb_clamp(v, -kDomain, kDomain); }

// A face-domain coordinate to its block on an axis of n blocks.
int32_t dom_block(int32_t v, int32_t n) { return awb_clamp(awb_div_round(n * (dom(v) + kDomain), 2 * kDomain), 0, n - 1); }

// A domain span (origin, size) to blocks on an axis of n blocks.
void span_to_blocks(int32_t origin, int32_t size, int32_t n, int32_t* b0, int32_t* bn) {
    *b0 = dom_block(origin, n);
    // The size scales by n / 2000: 100 units on an axis of 120 blocks cover 6 blocks. A span that
    // rounds to nothing still gets one block.
    int32_t s = awb_div_round(n * size, 2 * kDomain);
    s = s < 1 ? 1 : s;
    // The region ends at the grid's last block at most, and keeps at least one block.
    if (*b0 + s >= n) s = n - *b0;
    *bn = s;
}

// A square of half size `half` about centre c in the domain, as a block span.
void domain_square(int32_t c, int32_t half, int32_t n, int32_t* b0, int32_t* bn) {
    // Cutting the origin at the low edge does not shorten the square, which keeps 2 * half + 1
    // units. At the high edge the size is cut so that origin + size is 999: centre 900 with half
    // 200 gives origin 700 and size 299.
    int32_t origin = c - half;
    origin = origin < -kDomain ? -kDomain : origin;
    const int32_t size = c + half >= kDomain ? 999 - origin : 2 * half + 1;
    span_to_blocks(origin, size < 1 ? 1 : size, n, b0, bn);
}

// A block region about point p with half size `half`, cut to the grid.
void block_square(int32_t p, int32_t half, int32_t n, int32_t* b0, int32_t* bn) {
    // Unlike domain_square this cuts both ends, and the end cannot fall below the origin, so at
    // least one block remains. p = 1 and half = 3 on 10 blocks give blocks 0 to 4.
    int32_t origin = p - half;
    origin = awb_clamp(origin, 0, n - 1);
    const int32_t end = awb_clamp(p + half, origin, n - 1);
    *b0 = origin;
    *bn = end - origin + 1;
}

// Adding 1 before the shift rounds halves upward: 3 and 4 give 4.
face_point midpoint(face_point a, face_point b) { return {(a.x + b.x + 1) >> 1, (a.y + b.y + 1) >> 1}; }

awb_xy_point xy(face_point p) { return {p.x, p.y}; }

// The working state of one face, passed through all the steps. fstat_get_stat_result fills the
// grid, window and weights; mode23 adds the bounds, the feature regions and the candidate colour.
struct face_ctx {
    face_ast_data* ctx;
    int32_t j;
    grid g;
    bounds bd;
    face_window win;       // the statistic window, inclusive, inside the grid
    rect central;
    int32_t n_window, n_central;
    // Mixing weights of the whole window, the central region and the landmark features, loaded
    // from ctx. mode23 rescales them, and they are written back afterwards.
    int32_t wh, wc, wl;
    roi_stat feature[kRegions];
    // Regions for which a neutral point was predicted, which can be fewer than the regions with
    // valid blocks.
    int32_t skin_count;
    // Sum of region mean colours times their confidence; divided by cand_conf it gives the feature
    // colour.
    int64_t cand_sum[3];
    int32_t cand_conf;
    int32_t cand_rg, cand_bg;
};

void central_region(face_ctx& f) {
    const face_window& w = f.win;
    // Takes the points at one and three quarters of the window, so the centre covers about half of
    // each side. Columns 0 to 11 give 2 and 8, seven columns. In an ordered window the result lies
    // inside it and has at least one block.
    const int32_t ax = (3 * w.left + w.right) >> 2, bx = (w.left + 3 * w.right) >> 2;
    const int32_t ay = (3 * w.top + w.bottom) >> 2, by = (w.top + 3 * w.bottom) >> 2;
    f.central = {ax < bx ? ax : bx, ay < by ? ay : by, std::abs(bx - ax) + 1, std::abs(by - ay) + 1};
    f.n_central = f.central.w * f.central.h;
}

bool in_central(const face_ctx& f, int32_t x, int32_t y) {
    return x >= f.central.x0 && x < f.central.x0 + f.central.w && y >= f.central.y0 && y < f.central.y0 + f.central.h;
}

// Central and whole means mixed by their weights (the whole alone when a central channel is 0).
void mix_central_whole(face_ctx& f, const int32_t central[3], const int32_t whole[3], const char* fn, bool ids,
                       int32_t out[3]) {
    face_ast_data* ctx = f.ctx;
    if (central[0] != 0 && central[1] != 0 && central[2] != 0) {
        for (int32_t q = 0; q < 3; ++q) {
            // With weights 60 and 40, a central 800 and a whole 600 give (48000 + 24000) / 100 =
            // 720.
            out[q] = div_round(static_cast<int64_t>(central[q]) * f.wc + static_cast<int64_t>(whole[q]) * f.wh, f.wc + f.wh);
        }
        FACE_LOG(ctx, "[%d][FaceAWB][%s] Idx:%d, Weight(%d, %d), CentralRGB(%d, %d, %d) WholeRGB(%d, %d, %d)\n",
                 ctx->sensor, fn, f.j, f.wc, f.wh, central[0], central[1], central[2], whole[0], whole[1], whole[2]);
        return;
    }
    std::memcpy(out, whole, 3 * sizeof(int32_t));
    // The flag changes only the log text; the colour is the whole mean in both cases.
    if (ids) {
        FACE_LOG(ctx, "[%d][FaceAWB][%s] one channel of central face RGB is 0! Idx:%d, WholeRGB(%d, %d, %d)\n",
                 ctx->sensor, fn, f.j, whole[0], whole[1], whole[2]);
    } else {
        FACE_LOG(ctx, "[%d][FaceAWB][%s] one channel of central face RGB is 0! Idx:%d\n", ctx->sensor, fn, f.j);
    }
}

// Every block of the window counts, with no bounds or green test, so the divisors are the plain
// block counts.
void mode0(face_ctx& f, int32_t out[3]) {
    face_stat& st = f.ctx->stat[f.j];
    int64_t sum[3] = {}, cen[3] = {};
    for (int32_t y = f.win.top; y <= f.win.bottom; ++y) {
        for (int32_t x = f.win.left; x <= f.win.right; ++x) {
            const awb_face_block& b = f.g.at(x, y);
            const int32_t v[3] = {b.r, b.g, b.b};
            const bool c = in_central(f, x, y);
            for (int32_t q = 0; q < 3; ++q) {
                sum[q] += v[q];
                if (c) cen[q] += v[q];
            }
        }
    }
    for (int32_t q = 0; q < 3; ++q) {
        st.whole_raw[q] = div_round(sum[q], f.n_window);
        st.central_raw[q] = div_round(cen[q], f.n_central);
    }
    mix_central_whole(f, st.central_raw, st.whole_raw, "fstat_get_stat_result_mode0", true, out);
    // Nothing was rejected, so the effective ratio is the full 1000 and all blocks count as kept.
    st.eff_color_ratio = 1000;
    st.kept_blocks = f.n_window;
}

// The central blocks are summed without a test and give the reference; the rest of the window is
// then compared with them block by block.
void mode1(face_ctx& f, int32_t out[3]) {
    face_ast_data* ctx = f.ctx;
    face_stat& st = ctx->stat[f.j];
    const face_cmn_config& cmn = ctx->param.cmn;
    static const char* const kFn = "fstat_get_stat_result_mode1";
    int64_t cen[3] = {};
    for (int32_t y = f.central.y0; y < f.central.y0 + f.central.h; ++y) {
        for (int32_t x = f.central.x0; x < f.central.x0 + f.central.w; ++x) {
            const awb_face_block& b = f.g.at(x, y);
            cen[0] += b.r;
            cen[1] += b.g;
            cen[2] += b.b;
        }
    }
    int32_t ref[3] = {};
    // A centre of one row or column is no centre to compare with.
    const int32_t n_central = f.central.w >= 2 && f.central.h >= 2 ? f.n_central : 0;
    for (int32_t q = 0; q < 3; ++q) st.central_raw[q] = div_round(cen[q], n_central);
    // A central weight of 0 also leaves the reference at zero, which turns the comparison off
    // below.
    if (n_central > 1 && f.wc != 0) {
        std::memcpy(ref, st.central_raw, sizeof(ref));
    } else {
        FACE_LOG(ctx, "[%d][FaceAWB][%s]ERROR: Central statistic data is Abnormal! Idx:%d\n", ctx->sensor, kFn, f.j);
    }
    const int32_t r0 = div_round(static_cast<int64_t>(ref[0]) * 1000, ref[1]);
    const int32_t b0 = div_round(static_cast<int64_t>(ref[2]) * 1000, ref[1]);
    const bool have_ref = ref[0] != 0 || ref[1] != 0 || ref[2] != 0;
    const int32_t lo = cmn.low_bound * 16, hi = cmn.high_bound * 16;
    // Starts from the central sums because the loop skips central blocks. n starts at the full
    // window and drops by one for each rejected block, so sum and count cover the same blocks.
    int64_t whole[3] = {cen[0], cen[1], cen[2]};
    int32_t n = f.n_window;
    for (int32_t y = f.win.top; y <= f.win.bottom; ++y) {
        for (int32_t x = f.win.left; x <= f.win.right; ++x) {
            if (in_central(f, x, y)) continue;
            const awb_face_block& b = f.g.at(x, y);
            // Without a centre colour to compare with, the window is taken whole.
            bool keep = !have_ref;
            if (have_ref && b.g != 0 && b.r >= lo && b.r <= hi && b.g >= lo && b.g <= hi && b.b >= lo && b.b <= hi) {
                // This mode adds the absolute differences of the two ratios, where modes 2 and 3
                // use awb_approx_distance, so dist_limit is compared with a different measure
                // here.
                const int32_t d = std::abs(awb_div_round(b.r * 1000, b.g) - r0) + std::abs(awb_div_round(b.b * 1000, b.g) - b0);
                keep = d < cmn.dist_limit;
            }
            if (keep) {
                whole[0] += b.r;
                whole[1] += b.g;
                whole[2] += b.b;
            } else {
                n = n > 0 ? n - 1 : 0;
                reject(ctx, b);
            }
        }
    }
    for (int32_t q = 0; q < 3; ++q) st.whole_raw[q] = div_round(whole[q], n);
    // The kept share of the window: 80 blocks of 100 give 800.
    st.eff_color_ratio = div_round(static_cast<int64_t>(n) * 1000, f.n_window);
    st.kept_blocks = n;
    std::memcpy(st.ref_rgb, ref, sizeof(ref));
    mix_central_whole(f, st.central_raw, st.whole_raw, kFn, false, out);
}

// Channel bounds of the face: R and B within L..H, G within the window's mean G divided and
// multiplied by k (then within L..H too).
void luma_bound(face_ctx& f) {
    // Has to run before any call of accum in mode23, since f.bd is all zero until then.
    const face_cmn_config& cmn = f.ctx->param.cmn;
    int64_t g_sum = 0;
    for (int32_t y = f.win.top; y <= f.win.bottom; ++y) {
        for (int32_t x = f.win.left; x <= f.win.right; ++x) g_sum += f.g.at(x, y).g;
    }
    const int32_t lo = cmn.low_bound * 16, hi = cmn.high_bound * 16, k = cmn.ratio_k;
    f.bd.lo[0] = f.bd.lo[2] = lo;
    f.bd.hi[0] = f.bd.hi[2] = hi;
    // A mean green of 800 with k = 2 allows 400 to 1600 before the cut to lo..hi. The mean takes
    // in all window blocks, including those the bounds will reject.
    f.bd.lo[1] = awb_clamp(div_round(g_sum, static_cast<int64_t>(k) * f.n_window), lo, hi);
    f.bd.hi[1] = awb_clamp(div_round(g_sum * k, f.n_window), lo, hi);
}

struct central_info {
    int64_t sum[3], wei[3];
    int32_t valid;
    int64_t weight;
    // How uneven the centre is: the mean colour distance of its cells from their common mean, plus
    // a charge for empty cells.
    int32_t dist_var;
};

// Splits the central region into six cells, sums each one within the bounds, and adds them up for
// the central colour while comparing them for dist_var.
void get_central_info(face_ctx& f, central_info* ci) {
    face_ast_data* ctx = f.ctx;
    *ci = central_info{};
    const int32_t wc = f.central.w, hc = f.central.h;
    // The longer side is cut in three and the shorter in two. A square takes two columns and three
    // rows.
    const bool wide = hc - 1 < wc - 1;
    const int32_t cols = wide ? 3 : 2, rows = wide ? 2 : 3;
    const int32_t cw = wc / cols, rh = hc / rows;
    roi_stat sub[6] = {};
    int32_t n_sub = 0;
    // A side too short to give each cell a block leaves the region as one cell.
    if (cw < 1 || rh < 1) {
        sub[0].r = f.central;
        n_sub = 1;
    } else {
        int32_t x = f.central.x0;
        for (int32_t c = 0; c < cols; ++c) {
            // Leftover columns go to the first cells, so the cells tile the region without a gap:
            // 8 columns in three give 3, 3 and 2.
            const int32_t w = cw + (c < wc % cols ? 1 : 0);
            int32_t y = f.central.y0;
            for (int32_t r = 0; r < rows; ++r) {
                const int32_t h = rh + (r < hc % rows ? 1 : 0);
                sub[n_sub++].r = {x, y, w, h};
                y += h;
            }
            x += w;
        }
    }
    int32_t valid = 0;
    int64_t mx = 0, my = 0;
    for (int32_t k = 0; k < n_sub; ++k) {
        roi_stat& s = sub[k];
        const int32_t rc = accum(f.g, &s, &f.bd, nullptr);
        if (rc != 0) {
            const face_fd_face& fd = ctx->fd.face[f.j];
            FACE_LOG(ctx,
                     "[%d][FaceAWB][%s] return error code(0x%X)\n[%d][FaceAWB] Fidx(%d), MGR FD(Left,Right,Top,Bottom) = "
                     "(%d, %d, %d, %d), Win_blkROI(Left,Right,High,Low) = (%d, %d, %d, %d)\n[%d][FaceAWB] Center(%d, %d, "
                     "%d, %d), max_valid_roi_num(%d), i4NumXY (%d, %d)\n",
                     ctx->sensor, "fstat_get_central_info", static_cast<unsigned>(rc), ctx->sensor, f.j, fd.box[0],
                     fd.box[2], fd.box[1], fd.box[3], f.win.left, f.win.right, f.win.top, f.win.bottom, ctx->sensor,
                     f.central.x0, f.central.y0, f.central.w, f.central.h, n_sub, ctx->blocks_x, ctx->blocks_y);
            continue;
        }
        ratios(s.wei, &s.rg, &s.bg);
        for (int32_t q = 0; q < 3; ++q) {
            ci->sum[q] += s.sum[q];
            ci->wei[q] += s.wei[q];
        }
        ci->valid += s.valid;
        ci->weight += s.weight;
        if (s.valid > 0) {
            // Only cells that kept a block enter the mean ratio, each with the same say however
            // many blocks it has.
            ++valid;
            mx += s.rg;
            my += s.bg;
        }
    }
    const int32_t px = div_round(mx, valid), py = div_round(my, valid);
    int64_t var_sum = 0;
    for (int32_t k = 0; k < n_sub; ++k) {
        if (sub[k].valid > 0) var_sum += awb_approx_distance(px, py, sub[k].rg, sub[k].bg);
    }
    // Each empty cell adds its share of 120: with two of six cells empty the charge is 240 / 6 =
    // 40.
    ci->dist_var = div_round(var_sum, valid) + div_round(static_cast<int64_t>(n_sub - valid) * 120, n_sub);
    FACE_LOG(ctx, "[%d]FaceCen - ROI(VarSum,VCnt,MCnt)=(%d,%d,%d), DistVar=%d \n", ctx->sensor, saturate(var_sum), valid,
             n_sub, ci->dist_var);
}

// The five feature regions of the face from its landmarks.
void get_feature_info(face_ctx& f) {
    // Places the cheeks and the nose in face coordinates but the forehead and the spot between the
    // eyes in blocks, then sums all five. All detector coordinates go through dom first, which
    // also keeps the products below small.
    face_ast_data* ctx = f.ctx;
    const face_fd_face& fd = ctx->fd.face[f.j];
    const int32_t nx = f.g.cols, ny = f.g.rows;
    const int32_t wd = std::abs(dom(fd.box[2]) - dom(fd.box[0])), hd = std::abs(dom(fd.box[3]) - dom(fd.box[1]));
    auto pt = [](int32_t x, int32_t y) { return face_point{dom(x), dom(y)}; };
    const face_point le0 = pt(fd.left_eye[0], fd.left_eye[1]), le1 = pt(fd.left_eye[2], fd.left_eye[3]);
    const face_point re0 = pt(fd.right_eye[0], fd.right_eye[1]), re1 = pt(fd.right_eye[2], fd.right_eye[3]);
    const face_point m0 = pt(fd.mouth[0], fd.mouth[1]), m1 = pt(fd.mouth[2], fd.mouth[3]);
    const face_point le = midpoint(le0, le1), re = midpoint(re0, re1), mouth = midpoint(m0, m1);
    const face_point eyes = midpoint(le, re);
    // The left cheek lies midway between the first left-eye point and the first mouth point, the
    // right cheek between the second right-eye point and the second mouth point.
    const face_point lc = midpoint(le0, m0), rc = midpoint(re1, m1);
    const face_point nose_fd = pt(fd.nose[0], fd.nose[1]);
    // Starts as the detector's nose, so a usable point is there before the intersection call gets
    // to write its own.
    awb_xy_point cross = {nose_fd.x, nose_fd.y};
    // The nose is sought where the lines from the eyes to the opposite mouth points cross. pt
    // bounds the result again, as a crossing can lie far outside the face.
    awb_line_intersection(xy(le1), xy(m1), xy(re0), xy(m0), &cross);
    const face_point nose = pt(cross.x, cross.y);

    // Half size for the shorter side: an eighth of the face box plus 1. A box with wd = 399 and hd
    // = 559 gives 400 / 8 + 1 = 51.
    const int32_t s = ((wd + 1 < hd + 1 ? wd + 1 : hd + 1) >> 3) + 1;
    const int32_t shorter = wd <= hd ? wd : hd;
    // Stretched by the mean side over the shorter side. For the same box, 51 * 960 / 800 is 61,
    // used along the longer side.
    const int32_t longer_half = awb_div_round(s * (wd + hd + 2), 2 * (shorter + 1));
    const int32_t hx = wd <= hd ? s : longer_half, hy = wd <= hd ? longer_half : s;
    const face_point centre[3] = {nose, lc, rc};
    const int32_t which[3] = {kVN, kLC, kRC};
    for (int32_t k = 0; k < 3; ++k) {
        rect& r = f.feature[which[k]].r;
        domain_square(centre[k].x, hx, nx, &r.x0, &r.w);
        domain_square(centre[k].y, hy, ny, &r.y0, &r.h);
    }

    auto blk = [nx, ny](face_point p) { return face_point{dom_block(p.x, nx), dom_block(p.y, ny)}; };
    const face_point ble = blk(le), bre = blk(re), beyes = blk(eyes), bnose = blk(nose), bmouth = blk(mouth);
    // No landmark marks the forehead, so nose and mouth are mirrored across the line through the
    // eyes and the midpoint of the two images is taken, clamped to the grid.
    const awb_xy_point mn = awb_mirror_point(xy(bnose), xy(ble), xy(bre));
    const awb_xy_point mm = awb_mirror_point(xy(bmouth), xy(ble), xy(bre));
    const face_point forehead = {awb_clamp((mn.x + mm.x + 1) >> 1, 0, nx - 1), awb_clamp((mn.y + mm.y + 1) >> 1, 0, ny - 1)};

    const int32_t sw = f.win.right - f.win.left + 1, sh = f.win.bottom - f.win.top + 1;
    // A sixteenth of the shorter window side plus 1. The stretched half size lies across the
    // longer side: a window of 16 x 48 gives u = 2, four columns and two rows.
    const int32_t u = ((sw < sh ? sw : sh) >> 4) + 1;
    const int32_t fcol = sw < sh ? awb_div_round(u * (sw + sh), 2 * sw) : u;
    const int32_t frow = sw < sh ? u : awb_div_round(u * (sw + sh), 2 * sh);
    rect& fh = f.feature[kFH].r;
    block_square(forehead.x, fcol, nx, &fh.x0, &fh.w);
    block_square(forehead.y, frow, ny, &fh.y0, &fh.h);

    // A quarter of the way from the point between the eyes toward the forehead.
    const face_point ce = {(forehead.x + 3 * beyes.x) / 4, (forehead.y + 3 * beyes.y) / 4};
    const int32_t dx = std::abs(ble.x - bre.x), dy = std::abs(ble.y - bre.y);
    // An eighth of the eye distance, taken along its larger axis. Eyes 40 blocks apart give 5, and
    // in a 30 x 20 window that becomes 7 columns by 5 rows. A result of 0 still leaves one block.
    const int32_t e = (dx > dy ? dx : dy) / 8;
    const int32_t ccol = sh < sw ? e * sw / sh : e, crow = sh < sw ? e : e * sh / sw;
    rect& cer = f.feature[kCE].r;
    block_square(ce.x, ccol, nx, &cer.x0, &cer.w);
    block_square(ce.y, crow, ny, &cer.y0, &cer.h);

    for (int32_t k = 0; k < kRegions; ++k) {
        // No reference colour exists yet, so the bounds alone decide; mode23 sums the regions
        // again once it has one.
        const int32_t rc2 = accum(f.g, &f.feature[k], &f.bd, nullptr);
        if (rc2 != 0) {
            const rect& r = f.feature[k].r;
            FACE_LOG(ctx, "[%d][FaceAWB][%s] reture error code(0x%X) Idx(%d) - ROI(%d, %d, %d, %d)\n", ctx->sensor,
                     "fstat_get_feature_info", static_cast<unsigned>(rc2), k, r.x0, r.y0, r.w, r.h);
        }
    }
}

void get_feature_skin_color(face_ctx& f) {
    face_ast_data* ctx = f.ctx;
    const face_cmn_config& cmn = ctx->param.cmn;
    f.skin_count = 0;
    for (int32_t k = 0; k < kRegions; ++k) {
        roi_stat& s = f.feature[k];
        ratios(s.wei, &s.rg, &s.bg);
        // A zero channel or no weight gives no XY point, so the region keeps its zeroed prediction
        // and is not added to skin_count.
        if (s.weight <= 0 || s.wei[0] == 0 || s.wei[1] == 0 || s.wei[2] == 0) {
            FACE_LOG(ctx, "[%d]FeatureColor - ROI statistic error!! YInvRGB(%d,%d,%d), WeiCount(%d), ValidCnt(%d)\n",
                     ctx->sensor, saturate(s.wei[0]), saturate(s.wei[1]), saturate(s.wei[2]), saturate(s.weight), s.valid);
        } else {
            awb_rgb_to_xy(&s.skin_xy.x, &s.skin_xy.y, saturate(s.wei[0]), saturate(s.wei[1]), saturate(s.wei[2]),
                          ctx->xy_conv[0], ctx->xy_conv[1]);
            // The skin references depend on brightness: either the input word times 16 or the
            // region's own mean green, depending on lv_ref_flag.
            const int32_t level = cmn.lv_ref_flag == 1 ? saturate(static_cast<int64_t>(ctx->input.word[3]) * 16)
                                                       : div_round(s.sum[1], s.valid);
            face_point refs[FACE_LIGHTS] = {};
            int32_t weight[FACE_LIGHTS] = {};
            // The references must be ready before the weights, and both feed the prediction.
            fast_interp_skin_refs(ctx, level, refs);
            const int32_t rc = cmn.dist_weight_flag == 1 ? fast_calc_distance_weight(ctx, s.skin_xy, refs, weight)
                                                         : fast_calc_locus_weight(s.skin_xy, refs, weight);
            if (rc != 0) {
                FACE_LOG2(ctx, "[%d][%s] Err: %5d:, %s", ctx->sensor, "fstat_get_feature_skin_color_rect", 7197,
                          "FeatureColor");
            } else {
                fast_predict_result pr;
                fast_predict_neutral(ctx, s.skin_xy, saturate(s.sum[1]), refs, weight, &pr);
                s.neutral_xy = pr.neutral;
                s.shift_y = pr.shift.y;
                s.shift_y_notol = pr.skin_ref.y;
                s.face_neutral_y = pr.skin_neutral.y;
                ++f.skin_count;
            }
        }
        FACE_LOG(ctx,
                 "[%d]%s - SumRGB,%d,%d,%d, ValidCnt,%d, YInvSumRGB,%d,%d,%d, YInvCnt,%d, InvRG,BG = %d, %d, XY = %d, "
                 "%d, faceXY,%4d,%4d, ShiftY,%4d, shiftYNoTol,%d \n",
                 ctx->sensor, kRegionName[k], saturate(s.sum[0]), saturate(s.sum[1]), saturate(s.sum[2]), s.valid,
                 saturate(s.wei[0]), saturate(s.wei[1]), saturate(s.wei[2]), saturate(s.weight), s.rg, s.bg,
                 s.skin_xy.x, s.skin_xy.y, s.neutral_xy.x, s.neutral_xy.y, s.shift_y, s.shift_y_notol);
    }
}

// Needs the ratios and skin_count from get_feature_skin_color. The result is the mean colour
// distance of the regions from their common mean, adjusted when both cheeks and the centre can be
// compared.
int32_t get_feature_spread(face_ctx& f) {
    face_stat& st = f.ctx->stat[f.j];
    const int32_t n = f.skin_count;
    int64_t mx = 0, my = 0;
    for (const roi_stat& s : f.feature) {
        if (s.valid > 0) {
            mx += s.rg;
            my += s.bg;
        }
    }
    const int32_t px = div_round(mx, n), py = div_round(my, n);
    int64_t dist = 0;
    for (const roi_stat& s : f.feature) {
        if (s.valid > 0) dist += awb_approx_distance(px, py, s.rg, s.bg);
    }
    // Adds 24 for each region short of five: three regions add 240 / 5 = 48, five add nothing.
    const int32_t spread = div_round(dist, n) + awb_div_round(600 - 120 * n, 5);
    st.cheek_v = st.cheek_a = 0;
    const roi_stat &ce = f.feature[kCE], &lc = f.feature[kLC], &rc = f.feature[kRC];
    if (ce.valid > 0 && lc.valid > 0 && rc.valid > 0) {
        const int32_t d1 = awb_approx_distance(ce.rg, ce.bg, lc.rg, lc.bg);
        const int32_t d2 = awb_approx_distance(ce.rg, ce.bg, rc.rg, rc.bg);
        const int32_t d3 = awb_approx_distance(lc.rg, lc.bg, rc.rg, rc.bg);
        // The distance from the centre to the cheek that agrees with it better.
        const int32_t m = d1 < d2 ? d1 : d2;
        // Measures how much further apart the cheeks are than that better cheek is from the
        // centre: 0 up to an excess of 60, 100 from 200. With d1 = 40, d2 = 170 and d3 = 170 the
        // excess is 130 and v is 50.
        const int32_t v = awb_interp_clamped(d3 - m > 0 ? d3 - m : 0, 60, 200, 0, 100);
        // For the same numbers w = 50 * 40 / 100 = 20 and a = 170 * 50 / 500 = 17, so the spread
        // rises by 3. A large v lowers w and raises a, so cheeks that differ strongly are charged
        // less.
        const int32_t w = (100 - v) * m / 100;
        const int32_t a = awb_clamp(d3 * v / 500, 0, 100);
        st.cheek_v = v;
        st.cheek_a = a;
        const int32_t r = spread + w - a;
        // The allowance can exceed the spread, so the result is held at 0.
        return r > 0 ? r : 0;
    }
    return spread;
}

// Adds the regions' colours weighted by their confidence to the feature candidate.
void add_candidates(face_ctx& f, int64_t wtot[3]) {
    // Adds to what cand_sum and cand_conf already hold; a caller that wants a fresh sum clears
    // them first. Both grow together, so their quotient remains a mean colour.
    for (const roi_stat& s : f.feature) {
        if (s.valid <= 0) continue;
        for (int32_t q = 0; q < 3; ++q) {
            f.cand_sum[q] += static_cast<int64_t>(s.conf) * div_round(s.sum[q], s.valid);
            wtot[q] += s.wei[q];
        }
        f.cand_conf += s.conf;
    }
    // Without weighted green the earlier candidate ratios are kept.
    if (wtot[1] != 0) {
        f.cand_rg = div_round(wtot[0] * 1000, wtot[1]);
        f.cand_bg = div_round(wtot[2] * 1000, wtot[1]);
    }
}

void get_feature_candidate(face_ctx& f) {
    face_ast_data* ctx = f.ctx;
    const face_ast_tuning& ast = ctx->param.ast;
    // The index of the last table entry comes from the configuration and is held to 0..10.
    const int32_t last = awb_clamp(ctx->config.constant[9], 0, 10);
    for (roi_stat& s : f.feature) {
        s.conf = 0;
        if (s.valid < 1) continue;
        int32_t g = ctx->predicted_light;
        // FACE_LIGHTS as the predicted light means none was singled out, so the region's own
        // neutral point picks 1, 3 or 5 by the right edges of areas 1 and 3.
        if (g == FACE_LIGHTS) {
            g = s.neutral_xy.x < ctx->param.pref.area[1].right ? 1 : (s.neutral_xy.x < ctx->param.pref.area[3].right ? 3 : 5);
        }
        const int32_t pair = g == 1 || g == 2 ? 0 : (g == 3 || g == 4 ? 1 : 2);
        // A positive shift uses the first table of the pair, zero or a negative shift the second.
        const int32_t* table = ast.shift_conf[pair][s.shift_y_notol >= 1 ? 0 : 1];
        // Negated in 64 bits, because the smallest 32-bit value has no positive counterpart.
        const int32_t mag = s.shift_y_notol < 0 ? saturate(-static_cast<int64_t>(s.shift_y_notol)) : s.shift_y_notol;
        // Table entries stand 25 apart in shift size, and 256 in the table means a confidence of
        // 100, so 128 gives 50.
        s.conf = awb_wrap::wmul(awb_lookup_uniform_table(mag, table, last, 25), 100) / 256;  // tuned: wraps
    }
    int64_t wtot[3] = {};
    // Cleared here because add_candidates only adds.
    f.cand_sum[0] = f.cand_sum[1] = f.cand_sum[2] = 0;
    f.cand_conf = 0;
    add_candidates(f, wtot);
    FACE_LOG(ctx,
             "[%d]FaceFeaCan WeightSumRGB,%d,%d,%d, WeightCount,%d, RG, BG = %d, %d, calc. by YInvSumRGB,%d, %d, %d\n",
             ctx->sensor, saturate(f.cand_sum[0]), saturate(f.cand_sum[1]), saturate(f.cand_sum[2]), f.cand_conf,
             f.cand_rg, f.cand_bg, saturate(wtot[0]), saturate(wtot[1]), saturate(wtot[2]));
}

// Runs in two passes: the centre and the features first agree on a reference colour, then the
// window is summed again with only the blocks near it. Each part that yields a colour enters the
// final mix by its weight.
void mode23(face_ctx& f, int32_t out[3]) {
    face_ast_data* ctx = f.ctx;
    face_stat& st = ctx->stat[f.j];
    const face_cmn_config& cmn = ctx->param.cmn;
    luma_bound(f);
    const int32_t q_conf = f.win.confidence;
    // The landmark share in percent, read from a curve over the window's confidence.
    const int32_t lambda = awb_interp_clamped(q_conf, cmn.landmark_curve[0], cmn.landmark_curve[1], cmn.landmark_curve[2],
                                              cmn.landmark_curve[3]);
    // The features take lambda and the other two the remainder. Weights of 100 for landmarks and
    // 50 each for centre and whole with lambda 30 become 30, 35 and 35.
    f.wl = div_round(static_cast<int64_t>(f.wl) * lambda, 100);
    f.wc = div_round(static_cast<int64_t>(f.wc) * (100 - lambda), 100);
    f.wh = div_round(static_cast<int64_t>(f.wh) * (100 - lambda), 100);

    central_info ci;
    get_central_info(f, &ci);
    st.dist_var = ci.dist_var;
    int32_t mc[3], rc = 0, bc = 0;
    for (int32_t q = 0; q < 3; ++q) mc[q] = div_round(ci.sum[q], ci.valid);
    ratios(ci.wei, &rc, &bc);
    FACE_LOG(ctx, "[%d]CentralSumRGB = %d, %d, %d, RG, BG = %d, %d\n", ctx->sensor, saturate(ci.sum[0]),
             saturate(ci.sum[1]), saturate(ci.sum[2]), rc, bc);

    // Tested after the rescaling, so a lambda of 0 also switches the features off.
    const bool features = ctx->landmark_flag == 1 && f.wl != 0;
    int32_t fm[3] = {}, spread = 0;
    if (features) {
        // Each call uses what the one before it left in f: the regions, then their ratios and
        // predicted shift, then the spread, then the confidences.
        get_feature_info(f);
        get_feature_skin_color(f);
        spread = get_feature_spread(f);
        get_feature_candidate(f);
        if (f.cand_conf > 0) {
            for (int32_t q = 0; q < 3; ++q) fm[q] = div_round(f.cand_sum[q], f.cand_conf);
        } else {
            // No region earned any confidence, so the features lose their weight in the reference
            // and in the final mix.
            f.wl = 0;
        }
    }
    st.feature_spread = spread;

    const int32_t nc = ci.valid, sc = f.cand_conf;
    int32_t ref[3] = {}, ref_rg = 0, ref_bg = 0;
    bool ok = true;
    if (sc > 0) {
        // Both sources need more than one block or unit of confidence and a weight; the reference
        // is then their weighted mean. If one of them fails the test the other is used alone.
        if (nc > 1 && sc > 1 && f.wc != 0 && f.wl != 0) {
            const int64_t sw = static_cast<int64_t>(f.wc) + f.wl;
            for (int32_t q = 0; q < 3; ++q) ref[q] = div_round(static_cast<int64_t>(mc[q]) * f.wc + static_cast<int64_t>(fm[q]) * f.wl, sw);
            ref_rg = div_round(static_cast<int64_t>(rc) * f.wc + static_cast<int64_t>(f.cand_rg) * f.wl, sw);
            ref_bg = div_round(static_cast<int64_t>(bc) * f.wc + static_cast<int64_t>(f.cand_bg) * f.wl, sw);
        } else if (nc > 1 && f.wc != 0) {
            std::memcpy(ref, mc, sizeof(ref));
            ref_rg = rc;
            ref_bg = bc;
        } else if (sc > 1 && f.wl != 0) {
            std::memcpy(ref, fm, sizeof(ref));
            ref_rg = f.cand_rg;
            ref_bg = f.cand_bg;
        } else {
            ok = false;
        }
    } else if (nc >= 2 && f.wc != 0) {
        std::memcpy(ref, mc, sizeof(ref));
        ref_rg = rc;
        ref_bg = bc;
    } else {
        ok = false;
    }
    if (!ok) {
        FACE_LOG(ctx, "[%d] Face Statistic Error!! Cen(%d, %d), LM(%d, %d) \n", ctx->sensor, nc, f.wc, sc, f.wl);
        // No reference can be formed, so the face reports black. The rescaled weights in f are
        // still written back by the caller.
        out[0] = out[1] = out[2] = 0;
        return;
    }
    std::memcpy(st.ref_rgb, ref, sizeof(ref));
    st.ref_point[0] = ref_rg;
    st.ref_point[1] = ref_bg;
    st.ref_point[2] = cmn.dist_limit;
    const near_ref nr = {ref_rg, ref_bg, cmn.dist_limit};

    int32_t valid = 0, cen_count = 0;
    int64_t weight = 0, cen_weight = 0, dist = 0, raw[3] = {}, wei[3] = {}, craw[3] = {}, cwei[3] = {};
    if (ref[0] != 0 && ref[1] != 0 && ref[2] != 0) {
        for (int32_t y = f.win.top; y <= f.win.bottom; ++y) {
            for (int32_t x = f.win.left; x <= f.win.right; ++x) {
                const awb_face_block& b = f.g.at(x, y);
                const bool usable = b.g != 0 && inside(f.bd, b);
                // The distance is computed only for blocks with green, since it divides by it.
                const int32_t d = usable ? block_distance(nr, b) : 0;
                if (!usable || d >= cmn.dist_limit) {
                    reject(ctx, b);
                    continue;
                }
                int32_t bw[3];
                const int32_t w = block_weight(f.g, b, bw);
                const int32_t v[3] = {b.r, b.g, b.b};
                const bool c = in_central(f, x, y);
                // Collects the distance of kept blocks, whose mean becomes mean_dist and the start
                // of dist_l.
                dist += d;
                for (int32_t q = 0; q < 3; ++q) {
                    raw[q] += v[q];
                    wei[q] += bw[q];
                    if (c) {
                        craw[q] += v[q];
                        cwei[q] += bw[q];
                    }
                }
                weight += w;
                ++valid;
                if (c) {
                    cen_weight += w;
                    ++cen_count;
                }
            }
        }
        int32_t l = div_round(dist, valid);
        st.mean_dist = l;
        const int32_t q = q_conf;
        // Without landmark confidence the spread of the centre counts twice, standing in for the
        // feature spread and the confidence charge.
        if (q < 1) {
            l = saturate(static_cast<int64_t>(l) + 2LL * st.dist_var);
        } else {
            // Lower confidence costs more. At q = 60 the charge is 40; in penalty mode 1 with a
            // factor of 32 it is (1600 * 32 + 512) >> 10 = 50.
            int32_t p = 100 - q;
            if (ctx->penalty_mode == 1) p = (p * p * ctx->penalty_factor + 512) >> 10;
            // Centre spread and feature spread mixed by the same weights as the reference colour.
            const int64_t mix = div_round(static_cast<int64_t>(st.dist_var) * f.wc + static_cast<int64_t>(spread) * f.wl,
                                          static_cast<int64_t>(f.wl) + f.wc);
            l = saturate(static_cast<int64_t>(l) + p + mix);
        }
        st.dist_l = l;
        // Two straight pieces over three knots, split at the middle one, turn the total distance
        // into a percentage.
        st.stat_cv = l < cmn.statcv_x[1] ? awb_interp_clamped(l, cmn.statcv_x[0], cmn.statcv_x[1], cmn.statcv_y[0], cmn.statcv_y[1])
                                         : awb_interp_clamped(l, cmn.statcv_x[1], cmn.statcv_x[2], cmn.statcv_y[1], cmn.statcv_y[2]);
        for (int32_t k = 0; k < 3; ++k) {
            st.central_raw[k] = div_round(craw[k], cen_count);
            // In mode 2 the shift undoes the reduction by 16 in block_weight. In mode 3 the
            // reduction was 512, so the value is a 32nd of the channel scale and cannot be
            // compared with central_raw.
            st.central_wei[k] = div_round(cwei[k] << 4, cen_weight);
        }
        if (features) {
            int64_t wtot[3] = {};
            // Sums each region again, now near the reference. The confidences from the first pass
            // stay in force.
            for (roi_stat& s : f.feature) accum(f.g, &s, &f.bd, &nr);
            add_candidates(f, wtot);
            for (int32_t k = 0; k < 3; ++k) st.feature_rgb[k] = div_round(f.cand_sum[k], f.cand_conf);
        }
    }
    for (int32_t k = 0; k < 3; ++k) {
        st.whole_raw[k] = div_round(raw[k], valid);
        st.whole_wei[k] = div_round(wei[k] << 4, weight);
    }
    // 80 kept blocks of 100 give 800, and a stat_cv of 50 lowers the effective ratio to 400.
    st.color_ratio = div_round(static_cast<int64_t>(valid) * 1000, f.n_window);
    st.eff_color_ratio = div_round(static_cast<int64_t>(st.color_ratio) * st.stat_cv, 100);
    st.kept_blocks = valid;
    FACE_LOG(ctx, "[%d] valid_count = %d, dim = %d, ColorRatio = %d -> %d, StatCV(%d)\n", ctx->sensor, valid, f.n_window,
             st.color_ratio, st.eff_color_ratio, st.stat_cv);

    // The divisor grows only with the parts that take part, so a missing part does not darken the
    // result. Whole 600 and centre 800, each with weight 35, give 49000 / 70 = 700 when the
    // features are absent.
    int64_t acc[3] = {}, wsum = f.wh;
    for (int32_t k = 0; k < 3; ++k) acc[k] = static_cast<int64_t>(st.whole_raw[k]) * f.wh;
    const int32_t* c = st.central_raw;
    if (c[0] != 0 && c[1] != 0 && c[2] != 0) {
        for (int32_t k = 0; k < 3; ++k) acc[k] += static_cast<int64_t>(c[k]) * f.wc;
        wsum += f.wc;
    }
    const int32_t* fr = st.feature_rgb;
    if (features && f.wl != 0 && fr[0] != 0 && fr[1] != 0 && fr[2] != 0) {
        for (int32_t k = 0; k < 3; ++k) acc[k] += static_cast<int64_t>(fr[k]) * f.wl;
        wsum += f.wl;
    }
    for (int32_t k = 0; k < 3; ++k) out[k] = div_round(acc[k], wsum);
}

}  // namespace

// Prepares the state of one face and hands it to the routine for the mode. An early return leaves
// out at zero, and the side results go to ctx->stat[face], which the caller resets beforehand.
void fstat_get_stat_result(face_ast_data* ctx, const awb_face_block* blocks, int32_t per_row, int32_t face,
                           int32_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (blocks == nullptr || face < 0 || face >= FACE_MAX) return;
    face_ctx f = {};
    f.ctx = ctx;
    f.j = face;
    // Columns are limited to the row length, so a grid wider than the stored rows does not read
    // into the next row.
    f.g = {blocks, per_row, ctx->blocks_x < per_row ? ctx->blocks_x : per_row, ctx->blocks_y, ctx->param.cmn.stat_mode,
           ctx->lum_table};
    // An unknown mode runs as mode 3, which means the luminance table is applied.
    if (f.g.mode < 0 || f.g.mode > 3) f.g.mode = 3;
    if (f.g.cols <= 0 || f.g.rows <= 0) return;
    // The window, cut to the blocks the frame has.
    f.win = ctx->stat_win[face];
    rect w = {f.win.left, f.win.top, f.win.right - f.win.left + 1, f.win.bottom - f.win.top + 1};
    // An inverted window is refused before clipping; a window wholly off the grid is refused by
    // clip.
    if (f.win.right < f.win.left || f.win.bottom < f.win.top || !clip(f.g, &w)) return;
    f.win.left = w.x0;
    f.win.right = w.x0 + w.w - 1;
    f.win.top = w.y0;
    f.win.bottom = w.y0 + w.h - 1;
    // At least 1 after a successful clip, so it can serve as a divisor in all modes.
    f.n_window = w.w * w.h;
    // Has to follow the clipping, because the centre is derived from the final window.
    central_region(f);
    f.wh = ctx->whole_weight[face];
    f.wc = ctx->central_weight[face];
    f.wl = ctx->landmark_weight[face];
    switch (f.g.mode) {
        case 0:
            mode0(f, out);
            break;
        case 1:
            mode1(f, out);
            break;
        default:
            mode23(f, out);
            // Leaves in ctx the weights that were really applied. They are rescaled on each run,
            // so they must be set afresh before the same face is measured again.
            ctx->whole_weight[face] = f.wh;
            ctx->central_weight[face] = f.wc;
            ctx->landmark_weight[face] = f.wl;
            break;
    }
}
