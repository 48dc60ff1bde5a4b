// The depth-map record of the ROI at statistics set-up, and the active map of a tracked rectangle.
#include <string.h>

#include "af_md_parts.h"
#include "af_numeric.h"

// Fills the depth-map part of a result block through copies held in the context, so the inner
// steps need only the context. The set-up entry picks a map record by ROI kind, lets the rectangle
// step overwrite its size for kind 2, and saves the record for the next call. The second entry
// runs only the rectangle step or repeats its saved map. Both return 2 for a missing argument; the
// first returns 1 without a valid list or with `md_on` 0.
int32_t md_processMap(af_md_Context* context, af_md_Input* input, af_md_Output* output) {
    if (!context || !input || !output || !input->roi_map_source) return 2;
    af_md_Context* ctx = context;
    ctx->in = *input;
    ctx->out = *output;
    const af_md_Input& in = ctx->in;
    af_md_Output& out = ctx->out;
    out.isMdDetpthMapChg = 0;
    const af_WinStatBuf* list = in.pd_list;
    int32_t result = 0, r = 0, slot = 0;
    if (!list || list->valid == 0 || in.md_on == 0) {
        out.isMdForSpot = 0;
        out.isMdForMul = 0;
        result = 1;
    } else {
        r = in.roi_kind >= 1 && in.roi_kind <= 4 ? in.roi_kind : 0;
        slot = af_md_getMdIdxFromPdType(ctx, r);
        if (r == kMdKindCentre) {
            out.isMdForSpot = 0;
            out.isMdForMul = ctx->state[kMdKindCentre];
            out.isMdDetpthMapChg = in.roi_map_source[0].word_10 < ctx->config.stbThd ? 1 : 0;
        } else if (r == 1 || r == 2) {
            out.isMdForSpot = ctx->state[r];
            out.isMdForMul = 0;
        } else {
            out.isMdForSpot = 0;
            out.isMdForMul = 0;
        }
        if (r == 1 || r == 2 || r == kMdKindCentre) {
            const af_md_MapRecord& rec = in.roi_map_source[slot];
            const int32_t valid = in.slot_valid ? in.slot_valid[slot] : 0;
            // An empty record or a slot not marked valid falls back to the record saved by the
            // previous call; a null `slot_valid` counts as not valid.
            out.roi_map = rec.columns != 0 && rec.rows != 0 && valid != 0 ? rec : ctx->saved_roi_map;
        }
        // Runs after the record is chosen, because it replaces that record's columns, rows and
        // first mask entry.
        if (r == 2 && (in.grid[0] != 0 || in.grid[1] != 0)) af_md_activeMap(ctx);
    }
    out.roi_pd_index = af_md_getPdIdxFromPdType(ctx, r);
    out.roi_kind = r;
    out.roi_slot = slot;
    MD_LOG(ctx, "[MDAF] md_processMap isMdForSpot:%d isMdForMul:%d  isMdDetpthMapChg%d(%d)\n", out.isMdForSpot,
           out.isMdForMul, out.isMdDetpthMapChg, in.roi_map_source[0].word_10);
    *output = out;
    ctx->saved_roi_map = out.roi_map;
    return result;
}

// Scales the grid by the rectangle's share of the statistics window, leaving the maps as they were
// when the window has no width or height.
void af_md_activeMap(af_md_Context* ctx) {
    const af_md_Input& in = ctx->in;
    af_md_Output& out = ctx->out;
    const int32_t win_w = in.stat_window[2], win_h = in.stat_window[3];
    if (win_w == 0 || win_h == 0) {
        MD_LOG(ctx, "[MDOT] ActiveMap intput null\n");
        return;
    }
    // The division drops the fraction and the 1 added covers the partial cell: 16 cells, a 350
    // wide rectangle and a 1600 wide window give 3 + 1 = 4.
    const int32_t x = af_SatI32(static_cast<int64_t>(in.grid[0]) * in.rect[2] / win_w + 1);
    const int32_t y = af_SatI32(static_cast<int64_t>(in.grid[1]) * in.rect[3] / win_h + 1);
    out.roi_map.columns = x;
    out.roi_map.rows = y;
    if (in.stat_list) memcpy(&out.roi_map.mask[0], in.stat_list, sizeof out.roi_map.mask[0]);
    out.active_map.map_num[0] = x;
    out.active_map.map_num[1] = y;
    out.active_map.first_word = static_cast<int32_t>(out.roi_map.mask[0]);
    MD_LOG(ctx, "[MDOT] mapNum(X, Y)=(%d,%d)\n", x, y);
}

int32_t af_md_getActiveMap(af_md_Context* context, af_md_Input* input, af_md_Output* output) {
    if (!context || !input || !output) return 2;
    context->in = *input;
    context->out = *output;
    if (input->input_type == 1) {
        if (input->rect_valid == 0) {
            context->out.active_map = context->saved_active_map;
        } else {
            af_md_activeMap(context);
        }
    }
    *output = context->out;
    // Saved after every path, so consecutive frames without a rectangle keep repeating the same
    // map.
    context->saved_active_map = output->active_map;
    return 0;
}
