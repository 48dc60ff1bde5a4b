// The per-frame dispatcher of the state machine, the scene-change step and the Monitor state.
#include "af_state_machine.h"

#include "af_frame_steps.h"
#include "af_log.h"
#include "af_main.h"
#include "af_scene.h"
#include "af_state_history.h"
#include "af_state_finesearch.h"
#include "af_state_hybrid.h"
#include "af_state_search.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_zoom_track_state.h"

namespace {

// The focus value of the spot window: what the frame line and the debug information show.
int64_t spot_fv(uint32_t device) {
    const af_Main_Data* main = AF_GetBuf_Main(device);
    return main ? main->flow.stats_record.fv : 0;
}

int32_t cur(uint32_t device) { return AF_GetCurState(device); }

}  // namespace

// Object is tested before face, so with both flags set the result is 2. The flags are the ones
// AF_SceneChangeStep stored, so that step has to come first for the choice to fit the current
// frame.
int32_t AF_ChooseRoiSel(uint32_t device, int32_t af_mode, bool touch_in_mode_1) {
    const af_Main_Data* main = AF_GetBuf_Main(device);
    if (touch_in_mode_1 && af_mode == 1) return 1;
    if (main && main->flow.scene_object) return 2;
    if (main && main->flow.scene_face) return 3;
    return 4;
}

void AF_SceneChangeStep(uint32_t device, int32_t af_mode) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return;
    af_MainFlow& f = main->flow;
    af_HandleOutput& out = main->results.output;
    // Zeroed first, so that without a Scene buffer the scene flags in the flow are cleared instead
    // of keeping an earlier frame's values.
    af_Scene_MonitorOut scene{};
    if (af_Scene_Data* data = AF_GetBuf_Scene(device)) scd_monitorMain(data, &scene);
    f.scene_change = scene.monitor_change;
    f.scene_hybrid = scene.monitor_hybrid;
    f.scene_zoom_tracking = scene.zoom_tracking;
    f.scene_face = scene.face_status;
    f.scene_object = scene.object_status;

    if (scene.hb_trigger) {
        // The module's two target values go to slots 0 and 2; slot 1 keeps what it held.
        f.trigger_target[0] = scene.hb_trigger_target[0];
        f.trigger_target[2] = scene.hb_trigger_target[1];
        AF_LOGV("HBTrackS3 update trigger target %d/%d %d \n", f.trigger_target[2], f.trigger_target[0], 2141);
    }
    if (scene.face_priority || scene.object_priority) {
        AF_state(device, AF_STATE_MONITOR);
        AF_LOG("SCD_R: monitor, OTFD-changed pauseCAF to monitor face/object-trigger FD:%d, OT:%d\n",
               scene.face_priority, scene.object_priority);
    }
    if (scene.crp != 0) {
        if (af_Stats_Data* stats = AF_GetBuf_Stats(device)) Stats_ClearOptActive(stats);
    }
    // A change selects the ROI again whatever `retrigger` says; the return to Monitor needs
    // `retrigger` to be 1 as well.
    if (scene.monitor_change || scene.monitor_hybrid) {
        if (scene.retrigger == 1) AF_state(device, AF_STATE_MONITOR);
        const int32_t was = out.roi_sel;
        out.roi_sel = AF_ChooseRoiSel(device, af_mode, true);
        // The centre stays the centre: its statistics window need not be set again.
        if (!(was == 4 && out.roi_sel == 4)) out.is_sel_roi = 1;
        f.last_trigger_frame = f.frame_number;
    }
    // A touch area in use asks for its statistics window on every frame, even when no change was
    // reported.
    if (f.taf_area == 1 && out.roi_sel == 1) out.is_sel_roi = 1;
    f.monitor_fv = spot_fv(device);
}

// Works on the flags AF_SceneChangeStep stored earlier in the frame. It goes to IDLE while another
// synchronised camera is busy, to INIT when the scene asks for a new focus run, and otherwise
// leaves the state to the idle step it calls.
void AF_RunMonitor(uint32_t device) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return;
    af_MainFlow& f = main->flow;
    af_HandleOutput& out = main->results.output;
    // Another synchronised camera runs AF: this one holds still.
    if (const af_SyncAF_Data* sync = AF_GetBuf_SyncAF(device)) {
        if (SyncAF_GetSyncPhase(sync) != 0 && SyncAF_GetSyncMode(sync) == 1) {
            AF_state(device, AF_STATE_IDLE);
            return;
        }
    }
    // 0 means that no ROI has been chosen yet. Touch is ruled out by the `false`, so the result is
    // 2, 3 or 4, even in mode 1.
    if (out.roi_sel == 0) {
        const int32_t roi = AF_ChooseRoiSel(device, main->mode.mode, false);
        AF_LOG("monitor_state just after initAF, set RoiSel from %d to %d\n", out.roi_sel, roi);
        out.roi_sel = roi;
        out.is_sel_roi = 1;
    }
    f.zoom_track_request = f.scene_zoom_tracking ? 1 : 0;
    AF_RunIdleStep(device);
    // The hybrid trigger is tested first: when both flags are set the run starts with trigger_type
    // 1.
    if (f.scene_hybrid == 1) {
        f.trigger_type = 1;
        AF_state(device, AF_STATE_INIT);
    } else if (f.scene_change) {
        f.trigger_type = 0;
        AF_state(device, AF_STATE_INIT);
    }
    if (cur(device) != AF_STATE_INIT) return;
    // These steps belong to the frame that leaves Monitor for INIT; frames that stay in Monitor
    // have returned above and keep the earlier references.
    if (af_Scene_Data* scene = AF_GetBuf_Scene(device)) {
        scd_updateAntiHuntingRef(scene);
        AF_ServeSceneHistRequest(device);
        Scene_SaveMonitorRef(scene);
    }
    // A new statistics window takes a frame to arrive: INIT waits for it.
    f.skip_init = out.is_sel_roi == 1 ? 1 : 0;
    AF_LOG("[Monitor] -> AFCStatus %d ROI %d m_i4UpdateROIType %d \n", cur(device), f.skip_init, out.roi_sel);
}

void AF_RunStateMachine(uint32_t device, int32_t af_mode) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return;
    af_MainFlow& f = main->flow;
    f.frame_scratch = 0;
    ++f.run_counter;
    AF_LOG("[! ---][%d]: state %d FV %d hyper %d AfArea %d %d %d %d\n", f.run_counter, cur(device),
           static_cast<int32_t>(spot_fv(device)), main->results.output.hyperfocal_pos, f.af_area.x, f.af_area.y,
           f.af_area.w, f.af_area.h);
    // Has to run before the handlers: AF_RunMonitor decides from scene_change, scene_hybrid and
    // scene_zoom_tracking, which this step refreshes. It may also set Monitor itself, and the test
    // below then picks that up in the same frame.
    AF_SceneChangeStep(device, af_mode);
    AFOneShot(device);

    if (cur(device) == AF_STATE_MONITOR) AF_RunMonitor(device);
    // When AF_RunMonitor goes to IDLE for a synchronised camera it returns before its own call of
    // the idle step, so the step runs here instead.
    if (cur(device) == AF_STATE_IDLE) AF_RunIdleStep(device);
    // After Monitor has asked for a new window skip_init is 1, and INIT is held over to a frame in
    // which the flag is 0.
    if (cur(device) == AF_STATE_INIT && f.skip_init == 0) AF_RunInit(device);
    if (cur(device) == AF_STATE_PREPARE_TAF) AF_RunPrepare(device);
    if (cur(device) == AF_STATE_PREPARE_FD) AF_RunPrepare(device);
    if (cur(device) == AF_STATE_PREPARE_LATEST) AF_RunPrepareLatest(device);
    // One of search (3), zoom track and CAF Prepare.
    const int32_t s = cur(device);
    // The state was read once for these three, so a change made by one of them cannot start
    // another of the three in this frame. A search that moves on to state 8, for example, gets
    // that handler in the next frame at the earliest, while a move to state 11 is served just
    // below.
    if (s == AF_STATE_SEARCH) AF_RunSearch(device);
    else if (s == AF_STATE_ZOOM_TRACK) runVideoAFC_ZoomTrack(device);
    else if (s == AF_STATE_CAF_PREPARE) AF_RunCafPrepare(device);
    // One of the hybrid fine search (11) and the hybrid track (10).
    if (cur(device) == AF_STATE_HYBRID_FINE_SEARCH) AF_RunHybridFineSearch(device);
    else if (cur(device) == AF_STATE_HYBRID_TRACK) AF_RunHybridTrack(device);
    if (cur(device) == AF_STATE_MOVE) AF_RunMove(device);
    if (cur(device) == AF_STATE_SEARCH_END) AF_RunSearchEnd(device);
}
