/*
 * Reads raw, face and AI-face statistics, checks the meter result and tests for database tuning,
 * all through shared code given this platform's policy or log head.
 */
#include "ae_stat_read_v7_s.h"

#include "ae_platform_policy.h"
#include "ae_tuning_check_v7_0.h"

void get_raw_stat_v7_s(ae_raw_stat_result* result, const uint8_t* raw, const uint8_t* map) {
    get_raw_stat_v7(result, raw, map, ae_policy_v7_s);
}

void get_fd_stat_v7_s(ae_algo_data* instance, ae_fd_stat* fd) { get_fd_stat_v7(instance, fd, "get_fd_stat_v7_s"); }

void get_aifa_stat_v7_s(ae_algo_data* instance, ae_aifa_stat* aifa) {
    get_aifa_stat_v7(instance, aifa, "get_aifa_stat_v7_s");
}

void check_meter_stat_v7_s(const ae_algo_data* instance, ae_stat_calc_result* result) {
    check_meter_stat_v7(instance, result, "check_meter_stat_v7_s");
}

// Used as a hook by the pipe query, before tuning is loaded.
int32_t has_db_param_v7_s(const ae_algo_data* instance) { return has_db_param_v7_0(instance); }
