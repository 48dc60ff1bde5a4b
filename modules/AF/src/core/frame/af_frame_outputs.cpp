// The frame's outputs: the multi-camera sync step, the CAF EV-difference words, the lens control
// with its update flags, and the history queries the flow asks.
#include <stdint.h>
#include "af_device.h"

#include "af_debug_info.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_lens_writes.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_state_history.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"

namespace {

// The debug tag of a new lens-control target.
constexpr uint32_t kDebugIdLensControl = 223;
// Frames the first launch of a synchronised pair waits for the peer.
constexpr int32_t kFirstLaunchTimeout = 101;
// How far back the history queries look.
constexpr int32_t kHistoryQueryEntries = 29;
// The smallest motor speed the manual zoom words drive with, pps.
constexpr int32_t kManualMinSpeed = 100;

// Tells the waiting states from the rest; the update flags and GetSync take any other state as a
// search in progress.
bool idle_or_monitor(int32_t s) { return s == AF_STATE_IDLE || s == AF_STATE_MONITOR; }

bool zoom_enabled(const af_Main_Data& main) { return main.tuning.opticalzoom && main.tuning.opticalzoom->enable != 0; }

// The previous frame's state as the sync step and the CAF outputs read it: the odd fallback.
int32_t prev_frame_state(const af_Device& dev) { return AF_GetPrevFrameState(dev, 1); }

// The update flag of a mode word: 1 for a non-zero word, 0 for 0; the word 2 means "while a
// search runs".
void set_update_flag(const af_Device& dev, int32_t word, int32_t* flag) {
    // With the optical zoom absent or disabled the flag keeps whatever value it had; it is not
    // cleared.
    const af_Main_Data* main = dev.main;
    if (!main || !zoom_enabled(*main)) return;
    if (word == 2) {
        *flag = idle_or_monitor(AF_GetCurState(dev)) ? 0 : 1;
    } else {
        *flag = word != 0 ? 1 : 0;
    }
}

}  // namespace

// Works out this frame's part in the synchronised run from the recorded words: the search type for
// phase 2, sync_wait while a first launch is pending, and the report for phase 0. What the sync
// module must know is gathered in `end` and handed over once at the bottom.
void GetSync(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    af_SyncAF_Data* sync = dev.sync;
    if (!main || !sync) return;
    // The words as the sync input step took them; the INIT state's end of the face wait, the only
    // change in between, refreshed them.
    const af_SyncAF_FrameWords& w = main->flow.sync_record.words;
    af_SyncAF_FrameEnd end{};
    if (w.sync_phase == 2) {
        if (af_Stats_Data* stats = dev.stats) Stats_SetOptActive(stats);
        // While the countdown runs, search type 4 is set and the hold is reported; once it reaches
        // 0 the type goes back to 0.
        if (w.slave_countdown > 0) {
            end.slave_held = 1;
            AF_LOG("[GetSync]AF sync Trig Slave act not done\n");
            AF_SetSearchType(dev, 4);
        } else {
            AF_SetSearchType(dev, 0);
        }
    }
    af_MainFrameControl& fc = main->control;
    // A pending first launch starts the frame at 1, and the code below may change that to 3 once a
    // search has begun or to 0 when it ends or times out.
    fc.sync_wait = w.first_launch != 0 ? 1 : 0;
    if (w.first_launch != 0) {
        const int32_t frame = main->flow.frame_number;
        int32_t passed = frame - w.launch_frame;
        // Frame numbers run from 1 to the last number and start again. A launch 4 frames before
        // the last number, seen at frame 6, gives a negative difference that this turns into 10
        // frames passed.
        if (passed < 0) passed += kAfLastFrameNumber;  // the frame counter wrapped
        // 100 frames passed still wait; the 101st ends the wait and is reported to the sync
        // module.
        if (passed >= kFirstLaunchTimeout) {
            AF_LOG("GetSync--1st launch cam time out, %d %d %d %d\n", frame, w.launch_frame, fc.ae.soft_ae_stable,
                   w.first_launch);
            fc.sync_wait = 0;
            end.launch_timed_out = 1;
        } else {
            // A start or end shows only as a change between the previous frame's state and the
            // current one, so both are needed. When neither edge is seen, sync_wait stays at 1.
            const int32_t s = AF_GetCurState(dev);
            const int32_t p = prev_frame_state(dev);
            if (!idle_or_monitor(s) && idle_or_monitor(p)) fc.sync_wait = 3;       // a search has started
            else if (idle_or_monitor(s) && !idle_or_monitor(p)) fc.sync_wait = 0;  // the search has ended
        }
    }
    if (w.sync_phase == 0) {
        end.master = 1;
        end.fd_status = main->results.output.fd_status;
    }
    // The module is told only when there is something to report, so an ordinary frame in another
    // phase makes no call.
    if (end.slave_held || end.launch_timed_out || end.master) SyncAF_EndFrame(sync, &end);
}

// Sets the EV-difference words sent out with the frame. It reads the threshold, the raw base and
// the soft flag, so AF_UpdateAeInputs must have run for this frame.
void AF_UpdateCafEvOutputs(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    const af_MainAeInputs& ae = main->control.ae;
    const af_MainTuningWords& t = main->tuning_words;
    // Set when the AE itself is unstable but passes as stable by the soft rule, and only with a
    // threshold word of at least 11.
    main->control.soft_stable_search = ae.soft_ae_stable != 0 && t.soft_ev_diff_thr >= 11 && ae.ae_stable == 0 ? 1 : 0;
    const int32_t s = AF_GetCurState(dev);
    // SEARCH_END still counts as running, except when the previous frame's state was 10.
    const bool running = s == AF_STATE_SEARCH || s == AF_STATE_CAF_PREPARE || s == AF_STATE_HYBRID_FINE_SEARCH ||
                         s == AF_STATE_ZOOM_TRACK || (s == AF_STATE_SEARCH_END && prev_frame_state(dev) != 10);
    af_HandleOutput& out = main->results.output;
    if (!running) {
        out.caf_searching = 0;
        out.caf_ev_diff_req = 1000;
        out.caf_evdiff_x1000 = 100000;
        return;
    }
    af_MainFlow& f = main->flow;
    // This latches: once a large difference is seen, the wide limits below hold on later running
    // frames even if the input flag drops. Nothing in this function clears it.
    if (ae.lv_diff_large == 1) f.keep_lv_diff = 1;
    out.caf_searching = 1;
    if (ae.threshold < 0) {
        out.caf_ev_diff_req = 16000;
        out.caf_evdiff_x1000 = 100000;
    } else {
        // Without the latch a raw base of 50 requests 400 and the tuned lock range applies; with
        // it the fixed 16000 and 100000 are used. The product is widened and saturated because
        // bv_base_in was never clamped.
        out.caf_ev_diff_req = f.keep_lv_diff != 0 ? 16000 : af_SatI32(static_cast<int64_t>(ae.bv_base_in) * 8);
        out.caf_evdiff_x1000 = f.keep_lv_diff != 0 ? 100000 : t.lock_ev_range;
    }
}

// Applies the manual and debug lens controls in numbered stages. Stages 1 to 4 only choose
// `target`, each overriding the one before, so their order is their priority; -1 means nobody
// asked. The manual words come after and issue their own position calls.
void af_lens_control(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    const af_TuningSlots& s = main->slots;
    af_MainFrameControl& fc = main->control;
    int32_t target = -1;
    // 1. Multi-camera control, else the global disable.
    if (s.multi_cam_ctrl[0] != 0) {
        const af_SyncAF_FrameWords& w = main->flow.sync_record.words;
        const int32_t bits = s.multi_cam_ctrl[0];
        // Bit 0 enables the word for phase 0 and bit 1 the word for the other phases. Any negative
        // word becomes -1, "no target". A non-zero control word also shuts out the global disable,
        // even when it yields no target itself.
        if (w.sync_phase == 0 && (bits & 1)) target = s.multi_cam_ctrl[1] < 0 ? -1 : s.multi_cam_ctrl[1];
        if (w.sync_phase != 0 && (bits & 2)) target = s.multi_cam_ctrl[2] < 0 ? -1 : s.multi_cam_ctrl[2];
    } else if (s.global_ctrl[0] != 0) {
        target = s.global_ctrl[1];
    }
    // 2. Convergence to the hyperfocal position.
    if (s.set_convg_pos[0] == 1) target = main->tuning_words.hyperfocal_pos;
    // 3. Zoom-effect calibration at a table end, outside a triggered run.
    if (main->tuning_words.trigger_flag == 0 && (s.zec_cali == 1 || s.zec_cali == 2)) {
        // Both ends stay 0 without a table, and the clamp then moves the target to the range
        // minimum if that is higher.
        int32_t first = 0, last = 0;
        if (const af_Table_Data* table = dev.table) Table_GetTableBoundary(table, &first, &last, 0);
        const int32_t lo = main->focus.range_min, hi = main->focus.range_max;
        // The upper bound is raised to the lower one if the range is inverted, so the clamp always
        // gets an ordered pair.
        target = af_ClampI32(s.zec_cali == 1 ? first : last, lo, hi < lo ? lo : hi);
        if (s.zec_cali == 1) AF_LOG("LZEff calib 1 %d\n", target);
        else AF_LOG("LZEff calib 2 %d\n", target);
    }
    // 4. Bracket shift: one push by the DAC per rising trigger.
    const int32_t push_dac = s.bracket_shift[0], push_trigger = s.bracket_shift[1];
    // Starts from the reported lens position each frame, so the request holds the shifted value
    // only in the frame that pushes.
    fc.pushed_request = main->flow.lens_pos;
    // Comparing with the last frame's trigger makes a trigger held at 1 push only once. From
    // position 400 a DAC of 30 requests 430.
    if (push_trigger == 1 && fc.last_push_trigger == 0) {
        fc.pushed_request = af_SatI32(static_cast<int64_t>(main->flow.lens_pos) + push_dac);
        target = fc.pushed_request;
    }
    fc.last_push_trigger = push_trigger;
    // A non-zero DAC takes over in every frame, not only the pushing one: without a push the
    // target is the current lens position, which overrides stages 1 to 3.
    if (push_dac != 0) target = fc.pushed_request;
    // 5. The target, when there is one.
    if (target >= 0) {
        // The position is sent in every frame that has a target, while the debug entry is added
        // only when the value differs from the last one recorded.
        fc.last_target = target;
        AF_SetFocusPos(dev, target);
        if (target != fc.last_written_target) {
            afc_addDebugInfo(dev, kDebugIdLensControl, static_cast<uint32_t>(target), 0);
            fc.last_written_target = target;
        }
        AF_LOG("af_lens_control Set %d\n", target);
    }
    // 6, 7. The manual focus and zoom words of the zoom-tracking slot.
    const af_opticalzoom_View oz = main->tuning.opticalzoom ? *main->tuning.opticalzoom : af_opticalzoom_View{};
    const int32_t manual_af = s.zoom_track_dac_info[1], manual_zoom = s.zoom_track_dac_info[0];
    // Comes after the target stage, so with both set this position is the later request. The state
    // is then taken to IDLE, which leaves any running search.
    if (manual_af > 0) {
        AF_SetFocusPos(dev, manual_af);
        // The tuned maximum is used only above 100: a maximum of 80 drives at 100, one of 3000 at
        // 3000.
        AF_SetFocusSpeed(dev, oz.focus_speed_max > kManualMinSpeed ? oz.focus_speed_max : kManualMinSpeed);
        if (zoom_enabled(*main)) main->results.output.focus_update = 1;
        if (AF_GetCurState(dev) != AF_STATE_IDLE) AF_state(dev, AF_STATE_IDLE);
    }
    // Independent of the focus word: both may act in one frame, and the state change is skipped if
    // the focus stage has already reached IDLE.
    if (manual_zoom > 0) {
        AF_SetZoomPos(dev, manual_zoom);
        AF_SetZoomSpeed(dev, oz.zoom_speed_max > kManualMinSpeed ? oz.zoom_speed_max : kManualMinSpeed);
        if (zoom_enabled(*main)) main->results.output.zoom_update = 1;
        if (AF_GetCurState(dev) != AF_STATE_IDLE) AF_state(dev, AF_STATE_IDLE);
    }
}

// The word 2 ties the flag to the current state, so call this after the state steps of the frame
// whose state it should reflect.
void AF_SetZoomUpdateFlag(const af_Device& dev, int32_t word) {
    if (af_Main_Data* main = dev.main) set_update_flag(dev, word, &main->results.output.zoom_update);
}

void AF_SetFocusUpdateFlag(const af_Device& dev, int32_t word) {
    if (af_Main_Data* main = dev.main) set_update_flag(dev, word, &main->results.output.focus_update);
}

// Numbering starts at 1, so 0 and 1 both step back to the last number; 2 gives 1.
int32_t AF_PrevFrameNumber(int32_t frame) { return frame < 2 ? kAfLastFrameNumber : frame - 1; }

// Walks the history ring backwards from the newest entry and needs frame and state to match in the
// same entry. A match older than the 29 entries examined is answered with 0, just like no match.
int32_t AF_IsStateEnteredInFrame(const af_Device& dev, int32_t state, int32_t frame) {
    const af_Main_Data* main = dev.main;
    if (!main) return 0;
    const af_MainStateHistory& h = main->history;
    for (int32_t k = 0; k < kHistoryQueryEntries; ++k) {
        // The remainder of a negative number is negative in C++, so the next line lifts it back
        // into the ring: index 3 with k = 5 gives -2, which becomes the second slot from the end.
        int32_t i = (h.index - k) % kAfStateHistoryCount;
        if (i < 0) i += kAfStateHistoryCount;
        if (h.entries[i].frame == frame && h.entries[i].state == state) return 1;
    }
    return 0;
}

// Gathers the frame's words from main and the modules and prints them in two log lines, changing
// none of them. It costs nothing but the level test when the algorithm log is off.
void handleAF_log(const af_Device& dev, const af_HandleInput* in) {
    af_Main_Data* main = dev.main;
    if (!main || g_af_log.alg_level <= 0) return;
    // A missing input prints as zeros through this empty one, so the long argument lists need no
    // null checks.
    const af_HandleInput none{};
    const af_HandleInput& h = in ? *in : none;
    const af_MainFlow& f = main->flow;
    const af_MainFrameControl& c = main->control;
    const af_MainAeInputs& ae = c.ae;
    const af_MainTuningWords& t = main->tuning_words;
    const af_HandleOutput& out = main->results.output;
    const int32_t mf_state = main->flow.mf_record.state;
    const af_Stats_Data* stats = dev.stats;
    const int32_t cfg_num = stats ? Stats_GetConfigNumber(stats) : 0;
    const af_Scene_FrameWords& sw = f.scene_record.words;
    // Zeroed first because the values stay as they are when there is no point-light module.
    af_PointLight_DebugValues plv{};
    if (const af_PointLight_Data* pl = dev.pointlight) PointLight_GetDebugValues(pl, &plv);
    const af_Scene_DebugWords& sd = f.scene_record.debug;
    const int32_t flt_type = stats ? Stats_GetFilterType(stats) : 0;
    const af_DebugStateWords& w = main->debug.state_words;
    const af_HybridFrameWords& hw = main->flow.hybrid_words;
    const int32_t hybrid_on = AF_HybridIsOn(dev) ? 1 : 0;
    // What the hybrid and the face and depth-map modules keep of the frame (0 without them).
    const af_Hybrid_Data* hybrid = dev.hybrid;
    const int32_t pd_active = hybrid ? hybrid->pd_active : 0;
    const int32_t can_fs = hybrid ? hybrid->track_out.can_fs : 0;
    const int32_t fs_check = hybrid ? static_cast<int32_t>(hybrid->track_out.check_bits) : 0;
    const int32_t (&fw)[4][5] = f.fdaf_record.output_windows;  // pd3, pd5, pd6, pd8: valid, x, y, w, h
    const int32_t* fdext = f.fdaf_record.stat_windows.win[1];
    const af_md_Vote& vote = c.md_output.vote;
    // Masking off the sign bit keeps the value non-negative before it is saturated to what %d can
    // print.
    const int32_t scene_g = af_SatI32(static_cast<int64_t>(f.stats_record.items.scene_g & INT64_MAX));
    // The 0 values below are words no part of the library keeps: isPdJudge and the AI targets
    // with their confidences (aiTar/Conf). The second isSelROI word is the ROI selection's change
    // this frame; plType is the point-light scene state (2, 3 a point-light scene).
    af_log_print(
        "[handleAF] tg:%d dev:%d frame:%d,%d mode:%d status:%d,%d mTrig:%d enterCam:%d pos:%d,%d "
        "searchRange:%d,%d isSearch:%d,%d isSelROI:%d,%d ROISel:%d,%d afa:%d,%d,%d,%d cfgNum:%d "
        "focusRoi:%d,%d fltType:%d iso:%d shutter:%d frameT:%d lv:%d AEstb:%d softAEstb:%d bv:%d "
        "cafEvDiffReq:%d updateHwConfig:%d zoomPos:%d,%d zoomFactor:%d  posture:%d tmpv:%d termalPos:%d "
        "angle:%d fv:%ld pdVaild:%d pdWin:%d,%d,%d,%d pdTar:%d pdConf:%d pdSrc:%d pdRoiMode:%d hbState:%d "
        "canFs:%d,%d fdStat:%d,%d [0]:%d,%d,%d,%d,%d [2]:%d,%d,%d,%d,%d [3]:%d,%d,%d,%d,%d fdext:%d,%d,%d,%d "
        "otStat:%d,%d otInType:%d isMultiCnt:%d mdPos:%d refPos:%d mdThr:%d range:%d overlap:%d isPdJudge:%d "
        "gmv:%d gmv_conf:%d gyro:%d acce:%d gsum:%d hist:%d aer:%d chg:0x%x stb:0x%x FDchg:%d FDstb:%d "
        "trk:%d brk:%d st:%d AFreq:%d reTrig:%d plEnable:%d plType:%d plScnt:%d plWarea:%d plGsum:%d "
        "plGpixel:%d ",
        f.image_w, static_cast<int>(dev.id), f.frame_number, h.frame_number, main->mode.mode,
        AF_GetCurState(dev), mf_state, t.trigger_flag, h.enter_cam, f.lens_pos, out.focus_pos, out.search_min,
        out.search_max, out.is_af_search, f.keep_lv_diff, out.is_sel_roi, f.roi_sel_changed, out.roi_sel,
        main->locks.init.roi_select, f.af_area.x, f.af_area.y, f.af_area.w, f.af_area.h, cfg_num, f.af_area_type,
        h.focus_area_type, flt_type, f.iso, h.exposure, f.frame_time, c.lv, ae.ae_stable, ae.soft_ae_stable, ae.bv,
        out.caf_ev_diff_req, main->results.hw_config.apply, f.zoom_pos, out.zoom_pos, h.zoom_factor, out.posture_dac,
        h.lens_temp, out.thermal_pos, c.tilt, static_cast<long>(out.fv), pd_active, out.pd_win.x, out.pd_win.y,
        out.pd_win.w, out.pd_win.h, f.latest_target[0], f.latest_target[2], w.pd_source_id, f.pd_win_type,
        main->search.fine.state, can_fs, fs_check, out.fd_status, sw.face_status, fw[0][0], fw[0][1], fw[0][2],
        fw[0][3], fw[0][4], fw[2][0], fw[2][1], fw[2][2], fw[2][3], fw[2][4], fw[3][0], fw[3][1], fw[3][2], fw[3][3],
        fw[3][4], fdext[0], fdext[1], fdext[2], fdext[3], c.object_words[0], c.md_input.rect_valid,
        c.md_input.input_type, vote.multi_cnt, vote.md_pos, vote.ref_pos, vote.min_range, vote.range, vote.overlap_ok,
        0, h.gmv[0], h.gmv[2], sd.gyro_mag, sd.acce_mag, scene_g,
        c.histogram[11], ae.lv_diff_large, static_cast<unsigned>(out.scene_change),
        static_cast<unsigned>(out.scene_stable), sd.face_out_change, sd.face_out_stable, sd.face_trk, sd.face_brk,
        sd.face_state, c.af_request, c.retrigger_caf, plv.active, plv.search[0], plv.scnt, af_SatI32(plv.warea),
        af_SatI32(plv.gsum), plv.gpixel);
    // Arguments match the format by position alone, so a field added or removed must change both.
    // The seven zeros fill the aiTar/Conf part: its valid flag and three pairs. For cvTar/Conf the
    // valid flag is whether the hybrid is on.
    af_log_print(
        "[handleAF] fdValid:%d fdCnt:%d fdRect:%d,%d,%d,%d FlashFrm:%d tsAFO:%lu tsLens:%lu cvTar/Conf "
        "valid:%d  cen:%d,%d FD:%d,%d AP:%d,%d aiTar/Conf valid:%d  cen:%d,%d FD:%d,%d AP:%d,%d "
        "fdRef:%d,%d,%d,%d fdPri:%d otRef:%d,%d,%d,%d otPri:%d",
        out.face_count > 0 ? 1 : 0, out.face_count, out.face_rect.x, out.face_rect.y, out.face_rect.w,
        out.face_rect.h, h.flash_frame, static_cast<unsigned long>(h.ts_afo_done),
        static_cast<unsigned long>(h.ts_lens_move), hybrid_on, hw.centre_target, hw.centre_conf, hw.face_target,
        hw.face_conf, hw.ap_target, hw.ap_conf, 0, 0, 0, 0, 0, 0, 0, sd.face_ref[0], sd.face_ref[1], sd.face_ref[2],
        sd.face_ref[3], sd.face_priority, sd.object_ref[0], sd.object_ref[1], sd.object_ref[2], sd.object_ref[3],
        sd.object_priority);
}
