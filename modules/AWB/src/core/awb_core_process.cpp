// The estimation's state machine: one step per call (0 frame input, 1 side information, 2 frame
// statistic, 3 light estimation), the sub-modules notified before each, and the light
// probabilities of step 3.
#include <cstring>
#include <initializer_list>

#include "assists/face/face.h"
#include "assists/sunsky/sunsky.h"
#include "assists/sunsky/sunsky.h"
#include "base/awb_result.h"
#include "base/awb_slot.h"
#include "core/awb_aimap_hooks.h"
#include "core/awb_core_frame.h"
#include "core/awb_core_services.h"
#include "core/awb_platform_types.h"
#include "core/awb_submodule_calls.h"
#include "core/awb_sunsky_hooks.h"
#include "toolbox/awb_wrap.h"

using awb_wrap::wmul;
using awb_wrap::wmul64;
using awb_wrap::wsub;

namespace {

constexpr int32_t kLumWeights = 17;
// LV tables: 19 knots over LV 0..180 and 23 knots over LV + 40, both with step 10.
constexpr int32_t kLvKnots = 19;
// The larger of the two knot counts. It also sizes the scratch arrays below, so a table with more
// knots must raise this value first.
constexpr int32_t kLv40Knots = 23;
constexpr int32_t kLvStep = 10;


// Channel `c` (R, G, B) of a gain triple.
int32_t channel(const awb_gain_triple& g, int32_t c) { return c == 0 ? g.r : c == 1 ? g.g : g.b; }

// A table of `knots` values over LV.
int32_t lookup_lv(const int32_t* table, int32_t knots, int32_t lv) {
    // The scratch row has room for the longest table, and only its first `knots` entries are
    // filled. The lookup takes the index of the last knot, not the count, hence knots - 1.
    int32_t ys[kLv40Knots];
    for (int32_t k = 0; k < knots; ++k) ys[k] = table[k];
    return awb_lookup_uniform_table(lv, ys, knots - 1, kLvStep);
}

// The 17 luminance weights at LV from three tables over three LV knots.
template <typename View>
void lv_weights(const View& v, int32_t lv, int32_t out[kLumWeights]) {
    // The middle knot picks the segment: below it the weights run from table 0 to table 1, from it
    // upward from table 1 to table 2. With knots 50, 100 and 150, LV 120 lies two fifths of the
    // way from table 1 to table 2. At the middle knot itself both segments give table 1, so there
    // is no jump.
    const int32_t k0 = v.lv_knot[0];
    const int32_t k1 = v.lv_knot[1];
    const int32_t k2 = v.lv_knot[2];
    const bool low = lv < k1;
    const int32_t a = low ? 0 : 1;
    for (int32_t j = 0; j < kLumWeights; ++j) {
        const int32_t y0 = v.table[a][j];
        const int32_t y1 = v.table[a + 1][j];
        out[j] = low ? awb_interp_clamped(lv, k0, k1, y0, y1) : awb_interp_clamped(lv, k1, k2, y0, y1);
    }
}

// Step 0 refuses a grid beyond the per-cell arrays and does not advance the state, so the later
// steps multiply bounded dimensions here.
int32_t cells_of(const awb_core_data* core) {
    return static_cast<int32_t>(core->sensor_setup.pb.pb_width) * core->sensor_setup.pb.pb_height;
}

// Takes over what the assists delivered since the last frame, records which request each result
// belongs to, and ends with the LV-dependent parameters that steps 2 and 3 work from. The update
// flags are one-shot: a result is consumed once and its flag cleared.
void step_side_info(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    awb_assist_info& assist = core->assist_info;

    // The host's request as the assist keeps it (with its force mode and tuning enable): the
    // assist becomes active only once it has taken a map.
    const int32_t sa_enable = core->sub.sunast.requested;
    core->log(core->log_enable, "[%d][%s] AISA-Info bUpdate:%d Enable:%d CurrEnable:%d\n", core->log_sensor, "awb",
              assist.sa.update, sa_enable, cs.aisa_current);
    // aisa_current remembers that a map has been taken. The first frame after switching off
    // therefore clears the request number and passes the null record once through the next branch;
    // later frames pass it only while the fade lasts. Without a new map an enabled assist keeps
    // its earlier request number.
    if (sa_enable == 1 && assist.sa.update == 1) {
        cs.req.req_aisa = assist.sa.magic;
        awb_sa_pass_scene(core, &assist.sa);
        assist.sa.update = 0;
        cs.aisa_current = 1;
    } else if (sa_enable == 0 && cs.aisa_current == 1) {
        cs.req.req_aisa = 0;
        awb_sa_pass_scene(core, nullptr);
        cs.aisa_current = 0;
    } else if (sa_enable == 0 && sa_is_fading(&core->sub.sunast) != 0) {
        // Switched off, the assist fades its strength out one step per record it receives and
        // then resets its queues: the off record goes every frame until then.
        awb_sa_pass_scene(core, nullptr);
    }

    awb_ma_frame_input(core);

    awb_cs_side_info(core);

    const int32_t* face = cs.input.face_enable;
    core->log(core->log_enable, "[%d][%s] AIFA-Info bUpdate:%d AstEn:%d PrefEn:%d\n", core->log_sensor, "awb",
              assist.aifa_update, face[2], face[0]);
    // Either face switch is enough to take the result. With both off the update flag stays set, so
    // the result waits until one is switched on. Unlike the AISA number, these request numbers
    // fall back to 0 on each frame that takes no new result.
    if (assist.aifa_update == 1 && (face[2] == 1 || face[0] == 1)) {
        cs.req.req_aifa = assist.aifa.magic;
        cs.req.stt_aifa = assist.aifa.stat_magic;
        awb_face_set_aifa_info(core, assist.aifa);
        assist.aifa_update = 0;
    } else {
        cs.req.req_aifa = 0;
        cs.req.stt_aifa = 0;
    }
    face_set_windows(&core->sub.face);
    hdr_wb_se_state1(core);

    // The callee expects LV + 40 and subtracts the 40 itself; passing scene_lv[0] would shift its
    // lookups by four knots.
    awb_update_lv_param(core, core->scene_lv[1]);
    const awb_request_numbers& r = cs.req;
    core->log(core->log_enable,
              "[%d][SET_INFO] Input buffer - ReqNum(Main:%d, AISA:%d, AIMA:%d, AIFA:%d, FD:%d), SttNum(Main:%d, "
              "AIFA:%d, FDMap:%d) \n",
              core->log_sensor, r.req_main, r.req_aisa, r.req_aima, r.req_aifa, r.req_fd, r.stt_main, r.stt_aifa,
              r.stt_fdmap);
}

// Scales each light's channel sums by the D65 gain. A nonzero statlimit mode switches all three
// channels to the adjusted sums together, so one light never mixes the two sources. The locus
// projection for P2 reads the result.
void calibrated_sums(awb_core_data* core) {
    awb_light_stat& ls = core->sub.core.light;
    const awb_gain_triple d65 = awb_view_of<awb_d65gain_View>(core->sub.tuning.nvram.d65gain).gain;
    const bool adjusted = awb_view_field(core->sub.tuning.nvram.statlimit, &awb_statlimit_View::mode) != 0;
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        ls.cal_r[i] = awb_scale_d65(adjusted ? ls.adj_r[i] : ls.sum_r[i], d65.r);
        ls.cal_g[i] = awb_scale_d65(adjusted ? ls.adj_g[i] : ls.sum_g[i], d65.g);
        ls.cal_b[i] = awb_scale_d65(adjusted ? ls.adj_b[i] : ls.sum_b[i], d65.b);
    }
}

// P0 from the luminance-weighted counts, then the limit that removes lights with too few cells.
bool light_p0(awb_core_data* core) {
    awb_light_stat& ls = core->sub.core.light;
    int32_t total = 0;
    int32_t m = 0;
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        total += ls.pb[i];
        m += ls.p0_weight[i];
    }
    // Stored before the early return, so the count is current even when no light has any weight.
    // Each P0 is then its share in percent: weights 30 and 10 give 75 and 25. A false return means
    // no light is left, either here or after the limit.
    ls.total_pb = total;
    if (m == 0) return false;
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) ls.p0[i] = awb_div_round(100 * ls.p0_weight[i], m);
    return awb_limit_p0(core, ls.p0, total, ls.cells);
}

// Needs light_p0 to have run: it reads the limited P0 and total_pb. The sums must already carry
// the calibration and any illuminant compensation.
void light_p2(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    awb_light_stat& ls = cs.light;
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        ls.p2[i] = awb_locus_p2(core, i, {ls.cal_r[i], ls.cal_g[i], ls.cal_b[i]}, ls.p0[i], ls.total_pb, ls.cells,
                                core->scene_lv[0]);
    }
}

// An extra colour seen in the frame takes part of the evidence of the lights it resembles.
void extra_color_damping(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    awb_light_stat& ls = cs.light;
    const awb_extra_color_table& ec = cs.extra;
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        // Several active colours act one after another on the same P2, so their reductions
        // multiply rather than add. The index comes from the active list and is range-checked
        // before it selects an entry.
        for (int32_t k = 0; k < ec.active_count && k < AWB_EXTRA_COLORS; ++k) {
            const int32_t e = ec.active[k];
            if (e < 0 || e >= AWB_EXTRA_COLORS || ec.entry[e].mode != 1) continue;
            const int32_t weight = ec.entry[e].weight1[i];
            const int32_t s = cs.extra_stat[e].out_b;
            if (weight == 0 || s == 0) continue;
            // The strength is in 1/256 units: weight 50 with strength 128 removes 25 percent, so a
            // P2 of 80 becomes 60. A tuned weight can push `keep` outside 0..100, which is why the
            // result is clamped.
            const int32_t keep = wsub(100, awb_div_round(wmul(weight, s), 256));
            ls.p2[i] = awb_clamp(awb_div_round(wmul(ls.p2[i], keep), 100), 0, 100);
            core->log(core->log_enable, "[%d] ExtraColor[%d] Mode_P2 Weight %d  P2 %d ", core->log_sensor, e, s,
                      ls.p2[i]);
        }
    }
    // This copy already contains the extra-colour reduction. It is taken before awb_sa_damp_p2
    // runs, so it lacks only what comes after this point.
    std::memcpy(ls.p2_undamped, ls.p2, sizeof(ls.p2));
}

void combine_probabilities(awb_core_data* core) {
    // Multiplies the five rows per light and rescales the products to percent, so a zero in any
    // row removes the light. With P0 of 60 and 40, P2 of 50 and 100 and all other factors 100, the
    // scaled products are 3000000 and 4000000, giving P of 43 and 57. Five factors of 100 already
    // make 10^10, more than 32 bits hold.
    awb_core_state& cs = core->sub.core;
    awb_light_stat& ls = cs.light;
    int64_t p[AWB_LIGHT_COUNT];
    int64_t sum = 0;
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        // Probabilities the tuning scales: the product and the sum wrap in 64 bits.
        int64_t product = static_cast<int64_t>(ls.p0[i]) * ls.p1[i];
        for (const int32_t factor : {ls.p2[i], ls.p_ma[i], ls.p_cs[i]}) product = wmul64(product, factor);
        p[i] = awb_div_round_long(product, 1000);
        sum = awb_wrap::wadd64(sum, p[i]);
    }
    // With nothing left to share out, the division below would be by zero. P and the mask are
    // cleared together so that neither names a light the other lacks.
    if (sum == 0) {
        std::memset(ls.p, 0, sizeof(ls.p));
        cs.light_mask = 0;
        return;
    }
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) ls.p[i] = static_cast<int32_t>(awb_div_round_long(wmul64(100, p[i]), sum));
    const int32_t* r[5] = {ls.p0, ls.p1, ls.p2, ls.p_ma, ls.p};
    core->log(core->log_enable,
              "P0  STB %3d  H %3d  WF %3d  F %3d  CWF %3d  D %3d  S %3d  DF %3d\n"
              "P1  STB %3d  H %3d  WF %3d  F %3d  CWF %3d  D %3d  S %3d  DF %3d\n"
              "P2  STB %3d  H %3d  WF %3d  F %3d  CWF %3d  D %3d  S %3d  DF %3d\n"
              "MA  STB %3d  H %3d  WF %3d  F %3d  CWF %3d  D %3d  S %3d  DF %3d\n"
              "P   STB %3d  H %3d  WF %3d  F %3d  CWF %3d  D %3d  S %3d  DF %3d\n",
              r[0][0], r[0][1], r[0][2], r[0][3], r[0][4], r[0][5], r[0][6], r[0][7], r[1][0], r[1][1], r[1][2],
              r[1][3], r[1][4], r[1][5], r[1][6], r[1][7], r[2][0], r[2][1], r[2][2], r[2][3], r[2][4], r[2][5],
              r[2][6], r[2][7], r[3][0], r[3][1], r[3][2], r[3][3], r[3][4], r[3][5], r[3][6], r[3][7], r[4][0],
              r[4][1], r[4][2], r[4][3], r[4][4], r[4][5], r[4][6], r[4][7]);
    // The mask follows P0, not the combined P: a light that P1 or P2 brought to zero still has its
    // bit set, as long as the sum was not zero.
    cs.light_mask = 0;
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        if (ls.p0[i] > 0) cs.light_mask |= awb_light_mask_bit(i);
    }
}

// The order matters: the block pass and the summary come before the probabilities, and these
// before the preferred colour. Notification 5 is sent from inside awb_light_probabilities, between
// 4 and 6.
void step_light(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    awb_light_stat& ls = cs.light;
    awb_submodule_notify(core, 4);
    awb_block_pass(core);
    awb_light_summary(core);
    awb_light_probabilities(core);
    awb_submodule_notify(core, 6);
    calc_prefer_color_v20(core);
    hdr_wb_se_state3(core);

    // Copied after the last calls of the step, so whatever they write to these rows is included.
    // The request numbers are copied alongside, which ties the published rows to the inputs they
    // came from.
    const int32_t* rows[7] = {ls.p0, ls.p1, ls.p2, ls.p, ls.p3, ls.p_final, ls.p_face};
    for (int32_t r = 0; r < 7; ++r) std::memcpy(cs.prob_out.row[r], rows[r], sizeof(cs.prob_out.row[r]));
    cs.req_out = cs.req;
}

}  // namespace

// Rescales a row to percentages in place. An all-zero row is left alone and reported as false.
// Each entry is rounded on its own, so the total can miss 100: three equal entries become 33 each.
bool awb_normalise_row(int32_t row[AWB_LIGHT_COUNT]) {
    // Rows that tuning at the int32 ends fills: the sum and the percentages are formed in 64 bits
    // (a percentage beyond int32 is held to it).
    int64_t sum = 0;
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) sum += row[i];
    if (sum == 0) return false;
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        const int64_t v = awb_div_round_long(100 * static_cast<int64_t>(row[i]), sum);
        row[i] = static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    }
    return true;
}

// Returns true without touching the row when the limit is disabled. Otherwise it drops weak
// lights, softens those just above the limit and renormalises; false means that the remaining
// entries sum to zero.
bool awb_limit_p0(const awb_core_data* core, int32_t p0[AWB_LIGHT_COUNT], int32_t total, int32_t basis) {
    const awb_refinement_View ref = awb_view_of<awb_refinement_View>(core->sub.tuning.nvram.refinement);
    if (ref.p0_limit_enable == 0) return true;
    int32_t q = ref.p0_limit;
    const int32_t u = ref.p0_limit_knee;
    // Tuning words times counts wrap in 32 bits, as the rules' products do.
    const int32_t r = awb_div_round(wmul(basis, ref.p0_limit_fraction), 100);
    // With few counted cells the limit shrinks in proportion. For basis 768 and fraction 25, r is
    // 192; a total of 96 halves a limit of 10 to 5.
    if (r != 0 && total < r) q = awb_div_round(wmul(q, total), r);
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        int32_t& v = p0[i];
        // Entries under q vanish, and those between q and the knee u ramp from 0 up to u, so the
        // curve meets the untouched values at u without a step. With q = 5 and u = 15, an entry of
        // 9 becomes 15 * 4 / 10 = 6.
        if (v < q) {
            v = 0;
        } else if (v < u && u > q) {
            v = awb_div_round(wmul(u, wsub(v, q)), wsub(u, q));
        }
    }
    return awb_normalise_row(p0);
}

// Rates how well a light's colour fits the locus, 100 being neutral. Lights of a class above 2 or
// without P0 skip the projection and start from 100. The projection takes its LV from the core
// context, while the `lv` argument only steers the pull at the end, so a caller passing another LV
// changes just that part.
int32_t awb_locus_p2(const awb_core_data* core, int32_t light, awb_gain_triple rgb, int32_t p0, int32_t total,
                     int32_t basis, int32_t lv) {
    const awb_nvram_layout& t = core->sub.tuning.nvram;
    const int32_t cls = awb_get_light_class(light);
    int32_t p2 = 100;
    if (cls <= 2 && p0 != 0) {
        const awb_locus_line line = {core->common.slope[0], core->common.slope[1], core->common.slope[2],
                                     core->common.slope[3], core->common.slope[4]};
        const awb_locus_context ctx = {&line, core->scene_lv[0]};
        awb_locus_point pt;
        std::memset(&pt, 0, sizeof(pt));
        awb_project_to_locus(&ctx, &pt, rgb.r, rgb.g, rgb.b);
        // Each class has two curves, one for each side of the locus: a nonzero side picks curve 0,
        // a zero side curve 1.
        const awb_p2_curve curve =
            awb_view_item(t.prefercolor, &awb_prefercolor_View::p2_table, cls, pt.side != 0 ? 0 : 1);
        // The curve has knots 0 to 10, spaced 100 apart, or 200 for WF, which stretches its curve
        // over twice the distance. Values are in 1/256 units: 128 yields a P2 of 50.
        const int32_t value = awb_lookup_uniform_table(pt.dist, curve.value, 10, light == AWB_LIGHT_WF ? 200 : 100);
        p2 = awb_div_round(wmul(100, value), 256);
    }
    const awb_refinement_View ref = awb_view_of<awb_refinement_View>(t.refinement);
    // Pulls P2 back towards neutral in three stages: when few cells were counted, when LV is low,
    // and when P0 is high. For the first, basis 800 and fraction 25 give n = 200; a total of 100
    // then turns a P2 of 40 into 70. Each stage works on the result of the one before.
    if (ref.p2_pull_enable != 0) {
        const int32_t n = awb_div_round(wmul(basis, ref.p2_pull_fraction), 100);
        p2 = awb_interp_clamped(total, 0, n, 100, p2);
        p2 = awb_interp_clamped(lv, 0, ref.p2_pull_lv, 100, p2);
        p2 = awb_interp_clamped(p0, ref.p2_pull_p0_low, ref.p2_pull_p0_high, p2, 100);
    }
    return p2;
}

// Builds the probability rows in dependency order: calibrated sums, optional illuminant
// compensation, P0, then P1, P2 and the assists' rows, and last their product.
void awb_light_probabilities(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    awb_light_stat& ls = cs.light;
    calibrated_sums(core);
    const int32_t gain_set = core->pregain.gain_set;
    if (cs.cal_illum.enable != 0 && (gain_set == 2 || gain_set == 3)) {
        for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) cal_illum_inv_comp_gain_rgb(core, i);
    }
    awb_submodule_notify(core, 5);

    // Only the mask is reset here. The probability rows keep the zeros that
    // awb_core_clear_step_data wrote before the step, so the step depends on that clearing.
    if (!light_p0(core)) {
        cs.light_mask = 0;
    } else {
        const awb_lv40_prob_View p1 = awb_view_of<awb_lv40_prob_View>(core->sub.tuning.nvram.p1);
        // P1 is tabulated over LV + 40, so LV 60 reads knot 10.
        for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) ls.p1[i] = lookup_lv(p1.prob[i], kLv40Knots, core->scene_lv[1]);
        light_p2(core);
        extra_color_damping(core);
        awb_sa_damp_p2(core);
        for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) ls.p3[i] = 100;
        // The AI map fills its row only when it runs; otherwise it leaves P alone.
        for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) ls.p_ma[i] = 100;
        awb_moonast_calc_light_prob(core, ls.p_ma);
        awb_cs_light_row(core, ls.p_cs);
        combine_probabilities(core);
    }
}

// Evaluates the LV-dependent tuning for the current frame. Tables with 19 knots are read at LV,
// those with 23 knots at LV + 40: LV 85 is looked up as 85 in the first and 125 in the second. The
// cell and block counts must be set already, which step 0 does.
void awb_update_lv_param(awb_core_data* core, int32_t lv40) {
    awb_core_state& cs = core->sub.core;
    awb_lv_param& lp = cs.lv_param;
    const awb_nvram_layout& t = core->sub.tuning.nvram;
    const int32_t lv = lv40 - 40;
    const int32_t cells = cells_of(core);
    const int32_t blocks = cs.light.blocks;

    const awb_noisereduce_View noise = awb_view_of<awb_noisereduce_View>(t.noisereduce);
    // Table 0 holds the overall threshold and table i + 1 that of light i. The values are
    // percentages, turned into one count for cells and one for blocks: 5 percent of 768 cells is
    // 38.
    const int32_t b = lookup_lv(noise.table[0], kLvKnots, lv);
    // Tuning words times counts, and the box words' distances, wrap in 32 bits as the rules' do.
    lp.noise_thr = awb_div_round(wmul(b, cells), 100);
    lp.noise_thr2 = awb_div_round(wmul(b, blocks), 100);
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        const int32_t bi = lookup_lv(noise.table[i + 1], kLvKnots, lv);
        lp.light_noise_thr[i][0] = awb_div_round(wmul(bi, cells), 100);
        lp.light_noise_thr[i][1] = awb_div_round(wmul(bi, blocks), 100);
    }

    lp.nonneutral_prob = lookup_lv(awb_view_of<awb_nonneutral_View>(t.nonneutral).prob, kLvKnots, lv);
    lp.eqv_prob = lp.nonneutral_prob;
    std::memset(lp.predictor_word, 0, sizeof(lp.predictor_word));
    // The predictor's tuning comes from the copy in the core state, not from the NVRAM layout, so
    // a change to the NVRAM alone does not reach ring_cells here.
    awb_temporalpredictor_Param tp;
    std::memcpy(tp.raw, cs.temporal_predictor, sizeof(tp.raw));
    const awb_temporalpredictor_View predictor = awb_view_of<awb_temporalpredictor_View>(tp);
    lp.ring_cells = awb_div_round(wmul(lookup_lv(predictor.ring_cells, kLvKnots, lv), cells), 100);

    const awb_prefergain_View prefer = awb_view_of<awb_prefergain_View>(t.prefergain);
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        int32_t g[3];
        for (int32_t c = 0; c < 3; ++c) {
            // The table stores a triple per knot while the lookup wants a flat row, so each
            // channel is gathered and interpolated separately. A channel that comes out as zero is
            // replaced by 512, the unit gain.
            int32_t ys[kLv40Knots];
            for (int32_t k = 0; k < kLv40Knots; ++k) ys[k] = channel(prefer.gain[i][k], c);
            g[c] = awb_lookup_uniform_table(lv40, ys, kLv40Knots - 1, kLvStep);
            if (g[c] == 0) g[c] = 512;
        }
        lp.prefer_gain[i] = {g[0], g[1], g[2]};
    }
    const bool hdr = hdr_wb_se_active(core);
    // Without an active SE estimate the HDR gains are not written and keep their earlier values;
    // readers must check the same condition.
    if (hdr) {
        const awb_prefergain_View hp = awb_view_of<awb_prefergain_View>(core->sub.tuning.hdr.hdrprefergain);
        for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
            int32_t g[3];
            for (int32_t c = 0; c < 3; ++c) {
                int32_t ys[kLv40Knots];
                for (int32_t k = 0; k < kLv40Knots; ++k) ys[k] = channel(hp.gain[i][k], c);
                g[c] = awb_lookup_uniform_table(lv40, ys, kLv40Knots - 1, kLvStep);
                if (g[c] == 0) g[c] = 512;
            }
            lp.hdr_prefer_gain[i] = {g[0], g[1], g[2]};
        }
    }

    const int32_t ref_y = awb_view_field(t.calibrate, &awb_calibrate_View::cal_y);
    const awb_statlimit_View limit = awb_view_of<awb_statlimit_View>(t.statlimit);
    awb_box_set boxes = awb_view_of<awb_box_set>(t.awbarea);
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) {
        // The distance runs from the calibration's Y to the upper box edge for lights 1, 3, 5 and
        // 6, and to the lower edge for 2, 4 and 7; light 0 stays at 0. LV then blends it into the
        // tuned margin: a distance of 60 and a margin of 20 give 40 halfway between lv_low and
        // lv_high.
        int32_t k = 0;
        if (i == 1 || i == 3 || i == 5 || i == 6) k = wsub(boxes.box[i].y_upper, ref_y);
        if (i == 2 || i == 4 || i == 7) k = wsub(ref_y, boxes.box[i].y_lower);
        lp.margin[i] = awb_interp_clamped(lv, limit.lv_low, limit.lv_high, k, limit.margin[i]);
    }

    // In other modes both weight rows stay at the zeros written before the side-information step.
    if (awb_view_field(t.pbweight, &awb_pbweight_View::mode) == 3) {
        lv_weights(awb_view_of<awb_pbweight_View>(t.pbweight), lv, lp.lum_weight);
        // The SE block weights lay out their LV knots and tables as the luminance weights do.
        if (hdr) lv_weights(awb_view_of<awb_hdrblockweight_View>(core->sub.tuning.hdr.hdrblockweight), lv, lp.hdr_lum_weight);
    }
}

// Takes the step about to run, not the one just finished. The input and frame-statistic steps
// clear nothing here.
void awb_core_clear_step_data(awb_core_data* core, int32_t state) {
    awb_core_state& cs = core->sub.core;
    if (state == AWB_CORE_STEP_SIDE_INFO) {
        awb_lv_param& lp = cs.lv_param;
        std::memset(lp.lum_weight, 0, sizeof(lp.lum_weight));
        std::memset(lp.hdr_lum_weight, 0, sizeof(lp.hdr_lum_weight));
        std::memset(lp.margin, 0, sizeof(lp.margin));
        lp.noise_thr = 0;
        lp.noise_thr2 = 0;
        // The SE estimate's running counts start again with each estimate.
        awb_hdr_se_estimate& se = cs.hdr_se;
        se.skip = 1;
        se.run_total = 0;
        std::memset(se.run_12, 0, sizeof(se.run_12));
        std::memset(se.run_34, 0, sizeof(se.run_34));
        std::memset(se.run_57, 0, sizeof(se.run_57));
    } else if (state == AWB_CORE_STEP_LIGHT) {
        awb_cal_illum& ci = cs.cal_illum;
        // The loop sees bare pointers, so the size is spelled out: an array added to this list, or
        // the one below, must hold at least AWB_LIGHT_COUNT int32 values.
        for (int32_t* a : {ci.comp_r, ci.comp_g, ci.comp_b, ci.comp_cal_r, ci.comp_cal_g, ci.comp_cal_b}) {
            std::memset(a, 0, sizeof(int32_t) * AWB_LIGHT_COUNT);
        }
        awb_light_stat& ls = cs.light;
        for (int32_t* a : {ls.p0, ls.p1, ls.p2, ls.p, ls.p3, ls.p_final, ls.p_face, ls.p_ma, ls.p_cs, ls.p2_undamped}) {
            std::memset(a, 0, sizeof(int32_t) * AWB_LIGHT_COUNT);
        }
        std::memset(cs.extra_stat, 0, sizeof(cs.extra_stat));
    }
}

// Runs the step that core_state names and advances it only on success. After an error the state
// stays put, so the next call repeats the step, including its clearing and notification. `in` is
// read only by the input step.
int32_t awb_core_process(int32_t sensor, const awb_input_t* in) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return AWB_E_NO_CONTEXT;
    int32_t& state = core->sub.core.core_state;
    awb_core_clear_step_data(core, state);
    switch (state) {
        case AWB_CORE_STEP_INPUT: {
            awb_submodule_notify(core, 1);
            const int32_t result = set_awb_input(core, in);
            if (result != 0) return result;
            break;
        }
        case AWB_CORE_STEP_SIDE_INFO:
            awb_submodule_notify(core, 2);
            step_side_info(core);
            break;
        case AWB_CORE_STEP_FRAME_STAT:
            awb_submodule_notify(core, 3);
            awb_calc_frame_stat(core);
            // The SE combination runs after the frame statistic of the same step. If it fails, the
            // light step is not reached.
            if (hdr_wb_se_active(core)) {
                const int32_t result = hdr_wb_get_child_blk_stat_combine(core);
                if (result < 0) return result;
            }
            break;
        case AWB_CORE_STEP_LIGHT:
            step_light(core);
            break;
        // After the light step the state matches no case, so further calls return 0 without doing
        // anything until core_state is set back.
        default:
            return 0;
    }
    ++state;
    return 0;
}
