/*
 * Computes exposure ratios by handing the settings, unchanged and in old-then-new order, to the
 * shared v7 routines with this platform's policy; swapping the two sides would invert the ratio.
 */
#include "ae_ratio_v7_s.h"

#include "ae_platform_policy.h"
#include "ae_ratio.h"

uint32_t cal_rto_from_exp_afe_v7_s(uint64_t exp_o, uint32_t afe_o, uint32_t dcg_o, uint64_t exp_n, uint32_t afe_n,
                                   uint32_t dcg_n) {
    return cal_rto_from_exp_afe_v7(exp_o, afe_o, dcg_o, exp_n, afe_n, dcg_n, ae_policy_v7_s);
}

uint32_t cal_hdr_rto_from_exp_afe_v7_s(const ae_exp_setting_info* info, const ae_exp_ratio_info* ratio, int32_t hdr_mode,
                                       int32_t kind) {
    return cal_hdr_rto_from_exp_afe_v7(info, ratio, hdr_mode, kind, ae_policy_v7_s);
}
