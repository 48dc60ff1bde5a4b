// The histogram-window configuration query (AE_EXT_CTRL_GET_AAHO_CFG): for the ISP's AAHO
// statistics, the AAO block window of the current zoom window and the pixel windows of the six
// histograms, from the host's frame and zoom sizes and the histogram tuning.
#pragma once

#include "ae_ext_items.h"
#include "ae_ext_query_v7_0.h"

struct ae_algo_data;

// The query's items and steps (ae_ext_query_v7_0.h).
extern const ae_ext_query ae_ext_aaho_query;

// Fills the configuration from the input and the instance's histogram tuning; an input whose AAO
// grid is 0 leaves the configuration as it was (logged). Arithmetic is unsigned 32-bit: host sizes
// that overflow it wrap by definition.
void get_hist_win_cfg(const ae_algo_data* instance, const ae_hist_win_input* in, ae_hist_win_cfg* cfg);
