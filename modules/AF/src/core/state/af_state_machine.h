// The AF state machine of the automatic modes: once per frame it watches the scene, and the
// handler of the current state decides what the lens does next. A handler that changes the state
// lets the next state's handler run in the same frame when that one comes later in the order.
#pragma once

#include <stdint.h>
#include "af_device.h"

// One frame of the state machine in AF mode `af_mode` (1..4, and the calibration run's 10):
// the frame line, the scene-change step, the one-shot bookkeeping, then the handlers in their
// order, the state tested again before each. Nothing without a Main buffer.
void AF_RunStateMachine(const af_Device& dev, int32_t af_mode);

// The scene-change step that opens every frame of the state machine: the scene module's
// monitor step and what follows from it (the hybrid trigger target, a return to Monitor, the
// ROI selection of a re-trigger).
void AF_SceneChangeStep(const af_Device& dev, int32_t af_mode);

// The Monitor state's handler (state 7).
void AF_RunMonitor(const af_Device& dev);
