#include "ae_face_input.h"

#include <math.h>
#include <string.h>

#include "ae_fixed_point.h"
#include "ae_hist_ring.h"
#include "ae_log.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kBoxOffset = 1001;  // box edges map onto blocks from -1001, not -1000
constexpr int32_t kLmMin = -999, kLmMax = 999;
constexpr int32_t kLmTrackMax = 3;     // raw windows the tracker keeps
constexpr double kPi = 3.14159;

// Face record words (the box takes words 0..3).
constexpr int kWord4 = 4, kId = 5, kType = 6, kMotionX = 7, kMotionY = 8, kLmBox = 9, kLmCv = 21, kRop = 22,
              kLmRip = 23, kLmRop = 24;

int32_t word(const ae_fd_face& f, int k) { return k < 4 ? f.box[k] : f.words[k - 4]; }

int32_t clamp(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v); }

int32_t iabs(int32_t v) { return v < 0 ? ae_sat_i32(-static_cast<int64_t>(v)) : v; }

bool same_sign(int64_t a, int64_t b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

int64_t shifted(int64_t v, int32_t shift) { return shift <= 0 ? v : shift >= 63 ? 0 : v >> shift; }

// A block index of a box edge: trunc((v + 1001) x n / 2000) inside 0..n-1; block 0 on a grid side
// of 0 or beyond the int32 range (a host's nonsense).
int32_t edge_block(int32_t v, uint32_t n) {
    if (n == 0 || n > static_cast<uint32_t>(INT32_MAX)) return 0;  // before the product, which would overflow
    const int64_t b = (static_cast<int64_t>(v) + kBoxOffset) * n / 2000;
    return clamp(b, 0, static_cast<int32_t>(n) - 1);
}

// The low and high block of an axis; a low edge right of the high one gives high - 1, but never
// a negative block.
void axis_blocks(int32_t lo_edge, int32_t hi_edge, uint32_t n, int32_t* lo, int32_t* hi) {
    *hi = edge_block(hi_edge, n);
    *lo = edge_block(lo_edge, n);
    if (*lo > *hi) *lo = *hi - 1 < 0 ? 0 : *hi - 1;
}

// Sizes, centres and moves in 64 bits, held to int32: the box is the host's.
int32_t diff(int32_t a, int32_t b) { return ae_sat_i32(static_cast<int64_t>(a) - b); }

void update_motion(ae_fd_motion* m, const int32_t box[4]) {
    const int32_t w = diff(box[2], box[0]);
    const int32_t h = diff(box[3], box[1]);
    memcpy(m->prev, m->cur, sizeof m->prev);
    m->cur[0] = w;
    m->cur[1] = h;
    m->cur[2] = ae_sat_i32(static_cast<int64_t>(box[0]) + w / 2);
    m->cur[3] = ae_sat_i32(static_cast<int64_t>(box[1]) + h / 2);
    for (int k = 0; k < 4; ++k) m->d[k] = iabs(diff(m->cur[k], m->prev[k]));
    m->r[0] = w == 0 ? 0 : ae_mul_div_i32(m->d[0], 1000, w);
    m->r[1] = h == 0 ? 0 : ae_mul_div_i32(m->d[1], 1000, h);
    m->r[2] = w == 0 ? 0 : ae_mul_div_i32(m->d[2], 1000, w);
    m->r[3] = h == 0 ? 0 : ae_mul_div_i32(m->d[3], 1000, h);
    m->sw = w / 2;
    m->sh = h / 2;
}

// The ROI ring and its average over the window's slots (all-zero boxes do not count).
void roi_smooth(const ae_face_input_ctx* ctx, uint32_t i, int32_t box[4]) {
    ae_face_area_state& st = *ctx->st;
    const int32_t n = ctx->tuning->roi_frm;
    const int32_t slot = ae_hist_ring_slot(n, st.frame_counter);
    if (slot < 0) {
        memset(st.roi, 0, sizeof st.roi);
        AE_LOG_IF(AE_LOG_FACE, "[check_fd_roi_smooth]Fdy smooth Frame Parameter Detection support <10 frame\n");
    } else {
        memcpy(st.roi[slot][i], box, sizeof st.roi[slot][i]);
    }
    if (ctx->tuning->fd_smooth_fdy_en == 0) return;
    int64_t sum[4] = {};
    int64_t count = 0;
    for (int32_t k = 0; k < ae_hist_ring_span(n); ++k) {
        const int32_t* b = st.roi[k][i];
        if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0) continue;
        for (int e = 0; e < 4; ++e) sum[e] += b[e];
        ++count;
    }
    for (int e = 0; e < 4; ++e) box[e] = count == 0 ? 0 : ae_sat_i32((sum[e] + count / 2) / count);
}

// The landmark window before tracking: the six landmark points, scaled along the face's axes.
void raw_landmark_window(const ae_face_input_ctx* ctx, const ae_fd_face& f, int32_t out[4]) {
    const ae_face_Param& t = *ctx->tuning;
    if (!(iabs(word(f, kLmRop)) < t.lm_rop_limit)) {
        memcpy(out, f.box, 4 * sizeof out[0]);
        return;
    }
    int32_t xmin = 10000, xmax = -10000, ymin = 10000, ymax = -10000;
    for (int b = 0; b < 3; ++b) {
        for (int p = 0; p < 2; ++p) {
            const int32_t x = word(f, kLmBox + 4 * b + 2 * p);
            const int32_t y = word(f, kLmBox + 4 * b + 2 * p + 1);
            if (x < xmin) xmin = x;
            if (x > xmax) xmax = x;
            if (y < ymin) ymin = y;
            if (y > ymax) ymax = y;
        }
    }
    // The in-plane rotation folded into its deviation from the nearest axis.
    const int32_t r = word(f, kLmRip);
    int32_t a = 0;
    bool swap = false;
    if (r >= -45 && r <= 45) {
        a = iabs(r);
    } else if (r >= 45 && r <= 135) {
        a = iabs(r - 90);
        swap = true;
    } else if (r >= 135 && r <= 180) {
        a = 180 - r;
    } else if (r >= -135 && r <= -45) {
        a = iabs(r + 90);
        swap = true;
    } else if (r >= -180 && r <= -135) {
        a = r + 180;
    }
    const double c = cos(a / 180.0 * kPi);
    const int64_t sx = swap ? t.lm_scale[1] : t.lm_scale[0];
    const int64_t sy = swap ? t.lm_scale[0] : t.lm_scale[1];
    const int32_t half_w = ae_trunc_i32(c * static_cast<double>((sx * (static_cast<int64_t>(xmax) - xmin) / 100) >> 1));
    const int32_t half_h = ae_trunc_i32(c * static_cast<double>(((static_cast<int64_t>(ymax) - ymin) * sy / 100) >> 1));
    const int64_t cx = (static_cast<int64_t>(xmin) + xmax) >> 1;
    const int64_t cy = (static_cast<int64_t>(ymin) + ymax) >> 1;
    out[0] = clamp(cx - half_w, kLmMin, INT32_MAX);
    out[1] = clamp(cy - half_h, kLmMin, INT32_MAX);
    out[2] = clamp(cx + half_w, INT32_MIN, kLmMax);
    out[3] = clamp(cy + half_h, INT32_MIN, kLmMax);
}

// A box's area, held at the int64 ends: a host's box with edges at the int32 ends has sides of
// 2^32 and an area beyond 64 bits.
int64_t box_area(const int32_t b[4]) {
    return ae_sat_mul_i64(static_cast<int64_t>(b[2]) - b[0], static_cast<int64_t>(b[3]) - b[1]);
}

// trunc(8 x p / r) for |p| <= r, r > 0, exact for every p and r up to 2^63 (8 x p would leave
// 64 bits): 8 when |p| = r, else the three bits of the quotient by long division.
int64_t eighths(int64_t p, uint64_t r) {
    uint64_t rest = p < 0 ? 0 - static_cast<uint64_t>(p) : static_cast<uint64_t>(p);
    int64_t q = 8;
    if (rest < r) {
        q = 0;
        for (int bit = 0; bit < 3; ++bit) {
            rest <<= 1;  // rest < r <= 2^63 before the shift: no bit is lost
            q <<= 1;
            if (rest >= r) {
                rest -= r;
                q |= 1;
            }
        }
    }
    return p < 0 ? -q : q;
}

// Follows the first face's landmark window over frames: the raw window averaged with the
// history windows that overlap it, predicted along the last motion, blended with the raw window.
void track_landmarks(const ae_face_input_ctx* ctx, const int32_t raw[4], int32_t tracked[4]) {
    ae_face_area_state& st = *ctx->st;
    const int32_t* p = ctx->tuning->lm_track;
    const int32_t s1 = p[0], s2 = p[1], thd = p[2], mode = p[5];
    const int32_t n = clamp(p[3], 0, kLmTrackMax);
    const int32_t blend = p[4];
    const ae_lm_track prev = st.track[1];
    ae_lm_track& cur = st.track[0];
    cur.valid = 1;

    int32_t k = 0;
    while (k < n && prev.hist[2][k] != 0) ++k;
    int64_t x = static_cast<int64_t>(raw[0]) + raw[2], y = static_cast<int64_t>(raw[1]) + raw[3];
    int64_t wd = static_cast<int64_t>(raw[2]) - raw[0], ht = static_cast<int64_t>(raw[3]) - raw[1];
    int64_t matched = 0;
    for (int32_t j = 0; j < k; ++j) {
        const int32_t hb[4] = {prev.hist[0][j], prev.hist[1][j], prev.hist[2][j], prev.hist[3][j]};
        int32_t cb[4] = {raw[0], raw[1], raw[2], raw[3]};
        if (mode > 1 && j > 0) {
            for (int e = 0; e < 4; ++e) cb[e] = prev.hist[e][j - 1];
        }
        const int64_t iw = static_cast<int64_t>(hb[2] < cb[2] ? hb[2] : cb[2]) - (hb[0] > cb[0] ? hb[0] : cb[0]);
        const int64_t ih = static_cast<int64_t>(hb[3] < cb[3] ? hb[3] : cb[3]) - (hb[1] > cb[1] ? hb[1] : cb[1]);
        // Boxes of the host's at the int32 ends give areas beyond 64 bits: held at its ends.
        const int64_t inter = iw > 0 && ih > 0 ? ae_sat_mul_i64(iw, ih) : 0;
        const int64_t uni = ae_sat_add_i64(ae_sat_add_i64(box_area(hb), box_area(cb)), -inter);
        if (ae_sat_mul_i64(thd, uni >> 3) < (uni >= 8 ? ae_sat_mul_i64(2, inter) : 0)) {
            x += static_cast<int64_t>(hb[0]) + hb[2];
            y += static_cast<int64_t>(hb[1]) + hb[3];
            wd += static_cast<int64_t>(hb[2]) - hb[0];
            ht += static_cast<int64_t>(hb[3]) - hb[1];
            ++matched;
        } else if (mode > 1) {
            break;
        }
    }
    x /= matched + 1;
    y /= matched + 1;
    wd /= matched + 1;
    ht /= matched + 1;

    const int64_t px = static_cast<int64_t>(prev.box[0]) + prev.box[2], py = static_cast<int64_t>(prev.box[1]) + prev.box[3];
    const int64_t pw = static_cast<int64_t>(prev.box[2]) - prev.box[0], ph = static_cast<int64_t>(prev.box[3]) - prev.box[1];
    if (mode < 3) {
        const int64_t dx0 = prev.change[0], dy0 = prev.change[1], dw0 = prev.change[2], dh0 = prev.change[3];
        const int64_t jump = s1 == 0 ? 0 : shifted(pw, s1 - 1);
        int64_t dx = x - px, dy = y - py;
        if (!same_sign(dx, dx0)) dx = 0;
        if (!same_sign(dy, dy0)) dy = 0;
        int64_t tx = 0, ty = 0;
        if ((x > px ? x - px : px - x) <= jump) {
            x = px;
            tx = dx;
        }
        if ((y > py ? y - py : py - y) <= jump) {
            y = py;
            ty = dy;
        }
        // The last move's direction in eighths: its squares reach 2^62 each, their sum 2^63.
        const uint64_t r = static_cast<uint64_t>(dx0 * dx0) + static_cast<uint64_t>(dy0 * dy0);
        const int64_t pxx = r > 0 ? eighths(dx0 * dx0, r) : 0;
        const int64_t pxy = r > 0 ? eighths(dx0 * dy0, r) : 0;
        const int64_t pyy = r > 0 ? eighths(dy0 * dy0, r) : 0;
        x += (pxx * tx + pxy * ty) >> 3;
        y += (pxy * tx + pyy * ty) >> 3;
        if (!same_sign(wd - pw, dw0) && (wd > pw ? wd - pw : pw - wd) <= shifted(pw, s2)) wd = pw;
        if (!same_sign(ht - ph, dh0) && (ht > ph ? ht - ph : ph - ht) <= shifted(ph, s2)) ht = ph;
    }
    if (blend <= 8) {
        const int64_t b = blend < 0 ? 0 : blend;
        tracked[0] = ae_sat_i32(((16 - 2 * b) * raw[0] + b * (x - wd)) >> 4);
        tracked[2] = ae_sat_i32(((16 - 2 * b) * raw[2] + b * (x + wd)) >> 4);
        tracked[1] = ae_sat_i32(((16 - 2 * b) * raw[1] + b * (y - ht)) >> 4);
        tracked[3] = ae_sat_i32(((16 - 2 * b) * raw[3] + b * (y + ht)) >> 4);
    } else {
        tracked[0] = ae_sat_i32((x - wd) >> 1);
        tracked[2] = ae_sat_i32((x + wd) >> 1);
        tracked[1] = ae_sat_i32((y - ht) >> 1);
        tracked[3] = ae_sat_i32((y + ht) >> 1);
    }
    memcpy(cur.box, tracked, sizeof cur.box);
    cur.change[0] = ae_sat_i32(static_cast<int64_t>(tracked[0]) + tracked[2] - px);
    cur.change[1] = ae_sat_i32(static_cast<int64_t>(tracked[1]) + tracked[3] - py);
    cur.change[2] = ae_sat_i32(static_cast<int64_t>(tracked[2]) - tracked[0] - pw);
    cur.change[3] = ae_sat_i32(static_cast<int64_t>(tracked[3]) - tracked[1] - ph);
    for (int e = 0; e < 4; ++e) {
        cur.hist[e][0] = raw[e];
        for (int32_t j = 1; j < kLmTrackMax; ++j) cur.hist[e][j] = j < n ? prev.hist[e][j - 1] : 0;
    }
}

// A landmark block, limited to the grid's last block (reading column W or row H would pass the
// grid); a value outside is logged whatever the mask.
int32_t landmark_block(int32_t v, uint32_t n, const char* line) {
    const int64_t b = (static_cast<int64_t>(v) + 1000) * n / 2000;
    const int32_t max = static_cast<int32_t>(n) - 1 < 0 ? 0 : static_cast<int32_t>(n) - 1;
    if (b < 0 || b > max) {
        AE_LOG(line, ae_sat_i32(b), 0, max);
        return b < 0 ? 0 : max;
    }
    return static_cast<int32_t>(b);
}

// A landmark point on a grid of n blocks: (v + 1000) x n / 2000, v + 1000 formed in 64 bits (the
// host's point may lie at the int32 end), held to int32.
int32_t landmark_point(int32_t v, uint32_t n) {
    return ae_sat_i32((static_cast<int64_t>(v) + 1000) * static_cast<int32_t>(n) / 2000);
}

// The log texts hold one %d for the value and the two limits.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
void process_fd_lm(const ae_face_input_ctx* ctx, const ae_fd_face& f, int32_t* entry, bool log_boxes) {
    ae_face_area_state& st = *ctx->st;
    for (int b = 0; b < 3; ++b) {
        const int32_t x1 = word(f, kLmBox + 4 * b), y1 = word(f, kLmBox + 4 * b + 1);
        const int32_t x2 = word(f, kLmBox + 4 * b + 2), y2 = word(f, kLmBox + 4 * b + 3);
        if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0) continue;
        if (log_boxes) {
            AE_LOG_IF(AE_LOG_FACE, "[set_fd_area_v7_0] landmark xlow:%d xhi:%d ylow:%d yhi:%d\n", x1, y1, x2, y2);
        }
        entry[AE_FE_LM + b] = landmark_point(x1, ctx->grid_w);
        entry[AE_FE_LM + 3 + b] = landmark_point(x2, ctx->grid_w);
        entry[AE_FE_LM + 6 + b] = landmark_point(y1, ctx->grid_h);
        entry[AE_FE_LM + 9 + b] = landmark_point(y2, ctx->grid_h);
    }
    raw_landmark_window(ctx, f, st.lm_raw);
    track_landmarks(ctx, st.lm_raw, st.lm_tracked);
    const int32_t* w = st.lm_tracked;
    entry[AE_FE_LM_AREA] = ae_sat_i32(box_area(w));
    entry[AE_FE_LM_WIN] = landmark_block(w[0], ctx->grid_w, "[process_fd_lm] ERROR, landmark_xlow:%d, min:%d, max:%d\n");
    entry[AE_FE_LM_WIN + 1] =
        landmark_block(w[2], ctx->grid_w, "[process_fd_lm] ERROR, landmark_xhigh:%d, min:%d, max:%d\n");
    entry[AE_FE_LM_WIN + 2] = landmark_block(w[1], ctx->grid_h, "[process_fd_lm] ERROR, landmark_ylow:%d, min:%d, max:%d\n");
    entry[AE_FE_LM_WIN + 3] =
        landmark_block(w[3], ctx->grid_h, "[process_fd_lm] ERROR, landmark_yhigh:%d, min:%d, max:%d\n");
    st.track[1] = st.track[0];
}
#pragma GCC diagnostic pop

void face_small_ext(const ae_face_input_ctx* ctx, int32_t* e) {
    const ae_face_Param& t = *ctx->tuning;
    const int32_t wx = iabs(e[AE_FE_X_HI] - e[AE_FE_X_LO]);
    const int32_t wy = iabs(e[AE_FE_Y_HI] - e[AE_FE_Y_LO]);
    AE_LOG_IF(AE_LOG_FACE, "[%s] FDX_thd:%d, FDY_thd:%d\n", ctx->head, t.small_ext_thd[0], t.small_ext_thd[1]);
    if (!(wx <= t.small_ext_thd[0] && wy <= t.small_ext_thd[1])) return;
    const int32_t hx = (t.small_ext_thd[0] - wx) >> 1;
    const int32_t hy = (t.small_ext_thd[1] - wy) >> 1;
    // The sums in 64 bits: an edge may lie near the int32 end on a host's huge grid.
    if (e[AE_FE_X_LO] - hx >= 0 && static_cast<int64_t>(e[AE_FE_X_HI]) + hx < static_cast<int32_t>(ctx->grid_w) &&
        e[AE_FE_Y_LO] - hy >= 0 && static_cast<int64_t>(e[AE_FE_Y_HI]) + hy < static_cast<int32_t>(ctx->grid_h)) {
        memcpy(e + AE_FE_EXT_KEPT, e + AE_FE_X_LO, 4 * sizeof e[0]);
        e[AE_FE_X_LO] -= hx;
        e[AE_FE_X_HI] += hx;
        e[AE_FE_Y_LO] -= hy;
        e[AE_FE_Y_HI] += hy;
        AE_LOG_IF(AE_LOG_FACE, "[face_small_ext] BefXLow:%d, BefXHi:%d, BefYLow:%d, BefYHi:%d\n", e[AE_FE_EXT_KEPT],
                  e[AE_FE_EXT_KEPT + 1], e[AE_FE_EXT_KEPT + 2], e[AE_FE_EXT_KEPT + 3]);
    } else {
        memset(e + AE_FE_EXT_KEPT, 0, 4 * sizeof e[0]);
    }
}

}  // namespace

int32_t set_fd_area(const ae_face_input_ctx* ctx, ae_fd_face* faces, uint32_t count_word, int32_t bound_ratio,
                    int32_t domain) {
    ae_face_area_state& st = *ctx->st;
    const ae_face_Param& t = *ctx->tuning;
    const uint32_t cap = ctx->policy->max_faces > AE_FACE_MAX ? AE_FACE_MAX : ctx->policy->max_faces;
    uint32_t count = count_word > cap ? cap : count_word;
    if (t.bound_en) {
        AE_LOG_IF(AE_LOG_FACE, "[set_fd_area]fd_ori_num:%d, en:%d, bound_ra:%d, thd:%d \n", count, t.bound_en, bound_ratio,
                  t.bound_thd);
        if (static_cast<uint32_t>(bound_ratio) <= static_cast<uint32_t>(t.bound_thd)) {
            count = 0;
            AE_LOG_IF(AE_LOG_FACE, "[set_fd_area] over boundary face num set 0 to disable FDAE\n");
        }
    }
    if (domain == AE_FD_DOMAIN_TG) {
        for (uint32_t i = 0; i < count; ++i) {
            int32_t* b = faces[i].box;
            const ae_area_rect in = {b[0], b[2], b[1], b[3]};
            ae_area_rect out = in;
            area_domain_tg_to_ics(&out, &in, &ctx->tg);
            b[0] = out.x_start;
            b[2] = out.x_end;
            b[1] = out.y_start;
            b[3] = out.y_end;
        }
    }
    const bool smoothing = t.fd_tmp_smooth == 1 && ctx->one_touch == 0;
    for (uint32_t i = 0; i < count; ++i) {
        ae_fd_face& f = faces[i];
        int32_t* e = st.entry[i];
        memset(e, 0, sizeof st.entry[i]);
        int32_t* box = f.box;
        if (!(box[0] == 0 && box[1] == 0 && box[2] == 0 && box[3] == 0)) {
            memcpy(st.recv[i], box, sizeof st.recv[i]);
            memcpy(st.prev[i], st.cur[i], sizeof st.prev[i]);
            memcpy(st.cur[i], box, sizeof st.cur[i]);
            update_motion(&st.motion, box);
            if (smoothing) roi_smooth(ctx, i, box);
            memcpy(st.smooth[0][i], box, sizeof st.smooth[0][i]);
            memcpy(st.smooth[1][i], box, sizeof st.smooth[1][i]);
            axis_blocks(box[0], box[2], ctx->grid_w, &e[AE_FE_X_LO], &e[AE_FE_X_HI]);
            axis_blocks(box[1], box[3], ctx->grid_h, &e[AE_FE_Y_LO], &e[AE_FE_Y_HI]);
            e[AE_FE_WORD4] = word(f, kWord4);
        }
        e[AE_FE_ID] = word(f, kId);
        e[AE_FE_TYPE] = word(f, kType);
        e[AE_FE_ROP] = word(f, kRop);
        e[AE_FE_MOTION_X] = ae_mul_div_i32(static_cast<int32_t>(ctx->grid_w), word(f, kMotionX), 2000);
        e[AE_FE_MOTION_Y] = ae_mul_div_i32(static_cast<int32_t>(ctx->grid_h), word(f, kMotionY), 2000);
        e[AE_FE_LM_CV] = word(f, kLmCv);
        e[AE_FE_LM_RIP] = word(f, kLmRip);
        e[AE_FE_LM_ROP] = word(f, kLmRop);
        st.area[i] =
            static_cast<uint64_t>(iabs(diff(box[2], box[0])) + 1LL) * static_cast<uint64_t>(iabs(diff(box[3], box[1])) + 1LL);
        if (i == 0 && t.lm_en == 1) process_fd_lm(ctx, f, e, ctx->policy != &ae_policy_v6_s);
        if (i == 0 && t.small_ext_en == 1) face_small_ext(ctx, e);
    }
    for (uint32_t i = count; i < cap; ++i) memset(st.entry[i], 0, sizeof st.entry[i]);
    st.count = count;
    return 1;
}
