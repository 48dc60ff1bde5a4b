// What the ZoomEffect module's files share: a getter's end (the compensated position held to
// its bounds, then the rescaled window).
#pragma once

#include <stdint.h>

#include "af_zoomeffect.h"

// Sets zec_pos to `pos` held to [pos_min, pos_max] (above the maximum gives the maximum, then
// below the minimum the minimum) and writes the rescaled window.
void ze_window(af_ZoomEffect_Data* data, int64_t pos, af_Rect* window);
