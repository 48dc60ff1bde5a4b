// The per-frame exchange with the hybrid module: the core fills the hybrid's frame input from its
// own words and the other modules', runs the hybrid frame and takes back what the state machine,
// the scene input and the host read of it.
#include <stdint.h>
#include "af_device.h"

#include "af_fdaf.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_state_history.h"
#include "af_stats.h"
#include "af_table.h"

namespace {

constexpr int32_t kStateHybridTrack = 10;
constexpr int32_t kStateHybridFine = 11;
constexpr int32_t kWinSatRatios = 25;
static_assert(kWinSatRatios <= kStatsMultiMax, "the frame record carries every window's ratio");
constexpr int32_t kSkyClass = 16;       // the AI segmentation's sky class
constexpr int32_t kAisegClasses = 22;

// The hybrid's sky-ratio query: the sky class's share of the window in the AI segmentation map,
// through the ROI callback; -1 (unchanged) when the map gives no sky entry.
int32_t hybridSkyRatio(void* context, const int32_t rect[4], int32_t* ratio) {
    const af_Main_Data* main = static_cast<const af_Main_Data*>(context);
    if (!main || !rect || !ratio) return 3;
    const int32_t roi[5] = {rect[0], rect[1], rect[2], rect[3], kSkyClass};
    int32_t objects[kAisegClasses][4] = {};
    const int32_t status = AF_RoiCallback(main->device, roi, nullptr, nullptr, nullptr, objects);
    if (status != 0) return status;
    *ratio = objects[kSkyClass][0] != 0 ? objects[kSkyClass][3] : -1;
    return 0;
}

// A source result as the state machine keeps targets: position, value (the PD value or the laser
// distance), confidence, reserved.
void copy_target(const af_HybridSourceResult& r, int32_t out[4]) {
    out[0] = r.target;
    out[1] = r.value;
    out[2] = r.confidence;
    out[3] = 0;
}

// List A with the depth map's result for each window in place of the list's own, for a frame
// whose depth map took the ROI's foreground: the hybrid then follows the foreground the depth map
// chose. A result of another kind than its window's (a list that changed since the depth map ran)
// leaves that window as the list gives it.
const af_WinStatBuf* depth_map_list(af_MainFrameControl& c, const af_WinStatBuf* list_a) {
    if (!list_a || c.md_flag == 0 || list_a->valid == 0) return list_a;
    af_WinStatBuf& l = c.md_list;
    l = *list_a;
    const int32_t n = af_ClampI32(l.count, 0, kMdWindows);
    for (int32_t i = 0; i < n; ++i) {
        const af_PdWindowResult& r = c.md_output.results[i];
        if (r.kind != l.kind[i]) continue;
        l.target_dac[i] = r.dac;
        l.confidence[i] = r.confidence;
        l.pd_value[i] = r.pd_value;
        l.saturation[i] = r.saturation;
        l.ext_curve_range[i] = r.ext_curve_range;
    }
    return &l;
}

}  // namespace

void AF_TakeStatsRecord(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    const af_Stats_FrameIn in = {f.frame_number, f.lens_pos, kStatsFrameSpot, 0};
    if (af_Stats_Data* stats = dev.stats) Stats_RunFrame(stats, &in, &f.stats_record);
    else f.stats_record = af_Stats_FrameOut{};
}

int32_t AF_HybridExchange(const af_Device& dev, const af_HandleInput* in, const af_WinStatBuf* list_a,
                          const af_WinStatBuf* list_b) {
    af_Main_Data* main_ptr = dev.main;
    af_Hybrid_Data* hybrid = dev.hybrid;
    if (!main_ptr || !hybrid) return 100;
    af_Main_Data& main = *main_ptr;
    af_HybridFrameInput& h = hybrid->frame_in;
    const int32_t state = AF_GetCurState(dev);
    h = af_HybridFrameInput{};
    h.handle = in;
    h.list_a = depth_map_list(main.control, list_a);
    h.list_b = list_b;
    h.moving_track = state == kStateHybridTrack ? 1 : 0;
    h.lens_pos = main.flow.lens_pos;
    const af_Scene_FrameWords& sw = main.flow.scene_record.words;
    h.scene_flag = sw.face_status == 1 ? 1 : 0;
    h.flat_sky = flatSky(dev);
    if (dev.table) {
        const af_Table_FrameWords& t = main.flow.table_record;
        h.lens_comp = t.posture.post_comp;
        h.inf = t.hb_boundary[0];
        h.mac = t.hb_boundary[1];
    }
    h.roi_kind = main.results.output.roi_sel;
    h.keep_window = state == kStateHybridFine ? 1 : 0;
    h.frame_number = main.flow.frame_number;
    h.roi_change = main.flow.roi_sel_changed;
    if (dev.pointlight) {
        const af_PointLight_FrameWords& pw = main.flow.pointlight_record;
        h.pl_lv_limit = pw.track_lv;
        h.pl_caf_strong = pw.conf_caf;
        h.pl_taf_strong = pw.conf_taf;
        h.pl_count_thr = pw.scnt_limit;
    }
    {
        const af_Stats_FrameItems& it = main.flow.stats_record.items;
        h.stat7 = static_cast<int64_t>(it.scene_sat & INT64_MAX);
        h.sat_count = static_cast<int64_t>(it.spot_sat & INT64_MAX);
        h.sat_ratio = it.spot_sat_ratio > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(it.spot_sat_ratio);
        for (int32_t i = 0; i < kWinSatRatios; ++i) h.win_sat_ratio[i] = static_cast<int64_t>(it.multi[i].sat_ratio & INT64_MAX);
    }
    h.range_upper = main.focus.range_max;
    h.lv = main.control.lv;
    h.iso = main.flow.iso;
    h.taf_flag = main.flow.taf_target;
    h.manual_pd_index = main.locks.init.pd_sub_index;
    if (dev.fdaf) {
        const af_FDAF_FrameOut& face = main.flow.fdaf_record;
        for (int32_t k = 0; k < 4; ++k) h.face_roi[k] = face.stat_windows.stat_win[k];
        // The face words, from the face module's PD window choice: the third face window (kind
        // 10) asked for makes its result blend with the first face's rather than replace it, the
        // AI face window (kind 12) marks the AI face, and the face ROI's option picks the mode.
        h.face_words[0] = face.pd6_enable;
        h.face_words[1] = face.pd8_enable;
        h.face_words[2] = face.pd6_enable;
        h.face_words[3] = face.face_option1;
    }
    h.pd_window_count = af_SatI32(static_cast<int64_t>(main.flow.hybrid_grid[0]) * main.flow.hybrid_grid[1]);
    h.far_pos = main.tuning_words.hyperfocal_pos;
    h.flat_scene = sw.hist_flat;
    h.spot_forced = main.flow.zoom_words[0] != 0 ? main.flow.zoom_words[1] : 0;
    // An external tracker's object (the input's words 372 and 388 as the object-tracking step
    // kept them): the hybrid takes its window, target and confidence from the frame input.
    const af_md_Input& ot = main.control.md_input;
    h.ot_pd_from_input = ot.input_type != 0 ? 1 : 0;
    h.ot_window = ot.rect_valid;
    h.depth_map_flag = main.control.md_flag;
    if (main.tuning.coefs) h.ai_sky_enable = main.tuning.coefs->ai_sky_enable;
    h.sky_ratio = hybridSkyRatio;
    h.sky_context = main_ptr;
    if (main.tuning.scene2) h.sky_ratio_limit = main.tuning.scene2->ai_sky_roi % 1000;
    // No record gives a customer PD list (with its flag and word) or a low-light LV limit: list A
    // stays the host's, and the low-light bins follow the ISO alone.
    Hybrid_ProcessFrame(hybrid);
    // What the state machine, the scene input and the host read of the frame.
    const af_HybridFrameResult& r = hybrid->frame_out;
    main.debug.state_words.source_mode = hybrid->mode_word;
    af_MainFlow& f = main.flow;
    copy_target(r.multi, f.latest_target);
    copy_target(r.pd, f.pd_target);
    copy_target(r.ld, f.ld_target);
    af_HandleOutput& out = main.results.output;
    out.pd_win = af_Rect{r.pd_window[0], r.pd_window[1], r.pd_window[2], r.pd_window[3]};
    out.pd_win_type = r.pd_window[4];
    // The PD window kind the hybrid read (4 the centre sub-window grid) and the list it came
    // from (512 the second AP window): they choose the FV window of the hybrid states; a change of
    // either asks for the full ROI to be measured again.
    f.pd_win_type = r.dafio_mode;
    f.pd_win_mode = r.pd_source_id;
    f.full_roi_flag = r.cen_stat_update;
    f.hybrid_selected = r.selected;
    f.hybrid_words = r.words;
    main.search.curve_range = r.curve_range;
    // The face windows' PD targets, and which of them the hybrid used this frame.
    if (af_FDAF_Data* fdaf = dev.fdaf) {
        for (int32_t k = 0; k < kFdafPdSlots && k < 4; ++k) {
            fdaf->pd_slots[k].value = r.face_dac[k];
            if (r.face_used[k]) fdaf->pd_slots[k].used = 1;
        }
    }
    return 100;
}
