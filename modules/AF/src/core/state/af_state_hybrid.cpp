// The hybrid tracking state (10): each frame the core chooses the FV window and PD sub-window,
// checks whether the statistics hardware must be rebuilt, fills the tracking step's input, runs
// the step and acts on its decision.
#include "af_state_hybrid.h"
#include "af_device.h"

#include <string.h>

#include "af_debug_history.h"
#include "af_debug_info.h"
#include "af_debug_recorders.h"
#include "af_fdaf.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_lens_writes.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_plf.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_search_Adapter.h"
#include "af_search_Function.h"
#include "af_finesearch_windows.h"
#include "af_state_finesearch.h"
#include "af_state_history.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_table.h"
#include "af_video_afc.h"
#include "af_zoomeffect.h"

namespace {

constexpr int32_t kHwCheckFrames = 3;          // frames a reconfiguration may take to arrive
constexpr int32_t kConfigWrapLimit = 0x3FFFFFFE;  // a larger gap is a wrapped configuration number
constexpr int32_t kPdWinTypeGrid = 4;
constexpr int32_t kPdWinModeSecondAp = 512;
constexpr int32_t kFullRoiCornerType = 4;
constexpr int32_t kFvKindSubWin = 5, kFvKindSecondAp = 6;
// The first stability mask's default: every scene stable bit of 0..8 except bit 5, which no
// detector sets; with it a still scene never reads stable and a move ends only by its time-out.
constexpr uint32_t kSceneBitNoDetector = 1u << 5;
constexpr uint32_t kStbMask0Default = 511u & ~kSceneBitNoDetector, kStbMask1Default = 88;
constexpr uint32_t kStbMask2 = 0xB1F, kStbMask3 = 0x18;
constexpr uint32_t kDbgState = 173, kDbgAction = 174;
constexpr int32_t kPlResultDuringMove = 3;

// What the scene module reports of the face and object regions this frame, for the ROI selection
// in force: a face change counts in face AF (3), an object change in object tracking (2).
struct roi_changes {
    bool face, object;
    af_Rect object_win;
};
roi_changes roi_changed(const af_Device& dev, int32_t roi_sel) {
    roi_changes r{false, false, af_Rect{}};
    const af_Main_Data* main = dev.main;
    const af_Scene_FrameWords none{};
    const af_Scene_FrameWords& sw = main ? main->flow.scene_record.words : none;
    r.face = roi_sel == 3 && sw.face_roi_update != 0;
    r.object = roi_sel == 2 && sw.object_roi_update != 0;
    r.object_win = af_Rect{sw.object_win[0], sw.object_win[1], sw.object_win[2], sw.object_win[3]};
    return r;
}

bool full_roi_grid(const af_Main_Data& main) { return main.flow.pd_grid_rows > 1; }

void rebuild(const af_Device& dev, af_Main_Data& main, int32_t iso, int32_t region_copy[4]) {
    if (af_Stats_Data* stats = dev.stats)
        Stats_UpdateHwConfig(stats, iso, &main.flow.af_area, main.slots.hw_set_sgg, &main.results.hw_config,
                             region_copy);
    main.flow.hw_check_countdown = kHwCheckFrames;
}

// The full-ROI window held to the statistics image, centred where the image is narrower.
af_Rect clip_to_stat_image(const af_Rect& win, int32_t image_w, int32_t image_h, int32_t stat_w, int32_t stat_h) {
    af_Rect r = win;
    if (stat_w < win.w) {
        r.w = stat_w;
        r.x = af_SatI32((static_cast<int64_t>(image_w) - stat_w) / 2);
    }
    if (stat_h < win.h) {
        r.h = stat_h;
        r.y = af_SatI32((static_cast<int64_t>(image_h) - stat_h) / 2);
    }
    return r;
}

// The statistics window the step read its FV from, for the debug information.
void store_step_window(const af_Device& dev, af_Main_Data& main, int32_t kind) {
    af_MainFlow& f = main.flow;
    af_Rect r{};
    int32_t type = kind;
    if (kind == kFvKindSubWin) {
        if (dev.stats) r = f.stats_record.spot_window;
    } else if (main.control.md_flag != 0) {
        r = AF_DepthMapWindow(main);
    } else if (f.sub_win_index >= 0 && f.sub_win_index < main.search.fine.sub_count &&
               f.sub_win_index < kAfFsSubWindows) {
        // The centre grid's cell of the chosen index, as the last set-up laid the grid out.
        r = main.search.fine.sub_wins[f.sub_win_index];
        type = kPdKindCen;
    }
    f.hybrid_step_win = r;
    f.hybrid_step_win_type = type;
}

// The point-light feed of the step: the FV window's statistics by window kind (the second AP
// window, the PD sub-window, or the touch or centre window), the run's largest and smallest
// non-zero Scnt with the statistics word and lens position where they occurred, and the
// point-light confidence. Returns the confidence (0 without the modules).
int32_t pl_feed(const af_Device& dev, af_Main_Data& main, int32_t kind) {
    af_PointLight_Data* pl = dev.pointlight;
    const af_Stats_Data* stats = dev.stats;
    if (!pl || !stats) return 0;
    af_MainFlow& f = main.flow;
    const bool centre = main.results.output.roi_sel == 4;
    int32_t window = centre ? kStatsFramePlA : kStatsFrameSpot, index = 0;
    if (kind == kFvKindSecondAp) {
        window = kStatsFrameFullAll;
    } else if (kind == kFvKindSubWin) {
        window = kStatsFrameFull;
        index = f.sub_win_index;
    }
    // The window's record: its green sum, G count, saturated count and histogram (the module
    // also takes its blocks).
    const af_Stats_FrameWindow rec = AF_PlFrameWindow(dev, window, index);
    af_PointLight_TrackFrame t{};
    t.iso = f.iso;
    t.lv = main.control.lv;
    t.lens_pos = f.lens_pos;
    t.gsum = rec.gsum;
    t.gpixel = af_SatI32(static_cast<int64_t>(rec.gcnt));
    t.scnt = rec.scnt;
    t.sat_pct = af_SatI32(static_cast<int64_t>(f.stats_record.items.spot_sat_ratio & INT64_MAX));
    memcpy(t.hist, rec.hist, sizeof t.hist);
    t.scnt_ref = f.pl_scnt_prev;
    f.pl_scnt_prev = t.scnt;
    const int32_t word = f.stats_record.debug_word;
    if (t.scnt > f.pl_scnt_max[0]) {
        f.pl_scnt_max[0] = t.scnt, f.pl_scnt_max[1] = word, f.pl_scnt_max[2] = f.lens_pos;
    }
    if (t.scnt > 0 && (f.pl_scnt_min[0] == 0 || t.scnt < f.pl_scnt_min[0])) {
        f.pl_scnt_min[0] = t.scnt, f.pl_scnt_min[1] = word, f.pl_scnt_min[2] = f.lens_pos;
    }
    t.scnt_max = f.pl_scnt_max[0], t.scnt_max_pos = f.pl_scnt_max[2];
    t.scnt_min = f.pl_scnt_min[0], t.scnt_min_pos = f.pl_scnt_min[2];
    return PointLight_TrackConfidence(pl, &t);
}

// The point-light scene during the move ("Dafmov"): a confident point light on a steady camera
// for more than two frames in a row, in a dark enough scene that is not sky, takes the
// background to the full window and marks the point-light result; a scene that stopped
// qualifying clears it. The decision goes back to the module at the step's end.
af_PointLight_MoveScene pl_scene_check(const af_Device& dev, af_Main_Data& main, int32_t confidence) {
    if (!dev.pointlight) return af_PointLight_MoveScene{};
    af_MainFlow& f = main.flow;
    const af_PointLight_FrameWords& p = f.pointlight_record;
    const af_Scene_DebugWords& sd = f.scene_record.debug;
    const af_Scene_FrameWords& sw = f.scene_record.words;
    const int32_t gyro_thr = main.tuning.scene0 ? main.tuning.scene0->gyro_stb_thr : 0;
    if (confidence > p.scene_conf_th && sd.gyro_mag < gyro_thr) {
        if (f.pl_scene_qualified && f.pl_scene_count < INT32_MAX) ++f.pl_scene_count;
        f.pl_scene_qualified = 1;
    } else {
        f.pl_scene_count = f.pl_scene_count - 1 > 1 ? f.pl_scene_count - 1 : 1;
        f.pl_scene_qualified = 0;
    }
    AF_LOG("[PL Dafmov] scene->gyro %d,cData->param_scene0->GyroStbThr %d,plData->pl_scene_counter %d\n", sd.gyro_mag,
           gyro_thr, f.pl_scene_count);
    AF_LOG("[PL Dafmov] isPL? %d\n", f.pl_scene_qualified);
    const int32_t lv = main.control.lv;
    const int32_t sky_lv = main.tuning.coefs ? main.tuning.coefs->sky_scene_lv : 0;
    const int32_t is_sky = sky_lv >= 1 && sky_lv < lv && sw.sky != 0 ? 1 : 0;
    const int32_t scene_iso = main.mode.mode == kAfModeCafPicture ? p.scene_video_iso : p.scene_cap_iso;
    const int32_t* words = f.pl_scene_words;
    AF_LOG("isSky %d plData->pl_scene_iso %d cData->IsCenPlScene %d cData->IsApPlScene %d\n", is_sky, scene_iso,
           words[0], words[1]);
    int32_t result = -1;  // unchanged
    if (!is_sky && f.iso < scene_iso && f.pl_scene_count > 2 && words[2] == 1) {
        const int32_t roi = main.results.output.roi_sel;
        if ((words[0] == 1 && roi == 4) || (words[1] == 1 && roi == 1)) {
            AF_LOG("[PL Dafmov] enableBgToFull!!!\n");
            f.bg_to_full = 1;
            result = kPlResultDuringMove;
        }
    }
    if (f.pl_scene_count == 1) {
        AF_LOG("[PL Dafmov] Non-PL Scene!!!\n");
        result = 0;
    }
    return af_PointLight_MoveScene{scene_iso, result};
}

void fill_track_input(const af_Device& dev, af_Main_Data& main, af_HybridTrackInput& in, int32_t hw_pending,
                      const af_PointLight_MoveScene& pl_scene) {
    const af_MainFlow& f = main.flow;
    in = af_HybridTrackInput{};
    in.frame_number = f.frame_number;
    in.lens_pos = f.lens_pos;
    if (dev.table) {
        in.lens_comp = f.table_record.posture.post_comp;
        in.inf = f.table_record.hb_boundary[0];
        in.mac = f.table_record.hb_boundary[1];
    }
    in.taf_flag = f.taf_target;
    const af_coefs_View* coefs = main.tuning.coefs;
    if (coefs) {
        in.ap_target = coefs->sky_touch_mode;
        in.caf_far[1] = coefs->cen_all_sky_mode;
    }
    in.flat_sky = flatSky(dev);
    // The face's turn: the face module's median out-of-plane angle of the selected face.
    if (const af_FDAF_Data* fdaf = dev.fdaf) in.face_roll = fdaf->selected.rop;
    in.far_pos = main.tuning_words.hyperfocal_pos;
    in.roi_kind = main.results.output.roi_sel;
    in.ext_speed_switch = main.control.ae.ae_stable;
    in.speed_divisor = main.control.ae.target_diff;
    in.iso = f.iso;
    const af_Stats_Data* stats = dev.stats;
    if (stats) {
        in.stat_iso_first = f.stats_record.iso_range[0];
        in.stat_iso_last = f.stats_record.iso_range[1];
    }
    in.hw_not_ready = hw_pending;
    if (af_PointLight_Data* pl = dev.pointlight) {
        // The scene decision goes back after the sky test above, and the module answers its
        // PLFV check: its log lines come in this order.
        in.custom_thr_flag = PointLight_EndMoveStep(pl, &pl_scene);
        in.custom_thr[0] = f.pointlight_record.scnt_limit;
    }
    in.image_width = f.image_w;
    if (stats) {
        in.fv = f.stats_record.fv;
        in.sat_ratio = static_cast<int64_t>(f.stats_record.items.spot_sat_ratio & INT64_MAX);
    }
    in.one_shot_enable = main.control.one_shot_flag;
    in.fs_veto = main.control.no_need_fs;
    const af_Scene_FrameWords& sw = f.scene_record.words;
    in.caf_far[0] = sw.sky;
    in.flat = sw.hist_flat;
    const af_hb_View* hb = main.tuning.hb;
    const uint32_t m0 = hb && hb->fs_stb_mask[0] != 0 ? static_cast<uint32_t>(hb->fs_stb_mask[0]) : kStbMask0Default;
    const uint32_t m1 = hb && hb->fs_stb_mask[1] != 0 ? static_cast<uint32_t>(hb->fs_stb_mask[1]) : kStbMask1Default;
    in.stb[0] = static_cast<uint8_t>(AF_SceneBitsAllSet(dev, m0));
    in.stb[1] = static_cast<uint8_t>(AF_SceneBitsAllSet(dev, m1));
    in.stb[2] = static_cast<uint8_t>(AF_SceneBitsAllSet(dev, kStbMask2));
    in.stb[3] = static_cast<uint8_t>(AF_SceneBitsAllSet(dev, kStbMask3));
    in.stb[4] = sw.scene_stable != 0 ? 1 : 0;
    in.stb[5] = static_cast<uint8_t>(sw.masked_stable & 1);
    in.stb[7] = sw.scene_change != 0 ? 1 : 0;
    in.flash = f.flash;
    in.spot_forced = f.zoom_words[0] != 0 ? f.zoom_words[1] : 0;
    // The variance override's switch: the depth-map flag, unless the hybrid reports a window type.
    // The override itself and the point-light flag's word have no writer: both stay 0.
    in.var_override_on = f.pd_win_type == 0 ? main.control.md_flag : 0;
}

}  // namespace

void AF_ZoomEffectStepInfo(const af_Device& dev, int32_t fine, int32_t word) {
    af_Main_Data* main = dev.main;
    af_ZoomEffect_Data* ze = dev.zoom_effect;
    if (!main || !ze) return;
    const af_MainFlow& f = main->flow;
    // The PD search speed, from the low-light one as the ISO rises between the two ISO bounds.
    const af_search_View search = main->tuning.search ? *main->tuning.search : af_search_View{};
    int32_t speed = search.PDSearchSpeed;
    if (f.iso > search.ISOLowLightMin) {
        speed = f.iso < search.ISOLowLightMax ? af_Interpolate(f.iso, search.ISOLowLightMin, search.ISOLowLightMax,
                                                               search.PDSearchSpeed, search.PDSearchSpeedLowLight)
                                              : search.PDSearchSpeedLowLight;
    }
    int32_t inf = 0, macro = 0;
    if (dev.table) {
        inf = main->flow.table_record.inf_pos;
        macro = main->flow.table_record.macro_pos;
    }
    const int32_t span = af_SatI32(static_cast<int64_t>(macro) - inf < 0 ? static_cast<int64_t>(inf) - macro
                                                                    : static_cast<int64_t>(macro) - inf);
    af_ZoomEffect_FrameIn in{};
    in.window_kind = kAfZeStepWindow;
    in.roi_sel = main->results.output.roi_sel;
    AF_ZoomEffectInputs(dev, &in.where);
    af_ZoomEffect_StepIn& step = in.step;
    step.target = f.latest_target[0];
    step.step_mode = fine;
    step.zec_step = word;
    step.step_size = af_search_scaleStepSize(search.StepSizeMaxSearch, span, speed);
    step.step_cur = f.lens_pos;
    // The window where this step takes the lens: toward the target by the step, or by the
    // module's own step on the way to a fine search.
    af_ZoomEffect_FrameOut out{};
    ZoomEffect_RunStep(ze, &in, &out);
    AF_ZoomEffectSetWindow(dev, out.window, out.enabled);
}

int32_t AF_SceneBitsAllSet(const af_Device& dev, uint32_t mask) {
    const af_Main_Data* main = dev.main;
    if (!dev.scene || !main) return 0;
    return (main->flow.scene_record.status_bits & mask) == mask ? 1 : 0;
}

int32_t AF_CheckHwUpdate(const af_Device& dev, int32_t iso) {
    af_Main_Data* main_ptr = dev.main;
    af_Stats_Data* stats = dev.stats;
    if (!main_ptr || !stats) return 0;
    af_Main_Data& main = *main_ptr;
    af_MainFlow& f = main.flow;
    af_HandleOutput& out = main.results.output;
    const af_hb_View* hb = main.tuning.hb;
    // The configuration in use as the check starts; its ISO is the one the check moves from.
    af_Stats_HwState hs{};
    Stats_GetHwState(stats, iso, &hs);
    const int32_t previous_iso = hs.hw_iso;
    if (out.roi_sel == 4 && AF_HybridIsOn(dev) && full_roi_grid(main)) {
        const bool full = f.pd_win_mode == kPdWinModeSecondAp ||
                          (f.pd_win_type == kPdWinTypeGrid && hb && hb->corner_roi_type == kFullRoiCornerType);
        const af_Rect win = full ? f.hybrid_full_roi : f.af_area;
        const af_Rect area = clip_to_stat_image(win, f.image_w, f.image_h, f.stats_record.image_size[0],
                                                f.stats_record.image_size[1]);
        SetFocusAreas(dev, &area, f.af_area_type);
        if (f.full_roi_flag == 1) {
            AF_LOG("[HB][AFHW] rewrite ROI to %d / %d, %d / %d \n", f.af_area.x, f.af_area.w, f.af_area.y, f.af_area.h);
            out.is_sel_roi = 1;
            rebuild(dev, main, iso, nullptr);
            // The full-ROI window's rebuild made the configuration the checks below compare.
            Stats_GetHwState(stats, iso, &hs);
        }
    }
    const roi_changes roi = roi_changed(dev, out.roi_sel);
    const int32_t band_now = hs.iso_band;
    const int32_t band_hw = hs.hw_iso_band;
    bool rebuilt = true;
    const int32_t filter = AFAdb(dev);
    if (roi.face) {
        af_Rect win{};
        if (dev.fdaf) {
            const af_FDAF_StatWindows& fw = main.flow.fdaf_record.stat_windows;
            win = af_Rect{fw.stat_win[0], fw.stat_win[1], fw.stat_win[2], fw.stat_win[3]};
        }
        SetFocusAreas(dev, &win, f.af_area_type);
        out.is_sel_roi = 1;
        rebuild(dev, main, iso, nullptr);
        AF_LOG("[HB][AFHW] ROI change to FDSTAT(%d,%d,%d,%d)\n", win.x, win.y, win.w, win.h);
    } else if (roi.object) {
        SetFocusAreas(dev, &roi.object_win, f.af_area_type);
        out.is_sel_roi = 1;
        AF_LOG("[HB][AFHW] ROI change to OTSTAT ROI to (%d,%d,%d,%d) \n", roi.object_win.x, roi.object_win.y,
               roi.object_win.w, roi.object_win.h);
        rebuild(dev, main, iso, nullptr);
    } else if (band_hw >= 0 && band_hw != band_now) {
        AF_LOG("[HB][AFHW] ISO change %d(%d) -> %d(%d)\n", hs.hw_iso, band_hw, iso, band_now);
        rebuild(dev, main, iso, nullptr);
    } else if (filter != f.stats_record.filter) {
        AF_LOG("[HB][AFHW] Filter change %d -> %d \n", f.stats_record.filter, filter);
        Stats_SetFilterAndUpdate(stats, filter, iso, &f.af_area, main.slots.hw_set_sgg, &main.results.hw_config,
                                 nullptr);
        // The frame's later steps read their focus values with the filter now in force.
        f.stats_record.filter = filter;
        f.hw_check_countdown = kHwCheckFrames;
    } else if (f.hw_check_countdown < 1) {
        AF_LOG("[HB][AFHW] CheckHWUpdate from %d to %d  rv %d\n", previous_iso, iso, 0);
        return 0;
    } else {
        rebuilt = false;
    }
    // A rebuild in this check made a new configuration, whose number the module gives again.
    if (rebuilt) Stats_GetHwState(stats, iso, &hs);
    const int32_t set = hs.config_number;
    const int32_t cur = f.stats_record.config_number;
    int32_t rv = 0;
    if (set == 0) {
        af_log_print("[HB][AFHW] Configure number should not be zero\n");
        AF_LOG("[HB][AFHW] Configure number should not be zero\n");
        f.hw_check_countdown = 0;
    } else if (cur < set && static_cast<int64_t>(set) - cur <= kConfigWrapLimit) {
        AF_LOG("[HB][AFHW] config not ready. config num: cur %d set %d , cnt %d\n", cur, set, f.hw_check_countdown);
        --f.hw_check_countdown;
        rv = 1;
    } else {
        AF_LOG("[HB][AFHW] else case to reset m_i4CheckMovHWUpdate\n");
        f.hw_check_countdown = 0;
    }
    AF_LOG("[HB][AFHW] CheckHWUpdate from %d to %d  rv %d\n", previous_iso, iso, rv);
    return rv;
}

void AF_RunHybridTrack(const af_Device& dev) {
    af_Main_Data* main_ptr = dev.main;
    af_Hybrid_Data* hybrid = dev.hybrid;
    if (!main_ptr || !hybrid) return;
    af_Main_Data& main = *main_ptr;
    af_MainFlow& f = main.flow;
    const int32_t filter = AFAdb(dev);
    // The point-light scene words: tuning slot 26, a negative value taking the tuning default.
    if (dev.pointlight) {
        const int32_t* defaults = f.pointlight_record.scene_check;
        for (int32_t k = 0; k < 3; ++k)
            f.pl_scene_words[k] = main.slots.pl_scene_check[k] < 0 ? defaults[k] : main.slots.pl_scene_check[k];
    }

    // The statistics hardware check.
    const int32_t filter_in_use = f.stats_record.filter;
    const bool filter_change = filter != filter_in_use && (filter == 0 || filter_in_use == 0);
    int32_t hw_pending = 0;
    const roi_changes roi = roi_changed(dev, main.results.output.roi_sel);
    if (roi.face || roi.object || filter_change || (f.full_roi_flag == 1 && full_roi_grid(main)) ||
        f.hw_check_countdown >= 1)
        hw_pending = AF_CheckHwUpdate(dev, f.iso);

    const int32_t kind = AF_SelectFvWindowKind(dev);
    f.fv_win_kind = kind;
    f.sub_win_index = AF_SelectSubWindow(dev, f.pd_win_type, f.sub_win_index);
    const af_PointLight_MoveScene pl_scene = pl_scene_check(dev, main, pl_feed(dev, main, kind));

    fill_track_input(dev, main, hybrid->track_in, hw_pending, pl_scene);
    Hybrid_RunTracking(hybrid);
    const af_HybridTrackOutput& r = hybrid->track_out;
    main.control.hunting_timeout = r.abort;
    main.debug.state_words.hunting_timeout = r.abort;
    main.control.retrigger_caf = r.result == kTrackResultContrast ? 1 : 0;
    const bool sent = AF_SetFocusPos(dev, r.next_pos);
    AF_ZoomEffectStepInfo(dev, r.result == kTrackResultFineSearch ? 1 : 0, r.conv_thr);
    af_DebugStep step{};
    step.stat = static_cast<int16_t>(af_ClampI32(af_SatI32(hybrid->track_in.fv >> 16), INT16_MIN, INT16_MAX));
    step.target = static_cast<int16_t>(af_ClampI32(f.latest_target[0], INT16_MIN, INT16_MAX));
    step.search_flag = static_cast<int8_t>(r.result);
    step.confidence = static_cast<int8_t>(af_ClampI32(f.latest_target[2], INT8_MIN, INT8_MAX));
    afc_recordHybridStep(dev, r.frame_counter, &step);
    store_step_window(dev, main, kind);

    af_Scene_RefIn focusing{};
    focusing.focusing = 1;
    switch (r.result) {
        case kTrackResultContrast: {
            const int32_t threshold = r.conf_threshold;
            AF_state(dev, AF_STATE_INIT);
            f.trigger_target[2] = threshold - 1;
            AF_SetSearchType(dev, 4);
            f.keep_lv_diff = 0;
            f.trigger_type = 2;
            AF_RenewSceneRefs(dev, focusing);
            break;
        }
        case kTrackResultFineSearch:
            PDAF_pl_FS_HBTrackM2(dev, f.lens_pos);
            AF_state(dev, AF_STATE_HYBRID_FINE_SEARCH);
            f.fine_search_status = 0;
            f.fine_search_done = 0;
            AF_RenewSceneRefs(dev, focusing);
            AF_SetSearchType(dev, 2);
            if (main.control.ae.lv_diff_large == 1) f.keep_lv_diff = 1;
            break;
        case kTrackResultStop: {
            // The run's result is where the lens comes to rest: the stop's own position when it went
            // to the lens, else the last correction still on its way (refused, the stop's position
            // would leave the lens at the correction while the result named another code).
            main.search.best_pos = sent ? r.next_pos : main.results.output.focus_pos;
            AF_state(dev, AF_STATE_SEARCH_END);
            f.search_success = 1;
            f.search_finished = 1;
            AF_RenewSceneRefs(dev, focusing);
            AFSearch_ResetRunning(&main.search.adapter, &main.search.handle);
            break;
        }
        default: return;
    }
    afc_addDebugInfo(dev, kDbgState, static_cast<uint32_t>(AF_GetCurState(dev)), 0);
    afc_addDebugInfo(dev, kDbgAction, static_cast<uint32_t>(r.result), 0);
}
