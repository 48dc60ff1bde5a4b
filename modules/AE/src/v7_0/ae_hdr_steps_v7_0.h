// The v7_0 steps of the HDR ratio and the exposure split: the HDR cores (hdr_frame.h) on the v7_0
// state, for the platform's own HDR code and its tests; the flow calls only ae_hdr_v7_0.h.
// Ratios x1000, exposures in ns, gains x1024 (ISP x4096).
#pragma once

#include <stdint.h>

#include "ae_frame_items.h"
#include "ae_pline_types.h"
#include "hdr_frame.h"

struct ae_algo_data;

ae_hdr_split_in hdr_split_in_v7_0(const ae_device_info* device, const ae_gain_table* gains,
                                  const ae_stg_hdr_info* stg, uint32_t flicker_hz, uint32_t iris, int32_t target_mode,
                                  uint32_t stg_type, uint32_t calc_exp_num, uint32_t dcg_mode, int64_t max_total_ns);

// The split input of the instance's frame (it must hold device information): its sensor, flicker
// and iris, and the total of the tuning at the frame's BV, raised (with the error line) to what NE
// needs beside one shortest exposure.
ae_hdr_split_in hdr_frame_split_in_v7_0(ae_algo_data* instance, uint64_t ne_exp_ns, int32_t target_mode,
                                        uint32_t stg_type, uint32_t calc_exp_num, uint32_t dcg_mode);


// Longest ME and SE exposure for the NE exposure ne_ns (all ns).
void vhdr_get_me_se_max_exp_v7_0(const ae_hdr_split_in& in, int64_t ne_ns, int64_t* me, int64_t* se);


// ME and SE exposures of exp at the NE/SE ratio, within the limits.
void search_hdr_exp_by_ratio_v7_0(const ae_hdr_split_in& in, ae_exp_setting_info* exp, uint32_t ratio,
                                  int64_t me_max, int64_t se_max);

// Lowers NE (and ME that shares its lines) to what the readout of the previous frame allows.
void get_hdr_readout_limit_v7_0(const ae_hdr_split_in& in, ae_exp_setting_info* exp, const ae_exp_setting_info* prev,
                                ae_hdr_readout* rd);

// The split into ME and SE at the ratio; returns the achieved ratio.
uint32_t hdr_split_v7_0(const ae_hdr_split_in& in, ae_exp_setting_info* exp, const ae_exp_setting_info* prev,
                        ae_exp_ratio_info* ratio, uint32_t hdr_ratio, ae_hdr_readout* rd, const char* tag);


extern const ae_hdr_ratio_policy kHdrRatioPolicyV7_0;

// Steps of the frame's HDR ratio (the instance's ratio words and the HDR state).
void dbg_hdr_rtsm_recalc_rt(ae_algo_data* instance, const ae_exp_entry* prev_ne, const ae_exp_entry* cur,
                            const ae_exp_entry* real);
ae_hdr_range get_hdr_ratio_range_v7_0(ae_algo_data* instance, uint32_t dcg_mode, const ae_exp_entry* cur,
                                      int32_t target_ev, int32_t flicker_ev, uint32_t calc_exp_num);
void ae_vhdr_cal_bin_ratio(ae_algo_data* instance, const ae_exp_entry* real, const uint32_t* se_hist,
                           ae_hdr_range range);
void dbg_hdr_rtsm(ae_algo_data* instance, ae_hdr_range smooth_range);
void dbg_hdr_rtsm_stb(ae_algo_data* instance, ae_hdr_range range, ae_hdr_range smooth_range);

// 1 for the modes this platform does not split (2 MVHDR and 6 4CELL_MVHDR).
int32_t is_mvhdr_mode_v7_0(int32_t target_mode);


// The neighbouring sensor gains of gain: out (rounded), up and down, each within the device's limits.
void ae_vhdr_get_afe_gain_v7_0(uint32_t gain, uint32_t* out, uint32_t* up, uint32_t* down, const ae_gain_table* gains,
                               const ae_device_info* device);

// ISO of the LE, ME, SE and VSE exposures of a setting and the HDR ISO (SE ISO x ratio word 1).
uint32_t seamless_get_hdr_real_iso_v7_0(const ae_exp_entry exps[4], const uint32_t ratio_words[2], uint32_t base_iso,
                                        uint32_t iso_out[4]);
