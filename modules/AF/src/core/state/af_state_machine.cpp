// The per-frame dispatcher of the state machine, the scene-change step and the Monitor state.
#include "af_state_machine.h"
#include "af_device.h"

#include "af_frame_steps.h"
#include "af_log.h"
#include "af_main.h"
#include "af_scene.h"
#include "af_state_history.h"
#include "af_state_finesearch.h"
#include "af_state_hybrid.h"
#include "af_state_init.h"
#include "af_state_prepare.h"
#include "af_state_search.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_zoom_track_state.h"

namespace {

// The focus value of the spot window: what the frame line and the debug information show.
int64_t spot_fv(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    return main ? main->flow.stats_record.fv : 0;
}

// Reads the state afresh on each call, so a test made after a handler sees the state that handler
// has just set.
int32_t cur(const af_Device& dev) { return AF_GetCurState(dev); }

}  // namespace

void AF_SceneChangeStep(const af_Device& dev, int32_t af_mode) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    af_HandleOutput& out = main->results.output;
    // Zero-initialised, so without a scene module the flags copied below are cleared and no
    // trigger of an earlier frame stays pending.
    af_Scene_MonitorOut scene{};
    if (af_Scene_Data* data = dev.scene) Scene_RunFrame(data, &scene, &f.scene_record);
    f.scene_change = scene.monitor_change;
    f.scene_hybrid = scene.monitor_hybrid;
    f.scene_zoom_tracking = scene.zoom_tracking;
    f.scene_face = scene.face_status;
    f.scene_object = scene.object_status;

    // Only elements 0 and 2 are replaced. The hybrid start in INIT compares element 2 with that of
    // the latest target and takes the latest when its value is greater.
    if (scene.hb_trigger) {
        f.trigger_target[0] = scene.hb_trigger_target[0];
        f.trigger_target[2] = scene.hb_trigger_target[1];
        AF_LOGV("HBTrackS3 update trigger target %d/%d %d \n", f.trigger_target[2], f.trigger_target[0], 2141);
    }
    if (scene.face_priority || scene.object_priority) {
        AF_state(dev, AF_STATE_MONITOR);
        AF_LOG("SCD_R: monitor, OTFD-changed pauseCAF to monitor face/object-trigger FD:%d, OT:%d\n",
               scene.face_priority, scene.object_priority);
    }
    if (scene.crp != 0) {
        if (af_Stats_Data* stats = dev.stats) Stats_ClearOptActive(stats);
    }
    // The ROI is chosen again even when retrigger is not 1; only the return to Monitor depends on
    // it. This has to precede the Monitor handler, which derives skip_init from is_sel_roi. For
    // example, a change from 4 to 2 sets is_sel_roi, so a run that Monitor starts this frame waits
    // before INIT is handled.
    if (scene.monitor_change || scene.monitor_hybrid) {
        if (scene.retrigger == 1) AF_state(dev, AF_STATE_MONITOR);
        const int32_t was = out.roi_sel;
        out.roi_sel = AF_ChooseRoiSel(dev, af_mode, true);
        // The centre stays the centre: its statistics window need not be set again.
        if (!(was == 4 && out.roi_sel == 4)) out.is_sel_roi = 1;
        f.last_trigger_frame = f.frame_number;
    }
    if (f.taf_area == 1 && out.roi_sel == 1) out.is_sel_roi = 1;
    f.monitor_fv = spot_fv(dev);
}

void AF_RunMonitor(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    af_HandleOutput& out = main->results.output;
    // Another synchronised camera runs AF: this one holds still.
    const af_SyncAF_FrameWords& sync = f.sync_record.words;
    // Returning here leaves this frame's scene triggers unused. The dispatcher tests for Idle
    // right after Monitor, so the idle step still runs once this frame.
    if (dev.sync && sync.sync_phase != 0 && sync.sync_mode == 1) {
        AF_state(dev, AF_STATE_IDLE);
        return;
    }
    if (out.roi_sel == 0) {
        const int32_t roi = AF_ChooseRoiSel(dev, main->mode.mode, false);
        AF_LOG("monitor_state just after initAF, set RoiSel from %d to %d\n", out.roi_sel, roi);
        out.roi_sel = roi;
        out.is_sel_roi = 1;
    }
    f.zoom_track_request = f.scene_zoom_tracking ? 1 : 0;
    AF_RunIdleStep(dev);
    // The hybrid trigger wins when both flags are set. Type 1 lets INIT choose a hybrid Prepare
    // state if its other conditions hold, while type 0 normally leads to CAF Prepare.
    if (f.scene_hybrid == 1) {
        f.trigger_type = 1;
        AF_state(dev, AF_STATE_INIT);
    } else if (f.scene_change) {
        f.trigger_type = 0;
        AF_state(dev, AF_STATE_INIT);
    }
    // The scene references are renewed only when a run is starting; otherwise they and skip_init
    // stay as they are.
    if (cur(dev) != AF_STATE_INIT) return;
    af_Scene_RefIn renew{};
    renew.anti_hunting = renew.save_monitor = 1;
    AF_RenewSceneRefs(dev, renew);
    // A new statistics window takes a frame to arrive: INIT waits for it.
    f.skip_init = out.is_sel_roi == 1 ? 1 : 0;
    AF_LOG("[Monitor] -> AFCStatus %d ROI %d m_i4UpdateROIType %d \n", cur(dev), f.skip_init, out.roi_sel);
}

void AF_RunStateMachine(const af_Device& dev, int32_t af_mode) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    f.frame_scratch = 0;
    ++f.run_counter;
    AF_LOG("[! ---][%d]: state %d FV %d hyper %d AfArea %d %d %d %d\n", f.run_counter, cur(dev),
           static_cast<int32_t>(spot_fv(dev)), main->results.output.hyperfocal_pos, f.af_area.x, f.af_area.y,
           f.af_area.w, f.af_area.h);
    AF_SceneChangeStep(dev, af_mode);
    AFOneShot(dev);

    // Separate tests let one frame pass through several states: with skip_init 0, a scene change
    // can take Monitor (7) to INIT (1), then to CAF Prepare, whose handler also runs. A change to
    // a state tested earlier waits for the next frame.
    if (cur(dev) == AF_STATE_MONITOR) AF_RunMonitor(dev);
    if (cur(dev) == AF_STATE_IDLE) AF_RunIdleStep(dev);
    if (cur(dev) == AF_STATE_INIT && f.skip_init == 0) AF_RunInit(dev);
    if (cur(dev) == AF_STATE_PREPARE_TAF) AF_RunPrepare(dev);
    if (cur(dev) == AF_STATE_PREPARE_FD) AF_RunPrepare(dev);
    if (cur(dev) == AF_STATE_PREPARE_LATEST) AF_RunPrepareLatest(dev);
    // One of search (3), zoom track and CAF Prepare.
    const int32_t s = cur(dev);
    // These three share one reading of the state, so at most one runs per frame: a search entered
    // from CAF Prepare begins on the next frame.
    if (s == AF_STATE_SEARCH) AF_RunSearch(dev);
    else if (s == AF_STATE_ZOOM_TRACK) runVideoAFC_ZoomTrack(dev);
    else if (s == AF_STATE_CAF_PREPARE) AF_RunCafPrepare(dev);
    // One of the hybrid fine search (11) and the hybrid track (10).
    if (cur(dev) == AF_STATE_HYBRID_FINE_SEARCH) AF_RunHybridFineSearch(dev);
    else if (cur(dev) == AF_STATE_HYBRID_TRACK) AF_RunHybridTrack(dev);
    if (cur(dev) == AF_STATE_MOVE) AF_RunMove(dev);
    if (cur(dev) == AF_STATE_SEARCH_END) AF_RunSearchEnd(dev);
}
