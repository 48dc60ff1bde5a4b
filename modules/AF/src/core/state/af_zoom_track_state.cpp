// The zoom-tracking state.
#include <algorithm>

#include "af_zoom_track_state.h"
#include "af_device.h"
#include "af_frame_steps.h"

#include "af_lens_writes.h"
#include "af_log.h"
#include "af_main.h"
#include "af_scene.h"
#include "af_state_history.h"
#include "af_table.h"
#include "af_zoomtrack.h"

namespace {

// The scene bits that must all be set before a search may follow the zoom.
constexpr uint32_t kStableToSeekMask = 0xB07;
// Floor for both speed limits: without optical-zoom tuning the maxima read 0, and the tracking
// step still gets 100.
constexpr int32_t kMinSpeedLimit = 100;

// Has the form of the record's converter callback, so the table travels as an untyped context.
// Without a table the focus comes back unchanged.
int32_t convert_by_zoom(void* table, int32_t zoom, int32_t focus, int32_t target_zoom) {
    return table ? Table_ConvertPosByZoom(static_cast<const af_Table_Data*>(table), zoom, focus, target_zoom) : focus;
}

}  // namespace

// Fills one record from the frame's state and hands it to the tracking step, then either leaves
// this state or writes the record's expected positions and speeds to the output.
void runVideoAFC_ZoomTrack(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    const af_opticalzoom_View oz = main->tuning.opticalzoom ? *main->tuning.opticalzoom : af_opticalzoom_View{};
    const af_MainFlow& f = main->flow;
    af_Table_Data* table = dev.table;

    af_ZoomTrack_Record r{};
    // A slot of 0 or more overrides the tuning, so 0 is a real choice: slot 0 with tuning 3 gives
    // 0, slot -1 gives 3.
    r.smooth_level = main->slots.zoom_track_info[1] >= 0 ? main->slots.zoom_track_info[1] : oz.smooth_level;
    r.zoom_track_mode = main->slots.zoom_track_mode >= 0 ? main->slots.zoom_track_mode : oz.zoom_track_mode;
    r.converter = convert_by_zoom;
    r.converter_context = table;

    r.current_zoom = f.zoom_pos;
    r.target_zoom = f.zoom_target;
    r.current_focus = f.lens_pos;
    // In mode 0 the focus target is where the lens already stands, so track_done below depends on
    // the zoom alone.
    r.target_focus = r.zoom_track_mode != 0 ? convert_by_zoom(table, r.current_zoom, r.current_focus, r.target_zoom)
                                            : r.current_focus;
    r.frame_time = std::max(f.frame_time, 1);
    r.zoom_speed_limit = std::max(oz.zoom_speed_max, kMinSpeedLimit);
    r.focus_speed_limit = std::max(oz.focus_speed_max, kMinSpeedLimit);
    r.inf_pos = table ? f.table_record.inf_pos : 0;
    r.macro_pos = table ? f.table_record.macro_pos : 0;
    r.zoom_not_ready = f.zoom_not_ready;
    r.focus_not_ready = f.lens_not_ready;
    r.track_done = r.current_zoom == r.target_zoom && r.current_focus == r.target_focus ? 1 : 0;
    const uint32_t bits = f.scene_record.status_bits;
    // All six mask bits are needed: status 0xB03 lacks bit 2 and gives 0.
    r.stable_to_seek = (bits & kStableToSeekMask) == kStableToSeekMask ? 1 : 0;

    if (af_ZoomTrack_Data* zt = dev.zoom_track) ZoomTrack_Run(zt, &r);
    else r.mov_state = 2;  // zoom tracking switched off: nothing to follow
    AF_LOG("%s zoom_track_mov_state %d zoom_track_mode %d SmoothLevel %d Current Zoom/Focus %d/%d, Target Zoom/Focus "
           "%d/%d, Track done %d, stable to seek %d \n",
           "runVideoAFC_ZoomTrack", r.mov_state, r.zoom_track_mode, r.smooth_level, r.current_zoom, r.current_focus,
           r.target_zoom, r.target_focus, r.track_done, r.stable_to_seek);

    // The return skips the lens writes, so the frame that ends tracking sets no position or speed
    // here.
    if (r.mov_state == 2) {
        af_Scene_RefIn renew{};
        renew.focusing = 1;
        AF_RenewSceneRefs(dev, renew);
        AF_state(dev, AF_STATE_INIT);
        return;
    }
    AF_LOG("isdone_zoommoving %d, Current Zoom/Focus %d/%d, Target Zoom/Focus %d/%d, ExpecPos Zoom/Focus %d/%d, "
           "zoom_status/focus_status %d/%d \n",
           r.isdone_zoommoving, r.current_zoom, r.current_focus, r.target_zoom, r.target_focus, r.expected_zoom,
           r.expected_focus, r.zoom_status, r.focus_status);
    // Each value is checked on its own: one out of range leaves its output as it was, and the
    // others can still be written.
    AF_SetZoomPos(dev, r.expected_zoom);
    AF_SetFocusPos(dev, r.expected_focus);
    AF_SetFocusSpeed(dev, r.focus_speed);
    AF_SetZoomSpeed(dev, r.zoom_speed);
}
