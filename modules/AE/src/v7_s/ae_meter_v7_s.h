// Metering core of platform v7_s: the v7_0 operations (ae_converge_v7_0.h, ae_stat_v7_0.h) with
// the v7_s differences. Convergence knows no touch or face case, the stability update takes the
// frame's converged result as the smoothing decided it, a black frame meters as luminance 1, the
// AI-face and AI-scene checks warn about a missing item only under the information bit, and the
// Gaussian row weights spread by sigma_w x sigma_h. The rest is v7_0's under the v7_s log heads.
#pragma once

#include <stdint.h>

#include "ae_stat_v7_0.h"

struct ae_algo_data;

// The case of the frame: 3 touch, 2 face, else 1 while the case flag is 1, else 0. Only logged:
// the v7_s convergence does not depend on it.
int32_t get_converge_case_v7_s(const ae_algo_data* instance);

int32_t get_converge_thd_v7_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr);
int32_t is_converged_v7_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr);

// converged: the frame's result of is_converged_v7_s, as the smoothing step kept it.
int32_t update_stable_state_v7_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr, int32_t converged);

// 1 when the current EV index is at or beyond a bound of the exposure table.
int32_t is_ev_idx_at_bound_v7_s(const ae_algo_data* instance);

// The Gaussian weights of the window, rebuilt while table->update is set. A row's weight uses
// sigma_w x sigma_h where v7_0 uses sigma_h^2: the same table for a square window, a wider or
// narrower row profile otherwise.
void get_weighting_table_v7_s(ae_weighting_table* table, const ae_meter_window* window, const uint8_t* aao);

// The bin (8 x 8 blocks, 16 bins to a row) of every block, recomputed when the grid changes.
void calc_binning_map_idx_v7_s(ae_binning_map* map, const uint8_t* aao);

// The metering tuning's AAI table spread over the grid, when the tuning enables it.
void get_aai_table_v7_s(const ae_algo_data* instance, uint8_t* table, uint32_t aao_w, uint32_t aao_h);

void get_stat_calc_v7_s(ae_stat_calc_result* result, const ae_meter_window* window, const ae_weighting_table* weights,
                        const uint8_t* aao, const uint8_t* map, uint32_t hdr_ratio);

// Binned statistics of the grid with the AWB pre-gains (R, G, B; 512 = 1x).
void get_bin_calc_v7_s(ae_bin_stat* bin, const uint8_t* aao, const uint32_t* awb_gain);

int32_t is_stat_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat);
int32_t is_main_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat);
int32_t is_face_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat);
int32_t is_aifa_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat);
int32_t is_aisa_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat);
