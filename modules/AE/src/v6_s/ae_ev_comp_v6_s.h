// EV compensation of platform v6_s. The host's compensation (EV x100) is carried by offsetting
// the output indices (what the host is told) from the metering indices (what the smoothing
// moves), with an ISP gain for what the offset does not carry. When the ISP took the statistics
// under an EV offset, the restore first scales them back so that metering sees the scene as if
// uncompensated.
#pragma once

#include <stdint.h>

struct ae_algo_data;

#define AE_LOG_EV_COMP_V6_S 0x10u  // EV-compensation lines

// EV compensation (EV x100) of a host code: code x 10 for 0..40, else 400 - code x 10.
int32_t conv_ev_comp_v6_s(uint32_t code);

// 1 when the tuning's restore is on and the statistics were taken under an EV offset.
int32_t check_evc_restore_v6_s(const ae_algo_data* instance);

// Refreshes the restore configuration of the host's tuning record from the debug properties
// ("vendor.debug.ae.ev.*", each with the record's value as default) and writes it back there,
// then the stable thresholds of the current compensation. Returns 1.
int32_t get_ev_cfg_v6_s(ae_algo_data* instance);

// The index offset at init (metering from output), at lock (output from metering) and on every
// metering step (output from metering, with the restore's split between offset and gain).
void cal_init_ev_comp_v6_s(ae_algo_data* instance);
void cal_lock_ev_comp_v6_s(ae_algo_data* instance);
void cal_normal_ev_comp_v6_s(ae_algo_data* instance);

// Moves the metering indices by the change the host made to the output indices (idx, idx_f).
void reverse_normal_ev_comp_v6_s(ae_algo_data* instance, int32_t idx, int32_t idx_f);

// Applies the compensation gain (above 1x) to an ISP gain (1024 = 1x).
void get_ev_comp_gain_v6_s(const ae_algo_data* instance, uint32_t* isp_gain);

// Rescales the frame's statistics as if taken without the EV offset and rebuilds the histograms,
// block statistics, averages and CWV from them. Returns 1.
int32_t restore_ev_stat_v6_s(ae_algo_data* instance);
