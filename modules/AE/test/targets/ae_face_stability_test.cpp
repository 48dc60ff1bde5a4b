// Face stability through its core (ae_face_stability.h) with the records a platform hands it: the
// window rule of the rings, the checks' order and verdicts. (The gyro rotation they read is the
// smoothing core's, tested with it; what a platform makes of a verdict is its adapter's.)
#include <gtest/gtest.h>

#include <memory>

#include "ae_face_stability.h"
#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_stat_layout.h"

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

// One side face (no landmark checks) at blocks 10..19 x 5..14, id 7, with zeroed tuning and
// histories; the frame's motion figures and the values of the calls before are the test's.
struct StbCore {
    std::unique_ptr<ae_face_Param> t{new ae_face_Param()};
    std::unique_ptr<ae_face_stb_state> stb{new ae_face_stb_state()};
    std::unique_ptr<ae_face_area_state> area{new ae_face_area_state()};
    int32_t gyro = 0, delta = 0, cwv = 0, reserve = 0;
    StbCore() {
        area->count = 1;
        int32_t* e = area->entry[0];
        e[AE_FE_X_LO] = 10;
        e[AE_FE_X_HI] = 19;
        e[AE_FE_Y_LO] = 5;
        e[AE_FE_Y_HI] = 14;
        e[AE_FE_ROP] = 1;
        e[AE_FE_ID] = 7;
    }
    ae_face_stb_in in() const { return {stb.get(), area.get(), t.get(), 0, 0, gyro, 0}; }
    // One frame: the window step, the scene push, then the decision at face luminance fdy with the
    // previous frame's luminance and the first face's id two calls before.
    ae_fdy_verdict frame(uint32_t counter, int32_t fdy = 500, int32_t prev = 500, int32_t prev2_id = -1) {
        area->frame_counter = counter;
        ae_face_stb_window_step(in(), true);
        ae_face_stb_scene_push(in(), fdy, cwv, delta);
        const ae_fdy_decide_in d = {in(), ae_get_log2_table(), cwv, 0, fdy, prev, reserve, prev2_id, 0, true};
        return ae_fdy_decide(d);
    }
};

}  // namespace

// One gyro slot above the threshold fails the frame; the ring's window is the frame counter mod
// 3, so the bad slot fails the next frame too until it is overwritten; a window of 11 clears the
// ring and the check reads ten zero slots, which pass.
TEST(FaceStability, GyroWindowAndThreshold) {
    StbCore s;
    std::string& log = capture_log(0x80);
    flat(s.t->stb_gyro, 1, 3, 100);
    s.gyro = 50;
    EXPECT_EQ(s.frame(0), AE_FDY_SIDE_ROBUST);
    s.gyro = 101;
    EXPECT_EQ(s.frame(1), AE_FDY_GYRO);
    s.gyro = 50;
    EXPECT_EQ(s.frame(2), AE_FDY_GYRO);  // slot 1 still holds 101
    EXPECT_EQ(s.frame(4), AE_FDY_SIDE_ROBUST);  // 4 mod 3 overwrote it

    flat(s.t->stb_gyro, 1, 11, 100);
    log.clear();
    s.gyro = 500;
    EXPECT_EQ(s.frame(5), AE_FDY_SIDE_ROBUST);
    EXPECT_NE(log.find("[check_gyro] Gyro Frame Parameter Detection support <10 frame\n"), std::string::npos);
    for (int32_t v : s.stb->gyro.slot) EXPECT_EQ(v, 0);
}

// The face motion and size checks wait until the previous frame's face luminance and the reserve
// luminance are both known; then a moving face fails them.
TEST(FaceStability, MotionChecksStartOnceLuminancesAreKnown) {
    StbCore s;
    capture_log(0);
    flat(s.t->stb_motion, 1, 2, 10);  // 10 % of the 9-block window: 0 blocks
    s.area->entry[0][AE_FE_MOTION_X] = 5;
    EXPECT_EQ(s.frame(0, 500, 0), AE_FDY_SIDE_ROBUST);  // no previous luminance: not checked
    s.reserve = 500;
    EXPECT_EQ(s.frame(1, 500, 500), AE_FDY_MOTION);
    s.reserve = 0;
    EXPECT_EQ(s.frame(2, 500, 500), AE_FDY_SIDE_ROBUST);  // no reserve: not checked
}

// A scene change: the face and the CWV moved, while the exposure stood still, with the same first
// face as two calls before, fails; the same change while the AE was moving (its delta index
// summed above the threshold) is not a scene change; nor is one with another first face.
TEST(FaceStability, SceneChangeUnlessTheAeMovedOrTheFaceChanged) {
    struct Case { int32_t delta; int32_t id; ae_fdy_verdict want; } cases[] = {
        {0, 7, AE_FDY_SCENE}, {900, 7, AE_FDY_SIDE_ROBUST}, {0, 6, AE_FDY_SIDE_ROBUST},
    };
    for (const auto& c : cases) {
        StbCore s;
        capture_log(0);
        flat(s.t->stb_scene, 1, 2, 100);
        for (auto& set : s.t->stb_scene_delta) set[0] = 500;
        s.cwv = 1000;
        s.delta = c.delta;
        s.frame(3, 500, 500, c.id);
        s.frame(4, 500, 500, c.id);
        s.cwv = 2000;
        EXPECT_EQ(s.frame(5, 1000, 500, c.id), c.want) << c.delta << " " << c.id;
    }
}

// A side face turned beyond the limit keeps the last frame's outcome.
TEST(FaceStability, SideFaceBeyondTheLimitKeeps) {
    StbCore s;
    capture_log(0);
    s.t->side_rop_limit = 30;
    s.area->entry[0][AE_FE_LM_ROP] = -45;
    EXPECT_EQ(s.frame(0), AE_FDY_SIDE_KEEP);
    s.area->entry[0][AE_FE_LM_ROP] = -20;
    EXPECT_EQ(s.frame(1), AE_FDY_SIDE_ROBUST);
}
