// Interim tuning sources until they are built: the working tuning stays as create left it.
#include "v7_0/awb_tuning.h"

int32_t set_awb_param(awb_core_data*, const awb_init_input_t*) { return 0; }
