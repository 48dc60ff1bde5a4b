// Small steps of the state machine that several states share.
#pragma once

#include <stdint.h>
#include "af_device.h"

// The state after a finished search and its move: 1 in the calibration run (AF mode 10); 7
// (Monitor) in the continuous modes 2 and 3 unless the convergence-position override is set;
// else 0 (idle).
int32_t AF_GetSearchEndNextState(const af_Device& dev);

// The idle step (state 0, and every Monitor frame): when the posture compensation has moved by
// at least its threshold since the lens last followed it, the lens follows it.
void AF_RunIdleStep(const af_Device& dev);

// The ROI selection of a new focus run: 1 (touch area) in AF mode 1 when `touch_in_mode_1`, else
// 2 while object tracking owns the focus region, 3 while face AF does, else 4 (centre).
int32_t AF_ChooseRoiSel(const af_Device& dev, int32_t af_mode, bool touch_in_mode_1);

// True while the device's hybrid AF (phase detection or laser) is on; a hybrid module switched off
// by the module-disable word counts as off.
bool AF_HybridIsOn(const af_Device& dev);

// Whether the hybrid may drive a focus run: never while it is off; else by the tuning's
// "flash on hybrid" word: 1 always, 0 unless this is a flash frame, other values never.
int32_t AF_HybridAllowed(const af_Device& dev);

// The zoom-effect module's inputs of a search state: the lens position, the published table's
// span, the hybrid table's boundary, the AF area with its type, the zoom crop and the image size.
struct af_ZoomEffect_PrepareIn;
void AF_ZoomEffectInputs(const af_Device& dev, af_ZoomEffect_PrepareIn* in);
// A zoom-effect window as the statistics region, while the compensation is `enabled` for the ROI
// selection ("LZEff Set X:%d  Y:%d  W:%d  H:%d \n"; else, verbose, "LZEff not set due to disable \n").
struct af_Rect;
void AF_ZoomEffectSetWindow(const af_Device& dev, const af_Rect& window, int32_t enabled);
