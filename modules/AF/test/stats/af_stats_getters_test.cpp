// The statistic getters on a rendered frame with a known set-up: every value type and window item
// against sums the test computes from the blocks it packed, and the index conventions.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "af_lens.h"
#include "af_stats_afo.h"
#include "af_stats_fixture.h"

using namespace af_stats_test;
namespace lens = cam3a_camera::af_lens;

namespace {

constexpr int32_t kGain = 3;

// A 12 x 9 frame of version-3 blocks with seeded values, laid out as 3 x 3 multi windows (the
// scene windows in mode 0), 2 x 2 full windows, a spot (with its centre sub-window in mode 1) and
// two point-light windows.
struct Rendered {
    std::unique_ptr<af_Stats_Data> s = new_stats();
    std::vector<lens::AfoValues> values;

    explicit Rendered(int32_t mode = 0) {
        const af_AfoConfig g = [] {
            af_AfoConfig c = geometry(12, 9, 8, 8, 32);
            return c;
        }();
        s->afo_version = 3;
        af_StatsSetup& in = s->setup;
        in.mode = mode;
        in.multi_enable = 1;
        in.multi_grid[0] = 3;
        in.multi_grid[1] = 3;
        in.full_grid[0] = 2;
        in.full_grid[1] = 2;
        in.spot_size[0] = 4;
        in.spot_size[1] = 3;
        in.spot_origin[0] = 4;
        in.spot_origin[1] = 3;
        in.centre_enable = 1;
        in.centre_pct[0] = 50;
        in.centre_pct[1] = 50;
        in.hist_index = 2;
        in.hist_bin_active = 1;
        s->pl_request[0][0] = 2;
        s->pl_request[0][1] = 2;
        s->pl_request[1][0] = 3;
        s->pl_request[1][1] = 1;
        s->pl_request[1][2] = 5;
        s->pl_request[1][3] = 6;
        s->stat_gain = kGain;
        EXPECT_EQ(stats_SetupAfoProcess(s.get(), &g), 0);
        lens::AfoLayout lay;
        lay.blk_num_x = 12;
        lay.blk_num_y = 9;
        lay.stride = 12;
        lay.v3 = true;
        uint64_t st = 98;
        values.resize(12 * 9);
        for (lens::AfoValues& v : values) {
            v.v = static_cast<uint32_t>(lens::next_random(&st) % 100000);
            v.h0 = static_cast<uint32_t>(lens::next_random(&st) % 100000);
            v.h1 = static_cast<uint32_t>(lens::next_random(&st) % 100000);
            v.h2 = static_cast<uint32_t>(lens::next_random(&st) % 100000);
            v.x1 = static_cast<uint32_t>(lens::next_random(&st) % 1000);
            v.x2 = static_cast<uint32_t>(lens::next_random(&st) % 1000);
            v.g = static_cast<uint32_t>(lens::next_random(&st) % 4000) * 128;
            v.r = static_cast<uint32_t>(lens::next_random(&st) % 4000) * 64;
            v.b = static_cast<uint32_t>(lens::next_random(&st) % 4000) * 64;
            v.sat = static_cast<uint16_t>(lens::next_random(&st) % 20);
        }
        const std::vector<uint8_t> buf = lens::pack_afo(values, lay);
        doFullAFO(s.get(), buf.data(), static_cast<int32_t>(buf.size()));
        mf_my_checkAFO(s.get());
    }

    // One block word summed over a rectangle of blocks.
    int64_t sum(const af_StatsRect& r, uint32_t lens::AfoValues::*word) const {
        int64_t t = 0;
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x) t += values[static_cast<size_t>(y * 12 + x)].*word;
        return t;
    }
    int64_t sat(const af_StatsRect& r) const {
        int64_t t = 0;
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x) t += values[static_cast<size_t>(y * 12 + x)].sat;
        return t;
    }
    // H of the set plus the gain times V over a rectangle.
    int64_t fv(const af_StatsRect& r, uint32_t lens::AfoValues::*h, int32_t w = kGain) const {
        return sum(r, h) + w * sum(r, &lens::AfoValues::v);
    }
};

}  // namespace

// Every value type: the windows' FVs from the packed blocks, the set conventions, the scene sum
// from the multi windows (in units of a quarter of a G count), the index conventions.
TEST(StatsGetters, ValueTypesTable) {
    Rendered f;
    const af_Stats_Data* s = f.s.get();
    ASSERT_EQ(s->mul_win_num, 9);
    ASSERT_EQ(s->full_win_num, 4);
    ASSERT_EQ(s->scene_win_num, 9);
    using V = lens::AfoValues;
    const af_StatsRect* m = s->multi_rect;
    const af_StatsRect* full = s->full_rect;
    const uint32_t q = s->multi[0].gcnt / 4;
    int64_t scene_sum = 0, full_sum_h0 = 0;
    for (int32_t i = 0; i < 9; ++i) scene_sum += f.sum(m[i], &V::h1) / q;
    for (int32_t i = 0; i < 4; ++i) full_sum_h0 += f.fv(full[i], &V::h0);
    struct Case {
        int32_t type, set, index;
        int64_t want;
    } cases[] = {
        {0, 0, 0, scene_sum},
        {1, 0, 0, f.fv(s->spot_rect, &V::h1)},
        {1, 1, 0, f.fv(s->spot_rect, &V::h0)},
        {1, 2, 0, f.fv(s->spot_rect, &V::h2)},
        {1, 3, 0, f.fv(s->spot_rect, &V::h1)},
        {1, 4, 0, 0},
        {2, 0, 0, f.sum(s->spot_rect, &V::x1) + kGain * f.sum(s->spot_rect, &V::x2)},
        {3, 0, 7, f.fv(m[7], &V::h1)},
        {3, 1, 7, f.fv(m[7], &V::h0)},
        {3, 2, -1, f.fv(m[4], &V::h2)},  // out of range: the middle of 9
        {3, 2, 9, f.fv(m[4], &V::h2)},
        {3, 3, 7, 0},
        {4, 0, 8, f.sum(m[8], &V::x1) + kGain * f.sum(m[8], &V::x2)},
        {4, 0, 25, 0},  // beyond the table: nothing
        {4, 0, -1, 0},
        {5, 1, 3, f.fv(full[3], &V::h0)},
        {5, 0, 4, 0},   // out of range: the slot at the count, which has no window
        {5, 0, -2, 0},
        {6, 1, 0, full_sum_h0},
        {6, 3, 0, full_sum_h0},
        {7, 0, 2, f.sum(m[2], &V::h1) / q},
        {7, 0, 30, f.sum(m[4], &V::h1) / q},
        {12, 1, 0, f.fv(s->spot_rect, &V::h0)},  // unknown types read the spot
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Stats_GetValue(s, c.type, c.set, kGain, c.index), c.want)
            << "type " << c.type << " set " << c.set << " index " << c.index;
    }
    // The centre sub-window of a spot set-up.
    Rendered c(1);
    ASSERT_GT(c.s->centre.gcnt, 0u);
    EXPECT_EQ(Stats_GetValue(c.s.get(), 8, 2, kGain, 0), c.fv(c.s->centre_rect, &V::h2));
    EXPECT_EQ(Stats_GetValue(c.s.get(), 8, 3, kGain, 0), 0);
    // The module's weight, and the weight given.
    EXPECT_EQ(Stats_GetValueOfSet(s, 3, 1, 7), f.fv(m[7], &V::h0));
    EXPECT_EQ(Stats_GetValue(s, 3, 1, 0, 7), f.sum(m[7], &V::h0));
}

// With the face filter in force the current value reads H1 of the spot, nothing from multi, full
// and centre windows and H0 for the full-window sum; with the point-light filter, H1 everywhere.
TEST(StatsGetters, CurrentValueFollowsTheFilterType) {
    Rendered f;
    af_Stats_Data* s = f.s.get();
    using V = lens::AfoValues;
    Stats_SetFilter(s, 3);
    EXPECT_EQ(Stats_GetCurValue(s, 1, 0), f.fv(s->spot_rect, &V::h1));
    for (int32_t type : {3, 5, 8}) EXPECT_EQ(Stats_GetCurValue(s, type, 1), 0) << type;
    int64_t full_h0 = 0;
    for (int32_t i = 0; i < 4; ++i) full_h0 += f.fv(s->full_rect[i], &V::h0);
    EXPECT_EQ(Stats_GetCurValue(s, 6, 0), full_h0);
    Stats_SetFilter(s, 0);
    EXPECT_EQ(Stats_GetCurValue(s, 3, 1), f.fv(s->multi_rect[1], &V::h1));
    Stats_SetFilter(s, 1);
    EXPECT_EQ(Stats_GetCurValue(s, 3, 1), f.fv(s->multi_rect[1], &V::h0));
}

// Every window item against the packed blocks: colour sums, saturation counts and per mille,
// G counts (the point-light items 16, 17, 18, 48 and 49 among them) and corners of each window
// kind, and their sums over the scene and full windows.
TEST(StatsGetters, WindowItemsTable) {
    Rendered f;
    af_Stats_Data* s = f.s.get();
    using V = lens::AfoValues;
    const af_StatsRect* m = s->multi_rect;
    const af_StatsRect& spot = s->spot_rect;
    const af_StatsRect* pl = s->pl_rect;
    const af_StatsRect* full = s->full_rect;
    const uint32_t q = s->multi[0].gcnt / 4;
    uint64_t scene_g = 0, scene_r = 0, scene_b = 0, scene_sat = 0, multi_gcnt = 0;
    uint64_t full_g = 0, full_sat = 0, full_pm = 0, full_gcnt = 0;
    for (int32_t i = 0; i < 9; ++i) {
        scene_g += static_cast<uint64_t>(f.sum(m[i], &V::g)) / q;
        scene_r += 2 * (static_cast<uint64_t>(f.sum(m[i], &V::r)) / q);
        scene_b += 2 * (static_cast<uint64_t>(f.sum(m[i], &V::b)) / q);
        scene_sat += static_cast<uint64_t>(f.sat(m[i]));
        multi_gcnt += s->multi[i].gcnt;
    }
    for (int32_t i = 0; i < 4; ++i) {
        full_g += static_cast<uint64_t>(f.sum(full[i], &V::g));
        full_sat += static_cast<uint64_t>(f.sat(full[i]));
        full_pm += static_cast<uint64_t>(f.sat(full[i])) * 1000 / s->full[i].gcnt;
        full_gcnt += s->full[i].gcnt;
    }
    auto u = [](int64_t v) { return static_cast<uint64_t>(v); };
    const int32_t i = 7;  // the multi and full index asked for
    struct Case {
        int32_t item, index;
        uint64_t want;
    } cases[] = {
        {0, 0, scene_g}, {1, 0, u(f.sum(spot, &V::g))}, {2, 0, u(f.sum(pl[0], &V::g))}, {3, 0, u(f.sum(pl[1], &V::g))},
        {4, i, u(f.sum(m[i], &V::g))}, {4, -1, u(f.sum(m[4], &V::g))},
        {5, 0, scene_b}, {6, 0, scene_r}, {7, 0, scene_sat}, {8, 0, scene_sat * 1000 / multi_gcnt},
        {9, 0, u(f.sat(spot))}, {10, 0, u(f.sat(pl[0]))}, {11, 0, u(f.sat(pl[1]))},
        {12, 0, u(f.sat(spot)) * 1000 / s->spot.gcnt},
        {13, i, u(f.sat(m[i]))}, {14, i, u(f.sat(m[i])) * 1000 / s->multi[i].gcnt}, {15, i, s->multi[i].gcnt},
        {16, 0, s->spot.gcnt}, {17, 0, s->pl[0].gcnt}, {18, 0, s->pl[1].gcnt},
        {19, i, m[i].x0}, {20, 0, spot.x0}, {21, 0, pl[0].x0}, {22, 0, pl[1].x0},
        {23, i, m[i].y0}, {24, 0, spot.y0}, {25, 0, pl[0].y0}, {26, 0, pl[1].y0},
        {27, i, m[i].x1}, {28, 0, spot.x1}, {29, 0, pl[0].x1}, {30, 0, pl[1].x1},
        {31, i, m[i].y1}, {32, 0, spot.y1}, {33, 0, pl[0].y1}, {34, 0, pl[1].y1},
        {35, 0, 0}, {38, 0, 0},
        {39, 3, u(f.sum(full[3], &V::g))}, {40, 3, u(f.sat(full[3]))},
        {41, 3, u(f.sat(full[3])) * 1000 / s->full[3].gcnt},
        {42, 0, full_g}, {43, 0, full_sat}, {44, 0, full_pm},
        {45, 2, u(f.sum(m[2], &V::g)) / q}, {46, 2, 2 * (u(f.sum(m[2], &V::r)) / q)}, {47, 40, 2 * (u(f.sum(m[4], &V::b)) / q)},
        {48, 3, s->full[3].gcnt}, {49, 0, full_gcnt},
        {50, 3, full[3].x0}, {52, 3, full[3].y0}, {54, 3, full[3].x1}, {56, 3, full[3].y1},
        {51, 3, full[0].x0}, {53, 3, full[0].y0}, {55, 0, full[3].x1}, {57, 0, full[3].y1},
        {58, 0, 0}, {-1, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Stats_GetWinStat(s, c.item, c.index), c.want) << "item " << c.item << " index " << c.index;

    // The frame record carries the windows a point-light step reads, with their G counts.
    struct Win {
        int32_t window, index;
        af_StatsRect r;
        uint32_t gcnt;
        int32_t plfv_item;
        char info;
    };
    const Win wins[] = {{kStatsFrameSpot, 0, spot, s->spot.gcnt, 16, '$'},
                        {kStatsFramePlA, 0, pl[0], s->pl[0].gcnt, 17, '%'},
                        {kStatsFramePlB, 0, pl[1], s->pl[1].gcnt, 18, '&'},
                        {kStatsFrameFull, 3, full[3], s->full[3].gcnt, 48, ':'},
                        {kStatsFrameFullAll, 0, {full[0].x0, full[3].x1, full[0].y0, full[3].y1}, static_cast<uint32_t>(full_gcnt), 49, ';'}};
    for (const Win& w : wins) {
        const af_Stats_FrameIn in = {1, 0, w.window, w.index};
        af_Stats_FrameOut out{};
        Stats_RunFrame(s, &in, &out);
        EXPECT_EQ(out.valid, 1);
        const af_Stats_FrameWindow& o = out.window;
        EXPECT_EQ(o.x0, w.r.x0) << w.window;
        EXPECT_EQ(o.y0, w.r.y0) << w.window;
        EXPECT_EQ(o.x1, w.r.x1) << w.window;
        EXPECT_EQ(o.y1, w.r.y1) << w.window;
        EXPECT_EQ(o.xnum, w.r.x1 - w.r.x0 + 1) << w.window;
        EXPECT_EQ(o.ynum, w.r.y1 - w.r.y0 + 1) << w.window;
        EXPECT_EQ(o.gcnt, w.gcnt) << w.window;
        EXPECT_EQ(static_cast<uint64_t>(o.plfv), Stats_GetWinStat(s, w.plfv_item, w.index)) << w.window;
        int32_t info[32] = {};
        Stats_GetWinInfo(s, w.info, info);
        EXPECT_EQ(0, memcmp(o.hist, info, sizeof info)) << w.window;
        if (w.window != kStatsFrameFullAll) {
            EXPECT_EQ(o.total, o.xnum * o.ynum) << w.window;
            EXPECT_EQ(o.gsum, f.sum(w.r, &V::g)) << w.window;
            EXPECT_EQ(o.scnt, f.sat(w.r)) << w.window;
        } else {
            EXPECT_EQ(o.gsum, static_cast<int64_t>(full_g));
            EXPECT_EQ(o.scnt, static_cast<int32_t>(full_sat));
        }
    }

    // Item 41 of a window with no green pixels divides by 1; item 14 gives 0.
    s->full[2].gcnt = 0;
    EXPECT_EQ(Stats_GetWinStat(s, 41, 2), u(f.sat(full[2])) * 1000);
    s->multi[1].gcnt = 0;
    EXPECT_EQ(Stats_GetWinStat(s, 14, 1), 0u);
}

// The frame's start takes the frame number before the record, which then carries the words the
// frame's later steps read: the debug words, the configure number, the ISO range, the spot window,
// the statistics image, the scene windows' G sum and the saturated counts of the FV windows (for an
// index outside the windows too), all as the getters give them. The frame's end gives the filter.
TEST(StatsGetters, FrameStartRecordAndEnd) {
    Rendered f;
    af_Stats_Data* s = f.s.get();
    const af_Stats_FrameStart start = {{1, 0, kStatsFrameSpot, 0}, 4321};
    af_Stats_FrameOut out{};
    Stats_StartFrame(s, &start, &out);
    EXPECT_EQ(out.debug_word, 4321);
    EXPECT_EQ(Stats_GetDebugWord(s), 4321);
    int32_t words[4] = {};
    Stats_GetDebugWords(s, words);
    EXPECT_EQ(std::vector<int32_t>(out.debug_words, out.debug_words + 4), std::vector<int32_t>(words, words + 4));
    EXPECT_EQ(out.config_number, Stats_GetConfigNumber(s));
    int32_t lo = -1, hi = -1;
    EXPECT_EQ(out.iso_range_valid, Stats_GetIsoRange(s, &lo, &hi) ? 1 : 0);
    EXPECT_EQ(out.iso_range[0], lo);
    EXPECT_EQ(out.iso_range[1], hi);
    af_Rect spot{};
    Stats_GetPdWindow(s, &spot);
    EXPECT_EQ(std::vector<int32_t>({out.spot_window.x, out.spot_window.y, out.spot_window.w, out.spot_window.h}),
              std::vector<int32_t>({spot.x, spot.y, spot.w, spot.h}));
    EXPECT_EQ(out.image_size[0], Stats_GetImageWidth(s));
    EXPECT_EQ(out.image_size[1], Stats_GetImageHeight(s));
    EXPECT_EQ(out.items.scene_g, Stats_GetWinStat(s, 0, 0));
    for (int32_t item : {43, 40, 13, 9}) {
        for (int32_t index : {0, 2, 7, 30, -1}) {
            EXPECT_EQ(af_Stats_ScntItem(out, item, index), Stats_GetWinStat(s, item, index)) << item << " " << index;
        }
    }
    Stats_SetFilter(s, 2);
    const af_Stats_FrameEndIn end = {kAfStatsSlotStart, 100, af_Rect{0, 0, 64, 64}};
    af_HwConfig hw{};
    af_Stats_FrameEndOut done{};
    Stats_EndFrame(s, &end, &hw, &done);
    EXPECT_EQ(done.filter, 2);
}

// The frame record gives what the getters give: the hybrid move's items, the fine search's
// windows (items, corners, histograms) and the focus values of every set and index slot, with the
// filter type in force, the face windows' values and the scene windows' words; a full window
// without green pixels rates its saturation over 1.
TEST(StatsGetters, FrameRecordAsTheGetters) {
    Rendered f;
    af_Stats_Data* s = f.s.get();
    s->full[2].gcnt = 0;
    s->multi[1].gcnt = 0;
    s->fdlm_fv[0][0] = 900;
    s->fdlm_fv[0][1] = 7;
    const af_Stats_FrameIn in = {1, 0, kStatsFrameSpot, 0};
    af_Stats_FrameOut out{};
    for (int32_t filter = 0; filter < 4; ++filter) {
        Stats_SetFilter(s, filter);
        Stats_RunFrame(s, &in, &out);
        EXPECT_EQ(out.filter, filter);
        EXPECT_EQ(out.fv, Stats_GetCurValue(s, 1, 0)) << filter;
    }
    const af_Stats_FrameFine& fine = out.fine;
    // Items: G, Scnt, saturation measure, point-light FV, x0, y0, x1, y1; then the histogram code.
    struct Win {
        const af_Stats_FineItems* rec;
        const int32_t* hist;
        int32_t index;
        int32_t items[8];
        char code;
    };
    const Win wins[] = {
        {&fine.spot.items, fine.spot.hist, 0, {1, 9, 12, 16, 20, 24, 28, 32}, '$'},
        {&fine.pl_a.items, fine.pl_a.hist, 0, {2, 10, 12, 17, 21, 25, 29, 33}, '%'},
        {&fine.full_all.items, fine.full_all.hist, 0, {42, 43, 44, 49, 51, 53, 55, 57}, ';'},
        {&fine.full[1], fine.full_hist, 1, {39, 40, 41, 48, 50, 52, 54, 56}, ':'},
        {&fine.full[2], fine.full_hist, 2, {39, 40, 41, 48, 50, 52, 54, 56}, ':'},
        {&fine.full[af_Stats_IndexSlot(40, kStatsFullMax + 1)], fine.full_hist, 40, {39, 40, 41, 48, 50, 52, 54, 56}, ':'},
        {&fine.full[af_Stats_IndexSlot(-1, kStatsFullMax + 1)], fine.full_hist, -1, {39, 40, 41, 48, 50, 52, 54, 56}, ':'},
    };
    for (const Win& w : wins) {
        const uint64_t got[8] = {w.rec->g, w.rec->sat, w.rec->sat_measure, w.rec->plfv,
                                 static_cast<uint64_t>(w.rec->x0), static_cast<uint64_t>(w.rec->y0),
                                 static_cast<uint64_t>(w.rec->x1), static_cast<uint64_t>(w.rec->y1)};
        for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(got[k], Stats_GetWinStat(s, w.items[k], w.index)) << w.items[k] << " " << w.index;
        int32_t info[32] = {};
        Stats_GetWinInfo(s, w.code, info);
        EXPECT_EQ(0, memcmp(w.hist, info, sizeof info)) << w.code;
    }
    EXPECT_EQ(fine.full[2].sat_measure, static_cast<uint64_t>(f.sat(s->full_rect[2])) * 1000);
    EXPECT_GT(fine.full_all.items.sat, 0u);
    EXPECT_EQ(out.items.scene_sat, Stats_GetWinStat(s, 7, 0));
    EXPECT_EQ(out.items.spot_sat_ratio, Stats_GetWinStat(s, 12, 0));
    for (int32_t i : {0, 1, 8, 20}) {
        const af_Stats_FrameMulti& m = out.items.multi[i];
        EXPECT_EQ(m.g, Stats_GetWinStat(s, 4, i)) << i;
        EXPECT_EQ(m.sat, Stats_GetWinStat(s, 13, i)) << i;
        EXPECT_EQ(m.sat_ratio, Stats_GetWinStat(s, 14, i)) << i;
        EXPECT_EQ(m.gcnt, Stats_GetWinStat(s, 15, i)) << i;
    }
    // Focus values: every set (3 and one beyond) of each window kind, multi and full windows in
    // and out of their tables.
    struct Fv {
        const af_Stats_FrameFv* rec;
        int32_t type, index;
    };
    const Fv fvs[] = {{&fine.fv_spot, 1, 0},
                      {&fine.fv_centre, 8, 0},
                      {&fine.fv_full_all, 6, 0},
                      {&fine.fv_multi[4], 3, 4},
                      {&fine.fv_multi[af_Stats_IndexSlot(30, kStatsMultiMax)], 3, 30},
                      {&fine.fv_multi[af_Stats_IndexSlot(-2, kStatsMultiMax)], 3, -2},
                      {&fine.fv_full[3], 5, 3},
                      {&fine.fv_full[af_Stats_IndexSlot(26, kStatsFullMax + 1)], 5, 26}};
    for (const Fv& v : fvs)
        for (int32_t set : {-1, 0, 1, 2, 3, 7})
            EXPECT_EQ(af_Stats_FvOfSet(*v.rec, set), Stats_GetValue(s, v.type, set, kGain, v.index))
                << v.type << " " << v.index << " " << set;
    EXPECT_EQ(out.face_fv[0], 900 + kGain * 7);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(out.face_fv[k], Stats_GetFaceFv(s, k)) << k;
    // The scene windows, in and past the count the set-up laid out.
    ASSERT_GT(s->scene_win_num, 0);
    EXPECT_EQ(out.scene.count, Stats_GetSceneWinNum(s));
    for (int32_t k : {0, s->scene_win_num - 1, s->scene_win_num, kStatsSceneMax - 1}) {
        EXPECT_EQ(out.scene.fv[k], Stats_GetValue(s, 7, 1, k)) << k;
        EXPECT_EQ(out.scene.g[k], Stats_GetWinStat(s, 45, k)) << k;
        EXPECT_EQ(out.scene.r[k], Stats_GetWinStat(s, 46, k)) << k;
        EXPECT_EQ(out.scene.b[k], Stats_GetWinStat(s, 47, k)) << k;
    }
    EXPECT_EQ(out.scene.sat_ratio, Stats_GetWinStat(s, 8, 0));
}

// The histograms by code; an unknown code copies nothing.
TEST(StatsGetters, WindowHistograms) {
    Rendered f;
    const af_Stats_Data* s = f.s.get();
    struct Case {
        char code;
        const uint32_t* want;
    } cases[] = {{'#', s->hist32}, {'$', s->spot_hist}, {'%', s->pl_hist[0]}, {'&', s->pl_hist[1]},
                 {':', s->full_hist[0]}, {';', s->full_hist[1]}};
    for (const Case& c : cases) {
        int32_t out[32];
        memset(out, 0x5a, sizeof out);
        Stats_GetWinInfo(s, c.code, out);
        EXPECT_EQ(0, memcmp(out, c.want, sizeof out)) << c.code;
    }
    uint32_t spot_total = 0;
    for (uint32_t v : s->spot_hist) spot_total += v;
    const af_StatsRect& r = s->spot_rect;
    EXPECT_EQ(spot_total, static_cast<uint32_t>((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1)));  // one entry per block
    int32_t out[32];
    memset(out, 0x5a, sizeof out);
    Stats_GetWinInfo(s, '!', out);
    for (int32_t v : out) EXPECT_EQ(v, 0x5a5a5a5a);
}

// The getters by device id read the device's buffer, and 0 for a device without one.
TEST(StatsGetters, ByDeviceId) {
    ASSERT_EQ(AF_Create_Stats(4), 0);
    af_Stats_Data* s = AF_GetBuf_Stats(4);
    s->spot.fv[kFvH1] = 70;
    s->spot.fv[kFvV] = 5;
    s->stat_gain = 2;
    s->scene_win_num = 3;
    s->spot.col[kColG] = 9;
    EXPECT_EQ(Stats_GetValue(4u, 1, 0, 10, 0), 120);
    EXPECT_EQ(Stats_GetCurValue(4u, 1, 0), 80);
    EXPECT_EQ(Stats_GetValueOfSet(4u, 1, 3, 0), 80);
    EXPECT_EQ(Stats_GetWinStat(4u, 1, 0), 9u);
    EXPECT_EQ(Stats_GetSceneWinNum(4u), 3);
    EXPECT_EQ(Stats_GetImageWidth(4u), 4096);
    for (uint32_t dev : {5u, 20u}) {
        EXPECT_EQ(Stats_GetValue(dev, 1, 0, 10, 0), 0);
        EXPECT_EQ(Stats_GetCurValue(dev, 1, 0), 0);
        EXPECT_EQ(Stats_GetCombinedValue(dev, 0), 0);
        EXPECT_EQ(Stats_GetWinStat(dev, 1, 0), 0u);
        EXPECT_EQ(Stats_GetImageWidth(dev), 0);
        int32_t out[32] = {};
        Stats_GetWinInfo(dev, '$', out);
    }
    // Face windows 0..5 only.
    s->fdlm_fv[5][0] = 11;
    s->fdlm_fv[5][1] = 1;
    EXPECT_EQ(Stats_GetCombinedValue(4u, 5), 13);
    EXPECT_EQ(Stats_GetCombinedValue(4u, 6), 0);
    EXPECT_EQ(AF_Delete_Stats(4), 0);
}
