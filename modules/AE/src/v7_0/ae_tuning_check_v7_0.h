// Whether an instance holds its tuning.
#pragma once

#include <stdint.h>

struct ae_algo_data;

// 1 when the instance holds both tuning records (the group record and the group pline record),
// else 0.
int32_t has_db_param_v7_0(const ae_algo_data* instance);
