// The start of a focus run: search direction, start index on the published table, the table-bound
// test, the statistics filter, the record reset and the OTP middle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_core.h"
#include "af_core_doubles.h"
#include "af_debug_info.h"
#include "af_fdaf.h"
#include "af_hybrid.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"
#include "af_test_host.h"
#include "af_video_afc.h"

using af_core_doubles::modules;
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
    modules().show_count = static_cast<int32_t>(pos.size());
    for (size_t i = 0; i < 30; ++i) modules().show_pos[i] = i < pos.size() ? pos[i] : 0;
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
    modules().boundary[0] = 100;
    modules().boundary[1] = 800;
    main->flow.lens_pos = 280;
    main->flow.latest_target[0] = 500;
    main->flow.latest_target[2] = 40;
    for (const Case& c : cases) {
        modules().hybrid_enabled = c.hybrid;
        LoggerCapture::clear();
        EXPECT_EQ(AF_SearchDirection(kDev, c.start, c.prev), c.want) << c.start << " " << c.prev;
        EXPECT_EQ(LoggerCapture::lines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }
    // Hybrid AF switched off by the module-disable word counts as off.
    modules().hybrid_enabled = 1;
    AF_Delete_Hybrid(kDev);
    EXPECT_EQ(AF_SearchDirection(kDev, 300, 1), -1);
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
        EXPECT_EQ(AF_GetStartTableIndex(kDev, c.prev, c.count), c.want) << c.name;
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
        EXPECT_EQ(AF_IsAtTableBound(kDev, c.pos), c.want) << c.dir << " " << c.pos;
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
    modules().stat_value = 500;
    modules().pl_scnt_limit = 400;
    modules().scene_filter = 1;
    struct Case { int32_t kind; std::vector<int32_t> call; } kinds[] = {{6, {43, 0}}, {5, {40, 7}}, {3, {9, 0}}, {1, {9, 0}}};
    for (const Case& c : kinds) {
        main->flow.fv_win_kind = c.kind;
        modules().stat_calls.clear();
        EXPECT_EQ(AFAdb(kDev), 0);
        EXPECT_EQ(modules().stat_calls, std::vector<std::vector<int32_t>>{c.call}) << c.kind;
    }
    main->results.output.roi_sel = 3;
    modules().face_option0 = 2;
    EXPECT_EQ(AFAdb(kDev), 3);
    AF_Delete_FDAF(kDev);
    EXPECT_EQ(AFAdb(kDev), 0);
    AF_Delete_PointLight(kDev);
    EXPECT_EQ(AFAdb(kDev), 2);
    main->slots.hw_set_filter = 1;
    EXPECT_EQ(AFAdb(kDev), 1);
}

// The reset clears the last search's records and the debug list; the reverse delay is the second
// speed-move value when positive, else the first.
TEST(AfVideoAfc, ResetSearchRecords) {
    struct Case { int32_t first, second, want; } delays[] = {{3, 5, 5}, {3, 0, 3}, {3, -1, 3}};
    af_Main_Data* main = made();
    afc_initDebugBlock(kDev);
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
        afc_addDebugInfo(kDev, 21, 1, 0);
        const int32_t calls = modules().clear_mtrig_calls;
        AF_ResetSearchRecords(kDev);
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
        EXPECT_EQ(modules().clear_mtrig_calls, calls + 1);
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
        af_core_doubles::syncaf().manual_otp_mid = c.manual;
        af_core_doubles::syncaf().otp_mids.clear();
        LoggerCapture::clear();
        GetSync_OTPMid(kDev, c.given);
        EXPECT_EQ(af_core_doubles::syncaf().otp_mids, std::vector<int32_t>{c.want});
        EXPECT_EQ(LoggerCapture::lines(), c.lines);
    }
}
