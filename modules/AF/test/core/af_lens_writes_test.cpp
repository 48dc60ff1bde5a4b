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

// Waiting for the lens: a lens more than 2 DAC from last frame's command is waited for, the
// command sent again, for 8 frames of one command at most; a lens within 2 DAC, or no command
// yet (0), is not. A new command starts the count again.
TEST(AfLensWrites, WaitForLens) {
    struct Case {
        int32_t command, lens, waited, want;
    } cases[] = {
        {400, 400, 0, 0}, {400, 402, 0, 0}, {400, 398, 0, 0}, {400, 403, 0, 1},
        {400, 300, 0, 1}, {400, 300, 7, 1}, {400, 300, 8, 0}, {0, 300, 0, 0},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made(0);
        af_MainSearch& s = main->search;
        s.lens_command = s.lens_wait_command = c.command;
        s.lens_wait = c.waited;
        main->flow.lens_pos = c.lens;
        main->results.output.focus_pos = c.lens;  // the frame's default: where the lens is
        EXPECT_EQ(AF_WaitForLens(af_Device(kDev)), c.want) << c.command << " " << c.lens << " " << c.waited;
        EXPECT_EQ(main->results.output.focus_pos, c.want ? c.command : c.lens) << c.command << " " << c.lens;
        EXPECT_EQ(s.lens_wait, c.waited + c.want) << c.command << " " << c.lens;
    }
    // A command given up on is not waited for again; the next one is.
    af_Main_Data* main = made(0);
    af_MainSearch& s = main->search;
    s.lens_command = s.lens_wait_command = 400;
    s.lens_wait = 0;
    main->flow.lens_pos = 300;
    int32_t waits = 0;
    for (int32_t k = 0; k < 12; ++k) waits += AF_WaitForLens(af_Device(kDev));
    EXPECT_EQ(waits, 8);
    s.lens_command = 500;
    EXPECT_EQ(AF_WaitForLens(af_Device(kDev)), 1);
    EXPECT_EQ(s.lens_wait, 1);
}

// Where an unmoved lens stays: at last frame's command when it reports itself within 2 DAC of
// it, or, for two frames after the command, anywhere on its way from the command before (a late
// report); else where it reports itself (also with no command yet).
TEST(AfLensWrites, RestingPosition) {
    struct Case {
        int32_t previous, command, frames, lens, want;
    } cases[] = {
        {0, 400, 1, 400, 400},   {0, 400, 1, 402, 400},   {0, 400, 1, 398, 400},  {0, 400, 1, 403, 403},
        {0, 400, 1, 250, 250},   {0, 0, 1, 1, 1},
        {396, 400, 1, 396, 400}, {396, 400, 2, 397, 400}, {250, 400, 2, 300, 400},  // late, on its way
        {396, 400, 3, 396, 396},                                                    // too late: the host's
        {396, 400, 1, 390, 390}, {396, 400, 1, 420, 420},                           // elsewhere
        {404, 400, 1, 403, 400},                                                    // on its way down
        {INT32_MIN + 1, INT32_MIN + 2, 1, INT32_MAX, INT32_MAX},                    // host words at the ends
        {INT32_MAX - 1, INT32_MAX, 1, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made(0);
        main->search.lens_previous_command = c.previous;
        main->search.lens_command = c.command;
        main->search.lens_command_frames = c.frames;
        EXPECT_EQ(AF_RestingPos(af_Device(kDev), c.lens), c.want) << c.previous << " " << c.command << " " << c.frames << " " << c.lens;
    }
}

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
