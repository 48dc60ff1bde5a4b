// The range-checked lens writes: what reaches the output, what is refused and logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_lens_writes.h"
#include "af_main.h"
#include "af_state_search.h"
#include "af_test_host.h"

namespace af_lens_writes_test {

using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 2;

af_opticalzoom_View g_zoom;

af_Main_Data* made(int32_t zoom_enable) {
    AF_Create_Main(kDev);
    af_test::install(1);
    LoggerCapture::clear();
    af_Main_Data* main = AF_GetBuf_Main(kDev);
    main->focus.range_min = 100;
    main->focus.range_max = 900;
    g_zoom = {};
    g_zoom.enable = zoom_enable;
    g_zoom.focus_speed_min = 200;
    g_zoom.focus_speed_max = 4000;
    g_zoom.zoom_speed_min = 300;
    g_zoom.zoom_speed_max = 5000;
    g_zoom.zoom_pos_min = 10;
    g_zoom.zoom_pos_max = 700;
    main->tuning.opticalzoom = &g_zoom;
    main->results.output.focus_pos = 555;
    main->results.output.zoom_pos = 55;
    main->results.output.focus_motor_speed = 1111;
    main->results.output.zoom_motor_speed = 2222;
    return main;
}

}  // namespace

// The focus position: ends of the range written, outside refused with its line (whatever the
// zoom enable), a lens not ready keeps the output.
TEST(AfLensWrites, FocusPosition) {
    struct Case { int32_t pos, not_ready, want; const char* line; } cases[] = {
        {100, 0, 100, nullptr},
        {900, 0, 900, nullptr},
        {500, 1, 555, nullptr},
        {500, 2, 500, nullptr},
        {99, 0, 555, "Set error position(99) to focus group valid range from 100 to 900"},
        {901, 1, 555, "Set error position(901) to focus group valid range from 100 to 900"},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made(0);
        main->flow.lens_not_ready = c.not_ready;
        AF_SetFocusPos(af_Device(kDev), c.pos);
        EXPECT_EQ(main->results.output.focus_pos, c.want) << c.pos;
        EXPECT_EQ(LoggerCapture::lines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.pos;
    }
}

// The zoom position and both speeds against the optical-zoom limits; their error lines only
// while optical zoom is enabled.
TEST(AfLensWrites, ZoomPositionAndSpeeds) {
    enum Op { kZoomPos, kFocusSpeed, kZoomSpeed };
    struct Case { Op op; int32_t value, enable, not_ready; int32_t want; const char* line; } cases[] = {
        {kZoomPos, 10, 1, 0, 10, nullptr},
        {kZoomPos, 700, 1, 0, 700, nullptr},
        {kZoomPos, 300, 1, 1, 55, nullptr},
        {kZoomPos, 701, 1, 0, 55, "Set error position(701) to zoom group  valid range from 10 to 700"},
        {kZoomPos, 701, 0, 0, 55, nullptr},
        {kFocusSpeed, 200, 0, 0, 200, nullptr},
        {kFocusSpeed, 4000, 1, 1, 4000, nullptr},
        {kFocusSpeed, 4001, 1, 0, 1111, "Set error speed to focus motor 4001 valid range from 200 to 4000"},
        {kFocusSpeed, 199, 0, 0, 1111, nullptr},
        {kZoomSpeed, 5000, 1, 0, 5000, nullptr},
        {kZoomSpeed, 299, 1, 0, 2222, "Set error speed to zoom motor 299 valid range from 300 to 5000"},
        {kZoomSpeed, 5001, 0, 0, 2222, nullptr},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made(c.enable);
        main->flow.zoom_not_ready = c.not_ready;
        int32_t got = 0;
        switch (c.op) {
            case kZoomPos: AF_SetZoomPos(af_Device(kDev), c.value); got = main->results.output.zoom_pos; break;
            case kFocusSpeed: AF_SetFocusSpeed(af_Device(kDev), c.value); got = main->results.output.focus_motor_speed; break;
            case kZoomSpeed: AF_SetZoomSpeed(af_Device(kDev), c.value); got = main->results.output.zoom_motor_speed; break;
        }
        EXPECT_EQ(got, c.want) << c.op << " " << c.value;
        EXPECT_EQ(LoggerCapture::lines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{})
            << c.op << " " << c.value;
    }
}

// Before any tuning source the zoom limits are all zero: only 0 passes; the lens getters read
// the frame's positions.
TEST(AfLensWrites, NoTuningAndGetters) {
    af_Main_Data* main = made(1);
    main->tuning.opticalzoom = nullptr;
    AF_SetZoomPos(af_Device(kDev), 5);
    AF_SetZoomSpeed(af_Device(kDev), 100);
    EXPECT_EQ(main->results.output.zoom_pos, 55);
    EXPECT_EQ(main->results.output.zoom_motor_speed, 2222);
    EXPECT_TRUE(LoggerCapture::lines().empty());
    main->flow.lens_pos = 321;
    main->flow.zoom_pos = 45;
    EXPECT_EQ(AF_GetLensPos(af_Device(kDev)), 321);
    EXPECT_EQ(AF_GetZoomPos(af_Device(kDev)), 45);
    AF_Delete_Main(kDev);
    AF_SetFocusPos(af_Device(kDev), 500);
    EXPECT_EQ(AF_GetLensPos(af_Device(kDev)), 0);
}

}  // namespace af_lens_writes_test

namespace af_lens_writes_test {

// The contrast search measures a lens move against last frame's command, not against the Main
// buffer's reference word (which the point-light walk and the zoom effect read).
TEST(AfLensWrites, SearchReferenceIsLastCommand) {
    af_Main_Data* main = made(0);
    main->search.lens_command = 432;
    main->search.reference_pos = 77;
    const af_AFSearch_StepStart start = AFSearch_GetStepStart(&main->search.adapter);
    const AFSearch_Run& run = AF_PrepareSearchRun(af_Device(kDev), start, 0, 100, 900);
    EXPECT_EQ(run.request.referencePos, 432);
    EXPECT_EQ(main->search.reference_pos, 77);
}

}  // namespace af_lens_writes_test
