// The lens targets of a frame: every write of the focus or zoom position or a motor speed into
// the device's output goes through these checks, so that nothing outside the lens's valid
// range ever reaches the host.
#pragma once

#include <stdint.h>
#include "af_device.h"

// The output focus position becomes `position` when it lies in the focus range (kept while the
// focus lens is not ready); outside the range nothing is written and the error line is logged.
// True when the position was written.
bool AF_SetFocusPos(const af_Device& dev, int32_t position);
// The same for the zoom position against the zoom range of the optical-zoom tuning (the error
// line only while optical zoom is enabled).
void AF_SetZoomPos(const af_Device& dev, int32_t position);
// The output motor speeds, when inside the optical-zoom tuning's speed ranges (error lines only
// while optical zoom is enabled).
void AF_SetFocusSpeed(const af_Device& dev, int32_t speed);
void AF_SetZoomSpeed(const af_Device& dev, int32_t speed);

// Where the focus and the zoom lens are this frame. 0 without a Main buffer.
int32_t AF_GetLensPos(const af_Device& dev);
int32_t AF_GetZoomPos(const af_Device& dev);
