// The video AF start and the table-bound helpers of the searches.
#include "af_numeric.h"
#include "af_device.h"
#include "af_video_afc.h"

#include "af_debug_info.h"
#include "af_debug_recorders.h"
#include "af_fdaf.h"
#include "af_frame_steps.h"
#include "af_log.h"
#include "af_ltc.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_state_steps.h"
#include "af_table.h"
#include "af_zoomeffect.h"

namespace {

// Statistics items of the Scnt by FV window kind.
constexpr int32_t kItemScntSecondAp = 43;  // kind 6
constexpr int32_t kItemScntSubWin = 40;    // kind 5, per sub-window
constexpr int32_t kItemScnt = 9;

// The published table, its count held to the table's capacity.
af_Table_Show show_table(const af_Device& dev) {
    af_Table_Show t{};
    if (dev.table && dev.main) t = dev.main->flow.table_record.show;
    if (t.count < 0) t.count = 0;
    if (t.count > kAfTableShowMax) t.count = kAfTableShowMax;
    return t;
}

// The step record of the debug information for the run that starts, from what the core knows.
void record_step(const af_Device& dev, const af_Main_Data& main, const af_Table_Show& t, const int32_t boundary[2],
                 int32_t zoom_effect) {
    afc_StepValues v{};
    v.table_boundary[0] = boundary[0];
    v.table_boundary[1] = boundary[1];
    if (dev.table) {
        v.inf_pos = main.flow.table_record.inf_pos;
        v.macro_pos = main.flow.table_record.macro_pos;
    }
    v.zoom_effect = zoom_effect;
    // The temperature compensation's error, and its two values while it is switched on.
    if (dev.ltc) {
        const int32_t error = main.flow.ltc_record.temp_error, on = main.flow.ltc_record.enabled;
        v.temperature = error;
        v.ltc_active = on != 0 ? 1 : 0;
        v.ltc[0] = error;
        v.ltc[1] = on;
    }
    v.face_active = main.flow.scene_record.debug.face_active;
    const af_Rect& crop = main.zoom.crop;
    v.zoom_crop[0] = crop.w;
    v.zoom_crop[1] = crop.h;
    v.zoom_crop[2] = crop.x;
    v.zoom_crop[3] = crop.y;
    v.iso = main.flow.iso;
    v.af_mode = main.mode.mode;
    v.af_area[0] = main.flow.af_area.x;
    v.af_area[1] = main.flow.af_area.y;
    v.af_area[2] = main.flow.af_area.w;
    v.af_area[3] = main.flow.af_area.h;
    v.table_positions = t.pos;
    v.table_count = t.count;
    afc_recordStep(dev, &v);
}

// The published table's ends held to the focus range (both 0 without a table), and the
// point-light search's bound on it, placed by `pl_divisor` (the point-light module's answer as the
// run started; 0 without the module).
void set_table_bounds(af_Main_Data& main, const af_Table_Show& t, int32_t pl_divisor) {
    af_MainFlow& f = main.flow;
    if (t.count < 1) {
        f.table_min = 0;
        f.table_max = 0;
        f.pl_boundary_pos = t.pos[0];
        return;
    }
    const int32_t lo = main.focus.range_min, hi = main.focus.range_max;
    f.table_min = af_ClampI32(t.pos[0], lo, hi < lo ? lo : hi);
    f.table_max = af_ClampI32(t.pos[t.count - 1], lo, hi < lo ? lo : hi);
    const int32_t k = t.count / (pl_divisor - 1 > 1 ? pl_divisor - 1 : 1);
    f.pl_boundary_pos = k < 1 ? t.pos[0] : t.pos[k - 1];
}

// Publishes the AF table of the run (with the lens temperature error when its compensation is
// on); the table changed, so the frame's record of it is taken again for the steps after.
void publish_table(const af_Device& dev, af_Main_Data& main) {
    af_Table_Data* table = dev.table;
    if (!table) return;
    const af_LTC_FrameOut ltc = dev.ltc ? main.flow.ltc_record : af_LTC_FrameOut{};
    AFShowItem_AFTable(table, ltc.temp_error, ltc.enabled, main.slots.show_info_mode);
    Table_GetFrameWords(table, &main.flow.table_record);
}

}  // namespace

int32_t AppVAFC(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return 0;
    af_MainFlow& f = main->flow;
    af_PointLight_Data* pl = dev.pointlight;
    const int32_t pl_divisor = pl ? PointLight_ResetForRun(pl) : 0;
    // The hybrid move's point-light scene counter and Scnt trackers start afresh with each run.
    f.pl_scene_qualified = 0;
    f.pl_scene_count = 1;
    f.pl_scnt_prev = 0;
    for (int32_t k = 0; k < 3; ++k) f.pl_scnt_max[k] = f.pl_scnt_min[k] = 0;

    af_Stats_Data* stats = dev.stats;
    const int32_t filter = AFAdb(dev);
    AF_LOG("Filter type: %d\n", filter);
    if (stats) {
        Stats_SetFilterAndUpdate(stats, filter, f.iso, &f.af_area, main->slots.hw_set_sgg, &main->results.hw_config,
                                 nullptr);
        f.stats_record.filter = filter;  // what the frame's later steps read their focus values with
    }
    f.bg_to_full = 0;
    f.hw_check_countdown = 2;
    AF_LOG("AFv4 prepare, isHybridAF %d\n", f.trigger_type);

    AF_ResetSearchRecords(dev);
    // Whether the zoom effect compensates this run's ROI: the step record and the search read it.
    const af_ZoomEffect_Data* ze = dev.zoom_effect;
    const int32_t zec = ze ? ZoomEffect_IsEnabled(ze, main->results.output.roi_sel) : 0;
    AF_LOG("[AppVAFC][Zoom]%d%d%d%d\n", f.zoom_words[0], f.zoom_words[1], f.zoom_words[2], f.zoom_words[3]);
    // The run's table is published before anything reads it: on the first run after
    // initialisation the frame's record holds no table yet.
    publish_table(dev, *main);
    const af_Table_Show t = show_table(dev);
    int32_t boundary[2] = {0, 0}, hb_boundary[2] = {0, 0};
    if (dev.table) {
        const af_Table_FrameWords& tw = f.table_record;
        boundary[0] = tw.boundary[0];
        boundary[1] = tw.boundary[1];
        hb_boundary[0] = tw.hb_boundary[0];
        hb_boundary[1] = tw.hb_boundary[1];
    }
    // The run's debug information starts with the library's versions and the run's step
    // record; its frame histories start empty.
    afc_recordVersion(dev);
    record_step(dev, *main, t, boundary, zec);
    afc_clearSearchFrames(dev);
    afc_clearMonitorFrames(dev);
    set_table_bounds(*main, t, pl_divisor);
    f.ae_settle_count = 2;
    f.zec_active = zec;

    AF_LOG("[Table Bound] L %d, R %d, hb L %d, hb R %d\n", boundary[0], boundary[1], hb_boundary[0], hb_boundary[1]);
    const int32_t lo = boundary[0] < boundary[1] ? boundary[0] : boundary[1];
    const int32_t hi = boundary[0] < boundary[1] ? boundary[1] : boundary[0];
    // Where the lens stood as the run started: the point-light walk's first direction and the
    // zoom effect's search window are taken against it.
    main->search.reference_pos = f.lens_pos;
    f.search_start = af_ClampI32(f.lens_pos, lo, hi);
    f.search_dir = AF_SearchDirection(dev, f.search_start, f.search_dir);
    f.table_start_index = AF_GetStartTableIndex(dev, f.table_start_index, t.count);
    f.fv_win_kind = 3;
    return f.table_start_index;
}

int32_t af_ChooseFilter(const af_FilterChoiceIn* in) {
    if (static_cast<uint32_t>(in->setting) <= 3) {
        AF_LOG("[AFAdb]hwthr_filter_type set %d \n", in->setting);
        return in->setting;
    }
    if ((in->face_option0 == 2 || in->face_option0 == 3) && in->roi_sel == 3) return 3;
    if (in->point_light_on && in->point_light_scnt_limit < in->scnt) return 0;
    if (in->scene_filter) return 2;
    return 1;
}

int32_t AFAdb(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    if (!main) return 0;
    af_FilterChoiceIn in{};
    in.setting = main->slots.hw_set_filter;
    in.roi_sel = main->results.output.roi_sel;
    if (dev.stats) {
        const int32_t kind = main->flow.fv_win_kind;
        const af_Stats_FrameOut& rec = main->flow.stats_record;
        const uint64_t scnt = kind == 6   ? af_Stats_ScntItem(rec, kItemScntSecondAp, 0)
                              : kind == 5 ? af_Stats_ScntItem(rec, kItemScntSubWin, main->flow.sub_win_index)
                                          : af_Stats_ScntItem(rec, kItemScnt, 0);
        in.scnt = static_cast<int32_t>(scnt);
    }
    if (dev.fdaf) in.face_option0 = main->flow.fdaf_record.face_option0;
    if (dev.pointlight) {
        in.point_light_on = 1;
        in.point_light_scnt_limit = main->flow.pointlight_record.scnt_limit;
    }
    in.scene_filter = main->flow.scene_record.filter_flag;
    return af_ChooseFilter(&in);
}

int32_t AF_SearchDirection(const af_Device& dev, int32_t start_position, int32_t previous_direction) {
    const af_Main_Data* main = dev.main;
    if (!main) return previous_direction;
    const int32_t first = dev.table ? main->flow.table_record.boundary[0] : 0;
    const int32_t last = dev.table ? main->flow.table_record.boundary[1] : 0;
    int32_t dir = previous_direction;
    if (previous_direction == 1 && start_position != first) dir = -1;
    else if (previous_direction == -1) dir = start_position == last ? -1 : 1;
    if (AF_HybridIsOn(dev)) {
        const int32_t target = main->flow.latest_target[0];
        dir = start_position < target ? 1 : -1;
        AF_LOG("[Prepare] direction by hybrid. %d -> %d, dir %d, conf %d\n", main->flow.lens_pos, target, dir,
               main->flow.latest_target[2]);
    }
    return dir;
}

int32_t AF_GetStartTableIndex(const af_Device& dev, int32_t previous_index, int32_t table_count) {
    af_Main_Data* main = dev.main;
    if (!main) return 0;
    const af_Table_Show t = show_table(dev);
    // The caller's count, held to the entries the table has.
    const int32_t n = table_count < 0 ? 0 : (table_count > t.count ? t.count : table_count);
    const int32_t s = main->flow.search_start;
    const int32_t d = main->flow.search_dir;
    int32_t index = previous_index;
    for (int32_t k = 0; k + 1 < n; ++k) {
        if (d == 1 && t.pos[k] <= s && s < t.pos[k + 1]) index = k;
        else if (d != 1 && t.pos[k] < s && s <= t.pos[k + 1]) index = k + 1;
        else if (s >= t.pos[n - 1]) index = n - 1;
    }
    if (n <= 1 && main->mode.mode != 4) return 0;
    if (main->mode.mode == 4) {
        main->flow.search_dir = -1;
        main->flow.search_start = n >= 2 ? t.pos[n - 2] : t.pos[0];
        return n >= 1 ? n - 1 : 0;
    }
    return index < 0 ? 0 : (index > n - 1 ? n - 1 : index);
}

int32_t AF_IsAtTableBound(const af_Device& dev, int32_t position) {
    const af_Main_Data* main = dev.main;
    if (!main) return 0;
    if (main->flow.search_dir == -1) return position <= main->flow.table_min ? 1 : 0;
    if (main->flow.search_dir == 1) return position >= main->flow.table_max ? 1 : 0;
    return 0;
}

void AF_ClearSearchRun(af_MainFlow& f) {
    f.table_start_index = 0;
    f.step_index = 0;
    f.search_success = 0;
    f.search_finished = 0;
    f.plf_pass = 0;
    f.plf.moves = 0;
    f.fine_search_status = 1;
}

void AF_ResetSearchRecords(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    AF_ClearSearchRun(f);
    f.fine_search_done = 0;
    af_Scene_RefIn renew{};
    renew.clear_mtrig = 1;
    AF_RenewSceneRefs(dev, renew);
    f.back_jump_index = 0;
    f.reverse_delay = f.speed_move[1] > 0 ? f.speed_move[1] : f.speed_move[0];
    afc_clearDebugInfo(dev);
    f.exif_written = 0;
}

void GetSync_OTPMid(const af_Device& dev, int32_t otp_middle) {
    af_SyncAF_Data* sync = dev.sync;
    if (!sync) return;
    int32_t mid = otp_middle;
    const int32_t manual = SyncAF_GetManualOtpMid(sync);
    if (manual >= 1) {
        AF_LOG("[GetSync(%d)]Manual OTP mid %d\n", static_cast<int32_t>(dev.id), manual);
        mid = manual;
    }
    SyncAF_SetOtpMid(sync, mid);
    AF_LOG("[GetSync(%d)] set OTPMid %d\n", static_cast<int32_t>(dev.id), mid);
}
