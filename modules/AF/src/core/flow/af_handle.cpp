// One frame of auto focus (AF_HANDLE_V2): the inputs taken in, the mode run, the outputs finished
// and copied to the host, in the order below. The debug lock levels stop a frame early (1), skip
// the scene step and the mode (2, 3) or keep the lens where it was (4).
#include <math.h>
#include "af_device.h"
#include <string.h>

#include "af_adp_comp.h"
#include "af_core.h"
#include "af_debug_callbacks.h"
#include "af_debug_frame.h"
#include "af_debug_info.h"
#include "af_fdaf.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_lens_writes.h"
#include "af_log.h"
#include "af_ltc.h"
#include "af_main.h"
#include "af_mf.h"
#include "af_numeric.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_setup_afo.h"
#include "af_state_history.h"
#include "af_state_machine.h"
#include "af_state_search.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"
#include "af_temp_cali.h"

namespace {

void lens_timing(const af_Device& dev, af_Main_Data& main, const af_HandleInput& in);

constexpr int32_t kLockStop = 1;     // the frame ends after the lens control
constexpr int32_t kLockNoScd = 2;    // no scene step, no mode
constexpr int32_t kLockNoFvScd = 3;  // the scene input only, no mode
constexpr int32_t kLockNoMove = 4;   // the frame runs, the lens stays
constexpr int32_t kValueListMax = 16;
constexpr int32_t kWinStatMax = 36;
constexpr int32_t kSubWindowType = 4;

bool manual_mode(int32_t m) { return m == kAfModeManual || m == kAfModeManualInf || m == kAfModeMF; }
bool auto_mode(int32_t m) { return m >= kAfModeSingle && m <= kAfModeAuto; }
bool scan_mode(int32_t m) { return m == kAfModeFullScan7 || m == kAfModeFullScan; }
bool zoom_enabled(const af_Main_Data& main) { return main.tuning.opticalzoom && main.tuning.opticalzoom->enable != 0; }

// The sync phase the frame's sync input step took; before that step the module is asked.
int32_t sync_phase(const af_Main_Data& main) { return main.flow.sync_record.words.sync_phase; }
int32_t sync_phase_now(const af_Device& dev) {
    const af_SyncAF_Data* sync = dev.sync;
    return sync ? SyncAF_GetSyncPhase(sync) : 0;
}

// The spot's focus value with the filter type in force: the frame's statistics record holds it
// for every filter set, and the steps that change the filter keep the record's filter with it.
int64_t cur_fv(const af_Main_Data& main) {
    const af_Stats_FrameOut& rec = main.flow.stats_record;
    return af_Stats_FvOfSet(rec.fine.fv_spot, rec.filter);
}

// The statistics' first step of the frame: the frame number the module carries and the frame's
// record the later steps read.
void take_stats_record(const af_Device& dev, af_MainFlow& f) {
    const af_Stats_FrameStart start = {{f.frame_number, f.lens_pos, kStatsFrameSpot, 0}, f.stats_frame};
    if (af_Stats_Data* stats = dev.stats) Stats_StartFrame(stats, &start, &f.stats_record);
    else f.stats_record = af_Stats_FrameOut{};
}

void clear_opt(const af_Device& dev) {
    if (af_Stats_Data* stats = dev.stats) Stats_ClearOptActive(stats);
}

// The manual-focus state as the mode forcing set it and the frame's MF run left it.
int32_t mf_state(const af_Main_Data& main) { return main.flow.mf_record.state; }

// The focus position handed over is the command the next frame's lens is measured against.
void copy_out(af_Main_Data& main, const afc_HandleItems& items) {
    main.search.lens_command = main.results.output.focus_pos;
    if (items.out) *items.out = main.results.output;
    if (items.hw) *items.hw = main.results.hw_config;
}

void log_pos_fv(const af_Main_Data& main, int64_t fv) {
    AF_LOG("(pos,fv) =(\t%d,\t%ld)\n", main.results.output.focus_pos, static_cast<long>(fv));
}

// The window value list: the FV of every sub-window of window statistics 1, in window order.
// The list's count is held to its 36 windows whatever the host claims.
void fill_value_list(const af_Main_Data& main, const af_WinStatBuf* list, af_WinValueList* values) {
    const af_Stats_FrameOut& rec = main.flow.stats_record;
    AF_LOGV("[mul_fv]");
    const int32_t windows = af_ClampI32(list->count, 0, kWinStatMax);
    int32_t k = 0;
    for (int32_t i = 0; i < windows; ++i) {
        if (list->kind[i] != kSubWindowType) continue;
        const int32_t slot = k < kValueListMax ? k : kValueListMax - 1;
        const int64_t v = af_Stats_FvOfSet(rec.fine.fv_multi[af_Stats_IndexSlot(slot, kStatsMultiMax)], rec.filter);
        values->values[slot] = static_cast<uint64_t>(v);
        values->window_ids[slot] = list->r_words[i];
        AF_LOG("(%d)%ld-%d ", slot, static_cast<long>(v), list->r_words[i]);
        if (k < kValueListMax) ++k;
    }
    values->count = k;
    AF_LOG("total %d\n", k);
}

void log_frame_in(const af_Device& dev, const af_Main_Data& main, const af_HandleInput& in) {
    if (g_af_log.level <= 0) return;
    const af_MainFlow& f = main.flow;
    const af_MainFrameControl& c = main.control;
    const af_HandleOutput& out = main.results.output;
    const int32_t cam = main.locks.init.camera_id;
    af_log_print("[handleAFin%d/%d](%d,%d) Mode=%d,StatusC=%d,AFSTrigger=%d,FirstEnterCam=%d,CurPos=%d,ISO=%d(%d,%d),"
                 "Shutter=%d,reconfig=%d,",
                 sync_phase_now(dev), cam, f.frame_number, f.stats_frame, main.mode.mode, AF_GetCurState(dev),
                 main.tuning_words.trigger_flag, in.enter_cam, in.cur_pos, in.iso, f.iso_hw, f.iso, in.exposure,
                 in.re_config);
    af_log_print("frameT=%d,LV=%d,AEstable=%d,LvDiffLarge=%d,AENeedConv=%d,AETarDiff=%d(thr=%d),softAEstable=%d,"
                 "curBV=%d,base=(%d),",
                 f.frame_time, c.lv, c.ae.ae_stable, c.ae.lv_diff_large, c.ae.need_conv, c.ae.target_diff,
                 c.ae.threshold, c.ae.soft_ae_stable, c.ae.bv, c.ae.bv_base);
    af_log_print("IsAfSearch=%d,IsSelROI=%d,ROISel=%d,OTstatus=%d,FDstatus=%d,tmpv=%d,Time=%ld,Time_src=%d,tg %d %d,"
                 "hw %d %d,afa %d %d config num %d,",
                 out.is_af_search, out.is_sel_roi, out.roi_sel, f.scene_object, out.fd_status, in.lens_temp,
                 static_cast<long>(in.ts_sec), f.time_src, in.sensor_width, in.sensor_height, in.stat_width,
                 in.stat_height, in.focus_area.w, in.focus_area.h, main.results.hw_config.frame_number);
    af_log_print("monitor roi %d %d, focus roi %d %d,[AdpComp] TS_AFDone(%lu) ts_ml_start(%lu) pixel_in_line(%d) "
                 "pixel_clk(%d) PSample=%d CSample=%d",
                 f.af_area.w, f.af_area.h, in.focus_area.w, in.focus_area.h, static_cast<unsigned long>(in.ts_afo_done),
                 static_cast<unsigned long>(in.ts_lens_move), in.pixel_in_line, in.pixel_clk, main.search.prev_lens_pos,
                 in.cur_pos);
    // The exposure spans are the last frame's: this frame's lens timing comes after this line.
    const af_AdpSpans& spans = main.search.spans;
    af_log_print("BeforeM=%d MIng=%d AfterM=%d LENS_MOVING_TIME=%d FltType=%d ZoomPos %d, ZoomFactor %d, reconfig %d, "
                 "log %d\n",
                 spans.before, spans.moving, spans.after, f.lens_moving_time, main.results.hw_config.filter_type[0], in.zoom_pos, in.zoom_factor,
                 in.re_config, g_af_log.level);
}

void log_frame_out(const af_Device& dev, const af_Main_Data& main, const af_HandleInput& in) {
    if (g_af_log.level <= 0) return;
    const af_MainFlow& f = main.flow;
    const af_HandleOutput& out = main.results.output;
    const af_HwConfig& hw = main.results.hw_config;
    af_log_print("[handleAFout%d/%d](%d,%d) Mode=%d,AF Status=%d,MF Status=%d,IsAfSearch=%d,IsSelROI=%d,ROISel=%d,",
                 sync_phase(main), main.locks.init.camera_id, f.frame_number, f.stats_frame, main.mode.mode,
                 AF_GetCurState(dev), mf_state(main), out.is_af_search, out.is_sel_roi, out.roi_sel);
    af_log_print("IsSelROI=%d,ROISel=%d,Update=%d, updateHwConfig=%d,OTstatus=%d,FDstatus=%d,mTrig=%d, updatinglens=%d, "
                 "trackingstate = %d, ",
                 out.is_sel_roi, out.roi_sel, out.focus_update, hw.apply, f.scene_object, out.fd_status,
                 main.tuning_words.trigger_flag, out.updating_lens, 0);
    af_log_print("caf_searching=%d, caf_ev_diff_req=%d, caf_evdiff_x1000=%d, EquivPos=%d, PostureDac=%d, TermalPos=%d,"
                 "searchRange (%d,%d), camA=%d, post=%d,",
                 out.caf_searching, out.caf_ev_diff_req, out.caf_evdiff_x1000, f.equiv_pos, out.posture_dac,
                 out.thermal_pos, out.search_min, out.search_max, main.locks.init.camera_id, 0);
    // The spot window as the last set-up laid it out, in image pixels.
    const af_Rect spot = dev.stats ? f.stats_record.spot_window : af_Rect{};
    af_log_print("pos=(%d->%d)/(%d->%d), zec_cfg_pos:%d,  fv=%ld pd_win (%d,%d,%d,%d),ROIcfg (%d,%d,%d,%d),spot_win "
                 "(%d,%d,%d,%d)\n",
                 in.cur_pos, out.focus_pos, in.zoom_pos, out.zoom_pos, 0, static_cast<long>(out.fv), out.pd_win.x,
                 out.pd_win.y, out.pd_win.w, out.pd_win.h, hw.region[0], hw.region[1], hw.region[2], hw.region[3], spot.x,
                 spot.y, spot.w, spot.h);
    if (main.slots.show_info_mode & 4) af_log_print("[AFShowItem][FV]%ld\n", static_cast<long>(out.fv));
}

// Lock levels 2 and 3: the lens control, the tag line and the copy out.
int32_t end_locked(const af_Device& dev, af_Main_Data& main, const afc_HandleItems& items, int32_t level) {
    af_lens_control(dev);
    if (level == kLockNoScd) {
        AF_LOG("[handleAFinLock%d/%d]AF Locked level%d,= No SCD= , Frm=%d, ", sync_phase(main),
               main.locks.init.camera_id, level, main.flow.frame_number);
    } else {
        AF_LOG("[handleAFinLock%d/%d]AF Locked level%d,= FV/SCD= , Frm=%d, ", sync_phase(main),
               main.locks.init.camera_id, level, main.flow.frame_number);
    }
    log_pos_fv(main, cur_fv(main));
    copy_out(main, items);
    return 0;
}

// The frame's inputs.
void take_inputs(const af_Device& dev, af_Main_Data& main, const afc_HandleItems& items) {
    const af_HandleInput& in = *items.in;
    af_MainFlow& f = main.flow;
    af_MainFrameControl& c = main.control;
    af_HandleOutput& out = main.results.output;
    // A negative frame number is read as the unsigned word it is, within the int32 range.
    f.stats_frame = in.frame_number >= 0
                        ? in.frame_number
                        : static_cast<int32_t>(static_cast<uint32_t>(in.frame_number) % 2147483647u);
    take_stats_record(dev, f);
    AF_SceneStatStep(dev);
    AF_SelectFaceFv(dev);
    if (af_PointLight_Data* pl = dev.pointlight) PointLight_TakeFrameInput(pl, in.pl_input, &f.pointlight_record);
    else f.pointlight_record = af_PointLight_FrameWords{};
    main.results.hw_config.apply = 0;

    const bool stamped = in.ts_sec >= 1 && in.ts_usec >= 0;
    f.frame_time = stamped ? CalFrameTime(dev, in.ts_sec, in.ts_usec) : CalFrameTime(dev, 0, 0);
    f.time_src = stamped ? 0 : 1;
    const double g2 = static_cast<double>(in.gyro[0]) * in.gyro[0] + static_cast<double>(in.gyro[1]) * in.gyro[1] +
                      static_cast<double>(in.gyro[2]) * in.gyro[2];
    f.gyro_mag = g2 > 0 ? static_cast<uint32_t>(sqrt(g2)) : 0;
    AF_UpdateAeInputs(dev, &in);

    const af_Stats_FrameOut& rec = f.stats_record;
    f.iso_hw = rec.iso_range_valid ? af_ClampI32(in.iso, rec.iso_range[0], rec.iso_range[1]) : in.iso;
    f.iso = in.iso;
    c.lens_temp = in.lens_temp;
    // The table as the last frame left it: the temperature step and the synchronised cameras read
    // it before the table takes this frame's zoom and posture.
    f.table_start = af_Table_FrameStart{};
    // A manual zoom position stands in for the zoom factor's DAC, which is then not asked for.
    const bool manual_zoom = main.slots.zoom_track_dac_info[0] >= 1;
    if (const af_Table_Data* table = dev.table) {
        Table_GetFrameStart(table, manual_zoom ? nullptr : &in.zoom_factor, &f.table_start);
    }
    const af_Table_FrameStart& table_start = f.table_start;
    f.ltc_record = af_LTC_FrameOut{};
    if (af_LTC_Data* ltc = dev.ltc) {
        af_LTC_FrameIn lt{};
        lt.frame_len = f.frame_time;
        lt.seconds = stamped ? in.ts_sec : 0;
        lt.useconds = stamped ? in.ts_usec : 0;
        lt.temperature = in.lens_temp;
        af_LTC_ShowIn& show = lt.show;
        show.frame_count = f.frame_number;
        show.history_index = f.stats_frame;
        show.focus_pos = in.cur_pos;
        show.inf_pos = table_start.inf_pos;
        show.macro_pos = table_start.macro_pos;
        show.show_flags = main.slots.show_info_mode;
        show.slots = {main.slots.ltc_set_dist_info, {main.slots.ltc_tuning[0], main.slots.ltc_tuning[1]}};
        LTC_RunFrame(ltc, &lt, &f.ltc_record);
    }
    f.image_w = in.sensor_width;
    f.image_h = in.sensor_height;
    f.state_word = in.state_word;
    // The host marks a touch AF with this word: it lets the touch area's ROI be re-sent at the
    // scene-change step and lets INIT take the touch area's hybrid start.
    f.taf_area = in.state_word;
    f.taf_target = in.state_word;
    afc_setAisegInput(dev, &in, items.aiseg, items.ai_map, items.ai_map_size);
    AF_CheckAiSceneFaceMap(dev);

    const int32_t temp_error = f.ltc_record.temp_error, ltc_enabled = f.ltc_record.enabled;
    AF_LOG_CAT("[CAT][AF]sensor_index:%d frm_num:%d Exposure:%d\n", static_cast<int>(dev.id), f.frame_number,
               in.exposure);
    AF_LOG_CAT("[CAT][AF]sensor_index:%d LTC_enable:%d Cur_temp:%d\n", static_cast<int>(dev.id), ltc_enabled,
               in.lens_temp);
    AF_LOG_CAT("[CAT][AF]sensor_index:%d SEG_update:%d SEG_enable:%d\n", static_cast<int>(dev.id),
               items.ai_map_size > 0 ? 1 : 0, main.slots.ai_seg);
    log_frame_in(dev, main, in);

    f.roi_sel_changed = out.roi_sel != f.prev_roi_sel ? 1 : 0;
    f.prev_roi_sel = out.roi_sel;
    AF_CheckZoomChange(dev, &in, f.iso_hw);
    AF_UpdateZoomWords(dev);

    // The lens as the host reports it.
    // The zoom lens is at word 332; the optical zoom goes to the zoom DAC of the zoom factor, unless
    // the manual zoom word asks for another.
    f.zoom_pos = in.zoom_pos;
    f.zoom_target = manual_zoom ? main.slots.zoom_track_dac_info[0] : table_start.zoom_factor_dac;
    f.zoom_not_ready = in.zoom_not_ready;
    f.lens_not_ready = in.focus_not_ready;
    main.focus.range_min = in.lens_min;
    main.focus.range_max = in.lens_max;
    f.lens_pos = in.cur_pos;
    c.lv = in.lv;
    f.flash = in.flash_frame;
    const bool synced = AF_SyncInput(dev, &in);

    // Output defaults: the lens stays where it is (kept while the host reports it not ready: a
    // lens still on its way keeps the command it was given), the motors at their tuned speeds. A
    // new synchronised result is the exception: it moves the lens, so its position stands.
    if (!synced) AF_SetFocusPos(dev, in.cur_pos);
    AF_SetZoomPos(dev, f.zoom_target);
    if (main.tuning.opticalzoom) {
        AF_SetZoomSpeed(dev, main.tuning.opticalzoom->zoom_speed_max);
        AF_SetFocusSpeed(dev, main.tuning.opticalzoom->focus_speed_max);
    }
    // The focus table's frame: zoom position, posture offset and limits; then the hyperfocal
    // position with the lens temperature error, and the search and optical-zoom ranges.
    f.table_record = af_Table_FrameWords{};
    if (af_Table_Data* table = dev.table) {
        const af_Table_FrameIn table_in = {&in, temp_error};
        Table_RunFrame(table, &table_in, &f.table_record);
        const af_Table_FrameWords& t = f.table_record;
        main.tuning_words.hyperfocal_pos = t.hyperfocal_pos;
        out.search_min = t.limits[0];
        out.search_max = t.limits[1];
        out.ozoom_range[0] = t.zoom_range[0];
        out.ozoom_range[1] = t.zoom_range[1];
    }
    c.tilt = af_GetTiltPercent(in.gravity[0], in.gravity[1], in.gravity[2], in.gravity[3]);
    lens_timing(dev, main, in);
    HandleObjectTrackingInput(dev, &in, items.list_a, items.md_values);
    if (AF_HybridIsOn(dev)) {
        AF_HybridExchange(dev, &in, items.list_a, items.list_b);
    } else {
        main.flow.hybrid_words = af_HybridFrameWords{};
    }
    SetFocusAreas(dev, &in.focus_area, in.focus_area_type);
    f.skip_init = 0;
    out.is_sel_roi = 0;
    out.cleared_140 = 0;
}

// Where the lens was, in effect, while the AF window was exposed. The move's start is
// where the lens reported itself the frame before.
void lens_timing(const af_Device& dev, af_Main_Data& main, const af_HandleInput& in) {
    af_MainFlow& f = main.flow;
    af_MainSearch& s = main.search;
    af_AdpTiming t{};
    t.win_y = f.af_area.y;
    t.win_h = f.af_area.h;
    t.ts_ml_start = in.ts_lens_move;
    t.ts_af_done = in.ts_afo_done;
    t.pixel_in_line = in.pixel_in_line;
    t.pixel_clk = static_cast<uint32_t>(in.pixel_clk);
    // With optical zoom the moving time follows the focus motor's speed frame by frame.
    const bool zoom = main.tuning.opticalzoom && main.tuning.opticalzoom->enable != 0;
    t.lens_move_us = zoom ? f.lens_moving_time : main.tuning_words.lens_moving_time_us;
    t.exposure_offset = s.exposure_offset_us;
    const bool held = f.lens_not_ready == 1 && zoom;
    t.lens_held = held;
    AdpComp_InputCheck(dev, t, &s.spans);
    f.equiv_pos = in.cur_pos;
    if (main.tuning_words.adp_comp_enable != 0) {
        int32_t code = 0;
        f.equiv_pos = AdpComp(dev, s.prev_lens_pos, in.cur_pos, s.spans, t.lens_move_us, held, &code);
    }
    s.prev_lens_pos = in.cur_pos;
}

// The mode's run.
void run_mode(const af_Device& dev, af_Main_Data& main) {
    const int32_t mode = main.mode.mode;
    // The local full scan runs only while its manual-focus run is active; idle, mode 11 is no
    // mode this step knows and says so below (and the search type's step once more).
    if (mode == kAfModeLocalFullScan && mf_state(main) != 0) {
        AF_RunLocalFullScanStep(dev);
        return;
    }
    if (manual_mode(mode)) {
        af_MainFlow& f = main.flow;
        const int32_t before = mf_state(main);
        // A manual move reports its own result: none until it has reached its target.
        if (before == 1) {
            afc_clearDebugInfo(dev);
            f.search_success = 0;
            f.mf_target_sent = 0;
        }
        af_MF_Data* mf = dev.mf;
        const af_HwConfig& hw = main.results.hw_config;
        const af_MF_RunInput run = {mode,     f.lens_pos, cur_fv(main), f.af_area, main.zoom.crop,
                                    hw.th_h0, hw.th_h1,   hw.th_v,      f.lens_not_ready};
        af_MF_ScanResult r{};
        const bool drive = mf && runMF(mf, &run, &r);
        if (mf) f.mf_record.state = r.state;
        if (drive) {
            const bool sent = AF_SetFocusPos(dev, r.target);
            // The report state follows the move to the target itself.
            if (r.state == 5) f.mf_target_sent = sent ? 1 : 0;
        }
        // The report comes once the host has the lens ready at the last target: the move has
        // reached its target when that target was its own (one outside the focus range is
        // refused, and the lens rests where the approach left it).
        if (before == 5 && r.state == 0) f.search_success = f.mf_target_sent;
    } else if (auto_mode(mode)) {
        AF_RunStateMachine(dev, mode);
    } else if (scan_mode(mode)) {
        AF_RunFullScanStep(dev);
    } else if (mode == kAfModeCalibration) {
        clear_opt(dev);
        AFTempCali(dev, main.control.lens_temp);
    } else {
        AF_LOG("INVALID AF MODE %d !!!\n", mode);
    }
}

// The search type the host sees.
void set_search_type(const af_Device& dev, af_Main_Data& main) {
    const int32_t mode = main.mode.mode;
    const int32_t state = AF_GetCurState(dev);
    const bool mf_active = mf_state(main) != 0;
    if (manual_mode(mode)) {
        AF_SetSearchType(dev, mf_active ? 1 : 0);
    } else if (auto_mode(mode)) {
        // The hybrid steps of the frame come with the hybrid tracking.
        if (state == AF_STATE_IDLE || state == AF_STATE_MONITOR) AF_SetSearchType(dev, 0);
    } else if (scan_mode(mode)) {
        if (mf_active) {
            AF_SetSearchType(dev, 3);
            if (main.control.ae.lv_diff_large == 1) main.flow.keep_lv_diff = 1;
        } else {
            AF_SetSearchType(dev, 0);
        }
    } else if (mode == kAfModeCalibration) {
        // The calibration's own state: under way from its trigger to the end of its fine scan,
        // through which the AF state stands still at the coarse search's end.
        AF_SetSearchType(dev, main.control.cali_start != 0 ? 3 : 0);
    } else {
        // No search type of its own: mode 11 too (its scan step sets the type while it runs).
        AF_LOG("INVALID AF MODE %d !!!\n", mode);
    }
    AF_GetSearchType(dev);
}

// The frame's outputs.
void finish_outputs(const af_Device& dev, af_Main_Data& main, bool local_scan_ran) {
    af_MainFlow& f = main.flow;
    af_HandleOutput& out = main.results.output;
    const af_Scene_FrameWords& scene = f.scene_record.words;
    if (!local_scan_ran) {
        out.fd_status = scene.face_status;
        out.scene_change = scene.scene_change;
        out.scene_stable = scene.scene_stable;
    }
    set_search_type(dev, main);

    out.is_af_search = f.search_type;
    GetSync(dev);
    out.is_af_search = f.search_type;
    if (main.control.sync_wait == 1 && out.is_af_search == 3) out.is_af_search = 1;
    AF_UpdateCafEvOutputs(dev);
    if (out.roi_sel == 4) {
        out.pd_win = f.hybrid_full_roi;
        out.pd_win_type = f.hybrid_full_roi_type;
    }
    out.is_search_done = AF_IsSearchDone(dev);
    // The host reads where the last search found the sharpest image, not only where the lens goes.
    out.best_pos = main.search.best_pos;
    out.fv = cur_fv(main);
    const int32_t state = AF_GetCurState(dev);
    const bool zoom = zoom_enabled(main);
    if (zoom) {
        const int32_t moving = state != AF_STATE_IDLE && state != AF_STATE_MONITOR ? 1 : 0;
        out.zoom_update = moving;
        out.focus_update = moving;
    }
    if (AF_IsStateEnteredInFrame(dev, AF_STATE_HYBRID_TRACK, f.frame_number) ||
        AF_IsStateEnteredInFrame(dev, AF_STATE_SEARCH, f.frame_number)) {
        out.updating_lens = 1;
    }
    if (AF_IsStateEnteredInFrame(dev, AF_STATE_SEARCH_END, f.frame_number)) out.updating_lens = 0;

    main.control.trigger_request = 0;
    f.remembered_pos = out.focus_pos;
    af_lens_control(dev);
    const af_TuningSlots& s = main.slots;
    if (s.zoom_track_dac_info[0] != 0 || s.zoom_track_dac_info[1] != 0) {
        AF_LOG("ZOOM_Status:%d, %d, %d, %d\n", out.zoom_pos, out.focus_pos, out.zoom_update, out.focus_update);
    }

    const int32_t ltc_offset = f.ltc_record.temp_error;
    if (f.ltc_record.enabled) {
        const int64_t corrected = static_cast<int64_t>(out.focus_pos) - ltc_offset;
        out.thermal_pos = corrected < 0 ? 0 : af_SatI32(corrected);
        AF_LOG("ThermalLensPos(dev%d):(%d) correct %d, Origin %d\n", static_cast<int>(dev.id), out.thermal_pos,
               ltc_offset, out.focus_pos);
    }
    const int32_t posture = f.table_record.posture.post_comp;
    out.posture_dac = af_SatI32(static_cast<int64_t>(out.focus_pos) - posture);

    if (af_Stats_Data* stats = dev.stats) {
        const af_Stats_FrameEndIn end = {{{s.hw_cali_param[0], s.hw_cali_param[1], s.hw_cali_param[2]},
                                          s.hw_cali_trigger, s.hw_set_filter, s.hw_set_min_thr, s.hw_set_sgg},
                                         f.iso_hw, f.af_area};
        af_HwConfig& hw = main.results.hw_config;
        af_Stats_FrameEndOut done{};
        Stats_EndFrame(stats, &end, &hw, &done);
        const int32_t filter = done.filter;
        // The debug frame and the value list read their focus values with it.
        f.stats_record.filter = filter;
        hw.filter_type[0] = filter;
        hw.filter_type[1] = filter;
        hw.filter_type_328 = filter;
        hw.frame_number = f.stats_frame;
    }

    AF_UpdateLensMoveTime(dev, out.focus_pos, f.remembered_pos);
    // The camera-debug commands of a tuning tool run here, between two frames' decisions.
    cam_debug_run(&main.search.channel);
    out.hyperfocal_pos = main.tuning_words.hyperfocal_pos;
    if (dev.table) out.macro_pos = f.table_record.macro_pos;
    if (s.inf_scn_data_en != 0) collect_isd_data(dev);
    if (dev.fdaf) {
        const af_FDAF_FrameOut& face = f.fdaf_record;
        out.face_count = face.handle_count;
        out.face_rect = face.handle_rect;
        out.face_word = face.handle_word;
    }
    // The lens-at-target check between the far and the macro position: within the hybrid's target
    // limit (percent of the table span, here per mille) of a PD target stronger than the strong
    // threshold in use. Nothing reads its flag.
    if (const af_Hybrid_Data* hybrid = dev.hybrid) {
        int32_t at_target = 0;
        const int32_t macro = out.macro_pos;
        const af_hb_View* hb = main.tuning.hb;
        const int32_t threshold = hb ? af_SatI32(int64_t{af_ClampI32(hb->tar_limit_pct, 0, 100)} * 10) : 0;
        const int32_t min_conf = hybrid->thr_in_use ? hybrid->thr_in_use->strong_in_use : 0;
        Hybrid_CheckLensMove(hybrid, out.focus_pos, AF_GetCurState(dev), threshold, min_conf, &at_target,
                             out.hyperfocal_pos, macro);
    }
}

}  // namespace

int32_t handleAF(const af_Device& dev, const afc_HandleItems* items) {
    af_Main_Data* main_ptr = dev.main;
    if (!main_ptr || !items || !items->in) return 0;
    af_Main_Data& main = *main_ptr;
    const af_HandleInput& in = *items->in;
    af_MainFlow& f = main.flow;
    const int32_t cam = main.locks.init.camera_id;

    afc_readDebugProperties(dev);
    const af_TuningSlots& s = main.slots;
    if (s.set_state != 0) {
        AF_LOG("[handleAFinLock%d/%d]AF manual algo state %d \n", sync_phase_now(dev), cam, s.set_state);
        const int32_t mode = main.mode.mode;
        if (mode == kAfModeCafVideo || mode == kAfModeCafPicture) AF_state(dev, af_ClampI32(s.set_state, 0, 14));
    }
    AF_UpdateFrameInterval(dev);
    const int32_t lock = s.lock_en;
    f.lock_level = lock;
    if (lock == kLockStop) {
        // No sync input step this frame: the lens control and the log read the phase as it is.
        f.sync_record.words.sync_phase = sync_phase_now(dev);
        af_lens_control(dev);
        copy_out(main, *items);
        AF_LOG("[handleAFinLock%d/%d]AF Locked level%d,Frm=%d, ", sync_phase(main), cam, lock, f.frame_number);
        // The frame stops before its statistics record is taken: the value is the module's own.
        const af_Stats_Data* stats = dev.stats;
        log_pos_fv(main, stats ? Stats_GetCurValue(stats, 1, 0) : 0);
        clear_opt(dev);
        return 0;
    }
    take_inputs(dev, main, *items);
    if (lock == kLockNoScd) return end_locked(dev, main, *items, lock);
    AF_FillScdInput(dev, &in);
    if (lock == kLockNoFvScd) return end_locked(dev, main, *items, lock);
    AF_ApplyModeForcing(dev, in.full_scan_step);
    const bool local_scan_ran = main.mode.mode == kAfModeLocalFullScan && mf_state(main) != 0;
    run_mode(dev, main);
    finish_outputs(dev, main, local_scan_ran);

    log_frame_out(dev, main, in);
    handleAF_log(dev, &in);
    if (items->values && items->list_a) fill_value_list(main, items->list_a, items->values);
    copy_out(main, *items);
    afc_FrameContext ctx{};
    ctx.state = AF_GetCurState(dev);
    ctx.af_mode = main.mode.mode;
    ctx.lens_pos = f.lens_pos;
    ctx.iso = f.iso_hw;
    ctx.input = items->in;
    ctx.output = &main.results.output;
    ctx.list_a = items->list_a;
    ctx.list_b = items->list_b;
    afc_debugFrameEnd(dev, &ctx);
    if (lock == kLockNoMove) {
        clear_opt(dev);
        AF_SetFocusPos(dev, f.remembered_pos);
        AF_LOG("[handleAFinLock%d/%d]AF Locked level%d,No MovePos, Frm=%d, ", sync_phase(main), cam, lock,
               f.frame_number);
        log_pos_fv(main, cur_fv(main));
        copy_out(main, *items);
    }
    return 0;
}

void af_core_KeepSetupRecords(const af_Device& dev, const af_WinStatBuf* list_a, const af_WinStatBuf* list_b,
                              const af_AfoFrameRecord* record) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFrameControl& c = main->control;
    const af_WinStatBuf* lists[2] = {list_a, list_b};
    for (int32_t i = 0; i < 2; ++i) {
        c.setup_given[i] = lists[i] ? 1 : 0;
        if (lists[i]) c.setup_lists[i] = *lists[i];
    }
    c.setup_given[2] = record ? 1 : 0;
    if (record) c.setup_record = *record;
}

int32_t afc_handleV2(const af_Device& dev, const afc_HandleItems* items) {
    const af_Main_Data* main = dev.main;
    if (!main || !items) return 0;
    afc_HandleItems frame = *items;
    const af_MainFrameControl& c = main->control;
    frame.list_a = c.setup_given[0] ? &c.setup_lists[0] : nullptr;
    frame.list_b = c.setup_given[1] ? &c.setup_lists[1] : nullptr;
    frame.md_values = c.setup_given[2] ? &c.setup_record : nullptr;
    return handleAF(dev, &frame);
}
