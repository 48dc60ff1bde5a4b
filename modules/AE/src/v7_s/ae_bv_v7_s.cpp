/*
 * Binds the shared v7 brightness operations to platform v7_s by handing each one ae_policy_v7_s
 * along with the caller's own arguments. update_real_bv takes no policy, so update_real_bv_v7_s is
 * a plain forward and nothing of v7_s enters its result.
 */
#include "ae_bv_v7_s.h"

#include "ae_platform_policy.h"

int32_t update_real_bv_v7_s(ae_algo_data* instance, uint32_t cwv) { return update_real_bv(instance, cwv); }

void update_bv_v7_s(ae_algo_data* instance) { update_bv_v7(instance, ae_policy_v7_s); }

void update_bv_tmp_sm_v7_s(ae_algo_data* instance) { update_bv_tmp_sm_v7(instance, ae_policy_v7_s); }

void update_nits_v7_s(ae_algo_data* instance) { update_nits_v7(instance, ae_policy_v7_s); }

int64_t cal_hist_sts_le_v7_s(ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count, uint32_t total) {
    return cal_hist_sts_le_v7(sts, bins, bin_count, total, ae_policy_v7_s);
}

int64_t cal_hist_sts_se_v7_s(ae_hist_sts* sts, const uint32_t* bins, uint32_t bin_count, uint32_t total) {
    return cal_hist_sts_se_v7(sts, bins, bin_count, total, ae_policy_v7_s);
}
