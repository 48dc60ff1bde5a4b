// Metering core of platform v7_s: the v7_0 operations (ae_converge_v7_0.h, ae_stat_v7_0.h) with
// the v7_s differences. Convergence knows no touch or face case, the stability update takes the
// frame's converged result as the smoothing decided it, a black frame meters as luminance 1, and
// the AI-face and AI-scene checks warn about a missing item only under the information bit.
#pragma once

#include <stdint.h>

#include "ae_stat_v7_0.h"

struct ae_algo_data;

int32_t get_converge_thd_v7_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr);
int32_t is_converged_v7_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr);

// converged: the frame's result of is_converged_v7_s, as the smoothing step kept it.
int32_t update_stable_state_v7_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr, int32_t converged);

void get_stat_calc_v7_s(ae_stat_calc_result* result, const ae_meter_window* window, const ae_weighting_table* weights,
                        const uint8_t* aao, const uint8_t* map, uint32_t hdr_ratio);

int32_t is_stat_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat);
int32_t is_main_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat);
int32_t is_face_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat);
int32_t is_aifa_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat);
int32_t is_aisa_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat);
