// The temperature-calibration run of AF mode 10.
#pragma once

#include <stdint.h>

// One frame of the run; `value` (the lens temperature) is what the result table accumulates.
void AFTempCali(uint32_t device, int32_t value);
