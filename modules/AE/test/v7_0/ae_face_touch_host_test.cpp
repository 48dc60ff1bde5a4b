// Face and touch input through libmerrow's exports (loaded with dlopen) with the camera stand-in:
// VSYNC items 5 and 6 before the main call, the windows they give, the window check that reports
// whatever the log mask, and the AE information's touch word; the face luminance and face tone data
// of the frame in the AE information and the pipe information.
#include "ae_ext_items.h"
#include "ae_loop_host.h"

namespace {

class FaceTouchHost : public ::testing::Test, protected LoopHost {
protected:
    void SetUp() override {
        // Information lines; touch metering on, held while the touch luminance stays within half
        // and twice the stable one.
        ASSERT_NO_FATAL_FAILURE(start("4", [](config::ae_group_Param& g) {
            g.flow.touch_en = 1;
            g.flow.touch_band[0] = g.face.touch_band[0] = 200;
            g.flow.touch_band[1] = g.face.touch_band[1] = 50;
        }));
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

namespace {

class FaceYHost : public ::testing::Test, protected LoopHost {
protected:
    void SetUp() override {
        // Face lines (0x80); the face ROI as the face window, the whole ROI in the histogram; the
        // face target neither locks a face (case 11, face state 2) nor ends a lost one (case 43,
        // face state 3) within the test's frames.
        ASSERT_NO_FATAL_FAILURE(start("128", [](config::ae_group_Param& g) {
            for (int k = 0; k < 4; ++k) g.face.shape_pct[k] = 100;
            g.face.crop_pct[0] = g.face.crop_pct[1] = 100;
            g.face.fd_rbcnt_th = 100;
            g.face.lock_max_cnt = 10;
        }));
    }
};

// The value after "label:" in a line.
int32_t value_of(const std::string& line, const std::string& label) {
    const size_t p = line.find(label + ":");
    return p == std::string::npos ? INT32_MIN : atoi(line.c_str() + p + label.size() + 1);
}

}  // namespace

// A face over the edge of the camera's brighter centre: its tone levels differ (the flat part
// low, the centre high), so a swapped V, L or H shows in the AE information and the pipe
// information, which both carry V, H, L.
TEST_F(FaceYHost, FaceLuminanceAndToneThroughTheExports) {
    ae_fd_info faces = {};
    faces.count = 1;
    faces.face[0].box[0] = faces.face[0].box[1] = -400;
    faces.face[0].box[2] = faces.face[0].box[3] = 0;
    host.extra_vsync[0] = {AE_VSYNC_ITEM_FACE, sizeof faces, &faces};
    host.extra_count = 1;
    // Until the exposure has settled on the target: the first frames are too bright for the tone
    // levels to differ.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(host.run_frame(), 1);
    const Lines summary = host_lines_with("[cal_fd_y_v7_0] id:0, FNum:1, meter_FDY:");
    ASSERT_FALSE(summary.empty());
    const ae_info_record info = this->info();
    EXPECT_GT(info.face_y, 0);
    EXPECT_EQ(info.face_y, value_of(summary.back(), "meter_FDY"));
    EXPECT_LT(info.fdy_lv[0], info.fdy_v[0]);
    EXPECT_LT(info.fdy_v[0], info.fdy_hv[0]);
    EXPECT_EQ(info.fd_state, 0);  // faces appeared

    // The faces leave: face state 1 on the first frame without them.
    ae_fd_info none = {};
    host.extra_vsync[0] = {AE_VSYNC_ITEM_FACE, sizeof none, &none};
    ASSERT_EQ(host.run_frame(), 1);
    EXPECT_EQ(this->info().fd_state, 1);
    host.extra_vsync[0] = {AE_VSYNC_ITEM_FACE, sizeof faces, &faces};

    // The pipe information of the same face on the calculating path.
    uint32_t calc = 1;
    ae_pipe_info pipe;
    memset(&pipe, 0, sizeof pipe);
    ASSERT_EQ(host.run_frame(), 1);
    const ae_info_record again = this->info();
    EXPECT_EQ(again.fd_state, 0);
    ae_algo_item in[] = {{1, sizeof calc, &calc}, {4, sizeof faces, &faces}, {9, sizeof host.color, host.color}};
    ae_algo_item out[] = {{7, sizeof pipe, &pipe}};
    ae_algo_item_group in_group = {3, in};
    ae_algo_item_group out_group = {1, out};
    ASSERT_EQ(lib.ext(AE_EXT_CTRL_GET_PIPE_INFO, kSensor, &in_group, sizeof in_group, &out_group, sizeof out_group), 1);
    EXPECT_EQ(pipe.fdy_v[0], again.fdy_v[0]);
    EXPECT_EQ(pipe.fdy_hv[0], again.fdy_hv[0]);
    EXPECT_EQ(pipe.fdy_lv[0], again.fdy_lv[0]);
}
