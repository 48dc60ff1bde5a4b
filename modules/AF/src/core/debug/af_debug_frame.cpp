/*
 * Gathers one frame's debug data from the Main buffer, the Hybrid module and the frame context,
 * and passes it on to the recorders. afc_debugFrameEnd drives this: in modes 1 to 4 it has
 * afc_fillDebugFrame build the frame record and sends that on with the two PD result lists. In
 * every mode it then records the AF summary and, when the log level asks for it, prints a history
 * line. The PD and hybrid helpers zero their own fields before filling them, so an early return
 * leaves no values from an earlier frame there.
 */
#include "af_debug_frame.h"
#include "af_device.h"

#include <string.h>

#include "af_debug_recorders.h"
#include "af_hybrid.h"
#include "af_log.h"
#include "af_main.h"
#include "af_scene.h"
#include "af_stats.h"

namespace {

constexpr int32_t kPdWindows = 36;
constexpr int32_t kPdConfidenceMax = 127;  // the field is a signed byte
constexpr uint8_t kPdValid = 1;
constexpr uint8_t kPdConfident = 2;

// ROI selections with a hybrid group of their own.
constexpr int32_t kRoiTouch = 1;
constexpr int32_t kRoiFace = 3;
constexpr int32_t kRoiCentre = 4;

constexpr int32_t kStateMonitor = 7;
constexpr int32_t kStateFineSearch = 11;

// AF modes 1 to 4 run the state machine, and only their frames are recorded.
constexpr int32_t kFirstAutoMode = 1;
constexpr int32_t kLastAutoMode = 4;

// The accelerometer inputs are kept in tenths in the frame record's bytes.
constexpr int32_t kAcceScale = 10;

// Keeps the low 16 bits and does not saturate: 40,000 is stored as -25,536.
int16_t i16(int64_t v) { return static_cast<int16_t>(v); }
int8_t i8(int64_t v) { return static_cast<int8_t>(v); }

// Takes its values from the context, the Main buffer and the finished frame record. Those from the
// record are already narrowed to its fields, so the line shows them as recorded; outside modes 1
// to 4 the record is empty and they print as 0.
void fill_dyn_history(af_DebugDynHistory& h, const af_Main_Data& main, const afc_FrameContext& ctx,
                      const af_DebugFrame& f) {
    const af_DebugStateWords& w = main.debug.state_words;
    h.af_mode = ctx.af_mode;
    h.state = ctx.state;
    h.roi_sel = main.results.output.roi_sel;
    h.lens_pos = ctx.lens_pos;
    h.hybrid_dac = f.hybrid_a;
    h.hybrid_conf = f.hybrid_b;
    h.fv = static_cast<float>(f.fv);
    h.win_stat = f.win_stat;
    h.fv_window_stat = f.fv_window_stat;
    h.stats_word = f.stats_word;
    h.hist_diff = f.hist_diff;
    h.trigger_type = main.flow.trigger_type;
    h.hybrid_target_pos = main.flow.latest_target[0];
    h.hunting_timeout = w.hunting_timeout;
    h.hybrid_wait = f.hybrid_c;
    h.hybrid_source = f.hybrid_d;
    h.fv_window_kind = main.flow.fv_win_kind;
    h.sub_window = main.flow.sub_win_index;
    h.search_type = main.flow.search_type;
    h.source_mode = w.source_mode;
    h.pd_target = f.pd_target;
    h.pd_confidence = f.pd_confidence;
    h.search_frames = main.debug.search_frames.count;
    h.monitor_frames = main.debug.monitor.count;
    h.search_countdown = main.debug.search_countdown;
    h.iso = f.iso;
    h.pd_flags = f.pd_flags;
    h.pd_kind = f.pd_kind;
    h.pd_kind_first = f.pd_kind_first;
    h.pd_kind_second = f.pd_kind_second;
    h.status_bits = f.status_bits;
}

void log_dyn_history(const af_DebugDynHistory& h) {
    // The arguments must stay in the order of the format: the seventh, fv, is the one %f among
    // integers.
    af_log_print(
        "[AF][AFDyn] exif_afdyn_History:%d,%d,%d,%d,%d,%d,%f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,"
        "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,\n",
        h.af_mode, h.state, h.roi_sel, h.lens_pos, h.hybrid_dac, h.hybrid_conf, static_cast<double>(h.fv), h.win_stat,
        h.fv_window_stat, h.stats_word, h.hist_diff, h.trigger_type, h.hybrid_target_pos, h.hunting_timeout,
        h.hybrid_wait, h.hybrid_source, h.fv_window_kind, h.sub_window, h.search_type, h.source_mode, h.pd_target,
        h.pd_confidence, h.search_frames, h.monitor_frames, h.search_countdown, h.face[0], h.face[1], h.face[2],
        h.face[3], h.face[4], h.face[5], h.face[6], h.iso, h.pd_flags, h.pd_kind, h.pd_kind_first, h.pd_kind_second,
        h.status_bits);
}

}  // namespace

void af_debugFramePd(const af_WinStatBuf* list_a, int32_t index, af_DebugFrame* frame) {
    if (!frame) return;
    // Clears just these two bits, because the frame may carry others that afc_fillDebugFrame
    // copied in from the debug item.
    frame->pd_flags = static_cast<uint8_t>(frame->pd_flags & ~(kPdValid | kPdConfident));
    frame->pd_target = 0;
    frame->pd_confidence = 0;
    frame->pd_kind = 0;
    // The index must lie within the arrays and also below the list's own count, as entries past
    // the count are not part of this result.
    if (!list_a || index < 0 || index >= kPdWindows || index >= list_a->count) return;
    const int32_t confidence = list_a->confidence[index];
    if (list_a->valid) frame->pd_flags |= kPdValid;
    // The two bits are independent: a valid list with confidence 0 gives 1, and with confidence 60
    // it gives 3.
    if (confidence) frame->pd_flags |= kPdConfident;
    frame->pd_target = static_cast<int16_t>(list_a->target_dac[index]);  // wraps above 32,767
    // Without the upper limit a confidence of 200 would read back as -56.
    frame->pd_confidence = i8(confidence < kPdConfidenceMax ? confidence : kPdConfidenceMax);
    frame->pd_kind = i8(list_a->kind[index]);
}

// ROI selections 1, 3 and 4 report their own hybrid group, or zeros when there is none. Another
// selection, such as 2 for an object, has no group, so `other_conf` goes into hybrid_b and the
// other three fields stay 0.
void af_debugFrameHybrid(int32_t roi_sel, const af_Hybrid_RoiDebug* group, int32_t other_conf, af_DebugFrame* frame) {
    if (!frame) return;
    frame->hybrid_a = 0;
    frame->hybrid_b = 0;
    frame->hybrid_c = 0;
    frame->hybrid_d = 0;
    if (roi_sel != kRoiTouch && roi_sel != kRoiFace && roi_sel != kRoiCentre) {
        frame->hybrid_b = i16(other_conf);
        return;
    }
    if (!group) return;
    // A disabled group gives position 0 but still reports its confidence, wait count and source.
    frame->hybrid_a = group->enable ? i16(group->dac) : 0;
    frame->hybrid_b = i16(group->confidence);
    frame->hybrid_c = i8(group->wait_count);
    frame->hybrid_d = i8(group->source);
}

// Names the statistics item and index that belong to the FV window in use. Kinds 6 and 5 come
// before the point-light rule: with kind 5 and sub-window 3 the choice is {40, 3} even in a
// point-light fine search. Another kind gives {13, 3} there and {9, 0} elsewhere.
af_DebugStatChoice af_debugFvWindowStat(int32_t kind, int32_t point_light_scene, int32_t state, int32_t sub_window) {
    constexpr int32_t kKindPdSubWindow = 5;
    constexpr int32_t kKindSecondAp = 6;
    if (kind == kKindSecondAp) return {43, 0};
    if (kind == kKindPdSubWindow) return {40, sub_window};
    if (point_light_scene && state == kStateFineSearch) return {13, sub_window};
    return {9, 0};
}

void afc_fillDebugFrame(const af_Device& dev, const afc_FrameContext* ctx, af_DebugFrame* frame) {
    const af_Main_Data* main = dev.main;
    // The record is built in a local copy and handed over at the end, so a return here leaves the
    // caller's frame untouched.
    if (!main || !ctx || !frame) return;
    const af_DebugItem& item = main->debug.items[kAfDbgFrame];
    af_DebugFrame f{};
    // Starts from the bytes the item already holds, so that fields not set below keep their
    // recorded values. An item without storage or too small for the record starts from zeros.
    if (item.data && item.capacity >= static_cast<int32_t>(sizeof f)) memcpy(&f, item.data, sizeof f);
    const af_DebugStateWords& w = main->debug.state_words;
    const af_MainFlow& flow = main->flow;
    const int32_t roi_sel = main->results.output.roi_sel;

    // The frame's statistics record (the filter in force as the frame's hardware configuration left).
    const af_Stats_FrameOut& rec = flow.stats_record;
    f.fv = static_cast<int32_t>(af_Stats_FvOfSet(rec.fine.fv_spot, rec.filter));
    f.stats_word = i16(rec.config_number);
    f.win_stat = i16(static_cast<int64_t>(ctx->state == kStateMonitor ? rec.items.scene_g : rec.fine.spot.items.g));
    const af_DebugStatChoice choice = af_debugFvWindowStat(flow.fv_win_kind, w.point_light_scene, ctx->state, flow.sub_win_index);
    f.fv_window_stat = i16(static_cast<int64_t>(af_Stats_ScntItem(rec, choice.item, choice.index)));

    const af_Hybrid_Data* hybrid = dev.hybrid;
    af_Hybrid_RoiDebug group{};
    const bool has_group = hybrid && Hybrid_GetRoiDebug(hybrid, roi_sel, &group);
    // latest_target[2] reaches the record just for ROI selections other than 1, 3 and 4; a missing
    // group is passed as null and yields zeros.
    af_debugFrameHybrid(roi_sel, has_group ? &group : nullptr, flow.latest_target[2], &f);

    f.position = i16(ctx->lens_pos);
    f.main_16 = i16(flow.trigger_type);
    f.main_18 = i16(flow.latest_target[0]);
    f.main_22 = i16(w.hunting_timeout);
    f.state = i8(ctx->state);
    // A missing list is coded like source id 0, so a reader cannot tell the two apart from this
    // field.
    f.pd_kind_second = ctx->list_b ? af_debugListKindCode(ctx->list_b->source_id) : af_debugListKindCode(0);
    f.pd_kind_first = ctx->list_a ? af_debugListKindCode(ctx->list_a->source_id) : af_debugListKindCode(0);
    f.main_29 = i8(flow.fv_win_kind);
    f.main_30 = i8(flow.sub_win_index);
    f.main_31 = af_debugListKindCode(w.pd_source_id);
    f.main_32 = i8(flow.search_type);
    f.main_36 = i8(w.source_mode);
    f.iso = ctx->iso;
    // The sub-window index picks the PD window, so an index past the end of the list leaves the PD
    // fields at zero.
    af_debugFramePd(ctx->list_a, flow.sub_win_index, &f);

    const af_Scene_DebugWords& scene = flow.scene_record.debug;
    f.hist_diff = i16(scene.hist_diff);
    // Dividing first lets inputs up to 1,279 fit the signed byte; the remainder is dropped, so 98
    // is kept as 9 and -98 as -9.
    for (int32_t i = 0; i < 3; ++i) f.accel[i] = i8(scene.acce[i] / kAcceScale);
    f.hb_change_word = i16(scene.hb_change_word);
    f.hb_stable_word = i16(scene.hb_stable_word);
    f.hist_chg_cnt = i8(scene.hist_chg_cnt);
    f.hist_stb_cnt = i8(scene.hist_stb_cnt);
    f.status_bits = i8(scene.status_bits);
    f.scene16[0] = i16(scene.gmv_percent);
    f.scene16[1] = i16(scene.gmv_confidence);
    f.scene16[2] = i16(scene.acce_mag);
    f.scene16[3] = i16(scene.gyro_mag);
    f.scene8[0] = i8(scene.scene_stable);
    f.scene8[1] = i8(scene.scene_change);
    f.scene8[2] = i8(scene.crp);
    // The low three bits of decision_bits are kept, giving 0 to 7.
    f.scene8[3] = i8(scene.decision_bits & 7);
    f.scene8[4] = i8(scene.hb_wait_count);
    *frame = f;
}

namespace {

void hybrid_list(const af_WinStatBuf& from, afc_HybridList* to) {
    // Holds the count to what the record can take. Entries past the count are not written, so the
    // caller passes in a zeroed list.
    to->count = from.count < 0 ? 0 : (from.count > kAfDebugHybridListMax ? kAfDebugHybridListMax : from.count);
    for (int32_t i = 0; i < to->count; ++i) {
        to->first8[i] = i8(from.kind[i]);
        to->value16[i] = i16(from.target_dac[i]);
        to->second8[i] = i8(from.confidence[i]);
    }
}

}  // namespace

void afc_debugFrameEnd(const af_Device& dev, const afc_FrameContext* ctx) {
    af_Main_Data* main = dev.main;
    if (!main || !ctx) return;
    af_DebugFrame frame{};
    const bool auto_mode = ctx->af_mode >= kFirstAutoMode && ctx->af_mode <= kLastAutoMode;
    if (auto_mode) {
        afc_fillDebugFrame(dev, ctx, &frame);
        afc_FrameSources sources{};
        sources.hybrid_pd = dev.hybrid && main->flow.hybrid_record.enabled && ctx->list_a ? 1 : 0;
        sources.host_item = ctx->list_a ? 1 : 0;
        sources.scene = dev.scene ? 1 : 0;
        afc_recordDebugFrame(dev, &frame, &sources);
        // The hybrid lists: both PD result lists of the frame, per window its kind, target
        // position and confidence.
        const bool lists = sources.hybrid_pd && ctx->list_b;
        afc_HybridList first{}, second{};
        if (lists) {
            hybrid_list(*ctx->list_a, &first);
            hybrid_list(*ctx->list_b, &second);
        }
        // Called in every recorded frame: with both lists, or with null for both when one is
        // missing, so the recorder never gets one list alone.
        afc_recordHybridLists(dev, lists ? &first : nullptr, lists ? &second : nullptr);
    }

    // Recorded in every mode, not just 1 to 4. Words that come from the context's input or output
    // are 0 when that pointer is null.
    afc_AfInfoFrame summary{};
    summary.dac_curr = ctx->input ? ctx->input->cur_pos : 0;
    summary.frame_word_25 = main->results.output.roi_sel;
    summary.af_mode = ctx->af_mode;
    summary.frame_word_27 = ctx->input ? ctx->input->ae_stable : 0;
    // Read from the statistics record and not from `frame`, which is all zeros outside modes 1 to
    // 4 and narrows its own copy to 16 bits.
    summary.win_stat = static_cast<int32_t>(main->flow.stats_record.items.scene_g);
    summary.frame_word_32 = ctx->input ? ctx->input->lv : 0;
    summary.output_words[0] = ctx->output ? ctx->output->focus_pos : 0;
    summary.output_words[1] = ctx->output ? ctx->output->best_pos : 0;
    afc_recordAfInfoFrame(dev, &summary);

    // Filled, printed and reset within one frame. Fields that fill_dyn_history does not set, such
    // as the face words, are printed with what they held in Main and then cleared with the rest.
    if (g_af_log.dyn_history > 0) {
        af_DebugDynHistory& h = main->debug.dyn_history;
        fill_dyn_history(h, *main, *ctx, frame);
        log_dyn_history(h);
        h = af_DebugDynHistory{};
    }
}
