// The scene module's input record, filled every frame before the scene-change monitor runs (and
// once at initialisation, without a host input).
#include <stdint.h>
#include "af_device.h"
#include <string.h>

#include "af_aiseg.h"
#include "af_fdaf.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_state_history.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"

namespace {

constexpr int32_t kSceneInputStamp = 8371001;
constexpr int32_t kFallbackFrameTimeMs = 33;
// A table position the Table module reports when it has none.
constexpr int32_t kNoTablePos = 0xFFFF;

// Narrows an unsigned statistic to the record's 32-bit words by saturating, so a large sum stays a
// large positive number instead of wrapping negative: 3000000000 becomes 2147483647, while 1200
// stays 1200.
int32_t stat_word(uint64_t v) { return v > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(v); }

// The table ends with the posture compensation; the hybrid table's ends where the table has none.
void table_words(const af_Device& dev, const af_Main_Data& main, af_SceneInput& r) {
    // Without a table module the four table fields keep what the record already holds, because
    // nothing here clears the record between frames.
    if (!dev.table) return;
    const af_Table_FrameWords& t = main.flow.table_record;
    const af_Table_Posture& posture = t.posture;
    const int32_t hb_first = t.hb_boundary[0], hb_last = t.hb_boundary[1];
    const int32_t inf = t.inf_pos, macro = t.macro_pos;
    // The posture compensation is added only to a real table position: 300 with a compensation of
    // -12 gives 288. At 0xFFFF the hybrid boundary is taken as it stands, without compensation.
    // The sum is formed in 64 bits so that it cannot overflow before it is narrowed.
    r.infPos = inf == kNoTablePos ? hb_first : af_SatI32(static_cast<int64_t>(inf) + posture.post_comp);
    r.macroPos = macro == kNoTablePos ? hb_last : af_SatI32(static_cast<int64_t>(macro) + posture.post_comp);
    const af_Table_IndexWords& idx = t.index_words;
    r.tableStart = idx.inf_idx_ofst;
    // Index of the last entry in use, counted back from the table length: 40 entries with a macro
    // offset of 3 give 40 - 3 - 1 = 36.
    r.tableEnd = af_SatI32(static_cast<int64_t>(idx.norm_num) - idx.mc_idx_ofst - 1);
}

// Builds the hybrid's part of the record from three sources: the words AF_HybridExchange stored in
// the flow, the parameter set Hybrid_RunSceneWords chooses for this ROI and lens position, and a
// few control words. The exchange has to run earlier in the frame, or the targets and confidences
// copied here are those of the frame before.
void hybrid_words(const af_Device& dev, const af_Main_Data& main, af_SceneInput& r) {
    const int32_t source_mode = main.debug.state_words.source_mode;
    r.hybridBits = source_mode;
    af_Hybrid_Data* hybrid = dev.hybrid;
    // With the hybrid absent or off, only hybridBits and hybridAllowed are written. The PD and
    // laser fields below keep their earlier values, so a reader must not take them as this
    // frame's.
    if (!hybrid || !AF_HybridIsOn(dev)) {
        r.hybridAllowed = 1;
        return;
    }
    const int32_t roi_sel = main.results.output.roi_sel;
    const af_Table_Data* table = dev.table;
    // Without a table the compensation comes from an empty posture, and the table position, count
    // and offset stay as hin's initialiser leaves them.
    const af_Table_Posture posture = table ? main.flow.table_record.posture : af_Table_Posture{};
    // The parameter set the hybrid chose for the frame: its thresholds, the trigger's variance
    // limit and entry count, and the in-focus window at the two table ends.
    af_Hybrid_SceneIn hin{};
    hin.roi_kind = roi_sel;
    hin.lens_pos = main.flow.lens_pos;
    hin.lens_comp = posture.post_comp;
    if (table) {
        hin.table_pos = table->m_i4HBTablePos;
        hin.table_count = table->m_i4HBTableNormNum;
        hin.table_offset = table->m_i4HBTableOffset;
    }
    af_Hybrid_SceneOut hout{};
    // Everything below that reads hout or its set depends on this call, so no field may be moved
    // above it.
    Hybrid_RunSceneWords(hybrid, &hin, &hout);
    const af_PdThresholdSet& set = hout.set;
    const af_HybridFrameWords& w = main.flow.hybrid_words;
    // A new PD result unless the source of the ROI selection is still waiting for one.
    r.pdUpdate = source_mode == 2 && hout.source_waiting ? 0 : 1;
    // The target arrays follow the layout of copy_target: index 0 is the position, 1 the value, 2
    // the confidence. Index 1 is therefore skipped here.
    r.pdTarget1 = main.flow.latest_target[0];
    r.pdConf1 = main.flow.latest_target[2];
    r.varianceCount = set.trigger_var;
    r.pdThr1 = set.weak_in_use;
    r.confUpper = set.strong_in_use;
    r.faceFastConf = set.fd_strong;
    r.objectFastConf = set.ot_strong;
    r.customTuning = main.tuning.hb ? main.tuning.hb->flash_on_hybrid : 0;
    r.hybridAllowed = AF_HybridAllowed(dev);
    r.variance = hout.spread;
    r.pdInFocus = hout.in_focus;
    r.range = hout.range;
    r.tableIndex = hout.table_index;
    r.forcedStable = w.forced_stable;
    r.facePdConf = w.face_conf;
    r.facePdTarget = w.face_target;
    r.facePdThr = set.fd_weak;
    r.hybridConf = w.centre_conf;
    r.hybridTarget = w.centre_target;
    r.hybridThr = set.caf_weak;
    r.pdTarget2 = w.ap_target;
    r.pdConf2 = w.ap_conf;
    r.pdThr2 = set.taf_weak;
    r.inputError = main.control.hunting_timeout;
    r.reCaf = main.control.retrigger_caf;
    r.holdLastTarget = main.flow.trigger_type == 1 ? 1 : 0;
    // The laser's record (position, distance, confidence) and the PD record the exchange kept.
    r.laserPos = main.flow.ld_target[0];
    r.laserConf = main.flow.ld_target[2];
    r.laserDist = main.flow.ld_target[1];
    r.pdTargetPos = main.flow.pd_target[0];
    r.pdConfidence = main.flow.pd_target[2];
    r.pdAbnormal = w.abnormal;
    r.objectPdConf = w.object_conf;
    r.objectPdTarget = w.object_target;
    r.objectPdThr = set.ot_weak;
}

// Clears the count and the four window arrays before looking for the statistics module, so a
// device without one reports zero windows instead of the last frame's, and entries past winNum
// read as zero.
void window_words(const af_Device& dev, const af_Main_Data& main, af_SceneInput& r) {
    r.winNum = 0;
    memset(r.winFv, 0, sizeof r.winFv);
    memset(r.winG, 0, sizeof r.winG);
    memset(r.winR, 0, sizeof r.winR);
    memset(r.winB, 0, sizeof r.winB);
    if (!dev.stats) return;
    const af_Stats_FrameOut& rec = main.flow.stats_record;
    const af_Stats_FrameScene& sc = rec.scene;
    const int32_t n = sc.count;
    // The count bounds the loop below, so it is clamped at both ends: -1 gives 0, and a count
    // above kAfSceneWinMax gives kAfSceneWinMax. The assertion then guarantees that the source
    // arrays are long enough too.
    r.winNum = n < 0 ? 0 : (n > kAfSceneWinMax ? kAfSceneWinMax : n);
    static_assert(kAfSceneWinMax <= kStatsSceneMax, "the frame record carries every scene window");
    for (int32_t k = 0; k < r.winNum; ++k) {
        r.winFv[k] = af_SatI32(sc.fv[k]);
        r.winG[k] = stat_word(sc.g[k]);
        r.winR[k] = stat_word(sc.r[k]);
        r.winB[k] = stat_word(sc.b[k]);
    }
    // This is the same scene_sat that AF_HybridExchange hands the hybrid as stat7. There it keeps
    // 63 bits, here it saturates at 32.
    r.satWord = stat_word(rec.items.scene_sat);
    r.satPct = stat_word(sc.sat_ratio);
}

}  // namespace

namespace {

// Turns a scene request into a call on the statistics module: a clear request empties the
// histogram history, a copy request goes to Stats_ResetHistHistory, and another value does
// nothing.
void serve_hist_request(const af_Device& dev, int32_t request) {
    af_Stats_Data* stats = dev.stats;
    if (!stats) return;
    if (request == kScdHistClear) Stats_ClearHistHistory(stats);
    else if (request == kScdHistCopy) Stats_ResetHistHistory(stats);
}

}  // namespace

void AF_ServeSceneHistRequest(const af_Device& dev) {
    af_Scene_Data* scene = dev.scene;
    if (!scene) return;
    // The request is taken from the scene module before the statistics module is looked up, so on
    // a device without statistics it is fetched and then dropped.
    serve_hist_request(dev, Scene_TakeHistRequest(scene));
}

// Renews the scene module's references outside the normal frame step and applies both results at
// once. The histogram request comes back in the output record here, so it is served directly
// instead of through Scene_TakeHistRequest.
void AF_RenewSceneRefs(const af_Device& dev, const af_Scene_RefIn& renew) {
    af_Scene_Data* scene = dev.scene;
    if (!scene) return;
    af_Scene_RefOut out{};
    Scene_RenewRefs(scene, &renew, &out);
    // The whole scene record is replaced, including the object window and acceleration words that
    // AF_FillScdInput echoes into it.
    if (af_Main_Data* main = dev.main) main->flow.scene_record = out.frame;
    serve_hist_request(dev, out.hist_request);
}

// Returns 1 only when the scene module is missing. A missing main buffer returns 0 with the record
// untouched, so 0 does not prove that the record was filled.
int32_t AF_FillScdInput(const af_Device& dev, const af_HandleInput* in) {
    af_Main_Data* main = dev.main;
    af_Scene_Data* scene = dev.scene;
    if (!scene) {
        AF_LOG("SCD algo is null pointer");
        return 1;
    }
    if (!main) return 0;
    // An empty host input stands in when the caller passes null, as at initialisation, so the h
    // fields below can be read without a check each.
    const af_HandleInput none{};
    const af_HandleInput& h = in ? *in : none;
    af_SceneInput& r = scene->input;
    const af_MainAeInputs& ae = main->control.ae;
    const af_MainFlow& f = main->flow;
    const af_HandleOutput& out = main->results.output;
    r.stamp = kSceneInputStamp;
    r.frameId = f.frame_number;
    r.afState = AF_GetCurState(dev);
    r.bvReset = ae.ae_flag;
    r.endTracking = out.scene_stable;
    r.bv = ae.bv;
    r.bvBase = ae.bv_base;
    r.frameTime = f.frame_time != 0 ? f.frame_time : kFallbackFrameTimeMs;
    r.baseFrameTime = main->tuning_words.default_frame_time;
    r.afLock = main->control.lock_flag;
    r.flash = main->flow.flash;
    r.roiType = out.roi_sel;
    r.apMode = main->tuning_words.trigger_flag;
    r.aeStable = ae.ae_stable;
    r.apReady = h.ae_stable;
    r.aeReconverge = ae.lv_diff_large;
    r.aeUnlock = f.keep_lv_diff;
    // Must come before the two OTP fields, which fall back on the infPos and macroPos set here
    // when there is no host input.
    table_words(dev, *main, r);
    r.otpInf = in ? h.lens_min : r.infPos;
    r.otpMacro = in ? h.lens_max : r.macroPos;
    r.lensPos = f.lens_pos;
    r.afMode = main->mode.mode;
    r.targetMax = main->focus.range_max;
    r.targetMin = main->focus.range_min;
    r.iso = f.iso;
    r.exposure = h.exposure;
    // A frame reads the phase its sync input step took; initialisation asks the module.
    const af_SyncAF_Data* sync = dev.sync;
    r.syncState = in ? f.sync_record.words.sync_phase : sync ? SyncAF_GetSyncPhase(sync) : 0;
    r.apSel = main->control.trigger_request;
    r.enterCam = h.enter_cam;
    r.focusRoi[0] = f.af_area.x;
    r.focusRoi[1] = f.af_area.y;
    r.focusRoi[2] = f.af_area.w;
    r.focusRoi[3] = f.af_area.h;
    r.focusRoi[4] = f.af_area_type;
    r.basePos = main->tuning_words.hyperfocal_pos;
    r.reConfig = h.re_config;
    r.acceX = h.gravity[0];
    r.acceY = h.gravity[1];
    r.acceZ = h.gravity[2];
    r.acceValid = h.gravity[3];
    r.gyroX = h.gyro[0];
    r.gyroY = h.gyro[1];
    r.gyroZ = h.gyro[2];
    r.gyroValid = h.gyro_valid;
    window_words(dev, *main, r);
    // The size is the destination's, so the control block's histogram must never become smaller
    // than the record's.
    memcpy(r.histogram, main->control.histogram, sizeof r.histogram);
    static_assert(kAfSceneAiClasses <= kAisegSceneClasses, "the AI scene table covers the scene input's");
    static const af_AISEG_FrameOut kNoAiseg{};
    const af_AISEG_FrameOut& ai = dev.aiseg ? main->flow.aiseg_record : kNoAiseg;
    // References to the whole arrays avoid a copy and keep their extents, whether they bind to the
    // flow's record or to the static empty one.
    const int32_t (&roi)[kAisegSceneClasses][4] = ai.roi;
    const int32_t (&full)[kAisegSceneClasses][4] = ai.full;
    for (int32_t k = 0; k < kAfSceneAiClasses; ++k) {
        r.aiRoi[k] = {{roi[k][0], roi[k][1]}, roi[k][2], roi[k][3]};
        r.aiFull[k] = {{full[k][0], full[k][1]}, full[k][2], full[k][3]};
    }
    hybrid_words(dev, *main, r);
    if (dev.fdaf) {
        memcpy(r.face, main->flow.fdaf_record.scene_face, sizeof r.face);
        r.facePdValid = main->flow.fdaf_record.face_option1;
    }
    memcpy(r.object, main->control.object_words, sizeof r.object);
    r.gmvX = h.gmv[0];
    r.gmvY = h.gmv[1];
    r.gmvConfX = h.gmv[2];
    r.gmvConfY = h.gmv[3];
    r.gmvMax = h.gmv_max;
    r.zoom[0] = f.zoom_target;
    r.zoom[1] = h.zoom_word;
    r.zoom[2] = h.zoom_pos;
    r.zoom[3] = f.zoom_not_ready;
    r.zoom[4] = f.lens_not_ready;
    const af_common_View* common = main->tuning.common;
    r.scenario = common ? common->scenario : 0;
    r.oneShotConfirm = main->control.one_shot_flag;
    r.capture = main->control.capture_intent;
    r.sensorZoom = h.sensor_zoom;
    r.tuningGate = common ? common->skip_insensor_zoom_fd : 0;
    r.hbSceneDisable = main->tuning_words.verify_flow;
    // The tuning blocks are handed over as pointers, not copied. The record must be filled again
    // once they are repointed.
    r.scene0 = main->tuning.scene0;
    r.scene1 = main->tuning.scene1;
    r.scene2 = main->tuning.scene2;
    r.face_param = main->tuning.face;
    r.revs = main->tuning.revs;
    // The scene module raises its histogram-history requests for the core to serve: no
    // operation of the statistics module is handed to it.
    r.antiHuntUpdate = nullptr;
    r.antiHuntReset = nullptr;
    // The record echoes these input words: a frame whose scene-change step does not run still
    // reads this frame's.
    af_Scene_FrameOut& rec = main->flow.scene_record;
    // Word 0 of the object record is skipped and words 1 to 4 are the window. This has to follow
    // the memcpy into r.object, or it echoes the previous frame's object.
    for (int32_t k = 0; k < 4; ++k) rec.words.object_win[k] = r.object[1 + k];
    rec.debug.acce[0] = r.acceX;
    rec.debug.acce[1] = r.acceY;
    rec.debug.acce[2] = r.acceZ;
    return 0;
}
