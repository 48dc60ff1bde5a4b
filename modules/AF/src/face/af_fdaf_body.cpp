// Face AF body fitting: the PD face windows cut back where the AI map's body thins out beyond the
// face, or extended where it goes on, on the coarse cell grid the map lays over window 0.
#include <stdio.h>

#include "af_fdaf_parts.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

constexpr int32_t kFrameMargin = 32;   // fitted windows stay this far inside the frame
constexpr int32_t kCutMaxPct = 50;     // the cut's logged parameters
constexpr int32_t kCutMinSpanPct = 30;  // a body narrower than this share of the window is none
constexpr int32_t kCutNearLines = 5;   // lines this close to the face keep the body going
constexpr int32_t kExtendKeepPct = 80;  // a line beyond the window must keep this share of the widest
constexpr int32_t kBodyLines = 5;      // lines beyond the face that window 12's width is taken from
// A bit of param.fd_flags tested in AIScene: when set it switches the cut off, whereas the extend
// bit below has to be set before a window may grow.
constexpr int32_t kFlagNoCut = 8;
constexpr int32_t kFlagExtend = 16;

// The body side of a face turned by `direction`: lines are rows for 0 and -180, columns for +-90;
// `step` +1 where the body lies towards larger cells.
struct Axis {
    bool rows;
    int32_t step;
};
// A direction other than -180, -90 and 90 takes the default: rows, with the body towards larger y.
Axis axis_of(int32_t direction) {
    switch (direction) {
        case -180: return {true, -1};
        case -90: return {false, 1};
        case 90: return {false, -1};
        default: return {true, 1};
    }
}
int32_t lo(const af_FDAF_Cells& c, Axis a) { return a.rows ? c.y0 : c.x0; }
int32_t hi(const af_FDAF_Cells& c, Axis a) { return a.rows ? c.y1 : c.x1; }
// The face-side edge, where both scans start. It is the lower index for step +1 and the higher one
// for step -1, so loops must advance by step and compare through up_to.
int32_t near_edge(const af_FDAF_Cells& c, Axis a) { return a.step > 0 ? lo(c, a) : hi(c, a); }
int32_t far_edge(const af_FDAF_Cells& c, Axis a) { return a.step > 0 ? hi(c, a) : lo(c, a); }
// The scans change a window only through this edge, so the face side and the cross range stay
// equal to the input and FDAF_MapCellsToRect can tell which edge moved.
void set_far(af_FDAF_Cells* c, Axis a, int32_t v) {
    int32_t* e = a.rows ? (a.step > 0 ? &c->y1 : &c->y0) : (a.step > 0 ? &c->x1 : &c->x0);
    *e = v;
}
int32_t cross_lo(const af_FDAF_Cells& c, Axis a) { return a.rows ? c.x0 : c.y0; }
int32_t cross_hi(const af_FDAF_Cells& c, Axis a) { return a.rows ? c.x1 : c.y1; }
// The line is not yet beyond `far` (a window given the wrong way round has no lines).
bool up_to(int32_t line, int32_t far, Axis a) { return (static_cast<int64_t>(line) - far) * a.step <= 0; }

// The map's lines along the axis and the cells of a line, within the store.
int32_t map_w(const af_FDAF_Data* d) { return af_ClampI32(d->face_map.map_w, 0, kFdafMapCols); }
int32_t map_h(const af_FDAF_Data* d) { return af_ClampI32(d->face_map.map_h, 0, kFdafMapRows); }
int32_t line_total(const af_FDAF_Data* d, Axis a) { return a.rows ? map_h(d) : map_w(d); }
int32_t line_length(const af_FDAF_Data* d, Axis a) { return a.rows ? map_w(d) : map_h(d); }

// A cell of a line; cells outside the map count as clear.
int32_t cell(const af_FDAF_Data* d, Axis a, int32_t line, int32_t i) {
    // to_cell may return the number of lines itself, one past the last index, so this test is what
    // keeps such an edge from reading outside the array.
    if (line < 0 || line >= line_total(d, a) || i < 0 || i >= line_length(d, a)) return 0;
    // The store is indexed row first, so a column line swaps the two indices. Nonzero values
    // become 1, which lets line_count sum them into a number of cells.
    return (a.rows ? d->face_map_cells[line][i] : d->face_map_cells[i][line]) != 0 ? 1 : 0;
}
// The set cells of a line from cell `from` to `to`, inclusive.
int32_t line_count(const af_FDAF_Data* d, Axis a, int32_t line, int32_t from, int32_t to) {
    int32_t n = 0;
    // Clipping the range first keeps the loop within one line's length however wide the window is.
    const int32_t first = from < 0 ? 0 : from, last = to < line_length(d, a) ? to : line_length(d, a) - 1;
    for (int32_t i = first; i <= last; ++i) n += cell(d, a, line, i);
    return n;
}

// v / s rounded half up; 0 for no scale, and for a position before the map.
int32_t to_cell(int64_t v, int32_t s, int32_t cells) {
    if (s <= 0 || v <= 0) return 0;
    // Doubling both terms gives the rounding without fractions: v 25 at scale 10 is (50 + 10) / 20
    // = 3, v 24 is 58 / 20 = 2.
    const int64_t c = (2 * v + s) / (2 * static_cast<int64_t>(s));
    return c > cells ? cells : static_cast<int32_t>(c);
}
// Turns one axis of a window (pos, size) into cells of a map that starts at pixel a and is as
// pixels long. Both ends are first pulled into the map, so a window wholly outside it yields its
// border cells.
void axis_cells(int32_t pos, int32_t size, int32_t a, int32_t as, int32_t s, int32_t cells, int32_t* c0, int32_t* c1) {
    const int64_t last = static_cast<int64_t>(a) + as - 1;
    // Positions count from 1 at the map's first pixel. With a 100, as 200, s 10 and at least 9
    // cells, a window at 150 of size 40 gives p 51 and q 90, hence cells 5 and 9.
    const int64_t p = pos < a ? 1 : (last < pos ? last : pos) - a + 1;
    const int64_t end = static_cast<int64_t>(pos) + size - 1;
    const int64_t q = a < static_cast<int64_t>(pos) + size ? (last < end ? last : end) - a + 1 : 1;
    *c0 = to_cell(p, s, cells);
    *c1 = to_cell(q, s, cells);
}

// Origin within margin..frame - margin; a size below the margin grows to it, a larger one
// ends at frame - margin.
void frame_clamp_axis(int32_t* pos, int32_t* size, int32_t frame) {
    *pos = af_ClampI32(*pos, kFrameMargin, frame - kFrameMargin);
    if (*size < kFrameMargin) {
        *size = kFrameMargin;
    } else {
        // The origin is already clamped here, so a frame of 1000 with the origin at 900 leaves
        // room for 1000 - 32 - 900 = 68 pixels.
        const int64_t room = static_cast<int64_t>(frame) - kFrameMargin - *pos;
        if (room < *size) *size = af_SatI32(room);
    }
}
af_FDAF_Rect5 frame_clamp(const af_FDAF_Data* d, af_FDAF_Rect5 r) {
    frame_clamp_axis(&r.x, &r.w, d->frame.tg_w);
    frame_clamp_axis(&r.y, &r.h, d->frame.tg_h);
    return r;
}

}  // namespace

af_FDAF_Cells FDAF_RectToMapCells(const af_FDAF_Data* data, const af_FDAF_Rect5& r) {
    const af_FDAF_FaceMap& m = data->face_map;
    af_FDAF_Cells c{};
    axis_cells(r.x, r.w, m.window.x, m.window.w, m.w_scale, map_w(data), &c.x0, &c.x1);
    axis_cells(r.y, r.h, m.window.y, m.window.h, m.h_scale, map_h(data), &c.y0, &c.y1);
    return c;
}

// Carries a change from cells o to cells n over to the pixel rectangle ref. Only edges whose cell
// differs are recomputed; the others keep their exact pixels, since a trip through the rounded
// cells would shift them.
af_FDAF_Rect5 FDAF_MapCellsToRect(const af_FDAF_Data* data, const af_FDAF_Rect5& ref, const af_FDAF_Cells& o,
                                  const af_FDAF_Cells& n) {
    const af_FDAF_FaceMap& m = data->face_map;
    af_FDAF_Rect5 r = ref;
    // Moving the low edge also recomputes the size, so that the opposite edge stays where ref had
    // it.
    if (n.y0 != o.y0) {
        r.y = af_SatI32(m.window.y + static_cast<int64_t>(n.y0) * m.h_scale);
        r.h = af_SatI32(static_cast<int64_t>(ref.y) + ref.h - r.y);
    }
    // A moved high edge sets the size in whole cells, both ends included: y0 5, y1 7 and a scale
    // of 10 give 30 pixels. It runs after the low edge's step and overrides that size if both
    // moved.
    if (n.y1 != o.y1) r.h = af_SatI32(static_cast<int64_t>(m.h_scale) * (static_cast<int64_t>(n.y1) - n.y0 + 1));
    if (n.x0 != o.x0) {
        r.x = af_SatI32(m.window.x + static_cast<int64_t>(n.x0) * m.w_scale);
        r.w = af_SatI32(static_cast<int64_t>(ref.x) + ref.w - r.x);
    }
    if (n.x1 != o.x1) r.w = af_SatI32(static_cast<int64_t>(m.w_scale) * (static_cast<int64_t>(n.x1) - n.x0 + 1));
    return frame_clamp(data, r);
}

// Walks from the face side outwards and returns win with its far edge pulled back to the last line
// before the body falls below half its widest line so far. A wider line further out cancels an
// earlier cut, so the walk has to cover the whole window.
af_FDAF_Cells CutScan(const af_FDAF_Data* data, const af_FDAF_Cells& face, const af_FDAF_Cells& win,
                      int32_t direction) {
    const Axis a = axis_of(direction);
    AF_LOG("CutScan(%d,%d,%d):", kCutMaxPct, kCutMinSpanPct, kCutNearLines);
    const int32_t win_far = far_edge(win, a), face_far = far_edge(face, a);
    // far equal to win_far means that no cut is pending. A cut always lands before win_far, so the
    // two states cannot be confused.
    int32_t far = win_far, max = 0, half = 0;
    for (int32_t line = near_edge(win, a); up_to(line, win_far, a); line += a.step) {
        const int32_t count = line_count(data, a, line, cross_lo(win, a), cross_hi(win, a));
        AF_LOG("%d(%d)", line, count);
        // Lines within the face give zero or less, so they also pass the nearness test below.
        const int64_t beyond = (static_cast<int64_t>(line) - face_far) * a.step;
        // With a widest line of 10, half is 5. A line of 6 cells cancels a pending cut while under
        // 5 lines beyond the face; further out only a line above 10 does.
        if (count > max || (count > half && beyond < kCutNearLines)) {
            far = win_far;
            if (count > max) max = count;
            half = max / 2;
            AF_LOG("(%d)", max);
        } else if (count < half && far == win_far) {
            // Only the first thin line sets the cut. The first line scanned can never do so,
            // because half is still 0, so the result stays on or beyond the near edge.
            far = line - a.step;
        }
    }
    af_FDAF_Cells out = win;
    const int64_t span = static_cast<int64_t>(cross_hi(win, a)) - cross_lo(win, a);
    // For cross cells 2 to 12 the span is 10 and the floor 3: a widest line of 2 cells collapses
    // the window to its near line. FDAF_LimitCutExt later bounds how much of that cut takes
    // effect.
    set_far(&out, a, max < span * kCutMinSpanPct / 100 ? near_edge(win, a) : far);
    return out;
}

// The first pass finds the widest line inside the window, the second steps outwards from its far
// edge while lines stay wide enough. Lines are counted over the window's own cross range, so body
// to either side has no influence.
af_FDAF_Cells ExtendScan(const af_FDAF_Data* data, const af_FDAF_Cells& win, int32_t direction) {
    const Axis a = axis_of(direction);
    AF_LOG("ExtendScan(%d,%d):", kExtendKeepPct, kCutMinSpanPct);
    const int32_t win_far = far_edge(win, a);
    int32_t max = 0, thr = 0;
    for (int32_t line = near_edge(win, a); up_to(line, win_far, a); line += a.step) {
        const int32_t count = line_count(data, a, line, cross_lo(win, a), cross_hi(win, a));
        if (count > max) {
            max = count;
            // The threshold rounds down: a widest line of 9 cells asks for 7.
            thr = max * kExtendKeepPct / 100;
        }
    }
    int32_t far = win_far;
    for (int32_t line = win_far + a.step; line >= 0 && line < line_total(data, a); line += a.step) {
        const int32_t count = line_count(data, a, line, cross_lo(win, a), cross_hi(win, a));
        AF_LOG("%d(%d)", line, count);
        // The first line that is too thin ends the extension, even if the map widens again behind
        // it.
        if (count < thr) break;
        far = line;
    }
    af_FDAF_Cells out = win;
    const int64_t span = static_cast<int64_t>(cross_hi(win, a)) - cross_lo(win, a);
    if (max >= span * kCutMinSpanPct / 100) set_far(&out, a, far);
    return out;
}

// Bounds how far the fitted window's far edge may lie from that of the original o, as a percentage
// of o's size: max_cut towards the face, max_ext away from it.
af_FDAF_Rect5 FDAF_LimitCutExt(const af_FDAF_Data* data, const af_FDAF_Rect5& o, const af_FDAF_Rect5& fitted,
                               int32_t direction, int32_t max_cut, int32_t max_ext) {
    const Axis a = axis_of(direction);
    af_FDAF_Rect5 n = fitted;
    const int32_t o_pos = a.rows ? o.y : o.x, o_size = a.rows ? o.h : o.w;
    int32_t* n_pos = a.rows ? &n.y : &n.x;
    int32_t* n_size = a.rows ? &n.h : &n.w;
    const int64_t o_far = a.step > 0 ? static_cast<int64_t>(o_pos) + o_size - 1 : o_pos;
    const int64_t n_far = a.step > 0 ? static_cast<int64_t>(*n_pos) + *n_size - 1 : *n_pos;
    // Positive: the far edge moved towards the face.
    const int64_t cut = (o_far - n_far) * a.step;
    const bool cutting = cut > 0;
    const int32_t ratio = cutting ? max_cut : max_ext;
    // With step +1, o at 100 of size 200 and max_cut 30, the limit is 60. A fitted size of 100 is
    // a cut of 100, so the window becomes 140 long from 100.
    const int64_t limit = static_cast<int64_t>(ratio) * o_size / 100;
    if ((cutting ? cut : -cut) > limit) {
        AF_LOG(cutting ? "[maxCut]ratio:%d maxLength:%d before:%d " : "[maxExt]ratio:%d maxLength:%d before:%d ", ratio,
               af_SatI32(limit), *n_size);
        // From the window's own far edge, its face-side edge kept.
        const int64_t size = cutting ? o_size - limit : o_size + limit;
        const int64_t pos = a.step > 0 ? o_pos : o_far - (size - 1);
        *n_pos = af_SatI32(pos);
        *n_size = af_SatI32(size);
        AF_LOG("after:%d ", *n_size);
    }
    // The limit may have written a new origin and size after the clamp in FDAF_MapCellsToRect, so
    // the frame clamp is repeated.
    return frame_clamp(data, n);
}

// Finds where the body starts and ends across the narrowest of the first lines beyond the face.
// Cells outside the map are clear, so an empty map reads no stored cell.
void FDAF_BodyLineSpan(const af_FDAF_Data* data, const af_FDAF_Cells& face, int32_t direction, int32_t* first,
                       int32_t* last) {
    const Axis a = axis_of(direction);
    const int32_t lines = line_total(data, a), len = line_length(data, a);
    const int32_t start = far_edge(face, a) + a.step;
    int32_t best = -1, best_count = 0;
    for (int32_t k = 0; k < kBodyLines; ++k) {
        const int32_t line = start + k * a.step;
        if (line < 0 || line >= lines) break;
        const int32_t count = line_count(data, a, line, 0, len - 1);
        AF_LOG("%d(%d)", line, count);
        // The strict comparison keeps the line nearest the face when counts are equal.
        if (best < 0 || count < best_count) {
            best = line;
            best_count = count;
        }
    }
    // No line beyond the face lies on the map, so the nearest line that does is used, or 0 for a
    // map without lines.
    if (best < 0) best = af_ClampI32(start, 0, lines - 1 > 0 ? lines - 1 : 0);
    AF_LOG("minCountLineInBody:%d ", best);
    *first = *last = 0;
    // Edges are found by comparing neighbours, which takes at least two cells; shorter lines
    // report 0 for both ends.
    if (len < 2) return;
    int32_t from = -1, to = -1;
    char text[kFdafMapCols * 2 + 1];
    size_t used = 0;
    for (int32_t i = 1; i < len; ++i) {
        const int32_t v = cell(data, a, best, i), prev = cell(data, a, best, i - 1);
        used += snprintf(text + used, sizeof text - used, "%d", v);
        if (from < 0 && v && !prev) from = i;
        // The last fall wins and its index is one past the set cell: 0011100 gives from 2 and to
        // 5. A body touching a border has no edge there, and the clamps below then supply the
        // line's end.
        if (!v && prev) to = i;
    }
    AF_LOG("%s ", text);
    *first = af_ClampI32(from < 0 ? 0 : from, 0, len - 1);
    *last = af_ClampI32(to < 0 ? len - 1 : to, 0, len - 1);
}

// Fits win in place: face and window become cells, one scan moves the far edge, and the result
// returns to pixels and is limited against the original window. A result of 0 does not tell
// whether win changed.
int32_t AIScene(af_FDAF_Data* data, const af_FDAF_Rect5& face, af_FDAF_Rect5* win, int32_t max_cut, int32_t max_ext) {
    if (!data || !win) return fdaf_no_buffer();
    AF_LOG("[AIScene]valid:%d ", data->face_map.valid);
    if (!data->face_map.valid) return 0;
    const int32_t dir = data->judge.direction, flags = data->param.fd_flags;
    const af_FDAF_Cells f = FDAF_RectToMapCells(data, face);
    const af_FDAF_Cells w = FDAF_RectToMapCells(data, *win);
    AF_LOG("fdInWinPoint:(%d %d %d %d) inWinPoint:(%d %d %d %d) ", f.x0, f.x1, f.y0, f.y1, w.x0, w.x1, w.y0, w.y1);
    af_FDAF_Cells n = w;
    if ((flags & kFlagNoCut) == 0 && max_cut != 0) {
        n = CutScan(data, f, w, dir);
        if (n != w) {
            AF_LOG("cutBody:(%d %d %d %d)->(%d %d %d %d) ", w.x0, w.x1, w.y0, w.y1, n.x0, n.x1, n.y0, n.y1);
        }
    }
    // Extension is tried only when the cut was switched off or left the window as it was, so a
    // window is never both cut and extended.
    if (n == w && (flags & kFlagExtend) != 0 && max_ext != 0) {
        n = ExtendScan(data, w, dir);
        if (n != w) {
            AF_LOG("extendBody:(%d %d %d %d)->(%d %d %d %d) ", w.x0, w.x1, w.y0, w.y1, n.x0, n.x1, n.y0, n.y1);
        }
    }
    // Returning here keeps the caller's window to the pixel, without the cell rounding or the
    // frame clamp.
    if (n == w) return 0;
    AF_LOG("outWinPoint:(%d %d %d %d) ", n.x0, n.x1, n.y0, n.y1);
    const af_FDAF_Rect5 before = *win;
    const af_FDAF_Rect5 mapped = FDAF_MapCellsToRect(data, before, w, n);
    *win = FDAF_LimitCutExt(data, before, mapped, dir, max_cut, max_ext);
    AF_LOG("win:(%d %d %d %d)->(%d %d %d %d) ", before.x, before.y, before.w, before.h, win->x, win->y, win->w, win->h);
    return 0;
}

// Derives the percentage limits from h, a size in percent. For h 300, sign -1 and mag 50, e is
// 250, so max_cut is 15000 / 300 = 50; ext is 50000 / 300 = 166, so max_ext is 66. AIScene treats
// a limit of 0 as that step switched off.
void FDAF_BodyLimits(int32_t h, int32_t sign, int32_t mag, int32_t* max_cut, int32_t* max_ext) {
    // Keeps the divisor positive when h is zero or negative.
    const int64_t hh = h < 2 ? 1 : h;
    const int64_t e = static_cast<int64_t>(h) + static_cast<int64_t>(sign) * mag;
    *max_cut = e > 100 ? af_SatI32((e * 100 - 10000) / hh) : 0;
    int64_t ext = (200 * static_cast<int64_t>(h) - 10000) / hh;
    if (ext > 400) ext = 400;
    *max_ext = ext > 100 ? af_SatI32(ext - 100) : 0;
}
