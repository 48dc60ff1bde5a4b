// The point-light contrast search ("PLF"): the per-step feed of the point-light module and the
// walk over the published AF table that replaces the search adapter on point-light scenes.
#include "af_plf.h"
#include "af_device.h"

#include <string.h>

#include "af_debug_info.h"
#include "af_lens_writes.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_pointlight.h"
#include "af_state_history.h"
#include "af_stats.h"
#include "af_table.h"
#include "af_video_afc.h"

namespace {

constexpr uint32_t kDbgPlfStop = 205;
constexpr uint32_t kDbgFullPath = 18;
constexpr int32_t kFullPathCode = 3;
constexpr int32_t kRoiObject = 2, kRoiFace = 3, kRoiCentre = 4;
constexpr int32_t kKindSubWin = 5, kKindSecondAp = 6;
// A walk step at or beyond this count may stop on the PLFV maximum.
constexpr int32_t kPlfvStopSteps = 4;

// The statistics window of the step by the FV window kind: all full windows (the second AP
// window), full window i (the PD sub-window), point-light window B (the CAF window) or the spot.
// The frame record carries its green sum (the step's FV), saturated count, point-light FV,
// corners and histogram.
struct StepWindow {
    int32_t window, index;
};

StepWindow step_window(const af_Main_Data& main) {
    const af_MainFlow& f = main.flow;
    if (f.fv_win_kind == kKindSecondAp) return {kStatsFrameFullAll, 0};
    if (f.fv_win_kind == kKindSubWin) return {kStatsFrameFull, f.sub_win_index};
    if (main.results.output.roi_sel == kRoiCentre) return {kStatsFramePlB, 0};
    return {kStatsFrameSpot, 0};
}

af_Table_Show show_table(const af_Device& dev) {
    af_Table_Show t{};
    if (dev.table && dev.main) t = dev.main->flow.table_record.show;
    t.count = af_ClampI32(t.count, 0, kAfTableShowMax);
    return t;
}

int32_t clamp_to_table(const af_Device& dev, int32_t p) {
    int32_t first = 0, last = 0;
    if (dev.table && dev.main) {
        first = dev.main->flow.table_record.boundary[0];
        last = dev.main->flow.table_record.boundary[1];
    }
    return af_ClampBetween(p, first, last);
}

// The walk's context of one step.
struct Walk {
    const af_Device& dev;
    af_Main_Data& main;
    af_PointLight_Data* pl;
    af_PointLight_WalkValues v;
    int32_t i, p;
    bool done = false;  // a stop or a direction change was taken

    af_MainFlow& f() { return main.flow; }
    bool boundary() { return AF_IsAtTableBound(dev, p) != 0; }

    void stop(int32_t code) {
        f().search_success = 1;
        f().search_finished = 1;
        AF_state(dev, AF_STATE_SEARCH_END);
        afc_addDebugInfo(dev, kDbgPlfStop, static_cast<uint32_t>(code), 0);
        done = true;
    }
    void stop1(int32_t code, int32_t value) {
        stop(code);
        AF_LOG("[PLF Stop1] move to %d\n", value);
    }
    void stop2(int32_t code, int32_t value) {
        stop(code);
        AF_LOG("[PLF Stop2] move to %d\n", value);
    }
    void boundary_stop1(int32_t value) {
        stop(1);
        AF_LOG("[PLF 1st Boundary Stop]Move to %d\n", value);
    }
    void plfv_stop() {
        f().plf.plfv_max_stop = 1;
        stop(1);
        if (f().plf_pass == 0) AF_LOG("[PLF Stop1]PLFV find maximum value, move to %d.totIdx= %d\n", v.pmax, i);
        else AF_LOG("[PLF Stop2]PLFV find maximum value, move to %d.totIdx= %d\n", v.pmax, i);
    }
    enum Reason { kPlain, kPlfv, kBoundary };
    void dirchg(Reason reason) {
        af_MainFlow& fl = f();
        const int32_t old_dir = fl.search_dir;
        fl.plf_pass = 1;
        fl.plf.searching = 1;
        fl.search_dir = old_dir == 1 ? -1 : 1;
        fl.step_index = 0;
        fl.plf.moves = 0;
        if (pl) PointLight_ResetStat(pl, main.focus.range_min, main.focus.range_max);
        fl.search_start = clamp_to_table(dev, fl.lens_pos);
        const af_Table_Show t = show_table(dev);
        const int32_t k = af_ClampI32(AF_GetStartTableIndex(dev, fl.table_start_index, t.count), 0,
                                      t.count > 0 ? t.count - 1 : 0);
        fl.table_start_index = k;
        int32_t target = k;
        if (fl.plf.at_start == 1) target = fl.search_dir == 1 ? (k > 0 ? k - 1 : 0) : (k + 1 < t.count ? k + 1 : k);
        AF_SetFocusPos(dev, t.pos[target]);
        if (reason == kPlfv) AF_LOG("[PLF DIRCHG on account of PLFV] start at %d and move to %d\n", fl.search_start, t.pos[k]);
        else if (reason == kBoundary)
            AF_LOG("[PLF DIRCHG on account of Boundary Stop] start at %d and move to %d\n", fl.search_start, t.pos[k]);
        else AF_LOG("[PLF DIRCHG] start at %d and move to %d\n", fl.search_start, t.pos[k]);
        done = true;
    }
    void dirchg_plain() { dirchg(kPlain); }
    void dirchg_plfv() { dirchg(kPlfv); }
    void dirchg_boundary() { dirchg(kBoundary); }

    // The first pass's peak test with step u.
    void peak_test(int32_t u) {
        if (v.tmin > 0 && v.tmin < u && v.wmin > 0 && v.wmin < u && v.gmax != u && v.lr < v.t[1]) {
            stop1(1, v.tmin);
        } else if (v.lr >= v.t[0] || boundary()) {
            if (boundary()) dirchg_plain();
        } else if (v.tmin == 0 && u != 0 && v.wmin == 0) {
            dirchg_plain();
        }
    }
    // The first pass's tail test.
    void tail_test() {
        if (v.tmin >= i) {
            if (!boundary()) return;
            if (v.wmin != 0 && v.tmin != 0 && v.wmin != i && v.tmin != i)
                boundary_stop1(v.wmin);
            else
                dirchg_boundary();
        } else if (v.tmin == 0 || v.wmin == 0) {
            dirchg_plain();
        } else {
            stop1(1, v.tmin);
        }
    }
    void second_boundary() {
        if (!boundary()) return;
        stop(2);
        AF_LOG("[PLF 2nd Boundary Stop] Move to %d\n", v.wmin);
    }
    void tail_test2() {
        if ((v.wmin > 0 && v.wmin < i) || (v.tmin > 0 && v.tmin < i)) stop2(2, v.wmin);
        else second_boundary();
    }
    // The ratio tests on a PLFV maximum behind the step, with the tail test of the pass.
    void ratio_tests(bool first_pass) {
        auto tail = [&] { first_pass ? tail_test() : tail_test2(); };
        if (v.lpr >= v.t[2] || v.rpr >= v.t[2]) {
            if (!first_pass || (v.tmin != 0 && v.wmin != 0 && v.tmin != i && v.wmin != i)) plfv_stop();
            else if (boundary()) dirchg_plain();
        } else if (v.lpr <= v.t[3] && v.rpr <= v.t[3]) {
            tail();
        } else if (v.lr <= v.t[1]) {
            if (v.tmin == i && v.wmin == i && i != 0 && i >= kPlfvStopSteps) plfv_stop();
            else tail();
        } else {
            if (i >= kPlfvStopSteps) plfv_stop();
            else tail();
        }
    }

    void pass0() {
        af_MainFlow& fl = f();
        fl.search_dir = p > main.search.reference_pos ? 1 : -1;
        if (pl && v.stop) {
            stop(0);
            return;
        }
        if (fl.plf.at_start == 0) {
            if (v.tmin < i) {
                if (v.tmin == 0 || v.wmin == 0) dirchg_plain();
                else stop1(1, v.tmin);
            } else if (v.tmin == i || v.wmin == i) {
                if (v.pmax != i && v.pmax >= 2) plfv_stop();
            } else if (boundary()) {
                if (v.wmin != 0) boundary_stop1(v.wmin);
                else dirchg_boundary();
            }
            return;
        }
        if (v.pmax == 0 && i == 0) {
            peak_test(0);
        } else if (v.pmax == 0) {
            if (v.pmin == 0) peak_test(i);
            else if (v.lr >= v.t[0]) dirchg_plfv();
            else if ((v.tmin != 0 && v.tmin != i) || (v.wmin != 0 && v.wmin != i)) stop1(1, v.tmin);
            else if (boundary()) dirchg_plfv();
            else if (v.wmin == 0 && (v.tmin == 0 || v.gmax == i)) dirchg_plfv();
        } else if (v.pmax == i) {
            peak_test(i);
        } else {
            ratio_tests(true);
        }
    }

    void pass1() {
        if (f().plf.at_start == 1) {
            if (v.pmax == 0 || v.pmax == i || v.pmax == v.pmin) {
                if (v.tmin > 0 && v.tmin < i && v.wmin > 0 && v.wmin < i && v.gmax != i && v.lr < v.t[1])
                    stop2(1, v.tmin);
                else
                    second_boundary();
            } else {
                ratio_tests(false);
            }
            return;
        }
        if ((v.wmin > 0 && v.wmin < i) || (v.tmin > 0 && v.tmin < i)) {
            stop2(2, v.wmin);
        } else if (v.tmin == i || v.wmin == i || (v.tmin == 0 && v.wmin == 0 && v.tmax == i && v.wmax == i)) {
            if (v.pmax != i && v.pmax >= 2) plfv_stop();
        } else {
            second_boundary();
        }
    }

    // One entry along the direction; near the start a walk begun on a point light takes one more
    // for the lens only, so that it leaves the blur it started in.
    void move() {
        af_MainFlow& fl = f();
        const af_Table_Show t = show_table(dev);
        if (t.count < 1) return;
        fl.search_start = clamp_to_table(dev, fl.lens_pos);
        int32_t k = af_ClampI32(AF_GetStartTableIndex(dev, fl.table_start_index, t.count), 0, t.count - 1);
        if (fl.search_dir == 1) {
            if (k < t.count - 1) ++k;
        } else if (k > 0) {
            --k;
        }
        int32_t target = k;
        if (fl.plf.at_start == 1 && t.count >= 2) {
            const int64_t half = (t.pos[1] > t.pos[0] ? int64_t{t.pos[1]} - t.pos[0] : int64_t{t.pos[0]} - t.pos[1]) / 2;
            const int64_t d = t.pos[k] > fl.search_start ? int64_t{t.pos[k]} - fl.search_start
                                                         : int64_t{fl.search_start} - t.pos[k];
            if (d <= half) {
                if (fl.search_dir == 1 && k < t.count - 1) target = k + 1;
                else if (fl.search_dir != 1 && k > 0) target = k - 1;
            }
        }
        fl.table_start_index = k;
        AF_SetFocusPos(dev, t.pos[target]);
        AF_LOG("[PLF Mov]Move to %d\n", t.pos[k]);
        fl.step_index = i + 1;
        ++fl.plf.moves;
        if (fl.plf.moves >= t.count) {
            fl.step_index = 0;
            main.search.best_pos = main.tuning_words.hyperfocal_pos;
            fl.plf.full_path = 1;
            fl.search_success = 0;
            fl.search_finished = 1;
            AF_state(dev, AF_STATE_SEARCH_END);
            afc_addDebugInfo(dev, kDbgFullPath, kFullPathCode, 0);
            AF_LOG("[No peak stop] Full path searched\n");
        }
    }
};

// Whether the walk decides the search step: point-light AF enabled and a point-light scene (or
// the search mode that walks whatever the scene).
bool walk_runs(const af_PointLight_WalkValues& v, int32_t search_mode) {
    return v.enabled && (v.scene || search_mode == 1);
}
bool walk_runs(const af_PointLight_Data* pl, int32_t search_mode) {
    af_PointLight_WalkValues v;
    PointLight_GetWalkValues(pl, &v);
    return walk_runs(v, search_mode);
}

// The statistics window's frame record and the point-light module's frame input made of it;
// false (a zero window) without the modules.
bool frame_window(const af_Device& dev, int32_t window, int32_t index, af_Stats_FrameWindow* w,
                  af_PointLight_FrameIn* pin) {
    *w = af_Stats_FrameWindow{};
    const af_Main_Data* main = dev.main;
    af_Stats_Data* stats = dev.stats;
    if (!main || !stats || !dev.pointlight) return false;
    const af_MainFlow& f = main->flow;
    const af_Stats_FrameIn sin = {f.frame_number, f.lens_pos, window, index};
    af_Stats_FrameOut sout{};
    Stats_RunFrame(stats, &sin, &sout);
    *w = sout.window;
    *pin = af_PointLight_FrameIn{f.frame_number, f.lens_pos, w->x0, w->y0, w->x1, w->y1,
                                 w->xnum, w->ynum, w->total, af_SatI32(w->gcnt),
                                 w->gsum};
    return true;
}

}  // namespace

void AF_PlFeed(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    af_MainPlfWords& w = f.plf;
    w.contrast_mark = 1;
    af_PointLight_Data* pl = dev.pointlight;
    if (!pl || !PointLight_IsEnabled(pl)) return;
    const int32_t mode = main->mode.mode;
    const af_Stats_Data* stats = dev.stats;
    const StepWindow sw = step_window(*main);
    // The window first (its blocks, G count and G sum), then the step's sample of it: the module
    // takes both in one call.
    af_PointLight_FeedIn feed{};
    af_Stats_FrameWindow win{};
    feed.has_frame = frame_window(dev, sw.window, sw.index, &win, &feed.frame) ? 1 : 0;
    af_PointLight_StepSample& in = feed.sample;
    // The step's sample slot: the search step's index, wrapped as the step wraps it.
    const int32_t step = f.step_index > 0 ? f.step_index : 0;
    in.index = step % kAfSearchSteps;
    in.iso = f.iso;
    in.lv = main->control.lv;
    in.angle = main->control.tilt;
    in.pos = f.lens_pos;
    in.fv = win.gsum;
    in.scnt = win.scnt;
    in.spot_plfv = win.plfv & INT64_MAX;
    in.xs = win.x0;
    in.ys = win.y0;
    in.xe = win.x1;
    in.ye = win.y1;
    memcpy(in.hist, win.hist, sizeof in.hist);
    const int32_t roi = main->results.output.roi_sel;
    in.af_type = PointLight_AfTypeOfRoi(roi);
    feed.frame_number = f.frame_number;
    feed.video_mode = mode == 2 || mode == 3 ? 1 : 0;
    feed.may_enter = roi != kRoiObject && roi != kRoiFace && f.plf_pass == 0 ? 1 : 0;
    feed.cx = int64_t{f.af_area.x} + f.af_area.w / 2;
    feed.cy = int64_t{f.af_area.y} + f.af_area.h / 2;
    feed.image_w = f.image_w;
    feed.image_h = f.image_h;
    feed.display = f.lens_pos;
    feed.flash = f.flash ? 1 : 0;
    af_PointLight_FeedOut out{};
    PointLight_FeedStep(pl, &feed, &out);
    // A walk taking over from a contrast search keeps the search's index (and its samples) while
    // the slots left hold a whole walk. Otherwise its moves would take the index past the last
    // sample slot and its tests would compare samples written at other indices: its scan starts
    // here instead, this sample the first of it, as after its direction change.
    if (step > 0 && f.plf_pass == 0 && w.moves == 0 && int64_t{step} + show_table(dev).count > kAfSearchSteps &&
        walk_runs(pl, w.search_mode)) {
        PointLight_ResetStat(pl, main->focus.range_min, main->focus.range_max);
        in.index = 0;
        feed.may_enter = 0;
        af_PointLight_FeedOut again{};
        PointLight_FeedStep(pl, &feed, &again);
        f.step_index = 0;
    }
    w.prev_scnt = out.prev_scnt;
    // The largest and the smallest non-zero Scnt of the search, with where they were seen.
    const int32_t word = stats ? f.stats_record.debug_word : 0;
    if (in.scnt > f.pl_scnt_max[0]) {
        f.pl_scnt_max[0] = in.scnt;
        f.pl_scnt_max[1] = word;
        f.pl_scnt_max[2] = f.lens_pos;
    }
    if (in.scnt > 0 && (f.pl_scnt_min[0] == 0 || in.scnt < f.pl_scnt_min[0])) {
        f.pl_scnt_min[0] = in.scnt;
        f.pl_scnt_min[1] = word;
        f.pl_scnt_min[2] = f.lens_pos;
    }
    if (out.checked) {
        w.at_start = out.at_start;
        if (out.confident) w.scene_flag = 1;
    }
    if (out.low_scnt) {
        w.scene_flag = 0;
        AF_LOG("[PLF] abnormal by low scnt %d (%d)", in.scnt, out.scnt_min);
    }
}

af_Stats_FrameWindow AF_PlFrameWindow(const af_Device& dev, int32_t window, int32_t index) {
    af_Stats_FrameWindow w{};
    af_PointLight_FrameIn pin{};
    if (!frame_window(dev, window, index, &w, &pin)) return w;
    af_PointLight_FrameOut pout{};
    PointLight_RunFrame(dev.pointlight, &pin, &pout);
    return w;
}

namespace {

// One walk step on the scan values the module answered for it.
void walk_step(const af_Device& dev, af_Main_Data* main, const af_PointLight_WalkValues& v, int32_t i, int32_t p) {
    Walk walk{dev, *main, dev.pointlight, v, i, p};
    main->flow.plf.searching = 0;
    if (main->flow.plf_pass == 0) walk.pass0();
    else walk.pass1();
    if (walk.done || AF_GetCurState(dev) != AF_STATE_SEARCH || main->flow.plf.searching != 0) return;
    walk.move();
}

}  // namespace

void AF_PlfStep(const af_Device& dev, int32_t i, int32_t p) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_PointLight_WalkValues v;
    PointLight_GetWalkValues(dev.pointlight, &v);
    walk_step(dev, main, v, i, p);
}

int32_t AF_PlfSearchStep(const af_Device& dev, int32_t i, int32_t p) {
    af_Main_Data* main = dev.main;
    const af_PointLight_Data* pl = dev.pointlight;
    if (!main || !pl) return 0;
    // The scan values are taken once: whether the walk runs, and what its step decides on.
    af_PointLight_WalkValues v;
    PointLight_GetWalkValues(pl, &v);
    const int32_t mode = main->flow.plf.search_mode;
    if (!walk_runs(v, mode)) return 0;
    walk_step(dev, main, v, i, p);
    AF_LOG("[af_search] Skip: isEnabled %d isSearchMode %d\n", AFSearch_IsEnabled(&main->search.adapter) ? 1 : 0, mode);
    return 1;
}

int32_t AF_IsNotPlScene(const af_Device& dev) {
    const af_PointLight_Data* pl = dev.pointlight;
    return PointLight_IsPlScene(pl) ? 0 : 1;
}

void AF_PlfLogCurrPos(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    if (!main) return;
    const af_PointLight_Data* pl = dev.pointlight;
    AF_LOG("[CurrPos] %d [PLF][ContrastAF] %d [PLEnable] %d\n", main->flow.lens_pos, main->flow.plf.contrast_mark,
           pl && PointLight_IsEnabled(pl) ? 1 : 0);
}

int32_t AF_PlfSearchEndResult(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    af_PointLight_Data* pl = dev.pointlight;
    if (!main || !pl) return 0;
    af_MainFlow& f = main->flow;
    if (f.plf.contrast_mark == 0) return 0;
    af_PointLight_ScanEndIn in{};
    in.scene_flag = f.plf.scene_flag == 1 ? 1 : 0;
    in.inf_pos = main->tuning_words.hyperfocal_pos;
    in.range_b = dev.table ? f.table_record.boundary[0] : 0;
    in.range_c = dev.table ? f.table_record.boundary[1] : 0;
    af_PointLight_ScanEnd end{};
    PointLight_EndScan(pl, &in, &end);
    if (!end.selected) return 0;
    main->search.best_pos = end.best_pos;
    // A scan that fell back to the far end found no point light in focus.
    if (end.fallback_inf != 0) f.search_success = 0;
    AF_LOG("[PLF] ret=%d, BestPos=%d idx=%d/%d\n", end.result, main->search.best_pos, end.curve, f.step_index);
    return 1;
}

void AF_PlfSearchEndClear(const af_Device& dev, bool clear_result) {
    af_Main_Data* main = dev.main;
    af_PointLight_Data* pl = dev.pointlight;
    if (!main) {
        if (pl && clear_result) PointLight_ClearResult(pl);
        return;
    }
    af_MainPlfWords& w = main->flow.plf;
    w.contrast_mark = 0;
    af_PointLight_SearchEnd end{};
    if (pl) PointLight_EndSearch(pl, clear_result ? 1 : 0, &end);
    if (w.scene_flag == 1) {
        w.scene_flag = 0;
        AF_LOG("[PLF] Reset PL Scene = 0\n");
    }
    if (end.abnormal_cleared) AF_LOG("[PLF] Reset abnormal_flag = 0\n");
}
