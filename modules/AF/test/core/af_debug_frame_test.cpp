// The debug information's per-frame part: the frame record's fields from list A, the hybrid group
// and the core's state words, the summary's per-frame words, the AF-dynamics lines and the AF
// information record. The module buffers are left uncreated: what the core does without them is
// its own behaviour; what the modules answer is theirs.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "af_core.h"
#include "af_debug_frame.h"
#include "af_debug_recorders.h"
#include "af_debug_test_device.h"
#include "af_hybrid.h"
#include "af_main.h"
#include "af_test_host.h"

namespace af_debug_frame_test {

using af_debug_test::Entry;
using af_debug_test::entries;
using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 4;

af_WinStatBuf list_with(int32_t valid, int32_t count, int32_t source_id) {
    af_WinStatBuf list{};
    list.valid = valid;
    list.count = count;
    list.source_id = source_id;
    return list;
}

af_DebugFrame item13(const af_Main_Data* main) {
    af_DebugFrame f{};
    memcpy(&f, main->debug.items[kAfDbgFrame].data, sizeof f);
    return f;
}

}  // namespace

// Bytes 51 .. 55 come from list A's window at the sub-window index only while that index lies
// below the list's count and 36; the flags say valid and confident, the confidence is capped
// for its signed byte, the DAC keeps its int16 wrap, and +51's other bits survive.
TEST(AfDebugFrame, PdFieldsFromListA) {
    af_WinStatBuf list = list_with(1, 5, 256);
    list.target_dac[2] = 412;
    list.confidence[2] = 88;
    list.kind[2] = 4;
    list.target_dac[3] = 40000;
    list.confidence[3] = 300;
    list.kind[3] = 11;
    list.target_dac[4] = 77;
    list.confidence[4] = 0;
    list.kind[4] = 6;
    af_WinStatBuf invalid = list;
    invalid.valid = 0;
    af_WinStatBuf long_list = list_with(1, 40, 256);
    long_list.confidence[35] = 9;
    long_list.target_dac[35] = 35;
    long_list.kind[35] = 1;

    struct Case {
        const char* name;
        const af_WinStatBuf* list;
        int32_t index;
        uint8_t flags;
        int16_t target;
        int8_t confidence, kind;
    } cases[] = {
        {"valid and confident", &list, 2, 0xf3, 412, 88, 4},
        {"capped, wrapped", &list, 3, 0xf3, static_cast<int16_t>(40000), 127, 11},
        {"no confidence", &list, 4, 0xf1, 77, 0, 6},
        {"list not valid", &invalid, 2, 0xf2, 412, 88, 4},
        {"index at the count", &list, 5, 0xf0, 0, 0, 0},
        {"negative index", &list, -1, 0xf0, 0, 0, 0},
        {"last of 36", &long_list, 35, 0xf3, 35, 9, 1},
        {"count beyond 36", &long_list, 36, 0xf0, 0, 0, 0},
        {"no list", nullptr, 2, 0xf0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        af_DebugFrame f{};
        f.pd_flags = 0xf3;  // the high bits are not ours; the low two are this frame's
        f.pd_target = 1;
        f.pd_confidence = 1;
        f.pd_kind = 1;
        af_debugFramePd(c.list, c.index, &f);
        EXPECT_EQ(f.pd_flags, c.flags) << c.name;
        EXPECT_EQ(f.pd_target, c.target) << c.name;
        EXPECT_EQ(f.pd_confidence, c.confidence) << c.name;
        EXPECT_EQ(f.pd_kind, c.kind) << c.name;
    }
}

// ROI selections 1, 3 and 4 read their hybrid group (its position only while it is enabled);
// any other selection shows the core's hybrid confidence at +6 and nothing else.
TEST(AfDebugFrame, HybridFieldsByRoiSelection) {
    const af_Hybrid_RoiDebug on = {1, 40000, 95, 3, 2};
    const af_Hybrid_RoiDebug off = {0, 500, 60, 1, 1};
    struct Case {
        int32_t roi_sel;
        const af_Hybrid_RoiDebug* group;
        int16_t a, b;
        int8_t c, d;
    } cases[] = {
        {1, &on, static_cast<int16_t>(40000), 95, 3, 2},
        {3, &off, 0, 60, 1, 1},
        {4, &on, static_cast<int16_t>(40000), 95, 3, 2},
        {4, nullptr, 0, 0, 0, 0},
        {2, &on, 0, 33, 0, 0},
        {0, &on, 0, 33, 0, 0},
        {5, nullptr, 0, 33, 0, 0},
    };
    for (const auto& c : cases) {
        af_DebugFrame f{};
        f.hybrid_a = f.hybrid_b = 7;
        f.hybrid_c = f.hybrid_d = 7;
        af_debugFrameHybrid(c.roi_sel, c.group, 33, &f);
        EXPECT_EQ(f.hybrid_a, c.a) << c.roi_sel;
        EXPECT_EQ(f.hybrid_b, c.b) << c.roi_sel;
        EXPECT_EQ(f.hybrid_c, c.c) << c.roi_sel;
        EXPECT_EQ(f.hybrid_d, c.d) << c.roi_sel;
    }
}

// The window statistic of +20: the FV window kind decides first, then a point-light scene in
// the fine search; everything else reads item 9.
TEST(AfDebugFrame, FvWindowStatisticChoice) {
    struct Case { int32_t kind, pl, state, sub; int32_t item, index; } cases[] = {
        {6, 1, 11, 7, 43, 0}, {5, 0, 3, 7, 40, 7}, {5, 1, 11, 8, 40, 8}, {3, 1, 11, 7, 13, 7},
        {1, 1, 10, 7, 9, 0},  {3, 0, 11, 7, 9, 0},  {0, 0, 0, 0, 9, 0},
    };
    for (const auto& c : cases) {
        const af_DebugStatChoice got = af_debugFvWindowStat(c.kind, c.pl, c.state, c.sub);
        EXPECT_EQ(got.item, c.item) << c.kind << "/" << c.pl << "/" << c.state;
        EXPECT_EQ(got.index, c.index) << c.kind << "/" << c.pl << "/" << c.state;
    }
}

// The frame record from the core's words, the frame context and the two lists; a module whose
// buffer is missing gives 0. Byte 51's other bits and byte 69 carry over from item 13.
TEST(AfDebugFrame, FrameRecordFromCoreAndLists) {
    af_Main_Data* main = af_debug_test::made(kDev);
    ASSERT_NE(main, nullptr);
    af_DebugStateWords& w = main->debug.state_words;
    main->flow.trigger_type = 2;
    main->flow.latest_target[0] = 612;
    main->flow.latest_target[2] = 71;
    w.hunting_timeout = 15;
    main->flow.fv_win_kind = 5;
    main->flow.sub_win_index = 0x102;  // the record keeps its low byte
    w.pd_source_id = 513;
    main->flow.search_type = 3;
    w.source_mode = 6;
    main->results.output.roi_sel = 2;
    af_DebugFrame previous{};
    previous.pd_flags = 0x80;
    previous.scene8[5] = 21;
    memcpy(main->debug.items[kAfDbgFrame].data, &previous, sizeof previous);

    af_WinStatBuf a = list_with(1, 3, 256);
    a.target_dac[2] = 300;
    a.confidence[2] = 40;
    a.kind[2] = 4;
    const af_WinStatBuf b = list_with(1, 0, 512);
    af_WinStatBuf shifted = a;  // the index 0x102 lies beyond any list
    shifted.count = 36;
    struct Case {
        const char* name;
        const af_WinStatBuf *list_a, *list_b;
        int32_t sub_window;
        int8_t kind_first, kind_second;
        uint8_t flags;
        int16_t target;
    } cases[] = {
        {"both lists", &a, &b, 2, 1, 2, 0x83, 300},
        {"index beyond", &shifted, &b, 0x102, 1, 2, 0x80, 0},
        {"no lists", nullptr, nullptr, 2, 9, 9, 0x80, 0},
    };
    for (const auto& c : cases) {
        main->flow.sub_win_index = c.sub_window;
        const afc_FrameContext ctx = {11, 3, 40000, 800, nullptr, nullptr, c.list_a, c.list_b};
        af_DebugFrame f{};
        afc_fillDebugFrame(af_Device(kDev), &ctx, &f);
        EXPECT_EQ(f.position, static_cast<int16_t>(40000)) << c.name;
        EXPECT_EQ(f.state, 11) << c.name;
        EXPECT_EQ(f.iso, 800) << c.name;
        EXPECT_EQ(f.hybrid_a, 0) << c.name;
        EXPECT_EQ(f.hybrid_b, 71) << c.name;
        EXPECT_EQ(f.main_16, 2) << c.name;
        EXPECT_EQ(f.main_18, 612) << c.name;
        EXPECT_EQ(f.main_22, 15) << c.name;
        EXPECT_EQ(f.main_29, 5) << c.name;
        EXPECT_EQ(f.main_30, static_cast<int8_t>(c.sub_window)) << c.name;
        EXPECT_EQ(f.main_31, 3) << c.name;
        EXPECT_EQ(f.main_32, 3) << c.name;
        EXPECT_EQ(f.main_36, 6) << c.name;
        EXPECT_EQ(f.pd_kind_first, c.kind_first) << c.name;
        EXPECT_EQ(f.pd_kind_second, c.kind_second) << c.name;
        EXPECT_EQ(f.pd_flags, c.flags) << c.name;
        EXPECT_EQ(f.pd_target, c.target) << c.name;
        EXPECT_EQ(f.scene8[5], 21) << c.name;
        EXPECT_EQ(f.fv, 0) << c.name;  // no Stats buffer
        EXPECT_EQ(f.hist_diff, 0) << c.name;  // no Scene buffer
    }
    AF_Delete_Main(kDev);
}

// Only frames of AF modes 1 to 4 reach the frame record and its histories; every frame writes
// the summary's per-frame words (positions wrap as int16).
TEST(AfDebugFrame, FrameEndRecordsAutoModesAndSummary) {
    af_Main_Data* main = af_debug_test::made(kDev);
    ASSERT_NE(main, nullptr);
    main->results.output.roi_sel = 3;
    af_HandleInput input{};
    input.cur_pos = 40000;
    input.ae_stable = 1;
    input.lv = 95;
    af_HandleOutput output{};
    output.focus_pos = 321;
    output.best_pos = 654;
    const af_WinStatBuf a = list_with(1, 0, 256);
    const af_DebugItem* items = main->debug.items;

    struct Case { int32_t mode; int32_t search_items; } cases[] = {{0, 0}, {5, 0}, {1, 1}, {4, 2}, {2, 3}};
    for (const auto& c : cases) {
        const afc_FrameContext ctx = {3, c.mode, 200, 100, &input, &output, &a, nullptr};
        afc_debugFrameEnd(af_Device(kDev), &ctx);
        EXPECT_EQ(items[15].length, 4 * c.search_items) << c.mode;  // the +0 search history
        EXPECT_EQ(item13(main).iso, c.search_items ? 100 : 0) << c.mode;
        const af_AfInfoSummary& s = main->debug.summary;
        EXPECT_EQ(s.dac_curr, static_cast<int16_t>(40000)) << c.mode;
        EXPECT_EQ(s.frame_word_25, 3) << c.mode;
        EXPECT_EQ(s.af_mode, c.mode) << c.mode;
        EXPECT_EQ(s.frame_word_27, 1) << c.mode;
        EXPECT_EQ(s.frame_word_32, 95) << c.mode;
        EXPECT_EQ(s.output_words[0], 321) << c.mode;
        EXPECT_EQ(s.output_words[1], 654) << c.mode;
        EXPECT_EQ(s.win_stat, 0) << c.mode;  // no Stats buffer
    }
    // Without the Scene buffer the scene histories are empty; with list A the host-item ones are
    // not; without the hybrid the PD ones are empty.
    EXPECT_EQ(items[83].length, 0);
    EXPECT_EQ(items[17].length, 6);
    EXPECT_EQ(items[77].length, 0);

    // Without the frame input or output the summary's words are 0.
    const afc_FrameContext bare = {0, 2, 0, 0, nullptr, nullptr, nullptr, nullptr};
    afc_debugFrameEnd(af_Device(kDev), &bare);
    EXPECT_EQ(main->debug.summary.dac_curr, 0);
    EXPECT_EQ(main->debug.summary.output_words[1], 0);
    EXPECT_EQ(items[17].length, 0);  // no host item this frame
    afc_debugFrameEnd(af_Device(kDev), nullptr);
    AF_Delete_Main(kDev);
}

// The AF-dynamics history line: only with its gate on, then its record is cleared (the face
// values a face step wrote included).
TEST(AfDebugFrame, DynHistoryLineGatedAndCleared) {
    af_Main_Data* main = af_debug_test::made(kDev);
    ASSERT_NE(main, nullptr);
    af_test::install(0);
    main->results.output.roi_sel = 4;
    main->flow.search_type = 3;
    const afc_FrameContext ctx = {5, 1, 250, 400, nullptr, nullptr, nullptr, nullptr};

    g_af_log.dyn_history = 0;
    main->debug.dyn_history.face[0] = 9;
    LoggerCapture::clear();
    afc_debugFrameEnd(af_Device(kDev), &ctx);
    EXPECT_TRUE(LoggerCapture::lines().empty());
    EXPECT_EQ(main->debug.dyn_history.face[0], 9);

    g_af_log.dyn_history = 1;
    afc_debugFrameEnd(af_Device(kDev), &ctx);
    EXPECT_EQ(LoggerCapture::lines(),
              std::vector<std::string>{"[AF][AFDyn] exif_afdyn_History:1,5,4,250,0,0,0.000000,0,0,0,0,0,0,0,0,0,0,0,3,0,"
                                       "0,0,2,2,0,9,0,0,0,0,0,0,400,0,0,9,9,0,\n"});
    EXPECT_EQ(main->debug.dyn_history.face[0], 0);
    EXPECT_EQ(main->debug.dyn_history.af_mode, 0);
    AF_Delete_Main(kDev);
}

// The AF information record: the search record writes its fields and keeps the step record's
// part; its line goes out with the gate on and in the frame of the state change only.
TEST(AfDebugFrame, AfInfoRecordAndLine) {
    af_Main_Data* main = af_debug_test::made(kDev);
    ASSERT_NE(main, nullptr);
    af_test::install(0);
    main->results.output.hyperfocal_pos = 345;
    af_DebugItem& item = main->debug.items[kAfDbgAfInfo];
    af_DebugAfInfo planted{};
    planted.step16[3] = 1234;
    planted.step64 = 77;
    planted.step_tail8[2] = -5;
    memcpy(item.data, &planted, sizeof planted);

    struct Case { int32_t gate, frame, state_frame; bool line; } cases[] = {
        {1, 20, 20, true}, {1, 21, 20, false}, {0, 20, 20, false},
    };
    for (const auto& c : cases) {
        g_af_log.dyn_history = c.gate;
        LoggerCapture::clear();
        const afc_SearchEnd end = {nullptr, 0, 0, 0, 0, 0, 4000, 3000, c.frame, c.state_frame};
        afc_recordSearch(af_Device(kDev), &end);
        ASSERT_EQ(item.length, 80);
        af_DebugAfInfo info{};
        memcpy(&info, item.data, sizeof info);
        EXPECT_EQ(info.zoom_crop_w, 4000);
        EXPECT_EQ(info.zoom_crop_h, 3000);
        EXPECT_EQ(info.revision, 6076);
        EXPECT_EQ(info.hyperfocal, 345);
        EXPECT_EQ(info.device, static_cast<int32_t>(kDev));
        EXPECT_EQ(info.step16[3], 1234);
        EXPECT_EQ(info.step64, 77);
        EXPECT_EQ(info.step_tail8[2], -5);
        const std::vector<std::string> want = {
            "[AF][AFDyn] exif_af_AFInfo:4000,3000,6076,0,0,345,0,0,0,0,0,0,0,1234,0,0,0,0,0,77,0,0,0,0,0,0,-5,0,\n"};
        EXPECT_EQ(LoggerCapture::lines(), c.line ? want : std::vector<std::string>{}) << c.frame << "/" << c.gate;
    }

    // The step record rewrites only its point-light part (0 without the module's buffer) and
    // the device id; the search record's fields stay.
    const afc_StepValues step{};
    afc_recordStep(af_Device(kDev), &step);
    af_DebugAfInfo after{};
    memcpy(&after, item.data, sizeof after);
    EXPECT_EQ(item.length, 80);
    EXPECT_EQ(after.zoom_crop_w, 4000);
    EXPECT_EQ(after.hyperfocal, 345);
    EXPECT_EQ(after.step16[3], 0);
    EXPECT_EQ(after.step64, 0);
    EXPECT_EQ(after.device, static_cast<int32_t>(kDev));
    AF_Delete_Main(kDev);
}

}  // namespace af_debug_frame_test
