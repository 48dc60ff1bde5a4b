// The preference colour: each present light's gains (current, spatial, equivalent), weighted by
// the light probabilities into one target; the temporal ring and predictor when too few cells are
// reliable; then the v20 preference.
#include <cstring>
#include <utility>

#include "core/awb_core_frame.h"
#include "toolbox/awb_wrap.h"
#include "core/awb_platform_types.h"
#include "core/awb_submodule_calls.h"
#include "core/awb_sunsky_hooks.h"

namespace {


// The day-probability table has 23 knots. Its lookup is given the last index, 22, and a step of 10
// LV units, so these two constants must change together with the tuned table.
constexpr int32_t kLv40Knots = 23;
constexpr int32_t kLvStep = 10;

// Both rotation words go into each gain-to-XY and XY-to-gain conversion here. A point formed with
// one pair and turned back with another would yield a different gain.
int32_t rot_a(const awb_core_data* core) { return core->stat.conf.rotation[0]; }
int32_t rot_b(const awb_core_data* core) { return core->stat.conf.rotation[1]; }

// Counterpart of xy_gain. Blends in this code are mostly done on XY points, so a gain goes through
// here first and the blended point goes back through xy_gain.
awb_xy_point gain_xy(const awb_core_data* core, const awb_gain_triple& g) {
    awb_xy_point p;
    awb_gain_to_xy(&p.x, &p.y, g.r, g.g, g.b, rot_a(core), rot_b(core));
    return p;
}
awb_gain_triple xy_gain(const awb_core_data* core, awb_xy_point p) {
    awb_gain_triple g;
    awb_xy_to_gain(p, &g, rot_a(core), rot_b(core));
    return g;
}
// Moves from a at x0 to b at x1, each coordinate on its own, and holds the end points outside that
// range. With x 25 in 0 to 100, a.x 100 and b.x 200, the result's x is 125.
awb_xy_point interp_xy(int32_t x, int32_t x0, int32_t x1, awb_xy_point a, awb_xy_point b) {
    awb_pair out;
    awb_interp_pair_clamped(&out, x, x0, x1, {a.x, a.y}, {b.x, b.y});
    return {out.v0, out.v1};
}

// Tells whether the compensated sums (comp_cal) replace the plain calibrated ones. It needs both
// the tuning's enable and gain set 2 or 3. awb_light_curr_gain and the statistic-gain sums in
// calc_prefer_color_v20 ask the same question, so both work from the same sums of a light.
bool cal_illum_on(const awb_core_data* core) {
    const int32_t set = core->pregain.gain_set;
    return core->sub.core.cal_illum.enable != 0 && (set == 2 || set == 3);
}

// The spatial-predictor bounds of a light: its low and high LV.
void spat_bounds(const awb_core_data* core, int32_t light, int32_t* lo, int32_t* hi) {
    const awb_tuning_band band =
        awb_view_item(core->sub.tuning.nvram.spatpredictor, &awb_spatpredictor_View::light_lv, light);
    *lo = band.low;
    *hi = band.high;
}

}  // namespace

// Picks the expected white point of a light from brightness alone. Reference points 0 and 1 are
// the low and high LV ends, 3 and 4 replace them for CWF and DF, and point 2 is the shared
// low-light point. Other values of light, such as the AWB_LIGHT_COUNT that awb_spatial_face_xy
// passes, use points 0 and 1.
void awb_get_spat_xy_by_lv(awb_core_data* core, int32_t lv, int32_t light, int32_t lv_lo, int32_t lv_hi,
                           int32_t lv_low_light, int32_t mode, awb_xy_point* out) {
    const bool second = light == AWB_LIGHT_CWF || light == AWB_LIGHT_DF;
    const awb_xy_point low = core->ref_xy[second ? 3 : 0];
    const awb_xy_point high = core->ref_xy[second ? 4 : 1];
    const awb_xy_point low_light = core->ref_xy[2];
    // Tuned bounds may come in reversed order. Taking the smaller one keeps lo at or below lv_hi,
    // so the branches below still cover each LV.
    const int32_t lo = lv_lo < lv_hi ? lv_lo : lv_hi;
    // With bounds 50 and 100, LV 75 gives the midpoint of low and high, and LV 101 gives high.
    // Below 50 the mode decides: 0 holds low, 1 jumps to the low-light point, and other values
    // slide from the low-light point at LV 0 to low at the smaller of lo and lv_low_light.
    if (lv > lv_hi) {
        *out = high;
    } else if (lv >= lo) {
        *out = interp_xy(lv, lo, lv_hi, low, high);
    } else if (mode == 0) {
        *out = low;
    } else if (mode == 1) {
        *out = low_light;
    } else {
        *out = interp_xy(lv, 0, lo < lv_low_light ? lo : lv_low_light, low_light, low);
    }
}

// Fills the measured side of pr: the gain from the sums, its raw copy, the locus-corrected gain
// and the XY points of both. assist lets the cs hook blend the gain before the copy is taken, so
// raw and corrected gains both carry that blend.
void awb_locus_curr_gain(awb_core_data* core, int32_t j, awb_gain_triple rgb, awb_light_pref* pr, bool assist) {
    awb_rgb_to_gain(rgb.r, rgb.g, rgb.b, &pr->curr_gain);
    if (assist) awb_cs_blend_curr_gain(core, j, &pr->curr_gain);
    // The copy must come before the locus correction, because awb_light_eqv_gains builds the
    // no-preference gain from the uncorrected point.
    pr->curr_gain_raw = pr->curr_gain;
    // Light classes above 2 skip the locus step, so their corrected and raw gains stay equal.
    const int32_t cls = awb_get_light_class(j);
    if (cls <= 2) {
        const awb_nvram_layout& t = core->sub.tuning.nvram;
        const awb_locus_line line = {core->common.slope[0], core->common.slope[1], core->common.slope[2],
                                     core->common.slope[3], core->common.slope[4]};
        const awb_locus_context ctx = {&line, core->scene_lv[0]};
        const awb_locus_class_tuning tuning = awb_locus_tuning_of(t.prefercolor, t.refinement, cls);
        awb_locus_point pt;
        std::memset(&pt, 0, sizeof(pt));
        awb_project_to_locus(&ctx, &pt, rgb.r, rgb.g, rgb.b);
        awb_adjust_gain_by_locus_distance(&ctx, cls, &tuning, &pt);
        // out_r and out_b are factors with 512 as one, and green stays as it is. A red gain of 600
        // with out_r 530 becomes 600 x 530 / 512, rounded to 621. The product is formed in 64 bits
        // so that it can't overflow.
        pr->curr_gain.r = static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(pr->curr_gain.r) * pt.out_r, 512));
        pr->curr_gain.b = static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(pr->curr_gain.b) * pt.out_b, 512));
    }
    pr->curr_xy = gain_xy(core, pr->curr_gain);
    pr->curr_xy_raw = gain_xy(core, pr->curr_gain_raw);
}

// Chooses the sums for light j and passes them on with the assist enabled. The result lands in
// cs.pref[j], which awb_light_eqv_prob needs filled before it runs.
void awb_light_curr_gain(awb_core_data* core, int32_t j) {
    awb_core_state& cs = core->sub.core;
    const awb_light_stat& ls = cs.light;
    const awb_cal_illum& ci = cs.cal_illum;
    const bool comp = cal_illum_on(core);
    const awb_gain_triple rgb = comp ? awb_gain_triple{ci.comp_cal_r[j], ci.comp_cal_g[j], ci.comp_cal_b[j]}
                                     : awb_gain_triple{ls.cal_r[j], ls.cal_g[j], ls.cal_b[j]};
    awb_locus_curr_gain(core, j, rgb, &cs.pref[j], true);
}

// Blends from the spatial point at probability 0 to the measured point at 100. spat_xy, curr_xy,
// curr_xy_raw and eqv_prob must be set beforehand. Both gains share the spatial end and the
// probability, and differ only in whether the measured end has the locus correction.
void awb_light_eqv_gains(awb_core_data* core, awb_light_pref* pr) {
    pr->eqv_xy = interp_xy(pr->eqv_prob, 0, 100, pr->spat_xy, pr->curr_xy);
    pr->eqv_gain = xy_gain(core, pr->eqv_xy);
    pr->nopref_gain = xy_gain(core, interp_xy(pr->eqv_prob, 0, 100, pr->spat_xy, pr->curr_xy_raw));
}

// Works out how far light j's measurement is trusted over the spatial prediction, in percent. It
// starts from a table over LV, then lowers or adjusts the value step by step, keeps the stages in
// eqv_stage and finally forms the equivalent gains. The spatial and measured points of cs.pref[j]
// must already be final.
void awb_light_eqv_prob(awb_core_data* core, int32_t j) {
    awb_core_state& cs = core->sub.core;
    awb_light_pref& pr = cs.pref[j];
    const awb_nvram_layout& t = core->sub.tuning.nvram;
    int32_t ys[kLv40Knots];
    for (int32_t k = 0; k < kLv40Knots; ++k) ys[k] = awb_view_item(t.dayprob, &awb_lv40_prob_View::prob, j, k);
    int32_t c = 0;
    // The hook may supply the probability itself, and the tuned curve is read only when it
    // declines. This lookup uses scene_lv[1], while the spatial point and the sub-window step use
    // scene_lv[0].
    if (!awb_cs_day_prob(core, j, &c)) c = awb_lookup_uniform_table(core->scene_lv[1], ys, kLv40Knots - 1, kLvStep);
    pr.day_prob = c;
    const int32_t thr = cs.lv_param.light_noise_thr[j][0];
    const int32_t pb = cs.light.pb[j];
    int32_t e = c;
    // A light with fewer cells than its noise threshold has its probability scaled down in
    // proportion. With 30 cells, a threshold of 120 and a table value of 80, e becomes 20.
    pr.noisy = pb < thr ? 1 : 0;
    if (pr.noisy != 0) e = awb_interp_clamped(pb, 0, thr, 0, c);
    pr.eqv_stage[0] = e;
    e = awb_subwin_eqv_prob(core, j, e);
    // The limit costs prefer_limit x limit / 16 points. A prefer_limit of 32 and a limit of 10
    // take 20 points off, so 80 becomes 60. The value may go negative here and is held to 0 to 100
    // only after the extra colours.
    pr.limit = cs.light_limit[j];
    // Tuned words: the product and the difference wrap in 32 bits, as the toolbox's rules do.
    e = awb_wrap::wsub(e, awb_wrap::wmul(awb_view_item(t.statlimit, &awb_statlimit_View::prefer_limit, j), pr.limit) / 16);
    pr.eqv_stage[1] = e;
    const awb_extra_color_table& ec = cs.extra;
    // Each extra colour in mode 1 cuts the probability by a share of weight2 x out_c / 256
    // percent. With 128 and 50 the cut is 25 percent, so 60 becomes 45. Cuts compound from one
    // colour to the next.
    for (int32_t k = 0; k < AWB_EXTRA_COLORS; ++k) {
        if (ec.entry[k].mode != 1) continue;
        const int32_t h = ec.entry[k].weight2[j];
        const int32_t l = cs.extra_stat[k].out_c;
        if (h == 0 || l == 0) continue;
        e = awb_div_round(awb_wrap::wmul(e, awb_wrap::wsub(100, awb_div_round(awb_wrap::wmul(h, l), 256))), 100);
        core->log(core->log_enable, "[%d] ExtraColor[%d] Mode_DL_Prob DaylightLocusProb[%d]  %d ", core->log_sensor, k, j,
                  e);
    }
    pr.eqv_stage[2] = e;
    // The clamp comes before the sun assist, which receives a pointer and may replace the
    // percentage. The gains are formed last so that they use whatever it leaves.
    pr.eqv_prob = awb_clamp(e, 0, 100);
    awb_sa_day_prob(core, j, &pr.eqv_prob);
    awb_light_eqv_gains(core, &pr);
}

// Builds a second set of gains for light j straight from the calibrated sums, without the
// compensated sums, the cs blend, the locus correction or the sunset shift. It writes only to
// cs.plain[j], so it leaves the preference path in cs.pref untouched.
void awb_light_plain_gains(awb_core_data* core, int32_t j) {
    awb_core_state& cs = core->sub.core;
    awb_light_plain& pl = cs.plain[j];
    const awb_light_stat& ls = cs.light;
    awb_rgb_to_gain(ls.cal_r[j], ls.cal_g[j], ls.cal_b[j], &pl.curr_gain);
    pl.curr_xy = gain_xy(core, pl.curr_gain);
    int32_t lo = 0, hi = 0;
    spat_bounds(core, j, &lo, &hi);
    const awb_refinement_Param& ref = core->sub.tuning.nvram.refinement;
    awb_get_spat_xy_by_lv(core, core->scene_lv[0], j, lo, hi, awb_view_item(ref, &awb_refinement_View::low_light_lv, j),
                          awb_view_field(ref, &awb_refinement_View::spat_mode), &pl.spat_xy);
    pl.spat_gain = xy_gain(core, pl.spat_xy);
    // The tuned mix weight and the points may lie anywhere in int32: the mix is formed saturating in
    // 64 bits (exact wherever it fits) and held to int32.
    const int64_t m = pl.mix_weight;
    // m is the measured point's weight in percent and the spatial point gets the rest. With m 30,
    // a measured 200 and a spatial 100 give (6000 + 7000) / 100 = 130. m is not clamped, so a
    // value outside 0 to 100 extrapolates.
    auto mix = [m](int32_t a, int32_t b) {
        const int64_t v = awb_wrap::sadd64(awb_wrap::smul64(a, m), awb_wrap::smul64(b, 100 - m)) / 100;
        return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    pl.mix_xy = {mix(pl.curr_xy.x, pl.spat_xy.x), mix(pl.curr_xy.y, pl.spat_xy.y)};
    pl.mix_gain = xy_gain(core, pl.mix_xy);
}

// Gives the spatial point for the whole scene rather than for one light, pulled toward the face
// gain by the face probability. As side effects it stores the face probability and the spatial
// gain before the face pull in the predictor, so a second call overwrites the first one's values.
void awb_spatial_face_xy(awb_core_data* core, int32_t lv, int32_t lv_lo, int32_t lv_hi, int32_t lv_low_light,
                         int32_t mode, awb_xy_point* out) {
    awb_predictor& pd = core->sub.core.predictor;
    awb_xy_point spatial;
    awb_get_spat_xy_by_lv(core, lv, AWB_LIGHT_COUNT, lv_lo, lv_hi, lv_low_light, mode, &spatial);
    pd.spatial_gain = xy_gain(core, spatial);
    const awb_xy_point cal = {awb_view_field(core->sub.tuning.nvram.calibrate, &awb_calibrate_View::cal_x),
                              awb_view_field(core->sub.tuning.nvram.calibrate, &awb_calibrate_View::cal_y)};
    int32_t face_prob = 0;
    // The light share is passed as a full 100 because no single light is meant, and the third
    // output isn't wanted here, hence the null pointer.
    awb_face_assist_calc_p3(core, AWB_LIGHT_COUNT, spatial, &cal, 100, &face_prob, nullptr);
    pd.face_prob = face_prob;
    *out = spatial;
    awb_xy_point face_xy = spatial;
    // At probability 0 the face gain isn't read and the spatial point goes out unchanged. At 100
    // the output is the face point itself.
    if (face_prob >= 1) {
        pd.face_gain = core->face_pref.face_gain;
        face_xy = gain_xy(core, pd.face_gain);
        *out = interp_xy(face_prob, 0, 100, spatial, face_xy);
    }
    core->log(core->log_enable, "FaceProb %d  SpatialXY (%d, %d) FaceXY (%d, %d)  outXY (%d, %d) \n", face_prob,
              spatial.x, spatial.y, face_xy.x, face_xy.y, out->x, out->y);
}

// Scales v by a gain with 512 as one. Below 2^20 the product is formed in 64 bits and rounded:
// 1000 x 600 / 512 gives 1172. From 2^20 on the shift comes first, which drops the low nine bits
// of v: 1048576 with gain 600 gives 2048 x 600 = 1228800.
int32_t awb_scale_d65(int32_t v, int32_t g) {
    if (v < 0x100000) return static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(v) * g, 512));
    return static_cast<int32_t>((static_cast<uint32_t>(v) >> 9) * static_cast<uint32_t>(g));
}

// Shifts the daylight spatial point toward the mean colour of the sunset cells. It edits
// cs.pref[AWB_LIGHT_DAYLIGHT] in place, so it must run after that point is set and before
// awb_light_eqv_prob reads it.
void awb_sunset_spat(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    const awb_sunset_View t = awb_view_of<awb_sunset_View>(core->sub.tuning.nvram.sunset);
    const awb_sunset_stat& sun = cs.sunset;
    if (t.enable != 1 || sun.count <= 0) {
        cs.sunset_flag = 0;
        return;
    }
    const int32_t lv = core->scene_lv[0];
    const int32_t lv_lo = t.lv_low;
    const int32_t lv_hi = t.lv_high;
    const int32_t day_pb = cs.light.pb[AWB_LIGHT_DAYLIGHT];
    // 64 bits: the fractions are tuning, the product of two words.
    auto share = [day_pb](int32_t f) {
        const int64_t v = (static_cast<int64_t>(f) * day_pb) >> 8;
        return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    // Both thresholds are fractions of the daylight cell count, with 256 as one. With 200 daylight
    // cells, a share of 64 means 50 cells.
    const int32_t start = share(t.start_share);
    const int32_t whole = share(t.whole_share);
    // The sunset needs a scene brighter than the lower LV bound, enough daylight cells and more
    // sunset cells than the start share. Returning here leaves sunset_flag at the value it had.
    if (lv <= lv_lo || day_pb <= t.day_cells_min || sun.count <= start) return;
    cs.sunset_flag = 1;
    const awb_gain_triple unit = core->unit_gain;
    awb_xy_point sun_xy;
    awb_rgb_to_xy(&sun_xy.x, &sun_xy.y, awb_scale_d65(sun.r, unit.r), awb_scale_d65(sun.g, unit.g),
                  awb_scale_d65(sun.b, unit.b), rot_a(core), rot_b(core));
    awb_light_pref& pr = cs.pref[AWB_LIGHT_DAYLIGHT];
    // Two blends are chained, first by cell count and then by LV. With start 50, whole 100 and 75
    // sunset cells, toward lies halfway to the sunset point. An LV midway between its bounds then
    // takes half of that, so the spatial point moves a quarter of the way.
    const awb_xy_point toward = interp_xy(sun.count, start, whole, pr.spat_xy, sun_xy);
    pr.spat_xy = interp_xy(lv, lv_lo, lv_hi, pr.spat_xy, toward);
    pr.spat_gain = xy_gain(core, pr.spat_xy);
}

// The fluorescent and CWF sub-window step of a light's probability e.
int32_t awb_subwin_eqv_prob(awb_core_data* core, int32_t light, int32_t e) {
    // Only F and CWF have a sub-window, and other lights keep their probability. For these two,
    // the position of the sub-window's mean picks a reduced value, and the cell share and LV then
    // decide how much of that reduction applies.
    if (light != AWB_LIGHT_F && light != AWB_LIGHT_CWF) return e;
    awb_core_state& cs = core->sub.core;
    const awb_nvram_layout& t = core->sub.tuning.nvram;
    const awb_subwin_View w = light == AWB_LIGHT_F ? awb_view_of<awb_subwin_View>(t.subwinf)
                                                   : awb_view_of<awb_subwin_View>(t.subwincwf);
    const awb_subwin_stat& sw = cs.subwin[light == AWB_LIGHT_F ? 0 : 1];
    if (w.enable == 0 || sw.count <= 0) return e;
    awb_box_set boxes = awb_view_of<awb_box_set>(t.awbarea);
    const awb_xy_box& box = boxes.box[light];
    const int32_t old = e;
    const int32_t scale = w.scale;
    // The reduced end of the range, with a scale of 256 as one. An e of 80 and a scale of 128 give
    // 40.
    const int32_t low = static_cast<int32_t>((static_cast<int64_t>(e) * scale) >> 8);
    if (w.lut_mode != 0) {
        const int32_t left = w.ref_x, right = box.x_upper, bottom = box.y_lower, top = w.ref_y;
        const int32_t vx = w.vertex_x, vy = w.vertex_y;
        int32_t v = e;
        // The vertex must lie strictly inside the area. This makes each side's extent positive, so
        // the interpolations below have a real range. Otherwise v stays e and only a log line is
        // written.
        if (vx > left && vx < right && vy > bottom && vy < top) {
            // Differences of tuned words may pass 32 bits: taken in 64 and saturated.
            auto diff = [](int64_t a, int64_t b) {
                const int64_t d = a - b;
                return static_cast<int32_t>(d > INT32_MAX ? INT32_MAX : d);
            };
            const int32_t mx = sw.x, my = sw.y;
            // The offset from the vertex is paired with the extent on the same side: right or left
            // for x, top or bottom for y. This lets an off-centre vertex use a different slope on
            // each side.
            const int32_t dx = mx > vx ? diff(mx, vx) : diff(vx, mx);
            const int32_t sx = mx > vx ? diff(right, vx) : diff(vx, left);
            const int32_t dy = my > vy ? diff(my, vy) : diff(vy, my);
            const int32_t sy = my > vy ? diff(top, vy) : diff(vy, bottom);
            // Along the axis on which the mean lies further out, relative to the area's extent.
            if (static_cast<int64_t>(dy) * sx > static_cast<int64_t>(dx) * sy) {
                // A mean at the vertex gets low, and one at the edge of the area gets e back. With
                // e 80, low 40 and a mean halfway to the edge on the leading axis, v is 60.
                v = awb_interp_clamped(dy, 0, sy, low, e);
            } else {
                v = awb_interp_clamped(dx, 0, sx, low, e);
            }
        } else {
            core->log(core->log_enable, "getLutValue2D : Invalid Vertex (%d %d)  & Area LRUD(%d %d %d %d) !!!", vx, vy,
                      left, right, top, bottom);
        }
        e = awb_clamp(v, 0, 100);
    } else {
        // Tuned points far apart would overflow the squares: a distance saturates at sqrt(2^31).
        auto dist = [](int64_t dx, int64_t dy) {
            constexpr int64_t kMax = 46340;  // the largest v with v^2 below 2^31
            const bool far = dx > kMax || dx < -kMax || dy > kMax || dy < -kMax;
            const int64_t sq = far ? INT32_MAX : dx * dx + dy * dy;
            return awb_sqrt_int(static_cast<int32_t>(sq > INT32_MAX ? INT32_MAX : sq));
        };
        // u is the distance from the reference point to the corner at x_upper and y_lower, and d
        // is the distance to the measured mean. This mode runs the other way from the table mode:
        // a mean at the reference point keeps e, and one as far away as the corner or farther gets
        // low.
        const int32_t u = dist(static_cast<int64_t>(box.x_upper) - w.ref_x, static_cast<int64_t>(box.y_lower) - w.ref_y);
        const int32_t d = dist(static_cast<int64_t>(sw.x) - w.ref_x, static_cast<int64_t>(sw.y) - w.ref_y);
        e = awb_interp_clamped(d, 0, u, e, low);
    }
    // The reduction is weighted by the sub-window's share of the light's cells, then by LV. With
    // old 80, e 40 and 50 of 100 cells, h is 60. An LV midway between the bounds then returns 70.
    const int32_t h = awb_interp_clamped(sw.count, 0, cs.light.pb[light], old, e);
    return awb_interp_clamped(core->scene_lv[0], w.lv_low, w.lv_high, old, h);
}

// The sky colour target of awb_sky_Param: where the sky X lies in its range picks the (R, B) gain
// between the thresholds around it.
void awb_sky_color_target(awb_core_data* core, awb_gain_triple* target) {
    // Runs only when the sky tuning is on, the sky has a weight and its band is the bright band.
    // Otherwise the target stays as it came in.
    awb_core_state& cs = core->sub.core;
    awb_sky_border& sky = cs.sky_border;
    if (cs.sky.enable != 1 || sky.weight == 0 || sky.band != sky.bright_band) return;
    const awb_sky_View t = awb_view_of<awb_sky_View>(core->sub.tuning.nvram.sky);
    const int64_t lo = t.x_low;
    const int64_t hi = t.x_high;
    // Position of the sky X within its tuned range, in percent and not clamped to 0 to 100. With a
    // range of -200 to 200, an X of 0 gives 50. An empty or reversed range gives 0 instead of
    // dividing by zero or a negative width.
    const int64_t ratio = hi > lo ? (static_cast<int64_t>(sky.xy.x) - lo) * 100 / (hi - lo) : 0;
    sky.color_ratio = static_cast<int32_t>(ratio > INT32_MAX ? INT32_MAX : ratio < INT32_MIN ? INT32_MIN : ratio);
    int32_t thr[4];
    for (int32_t k = 0; k < 4; ++k) thr[k] = t.ratio_thr[k];
    // The value 3 stands for "no segment found yet" and also ends the search. A ratio at or above
    // the last of the ascending thresholds leaves it at 3, which is then taken as segment 2, where
    // the clamped interpolation holds the last tuned gain.
    int32_t seg = 3;
    for (int32_t k = 0; k < 3 && seg == 3; ++k) {
        if (sky.color_ratio >= thr[k] && sky.color_ratio < thr[k + 1]) seg = k;
    }
    seg = seg > 2 ? 2 : seg;
    const int32_t r = awb_interp_clamped(sky.color_ratio, thr[seg], thr[seg + 1], t.gain_rb[seg].r, t.gain_rb[seg + 1].r);
    const int32_t b = awb_interp_clamped(sky.color_ratio, thr[seg], thr[seg + 1], t.gain_rb[seg].b, t.gain_rb[seg + 1].b);
    // The tuned pair is completed with a green of 512 and divided by the unit gain, as the extra
    // colours are, before it is blended with the target.
    awb_gain_divide(&sky.color_gain, {r, 512, b}, core->unit_gain);
    const awb_gain_triple before = *target;
    // The sky weight is a percentage: 0 would keep the target and 100 would replace it with the
    // sky gain. before is a copy, so the call doesn't read the target it is writing, and the log
    // can show both.
    awb_interp_gain_clamped(target, sky.weight, 0, 100, before, sky.color_gain);
    core->log(core->log_enable, "Sky Color Weighting %d, Gain In %d %d %d, Gain Out %d %d %d ", sky.weight, before.r,
              before.g, before.b, target->r, target->g, target->b);
}

// Appends an entry to the eight-slot ring that awb_temporal_predict reads. A negative head marks
// an empty ring. The entry is written at tail after tail has moved, so head is the oldest entry
// and tail the newest.
void awb_ring_push(awb_core_state* cs, const awb_gain_info_entry& entry) {
    awb_gain_info& ring = cs->gain_info;
    if (ring.head < 0) {
        ring.head = 0;
        ring.tail = 0;
    } else if (ring.tail < 0) {
        ring.tail = 0;
    } else {
        // Counts the used slots, with the wrap considered. Head 0 and tail 2 give 3; head 3 and
        // tail 2 give 2 - 3 + 9 = 8. At 8 the head advances first, which drops the oldest entry
        // and keeps tail from running into it.
        const int32_t count = ring.tail < ring.head ? ring.tail - ring.head + 9 : ((ring.tail - ring.head) % 8) + 1;
        if (count > 7) ring.head = static_cast<int16_t>((ring.head + 1) % 8);
        ring.tail = static_cast<int16_t>((ring.tail + 1) % 8);
    }
    ring.entry[ring.tail] = entry;
    // ring_count stops at 8, the ring's capacity. The predictor only logs it and counts entries
    // from head and tail itself.
    if (cs->ring_count < 8) ++cs->ring_count;
}

// Predicts a white point without relying on the current frame's cells alone, with and without
// preference. It blends a temporal point from the ring with a spatial point from LV and faces.
// cs.reliability must be set before the call, because it decides whether current_x is considered.
void awb_temporal_predict(awb_core_data* core, awb_xy_point* xy, awb_xy_point* nopref_xy, int32_t current_x) {
    awb_core_state& cs = core->sub.core;
    awb_predictor& pd = cs.predictor;
    const awb_refinement_View ref = awb_view_of<awb_refinement_View>(core->sub.tuning.nvram.refinement);
    const awb_spatpredictor_View spat = awb_view_of<awb_spatpredictor_View>(core->sub.tuning.nvram.spatpredictor);
    const int32_t lv_lo = spat.lv_low;
    const int32_t lv_hi = spat.lv_high;
    const int32_t lv = core->scene_lv[0];
    const awb_gain_info& ring = cs.gain_info;
    // The entries from head to tail.
    awb_gain_info_entry e[8];
    int32_t n = 0;
    if (ring.head >= 0 && ring.tail >= 0) {
        // Copies the entries oldest first, so the sorting below works on the local array and
        // leaves the ring in order. The k bound ends the walk after eight slots even if tail is
        // never met.
        for (int32_t i = ring.head, k = 0; k < 8; i = (i + 1) % 8, ++k) {
            e[n++] = ring.entry[i];
            if (i == ring.tail) break;
        }
    }
    // The weighting needs four entries. With three or fewer, the spatial and face point stands in
    // for the temporal one.
    if (n > 3) {
        // The entries' LVs and the frame's are the host's, each anywhere in int32: their distance
        // is taken in 64 bits.
        auto dist = [lv](const awb_gain_info_entry& a) {
            const int64_t d = static_cast<int64_t>(a.word[1]) - lv;
            return d < 0 ? -d : d;
        };
        for (int32_t k = 0; k < n; ++k) e[k].word[0] = lv;
        // Sorts by distance in LV, nearest first, so the first four entries come from the scenes
        // closest in brightness. Equal distances are swapped too, so changing the comparison to a
        // strict one could alter which entries make the first four on a tie.
        for (int32_t pass = 0; pass < n - 1; ++pass) {
            for (int32_t k = 0; k + 1 < n; ++k) {
                if (dist(e[k]) >= dist(e[k + 1])) std::swap(e[k], e[k + 1]);
            }
        }
        // Reorders only the four chosen entries, by cell count in falling order. The entry with
        // the most cells then takes the largest weight.
        for (int32_t pass = 0; pass < 3; ++pass) {
            for (int32_t k = 0; k + 1 < 4; ++k) {
                if (e[k].word[2] < e[k + 1].word[2]) std::swap(e[k], e[k + 1]);
            }
        }
        // The weights add up to 16, which is the divisor below. X values of 100, 104, 90 and 94
        // give 800 + 416 + 180 + 188 = 1584, so the mean is 99. Changing a weight means changing
        // the divisor too.
        static const int32_t kWeight[4] = {8, 4, 2, 2};
        int64_t acc[5] = {};
        int64_t g[2][3] = {};
        for (int32_t k = 0; k < 4; ++k) {
            acc[0] += static_cast<int64_t>(kWeight[k]) * e[k].word[3];
            acc[1] += static_cast<int64_t>(kWeight[k]) * e[k].word[4];
            acc[2] += static_cast<int64_t>(kWeight[k]) * e[k].word[5];
            acc[3] += static_cast<int64_t>(kWeight[k]) * e[k].word[6];
            acc[4] += static_cast<int64_t>(kWeight[k]) * e[k].word[1];
            for (int32_t s = 0; s < 2; ++s) {
                g[s][0] += static_cast<int64_t>(kWeight[k]) * e[k].gain[s].r;
                g[s][1] += static_cast<int64_t>(kWeight[k]) * e[k].gain[s].g;
                g[s][2] += static_cast<int64_t>(kWeight[k]) * e[k].gain[s].b;
            }
        }
        // The points are divided with truncation, while the LV and the gains below are rounded.
        pd.xy = {static_cast<int32_t>(acc[0] / 16), static_cast<int32_t>(acc[1] / 16)};
        pd.nopref_xy = {static_cast<int32_t>(acc[2] / 16), static_cast<int32_t>(acc[3] / 16)};
        pd.lv = static_cast<int32_t>(awb_div_round_long(acc[4], 16));
        pd.gain = {static_cast<int32_t>(awb_div_round_long(g[0][0], 16)), static_cast<int32_t>(awb_div_round_long(g[0][1], 16)),
                   static_cast<int32_t>(awb_div_round_long(g[0][2], 16))};
        pd.nopref_gain = {static_cast<int32_t>(awb_div_round_long(g[1][0], 16)),
                          static_cast<int32_t>(awb_div_round_long(g[1][1], 16)),
                          static_cast<int32_t>(awb_div_round_long(g[1][2], 16))};
    } else {
        // No history means no separate no-preference point, so both variants share one point and
        // one gain. Only the mode differs from the spatial call below.
        awb_spatial_face_xy(core, lv, lv_lo, lv_hi, ref.face_low_light_lv, ref.temporal_face_mode, &pd.xy);
        pd.nopref_xy = pd.xy;
        pd.gain = pd.nopref_gain = xy_gain(core, pd.xy);
    }
    awb_spatial_face_xy(core, lv, lv_lo, lv_hi, ref.face_low_light_lv, ref.spatial_face_mode, &pd.spatial_xy);
    // awb_spatial_face_xy stored the gain of the point before the face pull. This replaces it with
    // the gain of the blended point, which is the one the final blend uses.
    pd.spatial_gain = xy_gain(core, pd.spatial_xy);
    pd.prob = cs.lv_param.nonneutral_prob;
    pd.eqv_prob = pd.prob;
    const awb_nonneutral_View nonneutral = awb_view_of<awb_nonneutral_View>(core->sub.tuning.nvram.nonneutral);
    const int32_t slope = nonneutral.slope;
    const int32_t offset = nonneutral.offset;
    const int32_t dx = current_x > pd.xy.x ? current_x - pd.xy.x : pd.xy.x - current_x;
    const int32_t b = dx - offset;
    if (cs.reliability != AWB_NO_LIGHT) {
        // Lowers the temporal share when the frame has at least half the needed cells and its X
        // differs from the temporal X by more than the offset. With prob 80, slope 128, offset 20
        // and a difference of 60, b is 40, the cut is 128 x 40 / 256 = 20 percent and eqv_prob
        // becomes 64. The upper clamp keeps it from rising above prob.
        if (cs.light.total_pb * 2 >= cs.lv_param.noise_thr && b > 0) {
            pd.eqv_prob = awb_clamp(awb_div_round(pd.prob * (100 - ((slope * b) >> 8)), 100), 0, pd.prob);
        }
        core->log(core->log_enable,
                  " Neutral.i4X = %d, Temporal_Buf.i4X = %d, XrOffset = %d, Slope = %d, OffsetThr = %d, NeutralBlkNum = "
                  "%d, NonneutralBlkThr = %d",
                  current_x, pd.xy.x, dx, slope, offset, cs.light.total_pb, cs.lv_param.noise_thr);
    }
    *xy = interp_xy(pd.eqv_prob, 0, 100, pd.spatial_xy, pd.xy);
    *nopref_xy = interp_xy(pd.eqv_prob, 0, 100, pd.spatial_xy, pd.nopref_xy);
    // Both points are blends with eqv_prob as the temporal share: 0 is purely spatial and 100
    // purely temporal. The gains are kept in the predictor, while the caller receives the points.
    pd.target = xy_gain(core, *xy);
    pd.target_nopref = xy_gain(core, *nopref_xy);
    const awb_gain_triple& s = pd.spatial_gain;
    const awb_gain_triple& f = pd.face_gain;
    const awb_gain_triple& t = pd.gain;
    core->log(core->log_enable,
              "TempBuf %d  Prob %d Eqv Prob %d Spatial %3d %3d %3d Face %3d %3d %3d Temp %3d %3d %3d  Target %3d %3d %3d",
              cs.ring_count, pd.prob, pd.eqv_prob, s.r, s.g, s.b, f.r, f.g, f.b, t.r, t.g, t.b, pd.target.r, pd.target.g,
              pd.target.b);
}

namespace {

// An extra colour seen in the frame pulls the target toward its own gain, by its out A.
void extra_color_targets(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    awb_gain_triple& target = cs.target.target;
    const awb_gain_triple unit = core->unit_gain;
    // The colours are applied one after another, each on the target the previous one left, so
    // their order in the table matters when several are present.
    for (int32_t k = 0; k < AWB_EXTRA_COLORS; ++k) {
        const awb_extra_color& e = cs.extra.entry[k];
        const awb_extra_color_stat& st = cs.extra_stat[k];
        if (e.mode != 1 || st.out_a == 0) continue;
        const awb_xy_point centre = e.count_box.centre;
        // With no counted cells there is no mean to form, so the box centre is used. This also
        // avoids a division by zero.
        const awb_xy_point stat_xy =
            st.count == 0 ? centre : awb_xy_point{st.x_sum / st.count, st.y_sum / st.count};
        // gain_mode selects where the colour comes from. Mode 1 scales the current target, mode 3
        // uses the measured mean and modes 2 and 4 use the box centre. Other modes, and the
        // measured ones without an enabled count box, start from the tuned gain.
        const int32_t mode = e.gain_mode;
        const bool measured_mode = mode >= 2 && mode <= 4;
        const bool boxed = measured_mode && e.count_box.enable != 0;
        awb_gain_triple measured = {512, 512, 512};
        if (measured_mode) measured = xy_gain(core, mode == 3 ? stat_xy : centre);
        // The channels the strength corrects: the measured ones when a count box measured them.
        int32_t cr = boxed ? measured.r : e.gain.r;
        int32_t cb = boxed ? measured.b : e.gain.b;
        if (mode != 1 && e.gain_strength != 0) {
            const awb_gain_triple m = xy_gain(core, stat_xy);
            // The tuned box's centre, formed in 64 bits (its bounds may be anywhere in int32).
            const awb_gain_triple b =
                xy_gain(core, {static_cast<int32_t>((static_cast<int64_t>(e.count_box.x_upper) + e.count_box.x_lower) / 2),
                               static_cast<int32_t>((static_cast<int64_t>(e.count_box.y_upper) + e.count_box.y_lower) / 2)});
            // Scales a channel by how far the measured gain lies from the box centre's, with a
            // strength of 64 as full effect. For c 600, strength 32, measured 550 and centre 500:
            // 600 x 32 x 50 / 64 = 15000, divided by 500 is 30, so 630 comes out. A zero centre
            // gain leaves c unchanged.
            auto correct = [&](int32_t c, int32_t mv, int32_t bv) {
                if (bv == 0) return c;
                // Gains anywhere in int32 and a tuned strength: the product saturates in 64 bits
                // (exact wherever it fits) and the corrected gain is held to int32.
                const int64_t t = awb_wrap::smul64(awb_wrap::smul64(c, e.gain_strength), static_cast<int64_t>(mv) - bv) >> 6;
                const int64_t v = c + t / bv;
                return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
            };
            cr = correct(cr, m.r, b.r);
            cb = correct(cb, m.b, b.b);
        }
        awb_gain_triple colour;
        if (mode == 1) {
            // The tuned gain acts as a factor with 512 as one: a target red of 600 and a factor of
            // 640 give 750.
            colour = {(target.r * e.gain.r) >> 9, 512, (target.b * e.gain.b) >> 9};
        } else if (boxed) {
            colour = {awb_div_round(cr * e.gain.r, 512), 512, awb_div_round(cb * e.gain.b, 512)};
        } else {
            colour = {cr, 512, cb};
        }
        // Colours built from absolute gains are divided by the unit gain before they meet the
        // target. Mode 1 skips this because its colour is derived from the target itself.
        if (mode != 1) awb_gain_divide(&colour, colour, unit);
        const awb_gain_triple before = target;
        awb_interp_gain_clamped(&target, st.out_a, 0, 100, before, colour);
        core->log(core->log_enable, "[%d] ExtraColor[%d]  Target %d %d %d  Predefine %d %d %d  Count %d  Weight %d ",
                  core->log_sensor, k, before.r, before.g, before.b, colour.r, colour.g, colour.b, st.count, st.out_a);
        core->log(core->log_enable, "[%d] ExtraColor[%d] Mode_Gain New Target %d %d %d \n", core->log_sensor, k,
                  target.r, target.g, target.b);
    }
}

}  // namespace

// Turns the per-light statistics into cs.target. Without a present light the predictor gives the
// target. Otherwise the lights' gains are averaged by probability, and the result is used as it is
// or mixed with the prediction when cells are few. Both paths then go through the same closing
// adjustments.
void calc_prefer_color_v20(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    awb_light_stat& ls = cs.light;
    awb_target_gain& out = cs.target;
    const int32_t pb = ls.total_pb;
    const int32_t thr = cs.lv_param.noise_thr;
    const awb_gain_triple unit = core->unit_gain;
    if (cs.light_mask == 0) {
        // Set before the prediction so that awb_temporal_predict skips its comparison with
        // current_x, which is just a placeholder 0 here.
        cs.reliability = AWB_NO_LIGHT;
        awb_xy_point xy, nopref;
        awb_temporal_predict(core, &xy, &nopref, 0);
        out.target = xy_gain(core, xy);
        out.target_no_pref = out.target;
        out.stat_gain = out.target;
        core->log(core->log_enable, "[%d] NoAnyReliable  PB %d  Thr %d  Target %3d %3d %3d", core->log_sensor, pb, thr,
                  out.target.r, out.target.g, out.target.b);
    } else {
        int64_t sum[3] = {}, nopref[3] = {}, ratio[3] = {};
        int32_t total = 0;
        const awb_refinement_View ref = awb_view_of<awb_refinement_View>(core->sub.tuning.nvram.refinement);
        for (int32_t j = 0; j < AWB_LIGHT_COUNT; ++j) {
            if ((cs.light_mask & awb_light_mask_bit(j)) == 0) continue;
            awb_light_pref& pr = cs.pref[j];
            // The order of these steps matters. The measured and spatial points come first, the
            // sunset step then corrects the daylight spatial point, and only then does
            // awb_light_eqv_prob blend the two. final_gain needs the eqv_gain which that blend
            // produces.
            awb_light_curr_gain(core, j);
            int32_t lo = 0, hi = 0;
            spat_bounds(core, j, &lo, &hi);
            awb_get_spat_xy_by_lv(core, core->scene_lv[0], j, lo, hi, ref.low_light_lv[j], ref.spat_mode, &pr.spat_xy);
            pr.spat_gain = xy_gain(core, pr.spat_xy);
            if (j == AWB_LIGHT_DAYLIGHT) awb_sunset_spat(core);
            awb_light_eqv_prob(core, j);
            awb_light_plain_gains(core, j);
            // The tuned preference gain enters only final_gain. nopref_gain goes into its own sum
            // without it, so the two averages show the target with and without preference.
            awb_gain_multiply(&pr.final_gain, pr.eqv_gain, cs.lv_param.prefer_gain[j]);
            const int32_t p = ls.p[j];
            int32_t pface = 0;
            int32_t p3 = 100;
            const awb_xy_point cal = {awb_view_field(core->sub.tuning.nvram.calibrate, &awb_calibrate_View::cal_x),
                                      awb_view_field(core->sub.tuning.nvram.calibrate, &awb_calibrate_View::cal_y)};
            awb_face_assist_calc_p3(core, j, pr.eqv_xy, &cal, p, &pface, &p3);
            ls.p3[j] = p3;
            ls.p_face[j] = pface;
            // The light's probability is split into shares for the face gain, the cs gain and the
            // light's own gain. With p 60, a face share of 15 and a cs share of 5, the light keeps
            // 40. Each share then weights its gain in the sums below.
            ls.p_final[j] = awb_clamp(p - pface, 0, 100);
            const int32_t pcs = awb_cs_post_light(core, j, ls.p_final[j]);
            ls.p_final[j] -= pcs;
            const int32_t pf = ls.p_final[j];
            const awb_gain_triple& face = core->face_pref.face_gain;
            const awb_gain_triple csg = pcs != 0 ? cs.cs_gain : awb_gain_triple{0, 0, 0};
            const awb_gain_triple gains[2] = {pr.final_gain, pr.nopref_gain};
            int64_t* acc[2] = {sum, nopref};
            for (int32_t k = 0; k < 2; ++k) {
                acc[k][0] += static_cast<int64_t>(pf) * gains[k].r + static_cast<int64_t>(pface) * face.r +
                             static_cast<int64_t>(pcs) * csg.r;
                acc[k][1] += static_cast<int64_t>(pf) * gains[k].g + static_cast<int64_t>(pface) * face.g +
                             static_cast<int64_t>(pcs) * csg.g;
                acc[k][2] += static_cast<int64_t>(pf) * gains[k].b + static_cast<int64_t>(pface) * face.b +
                             static_cast<int64_t>(pcs) * csg.b;
                core->log(core->log_enable,
                          k == 0 ? "[%d] Light(%d), P(%d), P3(%d),Pfinal(%.3d), AwbGain (%d,%d,%d),Pface (%.3d), "
                                   "FaceGain(%d,%d,%d),Pcs (%.3d), CSGain(%d,%d,%d),Accumulated outputGain(%d,%d,%d)\n"
                                 : "[%d] Light(%d), P(%d), P3(%d),Pfinal(%.3d), AwbGainNoPref (%d,%d,%d),Pface (%.3d), "
                                   "FaceGain(%d,%d,%d),Pcs (%.3d), CSGain(%d,%d,%d),Accumulated outputGain(%d,%d,%d)\n",
                          core->log_sensor, j, p, p3, pf, gains[k].r, gains[k].g, gains[k].b, pface, face.r, face.g,
                          face.b, pcs, csg.r, csg.g, csg.b, static_cast<int32_t>(acc[k][0]),
                          static_cast<int32_t>(acc[k][1]), static_cast<int32_t>(acc[k][2]));
            }
            // Adds the whole probability p, not pf, because the face and cs shares were
            // accumulated as well. Dividing by pf alone would make the average too large.
            total += p;
            const bool comp = cal_illum_on(core);
            const int32_t cr = comp ? cs.cal_illum.comp_cal_r[j] : ls.cal_r[j];
            const int32_t cg = comp ? cs.cal_illum.comp_cal_g[j] : ls.cal_g[j];
            const int32_t cb = comp ? cs.cal_illum.comp_cal_b[j] : ls.cal_b[j];
            // The third sum collects green-to-red and green-to-blue ratios with 512 as one, taken
            // directly from the cell sums. It has no locus, spatial, face or preference part and
            // becomes stat_gain on reliable frames.
            ratio[0] += static_cast<int64_t>(awb_ratio_q9(cg, cr)) * p;
            ratio[1] += 512LL * p;
            ratio[2] += static_cast<int64_t>(awb_ratio_q9(cg, cb)) * p;
            const awb_gain_triple& sp = pr.spat_gain;
            const awb_gain_triple& cu = pr.curr_gain;
            const awb_gain_triple& eq = pr.eqv_gain;
            const awb_gain_triple& pg = cs.lv_param.prefer_gain[j];
            core->log(core->log_enable,
                      "L%d  PB %3d  WPB %6d  RGB Sum %8d %8d %8d  XrYr %5d %5d  EqvProb %3d  Spat %3d %3d %3d  Curr %3d "
                      "%3d %3d  Eqv %3d %3d %3d  Pref %3d %3d %3d  Limit %d\n",
                      j, ls.pb[j], ls.wpb[j], ls.sum_r[j], ls.sum_g[j], ls.sum_b[j], ls.xy[j].x, ls.xy[j].y, pr.eqv_prob,
                      sp.r, sp.g, sp.b, cu.r, cu.g, cu.b, eq.r, eq.g, eq.b, pg.r, pg.g, pg.b, pr.limit);
        }
        // Divides by the summed probabilities to give a weighted mean. Two lights with 75 and 25
        // percent and red gains of 600 and 500 give 57500 / 100 = 575.
        auto norm = [total](const int64_t v[3]) {
            return awb_gain_triple{static_cast<int32_t>(awb_div_round_long(v[0], total)),
                                   static_cast<int32_t>(awb_div_round_long(v[1], total)),
                                   static_cast<int32_t>(awb_div_round_long(v[2], total))};
        };
        awb_gain_triple gain = norm(sum);
        // The sun assist changes the preferred gain only. It runs before the XY point is taken, so
        // the ring entry and the blend with the prediction both include it.
        awb_sa_blend_gain(core, &gain);
        const awb_gain_triple gain_nopref = norm(nopref);
        const awb_gain_triple stat_gain = norm(ratio);
        const awb_xy_point gxy = gain_xy(core, gain);
        const awb_xy_point nxy = gain_xy(core, gain_nopref);
        // Frames with the strobe on are kept out of the history, so flash light doesn't steer
        // later predictions.
        if (cs.input.strobe == 0) {
            const int32_t min_pb = awb_view_field(core->sub.tuning.nvram.temporalpredictor, &awb_temporalpredictor_View::min_pb);
            const int32_t ring_cells = cs.lv_param.ring_cells;
            // Only frames with enough cells in total and few CWF and DF cells are remembered.
            // Those two lights have spatial reference points of their own, which the scene-wide
            // prediction doesn't use.
            if (pb >= min_pb && ls.pb[AWB_LIGHT_CWF] < ring_cells && ls.pb[AWB_LIGHT_DF] < ring_cells) {
                awb_gain_info_entry entry;
                std::memset(&entry, 0, sizeof(entry));
                entry.gain[0] = gain;
                entry.gain[1] = gain_nopref;
                // The word positions are a contract with awb_temporal_predict: 1 is the LV, 2 the
                // cell count, 3 and 4 the preferred point, 5 and 6 the no-preference point. Word 0
                // stays zero here.
                entry.word[1] = core->scene_lv[0];
                entry.word[2] = pb;
                entry.word[3] = gxy.x;
                entry.word[4] = gxy.y;
                entry.word[5] = nxy.x;
                entry.word[6] = nxy.y;
                awb_ring_push(&cs, entry);
            }
            awb_cs_enqueue(core);
        }
        // The push above comes first, so a frame with few cells can already be in the ring when
        // its own prediction is made.
        if (pb < thr) {
            cs.reliability = AWB_NON_RELIABLE;
            awb_xy_point pxy, pnxy;
            awb_temporal_predict(core, &pxy, &pnxy, gxy.x);
            // The frame's own point gets a share of pb / thr and the prediction gets the rest.
            // With 30 cells and a threshold of 120, the target lies a quarter of the way from the
            // predicted point to the measured one.
            out.target = xy_gain(core, interp_xy(pb, 0, thr, pxy, gxy));
            out.target_no_pref = xy_gain(core, interp_xy(pb, 0, thr, pnxy, nxy));
            out.stat_gain = out.target;
            const awb_gain_triple& m = cs.predictor.mix_nopref;
            core->log(core->log_enable,
                      "[%d] NonReliable  PB %d  Thr %d  ST %3d %3d %3d  Mix %3d %3d %3d  MixNoP %3d %3d %3d Target %3d %3d "
                      "%3d TarNoP %3d %3d %3d",
                      core->log_sensor, pb, thr, gain.r, gain.g, gain.b, gain_nopref.r, gain_nopref.g, gain_nopref.b,
                      m.r, m.g, m.b, out.target.r, out.target.g, out.target.b, out.target_no_pref.r,
                      out.target_no_pref.g, out.target_no_pref.b);
        } else {
            cs.reliability = AWB_RELIABLE;
            out.target = gain;
            out.target_no_pref = gain_nopref;
            out.stat_gain = stat_gain;
            core->log(core->log_enable, "[%d] Reliable  PB %d  Thr %d  Target %3d %3d %3d", core->log_sensor, pb, thr,
                      out.target.r, out.target.g, out.target.b);
        }
    }
    (void)unit;
    // These steps run for reliable, unreliable and lightless frames alike, in a fixed order. The
    // extra colours, the sky and the sun assist are given only the target, so the no-preference
    // and statistic gains keep the values set above. The v20 preference comes last and so acts on
    // the fully adjusted target.
    extra_color_targets(core);
    awb_sky_color_target(core, &out.target);
    awb_sa_apply_target(core, &out.target);
    predict_face_pref_process(core);
    awb_pdamp_process(core);
    awb_apply_prefer_v20(core, &out.target, true);
}
