// Interim provider of the multi-shot plan until it is built: three shots at the reference's NE
// exposure.
#include "ae_hdr_seam.h"
#include "ae_ratio_v7_0.h"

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
