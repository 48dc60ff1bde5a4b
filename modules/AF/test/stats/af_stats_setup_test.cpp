// The statistics set-up: block geometry, bank size and every window kind's rectangle.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "af_stats_fixture.h"

using namespace af_stats_test;

namespace {

std::tuple<int, int, int, int> rect(const af_StatsRect& r) { return {r.x0, r.x1, r.y0, r.y1}; }

}  // namespace

// The normalisation shift follows BLK_GCNT up to 11, then falls back to 7 at 4,096; the bank
// holds blkNumX blocks whatever the configured block size, 40 bytes included.
TEST(StatsSetup, BlockGeometry) {
    struct Case {
        int32_t sx, sy, bytes;
        int32_t gcnt, shift, bank_blocks;
    } cases[] = {
        {1, 2, 48, 1, 0, 20}, {64, 64, 48, 2048, 11, 20}, {128, 64, 48, 4096, 7, 20},
        {8, 8, 40, 32, 5, 20}, {16, 8, 32, 64, 6, 20}, {8, 8, 0, 32, 5, 0},
    };
    for (const Case& c : cases) {
        auto s = new_stats();
        const af_AfoConfig g = geometry(20, 12, c.sx, c.sy, c.bytes);
        ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
        EXPECT_EQ(s->geo.blk_gcnt, c.gcnt) << c.sx << "x" << c.sy;
        EXPECT_EQ(s->geo.shift, c.shift) << c.sx << "x" << c.sy;
        EXPECT_EQ(s->geo.bank_block_num, c.bank_blocks) << c.bytes;
    }
}

// Zero, and negative, counts or sizes are no grid: the set-up stops and the windows stay.
TEST(StatsSetup, NoBlocksStopsWithDiv0) {
    const af_AfoConfig bad[] = {geometry(0, 12), geometry(20, 0), geometry(-20, -12), geometry(20, 12, -8, -8),
                                geometry(20, 12, 1, 1)};
    for (const af_AfoConfig& g : bad) {
        auto s = new_stats();
        const af_AfoConfig good = geometry(20, 12);
        ASSERT_EQ(stats_SetupAfoProcess(s.get(), &good), 0);
        const af_StatsRect before = s->multi_rect[3];
        EXPECT_EQ(stats_SetupAfoProcess(s.get(), &g), 1);
        EXPECT_TRUE(logged("[div0] INVALID INPUT BLK_GCNT="));
        EXPECT_EQ(rect(s->multi_rect[3]), rect(before));
    }
}

// A 3 x 3 grid on 20 x 12 blocks: cells of 6 x 4; at 120 % the extension is 6 x 20 / 200 = 0
// blocks across and 0 down, so nothing grows.
TEST(StatsSetup, MultiGridAt120Percent) {
    auto s = new_stats();
    s->setup.multi_enable = 1;
    s->setup.multi_grid[0] = s->setup.multi_grid[1] = 3;
    s->setup.multi_pct[0] = s->setup.multi_pct[1] = 120;
    const af_AfoConfig g = geometry(20, 12);
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    EXPECT_EQ(s->mul_win_num, 9);
    EXPECT_EQ(rect(s->multi_rect[0]), std::make_tuple(0, 5, 0, 3));
    EXPECT_EQ(rect(s->multi_rect[4]), std::make_tuple(6, 11, 4, 7));
    EXPECT_EQ(rect(s->multi_rect[8]), std::make_tuple(12, 17, 8, 11));
    EXPECT_EQ(s->multi[0].gcnt, 6u * 32u * 4u);
}

// Extension eX = 1 (cells of 6, 160 %): the left window grows by 2 to the right, the others by 1
// each way, clipped to the bank; the G count stays that of the cell grown by e.
TEST(StatsSetup, MultiExtensionAtTheEdges) {
    auto s = new_stats();
    s->setup.multi_enable = 1;
    s->setup.multi_grid[0] = 3;
    s->setup.multi_grid[1] = 1;
    s->setup.multi_pct[0] = 160;  // eX = 60 x 6 / 200 = 1
    const af_AfoConfig g = geometry(18, 4);
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    EXPECT_EQ(rect(s->multi_rect[0]), std::make_tuple(0, 7, 0, 3));
    EXPECT_EQ(rect(s->multi_rect[1]), std::make_tuple(5, 12, 0, 3));
    EXPECT_EQ(rect(s->multi_rect[2]), std::make_tuple(11, 17, 0, 3));
    EXPECT_EQ(s->multi[2].gcnt, 7u * 32u * 4u);

    // eX = 7: the right window moves left by 14 from block 12 and would wrap below 0; the others
    // grow right past the bank.
    auto w = new_stats();
    w->setup.multi_enable = 1;
    w->setup.multi_grid[0] = 3;
    w->setup.multi_grid[1] = 1;
    w->setup.multi_pct[0] = 334;
    ASSERT_EQ(stats_SetupAfoProcess(w.get(), &g), 0);
    EXPECT_EQ(rect(w->multi_rect[0]), std::make_tuple(0, 17, 0, 3));
    EXPECT_EQ(rect(w->multi_rect[1]), std::make_tuple(6, 17, 0, 3));
    EXPECT_EQ(rect(w->multi_rect[2]), std::make_tuple(0, 17, 0, 3));
}

// A spot 13 blocks wide: six ZEC columns, each 13 / 6 + 13 mod 6 = 3 blocks wide, every 2 blocks.
TEST(StatsSetup, ZecColumnsOfAWideSpot) {
    auto s = new_stats();
    s->setup.spot_size[0] = 13;
    s->setup.spot_size[1] = 3;
    s->setup.spot_origin[0] = 2;
    s->setup.spot_origin[1] = 1;
    s->setup.zec_enable = 1;
    const af_AfoConfig g = geometry(20, 12);
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    EXPECT_EQ(s->zec_ext_tot_blk, 18);
    EXPECT_EQ(s->face_win_ext_num, 18);
    EXPECT_EQ(rect(s->zec_rect[0]), std::make_tuple(2, 4, 1, 1));
    EXPECT_EQ(rect(s->zec_rect[5]), std::make_tuple(12, 14, 1, 1));
    EXPECT_EQ(rect(s->zec_rect[17]), std::make_tuple(12, 14, 3, 3));
    EXPECT_EQ(rect(s->spot_rect), std::make_tuple(2, 14, 1, 3));
    EXPECT_EQ(s->spot.gcnt, 13u * 32u * 3u);
}

// Mode word 4 (the debug-laser mark on normal) still takes the multi grid; 7 (face with the mark)
// is neither normal nor face: the 2 x 2 default grid and no face windows.
TEST(StatsSetup, ModeWordsWithTheLaserMark) {
    struct Case {
        int32_t mode, mul, fdlm;
    } cases[] = {{0, 9, 0}, {4, 9, 0}, {7, 4, 0}, {3, 4, 4}};
    for (const Case& c : cases) {
        auto s = new_stats();
        s->setup.mode = c.mode;
        s->setup.multi_enable = 1;
        s->setup.multi_grid[0] = s->setup.multi_grid[1] = 3;
        s->setup.face_ref[2] = s->setup.face_ref[3] = 100;
        const af_AfoConfig g = geometry(20, 12);
        ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
        EXPECT_EQ(s->mul_win_num, c.mul) << c.mode;
        EXPECT_EQ(s->fdlm_win_num, c.fdlm) << c.mode;
        EXPECT_EQ(s->scene_win_num, c.mode == 0 || c.mode == 4 ? 9 : 1) << c.mode;
    }
}

// Face mode with both face enables: face rectangles map onto blocks by the reference rectangle,
// and the G histogram takes the fourth (landmark extension).
TEST(StatsSetup, FaceWindowsAndTheGHistogram) {
    auto s = new_stats();
    s->setup.mode = 3;
    s->setup.face_enable[0] = s->setup.face_enable[1] = 1;
    const int32_t ref[5] = {0, 0, 2000, 1200, 0};
    memcpy(s->setup.face_ref, ref, sizeof ref);
    const int32_t lmext[5] = {500, 300, 400, 300, 0};  // blocks 5..9, 3..5 of 20 x 12
    memcpy(s->setup.face_rect[3], lmext, sizeof lmext);
    const af_AfoConfig g = geometry(20, 12);
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    EXPECT_EQ(rect(s->fdlm_rect[3]), std::make_tuple(5, 9, 3, 6));
    EXPECT_EQ(rect(s->ghist_rect), rect(s->fdlm_rect[3]));

    s->setup.face_enable[1] = 0;
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    EXPECT_EQ(rect(s->ghist_rect), std::make_tuple(0, 19, 0, 11));
}

// The centre sub-window at 50 % shrinks the spot by a quarter on each side; one of width 0 at
// the first column is empty (G count 0) rather than a window wrapped round the row.
TEST(StatsSetup, CentreSubWindow) {
    auto s = new_stats();
    s->setup.mode = 1;
    s->setup.spot_size[0] = 8;
    s->setup.spot_size[1] = 4;
    s->setup.spot_origin[0] = 4;
    s->setup.spot_origin[1] = 2;
    s->setup.centre_enable = 1;
    s->setup.centre_pct[0] = s->setup.centre_pct[1] = 50;
    const af_AfoConfig g = geometry(20, 12);
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    EXPECT_EQ(rect(s->centre_rect), std::make_tuple(6, 9, 3, 4));
    EXPECT_EQ(s->centre.gcnt, 4u * 32u * 2u);

    s->setup.spot_origin[0] = 0;
    s->setup.centre_pct[0] = 0;
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    EXPECT_EQ(s->centre.gcnt, 0u);
}

// Full windows: a grid of c x r cells when the multi windows are on (normal mode); no windows for
// a count that is not positive, two negative counts included.
TEST(StatsSetup, FullWindows) {
    auto s = new_stats();
    s->setup.multi_enable = 1;
    s->setup.full_grid[0] = 4;
    s->setup.full_grid[1] = 3;
    const af_AfoConfig g = geometry(20, 12);
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    EXPECT_EQ(s->full_win_num, 12);
    EXPECT_EQ(rect(s->full_rect[5]), std::make_tuple(5, 9, 4, 7));
    EXPECT_EQ(s->full[5].gcnt, 5u * 32u * 4u);
    s->setup.full_grid[0] = s->setup.full_grid[1] = -3;
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    EXPECT_EQ(s->full_win_num, 0);
}

// The spot back in image pixels: region / blocks pixels per block.
TEST(StatsSetup, SpotInImagePixels) {
    auto s = new_stats();
    s->setup.spot_size[0] = 4;
    s->setup.spot_size[1] = 2;
    s->setup.spot_origin[0] = 3;
    s->setup.spot_origin[1] = 5;
    const int32_t region[5] = {100, 50, 2000, 1200, 0};
    memcpy(s->setup.region, region, sizeof region);
    const af_AfoConfig g = geometry(20, 12);
    ASSERT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
    EXPECT_EQ(s->spot_px[0], 100 + 100 * 3);
    EXPECT_EQ(s->spot_px[1], 50 + 100 * 5);
    EXPECT_EQ(s->spot_px[2], 400);
    EXPECT_EQ(s->spot_px[3], 200);
}

namespace {

// A window's block corners as the getters give them: x0, y0, x1, y1 of the window kind `k`
// (1 spot, 2 point-light A, 3 point-light B).
std::vector<int> corners(const af_Stats_Data* s, int32_t k) {
    std::vector<int> out;
    for (int32_t which = 0; which < 4; ++which) out.push_back(static_cast<int>(Stats_GetWinStat(s, 19 + 4 * which + k, 0)));
    return out;
}

}  // namespace

// The core's windows come in the pixels of the sensor frame (4000 x 3000 here), the grid covers
// the statistics region of that frame: every window takes each block it touches, on any grid,
// and a window beyond the region keeps to its nearest edge block. The spot comes from the first
// centre window, point-light window A from the AF area, window B from the second centre window
// (the CAF window); each case puts its window into one source, a corner window into the others.
TEST(StatsSetup, WindowsCoverTheirBlocksInTheFrame) {
    struct Case {
        int32_t bx, by;
        int32_t region[4];
        int32_t window[4];  // x, y, w, h in the frame
        std::vector<int> want;  // x0, y0, x1, y1 in blocks
    };
    const Case cases[] = {
        // The first centre window of a CAF search ROI of 10 x 12 over 18 x 24 percent.
        {16, 12, {0, 0, 4000, 3000}, {889, 750, 2222, 1500}, {3, 3, 12, 8}},
        {32, 32, {0, 0, 4000, 3000}, {889, 750, 2222, 1500}, {7, 8, 24, 23}},
        {32, 128, {0, 0, 4000, 3000}, {889, 750, 2222, 1500}, {7, 32, 24, 95}},
        // The second one (9 x 20 percent).
        {16, 12, {0, 0, 4000, 3000}, {1000, 250, 2000, 2500}, {4, 1, 11, 10}},
        {32, 32, {0, 0, 4000, 3000}, {1000, 250, 2000, 2500}, {8, 2, 23, 29}},
        {32, 128, {0, 0, 4000, 3000}, {1000, 250, 2000, 2500}, {8, 10, 23, 117}},
        // A 400 x 400 focus area.
        {16, 12, {0, 0, 4000, 3000}, {1800, 1300, 400, 400}, {7, 5, 8, 6}},
        {32, 32, {0, 0, 4000, 3000}, {1800, 1300, 400, 400}, {14, 13, 17, 18}},
        {32, 128, {0, 0, 4000, 3000}, {1800, 1300, 400, 400}, {14, 55, 17, 72}},
        // The whole frame; a window of no size; windows beyond the region's corners.
        {32, 128, {0, 0, 4000, 3000}, {0, 0, 4000, 3000}, {0, 0, 31, 127}},
        {16, 12, {0, 0, 4000, 3000}, {2000, 1500, 0, 0}, {8, 6, 8, 6}},
        {16, 12, {0, 0, 4000, 3000}, {-100, -100, 50, 50}, {0, 0, 0, 0}},
        {16, 12, {0, 0, 4000, 3000}, {3900, 2900, 400, 400}, {15, 11, 15, 11}},
        // A region in the middle of the frame: the window is placed relative to it.
        {16, 12, {1000, 750, 2000, 1500}, {1500, 1125, 1000, 750}, {4, 3, 11, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bx << "x" << c.by << " window " << c.window[0] << "," << c.window[1]
                                          << "," << c.window[2] << "," << c.window[3]);
        const int32_t decoy[4] = {c.region[0], c.region[1], 1, 1};
        for (int32_t kind = 1; kind <= 3; ++kind) {
            auto s = new_stats();
            const af_AfoConfig g = geometry(c.bx, c.by);
            af_Stats_SetupInput in{};
            in.roi_sel = 4;
            memcpy(in.hw_roi, c.region, sizeof in.hw_roi);
            const int32_t* spot = kind == 1 ? c.window : decoy;
            const int32_t* area = kind == 2 ? c.window : decoy;
            const int32_t* caf = kind == 3 ? c.window : decoy;
            memcpy(in.cen_win[0], spot, sizeof in.cen_win[0]);
            in.af_area = {area[0], area[1], area[2], area[3]};
            memcpy(in.cen_win[1], caf, sizeof in.cen_win[1]);
            af_Stats_SetupOut out{};
            Stats_RunSetup(s.get(), &g, &in, &out);
            ASSERT_EQ(out.result, 0);
            const int32_t* pl_words = out.pl_words;
            af_Rect spot_px{};
            Stats_GetPdWindow(s.get(), &spot_px);
            EXPECT_EQ(std::make_tuple(out.spot_window.x, out.spot_window.y, out.spot_window.w, out.spot_window.h),
                      std::make_tuple(spot_px.x, spot_px.y, spot_px.w, spot_px.h));
            for (int32_t k = 1; k <= 3; ++k) {
                EXPECT_EQ(corners(s.get(), k), k == kind ? c.want : std::vector<int>({0, 0, 0, 0})) << kind << " " << k;
            }
            // The point-light module gets the windows' green-pixel counts (blocks x 32 here).
            const int32_t blocks = (c.want[2] - c.want[0] + 1) * (c.want[3] - c.want[1] + 1);
            EXPECT_EQ(pl_words[0], kind == 2 ? blocks * 32 : 32);
            EXPECT_EQ(pl_words[1], kind == 3 ? blocks * 32 : 32);
        }
    }
}

// The core's set-up input on a 4000 x 3000 frame: the full windows take the hybrid's 3 x 3 grid,
// the centre sub-window is the second AP window (35 % of the spot, the hybrid's 50 % at 70 %)
// while the hybrid asks for it, the 256-bin histogram runs with the scene's anti-hunting check
// and the depth map's cells replace the spot when it took the spot's foreground.
TEST(StatsSetup, CoreInputFullGridSecondApHistogramAndDepthMap) {
    struct Case {
        int32_t bx, by;
        std::tuple<int, int, int, int> full8;   // the last full window: x0, x1, y0, y1
        std::tuple<int, int, int, int> centre;  // the second AP window
    };
    const Case cases[] = {
        {16, 12, {10, 14, 8, 11}, {7, 8, 5, 6}},
        {32, 32, {20, 29, 20, 29}, {14, 17, 14, 17}},
        {32, 128, {20, 29, 84, 125}, {14, 17, 53, 74}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bx << "x" << c.by);
        for (int32_t on = 0; on <= 1; ++on) {
            auto s = new_stats();
            const af_AfoConfig g = geometry(c.bx, c.by);
            af_Stats_SetupInput in{};
            in.stats_mode = 0;  // normal: the grid sizes the full windows
            in.roi_sel = 4;
            in.grid_flag = 1;
            in.grid[0] = in.grid[1] = 3;
            const int32_t frame[4] = {0, 0, 4000, 3000}, spot[4] = {1000, 750, 2000, 1500};
            memcpy(in.hw_roi, frame, sizeof in.hw_roi);
            memcpy(in.cen_win[0], spot, sizeof in.cen_win[0]);
            memcpy(in.cen_win[1], spot, sizeof in.cen_win[1]);
            in.ap2_size[0] = in.ap2_size[1] = 35;
            in.ap2_flag = on;
            in.scene1_flag = on;
            in.md_enable[0] = on;
            in.md_grid[0] = 4;
            in.md_grid[1] = 3;
            in.md_mask[0] = 0x21;  // cells 0 and 5
            af_Stats_SetupOut out{};
            Stats_RunSetup(s.get(), &g, &in, &out);
            ASSERT_EQ(out.result, 0);
            EXPECT_EQ(s->full_win_num, 9);
            EXPECT_EQ(rect(s->full_rect[8]), c.full8);
            EXPECT_EQ(rect(s->full_rect[0]), std::make_tuple(0, c.bx / 3 - 1, 0, c.by / 3 - 1));
            EXPECT_EQ(s->centre_enable, on);
            if (on) {
                EXPECT_EQ(rect(s->centre_rect), c.centre);
            }
            EXPECT_EQ(s->hist_bin_active, on);
            EXPECT_EQ(s->md_win_num, on ? 2 : 0);
            if (on) {
                // Cell 5: column 1, row 1 of the 4 x 3 map over the whole grid.
                const int32_t x0 = c.bx / 4, y0 = static_cast<int32_t>(c.by / 3.0 + 0.5);
                EXPECT_EQ(s->md_rect[1].x0, x0);
                EXPECT_EQ(s->md_rect[1].y0, y0);
            }
        }
    }
}
