// The PD block requests: the phase-detection windows the host's PD library is to evaluate, from
// the hybrid, object-tracking and face modules.
#include <string.h>
#include "af_device.h"

#include "af_core.h"
#include "af_debug_callbacks.h"
#include "af_fdaf.h"
#include "af_hybrid.h"
#include "af_log.h"
#include "af_main.h"
#include "af_setup_afo.h"
#include "af_syncaf.h"

namespace {

// A window the PD library cannot evaluate is asked as this whole default window instead.
constexpr af_PdWindow kDefaultPdWindow = {0, 0, 0, 512, 384, 0};

enum : int32_t { kTypeTouch = 1, kTypeObject = 2, kTypeFace = 3, kTypeCentre = 4 };

bool roi_type(int32_t type) { return type == kTypeTouch || type == kTypeObject || type == kTypeFace; }

}  // namespace

int32_t getPdBlocks(const af_Device& dev, const af_PdWindow* windows, int32_t window_count, int32_t count,
                    const uint8_t record[124], af_PdBlockAnswer* answer) {
    af_Main_Data* main = dev.main;
    af_Hybrid_Data* hybrid = dev.hybrid;
    if (!main || !answer) return 1;
    // Whether hybrid AF is on is the record taken at the last tuning load: the request comes every
    // frame and the answer changes only with the tuning.
    if (!hybrid || main->flow.hybrid_record.enabled == 0) {
        AF_LOG("[AF_IF][getPdBlocks] Hybrid AF Disable. Reject get pd blocks API\n");
        return 1;
    }
    // Never more windows than the request holds, whatever its count claims.
    int32_t n = count < 1 || !windows ? 0 : count;
    if (n > AF_PD_WINDOW_MAX) n = AF_PD_WINDOW_MAX;
    if (n > window_count) n = window_count;
    bool roi_asked = false;
    for (int32_t i = 0; i < n; ++i) roi_asked = roi_asked || roi_type(windows[i].type);
    answer->count = 0;
    static const uint8_t kNoRecord[124] = {};
    const uint8_t* req = record ? record : kNoRecord;
    const af_TuningSlots& s = main->slots;
    for (int32_t i = 0; i < n; ++i) {
        af_PdWindow w = windows[i];
        AF_LOG("[AF_IF][getPdBlocks] ROI_%d (%d) %d %d %d %d \n", i, w.type, w.x, w.y, w.width, w.height);
        if (w.width < 1 || w.height < 1 || w.x < 0 || w.y < 0) {
            const int32_t type = w.type;
            w = kDefaultPdWindow;
            w.type = type;
            AF_LOG("[AF_IF][getPdBlocks] mul_roi invalidPdRoi, change to %d %d %d %d\n", w.x, w.y, w.width, w.height);
        }
        afc_readDebugProperties(dev);
        switch (w.type) {
            case kTypeTouch:
                if (!(s.full_scan_mode == 3 && s.full_scan_param[1] > 3 && s.full_scan_param[2] > 3)) {
                    getPdBlocks_HybridAP(hybrid, req, main->flow.image_w, main->flow.image_h, &w, answer);
                }
                break;
            case kTypeObject: getPdBlocks_HybridOT(hybrid, &w, answer); break;
            case kTypeFace:
                if (af_FDAF_Data* fdaf = dev.fdaf) {
                    FDAF_CalWinSummary(fdaf);
                    FDAF_OutputPdWin(fdaf, answer);
                    // The face PD windows just built are the frame's output windows from now on.
                    FDAF_GetFrameOut(fdaf, &main->flow.fdaf_record);
                }
                break;
            case kTypeCentre:
                getPdBlocks_Hybrid(hybrid, roi_asked ? 1 : 0, main->flow.image_w, main->flow.image_h, &w, answer);
                if (answer->count > AF_PD_WINDOW_MAX) answer->count = AF_PD_WINDOW_MAX;
                AF_StorePdSubWindows(dev, answer->windows, static_cast<int32_t>(answer->count));
                break;
            default: break;
        }
        // A module may not claim more windows than the answer holds.
        if (answer->count > AF_PD_WINDOW_MAX) answer->count = AF_PD_WINDOW_MAX;
    }
    AF_LOG("[AF_IF][getPdBlocks] win num input %d output %d\n", n, static_cast<int32_t>(answer->count));
    if (main->mode.mode == kAfModeMF) {
        const af_SyncAF_Data* sync = dev.sync;
        AF_LOG("[AF_IF][getPdBlocks(%d/%d)] AF_ALGO_MODE_MF, clear pd roi to skip PD cal\n",
               sync ? SyncAF_GetSyncPhase(sync) : 0, main->locks.init.camera_id);
        answer->count = 0;
        memset(&answer->windows[0], 0, sizeof answer->windows[0]);
    }
    return 0;
}
