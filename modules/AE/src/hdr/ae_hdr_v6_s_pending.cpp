// Interim bodies of the v6_s HDR steps that are still to come: each leaves its outputs as they are.
#include "ae_hdr_v6_s.h"

void load_hdr_param_v6_s(ae_algo_data*) {}
void aihdr_ev_select_v6_s(ae_algo_data*) {}

