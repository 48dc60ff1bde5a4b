// Stands in for the pipe's tone curves and capture decision until they are built: the pipe
// information and the decision are left as the host gave them.
#include "ae_pipe_curves.h"

void update_pipe_info_v7_0(uint8_t*, ae_pipe_data*) {}
void update_pipe_info_v7_s(uint8_t*, ae_pipe_data*) {}
void hqc_estimation_v7_0(const uint8_t*, uint32_t*, ae_pipe_data*, const ae_pipe_stat_record*) {}
void hqc_estimation_v7_s(const uint8_t*, uint32_t*, ae_pipe_data*, const ae_pipe_stat_record*) {}
