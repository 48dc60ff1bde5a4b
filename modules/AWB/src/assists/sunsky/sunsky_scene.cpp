// The sun/sky assist's per-block queries, scene probabilities, control switch and debug section.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "assists/sunsky/sunsky.h"
#include "toolbox/awb_wrap.h"
#include "assists/sunsky/sunsky_log.h"

namespace {

using sunsky::flag_log;
using sunsky::knots;
using sunsky::plain_log;

// The control entry points return this for a null context. The queries further down have no error
// code to give, so they answer with a neutral value instead, such as SUNAST_SCENE_NONE or a CV of
// 0.
constexpr int32_t kNoContext = 4;
constexpr int32_t kBadArgument = 5;
// The control number the PB configuration's refusal line names.
constexpr int32_t kPbConfigType = 5;

// Logs through plain_log, which the assist's log switch does not gate, so a refusal is reported
// even with logging off.
int32_t size_error(const sunast_data* ctx, int32_t type, int32_t given, int32_t expected) {
    plain_log(ctx, "[%d]Ctrl(%d) - nullptr or size mismatch (%d, %d)\n", ctx->sensor, type, given, expected);
    return kBadArgument;
}

bool in_grid(int32_t column, int32_t row) {
    return column >= 0 && column < SUNAST_GRID_COLS && row >= 0 && row < SUNAST_GRID_ROWS;
}

// G weight of a window on a block's G sum, the limits scaled by the block's pixel count.
int32_t g_weight(const sunast_window& w, int32_t wl, int32_t g, int32_t n) {
    // g is a sum over n pixels while the window's limits are per pixel, so the limits are scaled
    // up rather than g divided. With g_low 100, g_margin 10 and n 16, the lower ramp runs from 0
    // at a sum of 1440 to wl at 1600.
    const int32_t lo = w.g_low * n;
    const int32_t hi = w.g_high * n;
    const int32_t m = w.g_margin * n;
    if (g < lo - m) return 0;
    if (g < lo) return awb_interp_clamped(g, lo - m, lo, 0, wl);
    if (g < hi) return wl;
    if (g <= hi + m) return awb_interp_clamped(g, hi, hi + m, wl, 0);
    return 0;
}

// Besides returning the weight, this adds to the object, gp, window and debug sums, so weighing a
// block twice in a frame counts it twice. It reads the scene type and CV that sa_block_scene_type
// stored in the grid, so the grid has to be computed from the current map first.
int32_t block_weight(sunast_data* ctx, const sunast_block_input& in) {
    // Blocks outside the grid have no record and no weight.
    if (!in_grid(in.column, in.row)) return 0;
    sunast_block_record& rec = ctx->rec[in.row][in.column];
    const int32_t n = in.count;
    rec.mean[0] = awb_div_round(in.r, n);
    rec.mean[1] = awb_div_round(in.g, n);
    rec.mean[2] = awb_div_round(in.b, n);
    rec.x = in.x;
    rec.y = in.y;
    // Cleared on each pass so that a block which no longer meets the gp test below does not keep
    // the flag from an earlier one.
    rec.gp_flag = 0;
    const sunast_grid_cell& cell = ctx->grid[in.row][in.column];
    const int32_t t = cell.type;
    // The range test protects the slot_of lookup. A type outside the range, or one with a negative
    // slot, adds nothing to the object statistics.
    const int32_t slot = t >= 0 && t < SUNAST_SCENE_TYPES ? ctx->slot_of[0][t] : -1;
    if (slot >= 0) {
        const sunast_object& o = ctx->object[0][slot];
        sunast_object_stat& st = ctx->object_stat[0][slot];
        const bool in_xy = in.x >= o.x_min && in.x <= o.x_max && in.y >= o.y_min && in.y <= o.y_max;
        // A block inside the window adds 2 and any other adds 1. scene_probabilities divides by
        // twice the block count, so a miss halves a block's contribution instead of removing it: 3
        // of 4 blocks inside give 7, and 7 * 1024 / 8 = 896 of 1024.
        st.window += o.xy_enable == 1 && in_xy ? 2 : 1;
        const bool in_g = rec.mean[1] >= o.g_min && rec.mean[1] <= o.g_max;
        st.g_range += o.g_enable != 0 && in_g ? 2 : 1;
        st.blocks += 1;
    }
    const sunast_nvram& nv = ctx->nvram;
    if (nv.gp_enable == 1 && t == 7 && in.x >= nv.gp[0].x && in.x <= nv.gp[6].x) {
        // Maps x to one of 100 curve entries, each 16 units wide, starting at x = -1000. For
        // example, x = -200 gives 800 >> 4 = 50. The clamp keeps the index within 0..99 whatever
        // range the tuning's end points allow.
        const int32_t index = awb_clamp(in.x + 1000, 0, 1599) >> 4;
        // The curve is an upper bound on y: a block on it or below it counts.
        if (in.y <= ctx->gp_curve[index]) {
            const int32_t w = knots(cell.cv, nv.gp_cv_weight);
            // Position sums are weighted by the CV weight and kept in 64 bits, so their weighted
            // mean is the sum over gp_weight, not over gp_count.
            ctx->gp_sum_x += static_cast<int64_t>(in.x) * w;
            ctx->gp_sum_y += static_cast<int64_t>(in.y) * w;
            ctx->gp_count += 1;
            ctx->gp_weight += w;
            rec.gp_flag = 1;
        }
    }
    if (ctx->ref_white_present != 0) sa_accumulate_ref_white(ctx, &in);
    int32_t weight = 0;
    // Windows do not add up: a block inside several takes the largest of their weights. Each
    // window still keeps its own counts, so the loop must not stop at the first hit.
    for (int32_t k = 0; k < 4; ++k) {
        const sunast_window& w = nv.window[k];
        if (w.enable == 0) continue;
        if (in.x < w.x_min || in.x > w.x_max || in.y < w.y_min || in.y > w.y_max) continue;
        sunast_window_state& ws = ctx->window[k];
        ws.count += 1;
        // Type 0 is left out here, and it is also what sa_block_scene_type stores for a block
        // without usable cells, so such blocks get no window weight. The two masks are joined: a
        // type set in either one is accepted.
        if (t >= 1 && t <= 21 && (((w.type_mask[0] | w.type_mask[1]) >> t) & 1u) != 0) {
            ws.typed += 1;
            // A window whose LV weight is zero still counts its blocks above, but cannot give them
            // weight.
            if (ws.lv_weight != 0) {
                const int32_t g = g_weight(w, ws.lv_weight, in.g, n);
                if (g > weight) weight = g;
            }
        }
    }
    // Strength is in 1/1024 units: strength 512 turns a window weight of 32 into 16.
    const int32_t out = awb_round_shift(awb_wrap::wmul(ctx->strength, weight), 10);
    if (out != 0) {
        ctx->weighted_blocks += 1;
        ctx->weighted_sum += out;
    }
    return out;
}

// Every call while the assist is active takes one smoothing step and queues one entry, and every
// call during a fade-out takes one fade step, so calling it more than once a frame speeds up both.
// It needs the block pass done first, because the window and G factors come from the sums
// block_weight builds.
void scene_probabilities(sunast_data* ctx) {
    const sunast_nvram& nv = ctx->nvram;
    // Fade-out lowers curr_prob only. scene_prob stays as it was until sa_adjust_day_prob copies
    // the first value over.
    if (ctx->stat_state == 4) {
        for (int32_t l = 0; l < 2; ++l) {
            ctx->curr_prob[l] = awb_smooth_step(nv.fade_speed, ctx->min_step_q10, 100, 0, ctx->curr_prob[l], 0);
            flag_log(ctx, true, "[AWBSA][%d] SceneProb(%d) = %d, (fadeout)\n", ctx->frame, l, ctx->curr_prob[l]);
        }
        return;
    }
    // An inactive assist leaves the last probabilities and the queue untouched.
    if (ctx->enabled == 0 || ctx->support_code != 0) return;
    // Counted once before the loop, so both lights choose the same branch below; this frame's
    // entry is pushed only after both are done.
    const int32_t queued = sa_queue_count(ctx->prob_q.head, ctx->prob_q.tail);
    int32_t published[2] = {0, 0};
    for (int32_t l = 0; l < 2; ++l) {
        int32_t raw = 0;
        // Without cells in the list the raw value stays 0, which also keeps the share from
        // dividing by zero.
        if (ctx->list_cells[l] != 0) {
            for (int32_t j = 0; j < 10; ++j) {
                const sunast_object_stat& st = ctx->object_stat[l][j];
                const sunast_object& o = ctx->object[l][j];
                const int32_t c = st.cells;
                if (c == 0) continue;
                const int32_t share = awb_div_round(c * o.weight, ctx->list_cells[l]);
                const int32_t mean = awb_div_round(st.cv_weight, c);
                const int32_t win = o.xy_enable == 1 ? awb_div_round(st.window * 1024, st.blocks * 2) : 1024;
                const int32_t gr = o.g_enable == 1 ? awb_div_round(st.g_range * 1024, st.blocks * 2) : 1024;
                // win and gr are both in 1/1024 units, so the shift by 20 brings the product back
                // to the scale of mean, and 1 << 19 rounds it. With win 896, mean 100 and gr 1024
                // the result is 88. The 64-bit cast comes first because the three factors together
                // can exceed 32 bits.
                const int32_t product = static_cast<int32_t>((static_cast<int64_t>(win) * mean * gr + (1 << 19)) >> 20);
                // Continuing with product 88, a share of 512 and an LV weight of 100 give 4505600
                // / 102400 = 44.
                const int32_t w = static_cast<int32_t>(awb_div_round_long(
                    static_cast<int64_t>(share) * ctx->object_lv_weight[l][j] * product, 102400));
                raw += w;
                flag_log(ctx, true, "[AWBSA][%d] scn(%d), itm(%d), Cnt(%d), Wei = %d x %d x %d x %d x %d -> %d \n",
                         ctx->frame, l, j, c, share, mean, win, gr, ctx->object_lv_weight[l][j], w);
            }
        }
        ctx->raw_prob[l] = raw;
        // The objects' sum may exceed 1024, so it is clamped before the strength scales it;
        // raw_prob keeps the unclamped sum.
        ctx->temp_prob[l] = ctx->list_cells[l] == 0 ? 0 : awb_round_shift(awb_wrap::wmul(ctx->strength, awb_clamp(raw, 0, 1024)), 10);
        int32_t next;
        // With fewer than four queued frames the step starts from the last published value. From
        // four on it starts from the queue's average, which damps single-frame jumps further.
        if (queued < 4) {
            next = awb_smooth_step(nv.smooth_speed, ctx->min_step_q10, 0, 100, ctx->curr_prob[l], ctx->temp_prob[l]);
            flag_log(ctx, true, "[AWBSA][%d] SceneProb(%d) = %d = (Tmp)%d -> (Curr(%d), Speed(%d) (smooth)\n",
                     ctx->frame, l, next, ctx->temp_prob[l], ctx->curr_prob[l], nv.smooth_speed);
        } else {
            int32_t sum = 0;
            // Walks the eight-entry ring from its oldest entry, wrapping at 8.
            for (int32_t i = 0, at = ctx->prob_q.head; i < queued; ++i, at = (at + 1) % 8) {
                sum += ctx->prob_queue[at].prob[l];
            }
            const int32_t mean = sum / queued;
            ctx->curr_prob[l] = mean;
            next = awb_smooth_step(nv.smooth_speed, ctx->min_step_q10, 0, 100, mean, ctx->temp_prob[l]);
            flag_log(ctx, true,
                     "[AWBSA][%d] SceneProb(%d) = %d, (Avg, Curr) = (%d, %d), speed(%d), Pure(%d), strength(%d) \n",
                     ctx->frame, l, next, mean, ctx->temp_prob[l], nv.smooth_speed, raw, ctx->strength);
        }
        published[l] = next;
    }
    // curr_prob follows the published value, so a later fade-out starts from what was last
    // reported rather than jumping.
    for (int32_t l = 0; l < 2; ++l) {
        ctx->scene_prob[l] = published[l];
        ctx->curr_prob[l] = published[l];
    }
    const int32_t at = sa_queue_push(&ctx->prob_q);
    // The queue holds the smoothed results, not the raw ones, so each average is built from
    // earlier outputs.
    ctx->prob_queue[at] = {ctx->frame, ctx->lv, {published[0], published[1]}};
}

// Masking the low half keeps a negative value's sign bits out of the high half: pack16(1, -1) is
// 0x0001FFFF. The unsigned casts let a negative high half be shifted without trouble.
int32_t pack16(int32_t high, int32_t low) {
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
}

// The colour targets' part of the section.
void write_target_debug(const sunast_data* ctx, sunast_dbg_section& d) {
    const sunast_targets& tg = ctx->targets;
    d.gain_in_r = tg.gain_in.r;
    d.gain_in_b = tg.gain_in.b;
    d.gain_extra_r = tg.gain_extra.r;
    d.gain_extra_b = tg.gain_extra.b;
    d.gain_out_r = tg.gain_out.r;
    d.gain_out_b = tg.gain_out.b;
    for (int32_t k = 0; k < 8; ++k) {
        const sunast_extra_state& e = tg.extra[k];
        // Each weight is cut to its own byte so that it cannot spill into its neighbour; of the
        // mode only the low 8 bits survive the shift.
        const uint32_t word = static_cast<uint32_t>(ctx->nvram.extra_color[k].mode) << 24 |
                              (static_cast<uint32_t>(e.gain_weight) & 0xFF) << 16 |
                              (static_cast<uint32_t>(e.p2_weight) & 0xFF) << 8 | (static_cast<uint32_t>(e.day_weight) & 0xFF);
        d.extra[k] = static_cast<int32_t>(word);
    }
    d.sky = pack16(ctx->nvram.sky.enable, tg.sky.weight);
    d.sky_mean_x = tg.sky.mean_x;
    d.sky_mean_y = tg.sky.mean_y;
    d.sky_target = pack16(tg.sky.target.r, tg.sky.target.b);
    if (ctx->ref_white_present == 0) return;
    for (int32_t k = 0; k < 8; ++k) {
        const sunast_ref_state& r = tg.ref[k];
        // The count is cut to 16 bits and the weight to 12 so that the fields cannot overlap; a
        // weight of 4096 would therefore read back as 0.
        const uint32_t head = static_cast<uint32_t>(ctx->nvram.ref_white[k].mode) << 28 |
                              (static_cast<uint32_t>(r.count) & 0xFFFF) << 12 | (static_cast<uint32_t>(r.weight) & 0xFFF);
        d.ref[k] = {static_cast<int32_t>(head), pack16(r.gain.r, r.gain.b), ctx->ref_window[k].enable,
                    pack16(r.input.r, r.input.b), pack16(r.output.r, r.output.b)};
    }
}

// The low 16 bits of `low` under `high` shifted up 16, as the debug words hold them.
int32_t pack_halves(int32_t high, int32_t low) {
    return static_cast<int32_t>((static_cast<uint32_t>(low) & 0xFFFFu) | static_cast<uint32_t>(high) << 16);
}

void write_debug(const sunast_data* ctx, uint8_t* dbg) {
    sunast_dbg_section d;
    // The section is copied out, changed and copied back, so the words not assigned below keep
    // their contents. Using memcpy also means the byte buffer needs no particular alignment.
    std::memcpy(&d, dbg + SA_DBG_FIRST, sizeof(d));
    d.support_code = ctx->support_code;
    d.stat_state = ctx->stat_state;
    d.param_state = ctx->param_state;
    d.date = ctx->nvram.date;
    if (ctx->enabled != 0 && ctx->support_code == 0) {
        d.frame = ctx->frame;
        d.crop_ratio = ctx->crop_ratio;
        d.lv = ctx->lv;
        d.stable_cv = ctx->stable_cv;
        d.p0 = ctx->p0;
        d.p1 = ctx->p1;
        d.p2 = ctx->p2;
        d.strength = ctx->strength;
        d.scene_prob[0] = ctx->scene_prob[0];
        d.scene_prob[1] = ctx->scene_prob[1];
        int32_t enables = 0;
        // Enables of 1, 0, 1, 1 for windows 0 to 3 give 0x01010001. Each enable has to fit in a
        // byte to stay out of the next window's.
        for (int32_t k = 0; k < 4; ++k) enables |= ctx->nvram.window[k].enable << (8 * k);
        d.window_enables = enables;
        d.weighted_blocks = ctx->weighted_blocks;
        d.weighted_sum = ctx->weighted_sum;
        write_target_debug(ctx, d);
        const sunast_crop& c = ctx->crop;
        d.roi_x = c.roi[2] | c.roi[0] << 16;
        d.roi_y = c.roi[3] | c.roi[1] << 16;
        d.tg_size = pack_halves(c.tg_width, c.tg_height);
        d.crop_at = pack_halves(c.crop_x, c.crop_y);
        d.crop_size = pack_halves(c.crop_width, c.crop_height);
        d.rotation = ctx->rotation;
    }
    std::memcpy(dbg + SA_DBG_FIRST, &d, sizeof(d));
}

}  // namespace

// Takes a majority vote: it counts the map cells of each type under the block, and the type with
// the most cells wins. The winner, its mean CV and its cell count go into the grid, which
// block_weight and sa_get_block_scene_type read later.
int32_t sa_block_scene_type(sunast_data* ctx, int32_t column, int32_t row, int32_t mode) {
    if (ctx == nullptr || !in_grid(column, row)) return SUNAST_SCENE_NONE;
    sunast_grid_cell& g = ctx->grid[row][column];
    if (mode == -1) return g.type;
    const int32_t f1 = ctx->pb.factor[0];
    const int32_t f2 = ctx->pb.factor[1];
    // A PB configuration without positive factors covers no cells. The stored cell is left as it
    // was.
    if (f2 < 1 || f1 < 1) return SUNAST_SCENE_NONE;
    // Cell ranges stop at the map's edge; counts are wide enough for any block size.
    int32_t count[SUNAST_SCENE_TYPES] = {};
    int32_t cv_sum[SUNAST_SCENE_TYPES] = {};
    // The block at row 3 with a factor of 4 covers map rows 12 to 15; the minimum cuts the last
    // blocks short where the factors do not divide the map evenly.
    const int32_t r1 = std::min(row * f2 + f2, SUNAST_BLOCK_ROWS);
    const int32_t c1 = std::min(column * f1 + f1, SUNAST_BLOCK_COLS);
    for (int32_t r = row * f2; r < r1; ++r) {
        for (int32_t c = column * f1; c < c1; ++c) {
            const sunast_block& cell = ctx->block[r][c];
            // Cells of an unknown type do not vote, and the test keeps them from indexing outside
            // the two arrays.
            if (cell.scene < 0 || cell.scene >= SUNAST_SCENE_TYPES) continue;
            count[cell.scene] += 1;
            cv_sum[cell.scene] += cell.value & 0xFF;
        }
    }
    int32_t winner = SUNAST_SCENE_NONE;
    int32_t best = 0;
    for (int32_t t = 0; t < SUNAST_SCENE_TYPES; ++t) {
        // The strict comparison gives a tie to the lowest type number: with eight cells each of
        // types 3 and 5, type 3 wins.
        if (count[t] > best) {
            best = count[t];
            winner = t;
        }
    }
    if (winner < SUNAST_SCENE_NONE) {
        // The mean CV is taken over the winner's cells only. It divides by the full count, while
        // the stored count is capped at 255 to fit its byte.
        g = {winner, static_cast<uint8_t>(awb_div_round(cv_sum[winner], best)), static_cast<uint8_t>(std::min(best, 255))};
    } else {
        // The grid stores type 0 here although the caller receives SUNAST_SCENE_NONE, so a later
        // read of the stored type returns 0.
        g = {0, 0, 0};
        plain_log(ctx, "Unsupported type (%d), L(%d)\n", SUNAST_SCENE_NONE, 602);
    }
    return winner;
}

// Block numbers run along rows of pb_width: with a width of 32, block 70 is column 6, row 2. The
// width test also guards the division.
int32_t sa_get_block_scene_type(const sunast_data* ctx, int32_t, int32_t block, int32_t) {
    if (ctx == nullptr || ctx->pb.pb_width < 1 || block < 0) return SUNAST_SCENE_NONE;
    const int32_t column = block % ctx->pb.pb_width;
    const int32_t row = block / ctx->pb.pb_width;
    return in_grid(column, row) ? ctx->grid[row][column].type : SUNAST_SCENE_NONE;
}

// Each class is passed on as the mode, so a class of -1 reads that block's stored type instead of
// recomputing it.
void sa_grid_scene_types(sunast_data* ctx, const int32_t* classes, int32_t rows, int32_t cols) {
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) sa_block_scene_type(ctx, j, i, classes[i * cols + j]);
    }
}

// The pitch has to equal the PB width, since sa_get_block_scene_type splits the block number by
// that width; with another value the types come from the wrong cells.
void sa_get_grid_scene_types(const sunast_data* ctx, int32_t rows, int32_t cols, int32_t pitch, int32_t* types) {
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) types[i * cols + j] = sa_get_block_scene_type(ctx, 0, i * pitch + j, -1);
    }
}

// Unlike sa_get_block_weight, this does not check the context, so the caller must pass a valid
// one.
void sa_get_grid_block_weights(sunast_data* ctx, const sunast_block_input* blocks, int32_t count, int32_t* weights) {
    for (int32_t k = 0; k < count; ++k) weights[k] = block_weight(ctx, blocks[k]);
}

int32_t sa_get_map_cv(const sunast_data* ctx, int32_t x, int32_t y) {
    if (ctx == nullptr || x < 0 || y < 0 || x >= SUNAST_BLOCK_COLS || y >= SUNAST_BLOCK_ROWS) return 0;
    return ctx->block[y][x].value & 0xFF;
}

int32_t sa_get_map_type(const sunast_data* ctx, int32_t x, int32_t y) {
    if (ctx == nullptr || x < 0 || y < 0 || x >= SUNAST_BLOCK_COLS || y >= SUNAST_BLOCK_ROWS) return SUNAST_SCENE_NONE;
    return ctx->block[y][x].scene;
}

int32_t sa_adjust_day_prob(sunast_data* ctx, int32_t light, int32_t* day_prob) {
    if (ctx == nullptr || day_prob == nullptr || light < 0 || light >= 8) return 1;
    int32_t p;
    // During a fade-out the falling curr_prob is used and published as scene_prob, so the daylight
    // reduction eases off instead of ending at once.
    if (ctx->stat_state == 4) {
        p = ctx->curr_prob[0];
        ctx->scene_prob[0] = p;
    } else if (sa_is_enabled(ctx) != 0) {
        p = ctx->scene_prob[0];
    } else {
        return 1;
    }
    if (p < 1) return 7;
    // k holds back the reduction by LV. With k 0 and p 512, d is 512 and a daylight probability of
    // 100 becomes 50; with k 1024, d is 0 and nothing changes.
    const int32_t k = awb_lookup_uniform_table(ctx->lv2, ctx->nvram.day_lv[light], 22, 10);
    const int32_t d = awb_round_shift(awb_wrap::wmul(awb_wrap::wsub(1024, k), p), 10);
    const int32_t orig = *day_prob;
    const int32_t next = awb_round_shift(awb_wrap::wmul(orig, awb_wrap::wsub(1024, d)), 10);
    *day_prob = awb_clamp(next, 0, 100);
    flag_log(ctx, true, "[AWBSA][%d] DayP-Light(%d), Orig(%d), New(%d), scnP(%d), InvDelta(%d) \n", ctx->frame, light,
             orig, *day_prob, p, d);
    return 0;
}

// Measures how far the current frame's type shares are from the average of the queued frames: 1024
// means no difference, and lower values mean a larger change.
int32_t sa_calc_stable_cv(sunast_data* ctx, const sunast_type_stat* stats) {
    const int32_t n = sa_queue_count(ctx->stat_q.head, ctx->stat_q.tail);
    // Returning here also keeps the averages below from dividing by zero.
    if (n == 0) {
        flag_log(ctx, true, "[AWBSA][%d] Buffer queue is empty \n", ctx->frame);
        return 0;
    }
    sunast_type_stat avg[SUNAST_SCENE_TYPES] = {};
    for (int32_t i = 0, at = ctx->stat_q.head; i < n; ++i, at = (at + 1) % 8) {
        for (int32_t t = 0; t < SUNAST_SCENE_TYPES; ++t) {
            avg[t].share += ctx->stat_queue[at].type[t].share;
            avg[t].cv += ctx->stat_queue[at].type[t].cv;
            avg[t].weight += ctx->stat_queue[at].type[t].weight;
        }
    }
    int32_t sum = 0;
    for (int32_t t = 0; t < SUNAST_SCENE_TYPES; ++t) {
        avg[t].share /= n;
        avg[t].weight /= n;
        const int32_t a = awb_round_shift(awb_wrap::wmul(avg[t].share, avg[t].weight), 10);
        const int32_t b = awb_round_shift(awb_wrap::wmul(stats[t].share, stats[t].weight), 10);
        if (a != b) {
            flag_log(ctx, true, "[AWBSA][%d](Avg, Curr) OBJ(%2d) - CountDiff(%d = (%d x %d) - (%d x%d)), CV(%d, %d)\n",
                     ctx->frame, t, a - b, avg[t].share, avg[t].weight, stats[t].share, stats[t].weight, avg[t].cv,
                     stats[t].cv);
        }
        sum += std::abs(a - b);
    }
    // Share that moves from one type to another shows up in both differences, so the sum is
    // halved. At full weight, a type falling from 1024 to 768 while another rises from 0 to 256
    // gives a sum of 512 and a result of 768.
    const int32_t stable = 1024 - ((sum + 1) >> 1);
    flag_log(ctx, true, "[AWBSA][%d] StableCV = %d \n", ctx->frame, stable);
    return stable;
}

void sa_push_stat_queue(sunast_data* ctx, const sunast_stat_entry* entry) {
    // The count is taken before the push, so the state is 1 while fewer than four earlier entries
    // are queued and 3 after that. This replaces any previous state, including the fade-out's 4.
    ctx->stat_state = sa_queue_count(ctx->stat_q.head, ctx->stat_q.tail) < 4 ? 1 : 3;
    // sa_queue_push returns the index to fill. Once stored, the entry is part of the average
    // sa_calc_stable_cv uses, so a frame meant to be compared with its predecessors has to be
    // compared before it is pushed.
    ctx->stat_queue[sa_queue_push(&ctx->stat_q)] = *entry;
}

int32_t sa_set_stat_geometry(sunast_data* ctx, const sunast_stat_config& geometry) {
    if (ctx == nullptr) return kNoContext;
    ctx->stat = geometry;
    return 0;
}

int32_t sa_set_crop(sunast_data* ctx, const sunast_crop& crop) {
    if (ctx == nullptr) return kNoContext;
    ctx->crop = crop;
    return 0;
}

int32_t sa_write_debug(const sunast_data* ctx, const awb_dbg_blocks& blocks) {
    if (ctx == nullptr) return kNoContext;
    if (blocks.block1 != nullptr && blocks.size1 >= SA_DBG_MIN_SIZE) write_debug(ctx, static_cast<uint8_t*>(blocks.block1));
    return 0;
}

int32_t sa_set_pb_config(sunast_data* ctx, const sunast_pb_config& pb) {
    if (ctx == nullptr) return kNoContext;
    // The block grid holds 32 x 24 blocks; a larger PB grid is refused as the core refuses it.
    if (pb.pb_width < 0 || pb.pb_height < 0 || pb.pb_width > SUNAST_GRID_COLS || pb.pb_height > SUNAST_GRID_ROWS) {
        // A refused configuration leaves the previous one in force.
        return size_error(ctx, kPbConfigType, static_cast<int32_t>(sizeof(pb)), 32);
    }
    // A zero width or zero factors get through to here; the scene-type queries test for them
    // before dividing or looping.
    ctx->pb = pb;
    return 0;
}

int32_t sa_get_map_info(const sunast_data* ctx, sunast_map_info& out) {
    if (ctx == nullptr) return kNoContext;
    // The address points straight into the context, so it is valid only as long as the context is.
    out = {&ctx->block[0][0], static_cast<int32_t>(sizeof(ctx->block)), SUNAST_BLOCK_COLS * 8, ctx->stat.win_w,
           ctx->stat.win_h};
    return 0;
}

// Not a plain read: it advances the smoothing or the fade-out by one step before copying the
// values out.
int32_t sa_get_scene_prob(sunast_data* ctx, int32_t (&prob)[2]) {
    if (ctx == nullptr) return kNoContext;
    scene_probabilities(ctx);
    prob[0] = ctx->scene_prob[0];
    prob[1] = ctx->scene_prob[1];
    return 0;
}

int32_t sa_set_log(sunast_data* ctx, int32_t enable, int32_t level, int32_t mode) {
    if (ctx == nullptr) return kNoContext;
    ctx->log_enable = enable;
    ctx->log_level = level;
    ctx->mode = mode;
    return 0;
}

int32_t sa_get_block_weight(sunast_data* ctx, const sunast_block_input& in, int32_t& weight) {
    if (ctx == nullptr) return kNoContext;
    weight = block_weight(ctx, in);
    return 0;
}
