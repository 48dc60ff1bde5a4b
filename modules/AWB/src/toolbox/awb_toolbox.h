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

inline int32_t awb_div_round(int32_t a, int32_t b);
int64_t awb_div_round_long(int64_t a, int64_t b);
// a * 512 / b rounded: 512 for b = 0; for a >= 2,097,152 divides by b >> 9 instead (0 when b,
// taken unsigned, is below 512).
int32_t awb_ratio_q9(int32_t a, int32_t b);
// a * b / c rounded: divides first, ((a + c/2) / c) * b, when a > 1,048,575 or b >= 1024, so the
// product stays in 32 bits; otherwise (a * b + c/2) / c. 0 for c = 0.
int32_t awb_mul_div(int32_t a, int32_t b, int32_t c);
// v clamped into the range of p and q, given in either order.
inline int32_t awb_clamp(int32_t v, int32_t p, int32_t q);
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
// Smoothing toward the target at `speed` (0 keeps the previous gain, 100 reaches the target);
// with the minimum step a channel that would stand still while the target differs moves by 1.
awb_gain_triple awb_gain_approach(awb_gain_triple prev, awb_gain_triple target, int32_t speed, bool min_step);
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

// The log table and the XY plane.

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

// Sub-table B: round(256 * log2(j)) for j = 0..255 (0 for 0).
const int32_t* awb_get_log2_table();
// The log value of a linear value: D(clamp(v, 0, 4095)).
inline int32_t awb_log_lookup(int32_t v);
// The linear value 4..4095 whose log value is w (extrapolated beyond 2048).
int32_t awb_log_to_linear(int32_t w);
// XY point of three channel values, scaled so that the largest maps to about 2047.
void awb_rgb_to_xy(int32_t* x, int32_t* y, int32_t r, int32_t g, int32_t b, int32_t rot_a, int32_t rot_b);
// XY point of three channel values used as they are.
inline void awb_rgb_to_xy_raw(int32_t* x, int32_t* y, int32_t r, int32_t g, int32_t b, int32_t rot_a, int32_t rot_b);
// XY point of a gain triple; the rotation pair is Q8.
void awb_gain_to_xy(int32_t* x, int32_t* y, int32_t gain_r, int32_t gain_g, int32_t gain_b, int32_t rot_a,
                    int32_t rot_b);
// R and B channel levels (times scale, Q9) of an XY point.
void awb_xy_to_rgb_ratio(awb_xy_point p, int32_t* r_level, int32_t scale, int32_t* b_level, int32_t rot_a,
                         int32_t rot_b);
// The normalised gain triple of an XY point (G = 512).
void awb_xy_to_gain(awb_xy_point p, awb_gain_triple* out, int32_t rot_a, int32_t rot_b);
// The XY point (rotation pair rot_a, rot_b) of a colour temperature (K) over five reference gains
// at five colour temperatures, with a sixth knot at 9000 K on the extrapolated gain 2 * G4 - G3.
void awb_info_convert(int32_t value, awb_xy_point* out, const awb_gain_triple gains[5], const int32_t kelvin[5],
                      int32_t rot_a, int32_t rot_b);
// 16384 * log10(k / 512), k clamped into 52..2047.
int32_t awb_log10_lookup(int32_t k);
// The k in 1..2047 whose log10 value is nearest to w (a tie gives the lower).
int32_t awb_log10_inverse(int32_t w);
// 512 * 2^(a / 512) through the log10 sub-table.
int32_t awb_exp2_q9(int32_t a);

// Classification.

// Light class of a light index: t 0, wf 1, f, cwf and daylight 3, shade 2; any other index 3.
int32_t awb_get_light_class(int32_t light);
// The first of boxes 0..6 that holds the point, else 7 when box 7 holds it, else 15.
inline int32_t awb_classify_point_box(int32_t x, int32_t y, const awb_box_set* boxes);
// The same for the XY point of three channel values used as log-table indexes.
inline int32_t awb_classify_rgb_box(int32_t r, int32_t g, int32_t b, const awb_box_set* boxes, int32_t rot_a,
                             int32_t rot_b);

// The box search of XY points from the log table as two table lookups. Per axis, a table holds
// for every coordinate a point of the log table can reach the boxes whose range on that axis
// holds it (bit n for box n); the point's class is the lowest box of both masks, or 15: no
// branch depends on where the point lies. Built for one box set and rotation pair; usable
// (valid) when the rotation's reach fits the tables, else the search goes box by box.
constexpr int32_t AWB_BOX_AXIS_ENTRIES = 16384;
struct awb_box_axes {
    int32_t valid;
    int32_t rot[2];
    awb_box_set boxes;
    int32_t reach[2];  // per axis (x, y): coordinates -reach..reach, entry 0 for -reach
    uint8_t mask[2][AWB_BOX_AXIS_ENTRIES];
};
// Makes the tables for the boxes and the rotation pair, unless they are made for them already.
void awb_box_axes_build(awb_box_axes* axes, const awb_box_set* boxes, int32_t rot_a, int32_t rot_b);
// awb_classify_rgb_box through valid tables.
inline int32_t awb_box_axes_classify_rgb(const awb_box_axes* axes, int32_t r, int32_t g, int32_t b);

// Light regions: two words this helper does not read, then nine per-light arrays (entries 0..6).
struct awb_light_region_set {
    int32_t lead[2];
    int32_t outer_x_upper[8];
    int32_t outer_x_lower[8];
    int32_t outer_y_lower[8];
    int32_t outer_y_upper[8];
    int32_t outer_dist_limit[8];
    int32_t inner_x_upper[8];
    int32_t inner_x_lower[8];
    int32_t inner_y_lower[8];
    int32_t inner_y_upper[8];
};
// Per-light weights of a point: 1024 for the light whose inner box holds it (count stays 0), else
// weights inversely proportional to the city-block distances to the outer boxes, added to count.
// The caller passes a cleared weights array and count 0; weights[0] is never written.
void awb_classify_light_region(const awb_light_region_set* regions, awb_xy_point p, int32_t weights[8],
                               int32_t* count);

// Locus: the reference line through the origin of the log-ratio plane.

struct awb_locus_line {
    int32_t k0;
    int32_t k1;
    int32_t k0_sq;
    int32_t k1_sq;
    int32_t k0_k1;
};

// What the locus functions read of the core: the line and the frame's LV.
struct awb_locus_context {
    const awb_locus_line* line;
    int32_t lv;
};

// A light class's shift along the locus over the excess: 21 knots and the shift at each.
struct awb_locus_knots {
    int32_t knot[21];
    int32_t shift[21];
};

// A light class's allowed distances from the locus over the position (a table per 500).
struct awb_locus_allowed {
    int32_t enable;        // non-zero: a distance beyond the allowed one adds to the excess
    int32_t side[2][21];   // [0] for a point on or above the line (side 1), [1] below it
};

// A light class's R and B gain factors: on the knots of the excess, and per side over the
// distance beyond the allowed one (a pair per 100).
struct awb_locus_gains {
    int32_t pos[21][2];
    int32_t dist[2][11][2];  // [0] side 1, [1] side 0
};

// The preference-colour tuning of one light class as the gain factors read it, with the
// refinement's distance blend.
struct awb_locus_class_tuning {
    int32_t threshold;  // the position up to which the class is left alone
    int32_t lv_low;     // the LV band over which the scaled excess gives way to the whole one
    int32_t lv_high;
    int32_t scale[21];  // percent of the excess kept, over the excess (a table per 500)
    awb_locus_knots knots;
    awb_locus_allowed allowed;
    awb_locus_gains gains;
    int32_t blend_enable;  // non-zero: the allowed distance blends toward the distance with the shift
    int32_t blend_range;   // the shift at which the allowed distance is whole
};

struct awb_locus_point {
    int32_t u;           // 16384 * log10 of R/G
    int32_t v;           // the same for B/G
    int32_t fx;          // foot point on the line
    int32_t fy;
    int32_t side;        // 1 on or above the line
    int32_t allowed;     // allowed distance from the line
    int32_t dist;        // distance from the line
    int32_t pos;         // position of the foot point along the line
    int32_t excess;      // position beyond the class threshold
    int32_t scale;       // percent looked up for the excess
    int32_t eff_excess;  // excess after the brightness blend
    int32_t shift;       // shift along the line
    int32_t along_r;     // Q9 factors of the shift along the line
    int32_t along_b;
    int32_t pull_r;      // Q9 factors that bring the point to the allowed distance
    int32_t pull_b;
    int32_t pos_gain_r;
    int32_t pos_gain_b;
    int32_t dist_gain_r;
    int32_t dist_gain_b;
    int32_t out_r;       // resulting Q9 factors of the R and B gains
    int32_t out_b;
};

// Projects a colour (channel values or sums) onto the locus line; returns its position pos.
int32_t awb_project_to_locus(const awb_locus_context* ctx, awb_locus_point* point, int32_t r, int32_t g, int32_t b);
// Completes the point with the gain factors of a light class 0..2 from that class's tuning; a
// class above 2 does nothing.
void awb_adjust_gain_by_locus_distance(const awb_locus_context* ctx, int32_t light_class,
                                       const awb_locus_class_tuning* tuning, awb_locus_point* point);

// The empty placeholder where a lock would guard the statistic buffers, the debug-block refresh
// and the API-dump records: the library takes no lock.
void awb_noop(int32_t sensor, int32_t a, int32_t b);

#include "toolbox/awb_toolbox_inline.h"

#endif  // AWB_TOOLBOX_H
