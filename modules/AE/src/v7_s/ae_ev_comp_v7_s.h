// EV compensation of platform v7_s: the v7_0 steps (ae_ev_comp_v7_0.h) under the v7_s log heads,
// except that the statistics restore counts both histograms of a region from the restored LE
// block: the first at min(Y, 4095) / 4, the second at Y / 64.
#pragma once

#include <stdint.h>

struct ae_algo_data;

int32_t check_evc_restore_v7_s(const ae_algo_data* instance);
int32_t get_ev_cfg_v7_s(ae_algo_data* instance);
int32_t restore_ev_stat_v7_s(ae_algo_data* instance);
int32_t rev_ev_comp_v7_s(ae_algo_data* instance);
int32_t cal_ev_comp_v7_s(ae_algo_data* instance);
int32_t get_ev_comp_gain_v7_s(const ae_algo_data* instance, uint32_t* isp_gain);
