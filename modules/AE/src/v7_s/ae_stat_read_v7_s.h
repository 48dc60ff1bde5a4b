// Statistics readers of platform v7_s: the v7_0 readers (ae_stat_v7_0.h) under the v7_s log heads.
#pragma once

#include "ae_stat_v7_0.h"

struct ae_algo_data;

// Raw colour means of the raw statistics block; the map's digital gain is taken out for the log.
void get_raw_stat_v7_s(ae_raw_stat_result* result, const uint8_t* raw, const uint8_t* map);

void get_fd_stat_v7_s(ae_algo_data* instance, ae_fd_stat* fd);
void get_aifa_stat_v7_s(ae_algo_data* instance, ae_aifa_stat* aifa);
void check_meter_stat_v7_s(const ae_algo_data* instance, ae_stat_calc_result* result);

// True when the instance holds both tuning records.
int32_t has_db_param_v7_s(const ae_algo_data* instance);
