// The centre window choice: the Merge/Select options and the value each mode takes, the middle
// window when a select fails, one window with the spot, spot forcing, the corner take-over with its
// thresholds, the dynamic merge/select with the host's sky ratio, the pending-switch query the
// tracking step waits on, and the set-up words.
#include <gtest/gtest.h>

#include <vector>

#include "af_hybrid_test_module.h"

namespace af_hybrid_choice_test {

namespace {

// A 3 x 3 grid: window 7 the most confident (the weighted select's pick), window 2 nearest the
// merged centre target 555 (the distance select's pick); list A's curve range 1000 + index.
struct Module : HybridTestModule {
    af_PdWindowResult list[kHbPdListMax] = {};
    af_PdWindowResult prev[kHbPdListMax] = {};
    Module() {
        pd.select_conf = 1;
        pd.source_weak = 20;
        af_HybridFrameInput& in = data->frame_in;
        in.inf = 0;
        in.mac = 1000;
        in.range_upper = 1000;
        in.manual_pd_index = -1;
        in.iso = 200;
        for (int32_t i = 0; i < kHbPdListMax; ++i) {
            list[i].dac = static_cast<uint16_t>(100 + 10 * i);
            list[i].confidence = 40;
            list[i].pd_value = -i;
        }
        list[7].confidence = 90;
        list[2].dac = 550;
        af_PdReception& rx = data->reception;
        rx.cen_dac = 555;
        rx.cen_conf = 66;
        rx.cen_pd = 77;
        for (int32_t i = 0; i < kHbPdWindows; ++i) rx.list[0].curve_range[i] = 1000 + i;
        rx.spot = af_PdKindRecord{{0, 0, 0, 0, 0}, 640, 88, 9, 0, 0, 2222};
        rx.src_cor = kPdSourceA;
    }
    af_PdWindowChoice choose(int32_t cols, int32_t rows, int32_t prev_mode) {
        af_PdWindowChoice out;
        Hybrid_ChooseCentrePd(data.get(), list, prev, cols, rows, prev_mode, &out);
        return out;
    }
};

TEST(AfHybridChoice, MergeSelectOptions) {
    struct Case {
        const char* name;
        int32_t option, spot_pd, prev_mode;
        int32_t mode, dac, conf, pd_value, curve, index;
    };
    const Case cases[] = {
        {"1 select", 1, 0, 2, 1, 170, 90, -7, 1007, 7},
        {"2 merge", 2, 0, 1, 2, 555, 66, 77, 1002, 2},
        // Above the dynamic ISO the dynamic check takes the requested mode at once.
        {"3 dynamic, merge asked", 3, 0, 1, 2, 555, 66, 77, 1002, 2},
        {"4 dynamic, spot asked", 4, 1, 1, 5, 640, 88, 9, 2222, 0},
        {"5 without a spot acts as 3", 5, 0, 1, 2, 555, 66, 77, 1002, 2},
        // Outside 1..5 neither select runs: the last mode with the values they stored.
        {"0 keeps select", 0, 0, 1, 1, 321, 32, 3, 1003, 3},
        {"9 keeps merge", 9, 0, 2, 2, 555, 66, 77, 1004, 4},
        {"-1 keeps spot", -1, 1, 5, 5, 640, 88, 9, 2222, 0},
        {"6 keeps the corner mode", 6, 0, 4, 4, 555, 66, 77, 1004, 4},
    };
    for (const Case& c : cases) {
        Module m;
        m.pd.merge_select = c.option;
        m.hb.spot_pd = c.spot_pd;
        m.hb.dyn_merge_iso = 100;
        af_PdChoiceState& st = m.data->choice;
        st.sel_index = 3, st.sel_dac = 321, st.sel_conf = 32, st.sel_pd = 3;
        st.mul_index = 4;
        const af_PdWindowChoice out = m.choose(3, 3, c.prev_mode);
        EXPECT_EQ(out.mode, c.mode) << c.name;
        EXPECT_EQ(out.dac, c.dac) << c.name;
        EXPECT_EQ(out.confidence, c.conf) << c.name;
        EXPECT_EQ(out.pd_value, c.pd_value) << c.name;
        EXPECT_EQ(out.curve_range, c.curve) << c.name;
        EXPECT_EQ(out.sub_index, c.index) << c.name;
    }
}

// A failed select (a grid above 25 windows, or no DAC) gives the middle window's values under the
// select's stored index; a grid far beyond the kept list reads its last window, never past it.
TEST(AfHybridChoice, MiddleWindowWhenASelectFails) {
    struct Case {
        const char* name;
        int32_t option, cols, rows;
        bool no_dac;
        int32_t mode, middle, index;
    };
    const Case cases[] = {
        {"select, 6 x 5", 1, 6, 5, false, 1, 15, 3},
        {"merge, 6 x 5", 2, 6, 5, false, 2, 15, 4},
        {"select, 10 x 10", 1, 10, 10, false, 1, 24, 3},
        {"merge, 100 x 100", 2, 100, 100, false, 2, 24, 4},
        {"select, no DAC", 1, 3, 3, true, 1, 4, 3},
    };
    for (const Case& c : cases) {
        Module m;
        m.pd.merge_select = c.option;
        m.data->choice.sel_index = 3;
        m.data->choice.mul_index = 4;
        if (c.no_dac) {
            for (af_PdWindowResult& w : m.list) w.dac = 0;
        }
        const af_PdWindowChoice out = m.choose(c.cols, c.rows, 1);
        EXPECT_EQ(out.mode, c.mode) << c.name;
        EXPECT_EQ(out.dac, m.list[c.middle].dac) << c.name;
        EXPECT_EQ(out.pd_value, -c.middle) << c.name;
        EXPECT_EQ(out.curve_range, 1000 + c.middle) << c.name;
        EXPECT_EQ(out.sub_index, c.index) << c.name;
    }
}

// One window: mode 0 with window 0, until the spot check lets a nearer, confident spot win (two
// frames, or one while the spot is already in use).
TEST(AfHybridChoice, SingleWindowAndTheSpot) {
    struct Case {
        const char* name;
        int32_t spot_pd, wait_spot, prev_mode;
        std::vector<int32_t> modes;
    };
    const Case cases[] = {
        {"no spot", 0, 0, 0, {0, 0, 0}},
        {"spot wins on the second frame", 5, 0, 0, {0, 5, 5}},
        {"pending spot in spot mode", 5, 0, 5, {5}},
        {"spot result too old", 5, 2, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Module m;
        m.hb.spot_pd = c.spot_pd;
        m.data->choice.spot_thr = 5;
        m.data->choice.spot_sat_limit = 5;
        m.data->param.pd_set.weak_in_use = 30;
        m.data->reception.wait_spot = c.wait_spot;
        for (size_t f = 0; f < c.modes.size(); ++f) {
            const af_PdWindowChoice out = m.choose(1, 1, c.prev_mode);
            EXPECT_EQ(out.mode, c.modes[f]) << c.name << " frame " << f;
            const bool spot = c.modes[f] == 5;
            EXPECT_EQ(out.dac, spot ? 640 : 100) << c.name;
            EXPECT_EQ(out.curve_range, spot ? 2222 : 1000) << c.name;
            EXPECT_EQ(out.sub_index, 0) << c.name;
        }
    }
}

// The forced spot replaces the values (the curve range stays) while the spot is enabled.
TEST(AfHybridChoice, SpotForced) {
    for (const int32_t spot_pd : {0, 1}) {
        Module m;
        m.pd.merge_select = 1;
        m.hb.spot_pd = spot_pd;
        m.data->frame_in.spot_forced = 1;
        const af_PdWindowChoice out = m.choose(3, 3, 1);
        EXPECT_EQ(out.mode, spot_pd ? 5 : 1);
        EXPECT_EQ(out.dac, spot_pd ? 640 : 170);
        EXPECT_EQ(out.pd_value, spot_pd ? 9 : -7);
        EXPECT_EQ(out.curve_range, 1007);
        EXPECT_EQ(out.sub_index, spot_pd ? 0 : 7);
    }
}

// A weak centre with a confident corner (type 3, a flat sky): the corner takes over on the second
// frame and lowers the corner and weak thresholds to min(HB corner conf thr, 102) - 2.
TEST(AfHybridChoice, CornerTakeOver) {
    struct Case {
        const char* name;
        int32_t type, hb_thr, corner_conf, flat_sky, spot_forced, src_cor, wait_cor, option;
        std::vector<int32_t> modes;
        int32_t thr_after;  // corner (and, once taken, weak) threshold after the frames
    };
    const Case cases[] = {
        {"corner after two frames", 3, 50, 99, 1, 0, 256, 0, 1, {1, 4, 4}, 48},
        {"threshold held to 100", 3, 300, 500, 1, 0, 256, 0, 1, {1, 4}, 100},
        {"threshold of 2 gives 0", 3, 2, 99, 1, 0, 256, 0, 1, {1, 4}, 0},
        {"no flat sky", 3, 50, 99, 0, 0, 256, 0, 1, {1, 1, 1}, 50},
        {"list B's corners", 3, 50, 99, 1, 0, 512, 0, 1, {1, 1}, 7},
        {"corners too old", 3, 50, 99, 1, 0, 256, 2, 1, {1, 1}, 7},
        {"spot mode", 3, 50, 99, 1, 0, 256, 0, 4, {5, 5}, 7},
        {"spot forced", 3, 50, 99, 1, 1, 256, 0, 1, {5, 5}, 7},
    };
    for (const Case& c : cases) {
        Module m;
        m.pd.merge_select = c.option;
        m.hb.corner_roi_type = c.type;
        m.hb.corner_conf_thr = c.hb_thr;
        m.hb.spot_pd = 1;
        m.hb.dyn_merge_iso = 100;
        m.data->frame_in.flat_sky = c.flat_sky;
        m.data->frame_in.spot_forced = c.spot_forced;
        af_HybridParam& p = m.data->param;
        p.corner_conf_thr = 7;  // the value before the first check
        p.centre_conf_thr = 95;
        p.pd_set.weak_in_use = 30;
        af_PdReception& rx = m.data->reception;
        rx.src_cor = c.src_cor;
        rx.wait_cor = c.wait_cor;
        rx.corner_count = 2;
        rx.corner[1] = af_PdWindowResult{5, 0, 0, 10, 10, 0, 480, static_cast<uint16_t>(c.corner_conf), 12, 0, 0};
        int32_t prev_mode = 1;
        for (size_t f = 0; f < c.modes.size(); ++f) {
            const af_PdWindowChoice out = m.choose(3, 3, prev_mode);
            EXPECT_EQ(out.mode, c.modes[f]) << c.name << " frame " << f;
            if (out.mode == 4) {
                EXPECT_EQ(out.dac, 480) << c.name;
                EXPECT_EQ(out.confidence, c.corner_conf) << c.name;
                EXPECT_EQ(out.pd_value, 12) << c.name;
                EXPECT_EQ(out.sub_index, 1) << c.name;
                EXPECT_EQ(p.pd_set.weak_in_use, c.thr_after) << c.name;
            }
            prev_mode = out.mode;
        }
        EXPECT_EQ(p.corner_conf_thr, c.thr_after) << c.name;
        if (c.thr_after == 7) {
            EXPECT_EQ(m.data->choice.corner_result, 102) << c.name;
        }
    }
}

// The full-ROI corner (type 4) may switch while the spot is not forced, whatever the sky.
TEST(AfHybridChoice, FullRoiCornerIgnoresTheSky) {
    Module m;
    m.pd.merge_select = 1;
    m.hb.corner_roi_type = 4;
    m.hb.corner_conf_thr = 50;
    af_HybridParam& p = m.data->param;
    p.corner_conf_thr = 50;
    p.centre_conf_thr = 95;
    af_PdReception& rx = m.data->reception;
    rx.corner_count = 8;
    for (int32_t i = 0; i < 8; ++i) rx.corner[i] = af_PdWindowResult{5, 0, 0, 10, 10, 0, 480, 99, 12, 0, 0};
    std::vector<int32_t> modes;
    int32_t prev_mode = 1;
    for (int f = 0; f < 4; ++f) {
        prev_mode = m.choose(3, 3, prev_mode).mode;
        modes.push_back(prev_mode);
    }
    // Steady corners need three frames of history before their variation counts.
    EXPECT_EQ(modes, (std::vector<int32_t>{1, 1, 1, 4}));
    EXPECT_EQ(p.corner_conf_thr, 48);
}

// ---- the dynamic merge/select

// A near object (windows 3, 4, 5 at 800) before a far background (200): the weighted select's
// window 4 is near, confident and clear of the background by 60 % of the span.
struct SkyModule : Module {
    std::vector<std::vector<int32_t>> asked;  // the rectangles the host was asked about
    int32_t status = 0, ratio = 0;
    SkyModule() {
        hb.pd_classify_num = 2;
        hb.dist = 10;
        data->param.pd_set.weak_in_use = 30;
        for (int32_t i = 0; i < 9; ++i) {
            list[i] = af_PdWindowResult{4, 10 * i, 20, 30, 40, 0, 200, 60, 0, 0, 0};
        }
        for (int32_t i = 3; i <= 5; ++i) list[i].dac = 800;
        data->choice.sel_index = 4;
        data->frame_in.sky_ratio = &SkyModule::query;
        data->frame_in.sky_context = this;
    }
    static int32_t query(void* context, const int32_t rect[4], int32_t* out) {
        SkyModule* self = static_cast<SkyModule*>(context);
        self->asked.push_back({rect[0], rect[1], rect[2], rect[3]});
        if (self->status == 0) *out = self->ratio;
        return self->status;
    }
};

TEST(AfHybridChoice, DynamicSelectCases) {
    struct Case {
        const char* name;
        int32_t sky_enable, flat_sky, status, ratio, stored, n_dist, weak, sel_conf, requested, current;
        int32_t mode, stored_after;
    };
    const Case cases[] = {
        {"near object: select", 0, 0, 0, 0, 0, 0, 30, 60, 2, 2, 1, 0},
        {"weak window", 0, 0, 0, 0, 0, 0, 55, 52, 2, 2, 2, 0},
        {"weak window, leaving select is easier", 0, 0, 0, 0, 0, 0, 55, 52, 2, 1, 1, 0},
        {"lonely window", 0, 0, 0, 0, 0, 1, 30, 60, 2, 2, 2, 0},
        {"sky ratio above the limit", 1, 0, 0, 30, 0, 0, 30, 60, 5, 5, 5, 30},
        {"sky ratio at the limit", 1, 0, 0, 20, 0, 0, 30, 60, 5, 5, 1, 20},
        {"unchanged takes the stored ratio", 1, 0, 0, -1, 25, 0, 30, 60, 2, 2, 2, 25},
        {"no ratio with a flat sky", 1, 1, 3, 0, 25, 0, 30, 60, 2, 2, 2, 0},
        {"no ratio without a flat sky", 1, 0, 3, 0, 25, 0, 30, 60, 2, 2, 1, 0},
        // Sky enable 50 puts the limit at 500: the near cluster at 800 is no sky.
        {"near cluster past the sky limit", 50, 0, 0, 30, 0, 0, 30, 60, 2, 2, 1, 30},
    };
    for (const Case& c : cases) {
        SkyModule m;
        m.hb.n_dist = c.n_dist;
        m.data->param.pd_set.weak_in_use = c.weak;
        m.list[4].confidence = static_cast<uint16_t>(c.sel_conf);
        m.data->frame_in.ai_sky_enable = c.sky_enable;
        m.data->frame_in.flat_sky = c.flat_sky;
        m.data->frame_in.sky_ratio_limit = 20;
        m.data->choice.sky_ratio = c.stored;
        m.status = c.status;
        m.ratio = c.ratio;
        EXPECT_EQ(SelectSky(m.data.get(), m.list, 3, 3, c.requested, c.current), c.mode) << c.name;
        EXPECT_EQ(m.data->choice.sky_ratio, c.stored_after) << c.name;
        const size_t calls = c.sky_enable != 0 ? 1u : 0u;
        ASSERT_EQ(m.asked.size(), calls) << c.name;
        if (calls) {
            EXPECT_EQ(m.asked[0], (std::vector<int32_t>{40, 20, 30, 40})) << c.name;
        }
    }
}

// A change persists for the HB smooth count (half while requested and current differ); above the
// dynamic ISO the requested mode comes at once; without clusters select stays only where it is.
TEST(AfHybridChoice, DynamicSelectHysteresisIsoAndNoClusters) {
    {
        SkyModule m;
        m.hb.smooth = 3;
        std::vector<int32_t> modes;
        for (int f = 0; f < 3; ++f) modes.push_back(SelectSky(m.data.get(), m.list, 3, 3, 2, 2));
        EXPECT_EQ(modes, (std::vector<int32_t>{2, 2, 1}));
        EXPECT_EQ(m.data->choice.dyn_change, 0);
        // Requested 2 against select 1, the window now weak: the smooth count halves to 1.
        m.data->param.pd_set.weak_in_use = 55;
        m.list[4].confidence = 40;
        EXPECT_EQ(SelectSky(m.data.get(), m.list, 3, 3, 2, 1), 2);
    }
    {
        SkyModule m;
        m.hb.smooth = 3;
        m.hb.dyn_merge_iso = 100;
        m.data->choice.dyn_change = 2;
        m.data->frame_in.ai_sky_enable = 1;
        EXPECT_EQ(SelectSky(m.data.get(), m.list, 3, 3, 5, 1), 5);
        EXPECT_EQ(m.data->choice.dyn_change, 0);
        EXPECT_TRUE(m.asked.empty());
    }
    for (const int32_t current : {1, 2}) {
        SkyModule m;
        m.data->param.pd_set.weak_in_use = 70;  // no window confident enough to cluster
        EXPECT_EQ(SelectSky(m.data.get(), m.list, 3, 3, 2, current), current == 1 ? 1 : 2);
    }
}

// Merge/Select 3 runs the dynamic check once a frame with the weighted select's window.
TEST(AfHybridChoice, OptionThreeAsksTheSkyOncePerFrame) {
    SkyModule m;
    m.pd.merge_select = 3;
    m.pd.select_conf = 0;
    m.pd.select_sp = 1;  // the centre window 4 wins
    m.data->frame_in.ai_sky_enable = 1;
    m.data->frame_in.sky_ratio_limit = 20;
    m.ratio = 10;
    const af_PdWindowChoice out = m.choose(3, 3, 2);
    EXPECT_EQ(out.mode, 1);
    EXPECT_EQ(out.sub_index, 4);
    EXPECT_EQ(out.dac, 800);
    EXPECT_EQ(m.asked.size(), 1u);
}

TEST(AfHybridChoice, DynamicSwitchPending) {
    struct Case {
        const char* name;
        int32_t kind, mode, dyn_change, corner_result, corner_type, spot_result, spot_pd, customer;
        int32_t expected;
    };
    const Case cases[] = {
        {"quiet", 4, 1, 0, 102, 2, 102, 5, 0, 0},
        {"select changing", 4, 1, 1, 102, 0, 102, 0, 0, 1},
        {"merge changing", 4, 2, 2, 102, 0, 102, 0, 0, 1},
        {"spot mode ignores the dynamic counter", 4, 5, 1, 102, 0, 102, 0, 0, 0},
        {"corner pending", 4, 4, 0, 104, 3, 102, 0, 0, 1},
        {"corner pending without corners", 4, 4, 0, 104, 0, 102, 0, 0, 0},
        {"corner switched", 4, 4, 0, 101, 3, 102, 0, 0, 0},
        {"spot pending", 4, 5, 0, 102, 0, 104, 5, 0, 1},
        {"spot pending, spot off", 4, 5, 0, 102, 0, 104, 0, 0, 0},
        {"customer", 4, 1, 0, 102, 0, 102, 0, 1, 1},
        {"customer word 2", 4, 1, 0, 102, 0, 102, 0, 2, 0},
        {"other kind", 1, 1, 1, 104, 3, 104, 5, 1, 0},
    };
    for (const Case& c : cases) {
        HybridTestModule m;
        m.data->dafio_mode = c.mode;
        m.data->choice.dyn_change = c.dyn_change;
        m.data->choice.corner_result = c.corner_result;
        m.hb.corner_roi_type = c.corner_type;
        m.data->choice.spot_result = c.spot_result;
        m.hb.spot_pd = c.spot_pd;
        m.data->reception.customer_word = c.customer;
        EXPECT_EQ(Hybrid_IsDynamicSwitchPending(m.data.get(), c.kind), c.expected) << c.name;
    }
    EXPECT_EQ(Hybrid_IsDynamicSwitchPending(nullptr, 4), 0);
}

// The set-up reads the FV grid the last centre request stored, the AP2 size and switch, and the
// source of the last PD result.
TEST(AfHybridChoice, SetupWords) {
    HybridTestModule m;
    m.hb.sub_win_cols = 3;
    m.hb.sub_win_rows = 3;
    m.hb.fv_sub_win_cols = 4;
    m.hb.fv_sub_win_rows = 2;
    m.hb.caf_win_pct[0] = 40;
    m.data->param.ap2_enable = 1;
    m.data->param.ap2_w_pct = 150;
    m.data->param.ap2_h_pct = 120;
    m.data->frame_out.pd_source_id = 512;
    struct Case {
        int32_t roi_w, cols, rows;
    } cases[] = {{400, 4, 2}, {100, 1, 1}};
    for (const Case& c : cases) {
        af_PdBlockAnswer out = {};
        const af_PdWindow roi = {4, 0, 0, c.roi_w, 300, 0};
        getPdBlocks_Hybrid(m.data.get(), 0, 1000, 750, &roi, &out);
        af_Hybrid_SetupWords w;
        Hybrid_GetSetupWords(m.data.get(), &w);
        EXPECT_EQ(w.grid[0], c.cols) << c.roi_w;
        EXPECT_EQ(w.grid[1], c.rows) << c.roi_w;
        EXPECT_EQ(w.window_mode, 512);
        EXPECT_EQ(w.ap2_size[0], 150);
        EXPECT_EQ(w.ap2_size[1], 120);
        EXPECT_EQ(w.ap2_flag, 1);
        EXPECT_EQ(w.md_source_active, 0);
    }
}

}  // namespace

}  // namespace af_hybrid_choice_test
