// The hybrid input stage: list ages and stale results, the choice between list A and list B, the
// AP overlap reset, the laser input, the PDMUL merge, the confidence remap, the wait-count queries
// and the lens-at-target check; and frames built from host-format result lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "af_hybrid.h"
#include "af_test_host.h"

namespace {

// Feeds hand-built window lists, laser readings and tuning values into the hybrid input stage and
// checks its results, the state it keeps between frames and its log lines. Hb owns the data buffer
// and the tuning records; a test edits hb, pd or ld, calls init(), then adjusts frame_in or the
// reception state. addWindow and validList build the lists, and frame() runs them through
// Hybrid_DafIOInput. Ages, wait counts, source choices and held modes live in the data, so the
// order of frames within a test matters, and independent cases get a fresh Hb.
struct Hb {
    std::unique_ptr<af_Hybrid_Data> data{new af_Hybrid_Data()};
    af_pd_View pd = {};
    af_ld_View ld = {};
    af_hb_View hb = {};
    // Five positions are given and the other 25 are zero; hb_table_count is 5 to match. The merge
    // cases rely on these positions as bin edges.
    int32_t table[30] = {0, 50, 150, 250, 350};  // the copy takes all 30 positions

    explicit Hb(int32_t level = 1) {
        af_test::install(level);
        pd.pd_enable = 1;
        pd.caf_weak = 30;
        pd.caf_strong = 80;
        ld.ld_enable = 1;
        af_Hybrid_Setup setup = {};
        // The set-up receives the addresses of this object's own records. Tests change those
        // records after the constructor and before init(), so the Hb must stay where it was built
        // while the data is in use.
        setup.tuning = {&hb, &pd, &ld};
        setup.table_span = 1000;
        setup.limit_a = 9999;
        setup.limit_b = 120;
        setup.md3x3 = -1;
        setup.hb_table_count = 5;
        setup.hb_table_pos = table;
        Hybrid_Setup(data.get(), &setup);
    }
    // Runs InitHB on the tuning as it stands now, then gives the frame input a centre ROI (kind 4)
    // over a 0 to 1000 range. Tuning for a case has to be set before this call, frame_in values
    // after it. The returned pointer still belongs to the Hb.
    af_Hybrid_Data* init() {
        InitHB(data.get());
        af_HybridFrameInput& in = data->frame_in;
        in.inf = 0;
        in.mac = 1000;
        in.range_upper = 1000;
        in.roi_kind = 4;
        return data.get();
    }
};

// Appends one window at index count and raises the count. Windows are 40 x 30, 100 apart in x and
// numbered from 7, so two windows at their default places do not overlap. There is no bound check:
// the caller must keep count below the list's capacity, and must not append after setting count to
// a false value.
void addWindow(af_WinStatBuf* l, int32_t kind, int32_t dac, int32_t conf, int32_t sat = 0) {
    const int32_t i = l->count++;
    l->kind[i] = kind;
    l->target_dac[i] = static_cast<uint16_t>(dac);
    l->confidence[i] = static_cast<uint16_t>(conf);
    l->saturation[i] = sat;
    l->windows[i] = af_WinStatWindow{100 * i, 50, 40, 30, 7 + i};
}

// A list holding this frame's results, of list A's source unless said.
af_WinStatBuf validList(int32_t source = 256) {
    af_WinStatBuf l = {};
    l.valid = 1;
    l.source_id = source;
    return l;
}

// One frame of the PD part on lists A and B (null: not given).
void frame(af_Hybrid_Data* d, int32_t number, const af_WinStatBuf* a, const af_WinStatBuf* b) {
    d->frame_in.frame_number = number;
    d->frame_in.list_a = a;
    d->frame_in.list_b = b;
    Hybrid_DafIOInput(d);
}

TEST(HybridInput, ListAgesKeepThenDropTheCentreConfidence) {
    Hb h;
    af_Hybrid_Data* d = h.init();
    af_WinStatBuf a = validList();
    addWindow(&a, 4, 300, 60);
    // The copy is taken after the window was added, so it still carries confidence 60. What the
    // stage keeps or drops below therefore depends on valid being 0 and on the age, not on an
    // empty list.
    af_WinStatBuf stale = a;
    stale.valid = 0;
    frame(d, 10, &a, nullptr);
    EXPECT_EQ(d->reception.age[0], 0);
    EXPECT_EQ(d->reception.cen_conf_l[0], 60);
    frame(d, 11, &stale, nullptr);
    EXPECT_EQ(d->reception.age[0], 1);
    EXPECT_EQ(d->reception.cen_conf_l[0], 60);  // the previous confidence
    frame(d, 12, &stale, nullptr);
    EXPECT_EQ(d->reception.age[0], 2);
    EXPECT_EQ(d->reception.cen_conf_l[0], 0);
    // An age about to pass the frame period comes back as 2: never fresh.
    d->reception.age[0] = 9999;
    // One more stale frame would take the age from 9999 past the period. If it wrapped to 0 or 1
    // instead, an old result would count as fresh again, so the age lands on 2, the first value at
    // which the confidence was dropped above.
    frame(d, 13, &stale, nullptr);
    EXPECT_EQ(d->reception.age[0], 2);
}

// Each case receives one centre window, then jumps straight to a later frame number with no lists.
// Gaps of 11 and 14 clear the result, while 10 and 15 leave it, so the clearing is tied to a band
// of gaps and not to everything beyond 10. The wrap case must compute its gap across the period: a
// plain 2 - 9990 would be negative.
TEST(HybridInput, CentreResultClearedAtAgeElevenAndAcrossTheWrap) {
    struct Case {
        int32_t received, now;
        bool cleared;
    } cases[] = {{100, 110, false}, {100, 111, true}, {100, 114, true}, {100, 115, false},
                 {9998, 1, false},  {9990, 2, true}};  // 9990 -> 2 is 11 frames over the wrap
    for (const Case& c : cases) {
        Hb h;
        af_Hybrid_Data* d = h.init();
        af_WinStatBuf a = validList();
        addWindow(&a, 4, 300, 60);
        frame(d, c.received, &a, nullptr);
        ASSERT_EQ(d->reception.cen_count, 1);
        frame(d, c.now, nullptr, nullptr);
        EXPECT_EQ(d->reception.cen_count, c.cleared ? 0 : 1) << c.received << "->" << c.now;
    }
}

// Calls the chooser directly, with list B's age and the previous choice written by hand. In the
// plain mode the other list must lead by the hysteresis of 5: from A at 60, B at 64 changes
// nothing and 65 switches. A list B that is invalid or two frames old gives way to A even when its
// confidence or the digit favours it.
TEST(HybridInput, SourceChoice) {
    struct Case {
        const char* what;
        // r is the choice left by the previous frame, a and b say whether each list is usable, and
        // ca and cb are their confidences. pick is the returned source, choice the one remembered
        // for the next frame.
        int32_t level_based, digit, force, age_b, r, a, b, ca, cb, q2, pick, choice;
    } cases[] = {
        {"plain: B 4 above A keeps A", 0, 0, 0, 0, 1, 1, 1, 60, 64, 1, 1, 1},
        {"plain: B 5 above A takes B", 0, 0, 0, 0, 1, 1, 1, 60, 65, 1, 2, 2},
        {"plain: A 4 above B keeps B", 0, 0, 0, 0, 2, 1, 1, 65, 61, 1, 2, 2},
        {"plain: A 5 above B takes A", 0, 0, 0, 0, 2, 1, 1, 66, 61, 1, 1, 1},
        {"plain: B two frames old", 0, 0, 0, 2, 2, 1, 1, 10, 90, 1, 1, 1},
        {"plain: B chosen but invalid", 0, 0, 0, 0, 1, 1, 0, 10, 90, 1, 1, 1},
        {"digit 1 forces A", 0, 1, 0, 0, 1, 1, 1, 10, 90, 1, 1, 1},
        {"digit 2 forces B while fresh", 0, 2, 0, 0, 1, 1, 1, 90, 10, 1, 2, 2},
        {"digit 2 with B stale", 0, 2, 0, 2, 1, 1, 1, 90, 10, 1, 1, 1},
        {"force flag takes B", 0, 0, 1, 1, 1, 1, 1, 90, 10, 1, 2, 2},
        // Level-based: strong 70, weak 30, hysteresis 5.
        {"levels: B strong over A weak", 1, 0, 0, 0, 1, 1, 1, 40, 80, 1, 2, 2},
        {"levels: same level, q1 1 keeps A", 1, 0, 0, 0, 1, 1, 1, 40, 60, 1, 1, 1},
        {"levels: both strong, q2 2, beyond the hysteresis", 1, 0, 0, 0, 1, 1, 1, 72, 76, 2, 2, 2},
        {"levels: both strong, q2 2, within the hysteresis", 1, 0, 0, 0, 1, 1, 1, 72, 75, 2, 1, 1},
        {"levels: A back over B", 1, 0, 0, 0, 2, 1, 1, 80, 40, 1, 1, 1},
        {"levels: A not above its weak", 1, 0, 0, 0, 2, 1, 1, 30, 20, 1, 2, 2},
        {"levels: A not above its weak, B stale", 1, 0, 0, 2, 2, 1, 1, 30, 20, 1, 1, 1},
    };
    for (const Case& c : cases) {
        Hb h;
        h.hb.source_select_mode = c.level_based;
        h.hb.hysteresis = 5;
        h.hb.source2_select_mode = c.digit;  // the centre digit
        af_Hybrid_Data* d = h.init();
        d->assist_roi[0] = c.force;
        d->reception.age[1] = c.age_b;
        d->reception.choice[kChoiceCen] = c.r;
        // The constants are strong 70, weak 30 and a q1 of 1; q2 comes from the case. With equal
        // levels, q1 at 1 keeps A at 40 against 60, while q2 at 2 lets B win among strong results
        // at 72 against 76.
        const af_PdSourceAsk ask = {kChoiceCen, c.a, c.b, c.ca, c.cb, 70, 30, 1, c.q2};
        EXPECT_EQ(Hybrid_ChoosePdSource(d, &ask), c.pick) << c.what;
        // The choice must be stored as well as returned, because the next call starts its
        // hysteresis from it.
        EXPECT_EQ(d->reception.choice[kChoiceCen], c.choice) << c.what;
    }
}

// The asked window moves while the received one stays at x 0. A shift of 10 leaves 30 of 40
// columns shared, exactly 75 %, and the record stays; a shift of 11 leaves 29, and the record is
// zeroed and the change flag set. The limit itself therefore still passes.
TEST(HybridInput, ApRecordDroppedWhenItSharesLessThan75PercentOfTheAskedWindow) {
    for (int32_t shift : {10, 11}) {  // a 40-wide window moved 10 shares 75 %, 11 shares 72 %
        Hb h;
        af_Hybrid_Data* d = h.init();
        d->frame_in.roi_kind = 1;
        const int32_t asked[5] = {shift, 50, 40, 30, 7};
        memcpy(d->ap_window, asked, sizeof asked);
        af_WinStatBuf a = validList();
        addWindow(&a, 1, 400, 70);  // window 0 at x 0, 40 x 30
        frame(d, 5, &a, nullptr);
        EXPECT_EQ(d->reception.ap.dac, shift == 10 ? 400 : 0) << shift;
        EXPECT_EQ(d->reception.ap_chg, shift == 10 ? 0 : 1) << shift;
    }
}

TEST(HybridInput, ApAndFaceWaitsByOverlap) {
    Hb h;
    af_Hybrid_Data* d = h.init();
    af_HandleInput in = {};
    d->frame_in.handle = &in;
    d->frame_in.roi_kind = 1;
    const int32_t asked[5] = {0, 50, 40, 30, 7};
    memcpy(d->ap_window, asked, sizeof asked);
    af_WinStatBuf a = validList();
    addWindow(&a, 1, 400, 70);
    // The handle holds the address of this local, so moving the focus area between frames is
    // enough to change the overlap seen by the next one.
    in.focus_area = af_Rect{0, 50, 40, 30};
    frame(d, 5, &a, nullptr);
    EXPECT_EQ(d->reception.wait_ap, 0);
    in.focus_area = af_Rect{5, 50, 40, 30};  // 87 % of the AP window
    frame(d, 6, &a, nullptr);
    // The window was received, yet it counts as a wait because the focus area has moved: 35 of 40
    // columns are shared. One wait is enough to make the zero query answer 0.
    EXPECT_EQ(d->reception.wait_ap, 1);
    EXPECT_EQ(Hybrid_IsTypeLimitZero(d, 1), 0);
    // A frame without AP windows counts on; beyond 1 the AP result reads 0.
    frame(d, 7, nullptr, nullptr);
    EXPECT_EQ(d->reception.wait_ap, 2);
    EXPECT_EQ(d->frame_out.pd.target, 0);
    EXPECT_EQ(d->frame_out.pd.confidence, 0);
    // The ROI change resets the counts.
    d->frame_in.roi_change = 1;
    frame(d, 8, nullptr, nullptr);
    // The reset comes before this frame's own counting. Frame 8 has no windows either, so the
    // count goes from 2 to 0 and then to 1, not to 3.
    EXPECT_EQ(d->reception.wait_ap, 1);
}

// Mode 7 goes with a far second AP window, mode 6 with a near one. With smooth at 2, a new
// proposal must outlast two frames before the mode follows, so the change made before frame 4
// shows at frame 6. All seven frames must run on the same data, as the hold is counted there.
TEST(HybridInput, ApMultiModeHoldsItsDecision) {
    Hb h;
    h.hb.second_ap_roi_pct = 50;
    h.hb.smooth = 2;
    h.hb.dyn_merge_iso = 800;
    h.hb.dist = 10;  // 10 % of the table at both ends
    af_Hybrid_Data* d = h.init();
    d->frame_in.roi_kind = 1;
    d->frame_in.iso = 100;
    const int32_t asked[5] = {0, 50, 200, 30, 7};
    // The asked window and the focus area are 200 wide, and the first received window is widened
    // to match. Left at 40, it would share just a fifth of the asked window and the AP record
    // would be dropped. The second window, at x 100 to 140, lies inside the same area.
    memcpy(d->ap_window, asked, sizeof asked);
    af_HandleInput in = {};
    in.focus_area = af_Rect{0, 50, 200, 30};
    d->frame_in.handle = &in;
    af_WinStatBuf a = validList();
    addWindow(&a, 1, 300, 20);
    addWindow(&a, 7, 500, 60);  // AP2 200 beyond AP: more than 10 % of the table, above the TAF weak 30
    a.windows[0] = af_WinStatWindow{0, 50, 200, 30, 7};
    std::vector<int32_t> modes;
    for (int32_t f = 1; f <= 3; ++f) {
        frame(d, f, &a, nullptr);
        modes.push_back(d->dafio_mode);
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{7, 7, 7}));
    // In mode 7 the output is the second window's DAC, 500, and not the first one's 300.
    EXPECT_EQ(d->frame_out.pd.target, 500);
    // The AP2 gap closes: the proposal turns to 6, held for the smooth count first.
    a.target_dac[1] = 310;
    modes.clear();
    for (int32_t f = 4; f <= 7; ++f) {
        frame(d, f, &a, nullptr);
        modes.push_back(d->dafio_mode);
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{7, 7, 6, 6}));
}

// The target is the laser distance plus the lens compensation, 400 + 10. The gate and the
// disagreement with PD keep the target but push a confidence of 80 just under the weak threshold
// of 30, to 28 and 27. The infinity guard does the reverse: once the lens is past 300, a
// confidence of 20 is raised to 31, just above weak.
TEST(HybridLaser, RoiKindsGatesAgreementAndInfinity) {
    struct Case {
        const char* what;
        int32_t roi, laser, conf, iso_gate, iso, pd_target, pd_conf, guard, lens, dac, out_conf;
    } cases[] = {
        {"centre", 4, 400, 80, 0, 0, 0, 0, 0, 0, 410, 80},
        {"AP: confidence 0", 1, 400, 80, 0, 0, 0, 0, 0, 0, 410, 0},
        {"FD with a failing gate", 3, 400, 80, 1600, 800, 0, 0, 0, 0, 410, 28},
        {"gate passes", 4, 400, 80, 400, 800, 0, 0, 0, 0, 410, 80},
        {"PD disagrees", 4, 400, 80, 0, 0, 700, 90, 0, 0, 410, 27},
        {"PD agrees", 4, 400, 80, 0, 0, 450, 90, 0, 0, 410, 80},
        {"infinity guard", 4, 400, 20, 0, 0, 0, 0, 300, 301, 410, 31},
        {"guard not passed", 4, 400, 20, 0, 0, 0, 0, 300, 300, 410, 20},
        {"no target", 4, 0, 80, 0, 0, 0, 0, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        Hb h;
        h.ld.caf_weak = 30;
        h.ld.iso_gate = c.iso_gate;
        h.ld.pd_agree_conf = 50;
        h.ld.pd_agree_dist = 20;
        h.ld.inf_guard = c.guard;
        af_Hybrid_Data* d = h.init();
        af_HandleInput in = {};
        in.laser_dist = c.laser;
        in.laser_conf = c.conf;
        in.laser_status = 1234;
        d->frame_in.handle = &in;
        d->frame_in.roi_kind = c.roi;
        d->frame_in.lens_comp = 10;
        d->frame_in.iso = c.iso;
        d->frame_in.lens_pos = c.lens;
        // Written after init() so that the threshold in use is the 30 from which the expected 27,
        // 28 and 31 are counted.
        d->param.ld_set.weak_in_use = 30;
        Hybrid_LaserInput(d, c.pd_target, c.pd_conf);
        EXPECT_EQ(d->frame_out.ld.target, c.dac) << c.what;
        EXPECT_EQ(d->frame_out.ld.confidence, c.out_conf) << c.what;
        // The status word is expected through for a laser target or a ROI kind below 4. A centre
        // frame without a target reports 0, with target -1 and confidence 0.
        EXPECT_EQ(d->frame_out.ld.value, c.laser != 0 || c.roi < 4 ? 1234 : 0) << c.what;
    }
}

// A laser distance of 0 counts as a frame without a target. Two of them give a count of 2, which
// exceeds the limit of 1; the first frame with a distance puts the count back to 0 at once.
TEST(HybridLaser, CentreWaitCountsFramesWithoutTarget) {
    Hb h;
    af_Hybrid_Data* d = h.init();
    af_HandleInput in = {};
    d->frame_in.handle = &in;
    Hybrid_LaserInput(d, 0, 0);
    Hybrid_LaserInput(d, 0, 0);
    EXPECT_EQ(d->reception.wait_cen, 2);
    EXPECT_EQ(Hybrid_CheckTypeLimit(d, 4, 1), 1);
    in.laser_dist = 300;
    Hybrid_LaserInput(d, 0, 0);
    EXPECT_EQ(d->reception.wait_cen, 0);
    EXPECT_EQ(Hybrid_IsTypeLimitZero(d, 4), 1);
}

// Merge cases on the table 0, 50, 150, 250, 350 (offset and compensation 0).
struct MergeWin {
    int32_t dac, conf, sat, prev_dac;
};

// Spreads the cases into a current and a previous list and runs one merge, returning its status.
// The caller must have called init() on the Hb, because the merge reads the derived parameters.
// Windows beyond the 25 entries are ignored, and entries not given stay zero.
int32_t merge(Hb& h, int32_t cols, int32_t rows, const std::vector<MergeWin>& wins, int32_t* dac, int32_t* conf) {
    af_Hybrid_Data* d = h.data.get();
    // Exactly the 25 entries a gathered list holds, so a read past them is a sanitizer report.
    std::unique_ptr<af_PdWindowResult[]> list(new af_PdWindowResult[kHbPdListMax]());
    std::unique_ptr<af_PdWindowResult[]> prev(new af_PdWindowResult[kHbPdListMax]());
    for (size_t j = 0; j < wins.size() && j < static_cast<size_t>(kHbPdListMax); ++j) {
        list[j].dac = static_cast<uint16_t>(wins[j].dac);
        list[j].confidence = static_cast<uint16_t>(wins[j].conf);
        list[j].saturation = wins[j].sat;
        list[j].pd_value = wins[j].dac / 10;
        prev[j].dac = static_cast<uint16_t>(wins[j].prev_dac);
    }
    int32_t pd = -7;
    return Hybrid_PdMulMerge(d, cols, rows, list.get(), prev.get(), dac, conf, &pd);
}

// Windows vote with their weighted confidence for the table interval they fall in, and the winning
// interval gives the DAC and confidence. In the first case 100, 102 and 101 share one interval and
// average 101. In the jump case 340 came from 1090, a jump of 750, so its interval weighs 60 + 5 =
// 65 against 120; at full weight it would be 140 and win. Success is 100, refusal or no usable
// window is -999.
TEST(HybridMerge, Table) {
    struct Case {
        const char* what;
        int32_t cols, rows, centre_weight, sat_w;
        std::vector<MergeWin> wins;
        int32_t rv, dac, conf;
    } cases[] = {
        // 100, 101, 102 fall between 50 and 150; 300 between 250 and 350.
        {"2x2 example", 2, 2, 0, 0, {{100, 50, 0, 100}, {102, 50, 0, 102}, {300, 50, 0, 300}, {101, 50, 0, 101}}, 100,
         101, 50},
        // The jump of 3g (g = 250) weighs 80 >> 4 = 5: the two steady windows win (at full weight it would).
        {"jump of 3g", 2, 2, 0, 0, {{100, 60, 0, 100}, {100, 60, 0, 100}, {300, 60, 0, 300}, {340, 80, 0, 1090}}, 100,
         100, 60},
        // Centre 2x2: every window is a centre window; 2000 doubles, 50 adds.
        {"centre weight 2000", 2, 2, 2000, 0, {{100, 40, 0, 100}, {300, 60, 0, 300}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 100,
         300, 60},
        {"centre weight 50", 2, 2, 50, 0, {{100, 40, 0, 100}, {300, 60, 0, 300}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 100, 300,
         60},
        {"saturation 100 at weight 100", 2, 2, 0, 100, {{100, 90, 100, 100}, {300, 20, 0, 300}, {0, 0, 0, 0}, {0, 0, 0, 0}},
         100, 300, 20},
        {"all DACs 0", 2, 2, 0, 0, {{0, 50, 0, 0}, {0, 50, 0, 0}, {0, 50, 0, 0}, {0, 50, 0, 0}}, -999, -1, 0},
        {"6x5 refused", 6, 5, 0, 0, std::vector<MergeWin>(25, MergeWin{100, 50, 0, 100}), -999, -1, -1},
    };
    for (const Case& c : cases) {
        Hb h;
        h.pd.merge_saturation_w = c.sat_w;
        h.pd.center_weight = c.centre_weight;
        h.pd.source_weak = 10;
        h.init();
        // Both outputs start at -1. The refused grid expects exactly these values, while four
        // windows with DAC 0 must overwrite the confidence with 0.
        int32_t dac = -1, conf = -1;
        EXPECT_EQ(merge(h, c.cols, c.rows, c.wins, &dac, &conf), c.rv) << c.what;
        EXPECT_EQ(dac, c.dac) << c.what;
        EXPECT_EQ(conf, c.conf) << c.what;
    }
}

// Window 4 is row 1, column 1 of the 3 x 3 grid. The weight has two forms, seen in the sums below:
// 50 is added to a confidence of 40, while 2000 doubles it.
TEST(HybridMerge, CentreWeightsShiftTheWinner) {
    // 3x3: the centre window at 300 against two outer ones at 100 of equal confidence 40.
    for (int32_t cw : {50, 2000, 0}) {
        Hb h;
        h.pd.center_weight = cw;
        h.init();
        std::vector<MergeWin> wins(9, MergeWin{0, 0, 0, 0});
        wins[0] = {100, 40, 0, 100};
        wins[1] = {100, 40, 0, 100};
        wins[4] = {300, 40, 0, 300};
        int32_t dac = -1, conf = -1;
        merge(h, 3, 3, wins, &dac, &conf);
        // Weights: 0 -> 40 against 80; 50 -> 90 against 80; 2000 -> 80 against 80, ties to the later bin.
        EXPECT_EQ(dac, cw == 0 ? 100 : 300) << cw;
    }
}

// The steps share one Hb because the flag has memory. ISO must exceed 1000 and the LV must be
// below 40 to switch on: 1000 and LV 40 both fail. Once on, the flag survives ISO 600 with LV 44,
// which could not have switched it on, and drops at ISO 500. Reordering the steps changes the
// expected flags.
TEST(HybridMerge, LowLightBinsWithIsoAndLvHysteresis) {
    Hb h;
    h.hb.low_light_size_pct = 10;  // bins of 100 over the range of 1000
    h.hb.dyn_merge_iso = 1000;
    af_Hybrid_Data* d = h.init();
    ASSERT_EQ(d->param.low_light_bin_count, 10);
    d->frame_in.low_light_lv_limit = 40;
    struct Step {
        int32_t iso, lv, flag;
    } steps[] = {{1000, 30, 0}, {1001, 30, 1}, {600, 44, 1}, {500, 44, 0}, {2000, 40, 0}, {2000, 39, 1}};
    const std::vector<MergeWin> wins = {{120, 50, 0, 120}, {120, 50, 0, 120}, {120, 50, 0, 120}, {120, 50, 0, 120}};
    for (const Step& s : steps) {
        d->frame_in.iso = s.iso;
        d->frame_in.lv = s.lv;
        int32_t dac = -1, conf = -1;
        merge(h, 2, 2, wins, &dac, &conf);
        EXPECT_EQ(d->param.low_light_flag, s.flag) << s.iso << " " << s.lv;
        // All four windows agree on 120, so the table intervals and the low-light bins must give
        // the same result. The flag may change how windows are grouped, not this answer.
        EXPECT_EQ(dac, 120);
    }
}

// The remap is piecewise linear through 0, the two knees and 100, and sends the source's own knees
// to the thresholds in use. With knees 20 and 92 onto 30 and 80, raw 56 gives 30 + 36 * 50 / 72 =
// 55, and raw 10 gives 10 * 30 / 20 = 15. The kind selects the pair, and a saturation above the PL
// threshold selects other knees.
TEST(HybridRemap, KneesAndTheirSources) {
    struct Case {
        const char* what;
        bool pd_record, hb_record;
        int32_t pl_thr, kind, sat, raw, expect;
    } cases[] = {
        // CAF pair 30/80, PD Source2 CAF knees 20/92 (defaults written back from... set below).
        {"k1 maps to t1", true, true, 0, 4, 0, 20, 30},
        {"100 maps to 100", true, true, 0, 4, 0, 100, 100},
        {"between the knees", true, true, 0, 4, 0, 56, 55},
        {"below k1", true, true, 0, 4, 0, 10, 15},
        {"face knees 50/86 onto FD 40/90", true, true, 0, 3, 0, 50, 40},
        {"AP uses the TAF pair", true, true, 0, 1, 0, 20, 35},
        {"saturated centre: PL knees 60/90", true, true, 10, 4, 11, 60, 30},
        {"not above the PL threshold", true, true, 10, 4, 10, 20, 30},
        {"no HB record, saturation 6: 20/85", true, false, 0, 4, 6, 85, 80},
        {"no PD record: 20/92", false, true, 0, 4, 0, 20, 30},
    };
    for (const Case& c : cases) {
        Hb h;
        h.pd.source2_caf_weak = 20;
        h.pd.source2_caf_strong = 92;
        h.pd.source2_fd_weak = 50;
        h.pd.source2_fd_strong = 86;
        h.pd.fd_weak = 40;
        h.pd.fd_strong = 90;
        h.pd.taf_weak = 35;
        h.pd.taf_strong = 85;
        h.hb.pl_thr = c.pl_thr;
        h.hb.pl_weak = 60;
        h.hb.pl_strong = 90;
        af_Hybrid_Data* d = h.init();
        // The records are removed after init(), so the initialisation still saw them and just the
        // remap has to cope with null.
        if (!c.pd_record) d->param.pd = nullptr;
        if (!c.hb_record) d->param.hb = nullptr;
        EXPECT_EQ(Hybrid_RemapConfidence(d, c.kind, c.sat, c.raw), c.expect) << c.what;
    }
}

// The records the core's frame steps take answer what the single queries answer.
TEST(HybridQueries, RecordsAnswerAsTheQueries) {
    Hb h;
    af_Hybrid_Data* d = h.init();
    ASSERT_NE(d->thr_in_use, nullptr);
    af_PdReception& r = d->reception;
    r.wait_ap = 0, r.wait_ot = 3, r.wait_fd = 1, r.wait_cen = 5;
    int32_t conf = 0, wait_max = 0;
    Hybrid_GetActiveThresholds(d, &conf, &wait_max);
    for (int32_t k = 0; k <= 5; ++k) {
        // A new zeroed record per kind keeps a value from the previous kind from passing for this
        // one's.
        af_Hybrid_PrepareWords w{};
        Hybrid_GetPrepareWords(d, k, &w);
        EXPECT_EQ(w.conf_threshold, conf);
        EXPECT_EQ(w.wait_max, wait_max);
        // has_source has to be tested together with the count. A kind that has no wait count would
        // otherwise read as 0, which is the value of a result received in this frame.
        EXPECT_EQ(w.has_source && w.wait_count > 2, Hybrid_CheckTypeLimit(d, k, 2) == 1) << k;
        EXPECT_EQ(w.has_source && w.wait_count == 0, Hybrid_IsTypeLimitZero(d, k) == 1) << k;
        EXPECT_EQ(w.wait_cen, 5);
        EXPECT_EQ(w.wait_ap, 0);
        EXPECT_EQ(w.wait_fd, 1);
    }
    // Position 51 lies between the entries 40 and 100, so the expected range is their distance,
    // 60.
    const int32_t pos[4] = {0, 40, 100, 180};
    const af_Hybrid_SceneIn in = {4, 51, 0, pos, 4, 10};
    af_Hybrid_SceneOut out{};
    Hybrid_RunSceneWords(d, &in, &out);
    EXPECT_EQ(out.set.weak_in_use, d->thr_in_use->weak_in_use);
    EXPECT_EQ(out.set.trigger_count, d->thr_in_use->trigger_count);
    EXPECT_EQ(out.source_waiting, 1);
    int32_t index = -1;
    EXPECT_EQ(out.range, Hybrid_FindTableIndex(pos, 4, 10, 51, 0, &index));
    EXPECT_EQ(out.range, 60);
    EXPECT_EQ(out.table_index, index);
    EXPECT_EQ(out.in_focus, Hybrid_CalcWeightedTarget(d, 51, 0, out.set.trigger_thr_inf, out.set.trigger_thr_mac, 4));
    int32_t spread = -1;
    Hybrid_UpdateHistory(d, kHybridHistSpread, nullptr, out.set.trigger_count, out.set.weak_in_use, &spread);
    EXPECT_EQ(out.spread, spread);
    // Without a buffer, zeros.
    Hybrid_RunSceneWords(nullptr, &in, &out);
    EXPECT_EQ(out.range, 0);
    EXPECT_EQ(out.set.weak_in_use, 0);
    af_Hybrid_PrepareWords none = {1, 1, 1, 1, 1, 1, 1};
    Hybrid_GetPrepareWords(nullptr, 4, &none);
    EXPECT_EQ(none.has_source, 0);
    EXPECT_EQ(none.conf_threshold, 0);
    // The record follows the enables and carries the set-up's loaded window switches.
    af_Hybrid_Record rec{};
    d->param.ap2_enable = 1;
    d->param.md_sub_enable = 1;
    // The AP2 and MD switches are put in place before the enable, and the record read afterwards
    // must agree with the set-up words on both.
    Hybrid_SetParam(d, 0, 1);
    Hybrid_GetRecord(d, &rec);
    af_Hybrid_SetupWords sw{};
    Hybrid_GetSetupWords(d, &sw);
    EXPECT_EQ(rec.enabled, 1);
    EXPECT_EQ(rec.ap2_enabled, 1);
    EXPECT_EQ(rec.ap2_enabled, sw.ap2_flag);
    EXPECT_EQ(rec.md_source_active, 1);
    EXPECT_EQ(rec.md_source_active, sw.md_source_active);
    Hybrid_SetParam(d, 0, 0);
    Hybrid_GetRecord(d, &rec);
    EXPECT_EQ(rec.enabled, 0);
}

// Kinds 1 to 4 read the ap, ot, fd and cen counts in that order. The limit test is strict: with
// limit 2 the counts 3 and 5 exceed it, 0 and 1 do not.
TEST(HybridQueries, WaitCountsByRoiKindAndLensAtTarget) {
    Hb h;
    af_Hybrid_Data* d = h.init();
    af_PdReception& r = d->reception;
    r.wait_ap = 0, r.wait_ot = 3, r.wait_fd = 1, r.wait_cen = 5;
    const int32_t limit_two[] = {0, 1, 0, 1};
    const int32_t zero[] = {1, 0, 0, 0};
    for (int32_t k = 1; k <= 4; ++k) {
        EXPECT_EQ(Hybrid_CheckTypeLimit(d, k, 2), limit_two[k - 1]) << k;
        EXPECT_EQ(Hybrid_IsTypeLimitZero(d, k), zero[k - 1]) << k;
    }
    // Any count would exceed a limit of -1, so the 0 shows that kind 5 is refused outright.
    EXPECT_EQ(Hybrid_CheckTypeLimit(d, 5, -1), 0);
    EXPECT_EQ(Hybrid_IsTypeLimitZero(nullptr, 1), 0);
    // The debug groups of kinds 1, 3 and 4 carry the same wait counts with their results.
    r.ap.dac = 410, r.ap.confidence = 70, r.choice[kChoiceAp] = 2;
    d->pd_active = 1;
    af_Hybrid_RoiDebug g{};
    ASSERT_TRUE(Hybrid_GetRoiDebug(d, 1, &g));
    EXPECT_EQ(g.enable, 1);
    EXPECT_EQ(g.dac, 410);
    EXPECT_EQ(g.confidence, 70);
    EXPECT_EQ(g.wait_count, 0);
    EXPECT_EQ(g.source, 2);
    ASSERT_TRUE(Hybrid_GetRoiDebug(d, 4, &g));
    EXPECT_EQ(g.wait_count, 5);
    ASSERT_TRUE(Hybrid_GetRoiDebug(d, 3, &g));
    EXPECT_EQ(g.wait_count, 1);
    EXPECT_FALSE(Hybrid_GetRoiDebug(d, 2, &g));
    // The record held 1 from kind 3, so a refused kind must clear it as well as return false.
    EXPECT_EQ(g.wait_count, 0);
    // Lens at target: PD target 500 at confidence 60; range 200..600 (span 400).
    d->frame_out.pd = {500, 0, 60, 2};
    struct Case {
        int32_t pos, state, thr, min_conf, range_b, flag;
    } cases[] = {
        {510, 10, 30, 50, 600, 1},   // 10 / 400 = 25 per mille
        {510, 5, 25, 50, 600, 0},    // 25 is not below 25
        {510, 10, 30, 60, 600, 0},   // the confidence must exceed the minimum
        {510, 10, 30, 0, 600, 0},    // no minimum: no check
        {510, 3, 30, 50, 600, 0},    // other states
        {501, 10, 1001, 50, 200, 1}, // equal ends: span 1, 1000 per mille
        {501, 10, 1000, 50, 5000, 1},// span held to 1000: 1 per mille
    };
    for (const Case& c : cases) {
        // The flag has to start at 0 for every case, because the check leaves it untouched when
        // the lens is not at the target.
        int32_t flag = 0;
        Hybrid_CheckLensMove(d, c.pos, c.state, c.thr, c.min_conf, &flag, 200, c.range_b);
        EXPECT_EQ(flag, c.flag) << c.pos << " " << c.state << " " << c.thr << " " << c.range_b;
    }
    int32_t kept = 7;
    // The lens is 4500 away from the target, and the 7 survives. A caller that reuses its flag
    // must clear it itself.
    Hybrid_CheckLensMove(d, 5000, 10, 30, 50, &kept, 200, 600);
    EXPECT_EQ(kept, 7);
}

// A 2x2 centre grid as the host's PD library fills items 2 and 3: the frame's log lines carry the
// counts, the merged DAC and confidence; a claimed count of 40 is read as 36.
TEST(HybridFrameLists, HostListsThroughProcessFrame) {
    Hb h;
    h.hb.sub_win_cols = 2;
    h.hb.sub_win_rows = 2;
    h.pd.source2_caf_weak = 20;
    h.pd.source2_caf_strong = 92;
    af_Hybrid_Data* d = h.init();
    ASSERT_EQ(d->param.centre_grid[0], 2);
    // Set after init(), as the grid is derived there; the assertion above first makes sure that
    // the 2 x 2 grid was taken over.
    Hybrid_SetDafIOMode(d, 2, 0, 1);
    af_WinStatBuf a = validList();
    addWindow(&a, 4, 100, 50);
    addWindow(&a, 4, 102, 50);
    addWindow(&a, 4, 300, 50);
    addWindow(&a, 4, 101, 50);
    af_WinStatBuf b = {};
    b.valid = 0;
    b.source_id = 512;
    d->frame_in.list_a = &a;
    d->frame_in.list_b = &b;
    d->frame_in.frame_number = 3;
    cam3a_test::LoggerCapture::clear();
    // 100 is the merge's success status, not a position. The merged DAC of 101, the mean of 100,
    // 102 and 101, is checked through the log and the frame output below.
    EXPECT_EQ(Hybrid_ProcessFrame(d), 100);
    EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("[HB][DafIO] rx num (4,0) CEN 4 F1 0").size(), 1u);
    EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("[HB][DafIO] pre-process dac 101 conf 50 PD value 0 dynamic roi 2 "
                                                   "sub-win 0(PD) src_id 256")
                  .size(),
              1u);
    EXPECT_EQ(d->frame_out.pd.target, 101);
    EXPECT_EQ(d->frame_out.pd_source_id, 256);
    EXPECT_EQ(d->frame_out.multi.source, 2);
    EXPECT_EQ(d->frame_out.multi.target, 101);
    // A claimed count beyond the 36 windows.
    a.count = 40;
    d->frame_in.frame_number = 4;
    // Clearing the captured lines before the frame makes the count of 1 refer to this frame alone.
    cam3a_test::LoggerCapture::clear();
    Hybrid_ProcessFrame(d);
    EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("[HB][DafIO] rx num (36,0)").size(), 1u);
    // List B's confidences arrive remapped: a raw 92 (its strong knee) is the CAF strong 80.
    b.valid = 1;
    addWindow(&b, 4, 200, 92);
    d->frame_in.frame_number = 5;
    Hybrid_ProcessFrame(d);
    // Raw 92 is the upper knee of the 20/92 pair set above, so it lands exactly on the CAF strong
    // threshold of 80. The kept list holds the remapped value, so later steps can compare it with
    // list A's on one scale.
    EXPECT_EQ(d->reception.list[1].confidence[0], 80);
}

// The blend is a plain mean of the two DACs, (100 + 300) / 2 = 200, whatever the two confidences
// are, and the result carries the first window's confidence. At 120 the first window is taken
// alone and the DAC stays 100. With the switch at 0 the face result stays zero.
TEST(HybridFrameLists, FaceBlendOfTheFirstAndThirdWindows) {
    struct Case {
        int32_t blend, c1, c3, conf, dac;
    } cases[] = {{1, 40, 60, 40, 200}, {1, 70, 60, 70, 200}, {1, 120, 60, 120, 100}, {0, 40, 60, 0, 0}};
    for (const Case& c : cases) {
        Hb h;
        af_Hybrid_Data* d = h.init();
        d->frame_in.roi_kind = 3;
        d->frame_in.face_words[0] = c.blend;
        d->frame_in.face_roi[2] = d->frame_in.face_roi[3] = 1000;
        af_WinStatBuf a = validList();
        addWindow(&a, 3, 100, c.c1);
        addWindow(&a, 10, 300, c.c3);
        frame(d, 5, &a, nullptr);
        EXPECT_EQ(d->reception.face_result.confidence, c.conf) << c.blend << " " << c.c1;
        EXPECT_EQ(d->reception.face_result.dac, c.dac) << c.blend << " " << c.c1;
        // Expected in all four cases, the one with the blend off included, so this word does not
        // depend on a blended result.
        EXPECT_EQ(d->frame_out.face_used[2], 1);
    }
}

}  // namespace
