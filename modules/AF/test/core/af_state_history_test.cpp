// The AF state history: changes, skips, the printed list, the previous frame's state, and the
// search type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_main.h"
#include "af_state_history.h"
#include "af_syncaf.h"
#include "af_syncaf_double.h"
#include "af_test_host.h"

namespace af_state_history_test {

using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 3;

af_Main_Data* made() {
    AF_Create_Main(kDev);
    AF_Create_SyncAF(kDev);
    af_test::install(1);
    LoggerCapture::clear();
    return AF_GetBuf_Main(kDev);
}

}  // namespace

// The same state twice: one entry, the skip line the second time, the mirror both times.
TEST(AfStateHistory, SameStateTwiceRecordsOnce) {
    af_Main_Data* main = made();
    main->flow.frame_number = 5;
    AF_state(af_Device(kDev), AF_STATE_MONITOR);
    main->flow.frame_number = 6;
    AF_state(af_Device(kDev), AF_STATE_MONITOR);
    EXPECT_EQ(main->history.index, 1);
    EXPECT_EQ(main->history.entries[1].frame, 5);
    EXPECT_EQ(main->history.entries[1].state, AF_STATE_MONITOR);
    EXPECT_EQ(main->history.entries[2].frame, 0);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_MONITOR);
    EXPECT_EQ(af_syncaf_double::syncaf().states, (std::vector<int32_t>{7, 7}));
    EXPECT_EQ(LoggerCapture::lines(), (std::vector<std::string>{
                                          "[AF_state] set new state 7. (sta,f_no)",
                                          "(7,5)(0,0)(0,0)(0,0)(0,0)(0,0)(0,0)(0,0)\n",
                                          "[AF_state] set new state 7 skip, same as latest(5).",
                                          "(7,5)(0,0)(0,0)(0,0)(0,0)(0,0)(0,0)(0,0)\n",
                                      }));
}

// 32 changes wrap the history; the printed list shows the eight newest, newest first. Below log
// level 1 nothing prints but the mirror still follows.
TEST(AfStateHistory, WrapsAndPrintsTheEightNewest) {
    af_Main_Data* main = made();
    for (int32_t i = 1; i <= 32; ++i) {
        main->flow.frame_number = 100 + i;
        AF_state(af_Device(kDev), i % 2 ? AF_STATE_INIT : AF_STATE_CAF_PREPARE);
    }
    EXPECT_EQ(main->history.index, 32 % kAfStateHistoryCount);
    EXPECT_EQ(main->history.entries[2].frame, 132);
    EXPECT_EQ(main->history.entries[3].frame, 103);  // the oldest left
    EXPECT_EQ(LoggerCapture::lines().back(), "(8,132)(1,131)(8,130)(1,129)(8,128)(1,127)(8,126)(1,125)\n");

    g_af_log.level = 0;
    LoggerCapture::clear();
    AF_state(af_Device(kDev), AF_STATE_IDLE);
    EXPECT_TRUE(LoggerCapture::lines().empty());
    EXPECT_EQ(af_syncaf_double::syncaf().states.size(), 33u);
    EXPECT_EQ(af_syncaf_double::syncaf().states.back(), AF_STATE_IDLE);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_IDLE);
}

// The state before the current frame over prepared histories, both modes.
TEST(AfStateHistory, PrevFrameState) {
    struct Entry { int32_t frame, state; };
    struct Case {
        const char* name;
        std::vector<Entry> newest_first;  // placed from the newest entry backwards
        int32_t fill_frame;               // the frame of every other entry
        int32_t frame;
        int32_t even, odd;
    } cases[] = {
        {"older frame ends the walk", {{50, 10}, {49, 8}, {49, 1}, {47, 7}}, 0, 50, 7, 7},
        {"nothing this frame", {{49, 8}, {48, 3}}, 0, 50, 3, 3},
        {"frame 1 follows 9998", {{1, 10}, {9998, 8}, {9998, 1}, {9997, 7}}, 0, 1, 7, 7},
        {"frame 1, older frame 0", {{1, 10}, {9998, 8}}, 0, 1, 0, 0},
        // every examined entry of the previous frame: newest (even) or oldest examined (odd)
        {"all previous frame", {{49, 8}, {49, 1}}, 49, 50, 8, 49},
        // every entry of this frame: entry 0 (even) or the newest (odd)
        {"all this frame", {{50, 9}}, 50, 50, 50, 9},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made();
        main->history = {};
        main->history.index = 5;
        for (int32_t k = 0; k < kAfStateHistoryCount; ++k)
            main->history.entries[k] = {c.fill_frame, c.fill_frame};
        for (size_t k = 0; k < c.newest_first.size(); ++k) {
            int32_t at = (main->history.index - static_cast<int32_t>(k) + kAfStateHistoryCount) % kAfStateHistoryCount;
            main->history.entries[at] = {c.newest_first[k].frame, c.newest_first[k].state};
        }
        main->flow.frame_number = c.frame;
        EXPECT_EQ(AF_GetPrevFrameState(af_Device(kDev), 0), c.even) << c.name;
        EXPECT_EQ(AF_GetPrevFrameState(af_Device(kDev), 2), c.even) << c.name;
        EXPECT_EQ(AF_GetPrevFrameState(af_Device(kDev), 1), c.odd) << c.name;
        AF_Delete_Main(kDev);
        AF_Delete_SyncAF(kDev);
    }
}

// The walk looks at 29 entries: the 30th, oldest, is never the answer.
TEST(AfStateHistory, PrevFrameWalkStopsShortOfTheOldest) {
    af_Main_Data* main = made();
    main->history.index = 0;
    for (int32_t k = 0; k < kAfStateHistoryCount; ++k) main->history.entries[k] = {20, 100 + k};
    main->history.entries[1] = {7, 3};  // the oldest: wrap(0 - 29)
    main->flow.frame_number = 20;
    EXPECT_EQ(AF_GetPrevFrameState(af_Device(kDev), 0), 100);  // entry 0
    EXPECT_EQ(AF_GetPrevFrameState(af_Device(kDev), 1), 100);  // the newest
}

// The search type and the LV-difference keep: types 2 and 3 keep it while enabled, the others
// clear it; a change is logged, a repeat is not.
TEST(AfStateHistory, SearchTypeAndLvKeep) {
    struct Case { int32_t enable, keep, from, type; int32_t want_keep; bool logged; } cases[] = {
        {1, 0, 0, 3, 1, true}, {1, 0, 4, 2, 1, true}, {0, 0, 0, 3, 0, true}, {0, 1, 0, 3, 1, true},
        {1, 1, 3, 1, 0, true}, {1, 1, 3, 4, 0, true}, {1, 1, 3, 0, 0, true}, {1, 0, 3, 3, 1, false},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made();
        main->flow = {};
        main->flow.keep_lv_diff_enable = c.enable;
        main->flow.keep_lv_diff = c.keep;
        main->flow.search_type = c.from;
        AF_SetSearchType(af_Device(kDev), c.type);
        EXPECT_EQ(main->flow.search_type, c.type);
        EXPECT_EQ(main->flow.keep_lv_diff, c.want_keep) << c.from << "->" << c.type;
        std::vector<std::string> want;
        if (c.logged)
            want.push_back("[AFALGO_search_type] set type from " + std::to_string(c.from) + " to " + std::to_string(c.type) +
                           ", KeepLVDiff " + std::to_string(c.want_keep) + " \n");
        EXPECT_EQ(LoggerCapture::lines(), want);
    }
}

// Done only when no search runs and the last one succeeded.
TEST(AfStateHistory, SearchDone) {
    af_Main_Data* main = made();
    struct Case { int32_t type, success, done; } cases[] = {{0, 1, 1}, {0, 0, 0}, {3, 1, 0}, {0, 2, 0}};
    for (const Case& c : cases) {
        main->flow.search_type = c.type;
        main->flow.search_success = c.success;
        EXPECT_EQ(AF_IsSearchDone(af_Device(kDev)), c.done) << c.type << " " << c.success;
        EXPECT_EQ(AF_GetSearchType(af_Device(kDev)), c.type);
    }
    // Without a Main buffer nothing is read or written.
    AF_Delete_Main(kDev);
    AF_state(af_Device(kDev), AF_STATE_INIT);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), 0);
    EXPECT_EQ(AF_IsSearchDone(af_Device(kDev)), 0);
}

}  // namespace af_state_history_test
