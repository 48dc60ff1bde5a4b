// The references the state machine renews: the scene reset, the focusing and anti-hunting
// renewals when a search starts or ends, the monitor's copy of the focus region, the face reset
// and the manual trigger.
#include <string.h>

#include "af_log.h"
#include "af_scene.h"
#include "af_scene_parts.h"

// Resets and retakes the values that the scene detectors and judges compare a frame with. The
// functions work in place on one af_Scene_Data: a null pointer is logged and ignored, and the scd_
// ones also stop before changing anything when a tuning record is missing. The scene reset drops
// counts, windows and references together, so nothing half counted is later measured against a new
// reference. Histogram history work is only requested here: the request waits in hist_request
// until Scene_TakeHistRequest collects it.
void scd_resetSceneRef(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    if (scd_paramMissing(d, "scd_resetSceneRef", __LINE__)) return;
    AF_LOG("SCD_C: reset scene data\n");
    const af_SceneInput& in = d->input;
    af_SceneDetectors& det = d->det;
    det.gmv_chg = scd_ChangeCounter{};
    det.gmv_stb = scd_StableWindow{};
    det.gmv_ref = 0;
    det.gyro_stb = scd_StableWindow{};
    det.gyro_chg = scd_ChangeCounter{};
    det.gyro_ref = 0;
    for (int32_t k = 0; k < 3; ++k) {
        det.acce_stb[k] = scd_StableWindow{};
        det.acce_chg[k] = scd_ChangeCounter{};
        // Zero is a reading an axis can really give, so an empty reference is marked invalid
        // instead of 0 as for GMV and gyro.
        det.acce_ref[k] = kScdInvalid;
    }
    memset(det.fv_ref, 0, sizeof det.fv_ref);
    det.fv_chg_count = 0;
    det.fv_steady_count = 0;
    memset(det.gsum_ref_g, 0, sizeof det.gsum_ref_g);
    memset(det.gsum_ref_r, 0, sizeof det.gsum_ref_r);
    memset(det.gsum_ref_b, 0, sizeof det.gsum_ref_b);
    det.gsum_bv_change = 0;
    det.gsum_chg_count = 0;
    det.gsum_stb_count = 0;
    det.gsum_ref_bv = in.bv;
    d->fv_history_clear = 1;
    det.hist_chg_count = det.hist_stb_count = det.hist_chg_pct = det.hist_stb_pct = 0;
    det.pd_last_conf = 0;
    det.pd_ref_pos = 0;
    det.pd_last_target = 0;
    det.pd_chg = scd_ChangeCounter{};
    det.pd_tgt_chg = scd_ChangeCounter{};
    det.pd_tgt_fix = scd_ChangeCounter{};
    det.ld_ref = in.laserPos;
    // Outside the two distance cases the frame's own confidence is kept, so 50 stays 50;
    // scd_renewLaser falls back to 20 instead.
    det.ld_conf_ref = scd_laserConfRef(d, in.laserConf);
    det.ld_chg = scd_ChangeCounter{};
    det.ld_conf_chg = scd_ChangeCounter{};
    det.ld_stb = scd_StableWindow{};
    det.aer_latch = 0;
    det.apsel_timeout = det.apsel_latch = det.apsel_ready = 0;
    af_SceneJudges& j = d->judge;
    memset(j.anti_pos, 0, sizeof j.anti_pos);
    memset(j.anti_chg, 0, sizeof j.anti_chg);
    memset(j.anti_stb, 0, sizeof j.anti_stb);
    memset(j.anti_hist, 0, sizeof j.anti_hist);
    d->hist_request = kScdHistClear;
    det.zoom_ref = det.zoom_last = 0;
    d->zoom_tracking = 0;
    d->wait_stable = 1;
    d->hb_change_word = 0;
    // With every bit set, a mask tested on this word holds until the word is written again, while
    // the zero above shows no change.
    d->hb_stable_word = 0xffffffffu;
}

// The detector references are renewed for every region, but a change rectangle only for the region
// in use: roiType 3 retakes the face's, 2 the object's, and other values leave both as they were.
void scd_updateFocusingSceneRef(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    if (scd_paramMissing(d, "scd_updateFocusingSceneRef", __LINE__)) return;
    scd_renewFocusing(d);
    if (d->input.roiType == 3) scd_renewFace(d);
    else if (d->input.roiType == 2) scd_renewObject(d);
}

void scd_updateAntiHuntingRef(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    if (scd_paramMissing(d, "scd_updateAntiHuntingRef", __LINE__)) return;
    af_SceneJudges& j = d->judge;
    // The shift must come before slot 0 is written, and needs memmove because the ranges overlap.
    // Lens positions 300, 340 and 320 on three calls leave 320, 340, 300 at the front; the entry
    // in slot 7 drops out.
    memmove(j.anti_pos + 1, j.anti_pos, 7 * sizeof j.anti_pos[0]);
    memmove(j.anti_chg + 1, j.anti_chg, 7 * sizeof j.anti_chg[0]);
    memmove(j.anti_stb + 1, j.anti_stb, 7 * sizeof j.anti_stb[0]);
    // The histogram similarity is measured against the history the statistics module keeps, so
    // its newest value stands one place behind the others.
    memmove(j.anti_hist + 2, j.anti_hist + 1, 6 * sizeof j.anti_hist[0]);
    j.anti_pos[0] = d->input.lensPos;
    j.anti_chg[0] = static_cast<int32_t>(d->change_word);
    j.anti_stb[0] = static_cast<int32_t>(d->stable_word);
    j.anti_hist[1] = d->input.histogram[11];
    AF_LOG("SCD_U: Anti Pos %d Chg %x Stb %x \n", j.anti_pos[0], d->change_word, d->stable_word);
    d->hist_request = kScdHistCopy;
}

void Scene_SaveMonitorRef(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    d->enter_cam_latch = 0;
    memcpy(d->monitor_roi, d->input.focusRoi, sizeof d->monitor_roi);
}

void Scene_ClearMTrig(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    d->judge.object_mtrig = 0;
    d->judge.face_mtrig = 0;
}

void scd_resetFaceRef(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    if (scd_paramMissing(d, "scd_resetFaceRef", __LINE__)) return;
    scd_resetFaceJudge(d);
}

// Raises both triggers whatever the current region is; Scene_ClearMTrig drops them as a pair.
void Scene_SetMTrig(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    d->judge.object_mtrig = 1;
    d->judge.face_mtrig = 1;
}
