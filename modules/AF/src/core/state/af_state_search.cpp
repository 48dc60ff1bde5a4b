// The contrast-search states: the search (3) runs one step of the search adapter per frame once
// the statistics carry the configuration the search asked for; the search end (5) picks the final
// position (a failed search's fallback included) and takes the lens there; the move (6) steps to
// a target in back-jump steps.
#include "af_state_search.h"
#include "af_device.h"

#include "af_adp_comp.h"
#include "af_debug_info.h"
#include "af_debug_recorders.h"
#include "af_fdaf.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_lens_writes.h"
#include "af_log.h"
#include "af_main.h"
#include "af_mf.h"
#include "af_numeric.h"
#include "af_plf.h"
#include "af_pointlight.h"
#include "af_property.h"
#include "af_scene.h"
#include "af_state_history.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_table.h"
#include "af_zoomeffect.h"

namespace {

constexpr int32_t kRoiTouch = 1;
constexpr int32_t kRoiFace = 3;
constexpr int32_t kRoiCentre = 4;
constexpr int32_t kPdClassifyDefault = 2;  // near-candidate clusters when the tuning gives none
// A macro scene's search keeps to this share of the table, percent.
constexpr int32_t kMacroSidePct = 75;
// Input flag bits of a search step: a macro scene or a flat sky, a flash frame.
constexpr uint32_t kInputMacroOrSky = 0x1u;
constexpr uint32_t kInputFlash = 0x2u;

// Debug information ids of a search step, in the order they are added.
enum : uint32_t {
    kDbgStatWord = 6, kDbgConfig = 26, kDbgStep = 8, kDbgPos = 9, kDbgEqPos = 292, kDbgBefore = 289,
    kDbgMoving = 290, kDbgAfter = 291, kDbgPl = 200, kDbgFvHi = 10, kDbgFvLo = 11, kDbgFv2Hi = 22,
    kDbgFv2Lo = 23, kDbgTarget = 20, kDbgTarget2 = 127, kDbgTempTarget = 287, kDbgHyper = 223,
};

int32_t toward(int32_t from, int32_t to, int32_t step) { return af_SatI32(to > from ? int64_t{from} + step : int64_t{from} - step); }

void add_dbg(const af_Device& dev, uint32_t id, int64_t v) { afc_addDebugInfo(dev, id, static_cast<uint32_t>(v), 0); }

// The spot's focus value of filter set `set` in the frame's statistics record.
int64_t window1(const af_Stats_FrameOut& rec, int32_t set) { return rec.fine.fv_spot.set[set]; }

// The lens temperature compensation's offset, DAC (0 without the module).
int32_t temp_error(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    return main && dev.ltc ? main->flow.ltc_record.temp_error : 0;
}

// The macro-scene test of a step at lens position p, with `last` the focus table's macro end.
// The dual block's word E encodes it: E mod 100 places the macro threshold K at (100 - E mod 100) %
// of the macro end, (E mod 10000) / 100 is the curve-range threshold R, and the test runs only
// for E mod 10000 of at least 100. A macro scene is a centre or touch ROI whose hybrid curve is
// wider than R, whose latest hybrid target lies at or beyond K, at an ISO below the easy-tuning
// limit; the first such step, and later ones further out, store the hybrid target and p as the
// macro target a failed search may fall back to.
bool macro_scene_test(af_Main_Data& main, int32_t p, int32_t last) {
    const int32_t e = main.tuning.dual ? main.tuning.dual->manual_otp[3] : 0;
    const int32_t e4 = e % 10000;
    if (e4 < 100) return false;
    af_MainFlow& f = main.flow;
    const int32_t k = af_SatI32(int64_t{last} * (100 - e % 100) / 100);
    const int32_t r = e4 / 100;
    const int32_t iso_limit = main.tuning.easytuning ? main.tuning.easytuning->macro_iso_limit : 0;
    const int32_t roi = main.results.output.roi_sel;
    const int32_t target = f.latest_target[0];
    const bool macro = (roi == kRoiTouch || roi == kRoiCentre) && r < main.search.curve_range && k <= target &&
                       f.iso < iso_limit;
    if (macro && p > f.target_info[1]) {
        f.target_info[0] = target;
        f.target_info[1] = p;
    }
    AF_LOG("[FallBack] isMacroScene: iso %d(%d), curveRange %d(%d), target %d(%d), MacroTarget %d, MacroTargetDac %d, "
           "newMacroSide %d, isMacroScene %d\n",
           f.iso, iso_limit, main.search.curve_range, r, target, k, f.target_info[0], f.target_info[1],
           af_SatI32(int64_t{last} * kMacroSidePct / 100), macro ? 1 : 0);
    return macro;
}

constexpr int8_t kRoiKindAfWindow = 5;

void add_roi_window(afc_RoiWindows* w, int32_t kind, const int32_t rect[4]) {
    if (w->count >= kAfDebugFaceWindowMax) return;
    w->kind[w->count] = static_cast<int8_t>(kind);
    for (int32_t v = 0; v < 4; ++v) w->values[v][w->count] = static_cast<int16_t>(rect[v]);
    ++w->count;
}

// The search-end records of the first search-end frame: the search record, then once per search
// (until the next run's start clears the mark) the ROI, position, hybrid-window and statistics
// records.
void record_search_end(const af_Device& dev, af_Main_Data& main, int32_t error) {
    af_MainFlow& f = main.flow;
    af_MainSearch& s = main.search;
    const af_StateHistoryEntry& newest =
        main.history.entries[af_ClampI32(main.history.index, 0, kAfStateHistoryCount - 1)];
    if (newest.frame != f.frame_number) return;
    const af_PointLight_Data* pl = dev.pointlight;
    const int32_t pl_scene = pl && PointLight_IsActive(pl) ? 1 : 0;
    afc_SearchEnd end{};
    end.handle = &s.handle;
    end.search_enabled = AFSearch_IsEnabled(&s.adapter);
    end.point_light_scene = pl_scene;
    end.end_flag = f.search_finished;
    end.end_second = f.search_success;
    end.best_position = s.best_pos;
    end.zoom_crop_w = main.zoom.crop.w;
    end.zoom_crop_h = main.zoom.crop.h;
    end.frame_number = f.frame_number;
    end.state_frame = newest.frame;
    afc_recordSearch(dev, &end);
    // The face module's search flag is cleared here once face AF keeps one.
    if (f.exif_written != 0) return;
    f.exif_written = 1;
    const int32_t roi = main.results.output.roi_sel;
    // The ROI record's face windows: each valid face window of the face module (kinds 0 .. 3),
    // then the AF window (kind 5). The face module keeps no summary for it: those bytes stay 0.
    afc_RoiWindows windows{};
    if (dev.fdaf) {
        const int32_t (&faces)[4][5] = f.fdaf_record.output_windows;
        for (int32_t k = 0; k < 4; ++k) {
            if (faces[k][0] == 0) continue;
            add_roi_window(&windows, k, faces[k] + 1);
        }
        const int32_t area[4] = {f.af_area.x, f.af_area.y, f.af_area.w, f.af_area.h};
        add_roi_window(&windows, kRoiKindAfWindow, area);
    }
    afc_recordRoi(dev, roi, &windows);
    afc_recordPosition(dev, s.best_pos, error, main.tuning_words.hyperfocal_pos);
    afc_HybridWindows hw{};
    hw.hybrid_enabled = AF_HybridIsOn(dev) ? 1 : 0;
    hw.roi_sel = roi;
    for (int32_t i = 0; i < 4; ++i) hw.hybrid_first[i] = f.hybrid_win[i];
    const af_Rect& full = f.hybrid_full_roi;
    const int32_t second[4] = {full.x, full.y, full.w, full.h};
    for (int32_t i = 0; i < 4; ++i) hw.hybrid_second[i] = second[i];
    if (dev.fdaf) {
        for (const auto& w : f.fdaf_record.output_windows) {
            if (w[0] == 0) continue;
            hw.face_valid = 1;
            for (int32_t i = 0; i < 4; ++i) hw.face_window[i] = w[i + 1];
            break;
        }
    }
    const af_Rect& area = f.af_area;
    const int32_t af_area[4] = {area.x, area.y, area.w, area.h};
    for (int32_t i = 0; i < 4; ++i) hw.af_area[i] = af_area[i];
    afc_recordHybridWindow(dev, &hw);
    afc_recordStatistics(dev, pl_scene);
}

}  // namespace

int32_t AF_BackJumpIndexOf(const int32_t t[4], int32_t distance) {
    int32_t k = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (distance > t[i]) k = i + 1;
    }
    return k;
}

int32_t AF_BestStepIndex(const int64_t* fv, int32_t last) {
    int64_t top = fv[0];
    int32_t best = 0;
    for (int32_t k = 1; k <= last; ++k) {
        if (fv[k] > top) {
            if (best == 0) best = k;
            top = fv[k];
        }
    }
    return best;
}

void AF_UpdateLensMoveTime(const af_Device& dev, int32_t target, int32_t current) {
    af_Main_Data* main = dev.main;
    if (!main || !main->tuning.opticalzoom || main->tuning.opticalzoom->enable == 0) return;
    const int32_t speed = main->results.output.focus_motor_speed;
    const int64_t moved = int64_t{target} - current;
    // Wide arithmetic: a slow motor over a long move passes 32 bits.
    main->flow.lens_moving_time = speed > 0 && moved != 0 ? af_SatI32(1000000 / speed * (moved < 0 ? -moved : moved)) : 0;
}

void AF_SearchFeed(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_AFSearch_FeedIn in{};
    in.handle = &main->search.handle;
    in.bounds = AFSearch_Bounds{main->focus.range_min, main->focus.range_max};
    if (dev.table) {
        const af_Table_FrameWords& t = main->flow.table_record;
        in.tableSpan = af_SatI32(int64_t{t.boundary[1]} - t.boundary[0]);
        in.searchRange = t.search_range;
    }
    AFSearch_Feed(&main->search.adapter, &in);
    main->search.run = AFSearch_Run{};
}

AFSearch_Run& AF_PrepareSearchRun(const af_Device& dev, const af_AFSearch_StepStart& start, int32_t type,
                                  int32_t valid_min, int32_t valid_max) {
    af_Main_Data& main = *dev.main;
    af_MainSearch& s = main.search;
    AFSearch_Run& run = s.run;
    run.handle = &s.handle;
    run.tuning = start.tuning;
    run.adapter = &s.adapter;
    AFSearch_Request& rq = run.request;
    rq = AFSearch_Request{};
    rq.stepCount = start.stepCount;
    // Where the lens was sent: the search holds while the lens reports itself elsewhere.
    rq.referencePos = s.lens_command;
    rq.searchType = type;
    rq.iso = main.flow.iso;
    rq.validMin = valid_min;
    rq.validMax = valid_max;
    rq.failPos = main.tuning_words.hyperfocal_pos;
    rq.holdOverride = s.hold_word;
    rq.faceFlag = main.results.output.roi_sel == kRoiFace ? 1 : 0;
    rq.stepLimit = AF_GetLensTravelPerFrame(dev);
    rq.zoomRatio100 = AF_GetZoomFactor100(dev);
    return run;
}

void AF_SearchStep(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    af_MainSearch& s = main->search;
    const af_Stats_Data* stats = dev.stats;
    const af_Table_Data* table = dev.table;
    int32_t i = f.step_index;
    if (i < 0) i = 0;
    if (i >= kAfSearchSteps) {
        i %= kAfSearchSteps;
        AF_LOG("[ERROR][af_search] exceed maximun of steps\n");
    }
    const int32_t p = f.lens_pos;
    s.pos[i] = p;
    const int32_t first = table ? f.table_record.boundary[0] : 0, last = table ? f.table_record.boundary[1] : 0;
    const bool macro = macro_scene_test(*main, p, last);

    const af_Stats_FrameOut& rec = f.stats_record;
    s.fv[i] = af_Stats_FvOfSet(rec.fine.fv_spot, rec.filter);
    AF_LOG("[CAFFV]%d,{%ld},{%ld},{%ld}\n", p, static_cast<long>(window1(rec, 0)),
           static_cast<long>(window1(rec, 2)), static_cast<long>(window1(rec, 1)));
    s.eq_pos[i] = f.equiv_pos;

    s.adp_alarm = 0;
    if (i >= 1) {
        const int32_t ori = af_SatI32(af_AbsDiffI64(s.pos[i], s.pos[i - 1]));
        const int32_t eq = af_SatI32(af_AbsDiffI64(s.eq_pos[i], s.eq_pos[i - 1]));
        if (AF_AdpAlarm(ori, eq)) {
            s.adp_alarm = 1;
            AF_LOG("[ADP_Alarm] ori_step:%d eq_step:%d adp_alarm: %d  ADP_ALARM_RATIO: %d ", ori, eq, 1,
                   ADP_ALARM_RATIO);
            AF_LOG_CAT("[ADP_Alarm][CAT][AF]sensor_index:%d ori_step:%d eq_step:%d adp_alarm:%d\n", dev.id, ori, eq, 1);
        }
        s.best_index = AF_BestStepIndex(s.fv, i);
        AF_LOG("[AppAF][M] %d\n", s.best_index);
    }
    const uint64_t fv = static_cast<uint64_t>(s.fv[i]);
    AF_LOG_CAT("[CAT][AF]sensor_index:%d FV_highbyte:%u FV_lowbyte:%u\n", dev.id, static_cast<uint32_t>(fv >> 32),
               static_cast<uint32_t>(fv));
    f.frame_scratch = i;
    AF_LOG("[Speed][DYTH]AFing%d[Idx]%2d:[Pos]%4d [H]%ld [H1]%ld [H3]%ld [LV]%2d [PL]%2d\n[AdpComp] Equivalent lens "
           "pos = %d PSample=%d CSample=%d BeforeM=%d MIng=%d AfterM=%d\n",
           dev.id, i, p, static_cast<long>(s.fv[i]), static_cast<long>(window1(rec, 1)),
           static_cast<long>(window1(rec, 2)), main->control.lv, 0, s.eq_pos[i], s.prev_lens_pos, p, s.spans.before,
           s.spans.moving, s.spans.after);

    const uint64_t fv2 = static_cast<uint64_t>(window1(rec, 2));
    add_dbg(dev, kDbgStatWord, stats ? main->flow.stats_record.debug_word : 0);
    add_dbg(dev, kDbgConfig, stats ? main->flow.stats_record.config_number : 0);
    add_dbg(dev, kDbgStep, i);
    add_dbg(dev, kDbgPos, p);
    add_dbg(dev, kDbgEqPos, s.eq_pos[i]);
    add_dbg(dev, kDbgBefore, s.spans.before);
    add_dbg(dev, kDbgMoving, s.spans.moving);
    add_dbg(dev, kDbgAfter, s.spans.after);
    add_dbg(dev, kDbgPl, 0);
    add_dbg(dev, kDbgPl, 0);
    add_dbg(dev, kDbgFvHi, static_cast<int64_t>(fv >> 32));
    add_dbg(dev, kDbgFvLo, static_cast<int64_t>(fv & 0xFFFFFFFFu));
    add_dbg(dev, kDbgFv2Hi, static_cast<int64_t>(fv2 >> 32));
    add_dbg(dev, kDbgFv2Lo, static_cast<int64_t>(fv2 & 0xFFFFFFFFu));

    if (AF_PlfSearchStep(dev, i, p)) return;
    const af_AFSearch_StepStart start = AFSearch_GetStepStart(&s.adapter);
    if (!start.enabled) {
        AF_LOG("[af_search] Skip: isEnabled %d isSearchMode %d\n", 0, 0);
        return;
    }
    AFSearch_Run& run = AF_PrepareSearchRun(dev, start, AFSearch_kTypeContrast, first,
                                            macro ? af_SatI32(int64_t{last} * kMacroSidePct / 100) : last);
    run.request.moverOvershoot = AF_GetZoomTravel(dev);
    run.input.dacCurr = s.pos[i];
    run.input.dacEq = s.eq_pos[i];
    run.input.fv = static_cast<float>(s.fv[i]);
    run.input.inputFlag = (macro || flatSky(dev) != 0 ? kInputMacroOrSky : 0u) | (f.flash ? kInputFlash : 0u) |
                          (f.zec_active ? AFSearch_kInputZoomEffect : 0u);

    af_AFSearch_StepOut out{};
    AFSearch_RunStep(&s.adapter, &run, &out, &main->debug.summary);
    s.next_pos = out.dacNext;
    AF_SetFocusPos(dev, s.next_pos);
    s.best_pos = out.dacBest;
    f.search_finished = out.finished;
    f.search_success = out.notFailed;
    AF_state(dev, f.search_finished ? AF_STATE_SEARCH_END : AF_STATE_SEARCH);
    if (!out.paused) f.step_index = i + 1;
    // The adapter started the search over: so do the step records.
    if (out.restarted) {
        f.step_index = 0;
        s.best_index = 0;
        if (af_PointLight_Data* pl = dev.pointlight) {
            PointLight_ResetStat(pl, main->focus.range_min, main->focus.range_max);
        }
    }
}

void AF_RunSearch(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    af_MainSearch& s = main->search;
    if (f.lens_not_ready == 1) {
        AF_LOG("[LENS] Lens non-ready for search, status : %d / %d \n", 1, f.zoom_not_ready);
        return;
    }
    const af_Stats_Data* stats = dev.stats;
    const int32_t c = stats ? f.stats_record.config_number : 0;
    const bool zec = f.zec_active != 0;
    if ((s.first_sample_config == 0 || c == 0) && zec) {
        AF_LOG("[AFHW] Configure number should not be zero ");
        s.first_sample_config = c;
        return;
    }
    // Configuration numbers wrap: S - C read unsigned tells an older C from a wrapped one.
    const uint32_t ahead = static_cast<uint32_t>(s.first_sample_config) - static_cast<uint32_t>(c);
    if (int64_t{c} < int64_t{s.first_sample_config} + s.config_delay && zec && ahead <= 0x3FFFFFFEu) {
        AF_LOG("[AFHW] setting delay! current config num: %d   First sample config num: %d \n", c,
               s.first_sample_config);
        return;
    }
    AF_PlFeed(dev);
    AF_SearchStep(dev);
    // The search window for the position the step asked for; the prepare step's window (counter
    // 2) stands for the first step.
    if (af_ZoomEffect_Data* ze = dev.zoom_effect) {
        af_ZoomEffect_SearchIn in{main->results.output.focus_pos, s.reference_pos, main->results.output.roi_sel, {}};
        AF_ZoomEffectInputs(dev, &in.where);
        af_ZoomEffect_SearchOut out{};
        ZoomEffect_RunSearch(ze, &in, &out);
        if (out.has_window) AF_ZoomEffectSetWindow(dev, out.window, out.enabled);
    }
}

int32_t AF_BackJumpIndex(const af_Device& dev, int32_t current, int32_t target) {
    af_Main_Data* main = dev.main;
    if (!main) return 0;
    const int32_t k = AF_BackJumpIndexOf(main->search.back_jump_table, af_SatI32(af_AbsDiffI64(target, current)));
    main->flow.back_jump_index = k;
    return k;
}

int32_t AF_BackJumpNextPos(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return 0;
    af_MainFlow& f = main->flow;
    af_MainSearch& srch = main->search;
    const int32_t c = f.lens_pos, g = srch.final_target;
    const int32_t s = af_search_getStepSize(&srch.handle);
    AF_LOG("TG %d, TargetPos %d, Curr %d ", g, g, c);
    if (f.lens_not_ready == 1) {
        AF_LOG("lens is non ready for back jump status : %d, pos : %d\n", 1, c);
        return c;
    }
    const int32_t lo = dev.table ? f.table_record.boundary[0] : 0, hi = dev.table ? f.table_record.boundary[1] : 0;
    const int64_t range = hi > lo ? int64_t{hi} - lo : int64_t{lo} - hi;
    const int32_t* slot = main->slots.back_jump_param;
    const int32_t ratio = srch.back_jump_ratio;
    if (slot[0] != 0 || ratio != 0) {
        const int32_t d = af_SatI32(af_AbsDiffI64(c, g));
        if (s >= d) return g;
        const int64_t w = slot[0] != 0 ? slot[0] : (ratio < 0x10000 ? 5 : (ratio >> 16));
        const int64_t n64 = (int64_t{c} * w + (10 - w) * int64_t{g}) / 10;
        const int32_t n = af_SatI32(n64);
        const int64_t pct = slot[1] != 0 ? slot[1] : ((ratio & 0xFFFF) == 0 ? 10 : (ratio & 0xFFFF));
        if (af_SatI32(af_AbsDiffI64(n, c)) < s || af_SatI32(af_AbsDiffI64(n, g)) < pct * range / 100)
            return toward(c, g, s);
        return n;
    }
    if (srch.speed_move_enable != 0 || srch.speed_move_pct != 0) {
        const int32_t h = af_SatI32(range / 100);
        const int32_t a = s > h ? s : h;
        const int32_t mm = af_SatI32(int64_t{srch.speed_move_pct} * range / 100);
        const int32_t m = mm > h ? mm : h;
        int32_t next = c;
        if (f.reverse_delay != 0) {
            --f.reverse_delay;
        } else {
            const int32_t d = af_SatI32(af_AbsDiffI64(c, g));
            next = d > m ? toward(c, g, m) : (d > a ? toward(c, g, a) : g);
        }
        AF_LOG("fsc to next pos %d, (%d/%d) delay to reverse %d\n", next, g, c, f.reverse_delay);
        return next;
    }
    const int32_t k = AF_BackJumpIndex(dev, c, g);
    int32_t next = g;
    if (k > 0) {
        const int32_t tk = srch.back_jump_table[k - 1];
        next = g < c ? af_SatI32(int64_t{g} + tk) : af_SatI32(int64_t{g} - tk);
    }
    AF_LOG("back jump to next pos %d, posIdx %d\n", next, k);
    return next;
}

int32_t AF_IsOptActiveAllowed(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    if (!main) return 0;
    return main->flow.scene_record.param_enable <= 0 && main->slots.global_ctrl[0] <= 0 && main->slots.multi_cam_ctrl[0] <= 0 &&
                   af_GetProperty(dev.id, AF_PROP_MOTOR_DISABLE, 0) < 1 && main->tuning_words.fv_opt != 1
               ? 1
               : 0;
}

void AF_PdFailPosition(const af_Device& dev, int32_t* best) {
    af_Main_Data* main = dev.main;
    af_Hybrid_Data* hybrid = dev.hybrid;
    if (!main || !hybrid || !best) return;
    // The clustering of the centre windows into the tuned number of clusters.
    const af_hb_View* hb = main->tuning.hb;
    const int32_t k = hb && hb->pd_classify_num != 0 ? hb->pd_classify_num : kPdClassifyDefault;
    Hybrid_PdFailPosition(hybrid, k, best);
}

int32_t AF_FailPosition(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return 0;
    af_MainFlow& f = main->flow;
    int32_t best = main->search.best_pos;
    const af_Table_Data* table = dev.table;
    const af_Table_FrameWords none{};
    const af_Table_FrameWords& t = table ? f.table_record : none;
    const int32_t last = t.boundary[1];
    const af_Table_Posture& posture = t.posture;
    const bool hybrid = AF_HybridIsOn(dev);
    if (hybrid && f.fine_search_done != 0) {
        AF_LOG("[FAIL_POS] keep fine search result\n");
        return best;
    }
    const int32_t fail_ofs = main->tuning.calitable ? main->tuning.calitable->fail_pos : -1;
    if (fail_ofs < 0 && posture.post_comp <= 0) return best;
    best = main->tuning_words.hyperfocal_pos;
    const int32_t roi = main->results.output.roi_sel;
    if (hybrid && roi == kRoiTouch) {
        AF_PdFailPosition(dev, &best);
    } else if (f.target_info[0] != 0 && (roi == kRoiTouch || roi == kRoiCentre)) {
        // Byte 132 of the dual block: the macro-fallback word (its last two digits a percent).
        const int32_t e = main->tuning.dual ? main->tuning.dual->manual_otp[3] : 0;
        const int64_t thr = (100 - int64_t{e % 100}) * last / 100;
        if (f.target_info[0] >= thr) best = last;
        AF_LOG("[Fallback] finalTarget: Target info pos %d, tableMacroThr %d(%d) BestPos %d\n", f.target_info[0],
               af_SatI32(thr), e, best);
    } else if (roi == kRoiFace) {
        // A face ROI takes the face module's fail position when its tuning asks for it.
        const af_FDAF_FrameOut& face = main->flow.fdaf_record;
        if (dev.fdaf && face.fail_pos_valid != 0) {
            best = face.fail_pos;
            AF_LOG("[FDAF][FailPos] overWrite failPos to %d\n", best);
        }
    }
    if (main->mode.mode == kAfModeAuto) best = af_SatI32(int64_t{last} - fail_ofs);
    AF_LOG("[FAIL_POS] posture %d, moveFailPosTo=%d\n", posture.post_comp, best);
    return best;
}

int32_t AF_FinalTarget(const af_Device& dev, int32_t best) {
    af_Main_Data* main = dev.main;
    if (!main) return best;
    const int32_t* v = main->slots.set_convg_pos;
    if (v[0] != 0) return main->tuning_words.hyperfocal_pos;
    const af_Table_Data* table = dev.table;
    if (v[1] >= 1 && table) return AFTblEntry(table, v[1], temp_error(dev));
    if (v[2] >= 1) {
        const int32_t lo = main->focus.range_min, hi = main->focus.range_max;
        return v[2] < lo ? lo : (v[2] > hi ? hi : v[2]);
    }
    return best;
}

void AF_RunSearchEnd(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    af_MainSearch& s = main->search;
    AF_PlfLogCurrPos(dev);
    const int32_t pl_result = AF_PlfSearchEndResult(dev);
    // A point-light scene keeps the point-light module's position, failed or not.
    if (f.search_success == 0 && pl_result == 0 && AF_IsNotPlScene(dev) && f.plf.scene_flag == 0)
        s.best_pos = AF_FailPosition(dev);
    const int32_t error = temp_error(dev);
    s.final_target = AF_FinalTarget(dev, s.best_pos);
    main->focus.requested_pos = s.final_target;
    if (af_MF_Data* mf = dev.mf) MF_SetTargetPos(mf, s.final_target);
    record_search_end(dev, *main, error);
    if (af_Table_Data* table = dev.table) {
        af_Table_Posture& posture = f.table_record.posture;
        Table_SetLastPostComp(table, posture.post_comp);
        posture.last_comp = posture.post_comp;
        AF_LOG("[Posture] update compensate posture posture %d\n", posture.post_comp);
    }
    AF_PlfSearchEndClear(dev, true);  // the point-light result too
    main->results.output.search_word = 0;
    f.frame_scratch = 3;
    if (af_Stats_Data* stats = dev.stats) {
        if (AF_IsOptActiveAllowed(dev)) Stats_SetOptActive(stats);
        else Stats_ClearOptActive(stats);
    }
    // At the target means there and ready: a lens that passes the target on its way to an earlier
    // command (a hybrid move's last correction) is not at rest there.
    if ((f.lens_pos == s.final_target && f.lens_not_ready == 0) || s.ignore_pos > 0) {
        AF_SetFocusPos(dev, s.final_target);
        if (s.move_delay != 0) {
            AF_LOG("[Speed][MoveToBest]Done delay %d TG %d\n", s.move_delay, s.final_target);
            --s.move_delay;
        } else {
            AF_LOG("[Speed][MoveToBest]%d AFing %d move to %d \n", dev.id, dev.id, s.final_target);
            f.reverse_delay = 0;
            AF_state(dev, AF_GetSearchEndNextState(dev));
            af_Scene_RefIn renew{};
            renew.save_af_mode = 1;
            AF_RenewSceneRefs(dev, renew);
            main->control.retrigger_caf = 0;
            f.target_info[0] = 0;
            f.target_info[1] = 0;
        }
    } else {
        AF_SetFocusPos(dev, AF_BackJumpNextPos(dev));
        s.move_delay = main->tuning_words.af_done_delay;
    }
    AF_LOG_CAT("[CAT][AF]GYRO:%d \n", static_cast<int32_t>(f.gyro_mag));
}

void AF_RunMove(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    af_MainSearch& s = main->search;
    const int32_t g = s.final_target;
    int32_t& k = f.back_jump_index;
    if (k > 4) k = 4;
    if (k > 0) {
        --k;
        const int32_t tk = k > 0 ? s.back_jump_table[k - 1] : 0;
        const int32_t target = g < f.lens_pos ? af_SatI32(int64_t{g} + tk) : af_SatI32(int64_t{g} - tk);
        AF_SetFocusPos(dev, target);
        AF_LOG("[Speed] AFing%d move to %d\n", dev.id, target);
        s.move_delay = main->tuning_words.af_done_delay;
        return;
    }
    if (s.move_delay != 0) {
        --s.move_delay;
        return;
    }
    add_dbg(dev, kDbgTarget, g);
    add_dbg(dev, kDbgTarget2, g);
    add_dbg(dev, kDbgTempTarget, int64_t{g} - temp_error(dev));
    add_dbg(dev, kDbgHyper, main->tuning_words.hyperfocal_pos);
    AF_state(dev, AF_STATE_MONITOR);
    if (!(main->mode.mode == kAfModeCafVideo && main->slots.set_convg_pos[0] == 0)) AF_state(dev, AF_STATE_IDLE);
    if (main->mode.mode == kAfModeCalibration) AF_state(dev, AF_STATE_INIT);
    AF_LOG("AFing%d (Done)\n", dev.id);
}
