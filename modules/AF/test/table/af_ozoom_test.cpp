// The optical-zoom tables through the Table interface: the built-in and tuned tables, the column
// lookups on both axes, the conversion between zoom positions, the frame's limits and the OTP.
#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "af_table.h"
#include "af_test_host.h"

namespace af_ozoom_test {

using cam3a_test::LoggerCapture;

namespace {

bool logged(const std::string& text) {
    const auto& l = LoggerCapture::lines();
    return std::find(l.begin(), l.end(), text) != l.end();
}

// The built-in table's zoom DAC at its last position: 2048 + 99 x 3604 / 99.
constexpr int32_t kTeleDac = 2048 + 3604;

struct Zoom {
    std::unique_ptr<af_Table_Data> data{new af_Table_Data()};
    af_calitable_View cali = {};
    af_hbtable_View hb = {};
    af_opticalzoom_View oz = {};
    af_InitInput in = {};

    Zoom() {
        af_test::install(1);
        oz.enable = 1;
        in.lens_max = 8000;
        in.camera_id = 1;
        cali.norm_num = 10;
        cali.inf_idx_ofst = 2;
        cali.mc_idx_ofst = 3;
        for (int32_t i = 0; i < kAfTableMax; ++i) cali.pos[i] = 20 * std::min(i, 9);
    }
    void init() {
        const af_Table_Tuning t = {&cali, &hb, &oz};
        Table_Init(data.get(), &in, &t);
    }
    void otp(std::vector<std::vector<int16_t>> entries, int32_t count = -1) {
        for (size_t k = 0; k < entries.size(); ++k) {
            for (int32_t j = 0; j < 4; ++j) in.ozoom_otp[k][j] = entries[k][static_cast<size_t>(j)];
        }
        in.ozoom_otp_count = count < 0 ? static_cast<int32_t>(entries.size()) : count;
        LoggerCapture::clear();
        ozoom_loadOTP(data.get(), &in);
    }
    std::vector<int32_t> column(const int32_t* c) const { return std::vector<int32_t>(c, c + kAfTableMax); }
};

}  // namespace

// The built-in table (enabled, infinity words 0): both ends of the zoom DAC axis answer the end
// values, between them the columns are linear, and the zoom ratio at the tele end is 9700 / 4019.
TEST(OpticalZoom, BuiltInTableLookups) {
    Zoom z;
    z.init();
    const af_Table_Data* d = z.data.get();
    EXPECT_EQ(d->m_i4OzZDac[0], 2048);
    EXPECT_EQ(d->m_i4OzZDac[1], 2048 + 2 * 3604 / 99);
    EXPECT_EQ(d->m_i4OzZDac[29], kTeleDac);
    const struct Case {
        int32_t x, sel, want;
    } zp[] = {
        {0, OZ_INF, 5942},          {2047, OZ_MAC, 5985},     {kTeleDac, OZ_INF, 2048}, {kTeleDac + 1, OZ_INF, 2048},
        {INT32_MAX, OZ_FL, 9700},   {INT32_MIN, OZ_FL, 4019}, {kTeleDac, OZ_RATIO, 2413}, {2048, OZ_RATIO, 1000},
        {2048, OZ_FACTOR, 0},       {kTeleDac, OZ_FACTOR, 100},
        {2048, OZ_ZDAC, 1000},      {2048, OZ_ENUM_END, 0},   {2048, 7, 0},             {2048, -1, 0},
    };
    for (const Case& c : zp) EXPECT_EQ(ozoomZpGetData(d, c.x, c.sel), c.want) << c.x << " sel " << c.sel;
    const Case zf[] = {
        {1, OZ_INF, (5942 * 2 + 5658) / 3}, {0, OZ_FL, 4019}, {100, OZ_MAC, 2091}, {150, OZ_MAC, 2091},
        {100, OZ_ZDAC, kTeleDac},           {-5, OZ_INF, 5942}, {50, OZ_FACTOR, 0}, {50, OZ_ENUM_END, 0},
    };
    for (const Case& c : zf) EXPECT_EQ(ozoomZfGetData(d, c.x, c.sel), c.want) << c.x << " sel " << c.sel;
    EXPECT_FLOAT_EQ(Table_GetZoomFactor(d, kTeleDac), 2.413f);
    EXPECT_TRUE(logged("[ozoomZpGetData] OZ_ZDAC error\n"));
    EXPECT_TRUE(logged("[ozoomZfGetData] OZ_FACTOR error\n"));
    EXPECT_TRUE(logged("[ozoomZpGetData] sel out of range 7\n"));
}

// Without the record, or with the enable word other than 1, the getters are neutral and the table's
// own infinity and macro stand.
TEST(OpticalZoom, OffIsNeutral) {
    for (const int32_t enable : {0, 2}) {
        Zoom z;
        z.oz.enable = enable;
        z.in.otp_inf_pos = 300;
        z.in.otp_macro_pos = 600;
        z.init();
        EXPECT_TRUE(logged("[ozoom_table_init]Ozoom not enable !\n"));
        EXPECT_EQ(ozoomZpGetData(z.data.get(), 3000, OZ_RATIO), 1000);
        EXPECT_EQ(ozoomZpGetData(z.data.get(), 3000, OZ_INF), 0);
        EXPECT_EQ(Table_ConvertPosByZoom(z.data.get(), 2048, 444, 4000), 444);
        EXPECT_EQ(Table_GetInfPos(z.data.get()), 300);
        EXPECT_EQ(ozoomAfDacGetZpDac(z.data.get(), 2048, 444, 500), 0);
        int32_t lo = -1, hi = -1;
        Table_GetZoomRange(z.data.get(), &lo, &hi);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 0);
    }
    Zoom z;
    const af_Table_Tuning t = {&z.cali, &z.hb, nullptr};
    Table_Init(z.data.get(), &z.in, &t);
    EXPECT_TRUE(logged("optical zoom param is null \n"));
    EXPECT_FALSE(Table_OzoomEnabled(z.data.get()));
}

// A tuned table: index bytes for entries 1..28, the zoom DAC from the zoom group's range.
TEST(OpticalZoom, TunedTable) {
    Zoom z;
    z.oz.zoom_pos_min = 10;
    z.oz.zoom_pos_max = 1000;  // range 990
    for (int32_t i = 0; i < 28; ++i) z.oz.zoom_index[i] = static_cast<uint8_t>(3 * (i + 1));
    for (int32_t i = 0; i < kAfTableMax; ++i) {
        z.oz.focal[i] = static_cast<uint16_t>(4000 + 100 * i);
        z.oz.inf_dac[i] = static_cast<uint16_t>(3000 - 20 * i);
        z.oz.macro_dac[i] = static_cast<uint16_t>(3100 - 20 * i);
    }
    z.init();
    const af_Table_Data* d = z.data.get();
    EXPECT_EQ(d->m_i4OzIdx[0], 0);
    EXPECT_EQ(d->m_i4OzIdx[5], 15);
    EXPECT_EQ(d->m_i4OzIdx[29], 100);
    EXPECT_EQ(d->m_i4OzZDac[0], 2048);                 // index 0 counts as 1
    EXPECT_EQ(d->m_i4OzZDac[5], 2048 + 14 * 990 / 99);  // 2188
    EXPECT_EQ(d->m_i4OzZDac[29], 2048 + 990);
    EXPECT_EQ(ozoomZfGetData(d, 15, OZ_INF), 2900);
    int32_t lo = 0, hi = 0;
    Table_GetZoomRange(d, &lo, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 1000);
}

// A focus position keeps its place between infinity and macro from one zoom position to another,
// and is held to the target's infinity..macro; the frame's limits add the tuned index offsets as
// margins in tenths of the span, within the frame's focus bounds.
TEST(OpticalZoom, ConversionAndLimits) {
    Zoom z;
    z.init();
    af_Table_Data* d = z.data.get();
    const struct Case {
        int32_t from, focus, to, want;
    } cases[] = {
        {2048, 5963, kTeleDac, 2048 + (43 * 21 + 21) / 43},
        {2048, 5942, kTeleDac, 2048},
        {2048, 5985, kTeleDac, 2091},
        {2048, 100, kTeleDac, 2048},
        {2048, 9000, kTeleDac, 2091},
        {kTeleDac, 2069, 2048, 5942 + (43 * 21 + 21) / 43},
    };
    for (const Case& c : cases) EXPECT_EQ(Table_ConvertPosByZoom(d, c.from, c.focus, c.to), c.want) << c.focus;

    af_HandleInput in = {};
    in.zoom_pos = 2048;
    in.lens_min = 0;
    in.lens_max = 5990;
    Table_SetZoomInfo(d, &in);
    int32_t lo = 0, hi = 0;
    Table_GetLimits(d, &lo, &hi);
    EXPECT_EQ(lo, 5942 - 430 * 2 / 100);
    EXPECT_EQ(hi, 5990);  // 5985 + 12, cut to the focus bound
    Table_GetTableBoundary(d, &lo, &hi, 1);
    EXPECT_EQ(lo, 5934);
    EXPECT_EQ(Table_GetSearchRange(d), 5990 - 5934);
    EXPECT_EQ(Table_GetInfPos(d), 5942);
    EXPECT_EQ(Table_GetMacroPos(d), 5985);
    EXPECT_EQ(HyperFocusFactor(d, 3), 5945);

    // The zoom DAC where 5963 at the wide end converts closest to the position at entry 10.
    const int32_t wanted = Table_ConvertPosByZoom(d, 2048, 5963, d->m_i4OzZDac[10]);
    const int32_t dac = ozoomAfDacGetZpDac(d, 2048, 5963, wanted);
    EXPECT_EQ(Table_ConvertPosByZoom(d, 2048, 5963, dac), wanted);
    EXPECT_GE(dac, d->m_i4OzZDac[9]);
    EXPECT_LE(dac, d->m_i4OzZDac[11]);
}

// The frame interface with optical zoom: the start words are the table as the last frame left it
// (the wide end), the frame's run moves it to the frame's zoom and answers the words there, with
// the hyperfocal position moved by the temperature error; outside the run there is none.
TEST(OpticalZoom, FrameWords) {
    Zoom z;
    z.init();
    af_Table_Data* d = z.data.get();
    af_HandleInput in = {};
    in.zoom_pos = 2048;
    in.lens_max = 5990;
    af_Table_FrameWords w = {};
    const af_Table_FrameIn wide = {&in, 3};
    Table_RunFrame(d, &wide, &w);
    EXPECT_EQ(w.inf_pos, 5942);
    EXPECT_EQ(w.macro_pos, 5985);
    EXPECT_EQ(w.hyperfocal_pos, 5945);
    EXPECT_EQ(w.limits[0], 5934);
    EXPECT_EQ(w.limits[1], 5990);
    EXPECT_EQ(w.boundary[0], 5934);
    EXPECT_EQ(w.hb_boundary[1], 5990);
    EXPECT_EQ(w.search_range, 5990 - 5934);

    in.zoom_pos = kTeleDac;
    af_Table_FrameStart start = {};
    const int32_t factor = 100;
    Table_GetFrameStart(d, &factor, &start);
    EXPECT_EQ(start.inf_pos, 5942);
    EXPECT_EQ(start.macro_pos, 5985);
    EXPECT_EQ(start.posture_offset, 0);
    EXPECT_EQ(start.zoom_factor_dac, ozoomZfGetData(d, 100, OZ_ZDAC));
    const af_Table_FrameIn tele = {&in, 0};
    Table_RunFrame(d, &tele, &w);
    EXPECT_EQ(w.inf_pos, ozoomZpGetData(d, kTeleDac, OZ_INF));
    EXPECT_NE(w.inf_pos, start.inf_pos);
    Table_GetFrameStart(d, nullptr, &start);
    EXPECT_EQ(start.zoom_factor_dac, 0);
    EXPECT_EQ(start.inf_pos, w.inf_pos);
    EXPECT_EQ(w.hyperfocal_pos, w.inf_pos);

    af_Table_FrameWords outside = {};
    Table_GetFrameWords(d, &outside);
    EXPECT_EQ(outside.inf_pos, w.inf_pos);
    EXPECT_EQ(outside.limits[1], w.limits[1]);
    EXPECT_EQ(outside.hyperfocal_pos, 0);
}

// An OTP at indexes 0 and 100 moves both ends onto the measured values and keeps the tuned shape
// between them: each value is the measured start plus the measured span times the tuned column's
// share of its own span.
TEST(OpticalZoom, OtpAtBothEndsKeepsTheShape) {
    Zoom z;
    z.init();
    const std::vector<int32_t> tuned_inf = z.column(z.data->m_i4OzInf);
    z.otp({{0, 4100, 6000, 6050}, {100, 9800, 2100, 2150}});
    const af_Table_Data* d = z.data.get();
    EXPECT_EQ(d->m_i4OzFl[0], 4100);
    EXPECT_EQ(d->m_i4OzFl[29], 9800);
    EXPECT_EQ(d->m_i4OzInf[0], 6000);
    EXPECT_EQ(d->m_i4OzInf[29], 2100);
    EXPECT_EQ(d->m_i4OzMac[0], 6050);
    EXPECT_EQ(d->m_i4OzMac[29], 2150);
    for (int32_t p = 1; p < 29; ++p) {
        const double share = static_cast<double>(tuned_inf[p] - 5942) / (2048 - 5942);
        EXPECT_NEAR(d->m_i4OzInf[p], 6000 + (2100 - 6000) * share, 1.0) << p;
    }
    EXPECT_TRUE(logged("[ozoom_loadOTP]zf_idx: "));
    EXPECT_EQ(Table_GetInfPos(d), 6000);
}

// Any bad entry, a value outside half to one and a half times the tuned one, or more than 30
// entries rejects the whole OTP; the tuned columns stay.
TEST(OpticalZoom, OtpRejectedWhole) {
    const struct Case {
        std::vector<std::vector<int16_t>> entries;
        int32_t count;
        const char* line;
    } cases[] = {
        {{{0, 4019, 5942, 5985}, {50, 6700, 2500, 2500}}, -1, "(1):[NG 50 6700 2500 2500], skip loadOTP!!\n"},
        {{{0, 4019, 5942, 5985}, {101, 9700, 2048, 2091}}, -1, "(1):[NG 101 9700 2048 2091], skip loadOTP!!\n"},
        {{{-1, 4019, 5942, 5985}, {100, 9700, 2048, 2091}}, -1, "(0):[NG -1 4019 5942 5985], skip loadOTP!!\n"},
        {{{0, 0, 5942, 5985}, {100, 9700, 2048, 2091}}, -1, "(0):[NG 0 0 5942 5985], skip loadOTP!!\n"},
        {{{0, 4019, 5942, 5985}, {100, 9700, 2048, 4000}}, -1,
         "[ozoom_loadOTP]Macro OTP abnormal (1):4000 out of 1045 ~3136, skip loadOTP!!\n"},
        {{{0, 1000, 5942, 5985}, {100, 9700, 2048, 2091}}, -1,
         "[ozoom_loadOTP]Focual Lens OTP abnormal (0):1000 out of 2009 ~6028, skip loadOTP!!\n"},
        {{{0, 4019, 9000, 9100}, {100, 9700, 2048, 2091}}, -1,
         "[ozoom_loadOTP]Inf OTP abnormal (0):9000 out of 2971 ~8913, skip loadOTP!!\n"},
        {{{0, 4019, 5942, 5985}, {100, 9700, 2048, 2091}}, 31, "[ozoom_loadOTP]qty= 31 too large, Must < 30, skip loadOTP!!\n"},
    };
    for (const Case& c : cases) {
        Zoom z;
        z.init();
        const std::vector<int32_t> inf = z.column(z.data->m_i4OzInf), fl = z.column(z.data->m_i4OzFl);
        z.otp(c.entries, c.count);
        EXPECT_TRUE(logged(c.line)) << c.line;
        EXPECT_EQ(z.column(z.data->m_i4OzInf), inf) << c.line;
        EXPECT_EQ(z.column(z.data->m_i4OzFl), fl) << c.line;
    }
}

// Indexes that do not ascend (50, 10, 60): the pair that descends adds nothing, every curve value
// is defined before it is read, and the columns stay finite and in range.
TEST(OpticalZoom, OtpIndexesOutOfOrder) {
    Zoom z;
    z.init();
    z.otp({{50, 6900, 2450, 2500}, {10, 4539, 4807, 4850}, {60, 7400, 2250, 2290}});
    for (int32_t p = 0; p < kAfTableMax; ++p) {
        EXPECT_GT(z.data->m_i4OzInf[p], 0) << p;
        EXPECT_LT(z.data->m_i4OzInf[p], 20000) << p;
        EXPECT_GT(z.data->m_i4OzFl[p], 0) << p;
        EXPECT_LT(z.data->m_i4OzFl[p], 20000) << p;
    }
    EXPECT_TRUE(logged("[ozoom_loadOTP]zi_new: "));
}

}  // namespace af_ozoom_test
