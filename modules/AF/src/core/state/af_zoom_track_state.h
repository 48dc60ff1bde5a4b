// State 15: video AF while an optical zoom moves. The focus lens follows the zoom so that the
// subject stays sharp; when the zoom-tracking step reports the move finished, a new focus run
// starts.
#pragma once

#include <stdint.h>
#include "af_device.h"

void runVideoAFC_ZoomTrack(const af_Device& dev);
