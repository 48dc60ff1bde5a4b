// The statistics set-up of a frame and the face map of the AI scene.
#include "af_setup_afo.h"
#include "af_device.h"
#include "af_finesearch_windows.h"

#include <string.h>

#include "af_aiseg.h"
#include "af_core.h"
#include "af_frame_steps.h"
#include "af_fdaf.h"
#include "af_hybrid.h"
#include "af_init.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_pointlight.h"
#include "af_state_finesearch.h"
#include "af_state_history.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"

namespace {

constexpr int32_t kImageMax = 999999;
// The CAF window shares of the hybrid tuning when it gives none, percent.
constexpr int32_t kHybridCafPct[2] = {37, 38};
constexpr int32_t kFullRoiCornerType = 4;  // the hybrid corner type that selects the full-ROI window
// The hybrid source's window mode whose windows feed the depth map.
constexpr int32_t kMdWindowMode = 256;
constexpr int32_t kFaceMapRequest = 12;
constexpr int32_t kFaceMapInvalidMax = 6;
constexpr int32_t kFaceMapInvalidLimit = 4;
constexpr int32_t kSubWinExtMax = 200;  // percent: the hybrid tuning's bound on the PD cells' growth

int32_t even(int64_t v) { return af_SatI32(v - v % 2); }

int32_t share(int32_t size, int32_t pct, int32_t divisor) {
    return divisor == 0 ? 0 : even(static_cast<int64_t>(size) * pct / divisor);
}

int32_t centred(int32_t size, int32_t part) {
    const int64_t d = static_cast<int64_t>(size) - part;
    return af_SatI32(d >= 0 ? d / 2 : d);
}

int32_t scale_of(int32_t size, int32_t cells) {
    const int32_t q = FDAF_RoundDivide(size, cells < 1 ? 1 : cells);
    return q < 1 ? 1 : q;
}

// The set-up word is the hybrid's requested source mode (bit 1 phase detection, bit 2 laser,
// bit 3 stack mode) and the statistics mode (0 normal, 1 spot with the centre sub-window, 3 face,
// others non-normal) in one. A word that asks for phase detection without the spot mode (2, 6, 10,
// 14) is a PD host's request, not a statistics mode: read as one it would select the non-normal
// windows (a 2 x 2 multi grid, one scene window, full windows of the whole grid), and the PD fine
// searches would read a quarter of the frame. Its statistics take the normal windows, the source
// bits cleared; every other word is the statistics mode as it stands.
constexpr int32_t kSetupPdBit = 2;
constexpr int32_t kSetupSpotBit = 1;
constexpr int32_t kSetupSourceBits = 2 | 4 | 8;
int32_t stats_mode_of(int32_t word) {
    return (word & kSetupPdBit) != 0 && (word & kSetupSpotBit) == 0 ? word & ~kSetupSourceBits : word;
}

int32_t scene1_word_196(const af_Main_Data& main) { return main.tuning.scene1 ? main.tuning.scene1->anti_chk_num : 0; }

// The frame's face windows and the depth map's input wait while a search restarted in this
// frame without a history entry of the previous one: their windows would not match the lens.
bool windows_due(const af_Device& dev, const af_Main_Data& main) {
    const int32_t state = AF_GetCurState(dev);
    if (state != AF_STATE_SEARCH && state != AF_STATE_HYBRID_FINE_SEARCH) return true;
    const int32_t prev = main.flow.frame_number < 2 ? kAfLastFrameNumber : main.flow.frame_number - 1;
    const af_MainStateHistory& h = main.history;
    for (int32_t k = 0; k < kAfStateHistoryCount - 1; ++k) {
        const int32_t i = ((h.index - k) % kAfStateHistoryCount + kAfStateHistoryCount) % kAfStateHistoryCount;
        if (h.entries[i].frame == prev) return true;
    }
    return false;
}

void copy_window(const af_SetupWindow& w, int32_t out[5]) {
    out[0] = w.x;
    out[1] = w.y;
    out[2] = w.width;
    out[3] = w.height;
    out[4] = w.type;
}

void store_md_input(const af_Device& dev, af_Main_Data& main, const afc_SetupFields& in,
                    const af_AfoFrameRecord* md_values, bool hybrid, const af_Hybrid_SetupWords& hw) {
    // The face window goes to the face module; the depth map takes the phase-detection window.
    af_md_Input& md = main.control.md_input;
    copy_window(in.pd_window, md.stat_window);
    md.grid[0] = in.md_word_a;
    md.grid[1] = in.md_word_b;
    // The depth-map result record (item 5, a host buffer of no defined size) is not kept: no host
    // buffer is read after the call that gave it.
    md.stat_list = nullptr;
    md.roi_map_source = md_values ? md_values->map : nullptr;
    md.roi_kind = main.results.output.roi_sel;
    md.md_on = hybrid && hw.window_mode == kMdWindowMode ? 1 : 0;
    if (md.stat_window[2] == 0 || md.stat_window[3] == 0) {
        // The spot of the last set-up, in image pixels.
        const af_Rect pd = dev.stats ? main.flow.stats_record.spot_window : af_Rect{};
        md.stat_window[0] = pd.x;
        md.stat_window[1] = pd.y;
        md.stat_window[2] = pd.w;
        md.stat_window[3] = pd.h;
    }
    main.control.md_flag = 0;
    if (!hybrid || hw.md_source_active == 0) return;
    // The ROI's depth-map record is picked from this set-up's list and slots, not the last frame's.
    af_MainFrameControl& c = main.control;
    md.pd_list = c.setup_given[0] ? &c.setup_lists[0] : nullptr;
    md.r_words = md.pd_list ? md.pd_list->r_words : nullptr;
    AF_FillMdSlots(&md, md_values);
    md_processMap(&c.md_context, &md, &c.md_output);
    c.md_flag = c.md_output.isMdForSpot != 0 || c.md_output.isMdForMul != 0 ? 1 : 0;
}

}  // namespace

void afc_centreWindows(int32_t w, int32_t h, int32_t roi_sel, const int32_t caf[2], const int32_t search[2],
                       const int32_t used[2], const int32_t hw_size[2], int32_t out[2][4]) {
    int32_t size[2][2];
    if (roi_sel == 4) {
        size[0][0] = share(w, search[0], caf[0]);
        size[0][1] = share(h, search[1], caf[1]);
        size[1][0] = share(w, used[0], caf[0]);
        size[1][1] = share(h, used[1], caf[1]);
    } else {
        size[0][0] = size[1][0] = hw_size[0];
        size[0][1] = size[1][1] = hw_size[1];
    }
    for (int32_t i = 0; i < 2; ++i) {
        out[i][0] = centred(w, size[i][0]);
        out[i][1] = centred(h, size[i][1]);
        out[i][2] = size[i][0];
        out[i][3] = size[i][1];
    }
}

int32_t AF_FillFaceInput(const af_Device& dev, const af_FdInputBlock* fd_block, int32_t image_w, int32_t image_h) {
    af_Main_Data* main = dev.main;
    af_FDAF_Data* fdaf = dev.fdaf;
    if (!main || !fdaf) {
        AF_LOG("FD algo is null pointer");
        return 7;
    }
    af_FDAF_Input in{};
    in.scene_retrigger = main->flow.scene_change;
    in.iso = af_ClampI32(main->flow.iso, 1, kImageMax);
    in.image_w = in.image_w2 = af_ClampI32(image_w, 1, kImageMax);
    in.image_h = in.image_h2 = af_ClampI32(image_h, 1, kImageMax);
    in.hyperfocal = main->tuning_words.hyperfocal_pos;
    if (const af_Table_Data* table = dev.table) {
        af_Table_FrameWords t{};
        Table_GetFrameWords(table, &t);
        in.inf_pos = t.inf_pos;
        in.macro_pos = t.macro_pos;
    }
    af_FdInputBlock fd{};
    if (fd_block) fd = *fd_block;
    memcpy(in.fd_block, &fd, sizeof in.fd_block);
    af_FDAF_InputCheck checked{};
    FDAF_TakeInput(fdaf, &in, &checked);
    AF_LOG_CAT("[CAT][AF]dFD_valid:%d dFD_count:%d dFD_x:%d dFD_y:%d dFD_w:%d dFD_h:%d FDcv:%d FDrip:%d FDrop:%d FDType:%d "
               "le_x0:%d le_y0:%d le_x1:%d le_y1:%d re_x0:%d re_y0:%d re_x1:%d re_y1:%d m_x0:%d m_y0:%d m_x1:%d "
               "m_y1:%d\n",
               fd.valid, fd.count, fd.rect[0], fd.rect[1], fd.rect[2], fd.rect[3], fd.cv, fd.rip, fd.rop, fd.type,
               fd.landmarks[0], fd.landmarks[1], fd.landmarks[2], fd.landmarks[3], fd.landmarks[4], fd.landmarks[5],
               fd.landmarks[6], fd.landmarks[7], fd.landmarks[8], fd.landmarks[9], fd.landmarks[10], fd.landmarks[11]);
    const af_FDAF_StatWindows& sw = checked.stat_windows;
    AF_LOG_CAT("[CAT][AF]hw_valid:%d hw_x:%d hw_y:%d hw_w:%d hw_h:%d fd_valid:%d fd_x:%d fd_y:%d fd_w:%d fd_h:%d "
               "fdext_valid:%d fdext_x:%d fdext_y:%d fdext_w:%d fdext_h:%d lm_valid:%d lm_x:%d lm_y:%d lm_w:%d lm_h:%d "
               "lmext_valid:%d lmext_x:%d lmext_y:%d lmext_w:%d lmext_h:%d tg_w:%d tg_h:%d\n",
               sw.slot_valid[0], sw.stat_win[0], sw.stat_win[1], sw.stat_win[2], sw.stat_win[3], sw.slot_valid[1],
               sw.win[0][0], sw.win[0][1], sw.win[0][2], sw.win[0][3], sw.slot_valid[2], sw.win[1][0], sw.win[1][1],
               sw.win[1][2], sw.win[1][3], sw.slot_valid[3], sw.win[2][0], sw.win[2][1], sw.win[2][2], sw.win[2][3],
               sw.slot_valid[4], sw.win[3][0], sw.win[3][1], sw.win[3][2], sw.win[3][3], in.image_w, in.image_h);
    const int32_t (&pd)[4][5] = checked.output_windows;
    AF_LOG_CAT("[CAT][AF]pd3_valid:%d pd3_x:%d pd3_y:%d pd3_w:%d pd3_h:%d pd5_valid:%d pd5_x:%d pd5_y:%d pd5_w:%d "
               "pd5_h:%d pd6_valid:%d pd6_x:%d pd6_y:%d pd6_w:%d pd6_h:%d pd8_valid:%d pd8_x:%d pd8_y:%d pd8_w:%d "
               "pd8_h:%d\n",
               pd[0][0], pd[0][1], pd[0][2], pd[0][3], pd[0][4], pd[1][0], pd[1][1], pd[1][2], pd[1][3], pd[1][4],
               pd[2][0], pd[2][1], pd[2][2], pd[2][3], pd[2][4], pd[3][0], pd[3][1], pd[3][2], pd[3][3], pd[3][4]);
    return 0;
}

int32_t afc_setupAFOCore(const af_Device& dev, const afc_SetupFields* in, const af_AfoFrameRecord* md_values) {
    af_Main_Data* main_ptr = dev.main;
    if (!main_ptr || !in) return 0;
    af_Main_Data& main = *main_ptr;
    af_MainFlow& f = main.flow;
    f.frame_number = f.frame_number >= kAfLastFrameNumber || f.frame_number < 1 ? 1 : f.frame_number + 1;
    if (af_SyncAF_Data* sync = dev.sync) SyncAF_SetFrameNumber(sync, f.frame_number);
    f.stat_image[0] = in->image_w;
    f.stat_image[1] = in->image_h;
    const int32_t roi_sel = main.results.output.roi_sel;

    const bool hybrid = AF_HybridIsOn(dev);
    af_Hybrid_SetupWords hw{};
    if (hybrid) {
        const af_Hybrid_SetupIn hin = {in->flags, main.locks.init.hybrid_mode, f.frame_number};
        Hybrid_RunSetup(dev.hybrid, &hin, &hw);
        f.hybrid_grid[0] = hw.grid[0];
        f.hybrid_grid[1] = hw.grid[1];
        // The phase-detection grid's rows, and the full ROI's share of the image: the hybrid
        // window record's full-ROI percentages when its corner type selects the full-ROI window.
        f.pd_grid_rows = hw.grid[1];
        const af_hb_View* hbv = main.tuning.hb;
        const bool full = hbv && hbv->corner_roi_type % 100 == kFullRoiCornerType;
        f.full_roi_pct[0] = full ? af_ClampI32(hbv->corner_roi_w_pct, 0, 100) : 0;
        f.full_roi_pct[1] = full ? af_ClampI32(hbv->corner_roi_h_pct, 0, 100) : 0;
        if (roi_sel == 4) UpdateCenFvSubWin(dev, &f.af_area);
        const int32_t* pct = main.tuning.hb ? main.tuning.hb->caf_win_pct : kHybridCafPct;
        f.caf_roi_pct[0] = pct[0] != 0 ? pct[0] : kHybridCafPct[0];
        f.caf_roi_pct[1] = pct[1] != 0 ? pct[1] : kHybridCafPct[1];
    } else {
        f.caf_roi_pct[0] = main.tuning_words.spot_roi_w;
        f.caf_roi_pct[1] = main.tuning_words.spot_roi_h;
    }

    af_FDAF_Data* fdaf = dev.fdaf;
    AF_FillFaceInput(dev, in->fd_block, in->image_w, in->image_h);
    // The face's windows and the depth map's input wait alike; the face step answers the record
    // the later steps of the frame read.
    const bool due = windows_due(dev, main);
    if (fdaf) {
        const af_FDAF_FrameIn face_in = {due ? 1 : 0};
        FDAF_RunFrame(fdaf, &face_in, &f.fdaf_record);
    }
    if (due) store_md_input(dev, main, *in, md_values, hybrid, hw);

    uint32_t win_w = 0, win_h = 0;
    int32_t off_x = 0, off_y = 0;
    const int32_t rotation = in->fd_block ? in->fd_block->rip : 0;
    afc_calcStatWindow(dev, static_cast<uint32_t>(in->image_w < 0 ? 0 : in->image_w),
                       static_cast<uint32_t>(in->image_h < 0 ? 0 : in->image_h), &win_w, &win_h, &off_x, &off_y,
                       rotation, roi_sel);
    af_Stats_SetupInput s{};
    af_FDAF_StatWindows fw{};
    if (fdaf) fw = f.fdaf_record.stat_windows;
    s.face_valid = fw.valid;
    s.face_count = fw.count;
    memcpy(s.face_win, fw.win, sizeof s.face_win);
    memcpy(s.face_stat_win, fw.stat_win, sizeof s.face_stat_win);
    s.stats_mode = stats_mode_of(in->flags);
    s.roi_sel = roi_sel;
    s.face_flag = roi_sel == 3 ? 1 : 0;
    s.grid[0] = f.hybrid_grid[0];
    s.grid[1] = f.hybrid_grid[1];
    // The multi windows are the FV cells of the hybrid's PD grid: they grow as its PD cells do, by
    // the sub-window extension of the hybrid tuning; a single cell does not grow.
    const af_hb_View* hbv = main.tuning.hb;
    if (hybrid && hbv && static_cast<int64_t>(f.hybrid_grid[0]) * f.hybrid_grid[1] > 1) {
        s.multi_pct[0] = af_ClampI32(hbv->sub_win_ext_x_pct, 0, kSubWinExtMax);
        s.multi_pct[1] = af_ClampI32(hbv->sub_win_ext_y_pct, 0, kSubWinExtMax);
    }
    s.roi_ext = main.zoom.roi_check;
    s.sub_win_index = f.sub_win_index;
    s.grid_flag = hybrid ? 1 : 0;
    s.af_area = f.af_area;
    s.af_area_type = f.af_area_type;
    s.hw_roi[0] = off_x;
    s.hw_roi[1] = off_y;
    s.hw_roi[2] = af_SatI32(win_w);
    s.hw_roi[3] = af_SatI32(win_h);
    const int32_t hw_size[2] = {s.hw_roi[2], s.hw_roi[3]};
    afc_centreWindows(in->image_w, in->image_h, roi_sel, f.caf_roi_pct, f.search_roi_pct, f.search_roi_used, hw_size,
                      s.cen_win);
    if (hybrid) {
        s.ap2_size[0] = af_SatI32(static_cast<int64_t>(hw.ap2_size[0]) * 70 / 100);
        s.ap2_size[1] = af_SatI32(static_cast<int64_t>(hw.ap2_size[1]) * 70 / 100);
        s.ap2_flag = hw.ap2_flag;
    }
    s.ozoom_flag = main.tuning.opticalzoom && main.tuning.opticalzoom->enable != 0 ? 1 : 0;
    s.scene1_flag = scene1_word_196(main) > 0 ? 1 : 0;
    memcpy(s.md_window, main.control.md_input.stat_window, sizeof s.md_window);
    // The depth map's ROI cells, when this set-up's depth map took the foreground of the spot or
    // of the centre grid.
    if (main.control.md_flag != 0) {
        const af_md_Output& mo = main.control.md_output;
        s.md_enable[0] = mo.isMdForSpot != 0 ? 1 : 0;
        s.md_enable[1] = mo.isMdForMul != 0 ? 1 : 0;
        memcpy(s.md_mask, mo.roi_map.mask, sizeof s.md_mask);
        s.md_grid[0] = mo.roi_map.columns;
        s.md_grid[1] = mo.roi_map.rows;
    }

    int32_t result = 0;
    af_AfoConfig config{};
    if (in->config) config = *in->config;
    if (af_Stats_Data* stats = dev.stats) {
        af_Stats_SetupOut so = {0, {f.pl_stat_words[0], f.pl_stat_words[1]}, f.stats_record.spot_window};
        Stats_RunSetup(stats, &config, &s, &so);
        result = so.result;
        f.pl_stat_words[0] = so.pl_words[0];
        f.pl_stat_words[1] = so.pl_words[1];
        // The window the depth map's input falls back on until the next set-up.
        f.stats_record.spot_window = so.spot_window;
        if (af_PointLight_Data* pl = dev.pointlight) PointLight_SetStatWords(pl, f.pl_stat_words);
    }
    return result;
}

namespace {

// The frame the host gives the focus area, the faces and the windows in: the sensor output (TG)
// size of the last frame input, or before any frame the frame of the init record's zoom crop.
// Not the set-up record's first words: those are the statistics grid's block counts.
void setup_frame(const af_Device& dev, afc_SetupFields* in) {
    const af_Main_Data* main = dev.main;
    if (!main) return;
    const af_MainFlow& f = main->flow;
    if (f.image_w > 0 && f.image_h > 0) {
        in->image_w = f.image_w;
        in->image_h = f.image_h;
    } else if (main->zoom.crop.w > 0 && main->zoom.crop.h > 0) {
        in->image_w = main->zoom.crop.w;
        in->image_h = main->zoom.crop.h;
    }
}

}  // namespace

int32_t afc_setupAFOV2(const af_Device& dev, const af_AfoSetupInfo* info) {
    if (!info) return 0;
    afc_SetupFields in{};
    in.flags = info->setup_mode;
    in.fd_block = &info->fd_block;
    setup_frame(dev, &in);
    in.pd_window = info->pd_window;
    in.fd_window = info->fd_window;
    in.md_word_a = info->md_word_a;
    in.md_word_b = info->md_word_b;
    in.config = &info->config;
    const af_Main_Data* main = dev.main;
    const af_AfoFrameRecord* kept = main && main->control.setup_given[2] ? &main->control.setup_record : nullptr;
    return afc_setupAFOCore(dev, &in, kept);
}

int32_t afc_setupAFO(const af_Device& dev, const af_V1FrameInput* record) {
    if (!record) return 0;
    afc_SetupFields in{};
    in.flags = record->setup_flags;
    in.fd_block = &record->fd_block;
    setup_frame(dev, &in);
    in.pd_window = record->pd_window;
    in.fd_window = record->fd_window;
    in.md_word_a = record->md_word_a;
    in.md_word_b = record->md_word_b;
    // The record's depth-map address is a host pointer of no stated size: it is never followed.
    in.config = &record->config;
    return afc_setupAFOCore(dev, &in, nullptr);
}

void AF_StorePdSubWindows(const af_Device& dev, const af_PdWindow* windows, int32_t count) {
    af_Main_Data* main = dev.main;
    if (!main || !windows) return;
    af_MainFlow& f = main->flow;
    const int32_t n = af_ClampI32(count, 0, AF_PD_WINDOW_MAX);
    f.pd_sub_count = 0;
    // The phase-detection sub-windows of the answer (kind 5, the corner windows), in answer order.
    for (int32_t i = 0; i < n; ++i) {
        if (windows[i].type != kPdKindCorner) continue;
        f.pd_sub_windows[f.pd_sub_count++] = windows[i];
        AF_LOGV("(%d,%d,%d,", windows[i].type, windows[i].x, windows[i].y);
        AF_LOGV("%d,%d,%d) ", windows[i].width, windows[i].height, windows[i].word);
    }
    AF_LOGV("\n");
}

int32_t AF_CheckAiSceneFaceMap(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    af_FDAF_Data* fdaf = dev.fdaf;
    if (!main || !dev.aiseg || !fdaf) return 0;
    af_FDAF_FrameOut& face = main->flow.fdaf_record;
    const af_AISEG_FrameOut& ai = main->flow.aiseg_record;
    const int32_t updated = ai.updated, valid = ai.valid;
    const af_FDAF_MapQuery q = face.map_query;
    af_FDAF_FaceMap map = face.face_map;
    int32_t ex = 0, ey = 0;
    bool found = false;
    if (updated && valid && q.faces) {
        const af_AISEG_RoiQuery query = {kFaceMapRequest, q.prob_thr, q.window, 0};
        // The answer goes straight into the face module's store, which holds any answer.
        static_assert(sizeof(af_FDAF_Data::face_map_cells) >= kAisegRoiMapBytes, "face map store");
        found = AISEG_QueryRoiMap(ai.frame, &query, &ex, &ey, face.map_cells) == 0;
    }
    if (found) {
        map.window = q.window;
        map.map_w = ex;
        map.map_h = ey;
        map.valid = 1;
        map.invalid_count = 0;
        map.w_scale = scale_of(q.window.w, ex);
        map.h_scale = scale_of(q.window.h, ey);
    } else {
        if (map.invalid_count > kFaceMapInvalidLimit) map.valid = 0;
        map.invalid_count = af_ClampI32(map.invalid_count + 1, 0, kFaceMapInvalidMax);
    }
    FDAF_SetFaceMap(fdaf, &map);
    face.face_map = map;
    AF_LOG("[FDAF][AIScene]aiUpdate:%d aiValid:%d faceMapValid:%d inValidCount:%d(%d) area:(%d,%d,%d,%d) probThr:%d "
           "validEx:%d validEy:%d wScale:%d hScale:%d\n",
           updated, valid, map.valid, map.invalid_count, kFaceMapInvalidMax, map.window.x, map.window.y, map.window.w,
           map.window.h, q.prob_thr, ex, ey, map.w_scale, map.h_scale);
    return 0;
}
