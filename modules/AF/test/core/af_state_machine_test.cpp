// The state machine on a prepared Main buffer, frame by frame: the scene-change step, Monitor,
// INIT, the Prepare states and CAF Prepare. Each frame is run as the per-frame flow runs it: the
// frame number advances and the skip-INIT and ROI-update flags start cleared.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "af_core.h"
#include "af_state_entries.h"
#include "af_stats_double.h"
#include "af_pointlight_double.h"
#include "af_table_double.h"
#include "af_fdaf.h"
#include "af_fdaf_double.h"
#include "af_hybrid.h"
#include "af_hybrid_double.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_scene_double.h"
#include "af_state_history.h"
#include "af_state_machine.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_syncaf_double.h"
#include "af_table.h"
#include "af_test_host.h"
#include "af_zoomeffect.h"
#include "af_zoomtrack.h"
#include "af_zoom_double.h"

namespace af_state_machine_test {

using af_stats_double::stats;
using af_zoom_double::zoom;
using af_state_entries::states_in;
using af_scene_double::scene;
using af_syncaf_double::syncaf;
using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 5;
constexpr int32_t kLens = 400;
af_hb_View g_hb;
af_pl_View g_pl;
af_search_View g_search;
af_common_View g_common;

using Create = int32_t (*)(uint32_t);
using Delete = int32_t (*)(uint32_t);
const Create kCreate[] = {AF_Create_Main, AF_Create_Table, AF_Create_Hybrid, AF_Create_SyncAF, AF_Create_Stats,
                          AF_Create_Scene, AF_Create_FDAF, AF_Create_PointLight, AF_Create_ZoomEffect,
                          AF_Create_ZoomTrack};
const Delete kDelete[] = {AF_Delete_Main, AF_Delete_Table, AF_Delete_Hybrid, AF_Delete_SyncAF, AF_Delete_Stats,
                          AF_Delete_Scene, AF_Delete_FDAF, AF_Delete_PointLight, AF_Delete_ZoomEffect,
                          AF_Delete_ZoomTrack};

// A fresh device in `state` at frame 100: every module buffer, the lens at 400 in 0..1023, the
// tuning blocks zero, every double answering as new.
af_Main_Data* made(int32_t mode, int32_t state, int32_t roi_sel) {
    for (Delete d : kDelete) d(kDev);
    for (Create c : kCreate) c(kDev);
    stats() = af_stats_double::Stats{};
    af_fdaf_double::face() = af_fdaf_double::Face{};
    zoom() = af_zoom_double::ZoomDouble{};
    syncaf() = af_syncaf_double::SyncAFDouble{};
    af_table_double::table() = af_table_double::Table{};
    af_hybrid_double::hybrid() = af_hybrid_double::Hybrid{};
    af_pointlight_double::pointlight() = af_pointlight_double::PointLight{};
    scene() = af_scene_double::SceneDouble{};
    g_hb = {};
    g_pl = {};
    g_search = {};
    g_common = {};
    af_test::install(1);
    af_Main_Data* main = AF_GetBuf_Main(kDev);
    main->tuning.hb = &g_hb;
    main->tuning.pl = &g_pl;
    main->tuning.search = &g_search;
    main->tuning.common = &g_common;
    main->mode.mode = mode;
    main->focus.range_min = 0;
    main->focus.range_max = 1023;
    main->flow.lens_pos = kLens;
    main->flow.frame_number = 100;
    main->results.output.focus_pos = kLens;
    main->results.output.roi_sel = roi_sel;
    AF_state(af_Device(kDev), state);
    LoggerCapture::clear();
    return main;
}

// One frame as the per-frame flow runs the state machine.
void frame(af_Main_Data* main) {
    af_MainFlow& f = main->flow;
    f.frame_number = f.frame_number >= kAfLastFrameNumber ? 1 : f.frame_number + 1;
    f.skip_init = 0;
    main->results.output.is_sel_roi = 0;
    AF_RunStateMachine(af_Device(kDev), main->mode.mode);
}

bool logged(const std::string& line) {
    for (const std::string& l : LoggerCapture::lines()) {
        if (l == line) return true;
    }
    return false;
}

bool logged_prefix(const std::string& head) {
    for (const std::string& l : LoggerCapture::lines()) {
        if (l.compare(0, head.size(), head) == 0) return true;
    }
    return false;
}

// A hybrid that is on and has a confident latest target.
void hybrid_ready(af_Main_Data* main, int32_t source_mode, int32_t confidence) {
    af_hybrid_double::set_enabled(kDev, 1);
    af_hybrid_double::hybrid().conf_threshold = 50;
    af_hybrid_double::hybrid().wait_max = 5;
    main->debug.state_words.source_mode = source_mode;
    const int32_t latest[4] = {350, 0, confidence, 7};
    memcpy(main->flow.latest_target, latest, sizeof latest);
    g_hb.flash_on_hybrid = 1;
}

}  // namespace

// A re-trigger from Monitor: without the ROI-update flag INIT runs in the same frame and so does
// the state it chooses when that comes later in the order; with the flag (a new ROI) INIT waits
// one frame for the new statistics window. A re-trigger asking for a restart goes through Monitor.
TEST(AfStateMachine, MonitorRetrigger) {
    struct Case {
        const char* name;
        int32_t mode, state, roi, object, hybrid, retrigger;
        std::vector<int32_t> f1, f2;
        int32_t roi_after, skip_after_f1;
    } cases[] = {
        {"centre: INIT at once", 2, 7, 4, 0, 0, 0, {1, 8, 3}, {}, 4, 0},
        {"object: INIT waits a frame", 2, 7, 4, 1, 0, 0, {1}, {8, 3}, 2, 1},
        {"touch in single AF waits a frame", 1, 7, 4, 0, 0, 0, {1}, {8, 3}, 1, 1},
        {"centre hybrid: latest target tracked", 2, 7, 4, 0, 1, 0, {1, 14, 10}, {}, 4, 0},
        {"restart during a search", 2, 3, 4, 0, 0, 1, {7, 1, 8, 3}, {}, 4, 0},
        {"restart asked in Monitor", 2, 7, 4, 0, 0, 1, {1, 8, 3}, {}, 4, 0},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made(c.mode, c.state, c.roi);
        if (c.hybrid) {
            hybrid_ready(main, 1, 80);
            scene().raiseHybrid(c.retrigger != 0);
        } else {
            scene().raiseChange(c.retrigger != 0);
        }
        scene().next.object_status = c.object;
        frame(main);
        EXPECT_EQ(states_in(main, 101), c.f1) << c.name;
        EXPECT_EQ(main->results.output.roi_sel, c.roi_after) << c.name;
        EXPECT_EQ(main->flow.skip_init, c.skip_after_f1) << c.name;
        EXPECT_EQ(main->flow.last_trigger_frame, 101) << c.name;
        EXPECT_EQ(scene().renewed.save_monitor, 1) << c.name;
        EXPECT_EQ(scene().renewed.anti_hunting, 1) << c.name;
        frame(main);
        EXPECT_EQ(states_in(main, 102), c.f2) << c.name;
        EXPECT_EQ(main->flow.trigger_type, c.hybrid ? 1 : 0) << c.name;
    }
}

// Monitor without a scene change stays; the first Monitor after initialisation picks the ROI;
// another synchronised camera running AF (sync mode 1) sends this one idle.
TEST(AfStateMachine, MonitorHolds) {
    af_Main_Data* main = made(2, 7, 4);
    main->results.output.hyperfocal_pos = 600;
    main->flow.af_area = {10, 20, 300, 200};
    frame(main);
    frame(main);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 7);
    EXPECT_EQ(main->results.output.is_sel_roi, 0);
    // The frame line counts the dispatcher's runs.
    const std::vector<std::string> frame_lines = LoggerCapture::linesWith("[! ---]");
    ASSERT_EQ(frame_lines.size(), 2u);
    for (int32_t run = 1; run <= 2; ++run) {
        const std::string& l = frame_lines[run - 1];
        const std::string head = "[! ---][" + std::to_string(run) + "]: state 7 FV ";
        const std::string tail = " hyper 600 AfArea 10 20 300 200\n";
        EXPECT_EQ(l.compare(0, head.size(), head), 0) << l;
        ASSERT_GE(l.size(), tail.size());
        EXPECT_EQ(l.compare(l.size() - tail.size(), tail.size(), tail), 0) << l;
    }

    main = made(2, 7, 0);
    scene().next.face_status = 1;
    frame(main);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 7);
    EXPECT_EQ(main->results.output.roi_sel, 3);
    EXPECT_EQ(main->results.output.is_sel_roi, 1);
    EXPECT_TRUE(logged("monitor_state just after initAF, set RoiSel from 0 to 3\n"));

    struct Case { int32_t phase, mode, want; } cases[] = {{1, 1, 0}, {1, 2, 7}, {0, 1, 7}};
    for (const Case& c : cases) {
        main = made(2, 7, 4);
        // The role as the frame's sync input step kept it.
        main->flow.sync_record.words.sync_phase = c.phase;
        main->flow.sync_record.words.sync_mode = c.mode;
        scene().raiseChange();
        frame(main);
        EXPECT_EQ(AF_GetCurState(af_Device(kDev)), c.want == 7 ? 3 : 0) << c.phase << " " << c.mode;
    }
}

// INIT by ROI selection: with the hybrid off every source searches by contrast and reaches CAF
// Prepare and the search in the same frame; a wanted hybrid target leads to the source's Prepare
// state, whose handler runs in the same frame too.
TEST(AfStateMachine, InitBySource) {
    struct Case {
        const char* name;
        int32_t roi, hybrid, source_mode, trigger, taf_target, face_option1, flash_rule, flash;
        std::vector<int32_t> states;
        int32_t from_hybrid;
        const char* line;
    } cases[] = {
        {"touch, hybrid off", 1, 0, 2, 1, 1, 1, 1, 0, {8, 3}, 0, nullptr},
        {"face, hybrid off", 3, 0, 2, 1, 1, 1, 1, 0, {8, 3}, 0, nullptr},
        {"centre, hybrid off", 4, 0, 2, 1, 1, 1, 1, 0, {8, 3}, 0, nullptr},
        {"touch, hybrid target", 1, 1, 2, 1, 1, 0, 1, 0, {9, 10}, 1, nullptr},
        {"touch without a hybrid target word", 1, 1, 2, 1, 0, 0, 1, 0, {8, 3}, 0, nullptr},
        {"touch, contrast asked", 1, 1, 2, 2, 1, 0, 1, 0, {8, 3}, 0, nullptr},
        {"touch, unknown trigger", 1, 1, 2, 5, 1, 0, 1, 0, {8, 3}, 0, "AF_Warning: unknow trigger type 5\n"},
        {"face, option 0 keeps contrast", 3, 1, 2, 1, 1, 0, 1, 0, {8, 3}, 0, nullptr},
        {"face, hybrid target", 3, 1, 2, 1, 1, 1, 1, 0, {13, 10}, 1, nullptr},
        {"object, hybrid target", 2, 1, 2, 1, 1, 0, 1, 0, {13, 10}, 1, nullptr},
        {"object, source mode 1", 2, 1, 1, 1, 1, 0, 1, 0, {8, 3}, 0, nullptr},
        {"centre, hybrid target", 4, 1, 1, 1, 0, 0, 0, 0, {14, 10}, 1, nullptr},
        {"centre, unknown trigger", 4, 1, 1, 3, 0, 0, 1, 0, {8, 3}, 0, "AF_Warning: unknow trigger type 3\n"},
        {"centre, flash frame under rule 0", 4, 1, 1, 1, 0, 0, 0, 1, {8, 3}, 0, nullptr},
        {"centre, rule 2 forbids", 4, 1, 1, 1, 0, 0, 2, 0, {8, 3}, 0, nullptr},
        {"centre, rule 1 on a flash frame", 4, 1, 1, 1, 0, 0, 1, 1, {14, 10}, 1, nullptr},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made(2, 1, c.roi);
        hybrid_ready(main, c.source_mode, 80);
        af_hybrid_double::set_enabled(kDev, c.hybrid);
        main->flow.fdaf_record.face_option1 = c.face_option1;
        g_hb.flash_on_hybrid = c.flash_rule;
        main->flow.flash = c.flash;
        main->flow.trigger_type = c.trigger;
        main->flow.taf_target = c.taf_target;
        main->debug.state_words.hunting_timeout = 9;
        frame(main);
        EXPECT_EQ(states_in(main, 101), c.states) << c.name;
        EXPECT_EQ(main->results.output.from_hybrid, c.from_hybrid) << c.name;
        EXPECT_EQ(af_fdaf_double::face().resets, 1) << c.name;
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << c.name;
        }
        if (c.from_hybrid) {
            // Hybrid start: the trigger target takes the more confident latest target; the
            // hybrid ROI is the spot window (18 x 24 % when the tuning leaves it 0).
            EXPECT_EQ(main->results.output.hybrid_trigger_conf, 80) << c.name;
            EXPECT_EQ(main->flow.hybrid_roi_pct[0], 18) << c.name;
            EXPECT_EQ(main->flow.hybrid_roi_pct[1], 24) << c.name;
            EXPECT_EQ(main->flow.hybrid_win[3], 24) << c.name;
            EXPECT_EQ(af_hybrid_double::hybrid().tracking_resets, (std::vector<std::vector<int32_t>>{{101, 0}})) << c.name;
            EXPECT_EQ(main->debug.state_words.hunting_timeout, 0) << c.name;
        } else {
            // The centre's contrast search keeps the hunting time-out only when asked for.
            const bool keeps = c.roi == 4 && c.trigger == 2;
            EXPECT_EQ(main->debug.state_words.hunting_timeout, keeps ? 9 : 0) << c.name;
        }
        EXPECT_TRUE(logged_prefix("[INIT] next state ")) << c.name;
    }
}

// The windows INIT prepares: the hybrid ROI (the spot window, or the zoom spot window while an
// optical zoom is active; tuned sizes where non-zero) with the four hybrid window values, and the
// hybrid window record: the AF area, or in centre AF with a phase-detection grid the full ROI
// centred in the image.
TEST(AfStateMachine, InitWindows) {
    struct Case {
        const char* name;
        int32_t roi, zoom_active, optical, tuned_spot, grid_rows, win_type;
        int32_t roi_pct[2], win[4];
        af_Rect full;
        int32_t full_flag;
    } cases[] = {
        {"touch: spot defaults, the AF area", 1, 0, 0, 0, 2, 4, {18, 24}, {18, 24, 18, 24}, {10, 20, 300, 200}, 0},
        {"zoom spot defaults", 1, 1, 1, 0, 2, 4, {12, 16}, {12, 16, 12, 16}, {10, 20, 300, 200}, 0},
        {"zoom active without optical zoom", 1, 2, 0, 0, 2, 4, {18, 24}, {18, 24, 18, 24}, {10, 20, 300, 200}, 0},
        {"tuned spot, point-light sizes", 1, 0, 0, 1, 2, 4, {30, 35}, {25, 35, 30, 45}, {10, 20, 300, 200}, 0},
        {"centre with a grid: the full ROI", 4, 0, 0, 0, 2, 4, {18, 24}, {18, 24, 18, 24}, {400, 600, 3200, 1800}, 1},
        {"centre, second AP window mode", 4, 0, 0, 0, 2, 0, {18, 24}, {18, 24, 18, 24}, {400, 600, 3200, 1800}, 1},
        {"centre, one grid row", 4, 0, 0, 0, 1, 4, {18, 24}, {18, 24, 18, 24}, {10, 20, 300, 200}, 0},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made(2, 1, c.roi);
        hybrid_ready(main, 2, 80);
        af_MainFlow& f = main->flow;
        f.trigger_type = 1;
        f.taf_target = 1;
        f.zoom_words[0] = c.zoom_active;
        f.zoom_words[1] = c.optical;
        if (c.tuned_spot) {
            g_hb.spot_roi_w_pct = 30;
            g_hb.spot_roi_h_pct = 35;
            g_pl.hybrid_win_pct[0] = 25;
            g_pl.caf_roi_pct[1] = 45;
        }
        f.af_area = {10, 20, 300, 200};
        f.af_area_type = 2;
        f.image_w = 4000;
        f.image_h = 3000;
        f.full_roi_pct[0] = 80;
        f.full_roi_pct[1] = 60;
        f.pd_grid_rows = c.grid_rows;
        f.pd_win_type = c.win_type;
        f.pd_win_mode = c.win_type == 0 ? 512 : 0;
        frame(main);
        EXPECT_EQ(f.hybrid_roi_pct[0], c.roi_pct[0]) << c.name;
        EXPECT_EQ(f.hybrid_roi_pct[1], c.roi_pct[1]) << c.name;
        EXPECT_EQ(std::vector<int32_t>(f.hybrid_win, f.hybrid_win + 4), std::vector<int32_t>(c.win, c.win + 4)) << c.name;
        const af_Rect& r = f.hybrid_full_roi;
        EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.w, r.h}), (std::vector<int32_t>{c.full.x, c.full.y, c.full.w, c.full.h}))
            << c.name;
        EXPECT_EQ(f.hybrid_full_roi_type, 2) << c.name;
        EXPECT_EQ(f.full_roi_flag, c.full_flag) << c.name;
        EXPECT_TRUE(logged("[INIT] full roi x " + std::to_string(c.full.x) + " y " + std::to_string(c.full.y) + " width " +
                           std::to_string(c.full.w) + " height " + std::to_string(c.full.h) + " \n"))
            << c.name;
    }
}

// INIT before any ROI selection picks the source, records INIT again (the skip line) and decides
// in the next frame.
TEST(AfStateMachine, InitChoosesTheSourceFirst) {
    af_Main_Data* main = made(2, 1, 0);
    scene().next.object_status = 1;
    frame(main);
    EXPECT_EQ(states_in(main, 101), std::vector<int32_t>{});
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 1);
    EXPECT_EQ(main->results.output.roi_sel, 2);
    EXPECT_EQ(main->results.output.is_sel_roi, 1);
    EXPECT_EQ(scene().renewed.reset_scene, 1);
    EXPECT_TRUE(logged("[AF_state] set new state 1 skip, same as latest(100)."));
    frame(main);
    EXPECT_EQ(states_in(main, 102), (std::vector<int32_t>{8, 3}));
}

// A synchronised pair waits for a face update: up to 59 frames after the wait began, unless the
// face input arrived; the frame counter's wrap does not end the wait early or late.
TEST(AfStateMachine, FaceWait) {
    struct Case {
        const char* name;
        int32_t wait_frame, frame_number, fd_valid;
        bool waits;
    } cases[] = {
        {"59 frames: waits", 100, 159, 0, true},
        {"60 frames: goes on", 100, 160, 0, false},
        {"the face arrived", 100, 120, 1, false},
        {"across the wrap: waits", 9990, 5, 0, true},
        {"across the wrap: 60 frames", 9990, 52, 0, false},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made(2, 1, 4);
        main->flow.frame_number = c.frame_number - 1;
        main->flow.sync_record.words.first_launch = 1;  // as the frame's sync input step kept it
        main->flow.sync_record.words.launch_frame = c.wait_frame;
        main->flow.fdaf_record.input_valid = c.fd_valid;
        frame(main);
        // An ended wait is ended for the frame's later steps too.
        EXPECT_EQ(main->flow.sync_record.words.first_launch, c.waits ? 1 : 0) << c.name;
        EXPECT_EQ(AF_GetCurState(af_Device(kDev)), c.waits ? 1 : 3) << c.name;
        EXPECT_EQ(logged("GetSync--wait FD update, " + std::to_string(c.frame_number) + "\n"), c.waits) << c.name;
        EXPECT_EQ(syncaf().fd_wait_ends, c.waits ? std::vector<int32_t>{} : std::vector<int32_t>{kLens}) << c.name;
    }
}

// The hybrid Prepare states: a source silent beyond the wait max, or a target below the
// confidence threshold, goes to a contrast search; a confident target starts the hybrid move; a
// source still waiting keeps the state.
TEST(AfStateMachine, PrepareTafAndFd) {
    struct Case {
        const char* name;
        int32_t state, roi, source_mode, wait, confidence;
        int32_t want_state, want_trigger, want_conf;
        const char* line;
    } cases[] = {
        {"touch time-out", 9, 1, 2, 6, 80, 1, 2, 49,
         "HBTrackS1 [Prepare] get TAF target timeout, go to contrast search.\n"},
        {"face time-out", 13, 3, 2, 6, 80, 1, 2, 49, "HBTrackS1 [Prepare] get FD target timeout, go to contrast search.\n"},
        {"at the wait max: not ready", 13, 3, 2, 5, 80, 13, 0, 0,
         nullptr},
        {"touch low confidence", 9, 1, 2, 0, 49, 1, 2, 49,
         "HBTrackS1 [Prepare] TAF Low Conf. Start Contrast Search. trig tar 350, conf 49\n"},
        {"touch at the threshold", 9, 1, 2, 0, 50, 10, 1, 50,
         "HBTrackS1 [Prepare] TAF Mid Conf. Start PDAF search. trig tar 350, conf 50\n"},
        {"face confident", 13, 2, 2, 0, 90, 10, 1, 90,
         "HBTrackS1 [Prepare] FD Mid Conf. Start PDAF search. trig tar 350, conf 90\n"},
        {"waiting with source mode 1", 9, 1, 1, 2, 80, 9, 0, 0, "HBTrackS1 [Prepare] unknow state\n"},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made(2, c.state, c.roi);
        hybrid_ready(main, c.source_mode, c.confidence);
        af_hybrid_double::hybrid().wait_counts[c.roi] = c.wait;
        main->flow.trigger_type = 0;
        frame(main);
        EXPECT_EQ(AF_GetCurState(af_Device(kDev)), c.want_state) << c.name;
        EXPECT_EQ(main->flow.trigger_type, c.want_trigger) << c.name;
        EXPECT_EQ(main->flow.trigger_target[2], c.want_conf) << c.name;
        EXPECT_EQ(main->flow.search_type, 1) << c.name;
        EXPECT_EQ(zoom().lens_positions, std::vector<int32_t>{kLens}) << c.name;
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << c.name;
        } else {
            EXPECT_TRUE(logged_prefix("HBTrackS1 [Prepare] source not ready, try next frame. Cen ")) << c.name;
        }
        EXPECT_EQ(af_hybrid_double::hybrid().tracking_resets.size(), c.want_state == 10 ? 1u : 0u) << c.name;
    }
}

// The latest-target Prepare: an empty trigger target takes the latest one; the confidence decides.
// A point-light run in force asks the statistics for their plain configuration back.
TEST(AfStateMachine, PrepareLatest) {
    struct Case {
        const char* name;
        int32_t trigger[4];
        int32_t want_state;
        const char* line;
    } cases[] = {
        {"no target: the latest", {0, 0, 0, 0}, 10, "HBTrackS1 [Prepare] No change target, use lastest. trig tar 350, conf 80\n"},
        {"kept target, low", {200, 0, 20, 3}, 1, "HBTrackS1 [Prepare] Low Conf. Start Contrast Search. trig tar 200, conf 20\n"},
        {"kept target, confident", {200, 0, 60, 3}, 10, "HBTrackS1 [Prepare] Mid Conf. Start PDAF search. trig tar 200, conf 60\n"},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made(2, 14, 4);
        hybrid_ready(main, 1, 80);
        af_pointlight_double::pointlight().enabled = 1;
        af_pointlight_double::pointlight().active = 1;
        memcpy(main->flow.trigger_target, c.trigger, sizeof c.trigger);
        main->flow.fine_search_status = 1;
        frame(main);
        EXPECT_EQ(AF_GetCurState(af_Device(kDev)), c.want_state) << c.name;
        EXPECT_TRUE(logged(c.line)) << c.name;
        EXPECT_EQ(main->flow.fine_search_status, 0) << c.name;
        EXPECT_EQ(af_pointlight_double::pointlight().marks, std::vector<int32_t>{kAfPointLightPrepareHybrid}) << c.name;
        EXPECT_EQ(stats().config_update_requests, 1) << c.name;
        // The configuration the host takes next is rebuilt with the plain filter at once.
        ASSERT_EQ(stats().hw_updates.size(), 1u) << c.name;
        EXPECT_EQ(stats().hw_updates[0][0], main->flow.iso) << c.name;
        EXPECT_EQ(af_pointlight_double::pointlight().result_clears, 1) << c.name;
        const af_DebugEntry& last = main->debug.list.entries[main->debug.list.count - 1];
        EXPECT_EQ(last.tag & 0xffffu, 178u) << c.name;
        EXPECT_EQ(last.value, static_cast<uint32_t>(main->flow.trigger_target[3])) << c.name;
    }
}

// The search ROI of a contrast search: the CAF ROI, extended at high ISO with the hybrid on,
// shrunk by a digital zoom (width x 100 / ratio), held to 10..100 %; the point-light tuning's size
// is used where set.
TEST(AfStateMachine, CafPrepareSearchRoi) {
    struct Case {
        const char* name;
        int32_t roi[2], hybrid, ext_iso, iso, zoom_active, ratio, pl[2];
        int32_t want[2], used[2];
        std::vector<std::string> lines;
    } cases[] = {
        {"5 % becomes 10", {5, 5}, 0, 0, 100, 0, 0, {0, 0}, {10, 10}, {10, 10}, {"[Prepare] CAF ROI ", "=10 x 10\n"}},
        {"150 % becomes 100", {150, 120}, 0, 0, 100, 0, 0, {0, 0}, {100, 100}, {100, 100}, {"[Prepare] CAF ROI ", "=100 x 100\n"}},
        {"extension ISO", {30, 30}, 1, 800, 1600, 0, 0, {0, 0}, {60, 45}, {60, 45},
         {"[Prepare] CAF ROI ", "[extend 60 x 45 by ISO 1600(800)]", "=60 x 45\n"}},
        {"at the extension ISO", {30, 30}, 1, 800, 800, 0, 0, {0, 0}, {30, 30}, {30, 30}, {"[Prepare] CAF ROI ", "=30 x 30\n"}},
        {"extension needs the hybrid", {30, 30}, 0, 800, 1600, 0, 0, {0, 0}, {30, 30}, {30, 30}, {"[Prepare] CAF ROI ", "=30 x 30\n"}},
        {"digital zoom 200", {40, 30}, 0, 0, 100, 2, 200, {0, 0}, {20, 15}, {20, 15},
         {"[Prepare] CAF ROI ", "[shrink 20 x 15 by digital zoom ratio 200]", "=20 x 15\n"}},
        {"zoom not active enough", {40, 30}, 0, 0, 100, 1, 200, {0, 0}, {40, 30}, {40, 30}, {"[Prepare] CAF ROI ", "=40 x 30\n"}},
        {"point-light size", {40, 30}, 0, 0, 100, 0, 0, {55, 0}, {40, 30}, {55, 30}, {"[Prepare] CAF ROI ", "=40 x 30\n"}},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made(2, 8, 4);
        af_MainFlow& f = main->flow;
        af_hybrid_double::set_enabled(kDev, c.hybrid);
        f.caf_roi_pct[0] = c.roi[0];
        f.caf_roi_pct[1] = c.roi[1];
        f.caf_ext_iso = c.ext_iso;
        f.caf_ext_pct[0] = 60;
        f.caf_ext_pct[1] = 45;
        f.iso = c.iso;
        f.zoom_words[0] = c.zoom_active;
        f.zoom_words[2] = c.ratio;
        g_pl.caf_roi_pct[0] = c.pl[0];
        g_pl.caf_roi_pct[1] = c.pl[1];
        f.keep_lv_diff_enable = 1;
        frame(main);
        EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 3) << c.name;
        EXPECT_EQ(f.search_roi_pct[0], c.want[0]) << c.name;
        EXPECT_EQ(f.search_roi_pct[1], c.want[1]) << c.name;
        EXPECT_EQ(f.search_roi_used[0], c.used[0]) << c.name;
        EXPECT_EQ(f.search_roi_used[1], c.used[1]) << c.name;
        EXPECT_EQ(f.fv_win_kind, 1) << c.name;
        EXPECT_EQ(f.search_type, 3) << c.name;
        EXPECT_EQ(f.keep_lv_diff, 1) << c.name;
        EXPECT_EQ(LoggerCapture::linesWith("[Prepare] CAF ROI ").size(), 1u) << c.name;
        std::vector<std::string> roi_lines;
        bool in = false;
        for (const std::string& l : LoggerCapture::lines()) {
            if (l == "[Prepare] CAF ROI ") in = true;
            if (in) roi_lines.push_back(l);
            if (in && l.back() == '\n') break;
        }
        EXPECT_EQ(roi_lines, c.lines) << c.name;
    }
}

// CAF Prepare waits for AE while the wait is on and its countdown lasts; a zoom-track request
// leads to zoom tracking; zoom-effect compensation holds the first prepare frame and writes its
// window as the statistics region, which stands for the first search step; the next step's
// window replaces it.
TEST(AfStateMachine, CafPrepareWaits) {
    af_Main_Data* main = made(2, 8, 4);
    main->flow.ae_settle_enable = 1;
    main->flow.ae_settle_count = 2;
    frame(main);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 8);
    EXPECT_TRUE(logged("CAF_Prepare i4AEsCdCnt(2) before seek, afStatus(8)"));
    LoggerCapture::clear();
    frame(main);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 8);
    EXPECT_TRUE(logged("CAF_Prepare i4AEsCdCnt(1) before seek, afStatus(8)"));
    frame(main);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 3);
    EXPECT_EQ(main->flow.ae_settle_count, 0);

    // The wait's enable has no writer: off, the countdown does not hold the search.
    main = made(2, 8, 4);
    main->flow.ae_settle_count = 2;
    frame(main);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 3);

    // A settled zoom change seen in Monitor: the re-trigger's run goes to zoom tracking in the
    // same frame, and the zoom-tracking state runs from the next.
    main = made(2, 7, 4);
    scene().raiseChange();
    scene().next.zoom_tracking = 1;
    frame(main);
    EXPECT_EQ(states_in(main, 101), (std::vector<int32_t>{1, 8, 15}));
    EXPECT_EQ(main->flow.zoom_track_request, 0);
    EXPECT_TRUE(logged("AFv4 nextStatus 15, zec 0 zoom track 1\n"));
    EXPECT_EQ(main->flow.search_type, 3);
    zoom().track_answer.mov_state = 1;
    frame(main);
    EXPECT_EQ(zoom().track_runs.size(), 1u);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 15);

    // Zoom-effect compensation for the centre ROI.
    main = made(2, 8, 4);
    zoom().enabled_roi = 4;
    zoom().prepare_window = {100, 120, 300, 200};
    af_table_double::table().words.inf_pos = 100;
    af_table_double::table().words.macro_pos = 900;
    af_table_double::table().words.hb_boundary[0] = 90;
    af_table_double::table().words.hb_boundary[1] = 950;
    af_table_double::table().words.show.count = 3;
    af_table_double::table().words.show.pos[0] = 100;
    af_table_double::table().words.show.pos[1] = 400;
    af_table_double::table().words.show.pos[2] = 900;
    af_table_double::put_record(AF_GetBuf_Main(kDev));
    g_search.StepSizeMaxSearch = 10;
    g_search.ContrastSearchSpeed = 50;
    frame(main);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 8);
    EXPECT_TRUE(logged("LZEff Set X:100  Y:120  W:300  H:200 \n"));
    int32_t region[4] = {}, apply = 0;
    memcpy(region, main->results.hw_config.region, sizeof region);
    apply = main->results.hw_config.apply;
    EXPECT_EQ(std::vector<int32_t>(region, region + 4), (std::vector<int32_t>{100, 120, 300, 200}));
    EXPECT_EQ(apply, 1);
    ASSERT_EQ(zoom().caf_prepares.size(), 1u);
    EXPECT_EQ(zoom().caf_prepares[0].step_size, 40);  // 50 % of 10 % of 800
    EXPECT_EQ(zoom().caf_prepares[0].roi_sel, 4);
    EXPECT_EQ(zoom().caf_prepares[0].where.table_span, 800);
    EXPECT_EQ(zoom().caf_prepares[0].where.bound_min, 90);
    EXPECT_EQ(zoom().caf_prepares[0].where.bound_max, 950);
    frame(main);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 3);
    EXPECT_EQ(zoom().prepare_count, 2);
    // The first search step: the prepare window stands for it, and the counter is cleared.
    zoom().search_window = {7, 8, 9, 10};
    frame(main);
    ASSERT_EQ(zoom().searches.size(), 1u);
    EXPECT_EQ(zoom().searches[0].roi_sel, 4);
    EXPECT_EQ(zoom().searches[0].target, main->results.output.focus_pos);
    EXPECT_EQ(zoom().searches[0].reference, main->search.reference_pos);
    EXPECT_EQ(zoom().searches[0].where.table_span, 800);
    EXPECT_EQ(zoom().prepare_count, 0);
    EXPECT_FALSE(logged("LZEff Set X:7  Y:8  W:9  H:10 \n"));
    // The next step's window is the statistics region.
    frame(main);
    ASSERT_EQ(zoom().searches.size(), 2u);
    EXPECT_TRUE(logged("LZEff Set X:7  Y:8  W:9  H:10 \n"));
    EXPECT_EQ(std::vector<int32_t>(main->results.hw_config.region, main->results.hw_config.region + 4),
              (std::vector<int32_t>{7, 8, 9, 10}));
}

// The scene-change step: the hybrid trigger's target, a face or object taking over (back to
// Monitor), a re-convergence probability stopping the statistics optimisation, a touch area
// asking for its window.
TEST(AfStateMachine, SceneChangeStep) {
    af_Main_Data* main = made(2, 3, 4);
    g_af_log.level = 2;
    scene().next.hb_trigger = 1;
    scene().next.hb_trigger_target[0] = 420;
    scene().next.hb_trigger_target[1] = 66;
    scene().next.face_priority = 1;
    scene().next.crp = 30;
    AF_SceneChangeStep(af_Device(kDev), 2);
    EXPECT_EQ(main->flow.trigger_target[0], 420);
    EXPECT_EQ(main->flow.trigger_target[2], 66);
    EXPECT_TRUE(logged("HBTrackS3 update trigger target 66/420 2141 \n"));
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 7);
    EXPECT_TRUE(logged("SCD_R: monitor, OTFD-changed pauseCAF to monitor face/object-trigger FD:1, OT:0\n"));
    EXPECT_EQ(std::count(stats().opt_active.begin(), stats().opt_active.end(), 0), 1);  // cleared once
    EXPECT_EQ(main->results.output.is_sel_roi, 0);

    // A touch area with the touch ROI selected asks for the window every frame.
    main = made(1, 7, 1);
    main->flow.taf_area = 1;
    AF_SceneChangeStep(af_Device(kDev), 1);
    EXPECT_EQ(main->results.output.is_sel_roi, 1);
    EXPECT_EQ(scene().monitor_steps, 1);
}

// Commands 20 and 38 set the focus position through the range-checked write.
TEST(AfStateMachine, SetFocusPosCommand) {
    struct Case { int32_t target, want; } cases[] = {{500, 500}, {0, 0}, {-1, 400}, {0xffff, 400}, {2000, 400}};
    for (const Case& c : cases) {
        af_Main_Data* main = made(2, 0, 4);
        af_SyncRecord record{};
        af_core_SetFocusPos(af_Device(kDev), &record, c.target);
        EXPECT_EQ(main->results.output.focus_pos, c.want) << c.target;
    }
    af_Main_Data* main = made(2, 0, 4);
    main->results.output.focus_pos = 400;
    af_SyncRecord record{};
    af_core_SetFocusPos(af_Device(kDev), &record, 2000);
    EXPECT_TRUE(logged("Set error position(2000) to focus group valid range from 0 to 1023"));
}

}  // namespace af_state_machine_test
