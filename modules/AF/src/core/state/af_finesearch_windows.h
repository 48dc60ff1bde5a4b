// The windows of the hybrid steps and of the fine search: the FV window kind and the PD
// sub-window of a step, the fine-search sub-window choice, the centre sub-windows and their
// widening, the dynamic sub-window test and the fine search's direction.
#pragma once

#include <stdint.h>
#include "af_device.h"

#include "af_init_items.h"  // af_Rect

// The FV window kind of a hybrid step: 3 (centre window), or with the full-ROI grid configured and
// the hybrid on, 6 for the second AP window (window mode 512), 5 for the sub-window grid (window
// type 4).
int32_t AF_SelectFvWindowKind(const af_Device& dev);

// The PD sub-window index for `window_type`, `current` being the index in use.
int32_t AF_SelectSubWindow(const af_Device& dev, int32_t window_type, int32_t current);

// The fine-search sub-window with the best saturation-corrected score among those whose corrected
// value exceeds `threshold`, the largest focus value winning among equal scores; the centre
// (n / 2) when none qualifies. 100.
int32_t AF_SelectFsRoi(const af_Device& dev, int32_t threshold, int32_t* index);

// The centre sub-windows of `area` over the hybrid's grid, widened by the ROI extension; none
// with fewer than one column or row.
void UpdateCenFvSubWin(const af_Device& dev, const af_Rect* area);
// Widens `window` by dx on each side (and dy above and below) within `bounds`.
void AF_ExtendWindow(af_Rect* window, int32_t dx, int32_t dy, const af_Rect* bounds);
// 1 when the fine search reads its FV from the dynamic centre sub-window, else 0.
int32_t AF_CheckFsDynamicSubWin(const af_Device& dev, int32_t roi_sel, int32_t iso, int32_t threshold);
// The fine search's direction from `position` toward the weighted hybrid target. 100.
int32_t AF_FsDirection(const af_Device& dev, int32_t position, int32_t weighted_target, int32_t* direction);
// The direction toward w from p over the hybrid table whose last position is `last`.
int32_t AF_FsDirectionOf(int32_t p, int32_t w, int32_t last);
