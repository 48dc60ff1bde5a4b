// The white-balance library's integer toolbox: the records every layer shares (gain triples, XY
// points, light boxes, the light order) and the fixed-point and colour-space helpers on them.
// Depends on nothing, so that every other folder, the base included, may use its records.
#ifndef AWB_TOOLBOX_H
#define AWB_TOOLBOX_H

#include <cstdint>

// A white-balance gain per channel, Q9 (512 = 1.0); a normalised triple has G = 512.
struct awb_gain_triple {
    int32_t r;
    int32_t g;
    int32_t b;
};
static_assert(sizeof(awb_gain_triple) == 12, "gain triples are copied as 12 bytes");

// A point of the logarithmic XY colour plane (the neutral point is {0, 0}).
struct awb_xy_point {
    int32_t x;
    int32_t y;
};

// One box of the XY plane; a point lies in it when x < x_upper, x >= x_lower, y < y_upper and
// y >= y_lower (upper bounds exclusive).
struct awb_xy_box {
    int32_t x_upper;
    int32_t x_lower;
    int32_t y_upper;
    int32_t y_lower;
};

// The eight light boxes, indexed by light (awb_light_type order).
struct awb_box_set {
    awb_xy_box box[8];
};
static_assert(sizeof(awb_box_set) == 128, "the light boxes are handed on as 128 bytes");

// The eight lights; every per-light array has eight entries in this order. Index 8 means no light.
enum awb_light_type : int32_t {
    AWB_LIGHT_STROBE = 0,
    AWB_LIGHT_T = 1,
    AWB_LIGHT_WF = 2,
    AWB_LIGHT_F = 3,
    AWB_LIGHT_CWF = 4,
    AWB_LIGHT_DAYLIGHT = 5,
    AWB_LIGHT_SHADE = 6,
    AWB_LIGHT_DF = 7,
    AWB_LIGHT_COUNT = 8,
};

// A light mask gives light j the bit 4j (strobe 0x1, t 0x10, ..., df 0x10000000).
constexpr uint32_t awb_light_mask_bit(int32_t light) { return 1u << (4 * light); }

// Arithmetic conventions of every helper below: int32 throughout; products and sums that the
// rules take in 32 bits wrap (computed unsigned, so they wrap by definition); division truncates
// toward zero; ">>" of a signed value is an arithmetic shift (toward minus infinity). Rounded
// division rounds half away from zero and gives 0 for a zero divisor.

// Integer arithmetic.

int32_t awb_div_round(int32_t a, int32_t b);
int64_t awb_div_round_long(int64_t a, int64_t b);
// a * 512 / b rounded: 512 for b = 0; for a >= 2,097,152 divides by b >> 9 instead (0 when b,
// taken unsigned, is below 512).
int32_t awb_ratio_q9(int32_t a, int32_t b);
// a * b / c rounded: divides first, ((a + c/2) / c) * b, when a > 1,048,575 or b >= 1024, so the
// product stays in 32 bits; otherwise (a * b + c/2) / c. 0 for c = 0.
int32_t awb_mul_div(int32_t a, int32_t b, int32_t c);
// v clamped into the range of p and q, given in either order.
int32_t awb_clamp(int32_t v, int32_t p, int32_t q);
int32_t awb_square(int32_t v);
// Nearest integer square root (a tie gives the lower); 0 for v <= 0, 32768 above 2^30.
int32_t awb_sqrt_int(int32_t v);
// (a + 2^(n-1)) >> n for n >= 1.
int32_t awb_round_shift(int32_t a, int32_t n);
// floor(sqrt(a * 4^(f/2))).
uint32_t awb_sqrt_frac(uint32_t a, int32_t f);

// Points and lines.

// Octagonal estimate of the distance between two points, without a square root.
int32_t awb_approx_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Reflection of p across the line through a and b (through a when a = b).
awb_xy_point awb_mirror_point(awb_xy_point p, awb_xy_point a, awb_xy_point b);
// Intersection of line a-b with line c-d into out; 0 for parallel lines (out untouched), else 1.
int32_t awb_line_intersection(awb_xy_point a, awb_xy_point b, awb_xy_point c, awb_xy_point d, awb_xy_point* out);
// Which side of the line from Q to R the point P lies on (0 on the line).
int32_t awb_side_of_line(int32_t px, int32_t py, int32_t qx, int32_t qy, int32_t rx, int32_t ry);
int32_t awb_cross(awb_xy_point a, awb_xy_point b);
int32_t awb_dot(awb_xy_point a, awb_xy_point b);
int32_t awb_norm_sq(awb_xy_point a);
// A line A x + B y + C = 0.
struct awb_line {
    float a;
    float b;
    float c;
};
awb_line awb_line_from_points(awb_xy_point a, awb_xy_point b);
awb_line awb_line_through_point(awb_xy_point p, float a, float b);
awb_line awb_line_offset(awb_xy_point a, awb_xy_point b, int32_t k);
// 1 inside the quadrilateral c0 c1 c2 c3; points on its first and last edge count inside, on the
// second and third outside.
int32_t awb_point_in_quad(int32_t px, int32_t py, awb_xy_point c0, awb_xy_point c1, awb_xy_point c2, awb_xy_point c3);

// Interpolation and tables.

// Two components interpolated together (a pair of gains, a point).
struct awb_pair {
    int32_t v0;
    int32_t v1;
};

// Linear interpolation from (x0, y0) to (x1, y1), x clamped into the knots' range, rounded; y0
// when x0 = x1.
int32_t awb_interp_clamped(int32_t x, int32_t x0, int32_t x1, int32_t y0, int32_t y1);
void awb_interp_pair_clamped(awb_pair* out, int32_t x, int32_t x0, int32_t x1, awb_pair p0, awb_pair p1);
void awb_interp_gain_clamped(awb_gain_triple* out, int32_t x, int32_t x0, int32_t x1, awb_gain_triple g0,
                             awb_gain_triple g1);
// Three-knot curve, flat beyond its end knots.
int32_t awb_interp_knots(int32_t v, int32_t x0, int32_t x1, int32_t x2, int32_t y0, int32_t y1, int32_t y2);
// Lookup in n knots xs (ascending) with values ys; the end values beyond the ends. n >= 1.
int32_t awb_lookup_table(int32_t x, const int32_t* xs, const int32_t* ys, int32_t n);
// The knot interval of v in xs[0..n] (n + 1 knots): lo = hi = 0 below, lo = hi = n at or beyond
// the end; 0.
int32_t awb_find_interval(int32_t v, int32_t* lo, int32_t* hi, const int32_t* xs, int32_t n);
// Lookup in the knots xs[0..n] with values ys[0..n].
int32_t awb_lookup_knot_table(int32_t v, const int32_t* xs, const int32_t* ys, int32_t n);
// lo = v / step and hi = lo + 1, each clamped into 0..n; -1 for step 0 (lo, hi untouched), else 0.
int32_t awb_get_interp_index(int32_t v, int32_t* lo, int32_t* hi, int32_t n, int32_t step);
// Lookup in ys[0..n] on the axis 0, step, ..., n * step; 0 for step 0.
int32_t awb_lookup_uniform_table(int32_t v, const int32_t* ys, int32_t n, int32_t step);
// Moves a towards b: by at most step when the gap is below the span (x1 - x0) * step / v, never
// past b; otherwise the interpolation over v from a at x0 to b at x1.
int32_t awb_smooth_step(int32_t v, int32_t step, int32_t x0, int32_t x1, int32_t a, int32_t b);
// Unclamped interpolation in doubles; 0.0 for x1 = x0.
double awb_interp_double(double x, double x0, double y0, double x1, double y1);

// Gain triples (Q9).

// The gains that bring R and B to the level of G; 512 for a zero channel.
void awb_rgb_to_gain(int32_t r, int32_t g, int32_t b, awb_gain_triple* out);
// Per channel Q9 product, rounded.
void awb_gain_multiply(awb_gain_triple* out, awb_gain_triple a, awb_gain_triple c);
// Per channel a * 512 / d rounded (0 for a zero divisor), then R and B renormalised to G = 512.
void awb_gain_divide(awb_gain_triple* out, awb_gain_triple a, awb_gain_triple d);
// Each channel clamped into the range of 1 and m.
void awb_clamp_to_range(awb_gain_triple* g, int32_t m);
// Scales the triple so that its smallest channel becomes target, then clamps each channel into
// the range of 1 and limit.
void awb_gain_normalize_to_min(awb_gain_triple* g, int32_t target, int32_t limit);
// max / channel * 512 per channel; a zero channel gives the unit gain and -1.
int32_t awb_gain_from_float(awb_gain_triple* out, double r, double g, double b);
// Two gain ratios to a gain triple through the first (words 1..9) or the second (words 10..18)
// Q10 matrix of the 19-word non-Bayer tuning record.
void awb_transform_gain_first_matrix(int32_t gr, int32_t gb, awb_gain_triple* out, const int32_t* nonbayer);
void awb_transform_gain_second_matrix(int32_t gr, int32_t gb, awb_gain_triple* out, const int32_t* nonbayer);
// HSV hue (thousandths of a degree, 0..360000) and saturation (0..100000) of a colour given in
// thousandths relative to G.
void awb_gain_to_hue_saturation(int32_t r, int32_t g, int32_t b, int32_t* hue, int32_t* saturation);

// The log table.

// Sub-tables A (log of the axis 4..4096, 256 entries), B (256 log2(j), 256), C (16384 log10(k / 512),
// 2048) and D (A interpolated at every linear value 0..4095, 4096), in this order.
constexpr int32_t AWB_LOG_TABLE_A = 0;
constexpr int32_t AWB_LOG_TABLE_B = 256;
constexpr int32_t AWB_LOG_TABLE_C = 512;
constexpr int32_t AWB_LOG_TABLE_D = 2560;
constexpr int32_t AWB_LOG_TABLE_SIZE = 6656;
extern const int32_t awb_log_table[AWB_LOG_TABLE_SIZE];

// The log value of the reference level 512; 2 * 1280 enters the gain formulas.
constexpr int32_t AWB_LOG_REFERENCE = 1280;

// The empty placeholder where a lock would guard the statistic buffers, the debug-block refresh
// and the API-dump records: the library takes no lock.
void awb_noop(int32_t sensor, int32_t a, int32_t b);

#endif  // AWB_TOOLBOX_H
