// The start of a focus run: search direction, start index on the published table, the table-bound
// test, the statistics filter, the record reset and the OTP middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "af_core.h"
#include "af_stats_double.h"
#include "af_pointlight_double.h"
#include "af_table_double.h"
#include "af_debug_info.h"
#include "af_fdaf.h"
#include "af_hybrid.h"
#include "af_hybrid_double.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_scene_double.h"
#include "af_state_machine.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_syncaf_double.h"
#include "af_table.h"
#include "af_test_host.h"
#include "af_video_afc.h"
#include "af_zoomeffect.h"
#include "af_zoom_double.h"

namespace af_video_afc_test {

using af_stats_double::stats;
using af_zoom_double::zoom;
using af_scene_double::scene;
using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 4;

af_Main_Data* made() {
    AF_Create_Main(kDev);
    AF_Create_Table(kDev);
    AF_Create_Hybrid(kDev);
    AF_Create_SyncAF(kDev);
    AF_Create_Stats(kDev);
    AF_Create_Scene(kDev);
    af_test::install(1);
    LoggerCapture::clear();
    return AF_GetBuf_Main(kDev);
}

void set_table(std::vector<int32_t> pos) {
    af_table_double::table().words.show.count = static_cast<int32_t>(pos.size());
    for (size_t i = 0; i < 30; ++i) af_table_double::table().words.show.pos[i] = i < pos.size() ? pos[i] : 0;
    af_table_double::put_record(AF_GetBuf_Main(kDev));
}

}  // namespace

// From +1 only the table's first position keeps +1; from -1 only its last keeps -1; other
// directions stay. With hybrid AF on the lens heads for the latest hybrid target.
TEST(AfVideoAfc, SearchDirection) {
    struct Case { int32_t hybrid, start, prev, want; const char* line; } cases[] = {
        {0, 100, 1, 1, nullptr},
        {0, 300, 1, -1, nullptr},
        {0, 800, 1, -1, nullptr},
        {0, 800, -1, -1, nullptr},
        {0, 100, -1, 1, nullptr},
        {0, 300, 0, 0, nullptr},
        {1, 300, -1, 1, "[Prepare] direction by hybrid. 280 -> 500, dir 1, conf 40\n"},
        {1, 500, 1, -1, "[Prepare] direction by hybrid. 280 -> 500, dir -1, conf 40\n"},
        {1, 700, 0, -1, "[Prepare] direction by hybrid. 280 -> 500, dir -1, conf 40\n"},
    };
    af_Main_Data* main = made();
    af_table_double::table().words.boundary[0] = 100;
    af_table_double::table().words.boundary[1] = 800;
    af_table_double::put_record(AF_GetBuf_Main(kDev));
    main->flow.lens_pos = 280;
    main->flow.latest_target[0] = 500;
    main->flow.latest_target[2] = 40;
    for (const Case& c : cases) {
        af_hybrid_double::set_enabled(kDev, c.hybrid);
        LoggerCapture::clear();
        EXPECT_EQ(AF_SearchDirection(af_Device(kDev), c.start, c.prev), c.want) << c.start << " " << c.prev;
        EXPECT_EQ(LoggerCapture::lines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }
    // Hybrid AF switched off by the module-disable word counts as off.
    af_hybrid_double::set_enabled(kDev, 1);
    AF_Delete_Hybrid(kDev);
    EXPECT_EQ(AF_SearchDirection(af_Device(kDev), 300, 1), -1);
}

// The start index on the published table, by direction; in AF mode 4 the run starts from the
// last entry downwards.
TEST(AfVideoAfc, StartTableIndex) {
    const std::vector<int32_t> table = {100, 200, 300, 400, 500};
    struct Case {
        const char* name;
        std::vector<int32_t> t;
        int32_t mode, dir, start, prev, count;
        int32_t want, want_dir, want_start;
    } cases[] = {
        {"up inside", table, 1, 1, 250, 0, 5, 1, 1, 250},
        {"up on an entry", table, 1, 1, 200, 0, 5, 1, 1, 200},
        {"down inside", table, 1, -1, 250, 0, 5, 2, -1, 250},
        {"down on an entry", table, 1, -1, 200, 0, 5, 1, -1, 200},
        {"up at the last", table, 1, 1, 500, 0, 5, 4, 1, 500},
        {"beyond the last", table, 2, -1, 650, 0, 5, 4, -1, 650},
        {"below the first keeps", table, 1, 1, 50, 2, 5, 2, 1, 50},
        {"kept index clamped", table, 1, 1, 50, 9, 5, 4, 1, 50},
        {"negative kept index", table, 3, 0, 50, -3, 5, 0, 0, 50},
        {"one entry", {100}, 1, 1, 400, 3, 1, 0, 1, 400},
        {"empty table", {}, 1, 1, 400, 3, 0, 0, 1, 400},
        {"count beyond the table", table, 1, 1, 650, 0, 40, 4, 1, 650},
        {"mode 4", table, 4, 1, 250, 0, 5, 4, -1, 400},
        {"mode 4, one entry", {100}, 4, 1, 250, 0, 1, 0, -1, 100},
        {"mode 4, empty", {}, 4, 1, 250, 0, 0, 0, -1, 0},
    };
    af_Main_Data* main = made();
    for (const Case& c : cases) {
        set_table(c.t);
        main->mode.mode = c.mode;
        main->flow.search_dir = c.dir;
        main->flow.search_start = c.start;
        EXPECT_EQ(AF_GetStartTableIndex(af_Device(kDev), c.prev, c.count), c.want) << c.name;
        EXPECT_EQ(main->flow.search_dir, c.want_dir) << c.name;
        EXPECT_EQ(main->flow.search_start, c.want_start) << c.name;
    }
}

// At the bound ahead in the search direction; no direction, no bound.
TEST(AfVideoAfc, TableBound) {
    struct Case { int32_t dir, pos, want; } cases[] = {
        {-1, 120, 1}, {-1, 119, 1}, {-1, 121, 0}, {1, 880, 1}, {1, 900, 1}, {1, 879, 0}, {0, 120, 0}, {0, 880, 0},
    };
    af_Main_Data* main = made();
    main->flow.table_min = 120;
    main->flow.table_max = 880;
    for (const Case& c : cases) {
        main->flow.search_dir = c.dir;
        EXPECT_EQ(AF_IsAtTableBound(af_Device(kDev), c.pos), c.want) << c.dir << " " << c.pos;
    }
}

// The filter: a fixed setting 0..3 wins (and is logged); any other value, negative ones too,
// leaves the choice to the face option, the point-light Scnt limit and the scene, in that order.
TEST(AfVideoAfc, FilterChoice) {
    made();
    struct Case { af_FilterChoiceIn in; int32_t want; } cases[] = {
        {{0, 2, 3, 1, 10, 99, 1}, 0},
        {{1, 2, 3, 1, 10, 99, 1}, 1},
        {{2, 0, 1, 0, 0, 0, 0}, 2},
        {{3, 0, 1, 0, 0, 0, 0}, 3},
        {{-1, 2, 3, 1, 10, 99, 1}, 3},
        {{-1, 3, 3, 0, 0, 0, 0}, 3},
        {{4, 1, 3, 1, 10, 99, 1}, 0},   // face option 1: not the face filter
        {{-1, 2, 1, 1, 10, 99, 1}, 0},  // not a face ROI
        {{-1, 0, 1, 1, 10, 10, 1}, 2},  // Scnt at the limit: not point light
        {{-1, 0, 1, 0, 10, 99, 1}, 2},  // point light off
        {{-1, 0, 1, 1, 10, 5, 0}, 1},
    };
    for (const Case& c : cases) {
        LoggerCapture::clear();
        EXPECT_EQ(af_ChooseFilter(&c.in), c.want) << c.in.setting << " " << c.in.face_option0 << " " << c.in.scnt;
        std::vector<std::string> want;
        if (c.in.setting >= 0 && c.in.setting <= 3)
            want.push_back("[AFAdb]hwthr_filter_type set " + std::to_string(c.in.setting) + " \n");
        EXPECT_EQ(LoggerCapture::lines(), want);
    }
}

// AFAdb gathers the Scnt of the current FV window and the modules' words; modules switched off
// count as off.
TEST(AfVideoAfc, FilterFromTheModules) {
    af_Main_Data* main = made();
    AF_Create_FDAF(kDev);
    AF_Create_PointLight(kDev);
    main->slots.hw_set_filter = -1;
    main->flow.sub_win_index = 7;
    scene().frame.filter_flag = 1;
    AF_SceneChangeStep(af_Device(kDev), main->mode.mode);
    main->flow.pointlight_record.scnt_limit = 400;  // the frame's point-light words
    // The Scnt of each window kind in the frame's record: the full windows together (item 43),
    // the full window of the sub-window (item 40, index 7), the spot (item 9). Only the window the
    // kind reads is above the point-light limit: the point-light filter; with every other one above
    // it instead, the scene's.
    struct Case { int32_t kind; std::vector<int32_t> call; } kinds[] = {{6, {43, 0}}, {5, {40, 7}}, {3, {9, 0}}, {1, {9, 0}}};
    const std::vector<std::vector<int32_t>> items = {{43, 0}, {40, 7}, {9, 0}};
    auto set_scnt = [&](const std::vector<int32_t>& item, uint64_t v) {
        af_Stats_FrameOut& r = main->flow.stats_record;
        if (item[0] == 43) r.fine.full_all.items.sat = v;
        if (item[0] == 40) r.fine.full[item[1]].sat = v;
        if (item[0] == 9) r.items.spot_sat = v;
    };
    for (const Case& c : kinds) {
        main->flow.fv_win_kind = c.kind;
        for (const auto& item : items) set_scnt(item, item == c.call ? 500 : 0);
        EXPECT_EQ(AFAdb(af_Device(kDev)), 0) << c.kind;
        for (const auto& item : items) set_scnt(item, item == c.call ? 0 : 500);
        EXPECT_EQ(AFAdb(af_Device(kDev)), 2) << c.kind;
    }
    for (const auto& item : items) set_scnt(item, 500);
    main->results.output.roi_sel = 3;
    main->flow.fdaf_record.face_option0 = 2;
    EXPECT_EQ(AFAdb(af_Device(kDev)), 3);
    AF_Delete_FDAF(kDev);
    EXPECT_EQ(AFAdb(af_Device(kDev)), 0);
    AF_Delete_PointLight(kDev);
    EXPECT_EQ(AFAdb(af_Device(kDev)), 2);
    main->slots.hw_set_filter = 1;
    EXPECT_EQ(AFAdb(af_Device(kDev)), 1);
}

// The reset clears the last search's records and the debug list; the reverse delay is the second
// speed-move value when positive, else the first.
TEST(AfVideoAfc, ResetSearchRecords) {
    struct Case { int32_t first, second, want; } delays[] = {{3, 5, 5}, {3, 0, 3}, {3, -1, 3}};
    af_Main_Data* main = made();
    afc_initDebugBlock(af_Device(kDev));
    for (const Case& c : delays) {
        af_MainFlow& f = main->flow;
        f.table_start_index = 4;
        f.step_index = 9;
        f.search_success = 1;
        f.search_finished = 1;
        f.plf_pass = 2;
        f.fine_search_status = 0;
        f.fine_search_done = 1;
        f.back_jump_index = 6;
        f.exif_written = 1;
        f.speed_move[0] = c.first;
        f.speed_move[1] = c.second;
        afc_addDebugInfo(af_Device(kDev), 21, 1, 0);
        const int32_t calls = scene().renewed.clear_mtrig;
        AF_ResetSearchRecords(af_Device(kDev));
        EXPECT_EQ(f.table_start_index, 0);
        EXPECT_EQ(f.step_index, 0);
        EXPECT_EQ(f.search_success, 0);
        EXPECT_EQ(f.search_finished, 0);
        EXPECT_EQ(f.plf_pass, 0);
        EXPECT_EQ(f.fine_search_status, 1);
        EXPECT_EQ(f.fine_search_done, 0);
        EXPECT_EQ(f.back_jump_index, 0);
        EXPECT_EQ(f.exif_written, 0);
        EXPECT_EQ(f.reverse_delay, c.want);
        EXPECT_EQ(main->debug.list.count, 0);
        EXPECT_EQ(scene().renewed.clear_mtrig, calls + 1);
    }
}

// The OTP middle: the manual one from 1 on, else the given one.
TEST(AfVideoAfc, SyncOtpMiddle) {
    made();
    struct Case { int32_t manual, given, want; std::vector<std::string> lines; } cases[] = {
        {0, 300, 300, {"[GetSync(4)] set OTPMid 300\n"}},
        {-5, 300, 300, {"[GetSync(4)] set OTPMid 300\n"}},
        {1, 300, 1, {"[GetSync(4)]Manual OTP mid 1\n", "[GetSync(4)] set OTPMid 1\n"}},
        {420, 300, 420, {"[GetSync(4)]Manual OTP mid 420\n", "[GetSync(4)] set OTPMid 420\n"}},
    };
    for (const Case& c : cases) {
        af_syncaf_double::syncaf().manual_otp_mid = c.manual;
        af_syncaf_double::syncaf().otp_mids.clear();
        LoggerCapture::clear();
        GetSync_OTPMid(af_Device(kDev), c.given);
        EXPECT_EQ(af_syncaf_double::syncaf().otp_mids, std::vector<int32_t>{c.want});
        EXPECT_EQ(LoggerCapture::lines(), c.lines);
    }
}

// The table bounds of a run: the published table's ends held to the focus range, {0, 0} for an
// empty table; the point-light bound at entry N / max(divisor - 1, 1).
TEST(AfVideoAfc, RunTableBounds) {
    const std::vector<int32_t> ten = {80, 150, 250, 350, 450, 550, 650, 750, 850, 950};
    struct Case {
        const char* name;
        std::vector<int32_t> t;
        int32_t divisor;
        int32_t min, max, pl;
    } cases[] = {
        {"empty table", {}, 3, 0, 0, 0},
        {"ends clamped", ten, 0, 100, 900, 950},
        {"divisor 3", ten, 3, 100, 900, 450},
        {"divisor 2", ten, 2, 100, 900, 950},
        {"divisor beyond the count", ten, 30, 100, 900, 80},
        {"inside the range", {300, 400, 500, 600}, 3, 300, 600, 400},
    };
    af_Main_Data* main = made();
    AF_Create_PointLight(kDev);
    main->focus.range_min = 100;
    main->focus.range_max = 900;
    for (const Case& c : cases) {
        set_table(c.t);
        af_pointlight_double::pointlight().divisor = c.divisor;
        main->flow.table_min = main->flow.table_max = main->flow.pl_boundary_pos = -7;
        AppVAFC(af_Device(kDev));
        EXPECT_EQ(main->flow.table_min, c.min) << c.name;
        EXPECT_EQ(main->flow.table_max, c.max) << c.name;
        EXPECT_EQ(main->flow.pl_boundary_pos, c.pl) << c.name;
    }
}

// A run's start: point light reset, filter chosen and set, statistics rebuilt for the frame's ISO
// and area, records reset, the start clamped to the AF table, direction and start index from it.
TEST(AfVideoAfc, RunStart) {
    af_Main_Data* main = made();
    AF_Create_PointLight(kDev);
    AF_Create_ZoomEffect(kDev);
    afc_initDebugBlock(af_Device(kDev));
    set_table({100, 200, 300, 400, 500});
    af_table_double::table().words.boundary[0] = 100;
    af_table_double::table().words.boundary[1] = 500;
    af_table_double::table().words.hb_boundary[0] = 90;
    af_table_double::table().words.hb_boundary[1] = 520;
    af_table_double::put_record(AF_GetBuf_Main(kDev));
    zoom().enabled_roi = 3;
    af_table_double::table().words.inf_pos = 120;
    af_table_double::table().words.macro_pos = 480;
    af_table_double::put_record(AF_GetBuf_Main(kDev));
    main->zoom.crop = {40, 30, 2000, 1500};
    main->focus.range_min = 0;
    main->focus.range_max = 1023;
    main->slots.hw_set_filter = 2;
    main->slots.show_info_mode = 5;
    main->mode.mode = 2;
    af_MainFlow& f = main->flow;
    f.iso = 800;
    f.af_area = {10, 20, 300, 200};
    f.zoom_words[0] = 1;
    f.zoom_words[2] = 150;
    f.trigger_type = 2;
    f.ae_settle_count = 0;
    f.hw_check_countdown = 0;
    f.bg_to_full = 1;
    f.pl_scene_count = 5;
    f.pl_scene_qualified = 1;
    f.pl_scnt_max[0] = 80;
    f.step_index = 5;
    f.table_start_index = 3;
    struct Case { int32_t lens, prev_dir, roi; int32_t start, dir, index, zec; } cases[] = {
        {250, 1, 3, 250, -1, 2, 1},   // from +1 inside the table: down
        {50, 1, 1, 100, 1, 0, 0},     // below the table: starts at its first entry, keeps +1
        {700, -1, 4, 500, -1, 4, 0},  // beyond: at the last entry, keeps -1
        {250, -1, 3, 250, 1, 1, 1},   // from -1 inside: up
    };
    for (const Case& c : cases) {
        stats().filters_set.clear();
        stats().hw_updates.clear();
        main->results.output.roi_sel = c.roi;
        f.lens_pos = c.lens;
        f.search_dir = c.prev_dir;
        f.fv_win_kind = 6;
        LoggerCapture::clear();
        EXPECT_EQ(AppVAFC(af_Device(kDev)), c.index) << c.lens;
        EXPECT_EQ(f.search_start, c.start) << c.lens;
        EXPECT_EQ(f.search_dir, c.dir) << c.lens;
        EXPECT_EQ(f.table_start_index, c.index) << c.lens;
        EXPECT_EQ(f.zec_active, c.zec) << c.lens;
        EXPECT_EQ(f.fv_win_kind, 3);
        EXPECT_EQ(f.step_index, 0);
        EXPECT_EQ(f.ae_settle_count, 2);
        EXPECT_EQ(f.hw_check_countdown, 2);
        EXPECT_EQ(f.bg_to_full, 0);
        EXPECT_EQ(f.pl_scene_count, 1);  // the point-light scene counter starts again
        EXPECT_EQ(f.pl_scene_qualified, 0);
        EXPECT_EQ(f.pl_scnt_max[0], 0);
        EXPECT_EQ(stats().filters_set, std::vector<int32_t>{2});
        EXPECT_EQ(stats().hw_updates, (std::vector<std::vector<int32_t>>{{800, 10, 20, 300, 200}}));
        const std::vector<std::string> lines = LoggerCapture::lines();
        auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
        EXPECT_TRUE(has("Filter type: 2\n"));
        EXPECT_TRUE(has("AFv4 prepare, isHybridAF 2\n"));
        EXPECT_TRUE(has("[AppVAFC][Zoom]101500\n"));
        EXPECT_TRUE(has("[Table Bound] L 100, R 500, hb L 90, hb R 520\n"));
    }
    EXPECT_EQ(af_pointlight_double::pointlight().resets, 4);  // once per run
    // Every run publishes its AF table with the show-info flags of the tuning slot.
    ASSERT_EQ(af_table_double::table().show_items.size(), 4u);
    for (const std::vector<int32_t>& item : af_table_double::table().show_items) EXPECT_EQ(item[2], 5);
    // The version record starts the run's debug list (ids 0, 1, 3, 4, 5, 28), then the step
    // record: the table boundaries first.
    ASSERT_GE(main->debug.list.count, 8);
    const uint32_t version_ids[6] = {0, 1, 3, 4, 5, 28};
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(main->debug.list.entries[k].tag & 0xffffu, version_ids[k]) << k;
    EXPECT_EQ(main->debug.list.entries[0].value, 8u);
    EXPECT_EQ(main->debug.list.entries[6].tag & 0xffffu, 31u);
    EXPECT_EQ(main->debug.list.entries[6].value, 100u);
    EXPECT_EQ(main->debug.list.entries[7].value, 500u);
    // The step record's infinity and macro positions (ids 33, 34) from the focus table, the zoom
    // crop (97 .. 100: width, height, x, y) from the frame's crop.
    auto value_of = [&](uint32_t id) {
        for (int32_t k = 6; k < main->debug.list.count; ++k)
            if ((main->debug.list.entries[k].tag & 0xffffu) == id) return static_cast<int32_t>(main->debug.list.entries[k].value);
        return -1;
    };
    EXPECT_EQ(value_of(33), 120);
    EXPECT_EQ(value_of(34), 480);
    EXPECT_EQ(value_of(97), 2000);
    EXPECT_EQ(value_of(98), 1500);
    EXPECT_EQ(value_of(99), 40);
    EXPECT_EQ(value_of(100), 30);
    // Both frame histories start empty with the run.
    EXPECT_EQ(main->debug.search_frames.count, 0);
    EXPECT_EQ(main->debug.monitor.count, 0);
}

}  // namespace af_video_afc_test
