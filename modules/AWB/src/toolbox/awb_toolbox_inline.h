// The toolbox helpers that the per-block loops call for every block of a statistic, defined
// here so that those loops inline them. Included by awb_toolbox.h after their declarations.
#ifndef AWB_TOOLBOX_INLINE_H
#define AWB_TOOLBOX_INLINE_H

#include "toolbox/awb_wrap.h"

inline int32_t awb_div_round(int32_t a, int32_t b) {
    if (b == 0) return 0;
    int32_t h = b / 2;
    if ((a ^ b) < 0) h = -h;  // half away from zero: the half takes the sign of the quotient
    return awb_wrap::wdiv(awb_wrap::wadd(a, h), b);
}

inline int32_t awb_clamp(int32_t v, int32_t p, int32_t q) {
    const int32_t lo = p < q ? p : q;
    const int32_t hi = p < q ? q : p;
    return v < lo ? lo : v > hi ? hi : v;
}

inline int32_t awb_log_lookup(int32_t v) { return awb_log_table[AWB_LOG_TABLE_D + awb_clamp(v, 0, 4095)]; }

// The XY point of three log values: E = LB - LR and F = LR + LB - 2 LG rotated by (a, b), Q8.
inline void awb_xy_of_logs(int32_t* x, int32_t* y, int32_t lr, int32_t lg, int32_t lb, int32_t rot_a, int32_t rot_b) {
    using namespace awb_wrap;
    const int32_t e = wsub(lb, lr);
    const int32_t f = wsub(wadd(lr, lb), wmul(2, lg));
    *x = wdiv(wadd(wmul(rot_a, e), wmul(rot_b, f)), 256);
    *y = wdiv(wsub(wmul(rot_a, f), wmul(rot_b, e)), 256);
}

inline void awb_rgb_to_xy_raw(int32_t* x, int32_t* y, int32_t r, int32_t g, int32_t b, int32_t rot_a, int32_t rot_b) {
    awb_xy_of_logs(x, y, awb_log_lookup(r), awb_log_lookup(g), awb_log_lookup(b), rot_a, rot_b);
}

inline bool awb_in_box(int32_t x, int32_t y, const awb_xy_box& box) {
    return x < box.x_upper && x >= box.x_lower && y < box.y_upper && y >= box.y_lower;
}

inline int32_t awb_classify_point_box(int32_t x, int32_t y, const awb_box_set* boxes) {
    for (int32_t i = 0; i < 7; ++i) {
        if (awb_in_box(x, y, boxes->box[i])) return i;
    }
    // Box 7 is the fallback: the first seven win where they overlap it.
    return awb_in_box(x, y, boxes->box[7]) ? 7 : 15;
}

inline int32_t awb_classify_rgb_box(int32_t r, int32_t g, int32_t b, const awb_box_set* boxes, int32_t rot_a,
                                    int32_t rot_b) {
    int32_t x = 0;
    int32_t y = 0;
    awb_rgb_to_xy_raw(&x, &y, r, g, b, rot_a, rot_b);
    return awb_classify_point_box(x, y, boxes);
}

inline int32_t awb_box_axes_classify_rgb(const awb_box_axes* axes, int32_t r, int32_t g, int32_t b) {
    int32_t x = 0;
    int32_t y = 0;
    awb_rgb_to_xy_raw(&x, &y, r, g, b, axes->rot[0], axes->rot[1]);
    // Within the reach of each axis, by the log table's range (awb_box_axes.cpp).
    const uint32_t mx = axes->mask[0][x + axes->reach[0]];
    const uint32_t my = axes->mask[1][y + axes->reach[1]];
    // Boxes 0..6 in order, then 7: the lowest box that holds the point; 15 when none does.
    return __builtin_ctz((mx & my) | 0x8000u);
}

#endif  // AWB_TOOLBOX_INLINE_H
