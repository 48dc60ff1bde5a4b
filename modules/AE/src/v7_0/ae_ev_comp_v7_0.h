// EV compensation of platform v7_0: the two forms of every EV index, the configuration the tuning
// and debug properties give, and the restore of a frame's statistics taken under a compensation.
//
// The algorithm works with EV indexes that include the compensation (ev_idx); the host sees them
// without it (ev_ext). While the statistics of a frame were taken under a compensation, the
// restore rescales the AAO block values and rebuilds the AAHO histograms as if they had been taken
// without it, so that metering does not chase its own compensation.
#pragma once

#include <stdint.h>

struct ae_algo_data;

#define AE_LOG_STAT_RAW 0x2u  // statistics sample lines of the restore ("[restore_ev_raw]" ...)
#define AE_LOG_EV_COMP 0x10u  // EV-compensation lines

// The histograms the restore rebuilds, by their index in the histogram block (ae_stat_layout.h):
// the luminance and centre-luminance histograms of the LE (first) and SE (second) set. Bin =
// 12-bit value / 4.
#define AE_HIST_WIN_LE 4u
#define AE_HIST_CEN_LE 5u
#define AE_HIST_WIN_SE 10u
#define AE_HIST_CEN_SE 11u

// What sets a v7 platform's EV-compensation steps apart: the heads of their log lines, and which
// block and bin the restore counts the second histogram of each region from.
struct ae_evc_policy {
    const char* rev_line;       // (ev_idx, ev_idx, ev_ext, ev_ext, ev_comp)
    const char* cal_line;       // (ev_idx, ev_idx, ev_ext, ev_ext, ev_comp)
    const char* gain_line;      // (ev gain, isp gain before, after)
    const char* skip_en_line;   // (enable)
    const char* skip_ev_line;   // (ev comp of the statistics)
    // The sample of the blocks as they came, before the restore: its head and its LE and SE rows.
    const char* orig_line;
    const char* orig_le_row;    // (row, 12 values)
    const char* orig_se_row;
    // 0: the second histograms from the SE block at value / 4; 1: both from the restored LE block,
    // the second at value / 64.
    uint32_t second_hist_from_le;
};

extern const ae_evc_policy ae_evc_policy_v7_0;

int32_t restore_ev_stat_v7(ae_algo_data* instance, const ae_evc_policy* policy);
int32_t rev_ev_comp_v7(ae_algo_data* instance, const ae_evc_policy* policy);
int32_t cal_ev_comp_v7(ae_algo_data* instance, const ae_evc_policy* policy);
int32_t get_ev_comp_gain_v7(const ae_algo_data* instance, uint32_t* isp_gain, const ae_evc_policy* policy);

// 1 when the tuning's handling is on and the current statistics were taken under a compensation.
int32_t check_evc_restore_v7_0(const ae_algo_data* instance);

// Refreshes the configuration in the tuning record from the debug properties
// ("vendor.debug.ae.ev.*", each with the record's value as default); switched off, it writes the
// default configuration back (switched on again). Then the convergence thresholds of the current
// compensation. Returns 1.
int32_t get_ev_cfg(ae_algo_data* instance);

// Rewrites the frame's AAO block statistics and AAHO histograms as if taken without the
// compensation they were taken under. Returns 1.
int32_t restore_ev_stat_v7_0(ae_algo_data* instance);

// ev_idx := ev_ext + ev_comp for the three EV pairs, from the current ev_ext. Returns 1.
int32_t rev_ev_comp_v7_0(ae_algo_data* instance);

// ev_ext := ev_idx - ev_comp for each of the three EV pairs. Returns 1.
int32_t cal_ev_comp_v7_0(ae_algo_data* instance);

// Applies the instance's compensation gain (above 1x) to an ISP gain. Returns 1.
int32_t get_ev_comp_gain_v7_0(const ae_algo_data* instance, uint32_t* isp_gain);
