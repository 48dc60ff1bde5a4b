// Window geometry of the face AF module: a window from a reference rectangle and a spec for each
// face direction, the bound and margin clamps and the landmark box.
#include "af_fdaf_parts.h"
#include "af_numeric.h"

namespace {

// Host rectangles may be anything: every product is formed in 64 bits.
int32_t pct_of(int32_t size, int32_t pct) { return af_SatI32(static_cast<int64_t>(size) * pct / 100); }
int32_t shift_of(int32_t size, int32_t mag, int32_t sign) {
    return af_SatI32(static_cast<int64_t>(mag) * sign * size / 1000);
}

struct Axis {
    int32_t origin, size;
};

// An axis clamped into [b.origin, b.origin + b.size - 1]; never below 32 pixels.
Axis clamp_axis(int64_t origin, int64_t size, int64_t b_origin, int64_t b_size) {
    const int64_t b_edge = b_origin + b_size - 1;
    const int64_t edge = origin + size - 1;
    int64_t o = origin < b_origin ? b_origin : (origin > b_edge ? b_edge : origin);
    if (o < b_origin) o = b_origin;  // a bound without size
    const int64_t e = edge < b_origin ? b_origin : (edge < b_edge ? edge : b_edge);
    const int64_t span = e - o;
    int64_t s = span < 31 ? 32 : (b_size < span + 1 ? b_size : span + 1);
    // A bound narrower than 32 pixels must not leave a smaller window either.
    if (s < 32) s = 32;
    return {af_SatI32(o), af_SatI32(s)};
}

Axis margin_axis(int64_t origin, int64_t size, int64_t frame) {
    constexpr int64_t kMargin = 32;
    const int64_t hi = frame - kMargin;
    int64_t o = origin > hi ? hi : origin;
    if (o < kMargin) o = kMargin;
    const int64_t edge = origin + size - 1;
    int64_t e = edge < kMargin ? kMargin : (edge > hi ? hi : edge);
    // A frame narrower than the two margins leaves a one-pixel window rather than a negative one.
    if (e < o) e = o;
    return {af_SatI32(o), af_SatI32(e - o + 1)};
}

}  // namespace

void FDAF_CentreAxis(int32_t pct, int32_t* mag, int32_t* sign) {
    const int64_t d = static_cast<int64_t>(pct) - 100;
    *mag = af_SatI32(af_AbsI64(d) * 5);
    *sign = d < 0 ? 1 : (d == 0 ? 0 : -1);
}

af_FDAF_Rect5 FDAF_BuildWin(const af_FDAF_Rect5& r, const af_FDAF_WinSpec& s, int32_t direction) {
    af_FDAF_Rect5 out = {0, 0, 0, 0, 0};
    switch (direction) {
        case -90:
            out.x = af_SatI32(static_cast<int64_t>(r.x) + shift_of(r.w, s.v_mag, s.v_sign));
            out.y = af_SatI32(static_cast<int64_t>(r.y) + shift_of(r.h, s.h_mag, s.h_sign));
            out.w = pct_of(r.w, s.height_pct);
            out.h = pct_of(r.h, s.width_pct);
            break;
        case 90: {
            const int64_t right = static_cast<int64_t>(r.x) + r.w - shift_of(r.w, s.v_mag, s.v_sign) - 1;
            out.w = pct_of(r.w, s.height_pct);
            out.x = af_SatI32(right + 1 - out.w);
            out.y = af_SatI32(static_cast<int64_t>(r.y) + shift_of(r.h, s.h_mag, s.h_sign));
            out.h = pct_of(r.h, s.width_pct);
            break;
        }
        case -180: {
            out.x = af_SatI32(static_cast<int64_t>(r.x) + shift_of(r.w, s.h_mag, s.h_sign));
            const int64_t bottom = static_cast<int64_t>(r.y) + r.h - shift_of(r.h, s.v_mag, s.v_sign) - 1;
            out.h = pct_of(r.h, s.height_pct);
            out.y = af_SatI32(bottom + 1 - out.h);
            out.w = pct_of(r.w, s.width_pct);
            break;
        }
        default:
            out.x = af_SatI32(static_cast<int64_t>(r.x) + shift_of(r.w, s.h_mag, s.h_sign));
            out.y = af_SatI32(static_cast<int64_t>(r.y) + shift_of(r.h, s.v_mag, s.v_sign));
            out.w = pct_of(r.w, s.width_pct);
            out.h = pct_of(r.h, s.height_pct);
            break;
    }
    return out;
}

af_FDAF_Rect5 FDAF_ClampRect(const af_FDAF_Rect5& rect, const af_FDAF_Rect5& bound) {
    const Axis x = clamp_axis(rect.x, rect.w, bound.x, bound.w);
    const Axis y = clamp_axis(rect.y, rect.h, bound.y, bound.h);
    return {x.origin, y.origin, x.size, y.size, rect.word};
}

af_FDAF_Rect5 FDAF_MarginClamp(const af_FDAF_Rect5& rect, int32_t tg_w, int32_t tg_h) {
    const Axis x = margin_axis(rect.x, rect.w, tg_w);
    const Axis y = margin_axis(rect.y, rect.h, tg_h);
    return {x.origin, y.origin, x.size, y.size, rect.word};
}

af_FDAF_Rect5 FDAF_LandmarkBox(const af_FdInputBlock& f, const af_FDAF_Rect5& face) {
    // Points as (x, y) pairs: left eye 0, 1; right eye 2, 3; mouth 4, 5.
    const int32_t* l = f.landmarks;
    int32_t pick[6];
    int32_t n = 0;
    if (f.rop < -30) {
        const int32_t k[] = {1, 2, 3, 5};
        for (int32_t i : k) pick[n++] = i;
    } else if (f.rop <= 30) {
        for (int32_t i = 0; i < 6; ++i) pick[n++] = i;
    } else {
        const int32_t k[] = {0, 1, 2, 4};
        for (int32_t i : k) pick[n++] = i;
    }
    int32_t x0 = l[2 * pick[0]], x1 = x0, y0 = l[2 * pick[0] + 1], y1 = y0;
    for (int32_t i = 1; i < n; ++i) {
        const int32_t px = l[2 * pick[i]], py = l[2 * pick[i] + 1];
        if (px < x0) x0 = px;
        if (px > x1) x1 = px;
        if (py < y0) y0 = py;
        if (py > y1) y1 = py;
    }
    const af_FDAF_Rect5 box = {x0, y0, af_SatI32(static_cast<int64_t>(x1) - x0 + 1),
                               af_SatI32(static_cast<int64_t>(y1) - y0 + 1), 0};
    return FDAF_ClampRect(box, face);
}
