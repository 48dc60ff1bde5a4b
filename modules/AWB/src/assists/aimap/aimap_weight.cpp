// The AI map applied to a frame: per block of the block pass the map's colour in proportion to
// its confidence, the light probabilities of the adjusted blocks, the scene windows' pull toward
// the map's gain, the predicted gain and the invalid-block weight.
#include <cstdlib>
#include <cstring>

#include "assists/aimap/aimap_internal.h"
#include "toolbox/awb_wrap.h"

using namespace aimap;

namespace {

// Takes column first, while the per-cell arrays of 24 rows by 32 columns that it guards are
// indexed row first.
bool in_grid(int32_t column, int32_t row) {
    return column >= 0 && column < MOONAST_COLS && row >= 0 && row < MOONAST_ROWS;
}

// Weight 0..100 of a point by its place in the tuned window: four edge ramps of 0..100 are
// multiplied and the product divided by 100^3. Half way down one margin gives 50; half way down
// two gives 50 * 50 * 100 * 100 / 1000000 = 25.
int32_t window_weight(const moonast_data* ctx, awb_xy_point p) {
    if (word(ctx, kWindowEnable) == 0) return 100;
    const int32_t x_min = word(ctx, kWindowXMin);
    const int32_t x_max = word(ctx, kWindowXMax);
    const int32_t y_max = word(ctx, kWindowYMax);
    const int32_t y_min = word(ctx, kWindowYMin);
    const auto edge = [](int32_t a, int64_t b) { return saturate(a + b); };
    const int64_t f1 = awb_interp_clamped(p.x, edge(x_min, -static_cast<int64_t>(word(ctx, kMarginLeft))), x_min, 0, 100);
    const int64_t f2 = awb_interp_clamped(p.x, x_max, edge(x_max, word(ctx, kMarginRight)), 100, 0);
    // With a positive margin both y ramps pass their larger coordinate first, so the interpolation
    // has to accept descending end points.
    const int64_t f3 = awb_interp_clamped(p.y, edge(y_max, word(ctx, kMarginTop)), y_max, 0, 100);
    const int64_t f4 = awb_interp_clamped(p.y, y_min, edge(y_min, -static_cast<int64_t>(word(ctx, kMarginBottom))), 100, 0);
    return div_round64(f1 * f2 * f3 * f4, 1000000);
}

// Adds the block to each enabled scene window that holds its point, borders included. A scene of
// -1 on either side matches anything. The counters only grow here; moonast_get_feature_gain turns
// them into weights.
void count_scene_windows(moonast_data* ctx, awb_xy_point p, int32_t scene_type) {
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t* win = scene_window(ctx, k);
        if (win[kWinEnable] == 0) continue;
        if (win[kWinScene] != -1 && win[kWinScene] != scene_type && scene_type != -1) continue;
        if (p.x < win[kWinXMin] || p.x > win[kWinXMax] || p.y < win[kWinYMin] || p.y > win[kWinYMax]) continue;
        ++ctx->window_counter[k];
    }
}

}  // namespace

// Moves one block toward the map's colour by a weight f of 0..10000. The result goes out through
// out and extra, since the return value is 0 on every path. A block that is not adjusted leaves as
// a copy of the input with extra 0, and its conf1 cell is cleared unless it lies outside the grid.
int32_t moonast_get_block_weight(moonast_data* ctx, int32_t column, int32_t row, const moonast_block* in,
                                 int32_t scene_type, moonast_block* out, int32_t* extra) {
    if (ctx == nullptr || in == nullptr || out == nullptr || extra == nullptr) return 0;
    *out = *in;
    *extra = 0;
    // A block beyond the maps has no cell: it passes through.
    if (!in_grid(column, row)) return 0;
    int32_t& conf = ctx->conf1[row][column];
    const int32_t* cell = ctx->resized[row][column];
    // The green test also protects the divisions by cell[1] below. Blocks that leave here are not
    // counted in the scene windows.
    if (ctx->support_code != MOONAST_ACTIVE || ctx->ma_type != 1 || cell[1] == 0 || conf == 0) {
        conf = 0;
        return 0;
    }
    const int32_t c = conf;
    const moonast_gain_info& nn = ctx->nn_info;
    int32_t pred[3];
    // Version 0 scales the cell's own colour to the block's green: a cell of (200, 100, 150) and a
    // green of 50 predict R 100 and B 75. Other versions use the one smoothed gain for all blocks,
    // where a gain of 1024 predicts half the green; the cell then only decides whether the block
    // takes part.
    if (word(ctx, kVersion) == 0) {
        pred[0] = div_round64(static_cast<int64_t>(cell[0]) * in->g, cell[1]);
        pred[2] = div_round64(static_cast<int64_t>(cell[2]) * in->g, cell[1]);
    } else {
        pred[0] = div_round64(static_cast<int64_t>(in->g) * 512, nn.gain.r);
        pred[2] = div_round64(static_cast<int64_t>(in->g) * 512, nn.gain.b);
    }
    pred[1] = in->g;
    const awb_xy_point p = {in->x, in->y};
    const bool light = in->light >= 0 && in->light < 8;
    const int32_t wl = light ? ctx->lv_weight_a[in->light] : word(ctx, kLightWeightA);
    // City-block distance in XY from the block to the smoothed map gain; it drives the distance
    // weight, the boost and the extra value alike.
    const int32_t d = std::abs(p.x - nn.xy.x) + std::abs(p.y - nn.xy.y);
    const int32_t wd = word(ctx, kDistWeightEnable) == 0
                           ? 100
                           : awb_interp_clamped(d, word(ctx, kDistWeightD0), word(ctx, kDistWeightD1),
                                                word(ctx, kDistWeightAtD0), 100);
    const int32_t wn = window_weight(ctx, p);
    const bool nn_light = nn.box >= 0 && nn.box < 8;
    // The invalid-block weight counts only if the map gain's own light box is switched on. It is
    // stored by moonast_count_invalid_blocks, which must therefore run before the block pass for
    // the weight to belong to the same frame.
    const int32_t wlu = word(ctx, kInvalidEnable) != 0 && nn_light && word(ctx, kLumBoxEnable + nn.box) != 0
                            ? ctx->invalid_weight
                            : 100;
    // Four tuning-scaled weights can pass 64 bits: the product wraps, as the rules' do.
    const int64_t lcdw = awb_wrap::wmul64(awb_wrap::wmul64(static_cast<int64_t>(wl) * c, wd), wn);
    // Brings the product to hundredths of a percent, so five weights of 100 give 10000. With a
    // light weight of 80, a confidence of 50 and the rest at 100, 40000000 / 10000 = 4000, a 40 %
    // move.
    const int32_t w = div_round64(static_cast<int64_t>(div_round64(lcdw, 10000)) * wlu, 100);
    int32_t f = w;

    // Modes 0, 2 and 5 boost the weight, modes 1 and 2 set extra by distance, and modes 4 and 5
    // set it by light mismatch; other values change nothing. All thresholds test w, so a boost
    // cannot open the way to an extra value.
    if (word(ctx, kModeEnable) != 0 && nn_light) {
        const int32_t t = word(ctx, kWeightThreshold);
        const int32_t mode = word(ctx, kMode);
        // The threshold is in percent and w in hundredths of it, hence the factor 100. A boost
        // gain of 1536 lifts a w of 4000 to 6000, capped at 10000, and the distance then blends
        // between w and that value.
        if ((mode == 0 || mode == 2 || mode == 5) && w >= 100LL * t) {
            const int64_t boosted = awb_div_round_long(static_cast<int64_t>(word(ctx, kBoostGain)) * w, 1024);
            f = awb_interp_clamped(d, word(ctx, kBoostD0), word(ctx, kBoostD1), w,
                                   static_cast<int32_t>(boosted < 10000 ? boosted : 10000));
        }
        // Version 1 compares the threshold unscaled: 30 is reached at a w of 30 there, but at 3000
        // in other versions.
        const int64_t t2 = word(ctx, kVersion) == 1 ? t : 100LL * t;
        if ((mode == 1 || mode == 2) && w >= t2) {
            *extra = awb_interp_clamped(d, word(ctx, kExtraD0), word(ctx, kExtraD1), word(ctx, kExtraAtD0),
                                        word(ctx, kExtraAtD1));
        }
        // Compares the light the block came in with, not the class it gets after the adjustment.
        if ((mode == 4 || mode == 5) && w >= t2) *extra = in->light == nn.box ? 0 : word(ctx, kExtraMismatch);
    }
    // Counted before the zero-weight exit, so a block whose final weight is 0 still adds to its
    // scene windows.
    count_scene_windows(ctx, p, scene_type);
    // Extra may already be set here, for example with a threshold of 0, so it is cleared together
    // with the confidence.
    if (f == 0) {
        *extra = 0;
        conf = 0;
        return 0;
    }
    // At f = 4000 a red of 100 with a prediction of 200 becomes 140. Green is predicted as itself
    // and so stays put. XY and light are derived again from the mixed colour to keep the output
    // block consistent.
    out->r = awb_interp_clamped(f, 0, 10000, in->r, pred[0]);
    out->g = awb_interp_clamped(f, 0, 10000, in->g, pred[1]);
    out->b = awb_interp_clamped(f, 0, 10000, in->b, pred[2]);
    out->v = awb_interp_clamped(f, 0, 10000, in->v, 25);
    awb_rgb_to_xy(&out->x, &out->y, out->r, out->g, out->b, ctx->tuning.rot[0], ctx->tuning.rot[1]);
    out->light = awb_classify_point_box(out->x, out->y, &ctx->tuning.boxes);
    ctx->adjusted_xy[row][column] = {out->x, out->y};
    // Statistics are filed under the new light, and adjusted_count leaves out adjusted blocks that
    // fall in none of the lights 0..7.
    if (out->light >= 0 && out->light <= 7) {
        moonast_acc* s = ctx->debug.light[out->light];
        // The order must match the kStat enumeration, because the accumulators are indexed by it.
        const int32_t values[MOONAST_LIGHT_STATS] = {c, wl, wd, wn, wlu, w, f};
        for (int32_t k = 0; k < MOONAST_LIGHT_STATS; ++k) add(&s[k], values[k]);
        ++ctx->debug.adjusted_count;
    }
    return 0;
}

// Runs the block weight over row-ordered arrays in which cols is also the row stride. With a null
// context the per-block call returns before writing, so out and extra stay untouched.
int32_t moonast_get_grid_weights(moonast_data* ctx, const moonast_block* in, const int32_t* scene_types, int32_t rows,
                                 int32_t cols, moonast_block* out, int32_t* extra) {
    if (in == nullptr || scene_types == nullptr || out == nullptr || extra == nullptr) return 0;
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) {
            const int32_t k = i * cols + j;
            moonast_get_block_weight(ctx, j, i, &in[k], scene_types[k], &out[k], &extra[k]);
        }
    }
    return 0;
}

// Gives each light a base probability plus a share of the rest in proportion to the map confidence
// it collects. Without an active map, with the switch off or up to version 20, all lights get 100.
int32_t moonast_calc_light_prob(moonast_data* ctx, int32_t prob[AWB_LIGHT_COUNT]) {
    if (ctx == nullptr) return 0;
    if (ctx->support_code != MOONAST_ACTIVE || word(ctx, kProbEnable) == 0 || word(ctx, kVersion) <= 20) {
        for (int32_t& p : ctx->prob) p = 100;
    } else {
        int64_t acc[8] = {};
        // The PB grid must fit the 24 by 32 cell arrays; the bounds are not checked here.
        for (int32_t i = 0; i < ctx->pb_height; ++i) {
            for (int32_t j = 0; j < ctx->pb_width; ++j) {
                int32_t share[8] = {};
                int32_t count = 0;
                awb_classify_light_region(&ctx->tuning.regions, ctx->cell_xy[i][j], share, &count);
                const int32_t c2 = ctx->conf2[i][j];
                if (count != 0) {
                    // Shares are in 1024ths and rounded: a share of 512 of confidence 81 adds 41.
                    // A cell that no region claims gives its whole confidence to its light box
                    // instead.
                    for (int32_t l = 0; l < 8; ++l) acc[l] += (static_cast<int64_t>(share[l]) * c2 + 512) >> 10;
                } else if (ctx->cell_box[i][j] >= 0 && ctx->cell_box[i][j] < 8) {
                    acc[ctx->cell_box[i][j]] += c2;
                }
            }
        }
        int64_t total = 0;
        for (int64_t a : acc) total += a;
        const int64_t n = ctx->pb_count;
        // The summed confidence is compared with per-block limits times the block count. At or
        // below the low limit the base is 100, which leaves nothing to share out, so every light
        // ends at 100. With a base of 40, a light holding three quarters of the total gets 40 + 45
        // = 85.
        ctx->base_prob = awb_interp_clamped(saturate(total), saturate(n * word(ctx, kBaseCountLow)),
                                            saturate(n * word(ctx, kBaseCountHigh)), 100, word(ctx, kBaseProbHigh));
        for (int32_t l = 0; l < 8; ++l) {
            // A base probability interpolated between tuned values of any size: the products and the
            // sum saturate in 64 bits (exact wherever they fit).
            ctx->prob[l] = saturate(awb_wrap::sadd64(
                ctx->base_prob, awb_div_round_long(awb_wrap::smul64(100LL - ctx->base_prob, acc[l]), total)));
        }
    }
    std::memcpy(ctx->debug.prob, ctx->prob, sizeof(ctx->prob));
    if (prob != nullptr) std::memcpy(prob, ctx->prob, sizeof(ctx->prob));
    return 0;
}

// Hands out the target gain, not the smoothed one the block weight uses. If the map is not active
// the caller's gain stays as it was, and is still logged.
int32_t moonast_predict_gain(moonast_data* ctx, awb_gain_triple* gain) {
    if (ctx == nullptr || gain == nullptr) return 0;
    if (ctx->support_code == MOONAST_ACTIVE) *gain = ctx->nn_info_target.gain;
    flag_log(ctx, "[%d][%s] lv:%d gain:(%d, %d, %d)\n", ctx->config.sensor, "moonast_predict_gain", ctx->lv, gain->r,
             gain->g, gain->b);
    return 0;
}

// Needs the counters of a finished block pass. Because each enabled window recomputes the result
// from the input gain, a last one of weight 0 returns the input even if an earlier window pulled.
int32_t moonast_get_feature_gain(moonast_data* ctx, awb_gain_triple* gain) {
    if (ctx == nullptr || gain == nullptr || ctx->support_code != MOONAST_ACTIVE) return 0;
    const awb_gain_triple in = *gain;
    awb_gain_triple out = in;
    const int32_t lv = ctx->lv;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t* win = scene_window(ctx, k);
        // A disabled window keeps its previously stored weights and debug values.
        if (win[kWinEnable] == 0) continue;
        const int32_t wc = awb_interp_clamped(ctx->window_counter[k], win[kWinCount0], win[kWinCount1],
                                              win[kWinCountW0], win[kWinCountW1]);
        // Two ramps joined by a plateau: W0 to W1 over Lv0..Lv1, W1 up to Lv2, then W1 to W3 over
        // Lv2..Lv3. A count weight of 50 and an LV weight of 80 make a pull of 40 %.
        const int32_t wl = lv <= win[kWinLv2]
                               ? awb_interp_clamped(lv, win[kWinLv0], win[kWinLv1], win[kWinLvW0], win[kWinLvW1])
                               : awb_interp_clamped(lv, win[kWinLv2], win[kWinLv3], win[kWinLvW1], win[kWinLvW3]);
        const int32_t wt = div_round64(static_cast<int64_t>(wc) * wl, 100);
        ctx->window_count_weight[k] = wc;
        ctx->window_lv_weight[k] = wl;
        ctx->window_weight[k] = wt;
        ctx->debug.window_count[k] = ctx->window_counter[k];
        ctx->debug.window_weight[k] = wt;
        // Each window starts from the input: the last enabled one decides.
        awb_interp_gain_clamped(&out, wt, 0, 100, in, ctx->nn_info.gain);
        flag_log(ctx, "[%d][%s] extra_id:%d, gain_in:(%d,%d,%d), nn_gain:(%d,%d,%d) gain_out:(%d,%d,%d), wt:%d\n",
                 ctx->config.sensor, "moonast_get_feature_gain", k, in.r, in.g, in.b, ctx->nn_info.gain.r,
                 ctx->nn_info.gain.g, ctx->nn_info.gain.b, out.r, out.g, out.b, wt);
    }
    *gain = out;
    return 0;
}

// Counts unusable statistic blocks and turns the count into the weight read by
// moonast_get_block_weight. The stride is in blocks, not bytes. A null statistic counts as 0
// blocks but still refreshes the weight.
int32_t moonast_count_invalid_blocks(moonast_data* ctx, const moonast_stat_block* stat, int32_t width, int32_t height,
                                     int32_t row_stride) {
    if (ctx == nullptr || ctx->support_code != MOONAST_ACTIVE || word(ctx, kInvalidEnable) == 0) return 0;
    const int32_t lv_weight =
        awb_lookup_uniform_table(ctx->lv, ctx->payload + kInvalidLvTable, kLvLast, kLvStep);
    int32_t count = 0;
    if (stat != nullptr) {
        const int32_t low = word(ctx, kLumLow);
        const int32_t high = word(ctx, kLumHigh);
        for (int32_t i = 0; i < height; ++i) {
            for (int32_t j = 0; j < width; ++j) {
                const moonast_stat_block& block = stat[static_cast<size_t>(i) * row_stride + j];
                const int32_t lum = (block.r + 2 * block.g + block.b) >> 2;
                // Both limits are themselves invalid. Luminance weighs green twice: (100, 200,
                // 100) gives 600 >> 2 = 150.
                if ((block.info & 0xF) == 14 || lum <= low || lum >= high) ++count;
            }
        }
    }
    ctx->invalid_count = count;
    ctx->invalid_lv_weight = lv_weight;
    // The weight runs from the tuned value at C0 to the LV table's value at C1: with 100 at C0 =
    // 100 and 40 at C1 = 300, a count of 200 gives 70.
    ctx->invalid_weight = awb_interp_clamped(count, word(ctx, kInvalidC0), word(ctx, kInvalidC1),
                                             word(ctx, kInvalidAtC0), lv_weight);
    return 0;
}
