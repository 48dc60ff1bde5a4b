// Exposure ratios (x1000) between exposure settings, the per-frame ratios of a multi-exposure
// result, and the fixed-point EV ratio and power-of-two gain helpers.
#pragma once

#include <stdint.h>

#include "ae_pline_types.h"

struct ae_platform_policy;

// Ratio x1000 of the old to the new setting: exp x afe x dcg of each (a DCG gain of 1024 or less
// counts as 1024), in unsigned 64-bit arithmetic, rounded; 1000 when the new product is 0.
uint32_t cal_rto_from_exp_afe_v7_0(uint64_t exp_o, uint32_t afe_o, uint32_t dcg_o, uint64_t exp_n, uint32_t afe_n,
                                   uint32_t dcg_n);

// Ratio x1000 of entry 4 (NE) to entry 5 or 6 of an HDR result, chosen by the staggered-HDR mode
// and the kind; 1000 for modes without such a pair.
uint32_t cal_hdr_rto_from_exp_afe_v7_0(const ae_exp_setting_info* info, const ae_exp_ratio_info* ratio, int32_t hdr_mode,
                                       int32_t kind);

// Both with the log head of a platform's twin (the HDR ratio logs under the head of the first).
uint32_t cal_rto_from_exp_afe_v7(uint64_t exp_o, uint32_t afe_o, uint32_t dcg_o, uint64_t exp_n, uint32_t afe_n,
                                 uint32_t dcg_n, const ae_platform_policy& p);
uint32_t cal_hdr_rto_from_exp_afe_v7(const ae_exp_setting_info* info, const ae_exp_ratio_info* ratio, int32_t hdr_mode,
                                     int32_t kind, const ae_platform_policy& p);

// Fills the ratio block from the valid entries (valid word 1): each entry's ratio to the next
// valid one, the count of valid entries (also into exp_cnt) and full_rto from the first valid
// entry to the last.
void cal_rto_from_exp_afe(ae_exp_ratio_info* ratio, ae_exp_setting_info* info);

// (((c x d) >> 10) x b + a / 2) / a in unsigned 64-bit arithmetic; 0 when a is 0.
uint32_t cal_ev_ratio(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

// (q x max(e, 1024)) >> 10, q = (((max(c, 1024) x max(d, 1024)) >> 10) x b + a / 2) / a taken as
// 32 bits; 0 when a is 0. With a = 4096, b = iso_base, c = AFE gain, d = ISP gain and e = the DCG
// gain (or 1024) it is the ISO of an exposure.
uint32_t cal_ev_ratio_floor(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);

// (a x F) >> 10, F = 2^((b - c) / d) with 10 fraction bits, truncated ((b - c) / d in single
// precision); the product is taken in 64 bits and held to the int32 range, so a luminance raised by
// many stops of EV compensation gives the largest value instead of a wrapped one; 0 when d is 0.
// b - c is taken in 64 bits: EV indexes from the host far apart give their true distance, not a
// wrapped one of the other sign.
int32_t cal_exp2_gain(int32_t a, int32_t b, int32_t c, int32_t d);

// The same with the EV distance b - c given whole (an index already formed in 64 bits).
int32_t cal_exp2_gain_by(int32_t a, int64_t ev_distance, int32_t d);
