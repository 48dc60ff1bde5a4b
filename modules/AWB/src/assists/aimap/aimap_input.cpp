// The AI-map assist's life cycle and its per-frame map intake: the network's 16 x 12 colour map
// becomes a target gain, a temporally smoothed gain, and two confidence maps on the PB grid.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "assists/aimap/aimap_internal.h"
#include "toolbox/awb_wrap.h"
#include "base/awb_nvram_scramble.h"

using namespace aimap;

namespace {

constexpr size_t kPayloadBytes = MOONAST_PAYLOAD_WORDS * sizeof(int32_t);

// Without a callback the result is 0, and strtol also yields 0 for text with no leading number, so
// callers cannot tell an absent property from one set to 0.
int32_t read_prop(const moonast_data* ctx, const char* name) {
    if (ctx->config.get_prop == nullptr) return 0;
    char text[128] = {};
    ctx->config.get_prop(name, text);
    // The terminator is forced so that strtol stops inside the buffer even when the callback fills
    // all 128 bytes.
    text[sizeof(text) - 1] = '\0';
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

// The map members are pointers into the context, while mean_xy is copied by value. It therefore
// has to run again after moonast_init wipes the context and after every frame that changes the
// mean. Width and height describe the full 32 x 24 storage, not the PB grid in use.
void fill_dbg_image(moonast_data* ctx) {
    moonast_dbg_image& d = ctx->dbg_image;
    d.cell_xy = ctx->cell_xy;
    d.adjusted_xy = ctx->adjusted_xy;
    d.resized = ctx->resized;
    d.cell_box = ctx->cell_box;
    d.width = MOONAST_COLS;
    d.height = MOONAST_ROWS;
    d.mean_xy[0] = ctx->mean_xy.x;
    d.mean_xy[1] = ctx->mean_xy.y;
}

// Derives the point and its light box from g->gain, so it must follow each change of the gain or
// the three disagree. The rotation and the boxes come from ctx->tuning, which has to be set first.
void set_gain_point(const moonast_data* ctx, moonast_gain_info* g) {
    awb_gain_to_xy(&g->xy.x, &g->xy.y, g->gain.r, g->gain.g, g->gain.b, ctx->tuning.rot[0], ctx->tuning.rot[1]);
    g->box = awb_classify_point_box(g->xy.x, g->xy.y, &ctx->tuning.boxes);
}

// Packs the tuning switches into one word for the debug section: the first configuration word as
// the base, then flags at bits 4 to 7, the four window enables at bits 8 to 11 and the four scene
// fields from bit 12 up. The last field starts at bit 27 and ends exactly at bit 31, so there is
// no room for a fifth window.
uint32_t feature_word(const moonast_data* ctx) {
    uint32_t f = static_cast<uint32_t>(word(ctx, kConfigFirst));
    if (word(ctx, kInvalidEnable) != 0) f |= 1u << 4;
    if (word(ctx, kModeEnable) != 0) f |= (1u << 5) | (1u << 6);
    if (word(ctx, kWindowEnable) != 0) f |= 1u << 7;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t* win = scene_window(ctx, k);
        // The scene field is written whether or not the window is enabled. Window 1, enabled for
        // scene 3, sets bit 9 and adds 3 << 17.
        if (win[kWinEnable] != 0) f |= 1u << (8 + k);
        // Each scene type has a five-bit field; "any" (-1) fills it.
        f |= (static_cast<uint32_t>(win[kWinScene]) & 0x1Fu) << (12 + 5 * k);
    }
    return f;
}

// The ceiling also keeps the sum of four cells in resize within 32 bits.
int32_t channel(int32_t v) { return v < 0 ? 0 : v > 32767 ? 32767 : v; }

// The map onto the PB grid: 2 x 2 per cell for 32 x 24; 3 x 3 per 2 x 2 source cells (the
// in-between cells interpolated) for a grid a third larger, as far as the source reaches.
void resize(moonast_data* ctx) {
    const int32_t w = ctx->pb_width;
    const int32_t h = ctx->pb_height;
    const auto src = [ctx](int32_t row, int32_t col) { return ctx->input[row * MOONAST_MAP_WIDTH + col]; };
    // Each source cell is repeated over a 2 x 2 patch without interpolation, so source cell (3, 5)
    // fills rows 6 and 7, columns 10 and 11.
    if (w == MOONAST_COLS && h == MOONAST_ROWS) {
        for (int32_t i = 0; i < MOONAST_MAP_HEIGHT; ++i) {
            for (int32_t j = 0; j < MOONAST_MAP_WIDTH; ++j) {
                for (int32_t k = 0; k < 4; ++k) {
                    const int32_t v = channel(src(i, j)[k]);
                    ctx->resized[2 * i][2 * j][k] = ctx->resized[2 * i][2 * j + 1][k] = v;
                    ctx->resized[2 * i + 1][2 * j][k] = ctx->resized[2 * i + 1][2 * j + 1][k] = v;
                }
            }
        }
        return;
    }
    if (w <= 2 || h <= 2) return;
    // Both counts stop at half the source size because every step consumes two source rows and
    // columns. That is at most 6 x 8 steps, which reach 18 rows and 24 columns of the PB grid.
    const int32_t rows = h / 3 < MOONAST_MAP_HEIGHT / 2 ? h / 3 : MOONAST_MAP_HEIGHT / 2;
    const int32_t cols = w / 3 < MOONAST_MAP_WIDTH / 2 ? w / 3 : MOONAST_MAP_WIDTH / 2;
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) {
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t p = channel(src(2 * i, 2 * j)[k]);
                const int32_t q = channel(src(2 * i, 2 * j + 1)[k]);
                const int32_t r = channel(src(2 * i + 1, 2 * j)[k]);
                const int32_t s = channel(src(2 * i + 1, 2 * j + 1)[k]);
                // The corners keep the source values and the others are averages, truncated. With
                // p, q, r, s = 100, 200, 300, 400 the rows become 100 150 200, then 200 250 300,
                // then 300 350 400.
                const int32_t cell[3][3] = {{p, (p + q) / 2, q}, {(p + r) / 2, (p + q + r + s) / 4, (q + s) / 2},
                                            {r, (r + s) / 2, s}};
                for (int32_t a = 0; a < 3; ++a) {
                    for (int32_t b = 0; b < 3; ++b) ctx->resized[3 * i + a][3 * j + b][k] = cell[a][b];
                }
            }
        }
    }
}

// Target gain of the map from its channel sums.
void target_gain(moonast_data* ctx) {
    // Summed in 64 bits so that the multiplication by 512 below cannot overflow.
    int64_t sum[4] = {};
    for (int32_t c = 0; c < MOONAST_MAP_CELLS; ++c) {
        for (int32_t k = 0; k < 4; ++k) sum[k] += ctx->input[c][k];
    }
    awb_gain_triple& g = ctx->nn_info_target.gain;
    // A zero R or B sum would be a zero divisor and a zero G sum would give zero gains, so any of
    // them selects the neutral gain.
    if (sum[0] != 0 && sum[1] != 0 && sum[2] != 0) {
        // G is pinned at 512 and the others are scaled to bring their channel level with it. Sums
        // of 1000, 2000 and 1600 give R 512 * 2000 / 1000 = 1024 and B 512 * 2000 / 1600 = 640.
        g = {div_round64(512 * sum[1], sum[0]), 512, div_round64(512 * sum[1], sum[2])};
    } else {
        g = {512, 512, 512};
    }
    // resized_info measures the distance of each cell from this point, so it has to be ready
    // before that call.
    set_gain_point(ctx, &ctx->nn_info_target);
    flag_log(ctx, "[%d][%s] model_info:(%d, %d, %d) mean:(%d, %d, %d, %d)\n", ctx->config.sensor,
             "ma_gainmap_convert", MOONAST_MAP_WIDTH, MOONAST_MAP_HEIGHT, 2, static_cast<int32_t>(sum[0] / 192),
             static_cast<int32_t>(sum[1] / 192), static_cast<int32_t>(sum[2] / 192), static_cast<int32_t>(sum[3] / 192));
}

// Means over the PB grid, the blend toward them, the cells' points and the frame's confidence.
void resized_info(moonast_data* ctx) {
    const int32_t n = ctx->pb_count;
    const int32_t rot_a = ctx->tuning.rot[0];
    const int32_t rot_b = ctx->tuning.rot[1];
    // The means are taken in a pass of their own because the second pass overwrites the cells
    // while blending toward them; a single pass would mix blended and unblended values.
    int64_t pre[3] = {};
    for (int32_t i = 0; i < ctx->pb_height; ++i) {
        for (int32_t j = 0; j < ctx->pb_width; ++j) {
            for (int32_t k = 0; k < 3; ++k) pre[k] += ctx->resized[i][j][k];
        }
    }
    int32_t pre_mean[3];
    for (int32_t k = 0; k < 3; ++k) pre_mean[k] = div_round64(pre[k], n);
    const awb_xy_point target = ctx->nn_info_target.xy;
    int64_t dist_sum = 0;
    std::memset(ctx->sum, 0, sizeof(ctx->sum));
    for (int32_t i = 0; i < ctx->pb_height; ++i) {
        for (int32_t j = 0; j < ctx->pb_width; ++j) {
            int32_t* cell = ctx->resized[i][j];
            // The blend word is a percentage: 0 keeps the cell, 100 replaces it by the mean. A
            // cell of 200 with a mean of 100 and a blend of 25 becomes 175. Only the three colours
            // are blended; the variance in channel 3 stays as resized.
            for (int32_t k = 0; k < 3; ++k) cell[k] = awb_interp_clamped(word(ctx, kBlend), 0, 100, cell[k], pre_mean[k]);
            awb_xy_point& p = ctx->cell_xy[i][j];
            awb_rgb_to_xy(&p.x, &p.y, cell[0], cell[1], cell[2], rot_a, rot_b);
            ctx->cell_box[i][j] = awb_classify_point_box(p.x, p.y, &ctx->tuning.boxes);
            for (int32_t k = 0; k < 4; ++k) ctx->sum[k] += cell[k];
            // The spread is the sum of the absolute x and y differences from the target point, the
            // same measure confidence_maps uses for a single cell.
            dist_sum += std::abs(target.x - p.x) + std::abs(target.y - p.y);
        }
    }
    for (int32_t k = 0; k < 4; ++k) ctx->mean[k] = div_round64(ctx->sum[k], n);
    // The mean point is taken from the sums rather than from ctx->mean, which avoids the rounding
    // of the means.
    awb_rgb_to_xy(&ctx->mean_xy.x, &ctx->mean_xy.y, saturate(ctx->sum[0]), saturate(ctx->sum[1]),
                  saturate(ctx->sum[2]), rot_a, rot_b);
    ctx->mean_dist = div_round64(dist_sum, n);
    // Confidence rises with the mean G level, and falls with the variance and with the spread
    // around the target. The three percentages multiply, so a single zero cancels the frame: 80,
    // 50 and 100 give 80 * 100 * 50 / 10000 = 40.
    ctx->c1_gluma = awb_interp_clamped(ctx->mean[1], word(ctx, kIlluLow), word(ctx, kIlluHigh), 0, 100);
    ctx->c2_var = awb_interp_clamped(ctx->mean[3], word(ctx, kVarLow), word(ctx, kVarHigh), 100, 0);
    ctx->c3_dist = awb_interp_clamped(ctx->mean_dist, word(ctx, kDistLow), word(ctx, kDistHigh), 100, 0);
    // The three confidences are interpolated between tuned values of any size: their product
    // saturates in 64 bits (exact wherever it fits).
    ctx->nn_info_target.confidence =
        div_round64(awb_wrap::smul64(awb_wrap::smul64(ctx->c1_gluma, ctx->c3_dist), ctx->c2_var), 10000);
    const int64_t* s = ctx->sum;
    // The sums are the divisors of the logged gains, so a zero R or B logs -1 instead of dividing.
    if (s[0] == 0 || s[2] == 0) {
        flag_log(ctx, "[%d][%s] sum = (%d, %d, %d, %d)\n", ctx->config.sensor, "ma_get_resized_mapinfo",
                 saturate(s[0]), saturate(s[1]), saturate(s[2]), saturate(s[3]));
        flag_log(ctx, "[%d][%s] mean = (%d, %d, %d, %d)\n", ctx->config.sensor, "ma_get_resized_mapinfo",
                 ctx->mean[0], ctx->mean[1], ctx->mean[2], ctx->mean[3]);
        flag_log(ctx, "[%d][%s] rgain = -1, bgain = -1 \n", ctx->config.sensor, "ma_get_resized_mapinfo");
    } else {
        flag_log(ctx, "[%d][%s] rgain = %d, bgain = %d \n", ctx->config.sensor, "ma_get_resized_mapinfo",
                 saturate(512 * s[1] / s[0]), saturate(512 * s[1] / s[2]));
    }
}

void smooth(moonast_data* ctx) {
    moonast_gain_info& nn = ctx->nn_info;
    const moonast_gain_info& target = ctx->nn_info_target;
    const int32_t enable = word(ctx, kSmoothEnable);
    const int32_t speed = word(ctx, kSmoothSpeed);
    const int32_t offset = word(ctx, kSmoothOffset);
    // Smoothing needs an earlier frame to start from, the caller's mode 1 and a tuning version of
    // at least 30. Otherwise the target is taken over directly.
    if (ctx->frame_count >= 1 && enable != 0 && ctx->mode == 1 && word(ctx, kVersion) >= 30) {
        // Lower confidence slows the move. With an offset of 40 the factor runs from 60 at
        // confidence 0 to 100 at confidence 100, so a confidence of 50 gives 80.
        const int32_t t = awb_interp_clamped(target.confidence, 0, 100, saturate(100LL - offset), 100);
        // The step is in ten-thousandths of the way to the target: speed 50 times factor 80 is
        // 4000, or 40 percent. The clamp keeps it from overshooting or running backwards.
        const int32_t step = static_cast<int32_t>(awb_clamp(saturate(static_cast<int64_t>(speed) * t), 0, 10000));
        // With a step of 4000, an R gain going from 600 toward 800 reaches 680, and a confidence
        // going from 50 toward 100 moves by the same 80 / 200 to 70.
        awb_interp_gain_clamped(&ctx->new_gain, step, 0, 10000, ctx->prev_gain, target.gain);
        // The confidence moves in the proportion the R gain moved.
        ctx->new_confidence =
            ctx->prev_confidence + div_round64(static_cast<int64_t>(target.confidence - ctx->prev_confidence) *
                                                   (ctx->new_gain.r - ctx->prev_gain.r),
                                               target.gain.r - ctx->prev_gain.r);
        // The smoothed values, not the target, become the next starting point. At a constant step
        // of 4000 the gap to a steady target shrinks to 60 percent after one frame and 36 percent
        // after two.
        ctx->prev_gain = ctx->new_gain;
        ctx->prev_confidence = ctx->new_confidence;
        nn.gain = ctx->new_gain;
        nn.confidence = ctx->new_confidence;
        flag_log(ctx, "nn_info_smooth!");
    } else {
        // The history is refreshed here too, so smoothing that is switched on later starts from
        // the latest frame and not from an old one.
        ctx->prev_gain = nn.gain = target.gain;
        ctx->prev_confidence = nn.confidence = target.confidence;
        flag_log(ctx, "nn_info_not_smooth!");
    }
    set_gain_point(ctx, &nn);
    // Counted after the test above, so the first map after moonast_init, which clears the counter,
    // is taken without smoothing.
    ++ctx->frame_count;
    flag_log(ctx, "[%d][%s] smooth: %d %d %d nn_info_target:(%d, %d, %d)(%d) nn_info:(%d, %d, %d)(%d)\n",
             ctx->config.sensor, "ma_cal_smooth", enable, speed, offset, target.gain.r, target.gain.g, target.gain.b,
             target.confidence, nn.gain.r, nn.gain.g, nn.gain.b, nn.confidence);
}

// Looks up one weight per light in each of three payload tables at the frame's lv. The tables are
// flat, with kLvRow words per light. confidence_maps reads the B and C results, so this has to run
// before it.
void lv_weights(moonast_data* ctx) {
    for (int32_t i = 0; i < 8; ++i) {
        ctx->lv_weight_a[i] = awb_lookup_uniform_table(ctx->lv, ctx->payload + kLvTableA + kLvRow * i, kLvLast, kLvStep);
        ctx->lv_weight_b[i] = awb_lookup_uniform_table(ctx->lv, ctx->payload + kLvTableB + kLvRow * i, kLvLast, kLvStep);
        ctx->lv_weight_c[i] = awb_lookup_uniform_table(ctx->lv, ctx->payload + kLvTableC + kLvRow * i, kLvLast, kLvStep);
    }
}

void confidence_maps(moonast_data* ctx) {
    const int32_t version = word(ctx, kVersion);
    const bool global = version >= 30;
    // From version 30 the light weight follows the smoothed gain, before that the target gain, to
    // match the source of the confidence used below.
    const int32_t box = global ? ctx->nn_info.box : ctx->nn_info_target.box;
    // A point whose box is outside 0..7 has no row in the weight tables and takes the two fixed
    // weights of the payload instead.
    const bool light = box >= 0 && box < 8;
    const int32_t wb = light ? ctx->lv_weight_b[box] : word(ctx, kLightWeightB);
    const int32_t wc = light ? ctx->lv_weight_c[box] : word(ctx, kLightWeightC);
    moonast_acc* acc = ctx->debug.global;
    if (global) {
        const int32_t nn = ctx->nn_info.confidence;
        // One value serves the whole grid: a frame confidence of 80 with a weight of 50 gives 40
        // in every cell.
        const int32_t c1 = div_round64(static_cast<int64_t>(nn) * wb, 100);
        const int32_t c2 = div_round64(static_cast<int64_t>(nn) * wc, 100);
        for (int32_t i = 0; i < ctx->pb_height; ++i) {
            for (int32_t j = 0; j < ctx->pb_width; ++j) {
                ctx->conf1[i][j] = c1;
                ctx->conf2[i][j] = c2;
            }
        }
        // The order is confidence, then the measured value behind it, for G, variance and
        // distance; the per-cell branch must use the same order. Here each slot gets one sample,
        // there one per cell, and ma_cal_dbginfo evens this out by reporting means.
        const int32_t once[6] = {ctx->c1_gluma, ctx->mean[1], ctx->c2_var, ctx->mean[3], ctx->c3_dist, ctx->mean_dist};
        for (int32_t k = 0; k < 6; ++k) add(&acc[k], once[k]);
    } else {
        const awb_xy_point target = ctx->nn_info_target.xy;
        for (int32_t i = 0; i < ctx->pb_height; ++i) {
            for (int32_t j = 0; j < ctx->pb_width; ++j) {
                const int32_t* cell = ctx->resized[i][j];
                const awb_xy_point p = ctx->cell_xy[i][j];
                const int32_t dist = std::abs(target.x - p.x) + std::abs(target.y - p.y);
                const int32_t c1 = awb_interp_clamped(cell[1], word(ctx, kIlluLow), word(ctx, kIlluHigh), 0, 100);
                const int32_t c2 = awb_interp_clamped(cell[3], word(ctx, kVarLow), word(ctx, kVarHigh), 100, 0);
                const int32_t c3 = awb_interp_clamped(dist, word(ctx, kDistLow), word(ctx, kDistHigh), 100, 0);
                const int64_t c123 = static_cast<int64_t>(c1) * c2 * c3;
                // Three percentages times a percentage weight, divided by 100 three times to get
                // back to a percentage: 80 * 50 * 100 * 50 / 1000000 = 20. The first factor is
                // widened so that the product is formed in 64 bits.
                ctx->conf1[i][j] = div_round64(c123 * wb, 1000000);
                // For versions up to 20 the second map is not written and keeps its contents,
                // which moonast_init sets to zero.
                if (version > 20) ctx->conf2[i][j] = div_round64(c123 * wc, 1000000);
                const int32_t each[6] = {c1, cell[1], c2, cell[3], c3, dist};
                for (int32_t k = 0; k < 6; ++k) add(&acc[k], each[k]);
            }
        }
    }
    add(&acc[6], wb);
    add(&acc[7], wc);
    flag_log(ctx, "[%d][%s] illu_thr:(%d,%d) var_thr:(%d,%d) dist:(%d,%d) c4_nn_light_wt:%d\n", ctx->config.sensor,
             "ma_get_confidencemap", word(ctx, kIlluLow), word(ctx, kIlluHigh), word(ctx, kVarLow), word(ctx, kVarHigh),
             word(ctx, kDistLow), word(ctx, kDistHigh), wb);
}

}  // namespace

// Must come before moonast_init, which reads its debug properties through the callback stored here
// and carries the configuration over its reset.
int32_t moonast_constr(moonast_data* ctx, const moonast_config* config) {
    if (ctx != nullptr && config != nullptr) ctx->config = *config;
    return 0;
}

// The wipe also clears the tuning and the enable flag. moonast_set_nvram and moonast_set_enable
// therefore have to follow before moonast_set_input can become active with a usable tuning.
int32_t moonast_init(moonast_data* ctx) {
    if (ctx == nullptr) return 0;
    const int32_t type = read_prop(ctx, "vendor.debug.aiawb.ga.type");
    const int32_t log_enable = read_prop(ctx, "vendor.debug.aiawb.ga.log.enable");
    // The decoded NVRAM outlives a re-initialisation; everything else starts afresh.
    const moonast_config config = ctx->config;
    const uint32_t header[3] = {ctx->nv_header, ctx->nvram_enable, ctx->time_key};
    int32_t payload[MOONAST_PAYLOAD_WORDS];
    std::memcpy(payload, ctx->payload, sizeof(payload));
    std::memset(ctx, 0, sizeof(*ctx));
    ctx->config = config;
    ctx->nv_header = header[0];
    ctx->nvram_enable = header[1];
    ctx->time_key = header[2];
    std::memcpy(ctx->payload, payload, sizeof(payload));
    // A missing property reads as 0, which selects type 1.
    ctx->ma_type = type != 0 ? type : 1;
    ctx->log_enable = log_enable;
    // Any code other than MOONAST_ACTIVE keeps the assist off, so it stays inactive until
    // moonast_set_input has judged a frame.
    ctx->support_code = MOONAST_NOT_SET;
    ctx->base_prob = 100;
    for (int32_t& p : ctx->prob) p = 100;
    // The full grid applies until moonast_set_pb_config gives another.
    ctx->pb_width = MOONAST_COLS;
    ctx->pb_height = MOONAST_ROWS;
    ctx->pb_count = MOONAST_COLS * MOONAST_ROWS;
    fill_dbg_image(ctx);
    return 0;
}

int32_t moonast_set_nvram(moonast_data* ctx, const moonast_tuning& tuning, const awb_aimanvram_Param& nvram) {
    uint32_t header[3];
    // The block is read as raw bytes, three header words followed by the payload, so padding or an
    // added field would shift every word; the build stops instead.
    static_assert(sizeof(awb_aimanvram_Param) == sizeof(header) + kPayloadBytes, "the MA NVRAM block");
    if (ctx == nullptr) return 0;
    ctx->tuning = tuning;
    const int32_t sensor = ctx->config.sensor;
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&nvram);
    std::memcpy(header, raw, sizeof(header));
    ctx->nv_header = header[0];
    ctx->nvram_enable = header[1];
    ctx->time_key = header[2];
    // Without a key the payload of an earlier call stays as it was, although the tuning and header
    // are already replaced. The zero time_key then makes moonast_set_input refuse the frames.
    if (ctx->time_key == 0) {
        flag_log(ctx, "[%d][%s] time_key = 0\n", sensor, "ma_decode_nvram");
        plain_log(ctx, "[%d][%s] Error decode moonast nvram\n", sensor, "moonast_set_nvram");
    } else {
        uint32_t stored[MOONAST_PAYLOAD_WORDS];
        std::memcpy(stored, raw + sizeof(header), kPayloadBytes);
        if (ctx->time_key == AWB_NVRAM_PLAIN_KEY) {
            std::memcpy(ctx->payload, stored, kPayloadBytes);
        } else {
            // The descrambler gets a copy of the key through a pointer, so time_key keeps the
            // header's value for the later check in moonast_set_input.
            uint32_t key = ctx->time_key;
            uint32_t plain[MOONAST_PAYLOAD_WORDS];
            awb_nvram_descramble(&key, stored, MOONAST_PAYLOAD_WORDS, plain);
            std::memcpy(ctx->payload, plain, kPayloadBytes);
        }
        flag_log(ctx, "[%d][%s] ma basic info = %d %d %d %d\n", sensor, "ma_decode_nvram",
                 static_cast<int32_t>(ctx->nv_header), static_cast<int32_t>(ctx->nvram_enable),
                 word(ctx, kVersion), word(ctx, kBasicInfo4));
    }
    flag_log(ctx, "[%s] ma_type:%d\n", "moonast_set_nvram", ctx->ma_type);
    return 0;
}

int32_t moonast_set_enable(moonast_data* ctx, int32_t enable) {
    if (ctx == nullptr) return 0;
    // Only bit 0 counts: 3 enables, 2 disables.
    ctx->ma_enable = enable & 1;
    // Switching off takes effect at once. Switching on has to wait for the next moonast_set_input,
    // which works out the support code again.
    if (ctx->ma_enable == 0) ctx->support_code = MOONAST_OFF_BY_MANAGER;
    flag_log(ctx, "[%d][%s] mgr set ma_enable:%d\n", ctx->config.sensor, "moonast_set_enable", ctx->ma_enable);
    return 0;
}

int32_t moonast_set_pb_config(moonast_data* ctx, const moonast_pb_config* config) {
    if (ctx == nullptr) return 0;
    if (config == nullptr) {
        plain_log(ctx, "[%d][%s] nullptr\n", ctx->config.sensor, "moonast_set_pb_config");
        return 0;
    }
    // Every map holds at most 32 x 24 cells: a larger grid keeps the previous one.
    if (config->pb_width < 0 || config->pb_width > MOONAST_COLS || config->pb_height < 0 ||
        config->pb_height > MOONAST_ROWS) {
        plain_log(ctx, "[%d][%s] PB grid %d x %d beyond %d x %d, kept %d x %d\n", ctx->config.sensor,
                  "moonast_set_pb_config", config->pb_width, config->pb_height, MOONAST_COLS, MOONAST_ROWS,
                  ctx->pb_width, ctx->pb_height);
        return 0;
    }
    ctx->pb_width = config->pb_width;
    ctx->pb_height = config->pb_height;
    // The count must stay the product of the two sizes, since it is the divisor of the grid means
    // and of the debug ratios. Set the grid before the frame's moonast_set_input, which lays its
    // maps out on it.
    ctx->pb_count = config->pb_width * config->pb_height;
    ctx->pb_factor[0] = config->filter_width;
    ctx->pb_factor[1] = config->filter_height;
    return 0;
}

int32_t moonast_set_input(moonast_data* ctx, const moonast_info* info, int32_t mode) {
    if (ctx == nullptr) return 0;
    const moonast_map* map = info != nullptr ? info->map : nullptr;
    const int32_t sensor = ctx->config.sensor;
    ctx->valid_input = map != nullptr ? 1 : 0;
    if (map == nullptr) plain_log(ctx, "[%d][%s] invalid p_map:0x%x\n", sensor, "moonast_set_input", 0);
    // The first condition that fails names the reason, so a disabled assist reports that even when
    // the map is missing as well.
    ctx->support_code = ctx->ma_enable == 0      ? MOONAST_OFF_BY_MANAGER
                        : ctx->valid_input == 0  ? MOONAST_NO_MAP
                        : ctx->time_key == 0     ? MOONAST_NO_TIME_KEY
                        : ctx->nvram_enable == 0 ? MOONAST_NVRAM_DISABLED
                                                 : MOONAST_ACTIVE;
    flag_log(ctx, "[%d][%s] support_code:%d, ma_enable:%d valid_input:%d timekey:%d nvram_enable:%d\n", sensor,
             "ma_set_support_code", ctx->support_code, ctx->ma_enable, ctx->valid_input,
             static_cast<int32_t>(ctx->time_key), static_cast<int32_t>(ctx->nvram_enable));
    // An inactive frame leaves the gains, maps and smoothing history of the last active one in
    // place; readers have to go by the support code.
    if (ctx->support_code != MOONAST_ACTIVE) return 0;

    // Cleared before feature_word and confidence_maps fill it, so that the accumulators cover this
    // frame alone.
    std::memset(&ctx->debug, 0, sizeof(ctx->debug));
    ctx->mode = mode;
    ctx->lv = info->lv;
    ctx->debug.feature = feature_word(ctx);
    // A negative value would turn the gains and the blend upside down: channels read as 0..32767.
    for (int32_t c = 0; c < MOONAST_MAP_CELLS; ++c) {
        for (int32_t k = 0; k < 3; ++k) ctx->input[c][k] = channel(map->rgb[c][k]);
        ctx->input[c][3] = channel(map->var[c]);
    }
    // The order matters: target_gain gives the point that resized_info measures distances from,
    // resize gives the cells it reads, and its confidence steers smooth. confidence_maps comes
    // last because it needs the smoothed gain's box and the weights from lv_weights.
    target_gain(ctx);
    resize(ctx);
    resized_info(ctx);
    smooth(ctx);
    std::memset(ctx->window_counter, 0, sizeof(ctx->window_counter));
    lv_weights(ctx);
    confidence_maps(ctx);
    // Repeated for each frame because the mean point is held as a copy.
    fill_dbg_image(ctx);
    return 0;
}

// Clears the per-light statistics and the adjusted points, so that a new pass over the blocks
// starts from zero. The global statistics and the feature word, filled by moonast_set_input, are
// kept.
int32_t moonast_reset_frame_sum(moonast_data* ctx) {
    if (ctx == nullptr || ctx->support_code != MOONAST_ACTIVE) return 0;
    std::memset(ctx->adjusted_xy, 0, sizeof(ctx->adjusted_xy));
    std::memset(ctx->debug.light, 0, sizeof(ctx->debug.light));
    ctx->debug.adjusted_count = 0;
    return 0;
}

int32_t moonast_is_enabled(const moonast_data* ctx) {
    return ctx != nullptr && ctx->support_code == MOONAST_ACTIVE ? 1 : 0;
}

// The support code is not looked at, so while inactive this hands out the last stored result.
// Without a context or a destination, out stays untouched.
int32_t moonast_get_weight_config(const moonast_data* ctx, moonast_weight_config* out) {
    if (ctx == nullptr || out == nullptr) return 0;
    out->gain = ctx->nn_info.gain;
    out->xy = ctx->nn_info.xy;
    out->box = ctx->nn_info.box;
    out->confidence = ctx->nn_info.confidence;
    return 0;
}

int32_t moonast_get_config(const moonast_data* ctx, moonast_nvram_config& out) {
    // Copied as one run of words, so the fields of moonast_nvram_config must keep the order and
    // size of the payload words from kConfigFirst on.
    if (ctx != nullptr) std::memcpy(&out, ctx->payload + kConfigFirst, sizeof out);
    return 0;
}

int32_t ma_cal_dbginfo(moonast_data* ctx, const awb_dbg_blocks& blocks, const int32_t* light_factors) {
    if (ctx == nullptr) return 0;
    const int32_t sensor = ctx->config.sensor;
    moonast_debug_area& d = ctx->debug;
    int32_t means[8][MOONAST_LIGHT_STATS] = {};
    int32_t global[8] = {};
    for (int32_t l = 0; l < 8; ++l) {
        for (int32_t s = 0; s < MOONAST_LIGHT_STATS; ++s) means[l][s] = mean(d.light[l][s]);
    }
    for (int32_t k = 0; k < 8; ++k) global[k] = mean(d.global[k]);
    // This depends on the enable flag alone, so the snapshot and the logs are also made for frames
    // refused for another reason.
    if (ctx->ma_enable != 0) {
        d.target = ctx->nn_info_target;
        d.smoothed = ctx->nn_info;
        d.invalid_count = ctx->invalid_count;
        d.invalid_weight = ctx->invalid_weight;
        for (int32_t l = 0; l < 8; ++l) {
            const int32_t* m = means[l];
            flag_log(ctx, "[%d][%s] light:%d, eqv_w:%d w0:%d w1:%d w3:%d w4:%d w0_4:%d\n", sensor, "ma_cal_dbginfo", l,
                     m[kStatFinal], m[kStatConf], m[kStatLight], m[kStatWindow], m[kStatLum], m[kStatProduct]);
        }
        flag_log(ctx, "[%d][%s] total valid count:%d, expo_mask:(%d, %d)\n", sensor, "ma_cal_dbginfo",
                 d.adjusted_count, ctx->invalid_count, ctx->invalid_lv_weight);
        flag_log(ctx, "[%d][%s] eqv_c c1_gluma:%d(%d) c2_var:%d(%d) c3_dist:%d(%d) c4_nn:%d(%d)\n", sensor,
                 "ma_cal_dbginfo", global[0], global[1], global[2], global[3], global[4], global[5], global[6], global[7]);
    }
    // The section is written whole or not at all; the snapshot and logs above do not depend on the
    // block.
    if (blocks.block1 == nullptr || blocks.size1 < kDbgLast + 1) return 0;

    const moonast_tuning& t = ctx->tuning;
    // Works on a copy: the debug gain and the normalisation shape only the reported values, never
    // the gains the assist uses.
    const auto display = [&t](awb_gain_triple g) {
        awb_gain_triple out;
        awb_gain_multiply(&out, g, t.debug_gain);
        awb_gain_normalize_to_min(&out, t.norm_min, t.norm_bound);
        return out;
    };
    const int32_t n = ctx->pb_count;
    int64_t eqv = 0;
    if (light_factors != nullptr) {
        // Index 0 is left out of the sum, as it is from the light entries below. Without factors
        // the equivalent weight is reported as 0.
        for (int32_t l = 1; l < 8; ++l) eqv += d.light[l][kStatFinal].sum * light_factors[l];
    }
    // Starts zeroed, so an inactive frame overwrites older figures in the block with zeros and
    // reports only the version and the header word.
    dbg_section sec = {};
    sec.version = word(ctx, kVersion);
    sec.nv_header = static_cast<int32_t>(ctx->nv_header);
    if (ctx->support_code == MOONAST_ACTIVE) {
        const awb_gain_triple target = display(ctx->nn_info_target.gain);
        sec.nn_gain = display(ctx->nn_info.gain);
        sec.nn_x = ctx->nn_info.xy.x;
        sec.nn_y = ctx->nn_info.xy.y;
        sec.nn_confidence = ctx->nn_info.confidence;
        sec.target_r = target.r;
        sec.target_b = target.b;
        sec.target_confidence = ctx->nn_info_target.confidence;
        sec.box = ctx->nn_info.box;
        // Dividing by 100 takes out the percentage factor and dividing by n gives the mean per
        // block. On 768 blocks, a final sum of 30720 (40 each) at a factor of 50 gives 20. An
        // empty grid reports 0.
        sec.eqv_weight = n == 0 ? 0 : saturate((eqv + n / 2) / (100LL * n));
        // The share of adjusted blocks in percent: 192 of 768 gives 25.
        sec.adjusted_ratio = n == 0 ? 0 : saturate((static_cast<int64_t>(d.adjusted_count) * 100 + n / 2) / n);
        sec.invalid_count = ctx->invalid_count;
        sec.feature = static_cast<int32_t>(d.feature);
        for (int32_t l = 1; l < 8; ++l) {
            const int32_t* m = means[l];
            // Lights 1 to 7 go to entries 0 to 6. The product statistic appears in the log but has
            // no place in the section.
            sec.light[l - 1] = {m[kStatFinal], m[kStatConf], m[kStatLight], m[kStatWindow], m[kStatLum]};
        }
        std::memcpy(sec.global, global, sizeof(sec.global));
        std::memcpy(sec.prob, ctx->prob, sizeof(sec.prob));
    }
    // dbg_section must end no later than kDbgLast, because that is the bound the size test above
    // relies on.
    std::memcpy(static_cast<uint8_t*>(blocks.block1) + kDbgFirst, &sec, sizeof(sec));
    return 0;
}
