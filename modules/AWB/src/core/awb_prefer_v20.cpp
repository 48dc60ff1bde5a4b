// The v20 preference: a preference gain for R and B looked up in a grid of tuned nodes over the
// XY plane at the colour of the target, interpolated by LV, that multiplies the target.
#include <cstring>

#include "core/awb_core_frame.h"
#include "toolbox/awb_wrap.h"
#include "core/awb_platform_types.h"

namespace {

constexpr int32_t kRows = 10;
constexpr int32_t kCols = 4;

// A node table (count, LV[n], R[n], B[n]) read at LV; false when its count is 0. Counts beyond
// the table's knots are clamped to them.
bool node_lookup(int32_t count, const int32_t* lvs, const int32_t* rs, const int32_t* bs, int32_t knots, int32_t lv,
                 int32_t* r, int32_t* b) {
    count = awb_clamp(count, 0, knots);
    // An empty table leaves the outputs unwritten, which is how node_gain keeps the values read at
    // an earlier node.
    if (count == 0) return false;
    *r = awb_lookup_table(lv, lvs, rs, count);
    *b = awb_lookup_table(lv, lvs, bs, count);
    return true;
}

// The values carried from node to node: a table of count 0 keeps the previous node's value.
struct node_value {
    int32_t nr = 512, nb = 512;  // normal table
    int32_t ar = 512, ab = 512;  // assist table
    int32_t r = 512, b = 512;    // the blend
};

// With assist weight 0 only the normal table is read, with 100 only the assist table.
void node_gain(const awb_v20_table8& normal, const awb_v20_table4* assist, int32_t lv, int32_t ast_weight,
               node_value* v) {
    if (ast_weight < 100) node_lookup(normal.count, normal.lv, normal.r, normal.b, 8, lv, &v->nr, &v->nb);
    if (ast_weight > 0 && assist != nullptr) {
        node_lookup(assist->count, assist->lv, assist->r, assist->b, 4, lv, &v->ar, &v->ab);
    }
    // The weight is a percentage: ar 600, nr 520 and weight 25 give (15000 + 39000) / 100 = 540.
    // At 0 or 100 the side that was not read is multiplied by 0, so a stale value there has no
    // effect.
    v->r = awb_div_round(v->ar * ast_weight + v->nr * (100 - ast_weight), 100);
    v->b = awb_div_round(v->ab * ast_weight + v->nb * (100 - ast_weight), 100);
}


}  // namespace

// Finds the cell around p: row is the index of the first row beyond p.x (0 to 10), col the column
// before p (-1 to 3). Both ends lie outside the grid, so the caller has to clamp them before
// indexing.
void awb_prefer_cell(const awb_prefercolorv20_View& v20, awb_xy_point p, int32_t* row, int32_t* col) {
    // The scan stops at the first row with a larger x, so the rows have to be in ascending x.
    int32_t r = 0;
    while (r < kRows && p.x >= v20.row[r].x) ++r;
    int32_t c = 3;
    if (r == 0 || r == kRows) {
        // Before the first or after the last row there is no second row to draw a line to, so p.y
        // is compared with the nearest row's own y values, taken as descending.
        const awb_v20_row& at = v20.row[r == 0 ? 0 : kRows - 1];
        c = p.y > at.y[0] ? -1 : p.y > at.y[1] ? 0 : p.y > at.y[2] ? 1 : 3;
    } else {
        const awb_v20_row& lo = v20.row[r - 1];
        const awb_v20_row& hi = v20.row[r];
        // Each column is a slanted line joining its nodes in the two rows. The first line with p
        // on its positive side ends the search: if that is n = 2, c is 1. If there is none, c
        // stays 3.
        for (int32_t n = 0; n < kCols; ++n) {
            if (awb_side_of_line(p.x, p.y, lo.x, lo.y[n], hi.x, hi.y[n]) > 0) {
                c = n - 1;
                break;
            }
        }
    }
    *row = r;
    *col = c;
}

void awb_apply_prefer_v20(awb_core_data* core, awb_gain_triple* target, bool full) {
    awb_core_state& cs = core->sub.core;
    const awb_prefer_points& pp = cs.prefer;
    awb_prefer_block& out = cs.prefer_out;
    const awb_prefercolorv20_View v20 = awb_view_of<awb_prefercolorv20_View>(core->sub.tuning.prefercolorv20);
    const int32_t enable = v20.enable;
    // 512 stands for a gain of 1. The target and the other output fields are left as they were.
    if (pp.enable == 0) {
        out.gain_r = out.gain_b = 512;
        return;
    }
    awb_gain_triple g;
    awb_gain_multiply(&g, *target, core->unit_gain);
    awb_xy_point p;
    awb_gain_to_xy(&p.x, &p.y, g.r, g.g, g.b, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
    out.gain_xy = p;
    if (full) {
        core->log(core->log_enable, "[%d][%s] AWBGAIN_IN_XRYR(%d, %d)\n", core->log_sensor, "calc_prefer_color_v20", p.x,
                  p.y);
    } else {
        core->log(core->log_enable, "[%d][%s]HDR SE AWBGAIN_IN_XRYR(%d, %d)\n", core->log_sensor,
                  "hdr_wb_calc_prefer_color_v20", p.x, p.y);
    }
    // These zeros stay in force when full is false, so that pass reads the normal tables alone.
    out.ast_data = 0;
    out.ast_weight = 0;
    if (full) {
        awb_cs_prefer_assist(core, v20, &out.ast_data, &out.ast_weight);
        core->log(core->log_enable, "[%d][%s] AST_DATA_CALC(%d) AST_WT(%d)\n", core->log_sensor,
                  "prefer_color_v20_ast_wt", out.ast_data, out.ast_weight);
    }
    int32_t r = 0;
    int32_t c = 0;
    awb_prefer_cell(v20, p, &r, &c);
    // For r = 4 the bounding rows are 3 and 4. Outside the grid both clamp to the same edge row (r
    // = 10 gives 9 and 9), and columns behave alike.
    const int32_t lo_row = awb_clamp(r - 1, 0, 9), hi_row = awb_clamp(r, 0, 9);
    const int32_t lo_col = awb_clamp(c, 0, 3), hi_col = awb_clamp(c + 1, 0, 3);
    out.row_x[0] = v20.row[lo_row].x;
    out.row_x[1] = v20.row[hi_row].x;
    for (int32_t k = 0; k < 2; ++k) {
        const awb_v20_row& at = v20.row[k == 0 ? lo_row : hi_row];
        out.col_y[k][0] = at.y[lo_col];
        out.col_y[k][1] = at.y[hi_col];
    }
    const int32_t lv = core->scene_lv[0];
    const int64_t wx = v20.weight_x;
    const int64_t wy = v20.weight_y;
    const bool use_sqrt = v20.weight_sqrt != 0;
    int64_t sum_w = 0, sum_r = 0, sum_b = 0;
    int64_t corner_w[4] = {};
    // Shared by the whole grid scan, so the visiting order decides which value an empty table
    // inherits.
    node_value carry;
    bool exact = false;
    int32_t exact_r = 512, exact_b = 512;
    std::memset(out.corner_pct, 0, sizeof(out.corner_pct));
    out.points = 0;
    // Adds one node to the weighted mean, nearer nodes counting more. With dx 3, dy 4 and both
    // axis weights 1, d is 25; a = 1000 then gives a weight of 40, plus b / s when the square root
    // is enabled.
    auto weigh = [&](int32_t x, int32_t y, const node_value& v, bool corner, int32_t corner_index) {
        const int64_t dx = static_cast<int64_t>(p.x) - x;
        const int64_t dy = static_cast<int64_t>(p.y) - y;
        // XY points follow the host's rotation pair anywhere in int32: the weighted squares saturate.
        int64_t d = awb_wrap::sadd64(awb_wrap::smul64(awb_wrap::smul64(dx, dx), wx),
                                     awb_wrap::smul64(awb_wrap::smul64(dy, dy), wy));
        // The upper bound also makes the cast to int32_t for awb_sqrt_int lossless; all nodes
        // beyond it count as equally far.
        d = d < 0 ? 0 : d > 2097151 ? 2097151 : d;
        // A distance of 0 cannot be divided by: the node's own gain becomes the result, and the
        // flag ends the loops.
        if (d == 0) {
            exact = true;
            exact_r = v.r;
            exact_b = v.b;
            if (corner) out.corner_pct[corner_index] = 100;
            return;
        }
        const int64_t s = use_sqrt ? awb_sqrt_int(static_cast<int32_t>(d)) : 0;
        const int64_t a = corner ? pp.corner_a : pp.other_a;
        const int64_t b = corner ? pp.corner_b : pp.other_b;
        const int64_t wgt = awb_div_round_long(a, d) + (s != 0 ? awb_div_round_long(b, s) : 0);
        sum_w += wgt;
        sum_r += wgt * v.r;
        sum_b += wgt * v.b;
        if (corner) corner_w[corner_index] = wgt;
    };
    // Visits the cell's corners and one more node on each side: r = 4 covers rows 2 to 5, while r
    // = 0 covers just 0 and 1.
    for (int32_t i = awb_clamp(r - 2, 0, 9); i <= awb_clamp(r + 1, 0, 9) && !exact; ++i) {
        const awb_v20_row& at = v20.row[i];
        for (int32_t j = awb_clamp(c - 1, 0, 3); j <= awb_clamp(c + 2, 0, 3) && !exact; ++j) {
            node_gain(at.normal[j], full ? &at.assist[j] : nullptr, lv, out.ast_weight, &carry);
            const bool corner = (i == lo_row || i == hi_row) && (j == lo_col || j == hi_col);
            // Corner order is low row then high row, and low column then high column within each.
            // Where low and high coincide, the low index is used.
            const int32_t ci = corner ? (i == lo_row ? 0 : 2) + (j == lo_col ? 0 : 1) : 0;
            weigh(at.x, at.y[j], carry, corner, ci);
        }
    }
    if (full && !exact) {
        const int32_t r0 = awb_clamp(r - 2, 0, 9), r1 = awb_clamp(r + 1, 0, 9);
        const int32_t c0 = awb_clamp(c - 1, 0, 3), c1 = awb_clamp(c + 2, 0, 3);
        for (int32_t k = 0; k < pp.point_count && !exact; ++k) {
            // The upper bounds are exclusive, unlike in the grid scan: for r = 4 the rows accepted
            // are 2, 3 and 4.
            if (pp.row[k] < r0 || pp.row[k] >= r1 || pp.col[k] < c0 || pp.col[k] >= c1) continue;
            const awb_v20_point& pt = v20.point[k];
            // Each point starts from a copy of what the grid scan left, so an empty table does not
            // inherit from the point before it.
            node_value v = carry;
            node_gain(pt.normal, &pt.assist, lv, out.ast_weight, &v);
            const int32_t x = pt.x, y = pt.y;
            weigh(x, y, v, false, 0);
            // This limits only what is recorded in the output; the point has already been weighed,
            // whatever its x.
            if (out.points < 4 && x >= out.row_x[0] && x <= out.row_x[1]) {
                out.point[out.points][0] = x;
                out.point[out.points][1] = y;
                out.point[out.points][2] = v.r;
                out.point[out.points][3] = v.b;
                ++out.points;
            }
        }
    }
    if (exact) {
        out.gain_r = exact_r;
        out.gain_b = exact_b;
    } else if (sum_w == 0) {
        // Node weights of 0 everywhere would zero the target: no preference instead.
        out.gain_r = out.gain_b = 512;
    } else {
        out.gain_r = static_cast<int32_t>(awb_div_round_long(sum_r, sum_w));
        out.gain_b = static_cast<int32_t>(awb_div_round_long(sum_b, sum_w));
        // Shares are taken of the total weight, outer nodes and extra points included, so the four
        // may add up to less than 100. A corner weight of 40 in a total of 160 gives 25.
        for (int32_t k = 0; k < 4; ++k) out.corner_pct[k] = static_cast<int32_t>(awb_div_round_long(100 * corner_w[k], sum_w));
    }
    // Gains are in units of 1/512: a target of 1000 with gain 640 becomes 1250. The product is
    // formed in 64 bits so that it cannot overflow, and target->g is left alone.
    target->r = static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(target->r) * out.gain_r, 512));
    target->b = static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(target->b) * out.gain_b, 512));
    if (full) {
        core->log(core->log_enable, "[%d][%s] ENABLE %d PREFER GAIN_R GAIN_B (%d, %d)\n", core->log_sensor,
                  "calc_prefer_color_v20", enable, out.gain_r, out.gain_b);
    } else {
        core->log(core->log_enable, "[%d][%s] HDR SE ENABLE %d PREFER GAIN_R GAIN_B (%d, %d)\n", core->log_sensor,
                  "hdr_wb_calc_prefer_color_v20", enable, out.gain_r, out.gain_b);
    }
}
