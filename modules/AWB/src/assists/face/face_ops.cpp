// The face sub-module's lifecycle, per-frame input and enables.
#include <cstring>

#include "assists/face/face.h"
#include "assists/face/face_internal.h"
#include "toolbox/awb_toolbox.h"

// Takes a face record through its life: configuration, reset, tuning, per-frame input and release.
// face_constr must come first, because face_init takes the sensor number and the log callbacks
// from the stored config. face_init puts in plain defaults, and face_set_param then replaces many
// of them with values derived from the tuning, so a later face_init needs the parameters set
// again. face_set_input and face_set_enable only store what the other face steps read.
// Out-of-range tuning is clamped or replaced, not rejected; a null record is the one error
// reported.
int32_t face_constr(face_ast_data* ctx, const face_ast_config& config) {
    if (ctx == nullptr) return FACE_E_ARGUMENT;
    ctx->config = config;
    return 0;
}

// Resets results, smoothing and held state but leaves ctx->param and the tables built from it
// alone. On entry aifa_buf must be null or a live buffer, since it is freed below and face_constr
// does not set it.
int32_t face_init(face_ast_data* ctx) {
    if (ctx == nullptr) return FACE_E_NULL;
    const int32_t sensor = ctx->config.sensor;
    // Matching the configured sensor marks the record as initialised; face_uninit compares the two
    // before it frees anything.
    ctx->sensor = sensor;
    ctx->face_limit = FACE_MAX;
    ctx->penalty_mode = 0;
    ctx->penalty_factor = 32;
    ctx->fd = face_fd_info{};
    std::memset(ctx->fd_extra, 0, sizeof(ctx->fd_extra));
    std::memset(ctx->win, 0, sizeof(ctx->win));
    std::memset(ctx->stat_win, 0, sizeof(ctx->stat_win));
    std::memset(ctx->face_size, 0, sizeof(ctx->face_size));
    ctx->total_size = 0;
    ctx->face_count = 0;
    std::memset(ctx->stat, 0, sizeof(ctx->stat));
    ctx->result = face_frame_result{};
    // Has to follow the reset of the result: -1 means no golden face, whereas 0 would name the
    // first one.
    ctx->result.golden = -1;
    ctx->speed = ctx->speed2 = 10;
    ctx->step = ctx->step2 = 2;
    ctx->reduce = ctx->reduce2 = 1;
    // Light indices run from 0 to FACE_LIGHTS - 1, so the value one past them stands for no
    // predicted light.
    ctx->predicted_light = FACE_LIGHTS;
    fast_reset_buf_queue(ctx);
    for (int32_t& g : ctx->fast.face_gain) g = 512;
    for (int32_t& g : ctx->fast.pred.gain) g = 512;
    ctx->pref_active = 0;
    ctx->fps = fpref_state{};
    // The gains are set after fps is reset as a whole; in the other order the reset would
    // overwrite them.
    for (int32_t& g : ctx->fps.pref_gain) g = 512;
    for (int32_t& g : ctx->fps.target_gain) g = 512;
    if (ctx->aifa_buf != nullptr) {
        FACE_LOG(ctx, "[%d][%s] Free AIFA buffer = 0x%X\n", sensor, "face_init",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(ctx->aifa_buf)));
    }
    face_free_aifa_buffer(ctx);
    ctx->aifa_enable = 0;
    ctx->aifa_status = 0;
    const int32_t label_map[8] = {0, 3, 4, 3, 3, 0, 0, 1};
    std::memcpy(ctx->aifa_label_map, label_map, sizeof(label_map));
    return 0;
}

int32_t face_uninit(face_ast_data* ctx) {
    // Only a record its sensor initialised (and not yet released) has anything to free.
    if (ctx == nullptr || ctx->sensor != ctx->config.sensor) return 0;
    if (ctx->aifa_buf != nullptr) FACE_LOG(ctx, "[%d][%s] Free AIFA buffer\n", -1, "face_uninit");
    face_free_aifa_buffer(ctx);
    ctx->aifa_enable = 0;
    ctx->aifa_status = 0;
    // No longer equal to the configured sensor, so a repeated call returns early without freeing
    // again.
    ctx->sensor = -1;
    return 0;
}

namespace {

// The luminance weight of G >> 4: a curve over the 12-bit range, 32 at its middle.
constexpr int32_t kLumaAxis[17] = {0, 58, 98, 136, 160, 176, 190, 200, 210, 220, 228, 234, 240, 246, 251, 254, 256};
constexpr int32_t kLumaWeight[17] = {3, 8, 13, 19, 21, 22, 22, 22, 20, 18, 15, 12, 9, 6, 4, 3, 2};

// Holds a 64-bit result at the nearest 32-bit limit instead of letting it wrap: 3,000,000,000
// becomes 2,147,483,647.
int32_t saturate(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v)); }

// A curve of two knots (x0, x1 in 0..255; y0, y1 in 0..128, clamped in place) as 256 bytes.
void build_curve(int32_t curve[4], uint8_t table[256]) {
    // The order is x0, x1, y0, y1, and the clamped knots stay in the stored parameters. Knots {50,
    // 150, 0, 100} give 50 at j = 100.
    curve[0] = awb_clamp(curve[0], 0, 255);
    curve[1] = awb_clamp(curve[1], 0, 255);
    curve[2] = awb_clamp(curve[2], 0, 128);
    curve[3] = awb_clamp(curve[3], 0, 128);
    for (int32_t j = 0; j < 256; ++j) {
        table[j] = static_cast<uint8_t>(awb_clamp(awb_interp_clamped(j, curve[0], curve[1], curve[2], curve[3]), 0, 255));
    }
}

void enlarge_area(face_ast_data* ctx, int32_t light, int32_t n, int32_t dr, int32_t dl, int32_t du, int32_t dd) {
    face_light_area& a = ctx->param.pref.area[light];
    // An all-zero area means the light has none. Enlarging it would create a small area around the
    // origin, so it is left as it is.
    if (a.right == 0 && a.left == 0 && a.up == 0 && a.down == 0) return;
    const face_light_area before = a;
    // Each direction argument is -1, 0 or 1 and multiplies the margin: a left edge of -500 with n
    // = 100 and dl = -1 moves to -600.
    a.right = saturate(static_cast<int64_t>(a.right) + static_cast<int64_t>(dr) * n);
    a.left = saturate(static_cast<int64_t>(a.left) + static_cast<int64_t>(dl) * n);
    a.up = saturate(static_cast<int64_t>(a.up) + static_cast<int64_t>(du) * n);
    a.down = saturate(static_cast<int64_t>(a.down) + static_cast<int64_t>(dd) * n);
    FACE_LOG(ctx, "[%d][%s] Enlarge light area light(%d) RLUD(%d, %d, %d, %d) -> (%d, %d, %d, %d) \n", ctx->sensor,
             "face_set_param", light, before.right, before.left, before.up, before.down, a.right, a.left, a.up, a.down);
}

// A point of the tuning's point table; an index past the table reads as no point.
face_point table_point(const face_ast_tuning& ast, uint8_t index) {
    return index < FACE_POINT_TABLE ? ast.point[index] : face_point{};
}

void build_targets(face_ast_data* ctx) {
    const face_ast_tuning& ast = ctx->param.ast;
    // Clearing everything first matters because some fields are filled only conditionally: the
    // race points without the race flag, and the high-level points of level type 0, stay zero.
    std::memset(ctx->target, 0, sizeof(ctx->target));
    ctx->target_count = 0;
    if (ast.target_enable != 1) return;
    for (int32_t e = 0; e < FACE_TARGETS; ++e) {
        const face_target_entry& t = ast.target[e];
        // The knot count is a byte of the tuning; an entry holds eight knots.
        const int32_t n = t.lv_count < 8 ? t.lv_count : 8;
        // Skipped entries take no slot. If only entries 0 and 3 are usable, they become targets 0
        // and 1, and f.entry keeps the original number.
        if (t.enable != 1 || n <= 0) continue;
        bool increasing = true;
        // Only the knots in use are compared, and equal neighbours fail too: 10, 20, 20 drops the
        // entry, while a single knot passes.
        for (int32_t k = 1; k < n; ++k) increasing = increasing && t.lv_knot[k] > t.lv_knot[k - 1];
        if (!increasing) {
            FACE_LOG(ctx, "[%d][%s] Neutral theshold table(%d, %d, %d, %d, %d, %d, %d, %d)are not in increasing order\n",
                     ctx->sensor, "face_set_param", t.lv_knot[0], t.lv_knot[1], t.lv_knot[2], t.lv_knot[3],
                     t.lv_knot[4], t.lv_knot[5], t.lv_knot[6], t.lv_knot[7]);
            continue;
        }
        fast_target& f = ctx->target[ctx->target_count++];
        f.entry = static_cast<uint8_t>(e);
        f.tolerance = t.tolerance;
        f.level_type = t.level_type;
        f.level_knot[0] = t.level_knot[0];
        f.level_knot[1] = t.level_knot[1];
        f.skin_ref = table_point(ast, t.skin_ref);
        // Reads the flag from ctx->race, so face_set_param has to fill that block before it calls
        // this function.
        if (ctx->race.points_flag == 1) {
            f.race_point[0] = table_point(ast, t.race_point[0]);
            f.race_point[1] = table_point(ast, t.race_point[1]);
            f.race_point[2] = table_point(ast, ast.race_point_more[e][0]);
            f.race_point[3] = table_point(ast, ast.race_point_more[e][1]);
        }
        f.lv_count = static_cast<uint8_t>(n);
        // Copies the whole knot array, unused knots included; lv_count tells how many of them
        // count.
        std::memcpy(f.lv_knot, t.lv_knot, sizeof(f.lv_knot));
        // Every target has its low-level points; the high-level ones serve the level types only.
        for (int32_t k = 0; k < 8; ++k) {
            f.low_neutral[k] = table_point(ast, t.low_neutral[k]);
            if (t.level_type != 0) f.high_neutral[k] = table_point(ast, t.high_neutral[k]);
        }
    }
}

}  // namespace

int32_t face_set_param(face_ast_data* ctx, const awb_face_param& param) {
    if (ctx == nullptr) return FACE_E_ARGUMENT;
    // All corrections below are made on this copy, so the caller's parameters stay unchanged.
    ctx->param = param;
    face_cmn_config& cmn = ctx->param.cmn;
    face_pref_config& pref = ctx->param.pref;
    face_ast_tuning& ast = ctx->param.ast;

    cmn.ratio_k = awb_clamp(cmn.ratio_k, 0, 255);
    if (cmn.dist_limit < 0) cmn.dist_limit = 0;
    cmn.low_bound = awb_clamp(cmn.low_bound, 0, 255);
    cmn.high_bound = awb_clamp(cmn.high_bound, 0, 255);
    ctx->step = cmn.step < 1 ? 1 : cmn.step;
    // Zero means that the second step follows the first, already corrected one.
    ctx->step2 = cmn.step2 == 0 ? ctx->step : cmn.step2;
    ctx->reduce = awb_clamp(cmn.reduce, 1, 100);
    // A second value of 0 or above 100 takes over the first: with reduce at 40, an input of 120
    // gives 40, not 100. Negative values end at 1.
    ctx->reduce2 = awb_clamp(cmn.reduce2 == 0 || cmn.reduce2 > 100 ? ctx->reduce : cmn.reduce2, 1, 100);
    ctx->face_limit = cmn.face_limit >= 1 && cmn.face_limit <= FACE_MAX ? cmn.face_limit : FACE_MAX;
    if (cmn.dist_switch > 1) cmn.dist_switch = 1;
    // Must be tested before the minimum of 20 is applied, after which the pair could no longer be
    // zero.
    if (cmn.dist_level[0] == 0 && cmn.dist_level[1] == 0) cmn.dist_switch = 0;
    if (cmn.dist_level[0] < 20) cmn.dist_level[0] = 20;
    // Keeps the pair from decreasing: {0, 10} first becomes {20, 10}, then {20, 20}.
    if (cmn.dist_level[1] < cmn.dist_level[0]) cmn.dist_level[1] = cmn.dist_level[0];

    build_curve(pref.curve_a, ctx->table_a);
    build_curve(pref.curve_b, ctx->table_b);
    for (int32_t k = 0; k < 2; ++k) {
        pref.hue_sat[k][0] = awb_clamp(pref.hue_sat[k][0], 0, 360000);
        pref.hue_sat[k][1] = awb_clamp(pref.hue_sat[k][1], 0, 100000);
    }
    pref.offset[0] = awb_clamp(pref.offset[0], -59000, 59000);
    pref.offset[1] = awb_clamp(pref.offset[1], -99000, 99000);
    pref.offset[2] = awb_clamp(pref.offset[2], 0, 100000);
    ctx->speed = awb_clamp(pref.speed, 0, 100);

    for (int32_t k = 0; k < 3; ++k) ctx->scaled[k] = saturate(static_cast<int64_t>(ast.scaled[k]) * 16);
    for (int32_t k = 0; k < 3; ++k) ctx->level_knot[k] = saturate(static_cast<int64_t>(ast.level_knot[k]) * 16);
    ctx->percentage = awb_clamp(ast.percentage, 5, 100);
    ctx->scale = awb_clamp(ast.scale, 128, 2048);
    ctx->value = ast.value;
    // Turns a percentage into a factor where 128 is one: 150 becomes 192. Clamping before the
    // multiplication keeps the product within 32 bits.
    ctx->gain_ratio = awb_div_round(awb_clamp(ast.gain_ratio, 100, 1600) * 128, 100);
    ctx->penalty_mode = awb_clamp(ast.penalty_mode, 0, 255);
    // Zero selects the default of 32; clamping it directly would have given 16.
    ctx->penalty_factor = ast.penalty_factor == 0 ? 32 : awb_clamp(ast.penalty_factor, 16, 64);
    const int32_t second = awb_clamp(ast.speed2, 0, 100);
    // Falls back to the first speed for zero or less, so ctx->speed must already hold its final
    // value.
    ctx->speed2 = second == 0 ? ctx->speed : second;

    FACE_LOG(ctx, "[%d][%s] SmoothParam Speed(%d -> %d, %d), Step(%d -> %d, %d), ReduceProb(%d -> %d, %d)\n",
             ctx->sensor, "face_set_param", cmn.speed, ctx->speed, ctx->speed2, cmn.step, ctx->step, ctx->step2,
             cmn.reduce, ctx->reduce, ctx->reduce2);

    // Faces are judged with a margin: tungsten and warm fluorescent reach further into their warm
    // side, shade further out.
    const int32_t n = ast.enlarge;
    // The margin is applied to areas freshly copied from param, so setting the same parameters
    // twice does not enlarge them twice.
    if (n > 0) {
        enlarge_area(ctx, 1, n, 0, -1, 1, 0);
        enlarge_area(ctx, 2, n, 0, -1, 0, -1);
        enlarge_area(ctx, 6, n, 1, 0, 1, -1);
    }

    face_race_block& race = ctx->race;
    race = face_race_block{};
    // Has to be set after the block is reset and before build_targets, which decides by it whether
    // to load race points.
    race.points_flag = ast.race_points;
    std::memcpy(race.conf_knot, ast.race_conf_knot, sizeof(race.conf_knot));
    for (int32_t k = 0; k < 4; ++k) {
        race.weight[k] = awb_clamp(ast.race_weight[k], 1, 100);
        race.size_knot[k] = ast.size_ratio_knot[k];
        race.size_weight[k] = ast.size_weight[k];
    }
    build_targets(ctx);

    for (int32_t i = 0; i < 256; ++i) {
        // Two lookups in a row: the first bends the index, the second reads the weight at the bent
        // position. Index 64 is knot 4 of the axis, giving 160; that is knot 10 of the weights,
        // giving 15. The final clamp keeps every weight at 1 or more.
        const int32_t axis = awb_lookup_uniform_table(i, kLumaAxis, 16, 16);
        ctx->lum_table[i] = static_cast<uint8_t>(awb_clamp(awb_lookup_uniform_table(axis, kLumaWeight, 16, 16), 1, 32));
    }
    return 0;
}

int32_t face_set_input(face_ast_data* ctx, const face_input& input) {
    if (ctx == nullptr) return FACE_E_ARGUMENT;
    ctx->input = input;
    // Light 0 takes part only when this word is exactly 1; otherwise the frame's lights start at
    // 1.
    ctx->first_light = ctx->input.word[1] == 1 ? 0 : 1;
    return 0;
}

int32_t face_set_enable(face_ast_data* ctx, const face_enables& enables) {
    if (ctx == nullptr) return FACE_E_ARGUMENT;
    // These switches are held apart from those in ctx->param. The debug block reports both assist
    // switches, so the two can differ there.
    ctx->pref_enable = enables.pref;
    ctx->avoid_area_enable = enables.avoid_area;
    ctx->assist_enable = enables.assist;
    return 0;
}

// No event changes the record. Event 0 is logged, and every event returns 0.
int32_t face_notify(face_ast_data* ctx, int32_t event) {
    if (ctx == nullptr) return FACE_E_NULL;
    if (event == 0) FACE_LOG2(ctx, "[%d][Face] Unknown event(%d) \n", ctx->sensor, event);
    return 0;
}
