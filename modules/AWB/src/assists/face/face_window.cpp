// Face windows: the FD boxes mapped onto the statistic grid and the statistic windows scaled about
// each face's centre.
#include <climits>
#include <cstring>

#include "assists/face/face_internal.h"
#include "toolbox/awb_toolbox.h"

namespace {

constexpr int32_t kDomain = 2000;  // the face domain -1000..1000, shifted to 0..2000
constexpr int32_t kMaxWeight = 1000;

bool outside_domain(int32_t a, int32_t b) { return (a < -999 && b < -999) || (a > 999 && b > 999); }

// A face-domain coordinate shifted into 0..2000 (the host's value may be anything).
int32_t shifted(int32_t v) { return v < -1000 ? 0 : (v > 1000 ? kDomain : v + 1000); }

// A shifted face-domain coordinate (0..2000) on a grid of n blocks, rounded: n is the host's
// grid word, so the product is formed in 64 bits.
int32_t domain_to_grid(int32_t shifted_v, int32_t n) {
    const int64_t v = awb_div_round_long(static_cast<int64_t>(shifted_v) * n, kDomain);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// A landmark coordinate to its block; landmarks the detector puts off the face domain land on the
// grid's edge blocks.
int32_t to_block(int32_t v, int32_t n) {
    return awb_clamp(domain_to_grid(shifted(v), n), 0, n - 1);
}

// A landmark rectangle {left, top, right, bottom} to block {left, right, top, bottom}.
void map_landmark(const face_ast_data* ctx, int32_t face, int32_t index, const int32_t in[4], int32_t out[4]) {
    if (in[0] == 0 && in[1] == 0 && in[2] == 0 && in[3] == 0) return;
    const int32_t w = ctx->blocks_x, h = ctx->blocks_y;
    out[0] = to_block(in[0], w);
    out[1] = to_block(in[2], w);
    out[2] = to_block(in[1], h);
    out[3] = to_block(in[3], h);
    FACE_LOG(ctx,
             "[%d][FaceAWB] Idx:%d LandMarkIdx:%d Left:%d Right:%d Low:%d Hi:%d MgrLeft:%d MgrRight:%d MgrTop:%d "
             "MgrBottom:%d\n",
             ctx->sensor, face, index, out[0], out[1], out[2], out[3], in[0], in[2], in[1], in[3]);
}

void clear_windows(face_ast_data* ctx) {
    std::memset(ctx->win, 0, sizeof(ctx->win));
    std::memset(ctx->stat_win, 0, sizeof(ctx->stat_win));
    std::memset(ctx->face_size, 0, sizeof(ctx->face_size));
    ctx->total_size = 0;
    ctx->face_count = 0;
}

// Scales [lo, hi] about its centre by ratio/100, keeping it inside 0..n - 1. The span lies on the
// host's grid, which may be any width: the scaled length is formed in 64 bits.
void scale_span(int32_t* lo, int32_t* hi, int32_t ratio, int32_t n) {
    const int64_t len = static_cast<int64_t>(*hi) - *lo;
    if (ratio <= 100) {
        const int64_t d = (len - len * ratio / 100) / 2;
        *lo = static_cast<int32_t>(*lo + d);
        *hi = static_cast<int32_t>(*hi - d);
    } else {
        const int64_t d = (len * ratio / 100 - len + 1) / 2;
        *lo = *lo - d > 0 ? static_cast<int32_t>(*lo - d) : 0;
        *hi = *hi + d < n ? static_cast<int32_t>(*hi + d) : n;
    }
    // An inclusive bound of n would be one block past the grid.
    *lo = awb_clamp(*lo, 0, n - 1);
    *hi = awb_clamp(*hi, 0, n - 1);
}

// The face's detection record (box, landmarks, race) goes with its windows: the later steps read
// a face's landmarks and race by its window index.
void remove_face(face_ast_data* ctx, int32_t i) {
    const int32_t n = ctx->face_count;
    ctx->total_size = ctx->total_size - ctx->face_size[i] > 0 ? ctx->total_size - ctx->face_size[i] : 0;
    for (int32_t k = i; k + 1 < n; ++k) {
        ctx->win[k] = ctx->win[k + 1];
        ctx->stat_win[k] = ctx->stat_win[k + 1];
        ctx->face_size[k] = ctx->face_size[k + 1];
    }
    ctx->win[n - 1] = face_window{};
    ctx->stat_win[n - 1] = face_window{};
    ctx->face_size[n - 1] = 0;
    ctx->face_count = n - 1;
    face_fd_info& fd = ctx->fd;
    const int32_t records = awb_clamp(fd.count, 0, FACE_MAX);
    if (i >= records) return;
    for (int32_t k = i; k + 1 < records; ++k) {
        fd.face[k] = fd.face[k + 1];
        fd.race[k] = fd.race[k + 1];
        std::memcpy(fd.race_confidence[k], fd.race_confidence[k + 1], sizeof(fd.race_confidence[k]));
    }
    fd.face[records - 1] = face_fd_face{};
    fd.race[records - 1] = -1;
    std::memset(fd.race_confidence[records - 1], 0, sizeof(fd.race_confidence[records - 1]));
    fd.count = records - 1;
}

}  // namespace

void face_setup_windows(face_ast_data* ctx) {
    clear_windows(ctx);
    std::memset(ctx->fd_extra, 0, sizeof(ctx->fd_extra));
    ctx->assist_face_flag = 0;
    const int32_t w = ctx->blocks_x, h = ctx->blocks_y;
    ctx->face_count = awb_clamp(ctx->fd.count, 0, FACE_MAX);
    for (int32_t i = 0; i < ctx->face_count; ++i) {
        const face_fd_face& f = ctx->fd.face[i];
        const int32_t l = f.box[0], t = f.box[1], r = f.box[2], b = f.box[3];
        face_window& win = ctx->win[i];
        if (outside_domain(l, r) || outside_domain(t, b) || w <= 0 || h <= 0) {
            FACE_LOG(ctx, "[%d][FaceAWB] Face area check error!!! Idx:%d OrigMgr(L,R,T,B) = (%d, %d, %d, %d)\n",
                     ctx->sensor, i, l, r, t, b);
            continue;
        }
        const int32_t x0 = shifted(l), x1 = shifted(r);
        const int32_t y0 = shifted(t), y1 = shifted(b);
        const int32_t bl = awb_clamp(domain_to_grid(x0, w), 0, w - 1);
        const int32_t br = awb_clamp(domain_to_grid(x1, w), 0, w);
        int32_t bt = 0, bb = 0;
        bool ok = bl < br;
        if (ok) {
            bt = awb_clamp(domain_to_grid(y0, h), 0, h - 1);
            bb = awb_clamp(domain_to_grid(y1, h), 0, h);
            ok = bt < bb;
        }
        if (!ok) {
            FACE_LOG(ctx,
                     "[%d][FaceAWB] WinBlk convert error, Idx:%d LRTB, OrgMgr(%d,%d,%d,%d), NewMgr(%d,%d,%d,%d), "
                     "StatCoord(%d,%d,%d,%d)\n",
                     ctx->sensor, i, l, r, t, b, x0, x1, y0, y1, bl, br, bt, bb);
            continue;
        }
        win.left = bl;
        win.right = br - 1;
        win.top = bt;
        win.bottom = bb - 1;
        win.word4 = f.word4;
        FACE_LOG(ctx,
                 "[%d][FaceAWB] Idx:%d Left:%d Right:%d Low:%d Hi:%d Size:%d, NewMgr(L,R,T,B) = (%d, %d, %d, %d), "
                 "OrigMgr(L,R,T,B) = (%d, %d, %d, %d)\n",
                 ctx->sensor, i, win.left, win.right, win.top, win.bottom, (x1 - x0 + 1) * (y1 - y0 + 1), x0, x1, y0,
                 y1, l, r, t, b);
        ctx->face_size[i] = ((x1 > x0 ? x1 - x0 : x0 - x1) + 1) * ((y1 > y0 ? y1 - y0 : y0 - y1) + 1);
        ctx->total_size += ctx->face_size[i];
        map_landmark(ctx, i, 0, f.left_eye, win.left_eye);
        map_landmark(ctx, i, 1, f.right_eye, win.right_eye);
        map_landmark(ctx, i, 2, f.mouth, win.mouth);
        win.nose[0] = to_block(f.nose[0], w);
        win.nose[1] = to_block(f.nose[1], h);
        FACE_LOG(ctx, "[%d][FaceAWB] Idx:%d LandMarkIdx:%d Left:%d Low:%d MgrLeft:%d MgrTop:%d \n", ctx->sensor, i, 3,
                 win.nose[0], win.nose[1], f.nose[0], f.nose[1]);
        std::memcpy(win.values, f.values, sizeof(win.values));
        win.confidence = f.confidence;
        win.pair[0] = f.pair[1];
        win.pair[1] = f.pair[0];
        if (f.type == 2) ctx->assist_face_flag = 1;
    }
}

int32_t face_setup_stat_windows(face_ast_data* ctx) {
    if (ctx->face_count > FACE_MAX) {
        ctx->fd = face_fd_info{};
        clear_windows(ctx);
        FACE_LOG(ctx, "[%d][FaceAWB] Mgr Face Number is over than maximum!\n", ctx->sensor);
        return FACE_E_ARGUMENT;
    }
    ctx->result.child_blocks = 0;
    const face_cmn_config& cmn = ctx->param.cmn;
    const int32_t v = cmn.window_ratio;
    ctx->window_ratio = v >= 51 && v <= 400 ? v : (v >= 1 && v <= 50 ? 50 : 100);
    ctx->landmark_flag = cmn.landmark_weight != 0 ? 1 : 0;
    // Weights are relative; bounding them keeps their sums and products in 32 bits.
    const int32_t central = awb_clamp(cmn.central_weight, 0, kMaxWeight);
    const int32_t landmark = awb_clamp(cmn.landmark_weight, 0, kMaxWeight);
    for (int32_t i = 0; i < FACE_MAX; ++i) {
        ctx->whole_weight[i] = 100;
        ctx->central_weight[i] = central * 100;
        ctx->landmark_weight[i] = landmark * 100;
    }
    for (int32_t i = 0; i < ctx->face_count;) {
        const face_window& win = ctx->win[i];
        if (win.right <= win.left || win.bottom <= win.top) {
            // The faces before it stay: removing the last face ends the walk.
            remove_face(ctx, i);
            continue;
        }
        face_window& s = ctx->stat_win[i];
        s = win;
        scale_span(&s.left, &s.right, ctx->window_ratio, ctx->blocks_x);
        scale_span(&s.top, &s.bottom, ctx->window_ratio, ctx->blocks_y);
        FACE_LOG(ctx, "[%d][FaceAWB] Idx:%d FaceWin L:%d R:%d Low:%d Hi:%d FaceWinScale L:%d R:%d Low:%d Hi:%d\n",
                 ctx->sensor, i, win.left, win.right, win.top, win.bottom, s.left, s.right, s.top, s.bottom);
        if (ctx->landmark_flag == 1 && win.confidence >= 1) {
            FACE_LOG(ctx,
                     "[%d][FaceAWB] Idx:%d LeftEye L:%d R:%d Low:%d Hi:%d RightEye L:%d R:%d Low:%d Hi:%d Mouth L:%d "
                     "R:%d Low:%d Hi:%d\n",
                     ctx->sensor, i, win.left_eye[0], win.left_eye[1], win.left_eye[2], win.left_eye[3],
                     win.right_eye[0], win.right_eye[1], win.right_eye[2], win.right_eye[3], win.mouth[0], win.mouth[1],
                     win.mouth[2], win.mouth[3]);
        } else {
            std::memset(s.left_eye, 0, sizeof(s.left_eye));
            std::memset(s.right_eye, 0, sizeof(s.right_eye));
            std::memset(s.mouth, 0, sizeof(s.mouth));
        }
        ++i;
    }
    // Face preference works on the frames whose windows hold faces.
    ctx->pref_active = ctx->face_count > 0 ? 1 : 0;
    return 0;
}
