// The temperature-calibration run of AF mode 10.
#pragma once

#include <stdint.h>
#include "af_device.h"

// One frame of the run; `value` (the lens temperature) is what the result table accumulates.
void AFTempCali(const af_Device& dev, int32_t value);
