// The PD windows the host's PD library is asked to evaluate: the centre ROI's grid with its corner,
// spot and depth-map windows, the touch area's AP and AP2 windows and the tracked object's window.
#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

constexpr int32_t kCapacity = AF_PD_WINDOW_MAX;

enum : int32_t { kKindAp = 1, kKindOt = 2, kKindSpot = 6, kKindAp2 = 7, kKindMdOt = 8, kKindMd3x3 = 11 };

const af_hb_View& hbOf(const af_Hybrid_Data* data) {
    static const af_hb_View kNone = {};
    return data->param.hb ? *data->param.hb : kNone;
}

int32_t mdBit(const af_hb_View& hb, int32_t bit) { return (hb.depth_map_bits >> bit) & 1; }

// One cell's start and size along an axis of the ROI [origin, origin + span): widened by 2 k when k
// is positive and, when its start less k stays inside the ROI, moved back by k (by 2 k when its end
// would then pass the ROI's end).
void extend(int64_t origin, int64_t span, int64_t start, int64_t size, int64_t k, int64_t* s_out, int64_t* z_out) {
    if (k > 0) {
        size += 2 * k;
        if (start - k >= origin) start -= start - k + size > origin + span ? 2 * k : k;
    }
    *s_out = start;
    *z_out = size;
}

// The cols x rows grid of cells of cw x ch over the ROI, extended by kx and ky.
void addGrid(const af_PdWindow& roi, int32_t kind, int64_t cols, int64_t rows, int64_t cw, int64_t ch, int64_t kx,
             int64_t ky, int32_t md_flag, af_PdBlockAnswer* out) {
    for (int64_t i = 0; i < rows; ++i) {
        for (int64_t j = 0; j < cols; ++j) {
            int64_t x, w, y, h;
            extend(roi.x, roi.width, roi.x + j * cw, cw, kx, &x, &w);
            extend(roi.y, roi.height, roi.y + i * ch, ch, ky, &y, &h);
            const af_PdWindow cell = {kind, af_SatI32(x), af_SatI32(y), af_SatI32(w), af_SatI32(h), 0};
            Hybrid_AppendPdWindow(out, kCapacity, cell, md_flag, "");
        }
    }
}

}  // namespace

void getPdBlocks_Hybrid(af_Hybrid_Data* data, int32_t no_extras, int32_t image_w, int32_t image_h,
                        const af_PdWindow* window, af_PdBlockAnswer* out) {
    if (!data || !window || !out) return;
    af_HybridParam& p = data->param;
    const af_hb_View& hb = hbOf(data);
    const af_PdWindow roi = *window;
    const int64_t W = image_w, H = image_h;
    const int64_t t = static_cast<int64_t>(hb.caf_win_pct[0]) * W / 100;
    // A ROI clearly smaller than the tracking window is taken whole, without corners.
    const bool single = roi.width < t - t / 8;
    int64_t cols = 1, rows = 1;
    if (single) {
        data->fv_grid[0] = data->fv_grid[1] = 1;
    } else {
        // The tuning allows a grid of 0 columns or rows; such a grid counts as one.
        cols = hb.sub_win_cols < 1 ? 1 : hb.sub_win_cols;
        rows = hb.sub_win_rows < 1 ? 1 : hb.sub_win_rows;
        data->fv_grid[0] = hb.fv_sub_win_cols;
        data->fv_grid[1] = hb.fv_sub_win_rows;
    }
    p.centre_grid[0] = static_cast<int32_t>(cols);
    p.centre_grid[1] = static_cast<int32_t>(rows);
    const int64_t cw = (roi.width + cols / 2) / cols, ch = (roi.height + rows / 2) / rows;
    const int64_t aw = (static_cast<int64_t>(roi.width) + 1) / 3, ah = (static_cast<int64_t>(roi.height) + 1) / 3;
    const int64_t ex = hb.sub_win_ext_x_pct, ey = hb.sub_win_ext_y_pct;
    int64_t kx = ex >= 1 ? (ex - 100) * cw / 200 : 0, bx = ex >= 1 ? (ex - 100) * aw / 200 : 0;
    int64_t ky = ey >= 1 ? (ey - 100) * ch / 200 : 0, by = ey >= 1 ? (ey - 100) * ah / 200 : 0;
    if (cols == 1 && rows == 1) kx = ky = 0;
    AF_LOG("[AF_IF][getPdBlocks] Cen: subW PD(%d,%d) num %dx%d mulExt pd %dx%d. ", af_SatI32(cw), af_SatI32(ch),
           static_cast<int32_t>(cols), static_cast<int32_t>(rows), af_SatI32(kx), af_SatI32(ky));
    AF_LOG("PD result (sn,x,y,w,h,type,md)");
    addGrid(roi, roi.type, cols, rows, cw, ch, kx, ky, p.md_single_enable, out);
    if (hb.corner_roi_type > 0 && !single && !no_extras) {
        Hybrid_AddCornerWindows(hb.corner_roi_type, af_SatI32(hb.corner_roi_w_pct * W / 100),
                                af_SatI32(hb.corner_roi_h_pct * H / 100), af_SatI32(hb.corner_offset_pct * W / 100),
                                af_SatI32(hb.corner_offset_pct * H / 100), image_w, image_h, mdBit(hb, 5), kCapacity, out);
    }
    if (hb.spot_pd > 0) {
        const bool zoom = data->frame_in.spot_forced == 1;
        const int64_t sw = (zoom ? hb.zoom_spot_w_pct : hb.spot_roi_w_pct) * W / 100;
        const int64_t sh = (zoom ? hb.zoom_spot_h_pct : hb.spot_roi_h_pct) * H / 100;
        const af_PdWindow spot = {kKindSpot, af_SatI32((W - sw) / 2), af_SatI32((H - sh) / 2), af_SatI32(sw), af_SatI32(sh), 0};
        Hybrid_AppendPdWindow(out, kCapacity, spot, mdBit(hb, 6), "(SPOT)");
    }
    if (p.md_sub_enable) {
        af_PdWindow whole = roi;
        whole.type = kKindMdOt;
        whole.word = 0;
        Hybrid_AppendPdWindow(out, kCapacity, whole, mdBit(hb, 8), "(MDOT)");
    }
    if (p.md_single_enable && p.md3x3) {
        AF_LOG("(MD3x3)");
        addGrid(roi, kKindMd3x3, 3, 3, aw, ah, bx, by, 0, out);
        AF_LOG("\n");
    }
    AF_LOG("MDEnBit:%d ", hb.depth_map_bits);
}

void getPdBlocks_HybridAP(af_Hybrid_Data* data, const uint8_t[124], int32_t image_w, int32_t image_h,
                          const af_PdWindow* window, af_PdBlockAnswer* out) {
    if (!data || !window || !out) return;
    const af_hb_View& hb = hbOf(data);
    af_PdWindow ap = *window;
    ap.type = kKindAp;
    data->ap_window[0] = ap.x;
    data->ap_window[1] = ap.y;
    data->ap_window[2] = ap.width;
    data->ap_window[3] = ap.height;
    data->ap_window[4] = ap.word;
    Hybrid_AppendPdWindow(out, kCapacity, ap, mdBit(hb, 1), "(AP)");
    if (hb.second_ap_roi_pct > 0) {
        af_PdWindow ap2;
        Hybrid_ScaleWindow(data->param.ap2_w_pct, data->param.ap2_h_pct, &ap, image_w, image_h, &ap2);
        ap2.type = kKindAp2;
        Hybrid_AppendPdWindow(out, kCapacity, ap2, mdBit(hb, 7), "(AP2)");
    }
    AF_LOG("\n");
}

void getPdBlocks_HybridOT(af_Hybrid_Data* data, const af_PdWindow* window, af_PdBlockAnswer* out) {
    if (!data || !window || !out) return;
    af_PdWindow ot = *window;
    ot.type = kKindOt;
    Hybrid_AppendPdWindow(out, kCapacity, ot, mdBit(hbOf(data), 2), "(OT)");
}
