// The renewals of the scene references: what each detector compares with is retaken at the
// moments the AF flow chooses (focus reached, a search ends or starts, the laser settles), and the
// command resets that are not the state machine's.
#include <string.h>

#include "af_log.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

// Count and flag go together, so a change counted against the old reference cannot carry over to
// the new one.
void clear_counter(scd_ChangeCounter& c) { c = scd_ChangeCounter{}; }

}  // namespace

// Both comparisons are strict. With ld_dist 1000 and confidence 80, a distance of 600 gives 80,
// 1500 gives kScdInvalid, and exactly 1000 or 0 gives otherwise. Without scene0 the limit is 0, so
// a positive distance at confidence 80 gives kScdInvalid.
int32_t scd_laserConfRef(const af_Scene_Data* d, int32_t otherwise) {
    const af_SceneInput& in = d->input;
    const int32_t dist = d->scene0 ? d->scene0->ld_dist : 0;
    if (in.laserConf == 80 && in.laserDist > 0 && in.laserDist < dist) return 80;
    if (in.laserConf == 80 && in.laserDist > dist) return kScdInvalid;
    return otherwise;
}

void scd_takeGSumRef(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    af_SceneDetectors& det = d->det;
    memcpy(det.gsum_ref_g, in.winG, sizeof det.gsum_ref_g);
    memcpy(det.gsum_ref_r, in.winR, sizeof det.gsum_ref_r);
    memcpy(det.gsum_ref_b, in.winB, sizeof det.gsum_ref_b);
    det.gsum_ref_win_num = in.winNum;
    det.gsum_ref_bv = in.bv;
    // The reference brightness now equals the frame's, so an earlier brightness change no longer
    // applies. The change and stable counts are left to the caller.
    det.gsum_bv_change = 0;
}

// Expects a checked pointer, as the other renew steps do; scd_updateInfocusSceneRef does the
// checking. Motion, PD and laser references are not touched.
void scd_renewInfocus(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    af_SceneDetectors& det = d->det;
    scd_takeGSumRef(d);
    det.gsum_chg_count = 0;
    det.gsum_stb_count = 0;
    memcpy(det.fv_ref, in.winFv, sizeof det.fv_ref);
    det.fv_chg_count = 0;
    det.fv_steady_count = 0;
    det.apsel_timeout = 0;
    det.apsel_latch = 0;
    det.apsel_ready = 0;
    det.zoom_ref = in.zoom[0];
    det.zoom_last = in.zoom[0];
    AF_LOG("SCD_U: Infocus \n");
}

void scd_renewFocusing(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    af_SceneDetectors& det = d->det;
    // Only raises a flag, and a different one from the scene reset's fv_history_clear; fv_ref
    // keeps its values here.
    d->fv_history_reset = 1;
    det.hist_chg_count = 0;
    det.hist_chg_pct = 0;
    clear_counter(det.gmv_chg);
    det.gmv_ref = 0;
    clear_counter(det.gyro_chg);
    det.gyro_ref = 0;
    const int32_t axis[3] = {in.acceX, in.acceY, in.acceZ};
    for (int32_t k = 0; k < 3; ++k) {
        // A settled axis gives its window mean, which one noisy sample cannot shift: with mean 98
        // and sample 104 the reference is 98 when stable, else 104. The stable window itself goes
        // on undisturbed.
        det.acce_ref[k] = det.acce_stb[k].stable != 0 ? det.acce_stb[k].mean : axis[k];
        clear_counter(det.acce_chg[k]);
    }
    det.pd_ref_pos = in.pdTargetPos;
    // In state 10 the frame's PD becomes the last target. In other states the old one is
    // forgotten, unless holdLastTarget or reCaf is set, which keeps it.
    if (in.afState == 10) {
        det.pd_last_target = in.pdTargetPos;
        det.pd_last_conf = in.pdConfidence;
    } else if (in.holdLastTarget == 0 && in.reCaf == 0) {
        det.pd_last_target = 0;
        det.pd_last_conf = 0;
    }
    clear_counter(det.pd_chg);
    clear_counter(det.pd_tgt_chg);
    clear_counter(det.pd_tgt_fix);
    det.aer_latch = 0;
    // The AP selection that asked for this focus has been served.
    det.apsel_latch = 0;
    det.zoom_ref = in.zoom[0];
    det.refocus_cfg_latch = 0;
    det.refocus_exp_latch = 0;
    AF_LOG("SCD_U: Focusing \n");
}

void scd_renewLaser(af_Scene_Data* d) {
    af_SceneDetectors& det = d->det;
    // The mean is taken without testing ld_stb.stable, so the caller must choose a moment when the
    // window has settled.
    det.ld_ref = det.ld_stb.mean;
    det.ld_conf_ref = scd_laserConfRef(d, 20);
    clear_counter(det.ld_chg);
    clear_counter(det.ld_conf_chg);
    AF_LOG("SCD_U: LD \n");
}

void scd_renewObject(af_Scene_Data* d) {
    memcpy(d->output.objectChangeRef, d->input.object, sizeof d->output.objectChangeRef);
    // The percentages were measured against the rectangle just replaced.
    d->judge.object_area_chg_pct = 0;
    d->judge.object_area_stb_pct = 0;
    AF_LOG("SCD_U: Object\n");
}

void scd_renewFace(af_Scene_Data* d) {
    memcpy(d->output.faceChangeRef, d->input.face, sizeof d->output.faceChangeRef);
    d->judge.face_area_chg_pct = 0;
    d->judge.face_area_stb_pct = 0;
    AF_LOG("SCD_U: Face\n");
}

void scd_updateInfocusSceneRef(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    if (scd_paramMissing(d, "scd_updateInfocusSceneRef", __LINE__)) return;
    scd_renewInfocus(d);
}

void Scene_ResetOnCommand(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    d->output.faceStatus = 0;
    d->output.faceDetCount = 0;
    // The detection count is held in the output and in the judge; both are cleared so that they
    // agree.
    d->judge.fd.dcnt = 0;
    memset(d->output.faceChangeRef, 0, sizeof d->output.faceChangeRef);
}

void scd_resetObjectRef(af_Scene_Data* d) {
    if (!d) {
        AF_LOG("SCD algo is null pointer");
        return;
    }
    if (scd_paramMissing(d, "scd_resetObjectRef", __LINE__)) return;
    scd_resetObjectJudge(d);
}

// Reading consumes the request: a second call gets kScdHistNone until a new one is set. Only one
// is held, so a later request replaces one not yet taken.
int32_t Scene_TakeHistRequest(af_Scene_Data* d) {
    if (!d) return kScdHistNone;
    const int32_t r = d->hist_request;
    d->hist_request = kScdHistNone;
    return r;
}
