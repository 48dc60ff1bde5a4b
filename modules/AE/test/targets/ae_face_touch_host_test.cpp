// Face and touch input through libmerrow's exports (loaded with dlopen) with the camera stand-in:
// VSYNC items 5 and 6 before the main call, the windows they give, the window check that reports
// whatever the log mask, and the AE information's touch word.
#include "ae_loop_host.h"

namespace {

class FaceTouchHost : public ::testing::Test, protected LoopHost {
protected:
    void SetUp() override {
        // Information lines; touch metering on.
        ASSERT_NO_FATAL_FAILURE(start("4", [](config::ae_group_Param& g) { g.flow.touch_en = 1; }));
    }
};

}  // namespace

TEST_F(FaceTouchHost, WindowsLinesAndInformation) {
    ae_touch_info touch = {};
    touch.win[0] = {-500, 500, -500, 500, 1};
    touch.count = 1;
    ae_fd_info faces = {};
    faces.count = 1;
    faces.face[0].box[0] = faces.face[0].box[1] = -200;
    faces.face[0].box[2] = faces.face[0].box[3] = 200;
    host.extra_vsync[0] = {AE_VSYNC_ITEM_TOUCH, sizeof touch, &touch};
    host.extra_vsync[1] = {AE_VSYNC_ITEM_FACE, sizeof faces, &faces};
    host.extra_count = 2;
    ASSERT_EQ(host.run_frame(), 1);
    // On the 120 x 90 grid: touch edges by W x (c + 1000) / 2000, face edges from -1001.
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][Vsync][0] touch_cnt"),
              Lines{"[ae_algo_ctrl][Vsync][0] touch_cnt:1, block_0:X(-500, 500), Y(-500, 500), win_0:X(30, 90), Y(22, 67)\n"});
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][Vsync][0] fd mag"),
              Lines{"[ae_algo_ctrl][Vsync][0] fd mag:0, ev_idx:0, fd_cnt:1, block_0:X(-200, 200), Y(-200, 200), lm:0/0/0, "
                    "win_0:X(48, 72), Y(36, 54), bound_ra:0/0/0\n"});
    EXPECT_EQ(info().touch, 1);

    // An invalid touch window is reported whatever the log mask, and touch metering stops.
    setenv("vendor.debug.ae.log.level", "0", 1);
    ASSERT_EQ(host.run_frame(), 1);
    host_lines().clear();
    touch.win[0] = {-1200, 0, 0, 100, 1};
    ASSERT_EQ(host.run_frame(), 1);
    EXPECT_EQ(host_lines_with("error: check ics win failed"), Lines{"error: check ics win failed, x:(-1200, 0), y:(0, 100)\n"});
    EXPECT_EQ(info().touch, 0);
}
