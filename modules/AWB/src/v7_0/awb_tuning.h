// The tuning sources of the v7 core: the working tuning filled from the parameter database or
// from the host's NVRAM blocks.
#ifndef AWB_TUNING_H
#define AWB_TUNING_H

#include <cstdint>

#include "base/awb_core_data.h"
#include "tindle.h"

// Fills the working tuning from the loaded parameter set (no input) or from the init input's
// NVRAM blocks, with the sensor and statistic set-up the input carries; 0 or AWB_E_BAD_ARGUMENT.
int32_t set_awb_param(awb_core_data* core, const awb_init_input_t* in);

#endif  // AWB_TUNING_H
