// Exposure ratios of platform v7_s: the v7_0 ones (ae_ratio.h) under the v7_s log head.
#pragma once

#include <stdint.h>

#include "ae_pline_types.h"

// Ratio x1000 of the old to the new setting (exposure x AFE gain x DCG gain, a DCG gain of 1024
// or less counting as 1024); 1000 when the new product is 0.
uint32_t cal_rto_from_exp_afe_v7_s(uint64_t exp_o, uint32_t afe_o, uint32_t dcg_o, uint64_t exp_n, uint32_t afe_n,
                                   uint32_t dcg_n);

// Ratio x1000 of the NE entry of an HDR result to its ME or SE entry, chosen by the staggered-HDR
// mode and the exposure count; 1000 for modes without such a pair.
uint32_t cal_hdr_rto_from_exp_afe_v7_s(const ae_exp_setting_info* info, const ae_exp_ratio_info* ratio, int32_t hdr_mode,
                                       int32_t kind);
