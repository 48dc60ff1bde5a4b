// The PD window requests: the centre ROI's grid, extension, corners, spot and depth-map windows,
// the AP, AP2 and OT windows, the corner layouts and the window scaling, each as a table of the
// entries written (kind, window, tag, depth-map flag, serial number).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "af_hybrid_test_module.h"

namespace af_hybrid_pdblocks_test {

namespace {

struct Entry {
    int32_t kind, x, y, w, h, tag, md;
};

std::vector<Entry> entries(const af_PdBlockAnswer& a) {
    std::vector<Entry> v;
    for (uint32_t i = 0; i < a.count && i < AF_PD_WINDOW_MAX; ++i) {
        const af_PdWindow& w = a.windows[i];
        EXPECT_EQ(a.serials[i], static_cast<int32_t>(i) + 100);
        v.push_back({w.type, w.x, w.y, w.width, w.height, w.word, a.md_flags[i]});
    }
    return v;
}

void expectEntries(const af_PdBlockAnswer& a, const std::vector<Entry>& want, const char* name) {
    const std::vector<Entry> got = entries(a);
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        const Entry& g = got[i];
        const Entry& e = want[i];
        EXPECT_TRUE(g.kind == e.kind && g.x == e.x && g.y == e.y && g.w == e.w && g.h == e.h && g.tag == e.tag &&
                    g.md == e.md)
            << name << " entry " << i << ": got (" << g.kind << "," << g.x << "," << g.y << "," << g.w << "," << g.h
            << "," << g.tag << "," << g.md << ")";
    }
}

using Module = HybridTestModule;

// The centre request over a 1000 x 750 image.
TEST(AfHybridPdBlocks, CentreRequestTable) {
    struct Case {
        const char* name;
        af_PdWindow roi;
        int32_t track_pct, cols, rows, ext_x, ext_y;
        int32_t corner_type, corner_w_pct, corner_h_pct, corner_off_pct;
        int32_t spot, spot_forced, md_bits, md_single, md_sub, md3x3, no_extras;
        std::vector<Entry> want;
        int32_t grid_cols, grid_rows;
    };
    const Case cases[] = {
        // Tracking window 12 % of 1000 = 120; 100 < 120 - 15: one window, no corners.
        {"smaller than the tracking window", {4, 10, 20, 100, 60, 9}, 12, 3, 3, 0, 0, 3, 10, 10, 0,
         0, 0, 0, 0, 0, 0, 0, {{4, 10, 20, 100, 60, 0, 0}}, 1, 1},
        {"not clearly smaller", {4, 0, 0, 110, 50, 0}, 12, 2, 1, 0, 0, 0, 0, 0, 0,
         0, 0, 0, 0, 0, 0, 0, {{4, 0, 0, 55, 50, 0, 0}, {4, 55, 0, 55, 50, 0, 0}}, 2, 1},
        // Extension 150: cells of 100 widened to 150; the first stays, the second moves back 25,
        // the last 50 so that it ends with the ROI.
        {"extension on three columns", {4, 100, 10, 300, 60, 0}, 0, 3, 1, 150, 0, 0, 0, 0, 0,
         0, 0, 0, 0, 0, 0, 0, {{4, 100, 10, 150, 60, 0, 0}, {4, 175, 10, 150, 60, 0, 0}, {4, 250, 10, 150, 60, 0, 0}},
         3, 1},
        {"extension below 100 does not shrink", {4, 0, 0, 200, 60, 0}, 0, 2, 1, 50, 50, 0, 0, 0, 0,
         0, 0, 0, 0, 0, 0, 0, {{4, 0, 0, 100, 60, 0, 0}, {4, 100, 0, 100, 60, 0, 0}}, 2, 1},
        // Corner type 2 turns the 40 x 30 windows at the top right and bottom left.
        {"corner type 2", {4, 300, 300, 200, 100, 0}, 0, 1, 1, 0, 0, 2, 4, 4, 0,
         0, 0, 1 << 5, 0, 0, 0, 0,
         {{4, 300, 300, 200, 100, 0, 0}, {5, 0, 0, 40, 30, 0, 1}, {5, 970, 0, 30, 40, 0, 1},
          {5, 0, 710, 30, 40, 0, 1}, {5, 960, 720, 40, 30, 0, 1}},
         1, 1},
        {"corners suppressed by other ROIs", {4, 300, 300, 200, 100, 0}, 0, 1, 1, 0, 0, 2, 4, 4, 0,
         0, 0, 1 << 5, 0, 0, 0, 1, {{4, 300, 300, 200, 100, 0, 0}}, 1, 1},
        {"corner type 3 with offset", {4, 300, 300, 200, 100, 0}, 0, 1, 1, 0, 0, 3, 10, 10, 2,
         0, 0, 0, 0, 0, 0, 0, {{4, 300, 300, 200, 100, 0, 0}, {5, 20, 15, 100, 75, 0, 0}}, 1, 1},
        // The spot at 18 x 24 % (the tuning's defaults) of 1000 x 750; forced: the zoom spot.
        {"spot", {4, 300, 300, 200, 100, 0}, 0, 1, 1, 0, 0, 0, 0, 0, 0,
         1, 0, 1 << 6, 0, 0, 0, 1, {{4, 300, 300, 200, 100, 0, 0}, {6, 410, 285, 180, 180, 0, 1}}, 1, 1},
        {"zoom spot", {4, 300, 300, 200, 100, 0}, 0, 1, 1, 0, 0, 0, 0, 0, 0,
         1, 1, 0, 0, 0, 0, 1, {{4, 300, 300, 200, 100, 0, 0}, {6, 440, 315, 120, 120, 0, 0}}, 1, 1},
        {"depth-map OT window", {4, 300, 300, 200, 100, 5}, 0, 1, 1, 0, 0, 0, 0, 0, 0,
         0, 0, 1 << 8, 0, 1, 0, 0, {{4, 300, 300, 200, 100, 0, 0}, {8, 300, 300, 200, 100, 0, 1}}, 1, 1},
        // The 3x3 depth map over cells of (301 / 3) x (91 / 3), after the single window.
        {"3x3 depth map", {4, 0, 0, 300, 90, 0}, 0, 1, 1, 0, 0, 0, 0, 0, 0,
         0, 0, 1, 1, 0, 1, 0,
         {{4, 0, 0, 300, 90, 0, 1}, {11, 0, 0, 100, 30, 0, 0}, {11, 100, 0, 100, 30, 0, 0}, {11, 200, 0, 100, 30, 0, 0},
          {11, 0, 30, 100, 30, 0, 0}, {11, 100, 30, 100, 30, 0, 0}, {11, 200, 30, 100, 30, 0, 0},
          {11, 0, 60, 100, 30, 0, 0}, {11, 100, 60, 100, 30, 0, 0}, {11, 200, 60, 100, 30, 0, 0}},
         1, 1},
        // A Sub Win of 0 x 0 (allowed by the tuning) is taken as 1 x 1.
        {"Sub Win 0 x 0", {4, 5, 6, 70, 80, 0}, 0, 0, 0, 150, 150, 0, 0, 0, 0,
         0, 0, 0, 0, 0, 0, 0, {{4, 5, 6, 70, 80, 0, 0}}, 1, 1},
    };
    for (const Case& c : cases) {
        Module m;
        m.hb.caf_win_pct[0] = c.track_pct;
        m.hb.sub_win_cols = c.cols;
        m.hb.sub_win_rows = c.rows;
        m.hb.sub_win_ext_x_pct = c.ext_x;
        m.hb.sub_win_ext_y_pct = c.ext_y;
        m.hb.fv_sub_win_cols = 4;
        m.hb.fv_sub_win_rows = 3;
        m.hb.corner_roi_type = c.corner_type;
        m.hb.corner_roi_w_pct = c.corner_w_pct;
        m.hb.corner_roi_h_pct = c.corner_h_pct;
        m.hb.corner_offset_pct = c.corner_off_pct;
        m.hb.spot_pd = c.spot;
        m.hb.spot_roi_w_pct = 18;
        m.hb.spot_roi_h_pct = 24;
        m.hb.zoom_spot_w_pct = 12;
        m.hb.zoom_spot_h_pct = 16;
        m.hb.depth_map_bits = c.md_bits;
        m.data->param.md_single_enable = c.md_single;
        m.data->param.md_sub_enable = c.md_sub;
        m.data->param.md3x3 = c.md3x3;
        m.data->frame_in.spot_forced = c.spot_forced;
        af_PdBlockAnswer a = {};
        getPdBlocks_Hybrid(m.data.get(), c.no_extras, 1000, 750, &c.roi, &a);
        expectEntries(a, c.want, c.name);
        EXPECT_EQ(m.data->param.centre_grid[0], c.grid_cols) << c.name;
        EXPECT_EQ(m.data->param.centre_grid[1], c.grid_rows) << c.name;
        const bool single = c.grid_cols == 1 && c.grid_rows == 1 && c.track_pct > 0;
        EXPECT_EQ(m.data->fv_grid[0], single ? 1 : 4) << c.name;
    }
}

// A 10 x 10 grid fills the 36 entries; every later cell replaces the last one, the count stays 36.
TEST(AfHybridPdBlocks, GridBeyondTheCapacityReplacesTheLastEntry) {
    Module m;
    m.hb.sub_win_cols = 10;
    m.hb.sub_win_rows = 10;
    const af_PdWindow roi = {4, 0, 0, 100, 100, 0};
    af_PdBlockAnswer a = {};
    a.serials[AF_PD_WINDOW_MAX - 1] = 7;
    getPdBlocks_Hybrid(m.data.get(), 0, 1000, 750, &roi, &a);
    ASSERT_EQ(a.count, static_cast<uint32_t>(AF_PD_WINDOW_MAX));
    EXPECT_EQ(a.windows[34].x, 40);  // cell 34: row 3, column 4
    EXPECT_EQ(a.windows[34].y, 30);
    EXPECT_EQ(a.windows[35].x, 90);  // the last cell, 99
    EXPECT_EQ(a.windows[35].y, 90);
    EXPECT_EQ(a.serials[35], 135);
}

TEST(AfHybridPdBlocks, AppendWithoutCapacityWritesNothing) {
    af_PdBlockAnswer a = {};
    a.count = 0;
    EXPECT_EQ(Hybrid_AppendPdWindow(&a, 0, af_PdWindow{4, 1, 2, 3, 4, 0}, 1, nullptr), -1);
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(Hybrid_AddCornerWindows(1, 10, 10, 0, 0, 100, 100, 0, 0, &a), 0);
    EXPECT_EQ(a.windows[0].type, 0);
    // A capacity of 2 takes four corner windows as two entries, the last one the fourth corner.
    EXPECT_EQ(Hybrid_AddCornerWindows(1, 10, 20, 0, 0, 100, 100, 0, 2, &a), 2);
    EXPECT_EQ(a.windows[1].x, 90);
    EXPECT_EQ(a.windows[1].y, 80);
}

TEST(AfHybridPdBlocks, CornerType4SurroundsTheCentre) {
    af_PdBlockAnswer a = {};
    // 1000 x 750, centre 200 x 150, offsets 10 and 20: fw = 390, fh = 280.
    EXPECT_EQ(Hybrid_AddCornerWindows(4, 200, 150, 10, 20, 1000, 750, 1, AF_PD_WINDOW_MAX, &a), 8);
    expectEntries(a,
                  {{5, 10, 20, 390, 280, 0, 1},
                   {5, 400, 20, 200, 280, 0, 1},
                   {5, 600, 20, 390, 280, 0, 1},
                   {5, 10, 300, 390, 150, 0, 1},
                   {5, 600, 300, 390, 150, 0, 1},
                   {5, 10, 450, 390, 280, 0, 1},
                   {5, 400, 450, 200, 280, 0, 1},
                   {5, 600, 450, 390, 280, 0, 1}},
                  "type 4");
}

TEST(AfHybridPdBlocks, ScaleWindowTable) {
    const struct Case {
        int32_t px, py;
        af_PdWindow in, want;
    } cases[] = {
        // At the image's left edge the doubled window starts at 0 and keeps 150 of its 200.
        {200, 200, {7, 0, 100, 100, 50, 3}, {7, 0, 75, 150, 100, 3}},
        {70, 70, {1, 100, 100, 100, 100, 0}, {1, 115, 115, 70, 70, 0}},
        // Past the right and bottom edges.
        {300, 100, {1, 950, 700, 40, 50, 0}, {1, 910, 700, 90, 50, 0}},
        {-50, 100, {1, 10, 10, 40, 40, 0}, {1, 40, 10, 0, 40, 0}},
    };
    for (const Case& c : cases) {
        af_PdWindow out = {};
        Hybrid_ScaleWindow(c.px, c.py, &c.in, 1000, 750, &out);
        EXPECT_TRUE(out.type == c.want.type && out.x == c.want.x && out.y == c.want.y && out.width == c.want.width &&
                    out.height == c.want.height && out.word == c.want.word)
            << c.px << ": " << out.x << "," << out.y << "," << out.width << "," << out.height;
    }
}

TEST(AfHybridPdBlocks, ApAndOtWindows) {
    Module m;
    m.hb.depth_map_bits = (1 << 1) | (1 << 2);
    m.hb.second_ap_roi_pct = 50;
    m.data->param.ap2_w_pct = 200;
    m.data->param.ap2_h_pct = 50;
    const af_PdWindow ap = {1, 0, 200, 100, 80, 42};
    const af_PdWindow ot = {2, 500, 400, 60, 60, 17};
    af_PdBlockAnswer a = {};
    getPdBlocks_HybridAP(m.data.get(), nullptr, 1000, 750, &ap, &a);
    getPdBlocks_HybridOT(m.data.get(), &ot, &a);
    expectEntries(a, {{1, 0, 200, 100, 80, 42, 1}, {7, 0, 220, 150, 40, 42, 0}, {2, 500, 400, 60, 60, 17, 1}}, "AP");
    EXPECT_EQ(m.data->ap_window[0], 0);
    EXPECT_EQ(m.data->ap_window[1], 200);
    EXPECT_EQ(m.data->ap_window[2], 100);
    EXPECT_EQ(m.data->ap_window[3], 80);
    EXPECT_EQ(m.data->ap_window[4], 42);
    // Without the 2nd AP ROI only the AP window.
    m.hb.second_ap_roi_pct = 0;
    af_PdBlockAnswer b = {};
    getPdBlocks_HybridAP(m.data.get(), nullptr, 1000, 750, &ap, &b);
    EXPECT_EQ(b.count, 1u);
}

}  // namespace

}  // namespace af_hybrid_pdblocks_test
