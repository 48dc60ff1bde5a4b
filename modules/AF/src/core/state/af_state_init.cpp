// INIT (state 1): the start of a focus run. It picks the focus source by the ROI selection and
// sends the run either to a hybrid Prepare state (a phase-detection or laser target is wanted)
// or to CAF Prepare (a contrast search).
#include "af_state_init.h"
#include "af_debug_info.h"
#include "af_device.h"
#include "af_frame_steps.h"
#include "af_fdaf.h"
#include "af_log.h"
#include "af_numeric.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_state_history.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_video_afc.h"
#include "af_zoomeffect.h"

namespace {

// A face update is waited for at most this many frames after the sync asked for it.
constexpr int32_t kFdWaitFrames = 60;
// Debug information of the run's start: id 21 with 1 (contrast) or 2 (hybrid).
constexpr uint32_t kDebugIdRunStart = 21;
// The hybrid ROI when the tuning leaves it 0, percent: the spot window, and the spot window
// while an optical zoom is active.
constexpr int32_t kSpotRoiPct[2] = {18, 24};
constexpr int32_t kZoomSpotRoiPct[2] = {12, 16};
// The phase-detection window type of the sub-window grid, and the window mode of the second AP
// window: either makes the full ROI the hybrid's window.
constexpr int32_t kPdWinTypeGrid = 4;
constexpr int32_t kPdWinModeSecondAp = 512;

// Frames from `from` to `to` on the frame counter, which wraps from 9998 to 1.
int32_t frames_since(int32_t from, int32_t to) {
    int32_t d = to - from;
    if (d < 0) d += kAfLastFrameNumber;
    return d;
}

// Hybrid start: the run follows the hybrid target from `next` (a Prepare state).
int32_t hybrid_start(const af_Device& dev, af_Main_Data& main, int32_t next) {
    af_MainFlow& f = main.flow;
    AppVAFC(dev);
    f.trigger_type = 0;
    if (f.latest_target[2] > f.trigger_target[2]) {
        for (int32_t i = 0; i < 4; ++i) f.trigger_target[i] = f.latest_target[i];
    }
    main.results.output.hybrid_trigger_conf = f.trigger_target[2];
    main.results.output.from_hybrid = 1;
    afc_addDebugInfo(dev, kDebugIdRunStart, 2, 0);
    const af_hb_View hb = main.tuning.hb ? *main.tuning.hb : af_hb_View{};
    if (f.zoom_words[0] >= 1 && f.zoom_words[1] == 1) {
        f.hybrid_roi_pct[0] = af_OrDefault(hb.zoom_spot_w_pct, kZoomSpotRoiPct[0]);
        f.hybrid_roi_pct[1] = af_OrDefault(hb.zoom_spot_h_pct, kZoomSpotRoiPct[1]);
    } else {
        f.hybrid_roi_pct[0] = af_OrDefault(hb.spot_roi_w_pct, kSpotRoiPct[0]);
        f.hybrid_roi_pct[1] = af_OrDefault(hb.spot_roi_h_pct, kSpotRoiPct[1]);
    }
    // The four hybrid window values: the point-light tuning's hybrid and CAF window sizes, each
    // taken as the hybrid ROI just chosen where the tuning leaves it 0.
    const af_pl_View pl = main.tuning.pl ? *main.tuning.pl : af_pl_View{};
    const int32_t tuned[4] = {pl.hybrid_win_pct[0], pl.hybrid_win_pct[1], pl.caf_roi_pct[0], pl.caf_roi_pct[1]};
    for (int32_t i = 0; i < 4; ++i) f.hybrid_win[i] = af_OrDefault(tuned[i], f.hybrid_roi_pct[i % 2]);
    return next;
}

// Contrast start: the run goes to CAF Prepare.
int32_t contrast_start(const af_Device& dev, af_Main_Data& main) {
    AppVAFC(dev);
    afc_addDebugInfo(dev, kDebugIdRunStart, 1, 0);
    main.results.output.from_hybrid = 0;
    if (af_ZoomEffect_Data* ze = dev.zoom_effect) ZoomEffect_SetPrepareCount(ze, 0);
    return AF_STATE_CAF_PREPARE;
}

// The start the trigger type asks for once a hybrid target is wanted: 1 the hybrid way towards
// `hybrid_next`, 2 a contrast search; any other type is unexpected and searches by contrast. Both
// starts end the scene's manual trigger (AppVAFC).
int32_t start_by_trigger(const af_Device& dev, af_Main_Data& main, int32_t hybrid_next) {
    const int32_t type = main.flow.trigger_type;
    if (type == 1) return hybrid_start(dev, main, hybrid_next);
    if (type != 2) AF_LOG("AF_Warning: unknow trigger type %d\n", type);
    return contrast_start(dev, main);
}

// The hybrid window record: the AF area, or in centre AF with a phase-detection grid the full ROI
// centred in the image.
void full_hybrid_roi(const af_Device& dev, af_Main_Data& main) {
    af_MainFlow& f = main.flow;
    f.hybrid_full_roi = f.af_area;
    f.hybrid_full_roi_type = f.af_area_type;
    // Without a full-ROI share (the tuning selects no full-ROI window) the record stays the AF area.
    if (main.results.output.roi_sel == 4 && f.pd_grid_rows > 1 && f.full_roi_pct[0] > 0 && f.full_roi_pct[1] > 0 &&
        AF_HybridIsOn(dev)) {
        // Wide arithmetic: the image size and percentages are not trusted to keep products small.
        const int64_t W = f.image_w, H = f.image_h, pw = f.full_roi_pct[0], ph = f.full_roi_pct[1];
        f.hybrid_full_roi.x = static_cast<int32_t>(((100 - pw) * W / 100) / 2);
        f.hybrid_full_roi.y = static_cast<int32_t>(((100 - ph) * H / 100) / 2);
        f.hybrid_full_roi.w = static_cast<int32_t>(W * pw / 100);
        f.hybrid_full_roi.h = static_cast<int32_t>(H * ph / 100);
        f.full_roi_flag = f.pd_win_type == kPdWinTypeGrid || f.pd_win_mode == kPdWinModeSecondAp ? 1 : 0;
    }
    AF_LOG("[INIT] full roi x %d y %d width %d height %d \n", f.hybrid_full_roi.x, f.hybrid_full_roi.y,
           f.hybrid_full_roi.w, f.hybrid_full_roi.h);
}

}  // namespace

void AF_RunInit(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    af_HandleOutput& out = main->results.output;
    const int32_t allowed = AF_HybridAllowed(dev);
    const int32_t source_mode = main->debug.state_words.source_mode;

    if (af_PointLight_Data* pl = dev.pointlight) {
        const af_PointLight_RunRange range{main->focus.range_min, main->focus.range_max};
        PointLight_StartRun(pl, &range);
    }

    // A synchronised pair may wait for the face detector before it focuses.
    if (af_SyncAF_Data* sync = dev.sync) {
        // The wait as the frame's sync input step took it.
        af_SyncAF_FrameWords& words = f.sync_record.words;
        const bool face_valid = dev.fdaf && f.fdaf_record.input_valid != 0;
        if (words.first_launch != 0 && frames_since(words.launch_frame, f.frame_number) < kFdWaitFrames &&
            !face_valid) {
            AF_LOG("GetSync--wait FD update, %d\n", f.frame_number);
            return;
        }
        SyncAF_EndFdWait(sync, f.lens_pos);
        words.first_launch = 0;  // the frame's sync output sees the wait ended
    }

    int32_t next = AF_STATE_CAF_PREPARE;
    switch (out.roi_sel) {
        case 0: {
            // The first run after initialisation: choose the source now, decide next frame.
            out.roi_sel = AF_ChooseRoiSel(dev, main->mode.mode, false);
            out.is_sel_roi = 1;
            af_Scene_RefIn renew{};
            renew.reset_scene = 1;
            AF_RenewSceneRefs(dev, renew);
            AppVAFC(dev);
            AF_state(dev, AF_STATE_INIT);
            return;
        }
        case 2:
        case 3: {
            if (f.first_search && source_mode == 2) {
                f.trigger_type = 1;
                AF_LOG("First time search. have chance do hybrid AF\n");
            }
            if ((dev.fdaf ? f.fdaf_record.face_option1 : 0) == 0 && out.roi_sel == 3) f.trigger_type = 0;
            if (source_mode == 2 && f.trigger_type != 0 && allowed) {
                next = start_by_trigger(dev, *main, AF_STATE_PREPARE_FD);
            } else {
                next = contrast_start(dev, *main);
            }
            break;
        }
        case 1:
            out.is_sel_roi = 1;
            if (source_mode == 2 && f.taf_target != 0 && f.trigger_type != 0 && allowed) {
                next = start_by_trigger(dev, *main, AF_STATE_PREPARE_TAF);
            } else {
                next = contrast_start(dev, *main);
            }
            break;
        default:
            if (source_mode > 0 && f.trigger_type != 0 && allowed) {
                next = start_by_trigger(dev, *main, AF_STATE_PREPARE_LATEST);
            } else {
                next = contrast_start(dev, *main);
            }
            break;
    }

    AF_state(dev, next);
    AF_SetSearchType(dev, 4);
    // The centre's contrast search keeps the hunting time-out of the run before.
    if (!(out.roi_sel == 4 && f.trigger_type == 2)) main->debug.state_words.hunting_timeout = 0;
    if (af_Stats_Data* stats = dev.stats) Stats_ClearOptActive(stats);
    AF_LOG("[INIT] next state %d, flash on hybrid %d, hunting timeout %d \n", next, allowed,
           main->debug.state_words.hunting_timeout);
    full_hybrid_roi(dev, *main);
    if (af_FDAF_Data* fdaf = dev.fdaf) FDAF_ResetCounters(fdaf);
    f.first_search = 0;
}
