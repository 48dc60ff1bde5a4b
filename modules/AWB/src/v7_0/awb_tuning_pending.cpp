// Interim tuning sources until they are built: the working tuning stays as create left it, no
// parameter set is ever ready, and the loading commands load nothing.
#include "v7_0/awb_tuning.h"

int32_t set_awb_param(awb_core_data*, const awb_init_input_t*) { return 0; }
void calc_raw_pregain(awb_core_data*) {}
bool awb_is_db_param_ready(const awb_core_data*) { return false; }
int32_t awb_ctrl_set_tune_param(awb_core_data*, const void*) { return 0; }
int32_t set_db_path(int32_t, const char*, const char*) { return 0; }
int32_t awb_ctrl_set_param_map_key(awb_core_data*, const void*, void*, uint32_t) { return 0; }
int32_t awb_ctrl_set_param_id(awb_core_data*, const void*, void*, uint32_t) { return 0; }
int32_t awb_ctrl_get_param(awb_core_data*, void*) { return 0; }
