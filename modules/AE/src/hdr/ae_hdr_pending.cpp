// Interim providers of the HDR and multi-shot operations, until that code is built: the HDR ratio
// is 1000 (every HDR exposure equals NE).
#include "ae_hdr_seam.h"
#include "ae_instance_v7_0.h"
#include "ae_ratio_v7_0.h"

namespace {

// The marked HDR exposures (ME, SE) take the NE exposure: a ratio of 1000.
void copy_ne_to_hdr_entries(ae_exp_setting_info* exp) {
    static const int kHdr[] = {AE_EXP_IDX_ME, AE_EXP_IDX_SE};
    for (int idx : kHdr) {
        ae_exp_entry& e = exp->entry[idx].exp;
        if (!e.valid) continue;
        e = exp->entry[AE_EXP_IDX_NE].exp;
        e.valid = 1;
    }
}

}  // namespace

void check_rcfg_ev(ae_algo_data*, const ae_exp_entry*, uint32_t, uint32_t, int32_t) {}

int32_t get_hdr_ratio_v7_0(ae_algo_data* instance, uint32_t, ae_exp_setting_info* exp, ae_exp_ratio_info*,
                           const ae_exp_entry*, const ae_exp_setting_info*, const ae_exp_entry*, int32_t, int32_t,
                           uint32_t) {
    reset_hdr_ratio_v7_0(v7_0_state(instance)->common.hdr_ratio);
    copy_ne_to_hdr_entries(exp);
    return 0;
}

void dbg_hdr_ev_set(ae_algo_data*, ae_exp_setting_info* exp, const ae_exp_setting_info*, ae_exp_ratio_info*, uint32_t,
                    int32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    copy_ne_to_hdr_entries(exp);
}

void auto_hdr_detect_v7_0(ae_algo_data*) {}

void vhdr_get_init_ev_v7_0(ae_exp_setting_info* exp, ae_exp_ratio_info*, uint32_t* hdr_ratio, const ae_device_info*,
                           const ae_gain_table*, uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                           const ae_stg_hdr_info*) {
    copy_ne_to_hdr_entries(exp);
    *hdr_ratio = AE_HDR_RATIO_UNITY;
}

void vhdr_update_seamless_result_v7_0(ae_algo_data*) {}

void get_recfg_ev_setting_v7_0(ae_algo_data*) {}

// The multi-shot plan: three shots (LE, NE, SE) at the reference's NE exposure.
void process_mshot_v7_0(ae_exp_setting_info* out, void*, uint32_t, const ae_hdr_Param*, const ae_mshot_Param*,
                        const int32_t*, const ae_device_pair*, const uint32_t*, const uint8_t*,
                        const ae_exp_setting_info* reference, const ae_mshot_limit_input*,
                        const ae_pline_anchor_table*) {
    if (!out || !reference) return;
    *out = *reference;
    out->exp_cnt = 3;
    static const int kShots[] = {AE_EXP_IDX_LE, AE_EXP_IDX_NE, AE_EXP_IDX_SE};
    for (int idx : kShots) out->entry[idx] = reference->entry[AE_EXP_IDX_NE];
    cal_rto_from_exp_afe(&out->ratio, out);
}
