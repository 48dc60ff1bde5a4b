// The hybrid fine search (state 11): its start from the tracking state, the per-frame handler, the
// focus-value sample of its window and the step.
#include "af_state_finesearch.h"
#include "af_device.h"
#include "af_finesearch_windows.h"

#include "af_debug_info.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_lens_writes.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_pointlight.h"
#include "af_search_Adapter.h"
#include "af_state_history.h"
#include "af_state_search.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_table.h"
#include "af_zoomeffect.h"

namespace {

// Runs the contrast confirmation that follows a hybrid move, one lens step per frame. The start
// routine clears the shared record in main.search.fine, picks the window and direction, takes a
// first sample and settles whether the point-light search may run. After that the frame handler
// samples the window at the reported lens position, stores the sample, asks the step routine for
// the next position and sends the lens there. The step routine proposes a table or point-light
// step, which the contrast-search adapter replaces when it is enabled and the scene is not a point
// light. The resulting fine-search state then decides whether the module stays here, ends the
// search or returns to the initial state. The start must come first, since the handler relies on
// the record it fills.
constexpr int32_t kRoiTouch = 1, kRoiFace = 3, kRoiCentre = 4;
constexpr int32_t kKindSubWin = 5, kKindSecondAp = 6;
constexpr int32_t kWinTypeAp2 = 7;
constexpr int32_t kSourceModeBit = 2;
// Running and waiting leave the search in progress. Adapter-done and the point-light fit end it as
// a success, while the time-out ends it as a failure or restarts autofocus, depending on a tuning
// flag.
constexpr int32_t kFsRunning = 1, kFsAdapterDone = 2, kFsTimeout = 3, kFsPlFit = 7, kFsWaiting = 11;
constexpr int32_t kPlFitFound = 4;
constexpr uint32_t kHbFlagTimeoutCaf = 0x10;
// Fallback width and height, in percent, for when the tuning gives 0 for either one.
constexpr int32_t kZoomSpotMin[2] = {12, 16};
constexpr int32_t kAp2ScalePct = 70;
constexpr uint32_t kDbgState = 173, kDbgHbState = 174, kDbgWinCode = 179;
// A dynamic sub-window is reported by its bare index, so the other window kinds start at 100 to
// stay distinguishable. The corner kind adds its index to 200.
constexpr int32_t kCodePdWin = 100, kCodeSubWin = 200, kCodeSecondAp = 300, kCodeDepthMap = 400;
constexpr int32_t kSearchTypeFine = 1;
constexpr uint32_t kInputFlatSky = 0x1u;

// The statistics window a fine-search kind weighs its samples by.
enum class FsWindow { kSpot, kPlA, kFull, kFullAll };

// The comparison is unsigned, so a negative value cast to uint64_t on its way in looks huge and
// comes out as INT32_MAX.
int32_t i32(uint64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v); }
// Clears the top bit instead of saturating, so the result is non-negative but a value of 2^63
// would become 0.
int64_t i64(uint64_t v) { return static_cast<int64_t>(v & INT64_MAX); }

// The hybrid's source mode (bit 1 phase detection), not the PD window mode it read this frame:
// a centre search of a PD host reads the centre windows whether the hybrid selected, merged or
// took a corner or the spot.
int32_t source_mode(const af_Device& dev) {
    const af_Hybrid_Data* hybrid = dev.hybrid;
    // Without the hybrid the mode is 0, so the phase-detection bit reads clear and a centre search
    // falls back to the spot window.
    return hybrid ? hybrid->mode_word : 0;
}

// The hybrid's window switches as the last load left them.
af_Hybrid_Record hybrid_record(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    return dev.hybrid && main ? main->flow.hybrid_record : af_Hybrid_Record{};
}

// The sample's items of the window from the frame's statistics record (full window `index`).
void fill(const af_Stats_FrameFine& rec, FsWindow window, int32_t index, af_FsSample* s) {
    const af_Stats_FineWindow& w = window == FsWindow::kSpot ? rec.spot : (window == FsWindow::kPlA ? rec.pl_a : rec.full_all);
    const af_Stats_FineItems& it =
        window == FsWindow::kFull ? rec.full[af_Stats_IndexSlot(index, kStatsFullMax + 1)] : w.items;
    s->fv2 = i64(it.g);
    s->scnt = i64(it.sat);
    s->word3 = i64(it.sat_measure);
    s->plfv = i64(it.plfv);
    s->sx = it.x0;
    s->sy = it.y0;
    s->ex = it.x1;
    s->ey = it.y1;
    // The full windows share one histogram, so for that kind the information words do not depend
    // on the index, although the sums and the rectangle do.
    const int32_t* hist = window == FsWindow::kFull ? rec.full_hist : w.hist;
    for (int32_t k = 0; k < 32; ++k) s->info[k] = hist[k];
}

// The focus values of window kind `type` (1 spot, 8 centre sub-window, 3 multi window, 6 all full
// windows, 5 full window) at `index` in the frame's statistics record.
const af_Stats_FrameFv& fv_of(const af_Stats_FrameFine& rec, int32_t type, int32_t index) {
    switch (type) {
        case 8: return rec.fv_centre;
        case 3: return rec.fv_multi[af_Stats_IndexSlot(index, kStatsMultiMax)];
        case 6: return rec.fv_full_all;
        case 5: return rec.fv_full[af_Stats_IndexSlot(index, kStatsFullMax + 1)];
        // Type 1 and any type not listed above read the spot window.
        default: return rec.fv_spot;
    }
}

// The head line of a sample: the lens position and the window's values of sets 0, 2 and 1.
void log_values(const char* head, const af_Stats_FrameFv& fv, int32_t pos) {
    if (g_af_log.level <= 0) return;
    const int64_t v0 = fv.set[0], v2 = fv.set[2], v1 = fv.set[1];
    af_log_print("%s%d,{%d<<%d}", head, pos, af_Hi32(v0), af_Lo32(v0));
    af_log_print(",{%d<<%d},{%d<<%d}\n", af_Hi32(v2), af_Lo32(v2), af_Hi32(v1), af_Lo32(v1));
}

af_Rect pd_window(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    return dev.stats && main ? main->flow.stats_record.spot_window : af_Rect{};
}

// At the start: the FV window the debug information shows, and its code.
void choose_debug_window(const af_Device& dev, af_Main_Data& main) {
    af_MainFineSearch& fs = main.search.fine;
    const af_MainFlow& f = main.flow;
    const int32_t roi = main.results.output.roi_sel;
    const af_Hybrid_Data* hybrid = dev.hybrid;
    const af_Rect target = hybrid ? af_Rect{hybrid->ap_window[0], hybrid->ap_window[1], hybrid->ap_window[2],
                                            hybrid->ap_window[3]}
                                  : af_Rect{};
    // Code 0 with the hybrid's own window is the answer for ROI selections 1 to 3, which return
    // just below. The centre branches further down overwrite both.
    fs.win_code = 0;
    fs.win = target;
    if (roi >= 1 && roi <= 3) return;
    if (roi != kRoiCentre) {
        if (fs.win_type == kWinTypeAp2 && hybrid_record(dev).ap2_enabled) {
            const af_PdWindow in{0, target.x, target.y, target.w, target.h, 0};
            af_PdWindow out{};
            Hybrid_ScaleWindow(kAp2ScalePct, kAp2ScalePct, &in, f.image_w, f.image_h, &out);
            fs.win = af_Rect{out.x, out.y, out.width, out.height};
        }
        return;
    }
    if (fs.dyn_sub_win) {
        // The depth map takes precedence over the chosen sub-window, and its code replaces the
        // index.
        if (hybrid_record(dev).md_source_active) {
            fs.win = AF_DepthMapWindow(main);
            fs.win_code = kCodeDepthMap;
        } else {
            // The clamped index is used for both the lookup and the code, so the reported code
            // matches the rectangle shown.
            const int32_t k = af_ClampI32(fs.sub_index, 0, kAfFsSubWindows - 1);
            fs.win = fs.sub_wins[k];
            fs.win_code = k;
        }
    } else if (fs.fv_kind == kKindSecondAp) {
        fs.win = pd_window(dev);
        fs.win_code = kCodeSecondAp;
    } else if (fs.fv_kind == kKindSubWin) {
        // The corner layout leaves out its centre: indexes above 3 read the entry before.
        const int32_t index = f.sub_win_index;
        const int32_t entry = index > 3 ? index - 1 : index;
        // An entry outside the list gives an empty rectangle, but the code still carries the
        // original index. Index 6 reads entry 5 and reports 206, whether or not that entry exists.
        if (entry >= 0 && entry < f.pd_sub_count && entry < AF_PD_WINDOW_MAX) {
            const af_PdWindow& w = f.pd_sub_windows[entry];
            fs.win = af_Rect{w.x, w.y, w.width, w.height};
        } else {
            fs.win = af_Rect{};
        }
        fs.win_code = kCodeSubWin + index;
    } else {
        fs.win = pd_window(dev);
        fs.win_code = kCodePdWin;
    }
}

// At the start: the hybrid ROI of a centre search on the hybrid's ROI mode.
void size_hybrid_roi(const af_Device& dev, af_Main_Data& main) {
    af_MainFineSearch& fs = main.search.fine;
    af_MainFlow& f = main.flow;
    const af_hb_View* hb = main.tuning.hb;
    const af_pl_View* pl = main.tuning.pl;
    int32_t w = f.hybrid_roi_pct[0], h = f.hybrid_roi_pct[1];
    // Digital zoom shrinks the percentages in proportion, with the product taken in 64 bits. At a
    // ratio of 200 a width of 30 becomes 15, while 20 becomes 10 and the default minimum then
    // lifts it to 12.
    if (f.zoom_words[0] > 1 && f.zoom_words[2] > 100) {
        w = af_SatI32(int64_t{w} * 100 / f.zoom_words[2]);
        h = af_SatI32(int64_t{h} * 100 / f.zoom_words[2]);
        AF_LOG("[shrink %d x %d by digital zoom ratio %d]", w, h, f.zoom_words[2]);
    }
    const int32_t min_w = hb && hb->zoom_spot_w_pct != 0 ? hb->zoom_spot_w_pct : kZoomSpotMin[0];
    const int32_t min_h = hb && hb->zoom_spot_h_pct != 0 ? hb->zoom_spot_h_pct : kZoomSpotMin[1];
    // The upper limit rises with the minimum, so a tuned minimum above 100 still gives the clamp a
    // valid range.
    w = af_ClampI32(w, min_w, min_w > 100 ? min_w : 100);
    h = af_ClampI32(h, min_h, min_h > 100 ? min_h : 100);
    // This forced case overrides the size computed above, so it has to come after the shrink and
    // the clamps.
    if (f.zoom_words[0] >= 1 && f.zoom_words[1] == 1) {
        w = min_w;
        h = min_h;
    }
    fs.roi_pct[0] = w;
    fs.roi_pct[1] = h;
    // Width and height fall back separately: a tuned 0 in one of them takes the ROI percentage for
    // that side only.
    fs.win_pct[0] = pl && pl->hybrid_win_pct[0] != 0 ? pl->hybrid_win_pct[0] : w;
    fs.win_pct[1] = pl && pl->hybrid_win_pct[1] != 0 ? pl->hybrid_win_pct[1] : h;
    const int32_t ext_iso = hb ? hb->ext_fs_roi_iso : 0;
    // The extension needs a tuned ISO of at least 1 and a current ISO strictly above it. With 800
    // tuned, ISO 800 gets no extension and 801 does; a tuned 0 switches it off.
    if (ext_iso >= 1 && ext_iso < f.iso && hb) {
        fs.ext_pct[0] = hb->ext_fs_roi[0];
        fs.ext_pct[1] = hb->ext_fs_roi[1];
    } else {
        fs.ext_pct[0] = fs.ext_pct[1] = 0;
    }
    AF_LOG("HBTrackS1 Hybrid ROI extend (%d,%d) iso %d(%d)\n", fs.ext_pct[0], fs.ext_pct[1], f.iso, ext_iso);
    UpdateCenFvSubWin(dev, &f.af_area);
    // The start routine copied the sub-window index and window kind from the tracking state. Both
    // are chosen again here, so this has to run after that copy and before the first sample reads
    // them.
    fs.sub_index = AF_SelectSubWindow(dev, fs.win_type, fs.sub_index);
    fs.fv_kind = AF_SelectFvWindowKind(dev);
}

// At the start: whether the point-light fine search may run, on the words the module's start
// answered and the hybrid's thresholds.
void point_light_permission(const af_Device& dev, af_Main_Data& main, const af_PointLight_FineStart& p,
                            const af_Hybrid_FineStart& hb, int32_t* in_bounds, int32_t* iso_ok) {
    af_MainFineSearch& fs = main.search.fine;
    af_MainFlow& f = main.flow;
    af_PointLight_Data* pl = dev.pointlight;
    // The permission and both outputs are cleared before the module check, so the caller's log has
    // defined values even without the point-light module.
    fs.pl_permit = 0;
    *in_bounds = 0;
    *iso_ok = 0;
    if (!pl) return;
    const int64_t c = p.centre_pct;
    const int64_t wd = f.image_w, ht = f.image_h;
    const int64_t cx = int64_t{f.af_area.x} + f.af_area.w / 2, cy = int64_t{f.af_area.y} + f.af_area.h / 2;
    // The limits enclose the middle centre_pct percent of the image, edges included. For 60
    // percent of a 4000 wide image, l is 40 * 4000 / 200 = 800 and r is 4000 * 160 / 200 = 3200.
    // The centre of the AF area is tested against them, not its corners.
    const int64_t l = (100 - c) * wd / 200, r = wd * (100 + c) / 200, t = (100 - c) * ht / 200, b = ht * (100 + c) / 200;
    *in_bounds = cx >= l && cx <= r && cy >= t && cy <= b ? 1 : 0;
    if (!*in_bounds) {
        AF_LOG("[PDAF_pl_FS] LRUD =%d %d %d %d", af_SatI32(l), af_SatI32(r), af_SatI32(t), af_SatI32(b));
        AF_LOG(" xy= %d %d\n", af_SatI32(cx), af_SatI32(cy));
    }
    // Without a table the bound stays 0, so a target of 0 or more with enough confidence is
    // refused below.
    fs.pl_bound = 0;
    if (const af_Table_Data* table = dev.table) {
        const int32_t div = p.table_divisor;
        // The bound is the last entry of the table's first section. With 100 entries and a divisor
        // of 11, k is 10 and e is 9. The inner limit of 1 prevents a division by zero, and
        // divisors of 2 or less then select the last entry of the table.
        const int32_t k = table->m_i4ShowNum / (div - 1 > 1 ? div - 1 : 1);
        const int32_t e = k == 0 ? 0 : af_ClampI32((table->m_i4ShowNum < k ? table->m_i4ShowNum : k) - 1, 0, kAfTableMax - 1);
        fs.pl_bound = af_SatI32(int64_t{table->m_i4HBTableOffset} + table->m_i4HBTablePos[e] + table->m_i4PostComp);
    }
    const int32_t threshold = hb.conf_threshold;
    const int32_t mode = main.mode.mode;
    // Modes 2 and 3 compare against the video limit and the others against the capture limit. The
    // ISO must be strictly above the limit to qualify.
    const int32_t iso_limit = mode == 2 || mode == 3 ? p.scene_video_iso : p.scene_cap_iso;
    *iso_ok = f.iso > iso_limit ? 1 : 0;
    const int32_t roi = main.results.output.roi_sel;
    const bool angle_low = main.control.tilt < p.angle_limit;
    // Three independent grounds refuse the search: a confident target at or beyond the bound, a
    // tilt under the angle limit, or a face ROI. The confidence threshold comes from the hybrid's
    // start answer, so that call must precede this one.
    const bool refused = (f.latest_target[0] >= fs.pl_bound && f.latest_target[2] >= threshold) || angle_low || roi == kRoiFace;
    af_PointLight_FinePermitIn in{};
    in.dir = fs.dir;
    in.check_plfv = !refused && *iso_ok && *in_bounds ? 1 : 0;
    // A face or object scene confirmed by the depth map (its flag for the ROI) drops a
    // fine-search point-light result.
    const int32_t md_confirm = main.control.md_flag;
    in.drop_fs_result = (roi == 2 || roi == kRoiFace) && md_confirm == 1 && angle_low && !*iso_ok ? 1 : 0;
    // The module is called even after a refusal, because drop_fs_result also travels with this
    // request. A refused search keeps the 0 written at the top.
    const int32_t plfv = PointLight_PermitFineSearch(pl, &in);
    if (!refused) fs.pl_permit = in.check_plfv && plfv ? 1 : 0;
}

}  // namespace

int32_t AF_FsCollectFv(const af_Device& dev, af_FsSample* sample) {
    af_Main_Data* main = dev.main;
    if (!main || !sample) return 100;
    *sample = af_FsSample{};
    const af_Stats_FrameOut& rec = main->flow.stats_record;
    af_MainFineSearch& fs = main->search.fine;
    const int32_t roi = main->results.output.roi_sel;
    const int32_t pos = main->flow.lens_pos;
    // Tests the hybrid's source mode, so the phase-detection windows are read only when its bit is
    // set.
    const bool roi_mode = (source_mode(dev) & kSourceModeBit) != 0;
    int32_t type = 1, index = 0;
    const char* head = "[FS_FV]";
    FsWindow window = FsWindow::kSpot;
    if (roi == kRoiTouch) {
        if (fs.win_type == kWinTypeAp2 && roi_mode && hybrid_record(dev).ap2_enabled) {
            // This changes the focus value alone. The counts, rectangle and histogram still come
            // from the spot window.
            type = 8;
            head = "[FS_FV_AP2]";
        }
    } else if (roi == kRoiFace) {
        head = "[FS_FV_FD]";
    } else if (roi == kRoiCentre && roi_mode) {
        head = "[FS_FV_CEN]";
        window = FsWindow::kPlA;
        // The dynamic sub-window is tested before the window kind and wins if both apply. It
        // supplies only the focus value; the remaining items come from the pl_a window, as
        // `window` is not changed here.
        if (fs.dyn_sub_win) {
            type = 3;
            index = fs.sub_index;
            head = "[FS_FV_CEN_SUB]";
        } else if (fs.fv_kind == kKindSecondAp) {
            type = 6;
            window = FsWindow::kFullAll;
        } else if (fs.fv_kind == kKindSubWin) {
            type = 5;
            index = main->flow.sub_win_index;
            window = FsWindow::kFull;
        }
    }
    const af_Stats_FrameFv& fv = fv_of(rec.fine, type, index);
    // The start samples while the frame counter is still 0, so a face search takes its first value
    // from the spot window. The handler raises the counter before sampling, and the face value is
    // used from then on.
    sample->fv = roi == kRoiFace && fs.frames != 0 ? rec.face_fv[0] : af_Stats_FvOfSet(fv, rec.filter);
    fill(rec.fine, window, index, sample);
    log_values(head, fv, pos);
    if (g_af_log.level > 0) {
        const af_Stats_FrameFv& spot = rec.fine.fv_spot;
        const int64_t v0 = spot.set[0], v2 = spot.set[2], v1 = spot.set[1];
        af_log_print("[FS_FV]%d,{%d<<%d}", pos, af_Hi32(v0), af_Lo32(v0));
        af_log_print(",{%d<<%d},{%d<<%d} ,sx,sy,ex,ey %d,%d,%d,%d\n", af_Hi32(v2), af_Lo32(v2), af_Hi32(v1), af_Lo32(v1), sample->sx,
                     sample->sy, sample->ex, sample->ey);
    }
    return 100;
}

void AF_FsRecordSample(const af_Device& dev, int32_t p, int32_t q, const af_FsSample* sample) {
    af_Main_Data* main = dev.main;
    if (!main || !sample) return;
    af_MainFineSearch& fs = main->search.fine;
    // The slot is the current count, which this function does not advance. The step routine moves
    // it afterwards, so a second call before that would overwrite the same slot.
    const int32_t n = af_ClampI32(fs.count, 0, kAfFsSamples - 1);
    // The extremes are kept apart from the arrays, so they cover the whole search even after the
    // sample slots have wrapped and old entries are gone.
    if (sample->fv > fs.fv_max) fs.fv_max = sample->fv;
    if (sample->fv < fs.fv_min) fs.fv_min = sample->fv;
    if (sample->scnt > fs.scnt_max) fs.scnt_max = sample->scnt;
    // The strict comparison keeps the earliest slot when later samples tie with the minimum.
    if (sample->scnt < fs.scnt_min) {
        fs.scnt_min = sample->scnt;
        fs.scnt_min_index = n;
    }
    fs.pos[n] = p;
    fs.eq_pos[n] = q;
    fs.target[n] = main->flow.latest_target[0];
    fs.conf[n] = main->flow.latest_target[2];
    fs.fv[n] = sample->fv;
    fs.plv[n] = sample->plfv;
    fs.win_fv[n] = sample->fv2;
    fs.scnt[n] = sample->scnt;
    fs.word[n] = sample->word3;
}

int32_t PDAF_pl_FS_HBTrackM2(const af_Device& dev, int32_t position) {
    af_Main_Data* main_ptr = dev.main;
    if (!main_ptr) return 100;
    af_Main_Data& main = *main_ptr;
    af_MainFlow& f = main.flow;
    af_MainFineSearch& fs = main.search.fine;
    const int32_t roi = main.results.output.roi_sel;
    // The record of the last fine search goes; the window words are chosen anew below.
    fs = af_MainFineSearch{};
    // These three are copied after the record has been cleared, otherwise the reset would wipe
    // them.
    fs.win_type = f.pd_win_type;
    fs.sub_index = f.sub_win_index;
    fs.fv_kind = f.fv_win_kind;
    if (roi == kRoiCentre && (source_mode(dev) & kSourceModeBit) != 0) size_hybrid_roi(dev, main);
    af_PointLight_Data* pl = dev.pointlight;
    // Must be settled before the first sample, which picks its window by this flag. Without the
    // point-light module the limit passed is 0.
    fs.dyn_sub_win = AF_CheckFsDynamicSubWin(dev, roi, f.iso, pl ? f.pointlight_record.scnt_limit : 0);

    af_FsSample first{};
    AF_FsCollectFv(dev, &first);
    af_PointLight_FineStart pl_start{};
    if (pl) {
        const af_PointLight_RunRange range{main.focus.range_min, main.focus.range_max};
        PointLight_StartFineSearch(pl, &range, &pl_start);
    }
    fs.state = kFsWaiting;
    // The first sample seeds both extremes, so later comparisons start from a real measurement
    // rather than 0. It is not entered in the sample arrays, and the count stays 0.
    fs.fv_max = fs.fv_min = first.fv;
    fs.scnt_max = fs.scnt_min = first.scnt;

    choose_debug_window(dev, main);
    afc_addDebugInfo(dev, kDbgWinCode, static_cast<uint32_t>(fs.win_code), 0);
    const int32_t win[4] = {fs.win.x, fs.win.y, fs.win.w, fs.win.h};
    for (uint32_t k = 0; k < 4; ++k) afc_addDebugInfo(dev, kDbgWinCode + 1 + k, static_cast<uint32_t>(win[k]), 0);

    af_Hybrid_FineStart hb_start{};
    // Preset to the start position, so that without the hybrid the direction is chosen from two
    // equal positions.
    hb_start.weighted_target = position;
    if (af_Hybrid_Data* hybrid = dev.hybrid) Hybrid_StartFineSearch(hybrid, position, &hb_start);
    AF_FsDirection(dev, position, hb_start.weighted_target, &fs.dir);

    int32_t in_bounds = 0, iso_ok = 0;
    // Runs after the direction is known, because the request to the module carries it along with
    // both start answers.
    point_light_permission(dev, main, pl_start, hb_start, &in_bounds, &iso_ok);
    AF_LOG("HBTrackM2 fs__init  Dir %d. sub win %d (%d,%d,%d,%d) fs__ %d conf(%d) tar_pos(%d/%d) ", fs.dir, fs.sub_index,
           fs.win.x, fs.win.y, fs.win.w, fs.win.h, fs.pl_permit, f.latest_target[2], f.latest_target[0], fs.pl_bound);
    AF_LOG("angle(%d/%d) isface(%d) isISO(%d) ISO(%d) isBound(%d) FvROI %d \n", main.control.tilt,
           pl_start.angle_limit, roi == kRoiFace ? 1 : 0, iso_ok, f.iso, in_bounds, fs.win_code);
    AF_SearchFeed(dev);
    return 100;
}

int32_t PDAF_pl_FS_HBTrackM3(const af_Device& dev, int32_t u, int32_t p, int32_t q, const af_FsSample* sample,
                             int32_t* next, int32_t* hb_state) {
    af_Main_Data* main_ptr = dev.main;
    if (!main_ptr || !sample || !next || !hb_state) return 100;
    af_Main_Data& main = *main_ptr;
    af_MainFlow& f = main.flow;
    af_MainFineSearch& fs = main.search.fine;
    const int32_t roi = main.results.output.roi_sel;
    *next = p;
    // Stored before the count advances, so the slot written here and the index given to the
    // point-light module below are the same.
    AF_FsRecordSample(dev, p, q, sample);
    af_PointLight_Data* pl = dev.pointlight;

    const int32_t i = af_ClampI32(fs.count, 0, kAfFsSamples - 1);
    // The record is a ring: after the last slot, kAfFsSamples - 1, the count returns to 0 and the
    // oldest samples are overwritten.
    fs.count = (i + 1) % kAfFsSamples;

    const af_Table_Data* table = dev.table;
    // Without a table the step and both boundaries stay 0, so the plain step leaves the lens where
    // it is.
    int32_t step = 0, first = 0, last = 0;
    if (table) {
        const af_Table_FrameWords& t = main.flow.table_record;
        step = Hybrid_FindTableIndex(table->m_i4HBTablePos, table->m_i4HBTableNormNum, table->m_i4HBTableOffset, p,
                                     t.posture.post_comp, nullptr);
        first = t.hb_boundary[0];
        last = t.hb_boundary[1];
    }
    // The point-light module takes the sample and decides the step: the interval scaled by its
    // StepISO level, and in a point-light scene its own search's step.
    af_PointLight_FineStepOut pl_out{};
    if (pl) {
        af_PointLight_FineStepIn in{};
        af_PointLight_StepSample& smp = in.sample;
        smp.index = i;
        smp.iso = f.iso;
        smp.lv = main.control.lv;
        smp.angle = main.control.tilt;
        smp.pos = p;
        // The count is 64 bits wide in the sample and is held to INT32_MAX for the module's 32-bit
        // field.
        smp.scnt = i32(static_cast<uint64_t>(sample->scnt));
        smp.fv = sample->fv;
        smp.spot_plfv = sample->plfv;
        smp.xs = sample->sx;
        smp.ys = sample->sy;
        smp.xe = sample->ex;
        smp.ye = sample->ey;
        for (int32_t k = 0; k < 32; ++k) smp.hist[k] = sample->info[k];
        smp.af_type = PointLight_AfTypeOfRoi(main.results.output.roi_sel);
        in.eq_pos = q;
        in.pd_target = f.latest_target[0];
        in.pd_conf = f.latest_target[2];
        in.frame_number = f.frame_number;
        in.clear_result = roi == kRoiFace ? 1 : 0;
        in.permit = fs.pl_permit;
        in.frames = u;
        in.table_step = step;
        if (const af_hwthres_View* hw = main.tuning.hwthres) {
            in.has_iso_axis = 1;
            for (int32_t k = 0; k < 8; ++k) in.iso_axis[k] = hw->iso[k];
        }
        in.inf_pos = main.tuning_words.hyperfocal_pos;
        in.table_start = first;
        in.table_end = last;
        in.eq_flag = roi;
        // The same capacity as the ring above, so the module's limit agrees with the range of the
        // index it is given.
        in.sample_limit = kAfFsSamples;
        in.pd_min_init = main.focus.range_max;
        PointLight_FineStep(pl, &in, &pl_out);
        step = pl_out.step;
    }
    const bool pl_scene = pl && pl_out.scene;
    const int32_t fit = pl_out.fit;
    // When the module has not run its own search, the step is a plain size and takes the search
    // direction here: step 12 with direction -1 from 500 gives 488. A step from the module's
    // search is used as returned, since multiplying it by the direction could turn it round.
    if (!pl_out.searched) {
        step = af_SatI32(int64_t{step} * fs.dir);
        AF_LOG("HBTrackM3_%d fs___ing step %d. keep (default)\n", u, step);
    }
    *next = af_ClampI32(af_SatI32(int64_t{p} + step), main.focus.range_min, main.focus.range_max);
    // A found fit wins over the time-out. The comparison is strict, so with a limit of 30 frame 30
    // still runs and frame 31 times out.
    const int32_t timeout = pl_out.timeout;
    AF_LOG("[PDAF_pl_FS]  PlFsTimeout = %d\n", timeout);
    *hb_state = fit == kPlFitFound ? kFsPlFit : (timeout < u ? kFsTimeout : kFsRunning);
    const uint64_t fv = static_cast<uint64_t>(sample->fv);
    AF_LOG_CAT("[CAT][AF]sensor_index:%d FV_highbyte:%u FV_lowbyte:%u\n", dev.id, static_cast<uint32_t>(fv >> 32),
               static_cast<uint32_t>(fv));

    af_MainSearch& s = main.search;
    const af_AFSearch_StepStart start = AFSearch_GetStepStart(&s.adapter);
    // On this exit the position and state computed above stand. A point-light scene stays with the
    // module's decision even when the adapter is enabled.
    if (!start.enabled || pl_scene) {
        AF_LOG("[af_search] Skip: isEnabled %d isSearchMode %d\n", start.enabled ? 1 : 0, pl_scene ? 1 : 0);
        return 100;
    }
    AFSearch_Run& run = AF_PrepareSearchRun(dev, start, kSearchTypeFine, first, last);
    AFSearch_Request& rq = run.request;
    rq.pdTarget = f.latest_target[0];
    rq.pdConfidence = f.latest_target[2];
    rq.moverOvershoot = AF_GetZoomTravel(dev);
    run.input.dacCurr = p;
    run.input.dacEq = q;
    // The conversion to float keeps about 24 significant bits, so very large focus values that
    // differ only slightly can become equal for the adapter.
    run.input.fv = static_cast<float>(sample->fv);
    run.input.inputFlag = (flatSky(dev) != 0 ? kInputFlatSky : 0u) | (f.zec_active ? AFSearch_kInputZoomEffect : 0u);
    af_AFSearch_StepOut out{};
    // From here the adapter's answer replaces both results. A time-out or fit set above is
    // dropped, and the search keeps running until the adapter reports that it has finished.
    AFSearch_RunStep(&s.adapter, &run, &out, &main.debug.summary);
    *next = af_ClampI32(out.dacNext, main.focus.range_min, main.focus.range_max);
    *hb_state = out.finished ? kFsAdapterDone : kFsRunning;
    AF_LOG("HBTrackM3_%d fs___ing %d -> %d s%d\n", u, p, *next, *hb_state);
    return 100;
}

void AF_RunHybridFineSearch(const af_Device& dev) {
    af_Main_Data* main_ptr = dev.main;
    if (!main_ptr) return;
    af_Main_Data& main = *main_ptr;
    af_MainFlow& f = main.flow;
    af_MainFineSearch& fs = main.search.fine;
    // Holds the search while exposure settles, one count per frame: a count of 2 skips two frames
    // and the third goes on.
    if (f.ae_settle_enable != 0 && f.ae_settle_count > 0) {
        fs.state = kFsWaiting;
        AF_LOG("HBTrackM1_%d i4AEsCdCnt(%d) before fs, hbState(%d)", fs.frames, f.ae_settle_count, fs.state);
        --f.ae_settle_count;
        return;
    }
    // Each fine-search step is taken from where the lens reports itself and samples the FV there:
    // while the host reports the lens not ready (still on its way to the last step) that is a
    // stale position, a step from it swings the lens back, so no step is taken, as in the
    // contrast search.
    if (f.lens_not_ready == 1) return;
    // Counted after both early returns, so waiting for exposure or the lens does not use up the
    // time-out. It must also come before the sampling, which tests this counter for a face ROI.
    ++fs.frames;
    af_FsSample sample{};
    AF_FsCollectFv(dev, &sample);
    const int32_t p = f.lens_pos;
    // Starts at the present position, so the lens is told to stay if the step routine returns
    // without an answer.
    int32_t next = p;
    PDAF_pl_FS_HBTrackM3(dev, fs.frames, p, f.equiv_pos, &sample, &next, &fs.state);
    AF_LOG("HBTrackM1_%d fs______ pd %d(%d)(%d) ", fs.frames, f.latest_target[0], f.latest_target[2], fs.dir);
    AF_LOG("Pos(%d -> %d), FV %ld ", p, next, static_cast<long>(sample.fv));
    AF_LOG("Scnt(m) {%d<<%d} subWin (%d)%d, s%d\n", af_Hi32(fs.scnt_min), af_Lo32(fs.scnt_min), fs.dyn_sub_win, fs.sub_index,
           fs.state);
    AF_SetFocusPos(dev, next);
    // The zoom-effect window is updated for the step just requested, with the present position as
    // reference and the new one as both base and target.
    if (af_ZoomEffect_Data* ze = dev.zoom_effect) {
        af_ZoomEffect_FrameIn in{};
        in.window_kind = kAfZeFineWindow;
        in.roi_sel = main.results.output.roi_sel;
        AF_ZoomEffectInputs(dev, &in.where);
        in.step.step_cur = p;
        in.step.fine_base = next;
        in.step.fine_ref = p;
        in.step.target = next;
        af_ZoomEffect_FrameOut ze_out{};
        ZoomEffect_RunStep(ze, &in, &ze_out);
        AF_ZoomEffectSetWindow(dev, ze_out.window, ze_out.enabled);
    }

    const int32_t hb_state = fs.state;
    // Read after the lens write, so the position reported and stored as the result is the one in
    // the output, which need not equal `next`.
    const int32_t pos = main.results.output.focus_pos;
    if (hb_state == kFsAdapterDone || hb_state == kFsPlFit) {
        AF_LOG("HBTrackM2_%d [fs__fit_] fit pos %d\n", fs.frames, pos);
        f.search_success = 1;
        AF_state(dev, AF_STATE_SEARCH_END);
    } else if (hb_state == kFsTimeout) {
        const int32_t flags = main.tuning.hb ? main.tuning.hb->flags : 0;
        // With the flag clear, or without the tuning, a time-out ends the search as unsuccessful.
        // With it set, the module goes back to the initial state and focuses again.
        if ((static_cast<uint32_t>(flags) & kHbFlagTimeoutCaf) == 0) {
            AF_LOG("HBTrackM2_%d [fs__to__] timeout stop pos %d\n", fs.frames, pos);
            f.search_success = 0;
            AF_state(dev, AF_STATE_SEARCH_END);
        } else {
            AF_state(dev, AF_STATE_INIT);
            AF_LOG("HBTrackM2_%d [fs__to__] timeout do CAF\n", fs.frames);
        }
    }
    // The debug words are written only on the frame where the search leaves its running or waiting
    // state.
    if (hb_state != kFsRunning && hb_state != kFsWaiting) {
        afc_addDebugInfo(dev, kDbgState, static_cast<uint32_t>(AF_GetCurState(dev)), 0);
        afc_addDebugInfo(dev, kDbgHbState, static_cast<uint32_t>(hb_state), 0);
    }
    // The state is read again because the branches above may have changed it. While the search
    // continues neither case below applies.
    const int32_t state = AF_GetCurState(dev);
    if (state == AF_STATE_SEARCH_END) {
        // The search ends where the step has just sent the lens.
        main.search.best_pos = pos;
        f.search_finished = 1;
        f.fine_search_done = 1;
    } else if (state == AF_STATE_INIT) {
        int32_t threshold = 0, wait_max = 0;
        if (const af_Hybrid_Data* hybrid = dev.hybrid) Hybrid_GetActiveThresholds(hybrid, &threshold, &wait_max);
        // One below the active confidence threshold, for example 59 for 60. The tracking state
        // leaves the same mark, with the same trigger type, when it hands over to a contrast
        // search.
        f.trigger_target[2] = main.tuning.hb ? threshold - 1 : 0;
        f.trigger_type = 2;
    }
}
