// The tables the estimation prepares from the tuning: zoom, preset, ROI and combined weights of
// the PB grid, and the extra colours' boxes.
#include <string>
#include <vector>

#include "awb_core_test_fixture.h"
#include "core/awb_core_services.h"

namespace awb_core_test {
namespace {

class CoreSetup : public CoreFixture {
protected:
    int16_t weight(int32_t row, int32_t col, int32_t field) const {
        return core->sub.core.weights.cell[row][col][field];
    }
    // Every used cell of one weight, row by row.
    std::vector<int16_t> weights(int32_t field) const {
        std::vector<int16_t> out;
        for (int32_t i = 0; i < kWinY; ++i) {
            for (int32_t j = 0; j < kWinX; ++j) out.push_back(weight(i, j, field));
        }
        return out;
    }
    void zoom(int32_t width, int32_t offset, int8_t level) {
        awb_info_View info = awb_view_of<awb_info_View>(core->sub.tuning.nvram.info);
        info.zoom_word = (info.zoom_word & ~0xFF) | static_cast<uint8_t>(level);
        awb_view_store(&core->sub.tuning.nvram.info, info);
        core->assist_info.sa.zoom_width = width;
        core->assist_info.sa.zoom_ofs_x = offset;
        pb_weight_prepare(core);
    }
    awb_weightcontrol_Param control = {};
};

// No zoom, or no zoom weighting level, leaves every cell its full weight. At twice the zoom and
// level 2 the visible radius is 500 and the strength 1500: a cell at distance 750 keeps
// 128 - 1500 x 128 x 250 / (500 x 1000) = 32, which is also its combined weight.
TEST_F(CoreSetup, ZoomWeights) {
    struct Case {
        const char* name;
        int32_t width, offset;
        int8_t level;
        int16_t at_750;
        int16_t centre;
        int32_t ratio;
    } cases[] = {
        {"ratio 1000", 1000, 0, 2, 128, 128, 1000},
        {"level 0", 1000, 500, 0, 128, 128, 2000},
        {"ratio 2000, level 2", 1000, 500, 2, 32, 128, 2000},
        {"offset at the int32 end: beyond the table", 1, INT32_MAX, 2, 128, 128, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->sub.core.weights.cell[0][0][AWB_CELL_DISTANCE] = 750;
        core->sub.core.weights.cell[4][5][AWB_CELL_DISTANCE] = 0;
        core->sub.core.weights.zoom_ratio = 0;  // a new ratio
        zoom(c.width, c.offset, c.level);
        EXPECT_EQ(weight(0, 0, AWB_CELL_ZOOM), c.at_750);
        EXPECT_EQ(weight(4, 5, AWB_CELL_ZOOM), c.centre);
        EXPECT_EQ(weight(0, 0, AWB_CELL_COMBINED), c.at_750);
        EXPECT_EQ(core->sub.core.weights.zoom_ratio, c.ratio);
    }
}

// The same ratio on the next frame changes nothing and says so.
TEST_F(CoreSetup, UnchangedWeightsAreNotCombinedAgain) {
    zoom(1000, 0, 2);
    HostLog::lines().clear();
    zoom(1000, 0, 2);
    EXPECT_EQ(HostLog::with("Weight table"), std::vector<std::string>{"Weight table not change!! \n"});
}

// Without the weight-control record the preset and ROI tables keep their values.
TEST_F(CoreSetup, MissingWeightControlRecord) {
    core->sub.tuning.db_weightcontrol = nullptr;
    EXPECT_EQ(get_preset_weight_tbl(core), AWB_E_NOT_SUPPORTED);
    EXPECT_EQ(get_roi_weight_tbl(core), AWB_E_NOT_SUPPORTED);
    EXPECT_EQ(weights(AWB_CELL_PRESET), std::vector<int16_t>(kWinX * kWinY, 128));
    EXPECT_EQ(weights(AWB_CELL_ROI), std::vector<int16_t>(kWinX * kWinY, 128));
}

// A preset table of another grid size is not read: every cell gets full weight, and the table
// still counts as changed.
TEST_F(CoreSetup, PresetOfTheWrongSize) {
    awb_view_edit<awb_weightcontrol_View>(&control, [](awb_weightcontrol_View& v) {
        v.preset_enable = 1;
        v.preset_width = 5;
        v.preset_height = 5;
        std::memset(v.preset, 7, 25);
    });
    core->sub.tuning.db_weightcontrol = &control;
    ASSERT_EQ(get_preset_weight_tbl(core), AWB_OK);
    EXPECT_EQ(weights(AWB_CELL_PRESET), std::vector<int16_t>(kWinX * kWinY, 128));
    EXPECT_EQ(core->sub.core.weights.preset_changed, 1);
    EXPECT_EQ(core->sub.core.weights.preset_sum, 128 * kWinX * kWinY);
    EXPECT_EQ(HostLog::with("[0][get_preset_weight_tbl] PresetTble"),
              std::vector<std::string>{"[0][get_preset_weight_tbl] PresetTble WH(5, 5) Stat(12, 9)\n"});
}

// An inclusive ROI raises its cells from 0 to its weight (at most 128); an exclusive ROI lowers
// its cells from 128 to 128 minus its weight. An ROI outside the grid is logged and ignored.
TEST_F(CoreSetup, RoiWeights) {
    struct Case {
        const char* name;
        bool inclusive;
        int32_t weight;
        int16_t inside, outside;
    } cases[] = {
        {"inclusive", true, 200, 128, 0},
        {"exclusive", false, 100, 28, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        awb_view_edit<awb_weightcontrol_View>(&control, [&c](awb_weightcontrol_View& v) {
            v = awb_weightcontrol_View{};
            v.roi_enable = 1;
            v.roi_width = kWinX;
            v.roi_height = kWinY;
            awb_weight_roi* rois = c.inclusive ? v.inclusive : v.exclusive;
            rois[0] = {c.weight, 2, 4, 1, 3};  // columns 2..4, rows 1..3
            rois[1] = {50, 0, kWinX, 0, 0};    // last column beyond the grid
        });
        core->sub.tuning.db_weightcontrol = &control;
        HostLog::lines().clear();
        ASSERT_EQ(get_roi_weight_tbl(core), AWB_OK);
        EXPECT_EQ(weight(1, 2, AWB_CELL_ROI), c.inside);
        EXPECT_EQ(weight(3, 4, AWB_CELL_ROI), c.inside);
        EXPECT_EQ(weight(0, 0, AWB_CELL_ROI), c.outside);
        EXPECT_EQ(weight(4, 5, AWB_CELL_ROI), c.outside);
        EXPECT_EQ(core->sub.core.weights.roi_changed, 1);
        const std::string ignored = c.inclusive ? "[0][get_roi_weight_tbl] Inclusive(1) X(0, 12) Y(0, 0)\n"
                                                : "[0][get_roi_weight_tbl] Error - Exclusive(1) X(0, 12) Y(0, 0)\n";
        EXPECT_EQ(HostLog::with("[0][get_roi_weight_tbl] "), std::vector<std::string>{ignored});
    }
}

// Ten ROIs of each kind at the largest tuned weight: their sum is no overflow, each ROI counts with
// the most a cell takes (128), and negative weights of any size leave the table alone.
TEST_F(CoreSetup, RoiWeightsAtTheInt32Ends) {
    struct Case {
        const char* name;
        int32_t weight;
        int16_t inside, outside;
        int32_t changed;
    } cases[] = {
        {"ten at INT32_MAX", INT32_MAX, 128, 0, 1},
        {"ten at INT32_MIN", INT32_MIN, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        awb_view_edit<awb_weightcontrol_View>(&control, [&c](awb_weightcontrol_View& v) {
            v = awb_weightcontrol_View{};
            v.roi_enable = 1;
            v.roi_width = kWinX;
            v.roi_height = kWinY;
            for (awb_weight_roi& roi : v.inclusive) roi = {c.weight, 2, 4, 1, 3};  // columns 2..4, rows 1..3
        });
        core->sub.tuning.db_weightcontrol = &control;
        core->sub.core.weights.roi_changed = 0;
        ASSERT_EQ(get_roi_weight_tbl(core), AWB_OK);
        EXPECT_EQ(core->sub.core.weights.roi_changed, c.changed);
        if (c.changed == 0) continue;
        EXPECT_EQ(weight(1, 2, AWB_CELL_ROI), c.inside);
        EXPECT_EQ(weight(0, 0, AWB_CELL_ROI), c.outside);
    }
}

// A box word selects box n - 1 of the record's 48; a word beyond them would read past the list:
// that box is off, reported once however often the tuning is prepared.
TEST_F(CoreSetup, ExtraColourBoxWords) {
    auto record = std::make_unique<awb_extracolorv30_Param>();
    auto v30 = std::make_unique<awb_extracolorv30_View>();
    v30->box[1] = {100, 50, 40, -40, 10, 200, 3, 0};  // what box word 2 picks
    v30->colour[0].mode = 1;
    v30->colour[0].count_box = 2;
    v30->colour[1].mode = 1;
    v30->colour[1].count_box = 49;  // beyond the list
    awb_view_store(record.get(), *v30);
    core->sub.tuning.db_extracolorv30 = record.get();
    ASSERT_EQ(awb_setup_extra_colors(&core->sub), 0);
    ASSERT_EQ(awb_setup_extra_colors(&core->sub), 0);
    const awb_extra_color_table& t = core->sub.core.extra;
    const awb_ec_box& on = t.entry[0].count_box;
    EXPECT_EQ(on.enable, 1);
    EXPECT_EQ((std::vector<int32_t>{on.x_upper, on.x_lower, on.y_upper, on.y_lower, on.lum_lower, on.lum_upper,
                                    on.fade_width, on.centre.x, on.centre.y}),
              (std::vector<int32_t>{100, 50, 40, -40, 10, 200, 3, 75, 0}));
    EXPECT_EQ(t.entry[1].count_box.enable, 0);
    EXPECT_EQ(t.entry[1].mode, 1);
    EXPECT_EQ(LoggerCapture::linesWith("[0][awb_setup_extra_colors] Err: extra-colour box word"),
              std::vector<std::string>{"[0][awb_setup_extra_colors] Err: extra-colour box word 49 outside 1..48, box off\n"});
    // Both colours are active, in entry order, ahead of the exclude colours.
    ASSERT_GE(t.active_count, 2);
    EXPECT_EQ(t.active[0], 0);
    EXPECT_EQ(t.active[1], 1);
}


// The NVRAM extra colours' limit, weight and box words and the sky's count thresholds are taken
// in 32 bits: words at the ends of their range wrap as every rule's products do instead of
// overflowing (fuzz/regressions/awb_exports/extra_colour_words_wrap.bin and
// sky_count_thresholds_wrap.bin reached this through the init call).
TEST_F(CoreSetup, ExtraColourNvramWordsWrap) {
    awb_nvram_extra_colours extra = awb_nvram_extra_colours_of(core->sub.tuning.nvram);
    awb_nvram_extra_colour& c = extra.colour[0];
    c.mode = 1;
    c.weight_factor[0] = 0x10000;
    c.weight_factor[1] = INT32_MAX;
    c.light_weight[0] = 0x10001;
    c.total_limit[0] = INT32_MAX;
    c.total_limit[1] = INT32_MIN;
    c.x_upper = INT32_MAX;
    c.x_lower = INT32_MAX;
    awb_nvram_extra_colours_store(&core->sub.tuning.nvram, extra);
    awb_view_edit<awb_sky_View>(&core->sub.tuning.nvram.sky, [](awb_sky_View& v) {
        v.count_thr[0] = INT32_MAX;
        v.count_thr[1] = 0x40000000;
    });
    core->sensor_setup.pb = {1, 1, 0, 0};
    ASSERT_EQ(awb_setup_extra_colors(&core->sub), 0);
    const awb_extra_color& e = core->sub.core.extra.entry[16];
    EXPECT_EQ(e.total_limit_knot[0], -1024);  // 0x7FFFFFFF x 1024 in 32 bits, over one cell
    EXPECT_EQ(e.total_limit_knot[1], 0);
    EXPECT_EQ(e.weight1[0], 0x10000);          // 0x10000 x 0x10001 in 32 bits
    EXPECT_EQ(e.weight2[0], 0x7FFEFFFF);       // 0x7FFFFFFF x 0x10001 in 32 bits
    EXPECT_EQ(e.neutral[0].centre.x, -1);      // (0x7FFFFFFF + 0x7FFFFFFF) in 32 bits, halved
    EXPECT_EQ(core->sub.core.sky.count_thr[0], -1024);
    EXPECT_EQ(core->sub.core.sky.count_thr[1], 0);
}


// The preference's corner weight multiplies three tuning words and 2^21 in 64 bits: words at the
// ends of their range wrap instead of overflowing (a damaged tuning database reached this
// through a scenario-key load).
TEST_F(CoreSetup, PreferenceCornerWordsWrap) {
    awb_view_edit<awb_prefercolorv20_View>(&core->sub.tuning.prefercolorv20, [](awb_prefercolorv20_View& v) {
        v.corner_num = INT32_MAX;
        v.corner_den = 1;
        v.weight_sqrt = INT32_MAX;
        v.weight_lin = INT32_MAX;
    });
    core->sensor_setup.pb = {1, 1, 0, 0};
    ASSERT_EQ(awb_setup_extra_colors(&core->sub), 0);
    // (2^31 - 1)^2 x 2^21 in 64 bits.
    EXPECT_EQ(core->sub.core.prefer.corner_a, -9007199252643840LL);
    EXPECT_EQ(core->sub.core.prefer.other_a, int64_t{INT32_MAX} << 21);
}

// Light boxes whose words lie far apart (tuning words at the ends of their range) shrink with
// 32-bit wrapping differences instead of overflowing; every distance limit stays non-negative
// (fuzz/regressions/awb_exports/light_boxes_far_apart.bin reached this through the init call).
TEST_F(CoreSetup, LightBoxesFarApart) {
    awb_box_set boxes = {};
    for (int32_t k = 0; k < 8; ++k) boxes.box[k] = {INT32_MAX, INT32_MIN, INT32_MAX - k, INT32_MIN + k};
    boxes.box[2] = {100, -100, 50, -50};
    awb_view_store(&core->sub.tuning.nvram.awbarea, boxes);
    awb_shrink_light_area(core);
    const awb_light_region_set& r = core->sub.core.regions;
    EXPECT_EQ(r.outer_x_upper[0], INT32_MAX);  // no margin: the box's width wraps below 2
    EXPECT_EQ(r.outer_x_lower[0], INT32_MIN);
    for (int32_t k = 0; k < AWB_LIGHT_COUNT - 1; ++k) EXPECT_GE(r.outer_dist_limit[k], 0) << k;
}

// The light-area blocks: the boxes of lights 1 to 7, a table of two corners per box the tuning
// fills (lower, then upper; an all-zero box takes none; bounds beyond int16 held at its ends) and
// the head of the statistic-limit record; clearing empties them all.
TEST_F(CoreSetup, LightAreaBlocks) {
    awb_box_set boxes = {};
    for (int32_t k = 0; k < 8; ++k) boxes.box[k] = {100 * k + 50, 100 * k, -10 * k, -10 * k - 40};
    boxes.box[3] = {};
    boxes.box[7] = {70000, -70000, 5, -5};
    awb_view_store(&core->sub.tuning.nvram.awbarea, boxes);
    // The head of the statistic-limit record, its first 20 words, numbered 1000 on.
    awb_view_edit<awb_statlimit_View>(&core->sub.tuning.nvram.statlimit, [](awb_statlimit_View& v) {
        v.mode = 1000;
        v.fade = 1001;
        v.lv_low = 1002;
        v.lv_high = 1003;
        for (int32_t k = 0; k < 8; ++k) {
            v.margin[k] = 1004 + k;
            v.prefer_limit[k] = 1012 + k;
        }
    });
    awb_submodule_area* area = &core->sub;
    ASSERT_EQ(awb_setup_light_area(area, 0), 0);
    ASSERT_EQ(awb_copy_light_area_param(area, 0), 0);
    const awb_light_area_blocks& la = area->core.light_area;
    for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(la.boxes[k].x_upper, boxes.box[k + 1].x_upper) << k;
    ASSERT_EQ(la.count, 14);
    const struct {
        int32_t entry, light, x, y;
    } cases[] = {{0, 0, 0, -40}, {1, 0, 50, 0}, {4, 2, 200, -60}, {5, 2, 250, -20},
                 {6, 4, 400, -80}, {12, 7, INT16_MIN, -5}, {13, 7, INT16_MAX, 5}};
    for (const auto& c : cases) {
        const awb_light_area_entry& e = la.table[c.entry];
        EXPECT_EQ(e.light, c.light) << c.entry;
        EXPECT_EQ(e.x, c.x) << c.entry;
        EXPECT_EQ(e.y, c.y) << c.entry;
    }
    EXPECT_EQ(la.table[14].light, 0);
    for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(la.param[i], 1000 + i) << i;

    EXPECT_EQ(awb_setup_light_area(nullptr, 0), -1);
    EXPECT_EQ(awb_clear_light_area(area), 0);
    EXPECT_EQ(la.count, 0);
    EXPECT_EQ(la.param[0], 0);
    EXPECT_EQ(la.boxes[6].x_upper, 0);
}

}  // namespace
}  // namespace awb_core_test
