// Where the estimation asks the colour-sensor assist: its readings in the side-information step,
// its preferred colour in the frame statistic, its cell confidences and sums in the block pass,
// its statistic-gain and daylight blending in the per-light gains, its row of the light
// probabilities and its share of the preference colour.
#include <climits>
#include <cstring>

#include "assists/colorsensor/colorsensor.h"
#include "core/awb_core_frame.h"
#include "core/awb_platform_types.h"

namespace {

int32_t rot_a(const awb_core_data* core) { return core->stat.conf.rotation[0]; }
int32_t rot_b(const awb_core_data* core) { return core->stat.conf.rotation[1]; }

// Assist value `type` of the reading: 0 (and beyond 12) its LV, 1..11 its fields from the colour
// temperature on, 12 the face assist's value, which no frame carries yet.
float reading_value(const awb_cs_info_t& info, int32_t type) {
    if (type == 12) return 0.0f;
    if (type < 1 || type > 12) return static_cast<float>(info.lv);
    // Types 1 to 10 index the floats that follow one another from cct, so reordering those fields
    // in awb_cs_info_t would silently change what a tuned type selects. Type 1 is cct itself.
    const float* fields = &info.cct;
    if (type <= 10) return fields[type - 1];
    float after_lux;
    // The word holds the bits of a float, so they are copied; a cast would convert the integer's
    // value instead.
    std::memcpy(&after_lux, &info.word44, sizeof(after_lux));
    return after_lux;
}

}  // namespace

void awb_cs_side_info(awb_core_data* core) {
    cs_ast_data& cs = core->sub.cs;
    awb_assist_info& assist = core->assist_info;
    // A switch-off is passed on once, so that the assist sees it.
    if (!(cs.enabled == 1 || (cs.enabled == 0 && cs.prev_enabled == 1))) return;
    for (int32_t i = 0; i < 2; ++i) {
        if (assist.cs_update[i] != 1) continue;
        awb_cs_info_t info = assist.cs[i];
        // Only the local copy is cleared. The reading in assist_info keeps its word44, which
        // reading_value still uses for type 11.
        info.word44 = 0;
        info.valid = 0;
        info.word52 = 0;
        cs_set_info(&cs, info);
        // Marks the reading as consumed, so the assist gets each one once.
        assist.cs_update[i] = 0;
    }
}

// Takes the assist's predicted light and gain, projects the predicted colour onto the locus, and
// scales the gain by the preference found there. When the assist is off or has no prediction,
// cs_gain keeps its earlier value.
void awb_cs_apply_prefer_color(awb_core_data* core) {
    cs_ast_data& cs = core->sub.cs;
    if (!cs_is_enabled(&cs)) return;
    cs_neutral_result r;
    std::memset(&r, 0, sizeof(r));
    if (cs_get_prediction(&cs, r) != 0) return;
    const int32_t cls = awb_get_light_class(r.predicted_light);
    // Preference factors count in 1/512, so 512 leaves the predicted gain unchanged. Light classes
    // above 2 keep it and skip the locus step.
    int32_t pref_r = 512;
    int32_t pref_b = 512;
    if (cls <= 2) {
        const awb_locus_line line = {core->common.slope[0], core->common.slope[1], core->common.slope[2],
                                     core->common.slope[3], core->common.slope[4]};
        const awb_locus_context ctx = {&line, core->scene_lv[0]};
        const awb_nvram_layout& t = core->sub.tuning.nvram;
        const awb_locus_class_tuning tuning = awb_locus_tuning_of(t.prefercolor, t.refinement, cls);
        awb_locus_point pt;
        std::memset(&pt, 0, sizeof(pt));
        awb_project_to_locus(&ctx, &pt, r.r, r.g, r.b);
        awb_adjust_gain_by_locus_distance(&ctx, cls, &tuning, &pt);
        pref_r = pt.out_r;
        pref_b = pt.out_b;
    }
    awb_gain_triple& g = core->sub.core.cs_gain;
    // The product is formed in 64 bits before the division: a gain of 600 with a preference of 576
    // gives 345600 / 512 = 675.
    g.r = static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(r.gain_r) * pref_r, 512));
    g.g = 512;
    g.b = static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(r.gain_b) * pref_b, 512));
    core->log(core->log_enable,
              "[%d][%s] PredictLight(%d) PredictorGain(%d, %d), AlgoPreferGain(%d, %d), csGain(%d, %d) \n",
              core->log_sensor, "cs_apply_prefer_color", r.predicted_light, r.gain_r, r.gain_b, pref_r, pref_b, g.r,
              g.b);
}

bool awb_cs_block_on(const awb_core_data* core) {
    return core->sub.core.input.mode_word == 1 && cs_is_enabled(&core->sub.cs);
}

void awb_cs_list_cells(awb_core_data* core, const awb_cell_record (*cells)[AWB_PB_STORE_COLS], int32_t rows,
                       int32_t cols) {
    cs_ast_data& cs = core->sub.cs;
    int32_t xs[AWB_PB_STORE_ROWS * AWB_PB_STORE_COLS];
    int32_t n = 0;
    // Without a second colour sensor the list stays empty, but cs_list_cells is still called, with
    // a count of 0.
    if (cs_is_double_cs(&cs)) {
        for (int32_t i = 0; i < rows; ++i) {
            for (int32_t j = 0; j < cols; ++j) {
                // Cells whose class lies outside 0 to 7 are left out. The list has room for a full
                // store grid, so rows and cols must stay within it.
                if (cells[i][j].cls >= 0 && cells[i][j].cls <= 7) xs[n++] = cells[i][j].x;
            }
        }
    }
    cs_list_cells(&cs, xs, n);
}

void awb_cs_block_finish(awb_core_data* core) {
    cs_ast_data& cs = core->sub.cs;
    // Light 0 is skipped. The remaining sums are finished before the R value, the printout and the
    // double-sensor probability are asked for.
    for (int32_t l = 1; l < AWB_LIGHT_COUNT; ++l) cs_finish_light_sum(&cs, l);
    cs_calc_r_value(&cs);
    cs_print_light_sum(&cs);
    cs_calc_double_prob(&cs);
}

void awb_cs_light_row(awb_core_data* core, int32_t row[AWB_LIGHT_COUNT]) { cs_calc_p5_prob(&core->sub.cs, row); }

// Replaces the gain in curr with a mix of itself and the assist's statistic gain for this light.
// When the assist is off, curr is not touched.
void awb_cs_blend_curr_gain(awb_core_data* core, int32_t light, awb_gain_triple* curr) {
    cs_ast_data& cs = core->sub.cs;
    if (!cs_is_enabled(&cs)) return;
    awb_gain_triple sta;
    calc_sta_gain(&cs, light, &sta, curr->r, curr->g, curr->b);
    core->log(core->log_enable,
              "[AWB][CS] light:%d  pb re-weighting cs gain(R/G/B):(%d,%d,%d) / cv gain(R/G/B):(%d,%d,%d)\n", light,
              sta.r, sta.g, sta.b, curr->r, curr->g, curr->b);
    // Starts at 0, the end of the scale that keeps the incoming gain.
    int32_t ratio = 0;
    get_sta_gain_bldratio(&cs, light, &ratio);
    awb_xy_point cs_xy, cv_xy;
    // Both gains are mixed as XY points and turned back afterwards, and all three conversions must
    // use the same rotation pair.
    awb_gain_to_xy(&cs_xy.x, &cs_xy.y, sta.r, sta.g, sta.b, rot_a(core), rot_b(core));
    awb_gain_to_xy(&cv_xy.x, &cv_xy.y, curr->r, curr->g, curr->b, rot_a(core), rot_b(core));
    awb_pair mixed;
    // Ratio 0 gives the incoming point and 100 the assist's: with x at 100 and 200, a ratio of 25
    // gives 125.
    awb_interp_pair_clamped(&mixed, ratio, 0, 100, {cv_xy.x, cv_xy.y}, {cs_xy.x, cs_xy.y});
    awb_xy_to_gain({mixed.v0, mixed.v1}, curr, rot_a(core), rot_b(core));
    core->log(core->log_enable,
              "[AWB][CS] light:%d  CS xryr:(%d,%d) CV xryr:(%d,%d) blending ratio:%d  blending gain(R/G/B):(%d,%d,%d)\n",
              light, cs_xy.x, cs_xy.y, cv_xy.x, cv_xy.y, ratio, curr->r, curr->g, curr->b);
}

// On false, prob is left as the caller set it, so the result must be checked before prob is used
// as the assist's answer.
bool awb_cs_day_prob(awb_core_data* core, int32_t light, int32_t* prob) {
    cs_ast_data& cs = core->sub.cs;
    if (!cs_is_enabled(&cs)) return false;
    get_dl_bldratio(&cs, light, prob);
    return true;
}

int32_t awb_cs_post_light(awb_core_data* core, int32_t light, int32_t p_final) {
    cs_ast_data& cs = core->sub.cs;
    if (!cs_is_enabled(&cs)) return 0;
    // The assist works on this function's own copy of p_final, so a change shows in the log line
    // but not in the caller's value. What the caller gets back is the assist's value for the
    // light.
    cs_calc_postlight_prob(&cs, light, &p_final);
    const int32_t pcs = cs_get_light_value(&cs, light);
    core->log(core->log_enable, "[%d] Light(%d) FinalGainProb(after face):%d   CSAstGainProb:%d \n", core->log_sensor,
              light, p_final, pcs);
    return pcs;
}

void awb_cs_enqueue(awb_core_data* core) {
    if (cs_is_enabled(&core->sub.cs)) cs_double_temp_enqueue(&core->sub.cs);
}

void awb_cs_prefer_assist(const awb_core_data* core, const awb_prefercolorv20_View& v20, int32_t* data,
                          int32_t* weight) {
    const awb_cs_info_t& info = core->assist_info.cs[0];
    const bool norm = v20.assist_norm != 0;
    float v[3] = {};
    // The third value is needed only as the divisor, so it is read only when normalising.
    for (int32_t i = 0; i < (norm ? 3 : 2); ++i) {
        v[i] = reading_value(info, v20.assist_select[i]) * static_cast<float>(v20.assist_coef[i]);
    }
    int32_t d = cs_trunc(v[0] - v[1]);
    // Without normalising, the result is the plain difference of the two weighted readings. With
    // it, weighted values of 600, 100 and 50 give (600 - 100) / 50 = 10.
    if (norm) d = awb_div_round(d, cs_trunc(v[2]));
    *data = d;
    // The tuned count is held to the size of the two local arrays.
    const int32_t count = awb_clamp(v20.assist_knot_count, 0, 8);
    int32_t xs[8], ys[8];
    bool any = false;
    for (int32_t k = 0; k < count; ++k) {
        xs[k] = v20.assist_knot[k];
        ys[k] = v20.assist_weight[k];
        // With no knots, or with every weight 0, the table is not consulted and the weight is 0.
        any = any || ys[k] != 0;
    }
    *weight = any ? awb_clamp(awb_lookup_table(d, xs, ys, count), 0, 100) : 0;
}

// Offers the first sensor's point, with the assist's p mapped to a confidence between the two
// knots: for knots 20 and 60, a p of 40 gives 50. While the assist is switched off, neither output
// is written.
bool awb_cs_entry_source(const awb_core_data* core, const int32_t knots[2], awb_xy_point* p, int32_t* q) {
    const cs_ast_data& cs = core->sub.cs;
    if (cs.enabled == 0) return false;
    *p = {cs.xr[0], cs.yr[0]};
    *q = awb_interp_clamped(cs.p, knots[0], knots[1], 0, 100);
    return true;
}

namespace {

// g x percent / 100, rounded: g is a tuned weight of any size, so the product is formed in 64 bits
// and the result held to int32.
int32_t scaled_percent(int32_t g, int64_t percent) {
    const int64_t v = awb_div_round_long(static_cast<int64_t>(g) * percent, 100);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

// Scales the tuned weight g of an entry by a percentage from the assist. Entries below 16 derive
// it from the first sensor's colour temperature, IR and lux, entries 16 to 31 use the probability
// of light entry - 16, and higher ones return g unchanged, as does a disabled assist.
int32_t awb_cs_entry_factor(const awb_core_data* core, int32_t entry, int32_t g, const int32_t triples[3][3]) {
    const cs_ast_data& cs = core->sub.cs;
    if (!cs_is_enabled(&cs)) return g;
    if (entry < 16) {
        const cs_sensor_reading& s = cs.reading[0];
        const int64_t abc = static_cast<int64_t>(cs_triple_factor(s.cct, triples[0])) * cs_triple_factor(s.ir, triples[1]) *
                            cs_triple_factor(s.lux, triples[2]);
        // Dividing the product of three percentages by 10000 leaves one percentage: 80 x 50 x 100
        // gives 40, which turns a g of 200 into 80.
        return scaled_percent(g, awb_div_round_long(abc, 10000));
    }
    if (entry < 32) return scaled_percent(g, cs_calc_light_prob(&cs, entry - 16));
    return g;
}
