// The AF state machine of the automatic modes: once per frame it watches the scene, and the
// handler of the current state decides what the lens does next. A handler that changes the state
// lets the next state's handler run in the same frame when that one comes later in the order.
#pragma once

#include <stdint.h>

// One frame of the state machine in AF mode `af_mode` (1..4, and the calibration run's 10):
// the frame line, the scene-change step, the one-shot bookkeeping, then the handlers in their
// order, the state tested again before each. Nothing without a Main buffer.
void AF_RunStateMachine(uint32_t device, int32_t af_mode);

// The scene-change step that opens every frame of the state machine: the scene module's
// monitor step and what follows from it (the hybrid trigger target, a return to Monitor, the
// ROI selection of a re-trigger).
void AF_SceneChangeStep(uint32_t device, int32_t af_mode);

// The ROI selection of a new focus run: 1 (touch area) in AF mode 1 when `touch_in_mode_1`, else
// 2 while object tracking owns the focus region, 3 while face AF does, else 4 (centre).
int32_t AF_ChooseRoiSel(uint32_t device, int32_t af_mode, bool touch_in_mode_1);

// The handlers of the states this file's siblings own.
void AF_RunMonitor(uint32_t device);       // state 7
void AF_RunInit(uint32_t device);          // state 1
void AF_RunPrepare(uint32_t device);       // states 9 (touch area) and 13 (face or object)
void AF_RunPrepareLatest(uint32_t device); // state 14
void AF_RunCafPrepare(uint32_t device);    // state 8
