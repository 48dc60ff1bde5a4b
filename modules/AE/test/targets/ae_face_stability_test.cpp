// Face stability checks on a v7_0 instance: the window rule of the rings, the checks' order and
// cases. (The gyro rotation they read is the smoothing core's, tested with it.)
#include <gtest/gtest.h>

#include "ae_face_stability_v7_0.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"

namespace {

// A block whose tables hold one value everywhere (one BV point, one DR point).
template <typename Block>
void flat(Block& b, int32_t en, int32_t window, int32_t thd) {
    b.en = en;
    b.bv_points = b.dr_points = 1;
    for (auto& set : b.tbl) {
        set[0][0] = window;
        for (size_t k = 1; k < sizeof set / sizeof set[0]; ++k) set[k][0] = thd;
    }
}

struct StbFixture {
    MeterInstance m;
    StbFixture() {
        ae_v7_0_state& s = m.s();
        s.face_track.area.count = 1;
        s.face_track.fd_state = 0;
        int32_t* e = s.face_track.area.entry[0];
        e[AE_FE_X_LO] = 10;
        e[AE_FE_X_HI] = 19;
        e[AE_FE_Y_LO] = 5;
        e[AE_FE_Y_HI] = 14;
        e[AE_FE_ROP] = 1;  // side face: no landmark checks
        e[AE_FE_ID] = 7;
    }
    ae_face_Param& t() { return m.t().face; }
    ae_v7_0_face_track_state& f() { return m.s().face_track; }
    // One frame: the window step, then the decision.
    int32_t frame(uint32_t counter, ae_fdy_robust_in in = {500, 500, -1}) {
        f().area.frame_counter = counter;
        update_fd_stat_para(m.d);
        check_scenediff(m.d, in.fdy, static_cast<int32_t>(m.s().metering.stat.cwv_y), m.s().smooth.delta);
        return fdy_robust_handle(m.d, &in);
    }
};

}  // namespace

// One gyro slot above the threshold fails the frame (case 2, code 6, robust count 0); a window of
// 11 clears the ring and the check reads ten zero slots, which pass.
TEST(FaceStability, GyroWindowAndThreshold) {
    StbFixture s;
    std::string& log = capture_log(0x80);
    flat(s.t().stb_gyro, 1, 3, 100);
    s.f().fd_rbt = 9;
    s.m.s().smooth.gyro = 50;
    EXPECT_EQ(s.frame(0), 1);
    s.m.s().smooth.gyro = 101;
    EXPECT_EQ(s.frame(1), 0);
    EXPECT_EQ(s.f().fd_case, 2);
    EXPECT_EQ(s.f().fd_ot, 6);
    EXPECT_EQ(s.f().fd_rob, 0);
    EXPECT_EQ(s.f().fd_rbt, 0);
    s.m.s().smooth.gyro = 50;
    EXPECT_EQ(s.frame(2), 0);  // slot 1 still holds 101
    EXPECT_EQ(s.frame(4), 1);  // 4 mod 3 overwrote it

    flat(s.t().stb_gyro, 1, 11, 100);
    log.clear();
    s.m.s().smooth.gyro = 500;
    EXPECT_EQ(s.frame(5), 1);
    EXPECT_NE(log.find("[check_gyro] Gyro Frame Parameter Detection support <10 frame\n"), std::string::npos);
    for (int32_t v : s.f().stb.gyro.slot) EXPECT_EQ(v, 0);
}

// The face motion and size checks wait until the previous frame's face luminance and the reserve
// luminance are both known; then a moving face fails them (case 4).
TEST(FaceStability, MotionChecksStartOnceLuminancesAreKnown) {
    StbFixture s;
    capture_log(0);
    flat(s.t().stb_motion, 1, 2, 10);  // 10 % of the 9-block window: 0 blocks
    s.m.s().face_track.area.entry[0][AE_FE_MOTION_X] = 5;
    EXPECT_EQ(s.frame(0, {500, 0, -1}), 1);  // no previous luminance: not checked
    EXPECT_EQ(s.f().fd_case, 8);
    EXPECT_EQ(s.f().fd_rsv[0], 500);  // the side face made it the reserve
    EXPECT_EQ(s.frame(1, {500, 500, -1}), 0);
    EXPECT_EQ(s.f().fd_case, 4);
    EXPECT_EQ(s.f().fd_ot, 2);
}

// A scene change: the face and the CWV moved, while the exposure stood still, with the same first
// face as two calls before, fails (case 5); the same change while the AE was moving (its delta
// index summed above the threshold) is not a scene change.
TEST(FaceStability, SceneChangeUnlessTheAeMoved) {
    struct Case { int32_t delta; int32_t robust; } cases[] = {{0, 0}, {900, 1}};
    for (const auto& c : cases) {
        StbFixture s;
        capture_log(0);
        flat(s.t().stb_scene, 1, 2, 100);
        for (auto& set : s.t().stb_scene_delta) set[0] = 500;
        s.m.s().metering.stat.cwv_y = 1000;
        s.m.s().smooth.delta = c.delta;
        s.frame(3, {500, 500, 7});
        s.frame(4, {500, 500, 7});
        s.m.s().metering.stat.cwv_y = 2000;
        EXPECT_EQ(s.frame(5, {1000, 500, 7}), c.robust) << c.delta;
        if (!c.robust) {
            EXPECT_EQ(s.f().fd_case, 5);
        }
    }
}

// A side face turned beyond the limit keeps the last frame's flags (case 999).
TEST(FaceStability, SideFaceKeepsTheFlags) {
    StbFixture s;
    capture_log(0);
    s.t().side_rop_limit = 30;
    s.f().fd_rob = 0;
    s.f().fd_ot = 31;
    s.f().fd_rbt = 4;
    s.m.s().face_track.area.entry[0][AE_FE_LM_ROP] = -45;
    EXPECT_EQ(s.frame(0), 0);
    EXPECT_EQ(s.f().fd_case, 999);
    EXPECT_EQ(s.f().fd_ot, 31);
    EXPECT_EQ(s.f().fd_rbt, 4);
}
