// The hybrid tracking state on a prepared device: the actions of a scripted tracking step, the
// statistics-hardware check and the fine-search sub-window choice.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "af_state_entries.h"
#include "af_stats_double.h"
#include "af_finesearch_windows.h"
#include "af_pointlight_double.h"
#include "af_table_double.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_fdaf.h"
#include "af_hybrid_double.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_zoomeffect.h"
#include "af_scene.h"
#include "af_scene_double.h"
#include "af_search_Adapter.h"
#include "af_state_history.h"
#include "af_state_hybrid.h"
#include "af_state_machine.h"
#include "af_stats.h"
#include "af_table.h"
#include "af_test_host.h"
#include "af_zoom_double.h"

namespace af_state_hybrid_test {

using af_zoom_double::zoom;
using af_scene_double::scene;
using af_state_entries::states_in;
using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 6;
constexpr int32_t kLens = 400;
af_hb_View g_hb;
af_pl_View g_pl;
af_search_View g_search;
af_common_View g_common;
af_hwthres_View g_hwthres;
af_scene0_View g_scene0;

void make_device() {
    AF_Delete_Main(kDev);
    AF_Delete_Hybrid(kDev);
    AF_Delete_Stats(kDev);
    AF_Delete_Scene(kDev);
    AF_Delete_Table(kDev);
    AF_Delete_PointLight(kDev);
    AF_Delete_ZoomEffect(kDev);
    AF_Delete_FDAF(kDev);
    AF_Create_Main(kDev);
    AF_Create_Hybrid(kDev);
    AF_Create_Stats(kDev);
    AF_Create_Scene(kDev);
    AF_Create_Table(kDev);
    af_stats_double::stats() = af_stats_double::Stats{};
    zoom() = af_zoom_double::ZoomDouble{};
    scene() = af_scene_double::SceneDouble{};
    af_table_double::table() = af_table_double::Table{};
    af_hybrid_double::hybrid() = af_hybrid_double::Hybrid{};
    af_pointlight_double::pointlight() = af_pointlight_double::PointLight{};
    g_hb = {};
    g_pl = {};
    g_search = {};
    g_common = {};
    g_hwthres = {};
    g_scene0 = {};
    af_test::install(1);
}

// A device in state 10 at frame 100, the hybrid on, the lens at 400 in 0..1023, the statistics
// configuration settled and the filter in use the one AFAdb chooses.
af_Main_Data* tracking(int32_t roi_sel) {
    make_device();
    af_hybrid_double::set_enabled(kDev, 1);
    af_hybrid_double::hybrid().conf_threshold = 50;
    af_table_double::table().words.hb_boundary[0] = 100;
    af_table_double::table().words.hb_boundary[1] = 900;
    af_table_double::put_record(AF_GetBuf_Main(kDev));
    af_Main_Data* main = AF_GetBuf_Main(kDev);
    main->tuning.hb = &g_hb;
    main->tuning.pl = &g_pl;
    main->tuning.search = &g_search;
    main->tuning.common = &g_common;
    main->mode.mode = 1;
    main->focus.range_min = 0;
    main->focus.range_max = 1023;
    main->flow.lens_pos = kLens;
    main->flow.frame_number = 100;
    main->flow.iso = 300;
    main->results.output.focus_pos = kLens;
    main->results.output.roi_sel = roi_sel;
    main->slots.hw_set_filter = 1;
    // The frame record: the filter in force 1, the configuration in use 7, the statistics image
    // 4096 x 4096.
    af_stats_double::Stats& rec = af_stats_double::stats();
    rec.filter = 1;
    rec.record.config_number = 7;
    rec.record.image_size[0] = rec.record.image_size[1] = 4096;
    af_Stats_Data* stats = AF_GetBuf_Stats(kDev);
    const int32_t iso[8] = {100, 200, 400, 800, 1600, 3200, 6400, 12800};
    g_hwthres.iso_num = 8;
    memcpy(g_hwthres.iso, iso, sizeof iso);
    stats->hw.hwthres = &g_hwthres;
    stats->hw.last_iso = 300;
    stats->hw.config_number = 7;
    AF_state(af_Device(kDev), AF_STATE_HYBRID_TRACK);
    LoggerCapture::clear();
    return main;
}

void frame(af_Main_Data* main) {
    ++main->flow.frame_number;
    main->flow.skip_init = 0;
    AF_TakeStatsRecord(af_Device(kDev));
    AF_RunStateMachine(af_Device(kDev), main->mode.mode);
}

std::vector<uint32_t> debug_tags(const af_Main_Data* main) {
    std::vector<uint32_t> tags;
    for (int32_t i = 0; i < main->debug.list.count; ++i) tags.push_back(main->debug.list.entries[i].tag & 0xffffu);
    return tags;
}

bool has(const std::vector<uint32_t>& v, uint32_t x) {
    for (uint32_t e : v)
        if (e == x) return true;
    return false;
}

}  // namespace

// Each action of the tracking step: where the state goes, the target written, the hunting
// time-out and re-trigger words, and the debug tags 173/174 for every action but 1.
TEST(AfHybridTrack, Actions) {
    struct Case {
        int32_t action, abort;
        int32_t state;  // entered in the frame (1 keeps 10)
    };
    const Case cases[] = {{1, 0, AF_STATE_HYBRID_TRACK}, {2, 0, AF_STATE_SEARCH_END},
                          {3, 0, AF_STATE_HYBRID_FINE_SEARCH}, {4, 1, AF_STATE_INIT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        af_Main_Data* main = tracking(4);
        main->control.ae.lv_diff_large = 1;
        main->flow.fine_search_done = 1;
        main->flow.search_type = 1;
        // A search handle that ran a search: action 2 initialises it again.
        af_MainSearch& s = main->search;
        s.handle.status = af_search_kSInit;
        s.handle.state.searchParam.searchDir = 1;
        memset(&s.handle.state.run, 0x5a, sizeof s.handle.state.run);
        s.adapter.ownValid = 1;
        s.adapter.own.IsAFSearchEnabled = 1;
        af_hybrid_double::hybrid().track_answer.frame_counter = 3;
        af_hybrid_double::hybrid().track_answer.next_pos = 520;
        af_hybrid_double::hybrid().track_answer.result = c.action;
        af_hybrid_double::hybrid().track_answer.abort = c.abort;
        AF_Create_FDAF(kDev);
        AF_GetBuf_FDAF(kDev)->selected.rop = -25;
        const int32_t before = main->debug.list.count;
        frame(main);
        ASSERT_EQ(af_hybrid_double::hybrid().track_inputs.size(), 1u);
        const af_HybridTrackInput& in = af_hybrid_double::hybrid().track_inputs[0];
        EXPECT_EQ(in.frame_number, 101);
        EXPECT_EQ(in.lens_pos, kLens);
        EXPECT_EQ(in.inf, 100);
        EXPECT_EQ(in.mac, 900);
        EXPECT_EQ(in.iso, 300);
        EXPECT_EQ(in.hw_not_ready, 0);
        EXPECT_EQ(in.roi_kind, 4);
        EXPECT_EQ(in.face_roll, -25);
        if (c.action == 1) {
            EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_HYBRID_TRACK);
            EXPECT_EQ(main->debug.list.count, before);
        } else {
            const std::vector<int32_t> st = states_in(main, 101);
            ASSERT_FALSE(st.empty());
            EXPECT_EQ(st[0], c.state);
            const std::vector<uint32_t> tags = debug_tags(main);
            EXPECT_TRUE(has(tags, 173));
            EXPECT_TRUE(has(tags, 174));
        }
        EXPECT_EQ(main->results.output.focus_pos, 520);
        EXPECT_EQ(main->control.hunting_timeout, c.abort);
        EXPECT_EQ(main->control.retrigger_caf, c.action == 4 ? 1 : 0);
        const uint8_t* run = reinterpret_cast<const uint8_t*>(&s.handle.state.run);
        const bool run_cleared = run[0] == 0 && run[sizeof s.handle.state.run - 1] == 0;
        EXPECT_EQ(run_cleared, c.action == 2);
        // The fine search's start hands the adapter a new search configuration.
        if (c.action != 3) EXPECT_EQ(s.handle.status, static_cast<uint32_t>(af_search_kSInit));
        else EXPECT_EQ(main->search.fine.state, 11);
        EXPECT_EQ(s.handle.state.searchParam.searchDir, 1);
        switch (c.action) {
            case 2:
                EXPECT_EQ(s.best_pos, 520);
                EXPECT_EQ(main->flow.search_success, 1);
                EXPECT_EQ(main->flow.search_finished, 1);
                break;
            case 3:
                EXPECT_EQ(main->flow.search_type, 2);
                EXPECT_EQ(main->flow.keep_lv_diff, 1);
                EXPECT_EQ(main->flow.fine_search_done, 0);
                break;
            case 4:
                EXPECT_EQ(main->flow.trigger_type, 2);
                EXPECT_EQ(main->flow.trigger_target[2], 49);
                EXPECT_EQ(main->flow.search_type, 4);
                EXPECT_EQ(main->flow.keep_lv_diff, 0);
                break;
            default: EXPECT_EQ(main->flow.search_type, 1);
        }
    }
}

// The statistics-hardware check: what rebuilds the configuration and how the wait for it ends.
TEST(AfHybridTrack, CheckHwUpdate) {
    struct Case {
        const char* name;
        int32_t hw_iso, iso;          // the configuration's ISO and the frame's
        int32_t filter_slot;          // AFAdb's choice (the filter in use is 1)
        int32_t countdown;
        int32_t set, cur;             // configuration numbers asked for and in use
        int32_t rv, countdown_after;
        size_t rebuilds;
    };
    const Case cases[] = {
        {"settled", 300, 300, 1, 0, 7, 7, 0, 0, 0},
        {"iso inside band", 250, 390, 1, 0, 7, 7, 0, 0, 0},
        {"iso across I3", 300, 450, 1, 0, 8, 7, 1, 2, 1},
        {"iso below I1 in use", 50, 450, 1, 0, 7, 7, 0, 0, 0},
        {"filter change", 300, 300, 2, 0, 8, 7, 1, 2, 1},
        {"pending counts down", 300, 300, 1, 2, 8, 7, 1, 1, 0},
        {"arrived", 300, 300, 1, 2, 8, 8, 0, 0, 0},
        {"configuration number 0", 300, 300, 1, 2, 0, 7, 0, 0, 0},
        {"wrapped number", 300, 300, 1, 2, 0x7FFFFFF0, -2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        af_Main_Data* main = tracking(1);
        af_Stats_Data* stats = AF_GetBuf_Stats(kDev);
        stats->hw.last_iso = c.hw_iso;
        stats->hw.config_number = c.set;
        af_stats_double::stats().record.config_number = c.cur;
        main->slots.hw_set_filter = c.filter_slot;
        main->flow.hw_check_countdown = c.countdown;
        AF_TakeStatsRecord(af_Device(kDev));  // the frame's record, as the frame's start takes it
        EXPECT_EQ(AF_CheckHwUpdate(af_Device(kDev), c.iso), c.rv);
        EXPECT_EQ(main->flow.hw_check_countdown, c.countdown_after);
        EXPECT_EQ(af_stats_double::stats().hw_updates.size(), c.rebuilds);
    }
    // A configuration number of 0 is reported whatever the log level.
    af_Main_Data* main = tracking(1);
    af_test::install(0);
    AF_GetBuf_Stats(kDev)->hw.config_number = 0;
    main->flow.hw_check_countdown = 1;
    LoggerCapture::clear();
    EXPECT_EQ(AF_CheckHwUpdate(af_Device(kDev), 300), 0);
    ASSERT_EQ(LoggerCapture::lines().size(), 1u);
    EXPECT_EQ(LoggerCapture::lines()[0], "[HB][AFHW] Configure number should not be zero\n");
}

// Centre AF with the full-ROI grid: the full-ROI window becomes the focus area, held to the
// statistics image (4096 wide) and centred in the image where it is wider.
TEST(AfHybridTrack, CheckHwUpdateFullRoi) {
    af_Main_Data* main = tracking(4);
    af_MainFlow& f = main->flow;
    f.pd_grid_rows = 2;
    f.pd_win_mode = 512;
    f.full_roi_flag = 1;
    f.image_w = 6000;
    f.image_h = 4000;
    f.hybrid_full_roi = af_Rect{200, 500, 5000, 3000};
    AF_GetBuf_Stats(kDev)->hw.config_number = 8;  // the rebuild's configuration, not yet arrived
    AF_TakeStatsRecord(af_Device(kDev));
    EXPECT_EQ(AF_CheckHwUpdate(af_Device(kDev), 300), 1);
    EXPECT_EQ(f.af_area.x, 952);
    EXPECT_EQ(f.af_area.w, 4096);
    EXPECT_EQ(f.af_area.y, 500);
    EXPECT_EQ(f.af_area.h, 3000);
    ASSERT_EQ(af_stats_double::stats().hw_updates.size(), 1u);
    EXPECT_EQ(af_stats_double::stats().hw_updates[0], (std::vector<int32_t>{300, 952, 500, 4096, 3000}));
    EXPECT_EQ(main->results.output.is_sel_roi, 1);
    EXPECT_EQ(f.hw_check_countdown, 2);  // three frames asked, one spent waiting
}

// The fine-search sub-window: the best score wins even at index 10 or 11 of 12; among equal
// scores the larger value; none above the threshold gives the centre.
TEST(AfHybridTrack, SelectFsRoi) {
    struct Case {
        const char* name;
        int32_t best;       // the window given the best score (-1: none qualifies)
        int32_t tie;        // a second window with the same score and a larger value (-1: none)
        int32_t expected;
    };
    const Case cases[] = {{"best at 10", 10, -1, 10}, {"best at 11", 11, -1, 11}, {"best at 0", 0, -1, 0},
                          {"tie: larger value", 3, 7, 7}, {"none qualifies", -1, -1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        af_Main_Data* main = tracking(4);
        main->flow.hybrid_grid[0] = 4;
        main->flow.hybrid_grid[1] = 3;
        af_Stats_FrameOut& rec = af_stats_double::stats().record;
        // Plain windows: a = 1000, b = 0, c = 9: o = 100, m = 100, score 99 (a = 100: o = 10, not
        // above the threshold 12). Best: a = 100000, b = 1, c = 99 with the saturation threshold
        // 210: o = 1008, m = 1000, score 100.
        auto set = [&](int32_t i, uint64_t g, uint64_t sat, uint64_t gcnt) {
            rec.items.multi[i].g = g;
            rec.items.multi[i].sat = sat;
            rec.items.multi[i].gcnt = gcnt;
        };
        for (int32_t i = 0; i < 12; ++i) {
            set(i, c.best < 0 ? 100 : 1000, 0, 9);
            rec.fine.fv_multi[i].set[0] = 500;  // the value of filter set 0 (H1)
        }
        for (int32_t w : {c.best, c.tie})
            if (w >= 0) set(w, 100000, 1, 99);
        if (c.tie >= 0) rec.fine.fv_multi[c.tie].set[0] = 900;
        int32_t index = -1;
        AF_TakeStatsRecord(af_Device(kDev));
        EXPECT_EQ(AF_SelectFsRoi(af_Device(kDev), 12, &index), 100);
        EXPECT_EQ(index, c.expected);
    }
}

// The point-light feed of each step by FV window kind: the frame record's green sum, G count,
// saturated count and histogram of the window (the spot, PL window A, full window i of the
// sub-window, all full windows), and the run's Scnt extremes with their lens positions; the Scnt
// of the step before is the reference.
TEST(AfHybridTrack, PointLightFeed) {
    enum { kSpot, kPlA, kFull2, kFullAll };
    const int32_t kWindow[] = {kStatsFrameSpot, kStatsFramePlA, kStatsFrameFull, kStatsFrameFullAll};
    struct Case {
        const char* name;
        int32_t roi_sel, win_type, win_mode;
        int32_t window;  // the window expected
    };
    const Case cases[] = {{"touch window", 1, 0, 0, kSpot},
                          {"centre: PL window A", 4, 0, 0, kPlA},
                          {"PD sub-window", 4, 4, 0, kFull2},
                          {"second AP window", 4, 0, 512, kFullAll}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        af_Main_Data* main = tracking(c.roi_sel);
        AF_Create_PointLight(kDev);
        main->flow.pd_grid_rows = 2;
        main->flow.pd_win_type = c.win_type;
        main->flow.pd_win_mode = c.win_mode;
        AF_GetBuf_Hybrid(kDev)->frame_out.sub_index = 2;
        af_hybrid_double::hybrid().track_answer.result = 1;
        af_hybrid_double::hybrid().track_answer.next_pos = kLens;
        // The window the feed asks for answers 7000 green, 900 green pixels, histogram bin 5.
        af_Stats_FrameOut& rec = af_stats_double::stats().record;
        rec.window.gsum = 7000;
        rec.window.gcnt = 900;
        rec.window.hist[5] = 11;
        // Scnt per step and the lens position of the step.
        const int32_t scnt[] = {0, 50, 20, 80, 30};
        for (int32_t k = 0; k < 5; ++k) {
            rec.window.scnt = scnt[k];
            // The spot's saturated per mille: its Scnt of 900 green pixels as the target, else 1 of 1.
            rec.items.spot_sat_ratio = c.window == kSpot ? static_cast<uint64_t>(scnt[k]) * 1000 / 900 : 1000;
            main->flow.lens_pos = 300 + 10 * k;
            frame(main);
            // The feed's window, asked of the frame after the frame's own record.
            const std::vector<af_Stats_FrameIn>& asked = af_stats_double::stats().frames;
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked.back().frame_number, main->flow.frame_number);
            EXPECT_EQ(asked.back().window, kWindow[c.window]);
            EXPECT_EQ(asked.back().index, c.window == kFull2 ? 2 : 0);
        }
        ASSERT_EQ(af_pointlight_double::pointlight().track_frames.size(), 5u);
        const af_PointLight_TrackFrame& t = af_pointlight_double::pointlight().track_frames[4];
        EXPECT_EQ(t.gsum, 7000);
        EXPECT_EQ(t.gpixel, 900);
        EXPECT_EQ(t.hist[5], 11);
        // The spot's saturated per mille: 30 of its 900 green pixels as the target, else 1 of 1.
        EXPECT_EQ(t.sat_pct, c.window == kSpot ? 33 : 1000);
        EXPECT_EQ(t.scnt, 30);
        EXPECT_EQ(t.scnt_ref, 80);
        EXPECT_EQ(t.lens_pos, 340);
        EXPECT_EQ(t.scnt_max, 80);
        EXPECT_EQ(t.scnt_max_pos, 330);
        EXPECT_EQ(t.scnt_min, 20);  // the smallest non-zero
        EXPECT_EQ(t.scnt_min_pos, 320);
        EXPECT_EQ(main->flow.fv_win_kind, c.win_mode == 512 ? 6 : (c.win_type == 4 ? 5 : 3));
    }
}

// The point-light scene counter during the move: confident frames on a steady camera count up
// from the second in a row, a miss counts down to 1; above two, a dark scene with the window's
// check on takes the background to the full window and marks the result 3; at 1 the result is
// cleared.
TEST(AfHybridTrack, PointLightSceneCounter) {
    struct Case {
        const char* name;
        int32_t roi_sel, mode, iso, gyro_thr;
        int32_t cen, ap;              // IsCenPlScene, IsApPlScene
        std::vector<int32_t> conf;    // the confidence of each step (threshold 60)
        std::vector<int32_t> counts;  // the counter after each step
        int32_t bg_to_full;
        int32_t last_result;          // the last result written (-1 unchanged)
        int32_t scene_iso;
    };
    const Case cases[] = {
        {"centre point light", 4, 2, 400, 10, 1, 0, {80, 80, 80, 80}, {1, 2, 3, 4}, 1, 3, 800},
        {"miss counts down", 4, 2, 400, 10, 1, 0, {80, 80, 80, 50, 80}, {1, 2, 3, 2, 2}, 1, -1, 800},
        {"never qualifies", 4, 2, 400, 10, 1, 0, {50, 60}, {1, 1}, 0, 0, 800},
        {"camera moving", 4, 2, 400, 0, 1, 0, {80, 80, 80, 80}, {1, 1, 1, 1}, 0, 0, 800},
        {"too bright an ISO", 4, 2, 900, 10, 1, 0, {80, 80, 80, 80}, {1, 2, 3, 4}, 0, -1, 800},
        {"touch without its check", 1, 1, 400, 10, 1, 0, {80, 80, 80, 80}, {1, 2, 3, 4}, 0, -1, 800},
        {"touch with its check", 1, 1, 400, 10, 0, 1, {80, 80, 80, 80}, {1, 2, 3, 4}, 1, 3, 800},
        {"mode 3: the second ISO limit", 4, 3, 400, 10, 1, 0, {80, 80, 80, 80}, {1, 2, 3, 4}, 0, -1, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        af_Main_Data* main = tracking(c.roi_sel);
        AF_Create_PointLight(kDev);
        af_PointLight_FrameWords& p = main->flow.pointlight_record;  // as the frame's inputs took it
        p.scene_conf_th = 60;
        p.scene_cap_iso = 800;
        p.scene_video_iso = 300;
        g_scene0.gyro_stb_thr = c.gyro_thr;
        main->tuning.scene0 = &g_scene0;
        main->mode.mode = c.mode;
        main->flow.iso = c.iso;
        main->slots.pl_scene_check[0] = c.cen;
        main->slots.pl_scene_check[1] = c.ap;
        main->slots.pl_scene_check[2] = 1;
        main->flow.pl_scene_count = 1;  // as a run starts
        af_hybrid_double::hybrid().track_answer.result = 1;
        af_hybrid_double::hybrid().track_answer.next_pos = kLens;
        std::vector<int32_t> counts;
        for (int32_t v : c.conf) {
            af_pointlight_double::pointlight().confidence = v;
            frame(main);
            counts.push_back(main->flow.pl_scene_count);
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(main->flow.bg_to_full, c.bg_to_full);
        ASSERT_EQ(af_pointlight_double::pointlight().move_scenes.size(), c.conf.size());
        EXPECT_EQ(af_pointlight_double::pointlight().move_scenes.back(), (std::vector<int32_t>{c.scene_iso, c.last_result}));
    }
}

// Each step hands the zoom-effect module the step: the latest target, the fine flag with the
// step's convergence threshold, the PD search step at the frame's ISO (10 % of the 800-DAC table,
// at 100 % speed up to ISO 400, 50 % from ISO 800, interpolated between) and the lens position;
// the step's window becomes the statistics region only while the compensation is on for the ROI.
TEST(AfHybridTrack, ZoomEffectStepInfo) {
    struct Case {
        const char* name;
        int32_t iso, action, ze_roi;
        int32_t step_size, step_mode, zec_step;
        int32_t written;
    };
    const Case cases[] = {{"low ISO, tracking", 300, 1, 1, 80, 0, 12, 1},
                          {"between the ISO bounds", 600, 1, 1, 60, 0, 12, 1},
                          {"high ISO, to the fine search", 1000, 3, 1, 40, 1, 12, 1},
                          {"compensation off for the ROI", 300, 1, 4, 80, 0, 12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        af_Main_Data* main = tracking(1);
        AF_Create_ZoomEffect(kDev);
        g_search.StepSizeMaxSearch = 10;
        g_search.PDSearchSpeed = 100;
        g_search.PDSearchSpeedLowLight = 50;
        g_search.ISOLowLightMin = 400;
        g_search.ISOLowLightMax = 800;
        af_table_double::table().words.inf_pos = 100;
        af_table_double::table().words.macro_pos = 900;
        af_table_double::put_record(AF_GetBuf_Main(kDev));
        zoom().enabled_roi = c.ze_roi;
        main->flow.iso = c.iso;
        main->flow.latest_target[0] = 600;
        af_hybrid_double::hybrid().track_answer.result = c.action;
        af_hybrid_double::hybrid().track_answer.next_pos = 520;
        af_hybrid_double::hybrid().track_answer.conv_thr = 12;
        frame(main);
        ASSERT_EQ(zoom().steps.size(), 1u);
        const af_ZoomEffect_FrameIn& step = zoom().steps[0];
        EXPECT_EQ(step.window_kind, kAfZeStepWindow);
        EXPECT_EQ(step.roi_sel, main->results.output.roi_sel);
        EXPECT_EQ(step.step.target, 600);
        EXPECT_EQ(step.step.step_cur, kLens);
        EXPECT_EQ(step.step.step_size, c.step_size);
        EXPECT_EQ(step.step.step_mode, c.step_mode);
        EXPECT_EQ(step.step.zec_step, c.zec_step);
        EXPECT_EQ(step.where.lens_pos, kLens);
        EXPECT_EQ(main->results.hw_config.apply, c.written);
        EXPECT_EQ(LoggerCapture::linesWith("LZEff Set X:").size(), static_cast<size_t>(c.written));
    }
}

// The face and object region changes the scene module reports rebuild the statistics
// configuration on the new region, but only for the ROI selection they belong to; the handler
// runs the check for them without any other reason.
TEST(AfHybridTrack, CheckHwUpdateRegionChanges) {
    struct Case {
        const char* name;
        int32_t roi_sel, face_update, object_update;
        std::vector<int32_t> rebuilt;  // {iso, x, y, w, h} of the rebuild (empty: none)
        const char* line;
    };
    const Case cases[] = {
        {"face in face AF", 3, 1, 0, {300, 100, 200, 300, 400}, "[HB][AFHW] ROI change to FDSTAT(100,200,300,400)\n"},
        {"object in object tracking", 2, 0, 1, {300, 10, 20, 30, 40}, "[HB][AFHW] ROI change to OTSTAT ROI to (10,20,30,40) \n"},
        {"face in object tracking", 2, 1, 0, {}, nullptr},
        {"object in face AF", 3, 0, 1, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        af_Main_Data* main = tracking(c.roi_sel);
        AF_Create_FDAF(kDev);
        const int32_t face_stat_win[5] = {100, 200, 300, 400, 0};
        memcpy(main->flow.fdaf_record.stat_windows.stat_win, face_stat_win, sizeof face_stat_win);
        af_Scene_FrameWords& words = scene().frame.words;
        words.face_roi_update = c.face_update;
        words.object_roi_update = c.object_update;
        const int32_t object_win[4] = {10, 20, 30, 40};
        memcpy(words.object_win, object_win, sizeof object_win);
        AF_GetBuf_Stats(kDev)->hw.config_number = 8;  // the rebuild's configuration, not yet arrived
        af_hybrid_double::hybrid().track_answer.result = 1;
        af_hybrid_double::hybrid().track_answer.next_pos = kLens;
        frame(main);
        ASSERT_EQ(af_hybrid_double::hybrid().track_inputs.size(), 1u);
        EXPECT_EQ(af_hybrid_double::hybrid().track_inputs[0].hw_not_ready, c.rebuilt.empty() ? 0 : 1);
        if (c.rebuilt.empty()) {
            EXPECT_TRUE(af_stats_double::stats().hw_updates.empty());
            EXPECT_EQ(main->flow.hw_check_countdown, 0);
        } else {
            ASSERT_EQ(af_stats_double::stats().hw_updates.size(), 1u);
            EXPECT_EQ(af_stats_double::stats().hw_updates[0], c.rebuilt);
            EXPECT_EQ(main->results.output.is_sel_roi, 1);
            EXPECT_EQ(main->flow.hw_check_countdown, 2);
            EXPECT_EQ(LoggerCapture::linesWith(c.line).size(), 1u);
        }
    }
}

}  // namespace af_state_hybrid_test
