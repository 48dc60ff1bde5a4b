// The frame statistic, the block pass, the light summary and the extra colours on a small grid:
// 4 x 3 cells of 5 x 5 statistic blocks, blocks written straight into the algorithm statistic.
#include <string>
#include <vector>

#include "awb_core_test_fixture.h"
#include "core/awb_core_frame.h"
#include "core/awb_core_services.h"

namespace awb_core_test {
namespace {

constexpr int32_t kCols = 4;
constexpr int32_t kRows = 3;
constexpr int32_t kSide = 5;
constexpr int32_t kW = kCols * kSide;
constexpr int32_t kH = kRows * kSide;


class CoreBlocks : public CoreFixture {
protected:
    CoreBlocks() {
        win[0] = kW;
        win[1] = kH;
        filter = kSide;
    }
    void SetUp() override {
        CoreFixture::SetUp();
        ASSERT_EQ(core->sensor_setup.pb.pb_width, kCols);
        ASSERT_EQ(core->sensor_setup.pb.pb_height, kRows);
        awb_core_state& cs = core->sub.core;
        cs.input.mode_word = 1;
        core->scene_lv[0] = 100;
        cs.light.cells = kCols * kRows;
        cs.light.blocks = kW * kH;
        for (auto& row : cs.weights.cell) {
            for (auto& cell : row) cell[AWB_CELL_COMBINED] = 128;
        }
        // Weight mode 1 with shift 4: a = b = (mean level >> 4) + 1.
        awb_view_edit<awb_pbweight_View>(&core->sub.tuning.nvram.pbweight, [](awb_pbweight_View& v) {
            v.mode = 1;
            v.shift = 4;
        });
        fill(0, 0, kW, kH, 533, 15);
    }
    // Blocks x0..x1-1, y0..y1-1 of grey level v and light-source flag.
    void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t v, uint16_t flag) {
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) set(x, y, v, v, v, flag);
        }
    }
    void set(int32_t x, int32_t y, uint16_t r, uint16_t g, uint16_t b, uint16_t flag) {
        const uint16_t v[4] = {r, g, b, flag};
        std::memcpy(static_cast<uint8_t*>(core->stat.opt_buf) + 8 * (y * kW + x), v, sizeof(v));
    }
    // Cell (row, col) of blocks: n blocks of the flag, the rest of the cell flag 15.
    void cell(int32_t row, int32_t col, int32_t n, uint16_t flag, uint16_t v = 533) {
        for (int32_t k = 0; k < kSide * kSide; ++k) {
            set(col * kSide + k % kSide, row * kSide + k / kSide, v, v, v, k < n ? flag : 15);
        }
    }
    void run() {
        awb_frame_cells(core);
        awb_block_pass(core);
    }
    awb_cell_record record_b(int32_t row, int32_t col) const {
        awb_cell_record c;
        std::memcpy(&c, core->sub.core.pb_stat[row][col], sizeof(c));
        return c;
    }
    const awb_light_stat& ls() const { return core->sub.core.light; }
};

// The cells the conversion gathers as it writes the statistic give the frame statistic that the
// blocks give: every frame sum, cell record A and B and the error count, over random statistics
// (every light-source code, error blocks among them) on a grid with blocks beyond the cells, with
// and without the strobe's border, both class counts of the mode word, the other-class choice and
// face-masked blocks, which the classes leave out and the frame sums keep.
class CoreCellSums : public CoreFixture {
protected:
    static constexpr int32_t kX = 22;
    static constexpr int32_t kY = 17;
    CoreCellSums() {
        win[0] = kX;
        win[1] = kY;
    }
};

TEST_F(CoreCellSums, GatheredCellsGiveTheBlocksFrameStatistic) {
    awb_core_state& cs = core->sub.core;
    // 4 x 3 cells of 5 x 5 blocks: two columns and two rows of blocks lie beyond them.
    awb_pb_config& pb = core->sensor_setup.pb;
    pb.pb_width = 4;
    pb.pb_height = 3;
    pb.filter_width = kSide;
    pb.filter_height = kSide;
    // Every block with coverage is divided by its counts and classified (the sum path).
    core->sub.hw_adapt.config.count_threshold_enable = 1;
    core->sub.hw_adapt.config.count_threshold = 16;
    awb_view_edit<awb_misc_View>(&core->sub.tuning.misc, [](awb_misc_View& v) {
        v.border_cols = 1;
        v.border_rows = 1;
    });
    uint32_t seed = 31;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int32_t c = 0; c < 16; ++c) {
        std::vector<awb_aao::Block> blocks(kX * kY);
        for (auto& blk : blocks) {
            for (int32_t ch = 0; ch < 3; ++ch) {
                blk.avg[ch] = 50 + next() % 4000;
                blk.sum[ch] = blk.avg[ch] * 16 + next() % 16;
                blk.count[ch] = 16;
            }
            blk.code = next() % 16;
        }
        const std::vector<uint8_t> stat = awb_aao::pack_v7_0_single(blocks);
        input.stat = stat.data();
        input.stat_line_size = kX * 32;
        input.streaming = 0;
        ASSERT_EQ(set_awb_input(core, &input), AWB_OK);
        ASSERT_EQ(cs.cell_sums.valid, 1) << c;
        cs.input.strobe = c & 1;
        cs.input.mode_word = (c & 2) != 0 ? 1 : 2;
        awb_view_edit<awb_pbweight_View>(&core->sub.tuning.nvram.pbweight,
                                         [c](awb_pbweight_View& v) { v.all_classes = (c & 4) != 0 ? 1 : 0; });
        std::memset(cs.face_mask, 0, sizeof(cs.face_mask));
        cs.face_masked = 0;
        if ((c & 8) != 0) {
            uint8_t list[1796] = {};
            list[0] = 2;
            const int32_t boxes[2][4] = {{3, 7, 2, 6}, {15, 30, 10, 20}};  // the second runs off the grid
            std::memcpy(list + 4, boxes[0], sizeof(boxes[0]));
            std::memcpy(list + 4 + 112, boxes[1], sizeof(boxes[1]));
            awb_mask_face_list(core, list);
        }
        struct Snapshot {
            awb_frame_sums frame;
            std::vector<uint8_t> a, b;
            int32_t errors;
        } got[2];
        for (int32_t from_blocks = 0; from_blocks < 2; ++from_blocks) {
            if (from_blocks == 1) cs.cell_sums.valid = 0;
            awb_frame_cells(core);
            got[from_blocks].frame = cs.frame;
            const uint8_t* a = reinterpret_cast<const uint8_t*>(cs.cell_a);
            const uint8_t* b = reinterpret_cast<const uint8_t*>(cs.pb_stat);
            got[from_blocks].a.assign(a, a + sizeof(cs.cell_a));
            got[from_blocks].b.assign(b, b + sizeof(cs.pb_stat));
            got[from_blocks].errors = cs.light.error_blocks;
        }
        EXPECT_EQ(std::memcmp(&got[0].frame, &got[1].frame, sizeof(awb_frame_sums)), 0) << c;
        EXPECT_EQ(got[0].a, got[1].a) << c;
        EXPECT_EQ(got[0].b, got[1].b) << c;
        EXPECT_EQ(got[0].errors, got[1].errors) << c;
        if ((c & 1) == 0) {
            EXPECT_GT(got[1].errors, 0) << c;  // error blocks among the cells
        }
        EXPECT_GT(got[1].frame.count, 0) << c;
    }
}

// A cell's dominant class needs more blocks than the minimum: equal to it the cell is "other"
// and adds to no light.
TEST_F(CoreBlocks, DominantCountAgainstTheMinimum) {
    struct Case {
        int32_t minimum;
        int32_t pb;
    } cases[] = {{13, 0}, {12, 1}};
    for (const Case& c : cases) {
        awb_view_edit<awb_refinement_View>(&core->sub.tuning.nvram.refinement,
                                           [&c](awb_refinement_View& v) { v.dominant_min = c.minimum; });
        cell(0, 0, 13, 3);
        run();
        EXPECT_EQ(record_b(0, 0).cls, 3);
        EXPECT_EQ(record_b(0, 0).count, 13);
        EXPECT_EQ(ls().pb[3], c.pb) << "minimum " << c.minimum;
    }
}

// Outside the automatic mode only classes 0 and 1 dominate; record A takes classes 0 and 1 with
// the other blocks only when the block-weight record asks for all classes.
TEST_F(CoreBlocks, ModeWordLimitsTheClasses) {
    struct Case {
        int32_t all_classes;
        int32_t a_count;
    } cases[] = {{0, 0}, {1, 5}};
    core->sub.core.input.mode_word = 2;
    for (const Case& c : cases) {
        awb_view_edit<awb_pbweight_View>(&core->sub.tuning.nvram.pbweight,
                                         [&c](awb_pbweight_View& v) { v.all_classes = c.all_classes; });
        for (int32_t k = 0; k < 25; ++k) set(k % 5, k / 5, 533, 533, 533, k < 5 ? 1 : 3);
        awb_frame_cells(core);
        EXPECT_EQ(record_b(0, 0).cls, 1);
        EXPECT_EQ(record_b(0, 0).count, 5);
        EXPECT_EQ(core->sub.core.cell_a[0][0].count, c.a_count) << "all_classes " << c.all_classes;
    }
}

// A block under a face counts in the frame sums but in no class and not as an error.
TEST_F(CoreBlocks, MaskedBlockCountsInTheFrameSumsOnly) {
    set(0, 0, 100, 200, 300, 14);
    set(1, 0, 100, 200, 300, 3);
    uint8_t list[1796] = {};
    list[0] = 1;
    const int32_t face[4] = {0, 1, 0, 0};  // blocks 0..1 of row 0
    std::memcpy(list + 4, face, sizeof(face));
    awb_mask_face_list(core, list);
    awb_frame_cells(core);
    const awb_core_state& cs = core->sub.core;
    EXPECT_EQ(cs.frame.count, kW * kH);
    EXPECT_EQ(cs.frame.g, 200 * 2 + 533 * (kW * kH - 2));
    EXPECT_EQ(cs.light.error_blocks, 0);
    EXPECT_EQ(record_b(0, 0).cls, 8);
}

// Face windows that run off the grid on every side are clipped to it: the part inside is masked,
// nothing outside is written.
TEST_F(CoreBlocks, FaceWindowsAreClippedToTheGrid) {
    uint8_t list[1796] = {};
    const int32_t faces[4][4] = {{-3, 1, -3, 1}, {kW - 2, kW + 5, kH - 1, kH + 9}, {-100, -1, 0, 3}, {2, 2, 5, 4}};
    list[0] = 4;
    for (int32_t k = 0; k < 4; ++k) std::memcpy(list + 4 + 112 * k, faces[k], sizeof(faces[k]));
    std::memset(core->sub.core.face_mask, 0, sizeof(core->sub.core.face_mask));
    awb_mask_face_list(core, list);
    std::vector<int32_t> masked;
    for (int32_t i = 0; i < AWB_MAX_STAT_BLOCKS; ++i) {
        if (core->sub.core.face_mask[i] != 0) masked.push_back(i);
    }
    // Blocks (0..1, 0..1) and (18..19, 14); the window left of the grid and the one whose rows are
    // reversed mask nothing.
    EXPECT_EQ(masked, (std::vector<int32_t>{0, 1, kW, kW + 1, (kH - 1) * kW + kW - 2, (kH - 1) * kW + kW - 1}));
}

// The cell weight is scaled by the cell's combined weight below 128: 32 with 128, 16 with 64.
// Weight mode 1 with shift 4 and a mean level of 100 gives a = b = 7.
TEST_F(CoreBlocks, CellWeightAndLuminanceWeight) {
    struct Case {
        int16_t combined;
        int32_t p0_weight;
        int32_t sum_g;
    } cases[] = {{128, 7, 7 * 833}, {64, 3, 3 * 833}};
    for (const Case& c : cases) {
        core->sub.core.weights.cell[0][0][AWB_CELL_COMBINED] = c.combined;
        cell(0, 0, 25, 3);
        run();
        EXPECT_EQ(ls().p0_weight[3], c.p0_weight) << c.combined;
        EXPECT_EQ(ls().sum_g[3], c.sum_g) << c.combined;
        EXPECT_EQ(ls().wpb[3], c.p0_weight * 25) << c.combined;
    }
}

// Under the HDR white-balance gate a cell's weights are scaled by the SE weight of its brightness
// (/32); without the gate the SE weight does not enter.
TEST_F(CoreBlocks, HdrGateScalesTheCellWeights) {
    struct Case {
        int32_t vhdr_en;
        int32_t se_weight;
        int32_t p0_weight;
    } cases[] = {{0, 16, 7}, {1, 32, 7}, {1, 16, 3}, {1, 0, 0}};
    for (const Case& c : cases) {
        core->sub.core.hdr.vhdr_en = c.vhdr_en;
        core->sub.core.hdr.n1 = 0;
        awb_view_edit<awb_hdrblockweight_View>(&core->sub.tuning.hdr.hdrblockweight, [&c](awb_hdrblockweight_View& v) {
            v.weight_at_n1 = c.se_weight;
            v.weight_at_top = c.se_weight;
        });
        cell(0, 0, 25, 3);
        run();
        EXPECT_EQ(ls().p0_weight[3], c.p0_weight) << c.vhdr_en << " " << c.se_weight;
        EXPECT_EQ(ls().sum_g[3], c.p0_weight * 833) << c.vhdr_en << " " << c.se_weight;
    }
}

// With soft classification a class-3 cell inside an inner box (any light's) stays wholly class 3;
// a class-0 cell is never shared.
TEST_F(CoreBlocks, SoftClassification) {
    awb_view_edit<awb_statsmooth_View>(&core->sub.tuning.nvram.statsmooth, [](awb_statsmooth_View& v) { v.soft_enable = 1; });
    cell(0, 0, 25, 3);
    cell(0, 1, 25, 0);
    awb_xy_point p;
    awb_rgb_to_xy(&p.x, &p.y, 533 * 25, 533 * 25, 533 * 25, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
    awb_light_region_set& r = core->sub.core.regions;
    std::memset(&r, 0, sizeof(r));
    // The daylight inner box (entry 4) holds the point.
    r.inner_x_upper[4] = p.x + 10;
    r.inner_x_lower[4] = p.x - 10;
    r.inner_y_upper[4] = p.y + 10;
    r.inner_y_lower[4] = p.y - 10;
    run();
    EXPECT_EQ(ls().pb[3], 1);
    EXPECT_EQ(ls().pb[5], 0);
    EXPECT_EQ(ls().pb[0], 1);
    EXPECT_EQ(ls().p0_weight[3], 7);
}

// The sky side: the band with the most matching cells; a later band wins a tie.
TEST_F(CoreBlocks, SkyBandTies) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> matching;  // (row, col) of the cells that match
        int32_t band;
    } cases[] = {
        {"top and bottom tie", {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 3}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}, 3},
        {"left and top tie", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}, 2},
    };
    awb_sky_record& s = core->sub.core.sky;
    s = {};
    s.enable = 1;
    s.x_upper = s.y_upper = 5000;
    s.x_lower = s.y_lower = -5000;
    s.lum_lower = 0;
    s.lum_upper = 100;  // mean G of a matching cell: 25 x 60 / 16 / 25 = 3
    s.counter_max = 4;
    s.band[0] = s.band[1] = 1;
    s.band[2] = s.band[3] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t i = 0; i < kRows; ++i) {
            for (int32_t j = 0; j < kCols; ++j) cell(i, j, 25, 5, 4000);
        }
        for (const auto& m : c.matching) cell(m.first, m.second, 25, 5, 60);
        run();
        awb_light_summary(core);
        EXPECT_EQ(core->sub.core.sky_border.band, c.band);
    }
}

// --- Extra colours ---

class CoreExtra : public CoreBlocks {
protected:
    void SetUp() override {
        CoreBlocks::SetUp();
        awb_extra_color_table& t = core->sub.core.extra;
        t = {};
        t.history_weight[0] = 1;
        t.history_weight[1] = 2;
        t.history_weight[2] = 4;
        t.history_div = 7;
        t.active[0] = 0;
        t.active_count = 1;
        awb_extra_color& e = t.entry[0];
        e.mode = 1;
        e.lv_knot[0] = 0;
        e.lv_knot[1] = 10;
        e.lv_inside = 100;
        e.counter_max = 1;
        e.neutral[0] = box(-100, 100, -100, 100);
    }
    static awb_ec_box box(int32_t xl, int32_t xu, int32_t yl, int32_t yu) {
        awb_ec_box b = {};
        b.enable = 1;
        b.x_lower = xl;
        b.x_upper = xu;
        b.y_lower = yl;
        b.y_upper = yu;
        b.lum_upper = 4095;
        b.near_pct = 50;
        b.far_pct = 80;
        b.centre = {(xu + xl) >> 1, (yu + yl) >> 1};
        return b;
    }
    awb_extra_color& entry() { return core->sub.core.extra.entry[0]; }
    const awb_extra_color_stat& stat() { return core->sub.core.extra_stat[0]; }
    // One estimate's extra-colour steps with one matching cell at the point.
    void estimate(int32_t x, int32_t y) {
        std::memset(core->sub.core.extra_stat, 0, sizeof(core->sub.core.extra_stat));
        std::memset(core->sub.core.extra_code, 0, sizeof(core->sub.core.extra_code));
        awb_extra_active_list(core);
        awb_extra_match_cell(core, 0, 0, x, y, 100, -1);  // no sun/sky assist
        awb_extra_entry_weights(core);
    }
};

// Without a count box the weight is h: a neutral match at the box centre keeps the LV weight
// (centroid 100); one beyond the far percentage of the half size drops it to the outside value
// (centroid 0). With history 1, 2, 4 over 7, one frame at 100 gives Q 57, three give 100.
TEST_F(CoreExtra, CentroidAndHistory) {
    estimate(0, 0);
    EXPECT_EQ(stat().centroid, 100);
    EXPECT_EQ(stat().g, 100);
    EXPECT_EQ(stat().q, 57);
    EXPECT_EQ(stat().out_b, 57);
    estimate(0, 0);
    estimate(0, 0);
    EXPECT_EQ(stat().q, 100);
    estimate(90, 0);
    EXPECT_EQ(stat().centroid, 0);
    EXPECT_EQ(stat().g, 0);
}

// With a count box and no assist words the weight is the ratio weight times h.
TEST_F(CoreExtra, CountBoxWithoutAssists) {
    entry().count_box = box(-50, 50, -50, 50);
    entry().ratio_knot[0] = 1024;
    entry().ratio_knot[1] = 1024;
    entry().ratio_value[0] = 100;  // with the ratio mode word 0: L0 100, ratio weight 100 over 0..k1
    entry().ratio_value[1] = 100;
    estimate(0, 0);
    EXPECT_EQ(stat().count, 1);
    EXPECT_EQ(stat().r, 100);
    EXPECT_EQ(stat().weight, 100);
}

// The face as an assist source of an entry with a count box: while the face assist holds a face,
// its neutral point, 250 from the box centre (246 by the octagonal estimate), maps to h' = 27 over
// the distance knots 100, 200, 300 (values 100, 50, 0), taken by its confidence P2 P3 P4 / 10,000;
// a face filling the frame (size ratio 100) with the face-size curve at 200 scales h' by 100 / F,
// F = 100 + 100 x B(73) / 100 = 164: 16.
TEST_F(CoreExtra, FaceSourceAndFaceSize) {
    struct Case {
        const char* name;
        uint8_t detected;
        int32_t p3, neutral_x, size_value, want;
    } cases[] = {
        {"no face held: no source", 0, 100, 250, 100, 100},
        {"face, full confidence", 1, 100, 250, 100, 27},
        {"face, half confidence", 1, 50, 250, 100, 63},
        {"large face", 1, 100, 250, 200, 16},
    };
    awb_extra_color& e = entry();
    e.count_box = box(-50, 50, -50, 50);
    e.ratio_knot[0] = e.ratio_knot[1] = 1024;
    e.ratio_value[0] = e.ratio_value[1] = 100;
    e.face_word = 1;
    e.face_conf[1] = 100;
    const int32_t knots[3] = {100, 200, 300}, values[3] = {100, 50, 0};
    std::memcpy(e.dist_knot, knots, sizeof knots);
    std::memcpy(e.dist_value, values, sizeof values);
    awb_extra_color_table& t = core->sub.core.extra;
    t.face_size_knot[1] = 100;
    t.face_size_value[0] = 100;
    core->sub.face.result.max_size = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.face_size_value[1] = c.size_value;
        uint8_t* rec = core->face_pref.prediction + 92;
        const int32_t words[14] = {5, 512, 512, 512, 0, 0, 0, c.neutral_x, 0, 0, 0, 100, c.p3, 100};
        rec[0] = c.detected;
        std::memcpy(rec + 4, words, sizeof words);
        estimate(0, 0);
        EXPECT_EQ(stat().weight, c.want);
    }
}

// A cell matching neutral boxes A and C carries code 258. An entry of mode 1 damps the P2 of the
// lights it weighs by its out B (57: 100 x (100 - 22) / 100); one of mode -1 is matched and
// weighted the same but damps nothing.
TEST_F(CoreExtra, MatchCodesAndModeMinusOne) {
    struct Case {
        int32_t mode;
        int32_t p2;
    } cases[] = {{1, 78}, {-1, 100}};
    awb_view_edit<awb_prefercolor_View>(&core->sub.tuning.nvram.prefercolor, [](awb_prefercolor_View& v) {
        for (awb_p2_curve& curve : v.p2_table[0]) {
            for (int32_t& p : curve.value) p = 256;
        }
    });
    awb_view_edit<awb_lv40_prob_View>(&core->sub.tuning.nvram.p1, [](awb_lv40_prob_View& v) {
        for (auto& row : v.prob) {
            for (int32_t& p : row) p = 100;
        }
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        core->sub.core.extra_history[0] = {};
        entry().neutral[2] = box(-10, 10, -10, 10);
        entry().mode = c.mode;
        estimate(0, 0);
        EXPECT_EQ(core->sub.core.extra_code[0][0][0], 258);
        EXPECT_EQ(stat().out_b, 57);
        awb_light_stat& l = core->sub.core.light;
        std::memset(&l, 0, sizeof(l));
        l.cells = kCols * kRows;
        l.p0_weight[1] = 10;
        l.pb[1] = 1;
        entry().weight1[1] = 100;
        awb_light_probabilities(core);
        EXPECT_EQ(l.p2[1], c.p2);
    }
}

// The history weights and the out and reduction scales are tuning words: their products with
// the frame's weights wrap in 32 bits as every rule's products do, instead of overflowing (a
// tuning database of fuzz/corpus/awb_db reached this through the frames of a loaded set).
TEST_F(CoreExtra, TuningScalesAndHistoryWeightsWrap) {
    entry().out_scale = INT32_MAX;
    entry().reduction_scale = INT32_MAX;
    estimate(0, 0);
    EXPECT_EQ(stat().q, 57);
    EXPECT_EQ(stat().out_a, -8388607);  // 57 x 0x7FFFFFFF in 32 bits, over 256
    EXPECT_EQ(stat().out_d, -8388607);
    core->sub.core.extra_history[0] = {};
    core->sub.core.extra.history_weight[2] = INT32_MAX;
    estimate(0, 0);
    EXPECT_EQ(stat().q, -14);  // 0x7FFFFFFF x 100 in 32 bits (-100), over 7
}

// A neutral match without a count box reduces its cell by 32 scaled by out D (57 after one
// estimate: 18) inside the luminance fade, none beyond it; in the next estimate, where the cell
// matches no longer, it has no reduction although the entry's out D is still above 0; an entry
// that the LV takes off the list reduces no cell.
TEST_F(CoreExtra, CellReductionLastsOneEstimate) {
    entry().reduction_scale = 256;
    entry().neutral[0].fade_upper = 60;
    estimate(0, 0);
    EXPECT_EQ(stat().out_d, 57);
    EXPECT_EQ(awb_extra_cell_reduction(core, 0, 0, 50, 1), 18);
    EXPECT_EQ(awb_extra_cell_reduction(core, 0, 0, 70, 1), 0);
    estimate(500, 500);
    EXPECT_GT(stat().out_d, 0);
    EXPECT_EQ(awb_extra_cell_reduction(core, 0, 0, 50, 1), 0);
    estimate(0, 0);
    EXPECT_GT(awb_extra_cell_reduction(core, 0, 0, 50, 1), 0);
    entry().lv_inside = 0;  // LV weight 0: off the list
    std::memset(core->sub.core.extra_stat, 0, sizeof(core->sub.core.extra_stat));
    awb_extra_active_list(core);
    EXPECT_EQ(core->sub.core.extra_list_count, 0);
    EXPECT_EQ(awb_extra_cell_reduction(core, 0, 0, 50, 1), 0);
}

// --- Through the entry points ---

using CoreFrameStat = CoreFixture;

// After a frame GET_PB_STAT hands out cell record B: the sums of the converted statistic's blocks
// of each cell; the CAT line carries the frame sums and the error count.
TEST_F(CoreFrameStat, PbStatAndCatLine) {
    send_stat(aao(300, 600, 400, 5), 1);
    HostLog::lines().clear();
    ASSERT_EQ(frame(1, 1), AWB_OK);
    const uint8_t* stat = static_cast<const uint8_t*>(core->stat.opt_buf);
    int64_t sums[3] = {};
    std::vector<awb_cell_record> want;
    for (int32_t i = 0; i < kWinX * kWinY; ++i) {
        uint16_t v[4];
        std::memcpy(v, stat + 8 * i, sizeof(v));
        for (int32_t c = 0; c < 3; ++c) sums[c] += v[c];
        want.push_back({v[0], v[1], v[2], 1, v[3] & 0xF, 0, 0});
    }
    std::vector<awb_cell_record> got(AWB_PB_STORE_COLS * AWB_PB_STORE_ROWS);
    int32_t per_row = 0;
    int32_t rows = 0;
    struct {
        void* dst;
        int32_t* per_row;
        int32_t* rows;
    } request = {got.data(), &per_row, &rows};
    ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_GET_PB_STAT, nullptr, 0, &request, sizeof request), AWB_OK);
    ASSERT_EQ(per_row, kWinX);
    ASSERT_EQ(rows, kWinY);
    for (int32_t i = 0; i < kWinX * kWinY; ++i) {
        EXPECT_EQ((std::vector<int32_t>{got[i].r, got[i].g, got[i].b, got[i].count, got[i].cls}),
                  (std::vector<int32_t>{want[i].r, want[i].g, want[i].b, want[i].count, want[i].cls}))
            << "cell " << i;
    }
    char line[256];
    std::snprintf(line, sizeof line, "[CAT][AWB] sensor_index:0 FrmSumR:%d FrmSumG:%d FrmSumB:%d ErrorCnt:0 ",
                  static_cast<int32_t>(sums[0]), static_cast<int32_t>(sums[1]), static_cast<int32_t>(sums[2]));
    const std::vector<std::string> cat = HostLog::with("[CAT][AWB] sensor_index:0 FrmSumR:");
    ASSERT_EQ(cat.size(), 1u);
    EXPECT_EQ(cat[0].rfind(line, 0), 0u) << cat[0];
    EXPECT_GT(sums[1], 0);
}


// The Y pull toward the calibration's reference: a pull that fits moves Y by strength / 16 of its
// distance past the limit; tuned strengths, references and margins at the int32 ends wrap in 32
// bits instead of overflowing.
TEST_F(CoreBlocks, PullYOfTunedWordsAtTheEnds) {
    auto tune = [this](int32_t strength, int32_t cal_y) {
        awb_view_edit<awb_statlimit_View>(&core->sub.tuning.nvram.statlimit, [strength](awb_statlimit_View& v) {
            for (int32_t& s : v.strength) s = strength;
        });
        awb_view_edit<awb_calibrate_View>(&core->sub.tuning.nvram.calibrate, [cal_y](awb_calibrate_View& v) { v.cal_y = cal_y; });
    };
    tune(8, 100);
    EXPECT_EQ(awb_light_pull_y(core, 1, 300, 40), 300 - (300 - 140) * 8 / 16);
    EXPECT_EQ(awb_light_pull_y(core, 1, 120, 40), 120);
    const int32_t ends[] = {INT32_MIN, -1, 0, 1, INT32_MAX};
    for (int32_t strength : ends) {
        for (int32_t cal_y : ends) {
            tune(strength, cal_y);
            for (int32_t light = 0; light < AWB_LIGHT_COUNT; ++light) {
                for (int32_t y : ends) {
                    for (int32_t margin : ends) awb_light_pull_y(core, light, y, margin);
                }
            }
        }
    }
}

}  // namespace
}  // namespace awb_core_test
