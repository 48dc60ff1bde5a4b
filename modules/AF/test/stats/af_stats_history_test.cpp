// The profile similarity and its histories, and the statistics dump's lines.
#include <gtest/gtest.h>

#include <string.h>

#include "af_stats_fixture.h"

using namespace af_stats_test;

namespace {

// A G-histogram window of `cols` x `rows` blocks on a 16 x 8 grid, its profile set by hand.
std::unique_ptr<af_Stats_Data> with_window(int32_t cols, int32_t rows) {
    auto s = new_stats();
    const af_AfoConfig g = geometry(16, 8);
    stats_SetupAfoProcess(s.get(), &g);
    s->ghist_rect = {0, static_cast<uint16_t>(cols - 1), 0, static_cast<uint16_t>(rows - 1)};
    return s;
}

void set_profile(af_Stats_Data* s, const std::vector<int32_t>& v) {
    memset(s->profile, 0, sizeof s->profile);
    for (size_t i = 0; i < v.size(); ++i) s->profile[i] = v[i];
}

enum { kColDiff, kRowDiff, kRetH, kCol2, kCol3, kColRef, kRetV, kRow2, kRow3, kRowRef, kBin1, kBin2 };

}  // namespace

// The squared correlation: the same shape, a flat one and a mirrored one all give 1,000; a
// profile unrelated to the last one gives less.
TEST(StatsHistory, SimilarityOfProfiles) {
    struct Case {
        std::vector<int32_t> prev, cur;
        int32_t want_h;
    } cases[] = {
        {{10, 20, 30, 40, 5, 9}, {10, 20, 30, 40, 5, 9}, 1000},
        {{7, 7, 7, 7, 1, 2}, {7, 7, 7, 7, 1, 2}, 1000},
        {{10, 20, 30, 40, 5, 9}, {40, 30, 20, 10, 9, 5}, 1000},
        {{10, 20, 30, 40, 5, 9}, {10, 40, 10, 40, 5, 9}, 200},
    };
    for (const Case& c : cases) {
        auto s = with_window(4, 2);
        set_profile(s.get(), c.prev);
        ASSERT_EQ(calHistogramData(s.get()), 0);
        set_profile(s.get(), c.cur);
        int32_t out[12];
        ASSERT_EQ(Stats_GetHistogram(s.get(), out), 0);
        EXPECT_EQ(out[kRetH], c.want_h) << c.cur[1];
        EXPECT_EQ(out[kRetV], 1000) << c.cur[1];
    }
}

// Right after the histories are reset from the current profile, all eight profile similarities
// are 1,000; the largest column difference is from the column mean.
TEST(StatsHistory, AfterResetEverythingMatches) {
    auto s = with_window(4, 3);
    set_profile(s.get(), {3, 9, 27, 81, 2, 4, 8});
    Stats_ResetFVHistory(s.get());
    int32_t out[12];
    ASSERT_EQ(Stats_GetHistogram(s.get(), out), 0);
    for (int32_t k : {kRetH, kCol2, kCol3, kColRef, kRetV, kRow2, kRow3, kRowRef}) EXPECT_EQ(out[k], 1000) << k;
    EXPECT_EQ(out[kColDiff], 51);  // 81 - 30
    EXPECT_EQ(out[kRowDiff], 3);   // 8 - 4.67

    // The histories rolled: previous is this frame's, the reference stayed.
    set_profile(s.get(), {0, 0, 0, 0, 0, 0, 0});
    Stats_ClearFVHistory(s.get());
    EXPECT_EQ(s->fv_history[3][0], 0);
}

// The scene step's one call: the histories reset and/or cleared as asked, in that order, then
// the twelve results; without requests the histories stay as they were.
TEST(StatsHistory, HistogramStepTakesTheHistoryRequests) {
    struct Case {
        af_Stats_HistoryRequests requests;
        int32_t want_reference;  // fv_history[3][1] after the step
    } cases[] = {
        {{1, 0}, 9},  // taken from the current profile
        {{1, 1}, 0},  // reset, then cleared
        {{0, 0}, 5},  // as it was
    };
    for (const Case& c : cases) {
        auto s = with_window(4, 3);
        set_profile(s.get(), {3, 9, 27, 81, 2, 4, 8});
        s->fv_history[3][1] = 5;
        int32_t out[12] = {};
        ASSERT_EQ(Stats_RunHistogramStep(s.get(), &c.requests, out), 0);
        EXPECT_EQ(s->fv_history[3][1], c.want_reference) << c.requests.reset << c.requests.clear;
        EXPECT_EQ(0, memcmp(out, s->similarity, sizeof out));  // the step's results come back
    }
}

// The 256-bin histogram's mean is the whole grid's block count / 256 even when the window covers
// part of it; history 1 follows every frame, history 2 only the reset and clear operations.
TEST(StatsHistory, HistogramAgainstItsHistories) {
    auto s = new_stats();
    af_AfoConfig g = geometry(32, 16);  // 512 blocks: mean 2
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    s->ghist_rect = {0, 3, 0, 3};
    for (int32_t i = 0; i < 16; ++i) s->hist256[i * 4] = 5;
    Stats_ResetHistHistory(s.get());
    int32_t out[12];
    ASSERT_EQ(Stats_GetHistogram(s.get(), out), 0);
    EXPECT_EQ(out[kBin1], 1000);
    EXPECT_EQ(out[kBin2], 1000);
    EXPECT_TRUE(logged("BIN [ 1000/1000/2 ] \n"));
    Stats_ClearHistHistory(s.get());
    EXPECT_EQ(s->hist_history[1][0], 0);
    ASSERT_EQ(Stats_GetHistogram(s.get(), out), 0);
    EXPECT_EQ(out[kBin1], 660);  // against empty histories, about the common mean 2
    EXPECT_EQ(out[kBin2], 660);
    ASSERT_EQ(Stats_GetHistogram(s.get(), out), 0);
    EXPECT_EQ(out[kBin1], 1000);
    EXPECT_EQ(out[kBin2], 660);
}

// A window wider than limit X, or taller than limit Y, returns 3 with its line and keeps the
// results and histories; without an output the computation still runs.
TEST(StatsHistory, OverWideWindowKeepsResults) {
    auto s = with_window(4, 2);
    set_profile(s.get(), {1, 2, 3, 4, 5, 6});
    int32_t out[12];
    ASSERT_EQ(Stats_GetHistogram(s.get(), out), 0);
    int32_t before[12];
    memcpy(before, s->similarity, sizeof before);
    const int32_t hist0 = s->fv_history[0][1];
    s->ghist_rect = {0, 200, 0, 1};
    EXPECT_EQ(Stats_GetHistogram(s.get(), out), 3);
    EXPECT_TRUE(logged("[div0] asc_x_num: 201  upper_limit_width: 128"));
    EXPECT_EQ(0, memcmp(before, s->similarity, sizeof before));
    EXPECT_EQ(s->fv_history[0][1], hist0);
    s->ghist_rect = {0, 3, 0, 129};
    EXPECT_EQ(calHistogramData(s.get()), 3);
    EXPECT_TRUE(logged("[div0]asc_y_num: 130  upper_limit_height: 128"));
    s->ghist_rect = {0, 3, 0, 1};
    EXPECT_EQ(Stats_GetHistogram(s.get(), nullptr), 3);
}

// Lists print as "[s]" and comma-terminated values; 64-bit values whole.
TEST(StatsHistory, PrintList) {
    auto s = new_stats();
    const int64_t wide[3] = {-1, 5000000000LL, 0};
    const int16_t narrow[2] = {-2, 7};
    Stats_PrintList(wide, 3, 64);
    Stats_PrintList(narrow, 2, 16);
    EXPECT_TRUE(logged("[s]-1,5000000000,0,\n[s]-2,7,\n"));
}
