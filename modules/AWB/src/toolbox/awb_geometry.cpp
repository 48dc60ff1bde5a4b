// Points and lines of the XY plane.
#include <cmath>

#include "toolbox/awb_toolbox.h"
#include "toolbox/awb_wrap.h"

using namespace awb_wrap;

// Estimates the Euclidean distance without a square root, as a weighted sum of the larger and
// smaller side over 1024. Sides of 300 and 400 give 507 where the exact value is 500.
int32_t awb_approx_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const uint32_t dx = static_cast<uint32_t>(wabs(wsub(x2, x1)));
    const uint32_t dy = static_cast<uint32_t>(wabs(wsub(y2, y1)));
    const uint32_t mx = dx > dy ? dx : dy;
    const uint32_t mn = dx > dy ? dy : dx;
    // Two chords of the octagon: the nearly axis-parallel case weighs the larger side more.
    const uint32_t k = mx < 16u * mn ? 967u : 1007u;
    return static_cast<int32_t>((mn * 441u + mx * k + 512u) >> 10);
}

// Drops a perpendicular from p to the line through a and b, then goes the same distance beyond its
// foot. With a = (0, 0), b = (10, 0) and p = (3, 4) the foot is (3, 0) and the result (3, -4). The
// points a and b must differ, as their squared distance is the divisor.
awb_xy_point awb_mirror_point(awb_xy_point p, awb_xy_point a, awb_xy_point b) {
    const int32_t dx = wsub(b.x, a.x);
    const int32_t dy = wsub(b.y, a.y);
    const int32_t len = wadd(wmul(dx, dx), wmul(dy, dy));
    const int32_t t = wadd(wmul(dx, wsub(p.x, a.x)), wmul(dy, wsub(p.y, a.y)));
    const awb_xy_point foot = {wadd(a.x, awb_div_round(wmul(t, dx), len)), wadd(a.y, awb_div_round(wmul(t, dy), len))};
    return {wsub(wmul(2, foot.x), p.x), wsub(wmul(2, foot.y), p.y)};
}

int32_t awb_line_intersection(awb_xy_point a, awb_xy_point b, awb_xy_point c, awb_xy_point d, awb_xy_point* out) {
    const int32_t den = wsub(wmul(wsub(b.x, a.x), wsub(d.y, c.y)), wmul(wsub(b.y, a.y), wsub(d.x, c.x)));
    // The cross product of the two directions is 0 for parallel or coincident lines; out is then
    // left unchanged.
    if (den == 0) return 0;
    // num / den is the position along a to b. It is not limited to 0..1, so the lines count as
    // endless, and it is multiplied by the span before dividing because the fraction alone would
    // truncate.
    const int32_t num = wsub(wmul(wsub(d.y, c.y), wsub(c.x, a.x)), wmul(wsub(c.y, a.y), wsub(d.x, c.x)));
    out->x = wadd(a.x, wdiv(wmul(num, wsub(b.x, a.x)), den));
    out->y = wadd(a.y, wdiv(wmul(num, wsub(b.y, a.y)), den));
    return 1;
}

// The sign tells the side of the line from q to r, and 0 means on it: for q = (0, 0), r = (10, 0)
// and p = (3, 4) the value is 40.
int32_t awb_side_of_line(int32_t px, int32_t py, int32_t qx, int32_t qy, int32_t rx, int32_t ry) {
    return wadd(wmul(wsub(rx, qx), wsub(py, qy)), wmul(wsub(ry, qy), wsub(qx, px)));
}

int32_t awb_cross(awb_xy_point a, awb_xy_point b) { return wsub(wmul(a.x, b.y), wmul(a.y, b.x)); }

int32_t awb_dot(awb_xy_point a, awb_xy_point b) { return wadd(wmul(a.x, b.x), wmul(a.y, b.y)); }

int32_t awb_norm_sq(awb_xy_point a) { return awb_dot(a, a); }

// Coefficients of a x + b y + c = 0. The factor e keeps a from being negative, so swapping two
// points of different y gives the same line.
awb_line awb_line_from_points(awb_xy_point a, awb_xy_point b) {
    const int32_t e = b.y < a.y ? -1 : 1;
    return {static_cast<float>(wabs(wsub(b.y, a.y))), static_cast<float>(wmul(e, wsub(a.x, b.x))),
            static_cast<float>(wmul(e, wsub(wmul(a.y, b.x), wmul(a.x, b.y))))};
}

awb_line awb_line_through_point(awb_xy_point p, float a, float b) {
    return {a, b, -a * static_cast<float>(p.x) - b * static_cast<float>(p.y)};
}

awb_line awb_line_offset(awb_xy_point a, awb_xy_point b, int32_t k) {
    awb_line line = awb_line_from_points(a, b);
    // Moving a line by k units changes c by k times the length of its normal (a, b).
    const float shift = static_cast<float>(k) * std::sqrt(line.a * line.a + line.b * line.b);
    // Undoes the sign flip of awb_line_from_points, so the side follows the direction from a to b.
    // For (0, 0) to (0, 10) and k = 2 the line moves to x = 2, and with the points swapped to x =
    // -2.
    line.c = b.y < a.y ? line.c + shift : line.c - shift;
    return line;
}

// The corners must go round a convex quad in order; either direction works, as all four signs may
// be positive or all negative.
int32_t awb_point_in_quad(int32_t px, int32_t py, awb_xy_point c0, awb_xy_point c1, awb_xy_point c2, awb_xy_point c3) {
    const int32_t s0 = awb_side_of_line(px, py, c0.x, c0.y, c1.x, c1.y);
    const int32_t s1 = awb_side_of_line(px, py, c1.x, c1.y, c2.x, c2.y);
    const int32_t s2 = awb_side_of_line(px, py, c2.x, c2.y, c3.x, c3.y);
    const int32_t s3 = awb_side_of_line(px, py, c3.x, c3.y, c0.x, c0.y);
    // On the first or last edge counts inside, on the second or third outside.
    const bool positive = s0 >= 0 && s1 > 0 && s2 > 0 && s3 >= 0;
    const bool negative = s0 <= 0 && s1 < 0 && s2 < 0 && s3 <= 0;
    return positive || negative ? 1 : 0;
}
