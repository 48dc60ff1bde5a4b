// The hybrid tuning as InitHB decodes it: defaults, packed fields, clamps and the values written
// back into the records; the low-light bins and the module switched off without an HB record.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

#include "af_hybrid.h"
#include "af_test_host.h"

namespace {

// Feeds hand-made tuning records to the hybrid module and checks what it decodes, then drives the
// source-mode choice on its own. The fixture owns the three records, the table and the module's
// data, and its setup points into the fixture itself, so a test edits records or setup first,
// calls init(), and then reads both the returned parameters and its own records. It has to stay in
// place while the module uses those pointers. The source-mode tests skip the fixture and call
// Hybrid_SetParam before Hybrid_SetDafIOMode, because the enables limit which mode bits survive.
struct Hybrid {
    std::unique_ptr<af_Hybrid_Data> data{new af_Hybrid_Data()};
    af_pd_View pd = {};
    af_ld_View ld = {};
    af_hb_View hb = {};
    int32_t table[30] = {};
    af_Hybrid_Setup setup = {};

    Hybrid() {
        af_test::install(1);
        pd.pd_enable = 1;
        pd.caf_weak = 30;
        pd.caf_strong = 80;
        ld.ld_enable = 1;
        // Each entry is ten times its index, so a read through the module's pointer can be
        // recognised: entry 29 must be 290.
        for (int32_t i = 0; i < 30; ++i) table[i] = 10 * i;
        setup.tuning = {&hb, &pd, &ld};
        setup.limit_a = 9999;
        setup.limit_b = 120;
        setup.table_span = 1000;
        setup.hb_table_offset = 100;
        setup.hb_table_count = 12;
        setup.hb_table_pos = table;
        setup.md3x3 = -1;
        setup.iso_first = 100;
        setup.iso_last = 6400;
    }
    // Edits to the records or setup must come before this call. The result refers to the
    // parameters inside data, so a second init() overwrites what an earlier reference shows; copy
    // it to compare two runs.
    const af_HybridParam& init() {
        Hybrid_Setup(data.get(), &setup);
        InitHB(data.get());
        return data->param;
    }
};

TEST(HybridTuning, PackedPdFieldsAndDefaults) {
    // Both fields pack a second number above the low three digits. 12030 gives a weak threshold of
    // 30, and 3007 gives a first count of 7 and a last count of 3. With no upper part, as in 7,
    // the last count repeats the first; a zero field gives 5 for both.
    struct Case {
        int32_t caf_weak, conv_num;
        int32_t weak, first, last;
    } cases[] = {{12030, 0, 30, 5, 5}, {30, 7, 30, 7, 7}, {30, 3007, 30, 7, 3}};
    for (const Case& c : cases) {
        Hybrid h;
        h.pd.caf_weak = c.caf_weak;
        h.pd.tracking_conv_num = c.conv_num;
        const af_HybridParam& p = h.init();
        EXPECT_EQ(p.pd_set.caf_weak, c.weak);
        EXPECT_EQ(p.pd_set.weak_in_use, c.weak);
        EXPECT_EQ(p.pd_set.tracking_conv_count_first, c.first);
        EXPECT_EQ(p.pd_set.tracking_conv_count_last, c.last);
        // The zero fields take the CAF pair and the built-in values, and the Source2 pair is written back.
        EXPECT_EQ(p.pd_set.taf_weak, c.weak);
        EXPECT_EQ(p.pd_set.fd_strong, 80);
        EXPECT_EQ(p.pd_set.track_speed, 25);
        EXPECT_EQ(p.pd_set.tracking_conf, 80);
        EXPECT_EQ(p.pd_set.conf_w, 40);
        EXPECT_EQ(p.pd_set.trigger_count, 3);
        EXPECT_EQ(h.pd.source2_caf_weak, c.weak);
        EXPECT_EQ(h.pd.source2_caf_strong, 80);
        EXPECT_EQ(h.pd.source2_fd_weak, c.weak);
    }
}

TEST(HybridTuning, MergeSelectDefaultGivesInitialDafIOMode) {
    // Indexed by merge_select. Entry 0 equals entry 2 because a zero selection is replaced by 2 in
    // the record before the mode is chosen.
    const int32_t expect[] = {2, 1, 2, 2, 5, 2};
    for (int32_t m = 0; m <= 5; ++m) {
        Hybrid h;
        h.pd.merge_select = m;
        h.init();
        EXPECT_EQ(h.pd.merge_select, m == 0 ? 2 : m);
        EXPECT_EQ(h.data->dafio_mode, expect[m]) << m;
    }
    Hybrid h;
    h.pd.merge_select = 7;  // out of range: the mode is left as it was
    // A non-zero start value, so that the 0 expected below shows that init() cleared it.
    h.data->dafio_mode = 9;
    h.init();
    EXPECT_EQ(h.data->dafio_mode, 0);  // the reception reset cleared it; 7 sets nothing
}

TEST(HybridTuning, HbClampsAndDigits) {
    // The classify number is held within 2..5: 1 rises to 2, 4 stays and 9 falls to 5. Corner type
    // 104 keeps its low part 4 in sensor mode 0 but becomes 0 in sensor mode 3, while a plain 7
    // passes unchanged.
    struct Case {
        int32_t classify, classify_out;
        int32_t corner, mode0, corner_out;
    } cases[] = {{1, 2, 104, 0, 4}, {4, 4, 104, 3, 0}, {9, 5, 7, 0, 7}};
    for (const Case& c : cases) {
        Hybrid h;
        h.hb.pd_classify_num = c.classify;
        h.hb.corner_roi_type = c.corner;
        // The hundreds digit comes first: 321 becomes 3, 2, 1. A short number is filled with zeros
        // from the left, so the 7 below lands in the last place and the first is 0.
        h.hb.multi_source[0] = 321;
        h.hb.multi_source[2] = 7;
        h.hb.source2_select_mode = 20104321;  // d0..d3 1,2,3,4; d4..d7 0,1,0,2
        h.setup.sensor_mode[0] = c.mode0;
        const af_HybridParam& p = h.init();
        EXPECT_EQ(h.hb.pd_classify_num, c.classify_out);
        EXPECT_EQ(h.hb.corner_roi_type, c.corner_out);
        EXPECT_EQ(p.multi_prio[0][0], 3);
        EXPECT_EQ(p.multi_prio[0][1], 2);
        EXPECT_EQ(p.multi_prio[0][2], 1);
        EXPECT_EQ(p.multi_prio[2][2], 7);
        EXPECT_EQ(p.multi_prio[2][0], 0);
        // The mode digits are taken as they are, but the level digits 0, 1, 0, 2 are not: 0
        // becomes 1, 1 becomes 0 and 2 stays 2.
        const int32_t modes[4] = {1, 2, 3, 4}, levels[4] = {1, 0, 1, 2};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(p.source_modes[i], modes[i]);
            EXPECT_EQ(p.levels[2 + i], levels[i]);
        }
        // The same in all three cases, so it depends neither on the corner type nor on the sensor
        // mode varied here.
        EXPECT_EQ(p.corner_full_offset, -5);
    }
}

TEST(HybridTuning, WTableSelectors) {
    Hybrid h;
    h.pd.wtable_sel[4] = 7;  // row 0 from built-in row 5
    h.pd.wtable_sel[0] = 2;  // row 4 from built-in row 2
    const af_HybridParam& p = h.init();
    // The selectors set above run opposite to the rows: index 4 feeds row 0 and index 0 feeds row
    // 4. Row 1 has no selector set and shows the default. The weights of each expected row add up
    // to 100.
    const int32_t row0[5] = {25, 25, 20, 20, 10}, row1[5] = {40, 30, 20, 10, 0}, row4[5] = {70, 20, 10, 0, 0};
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(p.wtable[0][k], row0[k]);
        EXPECT_EQ(p.wtable[1][k], row1[k]);  // selector 0 at 196: its positional 4
        EXPECT_EQ(p.wtable[4][k], row4[k]);
    }
}

TEST(HybridTuning, WindowsGridsAndWriteBack) {
    // The sub-window counts are used as the grid when nothing else is set, clamped to 0..100: 300
    // becomes 100 and -5 becomes 0. An NxN ROI, the 3, 4, 4 sensor modes or scalable PD replace
    // them, so 3 x 2 windows with NxN 9 give a 5 x 5 grid. The last two also change the tracking
    // window from 37 x 38 to 50 x 50 or 25 x 25.
    struct Case {
        int32_t cols, rows, nxn, scalable, mode[3];
        int32_t track_w, track_h, grid_c, grid_r, fv_c, fv_r;
    } cases[] = {
        {1, 1, 0, 0, {0, 0, 0}, 37, 38, 1, 1, 1, 1},
        {3, 2, 9, 0, {0, 0, 0}, 37, 38, 5, 5, 5, 5},
        {1, 1, 3, 0, {0, 0, 0}, 37, 38, 3, 3, 3, 3},
        {2, 2, 0, 0, {3, 4, 4}, 50, 50, 4, 4, 4, 4},
        {4, 3, 0, 3, {0, 0, 0}, 25, 25, 2, 2, 2, 2},
        {300, -5, 0, 0, {0, 0, 0}, 37, 38, 100, 0, 100, 0},
    };
    for (const Case& c : cases) {
        Hybrid h;
        h.hb.sub_win_cols = c.cols;
        h.hb.sub_win_rows = c.rows;
        h.setup.nxn_roi = c.nxn;
        h.setup.scalable_pd = c.scalable;
        for (int32_t i = 0; i < 3; ++i) h.setup.sensor_mode[i] = c.mode[i];
        const af_HybridParam& p = h.init();
        // The fixture leaves these percentages at zero, so the values read here were put into the
        // record by InitHB.
        EXPECT_EQ(h.hb.caf_win_pct[0], c.track_w);
        EXPECT_EQ(h.hb.caf_win_pct[1], c.track_h);
        EXPECT_EQ(p.centre_grid[0], c.grid_c);
        EXPECT_EQ(p.centre_grid[1], c.grid_r);
        EXPECT_EQ(h.data->fv_grid[0], c.fv_c);
        EXPECT_EQ(h.data->fv_grid[1], c.fv_r);
    }
}

TEST(HybridTuning, SecondInitOnWrittenBackRecordsIsIdentical) {
    Hybrid h;
    h.pd.caf_weak = 12030;
    h.pd.track_speed = 60045;
    h.hb.low_light_size_pct = 10;
    h.hb.multi_source[1] = 213;
    h.ld.inf_guard = 2000000;
    // Copied by value on purpose: a reference would name the same object as second, and the
    // comparison below could not fail.
    af_HybridParam first = h.init();
    // Taken after the first init, when the packed and out-of-range inputs have already been
    // rewritten. The second run must leave these records unchanged, byte for byte.
    const af_pd_View pd = h.pd;
    const af_hb_View hb = h.hb;
    const af_HybridParam& second = h.init();
    EXPECT_EQ(memcmp(&first, &second, sizeof first), 0);
    EXPECT_EQ(memcmp(&pd, &h.pd, sizeof pd), 0);
    EXPECT_EQ(memcmp(&hb, &h.hb, sizeof hb), 0);
    EXPECT_EQ(h.ld.inf_guard, 1000000);
    EXPECT_EQ(second.log2_iso_first, 6);  // 100 halves to 1 in 6 steps
    // 6400 halves to 1 in 12 steps with the remainders dropped: 3200, 1600, 800, 400, 200, 100,
    // 50, 25, 12, 6, 3, 1.
    EXPECT_EQ(second.log2_iso_last, 12);
}

TEST(HybridTuning, LowLightBins) {
    // The bin size is the given percentage of the table span, rounded down: 10 % of 1000 is 100,
    // which fits ten times. A size of 30 reports -1 rather than a count, and 5 % of 10 rounds to
    // 0, which gives a count of 0 instead of a division by zero.
    struct Case {
        int32_t pct, range, size, count;
    } cases[] = {{3, 1000, 30, -1}, {10, 1000, 100, 10}, {5, 10, 0, 0}, {0, 1000, 0, 0}};
    for (const Case& c : cases) {
        Hybrid h;
        h.hb.low_light_size_pct = c.pct;
        h.setup.table_span = c.range;
        const af_HybridParam& p = h.init();
        EXPECT_EQ(p.low_light_bin_size, c.size) << c.pct;
        EXPECT_EQ(p.low_light_bin_count, c.count) << c.pct;
    }
}

TEST(HybridTuning, NoHbRecordSwitchesTheModuleOffAndLogs) {
    Hybrid h;
    h.setup.tuning.hb = nullptr;
    // Cleared after the fixture is built, so the counts below cover the init() call alone.
    cam3a_test::LoggerCapture::clear();
    h.init();
    EXPECT_EQ(Hybrid_IsEnabled(h.data.get()), 0);
    EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("[InitHB] pd 1 ld 1").size(), 1u);
    EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("No Configuration Source.").size(), 1u);
    // The counterpart with an HB record present: PD stays enabled, and the table's offset and
    // pointer arrive in the parameters.
    Hybrid on;
    on.init();
    EXPECT_EQ(on.data->pd_enabled, 1);
    EXPECT_EQ(on.data->param.hb_table_offset, 100);
    EXPECT_EQ(on.data->param.hb_table_pos[29], 290);
}

}  // namespace

namespace {

TEST(HybridSourceMode, ManualStackAndEnables) {
    // In the mode word, 2 is PD, 4 is LD and 8 is the stack bit. Request 14 loses the 8, then the
    // 4 when LD is disabled, and leaves 2. A positive manual value replaces the request; 0 and
    // negative values leave it alone, which is why forcing mode 0 needs a value of its own.
    struct Case {
        int32_t pd, ld, requested, manual;
        int32_t mode, pd_active, ld_active;
    } cases[] = {
        {1, 1, 6, 9999, 0, 0, 0},  // 9999 stands for 0: both off
        {1, 1, 4, 2, 2, 1, 0},     // manual 2 forces PD
        {0, 1, 10, 0, 0, 0, 0},    // PD and stack bit with PD disabled
        {1, 0, 14, 0, 2, 1, 0},    // stack bit dropped, LD disabled
        {1, 1, 6, -3, 6, 1, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<af_Hybrid_Data> d(new af_Hybrid_Data());
        Hybrid_SetParam(d.get(), c.pd, c.ld);
        Hybrid_SetDafIOMode(d.get(), c.requested, c.manual, 5);
        EXPECT_EQ(d->mode_word, c.mode) << c.requested << " " << c.manual;
        EXPECT_EQ(d->pd_active, c.pd_active);
        EXPECT_EQ(d->ld_active, c.ld_active);
    }
}

TEST(HybridSourceMode, LogsOnlyEarlyExceptTheManualLine) {
    af_test::install(1);
    std::unique_ptr<af_Hybrid_Data> d(new af_Hybrid_Data());
    Hybrid_SetParam(d.get(), 1, 1);
    // The two sides of the limit: frame 19 still logs the mode lines, frame 20 no longer does.
    for (int32_t frame : {19, 20}) {
        cam3a_test::LoggerCapture::clear();
        Hybrid_SetDafIOMode(d.get(), 14, 0, frame);
        EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("set stack mode to normal PD mode 6").size(), frame <= 19 ? 1u : 0u);
        EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("[HB][DafIO] mode 6(in:14), (PD,LD) cus(1,1) ").size(),
                  frame <= 19 ? 1u : 0u);
        cam3a_test::LoggerCapture::clear();
        Hybrid_SetDafIOMode(d.get(), 2, 4, frame);
        EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("[HB][DafIO] manual set to mode 4").size(), 1u);
    }
    EXPECT_EQ(Hybrid_IsEnabled(nullptr), 0);
    Hybrid_SetParam(d.get(), 0, 0);
    EXPECT_EQ(Hybrid_IsEnabled(d.get()), 0);
    // An enable of 3 must still be reported as exactly 1, and LD alone is enough to count as
    // enabled.
    Hybrid_SetParam(d.get(), 0, 3);
    EXPECT_EQ(Hybrid_IsEnabled(d.get()), 1);
}

}  // namespace
