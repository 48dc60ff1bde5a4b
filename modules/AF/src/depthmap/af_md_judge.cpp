// Depth-map AF: per PD window kind, a hysteresis between the whole window and its foreground, the
// foreground refused when it is weak, too noisy, too dark or far sky; the chosen result written
// into the window's result with smoothing when the foreground goes missing.
#include <string.h>

#include "af_md_parts.h"
#include "af_numeric.h"

namespace {

// Decides for each depth-map slot whether its PD window reports the whole-window result or the
// foreground, and writes that choice into the result block. A frame first copies the whole-window
// results, then takes each usable slot through the sky share, the judgement and the result write,
// in that order. Counters, states and the last written results persist in the context between
// frames, which is what gives the hysteresis and the smoothing. The sky flags last for one frame
// and are shared by its slots.
constexpr int32_t kMaskCells = 256;  // bits of a map record's mask

// Saturates instead of wrapping: -5 becomes 0 and 70000 becomes 65535.
uint16_t to_u16(int32_t v) { return static_cast<uint16_t>(af_ClampI32(v, 0, UINT16_MAX)); }

bool kind_ok(int32_t kind) { return kind >= 0 && kind < kMdKinds; }

// The AI sky share of one cell: 0 and true, or false when the query cannot run; -1 when the map
// has no valid entry for it.
bool query_sky(const af_AISEG_FrameRecord* frame, const af_Rect& cell, int32_t* value) {
    AISEG_ObjInfo objects[kAisegSceneClasses];
    memset(objects, 0, sizeof objects);
    if (AISEG_QueryObjectRoi(frame, &cell, objects) != 0) return false;
    const AISEG_ObjInfo& sky = objects[kAisegClassSky];
    *value = objects[0].cls == kAisegNoObject || sky.valid == 0 ? -1 : sky.area;
    return true;
}

void result_from_list(const af_WinStatBuf& list, int32_t i, af_PdWindowResult* r) {
    r->kind = list.kind[i];
    r->x = list.windows[i].x;
    r->y = list.windows[i].y;
    r->w = list.windows[i].w;
    r->h = list.windows[i].h;
    r->tag = list.windows[i].tag;
    r->dac = list.target_dac[i];
    r->confidence = list.confidence[i];
    r->pd_value = list.pd_value[i];
    r->saturation = list.saturation[i];
    r->ext_curve_range = list.ext_curve_range[i];
}

}  // namespace

int32_t af_md_processMdaf(af_md_Context* context, af_md_Input* input, af_md_Output* output) {
    if (!context || !input || !output) return 2;
    context->in = *input;
    // The block is copied in as well as out, so fields this step does not write, such as the
    // tracking output, survive the round trip.
    context->out = *output;
    // With an invalid list the earlier window results stay in the block; the output mode is still
    // refreshed.
    if (input->pd_list && input->pd_list->valid != 0) af_md_runMdaf(context);
    const int32_t mode = context->config.mdOutMode;
    context->out.out_mode = mode == 2 ? 4 : (mode == 1 ? 3 : 0);
    *output = context->out;
    return 0;
}

int32_t af_md_RunFrame(af_md_Context* context, af_md_Input* input, af_md_Output* output) {
    if (!context || !input || !output) return 2;
    // The vote goes first because the judgement starts from the block it leaves behind.
    af_md_processOt(context, input, output);
    return af_md_processMdaf(context, input, output);
}

int32_t af_md_runMdaf(af_md_Context* ctx) {
    const af_md_Input& in = ctx->in;
    af_md_Output& out = ctx->out;
    MD_LOG(ctx, "[MDAF] main");
    const af_WinStatBuf* list = in.pd_list;
    if (!list || !in.bg || !in.fg) {
        MD_LOG(ctx, "[MDAF] no md data\n");
        out.running = 0;
        return 2;
    }
    out.running = 1;
    // Cleared before the slots are walked: once one slot sets a flag, the later slots of this
    // frame stop querying the sky.
    ctx->sky_failed = 0;
    ctx->sky_invalid = 0;
    // All windows get the whole-window result first, so one that no slot refers to still has a
    // defined result.
    for (int32_t i = 0; i < kMdWindows; ++i) result_from_list(*list, i, &out.results[i]);
    // The host's count bounds the windows read; the 36-entry tables bound the count.
    const int32_t count = md_list_count(list);
    int32_t bg_to_cen = 0;
    for (int32_t k = 0; k < md_slot_count(in); ++k) {
        const int32_t md = in.slot_pd_index[k];
        if (md < 0 || md >= count) continue;
        const int32_t c = list->kind[md];
        // Each slot owns four words: position, confidence, saturation and curve range. Slot 2
        // therefore starts at word 8.
        const int32_t* fg = in.fg + 4 * k;
        const int32_t* bg = in.bg + 4 * k;
        const int32_t r_word = in.r_words ? in.r_words[md] : 0;
        MD_LOG(ctx, " [%d,%d]Fg(%d,%d)All(%d,%d)Bg(%d,%d)R(%d)", k, c, fg[0], fg[1], list->target_dac[md],
               list->confidence[md], bg[0], bg[1], r_word);
        // A kind outside the per-kind tables has no state to judge: its window keeps the whole result.
        if (!kind_ok(c)) continue;
        const int32_t valid = in.slot_valid ? in.slot_valid[k] : 0;
        int32_t s = 0;
        if (ctx->config.sky != 0) {
            const af_Rect rect = {list->windows[md].x, list->windows[md].y, list->windows[md].w, list->windows[md].h};
            s = af_md_skyRatio(ctx, c, rect, in.map_records ? &in.map_records[k] : nullptr);
        }
        // Kept as the fallback for a later frame whose sky map is invalid.
        ctx->sky_ratio[c] = s;
        const int32_t state = af_md_judgeKind(ctx, c, fg[1], valid, fg[0], c == kMdKindCentre, s);
        out.md_state[c] = state;
        af_md_applyResult(ctx, k, md, state, valid);
        // The background replaces the result after the history was saved, so later smoothing does
        // not start from background values. Its confidence is not remapped.
        if (in.full_cen_bg != 0 && (c == kMdKindCentre || c == 1)) {
            af_PdWindowResult& r = out.results[md];
            r.dac = to_u16(bg[0]);
            r.confidence = to_u16(bg[1]);
            r.saturation = bg[2];
            r.ext_curve_range = bg[3];
            bg_to_cen = 1;
        }
    }
    MD_LOG(ctx, " BgToFullCen:%d \n", bg_to_cen);
    return 0;
}

// Averages the sky share over the cells marked in the map. A failed query gives 0 for the rest of
// the frame, while an invalid map gives the kind's previous ratio.
int32_t af_md_skyRatio(af_md_Context* ctx, int32_t kind, const af_Rect& rect, const af_md_MapRecord* map) {
    if (ctx->sky_failed) return 0;
    const int32_t last = kind_ok(kind) ? ctx->sky_ratio[kind] : 0;
    if (ctx->sky_invalid) return last;
    if (!map) return 0;
    const int32_t cols = map->columns, rows = map->rows;
    int64_t cells = cols > 0 && rows > 0 ? static_cast<int64_t>(cols) * rows : 0;
    // The mask marks 256 cells; a larger grid would read past it.
    if (cells > kMaskCells) cells = kMaskCells;
    // Integer division drops the remainder: a width of 330 over 16 columns gives cells of 20,
    // leaving the last 10 units uncovered.
    const int32_t cw = cols != 0 ? rect.w / cols : 0;
    const int32_t ch = rows != 0 ? rect.h / rows : 0;
    MD_LOGV(ctx, "Sky ");
    int64_t sum = 0;
    int32_t num = 0;
    for (int32_t i = 0; i < cells; ++i) {
        // Bits run row by row. With 16 columns, cell 37 is bit 5 of word 1 and lies in column 5,
        // row 2.
        if ((map->mask[i / 32] >> (i % 32) & 1u) == 0) continue;
        const af_Rect cell = {af_SatI32(rect.x + static_cast<int64_t>(i % cols) * cw),
                              af_SatI32(rect.y + static_cast<int64_t>(i / cols) * ch), cw, ch};
        int32_t value = 0;
        const bool ran = query_sky(ctx->in.ai_frame, cell, &value);
        MD_LOGV(ctx, "[%d](%d,%d,%d,%d)=%d,", i, cell.x, cell.y, cell.w, cell.h, ran ? value : 0);
        if (!ran) {
            ctx->sky_failed = 1;
            return 0;
        }
        if (value == -1) {
            ctx->sky_invalid = 1;
            return last;
        }
        sum += value;
        ++num;
    }
    // Shares of 80 and 40 average to 60; a mask with no marked cell gives 0.
    const int32_t ratio = num > 0 ? static_cast<int32_t>(sum / num) : 0;
    MD_LOG(ctx, "mdSkyRatio %d", ratio);
    return ratio;
}

// Moves the kind's counter up while the evidence disagrees with its state and down while it
// agrees, and switches the state when the counter reaches its limit. Must run once per kind and
// frame, as each call advances the counter.
int32_t af_md_judgeKind(af_md_Context* ctx, int32_t kind, int32_t conf, int32_t valid, int32_t pos, bool centre,
                        int32_t sky_ratio) {
    if (!kind_ok(kind)) return 0;
    const af_md_Input& in = ctx->in;
    const af_md_OtConfig& cfg = ctx->config;
    int32_t state = ctx->state[kind];
    int32_t n = ctx->chg_cnt[kind];
    int32_t conf_lim = in.conf_limits[0], iso_lim = cfg.mdIsoThr, lv_lim = cfg.mdLvThr;
    if (state == 1) {
        // Once on the foreground it is kept on slightly weaker evidence.
        conf_lim = af_SatI32(static_cast<int64_t>(conf_lim) - 1);
        iso_lim = af_SatI32(static_cast<int64_t>(iso_lim) + 500);
        lv_lim = af_SatI32(static_cast<int64_t>(lv_lim) - 10);
    }
    // Entering and leaving the foreground have separate limits, and the centre kind has its own
    // pair.
    const int32_t m = centre ? (state == 0 ? cfg.mdChgCntIn : cfg.mdChgCntOut)
                             : (state == 0 ? cfg.mdChgCntInFD : cfg.mdChgCntOutFD);
    int32_t is_sky = 0;
    // High sky coverage alone is not enough; the foreground position must also lie below a
    // boundary. With sky 50, a table end of 500 and a hyperfocal position of 300, the boundary is
    // 400. If the query failed, the flat-sky flag stands in for the coverage, for the centre kind
    // only.
    if (cfg.sky != 0 &&
        (sky_ratio > cfg.skyRatioThr || (ctx->sky_failed && in.flat_sky != 0 && kind == kMdKindCentre))) {
        is_sky = pos < af_Interpolate(cfg.sky, 100, 0, in.hyperfocal, in.table_end) ? 1 : 0;
        MD_LOG(ctx, "isSky(%d)", is_sky);
    }
    // A reset preloads the counter to 2, so with a limit of 3 one disagreeing frame switches the
    // state. The latch grants this once per reset, to the first taker, and rearms when the request
    // drops to 0.
    if (in.reset != 0) {
        if (ctx->reset_latch == 0) {
            n = 2;
            ctx->reset_latch = 1;
        }
    } else {
        ctx->reset_latch = 0;
    }
    // The ISO test is switched off by a configured 0, not by the raised limit, which would be 500
    // by then.
    const int32_t usable = valid != 0 && conf > conf_lim && !(cfg.mdIsoThr != 0 && in.iso >= iso_lim) && !is_sky &&
                                   in.lv > lv_lim
                               ? 1
                               : 0;
    // With a limit of 3, disagree, disagree, agree, disagree, disagree counts 1, 2, 1, 2, 3 and
    // then switches. A limit of 0 makes the state follow the evidence at once.
    n = af_ClampI32(usable != state ? n + 1 : n - 1, 0, m);
    // Read before the counter is cleared below, so the frame that completes a switch still reports
    // a change.
    if (centre) ctx->out.cen_change = n != 0 ? 1 : 0;
    if (n == m) {
        n = 0;
        state = usable;
    }
    MD_LOG(ctx, " [%d]:%d%d%d-%d%d", kind, valid, n, state, usable, m);
    MD_LOG(ctx, " cf(%d/%d) iso(%d/%d) cpos(%d) lv(%d/%d)", conf, conf_lim, in.iso, iso_lim, pos, in.lv, lv_lim);
    ctx->chg_cnt[kind] = n;
    ctx->state[kind] = state;
    return state;
}

// Turns the judged state into the window's result. State 0 keeps the whole-window values already
// there.
void af_md_applyResult(af_md_Context* ctx, int32_t slot, int32_t md, int32_t state, int32_t valid) {
    const af_md_Input& in = ctx->in;
    af_PdWindowResult& r = ctx->out.results[md];
    const af_PdWindowResult& h = ctx->history[md];
    const int32_t* fg = in.fg + 4 * slot;
    if (state == 1 && valid != 0) {
        r.dac = to_u16(fg[0]);
        r.confidence = to_u16(af_md_confRemap(ctx, fg[1], r.kind));
        r.saturation = fg[2];
        // State 1 can outlast the foreground data while the counter runs, and this branch bridges
        // those frames. A history position of 0 counts as no history.
        r.ext_curve_range = fg[3];
    } else if (state == 1 && h.dac != 0) {
        // The foreground went missing: stay near its last result unless the whole window is
        // confident and close to it.
        if (r.confidence > in.conf_limits[0]) {
            const int32_t diff = af_SatI32(af_AbsI64(static_cast<int64_t>(r.dac) - h.dac));
            // With a table end of 1000, a hyperfocal position of 200 and 3 percent, the limit is
            // 24: a whole-window position of 420 against a history of 400 averages to 410.
            const int32_t lim = af_SatI32((static_cast<int64_t>(in.table_end) - in.hyperfocal) * ctx->config.mdCurPosDiff / 100);
            const int32_t full_dac = r.dac, full_conf = r.confidence;
            if (diff < lim) {
                r.dac = static_cast<uint16_t>((r.dac + h.dac) >> 1);
                r.confidence = static_cast<uint16_t>((r.confidence + h.confidence) >> 1);
            } else {
                // Copies the whole record, so the window rectangle and tag also come from the last
                // result.
                r = h;
            }
            MD_LOG(ctx, "md mode transition smooth,fullPD(%d,%d) hisPos(%d,%d) posDiff:%d(%d),final(%d,%d)\n", full_dac,
                   full_conf, h.dac, h.confidence, diff, lim, r.dac, r.confidence);
        } else {
            r = h;
            MD_LOG(ctx, "md mode transition smooth keep last md result, output dac:%d\n", r.dac);
        }
    }
    // Saved on every path, averages included, so repeated averaging moves gradually towards the
    // whole window.
    ctx->history[md] = r;
}

// Stretches the centre kind's confidence in two linear pieces and leaves the other kinds alone.
// With limits 20, 60 and 80, a confidence of 10 stays 10, 40 becomes 50 and 80 becomes 90.
int32_t af_md_confRemap(const af_md_Context* ctx, int32_t conf, int32_t kind) {
    if (kind != kMdKindCentre) return conf;
    const int32_t* lim = ctx->in.conf_limits;
    const int32_t e = lim[0] != 0 ? lim[0] : 10;
    const int32_t d = lim[1] != 0 ? lim[1] : 60;
    const int32_t o = lim[2];
    int32_t r = conf;
    if (conf < e) {
        r = conf;
    } else if (conf < d) {
        // The low end maps to the hybrid's own low confidence as the frame gave it.
        r = af_Interpolate(conf, e, d, lim[0], o);
    } else {
        r = af_Interpolate(conf, d < 100 ? d : 100, 100, o < 100 ? o : 100, 100);
    }
    r = af_ClampI32(r, 0, 100);
    MD_LOG(ctx, "[MDAF] conf remap %d->%d(%d,%d)\n", conf, r, e, d);
    return r;
}
