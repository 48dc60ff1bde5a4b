// The Scene module: scene-change detection: when a focused scene changes enough to focus again.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core. The
// load writes normalised values back into scene1, scene2 and face, as the tuning tools expect to
// read them; `device` names the device whose debug properties the load reads.
struct af_Scene_Tuning {
    af_scene0_View* scene0;
    af_scene1_View* scene1;
    af_scene2_View* scene2;
    af_face_View* face;
    const af_revs_View* revs;
    uint32_t device;
};

// The scene input record: what the AF core hands the module every frame before the monitor
// runs, at the start of the working buffer. Words the core leaves untouched keep their values.
inline constexpr int32_t kAfSceneWinMax = 25;
inline constexpr int32_t kAfSceneAiClasses = 22;
struct af_SceneAiEntry {
    int32_t words[2];
    int32_t probability;
    int32_t area;
};
typedef void (*af_SceneHistoryOp)(uint32_t device);
struct af_SceneInput {
    int32_t stamp;            // 8371001
    int32_t frameId;
    int32_t afState;
    int32_t bvReset;
    int32_t endTracking;
    int32_t bv;
    int32_t bvBase;
    int32_t reserved_7;
    int32_t frameTime;        // ms
    int32_t baseFrameTime;    // ms: the frame time the tuning's frame counts are given at
    int32_t afLock;
    int32_t flash;
    int32_t roiType;
    int32_t apMode;
    int32_t aeStable;
    int32_t apReady;
    int32_t aeReconverge;
    int32_t aeLock;
    int32_t aeUnlock;
    int32_t infPos;
    int32_t macroPos;
    int32_t otpInf;
    int32_t otpMacro;
    int32_t lensPos;
    int32_t afMode;
    int32_t tableStart;
    int32_t tableEnd;
    int32_t targetMax;
    int32_t targetMin;
    int32_t iso;
    int32_t exposure;
    int32_t syncState;
    int32_t apSel;
    int32_t enterCam;
    int32_t focusRoi[5];      // x, y, w, h, type
    int32_t basePos;
    int32_t reConfig;
    int32_t acceX, acceY, acceZ, acceValid;
    int32_t gyroX, gyroY, gyroZ, gyroValid;
    int32_t winNum;           // 0..25
    int32_t winFv[kAfSceneWinMax];
    int32_t winG[kAfSceneWinMax];
    int32_t winR[kAfSceneWinMax];
    int32_t winB[kAfSceneWinMax];
    int32_t histogram[12];
    af_SceneAiEntry aiRoi[kAfSceneAiClasses];
    af_SceneAiEntry aiFull[kAfSceneAiClasses];
    int32_t hybridBits;
    int32_t pdUpdate;
    int32_t pdTarget1, pdConf1, varianceCount, pdThr1, confUpper;
    int32_t faceFastConf, objectFastConf;
    int32_t customTuning;
    int32_t variance, pdInFocus, range, tableIndex, forcedStable;
    int32_t satWord;
    int32_t satPct;
    int32_t facePdConf, facePdTarget, facePdThr;
    int32_t hybridConf, hybridTarget, hybridThr;
    int32_t pdTarget2, pdConf2, pdThr2;
    int32_t inputError, reCaf, hybridAllowed, holdLastTarget;
    int32_t laserPos, laserConf, laserDist;
    int32_t pdTargetPos, pdConfidence, pdAbnormal;
    int32_t face[32];         // face count, rectangles, landmarks; the face-information valid word last
    int32_t facePdValid;
    int32_t object[8];        // valid, x, y, w, h, one word, count, stable permission
    int32_t objectPdConf, objectPdTarget, objectPdThr;
    int32_t gmvX, gmvY, gmvConfX, gmvConfY, gmvMax;
    int32_t zoom[5];          // target zoom position, two host words, zoom-lens and lens not-ready flags
    int32_t scenario;
    int32_t oneShotConfirm;
    int32_t capture, sensorZoom, tuningGate;
    int32_t hbSceneDisable;
    const af_scene0_View* scene0;
    const af_scene1_View* scene1;
    const af_scene2_View* scene2;
    const af_face_View* face_param;
    const af_revs_View* revs;
    af_SceneHistoryOp antiHuntUpdate;  // null: none
    af_SceneHistoryOp antiHuntReset;
};
static_assert(offsetof(af_SceneInput, winNum) == 49 * 4, "af_SceneInput winNum");
static_assert(offsetof(af_SceneInput, histogram) == 150 * 4, "af_SceneInput histogram");
static_assert(offsetof(af_SceneInput, hybridBits) == 338 * 4, "af_SceneInput hybridBits");
static_assert(offsetof(af_SceneInput, satPct) == 354 * 4, "af_SceneInput satPct");
static_assert(offsetof(af_SceneInput, face) == 374 * 4, "af_SceneInput face");
static_assert(offsetof(af_SceneInput, hbSceneDisable) == 433 * 4, "af_SceneInput hbSceneDisable");
static_assert(offsetof(af_SceneInput, scene0) == 434 * 4, "af_SceneInput pointers");
static_assert(sizeof(af_SceneInput) == 434 * 4 + 7 * sizeof(void*), "af_SceneInput size");
static_assert(sizeof(void*) != 8 || sizeof(af_SceneInput) == 448 * 4, "af_SceneInput: 448 words");

// ---- Scene words: one bit per detector, the same bit in the change word and the stable word.
inline constexpr int32_t kScdBitFv = 0;        // multi-zone focus value
inline constexpr int32_t kScdBitGSum = 1;      // window colour sums
inline constexpr int32_t kScdBitHist = 2;      // G histogram
inline constexpr int32_t kScdBitAcce = 3;      // accelerometer
inline constexpr int32_t kScdBitGyro = 4;
inline constexpr int32_t kScdBitNone = 5;      // no detector; every mask leaves it out
inline constexpr int32_t kScdBitLd = 6;        // laser
inline constexpr int32_t kScdBitPd = 7;
inline constexpr int32_t kScdBitAe = 8;
inline constexpr int32_t kScdBitGmv = 9;
inline constexpr int32_t kScdBitPdTarget = 10; // PD target change: change word only
inline constexpr int32_t kScdBitAer = 11;      // AE re-convergence
inline constexpr int32_t kScdBitApSel = 12;
inline constexpr int32_t kScdBitZoom = 13;
inline constexpr int32_t kScdBitRefocus = 14;
inline constexpr int32_t kScdBits = 15;

inline constexpr uint32_t kScdMaskHybrid = 0x4bdf;        // the hybrid words: bits 0-4, 6-9, 11, 14
inline constexpr uint32_t kScdMaskCdChg = 0x4bdf;         // default change mask (cdChgBits)
inline constexpr uint32_t kScdMaskCdStb = 0x4b1f;         // default stable mask (cdStbBits)
inline constexpr uint32_t kScdMaskHbChg = 0x4adf;         // default hybrid change mask (hbChgBits)
inline constexpr uint32_t kScdMaskFocusingChg = 0x6e1c;   // default focusing change mask
inline constexpr uint32_t kScdMaskAll = 0x7fdf;           // every detector bit
inline constexpr uint32_t kScdMaskAnti = 0x4fdf;          // bits the anti-hunting masks may hold
inline constexpr uint32_t kScdMaskSearchChange = 0x4218;  // default search-change stable bits
inline constexpr uint32_t kScdMaskAp = 0x1000;            // AP selection: change and stable
inline constexpr uint32_t kScdMaskZoom = 0x2000;          // zoom: change and stable
// A reference not taken yet.
inline constexpr int32_t kScdInvalid = -9999999;

// What the monitor step leaves for the state machine, the per-frame flow and the debug
// information: 143 words, rewritten by every monitor step (words hold 0 or 1 where a flag is meant).
struct af_SceneOutput {
    int32_t gmvPercent, gmvConfidence;
    int32_t acceMag, gyroMag;
    int32_t histDiff, histChgCnt, histStbCnt;
    int32_t histFlat;                      // dH and dV both below f1
    int32_t histFlatMin2, histFlatMin3;    // the smaller of dH and dV below f2, f3
    int32_t histFlatBoth;                  // = histFlat
    int32_t sceneStable, sceneChange;      // this frame's aggregation
    int32_t sceneChangeWord, sceneStableWord;
    int32_t hbChangeWord, hbStableWord;
    int32_t hbTriggerTarget[2];            // PD target and confidence when the hybrid trigger last fired
    int32_t hbWaitCount;
    int32_t scnInFocus;
    int32_t faceChangeRef[31];             // the face block at the last trigger
    int32_t faceLastSeen[31];              // the face block of the last frame with a face
    int32_t faceOutChange, faceOutStable, faceRoiUpdate, faceStatus;
    int32_t faceAreaDiff;
    int32_t faceDetCount, faceNoDetCount;
    int32_t faceFsStable, faceTrk, faceBrk, faceState;
    int32_t objectChangeRef[8], objectLastSeen[8], objectStatRef[8];
    int32_t objectOutChange, objectOutStable, objectRoiUpdate, objectStatus;
    int32_t objectDetCount, objectNoDetCount, objectFsStable;
    int32_t hbTrigger;
    int32_t statusBits;   // bit 0 status, 1 hybrid trigger, 2 face trigger, 3 face hybrid, 4 object trigger or hybrid
    int32_t retrigger;
    int32_t facePriority, objectPriority;
    int32_t monitorChange, monitorHybrid;  // refocus with a contrast search, with a hybrid move
    int32_t crp;                           // re-convergence probability, 0..100
    int32_t zoomTracking;
    int32_t refocusRoi, refocusTarget;
    int32_t maskedChange, maskedStable;
    int32_t aiFullClass, aiRoiClass, skyFlag;
    int32_t fvHistoryReset, fvHistoryClear;
};
static_assert(sizeof(af_SceneOutput) == 143 * 4, "af_SceneOutput: 143 words");
static_assert(offsetof(af_SceneOutput, sceneStable) == 11 * 4, "af_SceneOutput sceneStable");
static_assert(offsetof(af_SceneOutput, faceChangeRef) == 21 * 4, "af_SceneOutput faceChangeRef");
static_assert(offsetof(af_SceneOutput, objectChangeRef) == 94 * 4, "af_SceneOutput objectChangeRef");
static_assert(offsetof(af_SceneOutput, hbTrigger) == 125 * 4, "af_SceneOutput hbTrigger");
static_assert(offsetof(af_SceneOutput, crp) == 132 * 4, "af_SceneOutput crp");
static_assert(offsetof(af_SceneOutput, fvHistoryReset) == 141 * 4, "af_SceneOutput fvHistoryReset");

// A change that must hold for `need` frames: {needed count, threshold, reference, current,
// percentage, flag, count}.
struct scd_ChangeCounter {
    int32_t need, thr, ref, cur, pct, flag, count;
};
// The last 50 samples of a signal and whether enough of them lie within `tol` of the newest.
struct scd_StableWindow {
    int32_t window, need, tol, cur, filled, count;
    int32_t history[50];
    int32_t mean, pct, stable;
};

// The detectors' state: counters, windows, references and the percentages crp reads.
struct af_SceneDetectors {
    scd_ChangeCounter gmv_chg;
    scd_StableWindow gmv_stb;
    int32_t gmv_ref, gmv_timeout;
    scd_ChangeCounter gyro_chg;
    scd_StableWindow gyro_stb;
    int32_t gyro_ref;
    scd_ChangeCounter acce_chg[3];
    scd_StableWindow acce_stb[3];
    int32_t acce_ref[3];
    scd_ChangeCounter pd_chg, pd_tgt_chg, pd_tgt_fix;
    scd_StableWindow pd_stb;
    int32_t pd_ref_pos, pd_last_target, pd_last_conf, pd_defocus_count;
    int32_t pd_hist[16][4];  // newest first: target, confidence, abnormal count, lens position
    int32_t pd_hist_count;
    scd_ChangeCounter ld_chg, ld_conf_chg;
    scd_StableWindow ld_stb;
    int32_t ld_ref, ld_conf_ref;
    int32_t fv_ref[kAfSceneWinMax];
    int32_t fv_chg_count, fv_steady_count;
    int32_t gsum_ref_g[kAfSceneWinMax], gsum_ref_r[kAfSceneWinMax], gsum_ref_b[kAfSceneWinMax];
    int32_t gsum_ref_win_num, gsum_ref_bv, gsum_bv_change, gsum_chg_count, gsum_stb_count;
    int32_t gsum_prev_g[kAfSceneWinMax], gsum_prev_r[kAfSceneWinMax], gsum_prev_b[kAfSceneWinMax];
    int32_t hist_chg_count, hist_stb_count, hist_chg_pct, hist_stb_pct;
    int32_t hist_last_diff[2];
    int32_t aer_latch;
    int32_t apsel_latch, apsel_ready, apsel_timeout;
    int32_t zoom_ref, zoom_last;
    int32_t refocus_cfg_latch, refocus_exp_latch;
    int32_t refocus_hist[8][3];  // newest first: afState, ISO, exposure
    int64_t fv_last_sum;
};

// One frame of the object history (newest first): the object block of the input and whether the
// entry was written at all.
inline constexpr int32_t kScdTrackHistory = 30;
struct scd_ObjectEntry {
    int32_t block[8];
    int32_t filled;
};
// One frame of the face history: the face block, whether the frame's face was usable and the
// motion magnitudes.
struct scd_FaceEntry {
    int32_t block[31];
    int32_t usable;
    int32_t gyro, acce;
};
// The PD targets beside a history, newest first: the tracked subject's and the centre's.
struct scd_PdHistory {
    int32_t target[kScdTrackHistory], conf[kScdTrackHistory];
    int32_t cen_target[kScdTrackHistory], cen_conf[kScdTrackHistory];
};
// The counters and results the object and the face judge keep alike.
struct scd_TrackJudge {
    int32_t dcnt, ncnt, kcnt;          // detection (0..99), no detection (0..15), no information
    int32_t trk, brk, conf_chk, state;
    int32_t area_stb, fs_stb, stat_chg, last_area_stb;
    int32_t chg_count, stb_count, fs_count;
    int32_t chg_num, stb_num;          // the counts the area judges needed this frame
    int32_t dac, conf, thr, chg_param, permission, hb_vari;
    scd_PdHistory pd;                  // beside the object or face history
    int32_t saved[31];                 // the region kept when the tracked subject was lost
    int32_t stat_ref[31];              // face only: the block the statistic-change test compares with
};
// The AI scene identification's history of one class in one view: probability and area, newest first.
struct scd_AiHistory {
    int32_t prob[8], area[8];
    int32_t avg_prob, avg_area;
};

// The judges' state: what the monitor step and the references read of the object, face,
// AI-scene, hybrid-trigger and hunting judges.
struct af_SceneJudges {
    int32_t object_mtrig, face_mtrig;           // manual trigger
    int32_t object_trigger, object_hybrid;      // this frame
    int32_t face_trigger, face_hybrid;
    int32_t object_area_chg, object_area_chg_pct, object_area_stb_pct;
    int32_t face_area_chg, face_area_chg_pct, face_area_stb_pct;
    int32_t object_done, face_done, change_done, dss_search;
    int32_t trigger_target[5];                  // by region type
    int32_t hb_trigger;
    int32_t hb_scene;                           // hybrid scene flag
    int32_t in_focus;
    int32_t anti_active, anti_stable;           // anti-hunting masks
    int32_t anti_pos[8], anti_chg[8], anti_stb[8], anti_hist[8];
    // Object and face judges.
    scd_TrackJudge ot, fd;
    scd_ObjectEntry ot_hist[kScdTrackHistory];
    scd_FaceEntry fd_hist[kScdTrackHistory];
    scd_StableWindow one_shot_acce, one_shot_gyro;
    // AI scene: classes 16 (sky) and 2 (screen), focus region and full view.
    scd_AiHistory ai_roi[2], ai_full[2];
    // Custom stable.
    scd_ChangeCounter cus_gyro, cus_gmv;
    scd_StableWindow cus_acce;
    int32_t cus_stb;                            // 1 stable, 0 not, -1 no sensor
    // HBTrackS3 and the wait step.
    int32_t hb_judge_count, hb_low_vari, hb_pd_conv, hb_input_err, hb_last_chg;
    int32_t hb_in_focus_range, scn_in_focus;
    int32_t hb_pd_conf, hb_pd_target, hb_pd_thr;  // the PD set of the frame
    int32_t wait_count, wait_limit;
    int32_t anti_count;
    // DSS: newest first {PD target, confidence, abnormal count, lens position}.
    int32_t dss_hist[16][4];
    int32_t prev_af_state;                      // the AF state of the frame before this one
};

// The tuning as the monitor uses it: Scene_SetParam decodes it from the four records.
struct af_SceneParam {
    int32_t gmv_chg_thr, gmv_stb_thr, gmv_chg_num, gmv_stb_num, gmv_chg_conf, gmv_stb_conf;
    int32_t pd_chg_num, pd_stb_num, pd_chg_thr_high, pd_chg_thr_low, pd_stb_thr, pd_chg_conf, pd_stb_conf;
    int32_t tgt_chg_thr_high, tgt_chg_thr_low, tgt_fix_thr_high, tgt_fix_thr_low;
    int32_t conf_weight_chg_hi, conf_weight_chg_lo, conf_weight_stb_hi, conf_weight_stb_lo;
    int32_t tgt_weight[4];
    int32_t cus_stb_num, cus_gyro_stb_thr, cus_acce_stb_thr, cus_gmv_stb_thr, cus_enter_cam_stb_num;
    int32_t gsum_stb_thr, gsum_stb_vlu;
    int32_t hist_stb_thr, hist_flat_limit, hist_flat[3];
    int32_t focus_tbl_high, focus_tbl_low, focus_conf_high, focus_conf_low;
    int32_t hb_scene_enable, hb_focus_in_conv, hb_low_conf_to_caf, hb_chk_err;
    int32_t hb_stb_fv, hb_stb_gs, hb_stb_ghist, hb_stb_acce, hb_stb_gyro;
    uint32_t anti_active, anti_stable;
    uint32_t ap_chg, ap_stb, zoom_chg, zoom_stb;
    uint32_t cd_chg, cd_stb, hb_chg, focusing_chg;
    int32_t apsel_timeout, enter_cam_timeout, flash_timeout, ready_limit;
    uint32_t search_stb[3];          // centre, face, AP
    int32_t ai_sky_roi_prob, ai_sky_roi_area, ai_sky_scene_prob, ai_sky_scene_area, ai_sky_margin;
    int32_t ai_screen_roi_conf, ai_screen_roi_area, ai_screen_scene_conf, ai_screen_scene_area;
    int32_t fd_enable, fd_one_shot, fd_af_stb_thr, fd_af_fs_stb_thr, fd_fast_trig_num, fd_hb_trig_num;
    int32_t fd_fast_trig_conf_thr, fd_fast_trig_vari_thr, fd_hb_trig_vari_thr, fd_manual_trig_num;
    int32_t one_shot_enable, one_shot_num, one_shot_overlap, one_shot_gyro, one_shot_acce;
    int32_t ot_enable, ot_fast_trig_conf_thr, ot_off_input_num, ot_af_chg_mode, ot_af_chg_thr, ot_af_chg_range;
    int32_t ot_af_chg_num, ot_af_lost_chg_num, ot_af_stb_thr, ot_af_fs_stb_thr, ot_af_stb_range, ot_af_stb_num;
    int32_t ot_af_brk_num, ot_fast_trig_num, ot_hb_trig_num, ot_fast_trig_vari_thr, ot_hb_trig_vari_thr;
    int32_t ot_hb_priority_num, ot_target_diff_thr, ot_priority_chk_num, ot_manual_trig_num;
    uint32_t ot_af_fs_stb, ot_af_mov_stb, ot_af_trk_stb, ot_search_stb;
    int32_t ot_search[4];             // period, target variance, confidence threshold, off peak
    int32_t crp_weight_object, crp_weight_face, crp_weight_scene, crp_stb_weight[4];
};

// The working buffer, allocated zeroed at af_Init in a slot of kAfSceneDataSize bytes.
struct af_Scene_Data {
    af_SceneInput input;
    af_SceneDetectors det;
    af_SceneJudges judge;
    // The scene words of the frame: per-detector flags by bit, and their aggregation.
    int32_t chg[kScdBits], stb[kScdBits];
    int32_t pd_target_fixed;
    uint32_t change_word, stable_word, hb_change_word, hb_stable_word;
    int32_t change_result, stable_result;
    int32_t status, last_status, last_state, wait_stable, enter_cam_latch;
    int32_t monitor_change, monitor_hybrid, zoom_tracking;
    af_SceneOutput output;
    // Requests raised for the statistics module's histories, handed out once.
    int32_t fv_history_reset, fv_history_clear;
    int32_t hist_request;  // kScdHist*: the last raised wins, as each rewrites both histories
    af_SceneParam param;
    af_scene0_View* scene0;
    af_scene1_View* scene1;
    af_scene2_View* scene2;
    af_face_View* face;
    int32_t frame_id;      // the frame of the last tuning load
    int32_t monitor_roi[5];
    int32_t last_af_mode;  // the mode of the last search
};
inline constexpr size_t kAfSceneDataSize = 15992;
static_assert(sizeof(af_Scene_Data) <= kAfSceneDataSize, "af_Scene_Data fits its slot");

// The histogram-history request of the references (Scene_TakeHistRequest).
inline constexpr int32_t kScdHistNone = 0;
inline constexpr int32_t kScdHistClear = 1;  // zero both 256-bin histogram histories
inline constexpr int32_t kScdHistCopy = 2;   // take the current histogram into both

int32_t AF_Create_Scene(uint32_t device);
int32_t AF_Delete_Scene(uint32_t device);
af_Scene_Data* AF_GetBuf_Scene(uint32_t device);
int32_t AF_GetState_Scene(uint32_t device);

// ---- initialisation and tuning ----

// Clears the module, its tuning included, and sets the start values: Scene_SetParam must
// follow. 0, or 1 without buffer.
int32_t Scene_Init(af_Scene_Data* data);
// Takes and decodes the tuning records (writing the normalised words back). 0, or 1 while a
// record is missing.
int32_t Scene_SetParam(af_Scene_Data* data, const af_Scene_Tuning* tuning);
// 1 when the multi-zone FV detector is tuned on, else 0.
int32_t Scene_GetParamEnable(const af_Scene_Data* data);
// Remembers the AF mode of the search that ends.
void Scene_SaveLastAfMode(af_Scene_Data* data);

// ---- the state machine's calls, every frame before its handlers and when a search starts ----

// What the state machine reads of the monitor step's output.
struct af_Scene_MonitorOut {
    int32_t hb_trigger;             // the hybrid trigger fired
    int32_t hb_trigger_target[2];   // PD target and confidence when it last fired
    int32_t face_priority;
    int32_t object_priority;
    int32_t crp;                    // the re-convergence probability
    int32_t monitor_change;         // refocus with a contrast search
    int32_t monitor_hybrid;         // refocus with a hybrid move
    int32_t retrigger;              // the running search is to start again
    int32_t zoom_tracking;          // a zoom change has settled
    int32_t face_status;            // face AF owns the focus region
    int32_t object_status;          // object tracking owns the focus region
};
// One monitor step: runs the detectors and judges on the input record the core filled and
// fills `out`. 0, or 1 when the buffer or a tuning record is missing (`out` then all zero).
int32_t scd_monitorMain(af_Scene_Data* data, af_Scene_MonitorOut* out);
// The scene reset: every detector starts again from the present frame.
void scd_resetSceneRef(af_Scene_Data* data);
// The focusing renewal (and the face or object one for those region types).
void scd_updateFocusingSceneRef(af_Scene_Data* data);
// Renews the anti-hunting reference (a new search starts from Monitor).
void scd_updateAntiHuntingRef(af_Scene_Data* data);
// Keeps the focus region of the search that starts and clears the camera-entry latch.
void Scene_SaveMonitorRef(af_Scene_Data* data);
// Clears both manual-trigger flags.
void Scene_ClearMTrig(af_Scene_Data* data);
// The scene stable word: the detectors that report a settled scene.
uint32_t Scene_GetStatusBits(const af_Scene_Data* data);
// 1 while the scene asks for the low-light statistics filter, else 0.
int32_t Scene_GetFilterFlag(const af_Scene_Data* data);

// ---- What the AF core's per-frame steps read of the module and ask of it.

// The module's output words the per-frame steps read.
struct af_Scene_FrameWords {
    int32_t face_status;     // faceStatus: a face is being followed
    int32_t hist_flat;       // histFlat
    int32_t sky;             // the scene is sky
    int32_t night;           // the scene is a night scene
    int32_t roi_word;        // the scene ROI word; 16 marks a flat-sky ROI
    int32_t refocus_roi;     // refocusRoi, maskedChange, maskedStable, refocusTarget
    int32_t masked_change;
    int32_t masked_stable;
    int32_t refocus_target;
    int32_t scene_change;    // sceneChange, sceneStable of the monitor's output
    int32_t scene_stable;
    int32_t face_roi_update;    // faceRoiUpdate, objectRoiUpdate: the region moved enough to re-measure
    int32_t object_roi_update;
    int32_t object_win[4];      // the object window of the frame's input: x, y, w, h
};
void Scene_GetFrameWords(const af_Scene_Data* data, af_Scene_FrameWords* out);
// The face reference reset and the manual trigger (with scd_resetSceneRef, what a synchronised
// result from another camera asks).
void scd_resetFaceRef(af_Scene_Data* data);
void Scene_SetMTrig(af_Scene_Data* data);

// ---- the host's commands and the rest of the references ----

// A trigger or a mode change: face AF gives the region back and its change reference goes.
void Scene_ResetOnCommand(af_Scene_Data* data);
// The unlock restarts the object judge.
void scd_resetObjectRef(af_Scene_Data* data);
// The in-focus renewal (the monitor makes it itself when the Monitor state is entered).
void scd_updateInfocusSceneRef(af_Scene_Data* data);
// The histogram-history request the last reference operation raised (kScdHist*), handed out
// once: the core serves it on the statistics module when the scene call returns.
int32_t Scene_TakeHistRequest(af_Scene_Data* data);

// What the debug information copies of the module's last monitor step.
struct af_Scene_DebugWords {
    int32_t hist_diff;       // the G-histogram result and its change and stable counts
    int32_t hist_chg_cnt;
    int32_t hist_stb_cnt;
    int32_t status_bits;
    int32_t hb_change_word;  // the hybrid change and stable words
    int32_t hb_stable_word;
    int32_t acce[3];         // the accelerometer inputs x, y, z
    int32_t gmv_percent;     // the frame's motion measures
    int32_t gmv_confidence;
    int32_t acce_mag;
    int32_t gyro_mag;
    int32_t scene_stable;
    int32_t scene_change;
    int32_t crp;             // the re-convergence probability
    int32_t decision_bits;   // bit 0 monitorChange, bit 1 monitorHybrid, bit 2 retrigger
    int32_t hb_wait_count;
    int32_t face_active;     // the face-active flag
    // The face and object judges: the face's change and stable outputs, its tracking and break
    // counts and state, both priorities, and the rectangles (x, y, w, h) of the face and object
    // blocks at their last trigger.
    int32_t face_out_change, face_out_stable;
    int32_t face_trk, face_brk, face_state;
    int32_t face_priority, object_priority;
    int32_t face_ref[4], object_ref[4];
};
void Scene_GetDebugWords(const af_Scene_Data* data, af_Scene_DebugWords* out);

// ---- The frame interface: the calls of the AF core's per-frame flow.

// Everything the frame's steps and states read of the module, as it stands after the call that
// answered it: each call below that runs the module or changes its references answers it anew,
// so the core keeps the last one and reads it instead of asking again.
struct af_Scene_FrameOut {
    af_Scene_FrameWords words;
    af_Scene_DebugWords debug;
    uint32_t status_bits;    // the scene stable word: the detectors that report a settled scene
    int32_t param_enable;    // 1 when the multi-zone FV detector is tuned on
    int32_t filter_flag;     // 1 while the scene asks for the low-light statistics filter
};
static_assert(sizeof(af_Scene_FrameOut) == 54 * 4, "af_Scene_FrameOut: 54 words");

// The start of a frame, before any step reads the module: hands out the FV-history requests
// raised since the last frame (then cleared) and answers the record as the last frame and the
// commands since left it. 0, or 1 without buffer (requests and record then zero).
struct af_Scene_FvRequests {
    int32_t reset;   // the FV history starts again from the present frame
    int32_t clear;   // the FV history is emptied
};
int32_t Scene_StartFrame(af_Scene_Data* data, af_Scene_FvRequests* requests, af_Scene_FrameOut* out);

// The scene-change step: one monitor step on the input record the core filled (scd_monitorMain)
// and the record after it. 0, or 1 when the buffer or a tuning record is missing (`monitor` then
// all zero).
int32_t Scene_RunFrame(af_Scene_Data* data, af_Scene_MonitorOut* monitor, af_Scene_FrameOut* out);

// The reference renewals a state run (or a synchronised result) asks, made in the order of the
// fields; each flag 0 or 1.
struct af_Scene_RefIn {
    int32_t reset_scene;    // scd_resetSceneRef: every detector starts again
    int32_t reset_face;     // scd_resetFaceRef
    int32_t set_mtrig;      // Scene_SetMTrig
    int32_t focusing;       // scd_updateFocusingSceneRef: a move or search starts from here
    int32_t anti_hunting;   // scd_updateAntiHuntingRef: a new search starts from Monitor
    int32_t save_monitor;   // Scene_SaveMonitorRef
    int32_t clear_mtrig;    // Scene_ClearMTrig
    int32_t save_af_mode;   // Scene_SaveLastAfMode: the search ends
};
// What the renewals leave: the histogram-history request they raised (kScdHist*, handed out
// once, for the core to serve on the statistics module) and the record after them.
struct af_Scene_RefOut {
    int32_t hist_request;
    af_Scene_FrameOut frame;
};
void Scene_RenewRefs(af_Scene_Data* data, const af_Scene_RefIn* in, af_Scene_RefOut* out);

