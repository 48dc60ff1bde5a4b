// The Scene module: scene-change detection: when a focused scene changes enough to focus again.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_Scene_Tuning {
    const af_scene0_View* scene0;
    const af_scene1_View* scene1;
    const af_scene2_View* scene2;
    const af_face_View* face;
    const af_revs_View* revs;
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

// The working buffer (15,992 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields after the input record.
struct af_Scene_Data {
    af_SceneInput input;
    uint8_t reserved[15992 - sizeof(af_SceneInput)];
};
static_assert(sizeof(af_Scene_Data) == 15992, "af_Scene_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_Scene_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_Scene_FrameOut {
    int32_t scene_change;
    int32_t scene_stable;
};

int32_t AF_Create_Scene(uint32_t device);
int32_t AF_Delete_Scene(uint32_t device);
af_Scene_Data* AF_GetBuf_Scene(uint32_t device);
int32_t AF_GetState_Scene(uint32_t device);

// One frame of the module.
void Scene_RunFrame(af_Scene_Data* data, const af_Scene_FrameIn* in, af_Scene_FrameOut* out);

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
};
void Scene_GetDebugWords(const af_Scene_Data* data, af_Scene_DebugWords* out);

// 1 while the scene asks for the low-light statistics filter, else 0.
int32_t Scene_GetFilterFlag(const af_Scene_Data* data);
// Clears both manual-trigger flags.
void Scene_ClearMTrig(af_Scene_Data* data);
// The scene's status bits (stability of the judges).
uint32_t Scene_GetStatusBits(const af_Scene_Data* data);
// Takes the current scene as the reference of the focus just reached.
void Scene_UpdateFocusingRef(af_Scene_Data* data);

// What the state machine reads of the monitor step's output, every frame before its handlers.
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
// Renews the anti-hunting reference (a new search starts from Monitor).
void scd_updateAntiHuntingRef(af_Scene_Data* data);
// Keeps the focus region of the search that starts and clears the camera-entry latch.
void Scene_SaveMonitorRef(af_Scene_Data* data);
// Takes the current scene as the new reference.
void scd_resetSceneRef(af_Scene_Data* data);

// ---- What the AF core's per-frame steps read of the module and ask of it.

// Hands out the FV-history requests the module raised since the last call, and clears them.
// Returns 0.
int32_t Scene_UpdateRefFlag(af_Scene_Data* data, int32_t* fv_history_reset, int32_t* fv_history_clear);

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
};
void Scene_GetFrameWords(const af_Scene_Data* data, af_Scene_FrameWords* out);

// The face reference reset and the manual trigger (with scd_resetSceneRef, what a synchronised
// result from another camera asks).
void scd_resetFaceRef(af_Scene_Data* data);
void Scene_SetMTrig(af_Scene_Data* data);

// The host's focus commands: a trigger or a mode change restarts the scene's references; the
// unlock restarts the object reference too.
void Scene_ResetOnCommand(af_Scene_Data* data);
void scd_resetObjectRef(af_Scene_Data* data);

// ---- initialisation and tuning ----

// Clears the module, its tuning included: Scene_SetParam must follow.
void Scene_Init(af_Scene_Data* data);
// 0, or 1 while a block is missing.
int32_t Scene_SetParam(af_Scene_Data* data, const af_Scene_Tuning* tuning);
