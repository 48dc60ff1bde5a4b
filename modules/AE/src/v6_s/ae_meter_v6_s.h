// The metering core of platform v6_s: scene brightness (BV) and its history, luminance in nits,
// the ROI meter mode, the convergence threshold, test and gate, the index-bound tests, the finer
// gain that spreads a sub-step exposure change over ISP gain, sensor gain or exposure time, and
// the index transformation into a following exposure table.
//
// Luminances are 12-bit; BV and thresholds EV x1000 unless marked x10. One finer index is
// 100 / finer base EV x1000 (the finer step).
#pragma once

#include <stdint.h>

#include "ae_v6_s_records.h"

struct ae_algo_data;
struct ae_v6_s_meter_state;

#define AE_V6_S_BV_REF_Y 752  // 12-bit luminance of an 18 % grey

// ROI meter modes (get_roi_meter_mode_v6_s).
#define AE_V6_S_ROI_AVERAGE 0
#define AE_V6_S_ROI_METER 1
#define AE_V6_S_ROI_FACE 2
#define AE_V6_S_ROI_TOUCH 3

// The metering state of a fresh instance: no statistics key yet, nothing measured.
void reset_meter_v6_s(ae_v6_s_meter_state* m);

// Real BV of the frame's CWV (x1000, x10, x10 held to the tuning minimum, LV).
void update_bv_v6_s(ae_algo_data* instance);
// Pushes the real BV into the ten-entry history and keeps the mean of its newest five.
void update_bv_tmp_sm_v6_s(ae_algo_data* instance);
// Scene luminance in nits (0..10,000) of the linear CWV; kept while an EV offset is in force.
void update_nits_v6_s(ae_algo_data* instance);
// BV x1000 of a luminance at the current pline index.
int32_t get_bv_v6_s(ae_algo_data* instance, int32_t luminance);

// AE_V6_S_ROI_TOUCH while touch metering holds, AE_V6_S_ROI_FACE when face metering applies, else
// AE_V6_S_ROI_METER when the meter mode is 1, else AE_V6_S_ROI_AVERAGE.
int32_t get_roi_meter_mode_v6_s(const ae_algo_data* instance);

// The convergence threshold (EV x1000) of a target and a luminance; also leaves the soft-stable
// threshold in the instance.
int32_t get_converge_thd_v6_s(ae_algo_data* instance, int32_t target, int32_t luminance);
// Whether the luminance has converged to the target; sets the convergence reason, the face-stable
// and the soft-stable flags.
int32_t is_converged_v6_s(ae_algo_data* instance, int32_t luminance, int32_t target);

// The metering (output) finer index is at an end of its range.
int32_t check_idx_reach_bound_v6_s(const ae_algo_data* instance);
int32_t check_out_idx_reach_bound_v6_s(const ae_algo_data* instance);
// Converged, or stopped at an end of the table (which counts as converged).
int32_t check_converge_or_bound_v6_s(ae_algo_data* instance, int32_t luminance, int32_t target);

// Applies the finer gain g (1024 = none) to a setting {exposure us, AFE gain, ISP gain 1024 = 1x} in
// place; *out_gain receives the gain left in force (1024 when switched off).
void get_ev_finer_grad_v6_s(ae_algo_data* instance, ae_ev_setting_v6_s* setting, int32_t* out_gain, int32_t gain);

// The pline and finer index of the next exposure table: moved by the BV maximum's change and held
// to the given ranges. Returns 0 without a table, else 1.
int32_t trans_next_pline_idx_v6_s(ae_algo_data* instance, const ae_ev_setting_v6_s* next_table, int32_t old_bv_max,
                                  int32_t new_bv_max, int32_t idx_max, int32_t idx_min, int32_t idx_f_max,
                                  int32_t idx_f_min, int32_t idx, int32_t idx_f, int32_t* out_idx, int32_t* out_idx_f);
