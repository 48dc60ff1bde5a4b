// The face windows' body fitting on the AI map: the cut and extension scans, the body line's span,
// for each face direction; the pixel limits of a fitted window; window 12 of winMode 6049.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "af_fdaf_test_util.h"
#include "af_test_host.h"

using fdaf_test::Fdaf;
using fdaf_test::face;

namespace {

constexpr int32_t kN = 40;  // a square map of 40 x 40 cells

// The map seen from the face: `line` counts away from the face along the body, `cross` across it.
// Direction 0 has the body below the face, -180 above, -90 towards larger x, 90 towards smaller x.
struct BodyMap {
    af_FDAF_Data* d;
    int32_t dir;
    BodyMap(af_FDAF_Data* data, int32_t direction) : d(data), dir(direction) {
        memset(d->face_map_cells, 0, sizeof d->face_map_cells);
        d->face_map.valid = 1;
        d->face_map.map_w = kN;
        d->face_map.map_h = kN;
    }
    void set(int32_t line, int32_t cross) {
        switch (dir) {
            case -180: d->face_map_cells[kN - 1 - line][cross] = 1; break;
            case -90: d->face_map_cells[cross][line] = 1; break;
            case 90: d->face_map_cells[cross][kN - 1 - line] = 1; break;
            default: d->face_map_cells[line][cross] = 1; break;
        }
    }
    void fill(int32_t line, int32_t from, int32_t count) {
        for (int32_t i = 0; i < count; ++i) set(line, from + i);
    }
    // Cells from lines l0..l1 and cross cells c0..c1.
    af_FDAF_Cells cells(int32_t l0, int32_t l1, int32_t c0, int32_t c1) const {
        switch (dir) {
            case -180: return {c0, kN - 1 - l1, c1, kN - 1 - l0};
            case -90: return {l0, c0, l1, c1};
            case 90: return {kN - 1 - l1, c0, kN - 1 - l0, c1};
            default: return {c0, l0, c1, l1};
        }
    }
};

std::vector<int32_t> v(const af_FDAF_Cells& c) { return {c.x0, c.y0, c.x1, c.y1}; }
std::vector<int32_t> v(const af_FDAF_Rect5& r) { return {r.x, r.y, r.w, r.h}; }

const int32_t kDirections[4] = {0, -90, 90, -180};

}  // namespace

// The face ends at line 4; the window's lines 10..12 lie at least five lines beyond it.
TEST(AfFdafBody, ScansForEachDirection) {
    struct Case {
        const char* name;
        int32_t cross_hi;                   // the window's cross cells 10..cross_hi
        std::vector<int32_t> counts;        // set cells of lines 10, 11, ...
        bool extend;                        // ExtendScan, else CutScan
        int32_t far;                        // the window's far line afterwards
    } cases[] = {
        {"no body, span 4: all cut", 14, {}, false, 10},
        {"no body, span 3: 30 percent is 0, nothing cut", 13, {}, false, 12},
        {"10, 12, 5: cut after the second line", 30, {10, 12, 5}, false, 11},
        {"10 inside, 9, 8, 7 beyond: two lines more", 30, {10, 10, 10, 9, 8, 7}, true, 14},
        {"a body of 5 on a span of 20 stays", 30, {5, 5, 5, 5}, true, 12},
    };
    for (const int32_t dir : kDirections) {
        for (const Case& c : cases) {
            Fdaf f;
            BodyMap m(f.data.get(), dir);
            for (size_t k = 0; k < c.counts.size(); ++k) m.fill(10 + static_cast<int32_t>(k), 10, c.counts[k]);
            const af_FDAF_Cells face_cells = m.cells(0, 4, 10, 30);
            const af_FDAF_Cells win = m.cells(10, 12, 10, c.cross_hi);
            const af_FDAF_Cells out =
                c.extend ? ExtendScan(f.data.get(), win, dir) : CutScan(f.data.get(), face_cells, win, dir);
            EXPECT_EQ(v(out), v(m.cells(10, c.far, 10, c.cross_hi))) << c.name << " dir " << dir;
        }
    }
}

// Lines within five of the face keep the body going while they pass half the widest line.
TEST(AfFdafBody, CutKeepsLinesNearTheFace) {
    Fdaf f;
    BodyMap m(f.data.get(), 0);
    m.fill(5, 10, 12);
    m.fill(6, 10, 8);  // above half of 12, two lines beyond the face: kept
    m.fill(7, 10, 5);  // below half: the far edge stops at line 6
    const af_FDAF_Cells out = CutScan(f.data.get(), m.cells(0, 4, 10, 30), m.cells(5, 9, 10, 30), 0);
    EXPECT_EQ(v(out), v(m.cells(5, 6, 10, 30)));
}

// Window 12's width: the narrowest of the five lines beyond the face, spanning from the first
// set-after-clear cell to the last clear-after-set cell.
TEST(AfFdafBody, BodyLineSpanForEachDirection) {
    for (const int32_t dir : kDirections) {
        Fdaf f;
        BodyMap m(f.data.get(), dir);
        for (int32_t line = 5; line <= 9; ++line) {
            if (line != 7) m.fill(line, 0, 20);
        }
        const int32_t pattern[8] = {0, 1, 1, 0, 0, 1, 1, 0};
        for (int32_t i = 0; i < 8; ++i) {
            if (pattern[i]) m.set(7, i);
        }
        int32_t first = -1, last = -1;
        FDAF_BodyLineSpan(f.data.get(), m.cells(0, 4, 10, 30), dir, &first, &last);
        EXPECT_EQ(first, 1) << dir;
        EXPECT_EQ(last, 7) << dir;
    }
    // No line beyond the face on the map, a line of one cell: 0..0.
    Fdaf f;
    BodyMap m(f.data.get(), 0);
    f->face_map.map_w = 1;
    int32_t first = -1, last = -1;
    FDAF_BodyLineSpan(f.data.get(), af_FDAF_Cells{0, 0, 0, kN - 1}, 0, &first, &last);
    EXPECT_EQ(first * 100 + last, 0);
}

// Pixels: window 0 at the origin, 10 pixels a cell; a window of rows 10..20 below a face ending at
// row 5. A cut to nothing is limited to maxCut percent of the window's height; with maxCut 0 and
// the extension allowed the window grows, by at most maxExt percent.
TEST(AfFdafBody, FittedWindowsKeepTheirLimits) {
    struct Case {
        const char* name;
        int32_t body_lines;  // body cells on lines 0 .. body_lines - 1
        int32_t fd_flags, max_cut, max_ext;
        std::vector<int32_t> want;  // x, y, w, h
    } cases[] = {
        {"no body: cut by 50 percent", 0, 0, 50, 0, {100, 100, 200, 50}},
        {"no body, cut off by flag 3", 0, 8, 50, 0, {100, 100, 200, 100}},
        {"body to line 24: extended by 40 percent", 25, 16, 0, 40, {100, 100, 200, 140}},
        {"body to line 24: extended to cells 10..24", 25, 16, 0, 400, {100, 100, 200, 150}},
        {"body to line 24, extension not allowed", 25, 0, 0, 400, {100, 100, 200, 100}},
    };
    for (const Case& c : cases) {
        Fdaf f;
        f->frame.tg_w = 4000;
        f->frame.tg_h = 3000;
        f->param.fd_flags = c.fd_flags;
        BodyMap m(f.data.get(), 0);
        for (int32_t line = 0; line < c.body_lines; ++line) m.fill(line, 10, 21);
        f->face_map.window = af_Rect{0, 0, 400, 400};
        f->face_map.w_scale = 10;
        f->face_map.h_scale = 10;
        const af_FDAF_Rect5 face_rect = {100, 0, 200, 50, 0};
        af_FDAF_Rect5 win = {100, 100, 200, 100, 0};
        EXPECT_EQ(v(FDAF_RectToMapCells(f.data.get(), win)), (std::vector<int32_t>{10, 10, 30, 20})) << c.name;
        EXPECT_EQ(AIScene(f.data.get(), face_rect, &win, c.max_cut, c.max_ext), 0);
        EXPECT_EQ(v(win), c.want) << c.name;
    }
    // Without a valid map the window stays.
    Fdaf f;
    af_FDAF_Rect5 win = {100, 100, 200, 100, 0};
    EXPECT_EQ(AIScene(f.data.get(), af_FDAF_Rect5{100, 0, 200, 50, 0}, &win, 50, 0), 0);
    EXPECT_EQ(v(win), (std::vector<int32_t>{100, 100, 200, 100}));
    EXPECT_EQ(AIScene(nullptr, af_FDAF_Rect5{}, &win, 50, 0), kFdafNoBuffer);
}

// winMode 6049 (devMode 2) builds window 12. The face covers cells 20..40 x 8..28 of a map at
// 20 pixels a cell over window 0 (1400, 1040); of rows 29..33 beyond it, row 30 is the narrowest
// (cells 18..41 set), so window 12 spans cells 18..42: x 1760, 500 wide.
TEST(AfFdafBody, BodyWindowTakesTheBodyWidth) {
    af_test::install(1);
    Fdaf f;
    f.words[62] = 2;
    f.param();
    f.frame(face(1800, 1200, 400, 400));
    ASSERT_EQ(v(f.win(0).rect), (std::vector<int32_t>{1400, 1040, 1200, 1929}));
    af_FDAF_FaceMap& m = f->face_map;
    m.valid = 1;
    m.window = af_Rect{1400, 1040, 1200, 1929};
    m.w_scale = m.h_scale = 20;
    m.map_w = 60;
    m.map_h = 97;
    for (int32_t r = 29; r < 97; ++r) {
        for (int32_t c = 15; c <= 44; ++c) f->face_map_cells[r][c] = r == 30 && (c < 18 || c > 41) ? 0 : 1;
    }
    EXPECT_EQ(v(FDAF_RectToMapCells(f.data.get(), af_FDAF_Rect5{1800, 1200, 400, 400, 0})),
              (std::vector<int32_t>{20, 8, 40, 28}));
    cam3a_test::LoggerCapture::clear();
    af_PdBlockAnswer answer{};
    f.pd(&answer);
    ASSERT_TRUE(f.win(12).valid);
    EXPECT_EQ(f.win(12).rect.x, 1760);
    EXPECT_EQ(f.win(12).rect.w, 500);
    std::string summary;
    for (const std::string& line : cam3a_test::LoggerCapture::lines()) {
        if (line.find("minCountLineInBody:") == 0) {
            EXPECT_EQ(line, "minCountLineInBody:30 ");
        }
        if (line.find("[12](") == 0) summary = line;
    }
    EXPECT_EQ(summary.find("[12](1760,"), 0u) << summary;
}
