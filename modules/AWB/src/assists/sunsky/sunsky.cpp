// The sun/sky assist: its tuning, the scene map of each frame, the per-block queries and the two
// scene probabilities derived from them.
#include "assists/sunsky/sunsky.h"
#include "assists/sunsky/sunsky_log.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/awb_nvram_scramble.h"
#include "toolbox/awb_wrap.h"

namespace {

using sunsky::flag_log;
using sunsky::knots;
using sunsky::plain_log;

// These codes go back to the caller. A context that is null gives 4 in sa_uninit and sa_notify but
// 5 in the map and enable calls, and sa_set_map turns 8 into support code 3.
constexpr int32_t kNoContext = 4;
constexpr int32_t kBadArgument = 5;
constexpr int32_t kUnsupported = 8;
// Indexed by the class value of a version 3 map: class 1 becomes type 16, the sky, and class 9
// becomes type 21. sa_init copies it into the context, and parse_map reads that copy.
constexpr int32_t kRemapV3[10] = {0, 16, 7, 12, 1, 3, 4, 10, 6, 21};

int32_t saturate32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }

// A block bound formed in 64 bits, clamped into [lo, hi] as awb_clamp does.
int32_t clamp_block(int64_t v, int32_t lo, int32_t hi) { return awb_clamp(saturate32(v), lo, hi); }

// A head of -1 is the empty mark that sa_queue_count, sa_queue_push and sa_is_fading test. The
// entries keep their old contents.
void clear_queue(sunast_queue* q) {
    q->head = -1;
    q->tail = -1;
    q->count = 0;
}

// The mode outranks everything: 2 forces off, and 1 forces on even when the tuning was refused.
// Otherwise a refused tuning vetoes the request, and only a request of exactly 1 enables.
int32_t requested_enable(const sunast_data* ctx, int32_t request) {
    if (ctx->mode == 2) return 0;
    if (ctx->mode == 1) return 1;
    if (ctx->nvram_enable == 0) return 0;
    return request == 1 ? 1 : 0;
}

// This also zeroes the LV weights of the windows, so sa_notify with event 4 has to follow an
// accepted map to fill them again.
void clear_frame_stats(sunast_data* ctx) {
    std::memset(ctx->type_stat, 0, sizeof(ctx->type_stat));
    std::memset(ctx->type_count, 0, sizeof(ctx->type_count));
    std::memset(ctx->type_cv_sum, 0, sizeof(ctx->type_cv_sum));
    std::memset(ctx->object_stat, 0, sizeof(ctx->object_stat));
    std::memset(ctx->list_cells, 0, sizeof(ctx->list_cells));
    std::memset(ctx->window, 0, sizeof(ctx->window));
}

// Adds one accepted cell to the frame's statistics.
void count_cell(sunast_data* ctx, int32_t type, int32_t cv) {
    // The type must be 0..21 and the confidence 0..255, because both index tables directly;
    // parse_map rejects other types before calling.
    ctx->type_count[type] += 1;
    ctx->type_cv_sum[type] += cv;
    ctx->list_cells[0] += 1;
    // A slot of -1 means list 0 has no object of this type. Such a cell still counts in the type
    // and list totals, just not for an object.
    const int32_t slot = ctx->slot_of[0][type];
    if (slot >= 0) {
        ctx->object_stat[0][slot].cells += 1;
        ctx->object_stat[0][slot].cv_weight += ctx->cv_weight[type][cv];
    }
}

// The source cell of window block (x, y) for the rotation, as (column, row) before scaling;
// the first index follows the window's X or Y as told by x_based.
struct source_index {
    // Tells whether the column came from the window's X. At 90 and 270 degrees the axes swap, and
    // parse_map needs this to pick the matching scale.
    int32_t col, row;
    bool col_from_x;
};
source_index rotate(int32_t rotation, int32_t x, int32_t y, int32_t w, int32_t h) {
    // With a 4 x 3 window, block (0, 0) reads source (3, 2) at 180 degrees, (2, 0) at 90 and (0,
    // 3) at 270. Other angles fall through as unrotated, so the caller filters them first.
    switch (rotation) {
        case 180: return {w - 1 - x, h - 1 - y, true};
        case 90: return {h - 1 - y, x, false};
        case 270: return {y, w - 1 - x, false};
        default: return {x, y, true};
    }
}

// Parses the map into the scene map over the region of interest. v3 maps carry class values that
// the remap table turns into scene types and need a map of the window's own size.
int32_t parse_map(sunast_data* ctx, const uint8_t* types, const uint8_t* cvs, bool v3) {
    const int32_t w = ctx->stat.win_w;
    const int32_t h = ctx->stat.win_h;
    const int32_t mw = ctx->crop.map_width;
    const int32_t mh = ctx->crop.map_height;
    // The map's extents as seen along the window's X and Y: a quarter turn swaps the map's width
    // and height.
    int32_t ext_x;
    int32_t ext_y;
    if (ctx->rotation == 0 || ctx->rotation == 180) {
        ext_x = mw;
        ext_y = mh;
    } else if (ctx->rotation == 90 || ctx->rotation == 270) {
        ext_x = mh;
        ext_y = mw;
    } else {
        return kBadArgument;
    }
    // Scales are in 1/1024. A 64-cell extent over 128 blocks gives 512, so block 10 reads cell 5.
    // With at most 128 blocks, a difference of one cell moves the scale by at least 8, so 1024 on
    // both axes means an exact fit.
    const int32_t scale_x = awb_div_round(ext_x * 1024, w);
    const int32_t scale_y = awb_div_round(ext_y * 1024, h);
    const bool direct = scale_x == 1024 && scale_y == 1024;
    if (v3 && !direct) return kBadArgument;
    const uint8_t* roi = ctx->crop.roi;
    // The region's upper bounds are exclusive, so equal bounds parse nothing and still return 0.
    for (int32_t y = roi[1]; y < roi[3]; ++y) {
        for (int32_t x = roi[0]; x < roi[2]; ++x) {
            source_index s = rotate(ctx->rotation, x, y, w, h);
            if (!direct) {
                // The scale belongs to the window axis the index came from, not to the map axis it
                // now addresses.
                const int32_t sc = s.col_from_x ? scale_x : scale_y;
                const int32_t sr = s.col_from_x ? scale_y : scale_x;
                s.col = awb_round_shift(sc * s.col, 10);
                s.row = awb_round_shift(sr * s.row, 10);
            }
            // Rounding can step one past the map's edge.
            s.col = awb_clamp(s.col, 0, mw - 1);
            s.row = awb_clamp(s.row, 0, mh - 1);
            const int32_t at = s.row * mw + s.col;
            int32_t type = types[at];
            const int32_t cv = cvs[at];
            // A class above 9 becomes 22, which the next test refuses, so one unknown class
            // rejects the whole map.
            if (v3) type = type <= 9 ? ctx->remap[type] : SUNAST_SCENE_NONE;
            if (type > 21) {
                plain_log(ctx, "[%d] Unsupported type!! %d, %d \n", ctx->sensor, x, y);
                // Cells parsed before the bad one stay in the scene map and the counters. The
                // caller reports failure through the support code, and the next enabled call with
                // a map clears the counters again.
                return kUnsupported;
            }
            // Stored in window orientation, with the row first, so readers of the scene map need
            // not know the rotation.
            ctx->block[y][x].scene = type;
            ctx->block[y][x].value = cv;
            count_cell(ctx, type, cv);
        }
    }
    return 0;
}

void fade_out(sunast_data* ctx) {
    // State 4 is set by sa_set_map when an active assist is switched off; a null map without that
    // state leaves the strength alone.
    if (ctx->stat_state != 4) return;
    // The reset comes one call after the strength has reached 0. Until then the queues may still
    // hold entries and sa_is_fading keeps answering 1.
    if (ctx->strength < 1) {
        ctx->strength = 0;
        ctx->target_strength = 0;
        ctx->p0 = ctx->p1 = ctx->p2 = ctx->p = 0;
        clear_queue(&ctx->stat_q);
        clear_queue(&ctx->prob_q);
        sa_reset_targets(ctx);
        flag_log(ctx, true, "[AWBSA][%d] fade-out and reset!! \n", ctx->frame);
    } else {
        const int32_t before = ctx->strength;
        // Moves one smoothing step toward 0 with the fade speed of the tuning, so the effect dies
        // away over several calls rather than in one frame.
        ctx->strength = awb_smooth_step(ctx->nvram.fade_speed, ctx->min_step_q10, 0, 100, ctx->strength, 0);
        flag_log(ctx, true, "[AWBSA][%d] EffST(%d) Strength(%d = %d <-> %d) \n", ctx->frame, ctx->stat_state,
                 ctx->strength, before, 0);
    }
}

// The GP curve from the seven GP records; kept as it was when the X knots do not increase.
void build_gp_curve(sunast_data* ctx) {
    const sunast_gp_record* gp = ctx->nvram.gp;
    // All knots are checked before anything is written, so a bad tuning cannot leave a half-built
    // curve.
    for (int32_t i = 1; i < 7; ++i) {
        if (gp[i].x <= gp[i - 1].x) {
            plain_log(ctx, "L(%d) Wrong NVRAM setting (%d, %d)\n", 1585, gp[i - 1].x, gp[i].x);
            return;
        }
    }
    int32_t index[7];
    // Each curve entry spans 16 X units starting at -1000: X = -200 gives 800 >> 4 = 50, and X =
    // 600 gives 100, clamped to 99.
    for (int32_t i = 0; i < 7; ++i) index[i] = awb_clamp((gp[i].x + 1000) >> 4, 0, 99);
    for (int32_t e = 0; e <= index[0]; ++e) ctx->gp_curve[e] = gp[0].y_limit;
    for (int32_t i = 1; i < 7; ++i) {
        // Close knots may share an entry, such as X = 0 and X = 5, both at 62. The loop then does
        // not run, so the interpolation never sees two equal knots.
        for (int32_t e = index[i - 1] + 1; e <= index[i]; ++e) {
            ctx->gp_curve[e] = awb_interp_clamped(e, index[i - 1], index[i], gp[i - 1].y_limit, gp[i].y_limit);
        }
    }
    for (int32_t e = index[6]; e < 100; ++e) ctx->gp_curve[e] = gp[6].y_limit;
}

// Merges the tuning into the objects already loaded: an object of a known type replaces its slot
// in place, a new type takes the first free slot, and the type-to-slot index is rebuilt at the
// end. Within one list a later duplicate therefore overwrites the earlier one.
void load_objects(sunast_data* ctx) {
    for (int32_t l = 0; l < 2; ++l) {
        for (int32_t i = 0; i < 10; ++i) {
            const sunast_object& o = ctx->nvram.object[l][i];
            // The terminator also frees the slots from its own position on, so objects left there
            // by an earlier, longer list disappear.
            if (o.type > 21) {
                for (int32_t j = i; j < 10; ++j) ctx->object[l][j].type = SUNAST_SCENE_NONE;
                break;
            }
            // Weight 0 skips the record without ending the list, which lets later objects land in
            // lower slots than their tuning position.
            if (o.weight == 0) continue;
            int32_t slot = -1;
            for (int32_t j = 0; j < 10; ++j) {
                if (ctx->object[l][j].type == o.type) {
                    flag_log(ctx, ctx->log_level >= 3, "[AWBSA] Update SCN(%d) - OBJ(%d) \n", o.type, j);
                    slot = j;
                    break;
                }
                if (ctx->object[l][j].type >= SUNAST_SCENE_NONE) {
                    ctx->list_count[l] += 1;
                    slot = j;
                    break;
                }
            }
            // Reached when all ten slots hold other types; the object is dropped and loading goes
            // on.
            if (slot < 0) {
                plain_log(ctx, "[AWBSA] Enqueu fail! L(%d)\n", 1560);
                continue;
            }
            ctx->object[l][slot] = o;
        }
    }
    for (int32_t l = 0; l < 2; ++l) {
        std::memset(ctx->slot_of[l], -1, sizeof(ctx->slot_of[l]));
        // Walks downward so that the lowest slot wins if a type occurs twice, and unlisted types
        // keep -1.
        for (int32_t j = 9; j >= 0; --j) {
            const int32_t t = ctx->object[l][j].type;
            if (t < SUNAST_SCENE_TYPES) ctx->slot_of[l][t] = static_cast<int8_t>(j);
        }
    }
}

void load_ref_windows(sunast_data* ctx) {
    for (int32_t i = 0; i < 8; ++i) {
        // Works on a copy: the corrected enable and gains go into the context's own table while
        // the tuning record keeps what was loaded.
        sunast_ref_window w = ctx->nvram.ref_window[i];
        w.enable = w.enable == 1 ? 1 : 0;
        if (w.gain_r == 0) {
            plain_log(ctx, "[AWBSA] ref_w_color idx:%d R gain is 0!! please check your NVRAM setting!!!!", i);
            w.gain_r = 512;
        }
        if (w.gain_b == 0) {
            plain_log(ctx, "[AWBSA] ref_w_color idx:%d B gain is 0!! please check your NVRAM setting!!!!", i);
            w.gain_b = 512;
        }
        ctx->ref_window[i] = w;
        flag_log(ctx, true,
                 "[AWBSA] refwhite window enable:%d ,right:%d , left:%d, upper:%d, lower:%d , rgb_gain:(%d,%d), "
                 "thr: %d\n",
                 w.enable, w.right, w.left, w.upper, w.lower, w.gain_r, w.gain_b, w.threshold);
    }
}

}  // namespace

// Both ends are inclusive in a ring of 8. Head 0 and tail 7 give 8 entries; a wrapped head 6 and
// tail 1 give 1 - 6 + 9 = 4, the slots 6, 7, 0 and 1.
int32_t sa_queue_count(int16_t head, int16_t tail) {
    if (head < 0 || tail < 0) return 0;
    return head <= tail ? (tail - head) % 8 + 1 : tail - head + 9;
}

// Advances the ring for one push; returns the slot to write.
int32_t sa_queue_push(sunast_queue* q) {
    // An empty ring starts over at slot 0, with head and tail on the same single entry.
    if (q->head < 0) {
        q->head = 0;
        q->tail = 0;
    } else {
        const int32_t before = sa_queue_count(q->head, q->tail);
        q->tail = static_cast<int16_t>((q->tail + 1) % 8);
        // A full ring drops its oldest entry: head 0 and tail 7 become head 1 and tail 0, and the
        // count stays 8.
        if (before >= 8) q->head = static_cast<int16_t>((q->head + 1) % 8);
    }
    q->count = static_cast<uint8_t>(sa_queue_count(q->head, q->tail));
    return q->tail;
}

// Must run before sa_init, which keeps this configuration and takes the sensor index from it. The
// logging callbacks live here too.
int32_t sa_constr(sunast_data* ctx, const sunast_config& config) {
    if (ctx == nullptr) return kBadArgument;
    ctx->config = config;
    return 0;
}

int32_t sa_init(sunast_data* ctx) {
    if (ctx == nullptr) return 0;
    // The configuration is saved around the clearing of the whole context; without this the
    // callbacks would be lost. The lines after it set the fields whose resting value is not 0.
    const sunast_config config = ctx->config;
    std::memset(ctx, 0, sizeof(*ctx));
    ctx->config = config;
    ctx->sensor = config.sensor;
    ctx->support_code = 1;
    ctx->lv = 80;
    ctx->lv2 = 80;
    ctx->param_state = 1;
    ctx->log_level = 1;
    ctx->min_step_pct = 1;
    // The 1 percent step in 1/1024 units: 10.24, rounded to 10, as sa_set_param derives it.
    ctx->min_step_q10 = 10;
    ctx->pb = {24, 18, {5, 5}};
    for (auto& list : ctx->object) {
        // Scene type 0 is valid, so a zeroed slot would look occupied; 22 marks it free for
        // load_objects.
        for (auto& o : list) o.type = SUNAST_SCENE_NONE;
    }
    std::memset(ctx->slot_of, -1, sizeof(ctx->slot_of));
    clear_queue(&ctx->stat_q);
    clear_queue(&ctx->prob_q);
    std::memcpy(ctx->remap, kRemapV3, sizeof(kRemapV3));
    return 0;
}

int32_t sa_uninit(sunast_data* ctx) {
    if (ctx == nullptr) return kNoContext;
    const int32_t sensor = ctx->config.sensor;
    // The two differ when sa_constr ran with another sensor after sa_init. Nothing is cleared
    // then, yet the call still returns 0.
    if (sensor != ctx->sensor) {
        plain_log(ctx, "Illegal uninit calling (%d) != (%d)\n", sensor, ctx->sensor);
        return 0;
    }
    std::memset(ctx->object_stat, 0, sizeof(ctx->object_stat));
    // The cleared objects carry type 0, not the free mark 22, so sa_init has to run before a
    // tuning is loaded again.
    std::memset(ctx->object, 0, sizeof(ctx->object));
    std::memset(ctx->list_count, 0, sizeof(ctx->list_count));
    clear_queue(&ctx->stat_q);
    clear_queue(&ctx->prob_q);
    std::memset(ctx->prob_queue, 0, sizeof(ctx->prob_queue));
    ctx->param_state = 0;
    return 0;
}

// Refused tunings also return 0; the caller sees the outcome only in the enable flags. The old
// payload stays in place on refusal, but the assist is no longer requested unless the mode forces
// it.
int32_t sa_set_param(sunast_data* ctx, const awb_aisanvram_Param& block) {
    static_assert(sizeof(awb_aisanvram_Param) == sizeof(sunast_nvram), "the SA NVRAM block is the SA record");
    if (ctx == nullptr) return 0;
    sunast_nvram in;
    std::memcpy(&in, &block, sizeof in);
    // Cleared first so that every refusing branch leaves the tuning off; only the last branch sets
    // it.
    ctx->nvram_enable = 0;
    if (in.tag != SUNAST_TAG_BASIC && in.tag != SUNAST_TAG_REF_WHITE) {
        flag_log(ctx, true, "[%d][Error] Wrong configuration (%d) \n", ctx->sensor, in.tag);
    } else if (in.enable != 1) {
        flag_log(ctx, true, "[%d][Error] SA disable by NVRAM\n", ctx->sensor);
    } else if (in.key == 0) {
        ctx->nvram.tag = in.tag;
        ctx->nvram.enable = in.enable;
        ctx->nvram.key = 0;
        flag_log(ctx, true, "[%d][Error] SA NVRAM fail (0x%X)\n", ctx->sensor, 0);
    } else {
        // A local copy, because the descrambler takes the key by address; the header stored below
        // uses the untouched value from the input.
        uint32_t key = in.key;
        const auto* src = reinterpret_cast<const uint32_t*>(&in.zoom);
        auto* dst = reinterpret_cast<uint32_t*>(&ctx->nvram.zoom);
        if (key == AWB_NVRAM_PLAIN_KEY) {
            ctx->nvram = in;
        } else {
            // Only the words from the zoom curve on are scrambled: 3 header words and 1999 payload
            // words make the 8008 bytes.
            awb_nvram_descramble(&key, src, SUNAST_PAYLOAD_WORDS, dst);
        }
        ctx->nvram.tag = in.tag;
        ctx->nvram.enable = in.enable;
        ctx->nvram.key = in.key;
        ctx->nvram_enable = 1;
        const sunast_nvram& n = ctx->nvram;
        ctx->min_step_pct = n.min_step;
        // Percent to 1/1024 units, the form awb_smooth_step is given: 5 percent becomes 51.
        ctx->min_step_q10 = awb_div_round(n.min_step * 1024, 100);
        build_gp_curve(ctx);
        flag_log(ctx, true, "[AWBSA] Date(%d), Ver(%d), AlgVer(%d), MinSt(%d, %d), CstrSpeed(%d, %d)\n", n.date,
                 n.ver, n.alg_ver, ctx->min_step_pct, ctx->min_step_q10, ctx->config.constant[0],
                 ctx->config.constant[1]);
        load_objects(ctx);
        if (n.tag == SUNAST_TAG_REF_WHITE) load_ref_windows(ctx);
        ctx->ref_white_present = 0;
        for (const auto& r : n.ref_white) {
            if (r.mode != 0) ctx->ref_white_present = 1;
        }
        for (int32_t t = 0; t < SUNAST_SCENE_TYPES; ++t) {
            // Expands each type's curve to one weight per confidence byte, so count_cell needs a
            // lookup instead of an interpolation per cell.
            for (int32_t i = 0; i < 256; ++i) ctx->cv_weight[t][i] = static_cast<int16_t>(knots(i, n.cv_weight[t]));
        }
        for (auto& g : ctx->nvram.gp) {
            // One zero gain resets both, so a record never mixes a tuned gain with a default one.
            if (g.gain_r == 0 || g.gain_b == 0) {
                flag_log(ctx, true, "[Error] Wrong configuration (GP-PFG) and reset \n");
                g.gain_r = 512;
                g.gain_b = 512;
            }
        }
    }
    // Only a request: sa_set_map weighs it against the mode and makes it current with the next
    // map.
    ctx->requested = static_cast<uint8_t>(ctx->nvram_enable != 0 ? 1 : 0);
    ctx->param_state = 2;
    return 0;
}

int32_t sa_set_input(sunast_data*) { return 0; }

int32_t sa_notify(sunast_data* ctx, int32_t event) {
    if (ctx == nullptr) return kNoContext;
    flag_log(ctx, ctx->log_level >= 2, "[%d][AWBSA] Event(%d) \n", ctx->sensor, event);
    if (event == 0) {
        // Reported but not an error; the call returns 0 for unhandled events as well.
        flag_log(ctx, true, "[AWBSA] Unknown event(%d) \n", event);
    } else if (event == 4) {
        // Event 4 starts a new round of block queries: the block records, GP sums and target sums
        // start from zero, and the window weights are recomputed for the LV of the last
        // sa_set_map.
        std::memset(ctx->rec, 0, sizeof(ctx->rec));
        ctx->gp_sum_x = ctx->gp_sum_y = 0;
        ctx->gp_count = ctx->gp_weight = 0;
        sa_clear_target_sums(ctx);
        ctx->weighted_blocks = ctx->weighted_sum = 0;
        for (int32_t k = 0; k < 4; ++k) {
            const sunast_window& w = ctx->nvram.window[k];
            // The weight's low 24 bits, sign-extended; the LV knots' margins wrap in 32 bits.
            const int32_t weight = awb_wrap::asr(static_cast<int32_t>(static_cast<uint32_t>(w.weight) << 8), 8);
            const int32_t m = w.lv_margin;
            const int32_t lv = ctx->lv;
            // The weight is a trapezoid over LV. With knots 80 and 120, margin 10 and weight 100,
            // LV 75 gives 50, LV 80 to 120 gives 100, LV 125 gives 50, and beyond 130 it is 0.
            const int32_t low = awb_wrap::wsub(w.lv_low, m);
            const int32_t high = awb_wrap::wadd(w.lv_high, m);
            int32_t wl = 0;
            if (lv < low) {
                wl = 0;
            } else if (lv < w.lv_low) {
                wl = awb_interp_clamped(lv, low, w.lv_low, 0, weight);
            } else if (lv < w.lv_high) {
                wl = weight;
            } else if (lv <= high) {
                wl = awb_interp_clamped(lv, w.lv_high, high, weight, 0);
            }
            ctx->window[k] = {0, wl, 0, 0};
        }
    }
    return 0;
}

int32_t sa_is_enabled(const sunast_data* ctx) {
    // Being enabled is not enough: the latest map must also have been accepted, so one refused map
    // answers 0 while the enable stays set.
    return ctx != nullptr && ctx->enabled != 0 && ctx->support_code == 0 ? 1 : 0;
}

int32_t sa_set_enable(sunast_data* ctx, int32_t input) {
    if (ctx == nullptr) return kBadArgument;
    if (ctx->mode == 2) {
        plain_log(ctx, "[AWBSA] Force disable SA! (%d) \n", ctx->mode);
    } else if (ctx->mode == 1) {
        plain_log(ctx, "[AWBSA] Force enable SA! (%d) \n", ctx->mode);
    }
    ctx->requested = static_cast<uint8_t>(requested_enable(ctx, input));
    // Switching off takes effect at once through a blank record, which starts the fade and also
    // sets frame, rotation and LV to 0. Switching on waits for the next real map.
    if (ctx->requested == 0 && ctx->enabled == 1) {
        sunast_map_record none;
        std::memset(&none, 0, sizeof(none));
        sa_set_map(ctx, &none);
    }
    flag_log(ctx, true, "[AWBSA] Disable & setNullMap - InputEn:%d CurrEn:%d, SupportCode:%d\n", input, ctx->enabled,
             ctx->support_code);
    return 0;
}

int32_t sa_is_fading(const sunast_data* ctx) {
    if (ctx == nullptr || ctx->stat_state != 4) return 0;
    // Stays 1 until the strength is 0 and both queues are empty, which fade_out brings about over
    // repeated sa_set_map calls.
    return ctx->strength != 0 || ctx->stat_q.head != -1 || ctx->prob_q.head != -1 ? 1 : 0;
}

int32_t sa_set_map(sunast_data* ctx, const sunast_map_record* rec) {
    if (ctx == nullptr || rec == nullptr) return kBadArgument;
    flag_log(ctx, ctx->log_level > 2, "[AWBSA][%s] +\n", "sa_set_map");
    // Evaluated again for each map so that a changed mode or a refused tuning takes effect here.
    ctx->requested = static_cast<uint8_t>(requested_enable(ctx, ctx->requested));
    ctx->frame = rec->frame;
    ctx->rotation = rec->rotation;
    ctx->lv = rec->lv;
    ctx->lv2 = saturate32(static_cast<int64_t>(rec->lv) + 40);
    ctx->map_version = rec->version;
    bool process = false;
    if (ctx->enabled == 1 && ctx->requested == 0) {
        flag_log(ctx, true, "[AWBSA] feature disable \n");
        ctx->support_code = 1;
        ctx->stat_state = 4;
    } else if (ctx->enabled == 0 && ctx->requested == 1) {
        flag_log(ctx, true, "[AWBSA] feature enable (startup) \n");
        process = true;
    } else if (ctx->enabled == 0) {
        flag_log(ctx, true, "[AWBSA] feature disable \n");
        ctx->support_code = 1;
    } else {
        process = true;
    }
    // Committed before the map is checked, so a refused map still leaves the assist enabled and
    // the next one is processed normally.
    ctx->enabled = ctx->requested;

    // Returned when the assist is off and the map was not looked at; 0 means an accepted map.
    int32_t result = 1;
    if (process && rec->map == nullptr) {
        plain_log(ctx, "[AWBSA] nullptr map \n");
        ctx->support_code = 2;
        result = kBadArgument;
    } else if (process) {
        ctx->crop = rec->crop;
        // Pending until parsing succeeds; the early returns below leave this code standing.
        ctx->support_code = 4;
        clear_frame_stats(ctx);
        sa_clear_target_sums(ctx);
        for (int32_t l = 0; l < 2; ++l) {
            for (int32_t j = 0; j < 10; ++j) {
                ctx->object_lv_weight[l][j] = awb_lookup_uniform_table(ctx->lv, ctx->object[l][j].lv_table, 18, 10);
            }
        }
        const sunast_stat_config& s = ctx->stat;
        const sunast_crop& c = ctx->crop;
        if (s.win_w < 1 || s.win_h < 1 || s.win_w < s.win_h) {
            plain_log(ctx, "[AWBSA] Abnormal Statistic WH %d < %d \n", s.win_w, s.win_h);
            return kBadArgument;
        }
        // The scene map holds 128 x 128 cells; a larger window or map would index past it.
        if (c.map_width < 1 || c.map_height < 1 || c.tg_width < 1 || c.tg_height < 1 ||
            s.win_w > SUNAST_BLOCK_COLS || s.win_h > SUNAST_BLOCK_ROWS) {
            plain_log(ctx, "[AWBSA] Abnormal Configuration (%d, %d), tg(%d, %d)\n", c.map_width, c.map_height,
                      c.tg_width, c.tg_height);
            return kBadArgument;
        }
        // The host's pitch, origin and crop words are any int32: the raw size, the crop offsets and
        // the block bounds are formed in 64 bits (the grid is at most 128 blocks a side, so every
        // product stays far inside), and a raw size beyond the sensor's is refused as before.
        const int64_t raw_w64 = static_cast<int64_t>(s.pitch_x) * s.win_w + 2 * static_cast<int64_t>(s.origin_x);
        const int64_t raw_h64 = static_cast<int64_t>(s.pitch_y) * s.win_h + 2 * static_cast<int64_t>(s.origin_y);
        const int32_t raw_w = saturate32(raw_w64);
        const int32_t raw_h = saturate32(raw_h64);
        // Whole ratio of sensor width to statistic width: 8000 over 4000 gives 2. The test for a
        // positive width avoids dividing by 0, and the resulting 0 is refused below.
        const int32_t q = raw_w64 > 0 ? static_cast<int32_t>(c.tg_width / raw_w64) : 0;
        if (raw_w64 < 1 || raw_h64 < 1 || s.pitch_x < 1 || s.pitch_y < 1 || (q != 1 && q != 2 && q != 4) ||
            raw_w64 > c.tg_width || raw_h64 > c.tg_height) {
            plain_log(ctx, "[AWBSA] Abnormal Configuration (%d, %d), (%d, %d), %d \n", raw_w, raw_h, c.tg_width,
                      c.tg_height, q);
            return kBadArgument;
        }
        const int32_t w = s.win_w;
        const int32_t h = s.win_h;
        // An axis whose crop offset does not exceed the origin keeps the full range of blocks.
        int32_t x0 = 0;
        int32_t x1 = w;
        int32_t y0 = 0;
        int32_t y1 = h;
        const int64_t q_origin_x = static_cast<int64_t>(q) * s.origin_x;
        if (c.crop_x > q_origin_x) {
            const int64_t step_x = static_cast<int64_t>(q) * s.pitch_x * w;
            // With ratio 1, pitch 32, 120 blocks and origin 80, a crop at 400 starts at 320 * 120
            // / 3840 = block 10.
            x0 = clamp_block(awb_div_round_long((c.crop_x - q_origin_x) * w, step_x), 0, w);
            // A crop width of 3200 covers 100 blocks, so the end is 110. The lower limit x0 keeps
            // the range from turning negative.
            x1 = clamp_block(awb_div_round_long(static_cast<int64_t>(w) * c.crop_width, step_x) + x0, x0, w);
        }
        if (c.crop_y > s.origin_y) {
            const int64_t step_y = static_cast<int64_t>(s.pitch_y) * h;
            y0 = clamp_block(awb_div_round_long(static_cast<int64_t>(h) * (static_cast<int64_t>(c.crop_y) - s.origin_y),
                                                step_y),
                             0, h);
            y1 = clamp_block(awb_div_round_long(static_cast<int64_t>(h) * c.crop_height, step_y) + y0, y0, h);
        }
        // The bounds are at most 128, as checked above, so they fit a byte.
        ctx->crop.roi[0] = static_cast<uint8_t>(x0);
        ctx->crop.roi[1] = static_cast<uint8_t>(y0);
        ctx->crop.roi[2] = static_cast<uint8_t>(x1);
        ctx->crop.roi[3] = static_cast<uint8_t>(y1);
        flag_log(ctx, true,
                 "[AWBSA][%d] AA config, WIN(%d, %d), PITCH(%d, %d), ORG(%d, %d), TG WxH = %d x %d, AA Raw WxH = %d x "
                 "%d, QBIN ratio(%d),Orig Crop Ofs(%d, %d), WH(%d, %d), New AA ROI X(%d, %d), Y(%d, %d),Map WH(%d, "
                 "%d), Addr=0x%x MapVer:%d \n",
                 ctx->frame, w, h, s.pitch_x, s.pitch_y, s.origin_x, s.origin_y, c.tg_width, c.tg_height, raw_w, raw_h,
                 q, c.crop_x, c.crop_y, c.crop_width, c.crop_height, x0, x1, y0, y1, c.map_width, c.map_height,
                 static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rec->map)), ctx->map_version);
        std::memset(ctx->block, 0, sizeof(ctx->block));
        const uint8_t* types = rec->map;
        // The confidences follow the types directly, so the buffer must hold twice width x height
        // bytes, and it is read only during this call.
        const uint8_t* cvs = rec->map + static_cast<size_t>(c.map_width) * static_cast<size_t>(c.map_height);
        result = parse_map(ctx, types, cvs, ctx->map_version == 3);
        if (result == 0) {
            const int32_t area = (y1 - y0) * (x1 - x0);
            ctx->support_code = 0;
            ctx->param_state = 4;
            // Converts cells to PB blocks: a region of 100 x 90 cells with 5 x 5 cells per block
            // covers 360.
            const int32_t covered = awb_div_round(area, ctx->pb.factor[1] * ctx->pb.factor[0]);
            ctx->covered_blocks = covered;
            sunast_stat_entry entry = {};
            entry.frame = ctx->frame;
            entry.lv = ctx->lv;
            for (int32_t t = 0; t < SUNAST_SCENE_TYPES; ++t) {
                ctx->type_stat[t].cv = awb_div_round(ctx->type_cv_sum[t], ctx->type_count[t]);
                // Share in 1/1024 of the region: 2250 of 9000 cells give 256.
                ctx->type_stat[t].share = awb_div_round(ctx->type_count[t] * 1024, area);
                ctx->type_stat[t].weight = 0;
                entry.type[t] = ctx->type_stat[t];
            }
            ctx->stable_cv = sa_calc_stable_cv(ctx, ctx->type_stat);
            entry.stable_cv = ctx->stable_cv;
            if (c.crop_width > 0 && c.crop_height > 0) {
                // The zoom in 1/1024: a crop of 4000 from a width of 8000 gives 2048. Without a
                // usable crop size it counts as 1024, no zoom.
                ctx->crop_ratio = saturate32(awb_div_round_long(static_cast<int64_t>(c.tg_width) * 1024, c.crop_width));
            } else {
                ctx->crop_ratio = 1024;
                flag_log(ctx, true, "[AWBSA] crop info error(%d, %d)\n", c.crop_width, c.crop_height);
            }
            const sunast_nvram& n = ctx->nvram;
            ctx->p0 = knots(ctx->crop_ratio, n.zoom);
            ctx->p1 = awb_lookup_uniform_table(ctx->lv, n.strength_lv, 18, 10);
            ctx->p2 = knots(ctx->stable_cv, n.stable_cv);
            // The cast makes the whole product 64 bits wide. For example 100 * 512 * 100 / 102400
            // = 50, which the strength curve then maps to the target.
            ctx->p = static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(ctx->p0) * ctx->p2 * ctx->p1, 102400));
            ctx->target_strength = knots(ctx->p, n.strength);
            const int32_t before = ctx->strength;
            ctx->strength = awb_smooth_step(n.smooth_speed, ctx->min_step_q10, 0, 100, ctx->strength,
                                            ctx->target_strength);
            // Pushed only for accepted maps, after the stable confidence has been filled in, so
            // refused frames leave no entry here.
            sa_push_stat_queue(ctx, &entry);
            if (ctx->log_enable != 0) {
                for (int32_t t = 0; t < SUNAST_SCENE_TYPES; ++t) {
                    flag_log(ctx, ctx->type_count[t] != 0, "[AWBSA][%d] OBJ(%d), Count(%d), AvgCV(%d), AvgWeight(%d)\n",
                             ctx->frame, t, ctx->type_count[t], ctx->type_stat[t].cv, ctx->type_stat[t].weight);
                }
                flag_log(ctx, true,
                         "[AWBSA][%d]  P0(%4d) x P1(%4d) x P2(%4d) = P(%4d), Strength(%d = %d <-> %d), DZ(%d), "
                         "StbCV(%d), FrmWei(%d), CBCount(%d) \n",
                         ctx->frame, ctx->p0, ctx->p1, ctx->p2, ctx->p, ctx->strength, before, ctx->target_strength,
                         ctx->crop_ratio, ctx->stable_cv, 0, covered);
            }
            return 0;
        }
        plain_log(ctx, "Not Support!! (%d)\n", 2756);
        ctx->support_code = result == kUnsupported ? 3 : 4;
        return result;
    }
    // Reached when the assist is off or the map is null. Each such call advances the fade by one
    // step, so the caller has to keep calling until sa_is_fading answers 0.
    fade_out(ctx);
    flag_log(ctx, true, "[AWBSA][%s] ret_result = %d\n", "sa_set_map", result);
    return result;
}
