// The Scene module: scene-change detection: when a focused scene changes enough to focus again.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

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

// The working buffer (15,992 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_Scene_Data {
    uint8_t reserved_0[15992];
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
