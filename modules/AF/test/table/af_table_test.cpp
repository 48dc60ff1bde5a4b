// The focus table through its interface: tuned tables and their index fixes, the boundary cases,
// the re-fit of a tuned table to OTP, tables generated from OTP, posture offsets, the published
// table, entries and the hyperfocal position.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "af_table.h"
#include "af_test_host.h"

namespace af_table_test {

using cam3a_test::LoggerCapture;

namespace {

bool logged(const std::string& text) {
    const auto& l = LoggerCapture::lines();
    return std::find(l.begin(), l.end(), text) != l.end();
}

// One device's buffer and tuning, as the core hands them over.
struct Table {
    std::unique_ptr<af_Table_Data> data{new af_Table_Data()};
    af_calitable_View cali = {};
    af_hbtable_View hb = {};
    af_InitInput in = {};

    Table() {
        af_test::install(1);
        in.lens_max = 1023;
        in.lens_min = 0;
        in.camera_id = 3;
    }
    // A tuned table of `n` entries `step` apart from `offset`; entries past the length repeat the
    // last, as the tuning tools write them.
    Table& tuned(int32_t offset, int32_t n, int32_t step, int32_t inf_idx = 2, int32_t mc_idx = 2) {
        cali.offset = offset;
        cali.norm_num = n;
        cali.macro_num = n;
        cali.inf_idx_ofst = inf_idx;
        cali.mc_idx_ofst = mc_idx;
        for (int32_t i = 0; i < kAfTableMax; ++i) cali.pos[i] = step * std::min(i, std::max(n - 1, 0));
        hb.norm_num = n;
        for (int32_t i = 0; i < kAfTableMax; ++i) hb.pos[i] = cali.pos[i];
        return *this;
    }
    // A table generated from OTP: step, reference range and real infinity in the settings entries.
    Table& generated(int32_t offset, int32_t macro_num, int32_t step, int32_t ori_range, int32_t real_inf = 0) {
        cali.offset = offset;
        cali.norm_num = 1;
        cali.macro_num = macro_num;
        cali.inf_idx_ofst = 2;
        cali.mc_idx_ofst = 2;
        cali.pos[21] = step;
        cali.pos[24] = ori_range;
        cali.pos[25] = real_inf;
        hb.offset = offset;
        hb.norm_num = 1;
        hb.macro_num = macro_num;
        hb.inf_idx_ofst = 2;
        hb.mc_idx_ofst = 2;
        hb.pos[21] = step;
        hb.pos[24] = ori_range;
        return *this;
    }
    void init() {
        const af_Table_Tuning t = {&cali, &hb, nullptr};
        Table_Init(data.get(), &in, &t);
    }
    // Initialised and fitted to the OTP pair; returns the first and last position.
    std::pair<int32_t, int32_t> fit(int32_t inf, int32_t mac) {
        init();
        int32_t first = -1, last = -1;
        updateAFtableBoundary(data.get(), &inf, &mac, &first, &last);
        return {first, last};
    }
    std::vector<int32_t> positions() const {
        return std::vector<int32_t>(data->m_i4TablePos, data->m_i4TablePos + data->m_i4TableNormNum);
    }
};

}  // namespace

// The tuned index offsets are corrected inside the table: infinity leaves two entries for macro,
// macro leaves two beyond infinity. The originals stay as the optical-zoom margins.
TEST(FocusTable, TunedIndexOffsetsAreFixed) {
    const struct Case {
        int32_t n, inf_idx, mc_idx, want_inf, want_mc;
        const char* line;
    } cases[] = {
        {4, 3, 0, 2, 0, "[InfIdxOfst][inf fix]2"},
        {4, 2, 0, 2, 0, nullptr},
        {10, -1, 1, 2, 1, "[InfIdxOfst][inf fix]2"},
        {10, 4, 5, 4, 2, "[InfIdxOfst][macro fix]2"},
        {10, 4, 4, 4, 4, nullptr},
    };
    for (const Case& c : cases) {
        Table t;
        t.tuned(100, c.n, 20, c.inf_idx, c.mc_idx).init();
        EXPECT_EQ(t.data->m_i4InfIdxOfst, c.want_inf) << c.n << " " << c.inf_idx;
        EXPECT_EQ(t.data->m_i4McIdxOfst, c.want_mc) << c.n << " " << c.mc_idx;
        EXPECT_EQ(t.data->m_i4OriInfIdxOfst, c.inf_idx);
        EXPECT_EQ(t.data->m_i4AutoTable, 0);
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << c.line;
        }
    }
}

// A length beyond the 30 positions would index past them: it is limited when the tuning is loaded.
TEST(FocusTable, LengthOutsideItsRangeIsLimited) {
    const struct Case {
        int32_t n, want;
        bool line;
    } cases[] = {{31, 30, true}, {1000000, 30, true}, {-5, 1, true}, {0, 1, true}, {30, 30, false}, {1, 1, false}};
    for (const Case& c : cases) {
        Table t;
        t.tuned(100, 12, 10);
        t.cali.norm_num = c.n;
        t.init();
        EXPECT_EQ(t.data->m_i4TableNormNum, c.want) << c.n;
        EXPECT_EQ(logged("[updateAFtableBoundary(3)]tData->m_i4TableNormNum " + std::to_string(c.n) + " abnormal\n"),
                  c.line)
            << c.n;
        // Fitted to OTP the table stays within its positions.
        int32_t inf = 200, mac = 700, first = 0, last = 0;
        updateAFtableBoundary(t.data.get(), &inf, &mac, &first, &last);
        EXPECT_LE(t.data->m_i4TableNormNum, kAfTableMax);
    }
}

// The three boundary cases: infinity alone moves the offset, no OTP keeps the tuned offset, and a
// macro re-fits (infinity 0 with a macro is that case, not "no OTP").
TEST(FocusTable, BoundaryCases) {
    const struct Case {
        int32_t inf, mac;
        const char* line;
        int32_t want_first, want_last, want_inf, want_mac;
    } cases[] = {
        {250, 0, "[updateAFtableBoundary(3)] input Only inf calib 250, 0\n ", 250, 250 + 180, 250, 0},
        {0, 0, "[updateAFtableBoundary(3)] input no OTP 0, 0\n ", 100, 280, 0, 0},
        {-7, -3, "[updateAFtableBoundary(3)] input no OTP 0, 0\n ", 100, 280, 0, 0},
        // Re-fit from infinity 0: entry 2 lands on 0, the entries below clamp at the lens minimum.
        {0, 400, "[updateAFtableBoundary(3)] cal caf table.\n", 0, 400 + 160, 0, 400},
    };
    for (const Case& c : cases) {
        Table t;
        t.tuned(100, 10, 20);
        const auto [first, last] = t.fit(c.inf, c.mac);
        EXPECT_TRUE(logged(c.line)) << c.line;
        EXPECT_EQ(first, c.want_first) << c.line;
        EXPECT_EQ(last, c.want_last) << c.line;
        EXPECT_EQ(t.data->m_i4Inf, c.want_inf);
        EXPECT_EQ(t.data->m_i4Mac, c.want_mac);
        EXPECT_EQ(Table_GetInfPos(t.data.get()), c.want_inf);
        EXPECT_EQ(Table_GetMacroPos(t.data.get()), c.want_mac);
        // Without a common tuning reference the clamped infinity becomes the preset position.
        EXPECT_EQ(Table_GetInitInf(t.data.get()), c.want_inf);
    }
}

// The re-fit moves the infinity entry exactly onto the OTP infinity and the macro entry onto the
// macro; the steps between are scaled by the OTP span over the tuned interval, and the steps beyond
// are scaled only while the scaled table stays within the lens limits, else kept and clamped.
TEST(FocusTable, RefitOfATunedTable) {
    const struct Case {
        const char* name;
        int32_t lens_min, lens_max, inf, mac;
        int32_t want_offset;
        std::vector<int32_t> want;  // absolute positions
    } cases[] = {
        // Interval 100 (entries 2 and 7), span 200: steps of 20 become 40.
        {"scaled", 0, 1023, 300, 500, 220, {220, 260, 300, 340, 380, 420, 460, 500, 540, 580}},
        // Below infinity the scaled estimate (220) is under the lens minimum: tuned steps of 20, and
        // the entry that would fall below 270 repeats its neighbour.
        {"lens minimum", 270, 1023, 300, 500, 280, {280, 280, 300, 340, 380, 420, 460, 500, 540, 580}},
        // Beyond macro the scaled estimate (580) is over the lens maximum 530: tuned steps, clamped.
        {"lens maximum", 0, 530, 300, 500, 220, {220, 260, 300, 340, 380, 420, 460, 500, 520, 520}},
        // A span smaller than the tuned interval shrinks the steps: 20 x 50 / 100 = 10.
        {"shrunk", 0, 1023, 300, 350, 280, {280, 290, 300, 310, 320, 330, 340, 350, 360, 370}},
    };
    for (const Case& c : cases) {
        Table t;
        t.in.lens_min = c.lens_min;
        t.in.lens_max = c.lens_max;
        t.tuned(100, 10, 20);
        t.init();
        af_Table_Record r = {100, 10, 10, 2, 2, {}};
        for (int32_t i = 0; i < kAfTableMax; ++i) r.Pos[i] = t.cali.pos[i];
        LoggerCapture::clear();
        calAFtable(t.data.get(), c.inf, c.mac, &r);
        EXPECT_EQ(r.Offset, c.want_offset) << c.name;
        std::vector<int32_t> got;
        for (int32_t i = 0; i < 10; ++i) got.push_back(r.Offset + r.Pos[i]);
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(got[2], c.inf) << c.name;
        EXPECT_EQ(got[7], c.mac) << c.name;
        EXPECT_EQ(r.NormNum, 10);
        EXPECT_EQ(LoggerCapture::linesWith("[calAFtable(3)]new table").size(), 1u) << c.name;
    }
}

// Tables the re-fit cannot use keep their tuned positions.
TEST(FocusTable, RefitRefusesShortOrFlatTables) {
    const struct Case {
        int32_t n, step;
        const char* line;
    } cases[] = {
        {3, 20, "[calAFtable(3)] NormalNum 3 abnormal!! \n"},
        {10, 0, "[calAFtable(3)] Ori Interval 0 abnormal!! \n"},
        {10, -5, "[calAFtable(3)] Ori Interval -25 abnormal!! \n"},
    };
    for (const Case& c : cases) {
        Table t;
        t.tuned(100, c.n, c.step).init();
        af_Table_Record r = {100, c.n, c.n, 2, 2, {}};
        for (int32_t i = 0; i < kAfTableMax; ++i) r.Pos[i] = t.cali.pos[i];
        const af_Table_Record before = r;
        calAFtable(t.data.get(), 300, 500, &r);
        EXPECT_TRUE(logged(c.line)) << c.line;
        EXPECT_EQ(memcmp(&r, &before, sizeof r), 0) << c.line;
    }
}

// Generated tables: steps of the tuned step scaled by the OTP span over the reference range; a span
// below 90 counts as 90; lengths of 29 and 30 are warned about and kept.
TEST(FocusTable, GeneratedFromOtp) {
    const struct Case {
        const char* name;
        int32_t step, inf, mac;
        int32_t want_offset, want_len, want_step;
        bool warn;
    } cases[] = {
        // Span 50 counts as 90: step 90 x 20 / 400 = 4 from 300 - 2 x 4 until 350 + 2 x 4.
        {"span below 90", 20, 300, 350, 292, 18, 4, false},
        // Span 400, step 17: 25 steps of 17 cover 400 + 4 x 17 from 66.
        {"length 29", 17, 100, 500, 66, 29, 17, true},
        {"length 30", 16, 100, 500, 68, 30, 16, true},
    };
    for (const Case& c : cases) {
        Table t;
        t.generated(100, 16, c.step, 400);
        const auto [first, last] = t.fit(c.inf, c.mac);
        EXPECT_EQ(t.data->m_i4AutoTable, 1) << c.name;
        EXPECT_EQ(t.data->m_i4TableOffset, c.want_offset) << c.name;
        EXPECT_EQ(t.data->m_i4TableNormNum, c.want_len) << c.name;
        EXPECT_EQ(t.data->m_i4TableMacroNum, c.want_len) << c.name;
        EXPECT_EQ(t.data->m_i4TablePos[1], c.want_step) << c.name;
        EXPECT_EQ(first, c.want_offset) << c.name;
        EXPECT_EQ(last, c.want_offset + (c.want_len - 1) * c.want_step) << c.name;
        // Entries past the length repeat the last.
        EXPECT_EQ(t.data->m_i4TablePos[29], t.data->m_i4TablePos[c.want_len - 1]) << c.name;
        EXPECT_EQ(logged("[calAFtable2(3)] Table Length abnormal warning >28 (" + std::to_string(c.want_len) + ")\n"),
                  c.warn)
            << c.name;
        // The hybrid table is generated the same way.
        EXPECT_EQ(t.data->m_i4HBTableOffset, c.want_offset) << c.name;
        EXPECT_EQ(t.data->m_i4HBTableNormNum, c.want_len) << c.name;
    }
}

// Bad generation settings fall back to defaults, and a table too short for its macro count is
// replaced by steps of a fifteenth of the lens range, which must reach the lens maximum even when
// the range is below 15.
TEST(FocusTable, GeneratedFallbacks) {
    {
        // No OTP: infinity = offset + step x 2, macro = infinity + range; the real infinity moves
        // with the table.
        Table t;
        t.generated(100, 16, 20, 400, 150);
        t.fit(0, 0);
        EXPECT_EQ(t.data->m_i4TableOffset, 100);
        EXPECT_EQ(t.data->m_i4TablePos[1], 20);
        EXPECT_EQ(t.data->m_i4RealInf, 150);
        EXPECT_TRUE(logged("[calAFtable2(3)] OTP inf = 0, set to Lens Param offset (140).\n"));
        EXPECT_TRUE(logged("[calAFtable2(3)] OTP macro = 0, set to (540).\n"));
    }
    {
        // Offset, range, macro count and step all invalid.
        Table t;
        t.generated(900, 3, 0, 0);
        t.fit(0, 0);
        EXPECT_TRUE(logged("[calAFtable2(3)] Offset 900 must < 818, set default 102\n"));
        EXPECT_TRUE(logged("[calAFtable2(3)] Ori_OTP_range pos[24] invalid(0), set default 920.\n"));
        EXPECT_TRUE(logged("[calAFtable2(3)] macro_num invalid <7 or >29, set to default(16).\n"));
        EXPECT_TRUE(logged("set size(83), TabNum = 11\n"));
    }
    {
        // Lens range 10: the default step of 10 / 15 = 0 would never reach the maximum.
        Table t;
        t.in.lens_min = 500;
        t.in.lens_max = 510;
        t.generated(100, 29, 20, 400);
        LoggerCapture::clear();
        t.fit(300, 700);
        EXPECT_EQ(LoggerCapture::linesWith("[calAFtable2(3)] Table build fail").size(), 1u);
        EXPECT_EQ(t.data->m_i4TableOffset, 500);
        EXPECT_EQ(t.data->m_i4TableNormNum, 11);
        EXPECT_EQ(t.data->m_i4TablePos[10], 10);
    }
}

// With the setting 0 there is no offset; the setting 20,005 allows 20 DAC facing up and 5 facing
// down, and offsets up to a sixth of the largest (3 and 0) are noise. A negative setting turns the
// direction. Gravity readings beyond 50 x g are refused.
TEST(FocusTable, PostureOffset) {
    const struct Case {
        int32_t setting, x, y, z, g, want;
    } cases[] = {
        {0, 0, 0, -1000, 1000, 0},
        {0, 0, 0, 1000, 1000, 0},
        {20005, 0, 0, -1000, 1000, 20},       // facing up
        {20005, 0, 0, 1000, 1000, -5},        // facing down
        {20005, 995, 0, -100, 1000, 0},       // level 2, cut 3
        {20005, 0, 600, -800, 1000, 16},
        {-20005, 0, 0, 1000, 1000, 20},
        {-20005, 0, 0, -1000, 1000, -5},
        {20005, 0, 0, -1000, 0, 0},           // no scale
        {20005, 0, 0, -60000, 1000, 0},       // beyond 50 g
        // Large settings and readings: the signs are compared, no product can overflow.
        {-2000000005, 0, 0, INT32_MAX, INT32_MAX, 2000000},
        {INT32_MIN, 0, 0, INT32_MAX, 100000000, 2147483},
    };
    for (const Case& c : cases) {
        Table t;
        t.tuned(100, 10, 20).init();
        Table_SetCommonWords(t.data.get(), 0, c.setting);
        EXPECT_EQ(getPostCompOffset(t.data.get(), c.x, c.y, c.z, c.g), c.want)
            << c.setting << " " << c.x << "/" << c.y << "/" << c.z << "/" << c.g;
    }
}

// The frame's posture offset moves the limits, the published table, the entries and the hyperfocal
// position; with the setting 0 nothing moves.
TEST(FocusTable, FrameWithPosture) {
    for (const int32_t setting : {0, 20005}) {
        Table t;
        t.tuned(100, 12, 10);
        t.cali.fail_pos = 7;
        t.init();
        Table_SetCommonWords(t.data.get(), 0, setting);
        int32_t inf = 0, mac = 0, first = 0, last = 0;
        updateAFtableBoundary(t.data.get(), &inf, &mac, &first, &last);
        af_HandleInput in = {};
        in.gravity[2] = -1000;
        in.gravity[3] = 1000;
        in.zoom_pos = 2048;
        in.lens_max = 1023;
        Table_SetZoomInfo(t.data.get(), &in);
        const int32_t p = setting ? 20 : 0;
        EXPECT_EQ(t.data->m_i4PostComp, p);
        int32_t lo = 0, hi = 0;
        Table_GetLimits(t.data.get(), &lo, &hi);
        EXPECT_EQ(lo, 100 + p);
        EXPECT_EQ(hi, 210 + p);
        AFShowItem_AFTable(t.data.get(), 4, 1, 1);
        af_Table_Show show = {};
        Table_GetShowTable(t.data.get(), &show);
        EXPECT_EQ(show.count, 12);
        EXPECT_EQ(show.pos[0], 104 + p);
        EXPECT_EQ(show.pos[11], 214 + p);
        Table_GetTableBoundary(t.data.get(), &lo, &hi, 0);
        EXPECT_EQ(lo, 104 + p);
        EXPECT_EQ(hi, 214 + p);
        // Entry 29 of a 12-entry table is the repeated last entry; the index is checked against 30.
        EXPECT_EQ(AFTblEntry(t.data.get(), 29, 4), 100 + 110 + 4 + p + 7);
        EXPECT_EQ(HyperFocusFactor(t.data.get(), 4), 100 + 10 + 4 + p + 7);
        af_Table_Posture posture = {};
        Table_GetPosture(t.data.get(), &posture);
        EXPECT_EQ(posture.post_comp, p);
        EXPECT_EQ(posture.scale, setting ? 20 : 0);
    }
}

// Entries outside 0..29, a negative one included, answer 0 with the abnormal line.
TEST(FocusTable, EntryIndexOutsideTheTable) {
    Table t;
    t.tuned(100, 12, 10).fit(0, 0);
    const struct Case {
        int32_t index, want;
    } cases[] = {{0, 100}, {11, 210}, {29, 210}, {30, 0}, {-1, 0}, {INT32_MIN, 0}};
    for (const Case& c : cases) {
        LoggerCapture::clear();
        EXPECT_EQ(AFTblEntry(t.data.get(), c.index, 0), c.want) << c.index;
        EXPECT_EQ(LoggerCapture::linesWith("AFTblEntry Param abnormal!!").size(), c.want == 0 ? 1u : 0u) << c.index;
    }
}

// The temperature error never takes the published table below 0; it applies only when switched on.
TEST(FocusTable, PublishedTableTemperature) {
    const struct Case {
        int32_t error, on, want_first;
    } cases[] = {{30, 1, 130}, {30, 0, 100}, {-150, 1, 0}, {-100, 1, 0}, {-99, 1, 1}};
    for (const Case& c : cases) {
        Table t;
        t.tuned(100, 10, 20).fit(0, 0);
        AFShowItem_AFTable(t.data.get(), c.error, c.on, 0);
        af_Table_Show show = {};
        Table_GetShowTable(t.data.get(), &show);
        EXPECT_EQ(show.pos[0], c.want_first) << c.error << " " << c.on;
        EXPECT_EQ(show.pos[9], c.want_first + 180) << c.error << " " << c.on;
    }
}

// Posture OTP replaces the setting's limits: facing down the infinity difference, up the macro's.
TEST(FocusTable, PostureOtp) {
    Table t;
    t.tuned(100, 10, 20).init();
    Table_SetCommonWords(t.data.get(), 0, 1);
    const int32_t otp[6] = {200, 600, 230, 640, 190, 560};
    setOTPInfo(t.data.get(), otp, 2);
    EXPECT_EQ(t.data->m_i4PostureOtp, 0);
    setOTPInfo(t.data.get(), otp, 1);
    EXPECT_EQ(t.data->m_i4PostureOtp, 1);
    EXPECT_EQ(getPostCompOffset(t.data.get(), 0, 0, 1000, 1000), -30);
    EXPECT_EQ(getPostCompOffset(t.data.get(), 0, 0, -1000, 1000), 40);
    EXPECT_EQ(getPostCompAngle(t.data.get(), 0, 600, -800, 1000), -72);
}

}  // namespace af_table_test
