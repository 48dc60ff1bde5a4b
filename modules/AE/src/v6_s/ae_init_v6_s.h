// Initialisation and reset of a v6_s instance. The init takes the host's fixed 488-byte record
// (ae_init_record_v6_s): the tables' and the tuning record's addresses, the indices and their
// limits, the device block, the initial exposure. It allocates the instance's database handle;
// the reset releases it and the freeze backup.
#pragma once

#include <stdint.h>

#include "ae_algo_interface.h"

struct ae_algo_data;

#define AE_V6_S_ALGO_VERSION 22142001

// The init entry of the v6_s row (input is the record, whatever its declared type): 1, or 0 for a
// record of another size or one without the tuning record's or the tables' addresses (the
// instance is then left as it was).
int ae_algo_init_v6_s(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size);

// The reset entry: frees the freeze backup and the database handle. Returns 1.
int ae_algo_reset_v6_s(ae_algo_data* instance);

// Logs the tuning record's versions and the words the flow logs beside them.
void print_nvram_param_v6_s(uint32_t sensor_id, const ae_algo_data* instance);
