// The v6_s forms of the staggered-HDR ratio and split steps: each is the shared step of
// ae_hdr_steps_v7_0.h over the v6_s state, with the v6_s policy. Ratios x1000, exposures ns unless
// marked, sensor gains x1024.
#pragma once

#include <stdint.h>

#include "hdr_frame.h"
#include "ae_hdr_v6_s.h"

struct ae_algo_data;

// v6_s: oe0 threshold 1000 per mille by default, ISP gains x1024, reach-bound bands 999 and 1049
// without the tests beyond the range ends.
extern const ae_hdr_ratio_policy kHdrRatioPolicyV6_s;

// Target, current and previous follow the NE product from the previous frame's LE to the current
// setting; the real ratio from the LE of the setting the statistics were taken with.
void vhdr_recalc_rt_by_ne_diff(ae_algo_data* instance);

// The frame's ratio range: by BV (log domain) within the smoothed-ratio bound.
ae_hdr_range get_hdr_ratio_range_v6_s(ae_algo_data* instance);

// Target and current from the over-exposure of the full luminance histogram.
void ae_vhdr_cal_bin_ratio_v6_s(ae_algo_data* instance, ae_hdr_range range);

// Smoothing of the target from the previous ratio; the EV change is that of the CW values.
void dbg_hdr_rtsm_v6_s(ae_algo_data* instance, ae_hdr_range smooth);

// The stability hold.
void dbg_hdr_rtsm_stb_v6_s(ae_algo_data* instance, ae_hdr_range range, ae_hdr_range smooth);

// Exposures a v6_s split works with: NE first, then the shorter ones (ns) and their gains.
struct ae_hdr_exps_v6_s {
    int64_t exp[3];  // NE (LE), ME, SE
    uint32_t afe[3];
};

// The longest ME and SE for the NE exposure ne (ns): the v7_0 limits with the readout-based ones
// for target mode 10 only.
void vhdr_get_me_se_max_exp_v6_s(const ae_hdr_limit_in& in, int64_t ne, int64_t* me, int64_t* se);

// The readout limit for target modes 9 and 10 against the previous frame's exposures; a limited NE
// is re-aligned on the exposure grid and its gain re-split from the gain table.
struct ae_hdr_readout_ctx_v6_s {
    int32_t target_mode;
    uint32_t stg_type;
    int64_t margin;
    int64_t readout;
    int64_t min_ns;
    int64_t unit;
    const ae_gain_table* gains;
    const ae_device_block_v6_s* device;
};
void get_hdr_readout_limit_v6_s(const ae_hdr_readout_ctx_v6_s& in, ae_hdr_exps_v6_s* cur,
                                const ae_hdr_exps_v6_s& prev, ae_hdr_readout* rd);

// The number of exposures a target mode computes from the sensor's valid count: 1, 2 or 3.
uint32_t hdr_calc_exp_num_v6_s(int32_t target_mode, uint32_t valid_exp_num);
