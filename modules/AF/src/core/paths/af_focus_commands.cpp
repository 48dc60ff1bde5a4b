// The host's focus commands: trigger, cancel, lock, unlock and the AF mode. Each only sets words
// and the state; the next AF_HANDLE_V2 acts on them.
#include "af_core.h"
#include "af_device.h"
#include "af_debug_info.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_log.h"
#include "af_main.h"
#include "af_mf.h"
#include "af_scene.h"
#include "af_state_history.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"

namespace {

bool continuous(int32_t mode) { return mode == kAfModeCafVideo || mode == kAfModeCafPicture; }
bool manual_or_scan(int32_t mode) {
    return mode == kAfModeManual || mode == kAfModeManualInf || mode == kAfModeMF || mode == kAfModeFullScan7 ||
           mode == kAfModeFullScan;
}

// The runs that share the MF state, each with states of its own meaning: manual focus (1), the full
// scan (2) and the local full scan (3); 0 for the modes that run no MF state.
int32_t mf_run_kind(int32_t mode) {
    if (mode == kAfModeManual || mode == kAfModeManualInf || mode == kAfModeMF) return 1;
    if (mode == kAfModeFullScan7 || mode == kAfModeFullScan) return 2;
    if (mode == kAfModeLocalFullScan) return 3;
    return 0;
}

void set_mf_state(const af_Device& dev, int32_t state) {
    af_MF_Data* mf = dev.mf;
    if (!mf) return;
    af_MF_ScanControl sc{};
    MF_GetScanControl(mf, &sc);
    sc.state = state;
    MF_SetScanControl(mf, &sc);
}

int32_t get_mf_state(const af_Device& dev) {
    const af_MF_Data* mf = dev.mf;
    if (!mf) return 0;
    af_MF_ScanControl sc{};
    MF_GetScanControl(mf, &sc);
    return sc.state;
}

// Whether a focus run of the current mode is under way: the state machine's from its start to its
// end (Idle and Monitor are neither), a manual move's or a full scan's while the MF state is, the
// temperature calibration's from its trigger to the end of its fine scan (its own state, whatever
// AF state a run of another mode left behind).
bool run_under_way(const af_Device& dev) {
    const int32_t mode = dev.main->mode.mode;
    if (mode == kAfModeCalibration) return dev.main->control.cali_start != 0;
    if (mode >= kAfModeSingle && mode <= kAfModeAuto) {
        const int32_t state = AF_GetCurState(dev);
        return state != AF_STATE_IDLE && state != AF_STATE_MONITOR;
    }
    if (manual_or_scan(mode) || mode == kAfModeLocalFullScan) return get_mf_state(dev) != 0;
    return false;
}

// Every command ends here: a new command starts from no search. A run that goes on through the
// command (continuous AF's search through a lock or an unlock; a manual move or a full scan
// through a lock, a cancel, an unlock, a trigger or a mode control to its own kind of run) keeps
// its search type until it ends: the host reads output word 124 as done once the type is 0, and
// a running search holds its success flag at 1.
void end_command(const af_Device& dev) {
    af_MainFlow& f = dev.main->flow;
    const bool goes_on = run_under_way(dev);
    const int32_t type = goes_on ? f.search_type : 0;
    if (f.search_type != type) {
        AF_LOG("[AFALGO_search_type] set type from %d to %d, KeepLVDiff %d \n", f.search_type, type, 0);
    }
    f.keep_lv_diff = 0;
    f.search_type = type;
}

// A command that stops a run under way leaves no success behind: a running search holds its
// success flag at 1 until it fails, and the host reads the flag as the search's result once no
// search runs (output word 124). A run that goes on, or none, keeps the flag: a lock after a
// finished search keeps its success.
bool end_stopped_run(const af_Device& dev, bool was_under_way) {
    if (!was_under_way || run_under_way(dev)) return false;
    dev.main->flow.search_success = 0;
    return true;
}

// A lock, a cancel or an unlock stops the temperature calibration where it stands: the coarse
// search has lost its state (the command idles it) and the fine scan would go on stepping the lens
// for the rest of its duration with no run reported.
void stop_calibration(const af_Device& dev) {
    if (dev.main->mode.mode == kAfModeCalibration) dev.main->control.cali_start = 0;
}

// A sync slave that another camera's focus run drives keeps out of the host's trigger.
bool running_sync_slave(const af_Device& dev) {
    const af_SyncAF_Data* sync = dev.sync;
    return sync && SyncAF_GetSyncPhase(sync) != 0 && SyncAF_GetSyncMode(sync) == 1;
}

}  // namespace

void Cmd_triggerAF(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    const int32_t mode = main->mode.mode;
    af_MainFrameControl& c = main->control;
    af_HandleOutput& out = main->results.output;
    af_Scene_Data* scene = dev.scene;
    const bool was_under_way = run_under_way(dev);
    c.af_request = 1;
    c.trigger_request = 1;
    // Whether the trigger asks for a new run (continuous AF's only marks the scene for its monitor).
    bool new_run = true;
    if (manual_or_scan(mode)) {
        if (!running_sync_slave(dev)) {
            set_mf_state(dev, 1);
            afc_clearDebugInfo(dev);
        } else {
            new_run = false;
            AF_LOG("[GetSync]Current bokeh AF sync is doing, dont Trig slave cam\n");
        }
    } else if (continuous(mode)) {
        out.roi_sel = 0;
        AF_state(dev, AF_STATE_MONITOR);
        if (scene) Scene_SetMTrig(scene);
        main->tuning_words.trigger_flag = 0;
        new_run = false;
    } else {
        out.roi_sel = 1;
        AF_state(dev, AF_STATE_MONITOR);
        if (scene) {
            Scene_ClearMTrig(scene);
            Scene_ResetOnCommand(scene);
            scd_resetSceneRef(scene);
            AF_ServeSceneHistRequest(dev);
        }
        if (af_Hybrid_Data* hybrid = dev.hybrid) Hybrid_ResetOnTrigger(hybrid);
        main->flow.trigger_type = 1;
        main->tuning_words.trigger_flag = mode == kAfModeSingle ? 1 : 0;
        if (mode == kAfModeCalibration) c.cali_start = 1;
    }
    // A trigger that starts the run afresh ends the one under way. The run it asks for has no
    // result yet: the search-done word the host reads stays 0 until that run has ended, not only
    // until the next frame (single AF's search starts a few frames after the trigger, and in
    // between the last search's success stood for the new one).
    end_stopped_run(dev, was_under_way);
    if (new_run) main->flow.search_success = 0;
    out.is_search_done = 0;
    if (af_Stats_Data* stats = dev.stats) Stats_ClearOptActive(stats);
    AF_LOG("[Cmd_triggerAF][Mode]%d isafstrig %d \n", mode, main->tuning_words.trigger_flag);
    end_command(dev);
}

void Cmd_cancelAF(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    const int32_t mode = main->mode.mode;
    const bool was_under_way = run_under_way(dev);
    if (continuous(mode)) {
        if (af_Scene_Data* scene = dev.scene) scd_resetSceneRef(scene);
        AF_ServeSceneHistRequest(dev);
        AF_state(dev, AF_STATE_MONITOR);
    } else {
        AF_state(dev, AF_STATE_IDLE);
    }
    main->control.af_request = 0;
    stop_calibration(dev);
    end_stopped_run(dev, was_under_way);
    AF_LOGV("[AFALGO_search_type] get current status %d, KeepLVDiff %d \n", main->flow.search_type,
            main->flow.keep_lv_diff);
    AF_LOG("[Cmd_cancelAF][Mode]%d iss %d isF %d\n", mode, main->flow.search_type, main->results.output.is_search_done);
    end_command(dev);
}

void Cmd_lockAF(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    const int32_t mode = main->mode.mode;
    const bool was_under_way = run_under_way(dev);
    if (!continuous(mode)) {
        AF_state(dev, AF_STATE_IDLE);
        AF_LOG("[Cmd_lockAF] To keep idle.\n");
    } else if (AF_GetCurState(dev) == AF_STATE_MONITOR) {
        AF_state(dev, AF_STATE_IDLE);
        AF_LOG("[Cmd_lockAF] To idle.\n");
    } else {
        AF_LOG("[Cmd_lockAF] To keep status.\n");
    }
    main->control.lock_flag = 1;
    stop_calibration(dev);
    end_stopped_run(dev, was_under_way);
    AF_LOG("[Cmd_lockAF][Mode]%d iss %d isF %d isL %d\n", mode, main->flow.search_type,
           main->results.output.is_search_done, main->control.lock_flag);
    end_command(dev);
}

void Cmd_unlockAF(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    const int32_t mode = main->mode.mode;
    const bool was_under_way = run_under_way(dev);
    if (!continuous(mode)) {
        AF_state(dev, AF_STATE_IDLE);
        AF_LOG("[Cmd_unlockAF] To keep idle.\n");
    } else if (AF_GetCurState(dev) == AF_STATE_IDLE) {
        if (af_Scene_Data* scene = dev.scene) {
            scd_resetSceneRef(scene);
            AF_ServeSceneHistRequest(dev);
            scd_resetFaceRef(scene);
            scd_resetObjectRef(scene);
        }
        AF_state(dev, AF_STATE_MONITOR);
        AF_LOG("[Cmd_unlockAF] To monitor.\n");
    } else {
        AF_LOG("[Cmd_unlockAF] To keep status.\n");
    }
    main->control.lock_flag = 0;
    stop_calibration(dev);
    end_stopped_run(dev, was_under_way);
    AF_LOG("[Cmd_unlockAF][Mode]%d iss %d isF %d isL %d\n", mode, main->flow.search_type,
           main->results.output.is_search_done, main->control.lock_flag);
    end_command(dev);
}

void Cmd_setAFMode(const af_Device& dev, uint32_t requested) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainMode& m = main->mode;
    // Mode words beyond int32 are no mode: they behave as mode 12.
    const int32_t mode = requested > 0x7fffffffu ? kAfModeNone : static_cast<int32_t>(requested);
    AF_LOG("[Cmd_setAFMode][Mode] From %d to %d\n", m.mode, mode);
    const bool was_under_way = run_under_way(dev);
    const int32_t old = m.mode;
    m.prev_mode = old;
    m.mode = mode;
    if (main->slots.full_scan_mode == 3) {
        m.mode = kAfModeFullScan;
        AF_LOG("[Cmd_setAFMode][chg Mode for fullscan]%d \n", m.mode);
    } else if (mode == kAfModeSingle || mode == kAfModeAuto || mode == kAfModeManualInf || mode == kAfModeMF) {
        AF_state(dev, AF_STATE_IDLE);
        set_mf_state(dev, 0);
        if (af_Scene_Data* scene = dev.scene) {
            scd_resetSceneRef(scene);
            AF_ServeSceneHistRequest(dev);
            Scene_ResetOnCommand(scene);
        }
        if (mode == kAfModeManualInf) {
            af_MF_Data* mf = dev.mf;
            const af_Table_Data* table = dev.table;
            if (mf && table) MF_SetTargetPos(mf, Table_GetInitInf(table));
        }
    } else if (continuous(mode) || mode == kAfModeCafAlias) {
        AF_state(dev, AF_STATE_MONITOR);
        main->tuning_words.trigger_flag = 0;
        if (mode != old) main->control.af_request = 0;
        if (mode == kAfModeCafAlias) {
            m.mode = kAfModeCafVideo;
            AF_LOG("[setAFMode] Mode %d -> Mode %d are equal.\n", kAfModeCafAlias, kAfModeCafVideo);
        }
    }
    // The MF state belongs to the run of the mode that set it: the manual move's approach states
    // mean nothing to the full scan, whose next target waits on a lens that is already there, and
    // the scan's settle state nothing to manual focus, so the run never ended. A change to
    // another kind of run stops the one under way and leaves the new one waiting for its trigger;
    // a change within the kind lets the run go on as the mode's own steps leave it (between 7 and
    // 8, or from a manual mode to 0).
    if (mf_run_kind(m.mode) != mf_run_kind(old)) set_mf_state(dev, 0);
    // The temperature calibration runs only in its own mode, and starts at its trigger: a change
    // away stops it (returning to the mode would otherwise resume a stale state without a
    // trigger), and a change to it from another mode reports no run until that trigger, not the
    // state a stopped run of the old mode left behind. A change from calibration to calibration
    // lets the run go on.
    if (m.mode != kAfModeCalibration) {
        main->control.cali_start = 0;
    } else if (old != kAfModeCalibration && main->control.cali_start == 0) {
        AF_state(dev, AF_STATE_IDLE);
    }
    // The new mode's idle reports done; a run the change stopped leaves no success, and one that
    // goes on reports its own end.
    const bool stopped = end_stopped_run(dev, was_under_way);
    main->results.output.is_search_done = stopped || run_under_way(dev) ? 0 : 1;
    end_command(dev);
}
