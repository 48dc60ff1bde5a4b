/*
 * Tests only that both tuning pointers are set, reading neither record.
 */
#include "ae_tuning_check_v7_0.h"

#include "ae_algo_data.h"

int32_t has_db_param_v7_0(const ae_algo_data* instance) {
    return instance->group_param != nullptr && instance->grouppline_param != nullptr ? 1 : 0;
}
