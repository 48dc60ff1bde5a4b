// The monitor step with the detectors' flags and the judges' results set directly: the
// aggregation and its masks, the wait for a stable scene, the decision chain and crp.
#include <gtest/gtest.h>

#include "af_scene_fixture.h"

using af_scene_test::logged;
using af_scene_test::Rig;

namespace {

constexpr uint32_t kGmv = 1u << kScdBitGmv;
constexpr uint32_t kApSel = 1u << kScdBitApSel;
constexpr uint32_t kAe = 1u << kScdBitAe;
constexpr uint32_t kZoom = 1u << kScdBitZoom;
constexpr uint32_t kAllStable = 0x7bdf;  // every detector's stable bit

}  // namespace

// What one frame aggregates to, from a fresh module (waiting for a stable scene): the mask the
// frame's mode selects decides which change counts and which detectors must be stable.
TEST(SceneMonitor, AggregationByMode) {
    struct Case {
        const char* name;
        int32_t sync_state, af_lock, ap_mode, af_mode;
        uint32_t chg, stb;
        int32_t change, stable, monitor_change, crp;
    } cases[] = {
        // A slave waiting for its master: no change, stable, whatever the detectors say.
        {"sync slave", 2, 0, 0, 2, kGmv | kAe, 0, 0, 1, 0, 100},
        // While locked only an APSel change counts; the AP masks ask APSel alone to be stable.
        {"locked GMV", 0, 1, 0, 2, kGmv, kAllStable, 0, 1, 0, 0},
        {"locked APSel", 0, 1, 0, 2, kApSel, kAllStable, 1, 1, 1, 0},
        {"AP mode GMV", 0, 0, 1, 2, kGmv, kAllStable, 0, 1, 0, 0},
        {"AP mode APSel unstable AE", 0, 0, 1, 2, kApSel, kAllStable & ~kAe, 1, 1, 1, 0},
        {"single AF APSel", 0, 0, 0, 1, kApSel, kApSel, 1, 1, 1, 0},
        // CAF: the CD masks (change 0x4bdf, stable 0x4b1f).
        {"CAF GMV", 0, 0, 0, 2, kGmv, kAllStable, 1, 1, 1, 59},
        {"CAF APSel", 0, 0, 0, 2, kApSel, kAllStable, 0, 1, 0, 0},
        {"CAF GMV, AE unstable", 0, 0, 0, 2, kGmv, kAllStable & ~kAe, 1, 0, 0, 59},
        // A zoom change selects the zoom masks: only the zoom must settle.
        {"zoom", 0, 0, 0, 2, kZoom, kZoom, 1, 1, 1, 59},
    };
    for (const Case& c : cases) {
        Rig rig;
        af_SceneInput& in = rig.d()->input;
        in.syncState = c.sync_state;
        in.afLock = c.af_lock;
        in.apMode = c.ap_mode;
        in.afMode = c.af_mode;
        const af_Scene_MonitorOut out = rig.step(c.chg, c.stb);
        const af_SceneOutput& o = rig.d()->output;
        EXPECT_EQ(o.sceneChange, c.change) << c.name;
        EXPECT_EQ(o.sceneStable, c.stable) << c.name;
        EXPECT_EQ(out.monitor_change, c.monitor_change) << c.name;
        EXPECT_EQ(out.monitor_hybrid, 0) << c.name;
        EXPECT_EQ(out.crp, c.crp) << c.name;
        if (c.sync_state == 2) {
            EXPECT_EQ(o.hbStableWord, 0x4bdf) << c.name;
            EXPECT_EQ(o.hbChangeWord, 0) << c.name;
            EXPECT_EQ(o.faceOutStable, 1) << c.name;
            EXPECT_EQ(o.objectOutStable, 1) << c.name;
        } else {
            EXPECT_EQ(static_cast<uint32_t>(o.sceneChangeWord), c.chg) << c.name;
            EXPECT_EQ(static_cast<uint32_t>(o.hbChangeWord), c.chg & 0x4bdf) << c.name;
            EXPECT_TRUE(logged("SCD_D: chg/stb[")) << c.name;
        }
    }
}

// A stable mask of 0 holds whatever the detectors say; a mask naming bit 5, which no detector
// reports, never holds.
TEST(SceneMonitor, StableMaskEdges) {
    struct Case {
        uint32_t mask;
        int32_t stable;
    } cases[] = {{0, 1}, {0x20, 0}, {0x4b3f, 0}, {0x4b1f, 0}, {0x0100, 1}};
    for (const Case& c : cases) {
        Rig rig;
        rig.d()->param.cd_stb = c.mask;
        rig.step(0, 1u << kScdBitAe);
        EXPECT_EQ(rig.d()->output.sceneStable, c.stable) << std::hex << c.mask;
    }
}

// A change latched while the scene moves raises the status on the first stable frame; the next
// stable frame renews the references once more and ends the wait.
TEST(SceneMonitor, ChangeWaitsForStableScene) {
    Rig rig;
    struct Frame {
        uint32_t chg, stb;
        int32_t monitor_change, wait_stable, focusing_renewals;
    } frames[] = {
        {kGmv, kAllStable & ~kGmv, 0, 1, 0},
        {kGmv, kAllStable, 1, 1, 1},
        {0, kAllStable, 0, 0, 1},
        {0, kAllStable, 0, 0, 0},
    };
    int n = 0;
    for (const Frame& f : frames) {
        cam3a_test::LoggerCapture::clear();
        const af_Scene_MonitorOut out = rig.step(f.chg, f.stb);
        EXPECT_EQ(out.monitor_change, f.monitor_change) << n;
        EXPECT_EQ(rig.d()->wait_stable, f.wait_stable) << n;
        EXPECT_EQ(logged("SCD_U: Focusing \n") ? 1 : 0, f.focusing_renewals) << n;
        EXPECT_EQ(logged("SCD_R: change & stable update ref waitStb ") ? 1 : 0, f.focusing_renewals) << n;
        ++n;
    }
}

// The decision: outside touch AF the first rule that applies wins, in this order; in touch AF an
// object or face takes over only in Monitor and when the scenario allows it.
TEST(SceneMonitor, DecisionChain) {
    enum Setup { kZoomTracking, kObjectTrigger, kObjectStatus, kObjectDetected, kFaceTrigger, kFaceStatus,
                 kFaceDetected, kNone };
    struct Case {
        const char* name;
        int32_t roi_type, af_state, scenario;
        int32_t setups;  // bits of Setup; every later rule's condition is set too
        int32_t change, hybrid;
        const char* line;
    } cases[] = {
        {"zoom tracking", 4, 7, 0, 0xff, 1, 0, "SCD_R: monitor, Zoom tracking AF 1/0 "},
        {"object trigger", 4, 7, 0, 0xfe, 1, 1, "SCD_R: monitor, Object tracking AF 1/1 "},
        {"object status", 4, 7, 0, 0xfc, 0, 0, "SCD_R: monitor, Object tracking AF 0/0 "},
        {"object detected", 4, 7, 0, 0xf8, 0, 0, "SCD_R: monitor, getOT 1 and CAF 1/0->0 IsObjectPriority 0 "},
        {"face trigger", 4, 7, 0, 0xf0, 1, 0, "SCD_R: monitor, FaceAF 1/0 "},
        {"face status", 4, 7, 0, 0xe0, 0, 0, "SCD_R: monitor, FaceAF 0/0 "},
        {"face detected", 4, 7, 0, 0xc0, 0, 0, "SCD_R: monitor, getFD 1 and CAF 1/0->0 IsFacePriority 0 "},
        {"centre", 4, 7, 0, 0x80, 1, 0, "SCD_R: monitor, CAF 1/0 "},
        {"touch, search state", 1, 3, 4, 0xfe, 1, 0, "SCD_R: monitor, TAF -> CAF 1/0 Scenario 4 "},
        {"touch to object", 1, 7, 4, 0xfe, 1, 1, "SCD_R: monitor, TAF -> OTAF 1/1 Scenario 4 "},
        {"touch, object not allowed", 1, 7, 8, 0xfe & ~(1 << kFaceStatus), 1, 0, "SCD_R: monitor, TAF -> CAF 1/0 Scenario 8 "},
        {"touch to face", 1, 7, 8, 0xf0, 1, 0, "SCD_R: monitor, TAF -> FDAF 1/0 Scenario 8 "},
    };
    for (const Case& c : cases) {
        Rig rig;
        af_Scene_Data* d = rig.d();
        rig.face.fd_enable = 1;
        ASSERT_EQ(rig.load(), 0);
        af_SceneInput& in = d->input;
        in.roiType = c.roi_type;
        in.afState = c.af_state;
        in.scenario = c.scenario;
        const auto has = [&](Setup s) { return (c.setups >> s) & 1; };
        d->judge.object_trigger = has(kObjectTrigger);
        d->judge.object_hybrid = 1;
        d->output.objectStatus = has(kObjectStatus);
        d->output.objectDetCount = has(kObjectDetected);
        in.object[6] = has(kObjectDetected);
        d->judge.face_trigger = has(kFaceTrigger);
        d->judge.face_hybrid = 0;
        d->output.faceStatus = has(kFaceStatus);
        d->output.faceDetCount = has(kFaceDetected);
        in.face[0] = has(kFaceDetected);
        // A GMV change confirmed by a stable scene: status 1; the zoom settles in the first case.
        const uint32_t zoom = has(kZoomTracking) ? kZoom : 0;
        const af_Scene_MonitorOut out = rig.step(kGmv | zoom, kAllStable);
        EXPECT_EQ(out.monitor_change, c.change) << c.name;
        EXPECT_EQ(out.monitor_hybrid, c.hybrid) << c.name;
        EXPECT_TRUE(logged(c.line)) << c.name << "\n" << cam3a_test::LoggerCapture::joined();
        EXPECT_EQ(out.zoom_tracking, has(kZoomTracking)) << c.name;
    }
}

// crp: from the object or face area change while one is followed, else from the scene's motion
// and histogram change and, once hybrid focus is settled, how still the scene is; only in Monitor
// outside AP selection and lock.
TEST(SceneMonitor, ReconvergenceProbability) {
    struct Case {
        const char* name;
        int32_t af_state, ap_mode;
        int32_t object, object_chg, object_chg_pct, object_stb_pct;
        int32_t face, face_chg, face_chg_pct;
        int32_t hb_scene, in_focus, scene_change;
        int32_t gyro_pct, gmv_pct, hist_pct;   // change percentages
        int32_t stable_pct, aer_stable;        // the three stable percentages
        int32_t crp;
    } cases[] = {
        {"object changed", 7, 0, 1, 1, 40, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 59 + 50 * 41 / 100},
        {"object creeping", 7, 0, 1, 0, 80, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 80 * 59 / 100},
        {"face", 7, 0, 0, 0, 0, 0, 1, 0, 80, 0, 0, 0, 0, 0, 0, 0, 0, 80 * 59 / 100},
        {"scene, no hybrid, change", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 59},
        {"scene, no hybrid, motion", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 50, -20, 0, 0, 50 * 59 / 100},
        {"hybrid, in focus", 7, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 100, 1, 59},
        {"hybrid, settling", 7, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100, 100, 1, 59 + 41},
        {"hybrid, half settled", 7, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 50, 0, 59 + 37 * 41 / 100},
        {"outside Monitor", 3, 0, 1, 1, 100, 100, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {"AP mode", 7, 1, 1, 1, 100, 100, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        af_Scene_Data* d = rig.d();
        d->input.afState = c.af_state;
        d->input.apMode = c.ap_mode;
        d->input.object[0] = c.object;
        d->input.face[0] = c.face;
        af_SceneJudges& j = d->judge;
        j.object_area_chg = c.object_chg;
        j.object_area_chg_pct = c.object_chg_pct;
        j.object_area_stb_pct = c.object_stb_pct;
        j.face_area_chg = c.face_chg;
        j.face_area_chg_pct = c.face_chg_pct;
        j.hb_scene = c.hb_scene;
        j.in_focus = c.in_focus;
        d->det.gyro_chg.pct = c.gyro_pct;
        d->det.gmv_chg.pct = c.gmv_pct;
        d->det.hist_chg_pct = c.hist_pct;
        d->det.gyro_stb.pct = c.stable_pct;
        d->det.gmv_stb.pct = c.stable_pct;
        d->det.hist_stb_pct = c.stable_pct;
        const uint32_t aer = 1u << kScdBitAer;
        const af_Scene_MonitorOut out = rig.step(c.scene_change ? kGmv : 0, c.aer_stable ? kAllStable : kAllStable & ~aer);
        EXPECT_EQ(out.crp, c.crp) << c.name;
        EXPECT_EQ(d->output.crp, c.crp) << c.name;
    }
}

// Without its tuning the monitor refuses to run and says which records it lacks.
TEST(SceneMonitor, RefusesWithoutTuning) {
    Rig rig;
    Scene_Init(rig.d());
    af_Scene_MonitorOut out{};
    out.monitor_change = 5;
    EXPECT_EQ(scd_monitorMain(rig.d(), &out), 1);
    EXPECT_EQ(out.monitor_change, 0);
    EXPECT_TRUE(logged("SCD parameter is null pointer (nil) (nil) (nil) (nil) scd_monitorMain@"));
    EXPECT_EQ(scd_monitorMain(nullptr, &out), 1);
    EXPECT_TRUE(logged("SCD algo is null pointer"));
}
