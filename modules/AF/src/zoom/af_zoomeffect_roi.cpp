// The ZoomEffect module's windows: each getter advances the compensated lens position for its
// kind of step, and the window set at the previous position is moved radially about the image
// centre in proportion to the lens travel since then (focus breathing).
#include <stdint.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_zoomeffect.h"
#include "af_zoomeffect_parts.h"

namespace {

// One axis of the rescale: the window's start p of size s on an image of size full, with the
// new size x 100 `grown`, kept even and within the margin. Products and sums of host geometry,
// tuning and positions saturate at the 64-bit range: the compensation never wraps, and stays
// exact wherever the values are sane.
int32_t rescale_axis(int32_t p, int32_t s, int32_t full, int64_t grown, int32_t margin) {
    if (full == s) return 0;
    const int64_t t = af_DivOr1(af_SatMulI64(grown, int64_t{p} + s / 2 - full / 2), s);
    const int64_t p1 = af_SatAddI64(full / 2, af_DivOr1(af_SatAddI64(af_SatAddI64(t, -(grown / 2)), 50), 100));
    const int64_t p2 = 2 * af_DivOr1(af_SatAddI64(p1, 1), 2);
    int64_t out = p2;
    const int64_t limit = int64_t{full} - s - 1 - margin;
    if (out > limit) out = limit;
    if (p2 < margin) out = margin;
    return af_SatI32(out);
}

}  // namespace

int32_t ZoomEffect_StepToward(int32_t a, int32_t b, int32_t c) {
    const int64_t d = int64_t{b} - a;
    if (af_AbsI64(d) <= c) return b;
    return af_SatI32(d > 0 ? int64_t{a} + c : int64_t{a} - c);
}

void ZoomEffect_RescaleRoi(const af_ZoomEffect_Data* data, int32_t out[5]) {
    if (!data || !out) return;
    const int32_t* prev = data->prev_roi;
    for (int32_t i = 0; i < 5; ++i) out[i] = prev[i];
    const int32_t x = prev[0], y = prev[1], w = prev[2], h = prev[3];
    // An empty previous window (either side, since the height divides too) or table stays put.
    if (w < 1 || h < 1) {
        AF_LOG("LZEff abnormal in previous ROI %d %d %d %d\n", x, y, w, h);
        return;
    }
    const uint32_t n = data->table_span;
    if (n < 1) {
        AF_LOG("LZEff abnormal in table %d\n", static_cast<int32_t>(n));
        return;
    }
    const int32_t img_w = data->image_w, img_h = data->image_h;
    const int32_t margin = data->ze ? data->ze->margin : 0;
    const int32_t s = data->ze ? data->ze->scale_ratio : 0;
    int64_t delta = 0;
    if (img_w >= 1) {
        const int64_t moved = int64_t{data->zec_pos} - data->prev_pos;
        const int64_t k = af_SatMulI64(s, img_w) / 10000;
        delta = af_SatMulI64(af_SatMulI64(af_SatMulI64(w, moved), k), 100) / img_w / static_cast<int64_t>(n);
    }
    const int64_t grown_w = af_SatAddI64(int64_t{w} * 100, delta);
    const int64_t grown_h = af_DivOr1(af_SatMulI64(grown_w, h), w);
    out[0] = rescale_axis(x, w, img_w, grown_w, margin);
    out[1] = rescale_axis(y, h, img_h, grown_h, margin);
    AF_LOG("LZEff Success previous roi(%d %d %d %d)  ", x, y, w, h);
    AF_LOG("current roi(%d %d %d %d)  ", out[0], out[1], out[2], out[3]);
    AF_LOG("Previous pos (%d)  Current pos (%d) \n", data->prev_pos, data->zec_pos);
}

void ze_window(af_ZoomEffect_Data* data, int64_t pos, af_Rect* window) {
    if (pos > data->pos_max) pos = data->pos_max;
    if (pos < data->pos_min) pos = data->pos_min;
    data->zec_pos = static_cast<int32_t>(pos);
    int32_t roi[5];
    ZoomEffect_RescaleRoi(data, roi);
    *window = af_Rect{roi[0], roi[1], roi[2], roi[3]};
}

void ZoomEffect_SetTarget(af_ZoomEffect_Data* data, int32_t target) {
    if (data) data->target = target;
}

void ZoomEffect_GetSearchPos(af_ZoomEffect_Data* data, int32_t position, int32_t reference, af_Rect* window) {
    if (!data || !window) return;
    int64_t pos = position;
    if (data->target < reference) pos = int64_t{data->zec_pos} + data->prep_step;
    else if (data->target > reference) pos = int64_t{data->zec_pos} - data->prep_step;
    ze_window(data, pos, window);
}

void ZoomEffect_SetStepInputs(af_ZoomEffect_Data* data, const af_ZoomEffect_StepIn* in) {
    if (!data || !in) return;
    data->step_cur = in->step_cur;
    data->step_mode = static_cast<uint8_t>(in->step_mode & 1);
    data->step_size = in->step_size;
    data->zec_step = in->zec_step;
    data->fine_base = in->fine_base;
    data->fine_ref = in->fine_ref;
    data->target = in->target;
}

void ZoomEffect_GetStepPos(af_ZoomEffect_Data* data, af_Rect* window) {
    if (!data || !window) return;
    int64_t pos = 0;
    if (data->step_mode == 0) {
        pos = ZoomEffect_StepToward(data->step_cur, data->target, data->step_size);
    } else {
        pos = data->target < data->step_cur ? int64_t{data->zec_pos} + data->zec_step
                                            : int64_t{data->zec_pos} - data->zec_step;
    }
    ze_window(data, pos, window);
}

void ZoomEffect_GetFinePos(af_ZoomEffect_Data* data, af_Rect* window) {
    if (!data || !window) return;
    const int64_t d = int64_t{data->fine_ref} - data->target;
    ze_window(data, d == 0 ? int64_t{data->fine_base} : int64_t{data->zec_pos} + d, window);
}

void ZoomEffect_GetImageSize(const af_ZoomEffect_Data* data, int32_t* width, int32_t* height) {
    if (width) *width = data ? data->image_w : 0;
    if (height) *height = data ? data->image_h : 0;
}
