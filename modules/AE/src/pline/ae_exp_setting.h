// Exposure-setting lookup: the exposure time, AFE gain and ISP gain of an EV in an exposure table,
// and the companion conversions (EV and ISO of a setting, flicker rounding, the flicker EV, the
// list of distinct exposures, HDR exposures at a ratio, moving sensor gain into ISP gain).
#pragma once

#include <stdint.h>

#include "ae_exp_grid.h"
#include "ae_pline_types.h"

// EV x1000 of an exposure: round(1000 x (2 log2(iris / 100) + log2(1e9 / exp_ns)
// - log2(iso_base x gain / 1024 / 3.125))), halves away from zero. A zero exposure or iso_base logs
// "[get_ev] input is wrong" and gives 0; otherwise a result beyond 32 bits is held at the nearest
// end (a zero gain, whose EV would be infinitely bright, gives INT32_MAX).
int32_t get_ev(uint64_t exp_ns, uint32_t gain, uint32_t iso_base, uint32_t iris);

// The real total gain (1024 = 1x) that gives the EV at this exposure.
double cal_gain_from_ev_v7_0(uint64_t exp_ns, uint32_t iso_base, uint32_t iris, int32_t ev);

// The real exposure (ns) that gives the EV at this total gain.
double cal_exp_from_ev_v7_0(uint32_t iso_base, uint32_t iris, int32_t ev, double gain);

// The exposure on the grid above base (base + unit x R((E - base) / unit)) and, when flicker is
// set and that exceeds one period, on whole periods of E (up above a fraction of 0.95, down below
// 0.05, else R) realigned with R; at least base. Results beyond 32 bits are held at UINT32_MAX.
uint32_t round_exp_to_flicker_v7_0(uint64_t exp_ns, uint32_t flicker_hz, ae_round_fn round_fn, uint32_t exp_unit,
                                   uint64_t base);

// The exposure of an EV: 1 when written; 0 for an empty table or an EV in a gap between rows (the
// entry is then left as it was). The valid field is never written.
int32_t get_exp_setting_v7_0(ae_exp_entry* entry, const ae_pline_info* pline, const ae_device_info* device,
                             const ae_gain_table* gains, int32_t ev, uint32_t flicker_hz, uint32_t iris);

// The same with the ISP gain of the row kept wherever the row gives one.
int32_t get_exp_setting_fix_isp_v7_0(ae_exp_entry* entry, const ae_pline_info* pline, const ae_device_info* device,
                                     const ae_gain_table* gains, int32_t ev, uint32_t flicker_hz, uint32_t iris);

// Completes iso and ev of a valid entry from its exposure and gains (out may be in).
void get_valid_info_v7_0(ae_exp_entry* out, const ae_exp_entry* in, const ae_device_info* device, uint32_t iris,
                         uint32_t dcg);

// The first EV (in steps of 10 from the bottom of the row that holds one flicker period less one
// line) whose exposure exceeds that length; 0 without flicker, for an empty table or when none.
int32_t get_flicker_ev_v7_0(const ae_pline_info* pline, const ae_device_info* device, const ae_gain_table* gains,
                            uint32_t flicker_hz, uint32_t iris);

// The distinct exposures from the bright end to the dark end in steps of 0.1 EV, at most capacity.
// Returns the number written.
uint32_t get_exp_list_v7_0(uint64_t* list, uint32_t capacity, const ae_pline_info* pline, const ae_device_info* device,
                           const ae_gain_table* gains, uint32_t flicker_hz, uint32_t iris);

// Logs a lookup every 0.1 EV under log-mask bit 0x8.
void print_exp_sweep_v7_0(const char* tag, const ae_pline_info* pline, const ae_device_info* device,
                          const ae_gain_table* gains, uint32_t flicker_hz, uint32_t iris, uint32_t dcg);

// The exposure at ratio x1000 to the input (above 1000: brighter), on the grid and flicker periods
// and at most max_exp_ns, with the ISP gain of the input. Returns what the lookup returns.
int32_t vhdr_cal_exp_by_rt_v7_0(ae_exp_entry* out, const ae_exp_entry* in, uint32_t ratio,
                                const ae_device_info* device, const ae_gain_table* gains, uint32_t flicker_hz,
                                uint64_t max_exp_ns, uint32_t iris, int32_t exp_group);

// Moves switch_gain (1024 = 1x, only above 1024) of AFE gain into exposure or ISP gain so that
// exposure x AFE x ISP stays the same, then completes the entry.
void apply_switch_gain_v7_0(ae_exp_entry* entry, uint32_t switch_gain, const ae_device_info* device,
                            const ae_gain_table* gains, uint32_t flicker_hz, uint32_t iris, uint32_t dcg);
