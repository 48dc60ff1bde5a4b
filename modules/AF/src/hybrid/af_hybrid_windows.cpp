// The PD window list's append, the corner windows and the window scaling shared by the PD block
// requests and the fine search.
#include <stdio.h>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// Takes 64-bit values so callers can do their edge arithmetic without overflow; each result
// saturates only here.
af_PdWindow corner(int64_t x, int64_t y, int64_t w, int64_t h) {
    return af_PdWindow{5, af_SatI32(x), af_SatI32(y), af_SatI32(w), af_SatI32(h), 0};
}

}  // namespace

// Returns the slot used, or -1 when nothing was stored. A full list does not refuse the window:
// its last entry is overwritten.
int32_t Hybrid_AppendPdWindow(af_PdBlockAnswer* out, int32_t capacity, const af_PdWindow& w, int32_t md_flag,
                              const char* label) {
    if (!out) return -1;
    if (capacity > AF_PD_WINDOW_MAX) capacity = AF_PD_WINDOW_MAX;
    // A capacity of 0 would put the entry at index -1.
    if (capacity < 1) return -1;
    // With a count of 7 and a capacity of 5 the window goes into slot 4 and the count becomes 5,
    // so a smaller capacity also shortens the list.
    int32_t index = out->count > static_cast<uint32_t>(capacity - 1) ? capacity - 1 : static_cast<int32_t>(out->count);
    out->windows[index] = w;
    out->md_flags[index] = md_flag;
    out->serials[index] = index + 100;
    out->count = static_cast<uint32_t>(index + 1);
    if (label) {
        AF_LOG("%s(%d,%d,%d,%d,%d,%d,%d) ", label, index + 100, w.x, w.y, w.width, w.height, w.type, md_flag);
    }
    return index;
}

// Returns the list's total count, including windows that were there before, not the number added.
int32_t Hybrid_AddCornerWindows(int32_t type, int32_t corner_w, int32_t corner_h, int32_t offset_x, int32_t offset_y,
                                int32_t image_w, int32_t image_h, int32_t md_flag, int32_t capacity,
                                af_PdBlockAnswer* out) {
    if (!out) return 0;
    char label[24];
    snprintf(label, sizeof label, "(C%d)", type);
    const int64_t cw = corner_w, ch = corner_h, ox = offset_x, oy = offset_y, W = image_w, H = image_h;
    af_PdWindow list[8];
    int32_t n = 0;
    if (type == 4) {
        // The eight cells around a centre of the corner size; the centre itself is left out.
        const int64_t fw = (W - cw - 2 * ox) >> 1, fh = (H - ch - 2 * oy) >> 1;
        // The side cells share what the centre and both margins leave. Width 1000, corner 400 and
        // offset 100 give sides of 200, starting at 100, 300 and 700 and ending at 900.
        const int64_t xs[3] = {ox, ox + fw, ox + fw + cw}, ws[3] = {fw, cw, fw};
        const int64_t ys[3] = {oy, oy + fh, oy + fh + ch}, hs[3] = {fh, ch, fh};
        for (int32_t i = 0; i < 3; ++i) {
            for (int32_t j = 0; j < 3; ++j) {
                if (i != 1 || j != 1) list[n++] = corner(xs[j], ys[i], ws[j], hs[i]);
            }
        }
    } else if (type == 3) {
        list[n++] = corner(ox, oy, cw, ch);
    } else {
        // Type 2 turns the top-right and bottom-left windows on their side.
        const int64_t a = type == 2 ? ch : cw, b = type == 2 ? cw : ch;
        list[n++] = corner(ox, oy, cw, ch);
        // For type 2, a 200x100 corner becomes 100 wide and 200 high here, so the x position must
        // subtract the swapped width.
        list[n++] = corner(W - ox - a, oy, a, b);
        list[n++] = corner(ox, H - oy - b, a, b);
        list[n++] = corner(W - ox - cw, H - oy - ch, cw, ch);
    }
    // When capacity runs out, later windows replace the last slot: four corners into an empty list
    // of 3 leave the first two and the bottom-right one.
    for (int32_t i = 0; i < n; ++i) Hybrid_AppendPdWindow(out, capacity, list[i], md_flag, label);
    return static_cast<int32_t>(out->count);
}

// Scales a window about its centre and cuts it to the image. The other fields are carried over,
// and the result is stored last, so input and output may be the same window.
void Hybrid_ScaleWindow(int32_t pct_x, int32_t pct_y, const af_PdWindow* in, int32_t image_w, int32_t image_h,
                        af_PdWindow* out) {
    if (!in || !out) return;
    af_PdWindow r = *in;
    const int64_t W = image_w < 0 ? 0 : image_w, H = image_h < 0 ? 0 : image_h;
    const int64_t w2 = static_cast<int64_t>(in->width) * pct_x / 100;
    // Half the growth goes to each side: x 400, width 200 at 150% gives 350 to 650. At x 20 the
    // left edge stops at 0 and the width ends as 270, without shifting the window.
    const int64_t x2 = af_ClampI64(in->x - ((w2 - in->width) >> 1), 0, W);
    const int64_t right = af_ClampI64(static_cast<int64_t>(in->x) + in->width + ((w2 - in->width) >> 1), 0, W);
    const int64_t h2 = static_cast<int64_t>(in->height) * pct_y / 100;
    const int64_t y2 = af_ClampI64(in->y - ((h2 - in->height) >> 1), 0, H);
    const int64_t bottom = af_ClampI64(static_cast<int64_t>(in->y) + in->height + ((h2 - in->height) >> 1), 0, H);
    r.x = af_SatI32(x2);
    r.y = af_SatI32(y2);
    // The width comes from the clamped edges, so rounding can cost a pixel: 10 at 50% gives 4.
    r.width = af_SatI32(af_ClampI64(right - x2, 0, w2 < 0 ? 0 : w2));
    r.height = af_SatI32(af_ClampI64(bottom - y2, 0, h2 < 0 ? 0 : h2));
    *out = r;
}
