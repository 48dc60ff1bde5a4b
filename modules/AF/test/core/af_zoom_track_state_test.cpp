// State 15: the zoom-tracking record the core fills, and what it does with the answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_table_double.h"
#include "af_lens_writes.h"
#include "af_main.h"
#include "af_scene.h"
#include "af_scene_double.h"
#include "af_state_history.h"
#include "af_state_machine.h"
#include "af_syncaf.h"
#include "af_table.h"
#include "af_test_host.h"
#include "af_zoom_track_state.h"
#include "af_zoomtrack.h"
#include "af_zoom_double.h"

namespace af_zoom_track_state_test {

using af_zoom_double::zoom;
using af_scene_double::scene;
using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 5;
af_opticalzoom_View g_zoom;

af_Main_Data* made() {
    AF_Create_Main(kDev);
    AF_Create_Table(kDev);
    AF_Create_Scene(kDev);
    AF_Create_ZoomTrack(kDev);
    AF_Create_SyncAF(kDev);
    af_test::install(1);
    af_Main_Data* main = AF_GetBuf_Main(kDev);
    g_zoom = {};
    g_zoom.enable = 1;
    g_zoom.focus_speed_min = 100;
    g_zoom.focus_speed_max = 60;     // below the floor of 100
    g_zoom.zoom_speed_min = 100;
    g_zoom.zoom_speed_max = 3000;
    g_zoom.zoom_pos_min = 0;
    g_zoom.zoom_pos_max = 1000;
    g_zoom.zoom_track_mode = 1;
    g_zoom.smooth_level = 4;
    main->tuning.opticalzoom = &g_zoom;
    main->focus.range_min = 0;
    main->focus.range_max = 1023;
    main->flow.zoom_pos = 200;
    main->flow.zoom_target = 260;
    main->flow.lens_pos = 400;
    af_table_double::table().words.inf_pos = 120;
    af_table_double::table().words.macro_pos = 880;
    af_table_double::put_record(AF_GetBuf_Main(kDev));
    af_table_double::table().convert_gain = 2;
    return main;
}

}  // namespace

// The record: mode and smooth level from the slots unless negative, the target focus converted
// only in a tracking mode, the floors, the table ends, done and stable-to-seek.
TEST(AfZoomTrackState, RecordFilled) {
    struct Case {
        const char* name;
        int32_t slot_mode, slot_smooth, zoom_target, frame_time;
        uint32_t bits;
        int32_t mode, smooth, target_focus, done, stable, frame;
    } cases[] = {
        {"tuning's mode, converted", -1, -1, 260, 33, 0xB07, 1, 4, 520, 0, 1, 33},
        {"slot mode 0 keeps the focus", 0, 7, 260, 0, 0xFFF, 0, 7, 400, 0, 1, 1},
        {"one stable bit missing", 2, -3, 260, 16, 0xB06, 2, 4, 520, 0, 0, 16},
        {"already there", 3, 2, 200, 16, 0xB07, 3, 2, 400, 1, 1, 16},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made();
        main->slots.zoom_track_mode = c.slot_mode;
        main->slots.zoom_track_info[1] = c.slot_smooth;
        main->flow.zoom_target = c.zoom_target;
        main->flow.frame_time = c.frame_time;
        main->flow.zoom_not_ready = 1;
        scene().frame.status_bits = c.bits;
        zoom().track_runs.clear();
        zoom().track_answer = {};
        zoom().track_answer.mov_state = 1;
        AF_SceneChangeStep(af_Device(kDev), main->mode.mode);
        runVideoAFC_ZoomTrack(af_Device(kDev));
        ASSERT_EQ(zoom().track_runs.size(), 1u) << c.name;
        const af_ZoomTrack_Record& r = zoom().track_runs[0];
        EXPECT_EQ(r.zoom_track_mode, c.mode) << c.name;
        EXPECT_EQ(r.smooth_level, c.smooth) << c.name;
        EXPECT_EQ(r.current_zoom, 200) << c.name;
        EXPECT_EQ(r.target_zoom, c.zoom_target) << c.name;
        EXPECT_EQ(r.current_focus, 400) << c.name;
        EXPECT_EQ(r.target_focus, c.target_focus) << c.name;
        EXPECT_EQ(r.track_done, c.done) << c.name;
        EXPECT_EQ(r.stable_to_seek, c.stable) << c.name;
        EXPECT_EQ(r.frame_time, c.frame) << c.name;
        EXPECT_EQ(r.zoom_speed_limit, 3000) << c.name;
        EXPECT_EQ(r.focus_speed_limit, 100) << c.name;
        EXPECT_EQ(r.inf_pos, 120) << c.name;
        EXPECT_EQ(r.macro_pos, 880) << c.name;
        EXPECT_EQ(r.zoom_not_ready, 1) << c.name;
        EXPECT_EQ(r.focus_not_ready, 0) << c.name;
        // The step's converter is the focus table's.
        ASSERT_NE(r.converter, nullptr);
        EXPECT_EQ(r.converter(r.converter_context, 100, 300, 110), 320);
        AF_Delete_Main(kDev);
    }
}

// While the zoom moves, the expected positions and speeds go out through the checked writes;
// once tracking is finished the scene reference is updated and a focus run starts.
TEST(AfZoomTrackState, MovingThenDone) {
    af_Main_Data* main = made();
    AF_state(af_Device(kDev), AF_STATE_ZOOM_TRACK);
    main->results.output.focus_pos = 400;
    main->results.output.zoom_pos = 200;
    zoom().track_answer.mov_state = 1;
    zoom().track_answer.expected_zoom = 230;
    zoom().track_answer.expected_focus = 460;
    zoom().track_answer.zoom_speed = 2000;
    zoom().track_answer.focus_speed = 90;  // outside the focus speed range: refused
    main->results.output.focus_motor_speed = 77;
    runVideoAFC_ZoomTrack(af_Device(kDev));
    EXPECT_EQ(main->results.output.zoom_pos, 230);
    EXPECT_EQ(main->results.output.focus_pos, 460);
    EXPECT_EQ(main->results.output.zoom_motor_speed, 2000);
    EXPECT_EQ(main->results.output.focus_motor_speed, 77);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_ZOOM_TRACK);
    EXPECT_EQ(scene().renewed.focusing, 0);

    zoom().track_answer.mov_state = 2;
    zoom().track_answer.expected_zoom = 240;
    runVideoAFC_ZoomTrack(af_Device(kDev));
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_INIT);
    EXPECT_EQ(scene().renewed.focusing, 1);
    EXPECT_EQ(main->results.output.zoom_pos, 230);  // nothing written when done

    // Zoom tracking switched off by the module-disable word: nothing to follow, a run starts.
    AF_state(af_Device(kDev), AF_STATE_ZOOM_TRACK);
    AF_Delete_ZoomTrack(kDev);
    zoom().track_answer.mov_state = 1;
    runVideoAFC_ZoomTrack(af_Device(kDev));
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_INIT);
}

}  // namespace af_zoom_track_state_test
