// The colour-sensor assist during a light estimate: cells weighted by how close they lie to the
// neutral point the sensor reports, per-light sums plain and weighted, the statistic gains and
// blending ratios drawn from them, P5, the post-light share, and the double-CS probability with
// its temporal queue.
#include <cstdlib>
#include <cstring>

#include "assists/colorsensor/colorsensor_internal.h"

namespace {

constexpr int32_t kBadArgument = 5;
// Weight of each queue slot in the temporal average: slots, not ages, carry the weights.
constexpr int32_t kSlotWeight[CS_QUEUE_SLOTS] = {4, 3, 2, 1, 1, 1, 1, 1};

// The operands are 64 bits wide because two int32_t values can lie up to 4,294,967,295 apart,
// which would overflow a 32-bit subtraction; the result is then brought back into int32_t.
int32_t abs_diff(int64_t a, int64_t b) { return cs_sat(a > b ? a - b : b - a); }

// This one answer sets how many reference sets the block pass uses, so it must stay the same from
// a frame's first cell to cs_finish_light_sum. A change midway would leave sets 1 and 2 partly
// summed or still in Q10.
bool double_on(const cs_ast_data* ctx) { return cs_is_double_cs(ctx); }

// Compares instead of returning x - y, which could overflow for values of opposite sign and break
// the order qsort relies on.
int compare_int(const void* a, const void* b) {
    const int32_t x = *static_cast<const int32_t*>(a);
    const int32_t y = *static_cast<const int32_t*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// A confidence that falls with the distance d over the distances t0..t2, by the reductions
// t3..t5 taken at strength s.
int32_t distance_confidence(int32_t s, int32_t d, const awb_cs_distance& t) {
    // Strength scales every reduction: a tuned cut of 40 at strength 50 takes 20 off, leaving 80.
    // At strength 0 nothing is cut, so every distance gives 100.
    auto r = [s](int32_t v) { return awb_clamp(cs_mul_div(s, v, 100), 0, 100); };
    const int32_t* at = t.distance;
    const int32_t* cut = t.reduction;
    // Flat up to the first distance, then two ramps. With distances 10, 20, 40, cuts 0, 50, 100
    // and full strength, d = 15 lies halfway between 100 and 50 and gives 75.
    if (d <= at[0]) return 100 - r(cut[0]);
    if (d <= at[1]) return awb_interp_clamped(d, at[0], at[1], 100 - r(cut[0]), 100 - r(cut[1]));
    return awb_interp_clamped(d, at[1], at[2], 100 - r(cut[1]), 100 - r(cut[2]));
}

// The rows of a ratio table a reading falls between: by IR level (rows 0..2) when the table's mode
// word asks for them and the descriptor is full, else by IR_scaled (rows 0..9).
struct ratio_rows {
    int32_t row[2];
    // Tells ratio_between which axis the row numbers belong to; the same number means an IR level
    // in one form and a step of ten IR_scaled in the other.
    bool by_ir_level;
};

// False when neither form has its configuration.
bool pick_ratio_rows(const cs_ast_data* ctx, int32_t mode, ratio_rows* rows) {
    // Mode 1 with a descriptor that is not full does not fail here: it falls through to the
    // IR_scaled form, which needs only the scaling factor.
    if (ctx->is_full_descriptor == 1 && mode == 1) {
        *rows = {{ctx->ir_index[0][0], ctx->ir_index[0][1]}, true};
        return true;
    }
    if (cs_tuning(ctx).head.cs_ir_scaling_factor == 0) return false;
    rows->by_ir_level = false;
    // Rows stand ten IR_scaled units apart, so 37 falls between rows 3 and 4, which ratio_between
    // places at 30 and 40.
    awb_get_interp_index(cs_trunc(ctx->reading[0].ir_scaled), &rows->row[0], &rows->row[1], 9, 10);
    return true;
}

// The ratio between the two rows' values at the LV index.
int32_t ratio_between(const cs_ast_data* ctx, const ratio_rows& rows, const int32_t* lo_row, const int32_t* hi_row) {
    // Interpolates twice: first along LV within each row, then between the two results along IR.
    // With rows 3 and 4 giving 20 and 40 at this LV index, an IR_scaled of 37 yields 34.
    const int32_t x = ctx->lv_index;
    const int32_t lo = awb_lookup_uniform_table(x, lo_row, AWB_CS_LV_POINTS - 1, 10);
    const int32_t hi = awb_lookup_uniform_table(x, hi_row, AWB_CS_LV_POINTS - 1, 10);
    const cs_sensor_reading& s = ctx->reading[0];
    if (rows.by_ir_level) return cs_interp_ir(ctx, 0, cs_trunc(s.ir), lo, hi);
    return awb_interp_clamped(cs_trunc(s.ir_scaled), rows.row[0] * 10, rows.row[1] * 10, lo, hi);
}

// A light's value of a per-light ratio table (daylight or statistic gain); ratio 0 and false when
// neither form of rows has its configuration.
bool light_ratio(const cs_ast_data* ctx, const int32_t (*table)[AWB_CS_LIGHTS][AWB_CS_LV_POINTS], int32_t light,
                 int32_t mode, int32_t* ratio) {
    ratio_rows rows;
    // The rows are not filled in on failure, so this must return before they index the table.
    if (!pick_ratio_rows(ctx, mode, &rows)) {
        *ratio = 0;
        return false;
    }
    *ratio = ratio_between(ctx, rows, table[rows.row[0]][light], table[rows.row[1]][light]);
    return true;
}

// Shared by the two per-light ratio getters once light_ratio has failed; sta_gain only picks the
// wording. The values printed are the ones pick_ratio_rows decides on, apart from the descriptor
// words, which stand behind is_full_descriptor.
void log_missing_ir(const cs_ast_data* ctx, bool sta_gain, int32_t mode) {
    const int32_t* d = cs_tuning(ctx).ir_descriptor;
    const int32_t f = cs_tuning(ctx).head.cs_ir_scaling_factor;
    if (sta_gain) {
        CS_LOG(ctx, ctx->log_enable,
               "[AWB_CS] IR descriptor not filled or sta_gain_lut_mode not enabled! please correct these params. \n");
        CS_LOG(ctx, ctx->log_enable, "[AWB_CS] IR descriptor: [%d %d %d]  IR scaler:[%d] sta_gain_lut_mode:[%d]\n", d[0],
               d[1], d[2], f, mode);
    } else {
        CS_LOG(ctx, ctx->log_enable,
               "[AWB_CS] IR descriptor not filled or dlp_lut_mode not enabled! please correct these params. \n");
        CS_LOG(ctx, ctx->log_enable, "[AWB_CS] IR descriptor: [%d %d %d]  IR scaler:[%d] dlp_lut_mode:[%d]\n", d[0], d[1],
               d[2], f, mode);
    }
}

// Guards the per-light arrays of the record and the tuning; each function that takes a light index
// from its caller tests it before indexing.
bool valid_light(int32_t light) { return light >= 0 && light < AWB_LIGHT_COUNT; }

// A double-CS factor falling from its maximum at knot 1 to 0 at knot 2.
int32_t falling(const awb_cs_factor& f, int32_t v) { return awb_interp_clamped(v, f.knots[0], f.knots[1], f.max, 0); }

}  // namespace

int32_t cs_push_value(cs_ast_data* ctx, const int32_t* x) {
    if (ctx == nullptr || x == nullptr) return kBadArgument;
    // The grid may have more cells than the list has slots: the rest go unlisted.
    if (ctx->list_count >= CS_LIST_SLOTS) return 0;
    // Appends to whatever the list already holds, so list_count has to be back at 0 before a new
    // frame's cells are pushed.
    ctx->list[ctx->list_count++] = *x;
    return 0;
}

int32_t cs_get_median_or_mean(cs_ast_data* ctx) {
    if (ctx == nullptr) return kBadArgument;
    const int32_t n = ctx->list_count;
    // Readers must test this flag and not list_stat, since 0 is also a possible statistic.
    // cs_calc_diff_confidence and cs_calc_double_prob both branch on it.
    ctx->list_valid = n > 0 ? 1 : 0;
    if (n == 0) {
        ctx->list_stat = 0;
        return 0;
    }
    if (cs_tuning(ctx).list_mode == 1) {
        // Sorts the list in place, so the order in which cells were pushed is lost. For an even
        // count the upper of the two middle values is taken: with four entries, index 2.
        std::qsort(ctx->list, static_cast<size_t>(n), sizeof(int32_t), compare_int);
        ctx->list_stat = ctx->list[n / 2];
    } else {
        // The sum is 64 bits wide because 432 coordinates could pass int32_t. The division
        // truncates toward zero, so -1 and -2 average to -1.
        int64_t sum = 0;
        for (int32_t k = 0; k < n; ++k) sum += ctx->list[k];
        ctx->list_stat = static_cast<int32_t>(sum / n);
    }
    return 0;
}

int32_t cs_calc_diff_confidence(cs_ast_data* ctx, int32_t, const int32_t* x) {
    if (ctx == nullptr || x == nullptr) return kBadArgument;
    const int32_t v = *x;
    const awb_colorsensor_View& t = cs_tuning(ctx);
    const int32_t* ms = t.head.main_strength_knots;
    // The strength climbs from 0 to 100 as p goes from the first knot to the second, so a low p
    // leaves every cell's confidence near 100 and the weighted sums near the plain ones.
    const int32_t s0 = awb_interp_clamped(ctx->p, ms[0], ms[1], 0, 100);
    ctx->ref_conf[0] = distance_confidence(s0, abs_diff(v, ctx->xr[0]), t.head.main_distance);
    // References 1 and 2 keep their old values here; that does no harm because
    // cs_accumulate_light_sum reads only reference 0 in this case.
    if (!double_on(ctx)) return 0;
    const int32_t* is = t.inv_strength_knots;
    // Same scheme for the inverse sensor, with its own knots and distances and inv_conf in place
    // of p. The list reference below has no such strength and always takes its full reductions.
    const int32_t s1 = awb_interp_clamped(ctx->inv_conf, is[0], is[1], 0, 100);
    ctx->ref_conf[1] = distance_confidence(s1, abs_diff(v, ctx->xr[1]), t.inv_distance);
    // Without a listed cell there is no statistic to be near to.
    ctx->ref_conf[2] =
        ctx->list_valid == 0 ? 100 : distance_confidence(100, abs_diff(v, ctx->list_stat), t.list_distance);
    return 0;
}

int32_t cs_accumulate_light_sum(cs_ast_data* ctx, int32_t light, int32_t r, int32_t g, int32_t b, int32_t weight) {
    if (ctx == nullptr || !valid_light(light)) return kBadArgument;
    const int32_t v[3] = {r, g, b};
    // Counts stay in Q10 until cs_finish_light_sum, so a cell shared between lights adds a
    // fraction to each: a share of 512 is half a cell.
    ctx->count[light] = cs_sat(static_cast<int64_t>(ctx->count[light]) + weight);
    for (int32_t c = 0; c < 3; ++c) ctx->sum[light][c] += v[c];
    // The confidences must already be those of the cell being added. Each reference keeps its own
    // weighted sums, and sets 1 and 2 are touched only in double mode.
    const int32_t refs = double_on(ctx) ? CS_REFERENCES : 1;
    for (int32_t k = 0; k < refs; ++k) {
        const int32_t conf = ctx->ref_conf[k];
        // At confidence 60 a channel of 250 adds 150, and a full weight of 1024 adds 614 to the
        // weighted count. Rounding happens per contribution, so a weighted sum can differ slightly
        // from the same share of the total.
        for (int32_t c = 0; c < 3; ++c) ctx->wsum[k][light][c] += awb_div_round_long(static_cast<int64_t>(conf) * v[c], 100);
        ctx->wcount[k][light] =
            cs_sat(ctx->wcount[k][light] + awb_div_round_long(static_cast<int64_t>(conf) * weight, 100));
    }
    return 0;
}

// Has to run before cs_accumulate_block, whose third reference confidence measures each cell
// against the statistic found here. A null array is accepted with a count of 0 and just refreshes
// the statistic.
int32_t cs_list_cells(cs_ast_data* ctx, const int32_t* xs, int32_t count) {
    if (ctx == nullptr || (xs == nullptr && count > 0)) return kBadArgument;
    for (int32_t k = 0; k < count; ++k) cs_push_value(ctx, &xs[k]);
    return cs_get_median_or_mean(ctx);
}

int32_t cs_accumulate_block(cs_ast_data* ctx, const cs_block_cell* cells, int32_t count) {
    if (ctx == nullptr || (cells == nullptr && count > 0)) return kBadArgument;
    for (int32_t n = 0; n < count; ++n) {
        const cs_block_cell& c = cells[n];
        // Overwrites ref_conf for this cell, so it must come before the light loop, which weights
        // every contribution of the cell by it.
        cs_calc_diff_confidence(ctx, n, &c.x);
        for (int32_t l = 0; l < AWB_LIGHT_COUNT; ++l) {
            const int32_t share = c.share[l];
            // Skipping changes no sum: a zero share would round to 0 in each channel and add a
            // weight of 0.
            if (share == 0) continue;
            int32_t add[3];
            for (int32_t k = 0; k < 3; ++k) {
                // A whole share is the plain product, which needs no room for the Q10 factor.
                const int64_t v = static_cast<int64_t>(c.weight) * c.rgb[k];
                // The 512 rounds to nearest before the shift: weight 2, channel 300 and share 341
                // give 600 x 341 + 512 = 205,112, shifted down to 200.
                add[k] = cs_sat(share == 1024 ? v : (v * share + 512) >> 10);
            }
            // Only the share goes in as the weight. The cell's own weight is already in the
            // channels, so the counts measure cells and not their weights.
            cs_accumulate_light_sum(ctx, l, add[0], add[1], add[2], share);
        }
    }
    return 0;
}

int32_t cs_finish_light_sum(cs_ast_data* ctx, int32_t light) {
    if (ctx == nullptr || !valid_light(light)) return kBadArgument;
    // Rounds to the nearest whole cell: 1536 becomes 2 and 1535 becomes 1. Run it once per light
    // after the last cell, as a second call would shift the counts again. The channel sums need no
    // shift, since cs_accumulate_block has already removed their Q10 factor.
    auto q10 = [](int32_t v) { return cs_sat((static_cast<int64_t>(v) + 512) >> 10); };
    ctx->count[light] = q10(ctx->count[light]);
    const int32_t refs = double_on(ctx) ? CS_REFERENCES : 1;
    for (int32_t k = 0; k < refs; ++k) ctx->wcount[k][light] = q10(ctx->wcount[k][light]);
    return 0;
}

int32_t cs_calc_light_prob(const cs_ast_data* ctx, int32_t entry) {
    if (ctx == nullptr || entry < 0 || entry >= AWB_CS_LIKELIHOOD_ENTRIES) return 100;
    const awb_cs_likelihood& t = cs_tuning(ctx).head.light_likelihood[entry];
    const cs_sensor_reading& s = ctx->reading[0];
    const int32_t f_cct = cs_triple_factor(s.cct, t.cct);
    const int32_t f_ir = cs_triple_factor(s.ir, t.ir);
    const int32_t f_lux = cs_triple_factor(s.lux, t.lux);
    // The factors multiply as percentages, so 80, 50 and 100 give 40, and a single factor of 0
    // rules the entry out.
    return cs_mul_div(static_cast<int64_t>(f_cct) * f_ir, f_lux, 10000);
}

int32_t cs_calc_r_value(cs_ast_data* ctx) {
    if (ctx == nullptr) return kBadArgument;
    const int32_t refs = double_on(ctx) ? CS_REFERENCES : 1;
    int64_t plain = 0;
    for (int32_t l = 0; l < AWB_LIGHT_COUNT; ++l) plain += ctx->count[l];
    for (int32_t k = 0; k < refs; ++k) {
        int64_t kept = 0;
        for (int32_t l = 0; l < AWB_LIGHT_COUNT; ++l) kept += ctx->wcount[k][l];
        // The percentage of the counted cells that survives each reference's confidence: 150 kept
        // of 200 gives 75. Entry 0 drives the post-light ratio; entries 1 and 2 feed P1, and entry
        // 2 also the queue test, so this runs before those.
        ctx->r_value[k] = cs_sat(awb_div_round_long(100 * kept, plain));
        CS_LOG(ctx, ctx->log_enable, "[%d][cs_idx:%d][AWB_CS] r_value:%d \n", ctx->sensor, k, ctx->r_value[k]);
    }
    return 0;
}

int32_t cs_print_light_sum(const cs_ast_data* ctx) {
    if (ctx == nullptr) return kBadArgument;
    for (int32_t l = 0; l < AWB_LIGHT_COUNT; ++l) {
        CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS][print original sum]  light:%d,  org R G B [%d %d %d] blknm:%d\n",
               ctx->sensor, l, cs_sat(ctx->sum[l][0]), cs_sat(ctx->sum[l][1]), cs_sat(ctx->sum[l][2]), ctx->count[l]);
        // Only the main neutral point's set is printed, even in double mode. The 64-bit sums are
        // narrowed just for the log.
        CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS][print filtered sum]  light:%d,  new R G B [%d %d %d] blknm:%d\n",
               ctx->sensor, l, cs_sat(ctx->wsum[0][l][0]), cs_sat(ctx->wsum[0][l][1]), cs_sat(ctx->wsum[0][l][2]),
               ctx->wcount[0][l]);
    }
    return 0;
}

int32_t calc_sta_gain(cs_ast_data* ctx, int32_t light, awb_gain_triple* out, int32_t cv_r, int32_t cv_g, int32_t cv_b) {
    if (ctx == nullptr || out == nullptr || !valid_light(light)) return kBadArgument;
    (void)cv_g;
    // Plain sums come first, then those weighted by the main neutral point's confidence; the index
    // order matters for p below.
    int64_t v[6] = {ctx->sum[light][0],     ctx->sum[light][1],     ctx->sum[light][2],
                    ctx->wsum[0][light][0], ctx->wsum[0][light][1], ctx->wsum[0][light][2]};
    // The six scale down together, as often as it takes for each to fit 32 bits.
    for (;;) {
        bool fits = true;
        for (int64_t s : v) fits = fits && s <= INT32_MAX && s >= INT32_MIN;
        if (fits) break;
        // Dividing all six by the same amount keeps the channel ratios the gains depend on. A sum
        // of 8,589,934,592 needs two rounds, because the first leaves 2,147,483,648, one above
        // INT32_MAX.
        for (int64_t& s : v) s /= 4;
    }
    int32_t p[6];
    for (int32_t k = 0; k < 6; ++k) p[k] = static_cast<int32_t>(v[k]);
    const int32_t ra = ctx->geometry.rotation[0], rb = ctx->geometry.rotation[1];
    awb_rgb_to_xy(&ctx->cs_xy[light].x, &ctx->cs_xy[light].y, p[3], p[4], p[5], ra, rb);
    awb_rgb_to_xy(&ctx->cv_xy[light].x, &ctx->cv_xy[light].y, p[0], p[1], p[2], ra, rb);
    CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS][calc_sta_gain]  light:%d,  summing rgb to CS XR YR : %d %d\n", ctx->sensor,
           light, ctx->cs_xy[light].x, ctx->cs_xy[light].y);
    CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS][calc_sta_gain]  light:%d,  summing rgb to CV XR YR : %d %d\n", ctx->sensor,
           light, ctx->cv_xy[light].x, ctx->cv_xy[light].y);
    awb_gain_triple gp, gw;
    awb_rgb_to_gain(p[0], p[1], p[2], &gp);
    awb_rgb_to_gain(p[3], p[4], p[5], &gw);
    auto scaled = [](int32_t w, int32_t cv, int32_t plain) {
        return plain == 0 ? 0 : cs_sat(static_cast<int64_t>(w) * cv / plain);
    };
    // The camera's gain is scaled by how far the weighting moved the light's own gain: 600
    // weighted against 500 plain turns 1000 into 1200. When every confidence is 100 the two agree
    // and a camera gain comes back as it was. Green is fixed at 512, which is 1.0 in Q9.
    const awb_gain_triple g = {scaled(gw.r, cv_r, gp.r), 512, scaled(gw.b, cv_b, gp.b)};
    ctx->sta_gain[light] = g;
    *out = g;
    CS_LOG(ctx, ctx->log_enable,
           "[%d][AWB_CS][calc_sta_gain]  light:%d,   cs_gain: r/g/b (%d/%d/%d),   cv_gain: r/g/b (%d/%d/%d)\n",
           ctx->sensor, light, g.r, g.g, g.b, cv_r, cv_g, cv_b);
    return 0;
}

int32_t get_sta_gain_bldratio(cs_ast_data* ctx, int32_t light, int32_t* out) {
    if (ctx == nullptr || out == nullptr || !valid_light(light)) return kBadArgument;
    const int32_t mode = cs_tuning(ctx).sta_gain_lut_mode;
    const bool ok = light_ratio(ctx, cs_tuning(ctx).head.sta_gain_ratio, light, mode, out);
    // Stored before the check on purpose of order: a failed lookup has set the ratio to 0, and the
    // record must hold that instead of the previous frame's value.
    ctx->sta_ratio[light] = *out;
    if (!ok) {
        log_missing_ir(ctx, true, mode);
        return kBadArgument;
    }
    CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS][get_sta_gain_bldratio]  light:%d,   cs statistic gain blending ratio:%d\n",
           ctx->sensor, light, *out);
    return 0;
}

int32_t get_dl_bldratio(cs_ast_data* ctx, int32_t light, int32_t* out) {
    if (ctx == nullptr || out == nullptr || !valid_light(light)) return kBadArgument;
    const int32_t mode = cs_tuning(ctx).dlp_lut_mode;
    // light_ratio has already written 0 to the output when it fails. Unlike the statistic-gain
    // ratio, this one is not kept in the record.
    if (!light_ratio(ctx, cs_tuning(ctx).head.daylight_ratio, light, mode, out)) {
        log_missing_ir(ctx, false, mode);
        return kBadArgument;
    }
    CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS][get_dl_bldratio]  light:%d,   dl rat by cs:%d\n", ctx->sensor, light, *out);
    return 0;
}

int32_t cs_calc_p5_prob(cs_ast_data* ctx, int32_t out[AWB_LIGHT_COUNT]) {
    if (ctx == nullptr || out == nullptr) return kBadArgument;
    const awb_colorsensor_View& t = cs_tuning(ctx);
    ratio_rows rows;
    if (!pick_ratio_rows(ctx, t.p5_lut_mode, &rows)) {
        const int32_t* d = t.ir_descriptor;
        CS_LOG(ctx, ctx->log_enable, "[AWB_CS] IR descriptor not filled! please correct these params2. \n");
        CS_LOG(ctx, ctx->log_enable, "[AWB_CS] IR descriptor: [%d %d %d]  IR scaler:[%d]\n", d[0], d[1], d[2],
               t.head.cs_ir_scaling_factor);
        // 100 is the neutral value, so a missing configuration takes nothing away from any light.
        // p5_ratio keeps its earlier value on this path.
        for (int32_t l = 0; l < AWB_LIGHT_COUNT; ++l) out[l] = ctx->p5[l] = 100;
        return kBadArgument;
    }
    // One ratio serves all lights; it says how strongly the confidence found for a light may lower
    // its P5. It is recorded even when the test below leaves every P5 at 100.
    const int32_t m = ratio_between(ctx, rows, t.head.p5_ratio[rows.row[0]], t.head.p5_ratio[rows.row[1]]);
    ctx->p5_ratio = m;
    if (ctx->prev_enabled != 0 && ctx->status == CS_STATUS_VALID && ctx->enabled == 1) {
        for (int32_t l = 0; l < AWB_LIGHT_COUNT; ++l) {
            // The percentage of the light's cells kept by the main reference, 0 for a light
            // without cells. With a = 50 and m = 60 the formula gives (60 x -50 + 10,000) / 100 =
            // 70; with a = 0 it gives 40.
            const int32_t a = ctx->count[l] == 0 ? 0 : cs_mul_div(ctx->wcount[0][l], 100, ctx->count[l]);
            CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS][P5] light:%d  blending_ratio:%3d prob:%3d ", ctx->sensor, l, m, a);
            // 100 - m (100 - a) / 100; a ratio table past 100 cannot make it negative.
            const int32_t p5 = awb_clamp(cs_mul_div(static_cast<int64_t>(m) * (a - 100) + 10000, 1, 100), 0, 100);
            out[l] = ctx->p5[l] = p5;
            CS_LOG(ctx, ctx->log_enable, "color sensor final_prob (%3d)\n", p5);
        }
    } else {
        for (int32_t l = 0; l < AWB_LIGHT_COUNT; ++l) out[l] = ctx->p5[l] = 100;
        CS_LOG(ctx, ctx->log_enable, "color sensor not supported or enabled, prob = 100 \n");
    }
    return 0;
}

int32_t cs_calc_postlight_prob(cs_ast_data* ctx, int32_t light, const int32_t* p) {
    if (ctx == nullptr || p == nullptr || !valid_light(light)) return kBadArgument;
    int32_t ratio = 0;
    int32_t index = 0;
    if (double_on(ctx)) {
        // Relies on cs_calc_double_prob having run for this frame; the R value is not consulted in
        // double mode.
        ratio = ctx->dp_all;
        index = 1;
    } else {
        int32_t lo = 0, hi = 0;
        const int32_t r0 = ctx->r_value[0];
        // The table has a point for every ten of R value. A value of 75 lies between points 7 and
        // 8, so entries of 40 and 60 give a ratio of 50.
        awb_get_interp_index(r0, &lo, &hi, 10, 10);
        const int32_t* t = cs_tuning(ctx).head.post_light_ratio;
        ratio = awb_interp_clamped(r0, lo * 10, hi * 10, t[lo], t[hi]);
    }
    // The share cannot pass the probability it is taken from.
    ratio = awb_clamp(ratio, 0, 100);
    // A final probability of 80 at ratio 50 gives a share of 40. The share is kept for
    // cs_get_light_value and is also the return value, in place of a status.
    ctx->postlight[light] = cs_mul_div(*p, ratio, 100);
    CS_LOG(ctx, ctx->log_enable,
           "[cs_idx:%d][AWB_CS][postlight prob] light:(%d) finalGainProb after face(%d) blending ratio(%d)  "
           "neutral_gain_prob(%d) \n",
           index, light, *p, ratio, ctx->postlight[light]);
    return ctx->postlight[light];
}

int32_t cs_get_light_value(const cs_ast_data* ctx, int32_t light) {
    if (ctx == nullptr || !valid_light(light)) return 0;
    return ctx->postlight[light];
}

int32_t cs_get_cs_gain(const cs_ast_data* ctx, awb_gain_triple* out) {
    if (ctx == nullptr || out == nullptr) return kBadArgument;
    *out = ctx->cs_gain[double_on(ctx) ? 1 : 0];
    return 0;
}

int32_t cs_calc_double_prob(cs_ast_data* ctx) {
    if (ctx == nullptr) return kBadArgument;
    const awb_colorsensor_View& t = cs_tuning(ctx);
    const int32_t enable = t.enable_double_cs;
    const cs_sensor_reading& m = ctx->reading[0];
    const cs_sensor_reading& v = ctx->reading[1];
    int32_t* p = ctx->dp;
    // All three conditions are needed: P3 and P6 work from IR levels, and every comparison between
    // the sensors needs a usable inverse reading.
    if (enable == 1 && ctx->inv_valid == 1 && ctx->is_full_descriptor == 1) {
        const awb_cs_factor& p0 = t.double_p0;
        // Unlike P2 to P5, this factor grows with disagreement: it is 0 while the two colour
        // temperatures are close and reaches its maximum at the second knot.
        p[0] = awb_interp_clamped(abs_diff(cs_trunc(m.cct), cs_trunc(v.cct)), p0.knots[0], p0.knots[1], 0, p0.max);
        const awb_cs_factor& a = t.double_p1a;
        const awb_cs_factor& b = t.double_p1b;
        // High when few cells lie near the inverse neutral point (R value 1 low) while many lie
        // near the list statistic (R value 2 high).
        p[1] = cs_mul_div(awb_interp_clamped(ctx->r_value[1], a.knots[0], a.knots[1], a.max, 0),
                          awb_interp_clamped(ctx->r_value[2], b.knots[0], b.knots[1], 0, b.max), 100);
        // Without a list statistic the two neutral points are taken as equally near.
        const int32_t ratio = ctx->list_valid == 0 ? 0
                                                   : cs_mul_div(abs_diff(ctx->list_stat, ctx->xr[0]), 100,
                                                                abs_diff(ctx->list_stat, ctx->xr[1]));
        // A statistic 30 from the main point and 60 from the inverse one gives a ratio of 50. The
        // 0 used without a statistic equals that of a statistic lying exactly on the main point.
        p[2] = falling(t.double_p2, ratio);
        p[3] = falling(t.double_p3, abs_diff(ctx->ir_conf[0], ctx->ir_conf[1]));
        p[4] = falling(t.double_p4, abs_diff(cs_lux_level(m.lux), cs_lux_level(v.lux)));
        // The temporal average needs every slot filled; until then P5 is 100 and leaves the
        // product alone.
        if (ctx->queue_count < CS_QUEUE_SLOTS) {
            p[5] = 100;
            CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS_DOUBLE_TEMP] not much enqued :%d\n", ctx->sensor, ctx->queue_count);
        } else {
            int64_t sum = 0, weights = 0;
            for (int32_t k = 0; k < CS_QUEUE_SLOTS; ++k) {
                // The weights add up to 14. With 4000 in slot 0 and 5400 in the other seven, the
                // average is (16,000 + 54,000) / 14 = 5000.
                sum += static_cast<int64_t>(kSlotWeight[k]) * ctx->queue[k].cct_inv;
                weights += kSlotWeight[k];
            }
            // Cannot happen with the present weights; it keeps the division valid if the table is
            // ever changed to zeros.
            if (weights == 0) {
                p[5] = 100;
                CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS_DOUBLE_TEMP] weight_all equal to zero, temporal confidence = 100\n",
                       ctx->sensor);
            } else {
                const int32_t avg = cs_sat(sum / weights);
                const int32_t cur = cs_trunc(v.cct);
                const int32_t diff = abs_diff(avg, cur);
                p[5] = falling(t.double_p5, diff);
                CS_LOG(ctx, ctx->log_enable,
                       "[%d][AWB_CS_DOUBLE_TEMP] enqued and calc [enq_cct_avg:%d] [cur_cct:%d] [cct_diff:%d]\n",
                       ctx->sensor, avg, cur, diff);
            }
        }
        const int32_t* knots = t.p6_cct_knots;
        const int32_t cct = cs_trunc(m.cct);
        int32_t lo = 0, hi = 0;
        awb_find_interval(cct, &lo, &hi, knots, 9);
        int32_t at[2];
        for (int32_t k = 0; k < 2; ++k) {
            // The clamp keeps the IR index within the table's three rows. Each row is read at the
            // main sensor's colour temperature first, and the two results are then blended by IR.
            const int32_t* row = t.p6_table[awb_clamp(ctx->ir_index[0][k], 0, 2)];
            at[k] = awb_interp_clamped(cct, knots[lo], knots[hi], row[lo], row[hi]);
        }
        p[6] = cs_interp_ir(ctx, 0, cs_trunc(m.ir), at[0], at[1]);
        // The seven percentages are multiplied in two groups and rescaled after each, so the
        // result is again a percentage. Three factors of 80, 50 and 100 give 40, and any factor of
        // 0 brings the whole probability to 0.
        const int32_t a3 = cs_mul_div(static_cast<int64_t>(p[1]) * p[0], p[2], 10000);
        const int32_t b4 = cs_mul_div(static_cast<int64_t>(p[4]) * p[3], static_cast<int64_t>(p[5]) * p[6], 1000000);
        ctx->dp_all = cs_mul_div(a3, b4, 100);
    } else {
        // Zeros, not the neutral 100: without a usable pair of sensors the double probability must
        // give no share at all.
        std::memset(ctx->dp, 0, sizeof(ctx->dp));
        ctx->dp_all = 0;
        CS_LOG(ctx, ctx->log_enable,
               "[%d][AWB_CS_DOUBLE]  double cs param may not enabled :[%d] or ir descriptor not filled:[%d] or invalid "
               "inverse cs input[%d]\n",
               ctx->sensor, enable, ctx->is_full_descriptor, ctx->inv_valid);
    }
    CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS_DOUBLE]  P0/P1/P2/P3/P4/P5/P6: (%d/%d/%d/%d/%d/%d/%d/)   P: %d\n",
           ctx->sensor, p[0], p[1], p[2], p[3], p[4], p[5], p[6], ctx->dp_all);
    return 0;
}

int32_t cs_double_temp_enqueue(cs_ast_data* ctx) {
    if (ctx == nullptr) return kBadArgument;
    if (!double_on(ctx)) return 0;
    const cs_sensor_reading& m = ctx->reading[0];
    const cs_sensor_reading& v = ctx->reading[1];
    const int32_t cct_diff = abs_diff(cs_trunc(m.cct), cs_trunc(v.cct));
    const int32_t ir_diff = abs_diff(ctx->ir_conf[0], ctx->ir_conf[1]);
    const int32_t lv_diff = abs_diff(cs_lux_level(m.lux), cs_lux_level(v.lux));
    const int32_t r2 = ctx->r_value[2];
    CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS_DOUBLE_TEMP] try enque [cct_diff:%d] [ir_level_diff:%d] [lv_diff:%d] [rval:%d]\n",
           ctx->sensor, cct_diff, ir_diff, lv_diff, r2);
    const awb_cs_queue_thresholds& t = cs_tuning(ctx).queue_thresholds;
    // All four tests are strict, so a threshold of 0 keeps everything out. Only frames where the
    // sensors agree are stored, which makes the queue a history of the inverse colour temperature
    // under agreement. Whether this runs before or after cs_calc_double_prob decides if the
    // present frame is part of the average P5 compares with.
    if (cct_diff < t.cct_diff && ir_diff < t.ir_conf_diff && lv_diff < t.lv_diff && r2 < t.r_value) {
        cs_double_temp_push(ctx);
        CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS_DOUBLE_TEMP] ENQUEUED!\n", ctx->sensor);
    }
    return 0;
}

int32_t cs_double_temp_push(cs_ast_data* ctx) {
    if (ctx == nullptr) return kBadArgument;
    // Stops at 8, the ring's size. The literals 7 and 8 in this function have to follow any change
    // to the number of slots.
    if (ctx->queue_count <= 7) ++ctx->queue_count;
    const cs_sensor_reading& m = ctx->reading[0];
    const cs_sensor_reading& v = ctx->reading[1];
    CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS_DOUBLE_TEMP] set idx:%d cct_dir:%d cct_inv:%d\n", ctx->sensor,
           ctx->queue_count, cs_trunc(m.cct), cs_trunc(v.cct));
    int16_t& head = ctx->queue_head;
    int16_t& tail = ctx->queue_tail;
    // A negative head marks an empty ring, whose first entry goes to slot 0.
    if (head < 0) {
        head = tail = 0;
    } else if (tail == -1) {
        tail = 0;
    } else {
        // The distance from head to tail, one less than the entries held. Adding 8 corrects the
        // negative remainder of a wrapped ring: head 3 and tail 2 give 7, meaning full, so the new
        // entry takes slot 3 and head moves to 4.
        const int32_t used = ((tail - head) % 8 + 8) % 8;
        tail = static_cast<int16_t>((tail + 1) % 8);
        // A full ring drops its oldest entry.
        if (used == 7) head = static_cast<int16_t>((head + 1) % 8);
    }
    // Written only after tail has moved, so tail always names the newest entry. Of these fields
    // the P5 average uses just the inverse colour temperature.
    ctx->queue[tail] = {cs_trunc(m.cct), cs_trunc(v.cct), cs_trunc(m.ir), cs_trunc(v.ir), cs_trunc(m.lux),
                        cs_trunc(v.lux), ctx->ir_conf[0], ctx->ir_conf[1]};
    return 0;
}
