// What the estimation prepares from the tuning when it changes (the extra colours, the sky record,
// the preference points, the temporal predictor, the light regions, the PB weight tables), the
// per-frame zoom and combined weights, the three-illuminant calibration and the clearing of the
// tuning copies at create time.
#include <cstring>

#include "base/awb_default_func.h"
#include "base/awb_result.h"
#include "base/awb_slot.h"
#include "core/awb_core_frame.h"
#include "core/awb_platform_types.h"
#include "toolbox/awb_wrap.h"
#include "tuning/awb_tuning_view.h"

namespace {

using awb_wrap::asr;
using awb_wrap::wadd;
using awb_wrap::wmul;
using awb_wrap::wmul64;
using awb_wrap::wsub;

// The neutral weight: a cell at this value is not reduced. The three weight tables are written in
// the range 0 to this value, except that preset words are copied from the tuning unchanged.
constexpr int32_t kFull = AWB_WEIGHT_FULL;

// The product uses the grid as set up, without the clamp of used_grid. It serves as the divisor
// that turns tuned cell counts into shares of 1024, so those thresholds hold for one grid size and
// have to be set up again when the grid changes.
int32_t cells_of(const awb_core_data* core) {
    return static_cast<int32_t>(core->sensor_setup.pb.pb_width) * core->sensor_setup.pb.pb_height;
}

// The used part of the weight grid; the front end never derives more than the grid holds, and a
// larger grid is refused by the frame input.
void used_grid(const awb_core_data* core, int32_t* w, int32_t* h) {
    *w = awb_clamp(core->sensor_setup.pb.pb_width, 0, AWB_PB_STORE_COLS);
    *h = awb_clamp(core->sensor_setup.pb.pb_height, 0, AWB_PB_STORE_ROWS);
}

// One weight of every used cell set to v, and its sum over the used cells.
void fill_weight(awb_core_data* core, int32_t field, int32_t v) {
    int32_t w = 0;
    int32_t h = 0;
    used_grid(core, &w, &h);
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) core->sub.core.weights.cell[i][j][field] = static_cast<int16_t>(v);
    }
}
// Weights are int16 and the frame input refuses a grid beyond 32 x 24, so 768 cells of 32767 give
// about 25 million, which an int32 sum holds.
int32_t sum_weight(const awb_core_data* core, int32_t field) {
    int32_t w = 0;
    int32_t h = 0;
    used_grid(core, &w, &h);
    int32_t sum = 0;
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) sum += core->sub.core.weights.cell[i][j][field];
    }
    return sum;
}

// --- Extra colours ---

constexpr int32_t kV30Boxes = 48;

// The shift rounds toward minus infinity, also for negative coordinates: bounds 201 and 100 give
// 150, bounds 0 and -3 give -2. A division by 2 would give -1 for the second pair and move such
// centres by one.
void set_centre(awb_ec_box* b) {
    b->centre.x = asr(wadd(b->x_upper, b->x_lower), 1);
    b->centre.y = asr(wadd(b->y_upper, b->y_lower), 1);
}

// Box word n selects box n - 1 of the record's list; 0 is "off". A word beyond the list would
// read past it: it is off too, reported once per tuning.
void select_box(awb_core_data* core, const awb_extracolorv30_View& v30, int32_t n, awb_ec_box* out) {
    // Clearing first means that both the "off" word and a word out of range leave a box whose
    // enable is 0, with nothing left over from an earlier tuning.
    std::memset(out, 0, sizeof(*out));
    if (n == 0) return;
    if (n < 1 || n > kV30Boxes) {
        if (core->sub.core.extra.bad_box_logged == 0) {
            core->err_log("[%d][%s] Err: extra-colour box word %d outside 1..%d, box off\n", core->log_sensor,
                          "awb_setup_extra_colors", n, kV30Boxes);
            core->sub.core.extra.bad_box_logged = 1;
        }
        return;
    }
    const awb_v30_box& b = v30.box[n - 1];
    out->enable = 1;
    out->x_upper = b.x_upper;
    out->x_lower = b.x_lower;
    out->y_upper = b.y_upper;
    out->y_lower = b.y_lower;
    // The record has a single luminance pair, so the hard bounds and the fade bounds start out
    // equal here. exclude_entry is the case where the two pairs differ.
    out->lum_lower = out->fade_lower = b.lum_lower;
    out->lum_upper = out->fade_upper = b.lum_upper;
    out->fade_width = b.fade_width;
    out->scene_mask = b.scene_mask;
    set_centre(out);
}

// Fills one entry from the parallel lists colour, ratio and cs_triple, which share the index k.
// Fields not written here keep the zero that awb_setup_extra_colors put there before the call.
void v30_entry(awb_core_data* core, const awb_extracolorv30_View& v30, int32_t k, awb_extra_color* e) {
    const awb_v30_colour& c = v30.colour[k];
    const awb_v30_ratio& ratio = v30.ratio[k];
    e->mode = c.mode;
    select_box(core, v30, c.count_box, &e->count_box);
    e->ratio_knot[0] = c.ratio_knot[0];
    e->ratio_knot[1] = c.ratio_knot[1];
    e->ratio_value[0] = c.ratio_value[0];
    e->ratio_value[1] = c.ratio_value[1];
    e->ratio_mode = ratio.mode;
    e->ratio_at0 = ratio.at0;
    e->no_conf_value = ratio.no_conf_value;
    e->face_word = c.face_word;
    e->ma_word = c.ma_word;
    e->cs_word = c.cs_word;
    e->face_conf[0] = c.face_conf[0];
    e->face_conf[1] = c.face_conf[1];
    e->ma_conf[0] = c.ma_conf[0];
    e->ma_conf[1] = c.ma_conf[1];
    e->cs_conf[0] = c.cs_conf[0];
    e->cs_conf[1] = c.cs_conf[1];
    for (int32_t i = 0; i < 3; ++i) {
        e->dist_knot[i] = c.dist_knot[i];
        e->dist_value[i] = c.dist_value[i];
    }
    e->spread_knot[0] = c.spread_knot[0];
    e->spread_knot[1] = c.spread_knot[1];
    e->spread_value[0] = c.spread_value[0];
    e->spread_value[1] = c.spread_value[1];
    for (int32_t i = 0; i < 3; ++i) {
        // select_box zeroes the whole box, so the two percentages have to be written after it.
        // They are stored for a box that is off as well, so enable is what tells whether the box
        // counts.
        select_box(core, v30, c.neutral[i].box, &e->neutral[i]);
        e->neutral[i].near_pct = c.neutral[i].near_pct;
        e->neutral[i].far_pct = c.neutral[i].far_pct;
    }
    e->mean_limit_on = c.mean_limit_on;
    e->mean_limit_knot[0] = c.mean_limit_knot[0];
    e->mean_limit_knot[1] = c.mean_limit_knot[1];
    e->total_limit_on = c.total_limit_on;
    e->total_limit_knot[0] = c.total_limit_knot[0];
    e->total_limit_knot[1] = c.total_limit_knot[1];
    e->min_ratio_on = c.min_ratio_on;
    e->min_ratio = c.min_ratio;
    std::memcpy(e->cs_triple, v30.cs_triple[k], sizeof(e->cs_triple));
    e->lv_fade = c.lv_fade;
    e->lv_knot[0] = c.lv_knot[0];
    e->lv_knot[1] = c.lv_knot[1];
    e->lv_outside = c.lv_outside;
    e->lv_inside = c.lv_inside;
    e->reduction_scale = c.reduction_scale;
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        e->weight1[i] = c.weight1[i];
        e->weight2[i] = c.weight2[i];
    }
    e->out_scale = c.out_scale;
    e->gain_mode = c.gain_mode;
    e->gain_strength = c.gain_strength;
    e->gain = c.gain;
    e->counter_max = c.counter_max;
}

// Expresses a simpler colour record in the same entry layout as v30_entry: one enabled box in
// neutral[0] and the other two left off. The count box, the confidences and the distance curves
// stay zero from the caller's clear.
void extra_entry(const awb_nvram_extra_colour& c, int32_t cells, awb_extra_color* e) {
    e->mode = c.mode;
    awb_ec_box& a = e->neutral[0];
    a.enable = 1;
    a.x_upper = c.x_upper;
    a.x_lower = c.x_lower;
    a.y_upper = c.y_upper;
    a.y_lower = c.y_lower;
    a.lum_lower = a.fade_lower = c.lum_lower;
    a.lum_upper = a.fade_upper = c.lum_upper;
    // This record has no percentages of its own, so near and far get the same 100.
    a.near_pct = a.far_pct = 100;
    set_centre(&a);
    // The limit is switched on for each of these colours, as the record has no switch for it. The
    // tuned cell counts become shares of the grid in 1/1024: a count of 30 on a 32 x 24 grid gives
    // 30 x 1024 / 768 = 40.
    e->total_limit_on = 1;
    // Tuning words are outside input: their products wrap in 32 bits like every rule's.
    e->total_limit_knot[0] = awb_div_round(wmul(c.total_limit[0], 1024), cells);
    e->total_limit_knot[1] = awb_div_round(wmul(c.total_limit[1], 1024), cells);
    e->out_scale = c.out_scale;
    e->counter_max = c.counter_max;
    // The record holds one weight per light and two factors, where a v30 colour holds two full
    // lists. Both lists are therefore the same per-light profile at two scales.
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        e->weight1[i] = wmul(c.weight_factor[0], c.light_weight[i]);
        e->weight2[i] = wmul(c.weight_factor[1], c.light_weight[i]);
    }
    e->lv_fade = c.lv_fade;
    e->lv_knot[0] = c.lv_knot[0];
    e->lv_knot[1] = c.lv_knot[1];
    e->lv_outside = c.lv_outside;
    e->lv_inside = c.lv_inside;
    e->gain_strength = c.gain_strength;
    e->gain = c.gain;
}

// An excluded colour also becomes an ordinary entry with one box, so it goes through the same
// active list as the others. It sets reduction_scale and leaves out_scale, the gain and the light
// weights at zero.
void exclude_entry(const awb_exclude_colour& c, awb_extra_color* e) {
    e->mode = c.enable != 0 ? 1 : 0;
    awb_ec_box& a = e->neutral[0];
    a.enable = 1;
    a.x_upper = c.x_upper;
    a.x_lower = c.x_lower;
    a.y_upper = c.y_upper;
    a.y_lower = c.y_lower;
    // The hard bounds are opened to 0..255 and the tuned brightness limits go to the fade bounds
    // alone, together with their own fade width.
    a.lum_lower = 0;
    a.lum_upper = 255;
    a.fade_lower = c.fade_lower;
    a.fade_upper = c.fade_upper;
    a.fade_width = c.fade_width;
    a.near_pct = a.far_pct = 100;
    set_centre(&a);
    // The enable word is a switch and a strength at once: any nonzero value sets mode 1, and the
    // value itself is scaled so that 32 becomes 256. A word of 16 gives 128, and a word of 1 gives
    // 8.
    e->reduction_scale = awb_div_round(wmul(c.enable, 256), 32);
    e->counter_max = 16;
    e->lv_fade = c.lv_fade;
    e->lv_knot[0] = c.lv_knot[0];
    e->lv_knot[1] = c.lv_knot[1];
    // The LV fade runs between fixed ends, 0 outside and 100 inside, where extra_entry takes both
    // values from the tuning.
    e->lv_outside = 0;
    e->lv_inside = 100;
}

// Rebuilds the sky record from nothing, so any running values held in it are lost at each set-up.
// It reads the PB grid, which therefore has to be known before this runs.
void setup_sky(awb_core_data* core) {
    awb_sky_record& s = core->sub.core.sky;
    const awb_sky_View p = awb_view_of<awb_sky_View>(core->sub.tuning.nvram.sky);
    const int32_t cells = cells_of(core);
    std::memset(&s, 0, sizeof(s));
    s.enable = p.enable;
    // The counter limit and the LV fade are clamped here, while the box bounds and knots below are
    // taken as tuned.
    s.counter_max = awb_clamp(p.counter_max, 0, 255);
    s.lv_fade = awb_clamp(p.lv_fade, 0, 180);
    s.x_upper = p.x_upper;
    s.x_lower = p.x_lower;
    s.y_upper = p.y_upper;
    s.y_lower = p.y_lower;
    s.lum_lower = p.lum_lower;
    s.lum_upper = p.lum_upper;
    s.lv_knot[0] = p.lv_knot[0];
    s.lv_knot[1] = p.lv_knot[1];
    s.value_inside = p.value_inside;
    s.value_outside = p.value_outside;
    // Cell counts become shares of the grid in 1/1024, as for the extra colours: a threshold of 96
    // on 768 cells is stored as 128.
    s.count_thr[0] = awb_div_round(wmul(p.count_thr[0], 1024), cells);
    s.count_thr[1] = awb_div_round(wmul(p.count_thr[1], 1024), cells);
    const int32_t w = core->sensor_setup.pb.pb_width;
    const int32_t h = core->sensor_setup.pb.pb_height;
    // The bands are a third of the grid, rounded, and equal on opposite sides: a 32 x 24 grid
    // gives 11 columns left and right and 8 rows at top and bottom.
    s.band[0] = s.band[1] = awb_div_round(w, 3);
    s.band[2] = s.band[3] = awb_div_round(h, 3);
}

constexpr int32_t kV20Points = 9;

// Saturates instead of wrapping, so a value that is too large for the narrowing cast keeps its
// sign and stays at the end of the int32 range.
int64_t clamp_int64_to_int32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v; }
// The integer root takes an int32, so results level off at the root of INT32_MAX, about 46340.
// With the factor 2^21 used below, that point is reached at a weight of 1024, since 1024 x 2^21 is
// 2^31.
int32_t isqrt64(int64_t v) { return awb_sqrt_int(static_cast<int32_t>(clamp_int64_to_int32(v))); }

// Turns the preference colour tuning into per-point cells and precomputed coefficients. Points and
// coefficients are filled in even when enable comes out 0, so a reader has to test enable before
// using them.
void setup_prefer_points(awb_core_data* core) {
    awb_prefer_points& pp = core->sub.core.prefer;
    const awb_prefercolorv20_View v20 = awb_view_of<awb_prefercolorv20_View>(core->sub.tuning.prefercolorv20);
    std::memset(&pp, 0, sizeof(pp));
    const bool weighted = v20.weight_x != 0 || v20.weight_y != 0;
    // The switch has to be exactly 1, and at least one axis weight and both terms of the corner
    // fraction have to be nonzero. Otherwise the feature is off whatever the points say.
    pp.enable = v20.enable == 1 && weighted && v20.corner_num != 0 && v20.corner_den != 0 ? 1 : 0;
    pp.assist_values = v20.assist_norm != 0 ? 3 : 2;
    const int32_t count = v20.point_count;
    // The clamp bounds the loop below to the nine slots of the tables. A count out of range is
    // logged and the points that fit are still used.
    pp.point_count = awb_clamp(count, 0, kV20Points);
    if (pp.point_count != count) {
        core->err_log("[%d][%s] Err: preference point count %d outside 0..%d, %d used\n", core->log_sensor,
                      "awb_setup_extra_colors", count, kV20Points, pp.point_count);
    }
    for (int32_t k = 0; k < pp.point_count; ++k) {
        const awb_xy_point p = {v20.point[k].x, v20.point[k].y};
        int32_t r = 0;
        int32_t col = 0;
        awb_prefer_cell(v20, p, &r, &col);
        // The row is stored one lower than awb_prefer_cell returns it, the column exactly as
        // returned. Code that reads the two must not apply the same offset to both.
        pp.row[k] = r - 1;
        pp.col[k] = col;
    }
    const int64_t shift = int64_t{1} << 21;
    const int64_t w_sqrt = v20.weight_sqrt;
    const int64_t w_lin = v20.weight_lin;
    const int64_t num = v20.corner_num;
    const int64_t den = v20.corner_den;
    // Two coefficients, one linear and one under a root, are kept for the corner case and for the
    // rest. The corner pair is multiplied by num / den before the root: with w_sqrt 4 and a
    // fraction of 1/2, other_b is the root of 2^23, about 2896, and corner_b the root of 2^22,
    // 2048.
    pp.other_a = w_lin * shift;
    pp.other_b = isqrt64(w_sqrt * shift);
    // Three tuning words and the shift can pass 64 bits: the products wrap, as the rules' do.
    pp.corner_a = awb_div_round_long(wmul64(num * w_lin, shift), den);
    pp.corner_b = isqrt64(awb_div_round_long(wmul64(w_sqrt * num, shift), den));
}

// --- PB weights ---

// Zoom table: ratio x 1000, visible radius in 1/1000, strength of weighting levels 1..4.
struct zoom_row {
    int32_t ratio;
    int32_t radius;
    int32_t strength[4];
};
// Rows must stay in ascending order of ratio, because zoom_weights stops at the first row that is
// not below the wanted ratio. The radius is about 1000000 / ratio, for example 500 at 2000. From
// ratio 4000 on the strengths stay the same while the radius keeps shrinking.
constexpr zoom_row kZoom[] = {
    {1100, 910, {150, 500, 900, 1200}},     {1200, 834, {350, 750, 1150, 1700}},
    {1400, 714, {550, 950, 1400, 2200}},    {1600, 625, {700, 1200, 1600, 2700}},
    {1800, 556, {850, 1350, 2000, 3300}},   {2000, 500, {1000, 1500, 2500, 4000}},
    {2200, 455, {1100, 1600, 2700, 4400}},  {2400, 417, {1200, 1700, 2900, 4800}},
    {2600, 385, {1300, 1800, 3100, 5200}},  {2800, 357, {1400, 1900, 3300, 5600}},
    {3000, 333, {1500, 2000, 3500, 6000}},  {3200, 313, {1600, 2200, 3800, 6400}},
    {3400, 294, {1700, 2400, 4100, 6800}},  {3600, 278, {1800, 2600, 4400, 7200}},
    {3800, 263, {1900, 2800, 4700, 7600}},  {4000, 250, {2000, 3000, 5000, 8000}},
    {5000, 200, {2000, 3000, 5000, 8000}},  {6000, 167, {2000, 3000, 5000, 8000}},
    {7000, 143, {2000, 3000, 5000, 8000}},  {8000, 125, {2000, 3000, 5000, 8000}},
    {9000, 111, {2000, 3000, 5000, 8000}},  {10000, 100, {2000, 3000, 5000, 8000}},
};
constexpr int32_t kZoomRows = static_cast<int32_t>(sizeof(kZoom) / sizeof(kZoom[0]));

// Lowers the weight of cells that lie outside the zoomed view, by their distance from the grid
// centre. It reads the distances of awb_build_block_distance_table, so that table has to be built
// first.
void zoom_weights(awb_core_data* core, int32_t ratio) {
    awb_weight_grid& g = core->sub.core.weights;
    // Only the low byte counts, and it is read as signed: 0xFF is -1 and turns the weighting off
    // just as 0 does. Levels above 4 use the strength of level 4.
    const int32_t level = static_cast<int8_t>(awb_view_of<awb_info_View>(core->sub.tuning.nvram.info).zoom_word & 0xFF);
    int32_t radius = 1000;
    int32_t strength = 0;
    // No zoom, level off and a ratio above the last row all end at radius 1000 and strength 0,
    // which takes nothing off any cell.
    if (ratio != 1000 && level > 0 && ratio <= kZoom[kZoomRows - 1].ratio) {
        int32_t k = 0;
        while (k < kZoomRows - 1 && kZoom[k].ratio < ratio) ++k;
        // The ratio lies between rows j and k. Ratio 1300 at level 2 falls halfway between rows
        // 1200 and 1400 and gives radius 774 and strength 850. Up to ratio 1100 both indices are
        // 0, so both ends are the first row.
        const int32_t j = k > 0 ? k - 1 : 0;
        const int32_t col = awb_clamp(level - 1, 0, 3);
        radius = awb_interp_clamped(ratio, kZoom[j].ratio, kZoom[k].ratio, kZoom[j].radius, kZoom[k].radius);
        strength = awb_interp_clamped(ratio, kZoom[j].ratio, kZoom[k].ratio, kZoom[j].strength[col],
                                      kZoom[k].strength[col]);
        strength = awb_clamp(strength, 0, 8000);
    } else if (ratio != 1000 && level > 0) {
        radius = 1000;
        strength = 0;
    }
    const int32_t m = radius < 1000 ? radius : 1000;
    int32_t w = 0;
    int32_t h = 0;
    used_grid(core, &w, &h);
    int32_t sum = 0;
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            int16_t* cell = g.cell[i][j];
            // The loss grows in a straight line from the visible radius outward. At ratio 2000 and
            // level 2 (radius 500, strength 1500) a cell at distance 600 loses 1.5 x 100 / 500 =
            // 30 percent, and beyond about 833 the weight is 0. Strength times distance alone
            // takes up to 23 bits, hence 64-bit products.
            const int64_t num = static_cast<int64_t>(strength) * kFull * (cell[AWB_CELL_DISTANCE] - m);
            const int64_t den = static_cast<int64_t>(1000 - m) * 1000;
            // Inside the radius the numerator is negative and the result would exceed the full
            // weight, so the upper clamp is what keeps all visible cells equal.
            const int32_t weight = awb_clamp(kFull - static_cast<int32_t>(awb_div_round_long(num, den)), 0, kFull);
            cell[AWB_CELL_ZOOM] = static_cast<int16_t>(weight);
            sum += weight;
        }
    }
    g.zoom_sum = sum;
    // Makes pb_weight_prepare, which calls this, go on to recombine the tables in the same frame.
    g.zoom_changed = 1;
}

// Both corners belong to the region, so the last index must be below the grid size and a region of
// one cell has equal first and last values.
bool roi_valid(const awb_weight_roi& roi, int32_t w, int32_t h) {
    return roi.x_last < w && roi.y_last < h && roi.x_first <= roi.x_last && roi.y_first <= roi.y_last;
}

}  // namespace

// --- Tuning preparation ---

void awb_reset_gain_info(awb_gain_info* info) {
    std::memset(info, 0, sizeof(*info));
    // Index 0 is a usable slot, so an empty ring needs -1; the clear above would otherwise read as
    // one entry present.
    info->head = -1;
    info->tail = -1;
    // 512 is 1.0 in Q9, so an entry that was never filled acts as a neutral gain and not as zero.
    // This has to come after the clear.
    for (awb_gain_info_entry& e : info->entry) e.gain[0] = e.gain[1] = {512, 512, 512};
}

int32_t awb_clear_tuning_copy(int32_t sensor) {
    awb_submodule_area* area = awb_get_submodule_data(sensor);
    if (area == nullptr) return -1;
    // The tuning area also holds the pointers to the extra-colour and weight-control records, so
    // they become null here. Until they are set again, awb_setup_extra_colors leaves its first 16
    // entries empty and the two weight table loaders return AWB_E_NOT_SUPPORTED.
    std::memset(&area->tuning, 0, sizeof(area->tuning));
    return 0;
}

void awb_clear_setup_blocks(awb_submodule_area* area) {
    if (area == nullptr) return;
    std::memset(area->core.temporal_predictor, 0, sizeof(area->core.temporal_predictor));
    std::memset(&area->core.sky, 0, sizeof(area->core.sky));
    // Until a weight-control record says otherwise every cell counts in full: a tuning without
    // one keeps these.
    for (auto& row : area->core.weights.cell) {
        // Covers the whole stored grid, not just the used part, so a grid that grows later still
        // finds full weights. The combined weights are not written here; the next
        // pb_weight_prepare that sees a changed table derives them.
        for (auto& cell : row) cell[AWB_CELL_PRESET] = cell[AWB_CELL_ZOOM] = cell[AWB_CELL_ROI] = kFull;
    }
}

// Builds the table in three runs, 0 to 15 from the v30 record, 16 to 31 from the NVRAM extra
// colours and 32 to 39 from the excluded colours, then lists the entries in use. The sky record
// and the preference points are rebuilt along with it.
int32_t awb_setup_extra_colors(awb_submodule_area* area) {
    if (area == nullptr) return -1;
    // Steps back from the member to the structure around it. The area must therefore be the sub
    // member of a real awb_core_data; a separately allocated area would give a pointer to foreign
    // memory.
    awb_core_data* core = reinterpret_cast<awb_core_data*>(reinterpret_cast<uint8_t*>(area) - offsetof(awb_core_data, sub));
    awb_extra_color_table& t = area->core.extra;
    // The flag is carried over the clear, so that a set-up that runs again does not log the same
    // bad box word each time.
    const int32_t logged = t.bad_box_logged;
    std::memset(&t, 0, sizeof(t));
    t.bad_box_logged = logged;
    t.history_weight[0] = 1;
    t.history_weight[1] = 2;
    t.history_weight[2] = 4;
    // The divisor is the sum of the three weights, 1 + 2 + 4, so the weights add up to one. Change
    // them together.
    t.history_div = 7;
    const awb_extracolorv30_Param* v30rec = area->tuning.db_extracolorv30;
    // The v30 record is optional. Without it the first 16 entries stay zero, and with mode 0 they
    // do not reach the active list.
    if (v30rec != nullptr) {
        const awb_extracolorv30_View v30 = awb_view_of<awb_extracolorv30_View>(*v30rec);
        for (int32_t i = 0; i < 3; ++i) {
            t.dist_limit[i] = v30.dist_limit[i];
            t.reduction[i] = v30.reduction[i];
        }
        t.face_size_knot[0] = v30.face_size_knot[0];
        t.face_size_knot[1] = v30.face_size_knot[1];
        t.face_size_value[0] = v30.face_size_value[0];
        t.face_size_value[1] = v30.face_size_value[1];
        for (int32_t k = 0; k < 16; ++k) v30_entry(core, v30, k, &t.entry[k]);
    }
    const int32_t cells = cells_of(core);
    const awb_nvram_extra_colours extra = awb_nvram_extra_colours_of(area->tuning.nvram);
    for (int32_t k = 0; k < 16; ++k) extra_entry(extra.colour[k], cells, &t.entry[16 + k]);
    const awb_excludecolor_View exclude = awb_view_of<awb_excludecolor_View>(area->tuning.nvram.excludecolor);
    for (int32_t k = 0; k < 8; ++k) exclude_entry(exclude.colour[k], &t.entry[32 + k]);
    // Only modes 1 and -1 are active; any other value leaves the entry filled but unlisted. The
    // list keeps ascending order, so v30 colours come before the NVRAM ones and excluded colours
    // come last.
    for (int32_t k = 0; k < AWB_EXTRA_COLORS; ++k) {
        if (t.entry[k].mode == 1 || t.entry[k].mode == -1) t.active[t.active_count++] = k;
    }
    setup_sky(core);
    setup_prefer_points(core);
    return 0;
}

void awb_copy_temporal_predictor(awb_submodule_area* area) {
    if (area == nullptr) return;
    static_assert(sizeof(area->core.temporal_predictor) == sizeof(awb_temporalpredictor_Param), "80 bytes");
    // The block is copied as raw bytes without being interpreted; the size check above is what
    // ties the two layouts together.
    std::memcpy(area->core.temporal_predictor, area->tuning.nvram.temporalpredictor.raw,
                sizeof(area->core.temporal_predictor));
}

// Shrinks the box of each light by a margin, then derives inner bounds with some sides opened wide
// and a distance limit for each box. Boxes are numbered from 1 as in the tuning, while the result
// arrays start at 0, so light k is stored at k - 1.
void awb_shrink_light_area(awb_core_data* core) {
    awb_light_region_set& r = core->sub.core.regions;
    std::memset(&r, 0, sizeof(r));
    awb_box_set boxes = awb_view_of<awb_box_set>(core->sub.tuning.nvram.awbarea);
    // Box words are tuning, outside input: their differences and sums wrap in 32 bits.
    int32_t g[8] = {};
    awb_xy_box s[8] = {};
    const awb_statsmooth_View smooth = awb_view_of<awb_statsmooth_View>(core->sub.tuning.nvram.statsmooth);
    for (int32_t k = 1; k < AWB_LIGHT_COUNT; ++k) {
        const awb_xy_box& b = boxes.box[k];
        // The larger bound is taken first whichever way the tuning orders the pair, so a swapped
        // pair still gives a positive side length.
        const int32_t dx = b.x_upper > b.x_lower ? wsub(b.x_upper, b.x_lower) : wsub(b.x_lower, b.x_upper);
        const int32_t dy = b.y_upper > b.y_lower ? wsub(b.y_upper, b.y_lower) : wsub(b.y_lower, b.y_upper);
        const int32_t m = dx < dy ? dx : dy;
        // The margin is one less than half the shorter side, so a box never closes up: a side of
        // 20 gives margin 9 and leaves 2, a side of 21 also gives 9 and leaves 3. Sides below 2
        // are not shrunk.
        g[k] = m < 2 ? 0 : (m >> 1) - 1;
        const int32_t cap = smooth.margin_cap[k];
        // The tuned cap can only lower the margin, never raise it.
        if (cap < g[k]) g[k] = cap;
        s[k] = {wsub(b.x_upper, g[k]), wadd(b.x_lower, g[k]), wsub(b.y_upper, g[k]), wadd(b.y_lower, g[k])};
        const int32_t e = k - 1;
        r.outer_x_upper[e] = r.inner_x_upper[e] = s[k].x_upper;
        r.outer_x_lower[e] = r.inner_x_lower[e] = s[k].x_lower;
        r.outer_y_upper[e] = r.inner_y_upper[e] = s[k].y_upper;
        r.outer_y_lower[e] = r.inner_y_lower[e] = s[k].y_lower;
    }
    constexpr int32_t kOpen = 5000;
    // Index 5 is box 6: its upper sides are opened to 5000, so the inner region has no practical
    // end in that direction.
    r.inner_x_upper[5] = kOpen;
    r.inner_y_upper[5] = kOpen;
    const int32_t c = wadd(boxes.box[1].x_upper, boxes.box[1].x_lower) / 2;
    // True when the centre of box 1 lies left of both x bounds of box 2. The choice decides which
    // of the first two boxes is open downward, and which neighbours limit boxes 1 to 3.
    const bool case_a = c < boxes.box[2].x_upper && c < boxes.box[2].x_lower;
    r.inner_y_upper[0] = kOpen;
    r.inner_x_lower[0] = -kOpen;
    if (case_a) {
        r.inner_y_lower[0] = -kOpen;
    } else {
        r.inner_x_lower[1] = -kOpen;
        r.inner_y_lower[1] = -kOpen;
    }
    // Counts the free positions strictly between two edges: edges 10 and 7 leave 8 and 9, so the
    // gap is 2. Touching or overlapping boxes give a negative value, which limit() then replaces.
    auto gap = [](int32_t a, int32_t b) { return wsub(wsub(a, b), 1); };
    auto mn = [](int32_t a, int32_t b) { return a < b ? a : b; };
    // The larger of the two values, and at least 0. With a margin of 9 the first value is 18, so a
    // gap of 12 still gives 18, while a gap of 30 gives 30.
    auto limit = [](int32_t g2, int32_t v) {
        const int32_t m = g2 > v ? g2 : v;
        return m > 0 ? m : 0;
    };
    // Each limit starts from the smallest of the listed gaps between shrunken boxes and is raised
    // to twice the box's own margin where that is more. Boxes 4 to 7 use the same neighbours in
    // both cases.
    int32_t d[8] = {};
    if (case_a) {
        d[1] = limit(wmul(2, g[1]), gap(s[1].x_upper, s[2].x_lower));
        d[2] = limit(wmul(2, g[2]), mn(mn(gap(s[1].x_upper, s[2].x_lower), gap(s[3].x_lower, s[2].x_upper)),
                                  gap(s[4].x_lower, s[2].x_upper)));
        d[3] = limit(wmul(2, g[3]), mn(gap(s[3].y_lower, s[4].y_upper), gap(s[5].x_lower, s[3].x_upper)));
    } else {
        d[1] = limit(wmul(2, g[1]), mn(gap(s[1].y_lower, s[2].y_upper), gap(s[3].x_lower, s[1].x_upper)));
        d[2] = limit(wmul(2, g[2]), mn(gap(s[1].y_lower, s[2].y_upper), gap(s[4].x_lower, s[2].x_upper)));
        d[3] = limit(wmul(2, g[3]), mn(mn(gap(s[3].y_lower, s[4].y_upper), gap(s[5].x_lower, s[3].x_upper)),
                                  gap(s[3].x_lower, s[1].x_upper)));
    }
    d[4] = limit(wmul(2, g[4]), mn(mn(gap(s[4].x_lower, s[2].x_upper), gap(s[3].y_lower, s[4].y_upper)),
                              gap(s[7].x_lower, s[4].x_upper)));
    d[5] = limit(wmul(2, g[5]), mn(mn(gap(s[5].x_lower, s[3].x_upper), gap(s[5].y_lower, s[7].y_upper)),
                              gap(s[6].x_lower, s[5].x_upper)));
    d[6] = limit(wmul(2, g[6]), gap(s[6].x_lower, s[5].x_upper));
    d[7] = limit(wmul(2, g[7]), mn(gap(s[7].x_lower, s[4].x_upper), gap(s[5].y_lower, s[7].y_upper)));
    for (int32_t k = 1; k < AWB_LIGHT_COUNT; ++k) r.outer_dist_limit[k - 1] = d[k];
}

// Gives each cell its distance from the grid centre in 1/1000 of the centre-to-corner distance.
// The values depend on the used grid, so the table has to be rebuilt when the grid changes.
int32_t awb_build_block_distance_table(awb_submodule_area* area) {
    if (area == nullptr) return -1;
    awb_core_data* core = reinterpret_cast<awb_core_data*>(reinterpret_cast<uint8_t*>(area) - offsetof(awb_core_data, sub));
    int32_t w = 0;
    int32_t h = 0;
    used_grid(core, &w, &h);
    // One cell is 1024 units wide and the origin is the grid centre. For 32 columns a is 15872, so
    // column 0 lies at -15872, column 31 at +15872 and column 15 at -512, half a cell from the
    // middle. The scale keeps even grids exact without fractions.
    const int32_t a = w * 512 - 512;
    const int32_t b = h * 512 - 512;
    const int32_t c = awb_approx_distance(0, 0, a, b);
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            const int32_t d = awb_approx_distance(0, 0, j * 1024 - a, i * 1024 - b);
            const int32_t v = awb_div_round(d * 1000, c);
            // A corner cell is 1000, the same scale as the visible radius in the zoom table, which
            // lets zoom_weights subtract one from the other directly.
            area->core.weights.cell[i][j][AWB_CELL_DISTANCE] = static_cast<int16_t>(v < 1000 ? v : 1000);
        }
    }
    // The zoom weights follow the distances: the next frame rebuilds them.
    area->core.weights.zoom_ratio = 0;
    return 0;
}

namespace {

// What loading a weight table starts from: the loaded weight control, the sensor's weight grid,
// the part of it the statistic uses, and the table's own switch and size (the preset or the ROI
// table). False without a weight control.
struct weight_table_load {
    awb_weightcontrol_View wc;
    awb_weight_grid* grid;
    int32_t w, h;
    int32_t enable, width, height;
};
bool begin_weight_table(awb_core_data* core, bool roi, weight_table_load* t) {
    // On false nothing in t has been written, so a caller has to return before it reads any of it.
    // The weights then stay as awb_clear_setup_blocks or an earlier load left them.
    if (core == nullptr || core->sub.tuning.db_weightcontrol == nullptr) return false;
    t->wc = awb_view_of<awb_weightcontrol_View>(*core->sub.tuning.db_weightcontrol);
    t->grid = &core->sub.core.weights;
    t->w = 0;
    t->h = 0;
    used_grid(core, &t->w, &t->h);
    t->enable = roi ? t->wc.roi_enable : t->wc.preset_enable;
    t->width = roi ? t->wc.roi_width : t->wc.preset_width;
    t->height = roi ? t->wc.roi_height : t->wc.preset_height;
    return true;
}

}  // namespace

// Loads the tuned weight of each cell when the table's size matches the used grid. The result
// reaches the estimation only through pb_weight_prepare, which reacts to preset_changed.
int32_t get_preset_weight_tbl(awb_core_data* core) {
    static const char kFn[] = "get_preset_weight_tbl";
    weight_table_load t;
    if (!begin_weight_table(core, false, &t)) return AWB_E_NOT_SUPPORTED;
    awb_weight_grid& g = *t.grid;
    const int32_t w = t.w, h = t.h, enable = t.enable, pw = t.width, ph = t.height;
    int32_t reset = 0;
    // Switching the table off does not reset it: the cells keep the weights they had.
    // get_roi_weight_tbl differs here and writes full weights.
    if (enable == 0) {
        g.preset_changed = 0;
    } else {
        // The tuned table is read row by row with the width of the used grid, which is right only
        // when both sizes agree. On a mismatch every used cell gets the full weight, and this
        // counts as a change.
        if (pw == w && ph == h) {
            for (int32_t i = 0; i < h; ++i) {
                for (int32_t j = 0; j < w; ++j) g.cell[i][j][AWB_CELL_PRESET] = t.wc.preset[i * w + j];
            }
        } else {
            core->log(core->log_enable, "[%d][%s] PresetTble WH(%d, %d) Stat(%d, %d)\n", core->log_sensor, kFn, pw, ph,
                      w, h);
            reset = 1;
            fill_weight(core, AWB_CELL_PRESET, kFull);
        }
        g.preset_changed = 1;
        g.preset_sum = sum_weight(core, AWB_CELL_PRESET);
    }
    core->log(core->log_enable, "[%d][%s][PBW-PRE] W.Param Chg(%d) En(%d) PresetWH(%d, %d) PBWH(%d, %d) Reset(%d)\n",
              core->log_sensor, kFn, g.preset_changed, enable, pw, ph, w, h, reset);
    return 0;
}

// Paints up to ten inclusive and ten exclusive regions into one table. Inclusive regions raise
// cells from zero, exclusive ones then cap them, and pb_weight_prepare takes over the result
// through roi_changed.
int32_t get_roi_weight_tbl(awb_core_data* core) {
    static const char kFn[] = "get_roi_weight_tbl";
    weight_table_load t;
    if (!begin_weight_table(core, true, &t)) return AWB_E_NOT_SUPPORTED;
    awb_weight_grid& g = *t.grid;
    const int32_t w = t.w, h = t.h, enable = t.enable, rw = t.width, rh = t.height;
    auto fill = [core](int32_t v) { fill_weight(core, AWB_CELL_ROI, v); };
    int32_t reset = 0;
    // A table that is off or of the wrong size is replaced by full weights over the whole stored
    // grid, so regions from an earlier tuning do not linger.
    if (enable == 0 || rw != w || rh != h) {
        if (enable != 0) {
            core->log(core->log_enable, "[%d][%s] Error - PB size mismatch ROIWH(%d, %d) PBWH(%d, %d)\n",
                      core->log_sensor, kFn, rw, rh, w, h);
        }
        for (auto& row : g.cell) {
            for (auto& cell : row) cell[AWB_CELL_ROI] = kFull;
        }
        reset = 1;
    } else {
        const awb_weight_roi* rois[2] = {t.wc.inclusive, t.wc.exclusive};
        bool valid[2][10] = {};
        // Ten tuned weights of any size: their sums are formed in 64 bits.
        int64_t sums[2] = {};
        for (int32_t kind = 0; kind < 2; ++kind) {
            for (int32_t n = 0; n < 10; ++n) {
                const awb_weight_roi& roi = rois[kind][n];
                // The sizes tested against equal the used grid at this point, so a region that
                // passes ends inside the cells that are summed and combined later.
                valid[kind][n] = roi_valid(roi, rw, rh);
                if (!valid[kind][n]) {
                    core->log(core->log_enable,
                              kind == 0 ? "[%d][%s] Inclusive(%d) X(%d, %d) Y(%d, %d)\n"
                                        : "[%d][%s] Error - Exclusive(%d) X(%d, %d) Y(%d, %d)\n",
                              core->log_sensor, kFn, n, roi.x_first, roi.x_last, roi.y_first, roi.y_last);
                    continue;
                }
                // Only valid regions count toward the sum, and only its sign is used: it tells
                // whether this kind takes part at all.
                sums[kind] += roi.weight;
            }
        }
        // With no region to apply the table is left as it was and marked unchanged. The function
        // returns before the sum is formed again.
        if (sums[0] <= 0 && sums[1] <= 0) {
            g.roi_changed = 0;
            core->log(core->log_enable, "[%d][%s][PBW-ROI] W.Param Chg(%d) ROIWH(%d, %d) PBWH(%d, %d) Reset(%d)\n",
                      core->log_sensor, kFn, 0, rw, rh, w, h, 0);
            return 0;
        }
        // As soon as one inclusive region applies, cells outside all of them get weight 0. This
        // has to happen before painting, because painting only raises values.
        if (sums[0] >= 1) fill(0);
        // The order matters: inclusive regions are painted first, so that an exclusive region also
        // cuts into the cells they raised.
        for (int32_t kind = 0; kind < 2; ++kind) {
            if (sums[kind] < 1) continue;
            // With exclusive regions alone there is nothing to raise, so every used cell starts at
            // the full weight and is only cut down.
            if (kind == 1 && sums[0] < 1) fill(kFull);
            for (int32_t n = 0; n < 10; ++n) {
                const awb_weight_roi& roi = rois[kind][n];
                const int32_t weight = roi.weight;
                if (!valid[kind][n] || weight <= 0) continue;
                const int32_t v = awb_clamp(weight, 0, kFull);
                for (int32_t i = roi.y_first; i <= roi.y_last; ++i) {
                    for (int32_t j = roi.x_first; j <= roi.x_last; ++j) {
                        int16_t& c = g.cell[i][j][AWB_CELL_ROI];
                        // Where inclusive regions overlap the highest weight wins, whatever their
                        // order in the list.
                        if (kind == 0 && c < v) c = static_cast<int16_t>(v);
                        // An exclusion is a cap and not a subtraction. An exclusive weight of half
                        // the full value cuts a full cell to half but leaves a cell at a quarter
                        // alone. Where exclusions overlap the strongest wins, and a full one gives
                        // 0.
                        if (kind == 1 && c > kFull - v) c = static_cast<int16_t>(kFull - v);
                    }
                }
            }
        }
    }
    g.roi_changed = 1;
    g.roi_sum = sum_weight(core, AWB_CELL_ROI);
    core->log(core->log_enable, "[%d][%s][PBW-ROI] W.Param Chg(%d) ROIWH(%d, %d) PBWH(%d, %d) Reset(%d)\n",
              core->log_sensor, kFn, g.roi_changed, rw, rh, w, h, reset);
    return 0;
}

void pb_weight_prepare(awb_core_data* core) {
    static const char kFn[] = "pb_weight_prepare";
    awb_weight_grid& g = core->sub.core.weights;
    // The crop of the host's scene information: its width and the offset on each side.
    const awb_sa_info& sa = core->assist_info.sa;
    // 1000 stands for no zoom and is also the result when the host gives no usable crop.
    int32_t ratio = 1000;
    if (sa.zoom_width > 0 && sa.zoom_ofs_x >= 0) {
        // In 64 bits: a host's offset near the int32 end doubles past it; such a ratio lies beyond
        // the zoom table and is held to int32.
        const int64_t span = static_cast<int64_t>(sa.zoom_width) + 2 * static_cast<int64_t>(sa.zoom_ofs_x);
        // The full width is the crop plus the offset on both sides: a crop of 2000 with offset 500
        // gives 3000 x 1000 / 2000 = 1500, a zoom of 1.5.
        const int64_t r = awb_div_round_long(span * 1000, sa.zoom_width);
        ratio = static_cast<int32_t>(r < INT32_MAX ? r : INT32_MAX);
    }
    core->log(core->log_enable, "[%d][%s] p_cal_data->dzoom_info.ratio (%d), Ratio(%d) \n", core->log_sensor, kFn,
              g.zoom_ratio, ratio);
    // The ratio is never below 1000, so a stored 0, as awb_build_block_distance_table leaves it,
    // always differs and forces the zoom weights to be rebuilt.
    if (ratio != g.zoom_ratio) {
        g.zoom_ratio = ratio;
        zoom_weights(core, ratio);
    }
    if (g.preset_changed == 0 && g.zoom_changed == 0 && g.roi_changed == 0) {
        core->log(core->log_enable, "Weight table not change!! \n");
        return;
    }
    int32_t w = 0;
    int32_t h = 0;
    used_grid(core, &w, &h);
    int32_t total = 0;
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            int16_t* c = g.cell[i][j];
            // The combined weight is the smallest of the three tables, not their product. One
            // table at 0 removes the cell, and two tables that both halve it still leave half.
            int16_t v = c[AWB_CELL_PRESET] < c[AWB_CELL_ZOOM] ? c[AWB_CELL_PRESET] : c[AWB_CELL_ZOOM];
            if (c[AWB_CELL_ROI] < v) v = c[AWB_CELL_ROI];
            c[AWB_CELL_COMBINED] = v;
            total += v;
        }
    }
    g.combined_sum = total;
    core->log(core->log_enable, "Weight table changed!! (%d, %d, %d), total_wei_sum(%d)\n", g.preset_changed,
              g.zoom_changed, g.roi_changed, total);
    // The flags are cleared only after the combination, so a change made by a loader between
    // frames is taken up once and later frames return early.
    g.preset_changed = g.zoom_changed = g.roi_changed = 0;
}

// --- Three-illuminant calibration ---

void cal_illum_inv_comp_gain_rgb(awb_core_data* core, int32_t light) {
    static const char kFn[] = "cal_illum_inv_comp_gain_rgb";
    if (light < 0 || light >= AWB_LIGHT_COUNT) return;
    awb_cal_illum& ci = core->sub.core.cal_illum;
    const awb_light_stat& ls = core->sub.core.light;
    core->log(core->log_enable, "[CalIllum][%s] ======================AWB_3Illum_CompGain_v1p5==================\n",
              kFn);
    // Each light has one bit in the masks, at the position of its index.
    const uint16_t bit = static_cast<uint16_t>(1u << light);
    // A light is left uncompensated when the first mask names it or when no mask does. The first
    // mask thus overrides the other two.
    const bool none = (ci.mask[0] & bit) != 0 || ((ci.mask[0] | ci.mask[1] | ci.mask[2]) & bit) == 0;
    if (none) {
        // The sums are copied even without compensation, so later steps can read the comp fields
        // for any light without looking at the masks.
        ci.comp_r[light] = ls.sum_r[light];
        ci.comp_g[light] = ls.sum_g[light];
        ci.comp_b[light] = ls.sum_b[light];
        ci.comp_cal_r[light] = ls.cal_r[light];
        ci.comp_cal_g[light] = ls.cal_g[light];
        ci.comp_cal_b[light] = ls.cal_b[light];
        return;
    }
    const awb_gain_triple& gain = core->raw_pregain[0];
    // The second mask selects divisor 0 and wins when a light is in both remaining masks; a light
    // in the third mask alone gets divisor 1.
    const awb_gain_triple& d = ci.divisor[(ci.mask[1] & bit) != 0 ? 0 : 1];
    // Each channel is scaled by pregain over divisor: a sum of 1024 with gain 640 and divisor 512
    // becomes 1280. The calibrated sums below use the same factors, so the two sets stay in
    // proportion.
    ci.comp_r[light] = awb_mul_div(ls.sum_r[light], gain.r, d.r);
    ci.comp_g[light] = awb_mul_div(ls.sum_g[light], gain.g, d.g);
    ci.comp_b[light] = awb_mul_div(ls.sum_b[light], gain.b, d.b);
    ci.comp_cal_r[light] = awb_mul_div(ls.cal_r[light], gain.r, d.r);
    ci.comp_cal_g[light] = awb_mul_div(ls.cal_g[light], gain.g, d.g);
    ci.comp_cal_b[light] = awb_mul_div(ls.cal_b[light], gain.b, d.b);
}

void cal_illum_update_property(awb_core_data* core) {
    awb_cal_illum& ci = core->sub.core.cal_illum;
    // The property is a disable switch, so its sense is turned round here: nonzero stores enable
    // as 0.
    ci.enable = awb_read_int_property(core->get_prop, "vendor.debug.awb_CalIllum.disable") != 0 ? 0 : 1;
    ci.debug = awb_read_int_property(core->get_prop, "vendor.debug.awb_CalIllumDbg.enable");
    core->log(core->log_enable, "[CalIllum] GainSetNum %d  CalIllum_En %d CalIllumDbg = %d\n", core->pregain.gain_set,
              ci.enable, ci.debug);
}

// --- NVRAM tuning ---

int32_t awb_load_nvram_tuning(int32_t sensor, const awb_nvram_tuning_set* set) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || set == nullptr) return AWB_E_BAD_ARGUMENT;
    // The five blocks are handled independently: a missing pointer sets the error, but the blocks
    // that are present are still copied. The result tells that something was absent, not which
    // block.
    int32_t result = AWB_OK;
    awb_working_tuning& t = core->sub.tuning;
    if (set->tuning == nullptr) {
        result = AWB_E_NO_CONTEXT;
    } else {
        // The record is copied to a local first, so it can be checked before it replaces the
        // working tuning. Copying bytes also puts no alignment demand on the caller's pointer.
        awb_nvram_layout rec;
        std::memcpy(&rec, set->tuning, sizeof(rec));
        const awb_gain_triple d65 = awb_view_of<awb_d65gain_View>(rec.d65gain).gain;
        const awb_spatgain_View spat_gain = awb_view_of<awb_spatgain_View>(rec.spatgain);
        const awb_gain_triple(&spat)[5] = spat_gain.ref_gain;
        const int32_t slope = awb_view_of<awb_calibrate_View>(rec.calibrate).slope_b;
        const int32_t unit = awb_view_of<awb_chip_View>(rec.chip).rotation_unit;
        auto nonzero = [](const awb_gain_triple& g) { return g.r != 0 && g.g != 0 && g.b != 0; };
        // The record is accepted only when the D65 gain, the slope denominator and all channels of
        // the five spatial reference gains are nonzero and the rotation unit is 256.
        bool ok = nonzero(d65) && slope != 0 && unit == 256;
        for (const awb_gain_triple& g : spat) ok = ok && nonzero(g);
        if (ok) {
            t.nvram = rec;
        } else {
            // A rejected record leaves the previous working tuning in force and does not alter the
            // return value, so this line is the only sign of it. It passes 1 in place of the log
            // switch to be written in any case.
            core->log(1,
                      "[CAT][AWB] sensor_index:%d NvramErrLine:%d, SlopeDenominator:%d D65GainR:%d D65GainG:%d "
                      "D65GainB:%dLowSpatGainR:%d LowSpatGainG:%d LowSpatGainB:%dHighSpatGainR:%d HighSpatGainG:%d "
                      "HighSpatGainB:%dTemporalGainR:%d TemporalGainG:%d TemporalGainB:%dLowSpatCwfDfGainR:%d "
                      "LowSpatCwfDfGainG:%d LowSpatCwfDfGainB:%dHighSpatCwfDfGainR:%d HighSpatCwfDfGainG:%d "
                      "HighSpatCwfDfGainB:%d RotationMatrixUnit:%d NvramParam:Fail\n",
                      core->log_sensor, 147, slope, d65.r, d65.g, d65.b, spat[0].r, spat[0].g, spat[0].b, spat[1].r,
                      spat[1].g, spat[1].b, spat[2].r, spat[2].g, spat[2].b, spat[3].r, spat[3].g, spat[3].b, spat[4].r,
                      spat[4].g, spat[4].b, unit);
        }
    }
    // Only this many bytes are replaced; if the destination is larger, its tail keeps the earlier
    // contents.
    constexpr size_t kBlockBytes = 22340;
    static_assert(kBlockBytes <= sizeof(t.cs_block), "the block fits the colour-sensor copy");
    if (set->block != nullptr) {
        std::memcpy(&t.cs_block, set->block, kBlockBytes);
    } else {
        result = AWB_E_NO_CONTEXT;
    }
    if (set->stat_config != nullptr) {
        // The length comes from the destination, so the caller's buffer must hold at least that
        // many bytes. The same goes for the two AI blocks below.
        std::memcpy(&t.hwconfig, set->stat_config, sizeof(t.hwconfig));
    } else {
        result = AWB_E_NO_CONTEXT;
    }
    if (set->sa != nullptr) {
        std::memcpy(&t.aisanvram, set->sa, sizeof(t.aisanvram));
    } else {
        result = AWB_E_NO_CONTEXT;
    }
    if (set->ma != nullptr) {
        std::memcpy(&t.aimanvram, set->ma, sizeof(t.aimanvram));
    } else {
        result = AWB_E_NO_CONTEXT;
    }
    return result;
}
