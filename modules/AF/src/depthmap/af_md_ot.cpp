// Depth-map object tracking: whether this frame's tracking input is used, whether the tracked
// object counts as a depth-map object (a vote over frames on its depth against the lens or the
// face, its overlap with the frame centre and the scene module's abort words), and the rectangle
// reported.
#include <algorithm>

#include "af_md_parts.h"
#include "af_numeric.h"

namespace {

// Decides in one pass per frame whether the tracking input is used, whether its object passes the
// vote, and what is reported. The frame step updates the face history first, then runs the vote,
// then writes the output from the vote's result. Counters, vote and last output persist in the
// context's `ot` state, so the steps must run once per frame and in that order. Frames that do not
// reach the vote leave its count standing, though some of them clear the decision.
constexpr int32_t kOtCountMax = 121;   // the OT change and no-rectangle counters stop here
constexpr int32_t kRectLostFrames = 6; // frames without a rectangle before it is no longer recent
constexpr int32_t kVoteMax = 3;

}  // namespace

int32_t af_md_processOt(af_md_Context* context, af_md_Input* input, af_md_Output* output) {
    if (!context || !input || !output) return 2;
    af_md_Context* ctx = context;
    ctx->in = *input;
    ctx->out = *output;
    const af_md_Input& in = ctx->in;
    af_md_OtState& s = ctx->ot;
    const bool type1 = in.input_type == 1;
    if (type1) {
        const bool list_ok = in.pd_list && in.pd_list->valid != 0;
        if (!list_ok) MD_LOG(ctx, "[MDOT] source invalid. \n");
        s.usable = list_ok ? in.updated : 0;
    } else {
        s.usable = in.updated;
    }
    // Shifts from the oldest end so that no value is overwritten before it has moved. A face
    // counts as present once more than two history entries are non-zero, which rides out single
    // missed detections.
    for (int32_t k = 5; k > 0; --k) s.face_hist[k] = s.face_hist[k - 1];
    s.face_hist[0] = in.face_count;
    int32_t faces = 0;
    for (int32_t v : s.face_hist) faces += v != 0 ? 1 : 0;
    s.face_in = faces > 2 ? 1 : 0;

    // Needs `usable` and `face_in` of this frame, and must come before the output step, which
    // reads the `is_md` it leaves.
    af_md_runMdot(ctx);

    // An external tracker taking over from another source waits `otCnt` frames while the last
    // rectangle is recent, so the two sources do not alternate.
    const int32_t thr = std::min(ctx->config.otCnt, 120);
    int32_t used = 0;
    if (s.usable != 0) {
        // `rect_recent` and `last` still describe the previous frames here. With `otCnt` 3, the
        // first three usable frames are held back and the fourth is used; unusable frames in
        // between leave the count unchanged.
        if (s.rect_recent != 0 && s.last.out_type != 1 && type1) {
            s.ot_chg_cnt = std::min(s.ot_chg_cnt + 1, kOtCountMax);
            if (s.ot_chg_cnt > thr) {
                used = 1;
                s.ot_chg_cnt = 0;
            }
        } else {
            used = 1;
            s.ot_chg_cnt = 0;
        }
    }
    MD_LOG(ctx, "[OT]isLowP/OTChgCnt/Thd = (%d,%d,%d)", type1 ? 1 : 0, s.ot_chg_cnt, thr);
    af_md_setOtOutput(ctx, used, s.is_md);

    af_md_Output& out = ctx->out;
    const af_md_OtOutput& o = out.ot;
    // Packs the inputs as decimal digits for reading in a dump: stability 2 with type, rectangle
    // and update flags all 1 gives 2111.
    out.in_status = af_SatI32(static_cast<int64_t>(in.stability) * 1000 + static_cast<int64_t>(in.input_type) * 100 +
                              static_cast<int64_t>(in.rect_valid) * 10 + in.updated);
    out.out_status = af_SatI32(static_cast<int64_t>(s.multi_cnt) * 1000000 + static_cast<int64_t>(s.face_in_copy) * 100000 +
                               static_cast<int64_t>(used) * 10000 + static_cast<int64_t>(o.info_stable) * 1000 +
                               static_cast<int64_t>(o.out_type) * 100 + static_cast<int64_t>(o.valid) * 10 + o.updated);
    out.out_mode = ctx->config.mdOutMode;
    *output = out;
    MD_LOG(ctx, "Input(inType,updated)=(%d,%d), Output(inputIsUsed,isMd) =(%d,%d)", in.input_type, in.updated, used,
           s.is_md);
    MD_LOG(ctx, "(OutType,valid,updated)=(%d,%d,%d) (Dac,InfoStable)=(%d,%d)\n", o.out_type, o.valid, o.updated, o.dac,
           o.info_stable);
    // Done after the takeover test, so a change in recency acts from the next frame. The sixth
    // frame in a row without a rectangle ends it.
    if (in.rect_valid != 0) {
        s.no_rect_cnt = 0;
        s.rect_recent = 1;
    } else {
        s.no_rect_cnt = std::min(s.no_rect_cnt + 1, kOtCountMax);
        if (s.no_rect_cnt >= kRectLostFrames) s.rect_recent = 0;
    }
    // Kept for the next frame, which repeats it when its input is not used and compares its
    // `out_type` for the takeover wait.
    s.last = o;
    return 0;
}

// Repeats the last type, validity, rectangle and `dac` with `updated` 0 when the input is not
// used; otherwise builds the output from this frame's input.
void af_md_setOtOutput(af_md_Context* ctx, int32_t used, int32_t md) {
    const af_md_Input& in = ctx->in;
    const af_md_OtConfig& cfg = ctx->config;
    const af_md_OtState& s = ctx->ot;
    af_md_OtOutput& o = ctx->out.ot;
    const bool type1 = in.input_type == 1;
    if (used == 0) {
        o.updated = 0;
        o.out_type = s.last.out_type;
        o.valid = s.last.valid;
        for (int32_t k = 0; k < 5; ++k) o.rect[k] = s.last.rect[k];
        o.dac = s.last.dac;
        return;
    }
    o.type1 = type1 ? 1 : 0;
    o.dac = type1 ? 1 : 0;
    o.info_stable = type1 ? (cfg.stbThd < in.stability ? 1 : 0) : 1;
    o.valid = in.rect_valid;
    for (int32_t k = 0; k < 5; ++k) o.rect[k] = in.rect[k];
    o.updated = s.usable;
    o.out_type = in.input_type;
    // An external tracker's object is reported only as a depth-map object; a face in view may
    // take the place of a tracked object.
    const bool skip_face = s.face_in != 0 && cfg.otSkipFaceEn != 0;
    // For type 1 the vote alone decides, even with a face in view. For other types only the face
    // skip blanks the rectangle, whatever the vote. Type and `updated` are still reported.
    if ((md == 0 && (type1 || skip_face)) || (md == 1 && skip_face && !type1)) {
        for (int32_t k = 0; k < 5; ++k) o.rect[k] = 0;
        o.valid = 0;
    }
}

void af_md_runMdot(af_md_Context* ctx) {
    const af_md_Input& in = ctx->in;
    const af_md_OtConfig& cfg = ctx->config;
    af_md_OtState& s = ctx->ot;
    // Runs ahead of the early returns so that abort changes are followed on frames without a vote
    // too; `mdMode` 0 drops a held abort.
    s.md_abort = cfg.mdMode != 0 ? af_md_checkAbort(ctx) : 0;
    if (in.input_type != 1 || s.usable == 0) return;
    if (const af_WinStatBuf* list = in.pd_list) {
        const int32_t n = md_list_count(list);
        for (int32_t i = 0; i < n; ++i) {
            // The last face entry wins, and without one the position from an earlier frame stays.
            if (list->kind[i] == kMdKindFace) s.face_pd_pos = list->target_dac[i];
        }
    } else {
        MD_LOG(ctx, "[MDOT] assignPdData Null");
    }
    // The two low bits of `demoEn` select when the vote runs: 0 never, 1 with or without a face, 2
    // only without a face, 3 only with one. The refused cases clear `is_md` but keep the vote
    // count.
    if ((cfg.demoEn & 1) != 0) {
        s.face_in_copy = 0;
        if ((cfg.demoEn & 2) != 0 && s.face_in == 0) {
            s.is_md = 0;
            MD_LOG(ctx, "[MDOT] (mdOtDemoFlag, mdOtFaceOnlyFlag, isFace) = (%d,%d,%d)\n", 1, 1, 0);
            return;
        }
    } else {
        s.face_in_copy = s.face_in;
        if ((cfg.demoEn & 2) == 0) {
            s.is_md = 0;
            return;
        }
        if (s.face_in != 0) {
            s.is_md = 0;
            MD_LOG(ctx, "[MDOT] skipMdWhenFaceIn\n");
            return;
        }
    }
    af_md_isMultiCnt(ctx);
}

// Adds or removes one vote per call according to depth, overlap, ISO and confidence, then turns
// the count into a decision with hysteresis.
void af_md_isMultiCnt(af_md_Context* ctx) {
    const af_md_Input& in = ctx->in;
    const af_md_OtConfig& cfg = ctx->config;
    af_md_OtState& s = ctx->ot;
    const int32_t w = in.frame_w, h = in.frame_h;
    // A centred quarter-size window: a 4000 x 3000 frame gives x 1500, y 1125, width 1000, height
    // 750.
    const af_Rect centre = {(w - w / 4) / 2, (h - h / 4) / 2, w / 4, h / 4};
    const af_Rect track = {in.rect[0], in.rect[1], in.rect[2], in.rect[3]};
    const int32_t overlap = af_RectOverlapRatio(&centre, &track);
    int32_t overlap_ok = 1, ref = 0, range_pct = 0, min_pct = 0;
    if (in.face_count == 0) {
        // With the object already selected or a reset pending, `ref` and the range stay 0, so the
        // tracked position is not measured against the current lens position.
        if (in.last_decision == 0 && in.reset == 0) {
            ref = in.cur_pos;
            range_pct = cfg.mdCurPosDiff;
        }
    } else {
        overlap_ok = overlap > cfg.otOverlapThr ? 1 : 0;
        if (!overlap_ok) MD_LOG(ctx, "[MDOT] overlapRegion not enough : %d(%d)\n", overlap, cfg.otOverlapThr);
        ref = s.face_pd_pos;
        range_pct = cfg.fdDist;
        min_pct = cfg.faceDepthRange;
    }
    // A held abort can only raise the reference, which makes the required distance harder to
    // reach.
    if (s.md_abort != 0 && s.abort_pos > ref) ref = s.abort_pos;
    if (in.reset != 0) {
        // The latch seeds the count once per reset: from 2, one yes reaches 3 and decides at once,
        // while one no gives 1 and keeps the last decision.
        if (ctx->reset_latch == 0) {
            s.multi_cnt = 2;
            ctx->reset_latch = 1;
        }
    } else {
        ctx->reset_latch = 0;
    }
    int32_t conf_lim = in.conf_limits[0];
    int32_t iso_lim = cfg.mdIsoThr < 1 ? 99999 : cfg.mdIsoThr;
    if (in.last_decision != 0) {
        // Keeping the object already chosen takes less evidence than choosing it.
        conf_lim = std::max(in.conf_limits[0], 1) - 1;
        // The floors keep at least 2 percent of range and 0 of minimum; a range of 10 percent
        // becomes 7.
        range_pct = std::max(range_pct, 5) - 3;
        min_pct = std::max(min_pct, 3) - 3;
        iso_lim = af_SatI32(static_cast<int64_t>(iso_lim) + 500);
    }
    const int64_t span64 = static_cast<int64_t>(in.table_end) - in.hyperfocal;
    const int64_t span = af_AbsI64(span64);
    // With a span of 600, 10 percent asks for a difference of 60, and the relaxed 7 percent for
    // 42. A difference of 50 therefore keeps an object but does not win a new one.
    const int32_t range = af_SatI32(span * range_pct / 100);
    const int32_t minimum = af_SatI32(span * min_pct / 100);
    const int32_t diff = af_SatI32(static_cast<int64_t>(in.track_pos) - ref);
    const bool yes = diff >= range && in.iso < iso_lim && in.rect_valid != 0 && overlap_ok != 0 &&
                     in.track_conf >= conf_lim && ref >= minimum;
    s.multi_cnt = af_ClampI32(s.multi_cnt + (yes ? 1 : -1), 0, kVoteMax);
    MD_LOG(ctx, "[MDOT] isMultiCnt %d, mdPos %d-%d=%d(%d,%d),Range %d,overlap:%d,", s.multi_cnt, in.track_pos, ref,
           diff, range, minimum, af_SatI32(span), overlap);
    MD_LOG(ctx, "isPdJudge %d iso:%d(%d) isLast:%d conf: %d(%d/out:%d) mdAbort:%d\n", yes ? 1 : 0, in.iso, iso_lim,
           in.last_decision, in.track_conf, conf_lim, in.conf_limits[2], s.md_abort);
    af_md_Vote& v = ctx->out.vote;
    v.multi_cnt = s.multi_cnt;
    v.md_pos = in.track_pos;
    v.ref_pos = ref;
    v.range = range;
    v.min_range = minimum;
    v.overlap_ok = overlap_ok;
    v.rect_valid = in.rect_valid;
    // Only the ends of the count decide: 0 clears and 3 sets, while 1 and 2 follow the core's last
    // decision, so a single contrary frame does not flip it.
    s.is_md = s.multi_cnt == 0 ? 0 : (s.multi_cnt == kVoteMax ? 1 : in.last_decision);
}

// Latches an abort on type 2 and holds it after the type has gone, until either bit word differs
// from the stored one.
int32_t af_md_checkAbort(af_md_Context* ctx) {
    // The scene module's refocus type, masked change bit, masked stable bit and refocus position.
    const int32_t* w = ctx->in.scene_words;
    af_md_OtState& s = ctx->ot;
    const int32_t type = w[0], change = w[1], stable = w[2];
    // Each type 2 frame stores the bits afresh, so the comparison below cannot release the abort
    // in that same frame.
    if (type == 2) {
        s.abort_pos = w[3];
        s.abort_stable = stable;
        s.abort_change = change;
        MD_LOG(ctx, "[MDOT] detect mdAbort, changeBit %d stableBit %d\n", change, stable);
        s.md_abort = 1;
    }
    // The stored bits are non-zero only while an abort is held: without one there is nothing to reset.
    if (s.md_abort != 0 && (change != s.abort_change || stable != s.abort_stable)) {
        MD_LOG(ctx, "[MDOT] changeBit:%d->%d stableBit:%d->%d, reset mdAbort\n", s.abort_change, change, s.abort_stable,
               stable);
        s.md_abort = 0;
        s.abort_pos = 0;
        s.abort_stable = 0;
        s.abort_change = 0;
    }
    return s.md_abort;
}
