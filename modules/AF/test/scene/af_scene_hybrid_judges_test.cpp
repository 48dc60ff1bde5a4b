// The hybrid trigger and hunting judges inside the monitor step, with the detectors' flags set by
// the test (af_scene_detector_double.cpp): HBTrackS3 and its wait, custom stable, anti-hunting,
// DSS and the retrigger.
#include <gtest/gtest.h>

#include "af_scene_fixture.h"
#include "af_scene_parts.h"

namespace af_scene_hybrid_judges_test {

using af_scene_test::logged;
using af_scene_test::Rig;

namespace {

constexpr uint32_t kAllStable = 0x7bdf;
constexpr uint32_t kGmv = 1u << kScdBitGmv;
constexpr uint32_t kAe = 1u << kScdBitAe;

// A hybrid device in Monitor on the centre region: the lens at 300, a trustworthy PD target at 500
// (confidence 80 over a threshold of 50, a variance of 5 within the limit of 10: half the
// trigger variance), one lens step of 100.
struct HybridRig : Rig {
    explicit HybridRig(int32_t judge_num = 1, int32_t priority = 0) {
        s1.infocus_judge_num = judge_num;  // the judge count needed is twice this
        s1.hb_priority_cnt = priority;
        load();
        af_SceneInput& in = d()->input;
        in.hybridBits = 1;
        in.hybridAllowed = 1;
        in.pdUpdate = 1;
        in.lensPos = 300;
        in.pdTarget1 = 500;
        in.pdConf1 = 80;
        in.pdThr1 = 50;
        in.confUpper = 100;
        in.variance = 5;
        in.varianceCount = 20;
        in.pdInFocus = 10;
        in.range = 100;
        in.targetMin = 0;
        in.targetMax = 1000;
        in.otpInf = 100;
        in.otpMacro = 900;
        in.infPos = 100;
        in.macroPos = 900;
        cam3a_test::LoggerCapture::clear();
    }
    // The lens near the target: PD converged and in focus.
    void converge() { d()->input.lensPos = 495; }
};

}  // namespace

// Without hybrid bits none of these judges touches the status or raises a trigger; with them a
// trustworthy PD turns the change into a hybrid move, unless the frame allows no hybrid move.
TEST(SceneHbTrack, TriggerAndItsGates) {
    struct Case {
        const char* name;
        int32_t hybrid_bits, allowed, enable;
        int32_t hb_trigger, monitor_change;
    } cases[] = {
        {"hybrid", 1, 1, 1, 1, 1},
        {"no hybrid bits", 0, 1, 1, 0, 1},
        {"hybrid not allowed", 1, 0, 1, 0, 1},
        {"hybrid scene judges disabled", 1, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        HybridRig rig;
        af_Scene_Data* d = rig.d();
        d->input.hybridBits = c.hybrid_bits;
        d->input.hybridAllowed = c.allowed;
        d->param.hb_scene_enable = c.enable;
        d->scene1->anti_chk_num = 0;
        const af_Scene_MonitorOut out = rig.step(kGmv, kAllStable);
        EXPECT_EQ(out.hb_trigger, c.hb_trigger) << c.name;
        EXPECT_EQ(out.monitor_change, c.monitor_change) << c.name;
        EXPECT_EQ(out.monitor_hybrid, c.hb_trigger) << c.name;
        EXPECT_EQ(d->status, 1) << c.name;
        if (c.hb_trigger) {
            EXPECT_EQ(out.hb_trigger_target[0], 500) << c.name;
            EXPECT_EQ(out.hb_trigger_target[1], 80) << c.name;
        }
        EXPECT_EQ(logged("HBTrackS3 flash light case, disable trigger flag by custom tuning(0) or input flag, Flash frame 0 \n"),
                  c.allowed == 0)
            << c.name;
    }
}

// In Monitor with the lens in focus and no confirmed change the scene counts as in focus: no
// trigger, and the flash check is skipped, so a frame without hybrid moves says nothing.
TEST(SceneHbTrack, InFocusScene) {
    HybridRig rig;
    af_Scene_Data* d = rig.d();
    rig.converge();
    d->input.hybridAllowed = 0;
    d->judge.hb_judge_count = 2;
    const af_Scene_MonitorOut out = rig.step(kGmv, kAllStable & ~kAe);  // a change, the scene not stable: status 0
    EXPECT_EQ(d->status, 0);
    EXPECT_EQ(d->output.scnInFocus, 1);
    EXPECT_EQ(d->judge.hb_judge_count, 0);
    EXPECT_EQ(out.hb_trigger, 0);
    EXPECT_FALSE(logged("HBTrackS3 flash light case"));
}

// The judge count climbs by 2 a frame (1 while the variance is above its limit) up to twice the
// tuned in-focus count; the trigger waits for it and for a variance within the limit.
TEST(SceneHbTrack, JudgeCount) {
    HybridRig rig(2);
    af_Scene_Data* d = rig.d();
    d->scene1->focus_vari = 3;  // the frame's variance 5 is above it: penalty 1, no low variance
    rig.step(kGmv, kAllStable);
    EXPECT_EQ(d->judge.hb_judge_count, 1);
    EXPECT_EQ(d->judge.hb_low_vari, 0);
    rig.step(kGmv, kAllStable);
    rig.step(kGmv, kAllStable);
    rig.step(kGmv, kAllStable);
    EXPECT_EQ(d->judge.hb_judge_count, 4);
    EXPECT_EQ(d->judge.hb_trigger, 0);
    d->input.variance = 3;  // at the limit
    rig.step(kGmv, kAllStable);
    EXPECT_EQ(d->judge.hb_low_vari, 1);
    EXPECT_EQ(d->judge.hb_trigger, 1);
    rig.step(0, kAllStable);  // no change: no hybrid scene
    EXPECT_EQ(d->judge.hb_judge_count, 0);
}

// Without a tuned limit the limit is half the trigger variance; a limit of 0 (no trigger variance)
// or a negative variance (no spread yet) is no low variance, so no trigger.
TEST(SceneHbTrack, VarianceLimit) {
    struct Case {
        int32_t variance_count, variance, low, trigger;
    } cases[] = {{20, 10, 1, 1}, {20, 11, 0, 0}, {20, -1, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        HybridRig rig;
        af_Scene_Data* d = rig.d();
        d->scene1->anti_chk_num = 0;
        d->input.varianceCount = c.variance_count;
        d->input.variance = c.variance;
        const af_Scene_MonitorOut out = rig.step(kGmv, kAllStable);
        EXPECT_EQ(d->judge.hb_low_vari, c.low) << c.variance_count << " " << c.variance;
        EXPECT_EQ(out.hb_trigger, c.trigger) << c.variance_count << " " << c.variance;
    }
}

// After a confirmed change in Monitor the status is held back for L frames while PD may settle
// it; then one decision. With hbPriorityCnt 0 there is no wait.
TEST(SceneHbTrack, WaitStep) {
    struct Case {
        const char* name;
        int32_t priority;
        void (*setup)(HybridRig&);
        int32_t hold;                  // frames the status is held at 0
        int32_t status, hb_trigger;    // the decision
        bool infocus_renewal;
    } cases[] = {
        {"no wait", 0, [](HybridRig&) {}, 0, 1, 0, false},
        {"PD converged", 3, [](HybridRig& r) { r.converge(); }, 3, 0, 0, true},
        {"trustworthy PD", 3, [](HybridRig&) {}, 3, 1, 1, false},
        {"low confidence to CAF", 3, [](HybridRig& r) { r.d()->param.hb_low_conf_to_caf = 1; }, 3, 1, 0, false},
        {"low confidence, sky", 3,
         [](HybridRig& r) {
             r.d()->input.pdConf1 = 40;
             r.d()->output.skyFlag = 1;
             r.d()->scene2->low_conf_sky_act = 1;
         },
         3, 0, 0, true},
        {"low confidence", 3, [](HybridRig& r) { r.d()->input.pdConf1 = 40; }, 3, 1, 0, false},
        {"one frame counts two", 1, [](HybridRig& r) { r.d()->input.pdConf1 = 40; }, 2, 1, 0, false},
    };
    for (const Case& c : cases) {
        HybridRig rig(30, c.priority);  // no trigger of its own while waiting
        af_Scene_Data* d = rig.d();
        c.setup(rig);
        rig.step(0, kAllStable);  // Monitor entered: its in-focus renewal
        for (int32_t f = 0; f < c.hold; ++f) {
            rig.step(kGmv, kAllStable);
            EXPECT_EQ(d->status, 0) << c.name << " frame " << f;
            EXPECT_EQ(d->output.hbWaitCount, f + 2) << c.name;
        }
        cam3a_test::LoggerCapture::clear();
        const af_Scene_MonitorOut out = rig.step(kGmv, kAllStable);
        EXPECT_EQ(d->status, c.status) << c.name;
        EXPECT_EQ(out.hb_trigger, c.hb_trigger) << c.name;
        EXPECT_EQ(logged("SCD_U: Infocus \n"), c.infocus_renewal) << c.name;
        EXPECT_EQ(d->judge.wait_count, 0) << c.name;
    }
}

// A decision on an unsettled scene is taken again on the next frame; a resting camera (custom
// stable) limits the wait to 3 frames.
TEST(SceneHbTrack, WaitRepeatsAndShortens) {
    HybridRig rig(30, 2);
    af_Scene_Data* d = rig.d();
    d->input.pdConf1 = 40;
    rig.step(kGmv, kAllStable);
    rig.step(kGmv, kAllStable);
    rig.step(kGmv, kAllStable & ~kAe);
    EXPECT_EQ(d->status, 0);
    EXPECT_EQ(d->judge.wait_count, 3);
    rig.step(kGmv, kAllStable);
    EXPECT_EQ(d->status, 1);
    EXPECT_EQ(d->judge.wait_count, 0);

    HybridRig still(30, 10);
    scd_resetSceneRef(still.d());
    still.d()->input.gyroValid = 1;  // the gyro at rest: custom stable 1
    still.d()->input.pdConf1 = 40;
    still.step(kGmv, kAllStable);
    EXPECT_EQ(still.d()->judge.cus_stb, 1);
    EXPECT_EQ(still.d()->judge.wait_limit, 3);
}

// Custom stable: -1 without any sensor, else every sensor present must be at rest.
TEST(SceneCustomStable, Sensors) {
    Rig rig;
    af_Scene_Data* d = rig.d();
    scd_resetSceneRef(d);
    rig.step(0, kAllStable);
    EXPECT_EQ(d->judge.cus_stb, -1);
    d->input.gyroValid = 1;
    rig.step(0, kAllStable);
    EXPECT_EQ(d->judge.cus_stb, 1);
    d->output.gyroMag = 50;
    for (int32_t f = 0; f < 29; ++f) rig.step(0, kAllStable);
    EXPECT_EQ(d->judge.cus_stb, 1);  // moving for fewer frames than the stable count
    d->output.gyroMag = 50;
    rig.step(0, kAllStable);
    EXPECT_EQ(d->judge.cus_stb, 0);
}

// Anti-hunting: a trigger at a position and with scene words that the last antiChkNum searches
// already had in a row is suppressed; antiChkNum 0 never suppresses.
TEST(SceneAntiHunting, SuppressesRepeatedTriggers) {
    struct Case {
        const char* name;
        int32_t chk_num, second_pos;
        int32_t status;
    } cases[] = {
        {"two repeats", 2, 520, 0},
        {"check off", 0, 520, 1},
        {"second search elsewhere", 2, 700, 1},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.s1.anti_chk_num = c.chk_num;
        rig.s1.anti_pos_tbl_thr = 50;  // within half a lens step
        ASSERT_EQ(rig.load(), 0);
        af_Scene_Data* d = rig.d();
        af_SceneInput& in = d->input;
        in.range = 100;
        in.otpInf = 100;
        in.otpMacro = 900;
        in.infPos = 100;
        in.macroPos = 900;
        in.lensPos = 500;
        in.histogram[11] = 5;
        af_SceneJudges& j = d->judge;
        const int32_t pos[2] = {480, c.second_pos};
        for (int32_t i = 0; i < 2; ++i) {
            j.anti_pos[i] = pos[i];
            j.anti_chg[i] = static_cast<int32_t>(kGmv);
            j.anti_stb[i] = static_cast<int32_t>(kAllStable);
            j.anti_hist[i] = 5;
        }
        const af_Scene_MonitorOut out = rig.step(kGmv, kAllStable);
        EXPECT_EQ(d->status, c.status) << c.name;
        EXPECT_EQ(out.monitor_change, c.status) << c.name;
        EXPECT_EQ(logged("prevent repeated trigger "), c.status == 0) << c.name;
    }
}

// DSS: during a search a PD target that has held still, with enough confidence and away from the
// lens, turns the search into a PD move (and the object's trigger for the object region). Without
// a lens step the spread cannot be judged and nothing fires.
TEST(SceneDss, SwitchesSearchToPd) {
    struct Case {
        const char* name;
        int32_t roi_type, range, period, target2;
        int32_t fires;
    } cases[] = {
        {"centre", 4, 100, 3, 500, 1},
        {"object", 2, 100, 3, 500, 1},
        {"range 0", 4, 0, 3, 500, 0},
        {"target moving", 4, 100, 3, 800, 0},
        {"period beyond the history", 4, 100, 40, 500, 1},
        {"no period", 4, 100, 0, 500, 0},
    };
    for (const Case& c : cases) {
        HybridRig rig;
        rig.s2.search_period_cen = c.period;
        rig.s2.search_tar_vari_cen = 10;
        rig.s2.search_off_peak_cen = 10;
        rig.s2.search_period_fd = c.period;
        rig.s2.search_tar_vari_fd = 10;
        rig.s2.search_off_peak_fd = 10;
        ASSERT_EQ(rig.load(), 0);
        af_Scene_Data* d = rig.d();
        d->input.afState = 3;
        d->input.roiType = c.roi_type;
        d->input.range = c.range;
        // Sixteen frames fill the history; the newest three end with a steady target.
        for (int32_t f = 0; f < 17; ++f) {
            d->input.pdTarget1 = f == 14 ? c.target2 : 500;
            rig.step(0, kAllStable);
        }
        EXPECT_EQ(d->judge.dss_search, c.fires) << c.name;
        EXPECT_EQ(d->judge.hb_trigger, c.fires) << c.name;
        EXPECT_EQ(d->judge.object_trigger, c.roi_type == 2 ? c.fires : 0) << c.name;
        // A search that turned into a PD move is restarted as one.
        EXPECT_EQ(d->output.retrigger, c.fires) << c.name;
    }
}

// The retrigger of a running search: in the search states, in state 5 unless it follows the
// hybrid fine search, never in Monitor.
TEST(SceneRetrigger, ByState) {
    struct Case {
        const char* name;
        int32_t before, state;
        int32_t retrigger;
    } cases[] = {
        {"state 2", 2, 2, 1}, {"state 3", 3, 3, 1}, {"state 5", 3, 5, 1},
        {"state 5 after 10", 10, 5, 0}, {"Monitor", 7, 7, 0}, {"state 11", 11, 11, 1},
    };
    for (const Case& c : cases) {
        Rig rig;
        af_Scene_Data* d = rig.d();
        d->input.afState = c.before;
        rig.step(0, kAllStable);
        d->input.afState = c.state;
        cam3a_test::LoggerCapture::clear();
        const af_Scene_MonitorOut out = rig.step(kGmv, kAllStable);
        EXPECT_EQ(out.monitor_change, 1) << c.name;
        EXPECT_EQ(out.retrigger, c.retrigger) << c.name;
        EXPECT_EQ(logged("SCD_U: Focusing \n"), true) << c.name;  // the status update renews it anyway
        EXPECT_EQ(logged("Raise retrigger flag "), c.retrigger == 1) << c.name;
    }
}

}  // namespace af_scene_hybrid_judges_test
