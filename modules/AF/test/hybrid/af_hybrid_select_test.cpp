// The centre window choice: the weighted select (spatial weights, hysteresis, manual index, held
// window's last values, refusals) and the select by distance to the merged centre target.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "af_hybrid_test_module.h"

namespace af_hybrid_select_test {

namespace {

struct Module : HybridTestModule {
    af_PdWindowResult list[kHbPdListMax] = {};
    af_PdWindowResult prev[kHbPdListMax] = {};
    Module() {
        pd.source_weak = 20;
        data->frame_in.inf = 0;
        data->frame_in.mac = 1000;
        data->frame_in.range_upper = 1000;
        data->frame_in.manual_pd_index = -1;
    }
    void fill(int32_t n, int32_t dac, int32_t conf) {
        for (int32_t i = 0; i < n; ++i) {
            list[i].dac = static_cast<uint16_t>(dac);
            list[i].confidence = static_cast<uint16_t>(conf);
            list[i].pd_value = i;
        }
    }
};

// Spatial weight alone: the centre window wins, index 4 of 3 x 3 and 9 of 4 x 4 (even counts take
// the cell before the middle).
TEST(AfHybridSelect, PdSelectSpatialCentre) {
    const struct Case {
        int32_t cols, rows, want;
    } cases[] = {{3, 3, 4}, {4, 4, 9}, {5, 5, 12}, {2, 1, 0}, {4, 3, 5}};
    for (const Case& c : cases) {
        Module m;
        m.pd.select_sp = 1;
        m.fill(c.cols * c.rows, 500, 50);
        EXPECT_EQ(Hybrid_PdSelect(m.data.get(), m.list, m.prev, c.cols, c.rows), 100);
        EXPECT_EQ(m.data->choice.sel_index, c.want) << c.cols << "x" << c.rows;
        EXPECT_EQ(m.data->choice.sel_pd, c.want);
    }
}

// Smooth 3: a new best window (7, the most confident) takes over on the fourth frame; meanwhile
// the stored window's values, its last frame's while it is below the weak threshold.
TEST(AfHybridSelect, PdSelectHysteresisAndHeldValues) {
    Module m;
    m.pd.select_conf = 1;
    m.pd.smooth = 3;
    m.fill(9, 500, 40);
    m.list[7].confidence = 90;
    m.list[0].confidence = 10;
    m.list[0].dac = 333;
    m.prev[0].dac = 444;
    m.prev[0].confidence = 60;
    m.prev[0].pd_value = -7;
    const int32_t want_index[5] = {0, 0, 0, 7, 7};
    const int32_t want_change[5] = {1, 2, 3, 0, 0};
    for (int32_t f = 0; f < 5; ++f) {
        EXPECT_EQ(Hybrid_PdSelect(m.data.get(), m.list, m.prev, 3, 3), 100);
        EXPECT_EQ(m.data->choice.sel_index, want_index[f]) << "frame " << f;
        EXPECT_EQ(m.data->choice.sel_change, want_change[f]) << "frame " << f;
        EXPECT_EQ(m.data->choice.sel_dac, f < 3 ? 444 : 500) << "frame " << f;
        EXPECT_EQ(m.data->choice.sel_conf, f < 3 ? 60 : 90) << "frame " << f;
    }
    // The manual index replaces the stored one; the outputs stay those of the choice.
    m.data->frame_in.manual_pd_index = 2;
    Hybrid_PdSelect(m.data.get(), m.list, m.prev, 3, 3);
    EXPECT_EQ(m.data->choice.sel_index, 2);
    EXPECT_EQ(m.data->choice.sel_conf, 90);
}

// Distance and saturation weights: the window nearest macro beyond the far bound wins, unless it
// is saturated; the output DAC is held within the focus table.
TEST(AfHybridSelect, PdSelectDistanceAndSaturation) {
    Module m;
    m.pd.select_dist = 1;
    m.pd.select_saturation = 1;
    m.pd.farlimit = 10;  // far bound 100 + 10 % of 1000
    m.data->frame_in.far_pos = 100;
    m.data->frame_in.inf = 150;
    m.fill(4, 300, 50);
    m.list[1].dac = 1100;  // weight 100, clamped DAC
    m.list[2].dac = 800;
    EXPECT_EQ(Hybrid_PdSelect(m.data.get(), m.list, m.prev, 2, 2), 100);
    EXPECT_EQ(m.data->choice.sel_index, 1);
    EXPECT_EQ(m.data->choice.sel_dac, 1000);
    Module s;
    s.pd.select_dist = 1;
    s.pd.select_saturation = 1;
    s.fill(4, 300, 50);
    s.list[1].dac = 900;
    s.data->frame_in.win_sat_ratio[1] = 1000;  // weight 0
    s.data->frame_in.win_sat_ratio[0] = -5;    // weight 100
    s.list[2].dac = 400;
    EXPECT_EQ(Hybrid_PdSelect(s.data.get(), s.list, s.prev, 2, 2), 100);
    EXPECT_EQ(s.data->choice.sel_index, 2);  // 40 + 100 against 90 + 0
}

// A grid above 25 windows is refused before any window is read (a 6 x 5 grid would read past the
// kept 25); so is a grid without a DAC. The state keeps its values.
TEST(AfHybridSelect, SelectsRefuseLargeAndEmptyGrids) {
    Module m;
    m.pd.select_sp = 1;
    m.data->choice.sel_index = 3;
    m.data->choice.sel_change = 1;
    m.data->choice.sel_dac = 11;
    m.data->choice.mul_index = 4;
    EXPECT_EQ(Hybrid_PdSelect(m.data.get(), m.list, m.prev, 3, 3), 5);
    EXPECT_EQ(Hybrid_PdMulSelect(m.data.get(), m.list, 3, 3, 10), 5);
    m.fill(kHbPdListMax, 500, 50);
    EXPECT_EQ(Hybrid_PdSelect(m.data.get(), m.list, m.prev, 6, 5), 5);
    EXPECT_EQ(Hybrid_PdMulSelect(m.data.get(), m.list, 6, 5, 10), 5);
    EXPECT_EQ(m.data->choice.sel_index, 3);
    EXPECT_EQ(m.data->choice.sel_dac, 11);
    EXPECT_EQ(m.data->choice.mul_index, 4);
}

TEST(AfHybridSelect, PdMulSelectTable) {
    struct Case {
        const char* name;
        int32_t cols, rows, base, cen_dac;
        std::vector<int32_t> dacs;
        int32_t keep, scene, manual, start, want;
        std::vector<int32_t> sat;
    };
    const Case cases[] = {
        {"equal scores: the larger DAC", 2, 1, 0, 310, {300, 320}, 0, 0, -1, 0, 1, {}},
        {"equal scores, larger first", 2, 1, 0, 310, {320, 300}, 0, 0, -1, 0, 0, {}},
        // The centre cell's bonus of one base outweighs a difference of 15.
        {"centre bonus", 3, 3, 20, 500, {500, 500, 500, 500, 515, 500, 500, 500, 500}, 0, 0, -1, 0, 4, {}},
        // 500 per mille saturation: a penalty of 50 % of the base.
        {"saturation penalty", 2, 1, 40, 500, {500, 510}, 0, 0, -1, 0, 1, {500, 0}},
        {"keep window", 2, 1, 0, 310, {300, 320}, 1, 0, -1, 0, 0, {}},
        {"scene flag", 2, 1, 0, 310, {300, 320}, 0, 1, -1, 0, 0, {}},
        {"manual index", 2, 2, 0, 310, {300, 320, 100, 100}, 0, 0, 3, 0, 3, {}},
    };
    for (const Case& c : cases) {
        Module m;
        for (size_t i = 0; i < c.dacs.size(); ++i) {
            m.list[i].dac = static_cast<uint16_t>(c.dacs[i]);
            m.list[i].confidence = 50;
        }
        for (size_t i = 0; i < c.sat.size(); ++i) m.data->frame_in.win_sat_ratio[i] = c.sat[i];
        m.data->reception.cen_dac = c.cen_dac;
        m.data->frame_in.keep_window = c.keep;
        m.data->frame_in.scene_flag = c.scene;
        m.data->frame_in.manual_pd_index = c.manual;
        m.data->choice.mul_index = c.start;
        EXPECT_EQ(Hybrid_PdMulSelect(m.data.get(), m.list, c.cols, c.rows, c.base), 100) << c.name;
        EXPECT_EQ(m.data->choice.mul_index, c.want) << c.name;
    }
}

// Windows below the weak threshold (when a stronger one exists) take no part.
TEST(AfHybridSelect, PdMulSelectConfidenceFloor) {
    Module m;
    m.fill(2, 300, 50);
    m.list[0].dac = 310;
    m.list[0].confidence = 10;
    m.data->reception.cen_dac = 310;
    Hybrid_PdMulSelect(m.data.get(), m.list, 2, 1, 0);
    EXPECT_EQ(m.data->choice.mul_index, 1);
}

}  // namespace

}  // namespace af_hybrid_select_test
