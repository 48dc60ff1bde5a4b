// Initialisation and tuning load of a v7_s instance. The platform keeps the v7_0 state and runs
// the v7_0 init with its own EV-compensation step, its own camera-debug handlers and built-in
// tuning, and three start values of its tone path.
#pragma once

#include <stdint.h>

#include "ae_algo_interface.h"
#include "ae_pline_types.h"

struct ae_algo_data;

// The init entry of the v7_s row: 0 when the input size is not that of an item group, else 1
// (also while items are still missing).
int ae_algo_init_v7_s(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size);

// The tuning of a scenario key (13 ids in ae_ParamMap order); without a database handle the v7_s
// built-in tuning.
void load_db_param_v7_s(ae_algo_data* instance, const int32_t* key);

// The anchor table from the current pline tuning.
void load_db_pline_v7_s(ae_algo_data* instance, ae_pline_anchor_table* anchors);

// Logs the versions of the current tuning ("[AE_NVRAM]", log-mask bit 0x1).
void print_nvram_param_v7_s(ae_algo_data* instance);
