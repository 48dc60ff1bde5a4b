// The object, face and AI-scene judges inside the monitor step, with the detectors' flags set by
// the test (af_scene_detector_double.cpp), and the area and spread judges they share on their own.
#include <gtest/gtest.h>
#include <string.h>

#include "af_scene_fixture.h"
#include "af_scene_parts.h"

namespace af_scene_judges_test {

using af_scene_test::logged;
using af_scene_test::Rig;

namespace {

constexpr uint32_t kAllStable = 0x7bdf;

void set_object(af_Scene_Data* d, int32_t x, int32_t y, int32_t w, int32_t h, int32_t count) {
    const int32_t block[8] = {1, x, y, w, h, 0, count, 1};
    memcpy(d->input.object, block, sizeof block);
}

void set_face(af_Scene_Data* d, int32_t x, int32_t y, int32_t w, int32_t h) {
    memset(d->input.face, 0, sizeof d->input.face);
    d->input.face[0] = 1;
    d->input.face[1] = x;
    d->input.face[2] = y;
    d->input.face[3] = w;
    d->input.face[4] = h;
    d->input.face[31] = 1;
}

// Face tuning that lets a face trigger after two frames in a new place.
void tune_face(Rig& rig, int32_t enable) {
    rig.face.fd_enable = enable;
    rig.face.fd_af_chg_num = 2;
    rig.face.fd_af_chg_thr = 70;
    rig.face.fd_af_chg_mode = 1;
    rig.face.fd_af_chg_range = 2;
    rig.face.fd_af_stb_num = 2;
    rig.face.fd_af_stb_range = 4;
    ASSERT_EQ(rig.load(), 0);
}

scd_AreaEntry entry(int32_t x, int32_t y, int32_t w, int32_t h, int32_t filled = 1) {
    return scd_AreaEntry{x, y, w, h, filled, 0, 0, 0, 0};
}

}  // namespace

// The class word 23 is the segmentation's own verdict; otherwise the sky and screen classes come
// from the weighted average of the last five frames, and the sky flag needs every one of its
// conditions.
TEST(SceneAiJudge, ClassesAndSkyFlag) {
    Rig rig;
    af_Scene_Data* d = rig.d();
    rig.s2.ai_sky_roi = 50 * 1000 + 30;    // probability above 50, area above 30
    rig.s2.ai_sky_scene = 50 * 1000 + 30;
    rig.s2.ai_screen_roi = 40 * 1000 + 20;
    rig.s2.ai_screen_scene = 40 * 1000 + 20;
    rig.s2.inf_dac_thr = 20;
    ASSERT_EQ(rig.load(), 0);
    af_SceneInput& in = d->input;
    in.aiFull[0].words[0] = 1;
    in.otpInf = 100;
    in.otpMacro = 900;
    in.infPos = 100;
    in.macroPos = 600;
    in.basePos = 150;  // dacLimit = 150 + 20 % of 500 = 250
    in.lensPos = 200;
    in.hybridConf = 20;
    in.hybridThr = 10;  // 20 < 10 + 15
    // Sky probabilities 100, 100, 100, 100, 0, the newest last.
    const int32_t probs[5] = {100, 100, 100, 100, 0};
    for (int32_t k = 0; k < 5; ++k) {
        in.aiRoi[16] = {{0, 0}, probs[k], 90};
        in.aiFull[16] = {{0, 0}, probs[k], 90};
        rig.step(0, kAllStable);
    }
    // Newest 0, then four 100s: (0 + 80 + 60 + 40 + 20) x 100 / 300 = 66.
    EXPECT_EQ(d->judge.ai_roi[0].avg_prob, 66);
    EXPECT_EQ(d->judge.ai_full[0].avg_area, 90 * 300 / 300);
    EXPECT_EQ(d->output.aiRoiClass, 16);
    EXPECT_EQ(d->output.aiFullClass, 16);
    EXPECT_EQ(d->output.skyFlag, 1);
    EXPECT_TRUE(logged("SCD_D: [AI IDEN], ROI Prob Sky/Screen 66/0, Area Sky/Screen 90/0 "));
    EXPECT_TRUE(logged("skyAct 1 ,dacLimit 250,Thr 20 \n"));

    // Each condition failing in turn clears the flag.
    struct Case {
        const char* name;
        void (*spoil)(af_Scene_Data*);
    } cases[] = {
        {"confident PD", [](af_Scene_Data* x) { x->input.hybridConf = 25; }},
        {"lens beyond the limit", [](af_Scene_Data* x) { x->input.lensPos = 250; }},
        {"not the centre region", [](af_Scene_Data* x) { x->input.roiType = 3; }},
        {"no limit tuned", [](af_Scene_Data* x) { x->scene2->inf_dac_thr = 0; }},
        {"full view not sky", [](af_Scene_Data* x) { x->input.aiFull[16].probability = 0; }},
    };
    for (const Case& c : cases) {
        Rig r2;
        r2.s2 = rig.s2;
        ASSERT_EQ(r2.load(), 0);
        r2.d()->input = d->input;
        r2.d()->input.aiRoi[16].probability = 100;
        r2.d()->input.aiFull[16].probability = 100;
        for (int32_t k = 0; k < 5; ++k) r2.step(0, kAllStable);
        EXPECT_EQ(r2.d()->output.skyFlag, 1) << c.name;
        c.spoil(r2.d());
        for (int32_t k = 0; k < 5; ++k) r2.step(0, kAllStable);
        EXPECT_EQ(r2.d()->output.skyFlag, 0) << c.name;
    }

    // A class word of 23 in either table makes both classes 23 and leaves the sky flag alone.
    in.aiFull[0].words[1] = 23;
    in.aiRoi[16].probability = 0;
    rig.step(0, kAllStable);
    EXPECT_EQ(d->output.aiRoiClass, 23);
    EXPECT_EQ(d->output.aiFullClass, 23);
    EXPECT_EQ(d->output.skyFlag, 1);
    // Without the full view's valid word nothing changes.
    in.aiFull[0].words[1] = 0;
    in.aiFull[0].words[0] = 0;
    rig.step(0, kAllStable);
    EXPECT_EQ(d->output.aiRoiClass, 23);
    EXPECT_EQ(d->judge.ai_roi[0].avg_prob, 66);
}

// The area change judge counts the newest entries that moved off the reference; without the
// change mode only a change of size counts. An entry never written ends the count at 0 within the
// change range and makes both stable counts 999 within the stable range.
TEST(SceneAreaJudge, ChangeAndStableCounts) {
    const int32_t ref[4] = {100, 100, 50, 50};
    struct Case {
        const char* name;
        scd_AreaEntry e[4];
        int32_t chg_mode, chg_range, stb_range;
        int32_t chg_count, stb_count, fs_count, chg, stb;
    } cases[] = {
        {"shifted, same size, mode 0", {entry(200, 200, 50, 50), entry(200, 200, 50, 50), entry(100, 100, 50, 50),
                                         entry(100, 100, 50, 50)}, 0, 2, 2, 0, 2, 2, 0, 1},
        {"shifted, mode 1", {entry(200, 200, 50, 50), entry(200, 200, 50, 50), entry(100, 100, 50, 50),
                              entry(100, 100, 50, 50)}, 1, 2, 4, 2, 2, 2, 1, 1},
        {"grown, mode 0", {entry(80, 80, 100, 100), entry(80, 80, 100, 100), entry(100, 100, 50, 50),
                            entry(100, 100, 50, 50)}, 0, 2, 2, 2, 2, 2, 1, 1},
        {"slightly moved", {entry(105, 105, 50, 50), entry(100, 100, 50, 50), entry(100, 100, 50, 50),
                             entry(100, 100, 50, 50)}, 1, 4, 4, 0, 4, 1, 0, 1},
        {"unfilled in change range", {entry(200, 200, 50, 50), entry(0, 0, 0, 0, 0), entry(100, 100, 50, 50),
                                       entry(100, 100, 50, 50)}, 1, 2, 1, 0, 1, 1, 0, 0},
        {"unfilled in stable range", {entry(200, 200, 50, 50), entry(200, 200, 50, 50), entry(0, 0, 0, 0, 0),
                                       entry(100, 100, 50, 50)}, 1, 2, 4, 2, 999, 999, 1, 1},
    };
    for (const Case& c : cases) {
        scd_AreaParams p{};
        p.chg_num = 2;
        p.chg_range = c.chg_range;
        p.chg_thr = 70;
        p.chg_mode = c.chg_mode;
        p.stb_num = 2;
        p.stb_range = c.stb_range;
        p.stb_thr = 80;
        p.fs_stb_thr = 90;
        p.permission = 1;
        scd_AreaResult r{};
        scd_judgeArea(c.e, 4, ref, ref, p, &r);
        EXPECT_EQ(r.chg_count, c.chg_count) << c.name;
        EXPECT_EQ(r.stb_count, c.stb_count) << c.name;
        EXPECT_EQ(r.fs_count, c.fs_count) << c.name;
        EXPECT_EQ(r.chg, c.chg) << c.name;
        EXPECT_EQ(r.stb, c.stb) << c.name;
    }
}

// A face that moved its pose (landmark angles beyond the posture limit) is not stable even where
// its rectangle stays; an untrustworthy landmark measure leaves the rectangle alone to decide.
TEST(SceneAreaJudge, FacePositionStable) {
    const int32_t ref[4] = {100, 100, 50, 50};
    struct Case {
        const char* name;
        int32_t cv_old, rop_old;
        int32_t stb_count;
    } cases[] = {{"pose held", 50, 10, 2}, {"pose turned", 50, 40, 1}, {"landmarks weak", 5, 40, 2}};
    for (const Case& c : cases) {
        scd_AreaEntry e[2] = {{100, 100, 50, 50, 1, 1, 50, 10, 0}, {100, 100, 50, 50, 1, 1, c.cv_old, c.rop_old, 0}};
        scd_AreaParams p{};
        p.chg_num = 2;
        p.stb_num = 2;
        p.stb_range = 2;
        p.stb_thr = 80;
        p.fs_stb_thr = 80;
        p.permission = 1;
        p.lmcv_thr = 20;
        p.posture_thr = 15;
        scd_AreaResult r{};
        scd_judgeArea(e, 2, ref, ref, p, &r);
        EXPECT_EQ(r.stb_count, c.stb_count) << c.name;
    }
}

// The spread of the PD targets: the request is held to 1..29 entries; a confidence below the
// threshold gives 999, a range of 0 gives 0 for objects and 999 for faces.
TEST(SceneAreaJudge, HistoryDeviation) {
    scd_PdHistory h{};
    for (int32_t i = 0; i < kScdTrackHistory; ++i) {
        h.target[i] = 500;
        h.conf[i] = 90;
        h.cen_target[i] = 300;
        h.cen_conf[i] = 90;
    }
    h.target[0] = 400;            // newest: every other entry 100 away
    h.target[29] = 400 + 100000;  // the 30th entry lies beyond any request
    h.cen_target[1] = 310;
    struct Case {
        const char* name;
        int32_t count, thr, range, range0;
        bool present;
        int32_t want;
    } cases[] = {
        // sqrt(28 x 100^2 / 29) = 98.2
        {"29 entries", 29, 50, 100, 0, true, 98},
        {"30 held to 29", 30, 50, 100, 0, true, 98},
        {"one entry", 1, 50, 100, 0, true, 0},
        {"zero held to one", 0, 50, 100, 0, true, 0},
        {"confidence short", 2, 95, 100, 0, true, 999},
        {"range 0, object", 2, 50, 0, 0, true, 0},
        {"range 0, face", 2, 50, 0, 999, true, 999},
        {"centre", 2, 50, 100, 0, false, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scd_historyDeviation(h, c.count, c.thr, c.range, c.range0, c.present, "t "), c.want) << c.name;
    }
    // Targets at both ends of int32 (a hostile PD): the spread saturates instead of overflowing.
    h.target[0] = INT32_MIN;
    h.target[1] = INT32_MAX;
    EXPECT_EQ(scd_historyDeviation(h, 2, 50, 1, 0, true, "t "), INT32_MAX);
}

// With the defaults an object in a new place triggers on its second frame; while AF is locked only
// a manual trigger lets it fire, and in afMode 1 it never fires.
TEST(SceneObjectJudge, TriggerNeedsMTrigWhileLocked) {
    struct Case {
        const char* name;
        int32_t af_mode, af_lock, mtrig;
        int32_t trigger;
    } cases[] = {
        {"continuous", 2, 0, 0, 1},
        {"locked", 2, 1, 0, 0},
        {"locked, manual", 2, 1, 1, 1},
        {"afMode 1", 1, 0, 0, 0},
        {"afMode 1, manual", 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        af_Scene_Data* d = rig.d();
        d->input.afState = 3;  // a search: the manual trigger of Monitor stays out of it
        d->input.roiType = 2;
        d->input.afMode = c.af_mode;
        d->input.afLock = c.af_lock;
        d->judge.object_mtrig = c.mtrig;
        set_object(d, 100, 100, 50, 50, 1);
        rig.step(0, kAllStable);
        EXPECT_EQ(d->judge.object_trigger, 0) << c.name;
        rig.step(0, kAllStable);
        EXPECT_EQ(d->judge.object_trigger, c.trigger) << c.name;
        EXPECT_EQ(d->output.objectStatus, 1) << c.name;
        EXPECT_EQ(d->output.objectChangeRef[1], 100) << c.name;
        EXPECT_EQ(d->judge.ot.state, 1) << c.name;
    }
}

// An object that stays away for offInputNum frames, with the scene stable, gives the region back
// with one last trigger.
TEST(SceneObjectJudge, NoInformationReleasesTheRegion) {
    Rig rig;
    af_Scene_Data* d = rig.d();
    d->input.roiType = 2;
    set_object(d, 100, 100, 50, 50, 1);
    rig.step(0, kAllStable);
    rig.step(0, kAllStable);
    ASSERT_EQ(d->output.objectStatus, 1);
    d->input.object[0] = 0;
    int32_t triggers = 0, frame_of_trigger = 0;
    for (int32_t f = 1; f <= 32; ++f) {
        rig.step(0, kAllStable);
        if (d->judge.object_trigger != 0) {
            ++triggers;
            frame_of_trigger = f;
        }
    }
    EXPECT_EQ(triggers, 1);
    EXPECT_EQ(frame_of_trigger, 30);  // offInputNum 30 frames at the tuning's frame time
    EXPECT_EQ(d->output.objectStatus, 0);
    EXPECT_EQ(d->output.objectOutStable, 1);
    EXPECT_EQ(d->judge.ot.kcnt, 30);
    EXPECT_EQ(d->judge.ot_hist[0].filled, 0);
}

// In Monitor the manual trigger takes the newest history entry that holds an object.
TEST(SceneObjectJudge, ManualTriggerFindsNewestObject) {
    Rig rig;
    af_Scene_Data* d = rig.d();
    d->param.ot_manual_trig_num = 3;
    set_object(d, 300, 300, 40, 40, 1);
    rig.step(0, kAllStable);
    set_object(d, 200, 200, 40, 40, 1);
    rig.step(0, kAllStable);
    set_object(d, 0, 0, 0, 0, 0);  // information, but no object this frame
    d->input.objectPdTarget = 77;
    d->judge.object_mtrig = 1;
    d->output.objectStatus = 0;
    d->judge.object_trigger = 0;
    rig.step(0, kAllStable);
    EXPECT_EQ(d->judge.object_trigger, 1);
    EXPECT_EQ(d->output.objectStatus, 1);
    EXPECT_EQ(d->output.objectChangeRef[1], 200);
    EXPECT_EQ(d->judge.ot.state, 1);
}

// A tuned change range beyond the history is read as the whole history (and said once per load);
// the judge then runs over its 30 entries only (the sanitizer build checks the bounds).
TEST(SceneObjectJudge, LongRangeReadAsHistory) {
    Rig rig;
    rig.s2.ot_reserved = 1;
    rig.s2.ot_af_chg_num = 2;
    rig.s2.ot_af_lost_chg_num = 40;
    rig.s2.ot_af_stb_num = 40;
    rig.s2.ot_af_chg_thr = 70;
    rig.s2.ot_af_chg_mode = 1;
    rig.s2.ot_af_stb_thr = 80;
    cam3a_test::LoggerCapture::clear();
    ASSERT_EQ(rig.load(), 0);
    EXPECT_TRUE(logged("[AFParam][SCD] SCD_P: otAfChgRange 40 limited to 30\n"));
    af_Scene_Data* d = rig.d();
    d->input.roiType = 2;
    for (int32_t f = 0; f < 35; ++f) {
        set_object(d, 100 + 7 * f, 100, 50, 50, f % 2);
        rig.step(0, kAllStable);
    }
    EXPECT_LE(d->judge.ot.chg_count, kScdTrackHistory);
    EXPECT_EQ(d->judge.ot.stb_num, 40);
}

// The face hybrid flag needs a usable face PD; a pending object keeps the face from triggering.
TEST(SceneFaceJudge, PdValidityAndPending) {
    struct Case {
        const char* name;
        int32_t pd_valid, hybrid_bits, object;
        int32_t trigger, hybrid;
    } cases[] = {
        {"no face PD", 0, 1, 0, 1, 0},
        {"face PD", 1, 1, 0, 1, 1},
        {"face PD without hybrid", 1, 0, 0, 1, 0},
        {"object pending", 1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        tune_face(rig, 1);
        af_Scene_Data* d = rig.d();
        d->input.facePdValid = c.pd_valid;
        d->input.hybridBits = c.hybrid_bits;
        d->input.facePdConf = 80;
        d->input.facePdThr = 50;
        d->input.object[6] = c.object;
        set_face(d, 100, 100, 60, 60);
        rig.step(0, kAllStable);
        rig.step(0, kAllStable);
        EXPECT_EQ(d->judge.face_trigger, c.trigger) << c.name;
        EXPECT_EQ(d->judge.face_hybrid, c.hybrid) << c.name;
        EXPECT_EQ(d->output.faceStatus, c.trigger) << c.name;
        EXPECT_TRUE(logged("[FDAF][isFD] dCnt 2 nCnt 0 num 1 ")) << c.name;
    }
}

// A face that holds its place while the camera rests halves the counts: in Monitor the change
// count (outside face AF), in the face search the stable count.
TEST(SceneFaceJudge, OneShotHalvesCounts) {
    struct Case {
        const char* name;
        int32_t af_state, roi_type;
        int32_t chg_num, stb_num;
    } cases[] = {
        {"monitor, centre", 7, 4, 4, 10},
        {"monitor, face AF", 7, 3, 8, 10},
        {"face search", 10, 3, 8, 5},
    };
    for (const Case& c : cases) {
        Rig rig;
        tune_face(rig, 101);  // hundreds digit: one-shot on
        rig.face.fd_af_chg_num = 8;
        rig.face.fd_af_chg_range = 8;
        rig.face.fd_af_stb_num = 10;
        ASSERT_EQ(rig.load(), 0);
        af_Scene_Data* d = rig.d();
        d->input.afState = c.af_state;
        d->input.roiType = c.roi_type;
        set_face(d, 100, 100, 60, 60);
        for (int32_t f = 0; f < 5; ++f) rig.step(0, kAllStable);
        EXPECT_EQ(d->judge.fd.chg_num, c.chg_num) << c.name;
        EXPECT_EQ(d->judge.fd.stb_num, c.stb_num) << c.name;
    }
}

// The autotest tool's line is written with the autotest property alone, logging off.
TEST(SceneFaceJudge, AutotestLine) {
    Rig rig;
    tune_face(rig, 1);
    set_face(rig.d(), 100, 100, 60, 60);
    cam3a_test::LoggerCapture::clear();
    g_af_log.level = 0;
    g_af_log.autotest = 0;
    rig.step(0, kAllStable);
    EXPECT_EQ(cam3a_test::LoggerCapture::joined(), "");
    g_af_log.autotest = 1;
    rig.step(0, kAllStable);
    EXPECT_EQ(cam3a_test::LoggerCapture::joined(), "[FDAF][CAT][AF]dFDCnt:2 non_dFDCnt:0 isFDvalid:1 \n");
    g_af_log.autotest = 0;
}

// The face judge's no-information path: after offInputNum frames with the scene's change mask
// all stable, face AF gives the region back with one trigger.
TEST(SceneFaceJudge, NoInformationReleasesTheRegion) {
    Rig rig;
    rig.face.off_input_num = 3;
    tune_face(rig, 1);
    af_Scene_Data* d = rig.d();
    set_face(d, 100, 100, 60, 60);
    rig.step(0, kAllStable);
    rig.step(0, kAllStable);
    ASSERT_EQ(d->output.faceStatus, 1);
    d->input.face[31] = 0;
    rig.step(0, kAllStable);
    rig.step(0, kAllStable);
    EXPECT_EQ(d->judge.face_trigger, 0);
    EXPECT_EQ(d->output.faceOutStable, 0);  // in Monitor until the wait is over
    rig.step(0, kAllStable);
    EXPECT_EQ(d->judge.face_trigger, 1);
    EXPECT_EQ(d->output.faceStatus, 0);
    EXPECT_EQ(d->output.faceOutStable, 1);
    EXPECT_EQ(d->judge.face_area_chg_pct, 100);
}

// The priority judges: a detected object takes the region unless its PD and the centre's agree
// on the direction, and only after the tuned detections.
TEST(SceneObjectJudge, Priority) {
    struct Case {
        const char* name;
        int32_t object_target, hybrid_target, hybrid_bits;
        int32_t want;
    } cases[] = {
        {"no hybrid", 600, 600, 0, 1},
        {"directions agree", 620, 650, 1, 0},
        {"directions differ", 620, 300, 1, 1},
        {"object at the lens", 505, 650, 1, 1},
    };
    for (const Case& c : cases) {
        Rig rig;
        af_Scene_Data* d = rig.d();
        af_SceneInput& in = d->input;
        in.lensPos = 500;
        in.range = 100;  // diffThr = 100 x 100 / 100 = 100
        in.objectPdTarget = c.object_target;
        in.objectPdConf = 90;
        in.objectPdThr = 50;
        in.hybridTarget = c.hybrid_target;
        in.hybridConf = 90;
        in.hybridThr = 50;
        in.hybridBits = c.hybrid_bits;
        in.object[6] = 1;
        d->judge.object_area_chg = 1;
        d->judge.ot.dcnt = 1;
        EXPECT_EQ(scd_judgeObjectPriority(d), c.want) << c.name;
    }
}

}  // namespace af_scene_judges_test
