// The statistics set-up and the PD block requests with recording doubles of the statistics and
// hybrid modules: what the set-up hands the statistics module, and which windows the PD
// requests pass to the hybrid module and answer.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "af_core.h"
#include "af_table_double.h"
#include "af_front.h"
#include "af_hybrid_double.h"
#include "af_main.h"
#include "af_mf_double.h"
#include "af_setup_afo.h"
#include "af_stats_double.h"
#include "af_syncaf_double.h"
#include "af_test_host.h"

namespace af_setup_afo_test {

using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 6;

af_Main_Data* made() {
    af_core_DeleteModules(kDev);
    af_core_DeleteLastModules(kDev);
    af_stats_double::stats() = af_stats_double::Stats{};
    af_mf_double::mf() = af_mf_double::MFDouble{};
    af_syncaf_double::syncaf() = af_syncaf_double::SyncAFDouble{};
    af_table_double::table() = af_table_double::Table{};
    af_hybrid_double::hybrid() = af_hybrid_double::Hybrid{};
    af_core_CreateModules(kDev, 0);
    af_test::install(1);
    LoggerCapture::clear();
    return AF_GetBuf_Main(kDev);
}

size_t count_of(const std::string& text) {
    size_t n = 0;
    for (const std::string& line : LoggerCapture::lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

}  // namespace

// The two centre windows: for RoiSel 4 the search ROI shares over the CAF window shares of the
// image, made even and centred (a window larger than the image keeps the negative difference as
// its origin); for other selections both take the hardware ROI's size.
TEST(AfSetupAfo, CentreWindows) {
    struct Case {
        int32_t roi_sel;
        int32_t search[2], used[2];
        int32_t want[2][4];
    } cases[] = {
        // 4000 x 10 / 18 = 2222, 3000 x 12 / 24 = 1500; 4000 x 9 / 18 = 2000, 3000 x 20 / 24 = 2500.
        {4, {10, 12}, {9, 20}, {{889, 750, 2222, 1500}, {1000, 250, 2000, 2500}}},
        // 4000 x 5 / 18 = 1111 made even 1110; 4000 x 40 / 18 = 8888: origin 4000 - 8888.
        {4, {5, 12}, {40, 24}, {{1445, 750, 1110, 1500}, {-4888, 0, 8888, 3000}}},
        {3, {10, 12}, {9, 20}, {{1500, 1000, 1000, 1000}, {1500, 1000, 1000, 1000}}},
    };
    const int32_t caf[2] = {18, 24};
    const int32_t hw[2] = {1000, 1000};
    for (const Case& c : cases) {
        int32_t out[2][4] = {};
        afc_centreWindows(4000, 3000, c.roi_sel, caf, c.search, c.used, hw, out);
        EXPECT_EQ(0, memcmp(out, c.want, sizeof out)) << c.roi_sel << " " << out[0][0] << "," << out[0][1] << ","
                                                      << out[0][2] << "," << out[0][3] << " / " << out[1][0] << ","
                                                      << out[1][1] << "," << out[1][2] << "," << out[1][3];
    }
    // A CAF share of 0 gives a zero window.
    const int32_t none[2] = {0, 24};
    int32_t out[2][4] = {};
    afc_centreWindows(4000, 3000, 4, none, cases[0].search, cases[0].used, hw, out);
    EXPECT_EQ(out[0][2], 0);
    EXPECT_EQ(out[0][0], 2000);
}

// The set-up of both generations reaches the statistics module with the record's words: the
// first-generation record's flags and geometry, and the centre windows of RoiSel 4 in the frame
// the last frame input gave (the sensor output, not the grid's block counts) from the CAF window
// shares of the hybrid-off tuning; each set-up advances the frame number.
TEST(AfSetupAfo, BothGenerationsFillTheStatisticsInput) {
    af_Main_Data* main = made();
    main->tuning_words.spot_roi_w = 18;
    main->tuning_words.spot_roi_h = 24;
    main->results.output.roi_sel = 4;
    main->flow.search_roi_pct[0] = 10;
    main->flow.search_roi_pct[1] = 12;
    main->flow.search_roi_used[0] = 9;
    main->flow.search_roi_used[1] = 20;
    main->flow.frame_number = 9997;
    main->flow.image_w = 4000;
    main->flow.image_h = 3000;

    af_V1FrameInput v1 = {};
    v1.setup_flags = 5;
    v1.config.blk_num_x = 16;
    v1.config.blk_num_y = 12;
    v1.config.afo_blk_sz_byte = 48;
    v1.md_record = 0x1234;  // a host address: never followed
    afc_setupAFO(af_Device(kDev), &v1);
    af_AfoSetupInfo v2 = {};
    v2.setup_mode = 2;
    v2.config = v1.config;
    afc_setupAFOV2(af_Device(kDev), &v2);
    afc_setupAFOV2(af_Device(kDev), &v2);

    ASSERT_EQ(af_stats_double::stats().setups.size(), 3u);
    // 5 is a statistics mode as it stands; 2 asks for phase detection: the normal windows.
    EXPECT_EQ(af_stats_double::stats().setups[0].stats_mode, 5);
    EXPECT_EQ(af_stats_double::stats().setups[1].stats_mode, 0);
    EXPECT_EQ(af_stats_double::stats().configs[0].afo_blk_sz_byte, 48);
    const int32_t want[2][4] = {{889, 750, 2222, 1500}, {1000, 250, 2000, 2500}};
    for (const af_Stats_SetupInput& s : af_stats_double::stats().setups) {
        EXPECT_EQ(0, memcmp(s.cen_win, want, sizeof want));
        EXPECT_EQ(s.roi_sel, 4);
        EXPECT_EQ(s.grid_flag, 0);
    }
    EXPECT_EQ(main->flow.caf_roi_pct[0], 18);
    // 9997 -> 9998 -> 1 -> 2.
    EXPECT_EQ(main->flow.frame_number, 2);
}

// With the hybrid on the CAF window shares are the hybrid tuning's (37 and 38 when it gives 0)
// and the second AP window is handed on at 70 %.
TEST(AfSetupAfo, HybridOnSharesAndAp2) {
    af_Main_Data* main = made();
    af_hybrid_double::set_enabled(kDev, 1);
    af_hybrid_double::hybrid().setup_words.ap2_size[0] = 100;
    af_hybrid_double::hybrid().setup_words.ap2_size[1] = 51;
    af_hybrid_double::hybrid().setup_words.ap2_flag = 1;
    af_AfoSetupInfo v2 = {};
    afc_setupAFOV2(af_Device(kDev), &v2);
    ASSERT_EQ(af_stats_double::stats().setups.size(), 1u);
    EXPECT_EQ(main->flow.caf_roi_pct[0], 37);
    EXPECT_EQ(main->flow.caf_roi_pct[1], 38);
    EXPECT_EQ(af_stats_double::stats().setups[0].ap2_size[0], 70);
    EXPECT_EQ(af_stats_double::stats().setups[0].ap2_size[1], 35);
    EXPECT_EQ(af_stats_double::stats().setups[0].grid_flag, 1);
}

// A request of 40 windows is read up to 36; a window without width becomes the 512 x 384
// default (logged) and keeps its type; the centre request's type-5 answers become the PD
// sub-windows; AF mode 6 answers no windows.
TEST(AfSetupAfo, PdBlocksWindows) {
    af_Main_Data* main = made();
    af_hybrid_double::set_enabled(kDev, 1);
    af_PdWindow windows[40];
    for (int32_t i = 0; i < 40; ++i) windows[i] = {1, 10 + i, 20, 100, 80, i};
    windows[2].width = 0;
    windows[39] = {4, 0, 0, 100, 100, 0};
    af_hybrid_double::hybrid().centre_answer = {{4, 1, 2, 3, 4, 5}, {5, 0, 0, 1, 1, 0}, {4, 7, 8, 9, 10, 11}};
    af_PdBlockAnswer answer = {};
    EXPECT_EQ(getPdBlocks(af_Device(kDev), windows, 40, 40, nullptr, &answer), 0);
    ASSERT_EQ(af_hybrid_double::hybrid().ap.size(), 36u);
    EXPECT_TRUE(af_hybrid_double::hybrid().centre.empty());
    EXPECT_EQ(af_hybrid_double::hybrid().ap[2].x, 0);
    EXPECT_EQ(af_hybrid_double::hybrid().ap[2].width, 512);
    EXPECT_EQ(af_hybrid_double::hybrid().ap[2].height, 384);
    EXPECT_EQ(af_hybrid_double::hybrid().ap[2].type, 1);
    EXPECT_EQ(count_of("[AF_IF][getPdBlocks] mul_roi invalidPdRoi, change to 0 0 512 384\n"), 1u);
    EXPECT_EQ(count_of("[AF_IF][getPdBlocks] win num input 36 output 36\n"), 1u);
    EXPECT_EQ(answer.count, 36u);

    // A touch window and the centre: the centre is told a touch window was asked for.
    af_PdWindow two[2] = {{1, 0, 0, 10, 10, 0}, {4, 0, 0, 10, 10, 0}};
    answer = {};
    getPdBlocks(af_Device(kDev), two, 2, 2, nullptr, &answer);
    ASSERT_EQ(af_hybrid_double::hybrid().centre_roi_asked.size(), 1u);
    EXPECT_EQ(af_hybrid_double::hybrid().centre_roi_asked[0], 1);
    // The type-5 answers make the PD sub-window table; the centre grid's cells (kind 4) do not.
    af_hybrid_double::hybrid().centre_answer = {{4, 1, 2, 3, 4, 5}, {5, 20, 21, 22, 23, 0}, {4, 7, 8, 9, 10, 11},
                                                {5, 30, 31, 32, 33, 1}};
    answer = {};
    getPdBlocks(af_Device(kDev), two, 2, 2, nullptr, &answer);
    ASSERT_EQ(main->flow.pd_sub_count, 2);
    EXPECT_EQ(main->flow.pd_sub_windows[0].x, 20);
    EXPECT_EQ(main->flow.pd_sub_windows[1].x, 30);
    EXPECT_EQ(main->flow.pd_sub_windows[1].height, 33);

    main->mode.mode = 6;
    answer = {};
    getPdBlocks(af_Device(kDev), two, 2, 2, nullptr, &answer);
    EXPECT_EQ(answer.count, 0u);
    EXPECT_EQ(answer.windows[0].type, 0);
    EXPECT_EQ(count_of("AF_ALGO_MODE_MF, clear pd roi to skip PD cal\n"), 1u);
}

// Through the command switch: the second-generation request reads its three windows whatever
// count it claims; the first-generation request reads as many windows as item 0 holds and
// refuses an output count item shorter than its word.
TEST(AfSetupAfo, PdBlocksCommandsReadWhatTheItemsHold) {
    constexpr uint32_t kFrontDev = 7;
    af_front_init(kFrontDev, nullptr, 0, nullptr, nullptr);
    af_test::install(1);
    af_stats_double::stats() = af_stats_double::Stats{};
    af_hybrid_double::hybrid().ot.clear();
    af_hybrid_double::set_enabled(kFrontDev, 1);
    af_PdBlockRequest request = {};
    for (int32_t i = 0; i < 3; ++i) request.windows[i] = {2, i, 0, 10, 10, 0};
    request.count = 50;
    af_PdBlockAnswer answer = {};
    af_ProcessItem items[2] = {{0, 0, &request, sizeof request, 0}, {1, 0, &answer, sizeof answer, 0}};
    af_ProcessParam param = {2, 0, items};
    af_front_process(kFrontDev, AF_GET_PD_BLOCKS_V2, &param, sizeof param);
    EXPECT_EQ(af_hybrid_double::hybrid().ot.size(), 3u);
    EXPECT_EQ(answer.count, 3u);

    af_hybrid_double::hybrid().ot.clear();
    af_stats_double::stats() = af_stats_double::Stats{};
    af_PdWindow list[5];
    for (int32_t i = 0; i < 5; ++i) list[i] = {2, i, 0, 10, 10, 0};
    uint32_t count = 5, word = 0, out_count = 99;
    uint8_t record[124] = {};
    af_PdWindow out_windows[36] = {};
    int32_t flags[36], serials[36];
    af_ProcessItem v1[8] = {{0, 0, list, sizeof list, 0},           {1, 0, &count, 4, 0},
                            {2, 0, &word, 4, 0},                    {3, 0, record, sizeof record, 0},
                            {4, 0, out_windows, sizeof out_windows, 0}, {5, 0, &out_count, 4, 0},
                            {6, 0, flags, sizeof flags, 0},         {7, 0, serials, sizeof serials, 0}};
    af_ProcessParam v1_param = {8, 0, v1};
    af_front_process(kFrontDev, AF_GET_PD_BLOCKS, &v1_param, sizeof v1_param);
    EXPECT_EQ(af_hybrid_double::hybrid().ot.size(), 5u);
    EXPECT_EQ(out_count, 5u);
    EXPECT_EQ(out_windows[4].x, 4);

    // Items 4 and 5 that do not state room for what is written (a size of 0 states none) are
    // refused before anything is asked of the PD windows.
    struct Short { int32_t item, size; const char* line; } shorts[] = {
        {5, 2, "[afc_process][AF_GET_PD_BLOCKS][5] fail! size 2 below 4. skip item\n"},
        {5, 0, "[afc_process][AF_GET_PD_BLOCKS][5] fail! size 0 below 4. skip item\n"},
        {4, 863, "[afc_process][AF_GET_PD_BLOCKS][4] fail! size 863 below 864. skip item\n"},
        {4, 0, "[afc_process][AF_GET_PD_BLOCKS][4] fail! size 0 below 864. skip item\n"},
    };
    for (const Short& c : shorts) {
        af_hybrid_double::hybrid().ot.clear();
        af_stats_double::stats() = af_stats_double::Stats{};
        LoggerCapture::clear();
        v1[4].size = sizeof out_windows;
        v1[5].size = 4;
        v1[c.item].size = c.size;
        out_count = 99;
        out_windows[4].x = -1;
        af_front_process(kFrontDev, AF_GET_PD_BLOCKS, &v1_param, sizeof v1_param);
        EXPECT_TRUE(af_hybrid_double::hybrid().ot.empty()) << c.item << " " << c.size;
        EXPECT_EQ(out_count, 99u) << c.item << " " << c.size;
        EXPECT_EQ(out_windows[4].x, -1) << c.item << " " << c.size;
        EXPECT_EQ(count_of(c.line), 1u) << c.line;
    }
    af_front_finalize(kFrontDev, nullptr, 0, nullptr, nullptr);
}

}  // namespace af_setup_afo_test
