// The hybrid fine search: the centre sub-windows and their widening, the dynamic sub-window test,
// the FV window by ROI and kind, the direction, and state 11 itself (the AE wait, the time-out
// with and without the contrast fallback, the start from the tracking state's action 3).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_debug_list.h"
#include "af_finesearch_windows.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_hybrid_double.h"
#include "af_main.h"
#include "af_setup_afo.h"
#include "af_pointlight.h"
#include "af_pointlight_double.h"
#include "af_state_finesearch.h"
#include "af_state_history.h"
#include "af_state_hybrid.h"
#include "af_state_machine.h"
#include "af_stats.h"
#include "af_stats_double.h"
#include "af_table.h"
#include "af_test_host.h"

namespace af_finesearch_test {

using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 7;

af_Main_Data* made() {
    AF_Delete_Main(kDev);
    AF_Delete_Table(kDev);
    AF_Delete_Hybrid(kDev);
    AF_Delete_Stats(kDev);
    AF_Delete_PointLight(kDev);
    AF_Create_Main(kDev);
    AF_Create_Table(kDev);
    AF_Create_Hybrid(kDev);
    AF_Create_Stats(kDev);
    AF_Create_PointLight(kDev);
    af_stats_double::stats() = af_stats_double::Stats{};
    af_pointlight_double::pointlight() = af_pointlight_double::PointLight{};
    af_test::install(1);
    LoggerCapture::clear();
    af_Main_Data* main = AF_GetBuf_Main(kDev);
    main->focus.range_min = 0;
    main->focus.range_max = 1023;
    // The adapter's own block, all zero: the contrast-search adapter is off.
    main->search.adapter.ownValid = 1;
    return main;
}

int32_t debug_value(const af_Main_Data* main, uint32_t id) {
    const af_DebugInfo& list = main->debug.list;
    for (int32_t k = list.count - 1; k >= 0; --k)
        if ((list.entries[k].tag & 0xFFFFu) == id) return static_cast<int32_t>(list.entries[k].value);
    return -1;
}

bool logged(const std::string& part) {
    for (const std::string& l : LoggerCapture::lines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

// A 3 x 3 grid with an extension of 120 % widens each sub-window by 10 % of its width on both
// sides; a window at the area's left edge keeps its x, one that would pass the right edge moves
// left by twice the widening.
TEST(AfFineSearch, CentreSubWindowsOfAGrid) {
    af_Main_Data* main = made();
    main->flow.hybrid_grid[0] = 3;
    main->flow.hybrid_grid[1] = 3;
    af_MainFineSearch& fs = main->search.fine;
    fs.ext_pct[0] = fs.ext_pct[1] = 120;
    const af_Rect area{100, 100, 300, 300};
    UpdateCenFvSubWin(af_Device(kDev), &area);
    ASSERT_EQ(fs.sub_count, 9);
    const int32_t xs[3] = {100, 190, 280}, ys[3] = {100, 190, 280};
    for (int32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(fs.sub_wins[k].x, xs[k % 3]) << k;
        EXPECT_EQ(fs.sub_wins[k].y, ys[k / 3]) << k;
        EXPECT_EQ(fs.sub_wins[k].w, 120) << k;
        EXPECT_EQ(fs.sub_wins[k].h, 120) << k;
    }
}

// Grids without columns or rows build no sub-window; halves round up; a grid beyond 25 windows
// stops at 25; no extension keeps the sizes.
TEST(AfFineSearch, CentreSubWindowEdges) {
    struct Case { int32_t cols, rows, w, h, count, bw, bh; } cases[] = {
        {0, 3, 300, 300, 0, 0, 0}, {3, 0, 300, 300, 0, 0, 0}, {-2, -2, 300, 300, 0, 0, 0},
        {2, 1, 301, 50, 2, 151, 50}, {6, 6, 600, 600, 25, 100, 100},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made();
        main->flow.hybrid_grid[0] = c.cols;
        main->flow.hybrid_grid[1] = c.rows;
        const af_Rect area{0, 0, c.w, c.h};
        UpdateCenFvSubWin(af_Device(kDev), &area);
        const af_MainFineSearch& fs = main->search.fine;
        EXPECT_EQ(fs.sub_count, c.count) << c.cols << "x" << c.rows;
        if (c.count > 0) {
            EXPECT_EQ(fs.sub_wins[0].w, c.bw);
            EXPECT_EQ(fs.sub_wins[0].h, c.bh);
        }
    }
}

// The dynamic sub-window: only for the centre ROI; off for a 1 x 1 grid on window type 5 without
// the lock, for window type 4, for type 5 on the optical zoom, for window mode 512; on with the
// lock, for type 1, without an ISO threshold; else on above the ISO threshold when the Scnt
// exceeds the threshold argument.
TEST(AfFineSearch, DynamicSubWindow) {
    struct Case { int32_t roi, cols, lock, type, zoom, mode, iso_thr, iso, thr, scnt, want; } cases[] = {
        {1, 3, 0, 1, 0, 0, 0, 100, 0, 0, 0},
        {4, 1, 0, 5, 0, 0, 0, 100, 0, 0, 0},
        {4, 1, 1, 5, 0, 0, 0, 100, 0, 0, 1},
        {4, 3, 0, 4, 0, 0, 0, 100, 0, 0, 0},
        {4, 3, 0, 5, 1, 0, 0, 100, 0, 0, 0},
        {4, 3, 0, 2, 0, 512, 0, 100, 0, 0, 0},
        {4, 3, 0, 1, 0, 0, 400, 100, 0, 0, 1},
        {4, 3, 0, 2, 0, 0, 0, 100, 0, 0, 1},
        {4, 3, 0, 2, 0, 0, 400, 400, 0, 900, 0},
        {4, 3, 0, 2, 0, 0, 400, 800, 900, 900, 0},
        {4, 3, 0, 2, 0, 0, 400, 800, 100, 900, 1},
    };
    static af_hb_View hb{};
    for (const Case& c : cases) {
        af_Main_Data* main = made();
        hb.sub_win_fs = c.iso_thr;
        main->tuning.hb = &hb;
        main->flow.hybrid_grid[0] = main->flow.hybrid_grid[1] = c.cols;
        main->flow.window_lock = c.lock;
        main->search.fine.win_type = c.type;
        main->flow.zoom_words[0] = c.zoom;
        main->flow.zoom_words[1] = c.zoom;
        main->flow.pd_win_mode = c.mode;
        // The Scnt of the scene windows, from the frame's statistics record.
        af_stats_double::stats().record.items.scene_sat = static_cast<uint64_t>(c.scnt);
        AF_TakeStatsRecord(af_Device(kDev));
        EXPECT_EQ(AF_CheckFsDynamicSubWin(af_Device(kDev), c.roi, c.iso, c.thr), c.want)
            << c.roi << " " << c.type << " " << c.iso_thr << " " << c.iso << " " << c.thr;
    }
}

// The FV window's statistics items follow the ROI and the window kind (the hybrid's source mode
// with phase detection, bit 1): the spot's green sum, PL window A's, the full windows' together or
// full window i's; without phase detection the spot's.
TEST(AfFineSearch, CollectFvByRoiAndKind) {
    struct Case { int32_t roi, mode, dyn, kind, sub; int64_t g; const char* head; } cases[] = {
        {1, 2, 0, 3, 0, 1, "[FS_FV]"},
        {3, 2, 0, 3, 0, 1, "[FS_FV_FD]"},
        {4, 2, 1, 3, 2, 2, "[FS_FV_CEN_SUB]"},
        {4, 2, 0, 6, 0, 10 + 11 + 12 + 13, "[FS_FV_CEN]"},
        {4, 2, 0, 5, 3, 13, "[FS_FV_CEN]"},
        {4, 2, 0, 3, 0, 2, "[FS_FV_CEN]"},
        {4, 4, 0, 6, 0, 1, "[FS_FV]"},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made();
        // The PD window mode the hybrid read this frame (1 select) does not decide it.
        AF_GetBuf_Hybrid(kDev)->dafio_mode = 1;
        AF_GetBuf_Hybrid(kDev)->mode_word = c.mode;
        main->results.output.roi_sel = c.roi;
        main->search.fine.dyn_sub_win = c.dyn;
        main->search.fine.fv_kind = c.kind;
        main->search.fine.sub_index = c.sub;
        main->flow.sub_win_index = c.sub;
        // The green sums of the frame record's windows: four full windows of 10 .. 13.
        af_Stats_FrameFine& fine = af_stats_double::stats().record.fine;
        fine.spot.items.g = 1;
        fine.pl_a.items.g = 2;
        fine.full_all.items.g = 10 + 11 + 12 + 13;
        for (int32_t k = 0; k < 4; ++k) fine.full[k].g = static_cast<uint64_t>(10 + k);
        AF_TakeStatsRecord(af_Device(kDev));
        af_FsSample s{};
        EXPECT_EQ(AF_FsCollectFv(af_Device(kDev), &s), 100);
        EXPECT_EQ(s.fv2, c.g) << c.roi << " " << c.kind;
        EXPECT_TRUE(logged(c.head)) << c.head;
    }
}

// The direction toward the weighted target; at the target up unless at the table's last position.
TEST(AfFineSearch, Direction) {
    struct Case { int32_t p, w, last, want; } cases[] = {{500, 400, 900, -1}, {500, 600, 900, 1}, {500, 500, 900, 1},
                                                          {900, 900, 900, -1}};
    for (const Case& c : cases) EXPECT_EQ(AF_FsDirectionOf(c.p, c.w, c.last), c.want) << c.p << " " << c.w;
}

// With the AE wait forced on, state 11 waits i4AEsCdCnt frames without a sample or a move, then
// steps.
TEST(AfFineSearch, AeWaitHoldsTheLens) {
    af_Main_Data* main = made();
    main->flow.ae_settle_enable = 1;
    main->flow.ae_settle_count = 2;
    main->flow.lens_pos = 400;
    main->results.output.focus_pos = 400;
    af_pointlight_double::pointlight().fine_step.timeout = 12;
    AF_state(af_Device(kDev), AF_STATE_HYBRID_FINE_SEARCH);
    for (int32_t n = 0; n < 2; ++n) {
        AF_RunHybridFineSearch(af_Device(kDev));
        EXPECT_EQ(main->search.fine.state, 11);
        EXPECT_EQ(main->search.fine.frames, 0);
        EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_HYBRID_FINE_SEARCH);
    }
    EXPECT_TRUE(logged("HBTrackM1_0 i4AEsCdCnt(2) before fs, hbState(11)"));
    EXPECT_EQ(debug_value(main, 174), -1);
    AF_RunHybridFineSearch(af_Device(kDev));
    EXPECT_EQ(main->search.fine.frames, 1);
    EXPECT_EQ(main->search.fine.state, 1);
}

// While the host reports the lens not ready the fine search takes no step (no sample, no count,
// no move); the first frame with the lens ready steps.
TEST(AfFineSearch, NoStepWhileTheLensIsNotReady) {
    af_Main_Data* main = made();
    main->flow.lens_pos = 400;
    main->results.output.focus_pos = 460;
    main->search.fine.dir = 1;
    af_pointlight_double::pointlight().fine_step.timeout = 12;
    AF_state(af_Device(kDev), AF_STATE_HYBRID_FINE_SEARCH);
    main->flow.lens_not_ready = 1;
    for (int32_t n = 0; n < 2; ++n) {
        AF_RunHybridFineSearch(af_Device(kDev));
        EXPECT_EQ(main->search.fine.frames, 0);
        EXPECT_EQ(main->results.output.focus_pos, 460);
        EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_HYBRID_FINE_SEARCH);
    }
    main->flow.lens_not_ready = 0;
    AF_RunHybridFineSearch(af_Device(kDev));
    EXPECT_EQ(main->search.fine.frames, 1);
}

// A time-out ends the search where the lens is, failed; with bit 0x10 of the hybrid flags it goes
// back to INIT for a contrast search, trigger type 2 at the hybrid threshold less one.
TEST(AfFineSearch, TimeOut) {
    struct Case { int32_t flags; int32_t want_state; } cases[] = {{0, AF_STATE_SEARCH_END}, {0x10, AF_STATE_INIT}};
    static af_hb_View hb{};
    for (const Case& c : cases) {
        af_Main_Data* main = made();
        hb.flags = c.flags;
        main->tuning.hb = &hb;
        af_hybrid_double::hybrid().conf_threshold = 40;
        main->flow.lens_pos = 400;
        main->results.output.focus_pos = 400;
        main->search.fine.dir = 1;
        af_pointlight_double::pointlight().fine_step.timeout = 2;
        AF_state(af_Device(kDev), AF_STATE_HYBRID_FINE_SEARCH);
        int32_t frames = 0;
        while (AF_GetCurState(af_Device(kDev)) == AF_STATE_HYBRID_FINE_SEARCH && frames < 10) {
            AF_RunHybridFineSearch(af_Device(kDev));
            ++frames;
        }
        EXPECT_EQ(frames, 3);  // u = 3 is the first above the time-out 2
        EXPECT_EQ(AF_GetCurState(af_Device(kDev)), c.want_state);
        EXPECT_EQ(debug_value(main, 174), 3);
        EXPECT_EQ(debug_value(main, 173), c.want_state);
        if (c.want_state == AF_STATE_SEARCH_END) {
            EXPECT_TRUE(logged("HBTrackM2_3 [fs__to__] timeout stop pos 400"));
            EXPECT_EQ(main->flow.search_success, 0);
            EXPECT_EQ(main->flow.search_finished, 1);
            EXPECT_EQ(main->flow.fine_search_done, 1);
            EXPECT_EQ(main->search.best_pos, 400);
        } else {
            EXPECT_TRUE(logged("HBTrackM2_3 [fs__to__] timeout do CAF"));
            EXPECT_EQ(main->flow.trigger_type, 2);
            EXPECT_EQ(main->flow.trigger_target[2], 39);
        }
    }
}

// Steps follow the hybrid table's interval at the lens in the search direction, clamped to the
// focus range.
TEST(AfFineSearch, StepsByTheHybridTable) {
    af_Main_Data* main = made();
    af_Table_Data* table = AF_GetBuf_Table(kDev);
    table->m_i4HBTableNormNum = 5;
    table->m_i4HBTableOffset = 100;
    const int32_t pos[5] = {0, 40, 100, 180, 280};
    for (int32_t k = 0; k < 5; ++k) table->m_i4HBTablePos[k] = pos[k];
    af_pointlight_double::pointlight().fine_step.timeout = 12;
    struct Case { int32_t p, dir, want; } cases[] = {{150, 1, 210}, {150, -1, 90}, {260, 1, 340}, {10, -1, 0}};
    for (const Case& c : cases) {
        main->search.fine.dir = c.dir;
        af_FsSample s{};
        int32_t next = -1, st = 0;
        PDAF_pl_FS_HBTrackM3(af_Device(kDev), 1, c.p, c.p, &s, &next, &st);
        EXPECT_EQ(next, c.want) << c.p << " " << c.dir;
        EXPECT_EQ(st, 1);
    }
}

// The tracking state's action 3 starts the fine search: state 11, the record cleared and waiting,
// the debug window with its code, the direction toward the weighted hybrid target.
TEST(AfFineSearch, StartFromTheTrackingState) {
    af_Main_Data* main = made();
    main->flow.lens_pos = 500;
    main->results.output.roi_sel = 1;
    main->search.fine.count = 9;
    af_Hybrid_Data* hybrid = AF_GetBuf_Hybrid(kDev);
    for (int32_t k = 0; k < 3; ++k) {
        const af_HybridHistoryEntry e{300, 0, 80};
        Hybrid_UpdateHistory(hybrid, kHybridHistPush, &e, 0, 0, nullptr);
    }
    af_hybrid_double::hybrid().track_answer = af_HybridTrackOutput{};
    af_hybrid_double::hybrid().track_answer.result = kTrackResultFineSearch;
    af_hybrid_double::hybrid().track_answer.next_pos = 500;
    AF_state(af_Device(kDev), AF_STATE_HYBRID_TRACK);
    AF_RunHybridTrack(af_Device(kDev));
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_HYBRID_FINE_SEARCH);
    const af_MainFineSearch& fs = main->search.fine;
    EXPECT_EQ(fs.state, 11);
    EXPECT_EQ(fs.count, 0);
    EXPECT_EQ(fs.dir, -1);
    ASSERT_EQ(af_pointlight_double::pointlight().fine_permits.size(), 1u);
    EXPECT_EQ(af_pointlight_double::pointlight().fine_permits[0].dir, -1);
    EXPECT_EQ(debug_value(main, 179), 0);
    EXPECT_NE(debug_value(main, 183), -1);
    EXPECT_TRUE(logged("HBTrackM2 fs__init  Dir -1."));
}

// The PD sub-window table is the type-5 (corner) windows of the centre PD request, in answer
// order; the fine search's debug window of FV kind 5 is the table's entry of the sub-window index
// (an index above 3 takes the entry before: the corner layout leaves out its centre), code 200 +
// index; an index past the table shows no window.
TEST(AfFineSearch, DebugWindowOfThePdSubWindowTable) {
    const af_PdWindow answer[6] = {{4, 1, 1, 1, 1, 0},         {5, 100, 110, 50, 40, 0}, {5, 200, 210, 50, 40, 1},
                                   {4, 2, 2, 2, 2, 1},         {5, 300, 310, 50, 40, 2}, {5, 400, 410, 50, 40, 3}};
    struct Case { int32_t index, code, x; } cases[] = {{0, 200, 100}, {3, 203, 400}, {4, 204, 400}, {5, 205, 0}};
    for (const Case& c : cases) {
        af_Main_Data* main = made();
        AF_StorePdSubWindows(af_Device(kDev), answer, 6);
        ASSERT_EQ(main->flow.pd_sub_count, 4);
        AF_GetBuf_Hybrid(kDev)->mode_word = 2;
        main->results.output.roi_sel = 4;
        main->flow.hybrid_record.enabled = 1;
        main->flow.pd_grid_rows = 3;
        main->flow.pd_win_type = 4;  // the centre grid: FV kind 5, no dynamic sub-window
        main->flow.sub_win_index = c.index;
        PDAF_pl_FS_HBTrackM2(af_Device(kDev), 500);
        constexpr uint32_t kDbgWinCode = 179;  // the code, then x, y, width, height
        EXPECT_EQ(debug_value(main, kDbgWinCode), c.code) << c.index;
        EXPECT_EQ(debug_value(main, kDbgWinCode + 1), c.x) << c.index;
        EXPECT_EQ(debug_value(main, kDbgWinCode + 3), c.x != 0 ? 50 : 0) << c.index;
    }
}

}  // namespace af_finesearch_test
