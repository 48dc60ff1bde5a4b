// The hybrid tracking state (10): phase detection and laser drive the lens frame by frame towards
// their target, with the statistics window, the statistics-hardware check and the fine-search
// sub-window chosen by the core.
#pragma once

#include <stdint.h>
#include "af_device.h"

// State 10, called by the dispatcher: one hybrid tracking step and its action (1 keep tracking,
// 2 done: search end, 3 the hybrid fine search, 4 a contrast search).
void AF_RunHybridTrack(const af_Device& dev);

// 1 while a statistics reconfiguration is pending: rebuilds the hardware configuration for the
// full ROI, a face or object ROI change, an ISO band change or a filter change, then waits (at
// most three frames) for the configuration asked for to arrive. 0 without the modules.
int32_t AF_CheckHwUpdate(const af_Device& dev, int32_t iso);

// 1 when every bit of `mask` is set in the scene module's status bits, else 0.
int32_t AF_SceneBitsAllSet(const af_Device& dev, uint32_t mask);

// Hands the zoom-effect module the step just written (the latest target, `fine` 1 on the way to a
// fine search with `word` its step, the PD search step at the frame's ISO, the lens position,
// table span, boundary, AF area and image size) and writes the window it gives for the step as
// the statistics region while the compensation is enabled.
void AF_ZoomEffectStepInfo(const af_Device& dev, int32_t fine, int32_t word);
