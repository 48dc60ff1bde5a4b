// The hybrid frame decisions: the PD thresholds of the frame, the laser-or-PD choice and its
// result, the threshold set by ROI kind, and the target history.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "af_hybrid.h"
#include "af_test_host.h"

namespace {

// The setup passes the addresses of the three tuning views, which live beside the hybrid data, so
// a Frame has to stay in place while its data is used. Tests change the views between construction
// and init().
struct Frame {
    std::unique_ptr<af_Hybrid_Data> data{new af_Hybrid_Data()};
    af_pd_View pd = {};
    af_ld_View ld = {};
    af_hb_View hb = {};

    // The threshold pair 30 and 80 is the baseline that later tests lean on: a test that sets no
    // PD thresholds of its own expects weak 30 and strong 80.
    Frame() {
        af_test::install(1);
        pd.pd_enable = 1;
        pd.caf_weak = 30;
        pd.caf_strong = 80;
        ld.ld_enable = 1;
        af_Hybrid_Setup setup = {};
        setup.tuning = {&hb, &pd, &ld};
        setup.table_span = 1000;
        setup.md3x3 = -1;
        Hybrid_Setup(data.get(), &setup);
    }
    // The returned reference points into the Frame's own data, so a test reads the effect of later
    // calls through it without fetching it again.
    af_HybridParam& init() {
        InitHB(data.get());
        return data->param;
    }
};

TEST(HybridUpdatePdCfg, WeakByLvSegments) {
    // LV points 90, 70, 50 with weak thresholds 10, 20, 40.
    struct Case {
        // Between two points the threshold is interpolated: 80 is halfway from 90 to 70 and gives
        // (10 + 20) / 2 = 15, and 60 gives (20 + 40) / 2 = 30. Beyond the ends it is held, so 200
        // gives 10 and -5 gives 40.
        int32_t lv, weak;
    } cases[] = {{70, 20}, {80, 15}, {60, 30}, {200, 10}, {-5, 40}};
    for (const Case& c : cases) {
        Frame f;
        f.pd.weak_lv_points[0] = 90;
        f.pd.weak_lv_points[1] = 70;
        f.pd.weak_lv_points[2] = 50;
        f.pd.conf_def_weak[0] = 10;
        f.pd.conf_def_weak[1] = 20;
        f.pd.conf_def_weak[2] = 40;
        af_HybridParam& p = f.init();
        f.data->frame_in.lv = c.lv;
        UpdatePdCfg(f.data.get());
        EXPECT_EQ(p.pd_set.caf_weak, c.weak) << c.lv;
        EXPECT_EQ(p.centre_conf_thr, c.weak);
    }
}

TEST(HybridUpdatePdCfg, MovingTrackTafAndPointLight) {
    Frame f;
    // The thousands part, 12, is the weak threshold expected once moving_track is set.
    f.pd.caf_weak = 12030;
    f.pd.taf_strong = 5090;  // TAF strong 90, saturation limit 5
    af_HybridParam& p = f.init();
    af_HybridFrameInput& in = f.data->frame_in;
    in.moving_track = 1;
    in.taf_flag = 1;
    in.sat_count = 5;  // not above the limit
    UpdatePdCfg(f.data.get());
    EXPECT_EQ(p.pd_set.caf_weak, 12);
    EXPECT_EQ(p.pd_set.taf_strong, 90);
    // One above the limit of 5 is enough: TAF strong goes from 90 to 140.
    in.sat_count = 6;
    UpdatePdCfg(f.data.get());
    EXPECT_EQ(p.pd_set.taf_strong, 140);
    // Point light: only positive strong values replace; the count must exceed the threshold.
    in.taf_flag = 0;
    // The light value 20 is under its limit of 50, so the count alone decides below. At 100 it
    // equals the threshold and changes nothing; at 101 the replacement takes place.
    in.lv = 20;
    in.pl_lv_limit = 50;
    in.pl_count_thr = 100;
    in.pl_caf_strong = 0;
    in.pl_taf_strong = 60;
    in.stat7 = 100;
    UpdatePdCfg(f.data.get());
    EXPECT_EQ(p.pd_set.taf_strong, 140);
    in.stat7 = 101;
    UpdatePdCfg(f.data.get());
    // pl_caf_strong is 0, so CAF strong keeps 80 while TAF strong takes the positive 60.
    EXPECT_EQ(p.pd_set.caf_strong, 80);
    EXPECT_EQ(p.pd_set.taf_strong, 60);
    in.moving_track = 0;
    UpdatePdCfg(f.data.get());
    EXPECT_EQ(p.pd_set.caf_weak, 12);  // stays at the current value
}

TEST(HybridMultiSource, ScoresAndFixedModes) {
    // PD and LD source thresholds weak 30, strong 70; priorities High 111, Mid 212, Low 101.
    struct Case {
        // In selected, 2 is PD and 4 is LD; mode 6 carries both bits and lets the scores decide.
        // Against 30 and 70, confidence 80 is level 3 and 50 is level 2.
        int32_t mode, pd_active, ld_active, pd_conf, ld_conf, before, selected;
    } cases[] = {
        {6, 1, 1, 80, 80, 0, 4},  // equal levels: LD 1+96, PD 1+96: LD wins the tie
        {6, 1, 1, 50, 80, 0, 4},
        {6, 1, 1, 80, 50, 0, 2},  // PD level 3 beats LD level 2
        {6, 1, 0, 10, 90, 0, 2},  // LD inactive
        {6, 0, 0, 80, 80, 4, 4},  // none active: the selection stays
        {2, 1, 1, 0, 90, 0, 2},   // the mode word alone decides
        {4, 1, 1, 90, 0, 0, 4},
    };
    for (const Case& c : cases) {
        Frame f;
        f.pd.source_weak = f.ld.source_weak = 30;
        f.pd.source_strong = f.ld.source_strong = 70;
        f.hb.multi_source[0] = 111;
        f.hb.multi_source[1] = 212;
        f.hb.multi_source[2] = 101;
        f.init();
        f.data->mode_word = c.mode;
        f.data->pd_active = c.pd_active;
        f.data->ld_active = c.ld_active;
        f.data->selected = c.before;
        // The source results are written by hand, so the choice is tested without running a frame;
        // the third value is the confidence that is scored.
        f.data->frame_out.pd = {300, 5, c.pd_conf, 2};
        f.data->frame_out.ld = {400, 700, c.ld_conf, 4};
        Hybrid_ChooseSource(f.data.get());
        EXPECT_EQ(f.data->selected, c.selected) << c.mode << " " << c.pd_conf << " " << c.ld_conf;
    }
}

TEST(HybridMultiSource, ResultClampsTheTarget) {
    Frame f;
    f.init();
    f.data->frame_in.inf = 100;
    f.data->frame_in.mac = 600;
    f.data->frame_in.lens_pos = 250;
    // The target 900 lies past the mac end of 600. The clamp must show in the source's own result
    // as well as in multi_result, while the other three values pass unchanged.
    f.data->frame_out.ld = {900, 120, 77, 4};
    f.data->selected = 4;
    Hybrid_SourceResult(f.data.get());
    EXPECT_EQ(f.data->frame_out.ld.target, 600);
    const int32_t ld[4] = {600, 120, 77, 4};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(f.data->multi_result[i], ld[i]);
    // With no source selected the result falls back to the lens position 250 with zero confidence,
    // so the target asks for no movement.
    f.data->selected = 0;
    Hybrid_SourceResult(f.data.get());
    const int32_t none[4] = {250, 0, 0, 0};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(f.data->multi_result[i], none[i]);
}

TEST(HybridThresholds, SetByRoiKind) {
    struct Case {
        // Kinds 3, 2, 1 and 4 pick the FD, OT, TAF and CAF pairs. With nothing selected the PD set
        // applies, and {4, 3} expects zeros because no LD thresholds are given for that kind.
        int32_t selected, kind, weak, strong;
    } cases[] = {{2, 3, 11, 12}, {2, 2, 13, 14}, {2, 1, 15, 16}, {0, 4, 30, 80}, {4, 3, 0, 0}, {4, 1, 17, 18}, {4, 4, 5, 6}};
    for (const Case& c : cases) {
        Frame f;
        f.pd.fd_weak = 11;
        f.pd.fd_strong = 12;
        f.pd.ot_weak = 13;
        f.pd.ot_strong = 14;
        f.pd.taf_weak = 15;
        f.pd.taf_strong = 16;
        f.ld.taf_weak = 17;
        f.ld.taf_strong = 18;
        f.ld.caf_weak = 5;
        f.ld.caf_strong = 6;
        af_HybridParam& p = f.init();
        f.data->selected = c.selected;
        f.data->frame_in.roi_kind = c.kind;
        Hybrid_ChooseThresholds(f.data.get());
        // The addresses are compared: thr_in_use points into param and is no copy, so it follows
        // later changes to that set.
        EXPECT_EQ(f.data->thr_in_use, c.selected == 4 ? &p.ld_set : &p.pd_set);
        EXPECT_EQ(f.data->thr_in_use->weak_in_use, c.weak);
        EXPECT_EQ(f.data->thr_in_use->strong_in_use, c.strong);
    }
}

TEST(HybridFrame, ProcessFrameResultAndHistory) {
    Frame f;
    f.init();
    EXPECT_EQ(Hybrid_ProcessFrame(nullptr), -999);
    f.data->pd_active = 1;
    f.data->ld_active = 1;
    f.data->mode_word = 6;
    EXPECT_EQ(Hybrid_ProcessFrame(f.data.get()), 100);
    const af_HybridFrameResult& out = f.data->frame_out;
    // The outputs are checked against the module's own state, not fixed numbers, so the test holds
    // whichever source wins. One frame adds one history entry.
    EXPECT_EQ(out.multi.target, f.data->multi_result[0]);
    EXPECT_EQ(out.multi.confidence, f.data->multi_result[2]);
    EXPECT_EQ(out.selected, f.data->selected);
    EXPECT_EQ(out.ld_active, 1);
    EXPECT_EQ(out.thr, f.data->thr_in_use);
    EXPECT_EQ(f.data->history_pos, 1);
    EXPECT_EQ(f.data->history_target[0], f.data->multi_result[0]);
}

// A history filled by pushes of {target, confidence}.
void push(af_Hybrid_Data* d, int32_t target, int32_t conf) {
    const af_HybridHistoryEntry e = {target, 0, conf};
    // ASSERT_EQ needs a function returning void, and a failure leaves this helper alone: the
    // calling test carries on.
    ASSERT_EQ(Hybrid_UpdateHistory(d, kHybridHistPush, &e, 0, 0, nullptr), 100);
}

TEST(HybridHistory, WeightedTargetCounts) {
    Frame f;
    f.init();
    af_Hybrid_Data* d = f.data.get();
    push(d, 100, 10);
    push(d, 200, 30);
    push(d, 400, 60);
    int32_t r = -1;
    Hybrid_UpdateHistory(d, kHybridHistWeighted, nullptr, 0, 0, &r);  // the 3 entries
    EXPECT_EQ(r, (1000 + 6000 + 24000) / 100);
    Hybrid_UpdateHistory(d, kHybridHistWeighted, nullptr, 25, 0, &r);  // 20, the empty ones weigh 0
    EXPECT_EQ(r, 310);
    // A count of 1 takes the newest entry, so its confidence cancels out.
    Hybrid_UpdateHistory(d, kHybridHistWeighted, nullptr, 1, 0, &r);
    EXPECT_EQ(r, 400);
    EXPECT_EQ(Hybrid_UpdateHistory(nullptr, kHybridHistWeighted, nullptr, 1, 0, &r), -999);
    // The ring wraps: 24 pushes in all keep the newest 20.
    for (int32_t i = 0; i < 21; ++i) push(d, 1000 + i, 50);
    // 3 + 21 = 24 pushes into 20 places leave the write position at 24 - 20 = 4.
    EXPECT_EQ(d->history_pos, 4);
    Hybrid_UpdateHistory(d, kHybridHistWeighted, nullptr, 1, 0, &r);
    EXPECT_EQ(r, 1020);
    // Equal confidences make this a plain mean, 1010.5, which integer division cuts to 1010.
    Hybrid_UpdateHistory(d, kHybridHistWeighted, nullptr, 20, 0, &r);
    EXPECT_EQ(r, 1010);  // 1001..1020
}

// The fine search's start answers the weighted target of the last three entries and the active
// thresholds, as the single calls do; an empty history leaves the lens position.
TEST(HybridHistory, FineSearchStartAnswersAsTheSingleCalls) {
    Frame f;
    f.init();
    af_Hybrid_Data* d = f.data.get();
    af_Hybrid_FineStart start{};
    Hybrid_StartFineSearch(d, 640, &start);
    EXPECT_EQ(start.weighted_target, 640);
    push(d, 100, 10);
    push(d, 200, 30);
    push(d, 400, 60);
    push(d, 300, 20);
    Hybrid_StartFineSearch(d, 640, &start);
    // w starts at the same fallback that the start call received; -1 in the other two would reveal
    // an output left unwritten.
    int32_t w = 640, thr = -1, wait = -1;
    Hybrid_UpdateHistory(d, kHybridHistWeighted, nullptr, 3, 0, &w);
    Hybrid_GetActiveThresholds(d, &thr, &wait);
    EXPECT_EQ(std::vector<int32_t>({start.weighted_target, start.conf_threshold, start.wait_max}),
              std::vector<int32_t>({w, thr, wait}));
    // The oldest of the four pushes, {100, 10}, is outside the three entries: 36000 / 110 = 327.
    EXPECT_EQ(w, (6000 + 24000 + 6000) / 110);
    EXPECT_EQ(thr, 30);
    // start still holds the earlier answer, so this also shows that a null module overwrites it,
    // with the given position and zero thresholds.
    Hybrid_StartFineSearch(nullptr, 640, &start);
    EXPECT_EQ(std::vector<int32_t>({start.weighted_target, start.conf_threshold, start.wait_max}),
              std::vector<int32_t>({640, 0, 0}));
}

TEST(HybridHistory, JumpCheckAtAndPastTheLimit) {
    struct Case {
        // The stored target is 499. A distance of 150 (649 or 349) keeps the history, and 151 (650
        // or 348) empties it, but not at confidence 40, although that is above the weak threshold.
        int32_t target, conf, pos_after;
    } cases[] = {{650, 60, 0}, {649, 60, 1}, {650, 40, 1}, {349, 60, 1}, {348, 60, 0}};
    for (const Case& c : cases) {
        Frame f;
        f.init();  // weak in use 30
        push(f.data.get(), 499, 50);
        const af_HybridHistoryEntry e = {c.target, 0, c.conf};
        // The check adds no entry itself: the position stays at 1 when the history is kept.
        Hybrid_UpdateHistory(f.data.get(), kHybridHistCheck, &e, 0, 0, nullptr);
        EXPECT_EQ(f.data->history_pos, c.pos_after) << c.target << " " << c.conf;
    }
}

TEST(HybridHistory, SpreadAndMinimumConfidence) {
    Frame f;
    f.init();
    af_Hybrid_Data* d = f.data.get();
    d->frame_in.inf = 0;
    d->frame_in.mac = 1000;
    push(d, 100, 50);
    push(d, 300, 60);
    int32_t r = 0;
    Hybrid_UpdateHistory(d, kHybridHistSpread, nullptr, 2, 50, &r);
    EXPECT_EQ(r, 100);  // std 100 over a span of 1000, per mille
    // One entry below the minimum is enough to refuse: 50 fails against 51 though the other has
    // 60.
    Hybrid_UpdateHistory(d, kHybridHistSpread, nullptr, 2, 51, &r);
    EXPECT_EQ(r, -2);
    // Host DACs up to 65,535: the squares do not overflow.
    d->frame_in.mac = 0;
    push(d, 0, 90);
    push(d, 65535, 90);
    push(d, 0, 90);
    push(d, 65535, 90);
    // The range is now empty, so the expected value is the plain deviation, 32767.5 cut to 32767,
    // not a per mille share. 65,535 squared would not fit in 32 bits signed.
    Hybrid_UpdateHistory(d, kHybridHistSpread, nullptr, 4, 0, &r);
    EXPECT_EQ(r, 32767);
}

TEST(HybridHistory, TableWeightedRowFromNewestConfidence) {
    Frame f;
    f.init();
    af_Hybrid_Data* d = f.data.get();
    const int32_t targets[5] = {500, 400, 300, 200, 100};  // oldest first
    for (int32_t t : targets) push(d, t, 50);
    int32_t r = 0;
    // Newest confidence 50: row 2 (50, 30, 20, 0, 0) on the newest 100, 200, 300.
    Hybrid_UpdateHistory(d, kHybridHistTable, nullptr, 0, 0, &r);
    // The row's weights add up to 100, hence the divisor: 17000 / 100 = 170. Its two zeros drop
    // the oldest targets, 400 and 500.
    EXPECT_EQ(r, (50 * 100 + 30 * 200 + 20 * 300) / 100);
    push(d, 100, 100);  // row 4: the newest alone
    Hybrid_UpdateHistory(d, kHybridHistTable, nullptr, 0, 0, &r);
    EXPECT_EQ(r, 100);
}

}  // namespace
