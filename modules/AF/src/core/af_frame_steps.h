#pragma once

#include <stdint.h>

#include "af_frame_items.h"   // af_HandleInput, af_Rect
#include "af_tuning_view.h"   // af_common_View, af_coefs_View

// Applies the common and coefs tuning blocks (null: that block is absent) to the device.
void afc_applyCommonParam(uint32_t device, const af_common_View* common, const af_coefs_View* coefs);
// Keeps the focus area {x, y, w, h} and its type when x, y, w or h changed.
void SetFocusAreas(uint32_t device, const af_Rect* area, int32_t type);
// Fills the scene module's input record; `in` null at initialisation (words count as 0).
// 0, or 1 when the scene buffer is missing.
int32_t AF_FillScdInput(uint32_t device, const af_HandleInput* in);
// One-shot bookkeeping after a capture request; the state machine's dispatcher runs it after the
// scene-change step.
void AFOneShot(uint32_t device);
