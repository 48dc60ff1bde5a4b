// The tuning sources of the v7 core: the working tuning filled from the parameter database or
// from the host's NVRAM blocks, and the commands that load, reopen and read back parameter sets.
#ifndef AWB_TUNING_H
#define AWB_TUNING_H

#include <cstdint>

#include "base/awb_core_data.h"
#include "tindle.h"

// Fills the working tuning from the loaded parameter set (no input) or from the init input's
// NVRAM blocks, with the sensor and statistic set-up the input carries; 0 or AWB_E_BAD_ARGUMENT.
int32_t set_awb_param(awb_core_data* core, const awb_init_input_t* in);
// The three raw pregains from the module's calibration (high, middle, low colour temperature).
void calc_raw_pregain(awb_core_data* core);
// True when a parameter set of the database is loaded.
bool awb_is_db_param_ready(const awb_core_data* core);
// AWB_ALGO_CTRL_SET_TUNE_PARAM with the 40-byte set of five NVRAM block pointers.
int32_t awb_ctrl_set_tune_param(awb_core_data* core, const void* set);
// Reopens the database with two paths; 0, AWB_E_BAD_ARGUMENT or AWB_E_NO_FUNCTION.
int32_t set_db_path(int32_t sensor, const char* map_path, const char* param_path);
// AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG with the 52-byte host key (zero-padded), and
// AWB_ALGO_CTRL_SET_PARAM_ID with its 8-byte input; out (may be null) gets the load result.
int32_t awb_ctrl_set_param_map_key(awb_core_data* core, const void* key, void* out, uint32_t out_size);
int32_t awb_ctrl_set_param_id(awb_core_data* core, const void* in, void* out, uint32_t out_size);
// AWB_ALGO_CTRL_GET_PARAM with its 24-byte request; 0 or AWB_E_BAD_ARGUMENT.
int32_t awb_ctrl_get_param(awb_core_data* core, void* request);

#endif  // AWB_TUNING_H
