// Zoom tracking through the ZoomTrack interface: the step limits of the frame time, zooming
// without tracking, the focus pulled back into range, the direct step with the focus-speed walk,
// and smooth tracking by arrival points over several frames with a lens that arrives late.
#include <gtest/gtest.h>
#include <stdint.h>

#include "af_test_host.h"
#include "af_zoomtrack.h"

namespace {

// A lens whose in-focus position rises by `slope` focus steps per zoom step, held to [lo, hi]
// as the focus table holds a carried position to the range of the target zoom.
struct Lens {
    int32_t slope = 4;
    int32_t lo = 0;
    int32_t hi = 100000;
};

int32_t convert(void* context, int32_t zoom, int32_t focus, int32_t target_zoom) {
    const Lens& l = *static_cast<const Lens*>(context);
    const int64_t p = static_cast<int64_t>(focus) + static_cast<int64_t>(l.slope) * (target_zoom - zoom);
    return static_cast<int32_t>(p < l.lo ? l.lo : p > l.hi ? l.hi : p);
}

struct Tracker {
    af_ZoomTrack_Data data = {};
    af_ZoomTrack_Record r = {};
    Lens lens;

    Tracker() {
        af_test::install(1);
        ZoomTrack_SetConverter(convert, &lens);
        r.converter = convert;
        r.converter_context = &lens;
        r.current_zoom = 100;
        r.target_zoom = 300;
        r.current_focus = 200;
        r.frame_time = 33;
        r.zoom_speed_limit = 600;
        r.focus_speed_limit = 300;
        r.inf_pos = 0;
        r.macro_pos = 5000;
        r.zoom_track_mode = 1;
    }
    void run() {
        r.target_focus = r.zoom_track_mode ? convert(&lens, r.current_zoom, r.current_focus, r.target_zoom)
                                           : r.current_focus;
        r.track_done = r.current_zoom == r.target_zoom && r.current_focus == r.target_focus ? 1 : 0;
        ZoomTrack_Run(&data, &r);
    }
};

}  // namespace

// The step limits come from pps x frame time: 600 pps at 33 ms is 19 steps (19.8 truncated);
// without tracking the zoom moves that far each frame, the last step only the rest, the focus stays.
// Products beyond the 32-bit range (30,000 pps x 100 ms x 1000) still give 3,000 steps.
TEST(AfZoomTrack, ZoomWithoutTracking) {
    struct Case {
        int32_t pps, frame, cur, target;
        int32_t max_step, next_zoom;
    } cases[] = {
        {600, 33, 100, 300, 19, 119},
        {600, 33, 300, 100, 19, 281},
        {600, 33, 290, 300, 19, 300},  // the rest of the way
        {100, 5, 100, 300, 0, 101},    // below one step a frame: still one step
        {30000, 100, 0, 10000, 3000, 3000},
        {2000000000, 1000000, 0, 2000000000, INT32_MAX, 2000000000},
    };
    for (const Case& c : cases) {
        Tracker t;
        t.r.zoom_track_mode = 0;
        t.r.zoom_speed_limit = c.pps;
        t.r.frame_time = c.frame;
        t.r.current_zoom = c.cur;
        t.r.target_zoom = c.target;
        t.run();
        EXPECT_EQ(t.data.zoom_max_step, c.max_step) << c.pps << " " << c.frame;
        EXPECT_EQ(t.r.mov_state, 1);
        EXPECT_EQ(t.r.expected_zoom, c.next_zoom) << c.pps << " " << c.cur;
        EXPECT_EQ(t.r.expected_focus, 200);
        EXPECT_EQ(t.r.zoom_speed, c.pps);
        EXPECT_EQ(t.r.focus_speed, 300);
        EXPECT_EQ(t.r.isdone_zoommoving, -1);
    }
}

// Both lenses at their targets in a stable scene end tracking (state 2); not yet stable, the
// step goes on.
TEST(AfZoomTrack, DoneWhenStable) {
    Tracker t;
    t.r.zoom_track_mode = 0;
    t.r.current_zoom = t.r.target_zoom = 300;
    t.r.stable_to_seek = 1;
    t.run();
    EXPECT_EQ(t.r.mov_state, 2);
    t.r.stable_to_seek = 0;
    t.run();
    EXPECT_EQ(t.r.mov_state, 1);
    EXPECT_EQ(t.r.expected_zoom, 300);
}

// A focus outside the range of the zoom, on a new target, comes back by at most one focus step
// (300 pps at 33 ms: 9) a frame with the zoom held (pps 0); the pull-back ends at the range end.
TEST(AfZoomTrack, PullBackIntoRange) {
    struct Case {
        int32_t focus, want;
    } cases[] = {{50, 59}, {95, 100}, {950, 941}, {905, 900}};
    for (const Case& c : cases) {
        Tracker t;
        t.r.inf_pos = 100;
        t.r.macro_pos = 900;
        t.r.current_focus = c.focus;
        t.run();
        EXPECT_EQ(t.r.mov_state, 3) << c.focus;
        EXPECT_EQ(t.r.expected_zoom, 100) << c.focus;
        EXPECT_EQ(t.r.expected_focus, c.want) << c.focus;
        EXPECT_EQ(t.r.zoom_speed, 0) << c.focus;
        EXPECT_EQ(t.r.focus_speed, 300) << c.focus;
        EXPECT_EQ(t.r.isdone_zoommoving, -1) << c.focus;
    }
}

// The direct step (smooth level 0): one zoom step of 19 when the focus can follow; a focus that
// cannot (76 steps in a 31 fps frame at 300 pps) makes the zoom step smaller, down to the largest
// one whose focus move fits (2 zoom steps, 8 focus steps); a focus no zoom step fits falls back to
// the full step at both maximum speeds.
TEST(AfZoomTrack, DirectStepAndFocusSpeedWalk) {
    struct Case {
        int32_t slope, af_pps;
        int32_t zoom, focus, zoom_pps, af_pps_out;
    } cases[] = {
        {4, 10000, 119, 276, 600, 10000},
        {4, 300, 102, 208, 600, 300},
        {1000, 300, 119, 19200, 600, 300},
    };
    for (const Case& c : cases) {
        Tracker t;
        t.lens.slope = c.slope;
        t.r.focus_speed_limit = c.af_pps;
        t.r.smooth_level = 0;
        t.run();
        EXPECT_EQ(t.r.mov_state, 1) << c.slope << " " << c.af_pps;
        EXPECT_EQ(t.data.frame_rate, 31);
        EXPECT_EQ(t.r.expected_zoom, c.zoom) << c.slope << " " << c.af_pps;
        EXPECT_EQ(t.r.expected_focus, c.focus) << c.slope << " " << c.af_pps;
        EXPECT_EQ(t.r.zoom_speed, c.zoom_pps) << c.slope << " " << c.af_pps;
        EXPECT_EQ(t.r.focus_speed, c.af_pps_out) << c.slope << " " << c.af_pps;
        EXPECT_EQ(t.data.last_target_zoom, 300);
    }
}

// A target zoom equal to the current one with the focus off the zoom's range moves only the
// focus: one focus step toward the range end, zoom pps 0.
TEST(AfZoomTrack, EqualZoomMovesOnlyTheFocus) {
    Tracker t;
    t.lens.lo = 100;
    t.lens.hi = 900;
    t.data.zoom_cur_pos = t.data.zoom_target_pos = 200;
    t.data.zoom_dir = -1;
    t.data.af_cur_pos = 950;
    t.data.af_target_pos = 900;
    t.data.frame_length = 33;
    t.data.af_max_pps = 300;
    t.data.af_max_step = 9;
    ZoomTrack_CalcZoomAndFocusInfo(&t.data);
    EXPECT_EQ(t.data.new_zoom_pos, 200);
    EXPECT_EQ(t.data.new_af_pos, 941);
    EXPECT_EQ(t.data.new_zoom_pps, 0);
    EXPECT_EQ(t.data.new_af_pps, 300);
    // Both there: nothing changes.
    t.data.af_cur_pos = 900;
    ZoomTrack_CalcZoomAndFocusInfo(&t.data);
    EXPECT_EQ(t.data.new_af_pos, 941);
}

// Smooth level 2 gives a moving step of 160 zoom steps at focus slope 1: at slope 4 each arrival
// point lies 40 zoom steps ahead, at slope 16 only 10, held to the smallest move (18) instead.
TEST(AfZoomTrack, ArrivalPointBySlope) {
    struct Case {
        int32_t slope, ahead;
    } cases[] = {{4, 40}, {16, 18}, {0, 160}};
    for (const Case& c : cases) {
        Tracker t;
        t.lens.slope = c.slope;
        t.r.focus_speed_limit = 100000;
        t.r.smooth_level = 2;
        t.run();
        EXPECT_EQ(t.data.zoom_movingstep, 160);
        EXPECT_EQ(t.data.expec_zoom_pos, 100 + c.ahead) << c.slope;
        EXPECT_EQ(t.data.expec_af_pos, 200 + c.slope * c.ahead) << c.slope;
        // The zoom moves first, at the arrival speed, the focus waits.
        EXPECT_EQ(t.r.expected_zoom, 100 + c.ahead) << c.slope;
        EXPECT_EQ(t.r.expected_focus, 200) << c.slope;
        EXPECT_EQ(t.r.zoom_speed, 600) << c.slope;
        EXPECT_EQ(t.r.focus_speed, 0) << c.slope;
        EXPECT_EQ(t.r.isdone_zoommoving, 0) << c.slope;
    }
}

// Smooth tracking in a loop with motors that report their position one frame late and are busy
// while they move: the zoom and focus alternate arrival moves, never move back, and end on the
// target zoom with the focus that keeps the subject sharp there, then hold still; once the scene is
// stable tracking ends. (Stable earlier, it would end as soon as the zoom arrived: the core's
// target focus is carried from the current focus, and the search that follows finishes the focus.)
TEST(AfZoomTrack, SmoothTrackingConverges) {
    Tracker t;
    t.r.smooth_level = 2;
    t.r.focus_speed_limit = 100000;
    int32_t zoom = 100, focus = 200;  // where the motors are
    int32_t seen_zoom = 100, seen_focus = 200;
    int32_t last_zoom = 100, last_focus = 200, arrived = -1;
    for (int32_t frame = 0; frame < 60; ++frame) {
        t.r.current_zoom = seen_zoom;
        t.r.current_focus = seen_focus;
        t.r.zoom_not_ready = seen_zoom != zoom ? 1 : 0;
        t.r.focus_not_ready = seen_focus != focus ? 1 : 0;
        t.run();
        ASSERT_EQ(t.r.mov_state, 1) << frame;
        seen_zoom = zoom;
        seen_focus = focus;
        zoom = t.r.expected_zoom;
        focus = t.r.expected_focus;
        EXPECT_GE(zoom, last_zoom) << frame;
        EXPECT_GE(focus, last_focus) << frame;
        EXPECT_LE(zoom, 300) << frame;
        if (arrived < 0 && seen_zoom == 300 && seen_focus == 1000) arrived = frame;
        if (arrived >= 0) {
            EXPECT_TRUE(zoom == 300 && focus == 1000) << frame;
        }
        last_zoom = zoom;
        last_focus = focus;
    }
    EXPECT_GE(arrived, 0);
    EXPECT_LT(arrived, 40);
    t.r.stable_to_seek = 1;
    t.run();
    EXPECT_EQ(t.r.mov_state, 2);
}
