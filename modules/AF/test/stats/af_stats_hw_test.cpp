// The statistics hardware configuration: the record made consistent for the hardware, the grid,
// tables, thresholds and SGG values of updateHwConfig by filter type and ISO, the ISO lookup's
// edges, and the first-generation record's round trip.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "af_stats_fixture.h"
#include "af_stats_hw.h"
#include "af_tuning.h"

using namespace af_stats_test;

namespace {

// A tuning record whose values tell their table and level apart: ISO levels 100 x 2^i,
// threshold kind k at level i = 10 (k + 1) + 8 i, SGGk at level i = 20 k + 2 i.
af_hwthres_View tuning(int32_t levels) {
    af_hwthres_View t{};
    t.iso_num = levels;
    for (int32_t i = 0; i < 8; ++i) {
        t.iso[i] = 100 << i;
        for (int32_t k = 0; k < 6; ++k) t.th[k][i] = 10 * (k + 1) + 8 * i;
        for (int32_t k = 0; k < 7; ++k) t.sgg[k][i] = 20 * k + 2 * i;
    }
    return t;
}

// Initial filter tables whose coefficients tell the table apart: table t, tap j = 100 t + j.
af_HwConfig initial_tables() {
    af_HwConfig hw{};
    for (int32_t t = 0; t < 4; ++t)
        for (int32_t j = 0; j < 12; ++j) hw.filter[t][j] = 100 * (t + 1) + j;
    return hw;
}

}  // namespace

// The grid and options for the host's record: small counts raised to 16 with sizes from the
// region, sizes held to the statistics width and the limits, a region past the image edge
// shrinking its blocks, the options and effective width by the image width.
TEST(StatsHwOutput, GridAndOptionsTable) {
    auto s = new_stats();
    struct Case {
        const char* name;
        af_HwConfig in;
        int32_t nx, ny, sx, sy, grid, a, b, eff;
    };
    auto with = [](auto edit) {
        af_HwConfig r = af_tuning::hwConfig();
        edit(r);
        return r;
    };
    const Case cases[] = {
        {"as given", af_tuning::hwConfig(), 16, 16, 40, 30, 2, 0, 0, 2000},
        // Block count 10: 16 blocks of region width / 16 = 500 / 16 image pixels.
        {"block count 10", with([](af_HwConfig& r) { r.blk_num_x = 10; r.blk_num_y = 8; }), 16, 16, 31, 23, 2, 0, 0, 2000},
        // 20 blocks of 250 against the statistics width 4,096: 204, then limit X 128.
        {"20 x 250", with([](af_HwConfig& r) { r.image_w = 6000; r.blk_num_x = 20; r.blk_sz_x = 250; }), 20, 16, 128, 30, 2, 0, 0,
         5504},
        {"past the edge", with([](af_HwConfig& r) { r.region[0] = 3072; }), 16, 16, 35, 30, 2, 0, 0, 2000},
        {"counts above the limits", with([](af_HwConfig& r) { r.blk_num_x = 40; r.blk_num_y = 200; r.blk_sz_y = 1; }), 32, 128,
         40, 1, 2, 0, 0, 2000},
        {"grid mode 7", with([](af_HwConfig& r) { r.grid_mode = 7; }), 16, 16, 40, 30, 3, 0, 0, 2000},
        {"option A clears B", with([](af_HwConfig& r) { r.option_a = 1; r.option_b = 1; }), 16, 16, 40, 30, 2, 1, 0, 2000},
        {"width 60 keeps B", with([](af_HwConfig& r) { r.image_w = 60; r.option_b = 1; }), 16, 16, 3, 30, 2, 0, 1, 60},
        {"width 50 clears B", with([](af_HwConfig& r) { r.image_w = 50; r.option_a = 2; r.option_b = 1; }), 16, 16, 3, 30, 2, 2,
         0, 50},
        {"width 40 clears both", with([](af_HwConfig& r) { r.image_w = 40; r.option_a = 2; r.option_b = 1; }), 16, 16, 2, 30, 2,
         0, 0, 40},
    };
    for (const Case& c : cases) {
        af_HwConfig r = c.in;
        Stats_OutputHwConfig(s.get(), &r);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.blk_num_x, c.nx);
        EXPECT_EQ(r.blk_num_y, c.ny);
        EXPECT_EQ(r.blk_sz_x, c.sx);
        EXPECT_EQ(r.blk_sz_y, c.sy);
        EXPECT_EQ(r.grid_mode, c.grid);
        EXPECT_EQ(r.option_a, c.a);
        EXPECT_EQ(r.option_b, c.b);
        EXPECT_EQ(r.effective_w, c.eff);
        EXPECT_EQ(0, memcmp(r.region, c.in.region, sizeof r.region));  // stays in its coordinate system
    }
    // A record with apply flag 0 is not touched.
    af_HwConfig off = with([](af_HwConfig& r) { r.apply = 0; r.blk_num_x = 3; });
    const af_HwConfig before = off;
    Stats_OutputHwConfig(s.get(), &off);
    EXPECT_EQ(0, memcmp(&off, &before, sizeof off));
}

// AFO version 3 in wide mode: the statistics width is 8,192 and limit X 256, so 20 blocks of
// 250 pixels stay as they are.
TEST(StatsHwOutput, WideModeKeepsWideBlocks) {
    auto s = new_stats();
    af_HwConfigRequest q{};
    q.afo_version = 3;
    q.wide_mode = 1;
    af_HwConfig in = af_tuning::hwConfig();
    in.image_w = 6000;
    in.blk_num_x = 20;
    in.blk_sz_x = 250;
    af_HwConfig out{};
    EXPECT_EQ(Stats_InitHwConfigV2(s.get(), &q, &in, &out), 0);
    EXPECT_EQ(out.blk_sz_x, 250);
    EXPECT_EQ(Stats_GetImageWidth(s.get()), 8192);
    EXPECT_EQ(Stats_GetImageHeight(s.get()), 4096);
}

// Filter types 0..3: which tables go into the record and which threshold kinds it uses (the
// test's tuning makes kind k at the ISO's level read 10 (k + 1) + 16).
TEST(StatsHwUpdate, FilterTypesChooseTablesAndThresholds) {
    auto s = new_stats();
    af_hwthres_View t = tuning(8);
    const af_HwConfig init = initial_tables();
    Stats_Init(s.get(), nullptr, &init, &t);
    struct Case {
        int32_t filter;
        int32_t table[4];  // 1..4: an initial table; 13: T3; 15: T5
        int32_t th[4];     // kinds of TH_H0, TH_H1, TH_H2, TH_V
    } cases[] = {
        {0, {1, 2, 3, 13}, {kStatsThPrvH0, kStatsThPlH1, kStatsThLcH2, kStatsThPlV}},
        {1, {1, 2, 3, 4}, {kStatsThPrvH0, kStatsThPlH1, kStatsThLcH2, kStatsThPrvV}},
        {2, {1, 2, 3, 4}, {kStatsThPrvH0, kStatsThPlH1, kStatsThLcH2, kStatsThPrvV}},
        {3, {1, 15, 3, 4}, {kStatsThPrvH0, kStatsThFdH1, kStatsThLcH2, kStatsThPrvV}},
    };
    const int32_t t3[12] = {20, 33, 7, -50, -87, -42, 42, 87, 50, -7, -33, -20};
    const int32_t t5[12] = {7, 20, 27, 27, 21, 11, 2, -4, -7, -6, -4, -2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        Stats_SetFilter(s.get(), c.filter);
        af_HwConfig r{};
        const af_Rect area = {100, 200, 1600, 1200};
        int32_t copy[4] = {-1, -1, -1, -1};
        Stats_UpdateHwConfig(s.get(), 400, &area, 0, &r, copy);
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t* want = c.table[k] == 13 ? t3 : c.table[k] == 15 ? t5 : init.filter[c.table[k] - 1];
            EXPECT_EQ(0, memcmp(r.filter[k], want, sizeof r.filter[k])) << "table " << k + 1;
        }
        const int32_t got[4] = {r.th_h0, r.th_h1, r.th_h2, r.th_v};
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(got[k], 10 * (c.th[k] + 1) + 16) << "threshold " << k;
        EXPECT_EQ(r.apply, 1);
        EXPECT_EQ(r.ctrl_332, 1);
        EXPECT_EQ(r.ctrl_336, 7);
        EXPECT_EQ(r.ctrl_340, 3);
        EXPECT_EQ(r.blk_num_x, 16);
        EXPECT_EQ(r.blk_sz_x, 100);
        EXPECT_EQ(r.blk_sz_y, 75);
        // Only the face filter copies its region out.
        EXPECT_EQ(copy[2], c.filter == 3 ? 1600 : -1);
    }
    // A new run's one request: the filter in force, and the configuration the two calls make.
    for (int32_t filter : {0, 3}) {
        const af_Rect area = {100, 200, 1600, 1200};
        af_HwConfig apart{}, together{};
        Stats_SetFilter(s.get(), filter);
        Stats_UpdateHwConfig(s.get(), 400, &area, 0, &apart, nullptr);
        Stats_SetFilter(s.get(), 1);
        Stats_SetFilterAndUpdate(s.get(), filter, 400, &area, 0, &together, nullptr);
        EXPECT_EQ(Stats_GetFilterType(s.get()), filter);
        EXPECT_EQ(0, memcmp(&apart, &together, sizeof apart)) << filter;
    }
}

// The point-light module's request when its run ends: the point-light filter gives way to the
// preview filter, so the next configuration takes the plain tables and vertical threshold; a
// preview, low-contrast or face filter stays; no buffer, no effect.
TEST(StatsHwUpdate, RequestAfterPointLightTakesThePlainFilter) {
    auto s = new_stats();
    af_hwthres_View t = tuning(8);
    const af_HwConfig init = initial_tables();
    Stats_Init(s.get(), nullptr, &init, &t);
    const int32_t cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (const auto& c : cases) {
        Stats_SetFilter(s.get(), c[0]);
        Stats_RequestConfigUpdate(s.get());
        EXPECT_EQ(Stats_GetFilterType(s.get()), c[1]) << c[0];
    }
    Stats_SetFilter(s.get(), 0);
    Stats_RequestConfigUpdate(s.get());
    af_HwConfig r{};
    const af_Rect area = {100, 200, 1600, 1200};
    Stats_UpdateHwConfig(s.get(), 400, &area, 0, &r, nullptr);
    EXPECT_EQ(0, memcmp(r.filter[3], init.filter[3], sizeof r.filter[3]));
    EXPECT_EQ(r.th_v, 10 * (kStatsThPrvV + 1) + 16);
    Stats_RequestConfigUpdate(nullptr);
}

// The grid of updateHwConfig: 32 blocks once the region is over 128 blocks of the minimum grid,
// the minimum grid 32 with the wide-grid flag in grid mode 3, block heights at most 128.
TEST(StatsHwUpdate, GridTable) {
    auto s = new_stats();
    af_hwthres_View t = tuning(8);
    Stats_Init(s.get(), nullptr, nullptr, &t);
    struct Case {
        int32_t w, h, wide_grid, grid_mode;
        int32_t nx, ny, sx, sy;
    } cases[] = {
        {1600, 1200, 0, 3, 16, 16, 100, 75},
        {2064, 1600, 0, 2, 32, 16, 64, 100},  // 2,064 / 16 = 129 > 128
        {1600, 1200, 1, 3, 32, 32, 50, 37},
        {1600, 1200, 1, 2, 16, 16, 100, 75},
        {8000, 4200, 1, 3, 32, 32, 128, 128},  // wider than limit X, taller than 128 blocks
    };
    for (const Case& c : cases) {
        af_HwConfig r{};
        r.wide_grid = c.wide_grid;
        r.grid_mode = c.grid_mode;
        const af_Rect area = {0, 0, c.w, c.h};
        Stats_UpdateHwConfig(s.get(), 400, &area, 0, &r, nullptr);
        const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h);
        EXPECT_EQ(r.blk_num_x, c.nx) << what;
        EXPECT_EQ(r.blk_num_y, c.ny) << what;
        EXPECT_EQ(r.blk_sz_x, c.sx) << what;
        EXPECT_EQ(r.blk_sz_y, c.sy) << what;
    }
}

// The ISO lookup at its edges: below the first level the thresholds extrapolate along the first
// segment while the SGG values stay at the first level; one level gives thresholds 0 and leaves
// the SGG values; nine levels read as eight and are written back; presets 1 and 30 (= 24).
TEST(StatsHwUpdate, IsoLookupEdges) {
    auto s = new_stats();
    af_hwthres_View t = tuning(8);
    Stats_Init(s.get(), nullptr, nullptr, &t);
    // ISO 50: PRV H0 along (100, 50), (200, 58): 50 + (8 x (50 - 100) + 50) / 100.
    EXPECT_EQ(getHW_TH(s.get(), 50, kStatsThPrvH0), 47);
    int32_t sgg[7] = {};
    setMGMR(s.get(), 50, 0, sgg);
    for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(sgg[k], t.sgg[k][0]) << k;
    // Above the last level: the last segment, extrapolated for thresholds, held for SGG.
    EXPECT_EQ(getHW_TH(s.get(), 12800, kStatsThPlV), t.th[kStatsThPlV][7]);
    EXPECT_EQ(getHW_TH(s.get(), 25600, kStatsThPlV), 92);  // 68 + (8 x 19,200 + 3,200) / 6,400
    setMGMR(s.get(), 25600, 0, sgg);
    EXPECT_EQ(sgg[6], t.sgg[6][7]);
    // Between levels 2 and 3 (400, 800): halfway.
    setMGMR(s.get(), 600, 0, sgg);
    EXPECT_EQ(sgg[3], 20 * 3 + 5);

    // Presets by the AFHwSetSgg slot.
    setMGMR(s.get(), 400, 1, sgg);
    EXPECT_EQ(std::vector<int32_t>(sgg, sgg + 7), (std::vector<int32_t>{2, 4, 8, 16, 32, 64, 128}));
    setMGMR(s.get(), 400, 30, sgg);
    EXPECT_EQ(std::vector<int32_t>(sgg, sgg + 7), (std::vector<int32_t>{23, 32, 45, 64, 91, 128, 181}));
    EXPECT_TRUE(logged("[setMGMR]23, 32, 45, 64, 91, 128, 181 \n"));

    // Nine levels: read as eight, written back; a second lookup reads the same.
    t.iso_num = 9;
    const int32_t first = getHW_TH(s.get(), 30000, kStatsThLcH2);
    EXPECT_EQ(t.iso_num, 8);
    EXPECT_EQ(getHW_TH(s.get(), 30000, kStatsThLcH2), first);
    EXPECT_EQ(first, 108);  // 78 + (8 x 23,600 + 3,200) / 6,400

    // One level: thresholds 0, SGG values as they were.
    t.iso_num = 1;
    EXPECT_EQ(getHW_TH(s.get(), 400, kStatsThPrvH0), 0);
    int32_t keep[7] = {9, 9, 9, 9, 9, 9, 9};
    setMGMR(s.get(), 400, 0, keep);
    for (int32_t v : keep) EXPECT_EQ(v, 9);
    int32_t lo = 0, hi = 0;
    EXPECT_TRUE(Stats_GetIsoRange(s.get(), &lo, &hi));
    EXPECT_EQ(lo, 100);
    EXPECT_EQ(hi, 100);
}

// A zero-area region keeps the record and still moves the configuration number to the frame.
TEST(StatsHwUpdate, ZeroAreaKeepsTheRecord) {
    auto s = new_stats();
    af_hwthres_View t = tuning(8);
    Stats_Init(s.get(), nullptr, nullptr, &t);
    Stats_SetFrameNumber(s.get(), 5);
    af_HwConfig r{};
    const af_Rect area = {0, 0, 1600, 1200};
    Stats_UpdateHwConfig(s.get(), 400, &area, 0, &r, nullptr);
    EXPECT_EQ(Stats_GetHwConfigNumber(s.get()), 5);
    Stats_SetFrameNumber(s.get(), 9);
    const af_HwConfig before = r;
    const af_Rect empty = {10, 10, 0, 100};
    Stats_UpdateHwConfig(s.get(), 800, &empty, 0, &r, nullptr);
    EXPECT_EQ(0, memcmp(&r, &before, sizeof r));
    EXPECT_EQ(Stats_GetHwConfigNumber(s.get()), 9);
    EXPECT_TRUE(logged("[AFHW] ROI need check (10 10 0 100), Keep latest setting ;"));
}

// A record taken to the first-generation request, made consistent there and brought back equals
// the record made consistent directly, field by mapped field.
TEST(StatsHwV1, RoundTripEqualsOutput) {
    auto s = new_stats();
    af_HwConfig r = af_tuning::hwConfig();
    r.frame_number = 77;
    r.region[0] = 3072;  // past the image edge: the block width shrinks
    r.blk_num_x = 10;
    r.format_code = 2;
    r.block_bytes = 40;
    r.sat_threshold = 210;
    r.th_h0 = 4;
    r.th_h1 = 5;
    r.th_h2 = 6;
    r.th_v = 7;
    r.grid_mode = 9;
    r.option_a = 1;
    r.option_b = 1;
    r.ctrl_332 = 1;
    r.ctrl_336 = 7;
    r.ctrl_340 = 3;
    for (int32_t k = 0; k < 7; ++k) r.sgg[k] = 3 * k + 1;
    const af_HwConfig init = initial_tables();
    memcpy(r.filter, init.filter, sizeof r.filter);

    af_V1HwConfigOut rec{};
    Stats_ConvertV1AfoConfig(&r, &rec);
    Stats_ApplyHwConfig(s.get(), &rec);
    af_HwConfig back{};
    Stats_ConvertV1InitConfig(&rec, &back);
    af_HwConfig direct = r;
    Stats_OutputHwConfig(s.get(), &direct);
    // The filter-type words are not mapped between the generations.
    direct.filter_type[0] = direct.filter_type[1] = direct.filter_type_328 = 0;
    EXPECT_EQ(0, memcmp(&back, &direct, sizeof back));
    EXPECT_EQ(back.blk_sz_x, 31);
    EXPECT_EQ(rec.body.hw.const_16[0], 16);
    EXPECT_EQ(rec.body.hw.start_x, 1502);  // 1,750 - 16 x 31 / 2
    EXPECT_EQ(rec.body.hw.th[3], 7);
    EXPECT_EQ(rec.body.hw.sgg[6], 19);
}
